#include "mcpprotocolpeercredentials_p.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QtEndian>

#include <cstring>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// The kernel prints an address as the words of its network-order bytes, each read in the
// machine's own byte order and written as eight hex digits, then ':' and the port in four.
QByteArray procEndpoint(const QHostAddress &address, quint16 port)
{
    QByteArray text;
    const auto appendWord = [&text](const quint8 *bytes) {
        quint32 word;
        std::memcpy(&word, bytes, sizeof word);
        text += QByteArray::number(word, 16).rightJustified(8, '0').toUpper();
    };
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 networkOrder = qToBigEndian(address.toIPv4Address());
        appendWord(reinterpret_cast<const quint8 *>(&networkOrder));
    } else {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        for (int i = 0; i < 16; i += 4)
            appendWord(bytes.c + i);
    }
    return text + ':' + QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
}

// An IPv4 client of a dual-stack listener shows up with a mapped address; its own socket is
// an IPv4 one, listed in the IPv4 table.
QHostAddress unmapped(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

void putAddress(__be32 *words, const QHostAddress &address)
{
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        words[0] = qToBigEndian(address.toIPv4Address());
    } else {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(words, bytes.c, sizeof bytes.c);
    }
}

// Asks the kernel's socket diagnostics for the one socket with that exact four-tuple: a
// constant-time look-up, where reading /proc/net/tcp costs a walk over every socket of the
// machine. Nothing when the kernel does not answer (no netlink, or no such socket).
std::optional<uint> askSocketDiagnostics(const QHostAddress &source, quint16 sourcePort,
                                         const QHostAddress &destination, quint16 destinationPort)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return std::nullopt;
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = source.protocol() == QAbstractSocket::IPv4Protocol ? AF_INET : AF_INET6;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0U;
    message.request.id.idiag_sport = qToBigEndian(sourcePort);
    message.request.id.idiag_dport = qToBigEndian(destinationPort);
    putAddress(message.request.id.idiag_src, source);
    putAddress(message.request.id.idiag_dst, destination);
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    std::optional<uint> uid;
    if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<const sockaddr *>(&kernel), sizeof kernel) ==
        ssize_t(sizeof message)) {
        alignas(nlmsghdr) char buffer[8192];
        const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
        // The kernel answers an exact look-up with one message: the socket, or an error.
        if (received >= ssize_t(sizeof(nlmsghdr))) {
            auto *reply = reinterpret_cast<nlmsghdr *>(buffer);
            if (reply->nlmsg_type == SOCK_DIAG_BY_FAMILY && reply->nlmsg_len <= size_t(received) &&
                reply->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg)))
                uid = static_cast<const inet_diag_msg *>(NLMSG_DATA(reply))->idiag_uid;
        }
    }
    ::close(fd);
    return uid;
}
} // namespace

std::optional<uint> McpProtocolPeerCredentials::findOwner(QByteArrayView table, const QHostAddress &local,
                                                          quint16 localPort, const QHostAddress &remote,
                                                          quint16 remotePort)
{
    const QByteArray wantedLocal = procEndpoint(local, localPort);
    const QByteArray wantedRemote = procEndpoint(remote, remotePort);
    // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
    constexpr int localField = 1, remoteField = 2, uidField = 7;
    qsizetype start = 0;
    while (start < table.size()) {
        qsizetype end = table.indexOf('\n', start);
        if (end < 0)
            end = table.size();
        const QByteArrayView line = table.sliced(start, end - start);
        start = end + 1;
        QByteArrayView fields[uidField + 1];
        int count = 0;
        for (qsizetype i = 0; i < line.size() && count <= uidField;) {
            if (line[i] == ' ') {
                ++i;
                continue;
            }
            qsizetype fieldEnd = line.indexOf(' ', i);
            if (fieldEnd < 0)
                fieldEnd = line.size();
            fields[count++] = line.sliced(i, fieldEnd - i);
            i = fieldEnd;
        }
        if (count <= uidField)
            continue;
        if (fields[localField].compare(wantedLocal, Qt::CaseInsensitive) != 0 ||
            fields[remoteField].compare(wantedRemote, Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const uint uid = fields[uidField].toUInt(&ok);
        if (ok)
            return uid;
    }
    return std::nullopt;
}

std::optional<uint> McpProtocolPeerCredentials::peerUid(const QTcpSocket &socket)
{
    const QHostAddress peer = unmapped(socket.peerAddress());
    const QHostAddress local = unmapped(socket.localAddress());
    if (peer.isNull() || local.isNull() || peer.protocol() != local.protocol())
        return std::nullopt;
    // The peer's socket is the client's end: its source is the peer, its destination us.
    if (const std::optional<uint> uid = askSocketDiagnostics(peer, socket.peerPort(), local, socket.localPort()))
        return uid;
    QFile file(peer.protocol() == QAbstractSocket::IPv4Protocol ? QStringLiteral("/proc/net/tcp")
                                                                : QStringLiteral("/proc/net/tcp6"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The peer's entry is the client's socket: its local end is the peer, its remote end us.
    return findOwner(file.readAll(), peer, socket.peerPort(), local, socket.localPort());
}
