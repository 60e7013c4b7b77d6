#pragma once

#include <transport/transport.h>

#include <desktop/desktopjob.h>

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

template<typename T> class QFutureWatcher;

namespace Transports
{
class TransportPasswordJob;
struct SmtpTransfer;

// Sends one mail through an SMTP transport: the envelope sender, the recipients and the
// message bytes exactly as given (a Bcc header, if the caller leaves one in, is sent too).
//
// The connection is encrypted as the transport says: "SSL" from the start, "TLS" through
// STARTTLS, which is required: a server that does not offer it gets no mail in the clear.
// Server certificates are always verified, against the system's authorities, or against
// the PEM file named by $CORVEL_SMTP_CA_FILE when that is set (a private authority, the
// certificate of a test server). With authentication, the password is read from the Secret
// Service (TransportPasswordJob) and never logged.
//
// A platform job: it starts by itself from the event loop, emits `result` once and deletes
// itself later. The transfer runs on a worker thread; kill() stops it within about a
// second.
class SmtpSendJob : public Desktop::Job
{
    Q_OBJECT
public:
    enum Error {
        // No sender, no recipient, an address that cannot go into an SMTP command, or a
        // transport that is no SMTP transport or names no host.
        InvalidMailError = UserDefinedError + 1,
        // The Secret Service did not give the transport's password.
        PasswordError,
        // No connection, or a failed or refused encryption (an untrusted certificate,
        // STARTTLS not offered), before the server took anything.
        ConnectionError,
        // The server refused: the login, the sender, a recipient or the mail itself.
        // serverReply() holds what it answered.
        RefusedError,
    };

    explicit SmtpSendJob(const Transport &transport, QObject *parent = nullptr);
    ~SmtpSendJob() override;

    // The envelope; set before the job starts.
    void setSender(const QString &address);
    void setRecipients(const QStringList &addresses);
    // The message, LF or CRLF line ends; sent with CRLF.
    void setData(const QByteArray &message);

    // The server's last reply when it refused ("535 5.7.8 Authentication credentials
    // invalid"); empty when it did not answer with an error.
    QString serverReply() const;

    // The name of the environment variable that names the authorities' PEM file.
    static QByteArray caFileVariable();

protected:
    void doStart() override;
    void doKill() override;

private:
    void startTransfer(const QString &password);
    void finishTransfer();

    Transport mTransport;
    QString mSender;
    QStringList mRecipients;
    QByteArray mData;
    QString mServerReply;
    QPointer<TransportPasswordJob> mPasswordJob;
    std::shared_ptr<SmtpTransfer> mTransfer;
    QFutureWatcher<void> *mWatcher = nullptr;
};
} // namespace Transports
