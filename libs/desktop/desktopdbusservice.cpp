/*
 * Claims a session bus name while the object is constructed and gives it back on destruction. The
 * constructor builds the name from the application's domain and name, asks the bus for it, and
 * records either success or an error text that the accessors expose. QCoreApplication must
 * therefore already carry its final names. In unique mode a failure can end the whole process from
 * inside the constructor.
 */
#include "desktopdbusservice.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QLoggingCategory>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcDesktopDBusService, "corvel.desktop.dbusservice", QtInfoMsg)

namespace Desktop
{
DBusService::DBusService(StartupOptions options, QObject *parent)
    : QObject(parent)
{
    const QString componentName = QCoreApplication::applicationName();
    mServiceName = uniqueServiceName(QCoreApplication::organizationDomain(), componentName);
    // Only the Unique flag is tested, so Multiple and an empty set of options behave alike.
    const bool unique = options.testFlag(StartupOption::Unique);
    if (!unique) {
        // Several instances may run: each one gets a name of its own.
        mServiceName += u'-' + QString::number(QCoreApplication::applicationPid());
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        mErrorMessage = u"Cannot connect to the session bus: %1"_s.arg(bus.lastError().message());
    } else {
        // DontQueueService: a second instance must learn now that the name is taken
        // instead of waiting in line for the first one to end.
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
            mServiceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        // An invalid reply means the call itself failed, whereas a valid one can still refuse the
        // name. Both cases leave mRegistered false and differ only in their message.
        if (!reply.isValid()) {
            mErrorMessage = u"Cannot register %1 on the session bus: %2"_s.arg(mServiceName, reply.error().message());
        } else if (reply.value() != QDBusConnectionInterface::ServiceRegistered) {
            mErrorMessage =
                u"%1 is already running (the name %2 is taken on the session bus)."_s.arg(componentName, mServiceName);
        } else {
            mRegistered = true;
        }
    }

    if (mRegistered) {
        return;
    }
    // Failures are logged in either mode, but without Unique the object simply lives on
    // unregistered.
    qCWarning(lcDesktopDBusService).noquote() << mErrorMessage;
    if (unique && !options.testFlag(StartupOption::NoExitOnFailure)) {
        QTextStream err(stderr);
        err << mErrorMessage << Qt::endl;
        // std::exit does not unwind the stack, so destructors of the caller's local objects do not
        // run.
        std::exit(EXIT_FAILURE);
    }
}

DBusService::~DBusService()
{
    // Only a name this object obtained is released; after a failed registration there is nothing
    // to give back.
    if (mRegistered) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected() && bus.interface()) {
            bus.interface()->unregisterService(mServiceName);
        }
    }
}

bool DBusService::isRegistered() const
{
    return mRegistered;
}

QString DBusService::serviceName() const
{
    return mServiceName;
}

QString DBusService::errorMessage() const
{
    return mErrorMessage;
}

QString DBusService::uniqueServiceName(const QString &organizationDomain, const QString &componentName)
{
    // Empty parts are skipped because a bus name may not contain empty elements: "example.org."
    // still gives "org.example", and an empty domain with component "app" ends as "local.app".
    QStringList parts = organizationDomain.split(u'.', Qt::SkipEmptyParts);
    std::reverse(parts.begin(), parts.end());
    if (parts.isEmpty()) {
        // A bus name needs at least two elements; a program without a domain stays local.
        parts.append(u"local"_s);
    }
    parts.append(componentName);
    return parts.join(u'.');
}
} // namespace Desktop
