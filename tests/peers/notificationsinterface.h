/*
 * Declares the object that is exported on the bus: its public slots become D-Bus methods and its
 * signals D-Bus signals, under the names written here.
 */
#pragma once

#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class NotificationPeer;

// org.freedesktop.Notifications as a notification service offers it, backed by the peer.
class NotificationsInterface : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationsInterface(NotificationPeer *peer, QObject *parent = nullptr);

public Q_SLOTS:
    // The order and types of the parameters make up the D-Bus signature, so changing them breaks
    // the callers.
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

Q_SIGNALS:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString &actionKey);

private:
    // Not owned; must outlive this object.
    NotificationPeer *mPeer;
};
