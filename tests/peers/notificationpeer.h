#pragma once

#include <QFile>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class QDBusMessage;
class QJsonObject;

// The state and behaviour of the scriptable notification service used by the tests:
// every notification it is asked to show, and how it answers them.
class NotificationPeer : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        Accept, // invoke the action labelled "Accept" (else the first), then close (reason 2)
        Reject, // invoke the action labelled "Reject" (else the second), then close (reason 2)
        Close, // close (reason 2) without an action
        None, // show and wait for the control interface
        Fail, // answer Notify with a D-Bus error
    };
    Q_ENUM(Mode)

    struct Record
    {
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = -1;
        bool failed = false;
        bool closed = false;
        uint closedReason = 0;
        QStringList invokedActions;

        QJsonObject toJson() const;
    };

    explicit NotificationPeer(QObject *parent = nullptr);

    static std::optional<Mode> parseMode(const QString &name);

    void setMode(Mode mode);
    void setDelay(int milliseconds);
    bool openLog(const QString &path);

    // Records the notification and answers the pending Notify call `call` (sent with a
    // delayed reply) after the delay, as the mode says.
    void notify(Record record, const QDBusMessage &call);
    // CloseNotification from a client; false if no such open notification.
    bool closeByClient(uint id);

    // Control: emit the service's signals as told, also for unknown ids.
    void invoke(uint id, const QString &actionKey);
    void close(uint id, uint reason);
    void clear();
    QString recordsJson() const;

Q_SIGNALS:
    void actionInvoked(uint id, const QString &actionKey);
    void notificationClosed(uint id, uint reason);

private:
    Record *find(uint id);
    void log(const QJsonObject &entry);

    QList<Record> mRecords;
    Mode mMode = Mode::None;
    int mDelay = 0;
    uint mLastId = 0;
    QFile mLog;
};
