/*
 * Takes the Secret Service name on the session bus and answers each message it is handed with an
 * access-denied error, counting them. One virtual object at the root covers all paths below it.
 */
#include "refusingsecretservice.h"

#include <QDBusConnection>
#include <QDBusMessage>

using namespace Qt::StringLiterals;

namespace CorvelTest
{
namespace
{
const QString sSecretsName = u"org.freedesktop.secrets"_s;
}

RefusingSecretService::RefusingSecretService() = default;

RefusingSecretService::~RefusingSecretService()
{
    if (mRegistered) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(u"/"_s, QDBusConnection::UnregisterTree);
        bus.unregisterService(sSecretsName);
    }
}

bool RefusingSecretService::registerOnBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(u"/"_s, this, QDBusConnection::SubPath)) {
        return false;
    }
    // The name comes after the object, so nobody finds the name without something to answer. If it
    // is taken, the object is removed again and mRegistered stays false, leaving the destructor
    // nothing to undo.
    if (!bus.registerService(sSecretsName)) {
        bus.unregisterObject(u"/"_s, QDBusConnection::UnregisterTree);
        return false;
    }
    mRegistered = true;
    return true;
}

QString RefusingSecretService::introspect(const QString &) const
{
    return QString();
}

bool RefusingSecretService::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    ++mCalls;
    connection.send(message.createErrorReply(u"org.freedesktop.DBus.Error.AccessDenied"_s,
                                             u"The user refuses access to the secrets"_s));
    // True tells QtDBus that the message has been answered.
    return true;
}
} // namespace CorvelTest
