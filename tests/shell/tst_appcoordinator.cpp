/*
 * Tests the AppCoordinator against a ServiceFixture of fakes, checking start-up order, quick
 * actions, shortcuts, the settings and onboarding windows, the hook endpoint's pill and glow, and
 * teardown. A message handler installed once per run copies every Qt log line into g_log, so tests
 * can assert on the coordinator's own log lines and their order. Before each test, init gives a
 * fresh fixture and a coordinator whose shortcut registrar only records names and actions, so
 * tests can fire those actions directly. Tests that need real hot keys, settings files, desktop
 * windows or a hook listener build their own coordinator over the fixture's services.
 */
#include "Brimlark/controls/MirrorWindowManager.h"
#include "Brimlark/core/EnumText.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/organizer/CalendarService.h"
#include "Brimlark/settings/onboarding/OnboardingView.h"
#include "Brimlark/shell/GestureManager.h"
#include "Brimlark/shell/NotchWindowManager.h"
#include "Brimlark/shortcuts/ShortcutNames.h"
#include "Brimlark/surface/CompactHiddenStatusView.h"
#include "Brimlark/surface/CompactLiveStatusStore.h"
#include "Brimlark/surface/CompactStatusButton.h"
#include "Brimlark/surface/HaloController.h"
#include "KeyboardShortcuts/KeyboardShortcuts.h"
#include "KeyboardShortcuts/NameRegistry.h"
#include "platform/fake/FakeDesktopWindows.h"
#include "platform/fake/FakeKeyboardLayout.h"
#include "platform/fake/FakeLoopbackListener.h"
#include "platform/linux/apps/LinuxProcessLauncher.h"
#include "tests/support/FileWrites.h"
#include "tests/support/HookTestClient.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <sys/stat.h>

using Kind = QuickAction::Kind;
using Name = KeyboardShortcutManager::Name;
using Mode = InteractionEngine::Mode;

namespace {
// One captured log message: its category, severity and text, compared exactly by logged.
struct LogLine {
    QString category;
    QtMsgType type;
    QString message;
};
// Filled by capture for the whole run and emptied by init, so each test sees only its own lines.
QList<LogLine> g_log;
QtMessageHandler g_previous = nullptr;

// Records the message, then passes it on to the handler that was installed before, so output still
// reaches the console.
void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    g_log.append({QString::fromLatin1(context.category), type, message});
    g_previous(type, context, message);
}

// Texts of the captured lines in the given category, in the order they were logged, which lets a
// test compare a whole sequence.
QStringList messages(const QString& category) {
    QStringList lines;
    for (const LogLine& line : std::as_const(g_log)) {
        if (line.category == category)
            lines.append(line.message);
    }
    return lines;
}

// True only when one captured line matches category, severity and text all at once.
bool logged(const QString& category, QtMsgType type, const QString& message) {
    for (const LogLine& line : std::as_const(g_log)) {
        if (line.category == category && line.type == type && line.message == message)
            return true;
    }
    return false;
}

// Category of the coordinator's own lines, such as the start steps and the quick-action lines.
const QString appCategory = QStringLiteral("com.brimlark.app.app");
} // namespace

class TestAppCoordinator : public QObject {
    Q_OBJECT
private:
    // Fixture owning the fake services and platform; the coordinator holds pointers into it, so
    // cleanup resets c before f.
    std::unique_ptr<ServiceFixture> f;
    std::unique_ptr<AppCoordinator> c;
    // Names in the order the coordinator registered them; a repeated name would appear twice here
    // but keep one entry in shortcutActions.
    QList<Name> registered;
    QMap<Name, std::function<void()>> shortcutActions;

    // Builds the coordinator over the fixture's platform, with registerShortcut swapped for a
    // recorder, so no hot-key backend is involved.
    void build() {
        AppCoordinator::Platform platform = f->platform();
        platform.registerShortcut = [this](Name name, std::function<void()> action) {
            registered.append(name);
            shortcutActions.insert(name, std::move(action));
        };
        c = std::make_unique<AppCoordinator>(f->services(), platform);
    }

private slots:
    // Installed once for the whole run; the returned handler is kept so capture can forward to it.
    void initTestCase() { g_previous = qInstallMessageHandler(capture); }
    // Clears what the last test left, then builds a fresh fixture and coordinator, so no state
    // crosses tests.
    void init() {
        g_log.clear();
        registered.clear();
        shortcutActions.clear();
        f = std::make_unique<ServiceFixture>();
        build();
    }
    // The coordinator goes first, while the fixture's services it points into still exist.
    void cleanup() {
        c.reset();
        f.reset();
    }

    void startRunsItsStepsInOrder() {
        // Before start no notch window manager exists; start creates it.
        QVERIFY(!c->notchWindowManager());
        // Left undetermined so that start asks for notification permission, counted at the end.
        f->notifications.authorization = NotificationAuthorization::notDetermined;
        c->start();
        QCOMPARE(messages(appCategory), QStringList({
                                            QStringLiteral("start: calendar and reminders ready"),
                                            QStringLiteral("start: live status started"),
                                            QStringLiteral("start: notch panel set up"),
                                            QStringLiteral("start: shortcuts started"),
                                            QStringLiteral("start: gestures installed"),
                                            QStringLiteral("start: mirror windows started"),
                                            QStringLiteral("start: observers subscribed"),
                                            QStringLiteral("start: hook services started"),
                                            QStringLiteral("start: glow bound"),
                                            QStringLiteral("Brimlark bootstrapped"),
                                        }));
        // The calendar and the players are first asked on the next turn of the event loop.
        QCOMPARE(f->bridge.queries, 0);
        // Polled, because the refresh is posted to the event loop rather than run inside start.
        QTRY_VERIFY(messages(appCategory).contains(QStringLiteral("start: calendar and media refreshed")));
        QVERIFY(logged(appCategory, QtInfoMsg, QStringLiteral("Brimlark bootstrapped")));
        QVERIFY(c->notchWindowManager()->panel()->isVisible());
        QVERIFY(f->globalInput.started);
        // allCases gives every name in declaration order, so the comparison also checks the
        // registration order.
        QCOMPARE(registered, allCases<Name>()); // the sixteen names, in order
        QVERIFY(c->gestureManager());
        QVERIFY(c->mirrorWindows());
        // Two queries after the deferred refresh, where there were zero right after start.
        QCOMPARE(f->bridge.queries, 2); // music, then spotify
        QVERIFY(f->aiHooks.isListening());
        QVERIFY(QFile::exists(f->aiHooks.inboxPath()));
        // Polled: the permission request also arrives later than start.
        QTRY_COMPARE(f->notifications.authorizationRequests, 1);
    }

    // The first calendar refresh follows start-up: an event fifteen minutes away then, or starting
    // then, still raises its alert in the closed panel; one further off raises none.
    void anEventDueAtStartRaisesItsAlert_data() {
        // Seconds from the fixture clock's now to the event's start.
        QTest::addColumn<int>("startsIn");
        QTest::addColumn<bool>("alert");
        // 900 seconds is fifteen minutes ahead, the far edge for an alert.
        QTest::newRow("in fifteen minutes") << 900 << true;
        QTest::newRow("starting now") << 0 << true;
        // 3600 seconds is an hour ahead, too far off to alert.
        QTest::newRow("in an hour") << 3600 << false;
    }
    void anEventDueAtStartRaisesItsAlert() {
        QFETCH(int, startsIn);
        QFETCH(bool, alert);
        // Events permission authorized and a single calendar, so the service has something to
        // read.
        f->eventStore.events = PermissionStatus::authorized;
        f->eventStore.calendars = {
            EventStore::Calendar{QStringLiteral("work"), QStringLiteral("Work"), Qt::blue}};
        EventStore::Event event;
        event.identifier = QStringLiteral("standup-1");
        event.title = QStringLiteral("Standup");
        event.start = f->clock.now().addSecs(startsIn);
        // Every event lasts 1800 seconds, thirty minutes, whatever its start.
        event.end = event.start.addSecs(1800);
        event.calendarIdentifier = QStringLiteral("work");
        f->eventStore.storedEvents = {event};
        // Refreshed before start, so the coordinator sees the authorized status when it first
        // reads the calendar.
        f->permissionsCoordinator.refresh();
        c->start();
        QTRY_VERIFY(c->calendar().nextEvent().has_value());
        QCOMPARE(c->calendar().nextEvent()->title, QStringLiteral("Standup"));
        CompactLiveStatusStore* status = c->compactStatus();
        if (alert) {
            QTRY_VERIFY(status->current().has_value());
            QCOMPARE(status->current()->kind(), CompactLiveStatus::Kind::calendar);
        } else {
            // Nothing can be polled for an absence, so the test waits briefly and then checks the
            // status is still empty.
            QTest::qWait(50);
            QVERIFY(!status->current().has_value());
        }
    }

    void activeKindsMatchTheServicesRightAfterStart() {
        // In shortcut mode the mute runs a named shortcut; status 0 is recorded for its name, and
        // the test then waits until the mic reports muted.
        f->mic.setMode(MicMuteService::Mode::shortcut);
        f->runner.statuses.insert(QStringLiteral("Brimlark.ToggleMic"), 0);
        f->mic.toggle();
        QTRY_VERIFY(f->mic.isMuted());
        f->appState.setNotificationsMuted(true);
        f->timer.start(300);
        c->start();
        // All three states were set before start, so start must read the services' current state,
        // not wait for a change.
        QCOMPARE(f->quickActions.activeKinds(), QSet<Kind>({Kind::muteMic, Kind::dnd, Kind::timer}));
        f->timer.cancel();
        // Cancelling after start drops the timer, showing the observers keep the active kinds in
        // step with the services.
        QCOMPARE(f->quickActions.activeKinds(), QSet<Kind>({Kind::muteMic, Kind::dnd}));
    }

    void everyQuickActionLogsItsLine_data() {
        QTest::addColumn<Kind>("kind");
        // One row per Kind, named by its raw value, so a new kind is covered with no edit here.
        for (Kind kind : allCases<Kind>())
            QTest::newRow(qPrintable(rawValue(kind))) << kind;
    }
    void everyQuickActionLogsItsLine() {
        QFETCH(Kind, kind);
        // No start is needed: handling a quick action logs its line on its own.
        c->handleQuickAction(kind);
        QVERIFY(
            logged(appCategory, QtDebugMsg, QStringLiteral("quick action %1 handled").arg(rawValue(kind))));
    }

    void timerQuickActionStartsFifteenMinutesThenCancels() {
        c->handleQuickAction(Kind::timer);
        QVERIFY(f->timer.active());
        // 900.0 seconds, fifteen minutes; the second use of the action cancels the running timer
        // instead of restarting it.
        QCOMPARE(f->timer.active()->total, 900.0);
        c->handleQuickAction(Kind::timer);
        QVERIFY(!f->timer.active());
    }

    void dndQuickActionFlipsNotificationMute() {
        c->start();
        c->handleQuickAction(Kind::dnd);
        QVERIFY(f->appState.notificationsMuted());
        QVERIFY(f->quickActions.isActive(Kind::dnd));
        // The mute is also persisted in the defaults under the app state's key.
        QCOMPARE(f->defaults.boolValue(AppState::Keys::notificationsMuted), true);
        c->handleQuickAction(Kind::dnd);
        QVERIFY(!f->appState.notificationsMuted());
        QVERIFY(!f->quickActions.isActive(Kind::dnd));
    }

    void toggleDNDFlipsTheActiveKindWhenTheShortcutRuns() {
        // A status is recorded only for the "DnD" spelling; the run log shows the "DND" spelling
        // is tried first and the "DnD" one after it.
        f->runner.statuses.insert(QStringLiteral("Brimlark.ToggleDnD"), 0);
        bool done = false;
        c->toggleDND([&] { done = true; });
        QTRY_VERIFY(done);
        // Both names run, in that order, before the callback fires.
        QCOMPARE(f->runner.ran,
                 QStringList({QStringLiteral("Brimlark.ToggleDND"), QStringLiteral("Brimlark.ToggleDnD")}));
        QVERIFY(f->quickActions.isActive(Kind::dnd));
        done = false;
        c->toggleDND([&] { done = true; });
        QTRY_VERIFY(done);
        QVERIFY(!f->quickActions.isActive(Kind::dnd));
        // An empty clipboard shows the failure help did not run, since the second name succeeded.
        QVERIFY(f->workspace.clipboard.isEmpty());
    }

    void toggleDNDFailureHelpsTheUserMakeTheShortcut() {
        // Active beforehand, so the test can see a failed run clear the kind.
        f->quickActions.insertActiveKind(Kind::dnd);
        bool done = false;
        c->toggleDND([&] { done = true; });
        QTRY_VERIFY(done);
        // No name has a status here, so every attempt made is recorded; three runs are expected.
        QCOMPARE(f->runner.ran.size(), 3);
        QVERIFY(!f->quickActions.isActive(Kind::dnd));
        // The shortcut's name is left on the clipboard and the shortcuts application is opened
        // once, for the user to create it.
        QCOMPARE(f->workspace.clipboard, QStringLiteral("Brimlark.ToggleDND"));
        QCOMPARE(f->workspace.shortcutsApplicationOpenings, 1);
        QVERIFY(logged(QStringLiteral("com.brimlark.app.services"), QtCriticalMsg,
                       QStringLiteral("toggle dnd shortcut failed")));
    }

    void startingATimerCyclesFocusOncePerTimer() {
        // With auto cycling on, each timer start should run the focus shortcut once.
        f->appState.setAutoCycleFocusOnTimerStart(true);
        c->start();
        f->timer.start(60);
        QTRY_COMPARE(f->runner.ran, QStringList({QStringLiteral("Brimlark.ToggleFocus")}));
        // A second start, even while one runs, cycles focus again.
        f->timer.start(120);
        QTRY_COMPARE(f->runner.ran.size(), 2);
        f->timer.cancel();
        // A cancel must run nothing; the short wait gives any stray run time to show before the
        // count is checked.
        QTest::qWait(20);
        QCOMPARE(f->runner.ran.size(), 2);
    }

    void shortcutActionsReachTheEngineAndTheServices() {
        c->start();
        // Actions recorded by build are called directly, as a hot key would call them.
        shortcutActions.value(Name::openNotes)();
        // Opening notes shows the first advanced page, with the opening counted as a gesture.
        QCOMPARE(c->interactionEngine().mode(), Mode::advanced(0));
        QCOMPARE(c->interactionEngine().lastOpenTrigger(), InteractionEngine::InteractionTrigger::gesture);
        shortcutActions.value(Name::timer30)();
        // 1800.0 seconds, thirty minutes.
        QCOMPARE(f->timer.active()->total, 1800.0);
        shortcutActions.value(Name::toggleDND)();
        // Polled, since the shortcut runs finish asynchronously; with no statuses set this takes
        // the same three runs as the failure path.
        QTRY_COMPARE(f->runner.ran.size(), 3);
    }

    void aHotKeyPressAfterStartRunsItsActionOnce_data() {
        QTest::addColumn<int>("presses");
        QTest::addColumn<Mode>("mode");
        // One press of the hot key opens the basic panel.
        QTest::newRow("once: basic") << 1 << Mode::basic();
        // A second press closes it again, so two presses end hidden.
        QTest::newRow("twice: hidden again") << 2 << Mode::hidden();
    }
    void aHotKeyPressAfterStartRunsItsActionOnce() {
        QFETCH(int, presses);
        QFETCH(Mode, mode);
        // Real KeyboardShortcuts library wiring over the fixture's fake hot keys, replacing the
        // recording registrar build installed.
        FakeKeyboardLayout layout;
        KeyboardShortcuts::CarbonKeyboardShortcuts registry(&f->hotKeys);
        // The name registry is process-wide, so it is reset to drop names from earlier tests.
        KeyboardShortcuts::NameRegistry::shared().reset();
        KeyboardShortcuts::install(&f->defaults, &layout, &registry);
        AppCoordinator::Platform platform = f->platform();
        platform.registerShortcut = shortcutRegistrar(&registry);
        // Rebuilt so the coordinator registers through the library rather than through build's
        // recorder.
        c = std::make_unique<AppCoordinator>(f->services(), platform);
        c->start();
        // Only four of the names get a hot key at start.
        QCOMPARE(f->hotKeys.callsOf(FakeHotKeys::Call::Kind::registered).size(), 4);
        for (int i = 0; i < presses; ++i) {
            QVERIFY(f->hotKeys.press(45, 2304));
            // Delivers queued calls, so the press's action has run before the next press or the
            // check.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        }
        QCOMPARE(c->interactionEngine().mode(), mode);
        // The coordinator goes before the library is uninstalled, and the uninstall clears the
        // global install for later tests.
        c.reset();
        KeyboardShortcuts::install(nullptr, nullptr, nullptr);
    }

    // What a start stores (the default shortcuts) goes out in one write, and a start over the
    // settings a start left writes nothing, however large the file.
    void aStartWritesItsSettingsOnceOrNotAtAll_data() {
        // How many starts run one after another over the same settings file.
        QTest::addColumn<int>("starts");
        // How many replacements of the file the last start is expected to make.
        QTest::addColumn<int>("lastWrites");
        QTest::newRow("the first start") << 1 << 1;
        QTest::newRow("a start over what a start stored") << 2 << 0;
    }
    void aStartWritesItsSettingsOnceOrNotAtAll() {
        QFETCH(int, starts);
        QFETCH(int, lastWrites);
        const QString path = f->dir.filePath(QStringLiteral("settings.json"));
        // One mebibyte of 'x' (1 << 20 characters), so the file is large.
        const QString large(1 << 20, QLatin1Char('x'));
        // Already onboarded, plus an unrelated key that must survive every start.
        const QJsonObject before{{QStringLiteral("brimlark.onboarded"), true},
                                 {QStringLiteral("kept"), large}};
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(before).toJson());
        }
        // Starts at -1, so a run where the loop never ran cannot pass as zero writes.
        int writes = -1;
        struct stat left {};
        for (int start = 0; start < starts; ++start) {
            // The file's identity and times are taken before each start; after the loop this holds
            // what the last start began with.
            QVERIFY(stat(QFile::encodeName(path).constData(), &left) == 0);
            // As a new process: the settings read afresh, the names made again.
            UserDefaults settings(path);
            FakeKeyboardLayout layout;
            KeyboardShortcuts::CarbonKeyboardShortcuts registry(&f->hotKeys);
            KeyboardShortcuts::NameRegistry::shared().reset();
            // The library reads and stores its shortcuts through these settings, the same object
            // the coordinator gets.
            KeyboardShortcuts::install(&settings, &layout, &registry);
            AppCoordinator::Platform platform = f->platform();
            platform.defaults = &settings;
            platform.registerShortcut = shortcutRegistrar(&registry);
            c = std::make_unique<AppCoordinator>(f->services(), platform);
            // Counts replacements of the file from here on, so only the start's own writes are
            // counted.
            const FileWrites replaced(path);
            c->start();
            writes = replaced.count();
            c.reset();
            KeyboardShortcuts::install(nullptr, nullptr, nullptr);
        }
        QCOMPARE(writes, lastWrites);
        struct stat now {};
        QVERIFY(stat(QFile::encodeName(path).constData(), &now) == 0);
        if (lastWrites == 0) {
            // A replaced file would have a new inode and a new modification time; equal values
            // show the last start left the file untouched.
            QCOMPARE(now.st_ino, left.st_ino);
            QCOMPARE(now.st_mtim.tv_nsec, left.st_mtim.tv_nsec);
            QCOMPARE(now.st_mtim.tv_sec, left.st_mtim.tv_sec);
        }
        // The four default shortcuts are stored beside what was there.
        UserDefaults stored(path);
        // Four shortcut keys under the library's prefix, next to the large value, which is read
        // back unchanged.
        QCOMPARE(stored.keys(KeyboardShortcuts::storagePrefix()).size(), 4);
        QCOMPARE(stored.string(QStringLiteral("kept")), std::optional<QString>(large));
    }

    void mediaCallbacksAddressThePlayingSourceThenRefresh() {
        c->start();
        MediaRemoteBridge::NowPlaying track;
        track.title = QStringLiteral("Song");
        // The track comes from spotify, so commands should be sent to that player.
        track.source = MediaRemoteBridge::SourceApp::spotify;
        f->bridge.playing = track;
        f->media.refresh();
        // The query count is taken here so the refresh after the command can be seen.
        const int queries = f->bridge.queries;
        c->notchWindowManager()->hostingView()->inputs().onMediaNext();
        // Sent entries read as command@player.
        QCOMPARE(f->bridge.sent, QStringList({QStringLiteral("next track@spotify")}));
        QVERIFY(f->bridge.queries > queries);
        // Nothing playing: the first player with a track is asked; none has one, nothing is sent.
        f->bridge.playing.reset();
        f->media.refresh();
        c->notchWindowManager()->hostingView()->inputs().onMediaPlayPause();
        // Still just the one command from before: the play/pause found no player with a track.
        QCOMPARE(f->bridge.sent.size(), 1);
    }

    void settingsWindowIsBuiltOnceAndReused() {
        QWidget* first = c->openSettings();
        QCOMPARE(first->objectName(), QStringLiteral("BrimlarkSettingsWindow"));
        QVERIFY(first->isVisible());
        // The window opens at 840 by 600.
        QCOMPARE(first->size(), QSize(840, 600));
        first->hide();
        // Hidden, not destroyed: a second open shows the same widget again.
        QCOMPARE(c->openSettings(), first);
        QVERIFY(first->isVisible());
    }

    // The settings and the onboarding are ordinary windows: nothing keeps them above the user's
    // windows or on every workspace, so the desktop's dialogs can come in front of them. The open
    // panel, which stays above every window, gives way to the settings it would cover.
    void settingsAndOnboardingAreOrdinaryWindows_data() {
        QTest::addColumn<InteractionEngine::Mode>("mode");
        QTest::addColumn<InteractionEngine::Mode>("after");
        // Opening from each mode ends hidden: an open panel closes for the settings.
        QTest::newRow("closed") << InteractionEngine::Mode::hidden() << InteractionEngine::Mode::hidden();
        QTest::newRow("basic") << InteractionEngine::Mode::basic() << InteractionEngine::Mode::hidden();
        QTest::newRow("advanced") << InteractionEngine::Mode::advanced(2)
                                  << InteractionEngine::Mode::hidden();
    }
    void settingsAndOnboardingAreOrdinaryWindows() {
        QFETCH(InteractionEngine::Mode, mode);
        QFETCH(InteractionEngine::Mode, after);
        // Records which windows are made accessories or kept above, checked for both windows at
        // the end.
        FakeDesktopWindows desktop;
        AppCoordinator::Platform platform = f->platform();
        platform.desktopWindows = &desktop;
        c = std::make_unique<AppCoordinator>(f->services(), platform);
        c->start();
        // Trigger set to a click, then the mode, to stand for the user clicking the panel open.
        c->interactionEngine().setLastOpenTrigger(InteractionEngine::InteractionTrigger::click);
        c->interactionEngine().setMode(mode);
        QWidget* settings = c->openSettings();
        QCOMPARE(c->interactionEngine().mode(), after);
        // A press into the settings closes a panel opened over them since.
        c->interactionEngine().setLastOpenTrigger(InteractionEngine::InteractionTrigger::click);
        c->interactionEngine().setMode(mode);
        // Press and release at 420,300, the centre of the 840 by 600 window.
        QTest::mousePress(settings->windowHandle(), Qt::LeftButton, {}, QPoint(420, 300));
        QTest::mouseRelease(settings->windowHandle(), Qt::LeftButton, {}, QPoint(420, 300));
        QCOMPARE(c->interactionEngine().mode(), after);
        c->showOnboarding();
        for (QWidget* window : {settings, c->onboardingWindow()}) {
            QVERIFY(window->isVisible());
            // A plain top-level window, with no stay-on-top flag and not on either of the
            // desktop's lists.
            QCOMPARE(window->windowType(), Qt::Window);
            QVERIFY(!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            QVERIFY(!desktop.accessories.contains(window->windowHandle()));
            QVERIFY(!desktop.keptAbove.contains(window->windowHandle()));
        }
        c->stop();
        c.reset();
    }

    // A right click on the closed notch comes with the pointer on it, after the hover opening has
    // started: that opening must not put the panel over the settings it opens.
    void settingsFromTheNotchDropThePendingHoverOpening() {
        // Hover-to-peek on, so resting on the notch would open the basic panel after the hover
        // delay.
        f->appState.setHoverToPeekEnabled(true);
        c->start();
        InteractionEngine& engine = c->interactionEngine();
        // Moves the global pointer and lets the coordinator handle the move before the test goes
        // on.
        const auto pointAt = [this](const QPoint& position) {
            f->globalInput.movePointer(position);
            QCoreApplication::processEvents();
        };
        pointAt(QPoint(960, 10)); // on the notch
        // The pointer is in the notch's hover region, so a hover opening is pending.
        QVERIFY(c->notchWindowManager()->hoverRegionActive());
        c->openSettings();
        // 600 ms on the fake clock, past the hover delay; the panel still stays closed.
        f->clock.advance(std::chrono::milliseconds(600));
        QCoreApplication::processEvents();
        QCOMPARE(engine.mode(), InteractionEngine::Mode::hidden());
        // A small move inside the region does not count as arriving again.
        pointAt(QPoint(970, 12)); // still on it
        f->clock.advance(std::chrono::milliseconds(600));
        QCOMPARE(engine.mode(), InteractionEngine::Mode::hidden());
        // Leaving the region and coming back clears the block, so the next hover opens basic.
        pointAt(QPoint(400, 700)); // gone and back: hover opens again
        pointAt(QPoint(960, 10));
        f->clock.advance(std::chrono::milliseconds(600));
        QCOMPARE(engine.mode(), InteractionEngine::Mode::basic());
        // Settings opened from elsewhere leave hovering the notch as it was.
        engine.close();
        pointAt(QPoint(400, 700));
        c->openSettings();
        pointAt(QPoint(960, 10));
        f->clock.advance(std::chrono::milliseconds(600));
        QCOMPARE(engine.mode(), InteractionEngine::Mode::basic());
        c->stop();
    }

    // Escape puts the window away as its close button does: the same window comes back.
    void escapePutsTheSettingsAway() {
        QWidget* window = c->openSettings();
        // Escape on the window itself.
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        // The coordinator keeps the hidden window, unlike the onboarding window, which is dropped.
        QCOMPARE(c->settingsWindow(), window);
        QCOMPARE(c->openSettings(), window);
        QVERIFY(window->isVisible());
    }

    void onboardingIsDroppedByItsCloseAndBuiltAgain() {
        c->showOnboarding();
        QPointer<QWidget> first = c->onboardingWindow();
        QCOMPARE(first->objectName(), QStringLiteral("BrimlarkOnboardingWindow"));
        c->showOnboarding();
        // A second show while it is open reuses the same window.
        QCOMPARE(c->onboardingWindow(), first.data());
        auto* view = first->findChild<OnboardingView*>();
        // Three advances to the last step, then finish, as the user completes onboarding.
        view->advance();
        view->advance();
        view->advance();
        view->finish();
        // The coordinator drops its pointer at once, and the onboarded flag is stored.
        QVERIFY(!c->onboardingWindow());
        QVERIFY(f->defaults.boolValue(OnboardingView::onboardedKey));
        // Polled through a QPointer, because the widget itself is deleted later.
        QTRY_VERIFY(!first);
        c->showOnboarding();
        QVERIFY(c->onboardingWindow());
        // A new window starts again at step 0.
        QCOMPARE(c->onboardingWindow()->findChild<OnboardingView*>()->step(), 0);
    }

    void anAskingEventPostedToTheEndpointShowsThePillAndAllowRunsIt() {
        // A hook service of its own with a real launcher, so that "allow" runs a shell.
        LinuxProcessLauncher launcher;
        // The factory sets this to the listener the hook service creates, so the test can send
        // requests straight to it.
        FakeLoopbackListener* listener = nullptr;
        AIHooksService hooks(f->appState, f->dir.filePath(QStringLiteral("live")), &f->notifications,
                             &f->workspace, &launcher, &f->clock, FakeLoopbackListener::factory(&listener));
        // Port 0 is set before start.
        hooks.setPort(0);
        PanelServices services = f->services();
        services.aiHooks = &hooks;
        c = std::make_unique<AppCoordinator>(services, f->platform());
        f->appState.setHaloOnHooks(true);
        f->appState.setHaloMode(HaloMode::oneShot);
        c->start();
        NotchWindowManager* manager = c->notchWindowManager();
        // 200 by 32 is the closed panel without a live status.
        QTRY_COMPARE(manager->panel()->geometry().size(), QSize(200, 32));

        // File created by the approve command, so running it shows as the file appearing.
        const QString marker = f->dir.filePath(QStringLiteral("approved"));
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("source"), QStringLiteral("claude")},
                                      {QStringLiteral("status"), QStringLiteral("asking")},
                                      {QStringLiteral("title"), QStringLiteral("Run tests?")},
                                      {QStringLiteral("approve_command"), QStringLiteral("touch ") + marker}})
                .toJson(QJsonDocument::Compact);
        // The POST goes through the listener and must get a 200 response.
        QVERIFY(listener->exchange(hookPost(body)).startsWith("HTTP/1.1 200"));
        // The asking event grows the closed panel to 356 by 102, room for the pill.
        QTRY_COMPARE(manager->panel()->geometry().size(), QSize(356, 102));
        auto* pill = qobject_cast<CompactHiddenStatusView*>(manager->hostingView()->modeView());
        QVERIFY(pill);
        QCOMPARE(pill->content().headline, QStringLiteral("claude needs approval"));
        // What allow runs, before what the event says it asks about.
        QVERIFY(
            pill->content().secondLine.value_or(QString()).startsWith(QStringLiteral("allow runs: touch /")));
        QVERIFY(pill->allowButton());
        QVERIFY(!pill->denyButton()); // the event carries no deny action
        brimlark::test::saveScreenshot(manager->hostingView(), QStringLiteral("pill-from-the-endpoint"));
        // The glow follows the same event, in the asking colour.
        QTRY_VERIFY(c->halo().current().has_value());
        // An asking event glows in the theme's accent colour.
        QCOMPARE(c->halo().current()->color, BrimlarkTheme::accent());

        QTest::mouseClick(pill->allowButton(), Qt::LeftButton);
        // Polled, because the shell command runs as a separate process.
        QTRY_VERIFY(QFile::exists(marker));
        QVERIFY(hooks.events().isEmpty());
        // The event is consumed: the panel shrinks back to 200 by 32 and loses its mode view.
        QTRY_COMPARE(manager->panel()->geometry().size(), QSize(200, 32));
        QVERIFY(!manager->hostingView()->modeView());
        c->stop();
        c.reset();
    }

    // With a live status the closed panel reaches below the notch. Only the notch starts the hover
    // opening: the pill's buttons stay in place to be clicked.
    void hoverOverTheClosedPanelWithALiveStatus_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<Mode>("after");
        // The pointer lands on a button; the panel stays closed so the button can be clicked.
        QTest::newRow("the allow button") << QStringLiteral("allow") << Mode::hidden();
        QTest::newRow("the deny button") << QStringLiteral("deny") << Mode::hidden();
        // Only the notch starts the hover opening, even with the pill below it.
        QTest::newRow("the notch above the pill") << QStringLiteral("notch") << Mode::basic();
        // Through the notch and on to allow before the hover delay ends still leaves the panel
        // closed.
        QTest::newRow("through the notch onto allow")
            << QStringLiteral("notch, then allow") << Mode::hidden();
    }
    void hoverOverTheClosedPanelWithALiveStatus() {
        QFETCH(QString, target);
        QFETCH(Mode, after);
        using Action = HookEvent::Action;
        const QUrl allowUrl(QStringLiteral("https://example.invalid/allow"));
        const QUrl denyUrl(QStringLiteral("https://example.invalid/deny"));
        HookEvent asking;
        asking.id = QUuid::createUuid();
        asking.source = HookEvent::Source::claude;
        asking.status = HookEvent::Status::asking;
        asking.title = QStringLiteral("run tests?");
        asking.timestamp = f->clock.now();
        // Both actions open a URL, so a click shows as that URL in the workspace's opened list.
        asking.approveAction = Action{Action::Kind::approve, QStringLiteral("allow"), std::nullopt, allowUrl};
        asking.denyAction = Action{Action::Kind::deny, QStringLiteral("deny"), std::nullopt, denyUrl};
        c->start();
        f->aiHooks.ingest(asking);
        NotchWindowManager* manager = c->notchWindowManager();
        // 356 wide and centred: 960 − 178 = 782, so the pill lies under the notch point at x 960.
        QTRY_COMPARE(manager->panel()->geometry(), QRect(782, 0, 356, 102));
        auto* pill = qobject_cast<CompactHiddenStatusView*>(manager->hostingView()->modeView());
        QVERIFY(pill);
        // A QPointer, so a button deleted by the hover opening shows as null in the later checks.
        const QPointer<CompactStatusButton> button =
            target == QLatin1String("deny") ? pill->denyButton() : pill->allowButton();
        const bool throughTheNotch = target.startsWith(QLatin1String("notch, "));
        QVERIFY(button);

        // The pointer arrives from below: the global monitor sees it move, the panel sees it enter.
        NotchRootView* root = manager->hostingView();
        // Notch cases aim at 960,16 on the notch; the others aim at the button's centre in global
        // coordinates.
        const QPoint global = target == QLatin1String("notch") || throughTheNotch
                                  ? QPoint(960, 16)
                                  : button->mapToGlobal(button->rect().center());
        f->globalInput.movePointer(global);
        // The enter event carries the position in root coordinates and in global ones.
        QEnterEvent enter(root->mapFromGlobal(QPointF(global)), root->mapFromGlobal(QPointF(global)), global);
        QCoreApplication::sendEvent(root, &enter);
        if (throughTheNotch) {
            // From above: through the notch and on down to the button before the hover delay ends;
            // the move reaches the panel's window, which hands it to the button under it.
            f->clock.advance(std::chrono::milliseconds(30));
            // The button's centre is mapped again for the move event, after the enter has been
            // handled.
            const QPoint onButton = button->mapToGlobal(button->rect().center());
            QWidget* panel = root->window();
            QMouseEvent move(QEvent::MouseMove, panel->mapFromGlobal(QPointF(onButton)), QPointF(onButton),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(panel->windowHandle(), &move);
        }
        f->clock.advance(std::chrono::milliseconds(150)); // past the hover delay, as the user aims
        QCoreApplication::processEvents();
        QCOMPARE(c->interactionEngine().mode(), after);

        // Only when the panel stayed closed must the button still be there and work.
        if (after == Mode::hidden()) {
            QVERIFY(button && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(f->workspace.openedUrls,
                     QList<QUrl>{target == QLatin1String("deny") ? denyUrl : allowUrl});
            // The click consumes the event, leaving the hook service with none.
            QVERIFY(f->aiHooks.events().isEmpty());
        }
        c->stop();
    }

    void theGlowIsBoundAtStartAndStoppedAtStop() {
        f->appState.setHaloOnHooks(true);
        HookEvent failed;
        failed.id = QUuid::createUuid();
        failed.source = HookEvent::Source::codex;
        failed.status = HookEvent::Status::error;
        // An error from codex is ingested before start, so start must pick up an event that
        // already exists.
        f->aiHooks.ingest(failed);
        c->start();
        // Polled, because the glow starts after start returns.
        QTRY_VERIFY(c->halo().current().has_value()); // the newest event present at start glows once
        QCOMPARE(c->compactStatus()->current()->kind(), CompactLiveStatus::Kind::ai);
        QPointer<CompactLiveStatusStore> store = c->compactStatus();
        c->stop();
        QVERIFY(!c->halo().current());
        // The status store was owned under the window manager, so stop deletes it.
        QVERIFY(!store); // it went with the window manager
    }

    void stopTearsDownAndASecondStopIsHarmless() {
        c->start();
        c->openSettings();
        c->showOnboarding();
        // The mirror is switched on so stop can be seen switching it off.
        f->mirror.toggle(f->permissionsCoordinator);
        QVERIFY(f->mirror.isActive());
        // Guarded, so the panel's later deletion can be polled.
        QPointer<QWidget> panel = c->notchWindowManager()->panel();
        c->stop();
        QVERIFY(!c->notchWindowManager());
        QVERIFY(!c->gestureManager());
        QVERIFY(!c->mirrorWindows());
        QVERIFY(!c->keyboardShortcutManager());
        QVERIFY(!c->settingsWindow());
        QVERIFY(!c->onboardingWindow());
        QVERIFY(!f->mirror.isActive());
        // The global input monitor is stopped too.
        QVERIFY(!f->globalInput.started);
        // Polled: the panel is deleted later, not during stop.
        QTRY_VERIFY(!panel);
        // The observers are gone: the active kinds no longer follow the services.
        f->appState.setNotificationsMuted(true);
        // Muting after stop no longer marks dnd active in the quick actions.
        QVERIFY(!f->quickActions.isActive(Kind::dnd));
        // A second stop after everything is gone must do nothing, and the reset after it must also
        // get through.
        c->stop();
        c.reset();
    }
};

BRIMLARK_TEST_MAIN(TestAppCoordinator)
#include "tst_appcoordinator.moc"
