/*
 * Tests the Linux folder-backed event store against a tree of iCalendar files built under a fresh
 * temporary directory for each slot. The tree covers reminder lists and to-dos, completion
 * rewrites that must keep every other byte, quick adds, event calendars, series expanded in their
 * own zones, file watching, unreadable and hostile files, the reader thread, and authorisation
 * taken from the folder's state. Helpers such as writeTaskLists and writeWorkCalendar lay out
 * files under support/calendars, and each test then builds a store over that folder. Synchronous
 * answers (eventsInRange, reminderLists) are checked alongside asynchronous ones, which fetch and
 * fetchAll collect by pumping the event loop, and libical serves as an independent reader to
 * compare against. Warnings, LocalZone and BusyMachine change process-wide state and restore it
 * when they go out of scope.
 */
#include "Brimlark/core/PermissionsCoordinator.h"
#include "Brimlark/organizer/CalendarService.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakePermissions.h"
#include "platform/linux/calendar/FolderEventStore.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <libical/ical.h>
#include <map>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// US Eastern rules: -0500 in winter and -0400 from the second Sunday of March to the first Sunday
// of November, so 09:00 here on 5 January 2026 is 14:00Z, the moment the work calendar's standup
// is expected at.
const QByteArray newYork = R"(BEGIN:VTIMEZONE
TZID:America/New_York
BEGIN:STANDARD
DTSTART:19701101T020000
RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU
TZOFFSETFROM:-0400
TZOFFSETTO:-0500
TZNAME:EST
END:STANDARD
BEGIN:DAYLIGHT
DTSTART:19700308T020000
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU
TZOFFSETFROM:-0500
TZOFFSETTO:-0400
TZNAME:EDT
END:DAYLIGHT
END:VTIMEZONE
)";

// Central European rules: +0100 in winter and +0200 from the last Sunday of March to the last
// Sunday of October; 16:15 here on 6 October 2026 is 14:15Z, and on 27 October, after the change
// on the 25th, it is 15:15Z.
const QByteArray berlin = R"(BEGIN:VTIMEZONE
TZID:Europe/Berlin
BEGIN:DAYLIGHT
TZOFFSETFROM:+0100
TZOFFSETTO:+0200
TZNAME:CEST
DTSTART:19700329T020000
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU
END:DAYLIGHT
BEGIN:STANDARD
TZOFFSETFROM:+0200
TZOFFSETTO:+0100
TZNAME:CET
DTSTART:19701025T030000
RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU
END:STANDARD
END:VTIMEZONE
)";

// A fixed +0900 zone with no transitions, so 09:00 here is always 00:00Z of the same day, which
// the RDATE and RECURRENCE-ID rows depend on.
const QByteArray tokyo = R"(BEGIN:VTIMEZONE
TZID:Asia/Tokyo
BEGIN:STANDARD
DTSTART:19700101T000000
TZOFFSETFROM:+0900
TZOFFSETTO:+0900
TZNAME:JST
END:STANDARD
END:VTIMEZONE
)";

// A zone whose only rule changes every second since 1601: working it out would never end.
const QByteArray everySecond = R"(BEGIN:VTIMEZONE
TZID:Every/Second
BEGIN:STANDARD
DTSTART:16010101T000000
RRULE:FREQ=SECONDLY
TZOFFSETFROM:+0100
TZOFFSETTO:+0100
END:STANDARD
END:VTIMEZONE
)";

// Wraps a body of components in a VCALENDAR with VERSION and PRODID, so each test supplies only
// its events or to-dos.
QByteArray calendar(const QByteArray& body) {
    QByteArray text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Brimlark tests//EN\r\n" + body + "END:VCALENDAR\r\n";
    // Line ends are made CRLF in two steps: every CRLF first becomes LF, then every LF becomes
    // CRLF, so "A\r\nB\n" goes to "A\nB\n" and then to "A\r\nB\r\n"; a single LF-to-CRLF step
    // would turn an existing "\r\n" into "\r\r\n".
    return text.replace("\r\n", "\n").replace("\n", "\r\n");
}

// Monday 5 January 2026 and the next two Mondays.
QDateTime dayStart(int week) {
    // A QDateTime with no zone is local time, so the day starts at local midnight; week 0 is 5
    // January, week 1 is 12 January (the weekly series' EXDATE) and week 2 is 19 January (its
    // moved occurrence).
    return QDateTime(QDate(2026, 1, 5).addDays(7 * week), QTime(0, 0));
}

} // namespace

// The Linux event store: its authorisation follows its folder of iCalendar files, its calendars
// are the subfolders and their events come from the files.
class TestFolderEventStore : public QObject {
    Q_OBJECT
private:
    // Replaced in init() before every slot, so each test starts from an empty directory, and the
    // previous one is removed when its QTemporaryDir is destroyed.
    std::unique_ptr<QTemporaryDir> m_root;
    // The store's folder sits two levels below the root, so tests can leave "support" missing,
    // make it a file, or put unrelated things beside the folder.
    QString calendars() const { return m_root->filePath(QStringLiteral("support/calendars")); }

    // Truncate matters when a file is rewritten shorter, as in the randomised folder test: without
    // it, the old file's tail would stay after the new text; a failed open or a short write
    // reports false.
    static bool write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
    // Both entities are checked because the tests expect the folder's state to decide the status
    // for events and reminders alike.
    static void expectStatus(const FolderEventStore& store, PermissionStatus status) {
        QCOMPARE(store.authorizationStatus(EventStore::Entity::event), status);
        QCOMPARE(store.authorizationStatus(EventStore::Entity::reminder), status);
    }
    // Long enough for the watcher and the coalescing to have spoken if they were going to.
    static void settle() { QTest::qWait(6 * FolderEventStore::coalesceMs); }

    // One line per event: identifier | start | end | all day | title, sorted.
    static QStringList describe(const QList<EventStore::Event>& events) {
        QStringList lines;
        for (const EventStore::Event& event : events) {
            const QString format =
                event.isAllDay ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-ddTHH:mm'Z'");
            // All-day dates stay as they are, while timed moments go to UTC so the expected
            // strings do not depend on the machine's zone; the New York standup at 09:00 on 5
            // January prints as 2026-01-05T14:00Z.
            const QDateTime start = event.isAllDay ? event.start : event.start.toUTC();
            const QDateTime end = event.isAllDay ? event.end : event.end.toUTC();
            lines.append(QStringList{event.identifier.value_or(QStringLiteral("-")), start.toString(format),
                                     end.toString(format),
                                     event.isAllDay ? QStringLiteral("all day") : QString(),
                                     event.title.value_or(QStringLiteral("<none>"))}
                             .join(QLatin1Char('|')));
        }
        // Sorted so the comparison does not depend on the order in which the store lists its
        // events.
        lines.sort();
        return lines;
    }
    // The reminders of one list or of all, as the store answers on a later turn.
    static QList<EventStore::Reminder> fetch(FolderEventStore& store,
                                             const std::optional<EventStore::Calendar>& list = std::nullopt) {
        QList<EventStore::Reminder> result;
        bool answered = false;
        // The store itself is the context object, and the callback fills locals captured by
        // reference; they stay alive for the two-second wait below, during which the answer is
        // expected.
        store.fetchReminders(list, &store, [&](const QList<EventStore::Reminder>& reminders) {
            result = reminders;
            answered = true;
        });
        // An answer inside the call means it came synchronously; the test only logs this, since
        // the result is still usable.
        if (answered)
            qWarning("the reminders were answered before fetchReminders returned");
        QElapsedTimer waited;
        waited.start();
        // Pumps the event loop in 20 ms slices for up to 2 s; when no answer comes, an empty list
        // is returned and the caller's comparison fails on it.
        while (!answered && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return result;
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The properties of the first VTODO of an iCalendar text, one line each, without the ones
    // completion sets (and the stamps every change sets).
    static QStringList todoLinesBesidesCompletion(const QByteArray& text) {
        QStringList lines;
        bool inTodo = false;
        // Splitting on LF leaves a trailing CR on CRLF lines, which trimmed() removes; a folded
        // continuation line counts as a line of its own here.
        for (const QByteArray& raw : text.split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            // Only the first VTODO is looked at: lines before its BEGIN are skipped and its END
            // stops the scan, so later components of the file never enter the comparison.
            if (line == QLatin1String("BEGIN:VTODO"))
                inTodo = true;
            else if (line == QLatin1String("END:VTODO"))
                break;
            else if (inTodo && !line.startsWith(QLatin1String("STATUS:")) &&
                     !line.startsWith(QLatin1String("COMPLETED:")) &&
                     !line.startsWith(QLatin1String("PERCENT-COMPLETE:")) &&
                     !line.startsWith(QLatin1String("DTSTAMP:")) &&
                     !line.startsWith(QLatin1String("LAST-MODIFIED:")))
                lines.append(line);
        }
        // Sorting lets a completion that moves properties around still compare equal, as long as
        // the same lines are present.
        lines.sort();
        return lines;
    }
    // Each occurrence as "start/end" in UTC, sorted.
    static QStringList spans(const QList<EventStore::Event>& events) {
        QStringList lines;
        for (const EventStore::Event& event : events)
            lines.append(event.start.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm'Z'")) +
                         QLatin1Char('/') +
                         event.end.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm'Z'")));
        // Sorted so series expanded in any order compare as the same set of occurrences.
        lines.sort();
        return lines;
    }
    // Shorthand for a UTC moment, used for ranges and expected starts so they do not depend on the
    // local zone the tests set.
    static QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
    }
    // The answer of one fetchEvents over every calendar, or none when it did not come within
    // `wait`; `longestStall` gets the longest the main thread was kept from its loop meanwhile.
    static std::optional<EventStore::EventsAnswer> fetchAll(FolderEventStore& store,
                                                            const EventStore::Range& range, int wait,
                                                            qint64* longestStall = nullptr) {
        std::optional<EventStore::EventsAnswer> result;
        QElapsedTimer turn;
        turn.start();
        // The time the call itself takes counts as the first stall, since any work done
        // synchronously keeps the main thread from its loop just as a long event would.
        store.fetchEvents({range}, &store, [&](const EventStore::EventsAnswer& answer) { result = answer; });
        qint64 stall = turn.elapsed();
        QElapsedTimer waited;
        waited.start();
        // Each turn times one processEvents slice of at most 5 ms, and the longest turn is kept;
        // between turns a 1 ms sleep keeps the loop from spinning.
        while (!result && waited.elapsed() < wait) {
            turn.restart();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            stall = std::max(stall, turn.elapsed());
            QThread::msleep(1);
        }
        if (longestStall)
            *longestStall = stall;
        // Stays nullopt when no answer came within the wait, which callers check with QVERIFY
        // before reading it.
        return result;
    }
    // The titles of every event in an answer, sorted.
    static QStringList titles(const EventStore::EventsAnswer& answer) {
        QStringList result;
        // Titles of every calendar's events are gathered into one list, with a missing title
        // counted as an empty string, so an untitled event still adds one entry.
        for (const QList<EventStore::Event>& events : answer.events) {
            for (const EventStore::Event& event : events)
                result.append(event.title.value_or(QString()));
        }
        result.sort();
        return result;
    }
    // Every warning logged while it lives.
    struct Warnings {
        // A message handler is a plain function pointer, so the capture-less lambda below can
        // reach only static state; the list therefore lives in a function-local static.
        static QStringList& lines() {
            static QStringList all;
            return all;
        }
        QtMessageHandler previous;
        Warnings() {
            // Cleared on construction so count() covers only warnings logged while this object
            // lives, not those of earlier tests.
            lines().clear();
            previous =
                qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                    // Only warnings are kept, and nothing is passed on to the previous handler, so
                    // other messages are dropped while this object lives.
                    if (type == QtWarningMsg)
                        lines().append(text);
                });
        }
        ~Warnings() { qInstallMessageHandler(previous); }
        // Counts lines that contain the given text anywhere; passing a file path, for instance,
        // counts every warning that names that file.
        int count(const QString& part) const {
            return int(std::count_if(lines().begin(), lines().end(),
                                     [&](const QString& line) { return line.contains(part); }));
        }
    };
    // A machine kept busy by other programs, for as long as it lives: every thread of this program
    // but its own is held for 95 ms of every 100 (a signal whose handler sleeps), so what they do
    // takes some twenty times as long as on a quiet machine while the work stays the same.
    class BusyMachine {
    public:
        // Installs a SIGUSR2 handler that sleeps 95 ms and starts a thread that sends that signal
        // to every other thread of the process every 100 ms.
        BusyMachine() {
            struct sigaction action {};
            action.sa_handler = [](int) {
                // nanosleep can set errno, and the interrupted code may be in the middle of
                // reading it, so the handler saves and restores it.
                const int saved = errno;
                const timespec pause{0, 95'000'000};
                nanosleep(&pause, nullptr);
                errno = saved;
            };
            // With SA_RESTART, system calls interrupted in other threads are restarted where the
            // kernel allows it, rather than failing with EINTR.
            action.sa_flags = SA_RESTART;
            sigemptyset(&action.sa_mask);
            // The action in place before is saved so the destructor can put it back.
            sigaction(SIGUSR2, &action, &m_previous);
            m_holder = std::thread([this] {
                // The holder's own thread id is taken so it never signals itself; it would
                // otherwise spend its own period asleep in the handler.
                const pid_t self = pid_t(syscall(SYS_gettid));
                while (!m_done.load()) {
                    // The thread list is read afresh every period, so threads started later, such
                    // as a reader the store starts during a fetch, are held as well.
                    const QStringList threads =
                        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
                    for (const QString& thread : threads) {
                        if (thread.toInt() != self)
                            syscall(SYS_tgkill, getpid(), thread.toInt(), SIGUSR2);
                    }
                    // Signalled every 100 ms and held 95 ms each time, a thread runs for about 5
                    // ms in 100, which is the twentyfold slowdown the comment above describes.
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            });
        }
        ~BusyMachine() {
            m_done = true;
            // The holder is stopped and joined before the signal's action is restored, so no new
            // signal is sent after restoration begins.
            m_holder.join();
            // Ignored first, which drops a signal not yet taken, so none meets the previous action.
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigaction(SIGUSR2, &ignore, nullptr);
            sigaction(SIGUSR2, &m_previous, nullptr);
        }

    private:
        struct sigaction m_previous {};
        // Atomic because the holder thread reads it while the destructor writes it from another
        // thread.
        std::atomic<bool> m_done{false};
        std::thread m_holder;
    };
    // TZ for as long as it lives.
    struct LocalZone {
        QByteArray previous;
        bool had;
        // Whether TZ was set is kept apart from its value, because an unset TZ and an empty TZ are
        // restored differently.
        explicit LocalZone(const char* zone) : previous(qgetenv("TZ")), had(qEnvironmentVariableIsSet("TZ")) {
            qputenv("TZ", zone);
            // tzset makes the C library read TZ again; without it, local-time conversions could
            // keep the zone in effect before.
            tzset();
        }
        ~LocalZone() {
            // Puts the previous value back, or unsets TZ if it had none, and then calls tzset
            // again.
            if (had)
                qputenv("TZ", previous);
            else
                qunsetenv("TZ");
            tzset();
        }
    };
    // Puts one file into the "work" calendar, making the folder first; the body is wrapped and
    // given CRLF line ends by calendar().
    void writeEvents(const QString& name, const QByteArray& body) {
        QVERIFY(QDir().mkpath(calendars() + QStringLiteral("/work")));
        QVERIFY(write(calendars() + QStringLiteral("/work/") + name, calendar(body)));
    }
    // A file of `count` plain events, each about 400 bytes.
    static QByteArray manyEvents(int count) {
        QByteArray body;
        // About 420 bytes per event are reserved up front, so the appends below do not keep
        // reallocating the buffer.
        body.reserve(count * 420);
        for (int n = 0; n < count; ++n) {
            body += "BEGIN:VEVENT\nUID:bulk-" + QByteArray::number(n) +
                    "\nDTSTAMP:20260101T000000Z\nDTSTART:20250101T090000Z\nDTEND:20250101T093000Z\n"
                    "SUMMARY:Bulk event " +
                    QByteArray::number(n) + "\nDESCRIPTION:" + QByteArray(240, 'x') + "\nEND:VEVENT\n";
        }
        return calendar(body);
    }

    // One event of the changing folder below: single, all day, of days, or a weekly series (without
    // end, UNTIL, COUNT) with an EXDATE, an RDATE before its start and a moved occurrence; in UTC,
    // Berlin or floating time.
    struct EventSpec {
        // The event's UID is "ev" followed by this number; newEvent hands out increasing numbers,
        // so no two events share one.
        int id;
        QDate day;
        // minute is the minute of the day, 0 to 1439; kind 0 is a timed single, 1 all day, 2
        // several days, 3 to 5 a weekly series without end, with COUNT=6 and with UNTIL; zone 0 is
        // UTC, 1 Berlin, 2 floating; length, 0 to 99, picks durations and the distance to UNTIL.
        int minute, kind, zone, length;
    };
    static QByteArray textOf(const EventSpec& spec) {
        // The start is built in UTC, and its wall-clock digits are reused for Berlin and floating
        // events, so those land on the same digits in another zone.
        const QDateTime start(spec.day, QTime(0, 0).addSecs(spec.minute * 60), QTimeZone::utc());
        const auto at = [&](const QDateTime& moment) {
            // Zones 0 and 2 share the plain ":" and differ only in the "Z" added below; minute 570
            // on 1 January 2026 gives ":20260101T093000Z" in UTC,
            // ";TZID=Europe/Berlin:20260101T093000" in Berlin and ":20260101T093000" floating.
            static const char* const zones[] = {":", ";TZID=Europe/Berlin:", ":"};
            return zones[spec.zone] + moment.toString(QStringLiteral("yyyyMMddTHHmmss")).toLatin1() +
                   (spec.zone == 0 ? "Z\n" : "\n");
        };
        const QByteArray head = "BEGIN:VEVENT\nUID:ev" + QByteArray::number(spec.id) + "\nSUMMARY:";
        // An all-day event ends 1 + length % 12 days after its date, so length 25 gives a two-day
        // event ending on the third day.
        if (spec.kind == 1)
            return head + "all day\nDTSTART;VALUE=DATE:" + spec.day.toString(u"yyyyMMdd").toLatin1() +
                   "\nDTEND;VALUE=DATE:" +
                   spec.day.addDays(1 + spec.length % 12).toString(u"yyyyMMdd").toLatin1() + "\nEND:VEVENT\n";
        // Minutes, an instant, or days (some past a week).
        const qint64 lasts = spec.kind == 2 ? 86400 * (2 + spec.length % 30) : 60 * (spec.length % 4 * 40);
        QByteArray text = head + "plain\nDTSTART" + at(start) + "DTEND" + at(start.addSecs(lasts));
        // Kinds 0 to 2 are single events and end here; the rest go on to become series.
        if (spec.kind < 3)
            return text + "END:VEVENT\n";
        // UNTIL a moment, or a day (which some programs write for a timed series too).
        const QDateTime until = start.addDays(7 * (1 + spec.length % 9));
        // Indexed by kind - 3; UNTIL takes the date-only form when length is odd and a UTC moment
        // otherwise.
        const QByteArray ends[] = {
            "", ";COUNT=6",
            ";UNTIL=" + until.toString(spec.length % 2 ? u"yyyyMMdd" : u"yyyyMMddTHHmmss'Z'").toLatin1()};
        // The EXDATE drops the occurrence two weeks after the start, and the RDATE adds one 20
        // days before it, earlier than DTSTART itself.
        text += "RRULE:FREQ=WEEKLY" + ends[spec.kind - 3] + "\nEXDATE" + at(start.addDays(14)) + "RDATE" +
                at(start.addDays(-20)) + "END:VEVENT\n";
        // A second VEVENT with the same UID replaces the occurrence one week after the start,
        // moving it three hours later; it has no DTEND of its own.
        return text + head + "moved\nRECURRENCE-ID" + at(start.addDays(7)) + "DTSTART" +
               at(start.addDays(7).addSecs(3 * 3600)) + "END:VEVENT\n";
    }
    // Builds the same uid|start|end|all day|title line from either side, with both ends in ISO
    // UTC, so the store's events and the reference reading compare as strings.
    static QString lineOf(const CalendarFile::Fields& fields, const QDateTime& start, const QDateTime& end,
                          bool allDay) {
        return QStringList{fields[CalendarFile::Fields::uid].value_or(QString()),
                           start.toUTC().toString(Qt::ISODate), end.toUTC().toString(Qt::ISODate),
                           allDay ? QStringLiteral("all day") : QString(),
                           fields[CalendarFile::Fields::title].value_or(QString())}
            .join(QLatin1Char('|'));
    }
    // The events of the range, in the store's order, as each file read afresh answers event by event.
    static QStringList plainModel(const QString& folder, const QDateTime& from, const QDateTime& to) {
        QStringList lines;
        // Never set, so the reference reading is never abandoned part-way.
        const std::atomic<bool> quitting{false};
        for (const QFileInfo& info :
             QDir(folder).entryInfoList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name)) {
            const auto file = CalendarFile::read(info.filePath(), read(info.filePath()), {}, quitting);
            for (const CalendarFile::Single& single : file->singles()) {
                if (CalendarFile::overlaps(single.start, single.end, from, to))
                    lines.append(lineOf(single.fields, single.start, single.end, single.allDay));
            }
            for (const CalendarFile::Series& series : file->series()) {
                QList<CalendarFile::Occurrence> found;
                // Expands the series into found for the asked range only, giving the occurrences
                // the store is expected to list for it.
                file->occurrences(series, from, to, {}, quitting, found);
                for (const CalendarFile::Occurrence& occurrence : std::as_const(found))
                    lines.append(lineOf(series.fields, occurrence.start, occurrence.end, series.allDay));
            }
        }
        return lines;
    }
    // Turns the store's events into the same lines as plainModel, keeping their order, so the
    // comparison also checks the order.
    static QStringList inOrder(const QList<EventStore::Event>& events) {
        QStringList lines;
        for (const EventStore::Event& event : events) {
            CalendarFile::Fields fields;
            // externalIdentifier, the event's UID, is used rather than identifier, since the
            // reference reading holds the UID alone.
            const QByteArray uid = event.externalIdentifier.value_or(QString()).toUtf8();
            const QByteArray title = event.title.value_or(QString()).toUtf8();
            // The byte arrays are locals that live until the end of the iteration, after lineOf
            // has read the fields; the last two fields are left empty.
            fields.assign({uid.constData(), title.constData(), nullptr, nullptr});
            lines.append(lineOf(fields, event.start, event.end, event.isAllDay));
        }
        return lines;
    }

    // Makes three folders: "tasks" with a display name and three to-dos, an empty "errands", and
    // "work" holding only an event; the tests expect the first two to be reminder lists and "work"
    // not to be.
    void writeTaskLists() {
        QVERIFY(QDir().mkpath(calendars() + QStringLiteral("/tasks")));
        // The display name file ends in a newline, yet the list's title is expected to be just
        // "Zeta".
        QVERIFY(write(calendars() + QStringLiteral("/tasks/displayname"), "Zeta\n"));
        QVERIFY(write(calendars() + QStringLiteral("/tasks/a.ics"),
                      calendar("BEGIN:VTODO\nUID:a\nDTSTAMP:20260101T000000Z\nSUMMARY:Buy milk\n"
                               "DUE:20260105T170000Z\nX-CLIENT-FIELD:kept as it is\nEND:VTODO\n")));
        QVERIFY(write(calendars() + QStringLiteral("/tasks/b.ics"),
                      calendar("BEGIN:VTODO\nUID:b\nDTSTAMP:20260101T000000Z\nSUMMARY:Done already\n"
                               "STATUS:COMPLETED\nCOMPLETED:20260102T000000Z\nPERCENT-COMPLETE:100\n"
                               "END:VTODO\n")));
        QVERIFY(write(calendars() + QStringLiteral("/tasks/c.ics"),
                      calendar("BEGIN:VTODO\nUID:c\nDTSTAMP:20260101T000000Z\nEND:VTODO\n")));
        QVERIFY(QDir().mkpath(calendars() + QStringLiteral("/errands")));
        QVERIFY(QDir().mkpath(calendars() + QStringLiteral("/work")));
        QVERIFY(
            write(calendars() + QStringLiteral("/work/e.ics"),
                  calendar("BEGIN:VEVENT\nUID:e\nDTSTART:20260105T100000Z\nSUMMARY:Meeting\nEND:VEVENT\n")));
    }

    // Lays out a "work" calendar with a name, a colour, a zoned event, an all-day event, an
    // untitled floating event, a weekly series with an exclusion and a moved occurrence, and a
    // file that is not iCalendar.
    void writeWorkCalendar() {
        QVERIFY(QDir().mkpath(calendars() + QStringLiteral("/work")));
        QVERIFY(write(calendars() + QStringLiteral("/work/displayname"), "Work\n"));
        // The tests expect QColor(0x34, 0xc7, 0x59) from this; the last byte, FF, is the colour's
        // alpha.
        QVERIFY(write(calendars() + QStringLiteral("/work/color"), "#34C759FF\n"));
        QVERIFY(write(calendars() + QStringLiteral("/work/tz.ics"), calendar(newYork + R"(BEGIN:VEVENT
UID:tz-1
DTSTART;TZID=America/New_York:20260105T090000
DTEND;TZID=America/New_York:20260105T093000
SUMMARY:New York standup
LOCATION:https://zoom.us/j/1
END:VEVENT
)")));
        QVERIFY(write(calendars() + QStringLiteral("/work/holiday.ics"), calendar(R"(BEGIN:VEVENT
UID:holiday-1
DTSTART;VALUE=DATE:20260105
DTEND;VALUE=DATE:20260106
SUMMARY:Holiday
END:VEVENT
BEGIN:VEVENT
DTSTART:20260105T120000
DTEND:20260105T123000
END:VEVENT
)")));
        // A weekly series each Monday at 10:00Z for one hour from 1 December 2025; the EXDATE
        // removes 12 January and the second VEVENT moves 19 January to 15:00 to 16:00Z.
        QVERIFY(write(calendars() + QStringLiteral("/work/weekly.ics"), calendar(R"(BEGIN:VEVENT
UID:weekly-1
DTSTART:20251201T100000Z
DURATION:PT1H
RRULE:FREQ=WEEKLY
EXDATE:20260112T100000Z
SUMMARY:Weekly review
DESCRIPTION:Notes\, with an escaped comma
END:VEVENT
BEGIN:VEVENT
UID:weekly-1
RECURRENCE-ID:20260119T100000Z
DTSTART:20260119T150000Z
DTEND:20260119T160000Z
SUMMARY:Weekly review (moved)
END:VEVENT
)")));
        // A file that is not iCalendar beside the good ones; the work calendar is still expected
        // to give its events.
        QVERIFY(write(calendars() + QStringLiteral("/work/broken.ics"), "this is not a calendar\n"));
        // A folder without events is no event calendar.
        QVERIFY(QDir().mkpath(calendars() + QStringLiteral("/tasks")));
        QVERIFY(write(calendars() + QStringLiteral("/tasks/todo.ics"),
                      calendar("BEGIN:VTODO\nUID:t1\nSUMMARY:Buy milk\nEND:VTODO\n")));
    }

private slots:
    // Each slot runs on a new, empty temporary root; the previous one is removed with everything
    // in it.
    void init() { m_root = std::make_unique<QTemporaryDir>(); }

    void reminderListsHoldToDosOrNothing() {
        writeTaskLists();
        FolderEventStore store(calendars());
        QStringList lists;
        for (const EventStore::Calendar& list : store.reminderLists())
            lists.append(list.identifier + QLatin1Char('=') + list.title);
        // "errands" is a list though empty and is titled by its folder name, "tasks" takes its
        // display name, and "work", holding only an event, is no list.
        QCOMPARE(lists, (QStringList{"errands=errands", "tasks=Zeta"}));
        // The default for new reminders is expected to be "errands", the first of the two lists.
        QCOMPARE(store.defaultListForNewReminders()->identifier, QStringLiteral("errands"));
        QStringList found;
        for (const EventStore::Reminder& reminder : fetch(store))
            found.append(QStringList{reminder.identifier, reminder.title.value_or(QStringLiteral("<none>")),
                                     reminder.isCompleted ? QStringLiteral("done") : QStringLiteral("open"),
                                     reminder.due.toUTC().toString(Qt::ISODate),
                                     reminder.listTitle.value_or(QString())}
                             .join(QLatin1Char('|')));
        // A missing due date prints as empty, since an invalid QDateTime formats as an empty
        // string.
        QCOMPARE(found, (QStringList{"a|Buy milk|open|2026-01-05T17:00:00Z|Zeta", "b|Done already|done||Zeta",
                                     "c|<none>|open||Zeta"}));
        // The first list, errands, holds no to-do, so a fetch for it alone gives none.
        QCOMPARE(fetch(store, store.reminderLists().first()).size(), 0);
        QCOMPARE(store.reminderWithIdentifier(QStringLiteral("b"))->title,
                 std::optional<QString>("Done already"));
        // "e" is the UID of the work calendar's VEVENT, so no reminder is expected under it.
        QVERIFY(!store.reminderWithIdentifier(QStringLiteral("e")));
    }

    void aToggleRewritesOnlyThatToDosFile_data() {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QStringList>("completion");
        // Completing "a" must add all three completion properties; only the COMPLETED name is
        // compared, since its value is the moment of the change.
        QTest::newRow("completing") << "a" << true
                                    << QStringList{"STATUS:COMPLETED", "COMPLETED:", "PERCENT-COMPLETE:100"};
        // Reopening "b" must leave only STATUS:NEEDS-ACTION of the three.
        QTest::newRow("opening again") << "b" << false << QStringList{"STATUS:NEEDS-ACTION"};
    }
    void aToggleRewritesOnlyThatToDosFile() {
        QFETCH(QString, uid);
        QFETCH(bool, completed);
        QFETCH(QStringList, completion);
        writeTaskLists();
        FolderEventStore store(calendars());
        // Each to-do of writeTaskLists lives in a file named after its UID, so "a" is tasks/a.ics.
        const QString path = calendars() + QStringLiteral("/tasks/") + uid + QStringLiteral(".ics");
        const QStringList others = QDir(calendars() + QStringLiteral("/tasks")).entryList(QDir::Files);
        QHash<QString, QByteArray> before;
        // The bytes of every file in the list are kept, to check afterwards that only the toggled
        // one changed.
        for (const QString& name : others)
            before.insert(name, read(calendars() + QStringLiteral("/tasks/") + name));
        QString error;
        QVERIFY2(store.setReminderCompleted(uid, completed, &error), qPrintable(error));
        for (const QString& name : others) {
            if (name != uid + QStringLiteral(".ics"))
                QCOMPARE(read(calendars() + QStringLiteral("/tasks/") + name), before.value(name));
        }
        const QByteArray after = read(path);
        // Apart from the lines completion and stamping own, the toggled to-do keeps exactly its
        // properties.
        QCOMPARE(todoLinesBesidesCompletion(after), todoLinesBesidesCompletion(before.value(uid + ".ics")));
        QStringList set;
        for (const QByteArray& raw : after.split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            for (const QString& prefix : {QStringLiteral("STATUS:"), QStringLiteral("COMPLETED:"),
                                          QStringLiteral("PERCENT-COMPLETE:")}) {
                if (line.startsWith(prefix))
                    set.append(prefix == QLatin1String("COMPLETED:") ? prefix : line);
            }
        }
        QCOMPARE(set, completion);
        QCOMPARE(store.reminderWithIdentifier(uid)->isCompleted, completed);
    }

    void aCompletionKeepsTheRestOfTheFile_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("completed");
        // Lines that must still be in the file, and the VCALENDAR block that must not change.
        QTest::addColumn<QStringList>("kept");
        // The index of a VCALENDAR block that must come back byte for byte, or -1 when none is
        // checked.
        QTest::addColumn<int>("untouchedBlock");
        // Two VCALENDARs one after another in one file; changing the to-do of one block must leave
        // the other block untouched.
        const QByteArray two =
            calendar("BEGIN:VTODO\nUID:first\nDTSTAMP:20260101T000000Z\nSUMMARY:First\nEND:VTODO\n") +
            calendar("X-WR-CALNAME:Other\nBEGIN:VTODO\nUID:second\nDTSTAMP:20260101T000000Z\n"
                     "SUMMARY:Second\nX-OTHER-CLIENT:kept\nEND:VTODO\n");
        QTest::newRow("two calendars, the first to-do")
            << two << "first" << true << QStringList{"X-WR-CALNAME:Other"} << 1;
        QTest::newRow("two calendars, the second to-do")
            << two << "second" << true << QStringList{"X-OTHER-CLIENT:kept"} << 0;
        // One calendar whose to-do carries an alarm and a client's X- field and is already
        // completed, followed by an event in the same file; reopening must keep all of these.
        const QByteArray one =
            calendar("X-WR-CALNAME:Mine\nBEGIN:VTODO\nUID:alarmed\nDTSTAMP:20260101T000000Z\n"
                     "SUMMARY:With an alarm\nX-CLIENT-FIELD:kept as it is\n"
                     "STATUS:COMPLETED\nCOMPLETED:20260102T000000Z\nLAST-MODIFIED:20260102T000000Z\n"
                     "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:Ring\nTRIGGER:-PT15M\n"
                     "END:VALARM\nEND:VTODO\nBEGIN:VEVENT\nUID:ev\nDTSTART:20260105T100000Z\n"
                     "END:VEVENT\n");
        QTest::newRow("one calendar, X- and VALARM, opened again")
            << one << "alarmed" << false
            << QStringList{"X-WR-CALNAME:Mine", "X-CLIENT-FIELD:kept as it is", "BEGIN:VALARM",
                           "TRIGGER:-PT15M", "UID:ev"}
            << -1;
    }
    void aCompletionKeepsTheRestOfTheFile() {
        QFETCH(QByteArray, file);
        QFETCH(QString, uid);
        QFETCH(bool, completed);
        QFETCH(QStringList, kept);
        QFETCH(int, untouchedBlock);
        QVERIFY(QDir().mkpath(calendars() + QStringLiteral("/tasks")));
        const QString path = calendars() + QStringLiteral("/tasks/list.ics");
        QVERIFY(write(path, file));
        // The VCALENDAR blocks of a text, each from its BEGIN line to its END line.
        auto blocks = [](const QByteArray& text) {
            QList<QByteArray> result;
            for (qsizetype at = text.indexOf("BEGIN:VCALENDAR"); at >= 0;
                 at = text.indexOf("BEGIN:VCALENDAR", at + 1)) {
                const qsizetype end = text.indexOf("END:VCALENDAR", at);
                // A block with no END line takes the rest of the text.
                result.append(text.mid(at, end < 0 ? -1 : end - at));
            }
            return result;
        };
        FolderEventStore store(calendars());
        // Whole seconds taken before and after the save bracket the moment the stamps may carry.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        QString error;
        QVERIFY2(store.setReminderCompleted(uid, completed, &error), qPrintable(error));
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        const QByteArray written = read(path);

        QCOMPARE(blocks(written).size(), blocks(file).size());
        // libical gathers several calendars under an XROOT component when it parses them, and the
        // written text must not name one.
        QVERIFY(!written.contains("XROOT"));
        if (untouchedBlock >= 0)
            QCOMPARE(blocks(written).value(untouchedBlock), blocks(file).value(untouchedBlock));
        for (const QString& line : kept)
            QVERIFY2(written.contains(line.toUtf8()), qPrintable(line));

        // libical reads every to-do back; the changed one carries its new state and stamps.
        icalcomponent* root = icalparser_parse_string(written.constData());
        QVERIFY(root);
        // The unique_ptr frees the parsed tree on every path out of the test, including a failed
        // QCOMPARE.
        const std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> owner(root, icalcomponent_free);
        // No error properties in the tree means libical read the whole written file without
        // complaint.
        QCOMPARE(icalcomponent_count_errors(root), 0);
        QStringList uids;
        icalcomponent* changed = nullptr;
        // Several calendars come back under an XROOT whose VCALENDAR children are walked in turn;
        // a single calendar is the root itself.
        const bool several = icalcomponent_isa(root) == ICAL_XROOT_COMPONENT;
        for (icalcomponent* each = several ? icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT)
                                           : root;
             each;
             each = several ? icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT) : nullptr) {
            for (icalcomponent* todo = icalcomponent_get_first_component(each, ICAL_VTODO_COMPONENT); todo;
                 todo = icalcomponent_get_next_component(each, ICAL_VTODO_COMPONENT)) {
                uids.append(QString::fromUtf8(icalcomponent_get_uid(todo)));
                if (uids.last() == uid)
                    changed = todo;
            }
        }
        // The two-calendar file holds two to-dos and the other file one; every one of them must
        // still be read.
        QCOMPARE(uids.size(), blocks(file).size() == 2 ? 2 : 1);
        QVERIFY(changed);
        QCOMPARE(icalcomponent_get_status(changed),
                 completed ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION);
        QCOMPARE(icalcomponent_get_first_property(changed, ICAL_COMPLETED_PROPERTY) != nullptr, completed);
        // Each stamp must appear exactly once, be in UTC and fall between the seconds taken around
        // the save.
        for (const icalproperty_kind kind : {ICAL_LASTMODIFIED_PROPERTY, ICAL_DTSTAMP_PROPERTY}) {
            QCOMPARE(icalcomponent_count_properties(changed, kind), 1);
            const icaltimetype stamp = icalvalue_get_datetime(
                icalproperty_get_value(icalcomponent_get_first_property(changed, kind)));
            QVERIFY(icaltime_is_utc(stamp));
            const qint64 at = qint64(icaltime_as_timet(stamp));
            QVERIFY2(at >= before && at <= after, qPrintable(QString::number(at)));
        }
        QCOMPARE(store.reminderWithIdentifier(uid)->isCompleted, completed);
    }

    void aQuickAddIsOneNewFile() {
        writeTaskLists();
        FolderEventStore store(calendars());
        const QDir tasks(calendars() + QStringLiteral("/tasks"));
        const QStringList before = tasks.entryList(QDir::Files);
        QString error;
        const std::optional<QString> uid =
            store.addReminder(QStringLiteral("Call Ana, then book"), store.reminderLists().at(1), &error);
        QVERIFY2(uid, qPrintable(error));
        QStringList after = tasks.entryList(QDir::Files);
        for (const QString& name : before)
            after.removeOne(name);
        // Exactly one file appears, named after the new UID with ".ics".
        QCOMPARE(after, QStringList{*uid + QStringLiteral(".ics")});
        const std::optional<EventStore::Reminder> added = store.reminderWithIdentifier(*uid);
        QVERIFY(added);
        QCOMPARE(added->title, std::optional<QString>(QStringLiteral("Call Ana, then book")));
        QVERIFY(!added->isCompleted);
        // An empty list becomes a list with one to-do.
        QVERIFY(store.addReminder(QStringLiteral("x"), store.reminderLists().at(0), &error));
        QCOMPARE(QDir(calendars() + QStringLiteral("/errands")).entryList(QDir::Files).size(), 1);
        // A list that is gone is an error, not a new folder.
        QVERIFY(!store.addReminder(QStringLiteral("x"), {QStringLiteral("gone"), {}, {}}, &error));
        QVERIFY(!QFileInfo::exists(calendars() + QStringLiteral("/gone")));
    }

    // Another client's to-do keeps every byte but the lines completion owns; "@" stands for the
    // moment of the change in the expected text.
    void aCompletionChangesOnlyItsOwnLines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray head = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Other client//EN\n";
        // Lines of another client that must come back byte for byte: a comma list, an RRULE with
        // its parts in an unusual order, and a DESCRIPTION folded after a trailing space.
        const QByteArray fields = "CATEGORIES:Steuer,Privat\nRRULE:INTERVAL=2;FREQ=WEEKLY;BYDAY=MO\n"
                                  "GEO:48.1;11.5\nDESCRIPTION:A long description that another client has \n"
                                  " folded at its own width\\, here\n";
        // On completing, DTSTAMP's value and STATUS are replaced where they stand, and COMPLETED,
        // PERCENT-COMPLETE and LAST-MODIFIED are added just before END:VTODO.
        QTest::newRow("line feeds, completing")
            << head + "BEGIN:VTODO\nUID:t\nDTSTAMP:20260101T000000Z\n" + fields +
                   "STATUS:NEEDS-ACTION\nSUMMARY:Steuer\nEND:VTODO\nEND:VCALENDAR\n"
            << true
            << head + "BEGIN:VTODO\nUID:t\nDTSTAMP:@\n" + fields +
                   "STATUS:COMPLETED\nSUMMARY:Steuer\nCOMPLETED:@\nPERCENT-COMPLETE:100\nLAST-MODIFIED:@\n"
                   "END:VTODO\nEND:VCALENDAR\n";
        // A lower-case property name and a STATUS with a parameter; reopening must drop COMPLETED
        // and PERCENT-COMPLETE, rewrite STATUS, DTSTAMP and LAST-MODIFIED, and keep the alarm as
        // it is.
        QByteArray crlf = head + "BEGIN:VTODO\nUID:t\ndtstamp:20260101T000000Z\n" + fields +
                          "STATUS;X-A=1:COMPLETED\nCOMPLETED:20260102T000000Z\nPERCENT-COMPLETE:100\n"
                          "LAST-MODIFIED:20260102T000000Z\nBEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\n"
                          "TRIGGER:-PT5M\nEND:VALARM\nEND:VTODO\nEND:VCALENDAR\n";
        QByteArray reopened = head + "BEGIN:VTODO\nUID:t\nDTSTAMP:@\n" + fields +
                              "STATUS:NEEDS-ACTION\nLAST-MODIFIED:@\nBEGIN:VALARM\nACTION:DISPLAY\n"
                              "DESCRIPTION:x\nTRIGGER:-PT5M\nEND:VALARM\nEND:VTODO\nEND:VCALENDAR\n";
        QTest::newRow("CR LF, opened again, an alarm inside")
            << crlf.replace("\n", "\r\n") << false << reopened.replace("\n", "\r\n");
        // The last line has no line end, and STATUS is folded over two lines; the whole folded
        // STATUS is replaced, the missing stamps are added, and the text still ends without a line
        // end.
        QTest::newRow("no line end after the last line, lines folded in owned fields")
            << head + "BEGIN:VTODO\nUID:t\nSTATUS:NEEDS-\n ACTION\nEND:VTODO\nEND:VCALENDAR" << true
            << head + "BEGIN:VTODO\nUID:t\nSTATUS:COMPLETED\nCOMPLETED:@\nPERCENT-COMPLETE:100\nDTSTAMP:@\n"
                      "LAST-MODIFIED:@\nEND:VTODO\nEND:VCALENDAR";
    }
    void aCompletionChangesOnlyItsOwnLines() {
        QFETCH(QByteArray, file);
        QFETCH(bool, completed);
        QFETCH(QByteArray, expected);
        QVERIFY(QDir().mkpath(calendars() + QStringLiteral("/tasks")));
        const QString path = calendars() + QStringLiteral("/tasks/other.ics");
        QVERIFY(write(path, file));
        FolderEventStore store(calendars());
        // One second earlier than now, because the stamp written keeps whole seconds only.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        QString error;
        QVERIFY2(store.setReminderCompleted(QStringLiteral("t"), completed, &error), qPrintable(error));
        const QByteArray written = read(path);
        // The 16 characters after "LAST-MODIFIED:" are the stamp in yyyyMMddTHHmmssZ form, such as
        // "20260105T101500Z".
        const qsizetype at = written.indexOf("LAST-MODIFIED:") + qsizetype(sizeof("LAST-MODIFIED:") - 1);
        const QByteArray stamp = written.mid(at, 16);
        // The parsed moment has no zone, so its date and time are read again as UTC for the
        // comparison below.
        const QDateTime moment = QDateTime::fromString(QString::fromLatin1(stamp), "yyyyMMdd'T'HHmmss'Z'");
        QVERIFY2(moment.isValid(), stamp.constData());
        QVERIFY(QDateTime(moment.date(), moment.time(), QTimeZone::utc()) >= before);
        // Every "@" becomes that same stamp, so DTSTAMP, COMPLETED and LAST-MODIFIED must all
        // carry the one moment of the change.
        QCOMPARE(written, QByteArray(expected).replace("@", stamp));
        QCOMPARE(store.reminderWithIdentifier(QStringLiteral("t"))->isCompleted, completed);
    }

    void aQuickAddTitleKeepsItsLineBreaks_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("summaryLine");
        // CRLF counts as one break and a lone CR as one; each stored break is written as the
        // escape \n on the SUMMARY line.
        QTest::newRow("CR LF and a lone CR") << "one\r\ntwo\rthree"
                                             << "one\ntwo\nthree" << QByteArray("SUMMARY:one\\ntwo\\nthree");
        // A CR followed by CRLF is a lone CR then a CRLF, two breaks in all.
        QTest::newRow("CR before CR LF is two breaks") << "a\r\r\nb"
                                                       << "a\n\nb" << QByteArray("SUMMARY:a\\n\\nb");
        QTest::newRow("a CR at the end") << "x\r"
                                         << "x\n"
                                         << QByteArray("SUMMARY:x\\n");
        QTest::newRow("line feeds stay") << "p\nq"
                                         << "p\nq" << QByteArray("SUMMARY:p\\nq");
    }
    void aQuickAddTitleKeepsItsLineBreaks() {
        QFETCH(QString, title);
        QFETCH(QString, stored);
        QFETCH(QByteArray, summaryLine);
        writeTaskLists();
        FolderEventStore store(calendars());
        QString error;
        const std::optional<QString> uid = store.addReminder(title, store.reminderLists().at(1), &error);
        QVERIFY2(uid, qPrintable(error));
        // The title read back holds LF breaks only, whatever breaks were typed.
        QCOMPARE(store.reminderWithIdentifier(*uid)->title, std::optional<QString>(stored));
        const QByteArray file = read(calendars() + QStringLiteral("/tasks/") + *uid + QStringLiteral(".ics"));
        // The SUMMARY must be one whole line ending in CRLF; these titles are short enough to need
        // no folding.
        QVERIFY2(file.contains(summaryLine + "\r\n"), file.constData());
    }

    void aFileLibicalCannotReadIsNeverRewritten() {
        writeTaskLists();
        const QString path = calendars() + QStringLiteral("/tasks/bad.ics");
        // A to-do whose DUE and PERIOD-valued DTSTART do not parse; it is still listed, but its
        // completion must fail.
        const QByteArray bad = calendar("BEGIN:VTODO\nUID:bad\nSUMMARY:Odd one\nDUE:not a date\n"
                                        "DTSTART;VALUE=PERIOD:garbage\nEND:VTODO\n");
        QVERIFY(write(path, bad));
        FolderEventStore store(calendars());
        QVERIFY(store.reminderWithIdentifier(QStringLiteral("bad")));
        QString error;
        QVERIFY(!store.setReminderCompleted(QStringLiteral("bad"), true, &error));
        // The error must tell the user that the file was left unchanged.
        QVERIFY2(error.contains(QLatin1String("left unchanged")), qPrintable(error));
        // The file's bytes are exactly as written: a refused toggle writes nothing.
        QCOMPARE(read(path), bad);
        // A UID no file holds fails as well.
        QVERIFY(!store.setReminderCompleted(QStringLiteral("nobody"), true, &error));
    }

    void theSubfoldersWithEventsAreTheCalendars() {
        writeWorkCalendar();
        FolderEventStore store(calendars());
        const QList<EventStore::Calendar> found = store.eventCalendars();
        // "tasks" holds only a to-do, so "work" is the only event calendar.
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].identifier, QStringLiteral("work"));
        QCOMPARE(found[0].title, QStringLiteral("Work"));
        QCOMPARE(found[0].color, QColor(0x34, 0xc7, 0x59));
    }

    void eventsComeFromTheFiles_data() {
        QTest::addColumn<int>("week");
        QTest::addColumn<QStringList>("events");
        // Identifiers join the UID with the occurrence's moment: 09:00 in New York is 14:00Z, and
        // the all-day holiday is identified by its date.
        QTest::newRow("this monday: zone, all day, floating, weekly")
            << 0
            << QStringList{"-|2026-01-05T12:00Z|2026-01-05T12:30Z||<none>",
                           "holiday-1/20260105|2026-01-05|2026-01-06|all day|Holiday",
                           "tz-1/20260105T140000Z|2026-01-05T14:00Z|2026-01-05T14:30Z||New York standup",
                           "weekly-1/20260105T100000Z|2026-01-05T10:00Z|2026-01-05T11:00Z||Weekly review"};
        // 12 January is the weekly series' EXDATE, and nothing else falls on that day.
        QTest::newRow("excluded date") << 1 << QStringList{};
        // The moved occurrence keeps the identifier of its original 10:00Z slot while showing its
        // new 15:00Z start and its own title.
        QTest::newRow("moved occurrence")
            << 2
            << QStringList{
                   "weekly-1/20260119T100000Z|2026-01-19T15:00Z|2026-01-19T16:00Z||Weekly review (moved)"};
    }
    void eventsComeFromTheFiles() {
        QFETCH(int, week);
        QFETCH(QStringList, events);
        writeWorkCalendar();
        FolderEventStore store(calendars());
        const QList<EventStore::Calendar> found = store.eventCalendars();
        // From local midnight to 23:59:59 the same day, over every event calendar the store lists.
        QList<EventStore::Event> got =
            store.eventsInRange(dayStart(week), dayStart(week).addSecs(86399), found);
        // The floating event is local wall time: compare it as UTC only where local is UTC.
        for (EventStore::Event& event : got) {
            // The floating event, the only one without an identifier that is not all day, must
            // come back at 12:00 local; it is then relabelled as UTC so describe prints 12:00Z on
            // any machine.
            if (!event.identifier && !event.isAllDay) {
                QCOMPARE(event.start, QDateTime(QDate(2026, 1, 5), QTime(12, 0)));
                event.start = QDateTime(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc());
                event.end = event.start.addSecs(1800);
            }
            QCOMPARE(event.calendarColor, QColor(0x34, 0xc7, 0x59));
            // The escaped comma in the file comes back as a plain comma in the notes.
            if (event.externalIdentifier == QStringLiteral("weekly-1") && week == 0)
                QCOMPARE(event.notes, std::optional<QString>(QStringLiteral("Notes, with an escaped comma")));
        }
        QCOMPARE(describe(got), events);
        // Nothing changed on disk: asking again parses nothing.
        const int parsed = store.parsedFileCount();
        store.eventsInRange(dayStart(week), dayStart(week).addSecs(86399), found);
        QCOMPARE(store.parsedFileCount(), parsed);
    }

    // Events' texts are read from their lines, not by libical: they must read as libical reads
    // them, whatever the line's form, and stay with their own event.
    void anEventsTextsReadAsLibicalReadsThem_data() {
        QTest::addColumn<QByteArray>("file");
        // Each event's DTSTART second is 10 + n, so events sort into file order by start: n = 1 is
        // 09:00:11 and n = 2 is 09:00:12.
        auto event = [](int n, const QByteArray& lines) {
            return "BEGIN:VEVENT\r\nDTSTART:20260105T0900" + QByteArray::number(10 + n) + "Z\r\n" + lines +
                   "END:VEVENT\r\n";
        };
        // Wraps events in a VCALENDAR with CRLF line ends; several wraps joined make a file of
        // several calendars.
        auto wrap = [](const QByteArray& events) {
            return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n" + events + "END:VCALENDAR\r\n";
        };
        // Every escape libical knows, folds made with a space or a tab, a quoted parameter value
        // containing colons, UTF-8 text and lower-case property names.
        QTest::newRow("escapes, folds, parameters, UTF-8, names in any case")
            << wrap(event(1, "UID:one\r\nSUMMARY:a\\nb\\Nc\\,d\\;e\\\\f\\tg\\\"h\r\n"
                             "LOCATION;LANGUAGE=de;ALTREP=\"cid:a:b\":Caf\xc3\xa9 \xe2\x9c\x93\r\n"
                             "DESCRIPTION:long\r\n  folded\r\n\tagain\\\r\n ,done\r\n") +
                    event(2, "uid:two\r\nsummary:  padded  \r\nLocation:x\\n \r\n"));
        // Forms whose reading is left to libical: unknown escapes, a parameter without a value, a
        // trailing backslash, an empty UID, a blank SUMMARY followed by a second one, and an
        // unclosed quoted parameter.
        QTest::newRow("forms left to libical: unknown escapes, bad parameters, empty values") << wrap(
            event(1, "UID:one\r\nSUMMARY:a\\xb\\:c\r\nLOCATION;LANGUAGE:x\r\nDESCRIPTION:tail\\\r\n") +
            event(2, "UID:\r\nSUMMARY:   \r\nSUMMARY:second\r\nLOCATION;VALUE=TEXT:v\r\n"
                     "DESCRIPTION;X-A=\"open:x\r\n"));
        // Repeated SUMMARY lines, an alarm's DESCRIPTION and a VTODO's texts must not be taken for
        // the event's own, and an event without a UID is still listed.
        QTest::newRow("repeats, alarms and texts of other components") << wrap(
            event(1, "UID:one\r\nSUMMARY:first\r\nSUMMARY:second\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                     "DESCRIPTION:alarm text\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n") +
            "BEGIN:VTODO\r\nUID:todo\r\nSUMMARY:to-do\r\nEND:VTODO\r\n" + event(2, "SUMMARY:no uid\r\n"));
        QTest::newRow("two calendars in one file")
            << wrap(event(1, "UID:one\r\nSUMMARY:first calendar\r\n")) +
                   wrap(event(2, "UID:two\r\nSUMMARY:second calendar\r\n"));
        // An inner VEVENT sits between the outer event's lines, and the outer event's SUMMARY
        // comes after the inner one ends.
        QTest::newRow("an event inside another")
            << wrap(event(1, "UID:outer\r\nBEGIN:VEVENT\r\nUID:inner\r\nSUMMARY:inner\r\nEND:VEVENT\r\n"
                             "SUMMARY:outer\r\n") +
                    event(2, "UID:after\r\nSUMMARY:after\r\n"));
        // A BEGIN line folded in the middle of its value; the event it opens must still be found
        // and keep its own texts.
        QTest::newRow("an event's BEGIN line folded")
            << wrap(event(1, "UID:one\r\nSUMMARY:one\r\n") +
                    "BEGIN:VEV\r\n ENT\r\nDTSTART:20260105T090012Z\r\n"
                    "UID:two\r\nSUMMARY:two\r\nEND:VEVENT\r\n" +
                    event(3, "UID:three\r\nSUMMARY:three\r\n"));
        // Calendar exports carry LANGUAGE parameters, an HTML alternative beside the description,
        // and a fold that splits a two-byte UTF-8 character.
        QTest::newRow("exports: languages and HTML beside the text, a fold inside a UTF-8 character") << wrap(
            event(1, "UID:040000008200E00074C5B7101A82E008\r\nSUMMARY;LANGUAGE=en-US:Budget review\r\n"
                     "DESCRIPTION;LANGUAGE=en-US:Hi all\\,\\n\\nPlease join.\\n\r\n"
                     "X-ALT-DESC;FMTTYPE=text/html:<html><body>Hi all</body></html>\r\n"
                     "LOCATION;LANGUAGE=en-US:Microsoft Teams Meeting\r\n") +
            event(2, "UID:7kukuqrfedlm2f9t0vl2@google.com\r\nSUMMARY:Gr\xc3\r\n \xbc\xc3\x9f"
                     "e aus "
                     "M\xc3\xbc\r\n nchen\r\n"
                     "DESCRIPTION:Zoom: https://acme.zoom.us/j/123\\n\\n-::~:~::~:~:~:~:~:~::-\r\n"));
        // The parser names a component by the first name its BEGIN value starts with, blanks
        // included: the second event's texts must not be taken for the first's, although both
        // give the parser three properties.
        QTest::newRow("BEGIN values named as the parser names them")
            << wrap("BEGIN:VEVENT?\r\nDTSTART:20260105T090011Z\r\nUID:one\r\nSUMMARY:one\r\nEND:VEVENT\r\n"
                    "BEGIN: VEVENT\r\nDTSTART:20260105T090012Z\r\nDTEND:20260105T100012Z\r\n"
                    "URL:https://example.com/two\r\nUID:two\r\nSUMMARY:two\r\nEND:VEVENT\r\n" +
                    event(3, "UID:three\r\nSUMMARY:three\r\n"));
        // The same kind of file with LF line ends only; the line starting with a space continues
        // the SUMMARY and is no DESCRIPTION.
        QTest::newRow("lines ending in LF only")
            << wrap(event(1, "UID:one\r\nSUMMARY:plain\\, lf\r\n DESCRIPTION:x\r\n")).replace("\r\n", "\n");
    }
    void anEventsTextsReadAsLibicalReadsThem() {
        QFETCH(QByteArray, file);
        QVERIFY(QDir().mkpath(calendars() + QStringLiteral("/work")));
        QVERIFY(write(calendars() + QStringLiteral("/work/texts.ics"), file));
        // What libical reads: each VEVENT of each top-level VCALENDAR, in order.
        QStringList expected;
        // libical's reading of the same bytes is the reference the store's texts are compared
        // with.
        icalcomponent* root = icalparser_parse_string(file.constData());
        const std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> owner(root, icalcomponent_free);
        QList<icalcomponent*> roots{root};
        // Several calendars come back under a root of another kind, whose VCALENDAR children are
        // walked in order.
        if (icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT) {
            roots.clear();
            for (icalcomponent* inner = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
                 inner; inner = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
                roots.append(inner);
        }
        auto text = [](icalcomponent* event, icalproperty_kind kind) {
            icalproperty* property = icalcomponent_get_first_property(event, kind);
            const char* value = property ? icalvalue_get_text(icalproperty_get_value(property)) : nullptr;
            return property ? QString::fromUtf8(value ? value : "") : QStringLiteral("<none>");
        };
        for (icalcomponent* each : std::as_const(roots)) {
            for (icalcomponent* event = icalcomponent_get_first_component(each, ICAL_VEVENT_COMPONENT); event;
                 event = icalcomponent_get_next_component(each, ICAL_VEVENT_COMPONENT))
                expected.append(
                    QStringList{text(event, ICAL_UID_PROPERTY), text(event, ICAL_SUMMARY_PROPERTY),
                                text(event, ICAL_LOCATION_PROPERTY), text(event, ICAL_DESCRIPTION_PROPERTY)}
                        .join(QLatin1Char('|')));
        }
        FolderEventStore store(calendars());
        QList<EventStore::Event> events =
            store.eventsInRange(dayStart(0), dayStart(0).addSecs(86399), store.eventCalendars());
        // Starts rise in file order, so sorting by start restores the order libical walks; a
        // stable sort leaves events with equal starts in the order the store gave them.
        std::stable_sort(events.begin(), events.end(),
                         [](const auto& a, const auto& b) { return a.start < b.start; });
        QStringList got;
        for (const EventStore::Event& event : std::as_const(events)) {
            const QString none = QStringLiteral("<none>");
            got.append(QStringList{event.externalIdentifier.value_or(none), event.title.value_or(none),
                                   event.location.value_or(none), event.notes.value_or(none)}
                           .join(QLatin1Char('|')));
        }
        QCOMPARE(got, expected);
    }

    void anEditInsideACalendarRefreshesTheService() {
        writeWorkCalendar();
        FolderEventStore store(calendars());
        FakePermissions permissions;
        // The coordinator sees the store through fake permissions; the service reads through it
        // with a clock fixed at 08:00 local time on 5 January.
        PermissionsCoordinator coordinator(store, permissions, nullptr);
        FakeClock clock(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
        CalendarService service(coordinator, nullptr, &clock);
        service.refresh();
        // Today holds the holiday, the standup, the untitled floating event and the weekly
        // occurrence.
        QTRY_COMPARE(service.todaysEvents().size(), 4); // read off the main thread
        QCOMPARE(service.todaysEvents().constFirst().title, QStringLiteral("Holiday")); // all day comes first
        QVERIFY(!service.nextEvent()->isAllDay); // a timed event of today comes before it
        QCOMPARE(service.todaysEvents().constFirst().calendarColor, QColor(0x34, 0xc7, 0x59));

        // A sync tool replaces a file by writing a temporary one and renaming it over.
        QSignalSpy changed(&store, &EventStore::changed);
        // A dot-file in the same folder, so the rename below replaces tz.ics in one step within
        // one file system.
        const QString temporary = calendars() + QStringLiteral("/work/.tz.ics.tmp");
        QVERIFY(write(temporary, calendar(newYork + R"(BEGIN:VEVENT
UID:tz-1
DTSTART;TZID=America/New_York:20260105T090000
DTEND;TZID=America/New_York:20260105T093000
SUMMARY:New York standup (renamed)
END:VEVENT
)")));
        // ::rename is used directly so the old file is replaced rather than removed and written
        // again.
        QVERIFY(::rename(QFile::encodeName(temporary).constData(),
                         QFile::encodeName(calendars() + QStringLiteral("/work/tz.ics")).constData()) == 0);
        // The write of the temporary file and the rename together must raise exactly one change.
        QTRY_COMPARE(changed.count(), 1);
        settle();
        QCOMPARE(changed.count(), 1); // once for the burst
        QStringList titles;
        for (const CalendarItem& item : service.todaysEvents())
            titles.append(item.title);
        // The service is expected to show the renamed title without being asked to refresh by the
        // test.
        QVERIFY2(titles.contains(QStringLiteral("New York standup (renamed)")),
                 qPrintable(titles.join(", ")));

        // The replaced file is watched too: an edit in place is seen.
        QVERIFY(write(calendars() + QStringLiteral("/work/tz.ics"), calendar("")));
        QTRY_COMPARE(changed.count(), 2);
        QTRY_COMPARE(service.todaysEvents().size(), 3);
    }

    // A store kept over a folder that changes between its refreshes answers every range as the
    // files read afresh and as a fresh store: files added, rewritten, removed, rewritten to another
    // size under the same modification time, events moved into and out of the range asked.
    void aChangingFolderAnswersAsReadAfresh_data() {
        // Fixed seeds make each run take the same 40 steps, so a failure can be replayed.
        QTest::addColumn<quint32>("seed");
        QTest::newRow("seed 3") << 3u;
        QTest::newRow("seed 2026") << 2026u;
    }
    void aChangingFolderAnswersAsReadAfresh() {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        // Local time is neither UTC nor Berlin, so floating events fall at other moments than
        // zoned ones with the same digits.
        const LocalZone local("Australia/Adelaide");
        const QString folder = calendars() + QStringLiteral("/work");
        QVERIFY(QDir().mkpath(folder));
        // The model of each file, f0 to f4, from which the file on disk is written afresh after
        // every change.
        std::map<int, QList<EventSpec>> files;
        int nextId = 0;
        // Days lie within 500 days either side of 1 January 2026; kind 0 to 5, zone 0 to 2 and
        // length 0 to 99 follow EventSpec.
        const auto newEvent = [&] {
            return EventSpec{nextId++,
                             QDate(2026, 1, 1).addDays(random.bounded(-500, 500)),
                             random.bounded(1440),
                             random.bounded(6),
                             random.bounded(3),
                             random.bounded(100)};
        };
        FolderEventStore store(calendars());
        QDate focus(2026, 1, 1);
        for (int step = 0; step < 40; ++step) {
            const int file = random.bounded(5);
            const QByteArray path = QFile::encodeName(folder + QStringLiteral("/f%1.ics").arg(file));
            struct stat before {};
            // The file's times are read before the change, so an append can put its old
            // modification time back.
            const bool existed = ::stat(path.constData(), &before) == 0;
            // 0 rewrites the file with 1 to 59 new events, 1 removes it, 2 appends one event, and
            // 3 moves one event's day into the asked week or three years back; an empty file takes
            // an append instead of a move.
            const int change = random.bounded(4);
            if (change == 0) {
                files[file].clear();
                for (int n = random.bounded(1, 60); n > 0; --n)
                    files[file].append(newEvent());
            } else if (change == 1) {
                // Only the model entry goes here; the file itself is deleted just below.
                files.erase(file);
            } else if (change == 2 || files[file].isEmpty()) {
                files[file].append(newEvent());
            } else {
                // Into the week asked, or far out of it.
                files[file][random.bounded(int(files[file].size()))].day =
                    random.bounded(2) ? focus.addDays(random.bounded(7)) : focus.addYears(-3);
            }
            if (change == 1) {
                QFile::remove(QFile::decodeName(path));
            } else {
                QByteArray body = berlin;
                for (const EventSpec& spec : std::as_const(files[file]))
                    body += textOf(spec);
                QVERIFY(write(QFile::decodeName(path), calendar(body)));
            }
            // The same modification time, to the nanosecond, and another size.
            const timespec times[2] = {before.st_atim, before.st_mtim};
            // Only when an event was appended to a file that already existed: the file grows while
            // its modification time reads as before, to the nanosecond.
            if (change == 2 && existed)
                QCOMPARE(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);

            // The range starts at a random whole hour of the focus day.
            const QDateTime from(focus, QTime(random.bounded(24), 0));
            // A week, and an empty range whose start equals its end.
            for (const EventStore::Range& range : {EventStore::Range{from, from.addDays(7)}, {from, from}}) {
                const QStringList expected = plainModel(folder, range.start, range.end);
                QCOMPARE(inOrder(store.eventsInRange(range.start, range.end, store.eventCalendars())),
                         expected);
                // A new store over the same files must agree as well, so cached and first readings
                // are both held to the reference.
                FolderEventStore fresh(calendars());
                QCOMPARE(inOrder(fresh.eventsInRange(range.start, range.end, fresh.eventCalendars())),
                         expected);
            }
            // The next step asks around another random day.
            focus = QDate(2026, 1, 1).addDays(random.bounded(-500, 500));
        }
    }

    void seriesOccurInTheirOwnZone_data() {
        QTest::addColumn<QByteArray>("events");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QStringList>("occurrences");
        // 04:00 in Berlin is 03:00Z in March before summer time begins on the 29th; UNTIL at 18
        // March 03:00Z equals the third occurrence, which is kept.
        QTest::newRow("UTC UNTIL east of UTC keeps the last, at UNTIL")
            << berlin + "BEGIN:VEVENT\nUID:u1\nDTSTART;TZID=Europe/Berlin:20260316T040000\n"
                        "DTEND;TZID=Europe/Berlin:20260316T050000\n"
                        "RRULE:FREQ=DAILY;UNTIL=20260318T030000Z\nEND:VEVENT\n"
            << utc(2026, 3, 14) << utc(2026, 3, 22)
            << QStringList{"2026-03-16T03:00Z/2026-03-16T04:00Z", "2026-03-17T03:00Z/2026-03-17T04:00Z",
                           "2026-03-18T03:00Z/2026-03-18T04:00Z"};
        // 22:00 in New York is 02:00Z the next day once summer time has begun on 8 March; the
        // occurrence on 20 March at 02:00Z comes after UNTIL at 01:00Z, so three remain.
        QTest::newRow("UTC UNTIL west of UTC ends there")
            << newYork + "BEGIN:VEVENT\nUID:u2\nDTSTART;TZID=America/New_York:20260316T220000\n"
                         "DURATION:PT30M\nRRULE:FREQ=DAILY;UNTIL=20260320T010000Z\nEND:VEVENT\n"
            << utc(2026, 3, 14) << utc(2026, 3, 24)
            << QStringList{"2026-03-17T02:00Z/2026-03-17T02:30Z", "2026-03-18T02:00Z/2026-03-18T02:30Z",
                           "2026-03-19T02:00Z/2026-03-19T02:30Z"};
        // 16:15 in Berlin is 14:15Z in summer; the EXDATE removes 13 October, COUNT=4 counts that
        // one too, and 27 October, after the change on the 25th, is 15:15Z.
        QTest::newRow("UTC EXDATE removes its occurrence, across the end of summer time")
            << berlin + "BEGIN:VEVENT\nUID:x1\nDTSTART;TZID=Europe/Berlin:20261006T161500\n"
                        "DTEND;TZID=Europe/Berlin:20261006T171500\nRRULE:FREQ=WEEKLY;COUNT=4\n"
                        "EXDATE:20261013T141500Z\nEND:VEVENT\n"
            << utc(2026, 10, 1) << utc(2026, 11, 5)
            << QStringList{"2026-10-06T14:15Z/2026-10-06T15:15Z", "2026-10-20T14:15Z/2026-10-20T15:15Z",
                           "2026-10-27T15:15Z/2026-10-27T16:15Z"};
        // The RDATE is in UTC and keeps its moment, 09:00Z, which is also 10:00 Berlin that week;
        // it takes the series' one-hour length.
        QTest::newRow("UTC RDATE stays at its moment")
            << berlin + "BEGIN:VEVENT\nUID:r1\nDTSTART;TZID=Europe/Berlin:20260318T100000\n"
                        "DTEND;TZID=Europe/Berlin:20260318T110000\nRDATE:20260325T090000Z\nEND:VEVENT\n"
            << utc(2026, 3, 15) << utc(2026, 3, 28)
            << QStringList{"2026-03-18T09:00Z/2026-03-18T10:00Z", "2026-03-25T09:00Z/2026-03-25T10:00Z"};
        // A PERIOD with a duration lasts its own two hours rather than the series' one.
        QTest::newRow("RDATE period with a duration has its own length")
            << QByteArray("BEGIN:VEVENT\nUID:p1\nDTSTART:20260912T120000Z\nDTEND:20260912T130000Z\n"
                          "RDATE;VALUE=PERIOD:20260913T120000Z/PT2H\nEND:VEVENT\n")
            << utc(2026, 9, 11) << utc(2026, 9, 15)
            << QStringList{"2026-09-12T12:00Z/2026-09-12T13:00Z", "2026-09-13T12:00Z/2026-09-13T14:00Z"};
        // 09:00 to 11:30 in Tokyo is 00:00 to 02:30Z, a period with its own end.
        QTest::newRow("RDATE period with an end, in a zone")
            << tokyo + "BEGIN:VEVENT\nUID:p2\nDTSTART;TZID=Asia/Tokyo:20260601T090000\n"
                       "DTEND;TZID=Asia/Tokyo:20260601T100000\n"
                       "RDATE;VALUE=PERIOD;TZID=Asia/Tokyo:20260603T090000/20260603T113000\nEND:VEVENT\n"
            << utc(2026, 5, 30) << utc(2026, 6, 5)
            << QStringList{"2026-06-01T00:00Z/2026-06-01T01:00Z", "2026-06-03T00:00Z/2026-06-03T02:30Z"};
        // The repeated RRULE and both RDATEs produce moments the rule already gives, 2 June 09:00
        // Tokyo and 1 June 00:00Z, so three occurrences remain.
        QTest::newRow("an instance made twice is one")
            << tokyo + "BEGIN:VEVENT\nUID:d1\nDTSTART;TZID=Asia/Tokyo:20260601T090000\nDURATION:PT1H\n"
                       "RRULE:FREQ=DAILY;COUNT=3\nRRULE:FREQ=DAILY;COUNT=3\n"
                       "RDATE;TZID=Asia/Tokyo:20260602T090000\nRDATE:20260601T000000Z\nEND:VEVENT\n"
            << utc(2026, 5, 30) << utc(2026, 6, 6)
            << QStringList{"2026-06-01T00:00Z/2026-06-01T01:00Z", "2026-06-02T00:00Z/2026-06-02T01:00Z",
                           "2026-06-03T00:00Z/2026-06-03T01:00Z"};
        // RECURRENCE-ID 2 July 00:00Z names the 09:00 Tokyo occurrence, which moves to 15:00
        // Tokyo, 06:00Z.
        QTest::newRow("UTC RECURRENCE-ID moves its occurrence")
            << tokyo + "BEGIN:VEVENT\nUID:m1\nDTSTART;TZID=Asia/Tokyo:20260701T090000\nDURATION:PT1H\n"
                       "RRULE:FREQ=DAILY;COUNT=3\nEND:VEVENT\n"
                       "BEGIN:VEVENT\nUID:m1\nRECURRENCE-ID:20260702T000000Z\n"
                       "DTSTART;TZID=Asia/Tokyo:20260702T150000\nDTEND;TZID=Asia/Tokyo:20260702T160000\n"
                       "END:VEVENT\n"
            << utc(2026, 6, 29) << utc(2026, 7, 5)
            << QStringList{"2026-07-01T00:00Z/2026-07-01T01:00Z", "2026-07-02T06:00Z/2026-07-02T07:00Z",
                           "2026-07-03T00:00Z/2026-07-03T01:00Z"};
        // A zone ID carrying libical's path prefix, with no VTIMEZONE in the file; Buenos Aires at
        // -0300 puts 19:00 at 22:00Z.
        QTest::newRow("libical's prefixed zone name, both ends in it")
            << QByteArray(
                   "BEGIN:VEVENT\nUID:z1\n"
                   "DTSTART;TZID=/freeassociation.sourceforge.net/Tzfile/America/Argentina/Buenos_Aires:"
                   "20260410T190000\n"
                   "DTEND;TZID=/freeassociation.sourceforge.net/Tzfile/America/Argentina/Buenos_Aires:"
                   "20260410T203000\nEND:VEVENT\n")
            << utc(2026, 4, 9) << utc(2026, 4, 12) << QStringList{"2026-04-10T22:00Z/2026-04-10T23:30Z"};
        // 19:00 Berlin in April is 17:00Z, while DTEND is 10:00Z, before it; the event becomes an
        // instant at its start.
        QTest::newRow("an end before the start is the start")
            << berlin + "BEGIN:VEVENT\nUID:e1\nDTSTART;TZID=Europe/Berlin:20260410T190000\n"
                        "DTEND:20260410T100000Z\nEND:VEVENT\n"
            << utc(2026, 4, 9) << utc(2026, 4, 12) << QStringList{"2026-04-10T17:00Z/2026-04-10T17:00Z"};
        // 09:00 New York is 13:00Z until summer time ends on 1 November and 14:00Z after it; UNTIL
        // at 2 November 14:00Z equals the last occurrence.
        QTest::newRow("summer time ends inside, UTC UNTIL exactly at the last")
            << newYork + "BEGIN:VEVENT\nUID:s1\nDTSTART;TZID=America/New_York:20261030T090000\n"
                         "DURATION:PT1H\nRRULE:FREQ=DAILY;UNTIL=20261102T140000Z\nEND:VEVENT\n"
            << utc(2026, 10, 28) << utc(2026, 11, 6)
            << QStringList{"2026-10-30T13:00Z/2026-10-30T14:00Z", "2026-10-31T13:00Z/2026-10-31T14:00Z",
                           "2026-11-01T14:00Z/2026-11-01T15:00Z", "2026-11-02T14:00Z/2026-11-02T15:00Z"};
        // Every other Monday since January 2019: 19 October at 10:00 CEST is 08:00Z and 2 November
        // at 10:00 CET is 09:00Z.
        QTest::newRow("every other week for years, across the end of summer time")
            << berlin + "BEGIN:VEVENT\nUID:l1\nDTSTART;TZID=Europe/Berlin:20190107T100000\nDURATION:PT1H\n"
                        "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO\nEND:VEVENT\n"
            << utc(2026, 10, 12) << utc(2026, 11, 10)
            << QStringList{"2026-10-19T08:00Z/2026-10-19T09:00Z", "2026-11-02T09:00Z/2026-11-02T10:00Z"};
        // Weekly events from Monday 09:00Z to Friday 17:00Z; the one begun on Monday 19 October
        // overlaps the range of 22 to 23 October.
        QTest::newRow("an occurrence begun days before the range runs into it")
            << QByteArray("BEGIN:VEVENT\nUID:l2\nDTSTART:20200106T090000Z\nDTEND:20200110T170000Z\n"
                          "RRULE:FREQ=WEEKLY\nEND:VEVENT\n")
            << utc(2026, 10, 22) << utc(2026, 10, 23) << QStringList{"2026-10-19T09:00Z/2026-10-23T17:00Z"};
        // The series' last occurrence lies years before the range, so nothing is listed.
        QTest::newRow("a series that ended years before the range")
            << QByteArray("BEGIN:VEVENT\nUID:l3\nDTSTART:20190101T090000Z\nDURATION:PT1H\n"
                          "RRULE:FREQ=DAILY;UNTIL=20190201T090000Z\nEND:VEVENT\n")
            << utc(2026, 10, 22) << utc(2026, 10, 23) << QStringList{};
    }
    void seriesOccurInTheirOwnZone() {
        QFETCH(QByteArray, events);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QStringList, occurrences);
        // Local time is none of the events' zones, and has its own summer time.
        const LocalZone local("Australia/Adelaide");
        // Adelaide in January keeps summer time at +10:30, 37,800 seconds, which this check
        // confirms took effect.
        QCOMPARE(QDateTime(QDate(2026, 1, 5), QTime(12, 0)).offsetFromUtc(), 10 * 3600 + 1800);
        writeEvents(QStringLiteral("series.ics"), events);
        FolderEventStore store(calendars());
        QCOMPARE(spans(store.eventsInRange(from, to, store.eventCalendars())), occurrences);
        // The same through the reader thread.
        const std::optional<EventStore::EventsAnswer> answer = fetchAll(store, {from, to}, 5000);
        QVERIFY(answer);
        QCOMPARE(spans(answer->events.value(0)), occurrences);
    }

    void aRefusedOrPartlyReadFileIsLoggedOncePerVersion() {
        writeEvents(QStringLiteral("good.ics"),
                    "BEGIN:VEVENT\nUID:g\nDTSTART:20260105T100000Z\nEND:VEVENT\n");
        const QString refused = calendars() + QStringLiteral("/work/refused.ics");
        const QString partial = calendars() + QStringLiteral("/work/partial.ics");
        QVERIFY(write(refused, "this is not a calendar\n"));
        // Three events: p is good, q has no start and r has a start that does not parse, so two
        // are dropped and the file is read in part.
        QVERIFY(write(partial, calendar("BEGIN:VEVENT\nUID:p\nDTSTART:20260105T110000Z\nEND:VEVENT\n"
                                        "BEGIN:VEVENT\nUID:q\nSUMMARY:no start\nEND:VEVENT\n"
                                        "BEGIN:VEVENT\nUID:r\nDTSTART:someday\nEND:VEVENT\n")));
        const Warnings warnings;
        FolderEventStore store(calendars());
        // Three refreshes each give g and p, yet each file's warning is expected once only.
        for (int refresh = 0; refresh < 3; ++refresh)
            QCOMPARE(store.eventsInRange(dayStart(0), dayStart(1), store.eventCalendars()).size(), 2);
        QCOMPARE(warnings.count(refused + QStringLiteral(" not read: it is not iCalendar")), 1);
        QCOMPARE(warnings.count(partial + QStringLiteral(" read in part: 2 component(s) dropped")), 1);
        QCOMPARE(warnings.count(QStringLiteral("good.ics")), 0);
        // A new version of the file is a new line.
        QVERIFY(write(refused, "still not a calendar\n"));
        store.eventsInRange(dayStart(0), dayStart(1), store.eventCalendars());
        store.eventsInRange(dayStart(0), dayStart(1), store.eventCalendars());
        QCOMPARE(warnings.count(refused), 2);
        QCOMPARE(warnings.count(partial), 1);
    }

    // A text file and a picture named ".ics" are named in the answer, under their calendar's title,
    // also in a folder that holds nothing else; a file read in part is not.
    void theFilesThatCouldNotBeReadAreNamed() {
        writeEvents(QStringLiteral("good.ics"),
                    "BEGIN:VEVENT\nUID:g\nDTSTART:20260105T100000Z\nEND:VEVENT\n");
        QVERIFY(write(calendars() + QStringLiteral("/work/displayname"), "Work\n"));
        QVERIFY(write(calendars() + QStringLiteral("/work/notes.ics"), "call the plumber\n"));
        // Binary bytes that are not text, under a name ending in ".ics".
        QVERIFY(write(calendars() + QStringLiteral("/work/photo.ics"),
                      QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffdb004300")));
        QVERIFY(write(calendars() + QStringLiteral("/work/partial.ics"),
                      calendar("BEGIN:VEVENT\nUID:q\nSUMMARY:no start\nEND:VEVENT\n")));
        QVERIFY(QDir().mkpath(calendars() + QStringLiteral("/home")));
        // An empty file in a calendar with no display name, named under its folder name "home".
        QVERIFY(write(calendars() + QStringLiteral("/home/empty.ics"), ""));
        FolderEventStore store(calendars());
        const std::optional<EventStore::EventsAnswer> answer =
            fetchAll(store, {dayStart(0), dayStart(1)}, 5000);
        QVERIFY(answer);
        QStringList named;
        for (const EventStore::UnreadableFile& file : answer->unreadable)
            named.append(file.calendarTitle + QLatin1Char(' ') + QFileInfo(file.path).fileName() +
                         QStringLiteral(": ") + file.problem);
        // The partial file is not named: it gave no event but was read, unlike the three listed
        // here.
        QCOMPARE(named, (QStringList{"home empty.ics: it is empty", "Work notes.ics: it is not iCalendar",
                                     "Work photo.ics: it is not iCalendar"}));
        // Only good.ics gives an event; it has no SUMMARY, so its title counts as one empty
        // string.
        QCOMPARE(titles(*answer).size(), 1);
    }

    // A file that is there but cannot be read is named with the reason, not taken for an empty
    // one; the store neither waits on a FIFO nor moves anything.
    void unreadableFilesSayWhy_data() {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("problem");
        QTest::newRow("mode 000") << "mode 000"
                                  << "it could not be read: Permission denied";
        QTest::newRow("a link to a file it may not read") << "link"
                                                          << "it could not be read: Permission denied";
        QTest::newRow("a FIFO") << "fifo"
                                << "it could not be read: a FIFO, not a regular file";
        QTest::newRow("a socket") << "socket"
                                  << "it could not be read: a socket, not a regular file";
    }
    void unreadableFilesSayWhy() {
        QFETCH(QString, make);
        QFETCH(QString, problem);
        writeEvents(QStringLiteral("good.ics"),
                    "BEGIN:VEVENT\nUID:g\nSUMMARY:good\nDTSTART:20260105T100000Z\nEND:VEVENT\n");
        const QString target = calendars() + QStringLiteral("/work/bad.ics");
        // The socket's descriptor stays open through the fetch and is closed only after it.
        int socket = -1;
        if (make == QLatin1String("fifo")) {
            QVERIFY(SpecialFiles::make(SpecialFiles::Kind::fifo, target));
        } else if (make == QLatin1String("socket")) {
            QVERIFY(SpecialFiles::make(SpecialFiles::Kind::socket, target, &socket));
        } else {
            // Beside the calendars, as /etc/shadow would be.
            const QString secret =
                make == QLatin1String("link") ? m_root->filePath(QStringLiteral("secret")) : target;
            QVERIFY(write(secret, calendar("BEGIN:VEVENT\nUID:s\nDTSTART:20260105T100000Z\nEND:VEVENT\n")));
            // Mode 000: no one but the superuser may read it.
            QVERIFY(QFile::setPermissions(secret, QFile::Permissions()));
            if (secret != target)
                QVERIFY(QFile::link(secret, target));
        }
        // The superuser reads any file; as "nobody" the test meets the refusal a user meets.
        QVERIFY(QFile::setPermissions(m_root->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                          QFile::ExeGroup | QFile::ExeOther));
        FolderEventStore store(calendars());
        std::optional<EventStore::EventsAnswer> answer;
        {
            // Given 3000 ms; the test takes fired() as the reader having waited for a writer on
            // the FIFO.
            const SpecialFiles::Unblocker unblocker(target, std::chrono::milliseconds(3000));
            const SpecialFiles::ActingAsNobody nobody;
            // The fetch runs while both objects live, and both end with this block.
            answer = fetchAll(store, {dayStart(0), dayStart(1)}, 10000);
            QVERIFY2(!unblocker.fired(), "the reader waited for the FIFO's writer");
        }
        if (socket >= 0)
            ::close(socket);
        QVERIFY(answer);
        QCOMPARE(titles(*answer), QStringList{QStringLiteral("good")});
        QStringList named;
        for (const EventStore::UnreadableFile& file : answer->unreadable)
            named.append(QFileInfo(file.path).fileName() + QStringLiteral(": ") + file.problem);
        QCOMPARE(named, QStringList{QStringLiteral("bad.ics: ") + problem});
        // The bad file is still in place, as a file or a link: the store moved nothing.
        QVERIFY(QFileInfo(target).isSymLink() || QFileInfo::exists(target));
    }

    void hostileFilesStayWithinTheirBudget_data() {
        QTest::addColumn<QByteArray>("hostile");
        QTest::addColumn<QStringList>("shown");
        // Whether reading it always ends in one warning, or may also pass on a fast machine.
        QTest::addColumn<bool>("alwaysWarned");
        // The zoned event is still shown, with its zone read as UTC, as checked further down.
        QTest::newRow("a zone that changes every second")
            << calendar(everySecond + "BEGIN:VEVENT\nUID:h1\nSUMMARY:zoned\n"
                                      "DTSTART;TZID=Every/Second:20260105T090000\nDURATION:PT1H\n"
                                      "RRULE:FREQ=DAILY\nEND:VEVENT\n")
            << QStringList{"normal", "zoned"} << true;
        // Every second since 2020 gives far too many occurrences before the asked day.
        QTest::newRow("a never-ending event every second")
            << calendar("BEGIN:VEVENT\nUID:h2\nSUMMARY:every second\nDTSTART:20200101T000000Z\n"
                        "RRULE:FREQ=SECONDLY\nEND:VEVENT\n")
            << QStringList{"normal"} << true;
        // Starting ten minutes before the day, the occurrences within the day alone number 86,400.
        QTest::newRow("every second from just before the day")
            << calendar("BEGIN:VEVENT\nUID:h3\nSUMMARY:every second\nDTSTART:20260104T235000Z\n"
                        "RRULE:FREQ=SECONDLY\nEND:VEVENT\n")
            << QStringList{"normal"} << true;
        // 30 February never exists, so the rule gives nothing however far it is searched.
        QTest::newRow("every second of a day that never comes")
            << calendar("BEGIN:VEVENT\nUID:h4\nSUMMARY:never\nDTSTART:20260101T000000Z\n"
                        "RRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30\nEND:VEVENT\n")
            << QStringList{"normal"} << true;
        // Reading 20 MB may finish within its budget on a fast machine, so no warning is required.
        QTest::newRow("a 20 MB file") << manyEvents(50000) << QStringList{"normal"} << false;
    }
    void hostileFilesStayWithinTheirBudget() {
        QFETCH(QByteArray, hostile);
        QFETCH(QStringList, shown);
        QFETCH(bool, alwaysWarned);
        writeEvents(QStringLiteral("normal.ics"),
                    "BEGIN:VEVENT\nUID:n\nSUMMARY:normal\nDTSTART:20260105T100000Z\nEND:VEVENT\n");
        QVERIFY(write(calendars() + QStringLiteral("/work/hostile.ics"), hostile));
        FolderEventStore store(calendars());
        CalendarFile::Limits limits;
        // Half a second per file is the budget the elapsed-time checks below are measured against.
        limits.perFile = std::chrono::milliseconds(500);
        store.setLimits(limits);
        const Warnings warnings;
        QElapsedTimer took;
        took.start();
        qint64 stall = 0;
        const std::optional<EventStore::EventsAnswer> answer =
            fetchAll(store, {utc(2026, 1, 5), utc(2026, 1, 6)}, 20000, &stall);
        QVERIFY(answer);
        // Its budget, with room for a loaded machine; the main thread was never held for as long as
        // the reading may take.
        QVERIFY2(took.elapsed() < 4000, qPrintable(QString::number(took.elapsed())));
        // No turn of the main loop may be held as long as 400 ms, well under the reading itself.
        QVERIFY2(stall < 400, qPrintable(QString::number(stall)));
        QCOMPARE(titles(*answer), shown);
        const int warned = warnings.count(QStringLiteral("hostile.ics"));
        QVERIFY2(alwaysWarned ? warned == 1 : warned <= 1, qPrintable(warnings.lines().join('\n')));
        // The zone read as UTC: 09:00 there is 09:00Z.
        for (const EventStore::Event& event : answer->events.value(0)) {
            // 09:00 in the zone that could not be worked out comes back as 09:00Z.
            if (event.title == QStringLiteral("zoned"))
                QCOMPARE(event.start, utc(2026, 1, 5, 9));
        }
        // Asked again, nothing is worked out afresh.
        took.restart();
        QVERIFY(fetchAll(store, {utc(2026, 1, 5), utc(2026, 1, 6)}, 20000));
        // Within a second the second time, since the test expects nothing worked out again.
        QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
        // The count is unchanged, so a refused file is not logged again when asked a second time.
        QCOMPARE(warnings.count(QStringLiteral("hostile.ics")), warned);
    }

    // The same files read alike on a busy machine: the reading is held to the work it takes, not
    // to the time it is kept waiting for a CPU; a file past its work is still refused, and named.
    void aBusyMachineReadsTheSameFiles_data() {
        QTest::addColumn<int>("workMs");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("unreadable");
        // Two seconds of work read the whole file, even on the busy machine.
        QTest::newRow("a large calendar") << 2000 << QStringList{"large", "normal"} << QString();
        // Five milliseconds of work refuse it, and the answer names it with the budget in seconds.
        QTest::newRow("a file past its work")
            << 5 << QStringList{"normal"}
            << QStringLiteral("large.ics: it takes more than 0.005 s of work to read");
    }
    void aBusyMachineReadsTheSameFiles() {
        QFETCH(int, workMs);
        QFETCH(QStringList, shown);
        QFETCH(QString, unreadable);
        writeEvents(QStringLiteral("normal.ics"),
                    "BEGIN:VEVENT\nUID:n\nSUMMARY:normal\nDTSTART:20260105T100000Z\nEND:VEVENT\n");
        // 10 MB: a few tenths of a second of work, seconds on the busy machine. One event that day
        // has a long description.
        QByteArray large = manyEvents(25000);
        // The "large" event goes before the first event, its description 1 << 20, that is
        // 1,048,576, bytes long.
        large.insert(large.indexOf("BEGIN:VEVENT"),
                     "BEGIN:VEVENT\r\nUID:l\r\nSUMMARY:large\r\nDTSTART:20260105T120000Z\r\nDESCRIPTION:" +
                         QByteArray(1 << 20, 'd') + "\r\nEND:VEVENT\r\n");
        QVERIFY(write(calendars() + QStringLiteral("/work/large.ics"), large));
        FolderEventStore store(calendars());
        CalendarFile::Limits limits;
        limits.perFile = std::chrono::milliseconds(workMs);
        store.setLimits(limits);
        std::optional<EventStore::EventsAnswer> answer;
        QElapsedTimer took;
        took.start();
        {
            // The busy machine lasts only as long as the fetch, and is undone before the checks.
            const BusyMachine busy;
            // Up to two minutes for the answer, as the reading may take seconds of wall time on
            // the busy machine.
            answer = fetchAll(store, {utc(2026, 1, 5), utc(2026, 1, 6)}, 120000);
        }
        QVERIFY(answer);
        QCOMPARE(titles(*answer), shown);
        QStringList named;
        for (const EventStore::UnreadableFile& file : answer->unreadable)
            named.append(QFileInfo(file.path).fileName() + QStringLiteral(": ") + file.problem);
        QCOMPARE(named, unreadable.isEmpty() ? QStringList() : QStringList{unreadable});
        // Bounded still: a file past its work is let go within a few periods of the busy machine.
        if (!unreadable.isEmpty())
            QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
    }

    void aNewerFetchOrTheEndAbandonsTheReading() {
        // Makes the folder first; the empty calendar written here is overwritten at once by the
        // large file.
        writeEvents(QStringLiteral("big.ics"), QByteArray());
        QVERIFY(write(calendars() + QStringLiteral("/work/big.ics"), manyEvents(50000)));
        writeEvents(QStringLiteral("normal.ics"),
                    "BEGIN:VEVENT\nUID:n\nSUMMARY:normal\nDTSTART:20260105T100000Z\nEND:VEVENT\n");
        {
            FolderEventStore store(calendars());
            QList<int> answered;
            // Two fetches asked one after the other; only the second's callback is expected to
            // run.
            store.fetchEvents({{utc(2026, 1, 5), utc(2026, 1, 6)}}, &store,
                              [&](const EventStore::EventsAnswer&) { answered.append(1); });
            store.fetchEvents({{utc(2026, 1, 5), utc(2026, 1, 6)}}, &store,
                              [&](const EventStore::EventsAnswer&) { answered.append(2); });
            QTRY_VERIFY_WITH_TIMEOUT(!answered.isEmpty(), 20000);
            // A short wait after the first answer, in which a late answer to the first fetch would
            // also show.
            QTest::qWait(50);
            QCOMPARE(answered, QList<int>{2});
        }
        // The end of the store does not wait for a file being read.
        QVERIFY(write(calendars() + QStringLiteral("/work/big.ics"), manyEvents(50001)));
        auto store = std::make_unique<FolderEventStore>(calendars());
        bool answered = false;
        store->fetchEvents({{utc(2026, 1, 5), utc(2026, 1, 6)}}, store.get(),
                           [&](const EventStore::EventsAnswer&) { answered = true; });
        // Long enough for the reading to be under way before the store is destroyed.
        QTest::qWait(30);
        QElapsedTimer took;
        took.start();
        // Destroying the store must take under a second though the large file is still being read.
        store.reset();
        QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
        // Any answer left queued would be delivered here, and none may come.
        QCoreApplication::processEvents();
        QVERIFY(!answered);
    }

    void aSlowCalendarFolderDoesNotHoldBackTheOthers_data() {
        QTest::addColumn<QByteArray>("slow");
        QTest::addColumn<QList<QStringList>>("answers");
        QTest::addColumn<bool>("listsWait");
        // 30,000 to-dos of about 290 bytes each, a slow file that adds no event.
        QByteArray todos;
        for (int n = 0; n < 30000; ++n)
            todos += "BEGIN:VTODO\nUID:todo-" + QByteArray::number(n) + "\nSUMMARY:Task " +
                     QByteArray::number(n) + "\nDESCRIPTION:" + QByteArray(240, 'x') + "\nEND:VTODO\n";
        // First the calendar read at once, then every calendar once the slow one is read too (its
        // 60,000 events take several times the wait for a slow folder, even on a fast machine).
        QTest::newRow("a large calendar of events")
            << manyEvents(60000) << QList<QStringList>{{"work", "normal"}, {"archive", "work", "normal"}}
            << false;
        // The slow folder adds no event: the answer given stands, and is not given again.
        QTest::newRow("a large list of to-dos")
            << calendar(todos) << QList<QStringList>{{"work", "normal"}} << true;
    }
    void aSlowCalendarFolderDoesNotHoldBackTheOthers() {
        QFETCH(QByteArray, slow);
        QFETCH(QList<QStringList>, answers);
        QFETCH(bool, listsWait);
        QVERIFY(QDir().mkpath(calendars() + QStringLiteral("/archive")));
        QVERIFY(write(calendars() + QStringLiteral("/archive/history.ics"), slow));
        writeEvents(QStringLiteral("normal.ics"),
                    "BEGIN:VEVENT\nUID:n\nSUMMARY:normal\nDTSTART:20260105T100000Z\nEND:VEVENT\n");
        writeTaskLists();
        // Without work/e.ics, the only event of the day apart from the slow file is in normal.ics.
        QVERIFY(QFile::remove(calendars() + QStringLiteral("/work/e.ics")));
        FolderEventStore store(calendars());
        // Slow, not hostile: read to the end however busy the machine (a sanitizer build under load).
        CalendarFile::Limits roomy;
        roomy.perFile = std::chrono::seconds(60);
        store.setLimits(roomy);
        // Each answer is recorded as its calendars' identifiers followed by its sorted titles.
        QList<QStringList> given;
        store.fetchEvents({{utc(2026, 1, 5), utc(2026, 1, 6)}}, &store,
                          [&](const EventStore::EventsAnswer& answer) {
                              QStringList calendarsAndTitles;
                              for (const EventStore::Calendar& calendar : answer.calendars)
                                  calendarsAndTitles.append(calendar.identifier);
                              given.append(calendarsAndTitles + titles(answer));
                          });
        // The reminders, asked meanwhile, wait only for a folder that may hold to-dos.
        std::optional<int> readWhenListed;
        QStringList lists;
        store.fetchReminderLists(&store, [&](const QList<EventStore::Calendar>& found,
                                             const std::optional<EventStore::Calendar>&) {
            // 4 means the lists came before the slow file was read, and 5 means they came after.
            readWhenListed = store.parsedFileCount();
            for (const EventStore::Calendar& list : found)
                lists.append(list.identifier);
        });
        // Every file read (the slow one, normal and three of to-dos), and a while for any answer.
        QTRY_VERIFY_WITH_TIMEOUT(store.parsedFileCount() == 5 && readWhenListed, 60000);
        // A file read is answered from once its events are sorted for the asked range, which for
        // the large calendar takes a while of its own in a sanitizer build.
        QTRY_COMPARE_WITH_TIMEOUT(given.size(), answers.size(), 60000);
        // A moment more, for any later answer to show.
        QTest::qWait(100);
        QCOMPARE(given, answers);
        // "archive" is a list only when its file holds to-dos.
        const QStringList expectedLists =
            listsWait ? QStringList{"archive", "errands", "tasks"} : QStringList{"errands", "tasks"};
        QCOMPARE(lists, expectedLists);
        // Listed while the slow file was still being read, or after it.
        QCOMPARE(*readWhenListed, listsWait ? 5 : 4);
    }

    void savesAnswerOnALaterTurn_data() {
        QTest::addColumn<QString>("save");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("done");
        // Completing "a" saves, completing a UID no file holds answers "missing", and adding with
        // no list saves to the default.
        QTest::newRow("completing") << "complete a" << int(EventStore::SaveAnswer::Kind::saved) << "a";
        QTest::newRow("completing a reminder that is gone")
            << "complete gone" << int(EventStore::SaveAnswer::Kind::missing) << "";
        QTest::newRow("adding to the default list")
            << "add" << int(EventStore::SaveAnswer::Kind::saved) << "";
    }
    void savesAnswerOnALaterTurn() {
        QFETCH(QString, save);
        QFETCH(int, kind);
        QFETCH(QString, done);
        writeTaskLists();
        FolderEventStore store(calendars());
        std::optional<EventStore::SaveAnswer> answer;
        auto keep = [&](const EventStore::SaveAnswer& saved) { answer = saved; };
        // No list is given, so the reminder goes to the default list, "errands".
        if (save == QLatin1String("add"))
            store.saveNewReminder(QStringLiteral("Call Ana"), std::nullopt, &store, keep);
        else
            store.saveReminderCompleted(save.section(QLatin1Char(' '), 1), true, &store, keep);
        // Nothing is answered during the call itself; the answer comes on a later turn of the
        // loop.
        QVERIFY(!answer);
        QTRY_VERIFY(answer);
        QCOMPARE(int(answer->kind), kind);
        if (!done.isEmpty())
            QVERIFY(store.reminderWithIdentifier(done)->isCompleted);
        if (save == QLatin1String("add"))
            QCOMPARE(QDir(calendars() + QStringLiteral("/errands")).entryList(QDir::Files).size(), 1);
    }

    void aFirstQuickAddMakesAListOnlyWhereNoneIs() {
        // A fresh store: access given, the folder made, no list in it yet.
        QVERIFY(QDir().mkpath(calendars()));
        FolderEventStore store(calendars());
        std::optional<EventStore::SaveAnswer> answer;
        auto keep = [&](const EventStore::SaveAnswer& saved) { answer = saved; };
        store.saveNewReminder(QStringLiteral("Call Ana"), std::nullopt, &store, keep);
        QTRY_VERIFY(answer);
        QCOMPARE(int(answer->kind), int(EventStore::SaveAnswer::Kind::saved));
        // With no list at all, the first add makes a folder named "reminders" holding one file.
        QCOMPARE(QDir(calendars() + QStringLiteral("/reminders")).entryList(QDir::Files).size(), 1);
        QCOMPARE(store.reminderLists().size(), 1);
        // Something else under that name is left alone, and where the folder cannot be made the
        // add says why: not that there is no list.
        const QString folder = calendars() + QStringLiteral("/reminders");
        QDir(folder).removeRecursively();
        // A plain file now has the name the new list's folder would take.
        QVERIFY(write(folder, QByteArray()));
        // The first round meets that file, and the second a symbolic link to nowhere, whose error
        // is the system's "File exists".
        for (const QString& why : {QStringLiteral("is already taken"), QStringLiteral("File exists")}) {
            answer.reset();
            // The warning is expected, so it does not count as a test failure.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("none could be made: .*") + why));
            store.saveNewReminder(QStringLiteral("Call Ana"), std::nullopt, &store, keep);
            QTRY_VERIFY(answer);
            QCOMPARE(int(answer->kind), int(EventStore::SaveAnswer::Kind::failed));
            QVERIFY2(answer->error.startsWith(QStringLiteral("The reminder list could not be made: ")) &&
                         answer->error.contains(why),
                     qPrintable(answer->error));
            // A link to nowhere: nothing there to read, yet no folder can be made under its name.
            QVERIFY(QFile::remove(folder) &&
                    QFile::link(m_root->filePath(QStringLiteral("nowhere")), folder));
        }
        // Neither the file nor the dangling link is taken for a list.
        QVERIFY(store.reminderLists().isEmpty());
    }

    void aSaveAskedAsTheStoreEndsIsWritten() {
        writeTaskLists();
        {
            FolderEventStore store(calendars());
            // The store is destroyed right after asking, before any turn of the loop.
            store.saveReminderCompleted(QStringLiteral("a"), true, &store,
                                        [](const EventStore::SaveAnswer&) {});
        }
        QFile file(calendars() + QStringLiteral("/tasks/a.ics"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The completion is on disk once the store is gone.
        QVERIFY(file.readAll().contains("STATUS:COMPLETED"));
    }

    void theDefaultFolderIsInTheDataFolder() {
        QCOMPARE(FolderEventStore::defaultFolder(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                     QStringLiteral("/com.brimlark.app/calendars"));
        // A store made without a folder uses the default one.
        QCOMPARE(FolderEventStore().folder(), FolderEventStore::defaultFolder());
    }

    void aMissingFolderIsNotDetermined() {
        FolderEventStore store(calendars());
        // A folder that does not exist yet leaves access undetermined.
        expectStatus(store, PermissionStatus::notDetermined);
    }

    void aReadableFolderIsAuthorized() {
        QVERIFY(QDir().mkpath(calendars()));
        FolderEventStore store(calendars());
        expectStatus(store, PermissionStatus::authorized);
    }

    void somethingElseInItsPlaceIsDenied() {
        QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("support"))));
        // A file sits where the folder should be, so access is denied.
        QVERIFY(write(calendars(), "not a folder"));
        FolderEventStore store(calendars());
        expectStatus(store, PermissionStatus::denied);
        bool granted = true;
        QString error;
        store.requestFullAccess(EventStore::Entity::event, this, [&](bool g, const QString& e) {
            granted = g;
            error = e;
        });
        QVERIFY(!granted);
        // The error names the path that blocks access.
        QVERIFY(error.contains(calendars()));
    }

    void aRequestCreatesTheFolderAndGrants_data() {
        QTest::addColumn<EventStore::Entity>("entity");
        QTest::newRow("events") << EventStore::Entity::event;
        QTest::newRow("reminders") << EventStore::Entity::reminder;
    }
    void aRequestCreatesTheFolderAndGrants() {
        QFETCH(EventStore::Entity, entity);
        FolderEventStore store(calendars());
        QSignalSpy changed(&store, &EventStore::changed);
        int calls = 0;
        bool granted = false;
        QString error = QStringLiteral("unset");
        store.requestFullAccess(entity, this, [&](bool g, const QString& e) {
            ++calls;
            granted = g;
            error = e;
        });
        // The callback runs once and within the call, before the request returns.
        QCOMPARE(calls, 1);
        QVERIFY(granted);
        QVERIFY(error.isEmpty());
        QVERIFY(QFileInfo(calendars()).isDir());
        // The folder made must not be readable by group or others nor writable by others.
        QCOMPARE(QFile::permissions(calendars()) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        expectStatus(store, PermissionStatus::authorized);
        // Exactly one change for the folder becoming available.
        QCOMPARE(changed.count(), 1); // the authorisation changed

        // Asking again grants without another change.
        store.requestFullAccess(entity, this, [&](bool g, const QString&) { granted = g; });
        QVERIFY(granted);
        settle();
        QCOMPARE(changed.count(), 1);
    }

    void aFolderThatCannotBeCreatedIsAnError() {
        // "support" is a file, so the folder below it cannot be made.
        QVERIFY(write(m_root->filePath(QStringLiteral("support")), "a file where a folder should be"));
        FolderEventStore store(calendars());
        bool granted = true;
        QString error;
        store.requestFullAccess(EventStore::Entity::event, this, [&](bool g, const QString& e) {
            granted = g;
            error = e;
        });
        QVERIFY(!granted);
        QCOMPARE(error, QStringLiteral("could not create the calendar folder %1").arg(calendars()));
        // Nothing was made, so access stays undetermined.
        expectStatus(store, PermissionStatus::notDetermined);
    }

    void changesOfTheFilesAreSignalled() {
        QVERIFY(QDir().mkpath(calendars()));
        FolderEventStore store(calendars());
        QSignalSpy changed(&store, &EventStore::changed);
        const QString file = calendars() + QStringLiteral("/work.ics");

        // A new file, an edit in place and a removal must each be signalled once.
        QVERIFY(write(file, "BEGIN:VCALENDAR\nEND:VCALENDAR\n"));
        QTRY_COMPARE(changed.count(), 1);

        QVERIFY(write(file, "BEGIN:VCALENDAR\nVERSION:2.0\nEND:VCALENDAR\n")); // edited in place
        QTRY_COMPARE(changed.count(), 2);

        QVERIFY(QFile::remove(file));
        QTRY_COMPARE(changed.count(), 3);
        settle();
        // No late signal follows the three.
        QCOMPARE(changed.count(), 3);
        expectStatus(store, PermissionStatus::authorized);
    }

    void theFolderAppearingAndGoingIsSignalled() {
        FolderEventStore store(calendars());
        QSignalSpy changed(&store, &EventStore::changed);

        // The folder and its missing parent appear together, as another program would make them.
        QVERIFY(QDir().mkpath(calendars())); // another program made it, parents included
        QTRY_COMPARE(changed.count(), 1);
        expectStatus(store, PermissionStatus::authorized);

        QVERIFY(write(calendars() + QStringLiteral("/home.ics"), "BEGIN:VCALENDAR\nEND:VCALENDAR\n"));
        QTRY_COMPARE(changed.count(), 2);

        QVERIFY(QDir(calendars()).removeRecursively());
        // The whole folder removed is one more change, and access is undetermined again.
        QTRY_COMPARE(changed.count(), 3);
        expectStatus(store, PermissionStatus::notDetermined);
    }

    void unrelatedChangesNextToAMissingFolderAreSilent() {
        QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("support"))));
        FolderEventStore store(calendars());
        QSignalSpy changed(&store, &EventStore::changed);
        // A file and a folder beside the missing calendars folder, neither of which may raise a
        // change.
        QVERIFY(write(m_root->filePath(QStringLiteral("support/defaults.json")), "{}"));
        QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("support/hooks"))));
        settle();
        QCOMPARE(changed.count(), 0);
    }
};

BRIMLARK_TEST_MAIN(TestFolderEventStore)
#include "tst_foldereventstore.moc"
