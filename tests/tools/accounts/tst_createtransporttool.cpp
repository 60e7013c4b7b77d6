/*
 * Tests the tool that creates an SMTP mail transport: its argument checks, its defaults, unique
 * names, the default transport and the handling of the password. A test calls the shared tool and
 * then compares both the answer and what TransportManager has stored; its file is removed before
 * each run, so a test starts with no transports. The password tests run against a keyring process
 * or a service that refuses, and look for the password in places where it must not turn up.
 */
#include <tooltestutils.h>

#include <createtransporttool.h>
#include <keyringdaemonprocess.h>
#include <notificationpeerprocess.h>
#include <refusingsecretservice.h>

#include <transport/transportmanager.h>
#include <transport/transportpasswordjob.h>

#include <QDirIterator>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;
using namespace ToolTest;
using Transports::Transport;
using Transports::TransportManager;
using Transports::TransportPasswordJob;

namespace
{
// At file level because a Qt message handler is a plain function and can't capture a local list.
QStringList sLog;

// While this handler is installed messages are collected here and not printed. Their type is
// dropped, as only the text is searched.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    sLog.append(message);
}

// The password of the transport as the Secret Service has it; empty when it has none.
QString storedPassword(Transport::Id id)
{
    // Nothing here starts the job, as it starts by itself; the wait below runs the event loop it
    // needs.
    auto *job = new TransportPasswordJob(TransportPasswordJob::Operation::Read, id);
    QString password;
    bool done = false;
    QObject::connect(job, &Desktop::Job::result, job, [&](Desktop::Job *finished) {
        done = true;
        // Copied out while the signal is delivered, so the job is not touched after it has ended.
        password = static_cast<TransportPasswordJob *>(finished)->password();
    });
    if (!QTest::qWaitFor([&done] { return done; }, 30000)) {
        // After a timeout the password is still empty, so a caller that expects a real one fails
        // in its comparison, with this warning as the hint.
        qWarning("the password job did not end");
    }
    return password;
}

// Every file under the folder whose bytes hold the text.
QStringList filesHolding(const QString &folder, const QString &text)
{
    QStringList found;
    // Hidden files and subfolders are included, so a password written to a side file is found too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // The search is for the UTF-8 bytes of the text. A file that can't be opened is left out
        // of the result.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8())) {
            found.append(file.fileName());
        }
    }
    return found;
}

// Gives the first transport with exactly this name, or an invalid one if there is none; callers
// check isValid() before they use it.
Transport transportNamed(const QString &name)
{
    for (const Transport &transport : TransportManager::self()->transports()) {
        if (transport.name() == name) {
            return transport;
        }
    }
    return Transport();
}
} // namespace

class CreateTransportToolTest : public QObject
{
    Q_OBJECT
private:
    // One tool serves all tests. What they create lies in the transport file, and init() clears
    // that.
    CreateTransportTool mTool;

private Q_SLOTS:
    // Turns off the question on the desktop, which would otherwise wait for someone to answer it.
    // The one test that needs the question turns it on and off again.
    void initTestCase() { QVERIFY(setAskModify(false)); }

    // QTest runs this before each data row as well, so a row can expect exactly one transport. The
    // result is ignored because the file may not exist yet.
    void init() { QFile::remove(TransportManager::fileName()); }

    void argumentErrors_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("error");
        const QString host = u"smtp.example.org"_s;
        const QString authError =
            u"Invalid authentication_type \"%1\", expected one of: login, plain, cram-md5, digest-md5, gssapi, ntlm"_s;

        QTest::newRow("no host") << QJsonObject{} << u"Argument host must be a non-empty string"_s;
        QTest::newRow("blank host") << QJsonObject{{u"host"_s, u"  "_s}}
                                    << u"Argument host must be a non-empty string"_s;
        QTest::newRow("host not a string")
            << QJsonObject{{u"host"_s, 25}} << u"Argument host must be a non-empty string"_s;
        // Two arguments are wrong here, and the encryption must be reported before the port. The
        // message shows the word trimmed and in lower case: " TLS " becomes "tls".
        QTest::newRow("encryption outside the table")
            << QJsonObject{{u"host"_s, host}, {u"encryption"_s, u" TLS "_s}, {u"port"_s, 0}}
            << u"Invalid encryption \"tls\", expected none, ssl or starttls"_s;
        // The port is checked before the authentication type, which is wrong here too.
        QTest::newRow("port 0") << QJsonObject{{u"host"_s, host}, {u"port"_s, 0}, {u"authentication_type"_s, u"x"_s}}
                                << u"Argument port must be between 1 and 65535"_s;
        // One above the highest valid port; 0 in the row above is one below the lowest.
        QTest::newRow("port 65536") << QJsonObject{{u"host"_s, host}, {u"port"_s, 65536}}
                                    << u"Argument port must be between 1 and 65535"_s;
        QTest::newRow("port as a string")
            << QJsonObject{{u"host"_s, host}, {u"port"_s, u"587"_s}} << u"Argument port must be an integer"_s;
        // JSON does not tell whole numbers from fractions, so 587.5 must be refused explicitly and
        // not cut to 587.
        QTest::newRow("port with a fraction")
            << QJsonObject{{u"host"_s, host}, {u"port"_s, 587.5}} << u"Argument port must be an integer"_s;
        // The method word is checked even though no user name makes use of it, and before
        // set_as_default, where 1 is not a boolean.
        QTest::newRow("unknown method without user name")
            << QJsonObject{{u"host"_s, host}, {u"authentication_type"_s, u" XOAUTH2"_s}, {u"set_as_default"_s, 1}}
            << authError.arg(u"xoauth2"_s);
        QTest::newRow("set_as_default as text") << QJsonObject{{u"host"_s, host}, {u"set_as_default"_s, u"true"_s}}
                                                << u"Argument set_as_default must be a boolean"_s;
    }

    void argumentErrors()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, error);
        const CallResult result = callTool(mTool, arguments);
        QVERIFY(result.finished);
        QCOMPARE(result.text, error);
        QVERIFY(result.isError);
        // init() removed the file, so its absence shows that a refused call has written nothing.
        QVERIFY(!QFile::exists(TransportManager::fileName()));
    }

    void created_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("port");
        QTest::addColumn<Transport::EncryptionMode>("encryption");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<Transport::AuthenticationType>("method");
        using Mode = Transport::EncryptionMode;
        using Method = Transport::AuthenticationType;
        const QString host = u"smtp.example.org"_s;

        // The defaults in one row: the host is trimmed and also serves as the name, and SSL on
        // port 465 is used when no encryption is given.
        QTest::newRow("only host") << QJsonObject{{u"host"_s, u" smtp.example.org "_s}} << host << 465 << Mode::SSL
                                   << QString() << Method::Plain;
        // The word is accepted in any case and with blanks around it. The argument "starttls" is
        // stored as Mode::TLS, while "tls" itself is refused as an argument.
        QTest::newRow("starttls in upper case") << QJsonObject{{u"host"_s, host}, {u"encryption"_s, u"STARTTLS "_s}}
                                                << host << 587 << Mode::TLS << QString() << Method::Plain;
        // A port given by the caller wins over the default of the encryption, which is 25 for
        // none, as the next row shows.
        QTest::newRow("none, own port and name") << QJsonObject{{u"host"_s, host},
                                                                {u"encryption"_s, u"none"_s},
                                                                {u"port"_s, 2525},
                                                                {u"name"_s, u" Relay "_s}}
                                                 << u"Relay"_s << 2525 << Mode::None << QString() << Method::Plain;
        QTest::newRow("none on its default port") << QJsonObject{{u"host"_s, host}, {u"encryption"_s, u"none"_s}}
                                                  << host << 25 << Mode::None << QString() << Method::Plain;
        // Without an authentication type the method is Plain, and a user name alone is enough to
        // require authentication.
        QTest::newRow("user without password") << QJsonObject{{u"host"_s, host}, {u"user_name"_s, u" anna "_s}} << host
                                               << 465 << Mode::SSL << u"anna"_s << Method::Plain;
        QTest::newRow("method word in upper case")
            << QJsonObject{{u"host"_s, host}, {u"user_name"_s, u"anna"_s}, {u"authentication_type"_s, u"CRAM-MD5"_s}}
            << host << 465 << Mode::SSL << u"anna"_s << Method::CramMD5;
        // No user: neither the method nor the password is used, and no Secret Service is asked.
        QTest::newRow("password without user")
            << QJsonObject{{u"host"_s, host}, {u"password"_s, u"secret"_s}, {u"authentication_type"_s, u"ntlm"_s}}
            << host << 465 << Mode::SSL << QString() << Method::Plain;
    }

    void created()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, name);
        QFETCH(int, port);
        QFETCH(Transport::EncryptionMode, encryption);
        QFETCH(QString, userName);
        QFETCH(Transport::AuthenticationType, method);

        const CallResult result = callTool(mTool, arguments);
        const Transport::List transports = TransportManager::self()->transports();
        // Checked before first() is called, which must not be used on an empty list.
        QCOMPARE(transports.size(), 1);
        const Transport transport = transports.first();
        QCOMPARE(result.text, u"Transport \"%1\" created (id %2)"_s.arg(name).arg(transport.id()));
        QVERIFY(!result.isError);
        QCOMPARE(transport.name(), name);
        QCOMPARE(transport.identifier(), u"SMTP"_s);
        QCOMPARE(transport.host(), u"smtp.example.org"_s);
        QCOMPARE(transport.port(), port);
        QCOMPARE(transport.encryption(), encryption);
        // The user name alone decides this, so the row with a password but no user expects false.
        QCOMPARE(transport.requiresAuthentication(), !userName.isEmpty());
        QCOMPARE(transport.userName(), userName);
        QCOMPARE(transport.authenticationType(), method);
        // Holds for all rows: they have either no password or no user to store it for.
        QVERIFY(!transport.storePassword());
        // A new transport does not become the default by itself, not even when it is the only one.
        QCOMPARE(TransportManager::self()->defaultTransportId(), 0);
    }

    void uniqueNamesAndDefault()
    {
        const QJsonObject arguments{{u"host"_s, u"smtp.example.org"_s}};
        QVERIFY(!callTool(mTool, arguments).isError);
        const CallResult second =
            callTool(mTool, QJsonObject{{u"host"_s, u"smtp.example.org"_s}, {u"set_as_default"_s, true}});
        // The name comes from the host both times, so the second transport gets " (2)" added
        // instead of sharing the name of the first.
        const Transport made = transportNamed(u"smtp.example.org (2)"_s);
        QVERIFY(made.isValid());
        QCOMPARE(second.text, u"Transport \"smtp.example.org (2)\" created (id %1)"_s.arg(made.id()));
        QCOMPARE(TransportManager::self()->defaultTransportId(), made.id());
    }

    // The password reaches the Secret Service and nothing else: not the file, not a log line,
    // not the result, not the question on the desktop.
    void passwordOnlyInSecretService()
    {
        CorvelTest::KeyringDaemonProcess keyring;
        QVERIFY2(keyring.start(), qPrintable(keyring.errorString()));
        CorvelTest::NotificationPeerProcess peer;
        // In this mode the peer agrees to the question, so the call goes through without a person
        // at the desktop.
        QVERIFY2(peer.start(CorvelTest::NotificationPeerProcess::Mode::Accept), qPrintable(peer.errorString()));
        QVERIFY(setAskModify(true));
        // The blanks at both ends must survive, unlike those around a host or a user name. The
        // angle brackets are there because they could be changed in a text with markup.
        const QString password = u"  c0rrect h0rse <battery> "_s;
        sLog.clear();
        // The old handler is kept so that it can be put back after the call.
        const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        // Debug output is turned on as well, so that messages which are normally hidden are
        // searched too.
        QLoggingCategory::setFilterRules(u"*.debug=true"_s);

        const CallResult result = callTool(mTool,
                                           QJsonObject{{u"host"_s, u"smtp.example.org"_s},
                                                       {u"user_name"_s, u"anna"_s},
                                                       {u"password"_s, password},
                                                       {u"authentication_type"_s, u"login"_s}});

        // The handler, the filter rules and the question are reset before the checks on the
        // result, because a failed check leaves the function at once and would pass the changed
        // settings on to later tests.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(setAskModify(false));
        const Transport transport = transportNamed(u"smtp.example.org"_s);
        QVERIFY(transport.isValid());
        QCOMPARE(result.text, u"Transport \"smtp.example.org\" created (id %1)"_s.arg(transport.id()));
        QVERIFY(!result.isError);
        QVERIFY(transport.storePassword());
        QCOMPARE(transport.authenticationType(), Transport::AuthenticationType::Login);
        // Compared in full, so a lost blank at either end would fail.
        QCOMPARE(storedPassword(transport.id()), password);

        const QList<CorvelTest::NotificationPeerProcess::Record> shown = peer.notifications();
        QCOMPARE(shown.size(), 1);
        // The question shows eight stars for a password of 26 characters, so it does not give away
        // the length either.
        QVERIFY2(shown.first().body.contains(u"\npassword: ********\n"_s), qPrintable(shown.first().body));
        // The middle part has no outer blanks and no brackets, so it would still be found if the
        // password had been trimmed or escaped on its way.
        const QString core = u"c0rrect h0rse"_s;
        QVERIFY(!shown.first().body.contains(core));
        QVERIFY(!sLog.join(u'\n').contains(core));
        QVERIFY(!result.text.contains(core));
        QCOMPARE(filesHolding(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), core),
                 QStringList());
    }

    void refusingSecretServiceCreatesNothing()
    {
        CorvelTest::RefusingSecretService service;
        // Must be on the bus before the tool is called, so that the request for storage reaches
        // this service.
        QVERIFY(service.registerOnBus());
        const CallResult result = callTool(
            mTool,
            QJsonObject{{u"host"_s, u"smtp.example.org"_s}, {u"user_name"_s, u"anna"_s}, {u"password"_s, u"secret"_s}});
        QVERIFY(result.isError);
        const QString prefix = u"Storing the password of the mail transport failed: "_s;
        // The answer must be longer than the fixed start, so that it also carries a reason.
        QVERIFY2(result.text.startsWith(prefix) && result.text.size() > prefix.size(), qPrintable(result.text));
        // A password that can't be stored must not leave a transport without it behind.
        QVERIFY(TransportManager::self()->transports().isEmpty());
        // Shows that the service was really asked, so the failure did not come from an earlier
        // step.
        QVERIFY(service.callCount() > 0);
    }

    void unwritableFileCreatesNothing()
    {
        // A folder at the path of the file makes writing fail, whatever rights the user of the
        // test has.
        QVERIFY(QDir().mkpath(TransportManager::fileName()));
        const CallResult result = callTool(mTool, QJsonObject{{u"host"_s, u"smtp.example.org"_s}});
        // Removed before the checks, which may leave the function early: the QFile::remove() in
        // init() does not delete a folder, so later tests would fail too. As rmdir() refuses a
        // folder with content, this also shows that nothing was left in it.
        QVERIFY(QDir().rmdir(TransportManager::fileName()));
        QVERIFY(result.isError);
        QVERIFY2(result.text.startsWith(u"Creating the mail transport failed: "_s), qPrintable(result.text));
    }
};

QTEST_GUILESS_MAIN(CreateTransportToolTest)
#include "tst_createtransporttool.moc"
