/*
 * Runs one SQL statement on SQLite's C interface through a prepared handle that the session keeps
 * between uses. The order of calls is prepare(), then the binds from the first parameter on, then
 * either run() to the end or next() row by row with the column readers in between. Binding returns
 * nothing: the first failure is remembered and comes out of run() or next(). The destructor hands
 * the handle back to the session under its SQL text.
 */
#include "corvelsqlitestatement_p.h"

#include "corveljob.h"
#include "corvelstoreengine_p.h"
#include "corvelstoresession_p.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace Corvel
{
SqliteStatement::SqliteStatement(StoreSession &session)
    : mSession(session)
{ }

SqliteStatement::~SqliteStatement()
{
    // Null when prepare() was never called or failed, so there is nothing to give back.
    if (!mStatement) {
        return;
    }
    // A reset returns the error of the last step again; it is ignored here because run() or next()
    // has already reported it.
    sqlite3_reset(mStatement);
    // A reset leaves the bindings in place. Clearing them keeps the stored handle from pointing at
    // caller memory bound with SQLITE_STATIC, and from passing old values to the next user of this
    // SQL.
    sqlite3_clear_bindings(mStatement);
    if (mKept) {
        mSession.keepStatement(mSql, mStatement);
    } else {
        sqlite3_finalize(mStatement);
    }
}

bool SqliteStatement::prepare(const QString &sql, StoreOutcome &out)
{
    // One object serves one SQL text: a second prepare() would overwrite the handle, and the
    // destructor gives back only one.
    Q_ASSERT(!mStatement);
    sqlite3 *db = mSession.handle();
    if (!db) {
        out = StoreOutcome::failure(Job::StoreUnavailableError, u"The store database is not open"_s);
        return false;
    }
    mSql = sql.toUtf8();
    mStatement = mSession.takeStatement(mSql);
    if (mStatement) {
        mKept = true;
        return true;
    }
    // Kept by the session after this run, so SQLite is told it will live long.
    const int rc =
        sqlite3_prepare_v3(db, mSql.constData(), int(mSql.size()), SQLITE_PREPARE_PERSISTENT, &mStatement, nullptr);
    if (rc != SQLITE_OK || !mStatement) {
        // The message is copied before the finalize, since later calls on the connection may
        // replace it.
        const QString detail = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(mStatement);
        mStatement = nullptr;
        out = mSession.failureFor(rc, detail);
        qCWarning(lcCorvelStore) << "cannot prepare" << sql << detail;
        return false;
    }
    mKept = true;
    return true;
}

void SqliteStatement::addBindValue(qint64 value)
{
    // SQLite numbers parameters from 1. The counter moves on even when a bind fails, so later
    // values still land on their own parameters.
    const int rc = sqlite3_bind_int64(mStatement, mNextParameter++, value);
    if (rc != SQLITE_OK && !mBindError) {
        mBindError = rc;
    }
}

void SqliteStatement::addBindValue(const QString &value)
{
    // A null string becomes SQL NULL, while an empty one that is not null becomes a text of length
    // 0.
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT: SQLite copies the text, which the temporary does not outlive.
    const int rc = value.isNull() ? sqlite3_bind_null(mStatement, mNextParameter++)
                                  : sqlite3_bind_text64(mStatement, mNextParameter++, utf8.constData(),
                                                        sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK && !mBindError) {
        mBindError = rc;
    }
}

void SqliteStatement::addBindValue(const QByteArray &value)
{
    const int rc = value.isNull() ? sqlite3_bind_null(mStatement, mNextParameter++)
                                  : sqlite3_bind_blob64(mStatement, mNextParameter++, value.constData(),
                                                        sqlite3_uint64(value.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK && !mBindError) {
        mBindError = rc;
    }
}

void SqliteStatement::addBindValue(const QVariant &value)
{
    // In Qt 6 this catches an invalid variant or a null pointer, not a variant holding a null
    // QString or QByteArray; those go on to their own overloads, which bind NULL.
    if (value.isNull()) {
        const int rc = sqlite3_bind_null(mStatement, mNextParameter++);
        if (rc != SQLITE_OK && !mBindError) {
            mBindError = rc;
        }
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        addBindValue(value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const int rc = sqlite3_bind_double(mStatement, mNextParameter++, value.toDouble());
        if (rc != SQLITE_OK && !mBindError) {
            mBindError = rc;
        }
        return;
    }
    case QMetaType::QByteArray:
        addBindValue(value.toByteArray());
        return;
    default:
        addBindValue(value.toString());
        return;
    }
}

void SqliteStatement::addBindBytesView(QByteArrayView value)
{
    // SQLITE_STATIC makes SQLite keep the pointer itself, so the bytes must stay unchanged until
    // the parameter is bound again or the bindings are cleared.
    const int rc = !value.data()
        ? sqlite3_bind_null(mStatement, mNextParameter++)
        : sqlite3_bind_blob64(mStatement, mNextParameter++, value.data(), sqlite3_uint64(value.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK && !mBindError) {
        mBindError = rc;
    }
}

void SqliteStatement::addBindTextView(QByteArrayView utf8)
{
    const int rc = !utf8.data() ? sqlite3_bind_null(mStatement, mNextParameter++)
                                : sqlite3_bind_text64(mStatement, mNextParameter++, utf8.data(),
                                                      sqlite3_uint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK && !mBindError) {
        mBindError = rc;
    }
}

void SqliteStatement::reset()
{
    if (mStatement) {
        sqlite3_reset(mStatement);
    }
    // Only the count starts over. SQLite keeps the old values, so a parameter that is not bound
    // again runs with its previous one.
    mNextParameter = 1;
    mBindError = 0;
}

bool SqliteStatement::run(StoreOutcome &out)
{
    if (!mStatement) {
        return false;
    }
    mNextParameter = 1;
    if (mBindError) {
        out = mSession.failureFor(mBindError, QString::fromUtf8(sqlite3_errstr(mBindError)));
        mBindError = 0;
        return false;
    }
    int rc = sqlite3_step(mStatement);
    // Rows that the statement yields, as with a RETURNING clause, are stepped over and dropped.
    while (rc == SQLITE_ROW) {
        rc = sqlite3_step(mStatement);
    }
    if (rc != SQLITE_DONE) {
        // Read before the reset below, while the connection's message still belongs to this step.
        out = mSession.failureFor(rc, QString::fromUtf8(sqlite3_errmsg(mSession.handle())));
    }
    sqlite3_reset(mStatement);
    return rc == SQLITE_DONE;
}

bool SqliteStatement::next(StoreOutcome &out)
{
    if (!mStatement) {
        return false;
    }
    // Unlike in run(), the error stays set, so further calls keep failing until reset().
    if (mBindError) {
        out = mSession.failureFor(mBindError, QString::fromUtf8(sqlite3_errstr(mBindError)));
        return false;
    }
    const int rc = sqlite3_step(mStatement);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc != SQLITE_DONE) {
        out = mSession.failureFor(rc, QString::fromUtf8(sqlite3_errmsg(mSession.handle())));
    }
    return false;
}

bool SqliteStatement::isNull(int column) const
{
    // Ask this before text() or bytesView() on the same column: SQLite leaves the type undefined
    // once a read has converted the value.
    return sqlite3_column_type(mStatement, column) == SQLITE_NULL;
}

qint64 SqliteStatement::int64(int column) const
{
    // NULL reads as 0; isNull() tells the two apart.
    return sqlite3_column_int64(mStatement, column);
}

QString SqliteStatement::text(int column) const
{
    // Asking for the text first makes the byte count that of the UTF-8 form. With the length
    // given, a NUL inside the text does not cut it short.
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(mStatement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(mStatement, column)) : QString();
}

QByteArray SqliteStatement::bytes(int column) const
{
    const QByteArrayView view = bytesView(column);
    return view.data() ? view.toByteArray() : QByteArray();
}

QByteArrayView SqliteStatement::bytesView(int column) const
{
    // The pointer first, then the size (SQLite's advice: the size of the form just asked for).
    const char *data = static_cast<const char *>(sqlite3_column_blob(mStatement, column));
    // SQLite gives a null pointer for a zero-length blob as well as for NULL, so both come back as
    // a null view, and from bytes() as a null array.
    return data ? QByteArrayView(data, sqlite3_column_bytes(mStatement, column)) : QByteArrayView();
}
} // namespace Corvel
