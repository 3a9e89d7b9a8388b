/*
 * Holds exactly one kind of live status in the variant m_value: each factory starts from a default
 * status and assigns one alternative, wrapping timers and media with their isBurst flag. Each
 * accessor returns a pointer into the variant when it holds that kind and null otherwise, so
 * callers test the kinds in turn.
 */
#include "Brimlark/surface/CompactLiveStatus.h"

CompactLiveStatus CompactLiveStatus::ai(const HookEvent& event) {
    CompactLiveStatus status;
    status.m_value = event;
    return status;
}

CompactLiveStatus CompactLiveStatus::timer(const TimerInfo& info, bool isBurst) {
    CompactLiveStatus status;
    status.m_value = Timer{info, isBurst};
    return status;
}

CompactLiveStatus CompactLiveStatus::calendar(const CalendarItem& item) {
    CompactLiveStatus status;
    status.m_value = item;
    return status;
}

CompactLiveStatus CompactLiveStatus::media(const MediaRemoteBridge::NowPlaying& nowPlaying, bool isBurst) {
    CompactLiveStatus status;
    status.m_value = Media{nowPlaying, isBurst};
    return status;
}

CompactLiveStatus CompactLiveStatus::problem(const QString& headline, const QString& detail) {
    CompactLiveStatus status;
    status.m_value = Problem{headline, detail};
    return status;
}

const CompactLiveStatus::Problem* CompactLiveStatus::problemText() const {
    return std::get_if<Problem>(&m_value);
}

const HookEvent* CompactLiveStatus::event() const {
    return std::get_if<HookEvent>(&m_value);
}

// Points into this status's own variant, so it stays valid only while this status lives and is not
// reassigned.
const TimerInfo* CompactLiveStatus::timerInfo() const {
    const Timer* timer = std::get_if<Timer>(&m_value);
    return timer ? &timer->info : nullptr;
}

const CalendarItem* CompactLiveStatus::calendarItem() const {
    return std::get_if<CalendarItem>(&m_value);
}

const MediaRemoteBridge::NowPlaying* CompactLiveStatus::nowPlaying() const {
    const Media* media = std::get_if<Media>(&m_value);
    return media ? &media->info : nullptr;
}

// Only timers and media carry the flag; an AI event, calendar item or problem is never a burst.
bool CompactLiveStatus::isBurst() const {
    if (const Timer* timer = std::get_if<Timer>(&m_value))
        return timer->isBurst;
    if (const Media* media = std::get_if<Media>(&m_value))
        return media->isBurst;
    return false;
}

// A title that is present but empty counts as no title.
std::optional<QString> CompactLiveStatus::trackTitle(const MediaRemoteBridge::NowPlaying& nowPlaying) {
    if (!nowPlaying.title || nowPlaying.title->isEmpty())
        return std::nullopt;
    return nowPlaying.title;
}
