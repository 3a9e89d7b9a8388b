#include "platform/linux/kernel/QtThreads.h"
#include "tests/support/TestMain.h"

#include <QThreadPool>

#include <memory>

// The program waits at its end for the system threads Qt lets go of before they have ended; this
// finds them by the names Qt gives them.
class TestQtThreads : public QObject {
    Q_OBJECT
private slots:
    void findsThePoolsThreadsUntilTheyHaveEnded_data() {
        QTest::addColumn<bool>("globalPool");
        QTest::newRow("a pool of its own") << false;
        QTest::newRow("the global pool") << true;
    }
    void findsThePoolsThreadsUntilTheyHaveEnded() {
        QFETCH(bool, globalPool);
        std::unique_ptr<QThreadPool> own = globalPool ? nullptr : std::make_unique<QThreadPool>();
        QThreadPool& pool = globalPool ? *QThreadPool::globalInstance() : *own;
        const int before = QtThreads::count(QtThreads::pools());
        pool.setMaxThreadCount(3);
        for (int n = 0; n < 3; ++n)
            pool.start([] { QThread::msleep(50); });
        QTRY_COMPARE(QtThreads::count(QtThreads::pools()), before + 3);
        // The pool lets its threads go once it is done or destroyed; they end a moment after.
        QVERIFY(pool.waitForDone(5000));
        own.reset();
        QVERIFY(QtThreads::waitUntilGone(std::chrono::seconds(5), QtThreads::pools()));
        QCOMPARE(QtThreads::count(QtThreads::pools()), 0);
    }
};

BRIMLARK_TEST_MAIN(TestQtThreads)
#include "tst_qtthreads.moc"
