#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class QDBusMessage;
class QProcess;

namespace CorvelTest
{
// Runs corvel-notification-peer on the current session bus for a test and steers it
// through its control interface. The process ends with this object.
//
//     CorvelTest::NotificationPeerProcess peer;
//     QVERIFY2(peer.start(CorvelTest::NotificationPeerProcess::Mode::Accept), qPrintable(peer.errorString()));
//     ... QTRY_COMPARE(peer.notifications().size(), 1);
class NotificationPeerProcess
{
public:
    enum class Mode {
        Accept, // invoke the "Accept" action (else the first), then close with reason 2
        Reject, // invoke the "Reject" action (else the second), then close with reason 2
        Close, // close with reason 2, no action
        None, // show and wait
        Fail, // Notify answers with a D-Bus error
    };

    // One notification as the peer saw it.
    struct Record
    {
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions; // key, label, key, label, ...
        QVariantMap hints;
        int expireTimeout = -1;
        bool failed = false; // Notify was answered with an error
        bool closed = false;
        uint closedReason = 0; // 1 expired, 2 dismissed, 3 closed by CloseNotification
        QStringList invokedActions;

        // The key of the action with this label; empty if none.
        QString actionKey(const QString &label) const;
    };

    NotificationPeerProcess();
    ~NotificationPeerProcess();
    Q_DISABLE_COPY_MOVE(NotificationPeerProcess)

    // Starts the peer and waits until it owns its names (or fails, see errorString()).
    bool start(Mode mode = Mode::None, int delayMs = 0, const QString &logFile = {}, int timeoutMs = 60000);
    // Ends the peer; also done by the destructor.
    void stop();
    bool isRunning() const;
    QString errorString() const;
    // The program: $CORVEL_NOTIFICATION_PEER, else the one built with this helper.
    static QString program();
    static QString modeName(Mode mode);

    // The control interface; each returns false (and sets errorString()) when the call fails.
    bool setMode(Mode mode);
    bool setDelay(int milliseconds);
    QList<Record> notifications();
    bool invoke(uint id, const QString &actionKey);
    bool close(uint id, uint reason = 2);
    bool clear();

private:
    bool call(const QString &method, const QVariantList &arguments, QDBusMessage *reply = nullptr);

    std::unique_ptr<QProcess> mProcess;
    QString mError;
};
} // namespace CorvelTest
