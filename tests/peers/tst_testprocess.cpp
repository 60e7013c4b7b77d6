// The process helpers of the tests: they hold when what they wait for has already happened
// while the test's event loop ran, which QProcess's own waits report as a failure.

#include "testprocess.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestProcessTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void finishAfterTheEventLoopReapedIt()
    {
        QProcess process;
        QVERIFY(TestProcess::start(process, u"/bin/sh"_s, {u"-c"_s, u"exit 3"_s}));
        // The event loop sees the end first, as in a test that waited for a signal.
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, TestProcess::TimeoutMs);
        QVERIFY(TestProcess::finish(process));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 3);
    }

    void linesReadAlreadyAndLinesToCome()
    {
        QProcess process;
        QVERIFY(TestProcess::start(process, u"/bin/sh"_s, {u"-c"_s, u"echo one; echo two; read x; echo $x"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(process.bytesAvailable() >= 8, TestProcess::TimeoutMs);
        QCOMPARE(TestProcess::readLine(process), QByteArray("one"));
        QCOMPARE(TestProcess::readLine(process), QByteArray("two"));
        process.write("three\n");
        QCOMPARE(TestProcess::readLine(process), QByteArray("three"));
        // It has said all it will: the end, not a wait for the time limit.
        QCOMPARE(TestProcess::readLine(process), QByteArray());
        QVERIFY(TestProcess::finish(process));
        QCOMPARE(process.exitCode(), 0);
    }

    void programThatCannotStart()
    {
        QProcess process;
        QVERIFY(!TestProcess::start(process, u"/nonexistent/corvel-test-program"_s));
        QVERIFY(!TestProcess::finish(process));
    }

    void stopEndsARunningProcess()
    {
        QProcess process;
        QVERIFY(TestProcess::start(process, u"/bin/sh"_s, {u"-c"_s, u"exec sleep 600"_s}));
        TestProcess::stop(process);
        QCOMPARE(process.state(), QProcess::NotRunning);
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    }
};

QTEST_GUILESS_MAIN(TestProcessTest)
#include "tst_testprocess.moc"
