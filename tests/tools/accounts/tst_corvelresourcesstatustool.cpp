/*
 * Checks the tool that answers with one line per Corvel resource, in the form "name (identifier):
 * state, online or offline", followed by a message if there is one. Most tests work on a scratch
 * store: they take or save agent instances there, call the tool and compare its text. Whether a
 * resource counts as running depends on a lock held by a live program, so this program can also
 * act as that worker: main() takes this role when the store variable is set, and a test starts
 * such a copy and kills it.
 */
#include <tooltestutils.h>

#include <corvelresourcesstatustool.h>

#include <corvel/corvelagentmanager.h>
#include <corvel/corvelresourceactivity.h>

#include <QProcess>
#include <QTextStream>
#include <QThread>

using namespace Qt::StringLiterals;
using namespace ToolTest;
using Corvel::AgentInstance;

namespace
{
// Set in a copy of this program that marks a resource running and waits to be killed.
constexpr const char *ActivityStoreVariable = "CORVEL_TEST_ACTIVITY_STORE";
// Holds the identifier of the resource to mark. The role itself is decided by the store variable
// alone, so both have to be set for a worker.
constexpr const char *ActivityResourceVariable = "CORVEL_TEST_ACTIVITY_RESOURCE";

int runActivity()
{
    // Comes before the activity is created, so that the worker marks the resource in the store of
    // the test that started it.
    Corvel::Store::setDatabasePath(qEnvironmentVariable(ActivityStoreVariable));
    // The object has to stay in scope during the sleep below, since the mark lasts as long as it
    // does.
    const Corvel::ResourceActivity activity(qEnvironmentVariable(ActivityResourceVariable), u"Importing big.mbox"_s);
    // Qt::endl also flushes. Without that the word could stay in the buffer during the sleep, and
    // the test that waits for a line would time out.
    QTextStream(stdout) << (activity.isActive() ? "running" : "failed") << Qt::endl;
    // Far longer than the test needs, but limited, so a worker that nobody kills still ends by
    // itself.
    QThread::sleep(600);
    return 0;
}

// The status line of one resource in the tool's answer; empty when it has none.
QString lineOf(const QString &text, const QString &identifier)
{
    for (const QString &line : text.split(u'\n')) {
        // The brackets and the colon are part of the search, so a_1 does not match the line of
        // a_11.
        if (line.contains(u"("_s + identifier + u"):"_s)) {
            return line;
        }
    }
    return QString();
}

// Builds an instance that is not yet saved. The status is a plain int so that rows can pass values
// outside the known ones, and the default capability makes the instance a resource.
AgentInstance instance(const QString &identifier, const QString &name, int status, bool online,
                       const QString &message = QString(), const QStringList &capabilities = {u"Resource"_s})
{
    AgentInstance agent;
    agent.setIdentifier(identifier);
    agent.setName(name);
    Corvel::AgentType type;
    type.setIdentifier(u"corvel_test_resource"_s);
    type.setCapabilities(capabilities);
    agent.setType(type);
    agent.setStatus(status);
    agent.setIsOnline(online);
    agent.setStatusMessage(message);
    return agent;
}
} // namespace

class CorvelResourcesStatusToolTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultStore()
    {
        const ScratchStore store;
        CorvelResourcesStatusTool tool;
        const CallResult result = callTool(tool);
        QVERIFY(result.finished);
        QVERIFY(!result.isError);
        const AgentInstance::List agents = Corvel::AgentManager::self()->instances();
        // With an empty store the comparison below would have no resource lines to check.
        QVERIFY(!agents.isEmpty());
        QStringList expected;
        for (const AgentInstance &agent : agents) {
            // Both values are given to one arg() call, so a percent sign in a name is not taken
            // for a placeholder.
            expected.append(u"%1 (%2): idle, online"_s.arg(agent.name(), agent.identifier()));
        }
        QCOMPARE(result.text, expected.join(u'\n'));
    }

    void lines_data()
    {
        QTest::addColumn<AgentInstance::List>("agents");
        QTest::addColumn<QString>("expected");

        // Running only while a live program holds the resource's work lock (see below).
        QTest::newRow("idle, and running without a worker")
            << AgentInstance::List{instance(u"a_1"_s, u"Archive"_s, AgentInstance::Idle, true),
                                   instance(u"b_2"_s, u"Mail import"_s, AgentInstance::Running, true,
                                            u"Importing 120 of 3000 mails"_s)}
            << u"Archive (a_1): idle, online\nMail import (b_2): idle, online - Interrupted: Importing 120 of 3000 mails"_s;
        // The message is appended as it stands here; the word "Interrupted" belongs to a saved
        // running state without a worker.
        QTest::newRow("broken, offline, with its message")
            << AgentInstance::List{instance(u"c_3"_s, u"Calendar file"_s, AgentInstance::Broken, false,
                                            u"Cannot read /home/anna/cal.ics"_s)}
            << u"Calendar file (c_3): broken, offline - Cannot read /home/anna/cal.ics"_s;
        // 7 and -1 match no known state, and both must give "unknown" rather than an empty word or
        // a wrong state.
        QTest::newRow("not configured and unknown")
            << AgentInstance::List{instance(u"d_4"_s, u"New"_s, AgentInstance::NotConfigured, false),
                                   instance(u"e_5"_s, u"Future"_s, 7, true), instance(u"f_6"_s, u"Odd"_s, -1, true)}
            << u"New (d_4): not configured, offline\nFuture (e_5): unknown, online\nOdd (f_6): unknown, online"_s;
        // The capability may stand anywhere in the list, as for Book, but its case matters: Lower
        // has "resource" and is left out like the plain agent.
        QTest::newRow("other agents skipped")
            << AgentInstance::List{instance(u"g_7"_s, u"Filter"_s, AgentInstance::Idle, true, QString(), {u"Agent"_s}),
                                   instance(u"h_8"_s, u"Book"_s, AgentInstance::Idle, true, QString(),
                                            {u"Unique"_s, u"Resource"_s}),
                                   instance(u"i_9"_s, u"Lower"_s, AgentInstance::Idle, true, QString(),
                                            {u"resource"_s})}
            << u"Book (h_8): idle, online"_s;
        // The store is not empty here, but it holds no resource, so the answer is a sentence
        // instead of an empty text.
        QTest::newRow("no resources") << AgentInstance::List{instance(u"g_7"_s, u"Filter"_s, AgentInstance::Idle, true,
                                                                      QString(), {u"Agent"_s})}
                                      << u"No Corvel resource found"_s;
    }

    void lines()
    {
        QFETCH(AgentInstance::List, agents);
        QFETCH(QString, expected);
        const ScratchStore store;
        Corvel::AgentManager *manager = Corvel::AgentManager::self();
        // The store's own resources become plain agents, so that only the row's ones show.
        for (AgentInstance agent : manager->instances()) {
            Corvel::AgentType type = agent.type();
            type.setCapabilities({u"Agent"_s});
            // The type was changed in a copy, so it has to be set on the agent again before the
            // agent is saved.
            agent.setType(type);
            QVERIFY2(manager->saveInstance(agent), qPrintable(manager->lastErrorText()));
        }
        for (const AgentInstance &agent : agents) {
            // The rows are saved after the store's own instances were changed, otherwise their
            // resources would be turned into plain agents as well.
            QVERIFY2(manager->saveInstance(agent), qPrintable(manager->lastErrorText()));
        }
        CorvelResourcesStatusTool tool;
        verifyAnswer(tool, {}, expected);
    }

    // A long import marks its resource running for as long as it works, in every program.
    void runningWhileWorkLasts()
    {
        const ScratchStore store;
        const AgentInstance resource = Corvel::AgentManager::self()->instances().value(0);
        // value(0) gives a default instance when the list is empty, and this check catches that.
        QVERIFY(resource.isValid());
        const QString name = resource.name();
        const QString id = resource.identifier();
        CorvelResourcesStatusTool tool;
        {
            // The inner block limits the life of the activity: its end is the end of the work, and
            // the next call must see the resource idle.
            const Corvel::ResourceActivity activity(id, u"Importing mail.mbox"_s);
            QVERIFY(activity.isActive());
            QCOMPARE(lineOf(callTool(tool).text, id),
                     u"%1 (%2): running, online - Importing mail.mbox"_s.arg(name, id));
        }
        // Work that ended normally leaves no note behind, unlike the killed worker in the next
        // test.
        QCOMPARE(lineOf(callTool(tool).text, id), u"%1 (%2): idle, online"_s.arg(name, id));
    }

    // A program that dies while it works leaves its mark, but not a live lock: the resource
    // shows as idle, with a note that the work was interrupted.
    void interruptedWorkIsNotRunning()
    {
        const ScratchStore store;
        const AgentInstance resource = Corvel::AgentManager::self()->instances().value(0);
        QVERIFY(resource.isValid());
        const QString id = resource.identifier();
        CorvelResourcesStatusTool tool;

        QProcess worker;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The variables go only into the worker's environment. This process doesn't have them set,
        // so it stays in its role as the test.
        environment.insert(QString::fromLatin1(ActivityStoreVariable), Corvel::Store::databasePath());
        environment.insert(QString::fromLatin1(ActivityResourceVariable), id);
        worker.setProcessEnvironment(environment);
        // Starts this same program again; the variables make its main() take the worker's path.
        worker.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(worker.waitForStarted(20000));
        QByteArray output;
        // Output can arrive in pieces, so it is collected until a full line is there. The wait
        // also ends when the worker dies, which lets the comparison below fail without using up
        // the 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            (output += worker.readAllStandardOutput()).contains('\n') || worker.state() == QProcess::NotRunning, 30000);
        QCOMPARE(output.trimmed(), "running");
        QVERIFY(lineOf(callTool(tool).text, id).endsWith(u": running, online - Importing big.mbox"_s));

        // A killed process runs no destructors, so its mark stays in the store while the system
        // drops its lock.
        worker.kill();
        // The worker may already be known as ended, and waitForFinished() would then return false.
        // That is why its return value is ignored and the state is compared instead.
        if (worker.state() != QProcess::NotRunning) {
            worker.waitForFinished(20000);
        }
        QCOMPARE(worker.state(), QProcess::NotRunning);
        QVERIFY(lineOf(callTool(tool).text, id).endsWith(u": idle, online - Interrupted: Importing big.mbox"_s));
    }

    void unreadableStore()
    {
        CorvelResourcesStatusTool tool;
        verifyStoreFailure(tool, {}, u"Reading the Corvel resources failed: "_s);
    }
};

// Written out instead of using a QTest macro, because the choice of role must be made before any
// test runs.
int main(int argc, char **argv)
{
    // Needed in both roles and created first; the test also asks it for the path of the program to
    // start again.
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(ActivityStoreVariable)) {
        return runActivity();
    }
    CorvelResourcesStatusToolTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_corvelresourcesstatustool.moc"
