#include "fuzz/CalendarFuzzChecks.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>

// Replays the calendar fuzz target's seed corpus through its check in the ordinary build, so that
// every seed (and every input the fuzzer stopped on, added as a seed) stays read as libical reads
// it.
class TestCalendarFuzzCorpus : public QObject {
    Q_OBJECT
private slots:
    void seeds_data() {
        QTest::addColumn<QByteArray>("input");
        const QDir folder(QStringLiteral(BRIMLARK_FUZZ_CORPUS "/calendar_file"));
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                QTest::newRow(qPrintable(name)) << file.readAll();
        }
    }
    void seeds() {
        QFETCH(QByteArray, input);
        QVERIFY(CalendarFuzzChecks::check(input));
        // Every prefix that ends a line as well: a file read while it is being written.
        for (qsizetype at = input.indexOf('\n'); at >= 0; at = input.indexOf('\n', at + 1))
            QVERIFY2(CalendarFuzzChecks::check(input.left(at + 1)), qPrintable(QString::number(at + 1)));
    }
    // A line holding a NUL byte is read as if it were not there, with the lines folded onto it:
    // never in part, up to the NUL, and never joined to the line after it.
    void linesHoldingNulAreLeftOut_data() {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("in a description")
            << QByteArrayLiteral("SUMMARY:call\nDESCRIPTION:dial\0 in\nLOCATION:desk\n")
            << QStringList{"=u", "=call", "=desk", "none"};
        QTest::newRow("in a folded summary") << QByteArrayLiteral("SUMMARY:cal\n l\0l\nLOCATION:desk\n")
                                             << QStringList{"=u", "none", "=desk", "none"};
        QTest::newRow("before a line it would join")
            << QByteArrayLiteral("DESCRIPTION;LANGUAGE=en\0:x\nSUMMARY:call\n")
            << QStringList{"=u", "=call", "none", "none"};
    }
    void linesHoldingNulAreLeftOut() {
        QFETCH(QByteArray, event);
        QFETCH(QStringList, texts);
        const QByteArray bytes = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:u\nDTSTART:20260105T100000Z\n" + event +
                                 "END:VEVENT\nEND:VCALENDAR\n";
        const std::atomic<bool> quitting{false};
        const std::unique_ptr<CalendarFile> file =
            CalendarFile::read(QStringLiteral("nul.ics"), bytes, CalendarFuzzChecks::limits(), quitting);
        QCOMPARE(file->singles().size(), 1);
        QCOMPARE(CalendarFuzzChecks::textsOf(file->singles().first().fields), texts.join(QLatin1Char('\n')));
        QVERIFY(CalendarFuzzChecks::check(bytes));
    }
    void corpusHoldsTheSeeds() {
        const QDir folder(QStringLiteral(BRIMLARK_FUZZ_CORPUS "/calendar_file"));
        QVERIFY(folder.entryList(QDir::Files).size() >= 10);
    }
};

BRIMLARK_TEST_MAIN(TestCalendarFuzzCorpus)
#include "tst_calendarfuzzcorpus.moc"
