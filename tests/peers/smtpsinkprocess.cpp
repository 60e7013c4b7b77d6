/*
 * Runs the SMTP sink script as a child process and reads back what it recorded. start() passes the
 * script a temporary folder, the mode and perhaps a login, then waits for a line with the port.
 * From then on the two sides share only that folder: mails(), mailCommands() and logins() each
 * pick one kind of event out of the record file through entries(). The file is read anew on each
 * call, so a test can ask repeatedly until a mail shows up.
 */
#include "smtpsinkprocess.h"

#include "testprocess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace CorvelTest
{
SmtpSinkProcess::SmtpSinkProcess(Mode mode, const QString &user, const QString &password)
    : mMode(mode)
    , mUser(user)
    , mPassword(password)
{ }

SmtpSinkProcess::~SmtpSinkProcess()
{
    // The process is ended here, before the members are destroyed, so the temporary folder is
    // removed only after the server is done with it.
    if (mProcess) {
        // Its standard input closing ends it; SIGTERM if it does not.
        mProcess->closeWriteChannel();
        if (!TestProcess::finish(*mProcess, 5000)) {
            TestProcess::stop(*mProcess);
        }
    }
}

bool SmtpSinkProcess::start()
{
    if (!mFolder.isValid()) {
        mError = u"Cannot make a temporary folder: %1"_s.arg(mFolder.errorString());
        return false;
    }
    QStringList arguments{QString::fromUtf8(CORVEL_SMTP_SINK_SCRIPT), mFolder.path()};
    switch (mMode) {
    case Mode::StartTls:
        arguments.append(u"starttls"_s);
        break;
    case Mode::Ssl:
        arguments.append(u"ssl"_s);
        break;
    case Mode::Plain:
        arguments.append(u"plain"_s);
        break;
    }
    // The login is a pair of optional last arguments; a password without a user is not passed on.
    if (!mUser.isEmpty()) {
        arguments += {mUser, mPassword};
    }
    mProcess = std::make_unique<QProcess>();
    mProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's interpreter, which has aiosmtpd; a python3 earlier on PATH may not.
    if (!TestProcess::start(*mProcess, u"/usr/bin/python3"_s, arguments)) {
        mError = u"Cannot start the SMTP sink: %1"_s.arg(mProcess->errorString());
        return false;
    }
    // The line comes once the certificate is made and the server answers; a sink that
    // ends first (no aiosmtpd, no openssl) gives a null line.
    const QByteArray line = TestProcess::readLine(*mProcess, 2 * TestProcess::TimeoutMs);
    if (!line.startsWith("ready ")) {
        mError = line.isNull()
            ? u"The SMTP sink ended or said nothing before it was ready (exit code %1)"_s.arg(mProcess->exitCode())
            : u"The SMTP sink said: %1"_s.arg(QString::fromUtf8(line));
        return false;
    }
    bool ok = false;
    // Skips the six characters of "ready ": "ready 2525" gives port 2525. Other text after the
    // number makes ok false.
    mPort = line.mid(6).toInt(&ok);
    if (!ok || mPort <= 0) {
        mError = u"The SMTP sink gave no port: %1"_s.arg(QString::fromUtf8(line));
        return false;
    }
    return true;
}

QString SmtpSinkProcess::errorString() const
{
    return mError;
}

QString SmtpSinkProcess::certificateFile() const
{
    // Only builds the path. The folder is deleted with this object, so the path must not be used
    // after that.
    return mFolder.filePath(u"cert.pem"_s);
}

QList<QJsonObject> SmtpSinkProcess::entries(const QString &event) const
{
    QList<QJsonObject> found;
    QFile file(mFolder.filePath(u"received.jsonl"_s));
    // No file yet reads as no events, not as an error.
    if (!file.open(QIODevice::ReadOnly)) {
        return found;
    }
    // Each line is written whole and flushed; one still being written has no line end yet.
    QList<QByteArray> lines = file.readAll().split('\n');
    // split() gives at least one part, so there is one to remove. "a\nb\n" splits into "a", "b"
    // and an empty part, which goes; in "a\nb" the unfinished "b" goes and is found by a later
    // call.
    lines.removeLast();
    for (const QByteArray &line : std::as_const(lines)) {
        // A line that is no JSON object gives an empty object, whose event matches none of the
        // names asked for here.
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (entry.value(u"event"_s).toString() == event) {
            found.append(entry);
        }
    }
    return found;
}

QList<SmtpSinkProcess::Mail> SmtpSinkProcess::mails() const
{
    QList<Mail> mails;
    for (const QJsonObject &entry : entries(u"data"_s)) {
        Mail mail;
        mail.from = entry.value(u"from"_s).toString();
        for (const QJsonValue &recipient : entry.value(u"to"_s).toArray()) {
            mail.recipients.append(recipient.toString());
        }
        mail.login = entry.value(u"login"_s).toString();
        mail.tls = entry.value(u"tls"_s).toBool();
        // The mail travels as Base64 inside the JSON, so its bytes come back exactly, whatever
        // their encoding.
        mail.data = QByteArray::fromBase64(entry.value(u"data"_s).toString().toLatin1());
        mails.append(mail);
    }
    return mails;
}

QStringList SmtpSinkProcess::mailCommands() const
{
    QStringList senders;
    for (const QJsonObject &entry : entries(u"mail"_s)) {
        senders.append(entry.value(u"from"_s).toString());
    }
    return senders;
}

QStringList SmtpSinkProcess::logins() const
{
    QStringList attempts;
    for (const QJsonObject &entry : entries(u"auth"_s)) {
        // A missing "success" reads as false, so the attempt is listed as failed.
        attempts.append(entry.value(u"mechanism"_s).toString() +
                        (entry.value(u"success"_s).toBool() ? u" ok"_s : u" failed"_s));
    }
    return attempts;
}
} // namespace CorvelTest
