/*
 * Tests the AI hooks settings tab over a HookViewFixture, whose service has real folder access and
 * installer in a private home folder. Each test builds an AIHooksTab over the fixture's service
 * and app state, then acts through the tab's own buttons or through the fixture's service, fake
 * picker, bookmarks and workspace, and reads back status texts, row states, button looks and saved
 * defaults. Two helpers find a tool's row by object name and reduce it to one list (state text,
 * then controls), so each install stage is checked with a single compare. Installs finish through
 * the service's installFinished signal, so tests wait on it before checking. The hosting test uses
 * a ServiceFixture coordinator instead, and screenshots run only when a screenshot folder is set.
 */
#include "Brimlark/aihooks/views/AIHooksCheckRow.h"
#include "Brimlark/aihooks/views/AIHooksConnectedBadge.h"
#include "Brimlark/aihooks/views/AIHooksTab.h"
#include "Brimlark/kit/BrimlarkRoundedButton.h"
#include "Brimlark/settings/SettingsScene.h"
#include "tests/aihooks/views/HookViewFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestMain.h"

#include <QLabel>

#include <memory>

using Preset = AppState::HookRulePreset;

namespace {

// Searches only shown widgets, because a rebuilt tab keeps its old content hidden until it is
// deleted. A row's object name is the tool key followed by "Row", so the codex row is the one
// named aiHookToolKey(codex) + "Row". Returns null when no such row is on show.
QWidget* row(AIHooksTab& tab, AIHookTool tool) {
    for (QWidget* widget : shown<QWidget>(&tab))
        if (widget->objectName() == aiHookToolKey(tool) + QStringLiteral("Row"))
            return widget;
    return nullptr;
}

// The row's state text and its control: a button's title, or "badge".
QStringList rowState(AIHooksTab& tab, AIHookTool tool) {
    // The first entry is the text the tab reports for the tool.
    QWidget* r = row(tab, tool);
    // The check below proves that this same text is really on show in the row. If it is not, the
    // whole result becomes a single marker entry, so a failing QCOMPARE prints the reason instead
    // of a misleading list.
    QStringList found{tab.toolStateText(tool)};
    QStringList labels;
    for (QLabel* label : shown<QLabel>(r))
        labels << label->text();
    if (!labels.contains(tab.toolStateText(tool)))
        return {"state text not shown"};
    // After the state text come the row's visible button titles in layout order, then "badge" if a
    // connected badge shows. For example, a connected codex row reads {"connected and ready",
    // "badge"}.
    found << buttonTexts(r);
    if (!shown<AIHooksConnectedBadge>(r).isEmpty())
        found << "badge";
    return found;
}

} // namespace

// The settings tab of the AI hooks, over a service with real tool wiring in a private home.
class TestAIHooksTab : public QObject {
    Q_OBJECT
private slots:
    // Walks the tools through no access, access granted, connected, and a lost grant. At every
    // step it checks the header, each row and the send-test button.
    void textsFollowEachInstallState() {
        HookViewFixture f;
        AIHooksTab tab(f.service, f.appState);
        auto sendTest = [&] { return buttonNamed(&tab, "send test"); };

        QCOMPARE(tab.statusTitle(), QStringLiteral("connect a coding tool"));
        QCOMPARE(tab.statusSubtitle(), QStringLiteral("grant access once and connect codex or claude."));
        QCOMPARE(rowState(tab, AIHookTool::codex),
                 QStringList({"needs one-time folder access", "grant access"}));
        QCOMPARE(rowState(tab, AIHookTool::claude),
                 QStringList({"needs one-time folder access", "grant access"}));
        // The send-test button starts disabled; it is checked again once codex has been installed
        // below.
        QVERIFY(!sendTest()->isEnabled());

        // The fake picker answers the next folder request with the home folder, so the click
        // grants access to the same folder the installer writes into.
        f.picker.answers = {f.home};
        buttonNamed(row(tab, AIHookTool::codex), "grant access")->click();
        QCOMPARE(rowState(tab, AIHookTool::codex),
                 QStringList({"access granted, ready to connect", "connect"}));
        auto* connectButton = buttonNamed<BrimlarkRoundedButton>(row(tab, AIHookTool::codex), "connect");
        QCOMPARE(connectButton->look().fill, BrimlarkTheme::accent());
        // The spy is made before the click, so a signal emitted during the click is already
        // counted. count() == 1 covers that case; wait() covers a later finish, up to ten seconds.
        QSignalSpy finished(&f.service, &AIHooksService::installFinished);
        connectButton->click();
        QVERIFY(finished.count() == 1 || finished.wait(10000));

        QCOMPARE(tab.statusTitle(), QStringLiteral("codex is connected"));
        QCOMPARE(tab.statusSubtitle(), QStringLiteral("local only. approvals, finishes, and errors."));
        QCOMPARE(rowState(tab, AIHookTool::codex), QStringList({"connected and ready", "badge"}));
        QCOMPARE(shown<AIHooksConnectedBadge>(row(tab, AIHookTool::codex)).first()->tint(),
                 BrimlarkTheme::accent());
        QCOMPARE(rowState(tab, AIHookTool::claude),
                 QStringList({"needs one-time folder access", "grant access"}));
        QVERIFY(sendTest()->isEnabled());

        // Claude is granted and installed through the fixture helpers rather than the tab. With
        // both tools installed, the header switches to its "ready" title.
        f.grant(AIHookTool::claude);
        QVERIFY(f.install(true, false));
        QCOMPARE(tab.statusTitle(), QStringLiteral("ai hooks are ready"));

        // The grants are lost while the hooks stay written: connected, yet asking for the folder.
        f.bookmarks.resolveError = QStringLiteral("gone");
        // The bookmarks now fail to resolve, so the refresh finds the folder access gone while the
        // hook files stay written. The codex row keeps "connected and ready" but shows "grant
        // access" where the badge was, and the header still counts the hooks ready.
        f.service.refreshStatus();
        QCOMPARE(rowState(tab, AIHookTool::codex), QStringList({"connected and ready", "grant access"}));
        QCOMPARE(tab.statusTitle(), QStringLiteral("ai hooks are ready"));

        sendTest()->click();
        // The test event sent by the button is the newest in the store.
        QCOMPARE(f.service.events().first().title, QStringLiteral("claude is coding"));
        // A rule set that keeps a working event off the notch: the tab says it came all the same.
        f.appState.setHookRulePreset(AppState::HookRulePreset::approvalsOnly);
        sendTest()->click();
        // Looks the line up by object name among shown labels only, and returns an empty string
        // when none is on show.
        auto testLine = [&] {
            const auto labels = shown<QLabel>(&tab);
            for (QLabel* label : labels)
                if (label->objectName() == QLatin1String("testLine"))
                    return label->text();
            return QString();
        };
        QCOMPARE(testLine(), QStringLiteral("test event arrived · hidden by this rule set"));
        // Under full feed the same click gives the line without the hidden note.
        f.appState.setHookRulePreset(AppState::HookRulePreset::fullFeed);
        sendTest()->click();
        QCOMPARE(testLine(), QStringLiteral("test event arrived"));
    }

    // The message line is absent until there is something to say; a grant then shows its success
    // message in the accent colour.
    void messageLineShowsTheErrorFirst() {
        HookViewFixture f;
        AIHooksTab tab(f.service, f.appState);
        auto line = [&] {
            const auto labels = shown<QLabel>(&tab);
            for (QLabel* label : labels)
                if (label->objectName() == QLatin1String("messageLine"))
                    return label;
            return static_cast<QLabel*>(nullptr);
        };
        QVERIFY(!line());
        f.grant(AIHookTool::codex);
        QCOMPARE(line()->text(), QStringLiteral("codex cli folder access granted."));
        QCOMPARE(line()->palette().color(QPalette::WindowText), BrimlarkTheme::accent());

        // A failed action leaves the message and sets the error, which wins.
        HookEvent asking;
        // An asking event whose approve action opens a URL. The fake workspace is then told to
        // fail opening, so runAction fails and sets the service's last error.
        asking.id = QUuid::createUuid();
        asking.source = HookEvent::Source::claude;
        asking.status = HookEvent::Status::asking;
        asking.timestamp = QDateTime::currentDateTimeUtc();
        asking.approveAction = HookEvent::Action{HookEvent::Action::Kind::approve, QStringLiteral("Approve"),
                                                 std::nullopt, QUrl(QStringLiteral("https://x.test/a"))};
        f.service.ingest(asking);
        f.workspace.openUrlSucceeds = false;
        f.service.runAction(asking.id, HookEvent::Action::Kind::approve);
        // The install message is still set, which proves the line chose the error over it. The
        // error is shown lower-cased, in the danger colour, and as plain text.
        QVERIFY(!f.service.lastInstallMessage().isEmpty());
        QCOMPARE(line()->text(), f.service.lastError().toLower());
        QCOMPARE(line()->palette().color(QPalette::WindowText), BrimlarkTheme::danger());
        QCOMPARE(line()->textFormat(), Qt::PlainText);
    }

    // Each click writes through to the app state and its defaults store at once.
    void presetAndOtherToolsAreSavedAtOnce() {
        HookViewFixture f;
        AIHooksTab tab(f.service, f.appState);
        auto option = [&](const QString& text) { return buttonNamed<BrimlarkRoundedButton>(&tab, text); };
        // The selected preset's button is filled with the warning colour, so "focused" is the
        // preset in force when the tab opens. Clicking it again keeps it selected; after "full
        // feed" is picked, "focused" goes back to the notch black fill.
        QCOMPARE(option("focused")->look().fill, BrimlarkTheme::warning());
        option("focused")->click();
        QCOMPARE(f.appState.hookRulePreset(), Preset::focused);
        QCOMPARE(option("focused")->look().fill, BrimlarkTheme::warning());
        option("full feed")->click();
        QCOMPARE(f.appState.hookRulePreset(), Preset::fullFeed);
        // The defaults store holds the preset under its key as the enum's name, "fullFeed".
        QCOMPARE(f.defaults.value(AppState::Keys::hookRulePreset), QVariant(QStringLiteral("fullFeed")));
        QCOMPARE(option("full feed")->look().fill, BrimlarkTheme::warning());
        QCOMPARE(option("focused")->look().fill, BrimlarkTheme::notchBlack());

        // The first shown check row is the "include other local tools" toggle. It is looked up
        // afresh after each click rather than kept across clicks.
        auto others = [&] { return shown<AIHooksCheckRow>(&tab).first(); };
        QCOMPARE(others()->text(), QStringLiteral("include other local tools"));
        // The test starts from whatever value the app state holds, so it passes whichever default
        // is in force.
        const bool before = f.appState.showOtherHookClients();
        QCOMPARE(others()->isOn(), before);
        others()->click();
        QCOMPARE(f.appState.showOtherHookClients(), !before);
        QCOMPARE(f.defaults.value(AppState::Keys::showOtherHookClients), QVariant(!before));
        QCOMPARE(others()->isOn(), !before);
        others()->click();
        QCOMPARE(f.appState.showOtherHookClients(), before);
        QCOMPARE(others()->isOn(), before);
    }

    // The tab is built only once its page is selected: the scene holds none until the AI hooks
    // page is chosen.
    void settingsWindowHostsTheTab() {
        ServiceFixture f;
        auto coordinator = f.makeCoordinator();
        auto* scene = coordinator->openSettings()->findChild<SettingsScene*>();
        QVERIFY(!scene->findChild<AIHooksTab*>());
        scene->setSelection(SettingsTab::aiHooks);
        QVERIFY(scene->findChild<AIHooksTab*>());
        brimlark::test::saveScreenshot(scene, QStringLiteral("settings-aihooks"));
    }

    // Runs only when a screenshot folder is set in the environment.
    void screenshots() {
        if (brimlark::test::screenshotDir().isEmpty())
            QSKIP("BRIMLARK_SCREENSHOT_DIR is not set");
        HookViewFixture f;
        // The dark host takes the tab and is owned by the unique_ptr. Because the host is declared
        // after the fixture, it is destroyed first, so the tab never outlives the service it
        // watches.
        auto* tab = new AIHooksTab(f.service, f.appState);
        std::unique_ptr<QWidget> host(darkHost(tab, QSize(560, 420)));
        brimlark::test::saveScreenshot(host.get(), QStringLiteral("aihooks-tab-nothing-granted"));
        // The listener is started before the install, so the second picture is taken with it
        // running.
        f.service.startListener();
        f.grant(AIHookTool::codex);
        QVERIFY(f.install(false, true));
        brimlark::test::saveScreenshot(host.get(), QStringLiteral("aihooks-tab-codex-connected"));
    }
};

BRIMLARK_TEST_MAIN(TestAIHooksTab)
#include "tst_aihookstab.moc"
