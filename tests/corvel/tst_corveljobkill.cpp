// Killing store jobs: no result, before the start or while the work waits for a lock, and
// a killed or orphaned write leaves nothing behind.

#include "storetestutils.h"

#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelstore.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTest;
using Corvel::Collection;
using Corvel::Item;
using Corvel::Job;

class TestCorvelJobKill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void killBeforeStartIsQuiet();
    void killWhileWorkerWaits();

private:
    FreshStore mStore;
    QString mPath;
};

void TestCorvelJobKill::init()
{
    // A fresh store per test function.
    QVERIFY(mStore.setUp());
    mPath = mStore.path();
}

void TestCorvelJobKill::cleanup()
{
    mStore.tearDown();
}

void TestCorvelJobKill::killBeforeStartIsQuiet()
{
    auto *job = new Corvel::CollectionFetchJob(Collection::root(), Corvel::CollectionFetchJob::Recursive);
    QPointer<Corvel::CollectionFetchJob> guard(job);
    QSignalSpy spy(job, &Desktop::Job::result);
    QVERIFY(job->kill());
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(spy.size(), 0);

    // Killed after its work went to a store thread: still no result, and the work that
    // finishes later touches nothing of the job.
    auto *fetch = new Corvel::ItemFetchJob(QList<Item::Id>{1, 2, 3});
    QPointer<Corvel::ItemFetchJob> fetchGuard(fetch);
    QSignalSpy fetchSpy(fetch, &Desktop::Job::result);
    QCoreApplication::processEvents(); // starts it
    QVERIFY(fetch->kill());
    QVERIFY(!fetch->kill());
    Corvel::Store::waitForIdle();
    QTRY_VERIFY(fetchGuard.isNull());
    QCOMPARE(fetchSpy.size(), 0);
}

void TestCorvelJobKill::killWhileWorkerWaits()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    Corvel::Store::waitForIdle();
    RawConnection raw(mPath);
    QVERIFY(raw.exec(u"BEGIN IMMEDIATE"_s));

    // Three writes wait for the lock; one of them is killed while it waits, and one goes
    // with its parent.
    auto *kept = new Corvel::ItemCreateJob(mail("kept"), inbox);
    auto *killed = new Corvel::ItemCreateJob(mail("killed"), inbox);
    auto *owner = new QObject;
    auto *orphaned = new Corvel::ItemCreateJob(mail("orphaned"), inbox, owner);
    QPointer<Corvel::ItemCreateJob> killedGuard(killed);
    QSignalSpy killedSpy(killed, &Desktop::Job::result);
    Item::Id keptId = -1;
    bool keptDone = false;
    connect(kept, &Desktop::Job::result, this, [&](Desktop::Job *job) {
        keptDone = true;
        keptId = static_cast<Corvel::ItemCreateJob *>(job)->item().id();
    });
    QCoreApplication::processEvents(); // both start
    QVERIFY(killed->kill());
    QTRY_VERIFY(killedGuard.isNull());
    QSignalSpy orphanedSpy(orphaned, &Desktop::Job::result);
    delete owner;

    QVERIFY(raw.exec(u"ROLLBACK"_s));
    QTRY_VERIFY_WITH_TIMEOUT(keptDone, 20000);
    Corvel::Store::waitForIdle();
    QCOMPARE(killedSpy.size(), 0);
    QCOMPARE(orphanedSpy.size(), 0);
    // Neither the killed nor the orphaned write committed.
    const Item::List stored = itemsIn(inbox);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().id(), keptId);
    QCOMPARE(stored.first().payloadData(), QByteArray("kept"));
}

QTEST_GUILESS_MAIN(TestCorvelJobKill)
#include "tst_corveljobkill.moc"
