#include "mcpprotocolsessionstore_p.h"

#include "mcpprotocollogging_p.h"
#include "mcpprotocolsession_p.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>

McpProtocolSessionStore::McpProtocolSessionStore(QObject *parent)
    : QObject(parent)
{
    connect(&mExpiryTimer, &QTimer::timeout, this, &McpProtocolSessionStore::expireIdle);
    setLimits(mLimits);
}

// Sessions are children of the store and go with it.
McpProtocolSessionStore::~McpProtocolSessionStore() = default;

void McpProtocolSessionStore::setLimits(const McpProtocolServerLimits &limits)
{
    mLimits = limits;
    // One sweep timer for all sessions; a session ends between one and two sweep periods
    // after its idle time ran out, which is precise enough for an hour-long bound.
    using namespace std::chrono;
    const milliseconds period = std::clamp(duration_cast<milliseconds>(mLimits.sessionIdleTimeout / 4),
                                           milliseconds(10), milliseconds(minutes(1)));
    mExpiryTimer.setInterval(period);
    if (!mSessions.isEmpty())
        mExpiryTimer.start();
}

QByteArray McpProtocolSessionStore::generateId()
{
    std::array<quint32, 8> words;
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    return QByteArray(reinterpret_cast<const char *>(words.data()), qsizetype(sizeof(words))).toHex();
}

McpProtocolSession *McpProtocolSessionStore::create(const QString &protocolVersion)
{
    if (mSessions.size() >= mLimits.maxSessions) {
        McpProtocolSession *victim = leastRecentlyUsedAtRest();
        if (!victim) {
            qCWarning(lcMcpProtocol) << "Refusing a new session: all" << mSessions.size() << "sessions are at work";
            return nullptr;
        }
        qCInfo(lcMcpProtocol) << "Session limit reached, ending the least recently used session";
        end(victim);
    }
    QByteArray id = generateId();
    while (mSessions.contains(id))
        id = generateId();
    auto *session = new McpProtocolSession(id, protocolVersion, this);
    mSessions.insert(id, session);
    mExpiryTimer.start();
    return session;
}

McpProtocolSession *McpProtocolSessionStore::find(const QByteArray &id) const
{
    return mSessions.value(id, nullptr);
}

void McpProtocolSessionStore::end(McpProtocolSession *session)
{
    if (!session || mSessions.value(session->id()) != session)
        return;
    mSessions.remove(session->id());
    Q_EMIT sessionEnding(session);
    session->deleteLater();
    if (mSessions.isEmpty())
        mExpiryTimer.stop();
}

void McpProtocolSessionStore::clear()
{
    const QList<McpProtocolSession *> sessions = mSessions.values();
    for (McpProtocolSession *session : sessions)
        end(session);
}

void McpProtocolSessionStore::expireIdle()
{
    const qint64 limit = mLimits.sessionIdleTimeout.count();
    const QList<McpProtocolSession *> sessions = mSessions.values();
    for (McpProtocolSession *session : sessions) {
        if (session->pendingCalls() == 0 && session->idleMilliseconds() >= limit) {
            qCInfo(lcMcpProtocol) << "Session expired after" << session->idleMilliseconds() << "ms without use";
            end(session);
        }
    }
}

McpProtocolSession *McpProtocolSessionStore::leastRecentlyUsedAtRest() const
{
    // A client that works with the server must not lose its session to whoever opens new
    // ones; only sessions that have not called a tool for a while make room.
    const qint64 window = mLimits.sessionWorkingTime.count();
    McpProtocolSession *oldest = nullptr;
    for (McpProtocolSession *session : mSessions) {
        if (session->pendingCalls() > 0 || session->hadCallWithin(window))
            continue;
        if (!oldest || session->useStamp() < oldest->useStamp())
            oldest = session;
    }
    return oldest;
}
