#include "platform/linux/kernel/PooledThreads.h"
#include "tests/support/TestMain.h"

#include <QThreadPool>

#include <memory>

// The program waits at its end for the system threads of Qt's pools, which a pool lets go of
// before they have ended; this finds them by the name Qt gives them.
class TestPooledThreads : public QObject {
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
        const int before = PooledThreads::count();
        pool.setMaxThreadCount(3);
        for (int n = 0; n < 3; ++n)
            pool.start([] { QThread::msleep(50); });
        QTRY_COMPARE(PooledThreads::count(), before + 3);
        // The pool lets its threads go once it is done or destroyed; they end a moment after.
        QVERIFY(pool.waitForDone(5000));
        own.reset();
        QVERIFY(PooledThreads::waitUntilGone(std::chrono::seconds(5)));
        QCOMPARE(PooledThreads::count(), 0);
    }
};

BRIMLARK_TEST_MAIN(TestPooledThreads)
#include "tst_pooledthreads.moc"
