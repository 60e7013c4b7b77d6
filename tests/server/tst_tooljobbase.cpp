/*
 * Drives ToolJobBase through small subclasses whose platform jobs end when a test ends them, so an
 * outcome can be checked right after it happens. A test creates a tool call, ties a job to it,
 * starts the job and then looks at the call's finished signal: the first argument is the answer
 * text, the second tells whether it is an error. Jobs are held in QPointers because they delete
 * themselves once the event loop runs, and the tests wait for that. Refusal to start, success,
 * failure, cancelling and a call that vanishes before or during the work are covered.
 */
#include <desktop/desktopjob.h>
#include <mcpprotocol/mcpprotocolservertoolcall.h>
#include <tooljobbase.h>

#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{
// A platform job that ends when the test says so.
class ManualJob : public Desktop::Job
{
    Q_OBJECT
public:
    using Desktop::Job::Job;
    // Ends the job with no error set. Receivers run inside this call, which is why the tests can
    // check the answer on the next line.
    void succeed() { emitResult(); }
    void fail(const QString &text)
    {
        // The error code and text must be set before emitResult(), because receivers read them
        // while the signal is being delivered.
        setError(UserDefinedError);
        setErrorText(text);
        emitResult();
    }

protected:
    // Left empty so that a started job stays running until succeed(), fail() or a kill ends it.
    void doStart() override { }
};

class TestToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    using ToolJobBase::ToolJobBase;

    // Read by canStart(), so a test has to change it before it calls start().
    bool argumentsValid = true;
    QPointer<ManualJob> platformJob;

protected:
    // The base check comes first: when the call is already gone it refuses by itself, and
    // argumentsValid is not looked at.
    bool canStart() override { return ToolJobBase::canStart() && argumentsValid; }
    QString invalidArgumentsText() const override { return u"Argument x must be valid"_s; }
    void doStart() override
    {
        // Being a child of the tool job, the platform job is destroyed together with it;
        // jobDiesWithItsCall() relies on this.
        platformJob = new ManualJob(this);
        // Registering the job is what lets a cancel reach it and kill it.
        setRunningJob(platformJob);
        connect(platformJob, &Desktop::Job::result, this, [this](Desktop::Job *job) {
            // On failure checkJobResult() has already answered, with the job's error text in place
            // of %1. Returning here keeps finish() from sending a second answer.
            if (!checkJobResult(job, u"Test failed: %1"_s)) {
                return;
            }
            finish(u"done"_s, false);
        });
        // Started last, when the job is registered and its result is connected, so that a result
        // can't be missed.
        platformJob->start();
    }
};

// A job that registers nothing (or a platform job that already ended) and waits.
class IdleJob : public ToolJobBase
{
    Q_OBJECT
public:
    using ToolJobBase::ToolJobBase;
    // Chooses between the two idle states: nothing registered, or a registered job that is already
    // over. Set it before start().
    bool registerEndedJob = false;

protected:
    void doStart() override
    {
        if (registerEndedJob) {
            auto *ended = new ManualJob(this);
            // Registered first and ended afterwards, so the base class has seen a running job
            // which then finishes without any answer being sent.
            setRunningJob(ended);
            ended->succeed();
        }
    }
};

// A platform job that counts its starts; it starts by itself like most store jobs, or
// waits for its caller like a recursive fetch.
class CountingJob : public ManualJob
{
    Q_OBJECT
public:
    CountingJob(bool startsItself, QObject *parent)
        : ManualJob(parent)
    {
        // With true the job schedules its own start, and runJob() must not add another; with false
        // the start has to come from runJob().
        if (startsItself) {
            startLater();
        }
    }
    // Goes up by one for each real start, so a double start shows as 2.
    int starts = 0;
    // Filled in by the test while the job runs and read by the success callback, so it must be set
    // before succeed().
    QStringList lines;

protected:
    void doStart() override { ++starts; }
};

// A job written the short way: one platform job through runJob(), its lines through
// finishWithLines().
class RunnerJob : public ToolJobBase
{
    Q_OBJECT
public:
    using ToolJobBase::ToolJobBase;
    // Read when doStart() creates the platform job; a change after start() has no effect.
    bool platformJobStartsItself = true;
    QPointer<CountingJob> platformJob;

protected:
    void doStart() override
    {
        platformJob = new CountingJob(platformJobStartsItself, this);
        // The callback is for success only. A failure is answered by runJob() from the template,
        // and an empty list of lines is answered with the second text given to finishWithLines().
        runJob(platformJob.data(), u"Run failed: %1"_s,
               [this](CountingJob *job) { finishWithLines(job->lines, u"Nothing found"_s); });
    }
};

// The caller owns the returned call: the tests put it into a unique_ptr or delete it by hand at
// the moment they want it gone.
McpProtocolServerToolCall *newCall()
{
    return new McpProtocolServerToolCall(u"test_tool"_s, {});
}
} // namespace

class ToolJobBaseTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void invalidArgumentsFinishWithTheJobsText()
    {
        std::unique_ptr<McpProtocolServerToolCall> call(newCall());
        QSignalSpy finished(call.get(), &McpProtocolServerToolCall::finished);
        QPointer job = new TestToolJob(call.get());
        job->setToolCall(call.get());
        job->argumentsValid = false;

        // Must be announced before start(). QTest also fails the test if the announced warning
        // does not come, so this checks the log line as well.
        QTest::ignoreMessage(QtWarningMsg, "TestToolJob can't start");
        job->start();

        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), u"Argument x must be valid"_s);
        QCOMPARE(finished.at(0).at(1).toBool(), true);
        // The answer is sent inside start(), but the job outlives that call and is deleted later
        // from the event loop.
        QVERIFY(job);
        QTRY_VERIFY(!job);
    }

    void callGoneBeforeStartSendsNothing()
    {
        QObject owner;
        std::unique_ptr<McpProtocolServerToolCall> call(newCall());
        // Parented to a separate owner, since a job that is a child of the call would be deleted
        // along with it and could not be started.
        QPointer job = new TestToolJob(&owner);
        job->setToolCall(call.get());
        call.reset();

        QTest::ignoreMessage(QtWarningMsg, "TestToolJob can't start");
        job->start();
        // A null pointer here shows that doStart() did not run.
        QVERIFY(!job->platformJob);
        QTRY_VERIFY(!job);
    }

    void jobDiesWithItsCall()
    {
        auto *call = newCall();
        QPointer job = new TestToolJob(call);
        job->setToolCall(call);
        job->start();
        // A copy is needed because the job, and its member with it, is gone after the delete
        // below.
        QPointer platformJob = job->platformJob;
        QVERIFY(platformJob);
        delete call;
        // Checked without running the event loop: deleting the call destroys its child job, and
        // that job's child platform job, at once.
        QVERIFY(!job);
        QVERIFY(!platformJob);
    }

    void platformJobOutcome_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isError");
        QTest::newRow("success") << false << u"done"_s << false;
        // The quotes in the error text show that the answer carries it unchanged, while the log
        // line escapes it.
        QTest::newRow("failure") << true << u"Test failed: disk \"full\""_s << true;
    }

    void platformJobOutcome()
    {
        QFETCH(bool, fails);
        QFETCH(QString, text);
        QFETCH(bool, isError);

        std::unique_ptr<McpProtocolServerToolCall> call(newCall());
        QSignalSpy finished(call.get(), &McpProtocolServerToolCall::finished);
        QPointer job = new TestToolJob(call.get());
        job->setToolCall(call.get());
        job->start();
        QVERIFY(job->platformJob);

        if (fails) {
            // QDebug quotes and escapes strings, so the text disk "full" appears in the log as
            // "disk \"full\"", which needs a second level of escapes in this literal.
            QTest::ignoreMessage(QtWarningMsg, "TestToolJob job failed: \"disk \\\"full\\\"\"");
            job->platformJob->fail(u"disk \"full\""_s);
        } else {
            job->platformJob->succeed();
        }
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), text);
        QCOMPARE(finished.at(0).at(1).toBool(), isError);
        QTRY_VERIFY(!job);
        // Counted again after the job is gone, so an extra answer sent during its cleanup would be
        // noticed.
        QCOMPARE(finished.size(), 1);
    }

    void resultAfterCallGoneIsSilent()
    {
        QObject owner;
        auto *call = newCall();
        QPointer job = new TestToolJob(&owner);
        job->setToolCall(call);
        job->start();
        QPointer platformJob = job->platformJob;
        delete call;

        // From here on any warning fails the test: a late failure must neither be answered nor
        // logged once its call is gone.
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        platformJob->fail(u"too late"_s);
        QTRY_VERIFY(!job);
    }

    void cancelKillsTheRunningJob()
    {
        std::unique_ptr<McpProtocolServerToolCall> call(newCall());
        QSignalSpy finished(call.get(), &McpProtocolServerToolCall::finished);
        QPointer job = new TestToolJob(call.get());
        job->setToolCall(call.get());
        job->start();
        QPointer platformJob = job->platformJob;
        // The spy keeps its count after the platform job is destroyed, so it can still be read at
        // the end of the test.
        QSignalSpy platformResult(platformJob.data(), &Desktop::Job::result);

        call->cancel();

        QTRY_VERIFY(!job);
        QVERIFY(!platformJob);
        // The platform job is killed quietly: had it emitted a result, the failure path might have
        // answered a cancelled call.
        QCOMPARE(platformResult.size(), 0);
        QCOMPARE(finished.size(), 0);
    }

    void runJobStartsOnceAndAnswers_data()
    {
        QTest::addColumn<bool>("startsItself");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isError");
        // Gives six rows, three outcomes for each way of starting, with names such as
        // "self-starting job, no lines".
        for (const bool startsItself : {true, false}) {
            const QByteArray kind = startsItself ? "self-starting job, " : "job started by hand, ";
            QTest::addRow("%s%s", kind.constData(), "lines")
                << startsItself << QString() << QStringList{u"a"_s, u"b"_s} << u"a\nb"_s << false;
            QTest::addRow("%s%s", kind.constData(), "no lines")
                << startsItself << QString() << QStringList() << u"Nothing found"_s << false;
            QTest::addRow("%s%s", kind.constData(), "failure")
                << startsItself << u"gone"_s << QStringList() << u"Run failed: gone"_s << true;
        }
    }

    void runJobStartsOnceAndAnswers()
    {
        QFETCH(bool, startsItself);
        QFETCH(QString, failure);
        QFETCH(QStringList, lines);
        QFETCH(QString, text);
        QFETCH(bool, isError);

        std::unique_ptr<McpProtocolServerToolCall> call(newCall());
        QSignalSpy finished(call.get(), &McpProtocolServerToolCall::finished);
        // create() makes the job a child of the call and also ties it to the call: setToolCall()
        // isn't used here, yet the answer still arrives.
        auto *job = ToolJobBase::create<RunnerJob>(call.get());
        QCOMPARE(job->parent(), call.get());
        QPointer guard(job);
        job->platformJobStartsItself = startsItself;
        job->start();
        QPointer platformJob = job->platformJob;
        QVERIFY(platformJob);
        // A job that starts itself may do so only when the event loop runs, so the count is waited
        // for.
        QTRY_COMPARE(platformJob->starts, 1);
        // Whatever else the event loop runs, the job is never started a second time.
        QCoreApplication::processEvents();
        QCOMPARE(platformJob->starts, 1);

        platformJob->lines = lines;
        if (failure.isEmpty()) {
            platformJob->succeed();
        } else {
            // A pattern is used because the logged text is quoted, so "gone" does not follow
            // directly after the colon and space.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"RunnerJob job failed: .*gone"_s));
            platformJob->fail(failure);
        }
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), text);
        QCOMPARE(finished.at(0).at(1).toBool(), isError);
        QTRY_VERIFY(!guard);
    }

    void runJobIsKilledOnCancel()
    {
        std::unique_ptr<McpProtocolServerToolCall> call(newCall());
        QSignalSpy finished(call.get(), &McpProtocolServerToolCall::finished);
        QPointer job = ToolJobBase::create<RunnerJob>(call.get());
        // Without its own start, the platform job can only be running through runJob(), and the
        // cancel must find it there.
        job->platformJobStartsItself = false;
        job->start();
        QPointer platformJob = job->platformJob;
        QSignalSpy platformResult(platformJob.data(), &Desktop::Job::result);

        call->cancel();

        QTRY_VERIFY(!job);
        QVERIFY(!platformJob);
        QCOMPARE(platformResult.size(), 0);
        QCOMPARE(finished.size(), 0);
    }

    void cancelWithoutARunningJob_data()
    {
        QTest::addColumn<bool>("platformJobEnded");
        QTest::newRow("none registered") << false;
        QTest::newRow("registered one ended") << true;
    }

    void cancelWithoutARunningJob()
    {
        QFETCH(bool, platformJobEnded);

        std::unique_ptr<McpProtocolServerToolCall> call(newCall());
        QSignalSpy finished(call.get(), &McpProtocolServerToolCall::finished);
        QPointer<IdleJob> job = new IdleJob(call.get());
        // In both rows a cancel finds nothing left to kill; the job must still go away, and
        // without an answer.
        job->registerEndedJob = platformJobEnded;
        job->setToolCall(call.get());
        job->start();
        QCoreApplication::processEvents();

        call->cancel();
        QTRY_VERIFY(!job);
        QCOMPARE(finished.size(), 0);
    }
};

QTEST_GUILESS_MAIN(ToolJobBaseTest)
#include "tst_tooljobbase.moc"
