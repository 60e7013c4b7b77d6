#pragma once

#include <QDBusContext>
#include <QObject>

class NotificationPeer;

// org.corvel.test.NotificationPeer: lets a test steer the peer and read what it saw.
class PeerControlInterface : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.corvel.test.NotificationPeer")
public:
    explicit PeerControlInterface(NotificationPeer *peer, QObject *parent = nullptr);

public Q_SLOTS:
    // accept, reject, close, none or fail; for notifications that come from now on.
    void SetMode(const QString &mode);
    void SetDelay(int milliseconds);
    // A JSON array of every notification seen since start or Clear().
    QString Notifications();
    void Invoke(uint id, const QString &actionKey);
    void Close(uint id, uint reason);
    void Clear();

private:
    NotificationPeer *mPeer;
};
