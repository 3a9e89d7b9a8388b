/*
 * Drives the shortcuts settings page with Qt Test against a fake hot-key layer, a fake keyboard
 * layout and a JSON store kept in a temporary directory. Each test calls open() to rebuild the
 * store, hot keys, registry and page in a dark host window. It then clicks rows and sends key
 * events through the platform layer, and checks the button text, the value under storagePrefix()
 * plus the name, the beeps counted and the grabs the fake hot keys logged. Data-driven tests
 * replay lists of Stroke values covering recording, refusal of taken combinations, clearing,
 * unreadable stored values and the portal's answers. open() and clearing() keep one teardown
 * order: window first, then registry, then the store and hot keys it uses are replaced.
 */
#include "Brimlark/kit/BrimlarkRoundedButton.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/shortcuts/BrimlarkShortcutRecorder.h"
#include "Brimlark/shortcuts/ShortcutsTab.h"
#include "KeyboardShortcuts/CarbonKeyboardShortcuts.h"
#include "KeyboardShortcuts/KeyboardShortcuts.h"
#include "KeyboardShortcuts/NameRegistry.h"
#include "KeyboardShortcuts/Utilities.h"
#include "platform/KeyCodes.h"
#include "platform/UserDefaults.h"
#include "platform/fake/FakeHotKeys.h"
#include "platform/fake/FakeKeyboardLayout.h"
#include "tests/support/DarkHost.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QShortcut>
#include <QTemporaryDir>
#include <QToolButton>
#include <qpa/qwindowsysteminterface.h>

#include <memory>

using namespace KeyboardShortcuts;

namespace {

// One thing the user does while a row records.
struct Stroke {
    // recording() plays a key through send(), a click by pressing the row's record button again,
    // and a hide by hiding the whole page; the other fields matter only for key.
    enum Kind { key, click, hide } kind = key;
    int qtKey = 0;
    Qt::KeyboardModifiers modifiers;
    int carbonKeyCode = 0; // the key's position, sent as its X keycode
};

// Shorthand for a key stroke, so the data rows need not spell out the Kind.
Stroke press(int qtKey, Qt::KeyboardModifiers modifiers, int carbonKeyCode) {
    return {Stroke::key, qtKey, modifiers, carbonKeyCode};
}

// The data rows store this pair with Super+Alt letters as carbonModifiers 2304, as in the
// Super+Alt+K and Super+Alt+N values below.
const Qt::KeyboardModifiers superAlt = Qt::MetaModifier | Qt::AltModifier;

} // namespace

// Lets QList<Stroke> be a QTest column read back with QFETCH.
Q_DECLARE_METATYPE(QList<Stroke>)

class TestShortcutsTab : public QObject {
    Q_OBJECT
private:
    // Lives for the whole run, so clearing() can open a second store over the same defaults.json.
    QTemporaryDir m_dir;
    // Replaced by each open(); install() is given the raw pointer.
    std::unique_ptr<UserDefaults> m_store;
    // One layout for the whole run, handed to install() each time.
    FakeKeyboardLayout m_layout;
    // Replaced by each open(); the registry keeps a raw pointer to it, so the registry is reset
    // before this is replaced.
    std::unique_ptr<FakeHotKeys> m_hotKeys;
    std::unique_ptr<CarbonKeyboardShortcuts> m_registry;
    // Owns the dark host the page is placed in; resetting it is the first step of every rebuild.
    std::unique_ptr<QWidget> m_window;
    // Not deleted here; set anew by each open().
    ShortcutsTab* m_tab = nullptr;
    // Incremented by the beep handler from initTestCase() and zeroed by init().
    int m_beeps = 0;

    // A first start: an empty store, the settings page shown in its dark window. Another program
    // holds Super+Right when `rightIsHeld`.
    // `values` are in the store before the page first reads it. With `portal` the hot keys play
    // the desktop portal in a GNOME session: the desktop decides, and keeps Super+Left and
    // Super+Right for itself.
    void open(bool rightIsHeld = false, const QVariantMap& values = {}, bool portal = false) {
        // The window and registry go before the store and hot keys they use are replaced, since
        // the registry holds a raw pointer to m_hotKeys.
        m_window.reset();
        m_registry.reset();
        // Removing the file makes each open() a first start even though m_dir persists; clearing()
        // skips this step to see a later start.
        QFile::remove(m_dir.filePath(QStringLiteral("defaults.json")));
        m_store = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        m_hotKeys = std::make_unique<FakeHotKeys>();
        // The failure is set before the registry is built, so it already applies to the first
        // grabs.
        if (rightIsHeld)
            m_hotKeys->failWith(124, 256, HotKeys::heldByAnotherProgram);
        if (portal) {
            m_hotKeys->setDesktopAssigns(true);
            m_hotKeys->setReservedCombinations(
                {{123, KeyCodes::carbonCommand}, {124, KeyCodes::carbonCommand}});
        }
        m_registry = std::make_unique<CarbonKeyboardShortcuts>(m_hotKeys.get());
        // Written before install() and before the page is made, so the page's first read sees
        // them.
        for (auto value = values.begin(); value != values.end(); ++value)
            m_store->setValue(value.key(), value.value());
        // Without this, names made by an earlier open() would stay in the shared registry.
        NameRegistry::shared().reset();
        // Comes after the store is filled and before the page is built, so the page is built over
        // this run's store, layout and registry.
        install(m_store.get(), &m_layout, m_registry.get());
        m_tab = new ShortcutsTab(m_registry.get());
        m_window.reset(darkHost(m_tab, QSize(640, 860)));
        m_window->show();
        m_window->activateWindow();
        // send() addresses this window's handle, so it must be active before keys are sent.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Numbers are 1-based as on screen; at() asserts on a number outside the rows.
    BrimlarkShortcutRecorder* row(int number) const { return m_tab->recorders().at(number - 1); }
    QString shown(int number) const { return row(number)->recordButton()->text(); }
    // The key is storagePrefix() followed by the raw value, e.g. storagePrefix() + "playPause"; an
    // absent key gives an invalid QVariant.
    QVariant stored(const QString& rawValue) const { return m_store->value(storagePrefix() + rawValue); }

    // A key press and release, as X delivers them to the window.
    void send(const Stroke& stroke) {
        // The position goes out as the native scan code; value_or(0) sends 0 when xKeycode has
        // none for that position.
        const quint32 scanCode = KeyCodes::xKeycode(stroke.carbonKeyCode).value_or(0);
        // Going through QWindowSystemInterface rather than QTest key clicks gives each event a
        // native scan code and the application's normal routing, QShortcut matching included.
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleExtendedKeyEvent(m_window->windowHandle(), type, stroke.qtKey,
                                                           stroke.modifiers, scanCode, 0, 0);
        // Delivers the queued press and release before the caller checks anything.
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() {
        // Set once for the run; beeps are counted instead of heard.
        setBeepHandler([this] { ++m_beeps; });
    }
    // init() runs before every test function and every data row, so each starts at zero beeps.
    void init() { m_beeps = 0; }

    // Fifteen rows: rows 1–4 show their defaults and the rest show the placeholder.
    void aFirstStartShowsTheFourDefaults() {
        open();
        QCOMPARE(m_tab->rows().size(), 15);
        QCOMPARE(m_tab->rows().first().label, QStringLiteral("open basic mode"));
        QCOMPARE(m_tab->rows().last().label, QStringLiteral("launch app batch"));
        const QStringList expected = {"Super+Alt+N", "Super+Shift+N", "Super+Right", "Super+Left",
                                      "record shortcut"};
        // std::min(number, 5) - 1 maps rows 1–4 to their own entry and rows 5–15 to index 4,
        // "record shortcut"; e.g. row 9 gives min(9, 5) - 1 = 4.
        for (int number = 1; number <= 15; ++number)
            QCOMPARE(shown(number), expected.at(std::min(number, 5) - 1));
        QVERIFY(row(1)->clearButton()->isVisible());
        QVERIFY(!row(5)->clearButton()->isVisible());
        // Grabbing keys itself, the program has nothing of the desktop's to tell.
        QVERIFY(!m_tab->desktopNotice());
        QVERIFY(m_tab->problemLine()->isHidden());
        brimlark::test::saveScreenshot(m_window.get(), QStringLiteral("shortcuts-first-start"));
    }

    void recording_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QList<Stroke>>("strokes");
        QTest::addColumn<QString>("rawValue");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("shortcutFired");

        const QVariant none;
        // The stored form of row 1's default Super+Alt+N, for cases where row 1's value must stay
        // as it was.
        const QVariant defaultN(QStringLiteral(R"({"carbonKeyCode":45,"carbonModifiers":2304})"));
        // Columns: row number, strokes, the name's raw value, the value stored afterwards (invalid
        // means nothing stored), whether the row still records, beeps, button text, and whether
        // the window's Super+Alt+K shortcut fired.
        QTest::newRow("Super+Alt+K on row 5")
            << 5 << QList<Stroke>{press(Qt::Key_K, superAlt, 40)} << "playPause"
            << QVariant(QStringLiteral(R"({"carbonKeyCode":40,"carbonModifiers":2304})")) << false << 0
            << "Super+Alt+K" << false;
        QTest::newRow("Escape cancels and keeps what was shown")
            << 1 << QList<Stroke>{press(Qt::Key_Escape, {}, 53)} << "toggleBasic" << defaultN << false << 0
            << "Super+Alt+N" << false;
        // The second click ends recording, so the following Super+Alt+K is not taken by the row
        // and reaches the window's QShortcut.
        QTest::newRow("a second click cancels")
            << 5 << QList<Stroke>{Stroke{Stroke::click, 0, {}, 0}, press(Qt::Key_K, superAlt, 40)}
            << "playPause" << none << false << 0 << "record shortcut" << true;
        QTest::newRow("hidden mid-recording, the next key reaches the window")
            << 5 << QList<Stroke>{Stroke{Stroke::hide, 0, {}, 0}, press(Qt::Key_K, superAlt, 40)}
            << "playPause" << none << false << 0 << "record shortcut" << true;
        // Modifiers on their own neither end recording nor beep.
        QTest::newRow("Shift, then Super alone wait for their key")
            << 5
            << QList<Stroke>{press(Qt::Key_Shift, Qt::ShiftModifier, 56),
                             press(Qt::Key_Super_L, Qt::MetaModifier, 55)}
            << "playPause" << none << true << 0 << "press keys…" << false;
        // A plain letter is refused with one beep and the row keeps recording.
        QTest::newRow("A alone is refused") << 5 << QList<Stroke>{press(Qt::Key_A, {}, 0)} << "playPause"
                                            << none << true << 1 << "press keys…" << false;
        QTest::newRow("Shift+A is refused") << 5 << QList<Stroke>{press(Qt::Key_A, Qt::ShiftModifier, 0)}
                                            << "playPause" << none << true << 1 << "press keys…" << false;
        // A function key is taken with no modifiers, stored with carbonModifiers 0.
        QTest::newRow("F5 alone is stored")
            << 6 << QList<Stroke>{press(Qt::Key_F5, {}, 96)} << "nextTrack"
            << QVariant(QStringLiteral(R"({"carbonKeyCode":96,"carbonModifiers":0})")) << false << 0 << "F5"
            << false;
        QTest::newRow("all four modifiers with Right, never the function bit")
            << 7
            << QList<Stroke>{press(
                   Qt::Key_Right,
                   Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier, 124)}
            << "prevTrack" << QVariant(QStringLiteral(R"({"carbonKeyCode":124,"carbonModifiers":6912})"))
            << false << 0 << "Super+Ctrl+Alt+Shift+Right" << false;
    }
    void recording() {
        QFETCH(int, number);
        QFETCH(QList<Stroke>, strokes);
        QFETCH(QString, rawValue);
        QFETCH(QVariant, stored);
        QFETCH(bool, recording);
        QFETCH(int, beeps);
        QFETCH(QString, shown);
        QFETCH(bool, shortcutFired);
        open();
        // The window's own use of Super+Alt+K, which a recording row must keep from firing.
        int fired = 0;
        // Parented to the window, so it goes with the window at the next open().
        auto* shortcut = new QShortcut(QKeySequence(Qt::META | Qt::ALT | Qt::Key_K), m_window.get());
        connect(shortcut, &QShortcut::activated, this, [&] { ++fired; });

        // The click starts recording on that row.
        QTest::mouseClick(row(number)->recordButton(), Qt::LeftButton);
        QVERIFY(row(number)->isRecording());
        QCOMPARE(this->shown(number), QStringLiteral("press keys…"));
        QVERIFY(!row(number)->clearButton()->isVisible());
        QVERIFY(m_registry->isRecorderActive()); // the grabs are let go meanwhile
        for (const Stroke& stroke : strokes) {
            // Clicks and hides act on the row's button and the page; keys go to the window through
            // send().
            if (stroke.kind == Stroke::click)
                QTest::mouseClick(row(number)->recordButton(), Qt::LeftButton);
            else if (stroke.kind == Stroke::hide)
                m_tab->hide();
            else
                send(stroke);
        }
        QCOMPARE(row(number)->isRecording(), recording);
        QCOMPARE(m_registry->isRecorderActive(), recording);
        QCOMPARE(this->stored(rawValue), stored);
        QCOMPARE(m_beeps, beeps);
        QCOMPARE(this->shown(number), shown);
        // The clear button shows only when the row is idle, the page is visible and a value is
        // stored; the hide case gives false because the page is hidden.
        QCOMPARE(row(number)->clearButton()->isVisible(),
                 !recording && m_tab->isVisible() && stored.isValid());
        QCOMPARE(fired > 0, shortcutFired);
        // Row 1's value here is the one it had before recording, so only values taken by a
        // recording have their grab counted.
        if (stored.isValid() && number != 1) {
            // One grab of the new combination, taken when recording ended.
            const auto value = Shortcut::fromJson(stored.toString().toUtf8());
            int grabs = 0;
            // Each matching registered call adds 1 through the bool; exactly one means the
            // combination was grabbed once, when recording ended.
            for (const FakeHotKeys::Call& call : m_hotKeys->callsOf(FakeHotKeys::Call::Kind::registered))
                grabs += call.carbonKeyCode == value->carbonKeyCode() &&
                         call.carbonModifiers == value->carbonModifiers();
            QCOMPARE(grabs, 1);
        }
    }

    // A combination another name has is refused, saying which; the row goes on recording, and
    // a free combination afterwards is taken and the line goes.
    void aCombinationAnotherNameHasIsRefused_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QList<Stroke>>("strokes");
        QTest::addColumn<QString>("rawValue");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QString>("said");
        const QVariant none;
        const QVariant defaultN(QStringLiteral(R"({"carbonKeyCode":45,"carbonModifiers":2304})"));
        const QVariant superAltK(QStringLiteral(R"({"carbonKeyCode":40,"carbonModifiers":2304})"));
        // Row 1's default, so any other row pressing it collides.
        const Stroke superAltN = press(Qt::Key_N, superAlt, 45);
        QTest::newRow("open basic mode's on next track")
            << 6 << QList<Stroke>{superAltN} << "nextTrack" << none << true
            << "Super+Alt+N is already the shortcut for open basic mode: press another, or escape";
        // Row 1 pressing its own combination is taken: no beep, no refusal text, value unchanged.
        QTest::newRow("a row's own again is taken")
            << 1 << QList<Stroke>{superAltN} << "toggleBasic" << defaultN << false << "";
        QTest::newRow("refused, then a free one")
            << 6 << QList<Stroke>{superAltN, press(Qt::Key_K, superAlt, 40)} << "nextTrack" << superAltK
            << false << "";
        QTest::newRow("refused, then escape") << 6 << QList<Stroke>{superAltN, press(Qt::Key_Escape, {}, 53)}
                                              << "nextTrack" << none << false << "";
        // cycleFocus holds Super+Alt+F through the value open() writes below, though no row shows
        // it; the refusal still names it.
        QTest::newRow("focus cycling's, which has no row")
            << 6 << QList<Stroke>{press(Qt::Key_F, superAlt, 3)} << "nextTrack" << none << true
            << "Super+Alt+F is already the shortcut for cycle focus: press another, or escape";
    }
    void aCombinationAnotherNameHasIsRefused() {
        QFETCH(int, number);
        QFETCH(QList<Stroke>, strokes);
        QFETCH(QString, rawValue);
        QFETCH(QVariant, stored);
        QFETCH(bool, recording);
        QFETCH(QString, said);
        // Written before the page reads the store, giving a taken combination that has no row.
        open(false, {{storagePrefix() + QStringLiteral("cycleFocus"),
                      QStringLiteral(R"({"carbonKeyCode":3,"carbonModifiers":2304})")}});
        QTest::mouseClick(row(number)->recordButton(), Qt::LeftButton);
        for (const Stroke& stroke : strokes)
            send(stroke);
        QCOMPARE(row(number)->isRecording(), recording);
        QCOMPARE(this->stored(rawValue), stored);
        const bool ownAgain = number == 1;
        // Each refusal case beeps once, even when a later stroke is taken; only row 1's own
        // combination gives none.
        QCOMPARE(m_beeps, ownAgain ? 0 : 1);
        QCOMPARE(row(number)->refusal(), said);
        // The refusal line is a sibling of the row under its parent, found by object name.
        const QLabel* line = row(number)->parentWidget()->findChild<QLabel*>(QStringLiteral("refusal"));
        // A hidden line compares as empty text, matching the rows that expect "".
        QCOMPARE(line->isVisible() ? line->text() : QString(), said);
        // The other name keeps its combination.
        QCOMPARE(this->stored(QStringLiteral("toggleBasic")),
                 QVariant(QStringLiteral(R"({"carbonKeyCode":45,"carbonModifiers":2304})")));
    }

    void clearing_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("carbonKeyCode");
        QTest::addColumn<qint64>("carbonModifiers");
        QTest::addColumn<QString>("readAs"); // the clear button, for a screen reader
        // A name with a default stores false, so the default does not come back at the next start;
        // a name without one has its key removed.
        QTest::newRow("a name with a default keeps none")
            << 1 << QVariant(false) << 45 << qint64(2304) << "clear shortcut for open basic mode";
        QTest::newRow("a name without one loses its key")
            << 5 << QVariant() << 40 << qint64(2304) << "clear shortcut for play or pause media";
    }
    void clearing() {
        QFETCH(int, number);
        QFETCH(QVariant, stored);
        QFETCH(int, carbonKeyCode);
        QFETCH(qint64, carbonModifiers);
        open();
        // Row 5 first records Super+Alt+K; row 1 has its default already.
        if (number == 5) {
            // Recording is started directly, without a click.
            row(5)->startRecording();
            send(press(Qt::Key_K, superAlt, 40));
        }
        const QString rawValue = number == 1 ? QStringLiteral("toggleBasic") : QStringLiteral("playPause");
        QVERIFY(row(number)->clearButton()->isVisible());
        QCOMPARE(row(number)->clearButton()->toolTip(), QStringLiteral("clear shortcut"));
        // QTEST compares with the "readAs" column without a QFETCH.
        QTEST(row(number)->clearButton()->accessibleName(), "readAs");
        row(number)->clearButton()->click();
        QCOMPARE(this->stored(rawValue), stored);
        QCOMPARE(shown(number), QStringLiteral("record shortcut"));
        QVERIFY(!row(number)->clearButton()->isVisible());
        // The fake's press returns whether a grab took it; false means the combination is no
        // longer grabbed.
        QVERIFY(!m_hotKeys->press(carbonKeyCode, carbonModifiers)); // let go: the press does nothing
        // Hiding and showing the page must not bring the shortcut back.
        m_tab->hide();
        m_tab->show();
        QCOMPARE(shown(number), QStringLiteral("record shortcut"));

        // The next start: a new store over the same file, the names made again.
        m_window.reset();
        // Unlike open(), the file is kept, so the cleared value is read back from disk; the window
        // is only shown, not waited on.
        m_registry.reset();
        m_store = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.json")));
        m_hotKeys = std::make_unique<FakeHotKeys>();
        m_registry = std::make_unique<CarbonKeyboardShortcuts>(m_hotKeys.get());
        NameRegistry::shared().reset();
        install(m_store.get(), &m_layout, m_registry.get());
        m_tab = new ShortcutsTab(m_registry.get());
        m_window.reset(darkHost(m_tab, QSize(640, 860)));
        m_window->show();
        // The cleared value survives the restart unchanged.
        QCOMPARE(this->stored(rawValue), stored);
        QCOMPARE(shown(number), QStringLiteral("record shortcut"));
        QVERIFY(!row(number)->clearButton()->isVisible());
        QVERIFY(!m_hotKeys->press(carbonKeyCode, carbonModifiers));
        // Clearing one name leaves the other names' shortcuts alone.
        QCOMPARE(shown(2), QStringLiteral("Super+Shift+N")); // the others keep theirs
    }

    void anUnreadableValueIsKeptAsideAndTold_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("rawValue");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QVariant>("storedAfter");
        QTest::addColumn<QString>("asideKey");
        const QString basic = storagePrefix() + QStringLiteral("toggleBasic");
        const QString play = storagePrefix() + QStringLiteral("playPause");
        // Each row stores a value the page cannot read; afterwards a name with a default holds
        // false and one without holds nothing, and the original goes under the name's key plus
        // ".unreadable".
        QTest::newRow("glyphs by hand, a name with a default")
            << 1 << "toggleBasic" << QVariantMap{{basic, QStringLiteral("⌥⌘N")}} << QVariant(false)
            << basic + ".unreadable";
        QTest::newRow("true is no combination")
            << 1 << "toggleBasic" << QVariantMap{{basic, true}} << QVariant(false) << basic + ".unreadable";
        QTest::newRow("a number, a name without a default")
            << 5 << "playPause" << QVariantMap{{play, 7}} << QVariant() << play + ".unreadable";
        QTest::newRow("a key code out of range")
            << 5 << "playPause"
            << QVariantMap{{play, QStringLiteral(R"({"carbonKeyCode":70000,"carbonModifiers":0})")}}
            << QVariant() << play + ".unreadable";
        // When ".unreadable" is taken already, the new copy goes under ".unreadable2" and the
        // older one stays.
        QTest::newRow("one kept aside before stays")
            << 5 << "playPause" << QVariantMap{{play, 7}, {play + ".unreadable", 6}} << QVariant()
            << play + ".unreadable2";
    }
    void anUnreadableValueIsKeptAsideAndTold() {
        QFETCH(int, number);
        QFETCH(QString, rawValue);
        QFETCH(QVariantMap, values);
        QFETCH(QVariant, storedAfter);
        QFETCH(QString, asideKey);
        open(false, values);
        // The value that was written, which must now sit under asideKey.
        const QVariant original = values.value(storagePrefix() + rawValue);
        QCOMPARE(m_store->value(asideKey), original);
        // Any ".unreadable" entry written beforehand must still hold its value.
        for (auto value = values.begin(); value != values.end(); ++value) {
            if (value.key().contains(QLatin1String(".unreadable")))
                QCOMPARE(m_store->value(value.key()), value.value()); // nothing lost
        }
        QCOMPARE(stored(rawValue), storedAfter);
        QVERIFY(row(number)->isUnreadable());
        QCOMPARE(shown(number), QStringLiteral("unreadable shortcut"));
        QCOMPARE(row(number)->recordButton()->look().text, BrimlarkTheme::danger());
        QVERIFY(row(number)->recordButton()->toolTip().contains(storagePrefix() + rawValue + ".unreadable"));
        QVERIFY(!row(number)->clearButton()->isVisible());
        // The other of rows 1 and 5 serves as a control: only the bad row is marked.
        QVERIFY(!row(number == 1 ? 5 : 1)->isUnreadable());
        if (number == 1)
            brimlark::test::saveScreenshot(m_window.get(), QStringLiteral("shortcuts-row-unreadable"));

        // Recording one replaces the notice; what was kept aside stays.
        row(number)->startRecording();
        send(press(Qt::Key_K, superAlt, 40));
        QVERIFY(!row(number)->isUnreadable());
        QCOMPARE(shown(number), QStringLiteral("Super+Alt+K"));
        QCOMPARE(m_store->value(asideKey), original);
    }

    // Under the portal every row tells what the desktop made of it.
    void underThePortalTheRowsShowTheDesktopsAnswer_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("tooltip");
        // desktop: empty means no answer, "assign X" means the desktop assigns X after the page is
        // shown, "refuse" means it declines; failure is a HotKeys code, 0 for none; tooltip is a
        // part the tooltip must contain.
        QTest::newRow("not answered yet") << 1 << QString() << QStringLiteral("Super+Alt+N") << 0
                                          << QStringLiteral("asked the desktop for Super+Alt+N");
        QTest::newRow("assigned as asked")
            << 1 << QStringLiteral("assign Super+Alt+N") << QStringLiteral("Super+Alt+N") << 0
            << QStringLiteral("The desktop assigned Super+Alt+N.");
        QTest::newRow("assigned another")
            << 1 << QStringLiteral("assign Super+Ctrl+B") << QStringLiteral("Super+Ctrl+B") << 0
            << QStringLiteral("(Brimlark asked for Super+Alt+N)");
        QTest::newRow("declined") << 2 << QStringLiteral("refuse")
                                  << QStringLiteral("Super+Shift+N \u00b7 not taken")
                                  << int(HotKeys::refusedByDesktop)
                                  << QStringLiteral("Record it again to ask the desktop again.");
        // Rows 3 and 4 hold the combinations open() reserves under the portal, so they are kept by
        // the desktop with no answer sent.
        QTest::newRow("kept by GNOME, right")
            << 3 << QString() << QStringLiteral("Super+Right \u00b7 kept by GNOME")
            << int(HotKeys::keptByDesktop) << QStringLiteral("never reaches Brimlark");
        QTest::newRow("kept by GNOME, left")
            << 4 << QString() << QStringLiteral("Super+Left \u00b7 kept by GNOME")
            << int(HotKeys::keptByDesktop) << QStringLiteral("GNOME tiles windows");
    }
    void underThePortalTheRowsShowTheDesktopsAnswer() {
        QFETCH(int, number);
        QFETCH(QString, desktop);
        QFETCH(QString, text);
        QFETCH(int, failure);
        QFETCH(QString, tooltip);
        open(false, {}, true);
        // Under the portal the page has a desktop notice, which the first-start test expects to be
        // absent.
        QVERIFY(m_tab->desktopNotice() && m_tab->desktopNotice()->isVisible());
        // The name's stored combination addresses the fake's answer.
        const std::optional<Shortcut> stored = getShortcut(row(number)->name());
        QVERIFY(stored);
        if (desktop.startsWith(QLatin1String("assign "))) {
            // The desktop's answer comes after the page is on screen.
            const QString assigned = desktop.mid(7);
            m_hotKeys->assign(stored->carbonKeyCode(), stored->carbonModifiers(), assigned);
        } else if (desktop == QLatin1String("refuse")) {
            QVERIFY(m_hotKeys->refuse(stored->carbonKeyCode(), stored->carbonModifiers(),
                                      HotKeys::refusedByDesktop));
        }
        QCOMPARE(shown(number), text);
        QCOMPARE(row(number)->isFailed(), failure != 0);
        QCOMPARE(row(number)->failure(), failure);
        // Text is danger-coloured exactly when the row failed.
        QCOMPARE(row(number)->recordButton()->look().text,
                 failure != 0 ? BrimlarkTheme::danger() : BrimlarkTheme::textPrimary());
        // On failure QVERIFY2 prints the actual tooltip.
        QVERIFY2(row(number)->recordButton()->toolTip().contains(tooltip),
                 qPrintable(row(number)->recordButton()->toolTip()));
        if (number == 4 && failure != 0)
            brimlark::test::saveScreenshot(m_window.get(), QStringLiteral("shortcuts-portal"));
    }

    void aProblemOfTheWholeSessionIsShownAboveTheRows() {
        open(false, {}, true);
        QVERIFY(m_tab->problemLine()->isHidden());
        // A problem of the whole session shows on the line above the rows.
        m_hotKeys->setProblem(QStringLiteral("The desktop does not know this copy of Brimlark."));
        QVERIFY(m_tab->problemLine()->isVisible());
        QCOMPARE(m_tab->problemLine()->text(),
                 QStringLiteral("The desktop does not know this copy of Brimlark."));
        // A failure without a reason of its own gives the session's.
        m_hotKeys->refuse(45, 2304, HotKeys::unavailable);
        QVERIFY(row(1)->isFailed());
        QCOMPARE(row(1)->recordButton()->toolTip(),
                 QStringLiteral("The desktop does not know this copy of Brimlark."));
        // An empty problem hides the line again.
        m_hotKeys->setProblem(QString());
        QVERIFY(m_tab->problemLine()->isHidden());
    }

    void aCombinationAnotherProgramHoldsIsDrawnInDanger() {
        // The fake fails the grab of Super+Right, which is row 3's default.
        open(true);
        BrimlarkShortcutRecorder* next = row(3);
        QCOMPARE(shown(3), QStringLiteral("Super+Right"));
        QVERIFY(next->isFailed());
        QCOMPARE(next->recordButton()->look().text, BrimlarkTheme::danger());
        // A non-empty accessible description lets a screen reader tell the failure too.
        QVERIFY(!next->recordButton()->accessibleDescription().isEmpty());
        QVERIFY(!row(4)->isFailed());
        brimlark::test::saveScreenshot(m_window.get(), QStringLiteral("shortcuts-row-held-elsewhere"));

        // Recording it on another row, once next page lets go of it, fails there too, heard when
        // the grabs come back.
        next->clearShortcut();
        row(13)->startRecording();
        brimlark::test::saveScreenshot(m_window.get(), QStringLiteral("shortcuts-row-recording"));
        send(press(Qt::Key_Right, Qt::MetaModifier, 124));
        // The combination is stored and shown although its grab failed.
        QCOMPARE(shown(13), QStringLiteral("Super+Right"));
        QVERIFY(row(13)->isFailed());
    }
};

BRIMLARK_TEST_MAIN(TestShortcutsTab)
#include "tst_shortcutstab.moc"
