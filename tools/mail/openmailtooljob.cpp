/*
 * Fills in what the shared D-Bus job leaves open for mail_open: it sends the mail id to showMail
 * and takes a true reply as displayed, a false or empty one as an error.
 */
#include "openmailtooljob.h"

#include <QDBusPendingCall>

using namespace Qt::StringLiterals;

OpenMailToolJob::OpenMailToolJob(QObject *parent)
    : QuilloDBusToolJobBase(parent)
{ }

OpenMailToolJob::~OpenMailToolJob() = default;

QString OpenMailToolJob::invalidArgumentsText() const
{
    return tr("Mail id must be a positive integer");
}

QDBusMessage OpenMailToolJob::createDBusMessage() const
{
    QDBusMessage message = quilloMethodCall(u"showMail"_s);
    // The cast fixes the D-Bus type as a 64-bit integer, so mail 42 travels as one int64.
    message << qint64(mailId());
    return message;
}

QString OpenMailToolJob::dbusErrorText(const QString &errorMessage) const
{
    return tr("Unable to open mail %1: %2").arg(QString::number(mailId()), errorMessage);
}

void OpenMailToolJob::handleDBusReply(const QDBusPendingCall &call)
{
    if (replyBoolean(call)) {
        finish(tr("Mail %1 displayed in a read-only Quillo viewer, it can't be modified there").arg(mailId()), false);
    } else {
        finish(tr("Mail %1 not found or Quillo main window is not available").arg(mailId()), true);
    }
}
