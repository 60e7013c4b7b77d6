/*
 * Runs the notification peer as a child process and steers it with blocking D-Bus calls. start()
 * launches the program and returns true only after reading its "ready" line, so the control
 * methods are of use only after that. They all go through call(), which addresses the peer by its
 * bus name, not by the child process. Failures of start() and call() leave their text in mError; a
 * later successful call does not clear it, so it is worth reading only right after a failure.
 */
#include "notificationpeerprocess.h"

#include "testprocess.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace CorvelTest
{
namespace
{
// These must match the name and path the peer registers in its main() and the interface name in
// PeerControlInterface's class info.
const QString sControlService = u"org.corvel.test.NotificationPeer"_s;
const QString sControlPath = u"/peer"_s;
const QString sControlInterface = u"org.corvel.test.NotificationPeer"_s;

QStringList toStringList(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        list.append(item.toString());
    }
    return list;
}
} // namespace

QString NotificationPeerProcess::Record::actionKey(const QString &label) const
{
    // Keys sit at even places, labels right after them. With {"yes", "Accept", "no", "Reject"} the
    // label "Reject" matches at i = 2 and gives "no". The bound i + 1 skips a last key without a
    // label; of equal labels the first wins.
    for (qsizetype i = 0; i + 1 < actions.size(); i += 2) {
        if (actions.at(i + 1) == label) {
            return actions.at(i);
        }
    }
    return {};
}

NotificationPeerProcess::NotificationPeerProcess() = default;

NotificationPeerProcess::~NotificationPeerProcess()
{
    stop();
}

QString NotificationPeerProcess::program()
{
    // A variable that is set but empty counts as not set.
    const QString fromEnvironment = qEnvironmentVariable("CORVEL_NOTIFICATION_PEER");
    return fromEnvironment.isEmpty() ? QStringLiteral(CORVEL_NOTIFICATION_PEER_PATH) : fromEnvironment;
}

QString NotificationPeerProcess::modeName(Mode mode)
{
    // The words must be ones that NotificationPeer::parseMode() accepts, both on the command line
    // and in SetMode.
    switch (mode) {
    case Mode::Accept:
        return u"accept"_s;
    case Mode::Reject:
        return u"reject"_s;
    case Mode::Close:
        return u"close"_s;
    case Mode::None:
        return u"none"_s;
    case Mode::Fail:
        return u"fail"_s;
    }
    return u"none"_s;
}

bool NotificationPeerProcess::start(Mode mode, int delayMs, const QString &logFile, int timeoutMs)
{
    // A peer left from an earlier start() still owns the bus names, and the new one would fail to
    // get them.
    stop();
    mError.clear();
    QStringList arguments{u"--mode"_s, modeName(mode), u"--delay-ms"_s, QString::number(delayMs)};
    if (!logFile.isEmpty()) {
        arguments << u"--log"_s << logFile;
    }
    mProcess = std::make_unique<QProcess>();
    // The peer's complaints belong in the test's output.
    mProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!TestProcess::start(*mProcess, program(), arguments, timeoutMs)) {
        mError = u"Cannot start %1: %2"_s.arg(program(), mProcess->errorString());
        mProcess.reset();
        return false;
    }
    // Nothing else of the test runs before the peer is up, so it may block here.
    const QByteArray line = TestProcess::readLine(*mProcess, timeoutMs);
    if (line != "ready") {
        // The exit code means something only once the process has ended. The text must be made
        // before stop(), which destroys the process object.
        mError = mProcess->state() == QProcess::NotRunning
            ? u"The notification peer ended before it was ready (exit code %1)"_s.arg(mProcess->exitCode())
            : u"The notification peer did not get ready in time (it said \"%1\")"_s.arg(QString::fromUtf8(line));
        stop();
        return false;
    }
    return true;
}

void NotificationPeerProcess::stop()
{
    if (!mProcess) {
        return;
    }
    TestProcess::stop(*mProcess);
    mProcess.reset();
}

bool NotificationPeerProcess::isRunning() const
{
    return mProcess && mProcess->state() == QProcess::Running;
}

QString NotificationPeerProcess::errorString() const
{
    return mError;
}

// Blocks without running the event loop, for at most TimeoutMs. An error reply, such as the one
// for a negative delay, and a timeout both arrive as a message that is not a ReplyMessage.
bool NotificationPeerProcess::call(const QString &method, const QVariantList &arguments, QDBusMessage *reply)
{
    QDBusMessage message = QDBusMessage::createMethodCall(sControlService, sControlPath, sControlInterface, method);
    message.setArguments(arguments);
    const QDBusMessage answer = QDBusConnection::sessionBus().call(message, QDBus::Block, TestProcess::TimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage) {
        mError = u"%1 failed: %2"_s.arg(method, answer.errorMessage());
        return false;
    }
    if (reply) {
        *reply = answer;
    }
    return true;
}

bool NotificationPeerProcess::setMode(Mode mode)
{
    return call(u"SetMode"_s, {modeName(mode)});
}

bool NotificationPeerProcess::setDelay(int milliseconds)
{
    return call(u"SetDelay"_s, {milliseconds});
}

QList<NotificationPeerProcess::Record> NotificationPeerProcess::notifications()
{
    QDBusMessage reply;
    // A failed call gives an empty list too, the same as a peer that has seen nothing. The check
    // for arguments also guards constFirst(), which needs a list that is not empty.
    if (!call(u"Notifications"_s, {}, &reply) || reply.arguments().isEmpty()) {
        return {};
    }
    const QJsonArray array = QJsonDocument::fromJson(reply.arguments().constFirst().toString().toUtf8()).array();
    QList<Record> records;
    for (const QJsonValue &value : array) {
        const QJsonObject object = value.toObject();
        Record record;
        // Ids are unsigned 32-bit: toInt() would turn one above 2147483647 into 0, so the wider
        // toInteger() is read and then narrowed.
        record.id = uint(object.value(u"id"_s).toInteger());
        record.appName = object.value(u"app_name"_s).toString();
        record.replacesId = uint(object.value(u"replaces_id"_s).toInteger());
        record.appIcon = object.value(u"app_icon"_s).toString();
        record.summary = object.value(u"summary"_s).toString();
        record.body = object.value(u"body"_s).toString();
        record.actions = toStringList(object.value(u"actions"_s));
        // The hints have been through JSON, so a D-Bus byte and an int can no longer be told apart
        // here.
        record.hints = object.value(u"hints"_s).toObject().toVariantMap();
        record.expireTimeout = object.value(u"expire_timeout"_s).toInt();
        record.failed = object.value(u"failed"_s).toBool();
        record.closed = object.value(u"closed"_s).toBool();
        record.closedReason = uint(object.value(u"closed_reason"_s).toInteger());
        record.invokedActions = toStringList(object.value(u"invoked"_s));
        records.append(record);
    }
    return records;
}

bool NotificationPeerProcess::invoke(uint id, const QString &actionKey)
{
    // The id goes into the QVariant as uint and so matches the slot's D-Bus signature; a plain int
    // would not.
    return call(u"Invoke"_s, {id, actionKey});
}

bool NotificationPeerProcess::close(uint id, uint reason)
{
    return call(u"Close"_s, {id, reason});
}

bool NotificationPeerProcess::clear()
{
    return call(u"Clear"_s, {});
}
} // namespace CorvelTest
