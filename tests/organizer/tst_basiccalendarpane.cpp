/*
 * Tests BasicCalendarPane over a CalendarFixture. Each row adds at most one event, "Team Sync",
 * builds the pane, refreshes the service and compares the visible label and button texts. It then
 * clicks each visible button and counts what the fake workspace was asked to open. A second test
 * makes both opens fail and reads the problem label, and screenshots are taken only when a
 * screenshot directory is set.
 */
#include "Brimlark/organizer/BasicCalendarPane.h"
#include "tests/support/CalendarFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestMain.h"

#include <QLocale>

using namespace calendar_test;

// The basic panel's next-event pane, in a plain host until basic mode takes it in.
class TestBasicCalendarPane : public QObject {
    Q_OBJECT
private slots:
    // A fixed US English locale keeps times in the expected "9:30 AM" form.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void thePaneFollowsTheNextEvent_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("none") << "none"
                              << QStringList{"calendar", "no upcoming events", "your day is clear for now"}
                              << QStringList{};
        QTest::newRow("no location, no link")
            << "plain" << QStringList{"in 30 min", "team sync", "9:30 AM – 10:00 AM"} << QStringList{"open"};
        QTest::newRow("empty location")
            << "nowhere" << QStringList{"in 30 min", "team sync", "9:30 AM – 10:00 AM"}
            << QStringList{"open"};
        QTest::newRow("location keeps its case, link")
            << "call" << QStringList{"in 30 min", "team sync", "Room 4 / zoom.us/j/123", "9:30 AM – 10:00 AM"}
            << QStringList{"open", "join"};
        QTest::newRow("all day, under way")
            << "allday" << QStringList{"now", "team sync", "all day"} << QStringList{"open"};
    }
    void thePaneFollowsTheNextEvent() {
        QFETCH(QString, event);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, buttons);
        CalendarFixture f;
        if (event != QLatin1String("none")) {
            const bool allDay = event == QLatin1String("allday");
            // The title is entered as "Team Sync" but expected as "team sync", while a location is
            // expected exactly as given.
            EventStore::Event& item =
                f.add(QStringLiteral("e"), QStringLiteral("Team Sync"),
                      allDay ? f.local(0, 0) : f.local(9, 30), allDay ? f.local(0, 0, 0, 1) : f.local(10, 0));
            item.isAllDay = allDay;
            if (event == QLatin1String("call"))
                item.location = QStringLiteral("Room 4 / zoom.us/j/123");
            // "nowhere" sets an empty location, which must show no location line, just like
            // "plain".
            if (event == QLatin1String("nowhere"))
                item.location = QString();
        }
        // The pane exists before the refresh, so it must take up the service's update.
        BasicCalendarPane pane(f.service);
        f.service.refresh();
        QStringList shown = labelTexts(&pane);
        // Some locale data puts U+202F before AM or PM, and turning it into a space keeps the
        // expected strings plain.
        for (QString& text : shown)
            text.replace(QChar(0x202F), QLatin1Char(' '));
        QCOMPARE(shown, labels);
        QCOMPARE(buttonTexts(&pane), buttons);

        for (QAbstractButton* button : pane.findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(&pane))
                button->click();
        }
        // open asks the workspace for the default application once, and join opens one URL. With
        // no event there are no buttons and nothing is opened.
        QCOMPARE(f.workspace.openedDefaultApplications.size(),
                 buttons.contains(QStringLiteral("open")) ? 1 : 0);
        QCOMPARE(f.workspace.openedUrls.size(), buttons.contains(QStringLiteral("join")) ? 1 : 0);
    }

    // A click that opens nothing says why under the buttons (the texts are the calendar page's).
    void openingThatFailsSaysWhy() {
        CalendarFixture f;
        f.workspace.openUrlSucceeds = false;
        f.workspace.defaultApplicationLaunch = {Workspace::Launch::Outcome::notFound, {}};
        f.add(QStringLiteral("c"), QStringLiteral("Design Review"), f.local(8, 50), f.local(9, 30)).location =
            QStringLiteral("https://acme.zoom.us/j/77");
        f.service.refresh();
        // Here the pane is built after the refresh, so it must show the event it starts with.
        BasicCalendarPane pane(f.service);
        const QLabel* problem = pane.findChild<QLabel*>(QStringLiteral("openProblem"));
        // The problem label stays hidden until a click fails.
        QVERIFY(problem && !problem->isVisibleTo(&pane));
        const QStringList said{"no application opens calendar files", "no application opens links"};
        const QList<QAbstractButton*> buttons = pane.findChildren<QAbstractButton*>();
        QCOMPARE(buttons.size(), 2);
        for (int i = 0; i < 2; ++i) {
            buttons.at(i)->click();
            // In the order findChildren gives, each click shows its own reason: calendar files for
            // the first button, links for the second.
            QCOMPARE(problem->isVisibleTo(&pane) ? problem->text() : QString(), said.at(i));
        }
    }

    void screenshots() {
        if (brimlark::test::screenshotDir().isEmpty())
            QSKIP("BRIMLARK_SCREENSHOT_DIR is not set");
        CalendarFixture f;
        {
            // The empty-pane host lives only in this block, so it is gone before the event pane is
            // captured.
            std::unique_ptr<QWidget> host(darkHost(new BasicCalendarPane(f.service), QSize(300, 230)));
            QVERIFY(
                !brimlark::test::saveScreenshot(host.get(), QStringLiteral("calendar-pane-empty")).isEmpty());
        }
        // A long title with a link as its location shows how the pane lays out a crowded event.
        EventStore::Event& call = f.add(
            QStringLiteral("c"), QStringLiteral("Design Review: Q1 roadmap and the hiring plan for spring"),
            f.local(9, 20), f.local(10, 0));
        call.location = QStringLiteral("https://acme.zoom.us/j/77");
        f.service.refresh();
        std::unique_ptr<QWidget> host(darkHost(new BasicCalendarPane(f.service), QSize(300, 230)));
        QVERIFY(!brimlark::test::saveScreenshot(host.get(), QStringLiteral("calendar-pane-event")).isEmpty());
    }
};

BRIMLARK_TEST_MAIN(TestBasicCalendarPane)
#include "tst_basiccalendarpane.moc"
