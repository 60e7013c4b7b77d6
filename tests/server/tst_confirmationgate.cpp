/*
 * Tests the gate that makes a tool which changes something ask the user, through a desktop
 * notification, before it runs. The notification service is a peer in another process that records
 * what it is shown and answers as the test tells it. A test hands a PendingCall to a TestTool,
 * lets the peer answer or the time-out pass, and compares the run count, the result and the
 * notification. The pending question and its time-out belong to static functions of ToolBase, so
 * tests share them: init() sets them up and cleanup() waits until nothing is pending.
 */
#include <notificationpeerprocess.h>
#include <testprocess.h>
#include <toolbase.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using Peer = CorvelTest::NotificationPeerProcess;

namespace
{
// Its kind is up to the test, and its work is to count its runs, which tells whether the gate let
// the call through.
class TestTool : public ToolBase
{
public:
    explicit TestTool(McpProtocolToolKind kind)
        : mKind(kind)
    { }

    McpProtocolTool definition() const override
    {
        // The second string is the title, which the notification's question quotes.
        McpProtocolTool tool = createTool(u"test_change"_s, u"Change Things"_s, u"Changes things."_s, mKind, {}, {});
        addToolCategory(tool, ToolCategory::Corvel);
        return tool;
    }

    // A counter and not a flag, so that a second run after a late close or time-out shows up as 2.
    int executed = 0;

protected:
    void execute(McpProtocolServerToolCall *call) override
    {
        ++executed;
        call->finishWithText(u"executed"_s, false);
    }

private:
    McpProtocolToolKind mKind;
};

// Replaces the whole configuration file. A null value leaves it empty, which is how the tests get
// the default for AskModify.
void writeAskModify(const char *value)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(dir);
    QFile file(dir + u"/corvelmcpprotocolrc"_s);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (value) {
        file.write("[General]\nAskModify=");
        file.write(value);
        file.write("\n");
    }
}

// Owns one call and records its finished signal. The signal carries the result text first and the
// error flag second; until it comes, text() is empty and isError() is false, so a test waits for
// finished before it relies on either.
struct PendingCall
{
    explicit PendingCall(const McpProtocolServerToolCall::Arguments &arguments = {})
        : call(new McpProtocolServerToolCall(u"test_change"_s, arguments))
        , finished(call.data(), &McpProtocolServerToolCall::finished)
    { }
    // The QPointer turns null if the call was deleted elsewhere, and deleting null does nothing.
    ~PendingCall() { delete call.data(); }
    QString text() const { return finished.isEmpty() ? QString() : finished.first().at(0).toString(); }
    bool isError() const { return !finished.isEmpty() && finished.first().at(1).toBool(); }

    // Must stay declared before the spy: members are initialised in this order, and the spy is
    // built on the call.
    QPointer<McpProtocolServerToolCall> call;
    QSignalSpy finished;
};
} // namespace

class ConfirmationGateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One peer serves the whole run. In this mode it gives no answer by itself: a test calls
    // invoke() or lets the time-out pass.
    void initTestCase() { QVERIFY2(mPeer.start(Peer::Mode::None), qPrintable(mPeer.errorString())); }

    void init()
    {
        // With no AskModify in the file the gate asks, and the tests that write no value of their
        // own rely on that.
        writeAskModify(nullptr);
        // Twice the 30 seconds of TimeoutMs, so that the time-out does not step in while a test
        // waits for the peer in the ordinary way.
        ToolBase::setConfirmationTimeout(std::chrono::seconds(60));
        QVERIFY(mPeer.clear());
        QVERIFY(!ToolBase::isConfirmationPending());
    }

    void cleanup()
    {
        // Every test must leave the gate free for the next one.
        QTRY_VERIFY_WITH_TIMEOUT(!ToolBase::isConfirmationPending(), TestProcess::TimeoutMs);
    }

    // Two separate grounds to pass: a read-only tool whatever the configuration says, and a
    // changing tool when AskModify is false. An empty array stands for a file without the key.
    void passesWithoutAsking_data()
    {
        QTest::addColumn<QByteArray>("askModify");
        QTest::addColumn<McpProtocolToolKind>("kind");
        QTest::newRow("read-only tool, asking on") << QByteArray("true") << McpProtocolToolKind::ReadOnly;
        QTest::newRow("read-only tool, no configuration") << QByteArray() << McpProtocolToolKind::ReadOnly;
        QTest::newRow("adding tool, asking off") << QByteArray("false") << McpProtocolToolKind::Additive;
        QTest::newRow("deleting tool, asking off") << QByteArray("false") << McpProtocolToolKind::Destructive;
    }

    void passesWithoutAsking()
    {
        QFETCH(QByteArray, askModify);
        QFETCH(McpProtocolToolKind, kind);
        writeAskModify(askModify.isEmpty() ? nullptr : askModify.constData());
        TestTool tool(kind);
        PendingCall pending;
        tool.handleCall(pending.call);
        // No event loop has run since handleCall(), so a call that needs no question has to finish
        // inside it.
        QCOMPARE(tool.executed, 1);
        QCOMPARE(pending.text(), u"executed"_s);
        QVERIFY(mPeer.notifications().isEmpty());
    }

    void asksWithTitleTextAndActions_data()
    {
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("body");
        // The line break after the question stays even when the argument summary that follows it
        // is empty.
        QTest::newRow("no arguments") << QVariantMap() << u"Run \"Change Things\"?\n"_s;
        QTest::newRow("two arguments") << QVariantMap{{u"b"_s, QVariant::fromValue(QJsonValue(true))},
                                                      {u"a"_s, QVariant::fromValue(QJsonValue(u"x  y\nz <w>"_s))}}
                                       << u"Run \"Change Things\"?\na: x y z &lt;w&gt;\nb: true"_s;
    }

    void asksWithTitleTextAndActions()
    {
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, body);
        McpProtocolServerToolCall::Arguments map;
        for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
            map.insert(it.key(), it.value().value<QJsonValue>());
        }
        TestTool tool(McpProtocolToolKind::Additive);
        PendingCall pending(map);
        tool.handleCall(pending.call);
        // The question counts as pending as soon as handleCall() returns, before the service has
        // shown anything.
        QVERIFY(ToolBase::isConfirmationPending());
        QCOMPARE(tool.executed, 0);

        QList<Peer::Record> shown;
        // The assignment inside the macro asks the peer again on each try and leaves the counted
        // list in shown, so the record checked below is the one that was counted.
        QTRY_COMPARE_WITH_TIMEOUT((shown = mPeer.notifications()).size(), 1, TestProcess::TimeoutMs);
        const Peer::Record &record = shown.first();
        QCOMPARE(record.summary, u"MCP tool asks confirmation"_s);
        QCOMPARE(record.body, body);
        QVERIFY(!record.actionKey(u"Accept"_s).isEmpty());
        QVERIFY(!record.actionKey(u"Reject"_s).isEmpty());
        // Zero asks the service not to expire the notification by itself; the gate's own time-out
        // ends the question.
        QCOMPARE(record.expireTimeout, 0);

        // An answer frees the gate. Left alone, the question would stay for the 60 seconds set in
        // init().
        QVERIFY(mPeer.invoke(record.id, record.actionKey(u"Reject"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(pending.finished.size(), 1, TestProcess::TimeoutMs);
    }

    void acceptRunsOnce()
    {
        // The service closes the notification after the action, and then the time-out
        // passes: neither may refuse or run the tool again. The acceptance comes from another
        // process; on a slow machine it may come after a short time-out, and the call is then
        // refused, as it should be. Such a round is tried again with a longer time-out.
        QVERIFY(mPeer.setMode(Peer::Mode::Accept));
        // The rounds take 300, 1200, 4800 and 19200 ms; the next would be 76800 and fails the
        // check. The longest still fits into the wait for finished below.
        for (int timeoutMs = 300;; timeoutMs *= 4) {
            QVERIFY2(timeoutMs <= 20000, "the service's acceptance never came before the time-out");
            // Drops the last round's notification, so that value(0) below means this round's.
            QVERIFY(mPeer.clear());
            TestTool tool(McpProtocolToolKind::Destructive);
            PendingCall pending;
            ToolBase::setConfirmationTimeout(std::chrono::milliseconds(timeoutMs));
            QElapsedTimer asked;
            asked.start();
            tool.handleCall(pending.call);

            QTRY_COMPARE_WITH_TIMEOUT(pending.finished.size(), 1, TestProcess::TimeoutMs);
            // A refusal is excused when the time-out caused it, so it must not come early: for 300
            // ms, not before 270.
            if (tool.executed == 0) {
                QCOMPARE(pending.text(), u"Action refused by user"_s);
                // A coarse timer may fire a little early.
                QVERIFY2(asked.elapsed() >= timeoutMs * 9 / 10,
                         qPrintable(u"refused after %1 ms"_s.arg(asked.elapsed())));
                QTRY_VERIFY_WITH_TIMEOUT(!ToolBase::isConfirmationPending(), TestProcess::TimeoutMs);
                continue;
            }
            QCOMPARE(tool.executed, 1);
            QCOMPARE(pending.text(), u"executed"_s);
            QVERIFY(!pending.isError());
            QVERIFY(!ToolBase::isConfirmationPending());

            QTRY_VERIFY_WITH_TIMEOUT(mPeer.notifications().value(0).closed, TestProcess::TimeoutMs);
            // Waits until 200 ms past the time-out, counted from the question: accepted and closed
            // after 100 ms of 300, it waits 400 more. The lower bound of 0 is for a round that is
            // already past that point.
            QTest::qWait(int(qMax<qint64>(0, timeoutMs + 200 - asked.elapsed())));
            QCOMPARE(tool.executed, 1);
            QCOMPARE(pending.finished.size(), 1);
            break;
        }
        QVERIFY(mPeer.setMode(Peer::Mode::None));
    }

    void refusals_data()
    {
        QTest::addColumn<Peer::Mode>("mode");
        QTest::addColumn<bool>("closedByProgram");
        QTest::newRow("reject") << Peer::Mode::Reject << false;
        QTest::newRow("closed by the service") << Peer::Mode::Close << false;
        QTest::newRow("time-out") << Peer::Mode::None << true;
        QTest::newRow("service refuses to show it") << Peer::Mode::Fail << false;
    }

    void refusals()
    {
        QFETCH(Peer::Mode, mode);
        QFETCH(bool, closedByProgram);
        QVERIFY(mPeer.setMode(mode));
        // Short for the sake of the time-out row. In the others a slow answer may lose against it,
        // but the expected refusal is the same.
        ToolBase::setConfirmationTimeout(std::chrono::milliseconds(200));
        TestTool tool(McpProtocolToolKind::Additive);
        PendingCall pending;
        tool.handleCall(pending.call);

        QTRY_COMPARE_WITH_TIMEOUT(pending.finished.size(), 1, TestProcess::TimeoutMs);
        QCOMPARE(pending.text(), u"Action refused by user"_s);
        QVERIFY(pending.isError());
        QCOMPARE(tool.executed, 0);
        QVERIFY(!ToolBase::isConfirmationPending());
        if (closedByProgram) {
            // Reason 3 means closed by a CloseNotification call: on a time-out the gate takes its
            // own notification down.
            QTRY_COMPARE_WITH_TIMEOUT(mPeer.notifications().value(0).closedReason, 3u, TestProcess::TimeoutMs);
        }
        // Whatever the service does afterwards changes nothing.
        QTest::qWait(300);
        QCOMPARE(pending.finished.size(), 1);
        // The peer outlives this test and init() sets no mode.
        QVERIFY(mPeer.setMode(Peer::Mode::None));
    }

    void secondCallIsRefusedWhileOneIsPending()
    {
        TestTool tool(McpProtocolToolKind::Additive);
        PendingCall first;
        tool.handleCall(first.call);
        QList<Peer::Record> shown;
        QTRY_COMPARE_WITH_TIMEOUT((shown = mPeer.notifications()).size(), 1, TestProcess::TimeoutMs);

        PendingCall second;
        tool.handleCall(second.call);
        // Refused within handleCall(), without waiting for the first answer.
        QCOMPARE(second.finished.size(), 1);
        QCOMPARE(second.text(), u"Another confirmation is pending"_s);
        QVERIFY(second.isError());
        QVERIFY(ToolBase::isConfirmationPending());

        // The first confirmation still works.
        QVERIFY(mPeer.invoke(shown.first().id, shown.first().actionKey(u"Accept"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(tool.executed, 1, TestProcess::TimeoutMs);
        QCOMPARE(first.text(), u"executed"_s);
        // Still one notification: the second call never reached the service.
        QCOMPARE(mPeer.notifications().size(), 1);
    }

    void vanishedCallClosesTheNotification()
    {
        TestTool tool(McpProtocolToolKind::Destructive);
        // On the heap, so that the test can destroy the call while its question is open.
        auto pending = std::make_unique<PendingCall>();
        tool.handleCall(pending->call);
        QTRY_COMPARE_WITH_TIMEOUT(mPeer.notifications().size(), 1, TestProcess::TimeoutMs);

        pending.reset();
        // The gate is free at once, while the close has to travel to the peer's process and is
        // polled for.
        QVERIFY(!ToolBase::isConfirmationPending());
        QTRY_COMPARE_WITH_TIMEOUT(mPeer.notifications().value(0).closedReason, 3u, TestProcess::TimeoutMs);
        QCOMPARE(tool.executed, 0);
    }

private:
    Peer mPeer;
};

QTEST_GUILESS_MAIN(ConfirmationGateTest)
#include "tst_confirmationgate.moc"
