#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

class QHostAddress;
class QTcpSocket;

// Who is on the other end of a loopback TCP connection. The kernel's socket diagnostics
// answer for one socket by its addresses; where they do not, the lists of every TCP socket
// of the machine with the uid that owns it, /proc/net/tcp and /proc/net/tcp6, are read. The
// client's end of an accepted connection is the socket whose local address is the peer's
// and whose remote address is ours.
namespace McpProtocolPeerCredentials
{
// The uid owning the client's end of `socket`, or nothing when the kernel does not list it
// (a peer on another machine, or one that is gone already).
std::optional<uint> peerUid(const QTcpSocket &socket);

// The uid of the entry in `table` (the text of /proc/net/tcp or /proc/net/tcp6) whose local
// end is `local`:`localPort` and whose remote end is `remote`:`remotePort`.
std::optional<uint> findOwner(QByteArrayView table, const QHostAddress &local, quint16 localPort,
                              const QHostAddress &remote, quint16 remotePort);
} // namespace McpProtocolPeerCredentials
