/*
 * Checks how Desktop::DBusService takes a name on the session bus, and what happens when another
 * process already holds it. Conflicts need two processes: one side runs here and the other in a
 * helper, which also lets a test see a failed start end its process. The names come from the
 * organization domain and application name set in initTestCase(), and the bus itself is asked who
 * owns them. The tests share one name, so each must give it up before the next.
 */
#include "testprocess.h"

#include <desktop/desktopdbusservice.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{
const QString sDomain = u"veltra.org"_s;
const QString sComponent = u"corveldbustest"_s;
// The domain's parts reversed, then the component; it has to change along with the two constants
// above.
const QString sName = u"org.veltra.corveldbustest"_s;

// Asks the bus rather than the service object, so it also works after the object is gone or when
// another process holds the name.
bool nameHasOwner(const QString &name)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}
} // namespace

class DBusServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void serviceName_data();
    void serviceName();
    void secondInstanceExits();
    void noExitOnFailureReports();
    void multipleInstancesGetOwnNames();
};

void DBusServiceTest::initTestCase()
{
    // A failure here skips the remaining tests, as they all run in this function's setup.
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QCoreApplication::setOrganizationDomain(sDomain);
    QCoreApplication::setApplicationName(sComponent);
}

void DBusServiceTest::serviceName_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("name");

    QTest::newRow("two parts") << u"veltra.org"_s << u"corvelmcpprotocol"_s << u"org.veltra.corvelmcpprotocol"_s;
    // The whole domain is reversed, not just its last two parts: mail.example.com becomes
    // com.example.mail, and the component follows.
    QTest::newRow("three parts") << u"mail.example.com"_s << u"app"_s << u"com.example.mail.app"_s;
    QTest::newRow("no domain") << QString() << u"app"_s << u"local.app"_s;
}

void DBusServiceTest::serviceName()
{
    QFETCH(QString, domain);
    QFETCH(QString, component);
    QFETCH(QString, name);
    QCOMPARE(Desktop::DBusService::uniqueServiceName(domain, component), name);
}

void DBusServiceTest::secondInstanceExits()
{
    {
        Desktop::DBusService first(Desktop::DBusService::StartupOption::Unique);
        QVERIFY2(first.isRegistered(), qPrintable(first.errorMessage()));
        QCOMPARE(first.serviceName(), sName);
        QVERIFY(nameHasOwner(sName));

        QProcess second;
        QVERIFY2(
            TestProcess::start(second, QStringLiteral(CORVEL_DESKTOP_TESTHELPER), {u"unique"_s, sDomain, sComponent}),
            qPrintable(second.errorString()));
        QVERIFY(TestProcess::finish(second));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        // A helper that got the name would stay in its event loop. It starts without
        // NoExitOnFailure, so the failed registration ends it with 1 before it can print
        // "registered".
        QCOMPARE(second.exitCode(), 1);
        const QByteArray message = second.readAllStandardError();
        QVERIFY2(message.contains("is already running"), message.constData());
        QVERIFY2(!second.readAllStandardOutput().contains("registered"), "went on after failing");
    }
    // The name goes with the object.
    QTRY_VERIFY_WITH_TIMEOUT(!nameHasOwner(sName), TestProcess::TimeoutMs);
}

void DBusServiceTest::noExitOnFailureReports()
{
    QProcess holder;
    QVERIFY2(TestProcess::start(holder, QStringLiteral(CORVEL_DESKTOP_TESTHELPER), {u"unique"_s, sDomain, sComponent}),
             qPrintable(holder.errorString()));
    // Waiting for this line fixes the order: the helper holds the name before the service below
    // asks for it.
    QCOMPARE(QString::fromUtf8(TestProcess::readLine(holder)), u"registered "_s + sName);

    {
        Desktop::DBusService late(Desktop::DBusService::StartupOption::Unique |
                                  Desktop::DBusService::StartupOption::NoExitOnFailure);
        QVERIFY(!late.isRegistered());
        QVERIFY2(late.errorMessage().contains(u"is already running"_s), qPrintable(late.errorMessage()));
    }

    // Once the first instance is gone, the name is free again.
    holder.terminate();
    // The exit code is not compared, because a terminated process need not exit normally.
    QVERIFY(TestProcess::finish(holder));
    // The bus may notice the lost connection a little later than the process ends, so the test
    // polls before it claims the name again.
    QTRY_VERIFY_WITH_TIMEOUT(!nameHasOwner(sName), TestProcess::TimeoutMs);
    Desktop::DBusService next(Desktop::DBusService::StartupOption::Unique |
                              Desktop::DBusService::StartupOption::NoExitOnFailure);
    QVERIFY2(next.isRegistered(), qPrintable(next.errorMessage()));
    QVERIFY(next.errorMessage().isEmpty());
}

void DBusServiceTest::multipleInstancesGetOwnNames()
{
    Desktop::DBusService service(Desktop::DBusService::StartupOption::Multiple);
    QVERIFY2(service.isRegistered(), qPrintable(service.errorMessage()));
    // The process id keeps the names apart: with id 4321 the name ends in "corveldbustest-4321".
    // The plain name stays without an owner, as checked below.
    QCOMPARE(service.serviceName(), sName + u'-' + QString::number(QCoreApplication::applicationPid()));
    QVERIFY(nameHasOwner(service.serviceName()));
    QVERIFY(!nameHasOwner(sName));
}

QTEST_GUILESS_MAIN(DBusServiceTest)
#include "tst_desktopdbusservice.moc"
