/*
 * Drives the base job class through starting, finishing, failing and being killed, using a small
 * job whose ending each test picks. start() or a queued startLater() reaches doStart(), which ends
 * the job at once, from a zero timer, or not at all. Calls are counted in a Probe on the test's
 * stack, and tests that wait for the end hold the job in a QPointer that turns null once the job
 * has deleted itself. That deletion needs the event loop, so a job that gets no ending or no
 * further loop turn is deleted by hand.
 */
#include <desktop/desktopjob.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace
{
// What the test job saw; lives outside the job because the job deletes itself.
struct Probe
{
    // Counts entries into doStart(), not calls of start(), so repeated or refused starts leave it
    // unchanged.
    int starts = 0;
    int kills = 0;
};

class TestJob : public Desktop::Job
{
    Q_OBJECT
public:
    enum class Ending {
        SucceedNow,
        SucceedLater,
        FailNow,
        FailLater,
        ResultTwice,
        // Gives no result at all; the job only emits progressed() once and stays running until it
        // is killed or deleted.
        Never,
    };
    Q_ENUM(Ending)

    TestJob(Ending ending, Probe *probe, bool autoStart = false)
        : mEnding(ending)
        , mProbe(probe)
    {
        // Only queues the start: a virtual doStart() is not wanted while the constructor runs, and
        // the creator still has to connect.
        if (autoStart) {
            startLater();
        }
    }

    // Lets a test finish the job from outside, as a reply arriving later would.
    void finishNow()
    {
        // Clears the error that kill() left, so the late reply looks like a plain success and only
        // the finished state can hold the result back.
        setError(0);
        emitResult();
    }

Q_SIGNALS:
    void progressed();

protected:
    void doStart() override
    {
        ++mProbe->starts;
        switch (mEnding) {
        case Ending::SucceedNow:
            emitResult();
            break;
        case Ending::FailNow:
            fail();
            break;
        case Ending::SucceedLater:
            // With the job as context object, the timer's call is dropped if the job is destroyed
            // before it fires.
            QTimer::singleShot(0, this, [this] { emitResult(); });
            break;
        case Ending::FailLater:
            QTimer::singleShot(0, this, [this] { fail(); });
            break;
        case Ending::ResultTwice:
            emitResult();
            // The second result carries another error, so a test that sees error 0 knows that the
            // first ending was the one reported.
            setError(UserDefinedError + 1);
            emitResult();
            break;
        case Ending::Never:
            QTimer::singleShot(0, this, [this] { Q_EMIT progressed(); });
            break;
        }
    }

    void doKill() override { ++mProbe->kills; }

private:
    void fail()
    {
        setError(UserDefinedError);
        setErrorText(u"disk on fire"_s);
        emitResult();
    }

    Ending mEnding;
    Probe *mProbe;
};
} // namespace

class JobTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void endsOnceThenDeletes_data();
    void endsOnceThenDeletes();
    void killRunningJobIsQuiet();
    void killBeforeStartSkipsWork();
    void killFromOwnSlot();
    void killAfterResultFails();
    void startIsIdempotent();
    void startLaterWaitsForEventLoop();
    void errorStringFallbacks();
};

void JobTest::endsOnceThenDeletes_data()
{
    QTest::addColumn<TestJob::Ending>("ending");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("errorText");

    QTest::newRow("success now") << TestJob::Ending::SucceedNow << 0 << QString();
    QTest::newRow("success later") << TestJob::Ending::SucceedLater << 0 << QString();
    QTest::newRow("failure now") << TestJob::Ending::FailNow << int(Desktop::Job::UserDefinedError)
                                 << u"disk on fire"_s;
    QTest::newRow("failure later") << TestJob::Ending::FailLater << int(Desktop::Job::UserDefinedError)
                                   << u"disk on fire"_s;
    QTest::newRow("result twice") << TestJob::Ending::ResultTwice << 0 << QString();
}

void JobTest::endsOnceThenDeletes()
{
    QFETCH(TestJob::Ending, ending);
    QFETCH(int, error);
    QFETCH(QString, errorText);

    Probe probe;
    QPointer<TestJob> job = new TestJob(ending, &probe);
    int results = 0;
    // Starts at -1 because 0 is the success value: a result that never came cannot pass for a
    // success.
    int seenError = -1;
    QString seenText;
    QString seenString;
    // Connected before start(), since the "now" endings emit the result inside that call. The
    // values are copied out here because the job is gone by the time they are compared.
    connect(job, &Desktop::Job::result, this, [&](Desktop::Job *j) {
        ++results;
        QCOMPARE(j, job.data());
        QVERIFY(j->isFinished());
        seenError = j->error();
        seenText = j->errorText();
        seenString = j->errorString();
    });
    job->start();

    QTRY_VERIFY(job.isNull());
    QCOMPARE(results, 1);
    QCOMPARE(probe.starts, 1);
    QCOMPARE(probe.kills, 0);
    QCOMPARE(seenError, error);
    QCOMPARE(seenText, errorText);
    // With a text set, errorString() is that text unchanged; for a success both are empty.
    QCOMPARE(seenString, errorText);
}

void JobTest::killRunningJobIsQuiet()
{
    Probe probe;
    QPointer<TestJob> job = new TestJob(TestJob::Ending::SucceedLater, &probe);
    QSignalSpy results(job.data(), &Desktop::Job::result);
    job->start();
    QCOMPARE(probe.starts, 1);

    QVERIFY(job->kill());
    QCOMPARE(probe.kills, 1);
    QVERIFY(job->isFinished());
    QCOMPARE(job->error(), int(Desktop::Job::KilledJobError));
    // A reply arriving after the kill must not surface as a result either.
    job->finishNow();

    QTRY_VERIFY(job.isNull());
    QCOMPARE(results.count(), 0);
}

void JobTest::killBeforeStartSkipsWork()
{
    Probe probe;
    QPointer<TestJob> job = new TestJob(TestJob::Ending::SucceedNow, &probe, /*autoStart=*/true);
    QSignalSpy results(job.data(), &Desktop::Job::result);
    // No event loop ran since the constructor, so the queued start is still pending when the kill
    // comes.
    QVERIFY(job->kill());
    // Also an explicit start after the kill must stay without effect.
    job->start();

    QTRY_VERIFY(job.isNull());
    QCOMPARE(probe.starts, 0);
    QCOMPARE(results.count(), 0);
}

void JobTest::killFromOwnSlot()
{
    Probe probe;
    QPointer<TestJob> job = new TestJob(TestJob::Ending::Never, &probe);
    QSignalSpy results(job.data(), &Desktop::Job::result);
    bool killed = false;
    connect(job, &TestJob::progressed, this, [&] {
        // Kills the job while its own signal is being delivered, so the object has to outlive the
        // emission; deleting it inside kill() would leave the emitting code with a dangling this.
        killed = job->kill();
        // The job is still usable until control returns to the event loop.
        QVERIFY(job->isFinished());
    });
    job->start();

    QTRY_VERIFY(job.isNull());
    QVERIFY(killed);
    QCOMPARE(probe.kills, 1);
    QCOMPARE(results.count(), 0);
}

void JobTest::killAfterResultFails()
{
    Probe probe;
    QPointer<TestJob> job = new TestJob(TestJob::Ending::FailNow, &probe);
    // Starts as true so that only a kill() that really ran in the slot and returned false lets the
    // test pass.
    bool killResult = true;
    connect(job, &Desktop::Job::result, this, [&](Desktop::Job *j) { killResult = j->kill(); });
    job->start();

    QTRY_VERIFY(job.isNull());
    QVERIFY(!killResult);
    QCOMPARE(probe.kills, 0);
}

void JobTest::startIsIdempotent()
{
    Probe probe;
    QPointer<TestJob> job = new TestJob(TestJob::Ending::Never, &probe, /*autoStart=*/true);
    job->start();
    job->start();
    QCOMPARE(probe.starts, 1);
    // The queued start from the constructor must not start it a second time.
    QCoreApplication::processEvents();
    QCOMPARE(probe.starts, 1);
    QVERIFY(job);
    // This job never finishes and was not killed, so nothing else deletes it.
    delete job;
}

void JobTest::startLaterWaitsForEventLoop()
{
    Probe probe;
    QPointer<TestJob> job = new TestJob(TestJob::Ending::SucceedNow, &probe, /*autoStart=*/true);
    QSignalSpy results(job.data(), &Desktop::Job::result);
    // Nothing happens before the caller had a chance to connect.
    QCOMPARE(probe.starts, 0);
    QVERIFY(!job->isFinished());

    // Runs the event loop until the signal arrives; this is what lets the queued start through,
    // and the job then succeeds inside doStart().
    QVERIFY(results.wait());
    QCOMPARE(probe.starts, 1);
    QTRY_VERIFY(job.isNull());
}

void JobTest::errorStringFallbacks()
{
    Probe probe;
    // A plain pointer is enough: no event loop runs in this test, so the killed job is still there
    // for the checks and for the delete.
    auto *job = new TestJob(TestJob::Ending::Never, &probe);
    QCOMPARE(job->errorString(), QString());
    QVERIFY(job->kill());
    // A killed job explains itself even without a text.
    QVERIFY(!job->errorString().isEmpty());
    // The fallback belongs to errorString() alone; the stored text is not filled in by the kill.
    QCOMPARE(job->errorText(), QString());
    delete job;
}

QTEST_GUILESS_MAIN(JobTest)
#include "tst_desktopjob.moc"
