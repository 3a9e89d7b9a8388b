// The calendar service's refresh over a folder of 2,000 events in 20 files (100 of them recurring),
// next to libical parsing the same files alone, in the same run:
//   calendar_refresh [runs]
// A first refresh (nothing parsed yet, until the service publishes) should take at most 1.5 times
// the parse alone; a refresh with no file changed at most 0.2 times the first, as parsed files are
// kept until they change. Then a folder with a 20 MB file is refreshed while a 1 ms timer runs on
// the main thread: the longest the main thread is held from its loop (the refresh call, a late
// tick, the answer's handling) should stay at or under 16 ms, one frame, as the file is read on
// the store's reader thread. Last, the growth curve: folders of 1,000, 10,000 and 100,000 events
// (the same 20 files, the same events in the coming week, the rest history and the years
// ahead, 5 % of it recurring and ended) refreshed unchanged for one week, each next to the same
// refresh of a folder holding only the week's events: what the user sees is the same, so the
// events outside the week should cost next to nothing (target: median and p99 at most 1.5 times
// the anchor's at every size). Prints medians, ratios and met/MISSED; exits 1 when a target is
// missed. Run it once as it is and once under `taskset -c 0` for the figures pinned to one CPU.
#include "Brimlark/core/PermissionsCoordinator.h"
#include "Brimlark/organizer/CalendarService.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakePermissions.h"
#include "platform/linux/calendar/FolderEventStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <libical/ical.h>
#include <sched.h>
#include <vector>

namespace {

constexpr int fileCount = 20;
constexpr int eventsPerFile = 100;
constexpr int recurringPerFile = 5;

const char* const berlin =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
    "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
    "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
    "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
    "END:VTIMEZONE\r\n";

// Events spread over two weeks around `today`, a few a day today, some with meeting links.
QByteArray makeFile(int file, const QDate& today) {
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Brimlark bench//EN\r\n";
    text += berlin;
    for (int i = 0; i < eventsPerFile; ++i) {
        const int n = file * eventsPerFile + i;
        const bool recurring = i < recurringPerFile;
        const QDate day = recurring ? today.addDays(-7 * (1 + n % 8)) : today.addDays((n % 15) - 7);
        const QTime start(7 + n % 12, (n % 4) * 15);
        const QString stamp = day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') +
                              start.toString(QStringLiteral("HHmmss"));
        const QString end = day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') +
                            start.addSecs(1800 + 900 * (n % 3)).toString(QStringLiteral("HHmmss"));
        text += "BEGIN:VEVENT\r\n";
        text += QStringLiteral("UID:bench-%1@brimlark.example\r\n").arg(n).toUtf8();
        text += "DTSTAMP:20260101T000000Z\r\n";
        text += "DTSTART;TZID=Europe/Berlin:" + stamp.toUtf8() + "\r\n";
        text += "DTEND;TZID=Europe/Berlin:" + end.toUtf8() + "\r\n";
        text += QStringLiteral("SUMMARY:Meeting %1 about the quarterly plan\r\n").arg(n).toUtf8();
        text += QStringLiteral("LOCATION:Room %1\\, building %2\r\n").arg(n % 40).arg(n % 3).toUtf8();
        text += QStringLiteral("DESCRIPTION:Agenda: review\\, decide\\, follow up. Join at "
                               "https://acme.zoom.us/j/%1 or dial in.\r\n")
                    .arg(1000 + n)
                    .toUtf8();
        if (recurring) {
            text += "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR\r\n";
            text += "EXDATE;TZID=Europe/Berlin:" +
                    today.addDays(1).toString(QStringLiteral("yyyyMMdd")).toUtf8() + "T" +
                    start.toString(QStringLiteral("HHmmss")).toUtf8() + "\r\n";
        }
        text += "END:VEVENT\r\n";
    }
    text += "END:VCALENDAR\r\n";
    return text;
}

// 50,000 plain events of about 420 bytes each: a calendar exported with its whole history.
QByteArray makeLargeFile() {
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Brimlark bench//EN\r\n";
    text.reserve(50000 * 440);
    for (int n = 0; n < 50000; ++n) {
        text += "BEGIN:VEVENT\r\nUID:large-" + QByteArray::number(n) +
                "@brimlark.example\r\nDTSTAMP:20200101T000000Z\r\nDTSTART:20200101T090000Z\r\n"
                "DTEND:20200101T093000Z\r\nSUMMARY:Archived event " +
                QByteArray::number(n) + "\r\nDESCRIPTION:" + QByteArray(240, 'x') + "\r\nEND:VEVENT\r\n";
    }
    text += "END:VCALENDAR\r\n";
    return text;
}

QByteArray stampOf(const QDate& day, const QTime& time) {
    return day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + 'T' +
           time.toString(QStringLiteral("HHmmss")).toLatin1();
}

void appendEvent(QByteArray& text, const QByteArray& uid, const QDate& day, int n, const QByteArray& extra) {
    const QTime start(7 + n % 12, (n % 4) * 15);
    text += "BEGIN:VEVENT\r\nUID:" + uid + "@brimlark.example\r\nDTSTAMP:20260101T000000Z\r\n";
    if (n % 10 == 3) {
        text += "DTSTART;VALUE=DATE:" + day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "\r\n";
    } else {
        text += "DTSTART;TZID=Europe/Berlin:" + stampOf(day, start) + "\r\n";
        text += "DTEND;TZID=Europe/Berlin:" + stampOf(day, start.addSecs(1800 + 900 * (n % 3))) + "\r\n";
    }
    text += "SUMMARY:Meeting " + QByteArray::number(n) + " about the quarterly plan\r\n";
    text += "LOCATION:Room " + QByteArray::number(n % 40) + "\r\n" + extra + "END:VEVENT\r\n";
}

// The growth curve's folder: `history` events outside the coming week (none when 0) and the
// week's events, over 20 files.
bool writeGrowthFolder(const QString& folder, int history, const QDate& today) {
    constexpr int files = 20;
    QList<QByteArray> texts(files);
    for (QByteArray& text : texts)
        text = QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Brimlark bench//EN\r\n") + berlin;
    // The week's: 40 single events, and 4 weekly series without end, each with an exception and
    // a moved occurrence in the week.
    for (int n = 0; n < 40; ++n)
        appendEvent(texts[n % files], "week-" + QByteArray::number(n), today.addDays(n % 7), n, {});
    for (int n = 0; n < 4; ++n) {
        const QDate first = today.addDays(-70 - n);
        const QTime start(7 + n % 12, (n % 4) * 15);
        const QByteArray uid = "weekly-" + QByteArray::number(n);
        appendEvent(texts[n], uid, first, n,
                    "RRULE:FREQ=WEEKLY\r\nEXDATE;TZID=Europe/Berlin:" + stampOf(first.addDays(7), start) +
                        "\r\n");
        appendEvent(texts[n], uid, today.addDays(n + 1), n + 1,
                    "RECURRENCE-ID;TZID=Europe/Berlin:" + stampOf(first.addDays(77), start) + "\r\n");
    }
    // The rest: ten years back and two ahead, never within three days of the week; one in twenty
    // recurs weekly, ended long before (by UNTIL or COUNT).
    for (int n = 0; n < history; ++n) {
        int offset = -3650 + int((qint64(n) * 7919) % 4380);
        if (offset > -4 && offset < 11)
            offset += 20;
        const QDate day = today.addDays(offset);
        QByteArray extra;
        if (n % 20 == 0 && offset < 0) {
            const QDate from = today.addDays(std::min(offset, -400));
            extra = n % 40 == 0 ? "RRULE:FREQ=WEEKLY;UNTIL=" +
                                      from.addDays(200).toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                                      "T235959Z\r\n"
                                : QByteArray("RRULE:FREQ=WEEKLY;COUNT=12\r\n");
            appendEvent(texts[n % files], "history-" + QByteArray::number(n), from, n, extra);
            continue;
        }
        appendEvent(texts[n % files], "history-" + QByteArray::number(n), day, n, extra);
    }
    QDir().mkpath(folder + QStringLiteral("/growth"));
    for (int f = 0; f < files; ++f) {
        QFile file(folder + QStringLiteral("/growth/events-%1.ics").arg(f, 2, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(texts[f] + "END:VCALENDAR\r\n") < 0)
            return false;
    }
    return true;
}

// One fetch of the store for one range, until it answers on this thread; milliseconds, and the
// events answered.
double timedFetch(FolderEventStore& store, const EventStore::Range& range, qsizetype* events) {
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    bool answered = false;
    store.fetchEvents({range}, &loop, [&](const EventStore::EventsAnswer& answer) {
        answered = true;
        *events = answer.events.isEmpty() ? 0 : answer.events.constFirst().size();
        loop.quit();
    });
    if (!answered)
        loop.exec();
    return double(timer.nsecsElapsed()) / 1e6;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Runs the service's refresh until it publishes; milliseconds from the call to the publication.
double timedRefresh(CalendarService& service) {
    QEventLoop loop;
    const QMetaObject::Connection published =
        QObject::connect(&service, &CalendarService::todaysEventsChanged, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    bool answered = false;
    const QMetaObject::Connection early =
        QObject::connect(&service, &CalendarService::todaysEventsChanged, [&] { answered = true; });
    service.refresh();
    if (!answered)
        loop.exec();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(published);
    QObject::disconnect(early);
    return ms;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 15;

    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("calendars"));
    QDir().mkpath(folder + QStringLiteral("/bench"));
    const QDate today = QDate::currentDate();
    QStringList files;
    for (int f = 0; f < fileCount; ++f) {
        const QString path = folder + QStringLiteral("/bench/events-%1.ics").arg(f, 2, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(makeFile(f, today)) < 0) {
            std::fprintf(stderr, "could not write %s\n", qUtf8Printable(path));
            return 2;
        }
        files.append(path);
    }

    // The anchor: reading and parsing each file with libical, nothing more. Each round times the
    // anchor, a first refresh and the same reading on the calling thread one after the other, so
    // that all three meet the same machine: a core slowed by its neighbours for a while slows the
    // round, not one of the three.
    int parsedEvents = 0;
    auto parseAll = [&] {
        QElapsedTimer timer;
        timer.start();
        int events = 0;
        for (const QString& path : std::as_const(files)) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            icalcomponent* calendar = icalparser_parse_string(bytes.constData());
            events += icalcomponent_count_components(calendar, ICAL_VEVENT_COMPONENT);
            icalcomponent_free(calendar);
        }
        parsedEvents = events;
        return double(timer.nsecsElapsed()) / 1e6;
    };

    FakePermissions permissions;
    FakeClock clock(QDateTime(today, QTime(9, 0)));
    // The same reading on the calling thread, through the store's synchronous calls: the work of
    // a first refresh without the hand-off to the reader thread and back.
    auto readDirectly = [&] {
        FolderEventStore store(folder);
        QElapsedTimer timer;
        timer.start();
        const QList<EventStore::Calendar> calendars = store.eventCalendars();
        const QDateTime now = clock.now();
        store.eventsInRange(now.addSecs(-9 * 3600), now.addSecs(15 * 3600), calendars);
        store.eventsInRange(now, now.addSecs(172800), calendars);
        return double(timer.nsecsElapsed()) / 1e6;
    };
    std::vector<double> parse;
    std::vector<double> first;
    std::vector<double> cached;
    std::vector<double> direct;
    qsizetype todayCount = 0;
    bool hasNext = false;
    for (int r = 0; r < runs; ++r) {
        parse.push_back(parseAll());
        {
            FolderEventStore store(folder);
            PermissionsCoordinator coordinator(store, permissions, nullptr);
            CalendarService service(coordinator, nullptr, &clock);
            first.push_back(timedRefresh(service));
            for (int again = 0; again < 3; ++again)
                cached.push_back(timedRefresh(service));
            todayCount = service.todaysEvents().size();
            hasNext = service.nextEvent().has_value();
        }
        direct.push_back(readDirectly());
    }

    // The main thread while a 20 MB file is read: a refresh of a folder that holds it.
    const QString largeFolder = root.filePath(QStringLiteral("large"));
    QDir().mkpath(largeFolder + QStringLiteral("/archive"));
    {
        QFile file(largeFolder + QStringLiteral("/archive/history.ics"));
        if (!file.open(QIODevice::WriteOnly) || file.write(makeLargeFile()) < 0) {
            std::fprintf(stderr, "could not write the large file\n");
            return 2;
        }
    }
    const double largeMb =
        double(QFileInfo(largeFolder + QStringLiteral("/archive/history.ics")).size()) / 1e6;
    double stallMs = 0;
    double largeMs = 0;
    // The same 1 ms timer with nothing read, for as long: how late the machine alone makes it.
    double idleMs = 0;
    auto idleStall = [&](double forMs) {
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QElapsedTimer sinceTick;
        QEventLoop loop;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            idleMs = std::max(idleMs, double(sinceTick.nsecsElapsed()) / 1e6 - 1.0);
            sinceTick.restart();
        });
        QTimer::singleShot(int(forMs), &loop, &QEventLoop::quit);
        sinceTick.start();
        tick.start();
        loop.exec();
    };
    {
        FolderEventStore store(largeFolder);
        PermissionsCoordinator coordinator(store, permissions, nullptr);
        CalendarService service(coordinator, nullptr, &clock);
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QElapsedTimer sinceTick;
        QElapsedTimer whole;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const double late = double(sinceTick.nsecsElapsed()) / 1e6 - 1.0;
            if (late > stallMs && qEnvironmentVariableIsSet("BENCH_TRACE"))
                std::fprintf(stderr, "late %.1f ms at %.0f ms\n", late, double(whole.nsecsElapsed()) / 1e6);
            stallMs = std::max(stallMs, late);
            sinceTick.restart();
        });
        QEventLoop loop;
        QObject::connect(&service, &CalendarService::todaysEventsChanged, &loop, &QEventLoop::quit);
        whole.start();
        QElapsedTimer call;
        call.start();
        service.refresh();
        stallMs = std::max(stallMs, double(call.nsecsElapsed()) / 1e6);
        sinceTick.start();
        tick.start();
        loop.exec();
        // The answer's handling ends the loop: count it up to here.
        stallMs = std::max(stallMs, double(sinceTick.nsecsElapsed()) / 1e6 - 1.0);
        largeMs = double(whole.nsecsElapsed()) / 1e6;
    }
    idleStall(largeMs);

    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof(cpus), &cpus);
    const double parseMs = median(parse);
    const double firstMs = median(first);
    const double cachedMs = median(cached);
    const double firstRatio = firstMs / parseMs;
    const double cachedRatio = cachedMs / firstMs;
    std::printf("calendar_refresh: %d files, %d events (%d recurring), %d runs, %s\n", fileCount,
                parsedEvents, fileCount * recurringPerFile, runs,
                CPU_COUNT(&cpus) == 1 ? "pinned to one CPU" : "unpinned");
    std::printf("today %lld events, next event %s\n", static_cast<long long>(todayCount),
                hasNext ? "found" : "none");
    std::printf("libical parse alone (anchor)   %8.2f ms\n", parseMs);
    std::printf("first refresh                  %8.2f ms   ratio to parse %.2f (target <= 1.5): %s\n",
                firstMs, firstRatio, firstRatio <= 1.5 ? "met" : "MISSED");
    std::printf("  of which read on the calling thread alone  %8.2f ms   ratio to parse %.2f\n",
                median(direct), median(direct) / parseMs);
    std::printf("refresh, no file changed       %8.2f ms   ratio to first %.2f (target <= 0.2): %s\n",
                cachedMs, cachedRatio, cachedRatio <= 0.2 ? "met" : "MISSED");
    std::printf("main thread while a %.1f MB file is read (%.0f ms in all): longest stall %.2f ms "
                "(target <= 16): %s\n",
                largeMb, largeMs, stallMs, stallMs <= 16.0 ? "met" : "MISSED");
    std::printf(
        "the same timer with nothing read, as long: longest stall %.2f ms (the machine's own noise)\n",
        idleMs);

    // The growth curve: a refresh of an unchanged folder for one week, by the events it holds.
    const QString anchorFolder = root.filePath(QStringLiteral("week-only"));
    if (!writeGrowthFolder(anchorFolder, 0, today)) {
        std::fprintf(stderr, "could not write the growth folders\n");
        return 2;
    }
    const EventStore::Range week{QDateTime(today, QTime(0, 0)), QDateTime(today.addDays(7), QTime(0, 0))};
    bool growthMet = true;
    double previousMedian = 0;
    std::printf("unchanged folder refreshed for one week (%d refreshes each), beside the same refresh of "
                "a folder with only the week's events (anchor):\n",
                runs * 20);
    for (const int total : {1000, 10000, 100000}) {
        const QString growthFolder = root.filePath(QStringLiteral("growth-%1").arg(total));
        if (!writeGrowthFolder(growthFolder, total - 48, today)) {
            std::fprintf(stderr, "could not write the growth folders\n");
            return 2;
        }
        FolderEventStore anchorStore(anchorFolder), store(growthFolder);
        qsizetype anchorEvents = 0, events = 0;
        // The first fetch of each reads the files.
        timedFetch(anchorStore, week, &anchorEvents);
        timedFetch(store, week, &events);
        std::vector<double> anchorTimes, times;
        for (int r = 0; r < runs * 20; ++r) {
            anchorTimes.push_back(timedFetch(anchorStore, week, &anchorEvents));
            times.push_back(timedFetch(store, week, &events));
        }
        const double m = median(times), p99 = percentile(times, 0.99);
        const double am = median(anchorTimes), ap99 = percentile(anchorTimes, 0.99);
        const bool met = m <= 1.5 * am && p99 <= 1.5 * ap99 && events == anchorEvents;
        growthMet = growthMet && met;
        std::printf(
            "  %6d events: median %7.3f ms, p99 %7.3f ms; anchor median %6.3f ms, p99 %6.3f ms; "
            "ratios %.2f / %.2f%s; %lld in the week (anchor %lld) (target <= 1.5): %s\n",
            total, m, p99, am, ap99, m / am, p99 / ap99,
            previousMedian > 0
                ? qPrintable(QStringLiteral("; x%1 the median before").arg(m / previousMedian, 0, 'f', 1))
                : "",
            static_cast<long long>(events), static_cast<long long>(anchorEvents), met ? "met" : "MISSED");
        previousMedian = m;
        QDir(growthFolder).removeRecursively();
    }
    return firstRatio <= 1.5 && cachedRatio <= 0.2 && stallMs <= 16.0 && growthMet ? 0 : 1;
}
