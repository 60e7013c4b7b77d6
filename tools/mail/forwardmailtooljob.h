#pragma once

#include "quillodbustooljobbase.h"

// Calls "forwardMail" of the mail client for mail_forward.
class ForwardMailToolJob : public QuilloDBusToolJobBase
{
    Q_OBJECT
public:
    explicit ForwardMailToolJob(QObject *parent);
    ~ForwardMailToolJob() override;

    // The mail goes along attached as it is, instead of quoted in the body (the default).
    void setAsAttachment(bool asAttachment);

protected:
    QString invalidArgumentsText() const override;
    QDBusMessage createDBusMessage() const override;
    QString dbusErrorText(const QString &errorMessage) const override;
    void handleDBusReply(const QDBusPendingCall &call) override;

private:
    bool mAsAttachment = false;
};
