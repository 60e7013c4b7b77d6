#pragma once

#include <QDBusContext>
#include <QObject>

class MailClientPeer;

// org.corvel.test.MailClientPeer at "/peer" beside the mail client's object: lets a test
// change the answer of a running peer, or end it.
class MailClientControlInterface : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.corvel.test.MailClientPeer")
public:
    explicit MailClientControlInterface(MailClientPeer *peer, QObject *parent = nullptr);

public Q_SLOTS:
    // true, false, error or none; for calls that come from now on.
    void SetAnswer(const QString &answer);
    // Gives up the bus name at once, then leaves.
    void Quit();

private:
    MailClientPeer *mPeer;
};
