/*
 * Declares the mail_open variant of the shared D-Bus job, which supplies the message, the error
 * texts and the reply handling and adds no state.
 */
#pragma once

#include "quillodbustooljobbase.h"

// Calls "showMail" of the mail client for mail_open.
class OpenMailToolJob : public QuilloDBusToolJobBase
{
    Q_OBJECT
public:
    explicit OpenMailToolJob(QObject *parent);
    ~OpenMailToolJob() override;

protected:
    QString invalidArgumentsText() const override;
    QDBusMessage createDBusMessage() const override;
    QString dbusErrorText(const QString &errorMessage) const override;
    void handleDBusReply(const QDBusPendingCall &call) override;
};
