#pragma once

// Internal to the store library: statements on SQLite's own interface, for the reads that
// hand out thousands of rows, where Qt's SQL layer (a QVariant for every value, kept per
// row, texts converted before anyone asks) costs more than SQLite's own stepping.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace Corvel
{
class StoreSession;
struct StoreOutcome;

// One run of a statement that the session keeps prepared: binds its parameters, steps
// through its rows, and when it goes out of scope resets the statement (which ends its
// read of the file) for the next run of the same SQL.
class SqliteStatement
{
public:
    explicit SqliteStatement(StoreSession &session);
    ~SqliteStatement();
    Q_DISABLE_COPY_MOVE(SqliteStatement)

    // False (out set) when the SQL does not prepare.
    bool prepare(const QString &sql, StoreOutcome &out);

    // Parameters are bound in order, as QSqlQuery::addBindValue() does.
    void addBindValue(qint64 value);
    void addBindValue(const QString &value);
    void addBindValue(const QByteArray &value);
    // An integer, a floating-point number, a text, bytes or null; anything else is bound as
    // its text.
    void addBindValue(const QVariant &value);

    // Bound without a copy, for a statement run many times over values that stay put until
    // it ran: bytes (a blob), or UTF-8 text. A null view binds null.
    void addBindBytesView(QByteArrayView value);
    void addBindTextView(QByteArrayView utf8);

    // The next row: false at the end, and false with out set when the step failed.
    bool next(StoreOutcome &out);
    // Ends a run early or not (the rows not read yet are dropped), ready to run again, its
    // parameters bound anew from the first.
    void reset();
    // Runs a statement to its end (an insert, say) and makes it ready to run again, its
    // parameters bound anew from the first; false with out set when it failed.
    bool run(StoreOutcome &out);

    bool isNull(int column) const;
    qint64 int64(int column) const;
    QString text(int column) const;
    QByteArray bytes(int column) const;
    // The bytes as SQLite holds them, valid until the next step: for values read and then
    // dropped, so that nothing is copied.
    QByteArrayView bytesView(int column) const;

private:
    StoreSession &mSession;
    sqlite3_stmt *mStatement = nullptr;
    QByteArray mSql;
    bool mKept = false; // belongs to the session's statements; else finalized here
    int mNextParameter = 1;
    int mBindError = 0;
};
} // namespace Corvel
