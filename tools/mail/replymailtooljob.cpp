/*
 * Carries the reply strategy next to the mail id, checks both before the start and sends both to
 * the mail client, whose boolean reply decides between success and error.
 */
#include "replymailtooljob.h"

#include <QDBusPendingCall>

using namespace Qt::StringLiterals;

ReplyMailToolJob::ReplyMailToolJob(QObject *parent)
    : QuilloDBusToolJobBase(parent)
{ }

ReplyMailToolJob::~ReplyMailToolJob() = default;

void ReplyMailToolJob::setStrategy(ReplyStrategy strategy)
{
    mStrategy = strategy;
}

bool ReplyMailToolJob::canStart()
{
    // All has the highest value, 3, so a value of 4 cast to the enum is refused. The type is
    // unsigned and needs no lower bound. A strategy added after All would have to become the new
    // bound.
    return QuilloDBusToolJobBase::canStart() && quint8(mStrategy) <= quint8(ReplyStrategy::All);
}

QString ReplyMailToolJob::invalidArgumentsText() const
{
    return tr("Mail id must be a positive integer and reply strategy must be smart, author, list or all");
}

QDBusMessage ReplyMailToolJob::createDBusMessage() const
{
    QDBusMessage message = quilloMethodCall(u"replyMailWithStrategy"_s);
    // The strategy is widened from its 8-bit type to the int32 sent on the bus: mail 42 with List
    // goes out as 42 and 2.
    message << qint64(mailId()) << qint32(mStrategy);
    return message;
}

QString ReplyMailToolJob::dbusErrorText(const QString &errorMessage) const
{
    return tr("Unable to reply to mail %1: %2").arg(QString::number(mailId()), errorMessage);
}

void ReplyMailToolJob::handleDBusReply(const QDBusPendingCall &call)
{
    if (replyBoolean(call)) {
        finish(tr("Reply composer opened in Quillo for mail %1").arg(mailId()), false);
    } else {
        finish(tr("Unable to reply to mail %1: Quillo main window is not available").arg(mailId()), true);
    }
}
