/*
 * Tests for the onboarding steps: the welcome step's open-mode cards, the notice for a settings
 * file that could not be parsed, the permission rows and their "open denied permission" button,
 * the hook-connecting step with its buttons and rule chips, and the key caps of a shortcut
 * picture. The helpers at the top find widgets by accessible name or object name and read back
 * which cards are checked and what a row shows at its end. Most tests first set the fakes of a
 * fixture (StateFixture, ServiceFixture or HookViewFixture), and where needed refresh the
 * permissions coordinator, before building the step. They then click and check the stored
 * defaults, the fakes' records and the widgets.
 */
#include "Brimlark/kit/BrimlarkStatusBadge.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/settings/GeneralTab.h"
#include "Brimlark/settings/onboarding/OnboardingCard.h"
#include "Brimlark/settings/onboarding/PermissionsStep.h"
#include "Brimlark/settings/onboarding/ShortcutVisual.h"
#include "Brimlark/settings/onboarding/VibeCodingStep.h"
#include "Brimlark/settings/onboarding/WelcomeStep.h"
#include "tests/aihooks/views/HookViewFixture.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

// Registers PermissionStatus with the meta-type system so it can serve as a QTest data column and
// be read back by QFETCH.
Q_DECLARE_METATYPE(PermissionStatus)

namespace {

using Mode = AppState::DefaultOpenMode;
using State = PermissionsCoordinator::State;

// Searches every descendant, not just direct children, and returns the first card whose accessible
// name matches. Callers click the result without checking it, so each name they pass must be one a
// card carries.
OnboardingCard* card(QWidget* root, const QString& name) {
    for (OnboardingCard* card : root->findChildren<OnboardingCard*>())
        if (card->accessibleName() == name)
            return card;
    return nullptr;
}

// Names come back in findChildren order, and the tests compare whole lists, so each expected list
// follows the order in which the cards are found.
QStringList checkedCards(QWidget* root) {
    QStringList names;
    for (OnboardingCard* card : root->findChildren<OnboardingCard*>())
        if (card->isChecked())
            names << card->accessibleName();
    return names;
}

// The labels of the badges and buttons shown at the end of a row.
QStringList rowEnd(QWidget* row) {
    QStringList shown;
    // isVisibleTo(row) asks whether the widget would show once the row is shown. That lets this
    // read steps that were never shown, which is most of them here.
    for (QWidget* widget : row->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(row))
            continue;
        // A badge is checked before a button, so each widget adds at most one label.
        if (auto* badge = qobject_cast<BrimlarkStatusBadge*>(widget))
            shown << badge->label();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            shown << button->text();
    }
    return shown;
}

// findChild searches recursively by object name and yields nullptr when nothing matches.
QWidget* row(QWidget* root, const QString& name) {
    return root->findChild<QWidget*>(name);
}

} // namespace

class TestOnboardingSteps : public QObject {
    Q_OBJECT
private slots:
    void welcomeCardStoresTheOpenMode_data() {
        QTest::addColumn<Mode>("before");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QString>("stored");
        // The third row starts at advanced and clicks the card that is already chosen. The test
        // still expects exactly one change signal and the same stored value.
        QTest::newRow("full dashboard from basic") << Mode::basic << "full dashboard"
                                                   << "advanced";
        QTest::newRow("media first from advanced") << Mode::advanced << "media first"
                                                   << "basic";
        QTest::newRow("full dashboard again") << Mode::advanced << "full dashboard"
                                              << "advanced";
    }
    void welcomeCardStoresTheOpenMode() {
        QFETCH(Mode, before);
        QFETCH(QString, clicked);
        StateFixture f;
        f.appState.setDefaultOpenMode(before);
        WelcomeStep step(f.appState);
        // Exactly one open-mode card is checked before any click.
        QCOMPARE(checkedCards(&step).size(), 1);
        QSignalSpy stored(&f.appState, &AppState::defaultOpenModeChanged);
        card(&step, clicked)->click();
        QCOMPARE(stored.count(), 1);
        // A missing key reads as an empty string, which matches no expected value, so a click that
        // stores nothing fails here.
        QTEST(f.defaults.string(AppState::Keys::defaultOpenMode).value_or(QString()), "stored");
        QCOMPARE(checkedCards(&step), QStringList{clicked});
    }

    // Settings the store could not read are all back at their defaults, so onboarding comes back:
    // its first step and the general page say so and name the kept copy.
    void anUnreadableSettingsFileIsToldWithWhereItWent_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("told");
        // The first two contents cannot be parsed as JSON. The third is valid, so no set-aside
        // line is expected.
        QTest::newRow("garbage") << QByteArray("\x01\x02{{ not json") << true;
        QTest::newRow("cut short") << QByteArray("{\"brimlark.onboarded\": tr") << true;
        QTest::newRow("read") << QByteArray("{\"brimlark.onboarded\": false}") << false;
    }
    void anUnreadableSettingsFileIsToldWithWhereItWent() {
        QFETCH(QByteArray, content);
        QFETCH(bool, told);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        QFile file(path);
        // Checks that every byte was written, so the comparison with the kept copy below starts
        // from the exact content.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();
        if (told)
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("could not be parsed")));
        UserDefaults defaults(path);
        AppState appState(defaults);
        WelcomeStep step(appState);
        GeneralTab general(appState);
        // The casts give the initializer list a single element type, so both pages go through the
        // same checks.
        for (QWidget* page : {static_cast<QWidget*>(&step), static_cast<QWidget*>(&general)}) {
            auto* line = page->findChild<QLabel*>(QStringLiteral("setAsideLine"));
            QCOMPARE(line != nullptr, told);
            if (!line)
                continue;
            // The line names the kept copy's path, and that copy holds the original bytes
            // unchanged.
            QVERIFY(line->text().contains(appState.setAsidePath()));
            QFile aside(appState.setAsidePath());
            QVERIFY(aside.open(QIODevice::ReadOnly));
            QCOMPARE(aside.readAll(), content);
        }
    }

    void permissionRowsFollowTheirState_data() {
        QTest::addColumn<PermissionStatus>("calendar");
        QTest::addColumn<QStringList>("rowEnd");
        QTest::addColumn<bool>("openDeniedShown");
        // What a screen reader says of the card.
        QTest::addColumn<QString>("readAs");
        // Only a refused calendar brings the "open denied permission" button. "Write only" still
        // offers "allow", as "never asked" does.
        QTest::newRow("granted") << PermissionStatus::authorized << QStringList{"ready"} << false
                                 << "calendar: granted";
        QTest::newRow("never asked") << PermissionStatus::notDetermined << QStringList{"allow"} << false
                                     << "calendar: not asked";
        QTest::newRow("write only") << PermissionStatus::writeOnly << QStringList{"allow"} << false
                                    << "calendar: write only";
        QTest::newRow("denied") << PermissionStatus::denied << QStringList{"allow"} << true
                                << "calendar: denied";
    }
    void permissionRowsFollowTheirState() {
        QFETCH(PermissionStatus, calendar);
        ServiceFixture f;
        // The fakes are set and refresh() is called before the step is built.
        f.eventStore.events = calendar;
        f.eventStore.reminders = PermissionStatus::authorized;
        f.permissionsCoordinator.refresh();
        PermissionsStep step(f.permissionsCoordinator);
        QTEST(rowEnd(row(&step, QStringLiteral("calendarRow"))), "rowEnd");
        QTEST(row(&step, QStringLiteral("calendarRow"))->accessibleName(), "readAs");
        // The camera is left at the fixture's default, which this row expects to read as granted.
        QCOMPARE(row(&step, QStringLiteral("cameraRow"))->accessibleName(),
                 QStringLiteral("camera: granted"));
        QCOMPARE(rowEnd(row(&step, QStringLiteral("cameraRow"))), QStringList{"ready"});
        QAbstractButton* openDenied = buttonNamed(&step, QStringLiteral("open denied permission"));
        QTEST(openDenied != nullptr, "openDeniedShown");
    }

    void openDeniedOpensTheFirstRefusedOne_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QList<Permission>>("opened");
        QTest::newRow("the desktop has its settings") << true << QList<Permission>{Permission::reminders};
        // Nothing would open: the button is off from the start and says why.
        QTest::newRow("nothing opens") << false << QList<Permission>{};
    }
    void openDeniedOpensTheFirstRefusedOne() {
        QFETCH(bool, present);
        QFETCH(QList<Permission>, opened);
        ServiceFixture f;
        f.permissions.settingsPresent = present;
        // Reminders and camera are both refused, yet only reminders is expected to open, so the
        // step opens it ahead of the camera.
        f.eventStore.reminders = PermissionStatus::denied;
        f.permissions.video = PermissionStatus::denied;
        f.permissionsCoordinator.refresh();
        PermissionsStep step(f.permissionsCoordinator);
        QAbstractButton* openDenied = buttonNamed(&step, QStringLiteral("open denied permission"));
        // With no settings program, the button is disabled and carries a tooltip that says why.
        // With one, it is enabled and has no tooltip.
        QCOMPARE(openDenied->isEnabled(), present);
        QCOMPARE(openDenied->toolTip().isEmpty(), present);
        // Clicking a disabled button delivers nothing, so the "nothing opens" row expects an empty
        // list.
        QTest::mouseClick(openDenied, Qt::LeftButton);
        QCOMPARE(f.permissions.openedSettings, opened);
    }

    void failedNotificationRequestLeavesItDenied() {
        ServiceFixture f;
        // The fake's request fails with this error. The row must still end on "allow", and the
        // step must offer to open the denied permission.
        f.notifications.requestError = QStringLiteral("no notification server");
        PermissionsStep step(f.permissionsCoordinator);
        QWidget* notifications = row(&step, QStringLiteral("notificationsRow"));
        buttonNamed(notifications, QStringLiteral("allow"))->click();
        QCOMPARE(f.permissionsCoordinator.notifications(), State::denied);
        QCOMPARE(rowEnd(notifications), QStringList{"allow"});
        QVERIFY(buttonNamed(&step, QStringLiteral("open denied permission")));
    }

    void bringingForwardFindsOnlyAShownWindow() {
        // A shown window without the onboarding object name, so that a merely visible window is
        // not enough to be found.
        QWidget other;
        other.show();
        auto* window = new QWidget();
        window->setObjectName(QStringLiteral("BrimlarkOnboardingWindow"));
        window->show();
        QCOMPARE(bringOnboardingWindowForward(), window);
        // close() only hides the window here, so it still exists but is no longer found. It is
        // deleted by hand afterwards.
        window->close();
        QCOMPARE(bringOnboardingWindowForward(), nullptr);
        delete window;
        QCOMPARE(bringOnboardingWindowForward(), nullptr);
    }

    void connectBothTurnsBothOnThenInstalls() {
        HookViewFixture f;
        VibeCodingStep step(f.service, f.appState);
        // Nothing is picked yet, so "connect selected" starts disabled while "connect both" does
        // not.
        QVERIFY(!buttonNamed(&step, QStringLiteral("connect selected"))->isEnabled());
        QVERIFY(buttonNamed(&step, QStringLiteral("connect both"))->isEnabled());
        QCOMPARE(rowEnd(row(&step, QStringLiteral("claudeStatus"))),
                 QStringList({"needs access", "not connected"}));
        // Two picker answers are queued for connecting both tools; the codex-only test below
        // queues one.
        f.picker.answers = {f.home, f.home};
        QSignalSpy finished(&f.service, &AIHooksService::installFinished);
        buttonNamed(&step, QStringLiteral("connect both"))->click();
        QVERIFY(f.appState.allowClaudeHookInstall());
        QVERIFY(f.appState.allowCodexHookInstall());
        // installFinished may already have fired during the click, so the count is checked before
        // waiting up to ten seconds.
        QVERIFY(finished.count() == 1 || finished.wait(10000));
        // Besides both manage cards, the cards checked by default stay checked: "show other local
        // hooks" and the "focused" rule set.
        QCOMPARE(checkedCards(&step),
                 QStringList({"manage claude", "manage codex", "show other local hooks", "focused"}));
        QCOMPARE(rowEnd(row(&step, QStringLiteral("claudeStatus"))),
                 QStringList({"access ready", "connected"}));
        QCOMPARE(rowEnd(row(&step, QStringLiteral("codexStatus"))),
                 QStringList({"access ready", "connected"}));
        // Showing the step lays it out, so the rows' y positions can be compared: claude sits
        // above codex.
        step.show(); // laid out
        QWidget* claude = row(&step, QStringLiteral("claudeStatus"));
        QVERIFY(claude->y() < row(&step, QStringLiteral("codexStatus"))->y());
    }

    void connectSelectedConnectsOnlyCodex() {
        HookViewFixture f;
        VibeCodingStep step(f.service, f.appState);
        card(&step, QStringLiteral("manage codex"))->click();
        f.picker.answers = {f.home};
        QSignalSpy finished(&f.service, &AIHooksService::installFinished);
        buttonNamed(&step, QStringLiteral("connect selected"))->click();
        QVERIFY(finished.count() == 1 || finished.wait(10000));
        QVERIFY(f.service.hookInstallationStatus().codexInstalled);
        QVERIFY(!f.service.hookInstallationStatus().claudeInstalled);
        QCOMPARE(rowEnd(row(&step, QStringLiteral("claudeStatus"))),
                 QStringList({"needs access", "not connected"}));
        QCOMPARE(rowEnd(row(&step, QStringLiteral("codexStatus"))),
                 QStringList({"access ready", "connected"}));
    }

    // Disabled until a tool is picked, "connect selected" is drawn dimmed, not in the bright fill
    // that asks for a click.
    void connectSelectedIsDimmedWhileDisabled() {
        HookViewFixture f;
        VibeCodingStep step(f.service, f.appState);
        step.resize(640, 700);
        step.show();
        QAbstractButton* button = buttonNamed(&step, QStringLiteral("connect selected"));
        // Samples the grabbed button six pixels in from its left edge at mid height, inside its
        // fill. The step is shown first so the grab is painted at its laid-out size.
        const auto fill = [button] {
            const QImage image = button->grab().toImage();
            return image.pixelColor(6, image.height() / 2);
        };
        QVERIFY(!button->isEnabled());
        const QColor disabled = fill();
        card(&step, QStringLiteral("manage codex"))->click();
        QVERIFY(button->isEnabled());
        const QColor enabled = fill();
        // The enabled fill's hue must lie within 2 of the theme's warning hue.
        QVERIFY2(std::abs(enabled.hue() - BrimlarkTheme::warning().hue()) <= 2, qPrintable(enabled.name()));
        // For example, an enabled fill with value 0.9 needs a disabled value below 0.54.
        QVERIFY2(disabled.valueF() < enabled.valueF() * 0.6,
                 qPrintable(disabled.name() + " " + enabled.name()));
    }

    void chipsStoreTheRuleSet_data() {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("stored");
        // The chip titles are stored as their camel-case names.
        QTest::newRow("approvals only") << "approvals only"
                                        << "approvalsOnly";
        QTest::newRow("focused") << "focused"
                                 << "focused";
        QTest::newRow("full feed") << "full feed"
                                   << "fullFeed";
    }
    void chipsStoreTheRuleSet() {
        QFETCH(QString, chip);
        HookViewFixture f;
        VibeCodingStep step(f.service, f.appState);
        card(&step, chip)->click();
        QTEST(f.defaults.string(AppState::Keys::hookRulePreset).value_or(QString()), "stored");
        // Picking a chip leaves exactly one rule chip checked, alongside the independent "show
        // other local hooks" card.
        QCOMPARE(checkedCards(&step), QStringList({"show other local hooks", chip}));
    }

    void keyCapsAreJoinedByPlusSigns_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("caps");
        QTest::addColumn<int>("plusSigns");
        QTest::addColumn<QString>("written");
        // "command" draws as Super and "option" as Alt. There is one plus sign fewer than caps,
        // none for zero keys, and a repeated key is kept, not merged.
        QTest::newRow("one key") << QStringList{"command"} << QStringList{"Super"} << 0 << "Super";
        QTest::newRow("no keys") << QStringList{} << QStringList{} << 0 << "";
        QTest::newRow("the same key twice") << QStringList{"N", "N"} << QStringList{"N", "N"} << 1 << "N+N";
        QTest::newRow("modifiers") << QStringList{"command", "option", "N"}
                                   << QStringList{"Super", "Alt", "N"} << 2 << "Super+Alt+N";
    }
    void keyCapsAreJoinedByPlusSigns() {
        QFETCH(QStringList, keys);
        QList<ShortcutToken> tokens;
        for (const QString& key : keys)
            tokens << (key == QLatin1String("command")  ? ShortcutToken::command()
                       : key == QLatin1String("option") ? ShortcutToken::option()
                                                        : ShortcutToken::character(key));
        ShortcutVisual visual(tokens);
        QStringList caps;
        // The caps are found by the object name "keyCap", in child order, so the list reads left
        // to right as they were created.
        for (QWidget* cap : visual.findChildren<QWidget*>(QStringLiteral("keyCap")))
            caps << cap->accessibleName();
        QTEST(caps, "caps");
        QTEST(int(visual.findChildren<QWidget*>(QStringLiteral("plus")).size()), "plusSigns");
        QTEST(visual.accessibleName(), "written");
    }
};

BRIMLARK_TEST_MAIN(TestOnboardingSteps)
#include "tst_onboardingsteps.moc"
