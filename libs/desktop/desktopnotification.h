#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace Desktop
{
// A notification shown through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus).
//
// Create it on the heap, set its texts and actions, then sendEvent(). It deletes itself
// (deleteLater) once closed: by the user, by the service, by close(), or when the bus
// refuses to show it. Action numbers start at 1, in the order of setActions(). Deleting it
// while it is shown takes it off the screen too (without `closed`).
class Notification : public QObject
{
    Q_OBJECT
public:
    enum class Flag {
        Default = 0x0,
        Persistent = 0x1, // stays until answered or closed (no expiry)
    };
    Q_DECLARE_FLAGS(Flags, Flag)
    Q_FLAG(Flags)

    explicit Notification(const QString &eventId, Flags flags = Flag::Default, QObject *parent = nullptr);
    ~Notification() override;

    QString eventId() const;
    // The application name shown by the service; defaults to the application's name.
    void setComponentName(const QString &name);
    void setTitle(const QString &title);
    QString title() const;
    void setText(const QString &text);
    QString text() const;
    void setIconName(const QString &icon);
    void setActions(const QStringList &actions);
    QStringList actions() const;

    // The id the service gave the notification; 0 before it answered.
    uint id() const;

    // Asks the service to show the notification. Only the first call counts. Without a
    // bus or service the notification closes (emits `closed`) from the event loop.
    void sendEvent();

    // Closes the notification: asks the service to remove it (also when its id arrives
    // only later) and emits `closed`. Does nothing once closed.
    void close();

Q_SIGNALS:
    // An action was invoked, numbered from 1 in the order of setActions().
    void activated(unsigned int actionNumber);
    // The notification is gone. Emitted once.
    void closed();

private Q_SLOTS:
    // Slots because QtDBus connects bus signals by signature.
    void handleActionInvoked(uint id, const QString &actionKey);
    void handleNotificationClosed(uint id, uint reason);

private:
    void handleNotifyReply(uint id, bool failed);
    void finishClose();

    // A bus signal that came before the reply with our id, kept until the id is known.
    struct EarlySignal
    {
        uint id = 0;
        QString actionKey; // empty for NotificationClosed
        uint reason = 0;
    };

    QString mEventId;
    Flags mFlags;
    QString mComponentName;
    QString mTitle;
    QString mText;
    QString mIconName;
    QStringList mActions;
    uint mId = 0;
    bool mSent = false;
    bool mClosed = false;
    bool mCloseRequested = false;
    QList<EarlySignal> mEarlySignals;
};
} // namespace Desktop

Q_DECLARE_OPERATORS_FOR_FLAGS(Desktop::Notification::Flags)
