#include "Brimlark/pages/BasicModeView.h"
#include "Brimlark/quickactions/QuickActionButton.h"
#include "Brimlark/quickactions/QuickActionsRow.h"
#include "Brimlark/shell/AppCoordinator.h"
#include "Brimlark/shell/MenuBarMenuView.h"
#include "Brimlark/shell/NotchWindowManager.h"
#include "Brimlark/surface/NotchRootView.h"
#include "platform/linux/desktop/LinuxFilePicker.h"
#include "platform/linux/desktop/QtScreens.h"
#include "platform/linux/x11/X11DesktopWindows.h"
#include "platform/linux/x11/X11GlobalInput.h"
#include "tests/support/EventCounter.h"
#include "tests/support/RequiredServers.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/X11Desktop.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>

#include <cstring>
#include <memory>

// The notch panel on an X server under a real window manager (openbox, started here): it leaves
// the user's typing alone, is on every workspace, outlives close requests, opens from the tray
// every time, puts its dialogs on top, keeps its shape with and without a compositor and, where
// the pointer is not wholly seen, stays over the clear window laid beside a hover-opened panel.
class TestNotchDesktopX11 : public QObject {
    Q_OBJECT

    using Mode = InteractionEngine::Mode;

    std::unique_ptr<X11Desktop> m_x;
    std::unique_ptr<ServiceFixture> m_fixture;
    std::unique_ptr<QtScreens> m_screens;
    std::unique_ptr<X11GlobalInput> m_input;
    std::unique_ptr<X11DesktopWindows> m_desktop;
    std::unique_ptr<AppCoordinator> m_coordinator;
    std::unique_ptr<QLineEdit> m_typing;

    void tearDown() {
        if (m_coordinator)
            m_coordinator->stop();
        // The panel goes with deleteLater: gone before the services it reports to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_coordinator.reset();
        m_typing.reset();
        m_desktop.reset();
        m_input.reset();
        m_screens.reset();
        m_fixture.reset();
    }
    // Moves the pointer and waits until the panel's global input has reported it there, so that
    // what the panel does next follows from the pointer's new place.
    bool movePointerAndWait(const QPoint& position) {
        QSignalSpy moved(m_input.get(), &GlobalInput::pointerMoved);
        m_x->movePointer(position);
        return QTest::qWaitFor([&] { return !moved.isEmpty() && moved.last().at(0).toPoint() == position; },
                               X11Desktop::timeoutMs);
    }
    // Paints the root window, the desktop around the notch, in one colour.
    void paintDesktop(quint32 colour) {
        xcb_change_window_attributes(m_x->connection(), m_x->root(), XCB_CW_BACK_PIXEL, &colour);
        xcb_clear_area(m_x->connection(), 1, m_x->root(), 0, 0, 0, 0);
        xcb_flush(m_x->connection());
    }
    InteractionEngine& engine() { return m_coordinator->interactionEngine(); }
    NotchPanel* panel() { return m_coordinator->notchWindowManager()->panel(); }
    quint32 panelId() { return static_cast<quint32>(panel()->winId()); }
    QPoint notchCentre() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return QPoint(screen.center().x(), screen.top() + 12);
    }
    quint32 typingId() { return static_cast<quint32>(m_typing->winId()); }

private slots:
    void initTestCase() {
        BRIMLARK_REQUIRE_SERVER(X11Desktop::available(), X11Desktop::server);
        BRIMLARK_REQUIRE_SERVER(X11Desktop::installed(QStringLiteral("openbox")),
                                "the window manager openbox (scripts/install-deps.sh)");
        m_x = std::make_unique<X11Desktop>();
        QVERIFY(m_x->connected());
        QVERIFY2(m_x->startWindowManager(), qPrintable(m_x->error()));
        QTRY_VERIFY_WITH_TIMEOUT(m_x->property(m_x->root(), "_NET_NUMBER_OF_DESKTOPS").value(0) >= 2,
                                 X11Desktop::timeoutMs);
    }
    void cleanupTestCase() {
        tearDown();
        m_x.reset();
    }

    // Qt runs no cleanup() after a failed init(): whatever a failed start left is torn down
    // here before a new panel is built over fresh services.
    void init() {
        tearDown();
        m_fixture = std::make_unique<ServiceFixture>();
        m_fixture->appState.setHoverToPeekEnabled(true);
        m_screens = std::make_unique<QtScreens>();
        m_input = X11GlobalInput::create();
        QVERIFY(m_input);
        m_desktop = std::make_unique<X11DesktopWindows>();
        QVERIFY(m_desktop->isActive());
        AppCoordinator::Platform platform = m_fixture->platform();
        platform.screens = m_screens.get();
        platform.clock = Clock::system(); // the hover delay runs in real time here
        platform.globalInput = m_input.get();
        platform.desktopWindows = m_desktop.get();
        m_coordinator = std::make_unique<AppCoordinator>(m_fixture->services(), platform);
        m_x->movePointer(QPoint(400, 600));
        m_coordinator->start();
        QVERIFY(QTest::qWaitForWindowExposed(panel(), X11Desktop::timeoutMs));

        m_typing = std::make_unique<QLineEdit>();
        m_typing->setWindowTitle(QStringLiteral("typing"));
        m_typing->setGeometry(300, 400, 300, 40);
        m_typing->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_typing.get(), X11Desktop::timeoutMs));
        m_x->click(QPoint(350, 420));
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop->focusedWindow(), quint64(typingId()), X11Desktop::timeoutMs);
        m_x->movePointer(QPoint(400, 600));
    }
    void cleanup() {
        m_x->stopCompositor();
        // A failed check of the shown desktop leaves the next test its windows.
        m_x->sendToRoot(m_x->root(), "_NET_SHOWING_DESKTOP", {0});
        tearDown();
        QTest::qWait(100);
    }

    void hoverOpeningLeavesTheTypingAlone() {
        // Keycodes 38 to 41 are a, s, d and f in Xvfb's map.
        m_x->typeKey(38);
        m_x->movePointer(notchCentre());
        QTRY_COMPARE(engine().mode(), Mode::basic());
        m_x->typeKey(39);
        QTest::qWait(300); // the panel settles open
        m_x->typeKey(40);
        m_x->movePointer(QPoint(400, 700));
        QTest::qWait(200);
        m_x->typeKey(41);
        QTRY_COMPARE(m_typing->text(), QStringLiteral("asdf"));
        QCOMPARE(m_desktop->focusedWindow(), quint64(typingId()));
    }

    // Where the pointer is seen only over X11 windows (XWayland), a hover-opened panel lies over a
    // clear window of ours that catches the pointer leaving it: the panel is that window's
    // transient while it is up, stacked over it, and gets back the owner Qt gave it once a press
    // beside it has closed it.
    void hoverPanelStaysOverTheWindowBesideIt() {
        BRIMLARK_REQUIRE_SERVER(X11Desktop::installed(QStringLiteral("xcompmgr")),
                                "the compositor xcompmgr (scripts/install-deps.sh)");
        QVERIFY2(m_x->startCompositor(), qPrintable(m_x->error()));
        QTRY_VERIFY_WITH_TIMEOUT(m_desktop->compositorRunning(), X11Desktop::timeoutMs);
        m_input->setReportsDeactivation(true);
        // A window of our own holding the keyboard would lie under the clear window: the user's
        // windows are another program's on a desktop in use.
        m_typing->hide();
        QTRY_VERIFY(!QGuiApplication::focusWindow());
        const QVector<quint32> ownerBefore = m_x->property(panelId(), "WM_TRANSIENT_FOR");
        m_x->movePointer(notchCentre());
        QTRY_COMPARE(engine().mode(), Mode::basic());
        // The windows follow the mode a loop turn later.
        QTRY_VERIFY(m_coordinator->notchWindowManager()->outsideWindow());
        NotchOutsideWindow* outside = m_coordinator->notchWindowManager()->outsideWindow();
        QVERIFY(QTest::qWaitForWindowExposed(outside, X11Desktop::timeoutMs));
        const auto outsideId = static_cast<quint32>(outside->winId());
        QCOMPARE(m_x->property(panelId(), "WM_TRANSIENT_FOR"), QVector<quint32>{outsideId});
        const auto panelOverOutside = [&] {
            const QVector<quint32> stacking = m_x->property(m_x->root(), "_NET_CLIENT_LIST_STACKING");
            return stacking.indexOf(outsideId) >= 0 &&
                   stacking.indexOf(panelId()) > stacking.indexOf(outsideId);
        };
        QTRY_VERIFY_WITH_TIMEOUT(panelOverOutside(), X11Desktop::timeoutMs);
        m_x->click(QPoint(1500, 800));
        QTRY_COMPARE(engine().mode(), Mode::hidden());
        QTRY_VERIFY(!outside->isVisible());
        QCOMPARE(m_x->property(panelId(), "WM_TRANSIENT_FOR"), ownerBefore);
    }

    void aClickOnAControlKeepsTheTypingAndAFieldTakesIt() {
        m_x->typeKey(38); // a
        m_x->movePointer(notchCentre());
        QTRY_COMPARE(engine().mode(), Mode::basic());
        QTest::qWait(400);
        QTRY_VERIFY_WITH_TIMEOUT(m_x->placed(panel()), X11Desktop::timeoutMs);
        // The empty strip along the open panel's top edge, then typing goes on where it was.
        m_x->click(panel()->geometry().topLeft() + QPoint(60, 8));
        QTest::qWait(300);
        m_x->typeKey(39); // s
        QTRY_COMPARE(m_typing->text(), QStringLiteral("as"));
        QCOMPARE(m_desktop->focusedWindow(), quint64(typingId()));
        // The calculator opens its field: the panel takes the keyboard for it.
        auto* basic =
            qobject_cast<BasicModeView*>(m_coordinator->notchWindowManager()->hostingView()->modeView());
        QVERIFY(basic);
        QuickActionButton* calculator = basic->row()->button(QuickAction::Kind::calculator);
        QVERIFY(calculator);
        m_x->click(calculator->mapToGlobal(calculator->rect().center()));
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop->focusedWindow(), quint64(panelId()), X11Desktop::timeoutMs);
        // The user moves on, then closes the panel.
        QVERIFY(movePointerAndWait(QPoint(450, 600)));
        engine().close();
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop->focusedWindow(), quint64(typingId()), X11Desktop::timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_typing->isActiveWindow(), X11Desktop::timeoutMs);
        m_x->typeKey(40); // d
        QTRY_COMPARE(m_typing->text(), QStringLiteral("asd"));
    }

    // At 1920 × 1080 the open advanced panel and the centred settings window overlap: the panel,
    // above every window, gives way. The settings are an ordinary window: on this workspace only,
    // not above others, and a window of the user's comes in front of them.
    void theSettingsAreAnOrdinaryWindow() {
        engine().setLastOpenTrigger(InteractionEngine::InteractionTrigger::click);
        engine().setMode(Mode::advanced(0));
        QWidget* settings = m_coordinator->openSettings();
        QCOMPARE(engine().mode(), Mode::hidden());
        QVERIFY(QTest::qWaitForWindowExposed(settings, X11Desktop::timeoutMs));
        const auto settingsId = static_cast<quint32>(settings->winId());
        QTRY_VERIFY_WITH_TIMEOUT(m_x->property(m_x->root(), "_NET_CLIENT_LIST_STACKING").contains(settingsId),
                                 X11Desktop::timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_x->property(settingsId, "_NET_WM_DESKTOP").isEmpty(),
                                 X11Desktop::timeoutMs);
        QCOMPARE(m_x->property(settingsId, "_NET_WM_DESKTOP").value(0), 0u);
        const QVector<quint32> states = m_x->property(settingsId, "_NET_WM_STATE");
        for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY"})
            QVERIFY2(!states.contains(m_x->atom(state)), state);
        QVERIFY(m_x->property(settingsId, "WM_TRANSIENT_FOR").isEmpty());
        // The user's window, clicked, comes in front of the settings.
        m_x->click(QPoint(350, 420));
        const auto typingAboveSettings = [&] {
            const QVector<quint32> stacking = m_x->property(m_x->root(), "_NET_CLIENT_LIST_STACKING");
            return stacking.indexOf(settingsId) >= 0 &&
                   stacking.indexOf(typingId()) > stacking.indexOf(settingsId);
        };
        QTRY_VERIFY_WITH_TIMEOUT(typingAboveSettings(), X11Desktop::timeoutMs);
        settings->hide();
    }

    void panelStaysOnEveryWorkspace() {
        // The window manager takes the hints when it maps the panel and answers the requests
        // after: its state is waited for.
        QTRY_COMPARE_WITH_TIMEOUT(m_x->property(panelId(), "_NET_WM_DESKTOP").value(0), 0xFFFFFFFFu,
                                  X11Desktop::timeoutMs);
        // Openbox says "every workspace" with the desktop number alone, not with a STICKY state.
        for (const char* state :
             {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"})
            QTRY_VERIFY2_WITH_TIMEOUT(m_x->property(panelId(), "_NET_WM_STATE").contains(m_x->atom(state)),
                                      state, X11Desktop::timeoutMs);
        m_x->sendToRoot(m_x->root(), "_NET_CURRENT_DESKTOP", {1, XCB_CURRENT_TIME});
        QTRY_COMPARE_WITH_TIMEOUT(m_x->property(m_x->root(), "_NET_CURRENT_DESKTOP").value(0), 1u,
                                  X11Desktop::timeoutMs);
        QTest::qWait(200);
        QVERIFY(m_x->viewable(panelId()));
        m_x->sendToRoot(m_x->root(), "_NET_CURRENT_DESKTOP", {0, XCB_CURRENT_TIME});
        QTRY_COMPARE_WITH_TIMEOUT(m_x->property(m_x->root(), "_NET_CURRENT_DESKTOP").value(0), 0u,
                                  X11Desktop::timeoutMs);
    }

    // Super+D in openbox, and any pager's "show desktop": the user's windows go, the settings
    // among them, and the notch (a strip of the desktop) stays, also once the panel has taken the
    // keyboard (Qt writes its window types again then); all come back as they were.
    void showingTheDesktopLeavesTheNotch() {
        QTRY_VERIFY_WITH_TIMEOUT(m_x->viewable(panelId()), X11Desktop::timeoutMs);
        panel()->setTakesKeyboard(true);
        QWidget* settings = m_coordinator->openSettings();
        QVERIFY(QTest::qWaitForWindowExposed(settings, X11Desktop::timeoutMs));
        const auto settingsId = static_cast<quint32>(settings->winId());
        panel()->setTakesKeyboard(false);
        QTest::qWait(300);
        m_x->sendToRoot(m_x->root(), "_NET_SHOWING_DESKTOP", {1});
        QTRY_COMPARE_WITH_TIMEOUT(m_x->property(m_x->root(), "_NET_SHOWING_DESKTOP").value(0), 1u,
                                  X11Desktop::timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_x->viewable(typingId()), X11Desktop::timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!m_x->viewable(settingsId), X11Desktop::timeoutMs);
        QTest::qWait(300);
        QVERIFY(m_x->viewable(panelId()));
        m_x->movePointer(notchCentre());
        QTRY_COMPARE(engine().mode(), Mode::basic());
        m_x->movePointer(QPoint(400, 700));
        engine().close();
        m_x->sendToRoot(m_x->root(), "_NET_SHOWING_DESKTOP", {0});
        QTRY_VERIFY_WITH_TIMEOUT(m_x->viewable(typingId()), X11Desktop::timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_x->viewable(settingsId), X11Desktop::timeoutMs);
        QVERIFY(m_x->viewable(panelId()));
        settings->hide();
    }

    // The window manager's active window names the panel (a window of an earlier run had its
    // id) while the user types elsewhere: a click into a field of the panel still takes the
    // keyboard, and what is typed lands there.
    void aStaleActiveWindowLeavesTheKeyboardToTheClick() {
        m_x->movePointer(notchCentre());
        QTRY_COMPARE(engine().mode(), Mode::basic());
        QTest::qWait(400);
        QTRY_VERIFY_WITH_TIMEOUT(m_x->placed(panel()), X11Desktop::timeoutMs);
        const quint32 stale = panelId();
        xcb_change_property(m_x->connection(), XCB_PROP_MODE_REPLACE, m_x->root(),
                            m_x->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &stale);
        xcb_flush(m_x->connection());
        QTRY_COMPARE(m_x->property(m_x->root(), "_NET_ACTIVE_WINDOW").value(0), stale);
        QCOMPARE(m_desktop->focusedWindow(), quint64(typingId()));
        auto* basic =
            qobject_cast<BasicModeView*>(m_coordinator->notchWindowManager()->hostingView()->modeView());
        QVERIFY(basic);
        QuickActionButton* calculator = basic->row()->button(QuickAction::Kind::calculator);
        QVERIFY(calculator);
        m_x->click(calculator->mapToGlobal(calculator->rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(panel()->isActiveWindow(), X11Desktop::timeoutMs);
        auto* field = qobject_cast<QLineEdit*>(panel()->focusWidget());
        QVERIFY(field);
        m_x->typeKey(10); // 1
        QTRY_COMPARE(field->text(), QStringLiteral("1"));
        QVERIFY(m_typing->text().isEmpty());
        m_x->movePointer(QPoint(400, 700));
        engine().close();
    }

    void closeRequestsLeaveThePanel() {
        // What Alt+F4 and a pager's close button send.
        m_x->sendToRoot(panelId(), "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, 2});
        xcb_client_message_event_t message;
        std::memset(&message, 0, sizeof message);
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = panelId();
        message.type = m_x->atom("WM_PROTOCOLS");
        message.data.data32[0] = m_x->atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_x->connection(), 0, panelId(), XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(m_x->connection());
        QTest::qWait(500);
        QVERIFY(m_x->viewable(panelId()));
        QVERIFY(panel()->isVisible());
        m_x->movePointer(notchCentre());
        QTRY_COMPARE(engine().mode(), Mode::basic());
    }

    void trayOpensAdvancedEveryTime() {
        // Focus loss counts as a click outside here, as under XWayland.
        m_input->setReportsDeactivation(true);
        MenuBarMenuView menu(*m_coordinator);
        QAction* openAdvanced = menu.actions().value(0);
        QCOMPARE(openAdvanced->text(), QStringLiteral("Open Advanced"));
        int opened = 0;
        for (int i = 0; i < 10; ++i) {
            engine().close();
            QTRY_COMPARE(engine().mode(), Mode::hidden());
            // Under a loaded server a popup is now and then never exposed; it is the action's
            // effect that is measured here, so such a menu is shown again.
            bool shown = false;
            for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
                menu.popup(QPoint(900, 500));
                shown = QTest::qWaitForWindowExposed(&menu, 3000);
                if (!shown)
                    menu.hide();
            }
            QVERIFY(shown);
            menu.setActiveAction(openAdvanced);
            QTest::qWait(50);
            QTest::keyClick(&menu, Qt::Key_Return); // the menu triggers its action and closes
            QTRY_VERIFY(!menu.isVisible());
            QTRY_VERIFY(engine().mode().isAdvanced());
            QTest::qWait(800); // longer than a focus loss takes to be reported
            // The keyboard came along: Ctrl+Right (keycodes 114 and 37) pages without a click.
            const int page = engine().mode().page();
            m_x->typeKey(114, 37);
            if (QTest::qWaitFor([&] { return engine().mode() == Mode::advanced((page + 1) % 6); }, 3000))
                ++opened;
        }
        QCOMPARE(opened, 10);
    }

    // The closed notch against a coloured desktop: rounded lower corners show the desktop, the
    // body is dark, with a compositor and without one (then the window is cut to its outline).
    void closedNotchShowsItsOutline_data() {
        QTest::addColumn<bool>("compositor");
        QTest::newRow("no compositor") << false;
        QTest::newRow("xcompmgr") << true;
    }
    void closedNotchShowsItsOutline() {
        QFETCH(bool, compositor);
        if (compositor) {
            BRIMLARK_REQUIRE_SERVER(X11Desktop::installed(QStringLiteral("xcompmgr")),
                                    "the compositor xcompmgr (scripts/install-deps.sh)");
            QVERIFY2(m_x->startCompositor(), qPrintable(m_x->error()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop->compositorRunning(), compositor, X11Desktop::timeoutMs);
        paintDesktop(0x3366cc);
        QTest::qWait(700);
        const QRect notch = panel()->geometry();
        QCOMPARE(notch.size(), QSize(200, 32));
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        brimlark::test::saveScreenshot(
            shot.copy(notch.adjusted(-40, 0, 40, 30)),
            QStringLiteral("notch-closed-%1").arg(compositor ? "xcompmgr" : "plain"));
        const QColor corner = shot.pixelColor(notch.left() + 1, notch.bottom() - 1);
        const QColor body = shot.pixelColor(notch.center().x(), notch.top() + 16);
        // A compositor paints the desktop its own way (xcompmgr: grey); the corner shows whatever
        // the desktop beside the notch shows.
        const QColor desktop = shot.pixelColor(notch.left() - 20, notch.top() + 16);
        QCOMPARE(corner.name(), desktop.name());
        QVERIFY2(desktop.lightness() > 80, qPrintable(desktop.name()));
        QVERIFY2(body.lightness() < 60, qPrintable(body.name()));
        if (compositor) {
            m_x->stopCompositor();
            QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->compositorRunning(), X11Desktop::timeoutMs);
        }
    }

    // A persistent glow around the closed notch: its window is an accessory of the desktop as the
    // panel is, lets clicks through to the window under the line, never takes the keyboard, and
    // shows the line whole beside the notch with the desktop around it, not black, with a
    // compositor and without one.
    void glowSurroundsTheNotch_data() {
        QTest::addColumn<bool>("compositor");
        QTest::newRow("no compositor") << false;
        QTest::newRow("xcompmgr") << true;
    }
    void glowSurroundsTheNotch() {
        QFETCH(bool, compositor);
        if (compositor) {
            BRIMLARK_REQUIRE_SERVER(X11Desktop::installed(QStringLiteral("xcompmgr")),
                                    "the compositor xcompmgr (scripts/install-deps.sh)");
            QVERIFY2(m_x->startCompositor(), qPrintable(m_x->error()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop->compositorRunning(), compositor, X11Desktop::timeoutMs);
        paintDesktop(0x3366cc);
        m_fixture->appState.setHaloMode(HaloMode::persistent);
        HookEvent asking;
        asking.id = QUuid::createUuid();
        asking.source = HookEvent::Source::claude;
        asking.status = HookEvent::Status::asking;
        asking.eventName = QStringLiteral("PermissionRequest");
        m_fixture->aiHooks.ingest(asking);
        NotchHaloWindow* glow = m_coordinator->notchWindowManager()->haloWindow();
        QVERIFY(glow);
        QTRY_VERIFY(glow->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(glow, X11Desktop::timeoutMs));
        QTRY_COMPARE(panel()->geometry().size(), QSize(356, 102)); // the asking status shows
        const QRect frame = panel()->geometry();
        // A window of the user's right under the glow's left line.
        QWidget under(nullptr, Qt::FramelessWindowHint);
        under.setWindowTitle(QStringLiteral("under the glow"));
        under.setGeometry(frame.left() - 40, 0, 39, 36);
        under.show();
        QVERIFY(QTest::qWaitForWindowExposed(&under, X11Desktop::timeoutMs));
        EventCounter presses(QEvent::MouseButtonPress);
        under.installEventFilter(&presses);
        QTest::qWait(700);
        const auto glowId = static_cast<quint32>(glow->winId());
        QTRY_COMPARE_WITH_TIMEOUT(m_x->property(glowId, "_NET_WM_DESKTOP").value(0), 0xFFFFFFFFu,
                                  X11Desktop::timeoutMs);
        for (const char* state :
             {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"})
            QTRY_VERIFY2_WITH_TIMEOUT(m_x->property(glowId, "_NET_WM_STATE").contains(m_x->atom(state)),
                                      state, X11Desktop::timeoutMs);
        // WM_HINTS: the input hint is set and says no.
        const QVector<quint32> hints = m_x->property(glowId, "WM_HINTS");
        QVERIFY(hints.size() >= 2 && (hints[0] & 1) && hints[1] == 0);

        QCOMPARE(panel()->geometry(), frame);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        brimlark::test::saveScreenshot(
            shot.copy(frame.adjusted(-30, 0, 30, 24)),
            QStringLiteral("glow-desktop-%1").arg(compositor ? "xcompmgr" : "plain"));
        // The line 2 points left of the panel and 1 below it, in the accent's cyan; beyond it the
        // desktop (or the window under it), never black.
        const QColor left = shot.pixelColor(frame.left() - 2, frame.center().y());
        const QColor below = shot.pixelColor(frame.center().x(), frame.bottom() + 2);
        for (const QColor& line : {left, below})
            QVERIFY2(line.blue() > 120 && line.green() > 100 && line.red() < 80, qPrintable(line.name()));
        const QColor beside = shot.pixelColor(frame.center().x(), frame.bottom() + 6);
        QVERIFY2(beside.lightness() > 60, qPrintable(beside.name()));
        const QColor body = shot.pixelColor(frame.center().x(), frame.top() + 16);
        QVERIFY2(body.lightness() < 60, qPrintable(body.name()));

        // A click on the line reaches the window under it. Under a loaded server the window
        // manager may pass the glow's input shape on to its frame a moment late: a few tries.
        for (int attempt = 0; attempt < 5 && presses.count == 0; ++attempt) {
            m_x->click(QPoint(frame.left() - 2, 20));
            QTest::qWait(400);
        }
        QVERIFY(presses.count >= 1);
        QCOMPARE(engine().mode(), Mode::hidden());
        m_x->movePointer(QPoint(400, 600));
        if (compositor) {
            m_x->stopCompositor();
            QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->compositorRunning(), X11Desktop::timeoutMs);
        }
    }

    // "test glow now" from the settings: the glow comes over the panel, and the settings stay where
    // the user left them in the stacking, under the user's own window.
    void aGlowLeavesTheSettingsInTheirPlace() {
        QWidget* settings = m_coordinator->openSettings();
        QVERIFY(QTest::qWaitForWindowExposed(settings, X11Desktop::timeoutMs));
        const auto settingsId = static_cast<quint32>(settings->winId());
        m_x->click(QPoint(350, 420));
        const auto stackedOver = [&](quint32 upper, quint32 lower) {
            const QVector<quint32> stacking = m_x->property(m_x->root(), "_NET_CLIENT_LIST_STACKING");
            return stacking.indexOf(lower) >= 0 && stacking.indexOf(upper) > stacking.indexOf(lower);
        };
        QTRY_VERIFY_WITH_TIMEOUT(stackedOver(typingId(), settingsId), X11Desktop::timeoutMs);
        m_fixture->appState.setHaloMode(HaloMode::persistent);
        HookEvent asking;
        asking.id = QUuid::createUuid();
        asking.source = HookEvent::Source::claude;
        asking.status = HookEvent::Status::asking;
        asking.eventName = QStringLiteral("PermissionRequest");
        m_fixture->aiHooks.ingest(asking);
        NotchHaloWindow* glow = m_coordinator->notchWindowManager()->haloWindow();
        QVERIFY(glow);
        QTRY_VERIFY(glow->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(glow, X11Desktop::timeoutMs));
        const auto glowId = static_cast<quint32>(glow->winId());
        QTRY_VERIFY_WITH_TIMEOUT(stackedOver(glowId, panelId()), X11Desktop::timeoutMs);
        QTest::qWait(700);
        QVERIFY(stackedOver(typingId(), settingsId));
        settings->hide();
    }

    void folderPickerStaysAboveTheSettingsWindow() {
        QWidget* settings = m_coordinator->openSettings();
        QVERIFY(settings);
        QVERIFY(QTest::qWaitForWindowExposed(settings, X11Desktop::timeoutMs));
        settings->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(settings->isActiveWindow(), X11Desktop::timeoutMs);
        LinuxFilePicker picker;
        bool above = false;
        bool hoverOpened = false;
        QString shown;
        picker.setDialogHook([&](QFileDialog& dialog) {
            if (QTest::qWaitForWindowExposed(&dialog)) {
                const auto dialogId = static_cast<quint32>(dialog.winId());
                const auto settingsId = static_cast<quint32>(settings->winId());
                QTRY_VERIFY_WITH_TIMEOUT(
                    m_x->property(m_x->root(), "_NET_CLIENT_LIST_STACKING").contains(dialogId),
                    X11Desktop::timeoutMs);
                const QVector<quint32> stacking = m_x->property(m_x->root(), "_NET_CLIENT_LIST_STACKING");
                above = stacking.indexOf(dialogId) > stacking.indexOf(settingsId);
                // The panel's hover keeps working while the picker is open.
                m_x->movePointer(notchCentre());
                hoverOpened = QTest::qWaitFor([&] { return engine().mode() == Mode::basic(); }, 3000);
            }
            dialog.reject();
        });
        FilePickerOptions options;
        options.title = QStringLiteral("Grant access");
        options.canChooseDirectories = true;
        options.directory = QDir::tempPath();
        QVERIFY(!picker.pickOne(options).has_value());
        QVERIFY(above);
        QVERIFY(hoverOpened);
        // Nothing stays blocked: the settings window takes a close again.
        settings->close();
        QTRY_VERIFY(!settings->isVisible());
    }
};

BRIMLARK_TEST_MAIN(TestNotchDesktopX11)
#include "tst_notchdesktopx11.moc"
