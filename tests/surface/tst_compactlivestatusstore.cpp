/*
 * Tests how CompactLiveStatusStore picks the one status the closed notch shows from AI hook
 * events, the countdown timer, now-playing media, calendar alerts and a held hook port, and how
 * long each one lasts. Each test gets a fresh ServiceFixture and CalendarService from init(), sets
 * up whatever it needs, and only then calls build(). From there it drives the fixture's fake clock
 * and services and checks store->current() or just its kind. Changes reach the store on a later
 * event-loop turn, so every step that expects a new status first pumps events through deliver() or
 * advance().
 */
#include "Brimlark/organizer/CalendarService.h"
#include "Brimlark/surface/CompactHiddenStatusView.h"
#include "Brimlark/surface/CompactLiveStatusStore.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestMain.h"

#include <QSignalSpy>

using namespace std::chrono_literals;
using Kind = CompactLiveStatus::Kind;
using Status = HookEvent::Status;

namespace {

// Each call gets a fresh uuid, so two events with the same status and time are still distinct and
// dismiss() can target one by id; the event name defaults to "Stop".
HookEvent hookEvent(Status status, const QDateTime& at, const QString& name = QStringLiteral("Stop")) {
    HookEvent e;
    e.id = QUuid::createUuid();
    e.source = HookEvent::Source::claude;
    e.status = status;
    e.title = QStringLiteral("run tests?");
    e.eventName = name;
    e.timestamp = at;
    return e;
}

// Only the title and play state vary; the artist is fixed, so the media rows differ only in what
// decides whether a track shows.
MediaRemoteBridge::NowPlaying track(const std::optional<QString>& title, bool playing) {
    MediaRemoteBridge::NowPlaying nowPlaying;
    nowPlaying.title = title;
    nowPlaying.artist = QStringLiteral("artist");
    nowPlaying.isPlaying = playing;
    return nowPlaying;
}

} // namespace

class TestCompactLiveStatusStore : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ServiceFixture> f;
    std::unique_ptr<CalendarService> calendar;
    std::unique_ptr<CompactLiveStatusStore> store;

    // start() then recompute() then deliver() publishes the initial status before the first
    // assertion, so any fixture state meant to be present "at start" must be set before this call.
    void build() {
        store =
            std::make_unique<CompactLiveStatusStore>(f->aiHooks, f->timer, *calendar, f->media, &f->clock);
        store->start();
        store->recompute();
        deliver();
    }
    // Deliveries come on a later turn of the event loop.
    static void deliver() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The fake clock is moved first so the store's tick reads the new time, then events are pumped
    // so the resulting publication is delivered before the caller asserts.
    void advance(std::chrono::milliseconds by) {
        f->clock.advance(by);
        deliver();
    }
    // Returns nullopt when nothing is shown, so tests can assert "empty" or a kind without
    // building the full expected status.
    std::optional<Kind> kind() const {
        return store->current() ? std::optional<Kind>(store->current()->kind()) : std::nullopt;
    }
    // The calendar has no event source in this build: its published timed events are fed as the
    // store hears them.
    void nextEventIn(double seconds, const QString& id = QStringLiteral("standup")) {
        // Seconds become milliseconds from the fake now, e.g. 899.5 gives an item starting 899500
        // ms ahead and ending 30 minutes after that; the signal is emitted as the calendar's own.
        CalendarItem item;
        item.id = id;
        item.title = QStringLiteral("Standup");
        item.startDate = f->clock.now().addMSecs(qint64(seconds * 1000));
        item.endDate = item.startDate.addSecs(1800);
        emit calendar->upcomingTimedEventsChanged({item});
        deliver();
    }

private slots:
    // Only the services are created here; the store waits for build() so each test can prepare the
    // fixture first.
    void init() {
        f = std::make_unique<ServiceFixture>();
        calendar = std::make_unique<CalendarService>(f->permissionsCoordinator);
    }
    // Torn down in reverse order of creation, so the store goes before the calendar and fixture it
    // was built from.
    void cleanup() {
        store.reset();
        calendar.reset();
        f.reset();
    }

    // A 600 s timer is running when the asking event arrives; asking wins, and after dismissal the
    // timer shows as a plain countdown (burst false) because it is still active.
    void askingBeatsARunningTimerWhichShowsOnceTheEventIsGone() {
        build();
        f->timer.start(600);
        const HookEvent asking = hookEvent(Status::asking, f->clock.now());
        f->aiHooks.ingest(asking);
        deliver();
        QCOMPARE(store->current(), CompactLiveStatus::ai(asking));
        f->aiHooks.dismiss(asking.id);
        deliver();
        QCOMPARE(store->current(), CompactLiveStatus::timer(*f->timer.active(), false));
    }

    // While another user's program holds the hooks' port, the notch says so whenever it has
    // nothing else to show, and stops once the port is Brimlark's again.
    void aHeldPortShowsWhenNothingElseDoes() {
        build();
        // A bind failure is configured for the next listener start, and ignoreMessage accepts the
        // critical log it produces so the test does not fail on it.
        f->hookListenerSetup = {QStringLiteral("bind failed: Address already in use"), 65534};
        QTest::ignoreMessage(QtCriticalMsg, "listener failed: bind failed: Address already in use");
        f->aiHooks.stopListener();
        f->aiHooks.startListener();
        deliver();
        QCOMPARE(kind(), std::optional<Kind>(Kind::problem));
        QCOMPARE(store->current()->problemText()->detail, f->aiHooks.portProblem());
        const HookEvent asking = hookEvent(Status::asking, f->clock.now());
        f->aiHooks.ingest(asking);
        deliver();
        QCOMPARE(store->current(), CompactLiveStatus::ai(asking));
        f->aiHooks.dismiss(asking.id);
        deliver();
        QCOMPARE(kind(), std::optional<Kind>(Kind::problem));
        // Clearing the setup and restarting the listener removes the problem, and with nothing
        // else active the store shows nothing.
        f->hookListenerSetup = {};
        f->aiHooks.stopListener();
        f->aiHooks.startListener();
        deliver();
        QCOMPARE(kind(), std::optional<Kind>());
    }

    void errorStaysFinishedShowsEightSecondsFromItsOwnTime() {
        build();
        // Stamped 3 s in the past: after 4.9 s more it is 7.9 s old and still shown, and at 8.0 s
        // it is gone, so the eight seconds count from the event's timestamp rather than from
        // ingestion.
        const HookEvent finished = hookEvent(Status::finished, f->clock.now().addSecs(-3));
        f->aiHooks.ingest(finished);
        deliver();
        QCOMPARE(store->current(), CompactLiveStatus::ai(finished));
        advance(4900ms); // 7.9 s after its timestamp
        QCOMPARE(store->current(), CompactLiveStatus::ai(finished));
        advance(100ms);
        QCOMPARE(kind(), std::optional<Kind>());

        // An error stamped a day ago still shows a minute later, so error does not expire the way
        // finished does.
        const HookEvent error = hookEvent(Status::error, f->clock.now().addDays(-1));
        f->aiHooks.ingest(error);
        advance(60s);
        QCOMPARE(store->current(), CompactLiveStatus::ai(error));
    }

    void workingShowsNothingFromTheAiSide() {
        build();
        // A SessionStart event with working status adds nothing, leaving the slot free for a
        // playing track, which shows without a burst.
        f->aiHooks.ingest(hookEvent(Status::working, f->clock.now(), QStringLiteral("SessionStart")));
        deliver();
        QCOMPARE(kind(), std::optional<Kind>());
        f->media.setNowPlaying(track(QStringLiteral("Song"), true));
        deliver();
        QCOMPARE(store->current(), CompactLiveStatus::media(track(QStringLiteral("Song"), true), false));
    }

    void timerClearedAfterItsEndBurstsCancelledDoesNot() {
        build();
        // A 10 s timer ends at 10 s and the service clears it at 12 s; the finished burst then
        // holds for 7.9 s and is gone at 8.0 s.
        f->timer.start(10);
        const TimerInfo timer = *f->timer.active();
        advance(10s);
        advance(2s); // the service clears a timer two seconds after its end
        QVERIFY(!f->timer.active());
        QCOMPARE(store->current(), CompactLiveStatus::timer(timer, true));
        advance(7900ms);
        QCOMPARE(store->current(), CompactLiveStatus::timer(timer, true));
        advance(100ms);
        QCOMPARE(kind(), std::optional<Kind>());

        // Cancelling halfway through a 20 s timer leaves nothing, so only a timer that ran to its
        // end bursts.
        f->timer.start(20);
        advance(10s);
        f->timer.cancel();
        deliver();
        QCOMPARE(kind(), std::optional<Kind>());
    }

    void mediaBursts_data() {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<std::optional<Kind>>("atStart");
        QTest::addColumn<bool>("burst");
        QTest::addColumn<std::optional<Kind>>("nineSecondsLater");
        const std::optional<Kind> none;
        // A paused titled track shows as a burst that is gone by 9 s, a playing one stays without
        // a burst, and a missing or empty title shows nothing even while playing.
        QTest::newRow("paused titled track") << std::optional<QString>(QStringLiteral("Song")) << false
                                             << std::optional<Kind>(Kind::media) << true << none;
        QTest::newRow("playing titled track")
            << std::optional<QString>(QStringLiteral("Song")) << true << std::optional<Kind>(Kind::media)
            << false << std::optional<Kind>(Kind::media);
        QTest::newRow("playing without title") << std::optional<QString>() << true << none << false << none;
        QTest::newRow("empty title") << std::optional<QString>(QString()) << true << none << false << none;
    }
    void mediaBursts() {
        QFETCH(std::optional<QString>, title);
        QFETCH(bool, playing);
        QFETCH(std::optional<Kind>, atStart);
        QFETCH(bool, burst);
        QFETCH(std::optional<Kind>, nineSecondsLater);
        // The player keeps answering the same track to the service's five-second poll.
        f->bridge.playing = track(title, playing);
        // Set before build() so the store already sees the track when it starts.
        f->media.setNowPlaying(f->bridge.playing);
        build();
        QCOMPARE(kind(), atStart);
        if (atStart)
            QCOMPARE(store->current()->isBurst(), burst);
        advance(9s);
        QCOMPARE(kind(), nineSecondsLater);
    }

    // Each alert reads as of its own moment, wherever in its window it was raised and for as long as
    // it shows: the fifteen-minute one "in 15 min".
    void calendarWindows_data() {
        QTest::addColumn<double>("startsIn");
        QTest::addColumn<QString>("reads");
        const QString fifteen = QStringLiteral("standup • in 15 min");
        const QString now = QStringLiteral("standup • now");
        // The rows put the fifteen-minute alert's one-second window at (899, 900] seconds before
        // the start and the start alert's at (-1, 0], e.g. 899.1 and 900 are inside while 899 and
        // 900.5 miss it.
        QTest::newRow("exactly 900 s") << 900.0 << fifteen;
        QTest::newRow("899.5 s") << 899.5 << fifteen;
        QTest::newRow("899.1 s") << 899.1 << fifteen;
        QTest::newRow("899 s") << 899.0 << QString();
        QTest::newRow("900.5 s") << 900.5 << QString();
        QTest::newRow("exactly at the start") << 0.0 << now;
        QTest::newRow("half a second after") << -0.5 << now;
        QTest::newRow("one second after") << -1.0 << QString();
    }
    void calendarWindows() {
        QFETCH(double, startsIn);
        QFETCH(QString, reads);
        // Renders the headline at the current fake time; it dereferences current(), so it is only
        // called on rows that expect an alert.
        const auto headline = [this] {
            return CompactHiddenStatusView::contentFor(*store->current(), f->clock.now()).headline;
        };
        build();
        nextEventIn(startsIn);
        QCOMPARE(kind(), !reads.isEmpty() ? std::optional<Kind>(Kind::calendar) : std::nullopt);
        if (!reads.isEmpty()) {
            QCOMPARE(headline(), reads);
            // Each alert holds for 4.9 s and is gone at 5.0 s, and its headline keeps reading as
            // of when it was raised.
            advance(4900ms);
            QCOMPARE(kind(), std::optional<Kind>(Kind::calendar));
            QCOMPARE(headline(), reads);
            advance(100ms);
            QCOMPARE(kind(), std::optional<Kind>());
        }
    }

    // The closed notch watched second by second over a day's mix: each entry is "title start end"
    // in seconds from now, or "title allday"; each alert is "second title" when it comes up.
    void everyTimedEventRaisesItsAlerts_data() {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("watch");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QStringList>("alerts");
        // Worked example: "Call 960 2760" gives "60 Call" (960 - 900) and "960 Call" at its start,
        // while the all-day and already running events raise nothing.
        QTest::newRow("all-day event, a meeting under way, a call in 16 minutes")
            << QStringList{"Birthday allday", "Meeting -600 3000", "Call 960 2760"} << 1000 << "Meeting"
            << QStringList{"60 Call", "960 Call"};
        // First's start alert holds seconds 905 to 909, so Second's fifteen-minute alert, due at
        // 905 (1805 - 900), first appears at 910.
        QTest::newRow("back to back: one's start and the other's fifteen minutes fall together")
            << QStringList{"First 905 1805", "Second 1805 2705"} << 1810 << "First"
            << QStringList{"5 First", "905 First", "910 Second", "1805 Second"};
        QTest::newRow("overlapping while another meeting runs")
            << QStringList{"Running -300 1500", "Review 120 1920", "Sync 1000 2000"} << 1010 << "Running"
            << QStringList{"100 Sync", "120 Review", "1000 Sync"};
        QTest::newRow("one ends as the next starts")
            << QStringList{"Over -1800 -60", "Call -60 180", "Third 180 1800"} << 200 << "Call"
            << QStringList{"180 Third"};
        // Pair and Twin both start at 30 s; Pair's alert shows first and Twin's follows once
        // Pair's five seconds are over.
        QTest::newRow("two start together") << QStringList{"Birthday allday", "Pair 30 600", "Twin 30 900"}
                                            << 40 << "Pair" << QStringList{"30 Pair", "35 Twin"};
        QTest::newRow("an all-day event alone raises nothing")
            << QStringList{"Birthday allday"} << 30 << "Birthday" << QStringList{};
    }
    void everyTimedEventRaisesItsAlerts() {
        QFETCH(QStringList, events);
        QFETCH(int, watch);
        QFETCH(QString, next);
        QFETCH(QStringList, alerts);
        // A fixed date keeps the local midnight stable for all-day events; permissions are
        // authorized and refreshed before the CalendarService is created so its refresh can read
        // the stored events.
        f->clock.setNow(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
        f->eventStore.events = PermissionStatus::authorized;
        f->eventStore.calendars = {{QStringLiteral("work"), QStringLiteral("Work"), QColor()}};
        f->permissionsCoordinator.refresh();
        const QDateTime now = f->clock.now();
        const QDateTime midnight(now.toLocalTime().date(), QTime(0, 0));
        for (const QString& entry : std::as_const(events)) {
            const QStringList parts = entry.split(QLatin1Char(' '));
            EventStore::Event event;
            event.identifier = parts[0];
            event.title = parts[0];
            event.isAllDay = parts[1] == QLatin1String("allday");
            // All-day events span local midnight to the next midnight; timed ones are offsets in
            // seconds from the fake now.
            event.start = event.isAllDay ? midnight : now.addSecs(parts[1].toInt());
            event.end = event.isAllDay ? midnight.addDays(1) : now.addSecs(parts[2].toInt());
            event.calendarIdentifier = QStringLiteral("work");
            f->eventStore.storedEvents.append(event);
        }
        // Replaces the calendar from init() with one reading the fake clock, before build() binds
        // the store to it.
        calendar = std::make_unique<CalendarService>(f->permissionsCoordinator, nullptr, &f->clock);
        calendar->refresh();
        build();
        QCOMPARE(calendar->nextEvent()->title, next);

        QStringList seen;
        std::optional<QString> shown;
        // Second 0 is sampled without advancing; an entry is recorded only when a title appears
        // that differs from the one shown a second earlier, so a five-second alert counts once
        // while two different alerts back to back both count.
        for (int second = 0; second <= watch; ++second) {
            if (second > 0)
                advance(1s);
            std::optional<QString> title;
            if (kind() == Kind::calendar)
                title = store->current()->calendarItem()->title;
            if (title && title != shown)
                seen.append(QStringLiteral("%1 %2").arg(second).arg(*title));
            shown = title;
        }
        QCOMPARE(seen, alerts);
    }

    void eachAlertIsRaisedOncePerEvent() {
        build();
        // After the first alert's five seconds, the event is withdrawn and sent back 899.5 s
        // ahead, inside its fifteen-minute window again, and nothing is raised.
        nextEventIn(900.0);
        QCOMPARE(kind(), std::optional<Kind>(Kind::calendar));
        advance(5s);
        // The same event seen again inside its window, or back after a gap, raises nothing.
        emit calendar->upcomingTimedEventsChanged({});
        deliver();
        CalendarItem again;
        again.id = QStringLiteral("standup");
        again.title = QStringLiteral("Standup");
        again.startDate = f->clock.now().addMSecs(899500);
        emit calendar->upcomingTimedEventsChanged({again});
        deliver();
        QCOMPARE(kind(), std::optional<Kind>());
        // A different next event drops the first one's record.
        nextEventIn(900.0, QStringLiteral("review"));
        QCOMPARE(kind(), std::optional<Kind>(Kind::calendar));
    }

    void theTickPublishesOnWholeSecondsWithoutDrift() {
        build();
        QSignalSpy published(store.get(), &CompactLiveStatusStore::currentChanged);
        // Next event 905 s ahead: the fifteen-minute window is reached by the tick alone.
        nextEventIn(905.3);
        published.clear();
        // deliver() is not called here, so every one of the ten publications has to come from the
        // tick during the clock advance itself.
        for (int i = 0; i < 10; ++i)
            f->clock.advance(1s);
        QCOMPARE(published.count(), 10);
        QCOMPARE(kind(), std::optional<Kind>(Kind::calendar));
        // Equal values are published again; a consumer comparing them sees no change.
        QCOMPARE(published.at(8).at(0).value<std::optional<CompactLiveStatus>>(),
                 published.at(9).at(0).value<std::optional<CompactLiveStatus>>());
    }

    // Observers hear of a running countdown every second, and of the burst and what follows it
    // every second after it is gone.
    void everySecondIsPublishedWhileACountdownRunsAndAfter() {
        build();
        // The 5 s timer is cleared at 7 s and its burst ends 8 s later, so twenty seconds cover
        // the countdown, the burst and the empty time after it.
        f->timer.start(5);
        deliver();
        QSignalSpy published(store.get(), &CompactLiveStatusStore::currentChanged);
        for (int second = 0; second < 20; ++second) {
            published.clear();
            advance(1s);
            QVERIFY2(!published.isEmpty(), qPrintable(QStringLiteral("nothing in second %1").arg(second)));
        }
        QVERIFY(!f->timer.active());
        QCOMPARE(kind(), std::optional<Kind>());
    }

    // The tick's timer runs on a steady clock while the store reads wall-clock time. A wall clock set
    // back must not hold the tick (the countdown and the calendar's one-second windows hang on it)
    // nor keep a burst up for the length of the step.
    void aWallClockSetBackKeepsTheTickAndEndsTheBurst_data() {
        QTest::addColumn<qint64>("stepMs");
        // Both a long step and one shorter than the burst are checked, so the burst's end cannot
        // depend on how far the clock was moved.
        QTest::newRow("back an hour") << qint64(-3600 * 1000);
        QTest::newRow("back three seconds") << qint64(-3000);
    }
    void aWallClockSetBackKeepsTheTickAndEndsTheBurst() {
        QFETCH(qint64, stepMs);
        build();
        f->timer.start(10);
        advance(10s);
        // The timer ends at 10 s and is cleared at 12 s, so the burst is 0.4 s old when the wall
        // clock is stepped.
        advance(2s); // cleared by the service: the "timer finished" burst begins
        QCOMPARE(kind(), std::optional<Kind>(Kind::timer));
        QVERIFY(store->current()->isBurst());
        advance(400ms);
        f->clock.stepWallClock(std::chrono::milliseconds(stepMs));
        nextEventIn(10.0); // a meeting starting 10 s after the new wall time
        QSignalSpy published(store.get(), &CompactLiveStatusStore::currentChanged);
        QList<std::optional<Kind>> perSecond;
        // Entry i is read after i + 1 one-second advances, so entry 7 is the state after the tick
        // at 7.6 s and entry 10 the state after the tick at 10.6 s.
        for (int i = 0; i < 30; ++i) {
            f->clock.advance(1s);
            perSecond.append(kind());
        }
        QCOMPARE(published.count(), 30);
        // The ticks come 0.6 s, 1.6 s, ... after the step. The burst lasts at most its 8 s from the
        // step, not the step as well; the meeting's start is met by the tick at 10.6 s.
        QCOMPARE(perSecond.at(7), std::optional<Kind>(Kind::timer));
        QCOMPARE(perSecond.at(8), std::nullopt);
        QCOMPARE(perSecond.at(10), std::optional<Kind>(Kind::calendar));
    }

    void aFinishedEventStampedAheadOfTheClockShowsEightSeconds_data() {
        QTest::addColumn<qint64>("stampedAheadMs");
        QTest::addColumn<qint64>("stepMs");
        // The rows are an event stamped at the current time followed by the clock being set back
        // an hour, and an event stamped an hour ahead of an unmoved clock.
        QTest::newRow("clock set back an hour after it") << qint64(0) << qint64(-3600 * 1000);
        QTest::newRow("stamped an hour ahead") << qint64(3600 * 1000) << qint64(0);
    }
    void aFinishedEventStampedAheadOfTheClockShowsEightSeconds() {
        QFETCH(qint64, stampedAheadMs);
        QFETCH(qint64, stepMs);
        build();
        const HookEvent finished = hookEvent(Status::finished, f->clock.now().addMSecs(stampedAheadMs));
        f->aiHooks.ingest(finished);
        deliver();
        f->clock.stepWallClock(std::chrono::milliseconds(stepMs));
        // Both rows expect the event to show for 7 s and be gone at 8 s after ingestion, rather
        // than waiting for its timestamp to come round.
        store->recompute(); // as any change would
        QCOMPARE(store->current(), CompactLiveStatus::ai(finished));
        advance(7s);
        QCOMPARE(store->current(), CompactLiveStatus::ai(finished));
        advance(1s);
        QCOMPARE(kind(), std::optional<Kind>());
    }

    // The burst flag is part of equality, artwork is not part of media equality, and statuses of
    // different kinds never compare equal; no store is built because only the fixture's clock is
    // used.
    void equality() {
        TimerInfo timer{QUuid::createUuid(), 60, f->clock.now()};
        QVERIFY(CompactLiveStatus::timer(timer, false) != CompactLiveStatus::timer(timer, true));
        MediaRemoteBridge::NowPlaying a = track(QStringLiteral("Song"), true);
        MediaRemoteBridge::NowPlaying b = a;
        b.artwork = QImage(4, 4, QImage::Format_RGB32);
        QCOMPARE(CompactLiveStatus::media(a, false), CompactLiveStatus::media(b, false));
        QVERIFY(CompactLiveStatus::media(a, false) != CompactLiveStatus::timer(timer, false));
    }
};

BRIMLARK_TEST_MAIN(TestCompactLiveStatusStore)
#include "tst_compactlivestatusstore.moc"
