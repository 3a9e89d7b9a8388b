/*
 * Turns the bytes of one iCalendar file into a CalendarFile. read parses them under one CPU
 * deadline and the quit flag, gathers the VCALENDARs, and passes each to addCalendar, which loads
 * that calendar's zones and turns every VEVENT into a single, a moved occurrence or a series, and
 * every VTODO into a to-do. addEvent resolves an event's times with timesOf, dropping events
 * without a usable start, then its texts with fieldsOf, and then picks addSingle or addSeries. One
 * event counter runs across all calendars, so each event's index matches its entry in the text
 * table.
 */
#include "platform/linux/calendar/CalendarFile.h"

#include "platform/linux/calendar/CalendarParse.h"
#include "platform/linux/calendar/CalendarText.h"
#include "platform/linux/calendar/EventTextTable.h"
#include "platform/linux/calendar/FileZones.h"
#include "platform/linux/calendar/ZoneMoments.h"

#include <utility>

icalcomponent* CalendarFile::parse(const QByteArray& bytes, const CpuDeadline& deadline,
                                   const std::atomic<bool>& quitting, bool* stopped, Lines lines) {
    // With no text table passed, the parser reads the events' texts itself.
    return CalendarParse::parse(bytes, deadline, quitting, stopped, lines == Lines::read, nullptr);
}

std::unique_ptr<CalendarFile> CalendarFile::unreadable(const QString& path, const QString& why) {
    auto file = std::make_unique<CalendarFile>();
    file->m_path = path;
    file->m_outcome = Outcome::refused;
    file->m_problem = QStringLiteral("it could not be read: %1").arg(why);
    return file;
}

std::unique_ptr<CalendarFile> CalendarFile::read(const QString& path, const QByteArray& bytes,
                                                 const Limits& limits, const std::atomic<bool>& quitting) {
    auto file = std::make_unique<CalendarFile>();
    file->m_path = path;
    const CpuDeadline deadline(limits.perFile);
    // Whatever reason is given, a set quit flag makes the outcome abandoned. The lists are cleared
    // so that events added before the stop are not kept. Moving `file` out leaves it null, so
    // every caller of refuse returns its result at once.
    auto refuse = [&](const QString& why) {
        file->m_outcome = quitting.load() ? Outcome::abandoned : Outcome::refused;
        file->m_problem = why;
        file->m_singles.clear();
        file->m_series.clear();
        file->m_todos.clear();
        return std::move(file);
    };
    if (bytes.isEmpty())
        return refuse(QStringLiteral("it is empty"));
    // Read with the events' texts taken from their lines, unless the parsed calendars do not list
    // the events the lines began, each with the properties given for it (a file whose components
    // do not nest as they should, a property the parser could not read): then once more with the
    // parser reading every text.
    for (const bool takeTexts : {true, false}) {
        bool stopped = false;
        EventTextTable texts;
        // The tree goes as soon as its components are taken apart: its memory is then used again
        // for the next file's, where a tree kept per file leaves every file's in fresh pages.
        const std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> tree(
            CalendarParse::parse(bytes, deadline, quitting, &stopped, true, takeTexts ? &texts : nullptr),
            icalcomponent_free);
        icalcomponent* root = tree.get();
        // With the default perFile of 10000 ms this reads "more than 10 s".
        auto overTime = [&] {
            return QStringLiteral("it takes more than %1 s of work to read")
                .arg(double(limits.perFile.count()) / 1000.0);
        };
        if (stopped)
            return refuse(overTime());
        if (!root)
            return refuse(QStringLiteral("it is not iCalendar"));
        QList<icalcomponent*> calendars;
        // The root is either a VCALENDAR itself or a component holding several VCALENDARs.
        if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
            calendars.append(root);
        } else {
            for (icalcomponent* inner = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
                 inner; inner = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
                calendars.append(inner);
        }
        if (calendars.isEmpty())
            return refuse(QStringLiteral("it holds no VCALENDAR"));
        // A mismatch moves on to the second pass; there takeTexts is false, so this check is
        // skipped.
        if (takeTexts && !texts.matches(calendars))
            continue;
        int event = 0;
        for (icalcomponent* calendar : std::as_const(calendars)) {
            // Zones are made per calendar: one calendar's VTIMEZONEs do not resolve another
            // calendar's times.
            FileZones zones;
            file->addCalendar(calendar, limits, zones, deadline, quitting, takeTexts ? &texts : nullptr,
                              event);
            // addCalendar returns early on a stop without saying so, so both conditions are
            // checked again here after each calendar.
            if (quitting.load())
                return refuse(QStringLiteral("the program is quitting"));
            if (deadline.hasExpired())
                return refuse(overTime());
        }
        const int errors = icalcomponent_count_errors(root);
        // For example, one dropped event in a tree without errors gives "1 component(s) dropped, 0
        // error(s)".
        if (errors > 0 || file->m_dropped > 0) {
            file->m_outcome = Outcome::readInPart;
            file->m_problem =
                QStringLiteral("%1 component(s) dropped, %2 error(s)").arg(file->m_dropped).arg(errors);
        }
        // Leaving here also skips the second pass once the first one matched.
        break;
    }
    return file;
}

void CalendarFile::addCalendar(icalcomponent* calendar, const Limits& limits, FileZones& zones,
                               const CpuDeadline& deadline, const std::atomic<bool>& quitting,
                               const EventTextTable* texts, int& events) {
    int added = 0;
    // Counts events and to-dos together, and looks at the quit flag and the CPU clock only on
    // every checkEvery-th component (the 512th, the 1024th, and so on).
    auto stop = [&] {
        return ++added % Limits::checkEvery == 0 &&
               (quitting.load(std::memory_order_relaxed) || deadline.hasExpired());
    };
    // The zones are loaded before any event, so that every time in the calendar can find its
    // VTIMEZONE.
    zones.addZonesOf(calendar, limits.zoneChanges, m_path);
    // Room for every event at once: grown step by step, the list is moved into fresh memory again
    // and again.
    m_singles.reserve(m_singles.size() + icalcomponent_count_components(calendar, ICAL_VEVENT_COMPONENT));
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        if (stop())
            return;
        // The index advances for dropped events too, so it stays aligned with the event's position
        // in the text table.
        addEvent(event, zones, texts, events++);
    }
    for (icalcomponent* todo = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT); todo;
         todo = icalcomponent_get_next_component(calendar, ICAL_VTODO_COMPONENT)) {
        if (stop())
            return;
        addTodo(todo, zones);
    }
}

void CalendarFile::addTodo(icalcomponent* todo, const FileZones& zones) {
    Todo item;
    // A missing UID becomes an empty string, while a missing title stays absent.
    item.uid = CalendarText::stringOf(todo, ICAL_UID_PROPERTY).value_or(QString());
    item.title = CalendarText::stringOf(todo, ICAL_SUMMARY_PROPERTY);
    icalproperty* status = icalcomponent_get_first_property(todo, ICAL_STATUS_PROPERTY);
    // Either STATUS:COMPLETED or any COMPLETED property marks the to-do done.
    item.completed = (status && icalproperty_get_status(status) == ICAL_STATUS_COMPLETED) ||
                     icalcomponent_get_first_property(todo, ICAL_COMPLETED_PROPERTY);
    if (icalproperty* due = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY)) {
        const icaltimetype value = icalproperty_get_due(due);
        item.due = zones.moment(due, value, nullptr);
        // Marked as a date only when the moment resolved, so an invalid due date never counts as a
        // date.
        item.dueIsDate = value.is_date && item.due.isValid();
    }
    m_todos.append(std::move(item));
}

void CalendarFile::addEvent(icalcomponent* event, const FileZones& zones, const EventTextTable* texts,
                            int index) {
    Times times;
    // An event without a usable start counts as dropped, which makes the file readInPart.
    if (!timesOf(event, zones, times)) {
        ++m_dropped;
        return;
    }
    const Fields fields = fieldsOf(event, texts, index);
    icalproperty* recurrenceId = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
    const bool recurs = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY) ||
                        icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
    // An event with a RECURRENCE-ID is stored as a single even when it also has an RRULE, because
    // it overrides one occurrence.
    if (recurrenceId || !recurs)
        addSingle(recurrenceId, zones, fields, times);
    else
        addSeries(event, zones, fields, times);
}

bool CalendarFile::timesOf(icalcomponent* event, const FileZones& zones, Times& into) {
    icalproperty* dtstart = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    // A missing DTSTART becomes the null time and is rejected on the next line.
    const icaltimetype rawStart = dtstart ? icalproperty_get_dtstart(dtstart) : icaltime_null_time();
    if (icaltime_is_null_time(rawStart))
        return false;
    std::tie(into.startFields, into.zone) = zones.place(dtstart, rawStart, nullptr);
    into.allDay = into.startFields.is_date;
    into.start = ZoneMoments::momentOf(into.startFields, into.zone);
    if (!into.start.isValid())
        return false;
    // DTEND goes through the same lookup; without a TZID of its own it is in DTSTART's zone.
    QDateTime& endAt = into.end;
    if (icalproperty* dtend = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        endAt = zones.moment(dtend, icalproperty_get_dtend(dtend), into.zone);
    } else if (icalproperty* duration = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        const icaldurationtype length = icalproperty_get_duration(duration);
        if (into.allDay) {
            // The length is counted in days and added in local time, so a change of UTC offset
            // does not shift the day. For example, P1W2D adds 9 days and -P1D subtracts one.
            const int days = int(length.weeks * 7 + length.days) * (length.is_neg ? -1 : 1);
            endAt = into.start.toLocalTime().addDays(days).toUTC();
        } else {
            endAt = into.start.addSecs(icaldurationtype_as_int(length));
        }
    } else {
        // With neither DTEND nor DURATION, an all-day event lasts one local day and a timed event
        // is an instant.
        endAt = into.allDay ? into.start.toLocalTime().addDays(1).toUTC() : into.start;
    }
    // An event never ends before it starts.
    if (!endAt.isValid() || endAt < into.start)
        endAt = into.start;
    return true;
}

CalendarFile::Fields CalendarFile::fieldsOf(icalcomponent* event, const EventTextTable* texts, int index) {
    Fields fields;
    fields.assign({EventTextTable::text(texts, index, Fields::uid, event),
                   EventTextTable::text(texts, index, Fields::title, event),
                   EventTextTable::text(texts, index, Fields::location, event),
                   EventTextTable::text(texts, index, Fields::notes, event)});
    if (const std::optional<QString> url = CalendarText::stringOf(event, ICAL_URL_PROPERTY)) {
        // The URL is kept only when its trimmed text parses in strict mode and is not empty.
        const QUrl parsed(url->trimmed(), QUrl::StrictMode);
        if (parsed.isValid() && !parsed.isEmpty())
            fields.url = parsed;
    }
    return fields;
}

void CalendarFile::addSingle(icalproperty* recurrenceId, const FileZones& zones, const Fields& fields,
                             const Times& times) {
    // Until a RECURRENCE-ID says otherwise, the occurrence is the event's own start.
    Single single{fields, times.start, times.end, times.allDay, times.start, false};
    if (recurrenceId) {
        const QDateTime moved =
            zones.moment(recurrenceId, icalproperty_get_recurrenceid(recurrenceId), times.zone);
        // A RECURRENCE-ID that does not resolve leaves the event as a plain single that moves
        // nothing.
        if (moved.isValid()) {
            single.movesAnOccurrence = true;
            single.occurrence = moved;
            // Only series already in m_series are marked here. Each series with the same UID, or
            // like this event with none, records the moved moment in seconds since the epoch.
            for (Series& series : m_series) {
                if (series.fields.sameUid(fields))
                    series.moved.insert(moved.toSecsSinceEpoch());
            }
        }
    }
    m_singles.append(std::move(single));
}

// For a range from 10:00 to 11:00: an event from 9:00 to 10:00 ends as the range starts and is
// out, an instant at 10:00 is in, and an event starting exactly at 11:00 is in, because only a
// start after `to` excludes it.
bool CalendarFile::overlaps(const QDateTime& start, const QDateTime& end, const QDateTime& from,
                            const QDateTime& to) {
    if (start > to)
        return false;
    return end > from || (start == end && start >= from);
}
