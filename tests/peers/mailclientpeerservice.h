#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace CorvelTest
{
// Makes corvel-mail-client-peer activatable as "org.veltra.quillo" on the test's session
// bus: install() puts a service file into the bus's per-user service directory
// ($XDG_DATA_HOME/dbus-1/services), so that StartServiceByName really starts the peer.
// The destructor ends a running peer and removes the file again.
//
//     CorvelTest::MailClientPeerService quillo;
//     QVERIFY2(quillo.install(CorvelTest::MailClientPeerService::Answer::True), qPrintable(quillo.errorString()));
//     ... QCOMPARE(quillo.calls().value(0).arguments, QStringList{u"x:42"_s});
class MailClientPeerService
{
public:
    enum class Answer {
        True,
        False,
        Error, // a D-Bus error reply
        None, // no reply at all
    };

    // One call the peer received, with each argument as "type:value" ("x:42", "b:true").
    struct Call
    {
        QString method;
        QString interface;
        QString path;
        QString signature;
        QStringList arguments;
        QString answered; // true, false, error, none, or refused (unknown method or types)
    };

    MailClientPeerService();
    ~MailClientPeerService();
    Q_DISABLE_COPY_MOVE(MailClientPeerService)

    // Ends a running peer, then makes the bus start a new one that answers so. With a gate
    // file, the started peer takes its name only once that file exists.
    bool install(Answer answer, const QString &gateFile = {});
    // Like install(), with another program in the service file (one that fails, say).
    bool installCommand(const QStringList &exec);
    // Ends a running peer and removes the service file: the name cannot be started then.
    bool uninstall();
    // Ends the running peer, if any, and waits until its name is free.
    bool stopRunning();
    bool isRunning() const;

    // Every call received by the peers this object started, in order.
    QList<Call> calls() const;
    void clearCalls();
    QString errorString() const;

    static QString program();
    static QString serviceFilePath();
    static QString answerWord(Answer answer);

private:
    bool reloadBus();

    QTemporaryDir mDir;
    QString mError;
};
} // namespace CorvelTest
