/*
 * Tests InteractionEngine, which moves the panel between hidden, basic and advanced(page) modes,
 * over a StateFixture's AppState and fake clock. Each test gets a fresh fixture and engine from
 * init. Hover delays run on the fake clock, so advancing it by exact amounts checks their edges.
 * The tests cover how each trigger opens or toggles, when modeChanged fires and the page is
 * stored, page wrapping, the clamped hover delay, cancelling a pending hover opening, and the hold
 * on hover opening that lasts until the pointer leaves.
 */
#include "Brimlark/core/AppState.h"
#include "Brimlark/core/InteractionEngine.h"
#include "tests/support/StateFixture.h"
#include "tests/support/TestMain.h"

#include <QSignalSpy>

#include <limits>
#include <memory>

using Mode = InteractionEngine::Mode;
using Trigger = InteractionEngine::InteractionTrigger;
using namespace std::chrono_literals;

// Registering these types lets them be QTest data columns and QFETCH targets.
Q_DECLARE_METATYPE(Trigger)
Q_DECLARE_METATYPE(std::optional<Trigger>)

namespace {
// Shorthand for table rows: "-" is no trigger.
std::optional<Trigger> trig(const char* name) {
    const QString n = QString::fromLatin1(name);
    if (n == QLatin1String("hover"))
        return Trigger::hover;
    if (n == QLatin1String("click"))
        return Trigger::click;
    if (n == QLatin1String("shortcut"))
        return Trigger::shortcut;
    if (n == QLatin1String("gesture"))
        return Trigger::gesture;
    // Any name other than the four, not just "-", gives no trigger.
    return std::nullopt;
}
} // namespace

class TestInteractionEngine : public QObject {
    Q_OBJECT
private:
    // Built in init and reset in cleanup, so no state carries from one test to the next.
    std::unique_ptr<StateFixture> f;
    std::unique_ptr<InteractionEngine> m_engine;

private slots:
    void init() {
        f = std::make_unique<StateFixture>();
        m_engine = std::make_unique<InteractionEngine>(f->appState, &f->clock);
    }
    void cleanup() {
        // The engine is reset first because it was built on the fixture's appState and clock.
        m_engine.reset();
        f.reset();
    }

    // Pages wrap as if there are six, so a stored 13 opens page 1 and a stored -1 opens page 5. A
    // click toggles basic, a gesture opens advanced, and hover opens basic whatever the default
    // and never closes it. From advanced, a click closes with the advanced default but steps down
    // to basic with the basic default.
    void openFollowsTheTriggerAndToggles_data() {
        QTest::addColumn<Mode>("start");
        QTest::addColumn<bool>("advancedDefault");
        QTest::addColumn<int>("lastPage");
        QTest::addColumn<std::optional<Trigger>>("trigger");
        QTest::addColumn<Mode>("expected");
        QTest::addColumn<std::optional<Trigger>>("expectedTrigger");

        QTest::newRow("click opens basic")
            << Mode::hidden() << false << 0 << trig("click") << Mode::basic() << trig("click");
        QTest::newRow("click closes basic")
            << Mode::basic() << false << 0 << trig("click") << Mode::hidden() << trig("-");
        QTest::newRow("shortcut opens advanced on last page")
            << Mode::hidden() << true << 3 << trig("shortcut") << Mode::advanced(3) << trig("shortcut");
        QTest::newRow("click closes advanced on last page")
            << Mode::advanced(2) << true << 2 << trig("click") << Mode::hidden() << trig("-");
        QTest::newRow("click on advanced with basic default goes basic")
            << Mode::advanced(2) << false << 2 << trig("click") << Mode::basic() << trig("click");
        QTest::newRow("gesture opens advanced")
            << Mode::hidden() << false << 4 << trig("gesture") << Mode::advanced(4) << trig("gesture");
        QTest::newRow("gesture from basic goes advanced")
            << Mode::basic() << false << 1 << trig("gesture") << Mode::advanced(1) << trig("gesture");
        QTest::newRow("hover opens basic")
            << Mode::hidden() << true << 0 << trig("hover") << Mode::basic() << trig("hover");
        QTest::newRow("hover never closes basic")
            << Mode::basic() << false << 0 << trig("hover") << Mode::basic() << trig("hover");
        QTest::newRow("stored page out of range is wrapped")
            << Mode::hidden() << true << 13 << trig("click") << Mode::advanced(1) << trig("click");
        QTest::newRow("negative stored page is wrapped")
            << Mode::hidden() << false << -1 << trig("gesture") << Mode::advanced(5) << trig("gesture");
    }
    void openFollowsTheTriggerAndToggles() {
        QFETCH(Mode, start);
        QFETCH(bool, advancedDefault);
        QFETCH(int, lastPage);
        QFETCH(std::optional<Trigger>, trigger);
        QFETCH(Mode, expected);
        QFETCH(std::optional<Trigger>, expectedTrigger);

        // Every row starts with the hold on hover opening set, so rows that end hidden can check
        // that closing lifts it.
        m_engine->setMode(start);
        f->appState.setLastAdvancedPage(lastPage);
        f->appState.setDefaultOpenMode(advancedDefault ? AppState::DefaultOpenMode::advanced
                                                       : AppState::DefaultOpenMode::basic);
        m_engine->setSuppressHoverActivationUntilExit(true);
        // Every row names a trigger; only expectedTrigger uses "-".
        m_engine->open(*trigger);
        QCOMPARE(m_engine->mode(), expected);
        QCOMPARE(m_engine->lastOpenTrigger(), expectedTrigger);
        if (expected == Mode::hidden())
            QVERIFY(!m_engine->suppressHoverActivationUntilExit());
        if (expected.isAdvanced())
            QCOMPARE(f->appState.lastAdvancedPage(), expected.page());
    }

    // Setting the current mode fires nothing. A real change passes the new mode, then the old one,
    // and an advanced page is written to brimlark.lastAdvancedPage.
    void setModePublishesOnlyRealChangesAndStoresThePage() {
        QSignalSpy spy(m_engine.get(), &InteractionEngine::modeChanged);
        m_engine->setMode(Mode::hidden());
        QCOMPARE(spy.count(), 0);
        m_engine->setMode(Mode::advanced(2));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<Mode>(), Mode::advanced(2));
        QCOMPARE(spy.at(0).at(1).value<Mode>(), Mode::hidden());
        QCOMPARE(f->defaults.integer(QStringLiteral("brimlark.lastAdvancedPage")), 2);
        QVERIFY(Mode::advanced(2) != Mode::advanced(3));
        QCOMPARE(Mode::advanced(2).toString(), QStringLiteral("advanced(page: 2)"));
        // A page out of range (a hand-edited store) is one real page wherever a mode is built,
        // and that page is what is stored back.
        QCOMPARE(Mode::advanced(9), Mode::advanced(3));
        // -1 wraps to 5, and 5 rather than -1 is stored, just as 9 equals 3 above.
        m_engine->setMode(Mode::advanced(-1));
        QCOMPARE(m_engine->mode(), Mode::advanced(5));
        QCOMPARE(f->defaults.integer(QStringLiteral("brimlark.lastAdvancedPage")), 5);
    }

    void pagingWrapsBothWays_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("to");
        QTest::newRow("last to first") << 5 << true << 0;
        QTest::newRow("first to last") << 0 << false << 5;
        QTest::newRow("middle forward") << 2 << true << 3;
        QTest::newRow("middle back") << 2 << false << 1;
    }
    void pagingWrapsBothWays() {
        QFETCH(int, from);
        QFETCH(bool, forward);
        QFETCH(int, to);
        m_engine->setMode(Mode::advanced(from));
        forward ? m_engine->nextPage(6) : m_engine->previousPage(6);
        QCOMPARE(m_engine->mode(), Mode::advanced(to));
    }

    // Paging does nothing outside advanced mode or with a page count of zero or less.
    void pagingOutsideAdvancedOrWithoutPagesIsIgnored() {
        m_engine->setMode(Mode::basic());
        m_engine->nextPage(6);
        QCOMPARE(m_engine->mode(), Mode::basic());
        m_engine->setMode(Mode::advanced(1));
        m_engine->previousPage(0);
        m_engine->nextPage(-3);
        QCOMPARE(m_engine->mode(), Mode::advanced(1));
    }

    // The default delay is 100 ms. 90 ms is too short, and leaving cancels the wait. A fresh hover
    // opens basic after 100 ms, with the hover trigger recorded.
    void hoverOpensBasicOnlyAfterTheDelay() {
        m_engine->hover(true);
        f->clock.advance(90ms);
        QCOMPARE(m_engine->mode(), Mode::hidden());
        m_engine->hover(false); // left before the delay ended
        f->clock.advance(1s);
        QCOMPARE(m_engine->mode(), Mode::hidden());

        m_engine->hover(true);
        f->clock.advance(100ms);
        QCOMPARE(m_engine->mode(), Mode::basic());
        QCOMPARE(m_engine->lastOpenTrigger(), trig("hover"));
        QVERIFY(!m_engine->hasPendingHoverActivation());
    }

    // The stored delay is in seconds and is applied in milliseconds. 0.3 gives 300 and 2.0 is
    // capped at 500, while zero, negative, NaN and either infinity fall back to 100.
    void hoverDelayIsClamped_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("expectedMs");
        QTest::newRow("default") << 0.1 << 100;
        QTest::newRow("too long") << 2.0 << 500;
        QTest::newRow("zero") << 0.0 << 100;
        QTest::newRow("negative") << -4.0 << 100;
        QTest::newRow("in range") << 0.3 << 300;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 100;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 100;
        QTest::newRow("minus infinite") << -std::numeric_limits<double>::infinity() << 100;
    }
    void hoverDelayIsClamped() {
        QFETCH(double, stored);
        QFETCH(int, expectedMs);
        f->appState.setHoverPeekDelay(stored);
        m_engine->hover(true);
        // One millisecond short of the expected delay the panel is still hidden, and the next
        // millisecond opens it, which pins the delay exactly.
        f->clock.advance(std::chrono::milliseconds(expectedMs - 1));
        QCOMPARE(m_engine->mode(), Mode::hidden());
        f->clock.advance(1ms);
        QCOMPARE(m_engine->mode(), Mode::basic());
    }

    void anyModeChangeCancelsAPendingHoverOpening() {
        m_engine->hover(true);
        // The change to advanced cancels the pending opening and close returns to hidden, so the
        // second that passes opens nothing.
        m_engine->setMode(Mode::advanced(0));
        m_engine->close();
        QVERIFY(!m_engine->hasPendingHoverActivation());
        f->clock.advance(1s);
        QCOMPARE(m_engine->mode(), Mode::hidden());

        // Setting the current mode is no change: the pending opening survives.
        m_engine->hover(true);
        m_engine->setMode(Mode::hidden());
        QVERIFY(m_engine->hasPendingHoverActivation());
        f->clock.advance(100ms);
        QCOMPARE(m_engine->mode(), Mode::basic());
    }

    void suppressionHoldsUntilThePointerLeaves() {
        m_engine->open(Trigger::click);
        m_engine->close();
        // After a click opening and a close, the hold keeps a whole second of hovering from
        // opening anything. The pointer leaving lifts the hold, so the next hover opens after 100
        // ms.
        m_engine->setSuppressHoverActivationUntilExit(true);
        m_engine->hover(true);
        f->clock.advance(1s);
        QCOMPARE(m_engine->mode(), Mode::hidden());

        m_engine->hover(false);
        QVERIFY(!m_engine->suppressHoverActivationUntilExit());
        m_engine->hover(true);
        f->clock.advance(100ms);
        QCOMPARE(m_engine->mode(), Mode::basic());
    }

    // The hold a close puts on the hover opening goes only when the pointer has left: no watcher
    // still has it inside, and it is no longer on the closed notch.
    void theHoldLastsUntilThePointerHasLeft_data() {
        QTest::addColumn<bool>("desktopStillInside");
        QTest::addColumn<bool>("pointerOnNotch");
        QTest::addColumn<bool>("held");
        QTest::newRow("the panel's window lost it, the desktop has it") << true << false << true;
        QTest::newRow("both lost it, it rests on the closed panel") << false << true << true;
        QTest::newRow("both lost it, it is elsewhere") << false << false << false;
    }
    // Two watchers report the pointer. The hold lifts only when both have lost it and the
    // pointer-stays check answers false, which is decided at the panel's final leave. Re-entering
    // the panel for a second then shows whether hover opening was still held.
    void theHoldLastsUntilThePointerHasLeft() {
        QFETCH(bool, desktopStillInside);
        QFETCH(bool, pointerOnNotch);
        QFETCH(bool, held);
        using Watcher = InteractionEngine::HoverWatcher;
        m_engine->setPointerStaysCheck([&pointerOnNotch] { return pointerOnNotch; });
        m_engine->setSuppressHoverActivationUntilExit(true);
        m_engine->hover(true, Watcher::panel);
        m_engine->hover(true, Watcher::desktop);
        if (!desktopStillInside)
            m_engine->hover(false, Watcher::desktop);
        m_engine->hover(false, Watcher::panel);
        QCOMPARE(m_engine->suppressHoverActivationUntilExit(), held);
        m_engine->hover(true, Watcher::panel);
        f->clock.advance(1s);
        QCOMPARE(m_engine->mode(), held ? Mode::hidden() : Mode::basic());
    }

    // An open panel stays open when the pointer leaves, whether it is basic from a click or
    // advanced.
    void leavingNeverClosesAnOpenPanel() {
        m_engine->open(Trigger::click);
        m_engine->hover(false);
        QCOMPARE(m_engine->mode(), Mode::basic());
        m_engine->setMode(Mode::advanced(3));
        m_engine->hover(true);
        m_engine->hover(false);
        f->clock.advance(1s);
        QCOMPARE(m_engine->mode(), Mode::advanced(3));
    }

    // A hold raised while a hover-opened basic panel is up is undone by the leave, and the panel
    // stays basic.
    void hoverOpenedBasicClearsSuppressionOnExit() {
        m_engine->hover(true);
        f->clock.advance(100ms);
        m_engine->setSuppressHoverActivationUntilExit(true);
        m_engine->hover(false);
        QVERIFY(!m_engine->suppressHoverActivationUntilExit());
        QCOMPARE(m_engine->mode(), Mode::basic());
    }
};

BRIMLARK_TEST_MAIN(TestInteractionEngine)
#include "tst_interactionengine.moc"
