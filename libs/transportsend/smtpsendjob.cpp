#include "smtpsendjob.h"

#include <transport/transportpasswordjob.h>

#include <curl/curl.h>

#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPromise>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSmtp, "corvel.transport.smtp", QtInfoMsg)

namespace Transports
{
// What the worker thread needs and what it finds out. Shared: a killed job goes away while
// the worker may still be inside curl, which then aborts at its next progress call.
struct SmtpTransfer
{
    QByteArray url;
    QByteArray userName;
    QByteArray password;
    QByteArray loginOptions;
    QByteArray caFile;
    QByteArray mailFrom;
    QList<QByteArray> recipients;
    QByteArray data;
    qsizetype sent = 0;
    long useSsl = CURLUSESSL_NONE;
    std::atomic_bool cancelled = false;

    CURLcode code = CURLE_OK;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The server's reply being read, line by line, and the last complete one.
    QByteArray pendingLine;
    QList<QByteArray> replyLines;
    QByteArray lastReply;

    ~SmtpTransfer() { password.fill('\0'); }

    void run();
    void readServerText(const char *text, size_t size);
};

namespace
{
// A few threads are plenty: one per mail being sent, and a person sends one at a time.
QThreadPool *transferPool()
{
    // Never deleted: a program that quits while a mail is on its way does not wait for it.
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(4);
        return threads;
    }();
    return pool;
}

// curl_global_init is not safe while other threads use curl; it runs once, on the event
// loop's thread, before the first worker starts.
void initializeCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QByteArray loginOption(Transport::AuthenticationType type)
{
    switch (type) {
    case Transport::AuthenticationType::Login:
        return "AUTH=LOGIN";
    case Transport::AuthenticationType::Plain:
        return "AUTH=PLAIN";
    case Transport::AuthenticationType::CramMD5:
        return "AUTH=CRAM-MD5";
    case Transport::AuthenticationType::DigestMD5:
        return "AUTH=DIGEST-MD5";
    case Transport::AuthenticationType::GSSAPI:
        return "AUTH=GSSAPI";
    case Transport::AuthenticationType::NTLM:
        return "AUTH=NTLM";
    }
    return "AUTH=PLAIN";
}

int defaultPort(Transport::EncryptionMode mode)
{
    switch (mode) {
    case Transport::EncryptionMode::SSL:
        return 465;
    case Transport::EncryptionMode::TLS:
        return 587;
    case Transport::EncryptionMode::None:
        break;
    }
    return 25;
}

// An address goes into "MAIL FROM:<...>" and "RCPT TO:<...>": nothing in it may end the
// command, close the brackets or add a parameter.
bool isEnvelopeAddress(const QString &address)
{
    if (address.isEmpty() || !address.contains(u'@')) {
        return false;
    }
    for (const QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == u'<' || c == u'>') {
            return false;
        }
    }
    return true;
}

// SMTP wants CRLF line ends; a bare LF becomes CRLF, and the mail ends with a line break.
// Lines that start with a dot are escaped by curl.
QByteArray toCrlf(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() + data.count('\n') + 2);
    char previous = 0;
    for (const char c : data) {
        if (c == '\n' && previous != '\r') {
            out.append('\r');
        }
        out.append(c);
        previous = c;
    }
    if (!out.endsWith("\r\n")) {
        out.append("\r\n");
    }
    return out;
}

size_t readData(char *buffer, size_t size, size_t count, void *userData)
{
    auto *transfer = static_cast<SmtpTransfer *>(userData);
    const qsizetype wanted = qsizetype(size * count);
    const qsizetype n = std::min(wanted, transfer->data.size() - transfer->sent);
    memcpy(buffer, transfer->data.constData() + transfer->sent, size_t(n));
    transfer->sent += n;
    return size_t(n);
}

int progress(void *userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<SmtpTransfer *>(userData)->cancelled ? 1 : 0;
}

// Only what the server says is kept. What curl sends (the AUTH lines with the password
// among them) is not looked at, and nothing of it is logged.
int debugText(CURL *, curl_infotype type, char *text, size_t size, void *userData)
{
    if (type == CURLINFO_HEADER_IN) {
        static_cast<SmtpTransfer *>(userData)->readServerText(text, size);
    }
    return 0;
}
} // namespace

void SmtpTransfer::readServerText(const char *text, size_t size)
{
    pendingLine.append(text, qsizetype(size));
    qsizetype end;
    while ((end = pendingLine.indexOf('\n')) >= 0) {
        const QByteArray line = pendingLine.left(end).trimmed();
        pendingLine.remove(0, end + 1);
        if (line.isEmpty()) {
            continue;
        }
        // "250-first line", ..., "250 last line": a space (or nothing) after the code ends
        // the reply.
        replyLines.append(line);
        if (line.size() > 3 && line.at(3) == '-') {
            continue;
        }
        // The code once, then the text of every line.
        QByteArray reply = replyLines.constFirst().left(3);
        for (const QByteArray &part : std::as_const(replyLines)) {
            if (part.size() > 4) {
                reply += ' ' + part.mid(4);
            }
        }
        replyLines.clear();
        // The answer to QUIT, which curl sends also after a refusal, says nothing about it.
        if (!reply.startsWith("221")) {
            lastReply = reply;
        }
    }
}

void SmtpTransfer::run()
{
    CURL *curl = curl_easy_init();
    if (!curl) {
        code = CURLE_FAILED_INIT;
        return;
    }
    curl_slist *rcpt = nullptr;
    for (const QByteArray &recipient : std::as_const(recipients)) {
        rcpt = curl_slist_append(rcpt, recipient.constData());
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Signals are for the whole process; a worker thread must not take them (name look-ups
    // time out through the threaded resolver instead).
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, useSsl);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 60L);
    if (!userName.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, userName.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, loginOptions.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readData);
    curl_easy_setopt(curl, CURLOPT_READDATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // The debug function sees the server's replies, which the error buffer leaves out.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debugText);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

    code = curl_easy_perform(curl);

    curl_easy_cleanup(curl);
    curl_slist_free_all(rcpt);
    password.fill('\0');
}

SmtpSendJob::SmtpSendJob(const Transport &transport, QObject *parent)
    : Desktop::Job(parent)
    , mTransport(transport)
{
    startLater();
}

SmtpSendJob::~SmtpSendJob()
{
    if (mTransfer) {
        mTransfer->cancelled = true;
    }
}

void SmtpSendJob::setSender(const QString &address)
{
    mSender = address;
}

void SmtpSendJob::setRecipients(const QStringList &addresses)
{
    mRecipients = addresses;
}

void SmtpSendJob::setData(const QByteArray &message)
{
    mData = message;
}

QString SmtpSendJob::serverReply() const
{
    return mServerReply;
}

QByteArray SmtpSendJob::caFileVariable()
{
    return "CORVEL_SMTP_CA_FILE";
}

void SmtpSendJob::doStart()
{
    const auto fail = [this](int error, const QString &text) {
        setError(error);
        setErrorText(text);
        emitResult();
    };
    if (mTransport.identifier().compare(u"SMTP"_s, Qt::CaseInsensitive) != 0) {
        fail(InvalidMailError, u"Transport \"%1\" is no SMTP transport"_s.arg(mTransport.name()));
        return;
    }
    if (mTransport.host().trimmed().isEmpty()) {
        fail(InvalidMailError, u"Transport \"%1\" names no host"_s.arg(mTransport.name()));
        return;
    }
    if (!isEnvelopeAddress(mSender)) {
        fail(InvalidMailError,
             mSender.isEmpty() ? u"The mail has no sender address"_s
                               : u"The sender address \"%1\" cannot be used"_s.arg(mSender));
        return;
    }
    if (mRecipients.isEmpty()) {
        fail(InvalidMailError, u"The mail has no recipient"_s);
        return;
    }
    for (const QString &recipient : std::as_const(mRecipients)) {
        if (!isEnvelopeAddress(recipient)) {
            fail(InvalidMailError, u"The recipient address \"%1\" cannot be used"_s.arg(recipient));
            return;
        }
    }
    if (!mTransport.requiresAuthentication() || !mTransport.storePassword()) {
        // Without a stored password, the login is tried with an empty one: the server's
        // answer then says what is wrong.
        startTransfer(QString());
        return;
    }
    auto *job = new TransportPasswordJob(TransportPasswordJob::Operation::Read, mTransport.id(), this);
    mPasswordJob = job;
    connect(job, &Desktop::Job::result, this, [this, job] {
        if (job->error() != 0) {
            setError(PasswordError);
            setErrorText(
                u"The password of transport \"%1\" cannot be read: %2"_s.arg(mTransport.name(), job->errorText()));
            emitResult();
            return;
        }
        startTransfer(job->password());
    });
}

void SmtpSendJob::startTransfer(const QString &password)
{
    const bool ssl = mTransport.encryption() == Transport::EncryptionMode::SSL;
    QUrl url;
    url.setScheme(ssl ? u"smtps"_s : u"smtp"_s);
    url.setHost(mTransport.host().trimmed());
    url.setPort(mTransport.port() > 0 ? mTransport.port() : defaultPort(mTransport.encryption()));
    if (!url.isValid() || url.host().isEmpty()) {
        setError(InvalidMailError);
        setErrorText(u"Transport \"%1\" names the host \"%2\", which cannot be used"_s.arg(mTransport.name(),
                                                                                           mTransport.host()));
        emitResult();
        return;
    }

    initializeCurl();
    auto transfer = std::make_shared<SmtpTransfer>();
    transfer->url = url.toEncoded();
    transfer->useSsl = mTransport.encryption() == Transport::EncryptionMode::None ? CURLUSESSL_NONE : CURLUSESSL_ALL;
    transfer->caFile = qgetenv(caFileVariable().constData());
    if (mTransport.requiresAuthentication()) {
        transfer->userName = mTransport.userName().toUtf8();
        transfer->password = password.toUtf8();
        transfer->loginOptions = loginOption(mTransport.authenticationType());
    }
    transfer->mailFrom = '<' + mSender.toUtf8() + '>';
    for (const QString &recipient : std::as_const(mRecipients)) {
        transfer->recipients.append('<' + recipient.toUtf8() + '>');
    }
    transfer->data = toCrlf(mData);
    mTransfer = transfer;

    auto promise = std::make_shared<QPromise<void>>();
    mWatcher = new QFutureWatcher<void>(this);
    connect(mWatcher, &QFutureWatcherBase::finished, this, &SmtpSendJob::finishTransfer);
    mWatcher->setFuture(promise->future());
    promise->start();
    qCDebug(lcSmtp) << "sending through" << url.toDisplayString() << "to" << mRecipients.size() << "recipients";
    transferPool()->start([promise, transfer] {
        transfer->run();
        promise->finish();
    });
}

void SmtpSendJob::finishTransfer()
{
    const std::shared_ptr<SmtpTransfer> transfer = std::move(mTransfer);
    if (!transfer || isFinished()) {
        return;
    }
    if (transfer->code == CURLE_OK) {
        emitResult();
        return;
    }
    QString curlText = QString::fromUtf8(transfer->errorBuffer).trimmed();
    if (curlText.isEmpty()) {
        curlText = QString::fromUtf8(curl_easy_strerror(transfer->code));
    }
    // A 4xx or 5xx reply is the server's refusal; anything else failed before it could say no.
    const QByteArray reply = transfer->lastReply;
    if (reply.size() >= 3 && (reply.at(0) == '4' || reply.at(0) == '5')) {
        mServerReply = QString::fromUtf8(reply);
        setError(RefusedError);
        setErrorText(u"%1; the server answered: %2"_s.arg(curlText, mServerReply));
    } else {
        setError(ConnectionError);
        setErrorText(curlText);
    }
    emitResult();
}

void SmtpSendJob::doKill()
{
    if (mPasswordJob) {
        mPasswordJob->kill();
    }
    if (mTransfer) {
        mTransfer->cancelled = true;
    }
}
} // namespace Transports
