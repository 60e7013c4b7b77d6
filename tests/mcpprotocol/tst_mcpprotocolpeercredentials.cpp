// Finding the owner of a connection's client end in the kernel's socket tables.

#include <mcpprotocol/private/mcpprotocolpeercredentials_p.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{
// Tables as a little-endian machine prints them: a listener on 127.0.0.1:6289 (0x1891) and
// ::1:6289, and one connection to each from port 50000 (0xC350): the client's end (uid 1000)
// and the server's end (uid 0).
constexpr QByteArrayView sTcp =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:1891 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1 1 0 100 0 0 10 0\n"
    "   1: 0100007F:C350 0100007F:1891 01 00000000:00000000 00:00000000 00000000  1000        0 2 1 0 20 4 30 10 -1\n"
    "   2: 0100007F:1891 0100007F:C350 01 00000000:00000000 00:00000000 00000000     0        0 3 1 0 20 4 30 10 -1\n"
    "   3: 0100007F:C351\n";
// An IPv6 address is printed as four 32-bit words, each in the machine's byte order: the last word
// of ::1 reads 01000000 on little-endian. The client's line carries uid 1001, unlike the 1000 of
// the IPv4 table, so a result also tells which table it came from.
constexpr QByteArrayView sTcp6 =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode\n"
    "   0: 00000000000000000000000001000000:1891 00000000000000000000000000000000:0000 0A 00000000:00000000 "
    "00:00000000 00000000     0        0 4 1 0 100 0 0 10 0\n"
    "   1: 00000000000000000000000001000000:C350 00000000000000000000000001000000:1891 01 00000000:00000000 "
    "00:00000000 00000000  1001        0 5 1 0 20 4 30 10 -1\n";
} // namespace

class McpProtocolPeerCredentialsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows name only the table and the client's end; findOwner() adds the server's end, port
    // 6289 in the same family.
    void findOwner_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<int>("peerPort");
        QTest::addColumn<int>("expected"); // -1: not found

        const QByteArray tcp = sTcp.toByteArray();
        const QByteArray tcp6 = sTcp6.toByteArray();
        // Port 50000 is C350, so entry 1 matches with 0100007F:C350 as local and 0100007F:1891 as
        // remote address, which gives uid 1000.
        QTest::newRow("IPv4 client end") << tcp << u"127.0.0.1"_s << 50000 << 1000;
        QTest::newRow("IPv6 client end") << tcp6 << u"::1"_s << 50000 << 1001;
        // The server's own end has the same two endpoints the other way round.
        QTest::newRow("only the server's end listed")
            << QByteArray(sTcp.toByteArray()).replace("   1: 0100007F:C350", "   1: 0100007F:C352") << u"127.0.0.1"_s
            << 50000 << -1;
        // 50002 is C352, which no entry of this table has.
        QTest::newRow("other port") << tcp << u"127.0.0.1"_s << 50002 << -1;
        // 50001 is C351, the entry that stops after its local address. The port alone must not
        // count as a match, as there is no remote address or uid to read.
        QTest::newRow("truncated entry") << tcp << u"127.0.0.1"_s << 50001 << -1;
        QTest::newRow("other family's table") << tcp << u"::1"_s << 50000 << -1;
        // Not even the heading line is there to skip.
        QTest::newRow("empty table") << QByteArray() << u"127.0.0.1"_s << 50000 << -1;
    }

    void findOwner()
    {
        if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            QSKIP("The fixture is written as a little-endian kernel prints addresses");
        QFETCH(QByteArray, table);
        QFETCH(QString, peer);
        QFETCH(int, peerPort);
        QFETCH(int, expected);
        const QHostAddress peerAddress(peer);
        // Both ends of a connection are in one family, so the server's address follows from the
        // peer's.
        const QHostAddress server(peerAddress.protocol() == QAbstractSocket::IPv4Protocol ? u"127.0.0.1"_s : u"::1"_s);
        const std::optional<uint> uid =
            McpProtocolPeerCredentials::findOwner(table, peerAddress, quint16(peerPort), server, 6289);
        // Uid 0 is a valid owner, so "not found" is an empty optional and -1 in the table of rows,
        // not 0.
        QCOMPARE(uid.has_value(), expected >= 0);
        if (uid)
            QCOMPARE(int(*uid), expected);
    }

    // The real tables of this machine: a connection of this process is this user's, on
    // either side and in either family.
    void ownConnection_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("IPv4") << u"127.0.0.1"_s;
        QTest::newRow("IPv6") << u"::1"_s;
    }

    // Client and server live in this one process, so the owner looked up for the far end must be
    // the process's own user.
    void ownConnection()
    {
        QFETCH(QString, address);
        QTcpServer server;
        // No port is given, so the system picks a free one; the client reads it back with
        // serverPort(). A machine without IPv6 loopback skips the row instead of failing it.
        if (!server.listen(QHostAddress(address)))
            QSKIP("No such loopback address on this machine");
        QTcpSocket client;
        client.connectToHost(server.serverAddress(), server.serverPort());
        // Blocks without an event loop, which a plain test function does not run by itself.
        QVERIFY(server.waitForNewConnection(30000));
        // The socket is a child of the server and goes with it, so it is not deleted here.
        QTcpSocket *accepted = server.nextPendingConnection();
        QVERIFY(accepted);
        // Seen from the accepted socket, the peer is the client's end.
        const std::optional<uint> uid = McpProtocolPeerCredentials::peerUid(*accepted);
        QVERIFY(uid);
        QCOMPARE(*uid, uint(geteuid()));
    }
};

QTEST_GUILESS_MAIN(McpProtocolPeerCredentialsTest)
#include "tst_mcpprotocolpeercredentials.moc"
