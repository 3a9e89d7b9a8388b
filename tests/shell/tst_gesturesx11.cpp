#include "Brimlark/shell/AppCoordinator.h"
#include "Brimlark/shell/NotchWindowManager.h"
#include "platform/linux/desktop/QtScreens.h"
#include "platform/linux/x11/GlobalInputFactory.h"
#include "tests/support/RequiredServers.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/X11Desktop.h"

#include <QScreen>
#include <QWindow>

#include <memory>

using Mode = InteractionEngine::Mode;

// On a real X server: mouse-wheel notches sent as another user's input, with the pointer over the
// notch, step the panel up to basic and advanced and back down to closed, one notch a step.
class TestGesturesX11 : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<X11Desktop> m_x;

    bool moveTo(const QPoint& position) {
        m_x->movePointer(position);
        return QTest::qWaitFor([&] { return QCursor::pos() == position; }, X11Desktop::timeoutMs);
    }
    // One notch of the wheel: a click of button 4 (up) or 5 (down).
    void wheel(bool up) { m_x->clickButton(up ? 4 : 5); }

private slots:
    void initTestCase() {
        BRIMLARK_REQUIRE_SERVER(X11Desktop::available(), X11Desktop::server);
        m_x = std::make_unique<X11Desktop>();
        QVERIFY(m_x->connected());
    }
    void cleanupTestCase() { m_x.reset(); }

    void wheelOverTheNotchStepsThePanel() {
        ServiceFixture f;
        QtScreens screens;
        std::unique_ptr<GlobalInput> input = createGlobalInput();
        AppCoordinator::Platform platform = f.platform();
        platform.screens = &screens;
        platform.globalInput = input.get();
        platform.clock = Clock::system(); // the gesture's cooldown and idle gap run in real time
        AppCoordinator coordinator(f.services(), platform);
        coordinator.start();
        NotchPanel* panel = coordinator.notchWindowManager()->panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel, X11Desktop::timeoutMs));

        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QVERIFY(moveTo(QPoint(screen.center().x(), screen.top() + 10)));
        InteractionEngine& engine = coordinator.interactionEngine();
        // Hovering would open basic too; only the wheel may move the panel here.
        f.appState.setHoverToPeekEnabled(false);

        wheel(true);
        QTRY_COMPARE(engine.mode(), Mode::basic());
        QTest::qWait(400);
        wheel(true);
        QTRY_COMPARE(engine.mode(), Mode::advanced(f.appState.lastAdvancedPage()));
        QTest::qWait(400);
        wheel(false);
        QTRY_COMPARE(engine.mode(), Mode::basic());
        QTest::qWait(400);
        wheel(false);
        QTRY_COMPARE(engine.mode(), Mode::hidden());
        QVERIFY(engine.suppressHoverActivationUntilExit());
        coordinator.stop();
    }

    // A wheel turned down over the notch of a panel the hover opened closes it for good: the
    // pointer stirring where it rests, between the closed panel's window and the notch's hover
    // region, is no leaving. A timer or a playing track grows the closed panel into a status pill
    // that reaches below that region; without one the closed panel is smaller than the region.
    void wheelDownClosesUntilThePointerLeaves_data() {
        QTest::addColumn<bool>("timer");
        QTest::addColumn<bool>("media");
        QTest::addColumn<int>("notches");
        for (const bool timer : {false, true}) {
            for (const bool media : {false, true}) {
                for (const int notches : {1, 5}) {
                    const QString name = QStringLiteral("%1 timer, %2 media, %3")
                                             .arg(timer ? "a" : "no", media ? "playing" : "no",
                                                  notches == 1 ? "one notch" : "a burst");
                    QTest::newRow(qPrintable(name)) << timer << media << notches;
                }
            }
        }
    }
    void wheelDownClosesUntilThePointerLeaves() {
        QFETCH(bool, timer);
        QFETCH(bool, media);
        QFETCH(int, notches);
        ServiceFixture f;
        if (timer)
            f.timer.start(15 * 60);
        if (media) {
            MediaRemoteBridge::NowPlaying playing;
            playing.title = QStringLiteral("Midnight City");
            playing.artist = QStringLiteral("M83");
            playing.isPlaying = true;
            f.bridge.playing = playing;
            f.media.refresh();
        }
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QPoint away(screen.center().x(), screen.center().y() + 200);
        QVERIFY(moveTo(away));
        QtScreens screens;
        std::unique_ptr<GlobalInput> input = createGlobalInput();
        AppCoordinator::Platform platform = f.platform();
        platform.screens = &screens;
        platform.globalInput = input.get();
        platform.clock = Clock::system();
        AppCoordinator coordinator(f.services(), platform);
        coordinator.start();
        NotchPanel* panel = coordinator.notchWindowManager()->panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel, X11Desktop::timeoutMs));
        const bool pill = timer || media;
        const int closedHeight = pill ? 102 : 32;
        QTRY_COMPARE_WITH_TIMEOUT(panel->height(), closedHeight, X11Desktop::timeoutMs);

        const QPoint notch(screen.center().x(), screen.top() + 12);
        // Below the notch's hover region (12 points under the 32-point notch): on the pill where
        // there is one, else just under the closed panel's window.
        const QPoint stir(notch.x() + 3, screen.top() + (pill ? 70 : 40));
        InteractionEngine& engine = coordinator.interactionEngine();
        QVERIFY(moveTo(notch));
        QTRY_COMPARE(engine.mode(), Mode::basic());
        QTRY_VERIFY(m_x->placed(panel));

        for (int i = 0; i < notches; ++i) {
            wheel(false);
            QTest::qWait(10);
        }
        QTRY_COMPARE(engine.mode(), Mode::hidden());
        QTRY_COMPARE_WITH_TIMEOUT(panel->height(), closedHeight, X11Desktop::timeoutMs);
        QTRY_VERIFY(m_x->placed(panel));
        QTest::qWait(300);
        QCOMPARE(engine.mode(), Mode::hidden());

        QVERIFY(moveTo(stir));
        QTest::qWait(300);
        QVERIFY(moveTo(notch));
        QTest::qWait(500);
        QCOMPARE(engine.mode(), Mode::hidden());
        QVERIFY(engine.suppressHoverActivationUntilExit());

        // Leaving and coming back opens it again.
        QVERIFY(moveTo(away));
        QTRY_VERIFY(!engine.suppressHoverActivationUntilExit());
        QVERIFY(moveTo(notch));
        QTRY_COMPARE(engine.mode(), Mode::basic());
        coordinator.stop();
    }
};

BRIMLARK_TEST_MAIN(TestGesturesX11)
#include "tst_gesturesx11.moc"
