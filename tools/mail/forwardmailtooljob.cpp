/*
 * Supplies the forward-specific parts of the D-Bus job: the message, the error texts and the
 * reading of the reply; unlike EditMailToolJob, it adds no check of the mail's folder.
 */
#include "forwardmailtooljob.h"

#include <QDBusPendingCall>

using namespace Qt::StringLiterals;

ForwardMailToolJob::ForwardMailToolJob(QObject *parent)
    : QuilloDBusToolJobBase(parent)
{ }

ForwardMailToolJob::~ForwardMailToolJob() = default;

void ForwardMailToolJob::setAsAttachment(bool asAttachment)
{
    mAsAttachment = asAttachment;
}

QString ForwardMailToolJob::invalidArgumentsText() const
{
    return tr("Mail id must be a positive integer");
}

QDBusMessage ForwardMailToolJob::createDBusMessage() const
{
    QDBusMessage message = quilloMethodCall(u"forwardMail"_s);
    // Order and types are part of the call: first the id as a signed 64-bit integer, then the
    // boolean. Both must agree with what Quillo's method takes.
    message << qint64(mailId()) << mAsAttachment;
    return message;
}

QString ForwardMailToolJob::dbusErrorText(const QString &errorMessage) const
{
    return tr("Unable to forward mail %1: %2").arg(QString::number(mailId()), errorMessage);
}

void ForwardMailToolJob::handleDBusReply(const QDBusPendingCall &call)
{
    // Only a true reply counts as success; otherwise the call ends as an error.
    if (replyBoolean(call)) {
        finish(tr("Forward composer opened in Quillo for mail %1").arg(mailId()), false);
    } else {
        finish(tr("Unable to forward mail %1: Quillo main window is not available").arg(mailId()), true);
    }
}
