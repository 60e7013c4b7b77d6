#include "keyringdaemonprocess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

using namespace Qt::StringLiterals;

namespace CorvelTest
{
namespace
{
const QString sSecretsName = u"org.freedesktop.secrets"_s;

bool secretsNameOwned()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(sSecretsName).value();
}

// The daemon owns its name before it has unlocked the login keyring; it takes secrets once
// the default collection is there.
bool defaultCollectionReady()
{
    QDBusMessage message = QDBusMessage::createMethodCall(sSecretsName, u"/org/freedesktop/secrets"_s,
                                                          u"org.freedesktop.Secret.Service"_s, u"ReadAlias"_s);
    message.setArguments({u"default"_s});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
        qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path().contains(u"/collection/"_s);
}
} // namespace

KeyringDaemonProcess::KeyringDaemonProcess() = default;

KeyringDaemonProcess::~KeyringDaemonProcess()
{
    stop();
}

QString KeyringDaemonProcess::keyringFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/keyrings"_s;
}

bool KeyringDaemonProcess::start(int timeoutMs)
{
    stop();
    mError.clear();
    if (secretsNameOwned()) {
        mError = u"Another program owns %1 on this bus"_s.arg(sSecretsName);
        return false;
    }
    mProcess = std::make_unique<QProcess>();
    mProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    // --unlock reads the login keyring's password from standard input (and creates the
    // keyring with it when there is none yet).
    mProcess->start(u"gnome-keyring-daemon"_s, {u"--foreground"_s, u"--unlock"_s, u"--components=secrets"_s});
    if (!mProcess->waitForStarted(timeoutMs)) {
        mError = u"Cannot start gnome-keyring-daemon: %1"_s.arg(mProcess->errorString());
        mProcess.reset();
        return false;
    }
    // Written out now: the loop below runs no event loop that would write it later.
    mProcess->write("corvel-test-keyring");
    mProcess->waitForBytesWritten(timeoutMs);
    mProcess->closeWriteChannel();

    // Polling the bus is enough here: nothing else of the test runs before the daemon is up,
    // and the name may have been taken before any watcher could be set up.
    const QDeadlineTimer deadline(timeoutMs);
    while (!secretsNameOwned() || !defaultCollectionReady()) {
        if (mProcess->state() != QProcess::Running) {
            mError = u"gnome-keyring-daemon ended before it owned %1 (exit code %2)"_s.arg(sSecretsName)
                         .arg(mProcess->exitCode());
            stop();
            return false;
        }
        if (deadline.hasExpired()) {
            mError = u"gnome-keyring-daemon did not offer its default collection in time"_s;
            stop();
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

void KeyringDaemonProcess::stop()
{
    if (!mProcess) {
        return;
    }
    if (mProcess->state() != QProcess::NotRunning) {
        mProcess->terminate();
        if (!mProcess->waitForFinished(5000)) {
            mProcess->kill();
            mProcess->waitForFinished(5000);
        }
    }
    mProcess.reset();
}

QString KeyringDaemonProcess::errorString() const
{
    return mError;
}
} // namespace CorvelTest
