#include "transportpasswordjob.h"

#include <qt6keychain/keychain.h>

#include <QLoggingCategory>
#include <QPointer>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcTransportPassword, "corvel.transport.password", QtInfoMsg)

namespace Transports
{
namespace
{
QKeychain::Job *makeKeychainJob(TransportPasswordJob::Operation operation)
{
    const QString service = TransportPasswordJob::serviceName();
    switch (operation) {
    case TransportPasswordJob::Operation::Store:
        return new QKeychain::WritePasswordJob(service);
    case TransportPasswordJob::Operation::Read:
        return new QKeychain::ReadPasswordJob(service);
    case TransportPasswordJob::Operation::Remove:
        break;
    }
    return new QKeychain::DeletePasswordJob(service);
}

QKeychain::Job *startKeychainJob(TransportPasswordJob::Operation operation, Transport::Id id)
{
    QKeychain::Job *job = makeKeychainJob(operation);
    // A secret never goes into a file of its own when the Secret Service is missing.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(QString::number(id));
    return job;
}

// Takes back a password whose writer went away before the Secret Service answered.
void removeOrphan(Transport::Id id)
{
    QKeychain::Job *job = startKeychainJob(TransportPasswordJob::Operation::Remove, id);
    QObject::connect(job, &QKeychain::Job::finished, job, [id](QKeychain::Job *done) {
        if (done->error() != QKeychain::NoError && done->error() != QKeychain::EntryNotFound) {
            qCWarning(lcTransportPassword)
                << "cannot remove the password of cancelled transport" << id << ":" << done->errorString();
        }
    });
    job->start();
}
} // namespace

TransportPasswordJob::TransportPasswordJob(Operation operation, Transport::Id transportId, QObject *parent)
    : Desktop::Job(parent)
    , mOperation(operation)
    , mTransportId(transportId)
{
    startLater();
}

TransportPasswordJob::~TransportPasswordJob()
{
    // The password stays in memory no longer than the job.
    mPassword.fill(u'\0');
}

TransportPasswordJob::Operation TransportPasswordJob::operation() const
{
    return mOperation;
}

Transport::Id TransportPasswordJob::transportId() const
{
    return mTransportId;
}

void TransportPasswordJob::setPassword(const QString &password)
{
    mPassword = password;
}

QString TransportPasswordJob::password() const
{
    return mPassword;
}

QString TransportPasswordJob::serviceName()
{
    return u"org.veltra.corvel.mailtransport"_s;
}

void TransportPasswordJob::doStart()
{
    // The keychain job is not our child: it may outlive a killed job, and its answer must
    // still reach the orphan check below.
    QKeychain::Job *job = startKeychainJob(mOperation, mTransportId);
    if (mOperation == Operation::Store) {
        static_cast<QKeychain::WritePasswordJob *>(job)->setTextData(mPassword);
    }
    QPointer<TransportPasswordJob> self(this);
    const Operation operation = mOperation;
    const Transport::Id id = mTransportId;
    connect(job, &QKeychain::Job::finished, job, [self, operation, id](QKeychain::Job *done) {
        // Killed: the job is finished (or gone) without having emitted its result.
        if (!self || self->isFinished()) {
            if (operation == Operation::Store && done->error() == QKeychain::NoError) {
                removeOrphan(id);
            }
            return;
        }
        switch (done->error()) {
        case QKeychain::NoError:
            if (operation == Operation::Read) {
                self->mPassword = static_cast<QKeychain::ReadPasswordJob *>(done)->textData();
            }
            break;
        case QKeychain::EntryNotFound:
            self->setError(PasswordNotFoundError);
            self->setErrorText(u"The Secret Service holds no password for transport %1"_s.arg(id));
            break;
        default:
            self->setError(SecretServiceError);
            self->setErrorText(u"The Secret Service cannot be used: %1"_s.arg(done->errorString()));
            break;
        }
        self->emitResult();
    });
    job->start();
}

void TransportPasswordJob::doKill()
{
    mPassword.fill(u'\0');
}
} // namespace Transports
