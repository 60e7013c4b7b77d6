/*
 * Lets the session bus start the mail client peer on demand and reads back what it received.
 * install() builds the peer's command line and installCommand() writes it into a service file,
 * after ending the old peer and before making the bus reload its configuration. The peer and this
 * object share nothing but the bus and calls.log in the temporary directory, which calls() parses.
 * The bus calls block, and failing steps leave their text in mError.
 */
#include "mailclientpeerservice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>

using namespace Qt::StringLiterals;

namespace CorvelTest
{
namespace
{
const QString sService = u"org.veltra.quillo"_s;

// One word of a service file's Exec line, quoted the way the bus splits it.
QString execWord(const QString &word)
{
    QString quoted = word;
    // Inside single quotes nothing can be escaped, so each quote closes the word, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(u'\'', u"'\\''"_s);
    return u'\'' + quoted + u'\'';
}
} // namespace

MailClientPeerService::MailClientPeerService() = default;

MailClientPeerService::~MailClientPeerService()
{
    // Runs before the members are destroyed, so the peer is asked to end while the directory with
    // its log still exists.
    uninstall();
}

// The environment variable wins over the path fixed at build time; set but empty, it counts as not
// set.
QString MailClientPeerService::program()
{
    const QString fromEnvironment = qEnvironmentVariable("CORVEL_MAIL_CLIENT_PEER");
    return fromEnvironment.isEmpty() ? QStringLiteral(CORVEL_MAIL_CLIENT_PEER_PATH) : fromEnvironment;
}

QString MailClientPeerService::serviceFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/dbus-1/services/"_s + sService +
        u".service"_s;
}

// The words have to be those MailClientPeer::parseAnswer() accepts, since the peer exits with code
// 2 on others.
QString MailClientPeerService::answerWord(Answer answer)
{
    switch (answer) {
    case Answer::True:
        return u"true"_s;
    case Answer::False:
        return u"false"_s;
    case Answer::Error:
        return u"error"_s;
    case Answer::None:
        return u"none"_s;
    }
    return {};
}

// The log path must be the one calls() reads. The log is not emptied here, so records of earlier
// peers stay until clearCalls().
bool MailClientPeerService::install(Answer answer, const QString &gateFile)
{
    QStringList exec{program(), u"--answer"_s, answerWord(answer), u"--log"_s, mDir.filePath(u"calls.log"_s)};
    if (!gateFile.isEmpty()) {
        exec << u"--wait-for"_s << gateFile;
    }
    return installCommand(exec);
}

bool MailClientPeerService::installCommand(const QStringList &exec)
{
    mError.clear();
    if (!mDir.isValid()) {
        mError = u"No temporary directory for the peer's log"_s;
        return false;
    }
    // The old peer has to go first: while it owns the name, the bus has no reason to start the new
    // command, and the old answers would go on.
    if (!stopRunning()) {
        return false;
    }
    QStringList words;
    for (const QString &word : std::as_const(exec)) {
        words.append(execWord(word));
    }
    const QString path = serviceFilePath();
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        mError = u"Cannot write %1"_s.arg(path);
        return false;
    }
    // Gives a line such as Exec='/some/peer' '--answer' 'true'. Both values go in with one arg()
    // call, so a "%2" inside the command is not taken for a placeholder.
    file.write(u"[D-BUS Service]\nName=%1\nExec=%2\n"_s.arg(sService, words.join(u' ')).toUtf8());
    // Closed before the reload, so that the bus reads the complete file.
    file.close();
    return reloadBus();
}

bool MailClientPeerService::uninstall()
{
    const bool stopped = stopRunning();
    if (!QFile::exists(serviceFilePath())) {
        return stopped;
    }
    QFile::remove(serviceFilePath());
    // reloadBus() stands first so that it runs even if the peer did not stop; the other way round,
    // the bus would not be told that the file is gone.
    return reloadBus() && stopped;
}

// Asks who owns the name, not whether a process exists: a peer still waiting for its gate file
// counts as not running. Without a bus connection the result is false.
bool MailClientPeerService::isRunning() const
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(sService).value();
}

bool MailClientPeerService::stopRunning()
{
    if (!isRunning()) {
        return true;
    }
    QDBusMessage quit =
        QDBusMessage::createMethodCall(sService, u"/peer"_s, u"org.corvel.test.MailClientPeer"_s, u"Quit"_s);
    // No auto-start: a peer that went away meanwhile must not be started only to quit.
    quit.setAutoStartService(false);
    // The reply is not looked at, because the loop below judges by the name alone. Call and loop
    // may each take 10 seconds, so this can block for about 20.
    QDBusConnection::sessionBus().call(quit, QDBus::Block, 10000);
    // The peer frees the name before it answers; a peer of another kind may take longer.
    const QDeadlineTimer deadline(10000);
    while (isRunning()) {
        if (deadline.hasExpired()) {
            mError = u"The mail client peer did not give up its name"_s;
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

// Waits for the bus's answer, so that a caller can rely on the new state of the service directory
// once this returns true.
bool MailClientPeerService::reloadBus()
{
    const QDBusMessage reload = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                               u"org.freedesktop.DBus"_s, u"ReloadConfig"_s);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(reload, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        mError = u"ReloadConfig failed: %1"_s.arg(reply.errorMessage());
        return false;
    }
    return true;
}

QList<MailClientPeerService::Call> MailClientPeerService::calls() const
{
    QFile file(mDir.filePath(u"calls.log"_s));
    QList<Call> calls;
    // No log yet means that no peer has recorded a call, so the list is empty rather than an
    // error.
    if (!file.open(QIODevice::ReadOnly)) {
        return calls;
    }
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        // Each record ends with a line break, so splitting "a\nb\n" leaves an empty third piece.
        // It parses to an empty object and is skipped, as is a line that is not valid JSON.
        if (object.isEmpty()) {
            continue;
        }
        Call call;
        call.method = object.value(u"method"_s).toString();
        call.interface = object.value(u"interface"_s).toString();
        call.path = object.value(u"path"_s).toString();
        call.signature = object.value(u"signature"_s).toString();
        for (const QJsonValue &argument : object.value(u"arguments"_s).toArray()) {
            call.arguments.append(argument.toString());
        }
        call.answered = object.value(u"answered"_s).toString();
        calls.append(call);
    }
    return calls;
}

void MailClientPeerService::clearCalls()
{
    // The peer appends, so it goes on writing at the new end.
    QFile file(mDir.filePath(u"calls.log"_s));
    if (file.exists()) {
        // The file is emptied, not removed: a running peer keeps it open and would go on writing
        // to a deleted file that calls() could not find.
        file.resize(0);
    }
}

QString MailClientPeerService::errorString() const
{
    // Cleared only by installCommand(), so the text is meaningful right after a call that returned
    // false.
    return mError;
}
} // namespace CorvelTest
