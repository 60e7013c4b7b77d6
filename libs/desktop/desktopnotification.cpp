#include "desktopnotification.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

#include <utility>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcDesktopNotification, "corvel.desktop.notification", QtInfoMsg)

namespace Desktop
{
namespace
{
const QString sService = u"org.freedesktop.Notifications"_s;
const QString sPath = u"/org/freedesktop/Notifications"_s;
const QString sInterface = u"org.freedesktop.Notifications"_s;

void closeOnService(uint id)
{
    QDBusMessage message = QDBusMessage::createMethodCall(sService, sPath, sInterface, u"CloseNotification"_s);
    message << id;
    // Nobody waits for the answer: the notification is already closed as far as we are
    // concerned, and a service that forgot it meanwhile is fine too.
    message.setAutoStartService(false);
    QDBusConnection::sessionBus().asyncCall(message);
}
} // namespace

Notification::Notification(const QString &eventId, Flags flags, QObject *parent)
    : QObject(parent)
    , mEventId(eventId)
    , mFlags(flags)
    , mComponentName(QCoreApplication::applicationName())
{ }

Notification::~Notification()
{
    if (mSent) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.disconnect(sService, sPath, sInterface, u"ActionInvoked"_s, this, SLOT(handleActionInvoked(uint, QString)));
        bus.disconnect(sService, sPath, sInterface, u"NotificationClosed"_s, this,
                       SLOT(handleNotificationClosed(uint, uint)));
    }
    // Deleted by its owner while still shown: its actions would lead nowhere, so take it
    // off the screen.
    if (mId != 0 && !mClosed) {
        closeOnService(mId);
    }
}

QString Notification::eventId() const
{
    return mEventId;
}

void Notification::setComponentName(const QString &name)
{
    mComponentName = name;
}

void Notification::setTitle(const QString &title)
{
    mTitle = title;
}

QString Notification::title() const
{
    return mTitle;
}

void Notification::setText(const QString &text)
{
    mText = text;
}

QString Notification::text() const
{
    return mText;
}

void Notification::setIconName(const QString &icon)
{
    mIconName = icon;
}

void Notification::setActions(const QStringList &actions)
{
    mActions = actions;
}

QStringList Notification::actions() const
{
    return mActions;
}

uint Notification::id() const
{
    return mId;
}

void Notification::sendEvent()
{
    if (mSent || mClosed) {
        return;
    }
    mSent = true;

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCWarning(lcDesktopNotification) << "No session bus, cannot show notification" << mEventId;
        // Closed from the event loop, so that the caller sees the same order of events
        // as with a service that refused.
        QMetaObject::invokeMethod(this, &Notification::finishClose, Qt::QueuedConnection);
        return;
    }

    // Subscribe before calling Notify: the bus delivers in order, so no answer can be
    // missed, though one may arrive before the reply that tells us our id.
    bus.connect(sService, sPath, sInterface, u"ActionInvoked"_s, this, SLOT(handleActionInvoked(uint, QString)));
    bus.connect(sService, sPath, sInterface, u"NotificationClosed"_s, this, SLOT(handleNotificationClosed(uint, uint)));

    QStringList actions;
    actions.reserve(mActions.size() * 2);
    for (qsizetype i = 0; i < mActions.size(); ++i) {
        actions << QString::number(i + 1) << mActions.at(i);
    }
    const QVariantMap hints{
        {u"desktop-entry"_s, mComponentName},
        {u"x-corvel-event"_s, mEventId},
        {u"resident"_s, false},
    };
    const int expireTimeout = mFlags.testFlag(Flag::Persistent) ? 0 : -1;

    QDBusMessage message = QDBusMessage::createMethodCall(sService, sPath, sInterface, u"Notify"_s);
    message << mComponentName << uint(0) << mIconName << mTitle << mText << actions << hints << expireTimeout;

    // The watcher does not belong to the notification: if the notification is gone when
    // the reply arrives, the watcher still knows the id and can take it off the screen.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), QCoreApplication::instance());
    QPointer<Notification> self(this);
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [self, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            qCWarning(lcDesktopNotification) << "Notify failed:" << reply.error().name() << reply.error().message();
            if (self) {
                self->handleNotifyReply(0, true);
            }
            return;
        }
        if (self) {
            self->handleNotifyReply(reply.value(), false);
        } else {
            closeOnService(reply.value());
        }
    });
}

void Notification::close()
{
    if (mClosed) {
        return;
    }
    mCloseRequested = true;
    if (mId != 0) {
        closeOnService(mId);
    }
    // Without an id yet the reply handler closes it on the service once the id arrives.
    finishClose();
}

void Notification::handleNotifyReply(uint id, bool failed)
{
    if (failed) {
        // The caller may be waiting for an answer that can never come: treat it as closed.
        finishClose();
        return;
    }
    mId = id;
    if (mCloseRequested) {
        closeOnService(id);
        return;
    }
    const QList<EarlySignal> early = std::exchange(mEarlySignals, {});
    QPointer<Notification> self(this);
    for (const EarlySignal &signal : early) {
        if (!self || mClosed) {
            break;
        }
        if (signal.actionKey.isEmpty()) {
            handleNotificationClosed(signal.id, signal.reason);
        } else {
            handleActionInvoked(signal.id, signal.actionKey);
        }
    }
}

void Notification::handleActionInvoked(uint id, const QString &actionKey)
{
    if (mClosed) {
        return;
    }
    if (mId == 0) {
        mEarlySignals.append({id, actionKey, 0});
        return;
    }
    if (id != mId) {
        return;
    }
    bool ok = false;
    const uint number = actionKey.toUInt(&ok);
    if (!ok || number < 1 || number > uint(mActions.size())) {
        // "default" (a click on the notification itself) or a key we never sent.
        qCDebug(lcDesktopNotification) << "Ignoring action" << actionKey << "of notification" << id;
        return;
    }
    Q_EMIT activated(number);
}

void Notification::handleNotificationClosed(uint id, uint reason)
{
    if (mClosed) {
        return;
    }
    if (mId == 0) {
        mEarlySignals.append({id, QString(), reason});
        return;
    }
    if (id != mId) {
        return;
    }
    qCDebug(lcDesktopNotification) << "Notification" << id << "closed, reason" << reason;
    finishClose();
}

void Notification::finishClose()
{
    if (mClosed) {
        return;
    }
    mClosed = true;
    Q_EMIT closed();
    deleteLater();
}
} // namespace Desktop
