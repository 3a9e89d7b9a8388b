/*
 * Tests for NotchWindowManager: where its panel sits and what size it takes for each mode, and how
 * it answers the pointer, clicks, keys, focus and screen changes. Each test gets a fresh
 * ServiceFixture, InteractionEngine and organizer services from init, and a manager built over
 * them by build. Tests then drive the fakes (screens, global input, desktop windows, timer, hook
 * events) and pump the event loop, because the manager reacts on later turns and not inside the
 * call that changed things. The test reads the results back through the manager's panel, target
 * frame, hover flag and windows, and through the desktop fake's records. cleanup tears everything
 * down in the reverse order of dependence.
 */
#include "Brimlark/controls/TimerPickerPopover.h"
#include "Brimlark/core/NotchGeometry.h"
#include "Brimlark/organizer/CalendarService.h"
#include "Brimlark/organizer/RemindersService.h"
#include "Brimlark/quickactions/QuickActionButton.h"
#include "Brimlark/shell/NotchWindowManager.h"
#include "Brimlark/surface/NotchHalo.h"
#include "platform/fake/FakeDesktopWindows.h"
#include "tests/support/EventCounter.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestMain.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

using Mode = InteractionEngine::Mode;

class TestNotchWindowManager : public QObject {
    Q_OBJECT
private:
    // Holds the fake services every test reaches through: screens, global input, app state, clock,
    // timer, hook events, accessibility and permissions; replaced in each init.
    std::unique_ptr<ServiceFixture> f;
    std::unique_ptr<InteractionEngine> engine;
    std::unique_ptr<CalendarService> calendar;
    std::unique_ptr<RemindersService> reminders;
    std::unique_ptr<FakeDesktopWindows> desktop;
    // Built last in build and reset first in cleanup, so it never outlives the engine, desktop or
    // fixture it was handed.
    std::unique_ptr<NotchWindowManager> manager;
    // Set only by the makeHaloView callback, so it stays null unless build(true) ran; as a
    // QPointer it turns null again once the panel deletes that view.
    QPointer<NotchHalo> halo;
    // Read through the hasCompactStatus callback each time the manager asks, so a test flips it
    // and then makes the manager ask again.
    bool hasStatus = false;
    // Counts onOpenSettings calls; the right-click tests expect 0 or 1.
    int settingsOpened = 0;

    // With `glow`, a glow view and a pretend desktop.
    void build(bool glow = false) {
        // The old manager and its windows go before the new one is made, so two panels never exist
        // together when a test calls build a second time.
        manager.reset();
        NotchRootView::Inputs inputs;
        inputs.interactionEngine = engine.get();
        // Captures this, not the value, so later changes to hasStatus reach the manager.
        inputs.hasCompactStatus = [this] { return hasStatus; };
        inputs.onOpenSettings = [this] { ++settingsOpened; };
        if (glow) {
            // Only the glow path replaces the desktop fake itself; other tests that need one make
            // it before calling build.
            desktop = std::make_unique<FakeDesktopWindows>();
            inputs.makeHaloView = [this](QWidget* parent, std::function<bool()> notched) {
                halo = new NotchHalo(&f->accessibility, std::move(notched), parent);
                return halo.data();
            };
        }
        // desktop.get() is null after init unless the test made a desktop first, so the default
        // build runs without a desktop fake.
        manager = std::make_unique<NotchWindowManager>(f->services(), inputs, f->screens, f->globalInput,
                                                       desktop.get());
        // After setup the global input has started and the closed panel is shown (see
        // setupHangsTheClosedNotchAtTheTopCentre).
        manager->setup();
    }

    // Runs the queued observers and lets a running animation finish.
    void settle() {
        // Polls until the panel's geometry reaches the target frame, so it returns only once any
        // frame animation has ended.
        QTRY_COMPARE(manager->panel()->geometry(), manager->targetFrame());
        // A cross-fade can leave the frame in place while the opacity still climbs, so the opacity
        // must reach 1.0 as well.
        QTRY_COMPARE(manager->panel()->windowOpacity(), 1.0);
    }

    void movePointer(const QPoint& position) {
        // Pumps the loop once so the manager's queued reaction to the pointer has run before the
        // caller checks the hover flag.
        f->globalInput.movePointer(position);
        QCoreApplication::processEvents();
    }

    void clickOutside(Qt::MouseButton button, const QPoint& position) {
        // Emits the global input's signal directly, as the platform would for a press on another
        // window; NoButton plays a focus change with no press.
        emit f->globalInput.mouseDownOutside(button, position);
        QCoreApplication::processEvents();
    }

private slots:
    // Runs before every test, so each one starts from a closed panel on the fixture's default
    // screen with no status and no settings opened.
    void init() {
        f = std::make_unique<ServiceFixture>();
        engine = std::make_unique<InteractionEngine>(f->appState, &f->clock);
        calendar = std::make_unique<CalendarService>(f->permissionsCoordinator);
        reminders = std::make_unique<RemindersService>(f->permissionsCoordinator);
        // The fixture's services() hands these organizer services on to the manager, so they must
        // be registered before build.
        f->setOrganizer(calendar.get(), reminders.get());
        hasStatus = false;
        settingsOpened = 0;
        // The default build has no glow view and no desktop fake.
        build();
    }
    void cleanup() {
        // The manager goes first, and its widgets' deferred deletions are flushed before the
        // desktop, services, engine and fixture they refer to are destroyed.
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        desktop.reset();
        reminders.reset();
        calendar.reset();
        engine.reset();
        f.reset();
    }

    // The closed panel is 200 by 32 on the default 1920-wide screen, so it sits at x = (1920 -
    // 200) / 2 = 860, at the top.
    void setupHangsTheClosedNotchAtTheTopCentre() {
        QVERIFY(f->globalInput.started);
        QVERIFY(manager->panel()->isVisible());
        QCOMPARE(manager->panel()->geometry(), QRect(860, 0, 200, 32));
        QCOMPARE(manager->hostingView()->size(), QSize(200, 32));
    }

    void sizesFollowTheMode_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("status");
        QTest::addColumn<bool>("notched");
        QTest::addColumn<QSize>("size");
        // Each row sets the mode, whether a live status exists and whether the screen is notched,
        // then expects the panel size for that mode.
        QTest::newRow("advanced") << Mode::advanced(3) << false << false << QSize(720, 468);
        QTest::newRow("basic") << Mode::basic() << true << false << QSize(724, 388);
        QTest::newRow("closed with a live status") << Mode::hidden() << true << false << QSize(356, 102);
        // A peek with a live status takes the same 356 by 102 as the closed panel with that
        // status.
        QTest::newRow("peek with a live status") << Mode::peek() << true << true << QSize(356, 102);
        QTest::newRow("closed, plain screen") << Mode::hidden() << false << false << QSize(200, 32);
        QTest::newRow("closed, notched screen") << Mode::hidden() << false << true << QSize(185, 32);
    }
    void sizesFollowTheMode() {
        QFETCH(Mode, mode);
        QFETCH(bool, status);
        QFETCH(bool, notched);
        QFETCH(QSize, size);
        // Swapping in the notched laptop screen takes effect only after the loop runs, which is
        // why processEvents follows.
        if (notched) {
            f->screens.setScreens({FakeScreens::notchedLaptop()});
            QCoreApplication::processEvents();
        }
        hasStatus = status;
        // false asks for no animation, so the size can be read at once.
        manager->applyMode(mode, false);
        QCOMPARE(manager->panel()->size(), size);
        const ScreenDescription screen = *manager->currentScreen();
        QCOMPARE(manager->panel()->geometry().top(), screen.frame.top());
        // The centre may be off by half a pixel: the notched 185-wide panel has a centre at x +
        // 92.5, which an integer x can only come within 0.5 of.
        const double centre = manager->panel()->geometry().x() + size.width() / 2.0;
        QVERIFY(qAbs(centre - (screen.frame.x() + screen.frame.width() / 2.0)) <= 0.5);
    }

    void liveStatusResizesTheClosedPanelAnimated() {
        hasStatus = true;
        // Asks the manager to work out the closed frame again now that hasStatus changed; the
        // target moves at once but the window animates toward it.
        manager->refreshClosedFrame();
        QCOMPARE(manager->targetFrame().size(), QSize(356, 102));
        QVERIFY(manager->panel()->geometry() != manager->targetFrame()); // still moving
        settle();
        hasStatus = false;
        // Repeats the timer trick to publish an observed change, so the manager re-reads hasStatus
        // without refreshClosedFrame being called.
        f->timer.start(60); // any observed value re-sizes the closed panel on the next turn
        f->timer.cancel();
        // QTRY because the re-size lands on a later turn, not inside the timer calls.
        QTRY_COMPARE(manager->targetFrame().size(), QSize(200, 32));
        settle();
        // An open panel keeps its size when the status changes.
        manager->applyMode(Mode::basic(), false);
        hasStatus = true;
        manager->refreshClosedFrame();
        // After the switch to basic, 724 by 388 stays even though refreshClosedFrame ran with a
        // status that would give the closed panel 356 by 102.
        QCOMPARE(manager->panel()->size(), QSize(724, 388));
    }

    // Hook events arrive in bursts and the live status publishes every second; while the closed
    // panel's frame stays, the window is not moved, resized, raised or faded for any of them.
    void statusBurstLeavesASettledPanelAlone() {
        hasStatus = true;
        manager->refreshClosedFrame();
        settle();
        // The counters are installed after settle so the moves of the first re-size are not
        // counted.
        NotchPanel* panel = manager->panel();
        EventCounter moves(QEvent::Move), resizes(QEvent::Resize), raises(QEvent::ZOrderChange);
        for (EventCounter* counter : {&moves, &resizes, &raises})
            panel->installEventFilter(counter);
        QSignalSpy fades(panel, &NotchPanel::opacityChanged);
        const auto working = [] {
            HookEvent event;
            event.id = QUuid::createUuid();
            event.source = HookEvent::Source::claude;
            event.status = HookEvent::Status::working;
            event.eventName = QStringLiteral("PreToolUse");
            return event;
        };
        // A hundred hook events, each handled on its own turn, give the burst a chance to touch
        // the window if the manager reacted to every event.
        for (int i = 0; i < 100; ++i) {
            f->aiHooks.ingest(working());
            QCoreApplication::processEvents();
        }
        // Also fires an observed change like the live status's per-second publish, and the wait
        // lets any queued reaction run before counting.
        f->timer.start(60);
        f->timer.cancel();
        QTest::qWait(50);
        // Moves, resizes and raises must all be zero while the frame is unchanged.
        QCOMPARE(moves.count + resizes.count + raises.count, 0);
        QCOMPARE(fades.count(), 0);

        // The one update that changes the frame moves the panel, once.
        hasStatus = false;
        f->aiHooks.ingest(working());
        QTRY_COMPARE(manager->targetFrame().size(), QSize(200, 32));
        settle();
        // Resizes were counted for the frame change; later identical updates must not add any
        // more.
        QVERIFY(resizes.count > 0);
        const int resized = resizes.count;
        // Twenty more observed changes with the status still off leave the frame as it is, so the
        // resize count must not grow.
        for (int i = 0; i < 20; ++i) {
            f->timer.start(60);
            f->timer.cancel();
        }
        QTest::qWait(50);
        QCOMPARE(resizes.count, resized);
    }

    // The glow lives in a window of its own around the panel: grown by its margin, on screen only
    // while a glow shows, letting clicks through, never focused, an accessory of the desktop, cut to
    // the line when no compositor runs.
    void theGlowHasAWindowAroundThePanel() {
        // Rebuilds with a desktop fake and the halo view so the glow window exists.
        build(true);
        NotchHaloWindow* window = manager->haloWindow();
        QVERIFY(window && halo);
        QVERIFY(!window->isVisible()); // no glow yet
        // The window is created before any glow shows, with these flags and desktop registrations
        // already in place.
        QVERIFY(window->windowFlags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(desktop->accessories.contains(window->windowHandle()));
        QVERIFY(desktop->pointerThrough.contains(window->windowHandle()));

        // A persistent glow makes the window appear and grow to the margin that
        // NotchHalo::frameAround adds around the panel.
        halo->setActive(ActiveHalo{QUuid::createUuid(), ActiveHalo::Kind::persistent, QColor(Qt::cyan),
                                   HaloSource::hooks, QDateTime::currentDateTimeUtc()});
        QVERIFY(window->isVisible());
        QCOMPARE(window->geometry(), NotchHalo::frameAround(manager->panel()->geometry()));
        // An empty region in the desktop's shapes record means no cut-out shape was set.
        QCOMPARE(desktop->shapes.value(window->windowHandle()), QRegion()); // a compositor blends

        hasStatus = true;
        manager->refreshClosedFrame();
        settle();
        // After the panel re-sizes to the status frame, the glow window follows it and matches its
        // opacity too.
        QCOMPARE(window->geometry(), NotchHalo::frameAround(manager->panel()->geometry()));
        QCOMPARE(window->windowOpacity(), manager->panel()->windowOpacity());

        // With the compositor off the halo drops soft edges, and the window is shaped to the
        // halo's line pixels, cutting only the drawing.
        desktop->setCompositor(false);
        QVERIFY(!halo->softEdges());
        QCOMPARE(desktop->shapes.value(window->windowHandle()), halo->linePixels());
        QCOMPARE(desktop->shapeParts.value(window->windowHandle()), DesktopWindows::ShapeParts::drawingOnly);
        // Turning the compositor back on clears the shape again.
        desktop->setCompositor(true);
        QVERIFY(halo->softEdges());
        QCOMPARE(desktop->shapes.value(window->windowHandle()), QRegion());

        // Clearing the active glow hides the window.
        halo->setActive(std::nullopt);
        QVERIFY(!window->isVisible());
    }

    void widePanelStaysInsideANarrowScreen() {
        // The narrow screen is 700 wide, less than the basic panel's 724, so the panel's left edge
        // is pinned to the screen's left at x 1920 instead of being centred.
        f->screens.setScreens({FakeScreens::plain(QStringLiteral("Narrow"), QRect(1920, 0, 700, 500))});
        QCoreApplication::processEvents();
        manager->applyMode(Mode::basic(), false);
        QCOMPARE(manager->panel()->geometry().left(), 1920);
        f->screens.setScreens({FakeScreens::plain(QStringLiteral("Wide"), QRect(0, 0, 800, 600))});
        QCoreApplication::processEvents();
        manager->applyMode(Mode::basic(), false);
        // On the 800-wide screen the basic panel centres: (800 - 724) / 2 = 38.
        QCOMPARE(manager->panel()->geometry(), QRect(38, 0, 724, 388));
    }

    void hoverRegionOfTheClosedNotch() {
        const ScreenDescription screen = *manager->currentScreen();
        // Worked from the closed frame (860, 0, 200, 32): the region widens it by 22 on each side
        // and by 12 above and below, giving left 838, width 244, top -12, height 56, so it spans x
        // 838 to 1081 and y -12 to 43.
        QCOMPARE(NotchWindowManager::closedHoverRegion(screen), QRectF(838, -12, 244, 56));
        // x 837 is one pixel left of the region and 838 is its first column; entering it also
        // queues a hover activation in the engine.
        movePointer({837, 20});
        QVERIFY(!manager->hoverRegionActive());
        movePointer({838, 20});
        QVERIFY(manager->hoverRegionActive());
        QVERIFY(engine->hasPendingHoverActivation());
        // (1081, 43) is the region's last column and last row, still inside.
        movePointer({1081, 43});
        QVERIFY(manager->hoverRegionActive());
        // x 1083 is outside; leaving also drops the pending hover activation.
        movePointer({1083, 20});
        QVERIFY(!manager->hoverRegionActive());
        QVERIFY(!engine->hasPendingHoverActivation());
    }

    void openPanelCountsItsGrownFrameAsInside() {
        manager->applyMode(Mode::basic(), false);
        engine->setMode(Mode::basic());
        QCoreApplication::processEvents();
        // The basic panel starts at x 598 and ends at y 387; a point 10 pixels left and 9 below
        // counts as inside, 11 pixels left does not.
        movePointer({598 - 10, 397});
        QVERIFY(manager->hoverRegionActive());
        movePointer({598 - 11, 397});
        QVERIFY(!manager->hoverRegionActive());
        // Leaving the open panel's region changes only the hover flag, not the mode.
        QCOMPARE(engine->mode(), Mode::basic()); // leaving never closes
    }

    void hoverOffNeverReportsInsideAndReportsLeftOnce() {
        // (900, 10) lies inside the closed region, so hover starts active.
        movePointer({900, 10});
        QVERIFY(manager->hoverRegionActive());
        // With hover-to-peek off and suppression set, the next move inside must report not inside.
        f->appState.setHoverToPeekEnabled(false);
        engine->setSuppressHoverActivationUntilExit(true);
        movePointer({901, 10});
        QVERIFY(!manager->hoverRegionActive());
        // hover(false) in the closed mode clears the suppression: it was reported.
        QVERIFY(!engine->suppressHoverActivationUntilExit());
        QVERIFY(!engine->hasPendingHoverActivation());
        engine->setSuppressHoverActivationUntilExit(true);
        // Out and back in once more: hover stays off and, with nothing new reported, the
        // suppression set again stays set.
        movePointer({5, 900});
        movePointer({900, 10});
        QVERIFY(!manager->hoverRegionActive());
        QVERIFY(!engine->hasPendingHoverActivation());
        QVERIFY(engine->suppressHoverActivationUntilExit()); // not reported a second time
    }

    // The margin's press went to the window under the panel (the desktop's own menu): the
    // settings open only from a press on the panel itself.
    void rightClickInTheMarginKeepsThePanelAndOpensNothing() {
        engine->setMode(Mode::basic());
        QCoreApplication::processEvents();
        settle();
        // The open basic frame is kept for the later left-click check, after the panel has closed
        // and reopened.
        const QRect frame = manager->panel()->geometry();
        // 4 pixels left of the open panel is a right press in its margin, so the panel stays open
        // and settings stay shut.
        clickOutside(Qt::RightButton, {frame.left() - 4, frame.top() + 50});
        QCOMPARE(settingsOpened, 0);
        QCOMPARE(engine->mode(), Mode::basic());
        engine->setMode(Mode::hidden());
        QCoreApplication::processEvents();
        settle();
        const QRect closed = manager->panel()->geometry();
        // 3 pixels past the closed panel's right edge is also margin for the closed notch.
        clickOutside(Qt::RightButton, {closed.right() + 3, closed.top() + 10});
        QCOMPARE(settingsOpened, 0);
        engine->setMode(Mode::basic());
        QCoreApplication::processEvents();
        settle();
        // A left click in the margin is no click outside either.
        clickOutside(Qt::LeftButton, {frame.left() - 3, frame.top() + 50});
        QCOMPARE(engine->mode(), Mode::basic());
    }

    void rightClickOnTheClosedNotchOpensSettings() {
        // (100, 10) lies inside the 200 by 32 closed panel, so this press hits the panel itself
        // and opens settings once without opening the panel.
        QTest::mouseClick(manager->panel()->windowHandle(), Qt::RightButton, {}, QPoint(100, 10));
        QCOMPARE(settingsOpened, 1);
        QCOMPARE(engine->mode(), Mode::hidden());
    }

    void rightClickOnTheTimerButtonOpensItsLengthsNotSettings() {
        engine->setMode(Mode::basic());
        QCoreApplication::processEvents();
        settle();
        QuickActionButton* timer = nullptr;
        // Takes the last visible timer-kind button; hidden ones are skipped because a click could
        // not reach them.
        for (QuickActionButton* button : manager->panel()->findChildren<QuickActionButton*>())
            if (button->kind() == QuickAction::Kind::timer && button->isVisible())
                timer = button;
        QVERIFY(timer);
        // Maps the button's centre into panel coordinates, since the click is sent to the panel's
        // window.
        const QPoint point = timer->mapTo(manager->panel(), timer->rect().center());
        QTest::mouseClick(manager->panel()->windowHandle(), Qt::RightButton, {}, point);
        // The popover appears on a later turn, so QTRY polls for it among the panel's children.
        QTRY_VERIFY(manager->panel()->findChild<TimerPickerPopover*>());
        QCOMPARE(settingsOpened, 0);
        QCOMPARE(engine->mode(), Mode::basic());
    }

    void clickOutsideClosesOnlyAnOpenPanel_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("application turned inactive") << Qt::NoButton;
    }
    void clickOutsideClosesOnlyAnOpenPanel() {
        QFETCH(Qt::MouseButton, button);
        // On the closed panel a press far outside changes nothing.
        clickOutside(button, {100, 700});
        QCOMPARE(engine->mode(), Mode::hidden());
        QCOMPARE(settingsOpened, 0);

        // Sets up an open panel with a click trigger and hover suppression, both of which a click
        // outside must clear as well as closing.
        engine->setLastOpenTrigger(InteractionEngine::InteractionTrigger::click);
        engine->setSuppressHoverActivationUntilExit(true);
        engine->setMode(Mode::advanced(2));
        QCoreApplication::processEvents();
        clickOutside(button, {100, 700});
        QCOMPARE(engine->mode(), Mode::hidden());
        QVERIFY(!engine->lastOpenTrigger());
        QVERIFY(!engine->suppressHoverActivationUntilExit());
        QCOMPARE(settingsOpened, 0);
    }

    // Where the desktop's pointer is seen only over X11 windows (XWayland), a panel a hover opened
    // closes when the pointer leaves it, unless it comes back at once, and when the desktop's focus
    // moves, whatever stale place the pointer was last seen at; on X11 neither closes it alone.
    void waylandClosesAHoverPanelOnLeavingAndFocusChanges_data() {
        QTest::addColumn<bool>("wholeDesktop");
        QTest::addColumn<InteractionEngine::InteractionTrigger>("trigger");
        // "leave", "leave and back", "focus moves" (with the pointer last seen on the panel),
        // "leave while typing" (the panel holds the keyboard).
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("closes");
        using Trigger = InteractionEngine::InteractionTrigger;
        QTest::newRow("XWayland, hover, leave") << false << Trigger::hover << "leave" << true;
        QTest::newRow("XWayland, hover, leave and back")
            << false << Trigger::hover << "leave and back" << false;
        QTest::newRow("XWayland, hover, focus moves") << false << Trigger::hover << "focus moves" << true;
        QTest::newRow("XWayland, click, focus moves") << false << Trigger::click << "focus moves" << true;
        QTest::newRow("XWayland, click, leave") << false << Trigger::click << "leave" << false;
        QTest::newRow("XWayland, hover, leave while typing")
            << false << Trigger::hover << "leave while typing" << false;
        QTest::newRow("X11, hover, leave") << true << Trigger::hover << "leave" << false;
        QTest::newRow("X11, hover, focus moves with the pointer on the panel")
            << true << Trigger::hover << "focus moves" << false;
    }
    void waylandClosesAHoverPanelOnLeavingAndFocusChanges() {
        QFETCH(bool, wholeDesktop);
        QFETCH(InteractionEngine::InteractionTrigger, trigger);
        QFETCH(QString, what);
        QFETCH(bool, closes);
        // A fresh desktop fake and manager for each row; wholeDesktop false is the XWayland case
        // where the pointer is seen only over X11 windows.
        desktop = std::make_unique<FakeDesktopWindows>();
        build();
        f->globalInput.wholeDesktop = wholeDesktop;
        engine->setLastOpenTrigger(trigger);
        engine->setMode(Mode::basic());
        QCoreApplication::processEvents();
        QWindow* window = manager->panel()->windowHandle();
        const QPoint onThePanel = manager->panel()->geometry().center();
        // Marking the panel's window as focused on the desktop makes the panel hold the keyboard,
        // which keeps a hover panel open on leaving.
        if (what == QLatin1String("leave while typing"))
            desktop->focused = desktop->idOf(window);
        if (what == QLatin1String("focus moves")) {
            // A buttonless outside press at the panel's own centre plays the desktop's focus
            // moving while the pointer was last seen on the panel.
            clickOutside(Qt::NoButton, onThePanel);
        } else {
            // A Leave event sent straight to the panel window starts the close delay.
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(window, &leave);
            if (what == QLatin1String("leave and back")) {
                // Coming back after half the delay cancels the close.
                QTest::qWait(NotchWindowManager::leaveCloseDelayMs / 2);
                QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(onThePanel));
                QCoreApplication::sendEvent(window, &enter);
            }
            // Waiting twice the delay leaves the close time to fire if it is going to.
            QTest::qWait(NotchWindowManager::leaveCloseDelayMs * 2);
        }
        QCOMPARE(engine->mode(), closes ? Mode::hidden() : Mode::basic());
    }

    // Where the pointer is seen only over X11 windows, a panel a hover opened lies over a clear
    // window of the program's own covering the rest of the work area, which catches the pointer
    // leaving and a press elsewhere; any other opening, a panel holding the keyboard and a desktop
    // seen whole never get one, and closing puts it away.
    void hoverPanelLiesOverAnOutsideWindowWherePointerIsNotWhollySeen_data() {
        QTest::addColumn<bool>("wholeDesktop");
        QTest::addColumn<InteractionEngine::InteractionTrigger>("trigger");
        QTest::addColumn<int>("topReserved");
        // "press" (on the outside window), "escape", "shortcut" (the open panel taken over by a
        // shortcut opening), "typing" (the panel holds the keyboard), "settings" (a right click on
        // the panel opens them and the panel stays open).
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("shown");
        using Trigger = InteractionEngine::InteractionTrigger;
        QTest::newRow("XWayland, hover, top bar, press") << false << Trigger::hover << 32 << "press" << true;
        QTest::newRow("XWayland, hover, free top, press") << false << Trigger::hover << 0 << "press" << true;
        QTest::newRow("XWayland, hover, escape") << false << Trigger::hover << 32 << "escape" << true;
        QTest::newRow("XWayland, hover, then a shortcut")
            << false << Trigger::hover << 32 << "shortcut" << true;
        QTest::newRow("XWayland, hover, settings") << false << Trigger::hover << 32 << "settings" << true;
        QTest::newRow("XWayland, hover, typing") << false << Trigger::hover << 32 << "typing" << false;
        QTest::newRow("XWayland, click") << false << Trigger::click << 32 << "escape" << false;
        QTest::newRow("XWayland, shortcut") << false << Trigger::shortcut << 32 << "escape" << false;
        QTest::newRow("X11, hover") << true << Trigger::hover << 32 << "escape" << false;
    }
    void hoverPanelLiesOverAnOutsideWindowWherePointerIsNotWhollySeen() {
        QFETCH(bool, wholeDesktop);
        QFETCH(InteractionEngine::InteractionTrigger, trigger);
        QFETCH(int, topReserved);
        QFETCH(QString, then);
        QFETCH(bool, shown);
        // topReserved is the height the screen keeps for a top bar; 0 leaves the top free.
        const QRect frame(0, 0, 1920, 1080);
        f->screens.setScreens({FakeScreens::plain(QStringLiteral("Wide"), frame, topReserved)});
        desktop = std::make_unique<FakeDesktopWindows>();
        build();
        f->globalInput.wholeDesktop = wholeDesktop;
        // A panel that holds the keyboard must not get the outside window.
        if (then == QLatin1String("typing"))
            desktop->focused = desktop->idOf(manager->panel()->windowHandle());
        engine->setLastOpenTrigger(trigger);
        engine->setMode(Mode::basic());
        QCoreApplication::processEvents();
        // The outside window may not exist at all, so null and hidden both count as not shown.
        NotchOutsideWindow* outside = manager->outsideWindow();
        QCOMPARE(outside && outside->isVisible(), shown);
        if (!shown) {
            // Without the outside window a press elsewhere still closes through the ordinary
            // click-outside path.
            clickOutside(Qt::LeftButton, {100, 700});
            QCOMPARE(engine->mode(), Mode::hidden());
            QVERIFY(!manager->outsideWindow() || !manager->outsideWindow()->isVisible());
            return;
        }
        // The work area only, never the whole screen, and nothing of it taking the keyboard.
        QCOMPARE(outside->geometry(),
                 topReserved ? frame.adjusted(0, topReserved, 0, 0) : frame.adjusted(0, 0, 0, -1));
        // The geometry above works out to (0, 32, 1920, 1048) with a 32 bar and to (0, 0, 1920,
        // 1079) with a free top, one row short of the screen.
        QVERIFY(outside->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        // The panel must not reach above the outside window's top, so the bar stays reachable.
        QVERIFY(manager->panel()->geometry().top() >= outside->geometry().top());
        // The window manager is asked to keep the panel over it, in the panel's layer, for as long
        // as it is up.
        QWindow* panelWindow = manager->panel()->windowHandle();
        QVERIFY(desktop->accessories.contains(outside->windowHandle()));
        // keptAbove maps the panel's window to the window it is held over.
        QCOMPARE(desktop->keptAbove.value(panelWindow), outside->windowHandle());
        if (then == QLatin1String("press")) {
            // A press on the outside window closes on a later turn, hence QTRY.
            QTest::mousePress(outside, Qt::LeftButton, Qt::NoModifier, QPoint(100, 600));
            QTRY_COMPARE(engine->mode(), Mode::hidden());
        } else if (then == QLatin1String("settings")) {
            QTest::mouseClick(manager->panel()->windowHandle(), Qt::RightButton, {}, QPoint(100, 10));
            QCOMPARE(settingsOpened, 1);
            QCOMPARE(engine->mode(), Mode::basic());
        } else if (then == QLatin1String("escape")) {
            QTest::keyClick(manager->panel(), Qt::Key_Escape);
            QCOMPARE(engine->mode(), Mode::hidden());
        } else {
            // A shortcut opening takes over the already open panel; the outside window must go
            // without the panel closing.
            engine->setLastOpenTrigger(InteractionEngine::InteractionTrigger::shortcut);
            engine->setMode(Mode::advanced(1));
        }
        QCoreApplication::processEvents();
        // Every branch must end with the outside window hidden and the keep-above request
        // withdrawn.
        QVERIFY(!outside->isVisible());
        QVERIFY(!desktop->keptAbove.contains(panelWindow));
        // Without a compositor its clear pixels would show black: it stays away.
        if (then == QLatin1String("shortcut")) {
            engine->setMode(Mode::hidden());
            QCoreApplication::processEvents();
            // With no compositor and no focus held, reopening by hover must not bring the outside
            // window back.
            desktop->compositor = false;
            desktop->focused = 0;
            engine->setLastOpenTrigger(trigger);
            engine->setMode(Mode::basic());
            QCoreApplication::processEvents();
            QVERIFY(!outside->isVisible());
            QVERIFY(!desktop->keptAbove.contains(panelWindow));
            desktop->compositor = true;
            // Moving to advanced after the compositor returns shows it again, since the last
            // trigger is still the row's hover.
            engine->setMode(Mode::advanced(1));
            QCoreApplication::processEvents();
            QVERIFY(outside->isVisible());
            QCOMPARE(desktop->keptAbove.value(panelWindow), outside->windowHandle());
        }
        // Nothing is left naming a window that is about to go.
        manager->teardown();
        // teardown withdraws the keep-above request before the windows go.
        QVERIFY(!desktop->keptAbove.contains(panelWindow));
    }

    // Escape that no view of the panel takes (a text field passes it on) closes an open panel,
    // however it opened, and leaves a closed one alone.
    void escapeClosesTheOpenPanel_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<Mode>("after");
        QTest::newRow("basic") << Mode::basic() << Mode::hidden();
        QTest::newRow("advanced") << Mode::advanced(3) << Mode::hidden();
        // The peek row expects peek after Escape, so peek is handled like the closed panel here.
        QTest::newRow("peek") << Mode::peek() << Mode::peek();
    }
    void escapeClosesTheOpenPanel() {
        QFETCH(Mode, mode);
        QFETCH(Mode, after);
        // A shortcut opening is set so the close on Escape does not depend on a hover trigger.
        engine->setLastOpenTrigger(InteractionEngine::InteractionTrigger::shortcut);
        engine->setMode(mode);
        QCoreApplication::processEvents();
        // The field is a child of the panel, so keys reach it through the panel's window.
        auto* field = new QLineEdit(manager->panel());
        field->show();
        // Typing a letter leaves the mode alone and puts "a" in the field, which must survive the
        // Escape.
        QTest::keyClick(field, Qt::Key_A);
        QCOMPARE(engine->mode(), mode);
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(engine->mode(), after);
        QCOMPARE(field->text(), QStringLiteral("a"));
    }

    void pointerOnAnotherScreenMovesThePanelAtOnce() {
        // Two side-by-side screens; the right one starts at x 1920 and is 2560 wide.
        f->screens.setScreens({FakeScreens::plain(QStringLiteral("Left"), QRect(0, 0, 1920, 1080)),
                               FakeScreens::plain(QStringLiteral("Right"), QRect(1920, 0, 2560, 1440))});
        QCoreApplication::processEvents();
        movePointer({3000, 700});
        QCOMPARE(manager->currentScreen()->name, QStringLiteral("Right"));
        // Centred on the right screen: 1920 + (2560 - 200) / 2 = 3100, placed at once with full
        // opacity and no fade.
        QCOMPARE(manager->panel()->geometry(), QRect(1920 + 1180, 0, 200, 32));
        QCOMPARE(manager->panel()->windowOpacity(), 1.0);
        // Off every screen: nothing moves, an active hover region is left.
        movePointer({3100, 10});
        QVERIFY(manager->hoverRegionActive());
        // (-50, -50) is on no screen: the hover ends but the panel stays on Right.
        movePointer({-50, -50});
        QVERIFY(!manager->hoverRegionActive());
        QCOMPARE(manager->currentScreen()->name, QStringLiteral("Right"));
    }

    void reducedMotionCrossFades_data() {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<AppState::AnimationIntensity>("intensity");
        QTest::newRow("desktop setting") << true << AppState::AnimationIntensity::expressive;
        QTest::newRow("reduced") << false << AppState::AnimationIntensity::reduced;
    }
    void reducedMotionCrossFades() {
        QFETCH(bool, reduceMotion);
        QFETCH(AppState::AnimationIntensity, intensity);
        // Either the desktop's reduce-motion setting or the app's reduced intensity gives the same
        // cross-fade profile.
        f->accessibility.setReduceMotion(reduceMotion);
        f->appState.setAnimationIntensity(intensity);
        const PanelAnimationProfile profile = manager->animationProfile();
        QCOMPARE(profile.duration, 0.16);
        QVERIFY(!profile.shouldAnimateFrame);
        QCOMPARE(profile.crossfadeStartAlpha, 0.78);

        // Animated apply: the frame jumps straight to the target while the opacity starts near
        // 0.78 and climbs to 1.0.
        manager->applyMode(Mode::basic(), true);
        QCOMPARE(manager->panel()->geometry(), manager->targetFrame()); // the frame jumps
        QVERIFY(qAbs(manager->panel()->windowOpacity() - 0.78) < 0.01); // stored in 8 bits
        QTRY_COMPARE(manager->panel()->windowOpacity(), 1.0);
    }

    void standardAndExpressiveMoveTheFrame_data() {
        QTest::addColumn<AppState::AnimationIntensity>("intensity");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QPointF>("c1");
        // c1 is the first control point of the frame's cubic timing curve.
        QTest::newRow("standard") << AppState::AnimationIntensity::standard << 0.32 << QPointF(0.25, 1.0);
        QTest::newRow("expressive") << AppState::AnimationIntensity::expressive << 0.42 << QPointF(0.2, 1.0);
    }
    void standardAndExpressiveMoveTheFrame() {
        QFETCH(AppState::AnimationIntensity, intensity);
        QFETCH(double, duration);
        QFETCH(QPointF, c1);
        f->appState.setAnimationIntensity(intensity);
        const PanelAnimationProfile profile = manager->animationProfile();
        QCOMPARE(profile.duration, duration);
        QVERIFY(profile.shouldAnimateFrame);
        QCOMPARE(profile.timingFunction.toCubicSpline().first(), c1);
        manager->applyMode(Mode::advanced(0), true);
        // An animated frame has not reached its target right after applyMode.
        QVERIFY(manager->panel()->geometry() != manager->targetFrame());
        settle();
    }

    void modeChangesReachThePanelOnALaterTurn() {
        engine->setMode(Mode::basic());
        // setMode alone leaves the panel at its closed 200 by 32, and the new size arrives on a
        // later turn.
        QCOMPARE(manager->panel()->size(), QSize(200, 32)); // not inside setMode
        QTRY_COMPARE(manager->targetFrame().size(), QSize(724, 388));
    }

    // Window 7 is the terminal the user types in. A panel the pointer opened leaves it the
    // keyboard through a click on a control; a click into text, or one that opens a text field,
    // takes it, as every other opening does; closing gives it back.
    void theKeyboardGoesWhereTheUserSendsIt_data() {
        QTest::addColumn<InteractionEngine::InteractionTrigger>("opening");
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("takes");
        using Trigger = InteractionEngine::InteractionTrigger;
        QTest::newRow("hover") << Trigger::hover << QString() << false;
        QTest::newRow("hover, then play") << Trigger::hover << QStringLiteral("play") << false;
        QTest::newRow("hover, then into text") << Trigger::hover << QStringLiteral("text") << true;
        QTest::newRow("hover, then the calculator") << Trigger::hover << QStringLiteral("calculator") << true;
        QTest::newRow("click on the notch") << Trigger::click << QString() << true;
        QTest::newRow("shortcut") << Trigger::shortcut << QString() << true;
        QTest::newRow("tray's open advanced") << Trigger::gesture << QString() << true;
    }
    void theKeyboardGoesWhereTheUserSendsIt() {
        QFETCH(InteractionEngine::InteractionTrigger, opening);
        QFETCH(QString, press);
        QFETCH(bool, takes);
        // The desktop fake starts with window 7 focused before the manager is built, so the
        // manager sees that as the focus to give back.
        desktop = std::make_unique<FakeDesktopWindows>();
        desktop->focused = 7;
        build();
        NotchPanel* panel = manager->panel();
        // A closed panel never holds the keyboard.
        QVERIFY(!panel->takesKeyboard());
        engine->setLastOpenTrigger(opening);
        engine->setMode(Mode::basic());
        QCoreApplication::processEvents();
        settle();
        // Stand-ins for the panel's controls and fields, over the views.
        auto* play = new QPushButton(QStringLiteral("play"), panel);
        auto* text = new QLineEdit(panel);
        auto* field = new QLineEdit(panel);
        field->hide();
        auto* calculator = new QPushButton(QStringLiteral("calculator"), panel);
        connect(calculator, &QPushButton::clicked, field, [field] {
            field->show();
            field->setFocus();
        });
        const QHash<QString, QWidget*> targets = {{QStringLiteral("play"), play},
                                                  {QStringLiteral("text"), text},
                                                  {QStringLiteral("calculator"), calculator}};
        // The three targets are laid out 100 pixels apart at y 100, each 80 by 30; which target
        // gets which x follows the hash's order, which the click does not depend on because it
        // aims at each target's own centre.
        int x = 10;
        for (QWidget* target : targets) {
            target->setGeometry(x, 100, 80, 30);
            target->show();
            target->raise();
            x += 100;
        }
        // An empty press finds no target in the hash, so no click is made.
        if (QWidget* target = targets.value(press)) {
            QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, {}, target->geometry().center());
            QCoreApplication::processEvents();
        }
        // The desktop's focus must be the panel's window when it takes the keyboard, and window 7
        // otherwise.
        const quint64 panelId = desktop->idOf(panel->windowHandle());
        QCOMPARE(panel->takesKeyboard(), takes);
        QCOMPARE(desktop->focused, takes ? panelId : quint64(7));

        // Closing must drop the keyboard and give the focus back to window 7 in every row.
        engine->setMode(Mode::hidden());
        QCoreApplication::processEvents();
        QVERIFY(!panel->takesKeyboard());
        QCOMPARE(desktop->focused, quint64(7));
    }

    // Opened from the tray or a shortcut, the advanced panel pages with Ctrl+arrows at once,
    // whichever view of the panel holds the focus then.
    void ctrlArrowsPageAtOnce_data() {
        QTest::addColumn<Mode>("before");
        QTest::newRow("from closed") << Mode::hidden();
        QTest::newRow("from basic") << Mode::basic();
    }
    void ctrlArrowsPageAtOnce() {
        QFETCH(Mode, before);
        desktop = std::make_unique<FakeDesktopWindows>();
        build();
        NotchPanel* panel = manager->panel();
        engine->setLastOpenTrigger(InteractionEngine::InteractionTrigger::click);
        engine->setMode(before);
        QCoreApplication::processEvents();
        // The first opening uses a click trigger, then the gesture trigger opens advanced page 2,
        // so the focus move happens from either starting mode.
        engine->setLastOpenTrigger(InteractionEngine::InteractionTrigger::gesture);
        engine->setMode(Mode::advanced(2));
        QCoreApplication::processEvents();
        // The key can reach the panel only once it is the active window, which happens on a later
        // turn.
        QTRY_VERIFY(panel->isActiveWindow());
        QTest::keyClick(panel->windowHandle(), Qt::Key_Right, Qt::ControlModifier);
        // Ctrl+Right moves advanced from page 2 to page 3.
        QTRY_COMPARE(engine->mode(), Mode::advanced(3));
    }

    void vanishingScreensHideThePanelWithoutCrashing() {
        f->screens.setScreens({}, -1, -1);
        QCoreApplication::processEvents();
        // With no screens the manager has no current screen and hides the panel, and neither a
        // mode change nor pointer motion shows it again.
        QVERIFY(!manager->currentScreen());
        QVERIFY(!manager->panel()->isVisible());
        engine->setMode(Mode::basic());
        QCoreApplication::processEvents();
        movePointer({10, 10});
        QVERIFY(!manager->panel()->isVisible());

        f->screens.setScreens({FakeScreens::plain(QStringLiteral("Back"), QRect(0, 0, 1280, 800))});
        QCoreApplication::processEvents();
        QCOMPARE(manager->currentScreen()->name, QStringLiteral("Back"));
        QVERIFY(manager->panel()->isVisible());
        // A returning screen shows the panel in the basic mode set earlier, centred: (1280 - 724)
        // / 2 = 278.
        QCOMPARE(manager->panel()->geometry(), QRect(278, 0, 724, 388));
    }

    void removedScreenIsNotPreferredAgain() {
        ScreenDescription notched = FakeScreens::notchedLaptop();
        ScreenDescription external =
            FakeScreens::plain(QStringLiteral("External"), QRect(1512, 0, 1920, 1080));
        f->screens.setScreens({notched, external});
        QCoreApplication::processEvents();
        // With both screens present the notched laptop is the current screen.
        QCOMPARE(manager->currentScreen()->name, notched.name);
        f->screens.setScreens({external});
        QCoreApplication::processEvents();
        QCOMPARE(manager->currentScreen()->name, QStringLiteral("External"));
        // After the laptop goes, the external screen takes over and the closed panel centres on
        // it: 1512 + (1920 - 200) / 2 = 2372.
        QCOMPARE(manager->panel()->geometry(), QRect(1512 + 860, 0, 200, 32));
    }

    void teardownStopsWatching() {
        manager->teardown();
        // teardown stops the global input and drops the panel.
        QVERIFY(!f->globalInput.started);
        QVERIFY(!manager->panel());
        engine->setMode(Mode::basic());
        // After teardown neither a press outside nor pointer motion closes the panel or reports a
        // hover.
        clickOutside(Qt::LeftButton, {5, 900});
        movePointer({900, 10});
        QCOMPARE(engine->mode(), Mode::basic());
        QVERIFY(!manager->hoverRegionActive());
        manager->teardown(); // twice is harmless
    }
};

BRIMLARK_TEST_MAIN(TestNotchWindowManager)
#include "tst_notchwindowmanager.moc"
