#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Corvel
{
// A kind of agent: what it is and what it can do ("Resource" for agents that own data).
class AgentType
{
public:
    QString identifier() const { return mIdentifier; }
    void setIdentifier(const QString &identifier) { mIdentifier = identifier; }
    QString name() const { return mName; }
    void setName(const QString &name) { mName = name; }
    QStringList capabilities() const { return mCapabilities; }
    void setCapabilities(const QStringList &capabilities) { mCapabilities = capabilities; }
    QStringList mimeTypes() const { return mMimeTypes; }
    void setMimeTypes(const QStringList &mimeTypes) { mMimeTypes = mimeTypes; }

private:
    QString mIdentifier;
    QString mName;
    QStringList mCapabilities;
    QStringList mMimeTypes;
};

// One configured agent, such as the resource behind an address book, and its state.
class AgentInstance
{
    Q_GADGET
public:
    using List = QList<AgentInstance>;

    enum Status {
        Idle = 0,
        Running = 1,
        Broken = 2,
        NotConfigured = 3,
    };
    Q_ENUM(Status)

    QString identifier() const { return mIdentifier; }
    void setIdentifier(const QString &identifier) { mIdentifier = identifier; }
    QString name() const { return mName; }
    void setName(const QString &name) { mName = name; }
    AgentType type() const { return mType; }
    void setType(const AgentType &type) { mType = type; }
    // The stored status value; values outside Status may come from newer programs.
    int status() const { return mStatus; }
    void setStatus(int status) { mStatus = status; }
    QString statusMessage() const { return mStatusMessage; }
    void setStatusMessage(const QString &message) { mStatusMessage = message; }
    bool isOnline() const { return mOnline; }
    void setIsOnline(bool online) { mOnline = online; }

    bool isValid() const { return !mIdentifier.isEmpty(); }

private:
    QString mIdentifier;
    QString mName;
    AgentType mType;
    int mStatus = Idle;
    QString mStatusMessage;
    bool mOnline = true;
};
} // namespace Corvel
