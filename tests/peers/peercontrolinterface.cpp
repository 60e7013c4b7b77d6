/*
 * Passes each control call straight to the NotificationPeer and keeps no state of its own. SetMode
 * and SetDelay check their argument first and answer a bad one with a D-Bus error, leaving the
 * peer unchanged.
 */
#include "peercontrolinterface.h"

#include "notificationpeer.h"

using namespace Qt::StringLiterals;

PeerControlInterface::PeerControlInterface(NotificationPeer *peer, QObject *parent)
    : QObject(parent)
    , mPeer(peer)
{ }

void PeerControlInterface::SetMode(const QString &mode)
{
    const auto parsed = NotificationPeer::parseMode(mode);
    if (!parsed) {
        sendErrorReply(QDBusError::InvalidArgs, u"Unknown mode %1"_s.arg(mode));
        return;
    }
    mPeer->setMode(*parsed);
}

void PeerControlInterface::SetDelay(int milliseconds)
{
    // Zero is allowed, as it is for the command line option.
    if (milliseconds < 0) {
        sendErrorReply(QDBusError::InvalidArgs, u"The delay must not be negative"_s);
        return;
    }
    mPeer->setDelay(milliseconds);
}

QString PeerControlInterface::Notifications()
{
    return mPeer->recordsJson();
}

void PeerControlInterface::Invoke(uint id, const QString &actionKey)
{
    mPeer->invoke(id, actionKey);
}

void PeerControlInterface::Close(uint id, uint reason)
{
    mPeer->close(id, reason);
}

void PeerControlInterface::Clear()
{
    mPeer->clear();
}
