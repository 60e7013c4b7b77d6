#include "corvelindexer_p.h"
#include "corveljob.h"
#include "corvelschema_p.h"
#include "corvelstore.h"
#include "corvelstoreengine_p.h"
#include "corvelstoresession_p.h"
#include "corvelsyncrun_p.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <cstdio>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace Corvel
{
namespace
{
// The tables that hold what the user stored, parents before children; the search tables
// are worked out again from the items.
// Folder resources keep their folder and what the store recorded of each item's file, so
// that a recovered store neither reads every file again nor loses its conflict checks.
const char *const sDataTables[] = {"resources", "resource_folders", "collections", "special_collections",
                                   "items",     "item_files"};

// A connection that only reads the damaged file: SQLite never writes through it, so the
// file is kept as it was found.
class DamagedFile
{
public:
    explicit DamagedFile(const QString &path)
        : mName(u"corvel-recovery-%1"_s.arg(quintptr(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, mName);
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        db.open();
    }
    ~DamagedFile()
    {
        QSqlDatabase::database(mName, false).close();
        QSqlDatabase::removeDatabase(mName);
    }
    Q_DISABLE_COPY_MOVE(DamagedFile)

    QSqlDatabase database() const { return QSqlDatabase::database(mName, false); }

private:
    QString mName;
};

// The next rowid after `after` that can be found in the table. Past a page that cannot be
// read, the search starts further on, twice as far each time, until the last rowid.
std::optional<qint64> nextRowId(QSqlQuery &find, qint64 after, qint64 last, Store::RecoveryReport &report)
{
    qint64 step = 0;
    while (step < last - after) {
        find.bindValue(0, after + step);
        if (find.exec() && find.next()) {
            const qint64 rowId = find.value(0).toLongLong();
            find.finish();
            return rowId;
        }
        const bool failed = find.lastError().isValid();
        find.finish();
        if (!failed) {
            return std::nullopt;
        }
        if (step == 0) {
            ++report.unreadableParts;
        }
        step = step == 0 ? 1 : step * 2;
    }
    return std::nullopt;
}

// Copies every row of the table that can still be read, one by one, so that a damaged page
// costs the rows on it and no more.
bool copyTable(const QString &table, QSqlDatabase &from, StoreSession &to, Store::RecoveryReport &report,
               StoreOutcome &out)
{
    QSqlQuery bounds(from);
    const qint64 last = bounds.exec(u"SELECT max(rowid) FROM %1"_s.arg(table)) && bounds.next()
        ? bounds.value(0).toLongLong()
        : std::numeric_limits<qint64>::max();
    bounds.finish();
    QSqlQuery find(from);
    QSqlQuery read(from);
    find.setForwardOnly(true);
    read.setForwardOnly(true);
    if (!find.prepare(u"SELECT rowid FROM %1 WHERE rowid > ? ORDER BY rowid LIMIT 1"_s.arg(table)) ||
        !read.prepare(u"SELECT * FROM %1 WHERE rowid = ?"_s.arg(table))) {
        // Not even the table's layout can be read: nothing of it is saved.
        ++report.unreadableParts;
        return true;
    }
    QSqlQuery write;
    // Rowids of these tables start at 1.
    qint64 after = 0;
    int columns = -1;
    while (const std::optional<qint64> rowId = nextRowId(find, after, last, report)) {
        after = *rowId;
        read.bindValue(0, *rowId);
        if (!read.exec() || !read.next()) {
            read.finish();
            ++report.unreadableParts;
            continue;
        }
        const QSqlRecord record = read.record();
        if (columns != record.count()) {
            columns = record.count();
            QStringList marks;
            for (int i = 0; i < columns; ++i) {
                marks << u"?"_s;
            }
            if (!to.prepare(write, u"INSERT INTO %1 VALUES (%2)"_s.arg(table, marks.join(u", "_s)), out)) {
                return false;
            }
        }
        for (int i = 0; i < columns; ++i) {
            write.bindValue(i, record.value(i));
        }
        read.finish();
        // A row whose parent was lost (or that breaks the layout otherwise) is lost with it.
        if (write.exec()) {
            ++report.savedRows;
        } else {
            ++report.unreadableParts;
        }
    }
    return true;
}

bool reindexItems(StoreSession &session, StoreOutcome &out)
{
    QSqlQuery items;
    if (!session.prepare(items, u"SELECT id, mime_type, payload FROM items ORDER BY id"_s, out) ||
        !session.exec(items, out)) {
        return false;
    }
    IndexUpdater indexes(session);
    while (items.next()) {
        Item item(items.value(1).toString());
        item.setId(items.value(0).toLongLong());
        item.setPayloadData(items.value(2).toByteArray());
        if (!indexes.add(item.id(), item, out)) {
            return false;
        }
    }
    return true;
}
} // namespace

bool Store::recover(RecoveryReport *report, QString *errorText)
{
    RecoveryReport result;
    const auto fail = [errorText](const QString &text) {
        if (errorText) {
            *errorText = text;
        }
        return false;
    };
    const QString path = databasePath();
    if (!QFileInfo::exists(path)) {
        return fail(u"There is no store database %1."_s.arg(StoreEngine::displayPath(path)));
    }
    // No connection of this process may keep the damaged file open while it is moved.
    waitForIdle();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss"_s);
    const QString recovered = path + u".recovered-"_s + stamp;
    result.keptPath = path + u".damaged-"_s + stamp;
    QFile::remove(recovered);

    StoreEngine::instance().setPathOverride(recovered);
    StoreOutcome outcome = runSync([&](StoreSession &session) {
        DamagedFile damaged(path);
        QSqlDatabase from = damaged.database();
        if (!from.isOpen()) {
            return StoreOutcome::failure(Job::StoreUnavailableError, u"The damaged store cannot be opened at all."_s);
        }
        QSqlQuery version(from);
        if (!version.exec(u"PRAGMA user_version"_s) || !version.next() || version.value(0).toInt() != Schema::Version) {
            return StoreOutcome::failure(
                Job::StoreUnavailableError,
                u"The damaged store is not of this program's layout (version %1), so it is not recovered."_s.arg(
                    Schema::Version));
        }
        version.finish();
        return runWriteTransaction(session, [&](StoreOutcome &out) {
            // The new store's own defaults make way for what the damaged one held.
            for (const char *table :
                 {"item_files", "special_collections", "items", "collections", "resource_folders", "resources"}) {
                if (!session.run(u"DELETE FROM %1"_s.arg(QLatin1StringView(table)), out)) {
                    return false;
                }
            }
            for (const char *table : sDataTables) {
                if (!copyTable(QString::fromLatin1(table), from, session, result, out)) {
                    return false;
                }
            }
            return reindexItems(session, out);
        });
    });
    waitForIdle();
    StoreEngine::instance().setPathOverride(path == StoreEngine::defaultPath() ? QString() : path);
    if (!outcome.isOk()) {
        QFile::remove(recovered);
        QFile::remove(recovered + u"-wal"_s);
        QFile::remove(recovered + u"-shm"_s);
        return fail(outcome.errorText);
    }

    // The damaged file (with its write-ahead log, which belongs to it) moves aside as it
    // is; the new store takes its place.
    for (const QString &suffix : {u""_s, u"-wal"_s}) {
        if (QFileInfo::exists(path + suffix) &&
            std::rename(QFile::encodeName(path + suffix).constData(),
                        QFile::encodeName(result.keptPath + suffix).constData()) != 0) {
            return fail(u"The recovered store is %1; the damaged one could not be moved aside."_s.arg(
                StoreEngine::displayPath(recovered)));
        }
    }
    QFile::remove(path + u"-shm"_s);
    if (std::rename(QFile::encodeName(recovered).constData(), QFile::encodeName(path).constData()) != 0) {
        return fail(
            u"The recovered store is %1; it could not be moved into place."_s.arg(StoreEngine::displayPath(recovered)));
    }
    if (report) {
        *report = result;
    }
    return true;
}
} // namespace Corvel
