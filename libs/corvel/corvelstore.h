#pragma once

#include <QString>
#include <QStringList>

#include <optional>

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

    // SQLite's full integrity check of the file (every page, every index): the problems it
    // found, none when the store is sound; nothing, with the reason in errorText, when the
    // file cannot be read as a store at all. Reads only, however damaged the file is.
    static std::optional<QStringList> checkIntegrity(QString *errorText = nullptr);

    struct RecoveryReport
    {
        qint64 savedRows = 0;
        // Rows, pages and tables that could not be read (each is one or more records lost).
        qint64 unreadableParts = 0;
        // Where the damaged file now is.
        QString keptPath;
    };
    // Makes a new store of what can still be read from the (damaged) store file: every
    // readable resource, collection and item, with the search indexes worked out anew. The
    // damaged file is moved aside unchanged (keptPath) and the new one takes its place.
    // No other program may use the store meanwhile.
    static bool recover(RecoveryReport *report, QString *errorText = nullptr);

    // Waits until no store work of this process is running and closes the connections
    // (jobs that start later open them again).
    static void waitForIdle();

    // Gives back what the store keeps for the next jobs while they do not come: closes the
    // connections of the idle store threads (with their caches and prepared statements)
    // and releases the page caches of the others. The next job opens a connection again,
    // about 2 ms. Returns once the idle ones are closed. For a program whose burst of work
    // is over; not from a store job.
    static void releaseMemory();

    // A job is likely to start within moments (a request came in and is being read): an
    // idle store thread wakes now and stays awake briefly for it, so that its wake-up
    // overlaps the caller's work instead of following it. Cheap when nothing comes.
    static void expectWork();
};
} // namespace Corvel
