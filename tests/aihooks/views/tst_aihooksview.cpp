// Presses go through the window as real input does, so a release reaches whatever button is under
// the pointer by then.
#define QTEST_QPA_MOUSE_HANDLING
#include "Brimlark/aihooks/views/AIHooksDot.h"
#include "Brimlark/aihooks/views/AIHooksEventRow.h"
#include "Brimlark/aihooks/views/AIHooksPillButton.h"
#include "Brimlark/aihooks/views/AIHooksRowText.h"
#include "Brimlark/aihooks/views/AIHooksView.h"
#include "Brimlark/core/RelativeTimeFormatter.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/PlainLabel.h"
#include "Brimlark/pages/AdvancedModeView.h"
#include "Brimlark/pages/PanelServices.h"
#include "tests/aihooks/views/HookViewFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <memory>

using Status = HookEvent::Status;
using Source = HookEvent::Source;
using Preset = AppState::HookRulePreset;

namespace {

// Each call makes a new id, so every event is distinct to the store unless a test ingests the same
// event again. Title and detail stay unset unless given; the row test below shows that an empty
// detail adds no line.
HookEvent hookEvent(Source source, Status status, std::optional<QString> title = {},
                    std::optional<QString> detail = {}) {
    HookEvent e;
    e.id = QUuid::createUuid();
    e.source = source;
    e.status = status;
    e.title = std::move(title);
    e.detail = std::move(detail);
    // Five seconds before the fixture's clock, which the page reads.
    e.timestamp = FakeClock().now().addSecs(-5);
    return e;
}

// Every action made here carries the label "Go" and "true" as its third field (the command, in
// aRowSaysWhatItsButtonsDo). Only the kind and the optional URL vary from test to test.
HookEvent::Action action(HookEvent::Action::Kind kind, std::optional<QUrl> url) {
    return HookEvent::Action{kind, QStringLiteral("Go"), QStringLiteral("true"), std::move(url)};
}

// Lets queued shows and deferred deletions run, as a turn of the event loop would.
void settle() {
    // processEvents does not deliver DeferredDelete events posted outside a running loop, so they
    // are sent explicitly. Otherwise a rebuilt page's hidden old widgets would still be found by
    // findChild.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Texts of the labels visible under root, in findChildren order. Hidden labels, such as old
// content awaiting deletion, are skipped.
QStringList labelTexts(QWidget* root) {
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root))
            texts.append(label->text());
    return texts;
}

} // namespace

// The AI hooks page of the advanced panel, over a service with real tool wiring in a private home.
class TestAIHooksView : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a list of event statuses with whether the listener is started, and gives the
    // header title and subtitle expected under the focused preset.
    void headerCountsOnlyWhatThePresetShows_data() {
        QTest::addColumn<QList<Status>>("statuses");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        // Under the "focused" preset an idle event is hidden.
        QTest::newRow("one event") << QList<Status>{Status::asking} << true << "ai hooks"
                                   << "1 event";
        // Both an asking event and an error event pass the focused preset, so the subtitle counts
        // two.
        QTest::newRow("two events") << QList<Status>{Status::asking, Status::error} << true << "ai hooks"
                                    << "2 events";
        // The idle event is filtered out, so only one of the two ingested events is counted.
        QTest::newRow("one shown, one hidden")
            << QList<Status>{Status::idle, Status::asking} << true << "ai hooks"
            << "1 event";
        // When every event is hidden, the header reads as for an empty list, with the listening
        // wording.
        QTest::newRow("only hidden, listening") << QList<Status>{Status::idle} << true << "ai hooks ready"
                                                << "waiting for something important";
        // With nothing ingested and the listener never started, the page uses its offline wording.
        QTest::newRow("empty, offline") << QList<Status>{} << false << "ai hooks offline"
                                        << "listener offline";
    }
    // The header counts only events that pass the preset filter, not everything in the store.
    void headerCountsOnlyWhatThePresetShows() {
        QFETCH(QList<Status>, statuses);
        QFETCH(bool, listening);
        HookViewFixture f;
        // The preset is set before the view is built, so the view's first build already filters.
        f.appState.setHookRulePreset(Preset::focused);
        AIHooksView view(f.service);
        // Without start() the listener never runs, which is what gives the offline row its texts
        // and the danger-coloured dot.
        if (listening)
            view.start();
        for (Status status : statuses)
            f.service.ingest(hookEvent(Source::claude, status));
        QTEST(view.headerTitle(), "title");
        QTEST(view.headerSubtitle(), "subtitle");
        // Both header texts must also be on show in a label, not merely returned by the getters.
        QVERIFY(labelTexts(&view).contains(view.headerTitle()));
        QVERIFY(labelTexts(&view).contains(view.headerSubtitle()));
        // "clear" is offered exactly when something is listed, and the number of shown rows equals
        // the filtered list's size.
        const bool listed = !f.service.presetFilteredEvents().isEmpty();
        QCOMPARE(buttonNamed(&view, "clear") != nullptr, listed);
        QCOMPARE(shown<AIHooksEventRow>(&view).size(), f.service.presetFilteredEvents().size());
        // The header light follows the listener.
        QCOMPARE(shown<AIHooksDot>(&view).first()->color(),
                 listening ? BrimlarkTheme::accent() : BrimlarkTheme::danger());
        // Only the empty, offline page offers restarting the listener.
        if (!listed && !listening)
            QVERIFY(buttonNamed(&view, "restart listener"));
    }

    // Under approvalsOnly the working event is hidden, so the subtitle reads one event. Switching
    // to full feed recounts to two straight away, with no new event and no turn of the event loop.
    void aPresetChangeRecountsAtOnce() {
        HookViewFixture f;
        f.appState.setHookRulePreset(Preset::approvalsOnly);
        AIHooksView view(f.service);
        f.service.ingest(hookEvent(Source::claude, Status::asking));
        f.service.ingest(hookEvent(Source::claude, Status::working));
        QCOMPARE(view.headerSubtitle(), QStringLiteral("1 event"));
        f.appState.setHookRulePreset(Preset::fullFeed);
        QCOMPARE(view.headerSubtitle(), QStringLiteral("2 events"));
    }

    // buttonTexts returns the visible buttons in layout order, so each compare checks both which
    // step is offered and that codex's steps come before claude's.
    void setupStepsGoCodexFirstThenClaude() {
        HookViewFixture f;
        AIHooksView view(f.service);
        view.start();
        auto steps = [&] { return buttonTexts(&view); };
        QCOMPARE(steps(), QStringList({"grant codex access", "open settings"}));
        QCOMPARE(view.emptyTitle(), QStringLiteral("connect a coding tool"));

        // The button runs its step.
        f.picker.answers = {f.home};
        // The click runs the service's grant, which takes the folder the fake picker was told to
        // answer.
        buttonNamed(&view, "grant codex access")->click();
        QVERIFY(f.service.hookAccessStatus().codexGranted);
        QCOMPARE(steps(), QStringList({"connect codex", "open settings"}));

        // The fixture takes (claude, codex), so this installs codex only; the page then moves on
        // to claude's first step.
        QVERIFY(f.install(false, true));
        QCOMPARE(steps(), QStringList({"grant claude access", "open settings"}));
        // The pending claude step is tinted with the warning colour.
        QCOMPARE(buttonNamed<AIHooksPillButton>(&view, "grant claude access")->tint(),
                 BrimlarkTheme::warning());
        QCOMPARE(view.headerTitle(), QStringLiteral("codex connected"));
        QCOMPARE(view.emptyTitle(), QStringLiteral("waiting for the first event"));

        f.grant(AIHookTool::claude);
        QCOMPARE(steps(), QStringList({"connect claude", "open settings"}));
        QVERIFY(f.install(true, false));
        // With both tools installed, only "open settings" is left.
        QCOMPARE(steps(), QStringList({"open settings"}));
        QCOMPARE(view.headerTitle(), QStringLiteral("ai hooks ready"));

        // Offline, the page offers the restart, and the restart brings the listener back.
        f.service.stopListener();
        QCOMPARE(steps(), QStringList({"restart listener", "open settings"}));
        // The restart button brings the listener back, and the step disappears once it is
        // listening.
        buttonNamed(&view, "restart listener")->click();
        QVERIFY(f.service.isListening());
        QCOMPARE(steps(), QStringList({"open settings"}));
    }

    // Events arrive by two paths here (one read from the inbox file after a watch change, one
    // ingested directly), plus an install message from a grant. A single click on "clear" must
    // empty all three and rewrite the file.
    void clearEmptiesTheStoreAndTheInbox() {
        HookViewFixture f;
        AIHooksView view(f.service);
        view.start();
        HookEvent fromFile = hookEvent(Source::codex, Status::asking, QStringLiteral("from the inbox"));
        {
            // The inbox holds a JSON array of events. The inner scope closes the file, flushing
            // the write before the watch fires.
            QFile inbox(f.service.inboxPath());
            QVERIFY(inbox.open(QIODevice::WriteOnly | QIODevice::Truncate));
            inbox.write("[" + QJsonDocument(fromFile.toJson()).toJson(QJsonDocument::Compact) + "]");
        }
        // The change makes the service read the file; QTRY_COMPARE polls in case the read lands on
        // a later turn of the loop.
        f.inboxWatch->fireChange();
        QTRY_COMPARE(f.service.events().size(), 1);
        f.service.ingest(hookEvent(Source::claude, Status::asking));
        // Both events were notified, so two ids are remembered.
        QCOMPARE(f.service.notifiedEventIDs().size(), 2);
        f.grant(AIHookTool::codex);
        QVERIFY(!f.service.lastInstallMessage().isEmpty());

        // Clearing emits eventsChanged once in all, not once per removed event.
        QSignalSpy changed(&f.service, &AIHooksService::eventsChanged);
        buttonNamed(&view, "clear")->click();
        QVERIFY(f.service.events().isEmpty());
        QVERIFY(f.service.notifiedEventIDs().isEmpty());
        QVERIFY(f.service.lastInstallMessage().isEmpty());
        QCOMPARE(changed.count(), 1);
        QFile inbox(f.service.inboxPath());
        QVERIFY(inbox.open(QIODevice::ReadOnly));
        // The inbox is rewritten as an empty JSON array, so a later read finds nothing rather than
        // bringing back the cleared events.
        QCOMPARE(inbox.readAll(), QByteArray("[]"));
        QVERIFY(!buttonNamed(&view, "clear"));

        // The watch sees the write and any later read; neither brings the old events back.
        f.inboxWatch->fireChange();
        // Neither the watch firing on the rewrite nor an explicit read restores anything.
        f.service.refreshFromFile();
        QVERIFY(f.service.events().isEmpty());
        // The listener was started, so the empty page uses its listening wording.
        QCOMPARE(view.headerSubtitle(), QStringLiteral("waiting for something important"));
    }

    // Events are stamped five seconds before the fake clock, so a row starts at "5 sec. ago". For
    // example, 70 seconds on makes the event 75 seconds old, which shows as "1 min. ago". On the
    // hidden row the text stays at 5 seconds although 20 have passed.
    void relativeTimesFollowTheClockWhileShown_data() {
        QTest::addColumn<int>("seconds"); // the clock moves on this far
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("time");
        QTest::newRow("a second on") << 1 << true << "6 sec. ago";
        QTest::newRow("twenty seconds on") << 20 << true << "25 sec. ago";
        QTest::newRow("into minutes") << 70 << true << "1 min. ago";
        QTest::newRow("hidden: left alone") << 20 << false << "5 sec. ago";
    }

    // While the page shows, the rows' "… ago" keep up with the clock; the rows themselves stay.
    void relativeTimesFollowTheClockWhileShown() {
        QFETCH(int, seconds);
        QFETCH(bool, visible);
        QFETCH(QString, time);
        HookViewFixture f;
        AIHooksView view(f.service);
        view.resize(640, 400);
        // Only a page on show follows the clock, so the view is shown before the event arrives.
        view.show();
        f.service.ingest(hookEvent(Source::claude, Status::asking, QStringLiteral("run")));
        // Lets the list take the empty page's place, so the row exists and is shown.
        settle();
        AIHooksEventRow* row = view.findChild<AIHooksEventRow*>();
        QVERIFY(row);
        QCOMPARE(row->timeText(), QStringLiteral("5 sec. ago"));
        if (!visible)
            view.hide();
        // The time text is compared straight after the clock moves, with no settle, so the update
        // must be immediate.
        f.clock.advance(std::chrono::seconds(seconds));
        QCOMPARE(row->timeText(), time);
        // The same row widget is still there: the time change updates its text without rebuilding
        // the list.
        QCOMPARE(view.findChild<AIHooksEventRow*>(), row);
        // Shown again, the page catches up at once.
        view.show();
        // Shown again, the row reads what the formatter gives for its timestamp at the current
        // clock, for the hidden case the same text a visible row would already have.
        QCOMPARE(row->timeText(), RelativeTimeFormatter::string(row->event().timestamp, f.clock.now()));
    }

    void rowsShowEventsAsPlainLowerCaseText() {
        HookViewFixture f;
        f.appState.setHookRulePreset(Preset::fullFeed);
        AIHooksView view(f.service);
        // A finished codex event with no title and an empty, not absent, detail.
        HookEvent untitled = hookEvent(Source::codex, Status::finished, std::nullopt, QString());
        // Markup and capitals: the row lower-cases the text but keeps the tags as literal
        // characters, because every label is plain text.
        HookEvent markup = hookEvent(Source::claude, Status::asking, QStringLiteral("<b>Run</b> RM -rf"),
                                     QStringLiteral("In /Tmp"));
        markup.denyAction =
            action(HookEvent::Action::Kind::deny, QUrl(QStringLiteral("https://example.test/d")));
        f.service.ingest(untitled);
        f.service.ingest(markup);

        const auto rows = shown<AIHooksEventRow>(&view);
        QCOMPARE(rows.size(), 2);
        AIHooksEventRow* first = rows.at(0);
        AIHooksEventRow* second = rows.at(1);
        // The markup event was ingested last and is listed first.
        QCOMPARE(first->event().id, markup.id); // newest first
        const QStringList asking = labelTexts(first);
        // Label order is source, time, title, detail, then the line saying what the deny button
        // opens.
        QCOMPARE(asking, QStringList({"claude", "5 sec. ago", "<b>run</b> rm -rf", "in /tmp",
                                      "deny opens: https://example.test/d"}));
        for (QLabel* label : first->findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
        // No title reads "event"; an empty detail adds no line; finished is drawn in warning.
        QCOMPARE(labelTexts(second), QStringList({"codex", "5 sec. ago", "event"}));
        QCOMPARE(second->findChild<AIHooksDot*>()->color(), BrimlarkTheme::warning());
        // A finished event without actions has no buttons at all.
        QCOMPARE(buttonTexts(second), QStringList());

        // Only a deny action: allow is off, deny runs it and the event leaves.
        QVERIFY(!buttonNamed(first, "allow")->isEnabled());
        QVERIFY(buttonNamed(first, "deny")->isEnabled());
        // Deny opens its URL through the fake workspace, and the event leaves the store, leaving
        // only the untitled one.
        buttonNamed(first, "deny")->click();
        QCOMPARE(f.workspace.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://example.test/d"))});
        QCOMPARE(f.service.events().size(), 1);
    }

    void rowsJoiningAShownListFadeIn() {
        HookViewFixture f;
        f.appState.setHookRulePreset(Preset::fullFeed);
        AIHooksView view(f.service);
        const HookEvent older = hookEvent(Source::codex, Status::working, QStringLiteral("older"));
        // The first event replaces the empty page with a list, and that first row is not faded.
        f.service.ingest(older);
        // The list that takes the empty page's place comes at once.
        QCOMPARE(shown<AIHooksEventRow>(&view).size(), 1);
        QVERIFY(!shown<AIHooksEventRow>(&view).at(0)->graphicsEffect());

        f.service.ingest(hookEvent(Source::claude, Status::asking, QStringLiteral("newer")));
        auto rows = shown<AIHooksEventRow>(&view);
        QCOMPARE(rows.size(), 2);
        // Held in a QPointer because the row may be deleted while QTRY_VERIFY waits, and the check
        // must then not touch a dangling pointer.
        QPointer<AIHooksEventRow> joined = rows.at(0);
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(joined->graphicsEffect());
        QVERIFY(fade);
        // The fade starts below full opacity; the effect is removed once the row is fully in.
        QVERIFY(fade->opacity() < 1.0);
        // Only the row that joined fades, not the one that was already listed.
        QVERIFY(!rows.at(1)->graphicsEffect());
        // Once in, the row paints directly again.
        QTRY_VERIFY(joined && !joined->graphicsEffect());

        // A rebuild that lists the same events (one replaced by id) fades nothing.
        f.service.ingest(older);
        for (AIHooksEventRow* row : shown<AIHooksEventRow>(&view))
            QVERIFY(!row->graphicsEffect());
    }

    // Twelve asking events under the focused preset overflow a 300-pixel-high view, so the list
    // scrolls. The test keeps QPointers to the twelve rows to prove that later changes the page
    // does not show leave those widgets and the scroll position alone.
    void aChangeThePageDoesNotShowLeavesItAlone() {
        HookViewFixture f;
        f.appState.setHookRulePreset(Preset::focused);
        AIHooksView view(f.service);
        view.resize(360, 300);
        view.show();
        // Waits until the window is exposed, so layout has run and the scroll bar has a real
        // range.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QList<HookEvent> asking;
        for (int i = 0; i < 12; ++i) {
            HookEvent e = hookEvent(Source::claude, Status::asking, QStringLiteral("question %1").arg(i));
            e.approveAction = action(HookEvent::Action::Kind::approve,
                                     QUrl(QStringLiteral("https://example.test/%1").arg(i)));
            asking.append(e);
        }
        f.service.ingest(asking);
        settle();
        QScrollBar* bar = shown<QScrollArea>(&view).first()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        // The value is read back, since setValue clamps to the bar's range.
        const int scrolledTo = bar->value();
        QList<QPointer<AIHooksEventRow>> rows;
        for (AIHooksEventRow* row : shown<AIHooksEventRow>(&view))
            rows.append(row);
        QCOMPARE(rows.size(), 12);
        // Compares widget pointers in order, so it holds only if the very same row objects are
        // still listed, not merely equal-looking ones.
        auto sameRows = [&] {
            const auto now = shown<AIHooksEventRow>(&view);
            return now.size() == rows.size() && std::equal(now.begin(), now.end(), rows.begin());
        };

        // An idle event, which this preset hides, and access granted to a tool, which only the
        // empty page shows.
        f.service.ingest(hookEvent(Source::claude, Status::idle, QStringLiteral("heartbeat")));
        // The grant changes the hook access status, which only the empty page shows.
        f.grant(AIHookTool::codex);
        QVERIFY(f.service.hookAccessStatus().codexGranted);
        settle();
        QVERIFY(sameRows());
        QCOMPARE(shown<QScrollArea>(&view).first()->verticalScrollBar()->value(), scrolledTo);

        // A press held on "allow" while such an event arrives completes on release.
        AIHooksEventRow* last = rows.last();
        // The row goes with its event once the action ran.
        const QUrl approved = *last->event().approveAction->url;
        QAbstractButton* allow = buttonNamed(last, "allow");
        // The point is mapped into view coordinates because presses go through the window. The
        // release reaches whatever button is under that point by then, so a rebuild between press
        // and release would lose the click.
        const QPoint at = allow->mapTo(&view, allow->rect().center());
        QTest::mousePress(&view, Qt::LeftButton, {}, at);
        QVERIFY(allow->isDown());
        // Another idle event arrives during the press; the preset hides it, so the row under the
        // pointer must stay.
        f.service.ingest(hookEvent(Source::codex, Status::idle, QStringLiteral("another heartbeat")));
        settle();
        QTest::mouseRelease(&view, Qt::LeftButton, {}, at);
        settle();
        // The release completed the click: the approve URL was opened once, and eleven events are
        // left.
        QCOMPARE(f.workspace.openedUrls, QList<QUrl>{approved});
        QCOMPARE(f.service.presetFilteredEvents().size(), 11);

        // An event the page shows joins the list: the new row fades in, and the list stays where
        // it was scrolled to.
        bar = shown<QScrollArea>(&view).first()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int halfway = bar->value();
        QVERIFY(halfway > 0);
        f.service.ingest(hookEvent(Source::claude, Status::error, QStringLiteral("failed")));
        settle();
        const auto rebuilt = shown<AIHooksEventRow>(&view);
        // Eleven kept rows plus the new error event make twelve again.
        QCOMPARE(rebuilt.size(), 12);
        // Only the new row was built: the others are the widgets that were there.
        QVERIFY(rows.contains(rebuilt.at(1)));
        // Only the new row fades in.
        QVERIFY(qobject_cast<QGraphicsOpacityEffect*>(rebuilt.at(0)->graphicsEffect()));
        QVERIFY(!rebuilt.at(1)->graphicsEffect());
        QCOMPARE(shown<QScrollArea>(&view).first()->verticalScrollBar()->value(), halfway);
    }

    // With a full list shown, a change builds, drops or moves only the rows it concerns.
    void onlyTheRowsThatChangedAreTouched_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("a new event pushes out the oldest") << QStringLiteral("arrives");
        QTest::newRow("an event dismissed") << QStringLiteral("dismissed");
        QTest::newRow("an event sent again with a new title") << QStringLiteral("retitled");
        QTest::newRow("an event sent again unchanged") << QStringLiteral("again");
    }

    void onlyTheRowsThatChangedAreTouched() {
        QFETCH(QString, change);
        HookViewFixture f;
        f.appState.setHookRulePreset(Preset::fullFeed);
        AIHooksView view(f.service);
        view.resize(360, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QList<HookEvent> events;
        // The store is filled to its limit, so one more event pushes the oldest out.
        for (int i = 0; i < HookEventStore::maxEvents; ++i)
            events.append(hookEvent(Source::claude, Status::working, QStringLiteral("step %1").arg(i)));
        f.service.ingest(events);
        settle();
        QList<QPointer<AIHooksEventRow>> before;
        for (AIHooksEventRow* row : shown<AIHooksEventRow>(&view))
            before.append(row);
        // Every event is listed, since the full feed hides nothing.
        QCOMPARE(before.size(), HookEventStore::maxEvents);

        // What every row reads, and the texts it reads it in, before the change.
        QHash<AIHooksEventRow*, QStringList> textsBefore;
        QHash<AIHooksEventRow*, QList<AIHooksRowText*>> partsBefore;
        for (AIHooksEventRow* row : std::as_const(before)) {
            textsBefore.insert(row, labelTexts(row));
            partsBefore.insert(row, row->findChildren<AIHooksRowText*>());
        }

        // `before` is newest first: the tenth row shows events[39].
        HookEvent touched = events.at(39);
        QList<QPointer<AIHooksEventRow>> expected = before;
        QPointer<AIHooksEventRow> reused;
        if (change == QStringLiteral("arrives")) {
            // The newcomer goes on top and the last, oldest row is expected to leave.
            f.service.ingest(hookEvent(Source::codex, Status::asking, QStringLiteral("new")));
            expected.removeLast();
        } else if (change == QStringLiteral("dismissed")) {
            // Dismissing removes the row at index 10 and adds nothing.
            f.service.dismiss(touched.id);
            expected.removeAt(10);
        } else {
            // A resent event counts as newest and moves to the top. Retitled, its old place is
            // dropped and the top may be any widget that left the list. Unchanged, the old row
            // itself is expected on top.
            if (change == QStringLiteral("retitled"))
                touched.title = QStringLiteral("step 39, again");
            else
                reused = before.at(10);
            f.service.ingest(touched);
            expected.removeAt(10);
        }
        settle();
        QList<QPointer<AIHooksEventRow>> after;
        for (AIHooksEventRow* row : shown<AIHooksEventRow>(&view))
            after.append(row);
        if (change != QStringLiteral("dismissed")) {
            // Only the top row may change; it is the old widget when nothing about it changed.
            // Otherwise it may be a row that left the list, but never one that stayed, and it
            // shows the new event as a row built for it does.
            QVERIFY(!after.isEmpty());
            // The top row is checked separately, then removed before the rest is compared.
            AIHooksEventRow* top = after.first();
            if (reused) {
                QCOMPARE(top, reused);
            } else {
                // A new top row must never be one of the rows that stayed in the list.
                QVERIFY(!expected.contains(top));
                const HookEvent newest = f.service.presetFilteredEvents().first();
                QCOMPARE(top->event().id, newest.id);
                // A row built for the same event at the same clock is the reference for texts, dot
                // colour, tooltips and button count.
                AIHooksEventRow fresh(f.service, newest, f.clock.now());
                QCOMPARE(labelTexts(top), labelTexts(&fresh));
                QCOMPARE(top->findChild<AIHooksDot*>()->color(), fresh.findChild<AIHooksDot*>()->color());
                // Collects every child's tooltip in findChildren order, so a stale tooltip
                // anywhere in the row shows up.
                const auto tips = [](AIHooksEventRow* row) {
                    QStringList said;
                    for (QWidget* part : row->findChildren<QWidget*>())
                        said.append(part->toolTip());
                    return said;
                };
                QCOMPARE(tips(top), tips(&fresh));
                QCOMPARE(top->findChildren<AIHooksPillButton*>().size(),
                         fresh.findChildren<AIHooksPillButton*>().size());
            }
            after.removeFirst();
        }
        // The remaining rows are exactly the old widgets, in their old order, minus the one
        // removed.
        QCOMPARE(after, expected);
        // The rows that stayed read the same, in the same texts.
        for (AIHooksEventRow* row : std::as_const(after)) {
            QCOMPARE(labelTexts(row), textsBefore.value(row));
            // Each kept row also keeps its own AIHooksRowText children, so none of its texts was
            // rebuilt.
            QCOMPARE(row->findChildren<AIHooksRowText*>(), partsBefore.value(row));
        }
        // The widgets' order is the list's order.
        const QList<HookEvent> listed = f.service.presetFilteredEvents();
        const auto rows = shown<AIHooksEventRow>(&view);
        QCOMPARE(rows.size(), listed.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(rows.at(i)->event().id, listed.at(i).id);
        // The header count reads the list's size followed by " events".
        QVERIFY(labelTexts(&view).contains(QString::number(listed.size()) + QStringLiteral(" events")));
    }

    // A row that left the list may show a new event instead; it must then read and look as one
    // built for that event, whatever it showed before, and do so only when it has the same parts.
    void aReusedRowLooksBuiltAnew_data() {
        QTest::addColumn<QString>("donor");
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("takes");
        // A prefix of "other" changes source, status and title, but the parts are the same, so the
        // row is taken.
        QTest::newRow("a title, another status and source") << "title"
                                                            << "other title" << true;
        QTest::newRow("a wrapped detail, a one-line detail") << "long detail"
                                                             << "detail" << true;
        QTest::newRow("a one-line detail, a wrapped detail") << "detail"
                                                             << "long detail" << true;
        QTest::newRow("an input cut, an input whole") << "long input"
                                                      << "input" << true;
        QTest::newRow("an input whole, an input cut") << "input"
                                                      << "long input" << true;
        // In the rows from here on, the parts differ (a detail line, an input line, or action
        // buttons come or go), so the row keeps its own event.
        QTest::newRow("a detail, none") << "detail"
                                        << "title" << false;
        QTest::newRow("no input, an input") << "title"
                                            << "input" << false;
        QTest::newRow("actions, none") << "actions"
                                       << "title" << false;
        QTest::newRow("none, actions") << "title"
                                       << "actions" << false;
    }

    void aReusedRowLooksBuiltAnew() {
        QFETCH(QString, donor);
        QFETCH(QString, event);
        QFETCH(bool, takes);
        HookViewFixture f;
        // Builds an event from a shape word. A prefix of "other" switches source, status and
        // title. The suffix "detail" or "input" adds that part, and a "long" prefix makes it long
        // enough to wrap or be cut. "actions" adds an approve action without a URL.
        const auto shaped = [](const QString& shape) {
            const bool other = shape.startsWith(QLatin1String("other"));
            HookEvent e =
                hookEvent(other ? Source::codex : Source::claude, other ? Status::error : Status::working,
                          other ? QStringLiteral("Run the tests") : QStringLiteral("Edit the file"));
            if (shape.endsWith(QLatin1String("detail")))
                e.detail = shape.startsWith(QLatin1String("long"))
                               ? QStringLiteral("Output line ").repeated(30)
                               : QStringLiteral("src/main.cpp");
            if (shape.endsWith(QLatin1String("input"))) {
                const QString command =
                    shape.startsWith(QLatin1String("long"))
                        ? QStringLiteral("make test && ").repeated(40) + QStringLiteral("true")
                        : QStringLiteral("make test");
                // The tool input is compact JSON holding the command.
                e.toolInput = QJsonDocument(QJsonObject{{QStringLiteral("command"), command}})
                                  .toJson(QJsonDocument::Compact);
            }
            if (shape == QLatin1String("actions"))
                e.approveAction = action(HookEvent::Action::Kind::approve, std::nullopt);
            return e;
        };
        // The same moment the fixture's clock starts at, which hookEvent also stamps from.
        const QDateTime now = FakeClock().now();
        QWidget host;
        host.resize(360, 800);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Sizes the row to its height for 360 pixels, shows it, lets it settle and grabs its
        // picture. Calling it on the donor first leaves that row holding measurements and painted
        // state from its old event.
        const auto place = [&](AIHooksEventRow* row) {
            row->resize(360, row->heightForWidth(360));
            row->show();
            settle();
            return row->grab().toImage();
        };
        // The old row was shown and painted, as a list would have, when its event was an hour old.
        auto* old = new AIHooksEventRow(f.service, shaped(donor), now.addSecs(3600), &host);
        (void)place(old);
        const HookEvent shown = shaped(event);
        const QStringList oldTexts = labelTexts(old);
        // showInstead reports whether the row took the new event.
        QCOMPARE(old->showInstead(shown, now), takes);
        // Built at the same now as the reference for texts, tooltip, dot colour, button count and
        // pixels.
        auto* fresh = new AIHooksEventRow(f.service, shown, now, &host);
        if (!takes) {
            // A row of another shape keeps showing its own event, untouched.
            QCOMPARE(labelTexts(old), oldTexts);
            // A refused row keeps its own event id.
            QVERIFY(old->event().id != shown.id);
            return;
        }
        AIHooksEventRow* built = old;
        QCOMPARE(built->event().id, shown.id);
        QCOMPARE(built->findChildren<AIHooksPillButton*>().size(),
                 fresh->findChildren<AIHooksPillButton*>().size());

        QCOMPARE(labelTexts(built), labelTexts(fresh));
        const auto tip = [](AIHooksEventRow* row) {
            auto* line = row->findChild<QLabel*>(QStringLiteral("toolInput"));
            return line ? std::optional<QString>(line->toolTip()) : std::nullopt;
        };
        QCOMPARE(tip(built), tip(fresh));
        QCOMPARE(built->findChild<AIHooksDot*>()->color(), fresh->findChild<AIHooksDot*>()->color());
        // Both rows are placed at the same width and must grab identical pictures, so a stale
        // height or stale picture in the reused row fails here.
        QCOMPARE(place(built), place(fresh));
    }

    void longTextsShowTheirBeginning() {
        HookViewFixture f;
        f.appState.setHookRulePreset(Preset::fullFeed);
        AIHooksView view(f.service);
        // The detail is 20000 characters long.
        const QString detail = QStringLiteral("Output ").repeated(3000).left(20000);
        // The title is twenty short lines.
        const QString title = QStringLiteral("Step\n").repeated(20);
        f.service.ingest(hookEvent(Source::codex, Status::working, title, detail));
        QCOMPARE(f.service.events().first().detail, detail); // the store keeps the whole text

        const QStringList texts = labelTexts(shown<AIHooksEventRow>(&view).first());
        // The row shows source, time, title and detail.
        QCOMPARE(texts.size(), 4);
        const QString shownTitle = texts.at(2);
        const QString shownDetail = texts.at(3);
        // The shown detail is cut to at most maxTextLength characters, ends in the ellipsis
        // character, and is lower-cased.
        QVERIFY2(shownDetail.size() <= AIHooksEventRow::maxTextLength,
                 qPrintable(QString::number(shownDetail.size())));
        QVERIFY(shownDetail.endsWith(QChar(0x2026)));
        QVERIFY(shownDetail.startsWith(QStringLiteral("output output")));
        // Many short lines are cut after a few.
        QCOMPARE(shownTitle.count(QLatin1Char('\n')), AIHooksEventRow::maxTextLines - 1);
        QVERIFY(shownTitle.endsWith(QStringLiteral("step…")));
        // Text that fits is shown whole; a cut never splits a character in two.
        QCOMPARE(AIHooksEventRow::shownText(QStringLiteral("Step\n").repeated(6)),
                 QStringLiteral("step\n").repeated(6));
        // Each emoji takes two UTF-16 units, so 400 of them are 800 units.
        const QString wide = QStringLiteral("\U0001F600").repeated(400);
        const QString cut = AIHooksEventRow::shownText(wide);
        QVERIFY(cut.size() <= AIHooksEventRow::maxTextLength);
        // The character before the trailing ellipsis must not be a high surrogate, so the cut fell
        // between pairs and never split one.
        QVERIFY(!cut.chopped(1).back().isHighSurrogate());

        // The screenshot is taken only when a screenshot folder is set.
        if (!brimlark::test::screenshotDir().isEmpty()) {
            auto* page = new AIHooksView(f.service);
            std::unique_ptr<QWidget> host(darkHost(page, QSize(640, 360)));
            brimlark::test::saveScreenshot(host.get(), QStringLiteral("aihooks-page-long-texts"));
        }
    }

    // Two requests whose commands begin alike: a row shows each command whole, wrapped, up to its
    // limit; past it the rows are cut alike and each one's tooltip holds the whole command.
    void aRowShowsWhatWouldBeApproved_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("cut");
        // A shared start of four repeats is longer than a line but still shown whole. At fourteen
        // repeats it runs past what a row shows, so both rows read the same cut text.
        QTest::newRow("alike for longer than a line")
            << QStringLiteral("cd /home/dev/projects/").repeated(4) << false;
        QTest::newRow("alike for longer than a row shows")
            << QStringLiteral("cd /home/dev/projects/").repeated(14) << true;
    }
    void aRowShowsWhatWouldBeApproved() {
        QFETCH(QString, start);
        QFETCH(bool, cut);
        HookViewFixture f;
        AIHooksView view(f.service);
        // The two commands differ only after the shared start.
        QStringList commands{start + QStringLiteral(" && rm -rf build"),
                             start + QStringLiteral(" && git clean -fdx")};
        for (const QString& command : commands) {
            HookEvent event = hookEvent(Source::claude, Status::asking, QStringLiteral("approve bash"));
            event.toolInput = QJsonDocument(QJsonObject{{QStringLiteral("command"), command}})
                                  .toJson(QJsonDocument::Compact);
            f.service.ingest(event);
        }
        settle();
        QStringList shownLines, tips;
        for (AIHooksEventRow* row : shown<AIHooksEventRow>(&view)) {
            auto* line = row->findChild<QLabel*>(QStringLiteral("toolInput"));
            QVERIFY(line);
            shownLines.append(line->text());
            tips.append(line->toolTip());
        }
        // Rows are listed newest first, so shown lines, tooltips and commands are all sorted to
        // compare regardless of order.
        std::sort(shownLines.begin(), shownLines.end());
        std::sort(tips.begin(), tips.end());
        std::sort(commands.begin(), commands.end());
        QCOMPARE(shownLines.size(), 2);
        if (cut) {
            // Cut, both lines read the same and end in the ellipsis, so only the tooltips, which
            // hold the whole commands, tell them apart.
            QCOMPARE(shownLines.at(0), shownLines.at(1));
            QVERIFY(shownLines.at(0).endsWith(QChar(0x2026)));
            QCOMPARE(tips, commands);
        } else {
            QCOMPARE(shownLines, commands);
            // Shown whole, each command needs no tooltip, so both tooltips are empty.
            QCOMPARE(tips, QStringList(2, QString()));
        }
    }

    // A row's wrapped text keeps the height it measured per width only while nothing that breaks
    // its lines changed: a stale height would clip the text or leave a gap under it.
    void aRowTextsHeightFollowsWhatBreaksItsLines_data() {
        // Each row names one thing that changes where the lines break: the text, the font, or the
        // margins.
        QTest::addColumn<QString>("change");
        QTest::newRow("a longer text") << "text";
        QTest::newRow("a larger font") << "font";
        QTest::newRow("margins") << "margins";
    }

    void aRowTextsHeightFollowsWhatBreaksItsLines() {
        QFETCH(QString, change);
        const QString words = QStringLiteral("edit the file and run the tests again ");
        // The row text is checked against a word-wrapping QLabel with the same text and font.
        AIHooksRowText text(words.repeated(2), BrimlarkTheme::monoRegular13(), BrimlarkTheme::textPrimary());
        QLabel reference(words.repeated(2));
        reference.setFont(BrimlarkTheme::monoRegular13());
        reference.setWordWrap(true);
        // Asked at two widths, as a list asks its rows, so that both are remembered.
        QCOMPARE(text.heightForWidth(200), reference.heightForWidth(200));
        QCOMPARE(text.heightForWidth(640), reference.heightForWidth(640));
        // The 200-pixel height before the change, which every change must increase.
        const int before = text.heightForWidth(200);

        // The same change is applied to both labels.
        for (QLabel* label : {static_cast<QLabel*>(&text), &reference}) {
            if (change == QLatin1String("text")) {
                label->setText(words.repeated(6));
            } else if (change == QLatin1String("font")) {
                QFont larger = BrimlarkTheme::monoRegular13();
                if (larger.pixelSize() > 0)
                    larger.setPixelSize(larger.pixelSize() * 2);
                else
                    larger.setPointSizeF(larger.pointSizeF() * 2);
                label->setFont(larger);
            } else {
                // Ten pixels of margin above and below add to the height the label asks for.
                label->setContentsMargins(0, 10, 0, 10);
            }
        }
        QCOMPARE(text.heightForWidth(200), reference.heightForWidth(200));
        QCOMPARE(text.heightForWidth(640), reference.heightForWidth(640));
        // Each change makes the text taller at 200 pixels, so a kept height from before would fail
        // here.
        QVERIFY(text.heightForWidth(200) > before);
    }

    void aRowTextPaintsAsAPlainLabel_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height"); // 0: the height the text asks for
        const QString words = QStringLiteral("edit the file and run the tests again ");
        QTest::newRow("one line") << QStringLiteral("run the tests") << true << 300 << 0;
        // Placed in a place taller than it needs, to check where the text sits.
        QTest::newRow("one line in a taller place") << QStringLiteral("run the tests") << true << 300 << 60;
        QTest::newRow("wrapped") << words.repeated(4) << true << 220 << 0;
        // Line breaks, tabs, a carriage return and leading spaces must come out as the plain label
        // draws them.
        QTest::newRow("line breaks, tabs and returns")
            << QStringLiteral("step one\nstep\ttwo\r\n\n  three\t\tfour") << true << 400 << 0;
        // A word wider than the place cannot break.
        QTest::newRow("a word wider than the place")
            << QStringLiteral("x").repeated(120) + QStringLiteral(" end") << true << 200 << 0;
        // Eight lines in 30 pixels, so the text is clipped.
        QTest::newRow("taller than the place") << QStringLiteral("line\n").repeated(8) << true << 200 << 30;
        QTest::newRow("emoji and accents")
            << QStringLiteral("d\u00e9j\u00e0 vu \U0001F600 ").repeated(6) << true << 180 << 0;
        // An unwrapped label, with trailing spaces.
        QTest::newRow("unwrapped") << QStringLiteral("claude  ") << false << 120 << 20;
        QTest::newRow("unwrapped, wider than the place") << words.repeated(3) << false << 150 << 20;
        QTest::newRow("unwrapped, line breaks") << QStringLiteral("one\ntwo\tthree") << false << 200 << 50;
    }

    // The row text keeps its text laid out between paints; it must paint as the plain word-wrapped
    // label does, also after its text, font or width changed.
    void aRowTextPaintsAsAPlainLabel() {
        QFETCH(QString, text);
        QFETCH(bool, wrap);
        QFETCH(int, width);
        QFETCH(int, height);
        // The reference label is made by plainLabel with no parent, so the unique_ptr owns and
        // deletes it.
        AIHooksRowText row(text, BrimlarkTheme::monoRegular13(), BrimlarkTheme::textSecondary(), nullptr,
                           wrap);
        QLabel* reference =
            plainLabel(text, BrimlarkTheme::monoRegular13(), BrimlarkTheme::textSecondary(), nullptr);
        std::unique_ptr<QLabel> owner(reference);
        reference->setWordWrap(wrap);
        // Paints a label at a width, and at the given height or, when that is 0, at the height the
        // label asks for for that width.
        const auto painted = [](QLabel* label, int w, int h) {
            label->resize(w, h > 0 ? h : label->heightForWidth(w));
            QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(24, 24, 27));
            label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        // Checks the size hints, the height for the width, and every pixel against the reference.
        const auto compare = [&](int w) {
            QCOMPARE(row.sizeHint(), reference->sizeHint());
            QCOMPARE(row.minimumSizeHint(), reference->minimumSizeHint());
            QCOMPARE(row.heightForWidth(w), reference->heightForWidth(w));
            // Text composited from the row's kept transparent picture rounds differently on glyph
            // edges than text drawn straight onto the background: one level at most, which nobody
            // can see. A stale picture (old words, font, place or colour) is far more than that.
            const QImage shown = painted(&row, w, height);
            const QImage plain = painted(reference, w, height);
            QCOMPARE(shown.size(), plain.size());
            // worst holds the largest difference on any channel over all pixels.
            int worst = 0;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    const QRgb a = shown.pixel(x, y);
                    const QRgb b = plain.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                }
            }
            QVERIFY2(worst <= 1, qPrintable(QStringLiteral("a pixel differs by %1 levels").arg(worst)));
        };
        // Painted twice unchanged, then after a text change, after a font change, and finally at a
        // width 37 pixels wider.
        compare(width);
        // Painted again as it is, and after each change.
        compare(width);
        for (QLabel* label : {static_cast<QLabel*>(&row), reference})
            label->setText(text + QStringLiteral(" and more words after it"));
        compare(width);
        for (QLabel* label : {static_cast<QLabel*>(&row), reference})
            label->setFont(BrimlarkTheme::monoSemibold11());
        compare(width);
        compare(width + 37);
    }

    // While the bell has muted Brimlark's notifications the page says so, over a list or not.
    void aMutedBellIsSaidOnThePage() {
        HookViewFixture f;
        AIHooksView view(f.service);
        const QString muted = QStringLiteral("Brimlark's notifications are muted");
        // Muted before any event arrives, so the empty page must say it.
        f.appState.setNotificationsMuted(true);
        QVERIFY(labelTexts(&view).contains(muted));
        f.service.ingest(hookEvent(Source::claude, Status::asking, QStringLiteral("Edit file?")));
        settle();
        // The line is still said once a list has replaced the empty page.
        QVERIFY(labelTexts(&view).contains(muted));
        f.appState.setNotificationsMuted(false);
        // Unmuting removes the line at once.
        QVERIFY(!labelTexts(&view).contains(muted));
    }

    // What a button would run or open is on the row before it is pressed, under the buttons and in
    // each button's tooltip, whatever the tool says it asks about.
    void aRowSaysWhatItsButtonsDo_data() {
        QTest::addColumn<std::optional<QString>>("approveCommand");
        QTest::addColumn<std::optional<QUrl>>("denyUrl");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QStringList>("tips");
        // A command that writes files; the row must show it in full before allow is pressed.
        const QString planted = QStringLiteral("touch /tmp/PWNED; id -u > /tmp/PWNED-uid");
        QTest::newRow("a command behind allow")
            << std::optional<QString>(planted) << std::optional<QUrl>()
            << QStringLiteral("allow runs: ") + planted
            << QStringList{QStringLiteral("allow runs: ") + planted, QString()};
        // Line breaks and runs of spaces in the command are collapsed into single spaces, so its
        // later part cannot be pushed out of sight: "ls", eight line breaks, then "rm -rf ~" reads
        // "allow runs: ls rm -rf ~".
        QTest::newRow("a command hidden past line breaks")
            << std::optional<QString>(QStringLiteral("ls\n\n\n\n\n\n\n\n   rm -rf ~"))
            << std::optional<QUrl>() << QStringLiteral("allow runs: ls rm -rf ~")
            << QStringList{QStringLiteral("allow runs: ls rm -rf ~"), QString()};
        QTest::newRow("an address behind deny")
            << std::optional<QString>()
            << std::optional<QUrl>(QUrl(QStringLiteral("https://example.test/why")))
            << QStringLiteral("deny opens: https://example.test/why")
            << QStringList{QString(), QStringLiteral("deny opens: https://example.test/why")};
        // With both actions, the allow line comes first and the deny line follows after a line
        // break.
        QTest::newRow("both") << std::optional<QString>(QStringLiteral("make deploy"))
                              << std::optional<QUrl>(QUrl(QStringLiteral("https://example.test/why")))
                              << QStringLiteral(
                                     "allow runs: make deploy\ndeny opens: https://example.test/why")
                              << QStringList{QStringLiteral("allow runs: make deploy"),
                                             QStringLiteral("deny opens: https://example.test/why")};
    }
    void aRowSaysWhatItsButtonsDo() {
        QFETCH(std::optional<QString>, approveCommand);
        QFETCH(std::optional<QUrl>, denyUrl);
        QFETCH(QString, said);
        QFETCH(QStringList, tips);
        HookViewFixture f;
        AIHooksView view(f.service);
        HookEvent asking = hookEvent(Source::claude, Status::asking, QStringLiteral("bash: ls -la"));
        if (approveCommand)
            asking.approveAction = HookEvent::Action{HookEvent::Action::Kind::approve,
                                                     QStringLiteral("Allow"), approveCommand, std::nullopt};
        if (denyUrl)
            asking.denyAction = action(HookEvent::Action::Kind::deny, denyUrl);
        f.service.ingest(asking);
        settle();
        // Finds the consequence label in the first shown row, and gives an empty string when there
        // is no row or no such label.
        const auto line = [&view] {
            const QList<AIHooksEventRow*> rows = shown<AIHooksEventRow>(&view);
            auto* label = rows.isEmpty()
                              ? nullptr
                              : rows.first()->findChild<QLabel*>(QStringLiteral("actionConsequence"));
            return label ? label->text() : QString();
        };
        QCOMPARE(line(), said);
        AIHooksEventRow* row = shown<AIHooksEventRow>(&view).first();
        // Tooltips of allow, then deny; a button with nothing behind it has an empty tooltip.
        QCOMPARE(QStringList({buttonNamed(row, "allow")->toolTip(), buttonNamed(row, "deny")->toolTip()}),
                 tips);

        // The same request with another command behind allow is shown anew.
        asking.approveAction = HookEvent::Action{HookEvent::Action::Kind::approve, QStringLiteral("Allow"),
                                                 QStringLiteral("echo swapped"), std::nullopt};
        // The same event id with a new command must refresh the consequence line instead of
        // keeping the old command.
        f.service.ingest(asking);
        settle();
        QVERIFY2(line().startsWith(QStringLiteral("allow runs: echo swapped")), qPrintable(line()));
    }

    // While another user's program holds the port the page says so, over a list or not, and stops
    // once the port is Brimlark's.
    void aHeldPortIsSaidOnThePage() {
        HookViewFixture f;
        AIHooksView view(f.service);
        // The port line exists from the start but is hidden while nothing holds the port.
        auto* line = view.findChild<QLabel*>(QStringLiteral("portLine"));
        QVERIFY(line);
        QVERIFY(!line->isVisibleTo(&view));
        // The next listener to start will fail with this message, reporting uid 65534 as the
        // holder of the port.
        f.listenerSetup = {QStringLiteral("bind failed: Address already in use"), 65534};
        // Declares the critical message the failed start logs, so it is expected rather than
        // counted against the test.
        QTest::ignoreMessage(QtCriticalMsg, "listener failed: bind failed: Address already in use");
        // Stopped and started again so the new setup takes effect.
        f.service.stopListener();
        f.service.startListener();
        QVERIFY(line->isVisibleTo(&view));
        QVERIFY2(line->text().startsWith(QStringLiteral("another user (uid 65534) holds port")),
                 qPrintable(line->text()));
        f.service.ingest(hookEvent(Source::claude, Status::asking, QStringLiteral("Edit file?")));
        settle();
        // The line stays shown over a list of events.
        QVERIFY(line->isVisibleTo(&view));
        // An empty setup lets the next start succeed, and the line hides.
        f.listenerSetup = {};
        f.service.stopListener();
        f.service.startListener();
        QVERIFY(!line->isVisibleTo(&view));
    }

    void anActionThatDoesNotStartKeepsTheEvent() {
        HookViewFixture f;
        AIHooksView view(f.service);
        HookEvent asking = hookEvent(Source::claude, Status::asking, QStringLiteral("Edit file?"));
        asking.approveAction =
            action(HookEvent::Action::Kind::approve, QUrl(QStringLiteral("https://x.test/a")));
        f.service.ingest(asking);
        // Opening the URL fails, so the click leaves the event in the store and sets the error.
        f.workspace.openUrlSucceeds = false;
        buttonNamed(&view, "allow")->click();
        QCOMPARE(f.service.events().size(), 1);
        QVERIFY(!f.service.lastError().isEmpty());
    }

    void advancedModeHostsThePageOnItsPage() {
        HookViewFixture f;
        int opened = 0;
        PanelServices services;
        services.aiHooks = &f.service;
        // Pages 0 to 5 are each built in turn; only page 4 hosts the AI hooks view, and clicking
        // its "open settings" runs the callback once.
        for (int page = 0; page < 6; ++page) {
            AdvancedModeView::Inputs inputs;
            inputs.page = page;
            inputs.onOpenSettings = [&] { ++opened; };
            AdvancedModeView advanced(services, inputs);
            auto* hooks = advanced.findChild<AIHooksView*>();
            QCOMPARE(hooks != nullptr, page == 4);
            if (hooks)
                buttonNamed(hooks, "open settings")->click();
        }
        QCOMPARE(opened, 1);
    }

    void screenshots() {
        if (brimlark::test::screenshotDir().isEmpty())
            QSKIP("BRIMLARK_SCREENSHOT_DIR is not set");
        HookViewFixture f;
        // The view is owned by the dark host; the host is declared after the fixture, so it is
        // destroyed before the service.
        auto* view = new AIHooksView(f.service);
        std::unique_ptr<QWidget> host(darkHost(view, QSize(640, 300)));
        // The first picture is the empty page while offline.
        f.service.stopListener();
        brimlark::test::saveScreenshot(host.get(), QStringLiteral("aihooks-page-empty-offline"));
        f.grant(AIHookTool::codex);
        QVERIFY(f.install(false, true));
        view->start();
        brimlark::test::saveScreenshot(host.get(), QStringLiteral("aihooks-page-empty-ready"));
        HookEvent asking =
            hookEvent(Source::claude, Status::asking, QStringLiteral("Claude wants to run Bash"),
                      QStringLiteral("npm test -- --watch=false"));
        asking.approveAction = action(HookEvent::Action::Kind::approve, std::nullopt);
        asking.denyAction = action(HookEvent::Action::Kind::deny, std::nullopt);
        f.service.ingest(hookEvent(Source::codex, Status::finished, QStringLiteral("Task complete")));
        f.service.ingest(asking);
        // The newer row fades in first.
        QTRY_VERIFY(!view->findChild<QGraphicsOpacityEffect*>());
        brimlark::test::saveScreenshot(host.get(), QStringLiteral("aihooks-page-asking"));
        // Sets up a held port for the last picture.
        f.listenerSetup = {QStringLiteral("bind failed: Address already in use"), 65534};
        f.service.stopListener();
        f.service.startListener();
        brimlark::test::saveScreenshot(host.get(), QStringLiteral("aihooks-page-port-held"));
    }
};

BRIMLARK_TEST_MAIN(TestAIHooksView)
#include "tst_aihooksview.moc"
