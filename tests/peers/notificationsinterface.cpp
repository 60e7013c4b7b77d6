/*
 * Translates between D-Bus and the NotificationPeer, which keeps all the state. Notify packs its
 * arguments into a record and passes it on with the call message, so that the peer can reply
 * later. CloseNotification is answered at once, and the peer's signals are passed on as this
 * object's own, which the exported object sends out on the bus.
 */
#include "notificationsinterface.h"

#include "notificationpeer.h"

#include <QDBusConnection>

using namespace Qt::StringLiterals;

NotificationsInterface::NotificationsInterface(NotificationPeer *peer, QObject *parent)
    : QObject(parent)
    , mPeer(peer)
{
    connect(peer, &NotificationPeer::actionInvoked, this, &NotificationsInterface::ActionInvoked);
    connect(peer, &NotificationPeer::notificationClosed, this, &NotificationsInterface::NotificationClosed);
}

uint NotificationsInterface::Notify(const QString &appName, uint replacesId, const QString &appIcon,
                                    const QString &summary, const QString &body, const QStringList &actions,
                                    const QVariantMap &hints, int expireTimeout)
{
    NotificationPeer::Record record;
    record.appName = appName;
    record.replacesId = replacesId;
    record.appIcon = appIcon;
    record.summary = summary;
    record.body = body;
    record.actions = actions;
    record.hints = hints;
    record.expireTimeout = expireTimeout;
    // The peer answers later (or with an error), as told.
    setDelayedReply(true);
    // The message goes along because message() is valid only during this call. With the delayed
    // reply set, QtDBus drops the 0 returned below.
    mPeer->notify(record, message());
    return 0;
}

void NotificationsInterface::CloseNotification(uint id)
{
    if (!mPeer->closeByClient(id)) {
        // What the notification protocol asks for a notification that is gone.
        sendErrorReply(QDBusError::InvalidArgs, u"No open notification %1"_s.arg(id));
    }
}

QStringList NotificationsInterface::GetCapabilities()
{
    return {u"actions"_s, u"body"_s, u"body-markup"_s, u"persistence"_s};
}

// QtDBus sends the return value first, then the reference parameters in their order, so the reply
// holds four strings.
QString NotificationsInterface::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = u"Corvel tests"_s;
    version = u"1.0"_s;
    specVersion = u"1.2"_s;
    return u"corvel-notification-peer"_s;
}
