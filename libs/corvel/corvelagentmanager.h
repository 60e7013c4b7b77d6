#pragma once

#include "corvelagentinstance.h"

namespace Corvel
{
// The store's agents (resources and other agents) and their state. Synchronous: each call
// reads or writes the database on a store thread and waits for it (a write waits at most
// for Store::busyTimeout()).
class AgentManager
{
public:
    static AgentManager *self();

    // In identifier order. Empty when the store cannot be opened (lastErrorText() says
    // why).
    AgentInstance::List instances() const;
    AgentInstance instance(const QString &identifier) const;

    // Adds the instance, or updates the one with its identifier. False with
    // lastErrorText() on failure.
    bool saveInstance(const AgentInstance &instance);

    QString lastErrorText() const;

private:
    AgentManager() = default;
};
} // namespace Corvel
