#pragma once

#include <tooljobbase.h>

#include <corvel/corvelitem.h>

#include <QDBusMessage>
#include <QPointer>

class QDBusPendingCall;
class QDBusPendingCallWatcher;

// The jobs that ask the desktop mail client Quillo to open a window for one stored mail.
//
// doStart() first reads the item from the store, so that an id of a contact or an event
// is refused before any window could open, then hands it to mailFound(). By default that
// starts the mail client: "StartServiceByName" on the bus (before every call, also when
// the client runs already), then the subclass's one method call, whose reply
// handleDBusReply() turns into the call's result. Each D-Bus wait is a pending-call
// watcher owned by the job, so a cancelled call drops every late reply with the job.
class QuilloDBusToolJobBase : public ToolJobBase
{
    Q_OBJECT
public:
    explicit QuilloDBusToolJobBase(QObject *parent);
    ~QuilloDBusToolJobBase() override;

    void setMailId(Corvel::Item::Id id);
    Corvel::Item::Id mailId() const;

    // A call of the mail client's method on its object, without arguments yet.
    static QDBusMessage quilloMethodCall(const QString &method);
    // The first argument of a successful reply as a boolean; false when it yields none.
    static bool replyBoolean(const QDBusPendingCall &call);

protected:
    // The base check and a mail id greater than 0.
    bool canStart() override;
    void doStart() final;

    // The stored mail (metadata and parent collection). Default: startMailClient().
    virtual void mailFound(const Corvel::Item &item);
    // Makes sure the mail client runs, then sends createDBusMessage().
    void startMailClient();

    virtual QDBusMessage createDBusMessage() const = 0;
    // The call's error text when the method call failed with that D-Bus error message.
    virtual QString dbusErrorText(const QString &errorMessage) const = 0;
    // Turns the successful reply into the call's result and finishes the call.
    virtual void handleDBusReply(const QDBusPendingCall &call) = 0;

private:
    QDBusPendingCallWatcher *watch(const QDBusMessage &message);
    void startReplied(QDBusPendingCallWatcher *watcher);
    void methodReplied(QDBusPendingCallWatcher *watcher);
    bool callGone();

    Corvel::Item::Id mMailId = -1;
    QPointer<QDBusPendingCallWatcher> mWatcher;
};
