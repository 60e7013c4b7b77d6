// Session ids, the session cap and expiry of idle sessions (an internal class of the
// library, tested directly so that expiry needs no HTTP round trips that would touch it).

#include <mcpprotocol/private/mcpprotocolsession_p.h>
#include <mcpprotocol/private/mcpprotocolsessionstore_p.h>

#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class McpProtocolSessionStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void idsAreLongRandomHex()
    {
        QSet<QByteArray> seen;
        for (int i = 0; i < 64; ++i) {
            const QByteArray id = McpProtocolSessionStore::generateId();
            QCOMPARE(id.size(), 64);
            QVERIFY(QByteArray::fromHex(id).toHex() == id);
            QVERIFY(!seen.contains(id));
            seen.insert(id);
        }
    }

    void fullStoreEvictsLeastRecentlyUsedIdleSession()
    {
        McpProtocolServerLimits limits;
        limits.maxSessions = 3;
        McpProtocolSessionStore store;
        store.setLimits(limits);
        McpProtocolSession *oldest = store.create(u"2025-06-18"_s);
        McpProtocolSession *busy = store.create(u"2025-06-18"_s);
        McpProtocolSession *recent = store.create(u"2025-06-18"_s);
        busy->callStarted();
        recent->touch();
        const QByteArray oldestId = oldest->id();
        QSignalSpy ending(&store, &McpProtocolSessionStore::sessionEnding);

        McpProtocolSession *fourth = store.create(u"2025-11-25"_s);
        QVERIFY(fourth);
        QCOMPARE(ending.count(), 1);
        QVERIFY(!store.find(oldestId));
        QCOMPARE(store.find(busy->id()), busy);
        QCOMPARE(store.find(recent->id()), recent);
        QCOMPARE(fourth->protocolVersion(), u"2025-11-25"_s);
        QCOMPARE(store.count(), 3);

        // Only sessions with calls in flight left: no room is made.
        recent->callStarted();
        fourth->callStarted();
        QVERIFY(!store.create(u"2025-06-18"_s));
        QCOMPARE(store.count(), 3);
    }

    // New sessions never end one that works with the server, even when it is the least
    // recently used: they are refused instead, until it has not called a tool for a while.
    void workingSessionsAreNotEvicted()
    {
        McpProtocolServerLimits limits;
        limits.maxSessions = 2;
        limits.sessionWorkingTime = std::chrono::milliseconds(300);
        McpProtocolSessionStore store;
        store.setLimits(limits);
        McpProtocolSession *worker = store.create(u"2025-06-18"_s);
        worker->callStarted();
        worker->callEnded();
        McpProtocolSession *other = store.create(u"2025-06-18"_s);
        const QByteArray otherId = other->id();
        other->touch(); // the worker is now the least recently used

        // Room is made among the sessions at rest only.
        McpProtocolSession *newcomer = store.create(u"2025-06-18"_s);
        QVERIFY(newcomer);
        QVERIFY(!store.find(otherId));
        QCOMPARE(store.find(worker->id()), worker);

        // Two sessions that called a tool just now: none makes room.
        newcomer->callStarted();
        newcomer->callEnded();
        QVERIFY(!store.create(u"2025-06-18"_s));
        QCOMPARE(store.count(), 2);

        // Once their calls are long enough ago, they are at rest again.
        const QByteArray workerId = worker->id();
        McpProtocolSession *later = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((later = store.create(u"2025-06-18"_s)) != nullptr, 30000);
        QVERIFY(!store.find(workerId));
    }

    void idleSessionsExpire()
    {
        McpProtocolServerLimits limits;
        limits.sessionIdleTimeout = std::chrono::milliseconds(100);
        McpProtocolSessionStore store;
        store.setLimits(limits);
        McpProtocolSession *idle = store.create(u"2025-06-18"_s);
        McpProtocolSession *working = store.create(u"2025-06-18"_s);
        working->callStarted();
        const QByteArray idleId = idle->id();
        const QByteArray workingId = working->id();
        QSignalSpy ending(&store, &McpProtocolSessionStore::sessionEnding);
        // Generous waits: the expiry timer may run late on a loaded machine.
        QTRY_COMPARE_WITH_TIMEOUT(ending.count(), 1, 30000);
        QVERIFY(!store.find(idleId));
        // A session with a call in flight does not expire, however long the call takes...
        QVERIFY(!ending.wait(400));
        QVERIFY(store.find(workingId));
        // ...and its idle time starts when the call ends.
        working->callEnded();
        QTRY_COMPARE_WITH_TIMEOUT(ending.count(), 2, 30000);
        QVERIFY(!store.find(workingId));
    }

    void endAndClear()
    {
        McpProtocolSessionStore store;
        McpProtocolSession *a = store.create(u"2025-06-18"_s);
        store.create(u"2025-06-18"_s);
        QSignalSpy ending(&store, &McpProtocolSessionStore::sessionEnding);
        store.end(a);
        store.end(a); // already gone: nothing more
        QCOMPARE(ending.count(), 1);
        store.clear();
        QCOMPARE(ending.count(), 2);
        QCOMPARE(store.count(), 0);
    }
};

QTEST_GUILESS_MAIN(McpProtocolSessionStoreTest)
#include "tst_mcpprotocolsessionstore.moc"
