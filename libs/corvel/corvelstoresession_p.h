#pragma once

// Internal to the store library.

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class QSqlError;
struct sqlite3;
struct sqlite3_stmt;

namespace Corvel
{
// What a piece of store work ended with: error 0, or one of Job::StoreError with a text
// for the user.
struct StoreOutcome
{
    int error = 0;
    QString errorText;

    bool isOk() const { return error == 0; }
    static StoreOutcome failure(int error, const QString &text) { return {error, text}; }
};

// The database connection of one store thread. Opened on first use, and opened again when
// the configured path changes; a failed open is tried again by the next job, so that a
// user who moved a broken file away need not restart anything.
class StoreSession
{
public:
    // The session of the calling store thread.
    static StoreSession &current();

    // Holds a session for one piece of work on its thread: nothing else touches the
    // connection meanwhile (releaseIdleMemory() passes it by), and at the end the
    // statements it keeps prepared let go of what they read.
    class Work
    {
    public:
        explicit Work(StoreSession &session);
        ~Work();
        Q_DISABLE_COPY_MOVE(Work)

    private:
        StoreSession &mSession;
    };

    // The page cache of a connection, as PRAGMA cache_size takes it (negative: KiB).
    static constexpr int CacheSize = -16384;

    // Gives back the page cache of every connection that is not at work; they stay open,
    // with their schema and prepared statements, for the next call. Any thread.
    static void releaseIdleMemory();

    ~StoreSession();
    Q_DISABLE_COPY_MOVE(StoreSession)

    // Makes sure the connection is open on the configured file with a current schema.
    bool ensureOpen(StoreOutcome &out);

    QSqlDatabase &database() { return mDb; }
    QString path() const { return mPath; }
    // The open file as texts for the user name it (StoreEngine::displayPath()).
    QString displayPath() const;

    // A forward-only query prepared on this connection; false (out set) on failure.
    bool prepare(QSqlQuery &query, const QString &sql, StoreOutcome &out);
    // A statement from prepareKept(): the one the connection keeps, or one of its own.
    class KeptQuery
    {
    public:
        KeptQuery() = default;
        Q_DISABLE_COPY_MOVE(KeptQuery)
        QSqlQuery &operator*() { return mOwn ? *mOwn : *mKept; }
        QSqlQuery *operator->() { return &**this; }

    private:
        friend class StoreSession;
        QSqlQuery *mKept = nullptr;
        std::optional<QSqlQuery> mOwn;
    };
    // Like prepare(), but the statement stays prepared on this connection for the next
    // time: for statements that run on most calls (parsing one costs more than running it)
    // and are read to their end. One that is still being read further up the stack is not
    // handed out twice; the caller then gets a statement of its own.
    bool prepareKept(KeptQuery &query, const QString &sql, StoreOutcome &out);
    bool exec(QSqlQuery &query, StoreOutcome &out);
    // Prepare and run a statement without parameters.
    bool run(const QString &sql, StoreOutcome &out);

    // SQLite's own handle of the open connection (see SqliteStatement); null when closed.
    sqlite3 *handle() const { return mHandle; }
    // A statement of this connection for sql, prepared at its first use and kept for the
    // next: null when none is kept (never prepared, or in use by an enclosing run of the
    // same SQL). Given back with keepStatement() once reset.
    sqlite3_stmt *takeStatement(const QByteArray &sql);
    void keepStatement(const QByteArray &sql, sqlite3_stmt *statement);

    // A write transaction that takes the write lock at once (BEGIN IMMEDIATE), so that
    // waiting for another writer happens here, under the busy timeout, and never as a
    // failed upgrade in the middle of the work.
    bool beginWrite(StoreOutcome &out);
    bool commit(StoreOutcome &out);
    void rollback();
    bool inTransaction() const { return mInTransaction; }
    // A read transaction (deferred BEGIN) around work of many small statements: without one,
    // each statement that finishes while no other is active ends its own read transaction,
    // and the next one takes the file's read lock again. It also gives the reads one version
    // of the file. Does nothing inside a transaction already open; ended by endRead() or by
    // beginWrite(), so that a write never starts from an old snapshot.
    bool beginRead(StoreOutcome &out);
    void endRead();

    // Whether SQLite's quick check found the file damaged; such a store is read, never
    // written (every write fails with damagedOutcome()).
    bool isDamaged() const { return mDamaged; }
    StoreOutcome damagedOutcome() const;

    // The outcome for a failed statement: a busy store, or a database error.
    StoreOutcome failureFor(const QSqlError &error) const;
    // The same for SQLite's result code (extended or primary) and its message.
    StoreOutcome failureFor(int code, const QString &detail) const;

    // What a reader may keep on this connection from one piece of work to the next, with
    // what tells it whether the file changed meanwhile (see loadCollectionTree()); dropped
    // with the connection.
    std::shared_ptr<void> &collectionTreeMemo() { return mCollectionTreeMemo; }

    // Whether the job that runs the current work was killed meanwhile.
    bool isCanceled() const { return mIsCanceled && mIsCanceled(); }
    void setCancelCheck(std::function<bool()> check) { mIsCanceled = std::move(check); }

private:
    StoreSession();
    void close();
    void endWork();
    bool open(const QString &path, StoreOutcome &out);
    // What decides whether a file may become or stay a store.
    struct FileState
    {
        int version = 0;
        int applicationId = 0;
        int tables = 0;
    };
    enum class OpenStep { Done, Failed, Busy };

    bool checkAndUpgrade(StoreOutcome &out);
    OpenStep checkAndUpgradeOnce(StoreOutcome &out);
    bool readFileState(FileState &state, StoreOutcome &out);
    bool acceptFile(const FileState &state, StoreOutcome &out) const;
    StoreOutcome refusal(const QString &why) const;
    bool ensureWriteAheadLog(StoreOutcome &out);
    bool checkIntegrity(StoreOutcome &out);

    void finalizeStatements();

    QString mConnectionName;
    QSqlDatabase mDb;
    // The open connection's own handle, for what Qt's driver does not offer; set and
    // cleared on the session's thread with mWorkMutex held.
    sqlite3 *mHandle = nullptr;
    QHash<QByteArray, sqlite3_stmt *> mStatements;
    std::unordered_map<QString, QSqlQuery> mKept;
    // Held during a piece of work and while another thread releases the connection's memory.
    QMutex mWorkMutex;
    QString mPath;
    int mBusyTimeoutMs = -1;
    bool mInTransaction = false;
    bool mInRead = false;
    bool mIntegrityKnown = false;
    bool mDamaged = false;
    QString mDamage;
    std::function<bool()> mIsCanceled;
    std::shared_ptr<void> mCollectionTreeMemo;
};

// What tells one store file from another on the same path, or from one made later in the
// place of a deleted one: empty when the file cannot be looked at.
QString storeFileIdentity(const QString &path);

// Holds a read transaction of the session for its lifetime (see StoreSession::beginRead()).
// Declared before the statements of the work, so that it ends after them.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(StoreSession &session);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

private:
    StoreSession &mSession;
    bool mBegun = false;
};

// Runs fn inside a write transaction: commits when it succeeds, rolls back when it fails
// or when the job was killed before the commit (a killed write leaves nothing behind when
// the kill came first).
StoreOutcome runWriteTransaction(StoreSession &session, const std::function<bool(StoreOutcome &)> &fn);
} // namespace Corvel
