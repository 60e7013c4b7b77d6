// The server's settings module: what it loads and saves, which changes count as the
// user's, and how it makes the server follow a save.

#include "corvelmcpserverconfigurationmodule.h"

#include <mcpprotocol/mcpprotocolserverutils.h>
#include <mcpprotocolwidgets/mcpprotocolserverconfigurewidget.h>

#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace
{
const QString sServiceName = u"org.veltra.corvelmcpprotocol"_s;

QString configPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/corvelmcpprotocolrc"_s;
}

QString urlFor(quint16 port)
{
    return u"http://127.0.0.1:%1/mcp"_s.arg(port);
}

quint16 freePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

bool accepts(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

bool serverRegistered()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(sServiceName).value();
}

// The file as a user or the system would leave it: General keys as given, the server
// settings through the MCP library when a URL is given.
void writeConfig(const QByteArray &general, const QString &url = QString())
{
    QDir().mkpath(QFileInfo(configPath()).absolutePath());
    {
        QFile file(configPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[General]\n" + general);
    }
    if (!url.isEmpty()) {
        QSettings settings(configPath(), QSettings::IniFormat);
        McpProtocolSettings mcp;
        mcp.setServerUrl(QUrl(url));
        McpProtocolServerUtils::saveSettings(settings, mcp);
    }
}

QString storedGeneral(const QString &key)
{
    return QSettings(configPath(), QSettings::IniFormat).value(key).toString();
}

struct Module
{
    Module()
        : module(std::make_unique<CorvelMCPServerConfigurationModule>(nullptr, Desktop::PluginMetaData()))
        , enabled(module->widget()->findChild<QCheckBox *>(u"mEnabled"_s))
        , confirmModify(module->widget()->findChild<QCheckBox *>(u"mConfirmModify"_s))
        , configureWidget(module->widget()->findChild<McpProtocolServerConfigureWidget *>())
        , message(module->widget()->findChild<QLabel *>(u"mMessage"_s))
    {
        module->widget()->show();
    }

    bool valid() const { return enabled && confirmModify && configureWidget && message; }
    QLineEdit *serverUrl() const { return configureWidget->findChild<QLineEdit *>(u"serverUrl"_s); }

    std::unique_ptr<CorvelMCPServerConfigurationModule> module;
    QCheckBox *enabled;
    QCheckBox *confirmModify;
    McpProtocolServerConfigureWidget *configureWidget;
    QLabel *message;
};

// Stands in for the server program on PATH: notes each start with the arguments it got.
class FakeServerProgram
{
public:
    FakeServerProgram()
    {
        const QString script = mDir.filePath(u"corvelmcpprotocol"_s);
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly)) {
            return;
        }
        file.write("#!/bin/sh\necho \"$CORVEL_TEST_MARK $#\" >> '" + QFile::encodeName(startsFile()) + "'\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        mOldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(mDir.path()) + ':' + mOldPath);
    }
    ~FakeServerProgram() { qputenv("PATH", mOldPath); }

    QString startsFile() const { return mDir.filePath(u"starts"_s); }
    QStringList starts() const
    {
        QFile file(startsFile());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir mDir;
    QByteArray mOldPath;
};
} // namespace

class CorvelMCPServerConfigurationModuleTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        QFile::remove(configPath());
        QDir(configPath()).removeRecursively();
    }

    void startsDisabled()
    {
        Module m;
        QVERIFY(m.valid());
        QVERIFY(!m.enabled->isChecked());
        QVERIFY(!m.confirmModify->isEnabled());
        QVERIFY(!m.configureWidget->isEnabled());
        QVERIFY(!m.module->needsSave());
        QVERIFY(!m.message->isVisible());
        // The page's controls from top to bottom.
        QVERIFY(m.enabled->y() < m.confirmModify->y());
        QVERIFY(m.confirmModify->y() < m.configureWidget->y());
    }

    void loadsTheFile_data()
    {
        QTest::addColumn<QByteArray>("general");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("askModify");
        QTest::newRow("no keys") << QByteArray() << QString() << false << true;
        QTest::newRow("enabled, no confirmation")
            << QByteArray("Enabled=true\nAskModify=false\n") << u"http://127.0.0.1:7010/mcp"_s << true << false;
        QTest::newRow("not a boolean") << QByteArray("Enabled=maybe\nAskModify=perhaps\n") << QString() << false
                                       << true;
    }

    void loadsTheFile()
    {
        QFETCH(QByteArray, general);
        QFETCH(QString, url);
        QFETCH(bool, enabled);
        QFETCH(bool, askModify);
        writeConfig(general, url);

        Module m;
        QVERIFY(m.valid());
        m.module->markAsChanged();
        m.module->load();
        QTRY_COMPARE(m.configureWidget->settings().serverUrl(),
                     url.isEmpty() ? McpProtocolSettings::defaultServerUrl() : QUrl(url));
        QCOMPARE(m.enabled->isChecked(), enabled);
        QCOMPARE(m.confirmModify->isChecked(), askModify);
        // The toggled connection lets the other controls follow a loaded state too.
        QCOMPARE(m.confirmModify->isEnabled(), enabled);
        QCOMPARE(m.configureWidget->isEnabled(), enabled);
        QVERIFY(!m.module->needsSave());
    }

    // Clicks and edits are the user's changes; load() and defaults() set the controls
    // without counting as one.
    void needsSaveRules_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("needsSave");
        QTest::newRow("click Enabled") << u"clickEnabled"_s << true;
        QTest::newRow("click confirmation") << u"clickConfirm"_s << true;
        QTest::newRow("edit the URL") << u"editUrl"_s << true;
        QTest::newRow("load") << u"load"_s << false;
        QTest::newRow("defaults") << u"defaults"_s << false;
    }

    void needsSaveRules()
    {
        QFETCH(QString, action);
        QFETCH(bool, needsSave);
        // Enabled in the file, so that every control is enabled and clickable.
        writeConfig("Enabled=true\nAskModify=false\n", urlFor(7011));
        Module m;
        QVERIFY(m.valid());
        m.module->load();
        QTRY_COMPARE(m.configureWidget->settings().serverUrl(), QUrl(urlFor(7011)));
        QVERIFY(!m.module->needsSave());

        if (action == u"clickEnabled") {
            m.enabled->click();
        } else if (action == u"clickConfirm") {
            m.confirmModify->click();
        } else if (action == u"editUrl") {
            m.serverUrl()->setFocus();
            QTest::keyClick(m.serverUrl(), Qt::Key_Backspace);
        } else if (action == u"load") {
            m.module->load();
        } else if (action == u"defaults") {
            m.module->defaults();
            QCOMPARE(m.configureWidget->settings(), McpProtocolSettings());
            QVERIFY(!m.enabled->isChecked());
            QVERIFY(m.confirmModify->isChecked());
        }
        // Whatever load() hands over later must not change the answer either.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(m.module->needsSave(), needsSave);
    }

    void enabledSwitchesTheOtherControls()
    {
        writeConfig("Enabled=false\nAskModify=true\n", urlFor(7014));
        Module m;
        QVERIFY(m.valid());
        m.module->load();
        QTRY_COMPARE(m.configureWidget->settings().serverUrl(), QUrl(urlFor(7014)));
        QVERIFY(!m.confirmModify->isEnabled());
        QVERIFY(!m.configureWidget->isEnabled());
        m.enabled->click();
        QVERIFY(m.enabled->isChecked());
        QVERIFY(m.confirmModify->isEnabled());
        QVERIFY(m.configureWidget->isEnabled());

        // Values set while enabled are still saved when the server is switched off.
        m.confirmModify->click();
        m.serverUrl()->setText(urlFor(7012));
        m.enabled->click();
        QVERIFY(!m.confirmModify->isEnabled());
        QVERIFY(!m.configureWidget->isEnabled());

        m.module->save();
        QVERIFY(!m.module->needsSave());
        QCOMPARE(storedGeneral(u"Enabled"_s), u"false"_s);
        QCOMPARE(storedGeneral(u"AskModify"_s), u"false"_s);
        QSettings stored(configPath(), QSettings::IniFormat);
        QCOMPARE(McpProtocolServerUtils::readSettings({&stored}).serverUrl(), QUrl(urlFor(7012)));
    }

    void defaultsThenSave()
    {
        writeConfig("Enabled=true\nAskModify=false\n", urlFor(7013));
        Module m;
        QVERIFY(m.valid());
        m.module->load();
        QTRY_COMPARE(m.configureWidget->settings().serverUrl(), QUrl(urlFor(7013)));
        m.module->defaults();
        m.module->save();

        QCOMPARE(storedGeneral(u"Enabled"_s), u"false"_s);
        QCOMPARE(storedGeneral(u"AskModify"_s), u"true"_s);
        QSettings stored(configPath(), QSettings::IniFormat);
        QCOMPARE(McpProtocolServerUtils::readSettings({&stored}), McpProtocolSettings());
        // What was saved loads again as it was saved.
        Module again;
        again.module->load();
        QTRY_COMPARE(again.configureWidget->settings(), McpProtocolSettings());
        QVERIFY(!again.enabled->isChecked());
        QVERIFY(again.confirmModify->isChecked());
    }

    void unwritableFileIsReported()
    {
        // A directory where the file should be cannot be replaced by a file, whoever runs
        // the test (a read-only file would not stop root).
        QVERIFY(QDir().mkpath(configPath()));
        FakeServerProgram program;
        Module m;
        QVERIFY(m.valid());
        m.enabled->click();
        QVERIFY(m.module->needsSave());

        m.module->save();
        QVERIFY(m.message->isVisible());
        QVERIFY2(m.message->text().contains(configPath()), qPrintable(m.message->text()));
        QVERIFY(m.module->needsSave());

        // Once the file can be written, the next save goes through and the message goes.
        QVERIFY(QDir(configPath()).removeRecursively());
        m.module->save();
        QVERIFY(!m.message->isVisible());
        QVERIFY(!m.module->needsSave());
        QCOMPARE(storedGeneral(u"Enabled"_s), u"true"_s);
        QTRY_COMPARE_WITH_TIMEOUT(program.starts().size(), 1, 20000);
    }

    // Without a running server the program is started, without arguments, only when the
    // saved settings enable it.
    void saveWithoutServerStartsItWhenEnabled()
    {
        QVERIFY(!serverRegistered());
        FakeServerProgram program;
        Module m;
        QVERIFY(m.valid());

        qputenv("CORVEL_TEST_MARK", "disabled");
        m.enabled->click();
        m.enabled->click();
        m.module->save();
        QCOMPARE(storedGeneral(u"Enabled"_s), u"false"_s);

        qputenv("CORVEL_TEST_MARK", "enabled");
        m.enabled->click();
        m.module->save();
        QCOMPARE(storedGeneral(u"Enabled"_s), u"true"_s);
        // The disabled save ran first: had it started anything, its note would be there by
        // the time the enabled one's is.
        QTRY_VERIFY_WITH_TIMEOUT(program.starts().contains(u"enabled 0"_s), 20000);
        QCOMPARE(program.starts(), QStringList{u"enabled 0"_s});
        qunsetenv("CORVEL_TEST_MARK");
    }

    // A running server re-reads the file on a save: it moves to the new URL, and exits once
    // the file says it is disabled.
    void saveWithRunningServerReloadsIt()
    {
        const quint16 port = freePort();
        const quint16 newPort = freePort();
        QVERIFY(port && newPort && port != newPort);
        writeConfig("Enabled=true\n", urlFor(port));
        QProcess server;
        server.setProgram(qEnvironmentVariable("CORVEL_BUILD_DIR") + u"/bin/corvelmcpprotocol"_s);
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start();
        const auto stopServer = qScopeGuard([&server] {
            if (server.state() != QProcess::NotRunning) {
                server.kill();
                server.waitForFinished();
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(accepts(port) && serverRegistered(), 20000);

        FakeServerProgram program;
        Module m;
        QVERIFY(m.valid());
        m.module->load();
        QTRY_COMPARE(m.configureWidget->settings().serverUrl(), QUrl(urlFor(port)));
        m.serverUrl()->setText(urlFor(newPort));
        m.module->save();
        QTRY_VERIFY_WITH_TIMEOUT(accepts(newPort), 20000);
        QVERIFY(!accepts(port));
        QCOMPARE(server.state(), QProcess::Running);

        m.enabled->click();
        m.module->save();
        QTRY_COMPARE_WITH_TIMEOUT(server.state(), QProcess::NotRunning, 20000);
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
        // The running server was asked; nothing was started beside it.
        QVERIFY(program.starts().isEmpty());
    }
};

QTEST_MAIN(CorvelMCPServerConfigurationModuleTest)
#include "tst_corvelmcpserverconfigurationmodule.moc"
