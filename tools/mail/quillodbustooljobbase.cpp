/*
 * Checks that an id belongs to a stored mail, gets the mail client running and sends it one method
 * call, with each step started from the callback of the one before. Subclasses supply the message
 * and interpret the reply. At most one D-Bus wait is current, and mWatcher points to it so that a
 * cancellation can delete it. Both reply slots test callGone() before they touch the call, and
 * each path that gets past that test ends in finish(), a further wait or handleDBusReply().
 */
#include "quillodbustooljobbase.h"

#include "corvelmcpprotocol_debug.h"

#include <corvel/corvelitemfetchjob.h>
#include <mime/mimemessage.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>

using namespace Qt::StringLiterals;

namespace
{
const QString sQuilloService = u"org.veltra.quillo"_s;
const QString sQuilloPath = u"/Quillo"_s;
const QString sQuilloInterface = u"org.veltra.quillo.quillo"_s;

bool toBoolean(const QVariant &value)
{
    // QtDBus hands over values it has not unpacked as a QDBusArgument, which must be read by its
    // signature. A signature other than "b" leaves the result false.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        // Registered once, the first time a reply needs it.
        static const bool registered = [] {
            qRegisterMetaType<QDBusArgument>();
            return true;
        }();
        Q_UNUSED(registered)
        const QDBusArgument argument = value.value<QDBusArgument>();
        bool result = false;
        // Anything else than a boolean in there would make the demarshalling complain.
        if (argument.currentSignature() == "b"_L1) {
            argument >> result;
        }
        return result;
    }
    // A plain value follows QVariant's conversion: the integer 3 gives true, while 0 and the text
    // "false" give false. A type without a conversion to bool gives false.
    return value.canConvert<bool>() && value.toBool();
}
} // namespace

QuilloDBusToolJobBase::QuilloDBusToolJobBase(QObject *parent)
    : ToolJobBase(parent)
{ }

QuilloDBusToolJobBase::~QuilloDBusToolJobBase() = default;

void QuilloDBusToolJobBase::setMailId(Corvel::Item::Id id)
{
    mMailId = id;
}

Corvel::Item::Id QuilloDBusToolJobBase::mailId() const
{
    return mMailId;
}

QDBusMessage QuilloDBusToolJobBase::quilloMethodCall(const QString &method)
{
    return QDBusMessage::createMethodCall(sQuilloService, sQuilloPath, sQuilloInterface, method);
}

bool QuilloDBusToolJobBase::replyBoolean(const QDBusPendingCall &call)
{
    // A reply that carries no arguments reads as false, so a method that returns nothing is
    // reported by the subclasses as a failure.
    const QList<QVariant> arguments = call.reply().arguments();
    return !arguments.isEmpty() && toBoolean(arguments.constFirst());
}

bool QuilloDBusToolJobBase::canStart()
{
    // The initial mMailId of -1 fails here, so a job on which setMailId() was not called is
    // refused as well.
    return ToolJobBase::canStart() && mMailId > 0;
}

void QuilloDBusToolJobBase::doStart()
{
    // A late reply must not reach a job whose call was cancelled: the job is only deleted
    // later, so the wait goes now (this runs after the base's own cancellation handling).
    connect(mToolCall, &McpProtocolServerToolCall::cancelled, this, [this] { delete mWatcher; });

    auto *fetch = new Corvel::ItemFetchJob(Corvel::Item(mMailId), this);
    fetch->fetchScope().setAncestorRetrieval(Corvel::ItemFetchScope::AncestorRetrieval::Parent);
    runJob(fetch, tr("Mail fetch failed: %1"), [this](Corvel::ItemFetchJob *done) {
        const Corvel::Item::List items = done->items();
        if (items.isEmpty()) {
            finish(tr("Mail %1 not found").arg(mMailId), true);
            return;
        }
        const Corvel::Item &item = items.constFirst();
        // The store's ids cover other item types too, so the type decides here, before the mail
        // client is started.
        if (item.mimeType() != QString::fromLatin1(Mime::Message::mimeType())) {
            finish(tr("Item %1 is not a mail").arg(mMailId), true);
            return;
        }
        mailFound(item);
    });
}

void QuilloDBusToolJobBase::mailFound(const Corvel::Item &)
{
    startMailClient();
}

void QuilloDBusToolJobBase::startMailClient()
{
    QDBusMessage start = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                        u"org.freedesktop.DBus"_s, u"StartServiceByName"_s);
    // StartServiceByName takes a string and an unsigned 32-bit flags value. The u suffix matters,
    // as a plain 0 would be sent as a signed integer and change the signature.
    start << sQuilloService << 0u;
    connect(watch(start), &QDBusPendingCallWatcher::finished, this, &QuilloDBusToolJobBase::startReplied);
}

QDBusPendingCallWatcher *QuilloDBusToolJobBase::watch(const QDBusMessage &message)
{
    // The bus's default time-out bounds every wait, also for a client that never answers.
    mWatcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
    return mWatcher;
}

bool QuilloDBusToolJobBase::callGone()
{
    // The base check is named explicitly so that only it runs, not the argument checks of this
    // class or its subclasses. When it fails the job ends without a result, and deleteLater() is
    // used because the caller is still running in a slot of this job.
    if (ToolJobBase::canStart()) {
        return false;
    }
    deleteLater();
    return true;
}

void QuilloDBusToolJobBase::startReplied(QDBusPendingCallWatcher *watcher)
{
    // The deletion waits for the event loop, so the watcher can still be read in the rest of this
    // slot.
    watcher->deleteLater();
    if (callGone()) {
        return;
    }
    if (watcher->isError()) {
        // The bus's answer on success (started now, or running already) does not matter.
        const QString message = watcher->error().message();
        qCWarning(CORVELMCPPROTOCOL_LOG) << "Unable to start Quillo:" << message;
        finish(tr("Unable to start Quillo: %1").arg(message), true);
        return;
    }
    // The message is built only now, after the service has been started. watch() points mWatcher
    // at this second wait; the first watcher is already due for deletion.
    connect(watch(createDBusMessage()), &QDBusPendingCallWatcher::finished, this,
            &QuilloDBusToolJobBase::methodReplied);
}

void QuilloDBusToolJobBase::methodReplied(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    if (callGone()) {
        return;
    }
    if (watcher->isError()) {
        const QString message = watcher->error().message();
        qCWarning(CORVELMCPPROTOCOL_LOG) << metaObject()->className() << "D-Bus call failed:" << message;
        finish(dbusErrorText(message), true);
        return;
    }
    // The watcher is itself a QDBusPendingCall, so the subclass reads the finished reply straight
    // from it.
    handleDBusReply(*watcher);
}
