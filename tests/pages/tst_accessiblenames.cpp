/*
 * Reads, through QAccessible, what a screen reader gets from single widgets of the panel and
 * settings: role, name, description, and the checkable and checked flags. build() maps each data
 * row's subject string to one widget, built inside a new host that replaces the previous one. When
 * the widget is a QAbstractButton, namesAndStates() also clicks it and expects the checked flag to
 * stay unchanged. The service and reminders fixtures last for the whole test case, and
 * initTestCase() adds one reminder so the reminders view has a row to find. A separate test checks
 * that labels wrapped to fit their width are read as a single line.
 */
#include "Brimlark/aihooks/views/AIHooksCheckRow.h"
#include "Brimlark/aihooks/views/AIHooksTab.h"
#include "Brimlark/controls/MediaRemoteBridge.h"
#include "Brimlark/controls/MediaService.h"
#include "Brimlark/controls/MirrorPlacementRow.h"
#include "Brimlark/kit/BrimlarkRoundedButton.h"
#include "Brimlark/organizer/NotesService.h"
#include "Brimlark/organizer/NotesView.h"
#include "Brimlark/organizer/RemindersView.h"
#include "Brimlark/pages/BasicMediaPane.h"
#include "Brimlark/pages/PageIndicator.h"
#include "Brimlark/quickactions/InlineCalculatorPopover.h"
#include "Brimlark/quickactions/QuickActionButton.h"
#include "Brimlark/quickactions/QuickActionsCard.h"
#include "Brimlark/settings/PermissionRow.h"
#include "Brimlark/settings/SettingsChoiceRow.h"
#include "Brimlark/settings/SettingsToggleRow.h"
#include "Brimlark/surface/GlowModeRow.h"
#include "Brimlark/surface/GlowTriggerRow.h"
#include "tests/support/RemindersFixture.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestMain.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

// Lets QAccessible::Role serve as a QTest data column type.
Q_DECLARE_METATYPE(QAccessible::Role)

// What a screen reader gets from the panel and the settings, read through QAccessible as the
// desktop's bridge reads it: roles, names and the checked state.
class TestAccessibleNames : public QObject {
    Q_OBJECT
private:
    // Shared by every data row; only the host and the widgets under it are rebuilt.
    ServiceFixture m_services;
    RemindersFixture m_reminders;
    // Replaced on each build() call, which deletes the previous row's widgets.
    std::unique_ptr<QWidget> m_host;

    // The widget `subject` names, built in a fresh host.
    QWidget* build(const QString& subject) {
        m_host = std::make_unique<QWidget>();
        QWidget* host = m_host.get();
        // Both page-dot subjects build an indicator over all advanced pages, with page 2 current.
        // "current" picks dot 2 and any other suffix picks dot 3.
        if (subject.startsWith(QLatin1String("page dot"))) {
            QList<AdvancedPage> pages;
            for (int i = 0; i < AdvancedPages::pageCount; ++i)
                pages.append(static_cast<AdvancedPage>(i));
            auto* dots = new PageIndicator(pages, 0, {}, 5, 16, 8, host);
            dots->setCurrent(2);
            return dots->dots().at(subject.endsWith(QLatin1String("current")) ? 2 : 3);
        }
        if (subject == QLatin1String("quick action shown"))
            return new QuickActionsCard(QuickAction{QuickAction::Kind::timer, true}, host);
        if (subject == QLatin1String("quick action hidden")) {
            auto* card = new QuickActionsCard(QuickAction{QuickAction::Kind::timer, true}, host);
            // Built shown and then set hidden, so the row checks the state after a change rather
            // than the constructor's.
            card->setShown(false, false);
            return card;
        }
        if (subject == QLatin1String("glow trigger"))
            return new GlowTriggerRow(QStringLiteral("music.note"),
                                      QStringLiteral("new media starts playing"),
                                      QStringLiteral("glow when a track starts"), true, host);
        if (subject.startsWith(QLatin1String("settings toggle"))) {
            // Built off. Only a subject ending in "on" switches it on; "settings toggle off" ends
            // in "ff" and stays off.
            auto* row = new SettingsToggleRow(QStringLiteral("open the notch on hover"),
                                              QStringLiteral("peek on pointer approach."), false, host);
            row->setOn(subject.endsWith(QLatin1String("on")), false);
            return row;
        }
        if (subject == QLatin1String("hook clients")) {
            auto* row = new AIHooksCheckRow(QStringLiteral("include other local tools"), host);
            // Switched on, then off, so the row expects the state of the last call.
            row->setOn(true);
            row->setOn(false);
            return row;
        }
        if (subject.startsWith(QLatin1String("glow mode"))) {
            auto* row = new GlowModeRow(HaloMode::oneShot, host);
            row->setSelected(subject.endsWith(QLatin1String("selected")));
            return row;
        }
        if (subject == QLatin1String("mirror placement"))
            return new MirrorPlacementRow(CameraMirrorService::Placement::detached, host);
        if (subject.startsWith(QLatin1String("open mode"))) {
            auto* row = new SettingsChoiceRow(QStringLiteral("default open mode"),
                                              {QStringLiteral("basic"), QStringLiteral("advanced")}, host);
            // The first option is selected. "selected" picks button 0 ("basic"); any other suffix
            // picks button 1 ("advanced").
            row->setSelected(0);
            return row->buttons().at(subject.endsWith(QLatin1String("selected")) ? 0 : 1);
        }
        if (subject.startsWith(QLatin1String("rule set"))) {
            auto* tab = new AIHooksTab(m_services.aiHooks, m_services.appState, host);
            // Drops the 9 characters of "rule set ", so "rule set focused" looks for the option
            // named "focused".
            const QString name = subject.mid(9);
            for (QAbstractButton* option : tab->findChildren<QAbstractButton*>()) {
                if (option->accessibleName() == name)
                    return option;
            }
            // No option with that name: the null makes QVERIFY(widget) fail the row.
            return nullptr;
        }
        if (subject.startsWith(QLatin1String("permission"))) {
            // Starts unknown; the "granted" suffix moves it to granted through setState, so both
            // the initial text and the updated text are read.
            auto* row = new PermissionRow(PermissionsCoordinator::Permission::calendar,
                                          PermissionsCoordinator::State::unknown, host);
            if (subject.endsWith(QLatin1String("granted")))
                row->setState(PermissionsCoordinator::State::granted);
            return row;
        }
        if (subject == QLatin1String("notes editor"))
            return (new NotesView(m_services.notes, nullptr, host))->editor();
        if (subject == QLatin1String("calculator field"))
            return (new InlineCalculatorPopover(QString(), QString(), {}, host))->field();
        if (subject == QLatin1String("mute without microphone")) {
            auto* button = new QuickActionButton(QuickAction::Kind::muteMic, host);
            button->setProblem(QStringLiteral("no microphone found"));
            return button;
        }
        // Every remaining subject reads from a reminders view. Rows appear only after the view
        // shows and loads, so the code waits up to 2000 ms. The wait's result is ignored; a
        // missing row surfaces as null and fails QVERIFY(widget).
        auto* view =
            new RemindersView(m_reminders.service, m_reminders.coordinator, &m_reminders.clock, host);
        host->show();
        (void)QTest::qWaitFor([view] { return view->findChild<QWidget*>(QStringLiteral("reminderRow")); },
                              2000);
        if (subject == QLatin1String("quick add"))
            return view->findChild<QLineEdit*>(QStringLiteral("quickAdd"));
        return view->findChild<QWidget*>(QStringLiteral("reminderRow"));
    }

private slots:
    // Runs once, so the reminder is there for every data row that builds a reminders view.
    void initTestCase() {
        m_reminders.add(QStringLiteral("r1"), QStringLiteral("Buy milk"), RemindersFixture::local(17, 0));
    }

    // description is the accessible Description text; checkable and checked are the two flags of
    // the accessible state.
    void namesAndStates_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("checked");
        using R = QAccessible::Role;
        QTest::newRow("current page dot") << "page dot current" << R::CheckBox << "reminders"
                                          << "selected" << true << true;
        // The other dot is still checkable but not checked, and it has no description.
        QTest::newRow("other page dot") << "page dot other" << R::CheckBox << "apps"
                                        << "" << true << false;
        QTest::newRow("quick action shown") << "quick action shown" << R::CheckBox << "timer"
                                            << "visible in basic mode." << true << true;
        QTest::newRow("quick action hidden") << "quick action hidden" << R::CheckBox << "timer"
                                             << "hidden from basic mode." << true << false;
        QTest::newRow("glow trigger") << "glow trigger" << R::CheckBox << "new media starts playing"
                                      << "" << true << true;
        QTest::newRow("hook clients") << "hook clients" << R::CheckBox << "include other local tools"
                                      << "" << true << false;
        QTest::newRow("settings toggle on")
            << "settings toggle on" << R::CheckBox << "open the notch on hover"
            << "" << true << true;
        QTest::newRow("settings toggle off")
            << "settings toggle off" << R::CheckBox << "open the notch on hover"
            << "" << true << false;
        // A one-of choice is a radio button; a press leaves what is checked to the stored choice.
        QTest::newRow("selected glow mode") << "glow mode selected" << R::RadioButton << "brief glow on event"
                                            << "" << true << true;
        QTest::newRow("other glow mode") << "glow mode other" << R::RadioButton << "brief glow on event"
                                         << "" << true << false;
        // The placement row is built without a selection, so it reads as unchecked.
        QTest::newRow("mirror placement") << "mirror placement" << R::RadioButton << "detached"
                                          << "" << true << false;
        QTest::newRow("selected open mode") << "open mode selected" << R::RadioButton << "basic"
                                            << "" << true << true;
        QTest::newRow("other open mode") << "open mode other" << R::RadioButton << "advanced"
                                         << "" << true << false;
        QTest::newRow("stored rule set") << "rule set focused" << R::RadioButton << "focused"
                                         << "" << true << true;
        QTest::newRow("other rule set") << "rule set full feed" << R::RadioButton << "full feed"
                                        << "" << true << false;
        // Taken from the coordinator so the expected description stays whatever reason text it
        // supplies.
        const QString calendarReason =
            PermissionsCoordinator::reason(PermissionsCoordinator::Permission::calendar);
        // Permission rows are plain clients and not buttons, so namesAndStates() never clicks
        // them.
        QTest::newRow("permission not asked")
            << "permission" << R::Client << "calendar: not asked" << calendarReason << false << false;
        QTest::newRow("permission granted")
            << "permission granted" << R::Client << "calendar: granted" << calendarReason << false << false;
        QTest::newRow("notes editor") << "notes editor" << R::EditableText << "note"
                                      << "" << false << false;
        // A field's description is its placeholder.
        QTest::newRow("calculator field") << "calculator field" << R::EditableText << "calculation"
                                          << "2+2" << false << false;
        QTest::newRow("mute without microphone") << "mute without microphone" << R::CheckBox << "mute mic"
                                                 << "no microphone found" << true << false;
        QTest::newRow("reminders quick add") << "quick add" << R::EditableText << "quick add a reminder"
                                             << "quick add a reminder\u2026" << false << false;
    }

    // Each data row builds its widget and compares the five accessible properties, in order,
    // against the row.
    void namesAndStates() {
        QFETCH(QString, subject);
        QFETCH(QAccessible::Role, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(bool, checkable);
        QFETCH(bool, checked);
        QWidget* widget = build(subject);
        QVERIFY(widget);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(read);
        QCOMPARE(read->role(), role);
        QCOMPARE(read->text(QAccessible::Name), name);
        QCOMPARE(read->text(QAccessible::Description), description);
        // The state bitfields are cast to bool so QCOMPARE compares matching types.
        QCOMPARE(bool(read->state().checkable), checkable);
        QCOMPARE(bool(read->state().checked), checked);
        // Pressing a check box or a page dot changes nothing by itself: the state stays the model's.
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->click();
            QCOMPARE(bool(read->state().checked), checked);
        }
    }

    // A text broken into lines only to fit its column is read as one line.
    void wrappedTextsAreReadWhole() {
        // Builds a media pane at 150 wide so that its label texts need breaking; processEvents
        // lets the layout run before the labels are read.
        MediaRemoteBridge bridge;
        MediaService media(bridge, &m_services.clock);
        BasicMediaPane pane(m_services.timer, media, {}, {}, {}, &m_services.clock);
        pane.resize(150, 176);
        pane.show();
        QCoreApplication::processEvents();
        bool sawBreak = false;
        for (QLabel* label : pane.findChildren<QLabel*>()) {
            sawBreak = sawBreak || label->text().contains(QLatin1Char('\n'));
            const QString read = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
            QVERIFY2(!read.contains(QLatin1Char('\n')), qPrintable(read));
        }
        // At least one label must really contain a line break; otherwise the loop proves nothing.
        QVERIFY(sawBreak);
    }
};

// Provides main() for this test class.
BRIMLARK_TEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
