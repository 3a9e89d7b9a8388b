#include "Brimlark/core/AppState.h"
#include "Brimlark/core/EnumText.h"
#include "Brimlark/core/InteractionEngine.h"
#include "Brimlark/kit/BrimlarkPill.h"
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
    ServiceFixture f;
    FakeKeyboardLayout keyboardLayout;
    FakeHotKeys hotKeys;
    KeyboardShortcuts::CarbonKeyboardShortcuts registry{&hotKeys};
    InteractionEngine engine{f.appState, &f.clock};
    std::unique_ptr<HaloController> halo =
        std::make_unique<HaloController>(f.appState, f.media, f.aiHooks, engine, &f.clock);

    Pages() { KeyboardShortcuts::install(&f.defaults, &keyboardLayout, &registry); }
    ~Pages() {
        f.aiHooks.stopListener();
        KeyboardShortcuts::install(nullptr, nullptr, nullptr);
    }

    SettingsScene::Context context() {
        SettingsScene::Context context;
        context.halo = halo.get();
        context.apps = &f.apps;
        context.shortcutStore = &f.defaults;
        context.shortcutRegistry = &registry;
        return context;
    }
};

using Step = std::function<void(Pages&, QWidget* page)>;

// The page the scene shows.
QWidget* shownPage(SettingsScene& scene) {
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
    const auto describe = [&lines](QWidget* widget) {
        QStringList parts{QString::fromLatin1(widget->metaObject()->className())};
        if (auto* label = qobject_cast<QLabel*>(widget))
            parts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            parts << button->text() << QString::number(button->isChecked());
        if (auto* pill = qobject_cast<BrimlarkPill*>(widget))
            parts << pill->label();
        parts << QString::number(widget->isEnabled()) << widget->accessibleName()
              << widget->accessibleDescription() << widget->toolTip();
        lines << parts.join(QLatin1Char('|'));
    };
    describe(page);
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (widget->isVisibleTo(page))
            describe(widget);
    }
    return lines;
}

void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

BrimlarkShortcutRecorder* firstRecorder(QWidget* page) {
    return qobject_cast<ShortcutsTab*>(page)->recorders().constFirst();
}

} // namespace

Q_DECLARE_METATYPE(Step)

// The settings window keeps each page once built; a page shown again shows what one built anew
// would, whatever changed while it was hidden.
class TestSettingsPages : public QObject {
    Q_OBJECT
private slots:
    void aPageShownAgainShowsWhatANewOneWould_data() {
        QTest::addColumn<SettingsTab>("tab");
        // Done while the page is shown, before another is chosen.
        QTest::addColumn<Step>("whileShown");
        // Done while another page is shown.
        QTest::addColumn<Step>("whileHidden");
        // Whether the page object itself is still the one first built.
        QTest::addColumn<bool>("kept");
        using Kind = QuickAction::Kind;
        using Placement = CameraMirrorService::Placement;
        using Preset = AppState::HookRulePreset;
        const Step nothing;

        QTest::newRow("general: hover switched elsewhere")
            << SettingsTab::general << nothing << Step([](Pages& p, QWidget*) {
                   p.f.appState.setHoverToPeekEnabled(!p.f.appState.hoverToPeekEnabled());
               })
            << true;
        QTest::newRow("general: open delay")
            << SettingsTab::general << nothing
            << Step([](Pages& p, QWidget*) { p.f.appState.setHoverPeekDelay(0.4); }) << true;
        // Removed by hand: nothing announces it, the page reads the entry as it comes back.
        QTest::newRow("general: autostart entry removed")
            << SettingsTab::general << Step([](Pages&, QWidget*) { LaunchAtLogin::setEnabled(true); })
            << Step([](Pages&, QWidget*) { QVERIFY(QFile::remove(LaunchAtLogin::entryPath())); }) << true;
        QTest::newRow("glow: mode") << SettingsTab::glow << nothing << Step([](Pages& p, QWidget*) {
            p.f.appState.setHaloMode(p.f.appState.haloMode() == HaloMode::off ? HaloMode::ambient
                                                                              : HaloMode::off);
        }) << true;
        // The page goes with the glow it drives; the title stands in for it.
        QTest::newRow("glow: the glow goes")
            << SettingsTab::glow << nothing << Step([](Pages& p, QWidget*) { p.halo.reset(); }) << false;
        QTest::newRow("quick actions: one hidden")
            << SettingsTab::quickActions << nothing
            << Step([](Pages& p, QWidget*) { p.f.quickActions.toggle(Kind::calculator); }) << true;
        QTest::newRow("quick actions: reordered")
            << SettingsTab::quickActions << nothing << Step([](Pages& p, QWidget*) {
                   QList<QuickAction> actions = p.f.quickActions.actions();
                   std::reverse(actions.begin(), actions.end());
                   p.f.quickActions.setActions(actions);
               })
            << true;
        QTest::newRow("app batch: an app added")
            << SettingsTab::appBatch << nothing << Step([](Pages& p, QWidget*) {
                   const QString path = p.f.dir.filePath(QStringLiteral("Clock.desktop"));
                   QFile(path).open(QIODevice::WriteOnly);
                   p.f.workspace.applicationFiles.insert(
                       path, {std::nullopt, QStringLiteral("Clock"), std::nullopt, QString()});
                   QVERIFY(p.f.apps.addApp(path));
               })
            << true;
        QTest::newRow("shortcuts: stored elsewhere")
            << SettingsTab::shortcuts << nothing << Step([](Pages&, QWidget*) {
                   using namespace KeyboardShortcuts;
                   setShortcut(Shortcut(Key::k, Modifier::command | Modifier::option),
                               shortcutName(KeyboardShortcutManager::Name::toggleBasic));
               })
            << true;
        // Leaving the page ends the recording, as closing it did.
        QTest::newRow("shortcuts: left while recording")
            << SettingsTab::shortcuts << Step([](Pages&, QWidget* page) {
                   firstRecorder(page)->startRecording();
                   QVERIFY(firstRecorder(page)->isRecording());
               })
            << Step([](Pages&, QWidget* page) { QVERIFY(!firstRecorder(page)->isRecording()); }) << true;
        QTest::newRow("ai hooks: rule preset")
            << SettingsTab::aiHooks << nothing << Step([](Pages& p, QWidget*) {
                   const Preset now = p.f.appState.hookRulePreset();
                   p.f.appState.setHookRulePreset(now == Preset::approvalsOnly ? Preset::focused
                                                                               : Preset::approvalsOnly);
               })
            << true;
        QTest::newRow("ai hooks: port held by another user")
            << SettingsTab::aiHooks << nothing << Step([](Pages& p, QWidget*) {
                   p.f.hookListenerSetup = {QStringLiteral("bind failed: Address already in use"), 65534};
                   QTest::ignoreMessage(QtCriticalMsg,
                                        "listener failed: bind failed: Address already in use");
                   p.f.aiHooks.stopListener();
                   p.f.aiHooks.startListener();
               })
            << true;
        QTest::newRow("focus: a toggle's outcome")
            << SettingsTab::focus << nothing << Step([](Pages& p, QWidget*) {
                   p.f.focus.toggleDND({});
                   QTRY_VERIFY(p.f.focus.lastDNDToggle().has_value());
               })
            << true;
        QTest::newRow("focus: a shortcuts application appears")
            << SettingsTab::focus << nothing
            << Step([](Pages& p, QWidget*) { p.f.workspace.shortcutsApplicationInstalled = true; }) << true;
        QTest::newRow("mirror: placement") << SettingsTab::mirror << nothing << Step([](Pages& p, QWidget*) {
            const bool detached = p.f.mirror.placement() == Placement::detached;
            p.f.mirror.setPlacement(detached ? Placement::popover : Placement::detached);
        }) << true;
        QTest::newRow("permissions: camera denied")
            << SettingsTab::permissions << nothing << Step([](Pages& p, QWidget*) {
                   p.f.permissions.video = PermissionStatus::denied;
                   p.f.permissionsCoordinator.refresh();
               })
            << true;
        QTest::newRow("permissions: the settings program goes")
            << SettingsTab::permissions << nothing
            << Step([](Pages& p, QWidget*) { p.f.permissions.settingsPresent = false; }) << true;
    }

    void aPageShownAgainShowsWhatANewOneWould() {
        QFETCH(SettingsTab, tab);
        QFETCH(Step, whileShown);
        QFETCH(Step, whileHidden);
        QFETCH(bool, kept);
        Pages p;
        SettingsScene scene(p.f.services(), p.context(), tab);
        scene.show();
        settle();
        QWidget* built = shownPage(scene);
        QVERIFY(built);
        if (whileShown)
            whileShown(p, built);
        settle();
        const QStringList before = seen(built);

        const SettingsTab other = tab == SettingsTab::about ? SettingsTab::general : SettingsTab::about;
        scene.setSelection(other);
        settle();
        QVERIFY(!built->isVisibleTo(&scene));
        whileHidden(p, built);
        settle();
        scene.setSelection(tab);
        settle();
        QWidget* again = shownPage(scene);
        QVERIFY(again);
        QCOMPARE(again == built, kept);
        const QStringList shown = seen(again);
        QVERIFY2(shown != before, "the change does not show on the page");

        SettingsScene fresh(p.f.services(), p.context(), tab);
        fresh.show();
        settle();
        QCOMPARE(shown, seen(shownPage(fresh)));
        QFile::remove(LaunchAtLogin::entryPath());
    }
};

BRIMLARK_TEST_MAIN(TestSettingsPages)
#include "tst_settingspages.moc"
