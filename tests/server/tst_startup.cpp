/*
 * Runs the built server program as a child process and checks how it starts, reloads its
 * configuration and ends. A test writes the configuration file or passes --url, then watches from
 * outside: whether a port accepts connections, what the session bus shows, how the process ended
 * and what it printed. The configuration file and the bus name are shared by the tests, so init()
 * removes the file and the destructor of Server ends a program that still runs before the next
 * test starts one.
 */
#include "testprocess.h"

#include <mcpprotocol/mcpprotocolserverutils.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace
{
// Serves as bus name and as interface name; the object is at "/".
const QString sServiceName = u"org.veltra.corvelmcpprotocol"_s;

// Without CORVEL_BUILD_DIR this is an absolute path under /bin, and initTestCase() stops the run
// if no program is there.
QString serverProgram()
{
    return qEnvironmentVariable("CORVEL_BUILD_DIR") + u"/bin/corvelmcpprotocol"_s;
}

QString configPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/corvelmcpprotocolrc"_s;
}

// Port 0 lets the system choose. The listener closes on return, so that the program under test can
// take the port. The result is 0 when listening failed, which writeConfig() takes as "write no
// URL".
quint16 freePort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    return server.serverPort();
}

QString urlFor(quint16 port)
{
    return u"http://127.0.0.1:%1/mcp"_s.arg(port);
}

// Writes the configuration as the settings plug-in does: the General group by hand, the
// server's own settings through the MCP library.
void writeConfig(bool enabled, quint16 port)
{
    QDir().mkpath(QFileInfo(configPath()).absolutePath());
    // Starts from nothing, so that no URL of an earlier call stays behind when port is 0.
    QFile::remove(configPath());
    {
        // The enclosing block closes the file, and so writes it out, before QSettings opens the
        // same path.
        QFile file(configPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(enabled ? "[General]\nEnabled=true\n" : "[General]\nEnabled=false\n");
    }
    if (port != 0) {
        // QSettings keeps the keys it finds, so the Enabled line survives. Its destructor writes
        // the changes, so the file is complete when this function returns.
        QSettings settings(configPath(), QSettings::IniFormat);
        McpProtocolSettings mcp;
        mcp.setServerUrl(QUrl(urlFor(port)));
        McpProtocolServerUtils::saveSettings(settings, mcp);
    }
}

// Tells whether something listens on the port, not whether it speaks MCP. A refused connection
// answers at once; the second is the limit for one that gets no answer.
bool accepts(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

// Blocks until the reply. An error reply, such as for a name that nobody owns on the bus, gives
// false, so the call can be polled until the program is there.
bool callReload()
{
    QDBusInterface iface(sServiceName, u"/"_s, sServiceName, QDBusConnection::sessionBus());
    const QDBusMessage reply = iface.call(u"reload"_s);
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Ties the program to the scope of a test. A failed QVERIFY returns early, and the destructor then
// still frees the port and the bus name.
class Server
{
public:
    ~Server()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            // Waits for the end, so that the program is gone before the next test starts its own.
            TestProcess::finish(process);
        }
    }
    // Returns without waiting for the start; callers poll the port or call finish(). By default
    // the program's messages go to the test's own error output. A test that reads them needs
    // SeparateChannels.
    void start(const QStringList &arguments = {}, QProcess::ProcessChannelMode mode = QProcess::ForwardedErrorChannel)
    {
        process.setProgram(serverProgram());
        process.setArguments(arguments);
        process.setProcessChannelMode(mode);
        process.start();
    }
    QProcess process;
};
} // namespace

class StartupTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!QFile::exists(serverProgram())) {
            QFAIL(qPrintable(u"server program not built: "_s + serverProgram()));
        }
    }

    void init() { QFile::remove(configPath()); }

    void disabledExitsAtOnce_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("writeDisabled");
        QTest::newRow("no configuration") << QStringList() << false;
        QTest::newRow("disabled in configuration") << QStringList() << true;
        // An empty URL counts as none given: exit code 0, unlike the 1 of a URL that cannot be
        // served.
        QTest::newRow("empty url option") << QStringList{u"--url"_s, QString()} << false;
    }

    void disabledExitsAtOnce()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, writeDisabled);
        const quint16 port = freePort();
        if (writeDisabled) {
            writeConfig(false, port);
        }
        Server server;
        server.start(arguments);
        QVERIFY(TestProcess::finish(server.process));
        QCOMPARE(server.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.process.exitCode(), 0);
        if (writeDisabled) {
            // Checked just for this row, as the others never tell the program about the port.
            QVERIFY(!accepts(port));
        }
    }

    void enabledServesAndExportsReloadOnly()
    {
        const quint16 port = freePort();
        writeConfig(true, port);
        Server server;
        server.start();
        QTRY_VERIFY_WITH_TIMEOUT(accepts(port), TestProcess::TimeoutMs);

        QDBusInterface introspect(sServiceName, u"/"_s, u"org.freedesktop.DBus.Introspectable"_s);
        const QDBusReply<QString> xml = introspect.call(u"Introspect"_s);
        QVERIFY(xml.isValid());
        QVERIFY(xml.value().contains(u"<interface name=\"org.veltra.corvelmcpprotocol\">"_s));
        const qsizetype start = xml.value().indexOf(u"<interface name=\"org.veltra.corvelmcpprotocol\">"_s);
        // Cuts out the program's own interface, from its opening tag to the next closing one. The
        // standard interfaces in the same answer have methods too and would spoil the count.
        const QString iface = xml.value().mid(start, xml.value().indexOf(u"</interface>"_s, start) - start);
        QCOMPARE(iface.count(u"<method "_s), 1);
        // The element is self-closing when it is empty and has an opening tag when it holds
        // annotations.
        QVERIFY(iface.contains(u"<method name=\"reload\"/>"_s) || iface.contains(u"<method name=\"reload\">"_s));

        QVERIFY(callReload());
        QTRY_VERIFY_WITH_TIMEOUT(accepts(port), TestProcess::TimeoutMs);
        QCOMPARE(server.process.state(), QProcess::Running);
    }

    void urlOptionIgnoresReload()
    {
        const quint16 port = freePort();
        const quint16 otherPort = freePort();
        // Disabled in the file, yet the program has to serve: --url overrides that as well.
        writeConfig(false, otherPort);
        Server server;
        server.start({u"--url"_s, urlFor(port)});
        QTRY_VERIFY_WITH_TIMEOUT(accepts(port), TestProcess::TimeoutMs);

        // A reload that did read the file would now move the server to otherPort.
        writeConfig(true, otherPort);
        // The port may accept before the bus name is there, hence the polling. Repeated reloads do
        // not matter, since none may change anything here.
        QTRY_VERIFY_WITH_TIMEOUT(callReload(), TestProcess::TimeoutMs);
        QVERIFY(accepts(port));
        QVERIFY(!accepts(otherPort));
        QCOMPARE(server.process.state(), QProcess::Running);
    }

    void reloadWhenDisabledExits()
    {
        const quint16 port = freePort();
        writeConfig(true, port);
        Server server;
        server.start();
        QTRY_VERIFY_WITH_TIMEOUT(accepts(port), TestProcess::TimeoutMs);

        writeConfig(false, port);
        // The program may quit before its reply reaches us; its exit is what counts.
        callReload();
        QVERIFY(TestProcess::finish(server.process));
        QCOMPARE(server.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.process.exitCode(), 0);
    }

    void reloadMovesTheServer()
    {
        const quint16 port = freePort();
        const quint16 newPort = freePort();
        // freePort() has let go of the first port before the second call, so the same number could
        // come twice, and the move would then prove nothing.
        QVERIFY(port != newPort);
        writeConfig(true, port);
        Server server;
        server.start();
        QTRY_VERIFY_WITH_TIMEOUT(accepts(port), TestProcess::TimeoutMs);

        writeConfig(true, newPort);
        QVERIFY(callReload());
        QTRY_VERIFY_WITH_TIMEOUT(accepts(newPort), TestProcess::TimeoutMs);
        // Polled like the new port, because the test does not fix which of the two changes comes
        // first.
        QTRY_VERIFY_WITH_TIMEOUT(!accepts(port), TestProcess::TimeoutMs);
    }

    // Nothing could mend a --url that cannot be served (reload ignores it): the program says
    // why and ends instead of holding the bus name while serving nothing.
    void unservableUrlOptionExits_data()
    {
        QTest::addColumn<QString>("url"); // %1: a port something else listens on
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("port taken") << u"http://127.0.0.1:%1/mcp"_s << "Cannot listen"_ba;
        // This row and the next use the occupied port too, but the reason they expect is the
        // scheme or the host, not the port.
        QTest::newRow("not http") << u"ftp://127.0.0.1:%1/mcp"_s << "Unsupported scheme"_ba;
        QTest::newRow("host name") << u"http://no-such-host.invalid:%1/mcp"_s << "must be an IP address"_ba;
    }

    void unservableUrlOptionExits()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, reason);
        // Listens until the test returns, which keeps the port taken for the program's whole life.
        QTcpServer occupant;
        QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
        Server server;
        server.start({u"--url"_s, url.arg(occupant.serverPort())}, QProcess::SeparateChannels);
        QTRY_COMPARE_WITH_TIMEOUT(server.process.state(), QProcess::NotRunning, 20000);
        QCOMPARE(server.process.exitStatus(), QProcess::NormalExit);
        // A normal exit with 1 is a deliberate refusal; a disabled server ends with 0.
        QCOMPARE(server.process.exitCode(), 1);
        const QByteArray log = server.process.readAllStandardError();
        QVERIFY2(log.contains("given by --url") && log.contains(reason), log.constData());
        // The bus learns of the end in its own time. Waiting here also keeps the old name out of
        // the next test's way.
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(sServiceName));
    }

    // From the configuration a reload can mend it: the program stays and says it waits.
    void unservableConfiguredUrlWaitsForReload()
    {
        QTcpServer occupant;
        QVERIFY(occupant.listen(QHostAddress::LocalHost, 0));
        const quint16 port = occupant.serverPort();
        writeConfig(true, port);
        Server server;
        server.start({}, QProcess::SeparateChannels);
        QByteArray log;
        // Reading empties the buffer and the message may come in pieces, so the pieces are
        // collected until the phrase is complete.
        QTRY_VERIFY_WITH_TIMEOUT((log += server.process.readAllStandardError()).contains("waiting for a reload"),
                                 20000);
        QCOMPARE(server.process.state(), QProcess::Running);

        // Frees the port, so that the same configuration can be served on the next reload.
        occupant.close();
        QVERIFY(callReload());
        QTRY_VERIFY_WITH_TIMEOUT(accepts(port), 20000);
        QCOMPARE(server.process.state(), QProcess::Running);
    }

    void terminationEndsCleanly_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void terminationEndsCleanly()
    {
        QFETCH(int, signalNumber);
        const quint16 port = freePort();
        Server server;
        server.start({u"--url"_s, urlFor(port)});
        QTRY_VERIFY_WITH_TIMEOUT(accepts(port), TestProcess::TimeoutMs);
        ::kill(pid_t(server.process.processId()), signalNumber);
        QVERIFY(TestProcess::finish(server.process));
        // Unhandled, either signal would kill the process and give CrashExit, so a normal exit
        // shows that the program caught it and shut down.
        QCOMPARE(server.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.process.exitCode(), 0);
        QVERIFY(!accepts(port));
    }

    void crashIsReported()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer builds keep the sanitizer's own crash report");
#endif
        const quint16 port = freePort();
        Server server;
        server.start({u"--url"_s, urlFor(port)}, QProcess::SeparateChannels);
        QTRY_VERIFY_WITH_TIMEOUT(accepts(port), TestProcess::TimeoutMs);
        ::kill(pid_t(server.process.processId()), SIGSEGV);
        QVERIFY(TestProcess::finish(server.process));
        // Printing the report is not enough: the process must still die of the signal, so that
        // whoever started it sees a crash.
        QCOMPARE(server.process.exitStatus(), QProcess::CrashExit);
        QVERIFY(server.process.readAllStandardError().contains("corvelmcpprotocol crashed: segmentation fault"));
    }

    void helpIsTranslated_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("source texts") << u"C"_s << QByteArray("Url where server listens.");
        QTest::newRow("german catalogue") << u"de_DE.UTF-8"_s << QByteArray("URL, unter der der Server lauscht.");
    }

    void helpIsTranslated()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, expected);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"LC_ALL"_s, language);
        // LC_ALL overrides the other locale variables, but a LANGUAGE from the tester's
        // environment could still pick another catalogue, so both are set.
        env.insert(u"LANGUAGE"_s, language);
        process.setProcessEnvironment(env);
        QVERIFY2(TestProcess::start(process, serverProgram(), {u"--help"_s}), qPrintable(process.errorString()));
        QVERIFY(TestProcess::finish(process));
        QCOMPARE(process.exitCode(), 0);
        const QByteArray help = process.readAllStandardOutput();
        QVERIFY2(help.contains(expected), help.constData());
        // The option itself stays the same in both languages.
        QVERIFY(help.contains("--url <url>"));
    }

    void secondInstanceDoesNotServe()
    {
        const quint16 port = freePort();
        // A port of its own, so that a clash with the first server's port cannot be what ends the
        // second.
        const quint16 secondPort = freePort();
        Server first;
        first.start({u"--url"_s, urlFor(port)});
        QTRY_VERIFY_WITH_TIMEOUT(accepts(port), TestProcess::TimeoutMs);
        // Port and bus name are both waited for, so that the second program meets a first one that
        // is fully up.
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(sServiceName),
                                 TestProcess::TimeoutMs);

        Server second;
        // Merged, so that readAll() finds the message on whichever channel it was printed.
        second.process.setProcessChannelMode(QProcess::MergedChannels);
        second.process.setProgram(serverProgram());
        second.process.setArguments({u"--url"_s, urlFor(secondPort)});
        second.process.start();
        QVERIFY(TestProcess::finish(second.process));
        QVERIFY(second.process.exitCode() != 0);
        QVERIFY2(second.process.readAll().contains("already running"), "no clear message");
        QVERIFY(!accepts(secondPort));
        QCOMPARE(first.process.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"
