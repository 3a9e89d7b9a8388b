/*
 * Turns parsed calendar files into events along two paths. The blocking eventCalendars and
 * eventsInRange walk calendars one by one under each folder's lock. fetchEvents posts a job to the
 * reader thread, which spreads the folders over m_workers; each worker fills its own slot of a
 * shared Gathering under the Gathering's lock. The reader waits up to slowFolderMs and answers
 * with what is read, and the last worker answers again only if the number of calendars or
 * unreadable files differs from that early answer. Every answer is queued to the main thread and
 * dropped there if a newer fetchEvents has raised m_eventsWanted.
 */
#include "platform/ContextCallback.h"
#include "platform/linux/calendar/FolderEventStore.h"

#include <algorithm>
#include <vector>

namespace {

// yyyyMMdd for a day, yyyyMMddTHHmmssZ in UTC for a moment.
QString occurrenceText(const QDateTime& start, bool allDay) {
    // An all-day start keeps its own date, while a timed one is first taken to UTC, so one instant
    // gives the same text whatever zone it was written in.
    const QDateTime moment = allDay ? start : start.toUTC();
    const QDate day = moment.date();
    const QTime clock = moment.time();
    const int fields[] = {day.year(), day.month(), day.day(), clock.hour(), clock.minute(), clock.second()};
    const int widths[] = {4, 2, 2, 2, 2, 2};
    char text[20];
    int at = 0;
    for (int n = 0; n < (allDay ? 3 : 6); ++n) {
        if (n == 3)
            text[at++] = 'T';
        int value = fields[n];
        // Digits are written right to left within the field's width, so a month of 3 becomes "03"
        // and a year of 7 becomes "0007".
        for (int digit = widths[n] - 1; digit >= 0; --digit) {
            text[at + digit] = char('0' + value % 10);
            value /= 10;
        }
        at += widths[n];
    }
    if (!allDay)
        text[at++] = 'Z';
    return QString::fromLatin1(text, at);
}

} // namespace

// Stops with false at the first folder whose reading was stopped, leaving the calendars found so
// far in `into`; a folder counts once any one of its files holds an event.
bool FolderEventStore::calendarsWithEvents(const Reading& reading, QList<Calendar>& into) {
    for (const QString& folder : calendarFolders()) {
        Files files;
        if (!readFolder(folder, reading, files))
            return false;
        if (std::any_of(files.begin(), files.end(), [](const auto& file) { return file->hasEvents(); }))
            into.append(calendarOf(folder));
    }
    return true;
}

QList<EventStore::Calendar> FolderEventStore::eventCalendars() {
    QList<Calendar> result;
    // now() carries only m_quitting, so only the store's end cuts this short; the result is then
    // whatever was gathered before it.
    calendarsWithEvents(now(), result);
    return result;
}

bool FolderEventStore::appendEvents(const Range& range, const Calendar& calendar, const Files& files,
                                    const Reading& reading, QList<Event>& into) {
    // Invalid bounds give no events but still count as success.
    if (!range.start.isValid() || !range.end.isValid())
        return true;
    auto makeEvent = [&](const CalendarFile::Fields& fields, const QDateTime& from, const QDateTime& to,
                         bool allDay, const QDateTime& occurrence) {
        Event event;
        // Each occurrence gets its own identifier, the UID plus "/" plus its start text; an event
        // without a UID keeps an empty identifier.
        if (std::optional<QString> uid = fields[CalendarFile::Fields::uid]; uid && !uid->isEmpty()) {
            event.identifier = *uid + QLatin1Char('/') + occurrenceText(occurrence, allDay);
            event.externalIdentifier = std::move(uid);
        }
        event.title = fields[CalendarFile::Fields::title];
        event.start = from;
        event.end = to;
        event.isAllDay = allDay;
        event.location = fields[CalendarFile::Fields::location];
        event.notes = fields[CalendarFile::Fields::notes];
        event.url = fields.url;
        event.calendarIdentifier = calendar.identifier;
        event.calendarColor = calendar.color;
        return event;
    };
    // What the range holds, found first: the events are then made in a list of their size, not
    // moved again and again as it grows.
    struct Found {
        const CalendarFile::Fields* fields;
        QDateTime start;
        QDateTime end;
        bool allDay;
        QDateTime occurrence;
    };
    QList<Found> found;
    // Taken once as a copy, so every series in this call expands under the same limits even if
    // setLimits runs meanwhile.
    const CalendarFile::Limits expandLimits = limits();
    QList<CalendarFile::Occurrence> occurrences;
    // Only the events that may run into the range are looked at: a folder of years of events
    // answers a week as fast as one holding that week.
    std::vector<int> singles;
    std::vector<int> recurring;
    for (const auto& file : files) {
        singles.clear();
        recurring.clear();
        // Only candidate indices come back, so single events are still checked against the range
        // with overlaps.
        file->mayRunInto(range.start, range.end, singles, recurring);
        for (const int at : singles) {
            const CalendarFile::Single& single = file->singles()[at];
            if (CalendarFile::overlaps(single.start, single.end, range.start, range.end))
                found.append({&single.fields, single.start, single.end, single.allDay, single.occurrence});
        }
        for (const int at : recurring) {
            const CalendarFile::Series& series = file->series()[at];
            // Checked before each series because expansion is the costly part; `into` is only
            // filled after the loop, so a stopped call leaves it unchanged.
            if (reading.stopped())
                return false;
            occurrences.clear();
            // m_quitting is handed down so the store's end can cut a long expansion short.
            if (!file->occurrences(series, range.start, range.end, expandLimits, m_quitting, occurrences))
                return false;
            for (const CalendarFile::Occurrence& occurrence : std::as_const(occurrences))
                found.append(
                    {&series.fields, occurrence.start, occurrence.end, series.allDay, occurrence.start});
        }
    }
    // `into` grows once, by the number found.
    into.reserve(into.size() + found.size());
    for (const Found& each : std::as_const(found))
        into.append(makeEvent(*each.fields, each.start, each.end, each.allDay, each.occurrence));
    return true;
}

bool FolderEventStore::eventsOf(const Range& range, const QList<Calendar>& calendars, const Reading& reading,
                                QList<Event>& into) {
    // Without access the answer is empty but successful.
    if (currentStatus() != PermissionStatus::authorized)
        return true;
    for (const Calendar& calendar : calendars) {
        // Calendars whose identifier maps to no subfolder are skipped rather than failing the
        // call.
        const QString folder = folderOf(calendar.identifier);
        if (folder.isEmpty())
            continue;
        const std::shared_ptr<FolderFiles> state = folderFiles(folder);
        // Held through expansion as well as reading, since a folder's files are used under its
        // lock only.
        const std::lock_guard<std::mutex> lock(state->lock);
        Files files;
        if (!filesOf(folder, *state, reading, files) || !appendEvents(range, calendar, files, reading, into))
            return false;
    }
    return true;
}

QList<EventStore::Event> FolderEventStore::eventsInRange(const QDateTime& start, const QDateTime& end,
                                                         const QList<Calendar>& calendars) {
    QList<Event> result;
    eventsOf({start, end}, calendars, now(), result);
    return result;
}

bool FolderEventStore::folderEvents(const QString& calendarFolder, const QList<Range>& ranges,
                                    const Reading& reading, FolderEvents& into) {
    const std::shared_ptr<FolderFiles> state = folderFiles(calendarFolder);
    const std::lock_guard<std::mutex> lock(state->lock);
    Files files;
    // A fetch already stopped returns false before touching the files, so the folder counts as
    // unread.
    if (reading.stopped() || !filesOf(calendarFolder, *state, reading, files))
        return false;
    QString title;
    // Refused files are reported even from a folder with no events; the title is read once, on the
    // first one.
    for (const auto& file : std::as_const(files)) {
        if (file->outcome() != CalendarFile::Outcome::refused)
            continue;
        if (title.isEmpty())
            title = calendarOf(calendarFolder).title;
        into.unreadable.append({title, file->path(), file->problem()});
    }
    // A folder without events adds no calendar, though its unreadable files still reach the
    // answer.
    if (std::none_of(files.begin(), files.end(), [](const auto& file) { return file->hasEvents(); }))
        return true;
    into.calendar = calendarOf(calendarFolder);
    // One list per range, in the order given, so events[n] answers ranges[n].
    for (const Range& range : ranges) {
        QList<Event> events;
        if (!appendEvents(range, *into.calendar, files, reading, events))
            return false;
        into.events.append(events);
    }
    return true;
}

// The folders of one fetchEvents: each one's part once read, and how many are still being read.
struct FolderEventStore::Gathering {
    std::mutex lock;
    std::condition_variable changed;
    QList<FolderEvents> parts;
    // Workers not yet done; the last one to bring it to zero gives the final answer.
    qsizetype remaining = 0;
    // The calendars and unreadable files of the answer given while a folder was still being read;
    // -1 before it.
    qsizetype answeredCalendars = -1;
    qsizetype answeredUnreadable = -1;

    // The answer of the folders read so far, in folder order.
    EventsAnswer answer(qsizetype ranges) const {
        EventsAnswer answer;
        // Parts stay in folder order; a part not read (stopped) adds nothing.
        for (const FolderEvents& part : parts) {
            if (part.read && part.calendar)
                answer.calendars.append(*part.calendar);
            if (part.read)
                answer.unreadable.append(part.unreadable);
        }
        if (answer.calendars.isEmpty())
            return answer;
        // Sized to the range count so each range has a list even when a part holds fewer.
        answer.events.resize(ranges);
        for (const FolderEvents& part : parts) {
            for (qsizetype n = 0; part.read && n < part.events.size() && n < ranges; ++n) {
                // The first folder's events are shared, not copied.
                if (answer.events[n].isEmpty())
                    answer.events[n] = part.events[n];
                else
                    answer.events[n].append(part.events[n]);
            }
        }
        return answer;
    }
    bool anyRead() const {
        return std::any_of(parts.begin(), parts.end(), [](const FolderEvents& part) { return part.read; });
    }
};

void FolderEventStore::fetchEvents(const QList<Range>& ranges, const QObject* context,
                                   std::function<void(const EventsAnswer& answer)> done) {
    // The generation is taken before posting, so a later call overtakes this one even before the
    // reader reaches it.
    const quint64 generation = ++m_eventsWanted;
    auto reply = ContextCallback<void(const EventsAnswer&)>(context, std::move(done));
    // Answers on the main thread, unless a newer fetch has started by then.
    auto answerWith = [this, generation, reply](const EventsAnswer& answer) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, reply, answer] {
                // Checked on the main thread, so an answer already queued from an older fetch is
                // still dropped.
                if (generation == m_eventsWanted.load())
                    reply(answer);
            },
            Qt::QueuedConnection);
    };
    post([this, ranges, generation, answerWith] {
        const Reading reading{&m_quitting, &m_eventsWanted, generation};
        const QStringList folders = calendarFolders();
        // No folders, or no access, is answered at once with an empty answer.
        if (folders.isEmpty()) {
            answerWith({});
            return;
        }
        // Shared, as workers can outlive this job once the reader stops waiting and returns.
        auto gathering = std::make_shared<Gathering>();
        gathering->parts.resize(folders.size());
        gathering->remaining = folders.size();
        for (qsizetype n = 0; n < folders.size(); ++n) {
            // Each worker writes slot n, so the answer keeps folder order whichever finishes
            // first.
            m_workers.start([this, gathering, folder = folders[n], n, ranges, reading, answerWith] {
                FolderEvents part;
                part.read = folderEvents(folder, ranges, reading, part);
                const std::lock_guard<std::mutex> lock(gathering->lock);
                gathering->parts[n] = std::move(part);
                // The last folder answers, when the fetch is still wanted and the folders read
                // since an early answer add to it (a slow folder of to-dos adds nothing).
                if (--gathering->remaining == 0 && !reading.stopped()) {
                    EventsAnswer answer = gathering->answer(ranges.size());
                    // Both counts start at -1, so without an early answer the final one always
                    // goes out. Example: an early answer with 2 calendars and 1 unreadable file,
                    // then a slow folder of to-dos gives 2 and 1 again, and nothing is sent.
                    if (answer.calendars.size() != gathering->answeredCalendars ||
                        answer.unreadable.size() != gathering->answeredUnreadable)
                        answerWith(answer);
                }
                // Every worker wakes the reader so its wait sees either the last folder or a stop.
                gathering->changed.notify_all();
            });
        }
        // A slow folder does not hold back the others: after a while, what is read is answered.
        std::unique_lock<std::mutex> lock(gathering->lock);
        // The predicate holds when all folders are done, the last worker having answered, or when
        // the fetch is no longer wanted.
        if (gathering->changed.wait_for(lock, std::chrono::milliseconds(slowFolderMs),
                                        [&] { return gathering->remaining == 0 || reading.stopped(); }))
            return;
        // With nothing read yet, no early answer is given and the last worker answers alone.
        if (gathering->anyRead()) {
            EventsAnswer answer = gathering->answer(ranges.size());
            // Recorded while this thread still holds the Gathering's lock, so the last worker
            // compares against them.
            gathering->answeredCalendars = answer.calendars.size();
            gathering->answeredUnreadable = answer.unreadable.size();
            answerWith(answer);
        }
    });
}
