#pragma once

#include "transport.h"

#include <desktop/desktopjob.h>

#include <QString>

namespace Transports
{
// Stores, reads or removes the password of a transport in the Secret Service (through
// QtKeychain). There is no other place for it: when no Secret Service answers, or it is
// locked or refuses, the job fails and nothing is kept anywhere else.
//
// A platform job: it starts by itself from the event loop, emits `result` once, and
// deletes itself later. Killing a Store job does not take back what the Secret Service
// may already be writing: the entry is removed again once the write is done, so a
// cancelled creation leaves no orphaned secret behind.
class TransportPasswordJob : public Desktop::Job
{
    Q_OBJECT
public:
    enum class Operation {
        Store,
        Read,
        Remove,
    };
    Q_ENUM(Operation)

    enum Error {
        // The Secret Service holds no password for the transport (Read, Remove).
        PasswordNotFoundError = UserDefinedError + 1,
        // No Secret Service, a locked one, a refusal, or any other failure.
        SecretServiceError,
    };

    TransportPasswordJob(Operation operation, Transport::Id transportId, QObject *parent = nullptr);
    ~TransportPasswordJob() override;

    Operation operation() const;
    Transport::Id transportId() const;

    // What Store stores; set before the job starts.
    void setPassword(const QString &password);
    // What Read found, once it succeeded.
    QString password() const;

    // The Secret Service's name for the passwords of transports (its "service" attribute).
    static QString serviceName();

protected:
    void doStart() override;
    void doKill() override;

private:
    Operation mOperation;
    Transport::Id mTransportId;
    QString mPassword;
};
} // namespace Transports
