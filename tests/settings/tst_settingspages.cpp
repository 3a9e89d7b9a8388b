/*
 * Checks that the settings window, which keeps each page once built, shows a page brought back
 * after a change exactly as a page built anew would. Pages gathers the services a page can need
 * and installs the shortcut store, keyboard layout and registry for the KeyboardShortcuts
 * functions, undoing that on destruction. Each row builds a scene on its tab and runs one step
 * while the page is shown, then takes a snapshot. It then switches to "about", runs another step,
 * switches back, and checks whether the same widget came back. The shown page must differ from the
 * snapshot and match, line by line, a fresh scene built on the same services.
 */
#include "Brimlark/core/AppState.h"
#include "Brimlark/core/EnumText.h"
#include "Brimlark/core/InteractionEngine.h"
#include "Brimlark/settings/SettingsScene.h"
#include "Brimlark/shortcuts/BrimlarkShortcutRecorder.h"
#include "Brimlark/shortcuts/ShortcutNames.h"
#include "Brimlark/shortcuts/ShortcutsTab.h"
#include "Brimlark/surface/HaloController.h"
#include "KeyboardShortcuts/CarbonKeyboardShortcuts.h"
#include "KeyboardShortcuts/KeyboardShortcuts.h"
#include "launch_at_login/LaunchAtLogin.h"
#include "platform/fake/FakeKeyboardLayout.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestMain.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QScrollArea>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The services every page needs, the glow and the shortcut registry among them.
struct Pages {
    // Members are built in declaration order, so each comes after those it is given: registry
    // after hotKeys, engine after f, halo after engine.
    ServiceFixture f;
    FakeKeyboardLayout keyboardLayout;
    FakeHotKeys hotKeys;
    KeyboardShortcuts::CarbonKeyboardShortcuts registry{&hotKeys};
    InteractionEngine engine{f.appState, &f.clock};
    // Held by pointer so a step can destroy the glow mid-test with reset().
    std::unique_ptr<HaloController> halo =
        std::make_unique<HaloController>(f.appState, f.media, f.aiHooks, engine, &f.clock);

    Pages() { KeyboardShortcuts::install(&f.defaults, &keyboardLayout, &registry); }
    // The destructor body runs before the members are destroyed, so the listener is stopped and
    // the shortcut install cleared while everything still exists.
    ~Pages() {
        f.aiHooks.stopListener();
        KeyboardShortcuts::install(nullptr, nullptr, nullptr);
    }

    // The page the test is on.
    QWidget* page = nullptr;
    // Yields nullptr unless the current page is a ShortcutsTab.
    ShortcutsTab* shortcuts() const { return qobject_cast<ShortcutsTab*>(page); }

    // The halo pointer is read at each call. A scene built after halo.reset(), as the fresh one in
    // "the glow goes", gets a null halo.
    SettingsScene::Context context() {
        SettingsScene::Context context;
        context.halo = halo.get();
        context.apps = &f.apps;
        context.shortcutStore = &f.defaults;
        context.shortcutRegistry = &registry;
        return context;
    }
};

// What is done to a page's services, or to the page.
using Step = std::function<void(Pages&)>;

// The page the scene shows.
QWidget* shownPage(SettingsScene& scene) {
    // The pages sit as direct children of the scroll area's widget, and the first one visible
    // within it is taken as the shown page.
    QWidget* pages = scene.findChild<QScrollArea*>()->widget();
    for (QWidget* page : pages->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (page->isVisibleTo(pages))
            return page;
    }
    return nullptr;
}

// What a page shows: each widget on it that can be seen, with its texts and states, in order.
QStringList seen(QWidget* page) {
    QStringList lines;
    // Each line reads class|label text|button text|checked|enabled|name|description|tooltip, with
    // the middle parts only for labels and buttons. For example, an enabled, unchecked push button
    // "allow" with empty accessibility texts gives "QPushButton|allow|0|1|||".
    const auto describe = [&lines](QWidget* widget) {
        QStringList parts{QString::fromLatin1(widget->metaObject()->className())};
        if (auto* label = qobject_cast<QLabel*>(widget))
            parts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            parts << button->text() << QString::number(button->isChecked());
        parts << QString::number(widget->isEnabled()) << widget->accessibleName()
              << widget->accessibleDescription() << widget->toolTip();
        lines << parts.join(QLatin1Char('|'));
    };
    describe(page);
    // Children come in findChildren order, so two pages built the same way give the same lines in
    // the same order.
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (widget->isVisibleTo(page))
            describe(widget);
    }
    return lines;
}

void settle() {
    QCoreApplication::sendPostedEvents();
    // Deferred deletions are not delivered by the plain call above. Asking for them explicitly
    // removes widgets passed to deleteLater before the next snapshot.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Lets a std::function step be a QTest data column.
Q_DECLARE_METATYPE(Step)

// The settings window keeps each page once built; a page shown again shows what one built anew
// would, whatever changed while it was hidden.
class TestSettingsPages : public QObject {
    Q_OBJECT
private slots:
    void aPageShownAgainShowsWhatANewOneWould_data() {
        QTest::addColumn<SettingsTab>("tab");
        QTest::addColumn<Step>("whileShown");  // done before another page is chosen
        QTest::addColumn<Step>("whileHidden"); // done while another page is shown
        QTest::addColumn<bool>("kept");        // whether it is still the page first built
        // An empty function tests false, so a row holding none skips that step.
        const Step none;
        using Tab = SettingsTab;
        // Nothing announces a removed entry: the page reads it as it comes back.
        QTest::newRow("autostart entry removed")
            << Tab::general << Step([](Pages&) { LaunchAtLogin::setEnabled(true); })
            << Step([](Pages&) { QVERIFY(QFile::remove(LaunchAtLogin::entryPath())); }) << true;
        QTest::newRow("glow mode") << Tab::glow << none
                                   << Step([](Pages& p) { p.f.appState.setHaloMode(HaloMode::off); }) << true;
        // The page goes with the glow it drives; its title stands in for it.
        QTest::newRow("the glow goes")
            << Tab::glow << none << Step([](Pages& p) { p.halo.reset(); }) << false;
        // Reverses the stored order while the page is hidden, so the cards must come back in the
        // new order.
        QTest::newRow("quick actions order") << Tab::quickActions << none << Step([](Pages& p) {
            QList<QuickAction> actions = p.f.quickActions.actions();
            std::reverse(actions.begin(), actions.end());
            p.f.quickActions.setActions(actions);
        }) << true;
        QTest::newRow("app added") << Tab::appBatch << none << Step([](Pages& p) {
            // Writes an empty desktop file and gives the fake workspace an entry for it before the
            // app list must accept it.
            const QString path = p.f.dir.filePath(QStringLiteral("Clock.desktop"));
            QFile(path).open(QIODevice::WriteOnly);
            p.f.workspace.applicationFiles.insert(path,
                                                  {std::nullopt, QStringLiteral("Clock"), std::nullopt, {}});
            QVERIFY(p.f.apps.addApp(path));
        }) << true;
        QTest::newRow("shortcut stored") << Tab::shortcuts << none << Step([](Pages&) {
            using namespace KeyboardShortcuts;
            // Stores Command+K for toggleBasic through the store installed by Pages.
            setShortcut(Shortcut(Key::k, Modifier::command),
                        shortcutName(KeyboardShortcutManager::Name::toggleBasic));
        }) << true;
        // Leaving the page ends the recording, as closing it did.
        QTest::newRow("left recording") << Tab::shortcuts << Step([](Pages& p) {
            // Recording starts while the page is shown. The change expected on return is that it
            // has ended.
            p.shortcuts()->recorders().constFirst()->startRecording();
        }) << none << true;
        QTest::newRow("hook port held") << Tab::aiHooks << none << Step([](Pages& p) {
            // The listener is restarted with a setup that fails to bind, so the page must show the
            // held port. The expected critical log is registered first.
            p.f.hookListenerSetup = {QStringLiteral("bind failed: Address already in use"), 65534};
            QTest::ignoreMessage(QtCriticalMsg, "listener failed: bind failed: Address already in use");
            p.f.aiHooks.stopListener();
            p.f.aiHooks.startListener();
        }) << true;
        QTest::newRow("shortcuts application appears")
            << Tab::focus << none
            << Step([](Pages& p) { p.f.workspace.shortcutsApplicationInstalled = true; }) << true;
        QTest::newRow("settings program gone")
            << Tab::permissions << none << Step([](Pages& p) { p.f.permissions.settingsPresent = false; })
            << true;
    }

    void aPageShownAgainShowsWhatANewOneWould() {
        QFETCH(SettingsTab, tab);
        QFETCH(Step, whileShown);
        QFETCH(Step, whileHidden);
        QFETCH(bool, kept);
        Pages p;
        // The scene opens on the row's tab. The page is kept in p so a step can reach it through
        // shortcuts().
        SettingsScene scene(p.f.services(), p.context(), tab);
        scene.show();
        settle();
        p.page = shownPage(scene);
        QWidget* built = p.page;
        if (whileShown)
            whileShown(p);
        settle();
        // The snapshot is taken before leaving, with whatever the shown step did.
        const QStringList before = seen(built);
        // "about" serves only as another page; no row uses it as its tab.
        scene.setSelection(SettingsTab::about);
        settle();
        if (whileHidden)
            whileHidden(p);
        settle();
        scene.setSelection(tab);
        settle();
        QWidget* again = shownPage(scene);
        QCOMPARE(again == built, kept);
        const QStringList shown = seen(again);
        // Requires a visible difference, so a row whose change did not show cannot pass by
        // matching an unchanged page.
        QVERIFY2(shown != before, "the change does not show");
        // Built after both steps, from the same services, as the reference for what the page
        // should show now.
        SettingsScene fresh(p.f.services(), p.context(), tab);
        fresh.show();
        settle();
        QCOMPARE(shown, seen(shownPage(fresh)));
        // Removes any autostart entry a row left behind, so later rows start without one.
        QFile::remove(LaunchAtLogin::entryPath());
    }
};

BRIMLARK_TEST_MAIN(TestSettingsPages)
#include "tst_settingspages.moc"
