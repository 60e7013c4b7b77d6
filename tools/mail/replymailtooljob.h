#pragma once

#include "quillodbustooljobbase.h"

// Calls "replyMailWithStrategy" of the mail client for mail_reply.
class ReplyMailToolJob : public QuilloDBusToolJobBase
{
    Q_OBJECT
public:
    // Who the reply goes to; the values are what the mail client takes.
    enum class ReplyStrategy : quint8 {
        Smart = 0, // the best recipient, guessed
        Author = 1,
        List = 2, // the mailing list only
        All = 3, // the author and all recipients
    };
    Q_ENUM(ReplyStrategy)

    explicit ReplyMailToolJob(QObject *parent);
    ~ReplyMailToolJob() override;

    // Default: Smart.
    void setStrategy(ReplyStrategy strategy);

protected:
    // Also refuses a strategy that is none of the values above.
    bool canStart() override;
    QString invalidArgumentsText() const override;
    QDBusMessage createDBusMessage() const override;
    QString dbusErrorText(const QString &errorMessage) const override;
    void handleDBusReply(const QDBusPendingCall &call) override;

private:
    ReplyStrategy mStrategy = ReplyStrategy::Smart;
};
