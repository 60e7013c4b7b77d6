/*
 * Tests the transport manager against its settings file: reading back, ids, unique names, the
 * default transport, a file that does not parse, and several processes writing at once. The tests
 * share one manager, TransportManager::self(), and one file, which init() removes before each of
 * them. A transport made by newTransport() already has an id but is in the file only after
 * addTransport(). The program has two roles: main() runs the tests, or, when the writer variable
 * is set, adds transports through runWriter() and reports through its exit code.
 */
#include <transport/transportmanager.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using Transports::Transport;
using Transports::TransportManager;

namespace
{
// Set in a copy of this program started as one of several writers of the same file.
constexpr const char *WriterCountVariable = "CORVEL_TEST_TRANSPORT_WRITES";

TransportManager *manager()
{
    return TransportManager::self();
}

// Gives a transport with the id that createTransport() handed out and enough settings to be added.
// Whether an id was handed out at all is for the caller to check with isValid().
Transport newTransport(const QString &name)
{
    Transport transport = manager()->createTransport();
    transport.setName(name);
    transport.setIdentifier(u"SMTP"_s);
    transport.setHost(u"smtp.example.org"_s);
    return transport;
}

QStringList names(const Transport::List &transports)
{
    QStringList list;
    for (const Transport &transport : transports) {
        list.append(transport.name());
    }
    return list;
}

// Asks for the same name each time, so that the writers compete for names as well as for ids. The
// first failure ends the loop with exit code 1, which twoWritersLoseNothing() sees in the parent
// process.
int runWriter(int count)
{
    for (int i = 0; i < count; ++i) {
        Transport transport = newTransport(u"Shared"_s);
        if (!transport.isValid() || !manager()->addTransport(transport)) {
            qWarning("writer: %s", qPrintable(manager()->errorString()));
            return 1;
        }
    }
    return 0;
}
} // namespace

// QTest runs each private slot as a test with init() before it, and runs uniqueNames() once for
// each row of uniqueNames_data().
class TransportManagerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The tests count on an empty store, for instance where defaultTransport() expects the default
    // id 0. The result is ignored because there may be no file to remove.
    void init() { QFile::remove(TransportManager::fileName()); }

    void settingsReadBack()
    {
        Transport transport = newTransport(u"Work"_s);
        QVERIFY(transport.isValid());
        transport.setPort(587);
        transport.setEncryption(Transport::EncryptionMode::TLS);
        transport.setRequiresAuthentication(true);
        transport.setUserName(u"anna"_s);
        transport.setAuthenticationType(Transport::AuthenticationType::CramMD5);
        transport.setStorePassword(true);
        QVERIFY2(manager()->addTransport(transport), qPrintable(manager()->errorString()));

        // Compares whole transports, so a setting lost on the way to the file or back fails here.
        QCOMPARE(manager()->transports(), Transport::List{transport});
        // The false turns off the fallback to the default transport, so a hit must be the
        // transport with this very id.
        QCOMPARE(manager()->transportById(transport.id(), false), transport);

        // save() replaces the stored transport with the same id, while addTransport() would refuse
        // an id that is already stored.
        transport.setHost(u"mail.example.org"_s);
        QVERIFY(manager()->save(transport));
        QCOMPARE(manager()->transportById(transport.id(), false).host(), u"mail.example.org"_s);
    }

    void idsNeverReused()
    {
        Transport first = newTransport(u"One"_s);
        QVERIFY(manager()->addTransport(first));
        // Takes an id without being stored. If the first id is 1, this one is at least 2 and the
        // next at least 3, although the file holds just the first transport.
        const Transport abandoned = newTransport(u"Never added"_s);
        QVERIFY(abandoned.id() > first.id());
        const Transport next = newTransport(u"Two"_s);
        QVERIFY(next.id() > abandoned.id());

        // Neither an id twice nor one that createTransport() did not hand out.
        Transport again = first;
        QVERIFY(!manager()->addTransport(again));
        // Lies 100 above the latest id handed out, so createTransport() cannot have given it to
        // anyone.
        Transport invented(next.id() + 100);
        invented.setName(u"Invented"_s);
        QVERIFY(!manager()->addTransport(invented));
        // Of the five transports made here only the first was accepted, so the refused calls must
        // have left nothing in the file.
        QCOMPARE(manager()->transports().size(), 1);
    }

    void uniqueNames_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{u"Work"_s} << u"Home"_s << u"Home"_s;
        QTest::newRow("taken") << QStringList{u"Work"_s} << u"Work"_s << u"Work (2)"_s;
        // The number goes up until a name is free: "Work" and "Work (2)" are both in use, which
        // gives "Work (3)".
        QTest::newRow("variant taken too") << QStringList{u"Work"_s, u"Work (2)"_s} << u"Work"_s << u"Work (3)"_s;
        // Names are compared with their case, so "work" is free beside "Work" and stays as it is.
        QTest::newRow("case counts") << QStringList{u"Work"_s} << u"work"_s << u"work"_s;
    }

    void uniqueNames()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        for (const QString &taken : existing) {
            Transport transport = newTransport(taken);
            QVERIFY(manager()->addTransport(transport));
        }
        Transport transport = newTransport(name);
        // Changes the name in the caller's object only. Nothing is stored yet, which is why the
        // list at the end holds the expected name once.
        manager()->forceUniqueName(transport);
        QCOMPARE(transport.name(), expected);
        // Adding makes it unique again against the file, whatever the caller did.
        transport.setName(name);
        QVERIFY(manager()->addTransport(transport));
        QCOMPARE(transport.name(), expected);
        // Also checks the order: transports come back in the order in which they were added.
        QCOMPARE(names(manager()->transports()), existing + QStringList{expected});
    }

    void defaultTransport()
    {
        Transport first = newTransport(u"One"_s);
        Transport second = newTransport(u"Two"_s);
        QVERIFY(manager()->addTransport(first));
        QVERIFY(manager()->addTransport(second));
        // 0 means that there is no default; adding transports did not choose one.
        QCOMPARE(manager()->defaultTransportId(), 0);
        // An unknown id falls back to the default transport, and with none set the result is
        // invalid.
        QVERIFY(!manager()->transportById(999).isValid());

        // An id that is not stored is refused as the default.
        QVERIFY(!manager()->setDefaultTransport(999));
        QVERIFY(manager()->setDefaultTransport(second.id()));
        QCOMPARE(manager()->defaultTransportId(), second.id());
        // The same unknown id as before now gives the second transport, because it has become the
        // default.
        QCOMPARE(manager()->transportById(999).id(), second.id());
        QVERIFY(!manager()->transportById(999, false).isValid());
        QCOMPARE(manager()->transportById(first.id()).id(), first.id());
    }

    void unreadableFileKeptAsItIs()
    {
        // init() removes the file but does not create its folder, and opening a file for writing
        // does not create folders.
        QVERIFY(QDir().mkpath(QFileInfo(TransportManager::fileName()).absolutePath()));
        QFile file(TransportManager::fileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
        file.close();

        QVERIFY(manager()->transports().isEmpty());
        QVERIFY(manager()->errorString().contains(TransportManager::fileName()));
        // createTransport() fails too, rather than starting a new series of ids over a file it
        // cannot read.
        QVERIFY(!manager()->createTransport().isValid());
        QVERIFY(!manager()->errorString().isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The same bytes as written above: neither reading nor asking for an id has replaced the
        // damaged file.
        QCOMPARE(file.readAll(), "{ not json");
    }

    void twoWritersLoseNothing()
    {
        constexpr int Writers = 3;
        constexpr int Writes = 15;
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int i = 0; i < Writers; ++i) {
            auto process = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // The variable makes main() of the started copy take the writer role, and its value is
            // the number of transports to add.
            environment.insert(QString::fromLatin1(WriterCountVariable), QString::number(Writes));
            process->setProcessEnvironment(environment);
            process->setProcessChannelMode(QProcess::ForwardedChannels);
            // The processes are started in this loop and waited for in the next one, so that their
            // writes can overlap.
            process->start(QCoreApplication::applicationFilePath(), {});
            writers.push_back(std::move(process));
        }
        for (const auto &process : writers) {
            // waitForFinished() returns false for a process that has already ended, so the state
            // decides and not its result. The limit of 60 seconds applies to each process in turn.
            if (process->state() != QProcess::NotRunning) {
                process->waitForFinished(60000);
            }
            QCOMPARE(process->state(), QProcess::NotRunning);
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->exitCode(), 0);
        }

        const Transport::List transports = manager()->transports();
        // 3 writers with 15 writes each make 45 transports; a writer that overwrote another's
        // change would leave fewer.
        QCOMPARE(transports.size(), Writers * Writes);
        QSet<int> ids;
        QSet<QString> uniqueNames;
        for (const Transport &transport : transports) {
            ids.insert(transport.id());
            uniqueNames.insert(transport.name());
        }
        // A set drops duplicates, so equal sizes mean that no id was given twice. The same holds
        // for the names, although each writer asked for "Shared".
        QCOMPARE(ids.size(), transports.size());
        QCOMPARE(uniqueNames.size(), transports.size());
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must come before qExec(): a started copy that ran the tests would start further copies
    // itself.
    if (qEnvironmentVariableIsSet(WriterCountVariable)) {
        return runWriter(qEnvironmentVariableIntValue(WriterCountVariable));
    }
    TransportManagerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_transportmanager.moc"
