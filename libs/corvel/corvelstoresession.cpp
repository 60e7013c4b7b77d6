#include "corvelstoresession_p.h"

#include "corveljob.h"
#include "corvelschema_p.h"
#include "corvelsqlitesearch_p.h"
#include "corvelsqlitestatement_p.h"
#include "corvelstoreengine_p.h"

#include <QAtomicInteger>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QThreadStorage>
#include <QVariant>

#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace Qt::StringLiterals;

namespace Corvel
{
namespace
{
// SQLite result codes (the low byte of an extended code).
constexpr int SqliteBusy = 5;
constexpr int SqliteLocked = 6;
constexpr int SqliteReadOnly = 8;
constexpr int SqliteCorrupt = 11;
constexpr int SqliteNotADatabase = 26;

int primaryCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

QString errorDetail(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty()) {
        text = error.driverText();
    }
    return text;
}

// Statements a connection keeps prepared: the store's reads use a few dozen texts at most;
// a text made up at run time (a search of many terms) must not make the list grow for ever.
constexpr qsizetype MaxKeptStatements = 64;

QAtomicInteger<quint64> sConnectionCounter;
QBasicMutex sCreateFileMutex;

// SQLite's quick check reads every page of the file: 0.8 s for a store of 100,000 mails and
// 20,000 contacts (520 MB) with its pages cached, more from a cold disk. Files up to this
// size are checked when the process first opens them, in well under a second; larger ones
// just before the process' first write, so that opening a big store for reading stays quick.
constexpr qint64 CheckAtOpenMaxBytes = qint64(256) << 20;

// What the quick check found, per file (device, inode and birth time, so that a store put
// in place of a damaged one is checked anew, and so is a new file that got the inode of a
// deleted one), once per process. The mutex is held during a check: the other connections
// wait for its answer rather than read every page again.
struct IntegrityRecord
{
    bool checked = false;
    QString damage;
};
// Every live session, so that their memory can be released from any thread.
QBasicMutex sSessionsMutex;
QList<StoreSession *> sLiveSessions;

QBasicMutex sIntegrityMutex;
QHash<QString, IntegrityRecord> sIntegrity;

std::optional<QString> fileKey(const QString &path)
{
    const QString key = storeFileIdentity(path);
    return key.isEmpty() ? std::nullopt : std::optional<QString>(key);
}
} // namespace

QString storeFileIdentity(const QString &path)
{
    // The device and inode, and when the file was made: an inode that a deleted file left is
    // given to the next new file, which is another store.
    struct statx info = {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_INO | STATX_BTIME, &info) != 0) {
        return QString();
    }
    QString key = u"%1:%2:%3"_s.arg(quint64(makedev(info.stx_dev_major, info.stx_dev_minor))).arg(info.stx_ino);
    if (info.stx_mask & STATX_BTIME) {
        key += u":%1.%2"_s.arg(info.stx_btime.tv_sec).arg(info.stx_btime.tv_nsec);
    }
    return key;
}

StoreSession &StoreSession::current()
{
    // One session per store thread, closed when the thread ends.
    static QThreadStorage<StoreSession *> sSessions;
    if (!sSessions.hasLocalData()) {
        sSessions.setLocalData(new StoreSession);
    }
    return *sSessions.localData();
}

StoreSession::StoreSession()
    : mConnectionName(u"corvel-store-%1"_s.arg(sConnectionCounter.fetchAndAddRelaxed(1)))
{
    const QMutexLocker lock(&sSessionsMutex);
    sLiveSessions.append(this);
}

StoreSession::~StoreSession()
{
    {
        // Out of reach of releaseIdleMemory() before the connection goes.
        const QMutexLocker lock(&sSessionsMutex);
        sLiveSessions.removeOne(this);
    }
    close();
}

StoreSession::Work::Work(StoreSession &session)
    : mSession(session)
{
    mSession.mWorkMutex.lock();
}

StoreSession::Work::~Work()
{
    mSession.endWork();
    mSession.mWorkMutex.unlock();
}

void StoreSession::endWork()
{
    // A kept statement that was not read to its end would hold its read transaction open,
    // and with it an old snapshot of the file, until its next use.
    for (auto &[sql, query] : mKept) {
        if (query.isActive()) {
            query.finish();
        }
    }
}

void StoreSession::releaseIdleMemory()
{
    const QMutexLocker lock(&sSessionsMutex);
    for (StoreSession *session : std::as_const(sLiveSessions)) {
        // A connection at work keeps its cache; it is released the next time.
        if (!session->mWorkMutex.tryLock()) {
            continue;
        }
        if (session->mHandle) {
            sqlite3_db_release_memory(session->mHandle);
        }
        session->mWorkMutex.unlock();
    }
}

void StoreSession::close()
{
    // Before the connection: SQLite does not close one that has statements left.
    finalizeStatements();
    mKept.clear();
    mCollectionTreeMemo.reset();
    mHandle = nullptr;
    if (mDb.isValid()) {
        mDb.close();
        mDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(mConnectionName);
    }
    mPath.clear();
    mBusyTimeoutMs = -1;
    mInTransaction = false;
    mInRead = false;
    mIntegrityKnown = false;
    mDamaged = false;
    mDamage.clear();
}

bool StoreSession::ensureOpen(StoreOutcome &out)
{
    const StoreEngine::Config config = StoreEngine::instance().config();
    if (mDb.isOpen() && mPath != config.path) {
        close();
    }
    if (!mDb.isOpen()) {
        mBusyTimeoutMs = config.busyTimeoutMs;
        if (!open(config.path, out)) {
            close();
            return false;
        }
        mPath = config.path;
    }
    if (mBusyTimeoutMs != config.busyTimeoutMs) {
        mBusyTimeoutMs = config.busyTimeoutMs;
        if (!run(u"PRAGMA busy_timeout = %1"_s.arg(mBusyTimeoutMs), out)) {
            return false;
        }
    }
    return true;
}

bool StoreSession::open(const QString &path, StoreOutcome &out)
{
    const QFileInfo info(path);
    QDir dir = info.absoluteDir();
    if (!dir.exists()) {
        if (!QDir().mkpath(dir.absolutePath())) {
            out = StoreOutcome::failure(Job::StoreUnavailableError,
                                        u"Cannot create the folder of the store database %1"_s.arg(
                                            StoreEngine::displayPath(dir.absolutePath())));
            return false;
        }
        // Personal data: the folder is the user's alone.
        QFile::setPermissions(dir.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    {
        // Create the file ourselves so that it (and the journal files SQLite derives from
        // it) is readable by the user alone. Closing that file drops every lock this process
        // holds on it (POSIX locks belong to the process, not to the descriptor), so no store
        // thread may have it open in SQLite meanwhile: each one looks here first.
        const QMutexLocker lock(&sCreateFileMutex);
        if (!QFileInfo::exists(path)) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            }
        }
    }

    mDb = QSqlDatabase::addDatabase(u"QSQLITE"_s, mConnectionName);
    mDb.setDatabaseName(path);
    mDb.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(mBusyTimeoutMs));
    if (!mDb.open()) {
        out = StoreOutcome::failure(Job::StoreUnavailableError,
                                    u"Cannot open the store database %1: %2"_s.arg(StoreEngine::displayPath(path),
                                                                                   errorDetail(mDb.lastError())));
        return false;
    }
    const QVariant handle = mDb.driver() ? mDb.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
        mHandle = *static_cast<sqlite3 *const *>(handle.constData());
    }
    if (!mHandle) {
        out = StoreOutcome::failure(
            Job::StoreUnavailableError,
            u"Cannot open the store database %1: the database driver gives no SQLite handle"_s.arg(
                StoreEngine::displayPath(path)));
        return false;
    }
    // The mail index's tokenizer and the text check come before the first statement: even
    // deleting an item touches the index.
    QString extensionError;
    if (!installSearchExtensions(mDb, extensionError)) {
        out = StoreOutcome::failure(
            Job::StoreUnavailableError,
            u"Cannot open the store database %1: %2"_s.arg(StoreEngine::displayPath(path), extensionError));
        return false;
    }
    return checkAndUpgrade(out);
}

bool StoreSession::checkAndUpgrade(StoreOutcome &out)
{
    // Opening is tried again while the file is busy, until the busy timeout has really
    // passed. SQLite waits that long by itself for most locks, but answers some at once:
    // switching the journal mode while another connection reads, or two connections that
    // both try it. A store that other connections and processes open at the same moment
    // must not fail on that.
    QElapsedTimer waited;
    waited.start();
    int pauseMs = 1;
    for (;;) {
        const OpenStep step = checkAndUpgradeOnce(out);
        if (step == OpenStep::Done) {
            // The page cache holds what a broad read touches (a search matching thousands
            // of contacts reads their rows and summaries; SQLite's default of 2 MB sent most
            // of those pages back to the file system at every call); an idle connection
            // gives it back (releaseIdleMemory()). Set only now: the check at open reads
            // every page, which would otherwise stay cached after it.
            return run(u"PRAGMA cache_size = %1"_s.arg(CacheSize), out);
        }
        if (step != OpenStep::Busy) {
            return false;
        }
        const qint64 leftMs = mBusyTimeoutMs - waited.elapsed();
        if (leftMs <= 0) {
            return false;
        }
        // A little apart, so that two connections that collided do not collide again.
        const int jitterMs = int(QRandomGenerator::global()->bounded(pauseMs + 1));
        QThread::msleep(std::min<qint64>(leftMs, pauseMs + jitterMs));
        pauseMs = std::min(pauseMs * 2, 50);
    }
}

StoreSession::OpenStep StoreSession::checkAndUpgradeOnce(StoreOutcome &out)
{
    const auto stepFor = [](const StoreOutcome &outcome) {
        return outcome.error == Job::StoreBusyError ? OpenStep::Busy : OpenStep::Failed;
    };
    // Nothing may be written before the file is known to be ours: a file that is no
    // database, or a store of a newer version, stays exactly as it is.
    FileState state;
    if (!readFileState(state, out)) {
        return stepFor(out);
    }
    if (!acceptFile(state, out)) {
        return OpenStep::Failed;
    }

    // Settings of this connection.
    // The file is not memory-mapped: a mail search that walks the whole store would be
    // faster by a third, but every page it touched would then count as the process's own
    // memory (close to the size of the store), which is not what a background service
    // should show.
    // Sorts stay in memory: a fetch of every event from the root sorts their payloads, which
    // SQLite would otherwise write to a temporary file and read back at each call.
    if (!run(u"PRAGMA foreign_keys = ON"_s, out) || !run(u"PRAGMA synchronous = NORMAL"_s, out) ||
        !run(u"PRAGMA temp_store = MEMORY"_s, out)) {
        return stepFor(out);
    }

    // The check comes before anything is written, the upgrade included.
    if (QFileInfo(mDb.databaseName()).size() <= CheckAtOpenMaxBytes && !checkIntegrity(out)) {
        return stepFor(out);
    }
    if (mDamaged) {
        // Read as it is: no upgrade, no switch of the journal mode. A layout this program
        // does not read without an upgrade cannot be read at all.
        if (state.version < Schema::Version) {
            out = damagedOutcome();
            return OpenStep::Failed;
        }
        return OpenStep::Done;
    }

    if (state.version < Schema::Version) {
        // Making or upgrading the store is one step under the write lock: every other
        // connection, in this process or another, waits here and then finds it done.
        if (!beginWrite(out)) {
            return stepFor(out);
        }
        if (!readFileState(state, out) || !acceptFile(state, out)) {
            rollback();
            return stepFor(out);
        }
        const int from = state.version;
        if (from < Schema::Version && !Schema::upgrade(*this, from, out)) {
            rollback();
            return stepFor(out);
        }
        if (!commit(out)) {
            return stepFor(out);
        }
        if (from == 0) {
            qCDebug(lcCorvelStore) << "created the store database" << displayPath();
        } else if (from < Schema::Version) {
            qCInfo(lcCorvelStore) << "store database" << displayPath() << "brought from schema" << from << "to"
                                  << Schema::Version;
        }
    }

    // WAL lets the server read while corvelctl writes. The mode persists in the file but
    // cannot be switched inside a transaction, so it comes once the store is known to be
    // ours; a store that another connection has just made may not have it yet.
    if (!ensureWriteAheadLog(out)) {
        return stepFor(out);
    }
    return OpenStep::Done;
}

bool StoreSession::readFileState(FileState &state, StoreOutcome &out)
{
    // One statement, so one read transaction: the three values come from one version of the
    // file even while another connection is making the store.
    QSqlQuery query(mDb);
    if (!query.exec(u"SELECT (SELECT user_version FROM pragma_user_version), "
                    "(SELECT application_id FROM pragma_application_id), (SELECT count(*) FROM sqlite_master)"_s) ||
        !query.next()) {
        const QSqlError error = query.lastError();
        const int code = primaryCode(error);
        if (code == SqliteNotADatabase) {
            out = refusal(u"is not a Corvel store database"_s);
        } else if (code == SqliteCorrupt) {
            out = StoreOutcome::failure(
                Job::StoreUnavailableError,
                u"The store database %1 is damaged (%2) and cannot be opened; it was left "
                "untouched. \"corvelctl recover\" makes a new store of what can still be "
                "read and keeps the damaged file beside it."_s.arg(displayPath(), errorDetail(error)));
        } else {
            out = failureFor(error);
        }
        return false;
    }
    state.version = query.value(0).toInt();
    state.applicationId = query.value(1).toInt();
    state.tables = query.value(2).toInt();
    return true;
}

bool StoreSession::acceptFile(const FileState &state, StoreOutcome &out) const
{
    if ((state.version > 0 || state.tables > 0) && state.applicationId != Schema::ApplicationId) {
        out = refusal(u"is a database of another program, not a Corvel store"_s);
        return false;
    }
    if (state.version > Schema::Version) {
        out = StoreOutcome::failure(
            Job::StoreUnavailableError,
            u"The store database %1 has schema version %2, newer than this program understands (%3); it was left "
            "untouched. Use a newer version of the program."_s.arg(displayPath(), QString::number(state.version),
                                                                   QString::number(Schema::Version)));
        return false;
    }
    return true;
}

StoreOutcome StoreSession::refusal(const QString &why) const
{
    return StoreOutcome::failure(
        Job::StoreUnavailableError,
        u"The file %1 %2; it was left untouched. Move it away to start a new store."_s.arg(displayPath(), why));
}

bool StoreSession::ensureWriteAheadLog(StoreOutcome &out)
{
    {
        QSqlQuery query(mDb);
        if (!query.exec(u"PRAGMA journal_mode"_s) || !query.next()) {
            out = failureFor(query.lastError());
            return false;
        }
        if (query.value(0).toString().compare(u"wal"_s, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return run(u"PRAGMA journal_mode = WAL"_s, out);
}

bool StoreSession::checkIntegrity(StoreOutcome &out)
{
    if (mIntegrityKnown) {
        return true;
    }
    const std::optional<QString> key = fileKey(mDb.databaseName());
    const QMutexLocker lock(&sIntegrityMutex);
    IntegrityRecord record = key ? sIntegrity.value(*key) : IntegrityRecord();
    if (!record.checked) {
        QElapsedTimer timer;
        timer.start();
        // One problem is enough to know; the full list is what "corvelctl check" is for.
        QSqlQuery query(mDb);
        if (query.exec(u"PRAGMA quick_check(1)"_s) && query.next()) {
            const QString answer = query.value(0).toString();
            record.damage = answer == u"ok"_s ? QString() : answer.simplified();
        } else {
            const QSqlError error = query.lastError();
            if (primaryCode(error) != SqliteCorrupt && primaryCode(error) != SqliteNotADatabase) {
                out = failureFor(error);
                return false;
            }
            record.damage = errorDetail(error);
        }
        record.checked = true;
        if (key) {
            sIntegrity.insert(*key, record);
        }
        qCDebug(lcCorvelStore) << "quick check of the store took" << timer.elapsed() << "ms";
        if (!record.damage.isEmpty()) {
            qCWarning(lcCorvelStore).noquote()
                << "the store database is damaged and opened for reading only:" << record.damage;
        }
    }
    mIntegrityKnown = true;
    mDamaged = !record.damage.isEmpty();
    mDamage = record.damage;
    if (mDamaged) {
        // Besides beginWrite()'s refusal: no statement of this connection changes the file.
        run(u"PRAGMA query_only = ON"_s, out);
        out = StoreOutcome();
    }
    return true;
}

StoreOutcome StoreSession::damagedOutcome() const
{
    return StoreOutcome::failure(
        Job::StoreUnavailableError,
        u"The store database %1 is damaged (%2), so it is open for reading only and nothing is written to it. "
        "\"corvelctl check\" lists the damage; \"corvelctl recover\" makes a new store of what can still be read "
        "and keeps the damaged file beside it."_s.arg(displayPath(), mDamage));
}

QString StoreSession::displayPath() const
{
    return StoreEngine::displayPath(mDb.databaseName());
}

bool StoreSession::prepare(QSqlQuery &query, const QString &sql, StoreOutcome &out)
{
    query = QSqlQuery(mDb);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        out = failureFor(query.lastError());
        qCWarning(lcCorvelStore) << "cannot prepare" << sql << query.lastError().text();
        return false;
    }
    return true;
}

bool StoreSession::prepareKept(KeptQuery &query, const QString &sql, StoreOutcome &out)
{
    query.mKept = nullptr;
    query.mOwn.reset();
    auto kept = mKept.find(sql);
    if (kept == mKept.end()) {
        QSqlQuery prepared;
        if (!prepare(prepared, sql, out)) {
            return false;
        }
        kept = mKept.emplace(sql, std::move(prepared)).first;
    } else if (kept->second.isActive() && kept->second.at() != QSql::AfterLastRow) {
        // Still being read: a statement of the caller's own.
        query.mOwn.emplace();
        return prepare(*query.mOwn, sql, out);
    }
    query.mKept = &kept->second;
    return true;
}

bool StoreSession::exec(QSqlQuery &query, StoreOutcome &out)
{
    if (!query.exec()) {
        out = failureFor(query.lastError());
        return false;
    }
    return true;
}

bool StoreSession::run(const QString &sql, StoreOutcome &out)
{
    QSqlQuery query;
    return prepare(query, sql, out) && exec(query, out);
}

sqlite3_stmt *StoreSession::takeStatement(const QByteArray &sql)
{
    return mStatements.take(sql);
}

void StoreSession::keepStatement(const QByteArray &sql, sqlite3_stmt *statement)
{
    // A nested run of the same SQL prepared one of its own; one of them is enough.
    if (!mHandle || mStatements.contains(sql)) {
        sqlite3_finalize(statement);
        return;
    }
    if (mStatements.size() >= MaxKeptStatements) {
        const auto oldest = mStatements.begin();
        sqlite3_finalize(oldest.value());
        mStatements.erase(oldest);
    }
    mStatements.insert(sql, statement);
}

void StoreSession::finalizeStatements()
{
    for (sqlite3_stmt *statement : std::as_const(mStatements)) {
        sqlite3_finalize(statement);
    }
    mStatements.clear();
}

bool StoreSession::beginWrite(StoreOutcome &out)
{
    if (!checkIntegrity(out)) {
        return false;
    }
    if (mDamaged) {
        out = damagedOutcome();
        return false;
    }
    // What was read before is not part of the write: its snapshot ends here.
    endRead();
    if (!run(u"BEGIN IMMEDIATE"_s, out)) {
        return false;
    }
    mInTransaction = true;
    return true;
}

bool StoreSession::commit(StoreOutcome &out)
{
    if (!run(u"COMMIT"_s, out)) {
        rollback();
        return false;
    }
    mInTransaction = false;
    return true;
}

void StoreSession::rollback()
{
    StoreOutcome ignored;
    run(u"ROLLBACK"_s, ignored);
    mInTransaction = false;
}

bool StoreSession::beginRead(StoreOutcome &out)
{
    if (mInTransaction || mInRead) {
        return false;
    }
    // On SQLite's own interface with a kept statement: through Qt's driver, beginning and
    // ending the transaction cost more than the look-ups it spares for a small job.
    SqliteStatement begin(*this);
    if (!begin.prepare(u"BEGIN"_s, out) || !begin.run(out)) {
        return false;
    }
    mInRead = true;
    return true;
}

void StoreSession::endRead()
{
    if (!mInRead) {
        return;
    }
    mInRead = false;
    // A read transaction has nothing to keep: should COMMIT fail, ROLLBACK ends it all the same.
    StoreOutcome ignored;
    SqliteStatement commit(*this);
    if (!commit.prepare(u"COMMIT"_s, ignored) || !commit.run(ignored)) {
        run(u"ROLLBACK"_s, ignored);
    }
}

ReadSnapshot::ReadSnapshot(StoreSession &session)
    : mSession(session)
{
    // Without the transaction the work still runs, each statement in its own.
    StoreOutcome ignored;
    mBegun = mSession.beginRead(ignored);
}

ReadSnapshot::~ReadSnapshot()
{
    if (mBegun) {
        mSession.endRead();
    }
}

StoreOutcome StoreSession::failureFor(const QSqlError &error) const
{
    return failureFor(primaryCode(error), errorDetail(error));
}

StoreOutcome StoreSession::failureFor(int extendedCode, const QString &detail) const
{
    const int code = extendedCode < 0 ? extendedCode : (extendedCode & 0xff);
    if (mDamaged && code == SqliteReadOnly) {
        return damagedOutcome();
    }
    if (code == SqliteBusy || code == SqliteLocked) {
        return StoreOutcome::failure(
            Job::StoreBusyError,
            u"The store is busy: another program kept its database locked for more than %1 ms. "
            "Try again later."_s.arg(mBusyTimeoutMs));
    }
    return StoreOutcome::failure(Job::DatabaseError, u"Store database error: %1"_s.arg(detail));
}

StoreOutcome runWriteTransaction(StoreSession &session, const std::function<bool(StoreOutcome &)> &fn)
{
    StoreOutcome out;
    if (!session.beginWrite(out)) {
        return out;
    }
    if (!fn(out)) {
        session.rollback();
        if (out.isOk()) {
            out = StoreOutcome::failure(Job::DatabaseError, u"Store database error"_s);
        }
        return out;
    }
    if (session.isCanceled()) {
        session.rollback();
        return StoreOutcome::failure(Job::KilledJobError, u"The operation was cancelled."_s);
    }
    session.commit(out);
    return out;
}
} // namespace Corvel
