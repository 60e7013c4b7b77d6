// Sending through a transport to a local SMTP server (aiosmtpd) with a certificate of its
// own: each encryption mode and login method, the password from a real Secret Service, and
// the refusals that must happen before the server gets a login or a mail.

#include <keyringdaemonprocess.h>
#include <smtpsinkprocess.h>

#include <transport/smtpsendjob.h>
#include <transport/transportmanager.h>
#include <transport/transportpasswordjob.h>

#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace Qt::StringLiterals;
using CorvelTest::SmtpSinkProcess;
using Transports::SmtpSendJob;
using Transports::Transport;

// The enums are columns of send_data(), and Qt Test handles column types through the meta type
// system. The macro specializes a Qt template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(SmtpSinkProcess::Mode)
Q_DECLARE_METATYPE(Transport::EncryptionMode)
Q_DECLARE_METATYPE(Transport::AuthenticationType)

namespace
{
const QString sUser = u"ann@example.org"_s;
// Contains a blank and a letter beyond ASCII, so both the Secret Service and the login have to
// carry the text unchanged.
const QString sPassword = u"s3cret wört"_s;

// A copy of what the job reported, since the job may be gone by the time the test looks. The start
// values mean that no result came: -1 differs from the 0 of a success.
struct Outcome
{
    bool finished = false;
    int error = -1;
    QString errorText;
    QString serverReply;
};

// Runs a send job (it starts by itself) and waits for its result.
Outcome run(SmtpSendJob *job)
{
    Outcome outcome;
    // The values are read inside the handler, while the job is sure to exist. The cast holds
    // because the signal comes from the very job passed in.
    QObject::connect(job, &Desktop::Job::result, job, [&outcome](Desktop::Job *done) {
        outcome.finished = true;
        outcome.error = done->error();
        outcome.errorText = done->errorText();
        outcome.serverReply = static_cast<SmtpSendJob *>(done)->serverReply();
    });
    // Running out of time only logs a warning; the caller learns of it from finished, which stays
    // false.
    if (!QTest::qWaitFor([&outcome] { return outcome.finished; }, 60000)) {
        qWarning("the send job did not end");
    }
    return outcome;
}

// A transport to the sink, added to the manager; with a password, that is stored too.
Transport addTransport(int port, Transport::EncryptionMode mode, Transport::AuthenticationType authentication,
                       const QString &password)
{
    Transports::TransportManager *manager = Transports::TransportManager::self();
    Transport transport = manager->createTransport();
    transport.setIdentifier(u"SMTP"_s);
    transport.setName(u"Sink"_s);
    transport.setHost(u"127.0.0.1"_s);
    transport.setPort(port);
    transport.setEncryption(mode);
    // What decides is whether the password is null, not whether it is empty. For a null one the
    // authentication argument has no effect and the transport does not log in.
    if (!password.isNull()) {
        transport.setRequiresAuthentication(true);
        transport.setUserName(sUser);
        transport.setAuthenticationType(authentication);
        transport.setStorePassword(true);
    }
    // Comes before the password is stored, because the password job finds its entry by the
    // transport's id. On failure an invalid transport is returned.
    if (!manager->addTransport(transport)) {
        qWarning() << "cannot add the transport:" << manager->errorString();
        return Transport();
    }
    if (!password.isNull()) {
        auto *store =
            new Transports::TransportPasswordJob(Transports::TransportPasswordJob::Operation::Store, transport.id());
        store->setPassword(password);
        bool stored = false;
        QObject::connect(store, &Desktop::Job::result, store, [&stored](Desktop::Job *done) {
            stored = true;
            // A password that could not be stored only gives a warning here, and the transport is
            // returned all the same. The test then fails later, when the send job misses the
            // password.
            if (done->error() != 0) {
                qWarning() << "cannot store the password:" << done->errorText();
            }
        });
        if (!QTest::qWaitFor([&stored] { return stored; }, 30000)) {
            qWarning("the password job did not end");
        }
    }
    return transport;
}

// LF line ends, a line of a single dot (the end of the data, unless escaped) and one that
// starts with two.
const QByteArray sMessage = "From: ann@example.org\nTo: bob@example.org\nSubject: Dots\n\nfirst\n.\n..two\nlast";
// The message as the server hands it out: CRLF line ends, with one added after the last line. SMTP
// doubles a dot at the start of a line and the receiver takes it off again, so "." travels as ".."
// and "..two" as "...two", and both arrive as they were.
const QByteArray sMessageOnTheWire =
    "From: ann@example.org\r\nTo: bob@example.org\r\nSubject: Dots\r\n\r\nfirst\r\n.\r\n..two\r\nlast\r\n";
} // namespace

// The keyring daemon serves all tests, while each test or data row starts its own server and adds
// its own transport. A refusal is therefore checked on two sides: by the error of the job and by
// what the server recorded.
class SmtpSendTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The daemon has to run before the first transport with a password is added.
    void initTestCase() { QVERIFY2(mKeyring.start(), qPrintable(mKeyring.errorString())); }

    void send_data()
    {
        QTest::addColumn<SmtpSinkProcess::Mode>("sinkMode");
        QTest::addColumn<Transport::EncryptionMode>("encryption");
        QTest::addColumn<Transport::AuthenticationType>("authentication");
        // Null: the transport does not log in.
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("trustSink");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("serverReply");
        // The login attempts the server saw, in order, with method and outcome. An empty list
        // means that no password was sent.
        QTest::addColumn<QStringList>("logins");

        using Mode = SmtpSinkProcess::Mode;
        using Enc = Transport::EncryptionMode;
        using Auth = Transport::AuthenticationType;
        QTest::newRow("STARTTLS, PLAIN") << Mode::StartTls << Enc::TLS << Auth::Plain << sPassword << true << 0
                                         << QString() << QStringList{u"PLAIN ok"_s};
        QTest::newRow("SSL, LOGIN") << Mode::Ssl << Enc::SSL << Auth::Login << sPassword << true << 0 << QString()
                                    << QStringList{u"LOGIN ok"_s};
        // The certificate plays no part without encryption, so trustSink is false and the mail is
        // still expected to arrive.
        QTest::newRow("no encryption, no login")
            << Mode::Plain << Enc::None << Auth::Plain << QString() << false << 0 << QString() << QStringList();
        // The server's answer has to reach the caller word for word. The single entry also shows
        // that no second attempt with another method follows.
        QTest::newRow("wrong password") << Mode::StartTls << Enc::TLS << Auth::Plain << u"not it"_s << true
                                        << int(SmtpSendJob::RefusedError)
                                        << u"535 5.7.8 Authentication credentials invalid"_s
                                        << QStringList{u"PLAIN failed"_s};
        // Asked for STARTTLS, a server that does not offer it gets neither login nor mail.
        QTest::newRow("STARTTLS not offered") << Mode::Plain << Enc::TLS << Auth::Plain << sPassword << true
                                              << int(SmtpSendJob::ConnectionError) << QString() << QStringList();
        // The server does offer STARTTLS here, but its certificate is not accepted, so the job
        // ends before the login and the password never leaves.
        QTest::newRow("untrusted certificate") << Mode::StartTls << Enc::TLS << Auth::Plain << sPassword << false
                                               << int(SmtpSendJob::ConnectionError) << QString() << QStringList();
        QTest::newRow("SSL, untrusted certificate") << Mode::Ssl << Enc::SSL << Auth::Plain << sPassword << false
                                                    << int(SmtpSendJob::ConnectionError) << QString() << QStringList();
    }

    void send()
    {
        QFETCH(SmtpSinkProcess::Mode, sinkMode);
        QFETCH(Transport::EncryptionMode, encryption);
        QFETCH(Transport::AuthenticationType, authentication);
        QFETCH(QString, password);
        QFETCH(bool, trustSink);
        QFETCH(int, error);
        QFETCH(QString, serverReply);
        QFETCH(QStringList, logins);

        // The server gets the right password in each row, so the row with a wrong one fails on the
        // transport's side only.
        SmtpSinkProcess sink(sinkMode, sUser, sPassword);
        QVERIFY2(sink.start(), qPrintable(sink.errorString()));
        if (trustSink) {
            // Names the certificate file the job should trust. The variable belongs to the whole
            // process, so the other branch has to remove what an earlier row left, or the rows
            // with an untrusted certificate could pass or fail by their order.
            qputenv(SmtpSendJob::caFileVariable(), QFile::encodeName(sink.certificateFile()));
        } else {
            qunsetenv(SmtpSendJob::caFileVariable());
        }
        const Transport transport = addTransport(sink.port(), encryption, authentication, password);
        QVERIFY(transport.isValid());

        auto *job = new SmtpSendJob(transport);
        job->setSender(u"ann@example.org"_s);
        job->setRecipients({u"bob@example.org"_s, u"carol@example.org"_s});
        job->setData(sMessage);
        const Outcome outcome = run(job);
        QVERIFY(outcome.finished);
        // Not a QCOMPARE, so that a failure shows the job's own error text and not just two
        // numbers.
        QVERIFY2(outcome.error == error, qPrintable(outcome.errorText));
        QCOMPARE(outcome.serverReply, serverReply);
        if (!serverReply.isEmpty()) {
            QVERIFY2(outcome.errorText.contains(serverReply), qPrintable(outcome.errorText));
        }
        // Stands before the early return below, so the logins are checked for refused mails too.
        QCOMPARE(sink.logins(), logins);

        const QList<SmtpSinkProcess::Mail> mails = sink.mails();
        if (error != 0) {
            QVERIFY(!outcome.errorText.isEmpty());
            QCOMPARE(sink.mailCommands(), QStringList());
            QCOMPARE(mails.size(), 0);
            return;
        }
        // Two recipients but one mail: the job names both in a single transaction instead of
        // sending twice.
        QCOMPARE(mails.size(), 1);
        const SmtpSinkProcess::Mail &mail = mails.constFirst();
        QCOMPARE(mail.from, u"ann@example.org"_s);
        QCOMPARE(mail.recipients, (QStringList{u"bob@example.org"_s, u"carol@example.org"_s}));
        // Asks the server whether the mail came over TLS, so a silent fall back to plain text
        // would show.
        QCOMPARE(mail.tls, encryption != Transport::EncryptionMode::None);
        QCOMPARE(mail.login, password.isNull() ? QString() : sUser);
        QCOMPARE(mail.data, sMessageOnTheWire);
    }

    // Whatever could end an SMTP command or add to it is refused before any connection.
    void unusableEnvelope_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QStringList>("recipients");
        QTest::newRow("no sender") << QString() << QStringList{u"bob@example.org"_s};
        QTest::newRow("no recipient") << u"ann@example.org"_s << QStringList();
        // An address is sent between angle brackets. This one closes the bracket and starts a new
        // line, so the server would read a second command with a recipient nobody asked for.
        QTest::newRow("sender with a line break")
            << u"ann@example.org>\r\nRCPT TO:<eve@example.org"_s << QStringList{u"bob@example.org"_s};
        // The first recipient is fine. One bad address has to stop the whole mail, not just drop
        // out of the list.
        QTest::newRow("recipient with a parameter")
            << u"ann@example.org"_s << QStringList{u"bob@example.org"_s, u"carol@example.org> NOTIFY=NEVER"_s};
        QTest::newRow("recipient without domain") << u"ann@example.org"_s << QStringList{u"bob"_s};
    }

    void unusableEnvelope()
    {
        QFETCH(QString, sender);
        QFETCH(QStringList, recipients);
        // The server runs and could be reached, so its empty list of commands at the end comes
        // from the refusal and not from a failed connection.
        SmtpSinkProcess sink(SmtpSinkProcess::Mode::Plain);
        QVERIFY2(sink.start(), qPrintable(sink.errorString()));
        const Transport transport =
            addTransport(sink.port(), Transport::EncryptionMode::None, Transport::AuthenticationType::Plain, {});
        auto *job = new SmtpSendJob(transport);
        job->setSender(sender);
        job->setRecipients(recipients);
        job->setData(sMessage);
        const Outcome outcome = run(job);
        QVERIFY(outcome.finished);
        QVERIFY2(outcome.error == SmtpSendJob::InvalidMailError, qPrintable(outcome.errorText));
        QCOMPARE(sink.mailCommands(), QStringList());
    }

    // A transport whose password the Secret Service does not hold sends nothing.
    void passwordMissing()
    {
        SmtpSinkProcess sink(SmtpSinkProcess::Mode::StartTls, sUser, sPassword);
        QVERIFY2(sink.start(), qPrintable(sink.errorString()));
        qputenv(SmtpSendJob::caFileVariable(), QFile::encodeName(sink.certificateFile()));
        // Added without a password, so nothing goes into the Secret Service. The login settings
        // follow below and are saved, which gives a transport that claims a stored password where
        // there is none.
        Transport transport =
            addTransport(sink.port(), Transport::EncryptionMode::TLS, Transport::AuthenticationType::Plain, {});
        transport.setRequiresAuthentication(true);
        transport.setUserName(sUser);
        transport.setStorePassword(true);
        QVERIFY(Transports::TransportManager::self()->save(transport));
        auto *job = new SmtpSendJob(transport);
        job->setSender(u"ann@example.org"_s);
        job->setRecipients({u"bob@example.org"_s});
        job->setData(sMessage);
        const Outcome outcome = run(job);
        QVERIFY(outcome.finished);
        QVERIFY2(outcome.error == SmtpSendJob::PasswordError, qPrintable(outcome.errorText));
        // The server offers STARTTLS and its certificate is trusted, so only the missing password
        // can have kept the job from logging in.
        QCOMPARE(sink.logins(), QStringList());
        QCOMPARE(sink.mailCommands(), QStringList());
    }

    // A killed job lets go of the connection at once instead of waiting for a server that
    // never answers (curl would wait minutes for its greeting).
    void killedWhileWaiting()
    {
        // Accepts connections but never writes a byte, so the client stays waiting for the
        // greeting.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        const Transport transport = addTransport(silent.serverPort(), Transport::EncryptionMode::None,
                                                 Transport::AuthenticationType::Plain, {});
        // The pointer turns null once the job is deleted, which the test waits for after the kill.
        QPointer<SmtpSendJob> job = new SmtpSendJob(transport);
        job->setSender(u"ann@example.org"_s);
        job->setRecipients({u"bob@example.org"_s});
        job->setData(sMessage);
        bool finished = false;
        connect(job, &Desktop::Job::result, this, [&finished] { finished = true; });
        // Only when the connection stands does the kill hit a job that waits for the server. An
        // earlier kill could end it before it has anything to let go.
        QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), 30000);
        QTcpSocket *connection = silent.nextPendingConnection();
        QVERIFY(job->kill());
        // The 30 seconds are far below the minutes curl would wait, so the closed connection must
        // come from the kill.
        QTRY_COMPARE_WITH_TIMEOUT(connection->state(), QAbstractSocket::UnconnectedState, 30000);
        QTRY_VERIFY(!job);
        // Checked last, after the event loop has run, so a late result would be noticed too: a
        // killed job ends without one.
        QVERIFY(!finished);
    }

private:
    // A member, so that the daemon lives as long as the test object and serves each test.
    CorvelTest::KeyringDaemonProcess mKeyring;
};

QTEST_GUILESS_MAIN(SmtpSendTest)
#include "tst_smtpsend.moc"
