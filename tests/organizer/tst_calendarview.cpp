/*
 * Tests the calendar page and its basic pane against a CalendarFixture whose clock, event store,
 * permission state and workspace the tests set by hand. The checks cover countdown and time texts,
 * which of the three layouts shows for each permission and set of events, when store queries
 * happen, and the outcome of open and join clicks. They also cover the dimming of ended events,
 * the rescheduling of checks, title ellipsis, notices for unreadable files and screenshots. Most
 * tests fill the store, refresh the fixture's coordinator and service, and only then build the
 * CalendarView, which shows the published state it finds.
 */
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/PermissionDeniedView.h"
#include "Brimlark/organizer/BasicCalendarPane.h"
#include "Brimlark/organizer/CalendarView.h"
#include "tests/support/CalendarFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestMain.h"

#include <QLocale>
#include <QSignalSpy>

using namespace calendar_test;

// The calendar page: its three layouts, its texts and when it asks for fresh data.
class TestCalendarView : public QObject {
    Q_OBJECT
private:
    // Builds a bare item whose end is `seconds` after `start`, e.g. a start of 9:30 with 1800
    // gives an end of 10:00; the id and title are fixed because no text under test reads them.
    static CalendarItem itemAt(const QDateTime& start, qint64 seconds, bool allDay = false) {
        CalendarItem item;
        item.id = QStringLiteral("x");
        item.title = QStringLiteral("Team Sync");
        item.startDate = start;
        item.endDate = start.addSecs(seconds);
        item.isAllDay = allDay;
        return item;
    }

private slots:
    // A fixed US English locale keeps the 12-hour "9:30 AM" form that the "time" rows expect,
    // whatever the machine's locale is.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The countdowns of the page and of the basic pane, and the time line they share.
    void texts_data() {
        QTest::addColumn<QString>("builder");
        QTest::addColumn<qint64>("startsIn");
        QTest::addColumn<qint64>("lasts");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QString>("text");
        // Seconds until the start and the page's text for each one, with the unit changing at 60,
        // 3600 and 86400. Within a unit the count rounds down: 3599 seconds is "in 59 min", not
        // "in 1 hr".
        const QStringList page{"59", "60", "3599", "3600", "7200", "86400", "172800"};
        const QStringList pageTexts{"in 59 sec", "in 1 min", "in 59 min", "in 1 hr",
                                    "in 2 hrs",  "in 1 day", "in 2 days"};
        for (int i = 0; i < page.size(); ++i)
            QTest::addRow("countdown %s", qPrintable(page[i]))
                << "countdown" << page[i].toLongLong() << qint64(600) << false << pageTexts[i];
        // Started a minute ago and lasting ten minutes, so under way at 9:00.
        QTest::newRow("countdown under way")
            << "countdown" << qint64(-60) << qint64(600) << false << "happening now";
        QTest::newRow("countdown at start")
            << "countdown" << qint64(0) << qint64(600) << false << "happening now";
        // Ended 300 seconds ago (started 900 seconds ago, lasted 600). The page's countdown then
        // clamps to "in 0 sec" instead of going negative.
        QTest::newRow("countdown ended, not yet refreshed")
            << "countdown" << qint64(-900) << qint64(600) << false << "in 0 sec";
        QTest::newRow("pane 3599") << "pane" << qint64(3599) << qint64(600) << false << "in 59 min";
        QTest::newRow("pane 3600") << "pane" << qint64(3600) << qint64(600) << false << "in 1 hr";
        // 10740 seconds is 2 h 59 min, yet the pane shows "in 2 hr": it rounds down and, unlike
        // the page, keeps "hr" singular.
        QTest::newRow("pane 10740") << "pane" << qint64(10740) << qint64(600) << false << "in 2 hr";
        QTest::newRow("pane ended") << "pane" << qint64(-900) << qint64(600) << false << "in 0 min";
        // The pane says "now" from the start through the exact end, with -600 and a length of 600
        // ending at 9:00, and "in 0 min" once the item is over.
        QTest::newRow("pane at start") << "pane" << qint64(0) << qint64(600) << false << "now";
        QTest::newRow("pane at end") << "pane" << qint64(-600) << qint64(600) << false << "now";
        QTest::newRow("time all day") << "time" << qint64(0) << qint64(86400) << true << "all day";
        // From 9:00, 1800 seconds gives a start of 9:30, and 1800 more an end of 10:00.
        QTest::newRow("time range") << "time" << qint64(1800) << qint64(1800) << false
                                    << "9:30 AM – 10:00 AM";
        // 9:00 plus 14 hours is 11:00 PM, and three hours on is 2:00 AM the next day; the range
        // shows only the times.
        QTest::newRow("time past midnight")
            << "time" << qint64(14 * 3600) << qint64(3 * 3600) << false << "11:00 PM – 2:00 AM";
    }
    void texts() {
        QFETCH(QString, builder);
        QFETCH(qint64, startsIn);
        QFETCH(qint64, lasts);
        QFETCH(bool, allDay);
        QFETCH(QString, text);
        // All rows measure from the same 9:00 on the fixture's day, so `startsIn` is the offset
        // from there.
        const QDateTime now = CalendarFixture::local(9, 0);
        const CalendarItem item = itemAt(now.addSecs(startsIn), lasts, allDay);
        QString shown;
        if (builder == QLatin1String("countdown"))
            shown = CalendarView::countdownText(item, now);
        else if (builder == QLatin1String("pane"))
            shown = BasicCalendarPane::texts(item, now).label;
        else
            shown = CalendarView::timeText(item);
        // Newer locale data puts a narrow no-break space before AM and PM.
        shown.replace(QChar(0x202F), QLatin1Char(' '));
        QCOMPARE(shown, text);
    }

    // Only full access leads past the permission layout; write-only and undetermined access both
    // show it. With access, an empty day shows the empty layout even when tomorrow has events. A
    // day whose events are all over still shows the events layout, with no next-event card.
    void theLayoutFollowsAccessAndTodaysEvents_data() {
        QTest::addColumn<PermissionStatus>("status");
        QTest::addColumn<QString>("events");
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("card");
        QTest::newRow("write only") << PermissionStatus::writeOnly << "today"
                                    << int(CalendarView::Layout::permission) << false;
        QTest::newRow("unknown") << PermissionStatus::notDetermined << "today"
                                 << int(CalendarView::Layout::permission) << false;
        QTest::newRow("only tomorrow")
            << PermissionStatus::authorized << "tomorrow" << int(CalendarView::Layout::empty) << false;
        QTest::newRow("all over today")
            << PermissionStatus::authorized << "over" << int(CalendarView::Layout::events) << false;
        QTest::newRow("next today") << PermissionStatus::authorized << "today"
                                    << int(CalendarView::Layout::events) << true;
    }
    void theLayoutFollowsAccessAndTodaysEvents() {
        QFETCH(PermissionStatus, status);
        QFETCH(QString, events);
        QFETCH(int, layout);
        QFETCH(bool, card);
        CalendarFixture f;
        // "tomorrow" adds an event only on the next day, "over" adds 7:00–8:00 (over by 9:00), and
        // the default adds 9:15–9:30, the next event today.
        if (events == QLatin1String("tomorrow"))
            f.add(QStringLiteral("t"), QStringLiteral("Early flight"), f.local(7, 0, 0, 1),
                  f.local(9, 0, 0, 1));
        else if (events == QLatin1String("over"))
            f.add(QStringLiteral("o"), QStringLiteral("Breakfast"), f.local(7, 0), f.local(8, 0));
        else
            f.add(QStringLiteral("n"), QStringLiteral("Standup"), f.local(9, 15), f.local(9, 30));
        // The permission is set and the coordinator refreshed before the service refresh and the
        // view, so the view is built on state that is already published.
        f.store.events = status;
        f.coordinator.refresh();
        f.service.refresh();
        CalendarView view(f.service, f.coordinator);
        QCOMPARE(int(view.shownLayout()), layout);
        // The next-event card is found by its object name "nextEvent"; it exists only when an
        // event today is still to come.
        QCOMPARE(view.findChild<QWidget*>(QStringLiteral("nextEvent")) != nullptr, card);
        QCOMPARE(view.findChild<PermissionDeniedView*>() != nullptr,
                 layout == int(CalendarView::Layout::permission));
    }

    // Counts store queries after the setup refresh. The view is only built at first, and showing
    // it then starts a refresh of its own.
    void layoutsWithAccessRefreshWhenTheyAppear() {
        CalendarFixture f;
        f.add(QStringLiteral("n"), QStringLiteral("Standup"), f.local(9, 15), f.local(9, 30));
        f.service.refresh();
        f.store.queries = 0;
        // darkHost wraps the view in a host widget of the given size; the view is found again
        // through findChild because the host owns it.
        std::unique_ptr<QWidget> host(darkHost(new CalendarView(f.service, f.coordinator), QSize(520, 300)));
        QCOMPARE(f.store.queries, 0); // built, not yet on screen
        host->show();
        QTRY_COMPARE(f.store.queries, 2); // one refresh: the day and the next 48 hours
        QCOMPARE(host->findChild<CalendarView*>()->shownLayout(), CalendarView::Layout::events);
        // Waits long enough for any refresh that the first one might trigger in turn to happen, so
        // that the next line can rule it out.
        QTest::qWait(20);
        QCOMPARE(f.store.queries, 2); // the refresh's own publication starts no other
    }

    // The event is added after the coordinator refresh and no service refresh follows. So
    // nextEvent can only be "n" if clicking "allow" both asks for access and refreshes the events.
    void allowAsksForAccessThenRefreshes() {
        CalendarFixture f;
        f.store.events = PermissionStatus::notDetermined;
        f.coordinator.refresh();
        f.add(QStringLiteral("n"), QStringLiteral("Standup"), f.local(9, 15), f.local(9, 30));
        CalendarView view(f.service, f.coordinator);
        QCOMPARE(buttonTexts(&view), (QStringList{"allow", "open system settings"}));
        for (QAbstractButton* button : view.findChildren<QAbstractButton*>()) {
            if (button->text() == QLatin1String("allow"))
                button->click();
        }
        QCOMPARE(f.store.requests, 1);
        QCOMPARE(view.shownLayout(), CalendarView::Layout::events);
        QCOMPARE(f.service.nextEvent()->id, QStringLiteral("n"));
    }

    // The card's "open" and "join", the row and the row's "join" mark; what the row says when
    // nothing opens what it was asked to.
    void cardAndRowsOpenAndJoin_data() {
        // `applications` decides both whether opening a URL works and whether the default calendar
        // application launches. `urls` and `calendars` are what the workspace should have
        // recorded, and `said` is the problem text expected where the click was.
        QTest::addColumn<bool>("applications");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<int>("calendars");
        QTest::addColumn<QString>("said");
        const QList<QUrl> link{QUrl(QStringLiteral("https://acme.zoom.us/j/77"))};
        // Clicking all four buttons opens the link twice (card join and row join) and the calendar
        // twice (card open and row).
        QTest::newRow("every button") << true << "*" << (link + link) << 2 << "";
        QTest::newRow("the row's join mark opens the link") << true << "row join" << link << 0 << "";
        QTest::newRow("the rest of the row opens the calendar") << true << "row" << QList<QUrl>{} << 1 << "";
        QTest::newRow("no calendar application")
            << false << "row" << QList<QUrl>{} << 1 << "no application opens calendar files";
        QTest::newRow("no browser") << false << "row join" << link << 0 << "no application opens links";
        QTest::newRow("the card's open, no calendar application")
            << false << "card open" << QList<QUrl>{} << 1 << "no application opens calendar files";
        QTest::newRow("the card's join, no browser")
            << false << "card join" << link << 0 << "no application opens links";
        QTest::newRow("the card's open says nothing when it opened")
            << true << "card open" << QList<QUrl>{} << 1 << "";
    }
    void cardAndRowsOpenAndJoin() {
        QFETCH(bool, applications);
        QFETCH(QString, clicked);
        QFETCH(QList<QUrl>, urls);
        QFETCH(int, calendars);
        QFETCH(QString, said);
        CalendarFixture f;
        f.workspace.openUrlSucceeds = applications;
        f.workspace.defaultApplicationLaunch = {
            applications ? Workspace::Launch::Outcome::launched : Workspace::Launch::Outcome::notFound, {}};
        // A link as the location gives both the card and the row a "join" button.
        EventStore::Event& call =
            f.add(QStringLiteral("c"), QStringLiteral("Design Review"), f.local(9, 20), f.local(10, 0));
        call.location = QStringLiteral("https://acme.zoom.us/j/77");
        f.service.refresh();
        CalendarView view(f.service, f.coordinator);
        // Fixes the button order that the indices below rely on: card open, card join, the row
        // itself, the row's join.
        QCOMPARE(buttonTexts(&view), (QStringList{"open", "join", "Design Review", "join"}));
        QVERIFY(labelTexts(&view).contains(QStringLiteral("design review")));
        const QList<QAbstractButton*> buttons = view.findChildren<QAbstractButton*>();
        QAbstractButton* row = buttons.at(2);
        QAbstractButton* rowJoin = buttons.at(3);
        // Maps each row's `clicked` name to its button, so the data rows can name a button in
        // words.
        const QHash<QString, QAbstractButton*> named{{QStringLiteral("card open"), buttons.at(0)},
                                                     {QStringLiteral("card join"), buttons.at(1)},
                                                     {QStringLiteral("row"), row},
                                                     {QStringLiteral("row join"), rowJoin}};
        if (clicked == QLatin1String("*")) {
            for (QAbstractButton* button : buttons)
                button->click();
        } else {
            named.value(clicked)->click();
        }
        QCOMPARE(f.workspace.openedUrls, urls);
        QCOMPARE(f.workspace.openedDefaultApplications.size(), calendars);
        // Said where the click was, and nowhere else.
        QWidget* card = view.findChild<QWidget*>(QStringLiteral("nextEvent"));
        const QLabel* cardProblem = card->findChild<QLabel*>(QStringLiteral("openProblem"));
        const QLabel* rowProblem = row->findChild<QLabel*>(QStringLiteral("openProblem"));
        const bool onCard = clicked.startsWith(QLatin1String("card"));
        // For "*" the row's label is checked and must stay empty, and the card's must be hidden.
        const QLabel* problem = onCard ? cardProblem : rowProblem;
        const QLabel* other = onCard ? rowProblem : cardProblem;
        QCOMPARE(problem->isVisibleTo(&view) ? problem->text() : QString(), said);
        QVERIFY(!other->isVisibleTo(&view));
    }

    // Over once its end has passed: dimmed and without "join", also when it ends while shown.
    void endedEventsAreDimmedWithoutJoin_data() {
        // The first event lasts four minutes and ends `endMinute` minutes after 9:00. Ending at
        // 9:00 exactly does not count as over yet, since its end has not passed.
        QTest::addColumn<int>("endMinute");
        QTest::addColumn<bool>("ended");
        QTest::newRow("ended half an hour ago") << -30 << true;
        QTest::newRow("ending this minute") << 0 << false;
        QTest::newRow("under way") << 20 << false;
    }
    void endedEventsAreDimmedWithoutJoin() {
        QFETCH(int, endMinute);
        QFETCH(bool, ended);
        CalendarFixture f;
        const QDateTime end = f.local(9, 0).addSecs(endMinute * 60);
        const QString link = QStringLiteral("https://acme.zoom.us/j/77");
        f.add(QStringLiteral("c"), QStringLiteral("Call with Ana"), end.addSecs(-240), end).location = link;
        f.add(QStringLiteral("later"), QStringLiteral("Review"), f.local(11, 0), f.local(12, 0)).location =
            link;
        f.service.refresh();
        CalendarView view(f.service, f.coordinator);
        // Reads one row as a pair: dimmed, because its title colour is not the theme's primary
        // text colour, and joins, because its title's parent holds a button. Rows are taken in
        // findChildren order, the earlier event first.
        const auto rowLook = [&view](int index) {
            const QList<LineClampLabel*> titles =
                view.findChildren<LineClampLabel*>(QStringLiteral("eventTitle"));
            const LineClampLabel* title = titles.value(index);
            const bool joins = !title->parentWidget()->findChildren<QAbstractButton*>().isEmpty();
            return std::make_pair(title->color() != BrimlarkTheme::textPrimary(), joins);
        };
        QCOMPARE(rowLook(0), std::make_pair(ended, !ended));
        QCOMPARE(rowLook(1), std::make_pair(false, true)); // the one to come keeps its look

        // Time moves past the end while the page is shown.
        f.clock.advance(std::chrono::minutes(std::max(endMinute, 0) + 1));
        QTRY_COMPARE(rowLook(0), std::make_pair(true, false));
        QCOMPARE(rowLook(1), std::make_pair(false, true));
    }

    // An event that ends weeks from now (one over many days) is looked at again within the hour,
    // not at once over and over: a timer cannot wait that long.
    void anEndFarAwayIsNotWaitedForAtOnce() {
        CalendarFixture f;
        f.add(QStringLiteral("trip"), QStringLiteral("Sabbatical"), f.local(0, 0), f.local(0, 0, 0, 60))
            .isAllDay = true;
        f.service.refresh();
        CalendarView view(f.service, f.coordinator);
        int titles = 0;
        // Counts title labels, and so counts rows, including rows removed by a rebuild but not yet
        // deleted.
        const auto count = [&] {
            titles = view.findChildren<LineClampLabel*>(QStringLiteral("eventTitle")).size();
        };
        count();
        f.clock.advance(std::chrono::minutes(59));
        // Flushes rows already scheduled for deletion, so that after this point each rebuild shows
        // up as one extra title still waiting to be deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int before = titles;
        count();
        QCOMPARE(titles, before); // no rebuild yet: the old rows are all there is
        f.clock.advance(std::chrono::minutes(2));
        count();
        // Exactly one extra title after 61 minutes means one rebuild between 59 and 61 minutes.
        QCOMPARE(titles, before + 1); // rebuilt once, the old row waiting for deletion
    }

    // A title longer than the row ends in "…" inside the row, not cut mid-word at its edge.
    void longTitlesEndInAnEllipsis() {
        CalendarFixture f;
        f.add(QStringLiteral("c"), QStringLiteral("Quarterly planning with the platform and design teams"),
              f.local(11, 0), f.local(12, 0));
        f.service.refresh();
        CalendarView view(f.service, f.coordinator);
        // 260 pixels is too narrow for the title, so the one line from linesFor must end in U+2026
        // and fit the label's width. The label in turn must end inside its parent.
        view.resize(260, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const LineClampLabel* title = view.findChild<LineClampLabel*>(QStringLiteral("eventTitle"));
        QVERIFY(title);
        const QStringList lines = title->linesFor(title->width());
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith(QChar(0x2026)), qPrintable(lines.first()));
        QVERIFY(QFontMetricsF(title->font()).horizontalAdvance(lines.first()) <= title->width());
        QVERIFY(title->geometry().right() < title->parentWidget()->width());
    }

    void filesThatCouldNotBeReadAreNamed_data() {
        QTest::addColumn<bool>("eventsToday");
        QTest::newRow("beside today's events") << true;
        QTest::newRow("on an empty day") << false;
    }
    void filesThatCouldNotBeReadAreNamed() {
        QFETCH(bool, eventsToday);
        CalendarFixture f;
        if (eventsToday)
            f.add(QStringLiteral("n"), QStringLiteral("Standup"), f.local(9, 15), f.local(9, 30));
        // Two unreadable files in "work" and one in "home". Notices are grouped per calendar, with
        // a count, "file" or "files" to match, and the file names without their folders. The full
        // path and the reason appear only in the tooltip.
        f.store.unreadableFiles = {
            {QStringLiteral("work"), QStringLiteral("/c/work/notes.ics"),
             QStringLiteral("it is not iCalendar")},
            {QStringLiteral("work"), QStringLiteral("/c/work/photo.ics"),
             QStringLiteral("it is not iCalendar")},
            {QStringLiteral("home"), QStringLiteral("/c/home/empty.ics"), QStringLiteral("it is empty")}};
        // The view exists before the service refresh, so the notice must come from the view
        // reacting to the refresh's publication, not from construction.
        CalendarView view(f.service, f.coordinator);
        f.service.refresh();
        const QStringList labels = labelTexts(&view);
        for (const QString& line :
             {QStringLiteral("2 files in work could not be read"), QStringLiteral("notes.ics, photo.ics"),
              QStringLiteral("1 file in home could not be read"), QStringLiteral("empty.ics")})
            QVERIFY2(labels.contains(line), qPrintable(labels.join(QLatin1Char('|'))));
        const QWidget* notice = view.findChild<QWidget*>(QStringLiteral("unreadableFiles"));
        QVERIFY(notice);
        QVERIFY(notice->findChild<QLabel*>()->toolTip().contains(
            QStringLiteral("/c/work/photo.ics: it is not iCalendar")));

        // Once the files are mended the notice goes.
        f.store.unreadableFiles.clear();
        f.service.refresh();
        QTRY_VERIFY(!view.findChild<QWidget*>(QStringLiteral("unreadableFiles")));
    }

    // Skipped unless a screenshot directory is configured. It saves the denied-permission page,
    // the empty page and a page of three events. Each host sits in its own scope, so it is
    // destroyed before the next state is set.
    void screenshots() {
        if (brimlark::test::screenshotDir().isEmpty())
            QSKIP("BRIMLARK_SCREENSHOT_DIR is not set");
        CalendarFixture f;
        f.store.events = PermissionStatus::denied;
        f.coordinator.refresh();
        {
            std::unique_ptr<QWidget> host(
                darkHost(new CalendarView(f.service, f.coordinator), QSize(560, 300)));
            QVERIFY(!brimlark::test::saveScreenshot(host.get(), QStringLiteral("calendar-page-permission"))
                         .isEmpty());
        }
        f.store.events = PermissionStatus::authorized;
        f.coordinator.refresh();
        f.service.refresh();
        {
            std::unique_ptr<QWidget> host(
                darkHost(new CalendarView(f.service, f.coordinator), QSize(560, 300)));
            QVERIFY(
                !brimlark::test::saveScreenshot(host.get(), QStringLiteral("calendar-page-empty")).isEmpty());
        }
        // The breakfast is over by 9:00, the review carries a meeting link and a green calendar
        // colour, and the lunch has a plain place and an invalid QColor for its calendar colour.
        f.add(QStringLiteral("b"), QStringLiteral("Breakfast with Ana"), f.local(7, 30), f.local(8, 15));
        EventStore::Event& call =
            f.add(QStringLiteral("c"), QStringLiteral("Design Review: Q1 roadmap and hiring plan"),
                  f.local(9, 20), f.local(10, 0));
        call.location = QStringLiteral("https://acme.zoom.us/j/77");
        call.calendarColor = QColor(QStringLiteral("#34c759"));
        EventStore::Event& lunch =
            f.add(QStringLiteral("l"), QStringLiteral("Lunch"), f.local(12, 0), f.local(13, 0));
        lunch.location = QStringLiteral("Cafe Nero, 3rd floor");
        lunch.calendarColor = QColor();
        f.service.refresh();
        std::unique_ptr<QWidget> host(darkHost(new CalendarView(f.service, f.coordinator), QSize(560, 300)));
        QVERIFY(
            !brimlark::test::saveScreenshot(host.get(), QStringLiteral("calendar-page-events")).isEmpty());
    }
};

BRIMLARK_TEST_MAIN(TestCalendarView)
#include "tst_calendarview.moc"
