/*
 * Tests keyboard focus on four kinds of window: the basic notch panel (with or without an event
 * and a playing track), onboarding's first step, the coordinator's settings window and the general
 * settings tab. Each data row builds one window, shows and activates it, then presses Tab until
 * focus comes back to the first control, recording each control's name. At each stop the test
 * grabs the focused widget and checks that it draws the accent ring, and that the control it just
 * left no longer does. `init` and `cleanup` rebuild and tear down the shared fixtures around every
 * row.
 */
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/organizer/RemindersService.h"
#include "Brimlark/pages/BasicModeView.h"
#include "Brimlark/settings/GeneralTab.h"
#include "Brimlark/settings/onboarding/OnboardingView.h"
#include "Brimlark/surface/NotchRootView.h"
#include "tests/support/CalendarFixture.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <memory>

using Mode = InteractionEngine::Mode;

// The keyboard reaches every control of the basic panel and of a settings page with Tab, in the
// order the eye reads them, and the control that holds the focus shows its ring.
class TestKeyboardFocus : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ServiceFixture> f;
    std::unique_ptr<CalendarFixture> cal;
    std::unique_ptr<InteractionEngine> engine;
    std::unique_ptr<RemindersService> reminders;
    std::unique_ptr<AppCoordinator> coordinator;
    std::unique_ptr<QWidget> window;
    // Not owned here, because the coordinator owns it. For a given row only one of `window` and
    // `settingsWindow` is used.
    QWidget* settingsWindow = nullptr;

    // Names a control the way the expected stop lists spell it. It tries the accessible name
    // first, then the button text, then the class name, and a null widget reads as "(none)".
    static QString nameOf(const QWidget* widget) {
        if (!widget)
            return QStringLiteral("(none)");
        if (!widget->accessibleName().isEmpty())
            return widget->accessibleName();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            return button->text();
        return QString::fromLatin1(widget->metaObject()->className());
    }

    // Whether the widget as drawn now shows the ring: its colour at the middle of the left edge,
    // where the ring runs on a disc, a capsule and a card alike.
    // A slider's ring goes round its row.
    static bool drawsRing(QWidget* widget) {
        if (qobject_cast<QSlider*>(widget))
            widget = widget->parentWidget();
        const QImage image = widget->grab().toImage();
        // `grab()` draws the widget offscreen in its current state. The sample is taken one pixel
        // in from the left, halfway down. It matches when every channel is within 15 of the accent
        // and alpha is over 200.
        const QColor pixel = image.pixelColor(1, image.height() / 2);
        const QColor ring = BrimlarkTheme::accent();
        return qAbs(pixel.red() - ring.red()) < 16 && qAbs(pixel.green() - ring.green()) < 16 &&
               qAbs(pixel.blue() - ring.blue()) < 16 && pixel.alpha() > 200;
    }

    void buildBasicPanel(bool busy) {
        if (busy) {
            // At 9:00 the event from 9:30 to 10:15 is still ahead, so the card offers "open". The
            // playing track makes the middle media button read "pause" instead of "play", as the
            // busy row expects.
            cal->clock.setNow(CalendarFixture::local(9, 0));
            cal->add(QStringLiteral("e1"), QStringLiteral("Design review"), CalendarFixture::local(9, 30),
                     CalendarFixture::local(10, 15));
            MediaRemoteBridge::NowPlaying track;
            track.title = QStringLiteral("Night Drive");
            track.artist = QStringLiteral("The Lanterns");
            track.isPlaying = true;
            track.source = MediaRemoteBridge::SourceApp::spotify;
            f->media.setNowPlaying(track);
        }
        // This is set before the view is built, since the view is handed `f->services()` when it
        // is constructed.
        f->setOrganizer(&cal->service, reminders.get());
        NotchRootView::Inputs inputs;
        inputs.interactionEngine = engine.get();
        auto root = std::make_unique<NotchRootView>(f->services(), inputs, f->screens);
        engine->setMode(Mode::basic());
        // A fixed size gives the grabbed images a known geometry.
        root->resize(724, 388);
        window = std::move(root);
    }

    void buildSettingsWindow() {
        coordinator = f->makeCoordinator();
        settingsWindow = coordinator->openSettings(); // the coordinator's own
    }

    void buildSettingsPage() {
        window = std::make_unique<GeneralTab>(f->appState);
        window->resize(640, 900);
    }

private slots:
    void init() {
        f = std::make_unique<ServiceFixture>();
        // Reduced motion is turned on so focus changes are drawn without a transition before each
        // grab.
        f->accessibility.setReduceMotion(true);
        cal = std::make_unique<CalendarFixture>();
        engine = std::make_unique<InteractionEngine>(f->appState, &f->clock);
        reminders = std::make_unique<RemindersService>(f->permissionsCoordinator);
    }
    // The window goes first, since the view was given raw pointers to the engine and the fixture's
    // services. The coordinator, made by `f`, goes before `f`.
    void cleanup() {
        window.reset();
        coordinator.reset();
        settingsWindow = nullptr;
        reminders.reset();
        engine.reset();
        cal.reset();
        f.reset();
    }

    void tabReachesEveryControlInOrder_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QStringList>("stops"); // from the first Tab, once round
        // Every basic panel ends with these stops. Only the calendar and media controls ahead of
        // them differ between the two basic rows.
        const QStringList row = {"mute mic",   "mute notifications", "timer",
                                 "calculator", "google search",      "mirror",
                                 "apps",       "open settings",      "open advanced mode"};
        QTest::newRow("basic panel, event and track")
            << "basic busy" << QStringList{"open", "previous track", "pause", "next track"} + row;
        QTest::newRow("basic panel, nothing on")
            << "basic empty" << QStringList{"previous track", "play", "next track"} + row;
        QTest::newRow("onboarding's first step")
            << "onboarding" << QStringList{"media first", "full dashboard", "continue"};
        // The window opens with its first control focused: the sidebar's selected page.
        QTest::newRow("settings window")
            << "settings window"
            << QStringLiteral(
                   "glow|quick actions|app batch|shortcuts|ai hooks|focus|mirror|permissions|about|"
                   "Close|launch brimlark at login|open the notch on hover|hover open delay|basic|"
                   "advanced|reduced|standard|expressive|use translucent material on cards|"
                   "cycle focus when starting a timer|general")
                   .split(QLatin1Char('|'));
        QTest::newRow("settings general")
            << "settings"
            << QStringLiteral(
                   "open the notch on hover|hover open delay|basic|advanced|reduced|standard|"
                   "expressive|use translucent material on cards|cycle focus when starting a timer|"
                   "launch brimlark at login")
                   .split(QLatin1Char('|'));
    }
    void tabReachesEveryControlInOrder() {
        QFETCH(QString, subject);
        QFETCH(QStringList, stops);
        if (subject.startsWith(QLatin1String("basic")))
            buildBasicPanel(subject.endsWith(QLatin1String("busy")));
        else if (subject == QLatin1String("settings window"))
            buildSettingsWindow();
        else if (subject == QLatin1String("onboarding"))
            window = std::make_unique<OnboardingView>(f->permissionsCoordinator, f->aiHooks, f->appState,
                                                      f->defaults, std::function<void()>());
        else
            buildSettingsPage();
        // `window` is null only for the settings window row, whose window the coordinator holds.
        QWidget* shown = window ? window.get() : settingsWindow;
        shown->show();
        shown->activateWindow();
        // Without an active window `QApplication::focusWidget()` stays null and Tab does nothing.
        QVERIFY(QTest::qWaitForWindowActive(shown));
        // The calendar card gets its buttons on the refresh after the panel shows.
        if (subject == QLatin1String("basic busy")) {
            const auto hasOpen = [this] {
                const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
                return std::any_of(buttons.cbegin(), buttons.cend(), [](const QAbstractButton* b) {
                    return b->text() == QLatin1String("open") && b->isVisible();
                });
            };
            // `QTRY_VERIFY` spins the event loop until the refresh has added a visible "open"
            // button, or until it times out.
            QTRY_VERIFY(hasOpen());
        }
        QStringList seen;
        QWidget* first = nullptr;
        QWidget* previous = nullptr;
        // The cap of 60 presses ends a chain that never comes back to its first stop. A run that
        // hits the cap then fails the comparison below.
        for (int i = 0; i < 60; ++i) {
            // The key goes to whichever widget holds the focus, or to the window if nothing does
            // yet.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shown, Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            // Focus has wrapped round, so every stop has been seen once. The first stop is
            // recorded on the first press, which is why the lists start from the first Tab.
            if (focused == first)
                break;
            if (!first)
                first = focused;
            seen << nameOf(focused);
            // The control with the focus draws the ring; the one it left no longer does.
            QVERIFY2(drawsRing(focused), qPrintable(nameOf(focused)));
            if (previous)
                QVERIFY2(!drawsRing(previous), qPrintable(nameOf(previous)));
            previous = focused;
        }
        // Printing the observed order before the comparison shows the whole sequence, not just the
        // first item that differs.
        if (seen != stops)
            qWarning() << seen;
        QCOMPARE(seen, stops);
    }
};

BRIMLARK_TEST_MAIN(TestKeyboardFocus)
#include "tst_keyboardfocus.moc"
