/*
 * Checks that a screen reader's accessibility action on a choice button does what a click does,
 * for five groups of choices: the welcome step's cards, the advanced panel's page dots, the
 * onboarding rule sets, the general tab's open modes and the mirror placement rows. For each data
 * row, build() fills the two function members: group returns the buttons in order and stored reads
 * the resulting value as text. The test body fires the action through QAccessible, waits for
 * stored() to match, then asks group() again and reads each button's accessible checked state.
 * Each test function starts with init() and ends with cleanup().
 */
#include "Brimlark/controls/MirrorPlacementRow.h"
#include "Brimlark/controls/MirrorTab.h"
#include "Brimlark/core/EnumText.h"
#include "Brimlark/organizer/CalendarService.h"
#include "Brimlark/organizer/RemindersService.h"
#include "Brimlark/pages/AdvancedModeView.h"
#include "Brimlark/pages/PageIndicator.h"
#include "Brimlark/settings/GeneralTab.h"
#include "Brimlark/settings/onboarding/VibeCodingStep.h"
#include "Brimlark/settings/onboarding/WelcomeStep.h"
#include "Brimlark/surface/NotchRootView.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestMain.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QTest>

#include <functional>
#include <memory>

using Mode = InteractionEngine::Mode;

// A screen reader's action on a choice does what a click does: the choice is stored, what it
// shows follows, and one item of its group is checked, never two.
class TestAccessibleActions : public QObject {
    Q_OBJECT
private:
    // Created again for each test function by init(); the views built in build() read the app
    // state, AI hooks and mirror services from it.
    std::unique_ptr<ServiceFixture> f;
    std::unique_ptr<InteractionEngine> engine;
    std::unique_ptr<CalendarService> calendar;
    std::unique_ptr<RemindersService> reminders;
    // Built only for the "page dots" subject; the other subjects leave it null.
    std::unique_ptr<NotchRootView> root;
    // Parent of the step and tab widgets built in build(), so resetting it deletes them.
    std::unique_ptr<QWidget> host;

    // The buttons of one group of choices, in order, as they are now.
    std::function<QList<QAbstractButton*>()> group;
    // What is stored (or shown, for the panel's page) after the action, in words.
    std::function<QString()> stored;

    // Returns matches in the order of `names`, not in widget order, so a data row's target index
    // counts along that list. A button matches on its accessible name or its text. A name with no
    // match adds nothing and shifts later indices down; a name matching two buttons adds both.
    static QList<QAbstractButton*> named(QWidget* parent, const QStringList& names) {
        QList<QAbstractButton*> found;
        for (const QString& name : names) {
            for (QAbstractButton* button : parent->findChildren<QAbstractButton*>()) {
                if (button->accessibleName() == name || button->text() == name)
                    found.append(button);
            }
        }
        return found;
    }

    // Any subject not matched by the branches below, such as "mirror", builds the mirror tab.
    void build(const QString& subject) {
        if (subject == QLatin1String("start in")) {
            auto* step = new WelcomeStep(f->appState, host.get());
            group = [step] { return named(step, {"media first", "full dashboard"}); };
            stored = [this] { return rawValue(f->appState.defaultOpenMode()); };
        } else if (subject == QLatin1String("page dots")) {
            NotchRootView::Inputs in;
            in.interactionEngine = engine.get();
            root = std::make_unique<NotchRootView>(f->services(), in, f->screens);
            // Starts the panel on page 0, which the row "current page dot stays" expects to find
            // already checked.
            engine->setMode(Mode::advanced(0));
            root->resize(720, 468);
            root->show();
            group = [this] {
                // The cast is null while the root shows another mode view; the empty list then
                // lets the QTRY checks in the test keep polling.
                auto* view = qobject_cast<AdvancedModeView*>(root->modeView());
                return view ? view->pageIndicator()->dots() : QList<QAbstractButton*>();
            };
            // The page as a decimal string: after dot 3 is pressed, the expected text is "3".
            stored = [this] { return QString::number(engine->mode().page()); };
        } else if (subject == QLatin1String("rule set")) {
            auto* step = new VibeCodingStep(f->aiHooks, f->appState, host.get());
            group = [step] { return named(step, {"approvals only", "focused", "full feed"}); };
            stored = [this] { return rawValue(f->appState.hookRulePreset()); };
        } else if (subject == QLatin1String("open mode")) {
            auto* tab = new GeneralTab(f->appState, host.get());
            group = [tab] { return named(tab, {"basic", "advanced"}); };
            stored = [this] { return rawValue(f->appState.defaultOpenMode()); };
        } else {
            auto* tab = new MirrorTab(f->mirror, host.get());
            group = [tab] {
                QList<QAbstractButton*> rows;
                for (QAbstractButton* row : tab->rows())
                    rows.append(row);
                return rows;
            };
            // The placement as an integer, so the data rows expect row index and enum value to
            // agree: pressing row 2 expects "2".
            stored = [this] { return QString::number(int(f->mirror.placement())); };
        }
        // Shows the step or tab children; for page dots the host is empty and the root view was
        // shown on its own.
        host->show();
    }

private slots:
    void init() {
        f = std::make_unique<ServiceFixture>();
        // Reduced motion is switched on before any view is built.
        f->accessibility.setReduceMotion(true);
        engine = std::make_unique<InteractionEngine>(f->appState, &f->clock);
        calendar = std::make_unique<CalendarService>(f->permissionsCoordinator);
        reminders = std::make_unique<RemindersService>(f->permissionsCoordinator);
        f->setOrganizer(calendar.get(), reminders.get());
        host = std::make_unique<QWidget>();
    }
    // Tears down in reverse dependency order: the widgets first, then the root view, which holds
    // the engine pointer, then the organizer services and the engine, and finally the fixture they
    // all read.
    void cleanup() {
        host.reset();
        root.reset();
        reminders.reset();
        calendar.reset();
        engine.reset();
        f.reset();
    }

    // target indexes group(), action is a standard QAccessible action name, after is the expected
    // stored() text, and checkedAfter is the only index that may report checked afterwards.
    void actionDoesWhatAClickDoes_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("checkedAfter");
        const QString press = QAccessibleActionInterface::pressAction();
        const QString toggle = QAccessibleActionInterface::toggleAction();
        QTest::newRow("start in: the other card, pressed") << "start in" << 1 << press << "advanced" << 1;
        QTest::newRow("start in: the other card, toggled") << "start in" << 1 << toggle << "advanced" << 1;
        // A toggle on the card that is already checked must leave it checked; it must not clear
        // the one-of choice.
        QTest::newRow("start in: the checked card stays") << "start in" << 0 << toggle << "basic" << 0;
        QTest::newRow("page dot pressed") << "page dots" << 3 << press << "3" << 3;
        QTest::newRow("page dot toggled") << "page dots" << 4 << toggle << "4" << 4;
        QTest::newRow("current page dot stays") << "page dots" << 0 << toggle << "0" << 0;
        // Expected text comes from rawValue so it has the same form as the stored() lambda for
        // this subject.
        QTest::newRow("onboarding rule set toggled")
            << "rule set" << 0 << toggle << rawValue(AppState::HookRulePreset::approvalsOnly) << 0;
        QTest::newRow("open mode toggled") << "open mode" << 1 << toggle << "advanced" << 1;
        QTest::newRow("checked open mode stays") << "open mode" << 0 << toggle << "basic" << 0;
        QTest::newRow("mirror placement pressed") << "mirror" << 2 << press << "2" << 2;
        QTest::newRow("checked mirror placement stays") << "mirror" << 1 << toggle << "1" << 1;
    }
    void actionDoesWhatAClickDoes() {
        QFETCH(QString, subject);
        QFETCH(int, target);
        QFETCH(QString, action);
        QFETCH(QString, after);
        QFETCH(int, checkedAfter);
        build(subject);
        QList<QAbstractButton*> buttons = group();
        // Fails the row instead of indexing past the end when a name in named() found no button.
        QVERIFY(target < buttons.size());
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(buttons.at(target));
        // The button must expose an action interface with at least one action before the named
        // action is fired.
        QVERIFY(read && read->actionInterface());
        QVERIFY(!read->actionInterface()->actionNames().isEmpty());
        read->actionInterface()->doAction(action);
        // The panel shows the new page on a later turn.
        QTRY_COMPARE(stored(), after);
        // For page dots the group can be empty until an advanced view is shown again.
        QTRY_VERIFY(!group().isEmpty());
        buttons = group();
        // The panel's page follows the stored page on a later turn.
        QTRY_VERIFY(group().size() > checkedAfter && group().at(checkedAfter)->isChecked());
        buttons = group();
        // Reads the checked flag through QAccessible, as a screen reader sees it, rather than
        // through isChecked().
        QList<int> checked;
        for (int i = 0; i < buttons.size(); ++i) {
            if (QAccessible::queryAccessibleInterface(buttons.at(i))->state().checked)
                checked.append(i);
        }
        // Exactly one index: after dot 3 is pressed, the list must be {3}; if dot 0 still reports
        // checked, it is {0, 3} and the row fails.
        QCOMPARE(checked, QList<int>{checkedAfter});
    }
};

// Provides main() for this test class.
BRIMLARK_TEST_MAIN(TestAccessibleActions)
#include "tst_accessibleactions.moc"
