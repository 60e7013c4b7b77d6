#pragma once

// Internal to the store library.

#include "corvelstoresession_p.h"

#include <functional>

namespace Corvel
{
// Runs work on a store thread and waits for it: for the synchronous interfaces
// (AgentManager, Store::open), never for the jobs.
StoreOutcome runSync(const std::function<StoreOutcome(StoreSession &)> &work);
} // namespace Corvel
