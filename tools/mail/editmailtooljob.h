#pragma once

#include "quillodbustooljobbase.h"

#include <corvel/corvelcollection.h>

// Calls "editMail" of the mail client for mail_edit, once the mail turned out to be a
// draft: stored in the Drafts folder of an identity or in the store's default Drafts folder.
class EditMailToolJob : public QuilloDBusToolJobBase
{
    Q_OBJECT
public:
    explicit EditMailToolJob(QObject *parent);
    ~EditMailToolJob() override;

protected:
    QString invalidArgumentsText() const override;
    void mailFound(const Corvel::Item &item) override;
    QDBusMessage createDBusMessage() const override;
    QString dbusErrorText(const QString &errorMessage) const override;
    void handleDBusReply(const QDBusPendingCall &call) override;

private:
    // The mail's folder, once fetched.
    Corvel::Collection mFolder;
};
