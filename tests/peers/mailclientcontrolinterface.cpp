#include "mailclientcontrolinterface.h"

#include "mailclientpeer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

using namespace Qt::StringLiterals;

MailClientControlInterface::MailClientControlInterface(MailClientPeer *peer, QObject *parent)
    : QObject(parent)
    , mPeer(peer)
{ }

void MailClientControlInterface::SetAnswer(const QString &answer)
{
    const auto parsed = MailClientPeer::parseAnswer(answer);
    if (!parsed) {
        sendErrorReply(QDBusError::InvalidArgs, u"Unknown answer %1"_s.arg(answer));
        return;
    }
    mPeer->setAnswer(*parsed);
}

void MailClientControlInterface::Quit()
{
    // The name goes before the reply does, so that a caller who saw the reply can activate
    // a new peer at once.
    connection().interface()->unregisterService(u"org.veltra.quillo"_s);
    QCoreApplication::exit(0);
}
