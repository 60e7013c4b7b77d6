#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;

namespace CorvelTest
{
// A local SMTP server (smtpsink.py on aiosmtpd, with a certificate made for the run) that
// takes every mail and records what it got, for tests of sending:
//
//     CorvelTest::SmtpSinkProcess sink(CorvelTest::SmtpSinkProcess::Mode::StartTls, u"ann"_s, u"secret"_s);
//     QVERIFY2(sink.start(), qPrintable(sink.errorString()));
//     qputenv(SmtpSendJob::caFileVariable(), QFile::encodeName(sink.certificateFile()));
//     ... send to 127.0.0.1:sink.port() ...
//     QCOMPARE(sink.mails().size(), 1);
//
// The server ends with this object.
class SmtpSinkProcess
{
public:
    enum class Mode {
        // STARTTLS offered and required, a login required.
        StartTls,
        // TLS from the start of the connection, a login required.
        Ssl,
        // No TLS at all, no STARTTLS offered; a login taken but not required.
        Plain,
    };

    struct Mail
    {
        QString from;
        QStringList recipients;
        QString login; // empty when the client did not log in
        bool tls = false;
        QByteArray data;
    };

    SmtpSinkProcess(Mode mode, const QString &user = QString(), const QString &password = QString());
    ~SmtpSinkProcess();
    Q_DISABLE_COPY_MOVE(SmtpSinkProcess)

    // Starts the server and waits until it listens; false (see errorString()) when it
    // cannot or ends first.
    bool start();
    QString errorString() const;

    int port() const { return mPort; }
    // The server's certificate, its own authority (PEM).
    QString certificateFile() const;

    // What the server has recorded so far.
    QList<Mail> mails() const;
    // The sender of each MAIL FROM it was given, accepted or not.
    QStringList mailCommands() const;
    // The mechanism of each login attempt, with "ok" or "failed" ("PLAIN ok").
    QStringList logins() const;

private:
    QList<QJsonObject> entries(const QString &event) const;

    Mode mMode;
    QString mUser;
    QString mPassword;
    QTemporaryDir mFolder;
    std::unique_ptr<QProcess> mProcess;
    int mPort = 0;
    QString mError;
};
} // namespace CorvelTest
