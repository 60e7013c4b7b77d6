#pragma once

#include <QString>

namespace Corvel
{
// Process-wide settings of the store client, and what programs need around the jobs.
class Store
{
public:
    // The database file: by default corvel/store.sqlite in the user's data directory
    // (XDG_DATA_HOME). Several processes may use one file at once.
    static QString databasePath();
    // Points this process at another file (a command-line option, a test); empty returns
    // to the default. Takes effect for the jobs that start afterwards.
    static void setDatabasePath(const QString &path);

    // How long a write waits for another program's write lock before its job fails with
    // StoreBusyError, in milliseconds.
    static int busyTimeout();
    static void setBusyTimeout(int milliseconds);

    // The schema version this library reads and writes.
    static int schemaVersion();

    // Opens the database now (creating it with the default collections on first use)
    // and waits; false, with the reason in errorText, when it cannot be used.
    static bool open(QString *errorText = nullptr);

    // Waits until no store work of this process is running and closes the connections
    // (jobs that start later open them again).
    static void waitForIdle();
};
} // namespace Corvel
