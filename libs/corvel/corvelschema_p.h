#pragma once

// Internal to the store library.

class QSqlDatabase;

namespace Corvel
{
class StoreSession;
struct StoreOutcome;

namespace Schema
{
// The layout this library reads and writes (PRAGMA user_version). Files of a newer layout
// are refused untouched; older ones are brought up to date step by step.
constexpr int Version = 9;
// Marks a database file as a Corvel store (PRAGMA application_id, "CRVL").
constexpr int ApplicationId = 0x4352564c;

// Brings a database at version `from` (0: empty) to Version inside the caller's write
// transaction, creating the default resources and collections on the way from 0.
bool upgrade(StoreSession &session, int from, StoreOutcome &out);
} // namespace Schema
} // namespace Corvel
