#pragma once

#include <tooljobbase.h>

#include <QString>
#include <QStringList>

namespace Corvel
{
class Collection;
}

// Finds the default Drafts folder, builds the draft (UTF-8, quoted-printable; From and the
// identity header from the chosen identity) and stores it there as read.
class CreateMailToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    explicit CreateMailToolJob(QObject *parent);
    ~CreateMailToolJob() override;

    // Already trimmed.
    void setSubject(const QString &subject);
    void setTo(const QStringList &addresses);
    void setCc(const QStringList &addresses);
    void setBcc(const QStringList &addresses);
    void setBody(const QString &body);
    // The identity's uoid; 0 (the default) takes the default identity, and so does a uoid
    // that no identity has.
    void setIdentity(qint64 uoid);

protected:
    bool canStart() override;
    QString invalidArgumentsText() const override;
    void doStart() override;

private:
    void store(const Corvel::Collection &drafts);

    QString mSubject;
    QStringList mTo;
    QStringList mCc;
    QStringList mBcc;
    QString mBody;
    // Wider than a uoid, so that a number no uoid can be still counts as an unknown one.
    qint64 mIdentity = 0;
};
