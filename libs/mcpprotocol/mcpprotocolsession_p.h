#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QTimer;

// One client session: its id, the protocol revision agreed at initialize and the number of
// tool calls it has in flight. Owned by the session store.
class McpProtocolSession : public QObject
{
    Q_OBJECT
public:
    McpProtocolSession(const QByteArray &id, const QString &protocolVersion, QObject *parent = nullptr);
    ~McpProtocolSession() override;

    QByteArray id() const { return mId; }
    QString protocolVersion() const { return mProtocolVersion; }

    // Marks the session as used now (restarts its idle time).
    void touch();
    qint64 idleMilliseconds() const;
    // Orders sessions by last use, also within one millisecond.
    quint64 useStamp() const { return mUseStamp; }

    void callStarted();
    void callEnded();
    int pendingCalls() const { return mPendingCalls; }
    // Whether a tool call started within the last `window` milliseconds.
    bool hadCallWithin(qint64 window) const { return mLastCall.isValid() && !mLastCall.hasExpired(window); }

private:
    QByteArray mId;
    QString mProtocolVersion;
    QElapsedTimer mLastUse;
    QElapsedTimer mLastCall; // invalid until the first call
    quint64 mUseStamp = 0;
    int mPendingCalls = 0;
};
