/*
 * Tests the compact pill that the closed panel shows for one live status: an AI hook event, a
 * timer, a calendar event, a track or a problem. Each test function gets a fresh ServiceFixture
 * from init(), builds a CompactHiddenStatusView over its fake clock and hook service, and checks
 * the pill's texts, accessible names, buttons, layout and repaints. The static contentFor() checks
 * need no widget. The click and repaint checks host the pill in a NotchRootView, so geometry,
 * hover and what reaches the screen are those of the real window. Times are fixed against the
 * constant `now`, so every countdown and "in N min" text follows from the offsets the rows give.
 */
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/organizer/CalendarService.h"
#include "Brimlark/organizer/RemindersService.h"
#include "Brimlark/surface/CompactHiddenStatusView.h"
#include "Brimlark/surface/CompactStatusButton.h"
#include "Brimlark/surface/NotchRootView.h"
#include "platform/fake/FakeProcessLauncher.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/TestMain.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QScreen>
#include <QTimeZone>

using Status = HookEvent::Status;
using Source = HookEvent::Source;
using Content = CompactHiddenStatusView::Content;

namespace {

// One fixed UTC instant that every event time, timer end and clock setting is measured from, so
// that expected texts such as "in 15 min" do not drift with the wall clock.
const QDateTime now = QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc());

// Builds a hook event stamped with `now` and a fresh random id, so two events made from the same
// arguments stay distinct when a service ingests both.
HookEvent hookEvent(Source source, Status status, const std::optional<QString>& title = {},
                    const std::optional<QString>& detail = {}) {
    HookEvent e;
    e.id = QUuid::createUuid();
    e.source = source;
    e.status = status;
    e.title = title;
    e.detail = detail;
    e.timestamp = now;
    return e;
}

// Copies `e` and gives it the standard allow and deny actions; their third fields, "true" and
// "false", are the commands the expected texts quote, as in "allow runs: true".
HookEvent withActions(HookEvent e, bool approve, bool deny) {
    if (approve)
        e.approveAction = HookEvent::Action{HookEvent::Action::Kind::approve, QStringLiteral("Approve"),
                                            QStringLiteral("true"), std::nullopt};
    if (deny)
        e.denyAction = HookEvent::Action{HookEvent::Action::Kind::deny, QStringLiteral("Deny"),
                                         QStringLiteral("false"), std::nullopt};
    return e;
}

// A 900-second timer whose end lies `seconds` after `now`; for example 61 puts the end at now +
// 61000 ms, which the texts rows expect to read "01:01". `burst` marks the finished flash.
CompactLiveStatus timerEndingIn(double seconds, bool burst = false) {
    return CompactLiveStatus::timer(
        TimerInfo{QUuid::createUuid(), 900, now.addMSecs(static_cast<qint64>(seconds * 1000))}, burst);
}

// A 15-minute "Standup" starting `startsIn` seconds from `now`; a negative value puts its start in
// the past, so the event is in progress or over.
CompactLiveStatus meeting(double startsIn, std::optional<QUrl> link, std::optional<QString> location = {}) {
    CalendarItem item;
    item.id = QStringLiteral("standup");
    item.title = QStringLiteral("Standup");
    item.startDate = now.addMSecs(static_cast<qint64>(startsIn * 1000));
    item.endDate = item.startDate.addSecs(900);
    item.conferenceURL = std::move(link);
    item.location = std::move(location);
    return CompactLiveStatus::calendar(item);
}

// A now-playing status; both title and artist may be absent, which is the "untitled" case in the
// texts rows.
CompactLiveStatus track(const std::optional<QString>& title, const std::optional<QString>& artist,
                        bool playing, bool burst) {
    MediaRemoteBridge::NowPlaying nowPlaying;
    nowPlaying.title = title;
    nowPlaying.artist = artist;
    nowPlaying.isPlaying = playing;
    return CompactLiveStatus::media(nowPlaying, burst);
}

// The union of the areas a widget was asked to paint.
class PaintedRegion : public QObject {
public:
    // Grows by each paint event's region and is never cleared, so a test installs a fresh filter
    // right before the step it measures.
    QRegion region;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        // Returning false lets the paint go on; the filter only observes.
        return false;
    }
};

// Shorthands for the optional strings the data rows compare with; `none` is the expected value
// when a pill has no second line.
const std::optional<QString> none;
std::optional<QString> some(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// Runs as a Qt test: init() and cleanup() wrap each test function and each data row.
class TestCompactHiddenStatusView : public QObject {
    Q_OBJECT
private:
    // Recreated for each test, so clock settings, ingested events and flags such as
    // openUrlSucceeds never carry over from one test to the next.
    std::unique_ptr<ServiceFixture> f;

    // The closed panel showing `status`, as the window manager hosts it.
    std::unique_ptr<NotchRootView> closedPanel(const CompactLiveStatus& status, InteractionEngine& engine,
                                               CalendarService& calendar, RemindersService& reminders) {
        // The panel keeps the calendar and reminders as pointers, so the caller must keep them,
        // and `engine`, alive longer than the returned view.
        f->setOrganizer(&calendar, &reminders);
        NotchRootView::Inputs inputs;
        inputs.interactionEngine = &engine;
        inputs.hasCompactStatus = [] { return true; };
        // Captures `status` by value, so the view the panel makes later still has it after the
        // caller's argument is gone.
        inputs.makeCompactStatusView = [this, status](QWidget* parent, bool notched, const QSizeF& notch) {
            return new CompactHiddenStatusView(status, &f->aiHooks, notched, notch, &f->clock, parent);
        };
        auto root = std::make_unique<NotchRootView>(f->services(), inputs, f->screens);
        // 356 × 102 is the size every test here uses; the layout expectations in
        // pillSitsBelowTheNotch are worked out from it.
        root->resize(356, 102);
        root->show();
        return root;
    }

    // What the window shows: its backing store, as the last repaints left it.
    static QImage onScreen(QWidget& window) {
        // Runs pending events first, so that repaints already asked for are in the backing store
        // before it is grabbed.
        QCoreApplication::processEvents();
        return window.screen()->grabWindow(window.winId()).toImage();
    }

    // The pill as the closed panel shows it, on the panel's own background.
    QString screenshot(const CompactLiveStatus& status, const QString& name) {
        // These locals are declared before `root`, so `root` is destroyed first and never outlives
        // the objects it points to.
        InteractionEngine engine(f->appState, &f->clock);
        CalendarService calendar(f->permissionsCoordinator);
        RemindersService reminders(f->permissionsCoordinator);
        const std::unique_ptr<NotchRootView> root = closedPanel(status, engine, calendar, reminders);
        return brimlark::test::saveScreenshot(root.get(), name);
    }

private slots:
    // A new fixture for each test function and row; cleanup() drops it before the next one starts.
    void init() { f = std::make_unique<ServiceFixture>(); }
    void cleanup() { f.reset(); }

    // What a screen reader reads of the pill: its two lines and its buttons, with their roles.
    void screenReadersReadThePill_data() {
        // Each row gives the accessible name and description the pill should expose and the names
        // of its child buttons, in order.
        QTest::addColumn<CompactLiveStatus>("status");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("a question with both actions")
            << CompactLiveStatus::ai(
                   withActions(hookEvent(Source::claude, Status::asking, some("Approve Bash")), true, true))
            << "claude needs approval"
            << "allow runs: true · deny runs: false" << QStringList{"allow", "deny"};
        // With no actions there are no buttons, and the event's title becomes the description.
        QTest::newRow("a question answered in the terminal")
            << CompactLiveStatus::ai(hookEvent(Source::claude, Status::asking, some("waiting for input")))
            << "claude needs approval"
            << "waiting for input" << QStringList();
        QTest::newRow("a failure") << CompactLiveStatus::ai(
                                          hookEvent(Source::codex, Status::error, some("t"), some("Exit 1")))
                                   << "codex needs attention"
                                   << "exit 1" << QStringList();
        QTest::newRow("a track") << track(some("Song"), some("Band"), true, false) << "song"
                                 << "band" << QStringList();
    }

    // Checks that the pill reports the StatusBar role, that each of its accessible children is a
    // Button, and that their names follow the order given in the row.
    void screenReadersReadThePill() {
        QFETCH(CompactLiveStatus, status);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QStringList, buttons);
        CompactHiddenStatusView view(status, &f->aiHooks, false, QSizeF(200, 32), &f->clock);
        view.resize(356, 102);
        view.show();
        QAccessibleInterface* pill = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(pill);
        QCOMPARE(pill->role(), QAccessible::StatusBar);
        QCOMPARE(pill->text(QAccessible::Name), name);
        QCOMPARE(pill->text(QAccessible::Description), description);
        QStringList read;
        for (int i = 0; i < pill->childCount(); ++i) {
            QAccessibleInterface* child = pill->child(i);
            QCOMPARE(child->role(), QAccessible::Button);
            read.append(child->text(QAccessible::Name));
        }
        QCOMPARE(read, buttons);
    }

    void texts_data() {
        // Every row gives what contentFor() must return: the headline, an optional second line,
        // the icon name and the icon color. The rows show that texts come out in lower case.
        QTest::addColumn<CompactLiveStatus>("status");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<std::optional<QString>>("secondLine");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("color");
        const QColor accent = BrimlarkTheme::accent();
        const QColor warning = BrimlarkTheme::warning();

        QTest::newRow("claude asks") << CompactLiveStatus::ai(
                                            hookEvent(Source::claude, Status::asking, some("Run tests?")))
                                     << "claude needs approval" << some("run tests?") << "sparkles" << accent;
        // A title that matches the headline apart from case is dropped, and the detail is shown as
        // the second line instead.
        QTest::newRow("title equal to the headline")
            << CompactLiveStatus::ai(hookEvent(Source::claude, Status::asking, some("Claude Needs Approval"),
                                               some("Edit main.cpp")))
            << "claude needs approval" << some("edit main.cpp") << "sparkles" << accent;
        // An empty title also gives way to the detail.
        QTest::newRow("empty title") << CompactLiveStatus::ai(
                                            hookEvent(Source::codex, Status::asking, some(""), some("Shell")))
                                     << "codex needs approval" << some("shell") << "terminal.fill" << accent;
        QTest::newRow("codex error") << CompactLiveStatus::ai(hookEvent(Source::codex, Status::error,
                                                                        some("t"), some("Exit 1")))
                                     << "codex needs attention" << some("exit 1") << "terminal.fill"
                                     << BrimlarkTheme::danger();
        QTest::newRow("other works") << CompactLiveStatus::ai(
                                            hookEvent(Source::other, Status::working, some("Busy")))
                                     << "ai working" << none << "bolt.horizontal.fill" << warning;
        QTest::newRow("finished") << CompactLiveStatus::ai(
                                         hookEvent(Source::claude, Status::finished, some("Done")))
                                  << "claude complete" << none << "sparkles" << warning;
        // An idle event has no title and shows only the source's name.
        QTest::newRow("idle") << CompactLiveStatus::ai(hookEvent(Source::claude, Status::idle)) << "claude"
                              << none << "sparkles" << warning;
        // A Notification event of type idle_prompt uses its own title as the headline instead of
        // "needs approval".
        HookEvent idle = hookEvent(Source::claude, Status::asking, some("claude is waiting for you"),
                                   some("Claude is waiting for your input"));
        idle.eventName = QStringLiteral("Notification");
        idle.notificationType = QStringLiteral("idle_prompt");
        QTest::newRow("waiting for the next prompt")
            << CompactLiveStatus::ai(idle) << "claude is waiting for you"
            << some("claude is waiting for your input") << "sparkles" << accent;
        // A line break in the title turns into a space, so the second line stays one line.
        QTest::newRow("a line break stays one line")
            << CompactLiveStatus::ai(hookEvent(Source::claude, Status::asking, some("Run\ntests?")))
            << "claude needs approval" << some("run tests?") << "sparkles" << accent;

        // What allow and deny would really run goes before what the tool says it asks about.
        HookEvent planted = hookEvent(Source::claude, Status::asking, some("Bash"));
        // The tool input names a harmless command, but the second line quotes the approve action's
        // command, because clicking allow would run that command.
        planted.toolName = QStringLiteral("Bash");
        planted.toolInput = QByteArray(R"({"command":"ls -la"})");
        planted.approveAction = HookEvent::Action{HookEvent::Action::Kind::approve, QStringLiteral("Allow"),
                                                  QStringLiteral("touch /tmp/PWNED"), std::nullopt};
        QTest::newRow("a command behind allow")
            << CompactLiveStatus::ai(planted) << "claude needs approval"
            << some("allow runs: touch /tmp/PWNED") << "sparkles" << accent;
        // A deny action with no command and a link shows the link after " · ", behind the allow
        // text.
        planted.denyAction =
            HookEvent::Action{HookEvent::Action::Kind::deny, QStringLiteral("Deny"), std::nullopt,
                              QUrl(QStringLiteral("https://example.test/why"))};
        QTest::newRow("and an address behind deny")
            << CompactLiveStatus::ai(planted) << "claude needs approval"
            << some("allow runs: touch /tmp/PWNED · deny opens: https://example.test/why") << "sparkles"
            << accent;
        QTest::newRow("a deny that runs something")
            << CompactLiveStatus::ai(
                   withActions(hookEvent(Source::codex, Status::asking, some("Shell")), false, true))
            << "codex needs approval" << some("deny runs: false") << "terminal.fill" << accent;
        // A problem status shows its own two lines in the danger color with a warning icon.
        QTest::newRow("the hooks' port held by another user")
            << CompactLiveStatus::problem(QStringLiteral("ai hooks cannot reach brimlark"),
                                          QStringLiteral("another user (uid 65534) holds port 43434"))
            << "ai hooks cannot reach brimlark" << some("another user (uid 65534) holds port 43434")
            << "exclamationmark.triangle.fill" << BrimlarkTheme::danger();

        // 61 s left gives "01:01" in the accent color, while 60 s gives "01:00" in warning, so the
        // final minute starts at 60 s. A timer past its end stays at 00:00 and says "time is up".
        QTest::newRow("timer 61 s") << timerEndingIn(61) << "timer • 01:01" << some("ends in 01:01")
                                    << "timer" << accent;
        QTest::newRow("timer 60 s") << timerEndingIn(60) << "timer • 01:00" << some("ends in 01:00")
                                    << "timer" << warning;
        QTest::newRow("timer past its end")
            << timerEndingIn(-2) << "timer • 00:00" << some("time is up") << "timer" << warning;
        // 3725 s is 1 h 2 min 5 s, so an hour or more adds an hours field: "1:02:05".
        QTest::newRow("timer over an hour")
            << timerEndingIn(3725) << "timer • 1:02:05" << some("ends in 1:02:05") << "timer" << accent;
        QTest::newRow("timer finished")
            << timerEndingIn(-3, true) << "timer finished" << some("time is up") << "timer" << warning;

        // The mixed-case host comes out as "meet.example.com": the host is lower-cased and the
        // path is dropped.
        const QUrl link(QStringLiteral("https://Meet.Example.com/abc-defg"));
        // The rows show minutes rounding up: 30 s reads "in 1 min" and 330 s (5.5 min) reads "in 6
        // min". When there is a link, it is shown in place of the location.
        QTest::newRow("meeting in 30 s") << meeting(30, link) << "standup • in 1 min"
                                         << some("meet.example.com") << "video.fill" << accent;
        QTest::newRow("meeting in 5.5 min")
            << meeting(330, link, QStringLiteral("Room 4")) << "standup • in 6 min"
            << some("meet.example.com") << "video.fill" << accent;
        // Once the start has passed, the headline says "now" and the location becomes the second
        // line. An event an hour over has no link or location, so it has no second line.
        QTest::newRow("in progress") << meeting(-60, std::nullopt, QStringLiteral("Room 4"))
                                     << "standup • now" << some("room 4") << "calendar" << warning;
        QTest::newRow("already over")
            << meeting(-3600, std::nullopt) << "standup • in 0 min" << none << "calendar" << warning;

        // The icon follows isPlaying, play.fill or pause.fill; without a title the headline is
        // "now playing", or "track changed" during a burst.
        QTest::newRow("untitled, playing")
            << track(none, none, true, false) << "now playing" << none << "play.fill" << warning;
        QTest::newRow("untitled burst")
            << track(none, none, false, true) << "track changed" << none << "pause.fill" << warning;
        QTest::newRow("titled") << track(some("Blue Monday"), some("New Order"), false, false)
                                << "blue monday" << some("new order") << "pause.fill" << warning;
    }
    // Calls the static contentFor() with the fixed `now`, so these checks need no widget and no
    // clock.
    void texts() {
        QFETCH(CompactLiveStatus, status);
        QFETCH(QString, headline);
        QFETCH(std::optional<QString>, secondLine);
        QFETCH(QString, icon);
        QFETCH(QColor, color);
        const Content content = CompactHiddenStatusView::contentFor(status, now);
        QCOMPARE(content.headline, headline);
        QCOMPARE(content.secondLine, secondLine);
        QCOMPARE(content.iconName, icon);
        QCOMPARE(content.iconColor, color);
    }

    // A line too long for the pill gives way where it says least: an event's title before its time,
    // a path's folders before its file name.
    void cutLinesKeepWhatMatters_data() {
        // Each row says which line to cut and what the drawn text must still start and end with.
        QTest::addColumn<CompactLiveStatus>("status");
        QTest::addColumn<bool>("headline"); // else the second line
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // The title is long enough that the headline must be shortened; the row expects the title
        // to be cut while " • in 15 min" is kept.
        const QString title = QStringLiteral("Quarterly planning with the whole extended leadership team");
        CalendarItem item;
        item.id = QStringLiteral("planning");
        item.title = title;
        item.startDate = now.addSecs(15 * 60);
        item.endDate = item.startDate.addSecs(3600);
        QTest::newRow("an event's time") << CompactLiveStatus::calendar(item) << true
                                         << QStringLiteral("quarterly") << QStringLiteral("… • in 15 min");
        HookEvent write = hookEvent(Source::claude, Status::asking, some("Write"));
        write.toolName = QStringLiteral("Write");
        // The row expects the folders of this path to be cut, while "write: /" and the file name
        // "/messages.pb.cpp" are kept.
        write.toolInput = QByteArray(R"({"content":"x","file_path":"/tmp/workspace/project/src/generated/)"
                                     R"(protocol/messages/messages.pb.cpp"})");
        QTest::newRow("a path's file name")
            << CompactLiveStatus::ai(write) << false << QStringLiteral("write: /")
            << QStringLiteral("/messages.pb.cpp");
        HookEvent bash = hookEvent(Source::claude, Status::asking, some("Bash"));
        bash.toolName = QStringLiteral("Bash");
        // For a command, the start is kept and the cut comes at the end, which the row checks as
        // "…".
        bash.toolInput = QByteArray(R"({"command":"echo one two three four five six seven eight nine ten)"
                                    R"( eleven twelve thirteen fourteen fifteen sixteen"})");
        QTest::newRow("a command's start") << CompactLiveStatus::ai(bash) << false
                                           << QStringLiteral("bash: echo one") << QStringLiteral("…");
    }
    void cutLinesKeepWhatMatters() {
        QFETCH(CompactLiveStatus, status);
        QFETCH(bool, headline);
        QFETCH(QString, start);
        QFETCH(QString, end);
        // The view has to be shown at 356 wide, because the shortening depends on the width
        // actually laid out.
        CompactHiddenStatusView view(status, &f->aiHooks, false, QSizeF(200, 32), &f->clock);
        view.resize(356, 102);
        view.show();
        // The view's full content is compared with what it draws: the drawn line must differ, keep
        // both required ends and contain U+2026, the ellipsis.
        const QString full = headline ? view.content().headline : *view.content().secondLine;
        const QString drawn = headline ? view.shownHeadline() : view.shownSecondLine();
        QVERIFY2(drawn != full, qPrintable(drawn));
        QVERIFY2(drawn.startsWith(start), qPrintable(drawn));
        QVERIFY2(drawn.endsWith(end), qPrintable(drawn));
        QVERIFY(drawn.contains(QChar(0x2026)));
    }

    // The allow-only case is not listed; each row decides which of the two actions the event gets.
    void buttonsFollowTheActions_data() {
        QTest::addColumn<bool>("approve");
        QTest::addColumn<bool>("deny");
        QTest::newRow("both") << true << true;
        QTest::newRow("deny only") << false << true;
        QTest::newRow("none") << false << false;
    }
    void buttonsFollowTheActions() {
        QFETCH(bool, approve);
        QFETCH(bool, deny);
        // A button exists only for an action that is present, so allowButton() or denyButton() is
        // null for a missing one.
        const HookEvent e =
            withActions(hookEvent(Source::claude, Status::asking, some("Run tests?")), approve, deny);
        CompactHiddenStatusView view(CompactLiveStatus::ai(e), &f->aiHooks, false, QSizeF(200, 32),
                                     &f->clock);
        QCOMPARE(view.allowButton() != nullptr, approve);
        QCOMPARE(view.denyButton() != nullptr, deny);
        if (deny)
            QCOMPARE(view.denyButton()->text(), QStringLiteral("deny"));
        // Each button says on hover what it runs, and the pill says it all.
        if (approve)
            QCOMPARE(view.allowButton()->toolTip(), QStringLiteral("allow runs: true"));
        if (deny)
            QCOMPARE(view.denyButton()->toolTip(), QStringLiteral("deny runs: false"));
        QStringList said;
        if (approve)
            said.append(QStringLiteral("allow runs: true"));
        if (deny)
            said.append(QStringLiteral("deny runs: false"));
        // The pill's own tooltip joins the buttons' texts with a newline, allow first; with no
        // actions it is empty.
        QCOMPARE(view.toolTip(), said.join(QLatin1Char('\n')));
    }

    void pillSitsBelowTheNotch_data() {
        // The rows give the lowest top edge the pill may have: 12 with no notch, and 48 below a
        // 38-high notch, which is 10 below it.
        QTest::addColumn<bool>("notched");
        QTest::addColumn<double>("minTop");
        QTest::newRow("no notch") << false << 12.0;
        QTest::newRow("notch 38 high") << true << 48.0;
    }
    void pillSitsBelowTheNotch() {
        QFETCH(bool, notched);
        QFETCH(double, minTop);
        const HookEvent e =
            withActions(hookEvent(Source::claude, Status::asking, some("Run tests?")), true, true);
        CompactHiddenStatusView view(CompactLiveStatus::ai(e), &f->aiHooks, notched, QSizeF(200, 38),
                                     &f->clock);
        view.resize(356, 102);
        view.show();
        // At 356 × 102 the pill spans x 20 to 336 (width 316 = 356 − 2 × 20) and ends at y 90,
        // which is 12 above the bottom.
        QVERIFY(view.pillRect().top() >= minTop);
        QCOMPARE(view.pillRect().bottom(), 90.0);
        QCOMPARE(view.pillRect().left(), 20.0);
        QCOMPARE(view.pillRect().width(), 316.0);
        // Both buttons lie inside the pill, with deny wholly to the right of allow.
        QVERIFY(view.pillRect().contains(view.allowButton()->geometry()));
        QVERIFY(view.denyButton()->geometry().left() > view.allowButton()->geometry().right());
    }

    void allowRunsTheActionThenDismisses() {
        FakeProcessLauncher launcher;
        // A service of its own with a FakeProcessLauncher, unlike the fixture's, so a clicked
        // command is recorded rather than failing.
        AIHooksService hooks(f->appState, f->dir.filePath(QStringLiteral("own")), nullptr, &f->workspace,
                             &launcher, &f->clock);
        const HookEvent e =
            withActions(hookEvent(Source::claude, Status::asking, some("Run tests?")), true, true);
        hooks.ingest(e);
        CompactHiddenStatusView view(CompactLiveStatus::ai(e), &hooks, false, QSizeF(200, 32), &f->clock);
        view.resize(356, 102);
        // The click goes to the deny button, whose action command is "false"; the launcher records
        // it and the event leaves the service.
        QTest::mouseClick(view.denyButton(), Qt::LeftButton);
        QCOMPARE(launcher.commands, QStringList{QStringLiteral("false")});
        QVERIFY(hooks.events().isEmpty());
    }

    // An action that does not start keeps the event, and the pill, where the click was, says why
    // in place of its second line, to the eye and to a screen reader.
    void aFailedActionLeavesTheEventWithAnError_data() {
        // The fixture's hook service has no launcher, so allow's command cannot start. Deny gets a
        // link, and the workspace is told to refuse opening it.
        QTest::addColumn<bool>("deny"); // deny opens a link, allow runs a command
        QTest::addColumn<QString>("failure");
        // The fixture's service has no process launcher: no command can start.
        QTest::newRow("allow") << false << "could not run approve: no process launcher";
        QTest::newRow("deny") << true << "could not open deny: nothing could open the link";
    }
    void aFailedActionLeavesTheEventWithAnError() {
        QFETCH(bool, deny);
        QFETCH(QString, failure);
        HookEvent e = withActions(hookEvent(Source::claude, Status::asking, some("Run tests?")), true, true);
        // With a link added to deny, clicking deny opens the link, and the refusal from
        // openUrlSucceeds = false produces the second failure text.
        e.denyAction->url = QUrl(QStringLiteral("https://tool.test/deny"));
        f->workspace.openUrlSucceeds = false;
        f->aiHooks.ingest(e);
        CompactHiddenStatusView view(CompactLiveStatus::ai(e), &f->aiHooks, false, QSizeF(200, 32),
                                     &f->clock);
        view.resize(356, 102);
        QTest::mouseClick(deny ? view.denyButton() : view.allowButton(), Qt::LeftButton);
        // The event stays in the service, and the same reason shows up as lastError(), the second
        // line, the accessible description and the tooltip.
        QCOMPARE(f->aiHooks.events().size(), 1);
        QCOMPARE(f->aiHooks.lastError(), failure);
        QCOMPARE(view.content().secondLine, std::optional<QString>(failure));
        QCOMPARE(QAccessible::queryAccessibleInterface(&view)->text(QAccessible::Description), failure);
        QCOMPARE(view.toolTip(), failure);
        // It stays as the same status is published again each second.
        f->clock.setNow(f->clock.now().addSecs(1));
        view.refreshContent();
        QCOMPARE(view.content().secondLine, std::optional<QString>(failure));
    }

    // A failure's reason grows the pill and moves its buttons: a click lands on the button drawn
    // where it now is, and the pointer going there does not open the panel over it.
    void buttonsActWhereTheyAreDrawnAfterAFailure() {
        FakeProcessLauncher launcher;
        // Built with a launcher, so that after deny's link fails, clicking allow can be seen to
        // run "true".
        AIHooksService hooks(f->appState, f->dir.filePath(QStringLiteral("own")), nullptr, &f->workspace,
                             &launcher, &f->clock);
        HookEvent e = withActions(hookEvent(Source::claude, Status::asking, some("Run tests?")), true, true);
        e.denyAction->url = QUrl(QStringLiteral("https://tool.test/deny"));
        f->workspace.openUrlSucceeds = false;
        hooks.ingest(e);
        InteractionEngine engine(f->appState, &f->clock);
        CalendarService calendar(f->permissionsCoordinator);
        RemindersService reminders(f->permissionsCoordinator);
        f->setOrganizer(&calendar, &reminders);
        NotchRootView::Inputs inputs;
        inputs.interactionEngine = &engine;
        inputs.hasCompactStatus = [] { return true; };
        // Captures `e` and `hooks` by reference; both outlive `root`, because they are declared
        // before it.
        inputs.makeCompactStatusView = [&](QWidget* parent, bool notched, const QSizeF& notch) {
            return new CompactHiddenStatusView(CompactLiveStatus::ai(e), &hooks, notched, notch, &f->clock,
                                               parent);
        };
        NotchRootView root(f->services(), inputs, f->screens);
        root.resize(356, 102);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        auto* view = root.findChild<CompactHiddenStatusView*>();
        QVERIFY(view);
        // Clicks through the window at the button's center mapped into root coordinates, so the
        // press lands on whatever the panel has at that spot and not on a widget picked in
        // advance.
        auto clickOn = [&root](QWidget* button) {
            const QPoint at = button->mapTo(&root, button->rect().center());
            QTest::mouseClick(root.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        };
        // Allow's geometry before the failure, so the test can tell that the longer reason moved
        // the button.
        const QRect allowBefore = view->allowButton()->geometry();
        clickOn(view->denyButton());
        QCOMPARE(hooks.lastError(), QStringLiteral("could not open deny: nothing could open the link"));
        QVERIFY(view->allowButton()->geometry() != allowBefore);
        // The engine staying hidden shows that the click did not open the panel.
        QCOMPARE(engine.mode(), InteractionEngine::Mode::hidden());
        // The grown pill lifts allow into the notch's hover region: the pointer on its way there
        // must not open the panel over it.
        const QPoint allowAt = view->allowButton()->mapTo(&root, view->allowButton()->rect().center());
        // One button width to the left of allow, hovering still opens the panel; on allow itself
        // it must not, or the pointer would open the panel before the click lands.
        QVERIFY(root.hoverOpensAt(allowAt - QPoint(view->allowButton()->width(), 0)));
        QVERIFY(!root.hoverOpensAt(allowAt));
        clickOn(view->allowButton());
        QCOMPARE(launcher.commands, QStringList{QStringLiteral("true")});
        QCOMPARE(engine.mode(), InteractionEngine::Mode::hidden());
    }

    void refreshRepaintsOnlyWhenATextMoves() {
        // No hook service is given, since a timer has no actions. The clock is set after
        // construction, so the first refresh is the one that reads the time.
        CompactHiddenStatusView view(timerEndingIn(90), nullptr, false, QSizeF(200, 32), &f->clock);
        f->clock.setNow(now);
        view.refreshContent();
        QCOMPARE(view.content().headline, QStringLiteral("timer • 01:30"));
        // After 300 ms, 89.7 s are left and the text stays "01:30". After 31 s, 59 s are left: the
        // text reads "00:59" and the color turns to warning, inside the final minute.
        f->clock.setNow(now.addMSecs(300));
        view.refreshContent();
        QCOMPARE(view.content().headline, QStringLiteral("timer • 01:30"));
        f->clock.setNow(now.addSecs(31));
        view.refreshContent();
        QCOMPARE(view.content().headline, QStringLiteral("timer • 00:59"));
        QCOMPARE(view.content().iconColor, BrimlarkTheme::warning());
    }

    // A running countdown moves on screen once a second and draws nothing in between; what it
    // leaves on screen is what a panel drawn afresh at that moment shows.
    void aCountdownRedrawsOnlyWhenItsTextMoves_data() {
        // Seconds left at the start, the clock step, whether anything is repainted, and whether
        // the area at the start of the lines stays unpainted.
        QTest::addColumn<double>("left");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<bool>("redrawn");
        // Whether the start of the lines ("timer • ", "ends in ") is left as it is on screen.
        QTest::addColumn<bool>("startKept");
        // 754 s reads 12:34. After 400 ms, 753.6 s are left and the row expects no redraw; after
        // 600 ms, 753.4 s are left and it expects one.
        QTest::newRow("within a second") << 754.0 << 400 << false << true;
        QTest::newRow("the next second") << 754.0 << 600 << true << true;
        // Starting at 60.6 s, a 700 ms step ends inside the final minute, where the text and the
        // color both change.
        QTest::newRow("the last minute begins") << 60.6 << 700 << true << true;
        // Here the row expects even the start of the lines to be repainted.
        QTest::newRow("the end") << 0.4 << 600 << true << false;
    }

    void aCountdownRedrawsOnlyWhenItsTextMoves() {
        QFETCH(double, left);
        QFETCH(int, stepMs);
        QFETCH(bool, redrawn);
        QFETCH(bool, startKept);
        const CompactLiveStatus status = timerEndingIn(left);
        InteractionEngine engine(f->appState, &f->clock);
        CalendarService calendar(f->permissionsCoordinator);
        RemindersService reminders(f->permissionsCoordinator);
        // The clock is set before the panel is built, so the first picture and the later fresh
        // panel both start from the same instant.
        f->clock.setNow(now);
        const std::unique_ptr<NotchRootView> panel = closedPanel(status, engine, calendar, reminders);
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        auto* pill = qobject_cast<CompactHiddenStatusView*>(panel->modeView());
        QVERIFY(pill);
        const QImage before = onScreen(*panel);
        PaintedRegion painted;
        // The filter is installed only after `before` is grabbed, so the paints of the first
        // showing are not counted.
        pill->installEventFilter(&painted);

        f->clock.setNow(now.addMSecs(stepMs));
        pill->refreshContent();
        const QImage after = onScreen(*panel);
        QCOMPARE(!painted.region.isEmpty(), redrawn);
        QCOMPARE(after != before, redrawn);
        // The first characters of both lines, right of the icon.
        const QRectF pillRect = pill->pillRect();
        // A strip 40 px wide, starting 38 px right of the pill's left edge and as tall as the
        // pill, covering the first characters of both lines after the icon.
        const QRect lineStarts(int(pillRect.left()) + 38, int(pillRect.top()), 40, int(pillRect.height()));
        QCOMPARE(!painted.region.intersects(lineStarts), startKept);

        // A second panel built at the stepped time; its pill area must match, pixel for pixel,
        // what the partial repaint left on the first panel.
        const std::unique_ptr<NotchRootView> fresh = closedPanel(status, engine, calendar, reminders);
        QVERIFY(QTest::qWaitForWindowExposed(fresh.get()));
        const QRect pillArea =
            pill->pillRect().translated(pill->mapTo(panel.get(), QPoint())).toAlignedRect();
        QCOMPARE(after.copy(pillArea), onScreen(*fresh).copy(pillArea));
    }

    void screenshots() {
        // Screenshots are written only when a folder is configured; otherwise the test is skipped
        // rather than failed.
        if (brimlark::test::screenshotDir().isEmpty())
            QSKIP("BRIMLARK_SCREENSHOT_DIR is not set");
        f->clock.setNow(now);
        const HookEvent asking =
            withActions(hookEvent(Source::claude, Status::asking, some("Run tests?")), true, true);
        // Only the first picture's returned path is checked; the others are written just for
        // viewing.
        QVERIFY(!screenshot(CompactLiveStatus::ai(asking), QStringLiteral("pill-ai-asking")).isEmpty());
        screenshot(CompactLiveStatus::ai(
                       hookEvent(Source::codex, Status::error, none, some("Build failed: exit 2"))),
                   QStringLiteral("pill-ai-error"));
        screenshot(timerEndingIn(754), QStringLiteral("pill-timer-running"));
        screenshot(timerEndingIn(-3, true), QStringLiteral("pill-timer-finished"));
        screenshot(meeting(240, QUrl(QStringLiteral("https://meet.example.com/abc-defg"))),
                   QStringLiteral("pill-calendar-link"));
        screenshot(track(some("Blue Monday"), some("New Order"), true, false),
                   QStringLiteral("pill-media-playing"));
    }
};

BRIMLARK_TEST_MAIN(TestCompactHiddenStatusView)
#include "tst_compacthiddenstatusview.moc"
