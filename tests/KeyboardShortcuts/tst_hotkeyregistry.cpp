/*
 * Tests CarbonKeyboardShortcuts, the registry that turns the stored combinations of named
 * shortcuts into grabs on a FakeHotKeys backend and runs the actions attached to the names. init
 * runs before each test: it removes the defaults file and builds a fresh store, fake hot keys and
 * registry, then installs them with the fake layout, so the grab ids each test expects start anew.
 * Presses and releases go through the fake, and settle then runs the queued actions. The checks
 * compare the fake's record of register and unregister calls, the registry's own state and the
 * number of times actions ran.
 */
#include "KeyboardShortcuts/CarbonKeyboardShortcuts.h"
#include "KeyboardShortcuts/EventStream.h"
#include "KeyboardShortcuts/KeyboardShortcuts.h"
#include "KeyboardShortcuts/NameRegistry.h"
#include "platform/KeyCodes.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/FakeKeyboardLayout.h"
#include "tests/support/TestMain.h"

#include <QKeyEvent>
#include <QMenu>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace KeyboardShortcuts;
using Kind = FakeHotKeys::Call::Kind;

namespace {

// Three combinations used throughout; their carbon key code and carbon modifiers are what the fake
// records and matches presses against.
const Shortcut optionCommandN(Key::n, Modifier::option | Modifier::command);
const Shortcut shiftCommandN(Key::n, Modifier::shift | Modifier::command);
const Shortcut commandRight(Key::rightArrow, Modifier::command);

// Counts the key presses that reach a widget.
class KeyCounter : public QObject {
public:
    int presses = 0;
    // Returns false, so each counted press still reaches the watched widget.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

} // namespace

// Members are destroyed in reverse order of declaration, so the registry goes before the fake hot
// keys and the store it was given.
class TestHotKeyRegistry : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_store;
    FakeKeyboardLayout m_layout;
    std::unique_ptr<FakeHotKeys> m_hotKeys;
    std::unique_ptr<CarbonKeyboardShortcuts> m_registry;

    // Runs the actions the keys queued.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

    bool press(const Shortcut& shortcut) {
        // The fake returns whether a grab for the combination existed and fired. settle runs right
        // after, so any action the key queued has run before the caller checks.
        const bool fired = m_hotKeys->press(shortcut.carbonKeyCode(), shortcut.carbonModifiers());
        settle();
        return fired;
    }
    bool release(const Shortcut& shortcut) {
        const bool fired = m_hotKeys->release(shortcut.carbonKeyCode(), shortcut.carbonModifiers());
        settle();
        return fired;
    }
    // Counts the calls of that kind the fake recorded since init.
    int count(Kind kind) const { return int(m_hotKeys->callsOf(kind).size()); }
    QList<quint32> ids(Kind kind) const {
        QList<quint32> result;
        for (const FakeHotKeys::Call& call : m_hotKeys->callsOf(kind))
            result << call.id;
        return result;
    }

private slots:
    void init() {
        // The registry goes first, so it never outlives the store and fake it points to while they
        // are replaced.
        m_registry.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("defaults.json")));
        m_store = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        m_hotKeys = std::make_unique<FakeHotKeys>();
        m_registry = std::make_unique<CarbonKeyboardShortcuts>(m_hotKeys.get());
        // Names registered by earlier tests are forgotten, so each test's names start without
        // actions or stored combinations.
        NameRegistry::shared().reset();
        install(m_store.get(), &m_layout, m_registry.get());
    }

    void twoNamesWithOneCombinationShareOneGrab() {
        const Name first(QStringLiteral("first")), second(QStringLiteral("second"));
        first.setShortcut(optionCommandN);
        second.setShortcut(optionCommandN);
        int firstRuns = 0, secondRuns = 0;
        m_registry->onKeyDown(first, [&] { ++firstRuns; });
        m_registry->onKeyDown(second, [&] { ++secondRuns; });
        // Two names on one combination share a single register call.
        QCOMPARE(count(Kind::registered), 1);

        QVERIFY(press(optionCommandN));
        QCOMPARE(firstRuns, 1);
        QCOMPARE(secondRuns, 1);

        // Clearing one name leaves the grab the other needs.
        first.setShortcut(std::nullopt);
        // The other name still needs the combination, so no unregister call is made.
        QCOMPARE(count(Kind::unregistered), 0);
        QVERIFY(m_registry->isEnabled(second));
        QVERIFY(!m_registry->isEnabled(first));
        QVERIFY(press(optionCommandN));
        QCOMPARE(firstRuns, 1);
        QCOMPARE(secondRuns, 2);
    }

    void aKeyRunsOnlyTheActionsOfItsDirection_data() {
        QTest::addColumn<bool>("down");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("key-down actions only") << true << false << QStringList{QStringLiteral("down")};
        QTest::newRow("key-up actions only") << false << true << QStringList{QStringLiteral("up")};
        QTest::newRow("both") << true << true << QStringList{QStringLiteral("down"), QStringLiteral("up")};
    }
    // Registers a key-down action, a key-up action or both, presses and releases once, and expects
    // exactly the actions of the matching direction, down before up.
    void aKeyRunsOnlyTheActionsOfItsDirection() {
        QFETCH(bool, down);
        QFETCH(bool, up);
        QFETCH(QStringList, runs);
        const Name name(QStringLiteral("name"));
        name.setShortcut(commandRight);
        QStringList ran;
        if (down)
            m_registry->onKeyDown(name, [&] { ran << QStringLiteral("down"); });
        if (up)
            m_registry->onKeyUp(name, [&] { ran << QStringLiteral("up"); });
        QVERIFY(press(commandRight));
        QVERIFY(release(commandRight));
        QCOMPARE(ran, runs);
    }

    void aRefusedGrabIsReportedAndRetried_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("retry");
        QTest::newRow("held by another program, stored again") << -10 << QStringLiteral("store");
        QTest::newRow("held by another program, enabled") << -10 << QStringLiteral("enable");
        QTest::newRow("held by another program, another action") << -10 << QStringLiteral("action");
        QTest::newRow("no X form, stored again") << -1 << QStringLiteral("store");
    }
    // failWith makes the fake refuse the combination with the row's status. Both setShortcut and
    // onKeyDown try to grab, so two failures are reported and ids 1 and 2 are used up. Each of the
    // three retry routes must then succeed with id 3.
    void aRefusedGrabIsReportedAndRetried() {
        QFETCH(int, status);
        QFETCH(QString, retry);
        QList<QPair<Shortcut, int>> failures;
        connect(m_registry.get(), &CarbonKeyboardShortcuts::registrationFailed, this,
                [&](const Shortcut& shortcut, int failure) {
                    failures.append({shortcut, failure});
                });
        const Name name(QStringLiteral("toggleAdvanced"));
        m_hotKeys->failWith(shiftCommandN.carbonKeyCode(), shiftCommandN.carbonModifiers(), status);
        name.setShortcut(shiftCommandN);
        int runs = 0;
        m_registry->onKeyDown(name, [&] { ++runs; });

        QVERIFY(!m_registry->isEnabled(name));
        QVERIFY(!m_registry->isRegistered(shiftCommandN));
        QCOMPARE(failures.size(), 2); // the store and the action each tried
        QVERIFY(failures.at(0).first == shiftCommandN);
        QCOMPARE(failures.at(0).second, status);
        QCOMPARE(m_registry->lastHotKeyId(), 2u); // failed attempts use up their ids

        m_hotKeys->failWith(shiftCommandN.carbonKeyCode(), shiftCommandN.carbonModifiers(), HotKeys::noError);
        if (retry == QLatin1String("store"))
            name.setShortcut(shiftCommandN);
        else if (retry == QLatin1String("enable"))
            m_registry->enable({name});
        else
            m_registry->onKeyDown(name, [] {});
        QVERIFY(m_registry->isEnabled(name));
        // The fake records the two refused attempts as register calls too, so the successful retry
        // is the third, with id 3.
        QCOMPARE(ids(Kind::registered), (QList<quint32>{1, 2, 3}));
        QVERIFY(press(shiftCommandN));
        QCOMPARE(runs, 1);
    }

    // A desktop that answers later (the portal) may still refuse: the record goes as after a
    // refused grab, the failure is kept for the settings, and storing the combination asks again.
    void aLaterRefusalIsReportedAndAskedAgain_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("declined in the desktop's dialog") << HotKeys::refusedByDesktop;
        QTest::newRow("the session failed") << HotKeys::unavailable;
    }
    // refuse simulates a refusal arriving after the grab seemed to hold. The registry forgets the
    // grab and keeps the failure, and storing the combination again registers afresh with id 2.
    void aLaterRefusalIsReportedAndAskedAgain() {
        QFETCH(int, status);
        QSignalSpy failed(m_registry.get(), &CarbonKeyboardShortcuts::registrationFailed);
        const Name name(QStringLiteral("toggleAdvanced"));
        name.setShortcut(shiftCommandN);
        int runs = 0;
        m_registry->onKeyDown(name, [&] { ++runs; });
        QVERIFY(m_registry->isEnabled(name));
        QCOMPARE(m_registry->failure(shiftCommandN), 0);

        QVERIFY(m_hotKeys->refuse(shiftCommandN.carbonKeyCode(), shiftCommandN.carbonModifiers(), status));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(1).toInt(), status);
        QVERIFY(!m_registry->isEnabled(name));
        QVERIFY(!m_registry->isRegistered(shiftCommandN));
        QVERIFY(m_registry->hotKeyIds().isEmpty());
        QCOMPARE(m_registry->failure(shiftCommandN), status);
        // A refusal of an id the registry no longer holds changes nothing.
        emit m_hotKeys->refused(1, status);
        QCOMPARE(failed.size(), 1);

        name.setShortcut(shiftCommandN);
        QVERIFY(m_registry->isEnabled(name));
        QCOMPARE(m_registry->failure(shiftCommandN), 0);
        QCOMPARE(ids(Kind::registered), (QList<quint32>{1, 2}));
        QVERIFY(press(shiftCommandN));
        QCOMPARE(runs, 1);
    }

    // GNOME tiles with Super+Left and Super+Right: a grab "holds" under XWayland, the portal
    // accepts it, and no press ever comes. The registry refuses such a combination itself.
    void aCombinationTheDesktopKeepsIsNeverAskedFor_data() {
        QTest::addColumn<bool>("reserved");
        QTest::newRow("kept by the desktop") << true;
        QTest::newRow("free") << false;
    }
    // setReservedCombinations replaces the fake's list. In the "kept by the desktop" row the later
    // list adds a second combination, and the checks expect commandRight to be among those refused
    // without any register call. The combination in both lists is expected among the reserved
    // shortcuts in either row.
    void aCombinationTheDesktopKeepsIsNeverAskedFor() {
        QFETCH(bool, reserved);
        m_hotKeys->setReservedCombinations({{123, KeyCodes::carbonCommand}});
        if (reserved)
            m_hotKeys->setReservedCombinations(
                {{124, KeyCodes::carbonCommand}, {123, KeyCodes::carbonCommand}});
        QSignalSpy failed(m_registry.get(), &CarbonKeyboardShortcuts::registrationFailed);
        const Name name(QStringLiteral("nextPage"));
        name.setShortcut(commandRight);
        m_registry->onKeyDown(name, [] {});

        QCOMPARE(m_registry->isEnabled(name), !reserved);
        QCOMPARE(count(Kind::registered), reserved ? 0 : 1);
        QCOMPARE(m_registry->probe(commandRight), reserved ? HotKeys::keptByDesktop : HotKeys::noError);
        QCOMPARE(m_registry->failure(commandRight), reserved ? HotKeys::keptByDesktop : 0);
        // The store and the action each probe, so a reserved combination reports two failures and
        // a free one none.
        QCOMPARE(failed.size(), reserved ? 2 : 0); // the store and the action each tried
        QCOMPARE(m_registry->systemReservedShortcuts().contains(commandRight), reserved);
        QVERIFY(m_registry->systemReservedShortcuts().contains(Shortcut(Key::leftArrow, Modifier::command)));
    }

    // The desktop lists each grab under a name: the first with actions that has its combination
    // stored, labelled with every name that shares it.
    void eachGrabIsDescribedByItsNames() {
        m_registry->setLabeller(
            [](const Name& name) { return QStringLiteral("label of ") + name.rawValue(); });
        const Name first(QStringLiteral("toggleBasic"));
        const Name second(QStringLiteral("playPause"));
        const Name other(QStringLiteral("timer15"));
        const Name silent(QStringLiteral("timer30"));
        first.setShortcut(optionCommandN);
        second.setShortcut(optionCommandN);
        other.setShortcut(shiftCommandN);
        silent.setShortcut(commandRight); // stored, registered, but without actions
        m_registry->onKeyDown(first, [] {});
        m_registry->onKeyUp(second, [] {});
        m_registry->onKeyDown(other, [] {});

        // Finds the id of the register call the fake recorded for a combination; 0 when there was
        // none.
        const auto idOf = [&](const Shortcut& shortcut) {
            for (const FakeHotKeys::Call& call : m_hotKeys->callsOf(Kind::registered)) {
                if (call.carbonKeyCode == shortcut.carbonKeyCode() &&
                    call.carbonModifiers == shortcut.carbonModifiers())
                    return call.id;
            }
            return 0u;
        };
        const HotKeys::Description shared = m_hotKeys->description(idOf(optionCommandN));
        QCOMPARE(shared.key, QStringLiteral("toggleBasic"));
        QCOMPARE(shared.label, QStringLiteral("label of toggleBasic, label of playPause"));
        QCOMPARE(m_hotKeys->description(idOf(shiftCommandN)).key, QStringLiteral("timer15"));
        // Nothing to name it by: its number.
        const quint32 unnamed = idOf(commandRight);
        QVERIFY(unnamed != 0);
        QCOMPARE(m_hotKeys->description(unnamed).key, QString::number(unnamed));
        QCOMPARE(m_hotKeys->description(99).label, QStringLiteral("99"));
    }

    // What the desktop assigned is read by name, through the name's stored combination.
    void theDesktopsAssignmentIsReadByName() {
        QSignalSpy changed(m_registry.get(), &CarbonKeyboardShortcuts::assignmentsChanged);
        const Name name(QStringLiteral("toggleBasic"));
        name.setShortcut(optionCommandN);
        m_registry->onKeyDown(name, [] {});
        // Until the fake says the desktop assigns combinations, the registry reports neither that
        // nor any assigned trigger.
        QVERIFY(!m_registry->desktopAssignsCombinations());
        QCOMPARE(m_registry->assignedTrigger(name), QString());

        m_hotKeys->setDesktopAssigns(true);
        m_hotKeys->assign(optionCommandN.carbonKeyCode(), optionCommandN.carbonModifiers(),
                          QStringLiteral("Super+Ctrl+B"));
        m_hotKeys->setProblem(QStringLiteral("no application ID"));
        // The three calls on the fake produce two assignmentsChanged emissions between them.
        QCOMPARE(changed.size(), 2);
        QVERIFY(m_registry->desktopAssignsCombinations());
        QCOMPARE(m_registry->assignedTrigger(name), QStringLiteral("Super+Ctrl+B"));
        QCOMPARE(m_registry->problem(), QStringLiteral("no application ID"));
        // Another combination stored for the name has no assignment yet.
        name.setShortcut(shiftCommandN);
        QCOMPARE(m_registry->assignedTrigger(name), QString());
        QCOMPARE(m_registry->assignedTrigger(Name(QStringLiteral("unknown"))), QString());
    }

    void aPausedKeyRunsNothing() {
        const Name name(QStringLiteral("name"));
        name.setShortcut(optionCommandN);
        int runs = 0;
        m_registry->onKeyDown(name, [&] { ++runs; });
        // While paused the grab stays (press still returns true) but no action runs.
        m_registry->setPaused(true);
        QVERIFY(press(optionCommandN));
        QCOMPARE(runs, 0);
        m_registry->setPaused(false);
        QVERIFY(press(optionCommandN));
        QCOMPARE(runs, 1);
    }

    void theSwitchReleasesAndGrabsAgainWithTheSameIds_data() {
        QTest::addColumn<QList<bool>>("settings");
        QTest::addColumn<int>("released");
        QTest::addColumn<int>("grabbed"); // registrations after the first two
        QTest::addColumn<bool>("fires");
        QTest::newRow("on again: no change") << QList<bool>{true} << 0 << 0 << true;
        QTest::newRow("off") << QList<bool>{false} << 2 << 0 << false;
        QTest::newRow("off twice") << QList<bool>{false, false} << 2 << 0 << false;
        QTest::newRow("off, then on") << QList<bool>{false, true} << 2 << 2 << true;
    }
    // Two names give grabs 1 and 2. Turning the switch off releases both, a second off releases
    // nothing more, and on again registers both with their old ids. The row that only turns it on
    // changes nothing.
    void theSwitchReleasesAndGrabsAgainWithTheSameIds() {
        QFETCH(QList<bool>, settings);
        QFETCH(int, released);
        QFETCH(int, grabbed);
        QFETCH(bool, fires);
        const Name basic(QStringLiteral("basic")), page(QStringLiteral("page"));
        basic.setShortcut(optionCommandN);
        page.setShortcut(commandRight);
        int runs = 0;
        m_registry->onKeyDown(basic, [&] { ++runs; });
        m_registry->onKeyDown(page, [&] { ++runs; });
        for (bool enabled : settings)
            m_registry->setEnabled(enabled);
        QCOMPARE(count(Kind::unregistered), released);
        QCOMPARE(count(Kind::registered), 2 + grabbed);
        if (grabbed)
            QCOMPARE(ids(Kind::registered), (QList<quint32>{1, 2, 1, 2}));
        QCOMPARE(m_registry->isEnabled(basic), fires);
        QCOMPARE(press(optionCommandN), fires);
        QCOMPARE(runs, fires ? 1 : 0);
    }

    void aRecorderLetsGoOfTheGrabsUntilItStops_data() {
        QTest::addColumn<QList<int>>("steps"); // +n: recorder n starts, -n: it stops
        QTest::addColumn<int>("grabbed");      // registrations after the first two
        QTest::addColumn<bool>("fires");
        QTest::newRow("recording") << QList<int>{1} << 0 << false;
        QTest::newRow("stopped") << QList<int>{1, -1} << 3 << true;
        QTest::newRow("one of two stopped") << QList<int>{1, 2, -1} << 0 << false;
    }
    // Recorders are told apart by address. While any recorder is active every grab is released,
    // yet isEnabled still reports the name. The grabs return only when the last recorder stops,
    // together with "later", stored during recording, as id 3.
    void aRecorderLetsGoOfTheGrabsUntilItStops() {
        QFETCH(QList<int>, steps);
        QFETCH(int, grabbed);
        QFETCH(bool, fires);
        const Name basic(QStringLiteral("basic")), page(QStringLiteral("page")),
            later(QStringLiteral("later"));
        basic.setShortcut(optionCommandN);
        page.setShortcut(commandRight);
        int runs = 0;
        m_registry->onKeyDown(basic, [&] { ++runs; });
        // Each recorder is the address of one element, indexed by the step's absolute value.
        const int recorders[] = {0, 1, 2};
        for (int step : steps) {
            m_registry->setRecorderActive(&recorders[std::abs(step)], step > 0);
            // later gets its combination only on the first start, so a second recorder starting
            // adds nothing.
            if (step > 0 && !later.shortcut())
                later.setShortcut(shiftCommandN); // stored while a recorder records
        }
        // basic's and page's grabs are released once in every row, however many recorders start.
        QCOMPARE(count(Kind::unregistered), 2);
        QCOMPARE(count(Kind::registered), 2 + grabbed);
        if (grabbed)
            QCOMPARE(ids(Kind::registered), (QList<quint32>{1, 2, 1, 2, 3}));
        QVERIFY(m_registry->isEnabled(basic)); // what the shortcuts page shows does not change
        QCOMPARE(press(optionCommandN), fires);
        QCOMPARE(runs, fires ? 1 : 0);
    }

    // Each of the four ways to stop needing a combination runs with the name alone on it and with
    // another name sharing it; only the alone rows expect a release.
    void aCombinationIsReleasedOnlyWhenNoNameNeedsIt_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("released");
        for (const char* step : {"clear", "change", "remove handler", "disable"}) {
            QTest::addRow("%s, alone", step) << QString::fromLatin1(step) << false << true;
            QTest::addRow("%s, shared", step) << QString::fromLatin1(step) << true << false;
        }
    }
    void aCombinationIsReleasedOnlyWhenNoNameNeedsIt() {
        QFETCH(QString, step);
        QFETCH(bool, shared);
        QFETCH(bool, released);
        const Name name(QStringLiteral("name")), other(QStringLiteral("other"));
        name.setShortcut(optionCommandN);
        m_registry->onKeyDown(name, [] {});
        int otherRuns = 0;
        if (shared) {
            other.setShortcut(optionCommandN);
            m_registry->onKeyDown(other, [&] { ++otherRuns; });
        }
        if (step == QLatin1String("clear"))
            name.setShortcut(std::nullopt);
        else if (step == QLatin1String("change"))
            name.setShortcut(commandRight);
        else if (step == QLatin1String("remove handler"))
            m_registry->removeHandler(name);
        else
            m_registry->disable({name});
        // When shared, the other name still needs the grab, so no unregister happens and its
        // action still runs on a press.
        QCOMPARE(count(Kind::unregistered), released ? 1 : 0);
        QCOMPARE(m_registry->isRegistered(optionCommandN), !released);
        if (shared) {
            QVERIFY(press(optionCommandN));
            QCOMPARE(otherRuns, 1);
        }
    }

    // Opening the menu releases grab 1, so the fake delivers nothing. The registry then matches
    // key events sent to the menu's window itself and consumes the matching one. Hiding the menu
    // registers the grab again with the same id.
    void withAMenuOpenTheProgramMatchesTheKeys() {
        const Name name(QStringLiteral("name"));
        name.setShortcut(optionCommandN);
        int runs = 0;
        m_registry->onKeyDown(name, [&] { ++runs; });
        QMenu menu;
        menu.addAction(QStringLiteral("item"));
        KeyCounter reached;
        menu.installEventFilter(&reached);
        menu.popup(QPoint(10, 10));
        QTRY_VERIFY(m_registry->isMenuOpen());
        QCOMPARE(ids(Kind::unregistered), QList<quint32>{1});
        QVERIFY(!press(optionCommandN)); // the desktop delivers nothing now

        QWindow* window = menu.windowHandle();
        QVERIFY(window);
        // N is X keycode 57, Right 114.
        QKeyEvent matching(QEvent::KeyPress, Qt::Key_N, Qt::AltModifier | Qt::MetaModifier, 57, 0, 0);
        QKeyEvent other(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, 114, 0, 0);
        QCoreApplication::sendEvent(window, &matching);
        QCoreApplication::sendEvent(window, &other);
        settle();
        QCOMPARE(runs, 1);
        // The matching press was taken before the menu saw it, so the menu's filter counted only
        // the other one.
        QCOMPARE(reached.presses, 1); // only the other key reached the menu

        menu.hide();
        QVERIFY(!m_registry->isMenuOpen());
        QCOMPARE(ids(Kind::registered), (QList<quint32>{1, 1}));
        QVERIFY(press(optionCommandN));
        QCOMPARE(runs, 2);
    }

    // Every way a name's combination changes (the setter, reset, reset of all, the store written
    // behind the module's back, an action re-registered, an action storing another name's
    // combination while its key is dispatched), each followed by a press, against a plain model:
    // the press runs the actions of exactly the names the model has on it, in their order.
    void aPressFollowsEveryChangeOfTheStoredCombinations_data() {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("seed 1") << 1u;
        QTest::newRow("seed 63") << 63u;
    }
    // Runs 300 random steps on eight names. Names 0 and 1 default to the first two combinations
    // and the rest to none. After every step the stored combinations must equal the model, and a
    // random press must run exactly the names the model puts on it, in the order their actions
    // were added.
    void aPressFollowsEveryChangeOfTheStoredCombinations() {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        const QList<Shortcut> combinations{optionCommandN, shiftCommandN, commandRight,
                                           Shortcut(Key::a, Modifier::control)};
        constexpr int count = 8;
        const auto defaultOf = [](int n) { return n < 2 ? std::optional<int>(n) : std::nullopt; };
        std::vector<Name> names;
        std::vector<std::optional<int>> model;
        QList<int> order, fired;
        // The last name's action, while armed, stores a combination for the one before it.
        std::optional<int> armed;
        const auto actionOf = [&](int n) {
            return [&, n] {
                fired.append(n);
                if (n == count - 1 && armed)
                    names[count - 2].setShortcut(combinations[*armed]);
            };
        };
        for (int n = 0; n < count; ++n) {
            const std::optional<int> fallback = defaultOf(n);
            names.emplace_back(QStringLiteral("name%1").arg(n),
                               fallback ? std::optional<Shortcut>(combinations[*fallback]) : std::nullopt);
            model.push_back(fallback);
            m_registry->onKeyDown(names[n], actionOf(n));
            order.append(n);
        }
        for (int step = 0; step < 300; ++step) {
            const int n = random.bounded(count);
            const int c = random.bounded(int(combinations.size()));
            switch (random.bounded(7)) {
            case 0:
                names[n].setShortcut(combinations[c]);
                model[n] = c;
                break;
            case 1:
                names[n].setShortcut(std::nullopt);
                model[n] = std::nullopt;
                break;
            case 2:
                reset(names[n]);
                model[n] = defaultOf(n);
                break;
            case 3:
                // Reset of all runs in only about one step in four of its case; the model then
                // expects every name without a combination.
                if (random.bounded(4) == 0) {
                    resetAll();
                    std::fill(model.begin(), model.end(), std::nullopt);
                }
                break;
            case 4:
                // Removing and adding the action moves the name to the end of the dispatch order,
                // which the model mirrors in order.
                m_registry->removeHandler(names[n]);
                m_registry->onKeyDown(names[n], actionOf(n));
                order.removeOne(n);
                order.append(n);
                break;
            case 5: {
                const bool readable = random.bounded(2);
                // Writes the store directly, sometimes with JSON the module cannot read, which the
                // model takes as no combination. enable then makes the registry pick up what was
                // written.
                m_store->setString(names[n].storageKey(), readable
                                                              ? QString::fromUtf8(combinations[c].toJson())
                                                              : QStringLiteral("{\"no\": 1}"));
                model[n] = readable ? std::optional<int>(c) : std::nullopt;
                m_registry->enable(QList<Name>(names.begin(), names.end()));
                break;
            }
            default:
                armed = random.bounded(2) ? std::optional<int>(c) : std::nullopt;
            }
            for (int each = 0; each < count; ++each)
                QCOMPARE(getShortcut(names[each]),
                         model[each] ? std::optional<Shortcut>(combinations[*model[each]]) : std::nullopt);
            const int pressed = random.bounded(int(combinations.size()));
            QList<int> expected;
            // Iterates a copy of order. When name 7 fires while armed, the model changes name 6 at
            // once, so name 6, if later in the order, is expected only when its new combination is
            // the one pressed.
            for (const int each : QList<int>(order)) {
                if (model[each] == pressed) {
                    expected.append(each);
                    if (each == count - 1 && armed)
                        model[count - 2] = *armed;
                }
            }
            fired.clear();
            const bool grabbed = press(combinations[pressed]);
            QCOMPARE(fired, expected);
            // A press that should run any action must have found a grab.
            QVERIFY(grabbed || expected.isEmpty());
        }
    }

    // The stream's actions are added on the next turn of the loop, so ending it at once changes
    // nothing yet. After settle they are added and removed, and the name, stored but left without
    // actions, loses its grab.
    void aStreamEndedBeforeTheLoopRunsAddsAndRemovesItsActions() {
        const Name name(QStringLiteral("name"));
        name.setShortcut(optionCommandN); // stored, so registered
        QCOMPARE(count(Kind::registered), 1);

        auto stream = m_registry->events(name);
        stream->end();
        QCOMPARE(count(Kind::unregistered), 0);
        settle();
        // Added first, then removed; with its last action the name no longer needs the grab.
        QCOMPARE(count(Kind::unregistered), 1);
        QVERIFY(!m_registry->isRegistered(optionCommandN));
    }

    // A stream for both directions yields one key-down and one key-up event per press and release.
    // A key-up stream yields only the release. Once both streams are gone and the queue has run,
    // the grab is released although the combination stays stored.
    void aStreamYieldsItsNamesKeys() {
        const Name name(QStringLiteral("name"));
        name.setShortcut(commandRight);
        auto stream = m_registry->events(name);
        QSignalSpy events(stream.get(), &EventStream::event);
        settle();
        QVERIFY(press(commandRight));
        QVERIFY(release(commandRight));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).at(0).value<EventType>(), EventType::keyDown);
        QCOMPARE(events.at(1).at(0).value<EventType>(), EventType::keyUp);
        // A stream of releases only.
        auto releases = m_registry->events(EventType::keyUp, name);
        QSignalSpy upOnly(releases.get(), &EventStream::event);
        settle();
        QVERIFY(press(commandRight));
        QVERIFY(release(commandRight));
        QCOMPARE(upOnly.size(), 1);
        QCOMPARE(upOnly.at(0).at(0).value<EventType>(), EventType::keyUp);
        releases.reset();
        stream.reset();
        settle();
        QVERIFY(!m_registry->isRegistered(commandRight));
    }
};

BRIMLARK_TEST_MAIN(TestHotKeyRegistry)
#include "tst_hotkeyregistry.moc"
