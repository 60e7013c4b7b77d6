// The store's threads and what their connections keep between jobs: which thread takes a
// task, which threads end when a burst is over, statements kept prepared, page caches given
// back.

#include "storetestutils.h"

#include <corvel/private/corvelstoreengine_p.h>
#include <corvel/private/corvelstoresession_p.h>
#include <corvel/private/corvelstorethreadpool_p.h>

#include <corvel/corveljob.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSemaphore>
#include <QSqlDriver>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <set>

using namespace std::chrono_literals;
using StoreTest::FreshStore;
using StoreTest::RawConnection;

namespace
{
// Runs work on a store thread, as the jobs do, and waits for it.
void runOnStoreThread(const std::function<void(Corvel::StoreSession &)> &work)
{
    QSemaphore done;
    Corvel::StoreEngine::instance().submit([&work, &done] {
        Corvel::StoreSession &session = Corvel::StoreSession::current();
        {
            const Corvel::StoreSession::Work held(session);
            Corvel::StoreOutcome out;
            if (session.ensureOpen(out)) {
                work(session);
            } else {
                qWarning() << "cannot open the store:" << out.errorText;
            }
        }
        done.release();
    });
    QVERIFY(done.tryAcquire(1, 60000));
}

// A job whose store work lasts until `release` is set (or a minute passed) and tells
// whether it was released.
class HeldJob : public Corvel::Job
{
public:
    explicit HeldJob(std::shared_ptr<std::atomic<bool>> release)
        : mRelease(std::move(release))
    { }
    std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);

protected:
    void doStart() override
    {
        runInStore([release = mRelease, released = released](Corvel::StoreSession &) {
            const QDeadlineTimer deadline(60s);
            while (!release->load() && !deadline.hasExpired()) {
                QThread::msleep(1);
            }
            released->store(release->load());
            return Corvel::StoreOutcome();
        });
    }

private:
    std::shared_ptr<std::atomic<bool>> mRelease;
};
} // namespace

class TestCorvelStoreConnections : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(mStore.setUp()); }
    void cleanup() { mStore.tearDown(); }

    void tasksOneAfterTheOtherStayOnOneThread();
    void retiringKeepsTheThreadIdleLast();
    void threadsExpireWhenIdle();
    void primedThreadTakesTheNextTask();
    void keptStatements();
    void keptStatementLetsGoOfItsSnapshot();
    void releaseMemoryEmptiesThePageCache();
    void waitingForLongWorkLeavesTheEventLoopFree();

private:
    FreshStore mStore;
};

void TestCorvelStoreConnections::tasksOneAfterTheOtherStayOnOneThread()
{
    Corvel::StoreThreadPool pool(QStringLiteral("test"), 4, 5min);
    // Four at once: each waits until all four run, so they must be on four threads.
    QSemaphore running;
    QSemaphore go;
    for (int i = 0; i < 4; ++i) {
        pool.start([&] {
            running.release();
            go.acquire();
        });
    }
    QVERIFY(running.tryAcquire(4, 60000));
    QCOMPARE(pool.threadCount(), 4);
    go.release(4);
    QTRY_COMPARE_WITH_TIMEOUT(pool.idleThreadCount(), 4, 60000);

    // Then one after the other (each once the one before has gone idle, as calls of one
    // client come): every task on the same thread, no new thread started.
    std::set<QThread *> threads;
    for (int i = 0; i < 20; ++i) {
        QSemaphore done;
        QThread *thread = nullptr;
        pool.start([&] {
            thread = QThread::currentThread();
            done.release();
        });
        QVERIFY(done.tryAcquire(1, 60000));
        QTRY_COMPARE_WITH_TIMEOUT(pool.idleThreadCount(), 4, 60000);
        threads.insert(thread);
    }
    QCOMPARE(threads.size(), size_t(1));
    QCOMPARE(pool.threadCount(), 4);
}

void TestCorvelStoreConnections::retiringKeepsTheThreadIdleLast()
{
    Corvel::StoreThreadPool pool(QStringLiteral("test"), 3, 5min);
    QSemaphore running;
    QSemaphore go[3];
    QThread *threads[3] = {};
    for (int i = 0; i < 3; ++i) {
        pool.start([&, i] {
            threads[i] = QThread::currentThread();
            running.release();
            go[i].acquire();
        });
    }
    QVERIFY(running.tryAcquire(3, 60000));
    // They go idle in the order 1, 2, 0.
    for (int i : {1, 2, 0}) {
        const int idleBefore = pool.idleThreadCount();
        go[i].release();
        QTRY_COMPARE_WITH_TIMEOUT(pool.idleThreadCount(), idleBefore + 1, 60000);
    }

    pool.retireIdle(1);
    QCOMPARE(pool.threadCount(), 1);
    QSemaphore done;
    QThread *thread = nullptr;
    pool.start([&] {
        thread = QThread::currentThread();
        done.release();
    });
    QVERIFY(done.tryAcquire(1, 60000));
    QCOMPARE(thread, threads[0]);

    pool.waitForDone();
    QCOMPARE(pool.threadCount(), 0);
}

void TestCorvelStoreConnections::threadsExpireWhenIdle()
{
    Corvel::StoreThreadPool pool(QStringLiteral("test"), 2, 100ms);
    QSemaphore done;
    pool.start([&] { done.release(); });
    QVERIFY(done.tryAcquire(1, 60000));
    QTRY_COMPARE_WITH_TIMEOUT(pool.threadCount(), 0, 30000);
    // A pool whose threads have all gone starts a new one.
    pool.start([&] { done.release(); });
    QVERIFY(done.tryAcquire(1, 60000));
}

void TestCorvelStoreConnections::primedThreadTakesTheNextTask()
{
    Corvel::StoreThreadPool pool(QStringLiteral("test"), 2, 5min);
    // Nothing idle to wake: no thread is started for it.
    pool.prime(30s);
    QCOMPARE(pool.threadCount(), 0);

    QThread *first = nullptr;
    QThread *second = nullptr;
    QSemaphore done;
    pool.start([&] {
        first = QThread::currentThread();
        done.release();
    });
    QVERIFY(done.tryAcquire(1, 60000));
    QTRY_COMPARE_WITH_TIMEOUT(pool.idleThreadCount(), 1, 60000);

    // Awake and waiting: the next task is its, and no second thread is started for it
    // although the pool may have one more.
    pool.prime(30s);
    QCOMPARE(pool.idleThreadCount(), 0);
    pool.start([&] {
        second = QThread::currentThread();
        done.release();
    });
    QVERIFY(done.tryAcquire(1, 60000));
    QCOMPARE(second, first);
    QCOMPARE(pool.threadCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(pool.idleThreadCount(), 1, 60000);

    // Without a task it sleeps again once its wait is over.
    pool.prime(1ms);
    QTRY_COMPARE_WITH_TIMEOUT(pool.idleThreadCount(), 1, 60000);
    pool.start([&] { done.release(); });
    QVERIFY(done.tryAcquire(1, 60000));

    // A pool that is told to finish while a thread waits so ends it too.
    QTRY_COMPARE_WITH_TIMEOUT(pool.idleThreadCount(), 1, 60000);
    pool.prime(50ms);
    pool.waitForDone();
    QCOMPARE(pool.threadCount(), 0);
}

void TestCorvelStoreConnections::keptStatements()
{
    const QString sql = QStringLiteral("SELECT id FROM collections ORDER BY id");
    runOnStoreThread([&sql](Corvel::StoreSession &session) {
        Corvel::StoreOutcome out;
        QList<qint64> all;
        QSqlQuery *first = nullptr;
        {
            Corvel::StoreSession::KeptQuery query;
            QVERIFY(session.prepareKept(query, sql, out) && session.exec(*query, out));
            while (query->next()) {
                all.append(query->value(0).toLongLong());
            }
            first = &*query;
        }
        QVERIFY(all.size() > 2);

        Corvel::StoreSession::KeptQuery outer;
        QVERIFY(session.prepareKept(outer, sql, out) && session.exec(*outer, out));
        // Read to its end before, so the same statement again.
        QCOMPARE(&*outer, first);
        QList<qint64> outerIds;
        while (outer->next()) {
            outerIds.append(outer->value(0).toLongLong());
            // Asked for again while the outer one is being read: a statement of its own,
            // and the outer one reads on undisturbed.
            Corvel::StoreSession::KeptQuery inner;
            QVERIFY(session.prepareKept(inner, sql, out) && session.exec(*inner, out));
            QVERIFY(&*inner != first);
            QList<qint64> innerIds;
            while (inner->next()) {
                innerIds.append(inner->value(0).toLongLong());
            }
            QCOMPARE(innerIds, all);
        }
        QCOMPARE(outerIds, all);
    });
}

void TestCorvelStoreConnections::keptStatementLetsGoOfItsSnapshot()
{
    // Work that reads only the first row of a kept statement.
    runOnStoreThread([](Corvel::StoreSession &session) {
        Corvel::StoreOutcome out;
        Corvel::StoreSession::KeptQuery query;
        QVERIFY(session.prepareKept(query, QStringLiteral("SELECT id FROM collections"), out) &&
                session.exec(*query, out));
        QVERIFY(query->next());
    });

    // Once the work is over, the connection holds no read transaction: a write of another
    // connection can be copied back into the file and the log emptied.
    RawConnection raw(mStore.path());
    QVERIFY(raw.exec(QStringLiteral("PRAGMA busy_timeout = 0")));
    QVERIFY(raw.exec(QStringLiteral("CREATE TABLE scratch (x)")));
    QVERIFY(raw.exec(QStringLiteral("INSERT INTO scratch VALUES (1)")));
    QSqlQuery checkpoint(raw.database());
    QVERIFY(checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && checkpoint.next());
    QCOMPARE(checkpoint.value(0).toInt(), 0); // not busy
}

void TestCorvelStoreConnections::releaseMemoryEmptiesThePageCache()
{
    runOnStoreThread([](Corvel::StoreSession &) {}); // makes the store
    {
        RawConnection raw(mStore.path());
        QVERIFY(raw.exec(QStringLiteral("CREATE TABLE filler (x BLOB)")));
        QVERIFY(raw.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                        "INSERT INTO filler SELECT randomblob(3000) FROM n")));
    }
    // A read that leaves some hundred pages in the connection's cache.
    sqlite3 *db = nullptr;
    runOnStoreThread([&db](Corvel::StoreSession &session) {
        QSqlQuery query(session.database());
        QVERIFY(query.exec(QStringLiteral("SELECT sum(length(x)) FROM filler")) && query.next());
        QCOMPARE(query.value(0).toLongLong(), 900000);
        db = *static_cast<sqlite3 *const *>(session.database().driver()->handle().constData());
    });
    QVERIFY(db);
    const auto cacheUsed = [db] {
        int current = 0;
        int highest = 0;
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_USED, &current, &highest, 0);
        return current;
    };
    const int before = cacheUsed();
    QVERIFY2(before > 500000, qPrintable(QString::number(before)));

    // The connection stays open (its thread is idle, not ended), its cache goes.
    Corvel::StoreSession::releaseIdleMemory();
    const int after = cacheUsed();
    QVERIFY2(after < before / 4, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
}

void TestCorvelStoreConnections::waitingForLongWorkLeavesTheEventLoopFree()
{
    // The thread that waits for a job's result may wait awake for a moment, never for
    // the whole work: here the work ends only once this thread's timer has fired.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto *job = new HeldJob(release);
    const std::shared_ptr<std::atomic<bool>> released = job->released;
    bool done = false;
    // A loop that blocks when it has nothing to do, as the server's does.
    QEventLoop loop;
    connect(job, &Desktop::Job::result, &loop, [&done, &loop](Desktop::Job *finished) {
        done = finished->error() == 0;
        loop.quit();
    });
    QTimer::singleShot(120s, &loop, &QEventLoop::quit);
    job->start();
    QTimer::singleShot(50ms, &loop, [release] { release->store(true); });
    loop.exec();
    QVERIFY(done);
    QVERIFY(released->load());
}

QTEST_GUILESS_MAIN(TestCorvelStoreConnections)
#include "tst_corvelstoreconnections.moc"
