/*
 * Lets a test use the store's asynchronous jobs as plain blocking calls and gives it a throwaway
 * database to run them on. Each helper that runs a job builds it and hands it to runJob, which
 * turns the event loop until the result signal or the timeout, and copies the data out inside the
 * result handler. FreshStore moves the library's database path to a temporary directory, so it has
 * to be set up before the first job of a test and torn down after the last. RawConnection opens a
 * second SQLite connection by path, independent of the library's own.
 */
#pragma once

#include <corvel/corvelcollection.h>
#include <corvel/corvelcollectioncreatejob.h>
#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelitem.h>
#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelitemfetchjob.h>
#include <corvel/corveljob.h>
#include <corvel/corvelstore.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <optional>
#include <type_traits>

// The end of one store job as a test sees it.
struct JobOutcome
{
    bool finished = false;
    // Starts at -1, not 0, so a job that never reported cannot pass for one that succeeded.
    int error = -1;
    QString errorText;
};

// Waits for the job's result. `read` runs inside the result handler, while the job still
// lives, to copy what the test needs out of it.
template<typename J, typename Read = std::nullptr_t>
JobOutcome runJob(J *job, Read read = nullptr, int timeoutMs = 60000)
{
    JobOutcome outcome;
    // The job is also the context object, so the connection ends with it. The slot runs while
    // qWaitFor below turns the event loop.
    QObject::connect(job, &Desktop::Job::result, job, [&outcome, &read](Desktop::Job *finished) {
        outcome.finished = true;
        outcome.error = finished->error();
        outcome.errorText = finished->errorText();
        // With the default nullptr there is nothing to call, and the branch has to be discarded at
        // compile time or the template would not build. A given reader runs for failed jobs too.
        if constexpr (!std::is_same_v<Read, std::nullptr_t>) {
            read(static_cast<J *>(finished));
        }
    });
    // Looks before it waits; a job that has gone already is not waited for.
    (void)QTest::qWaitFor([&outcome] { return outcome.finished; }, timeoutMs);
    // After a timeout this still holds its initial values, finished false and error -1, which is
    // why the result of qWaitFor can be dropped.
    return outcome;
}

// What the tests of the store's own jobs share: a fresh store per test function and short
// ways to fill and read it.
namespace StoreTest
{
inline const QString MailType = QStringLiteral("message/rfc822");
inline const QString ContactType = QStringLiteral("text/vcard");

// A store file of its own for each test function (init() sets it up, cleanup() takes it
// away again with the settings a test changed).
class FreshStore
{
public:
    bool setUp()
    {
        // Replaces any earlier directory, so setting up twice never reuses old files.
        mDir.emplace();
        if (!mDir->isValid()) {
            return false;
        }
        // The "store" subdirectory is not created here, and SQLite does not make directories, so a
        // RawConnection can open this path only once that directory exists.
        mPath = mDir->filePath(QStringLiteral("store/store.sqlite"));
        Corvel::Store::setDatabasePath(mPath);
        return true;
    }
    void tearDown()
    {
        // The order matters: work still running has to end before its files go, and the path is
        // switched away before reset() deletes the directory.
        Corvel::Store::waitForIdle();
        Corvel::Store::setBusyTimeout(mDefaultBusyTimeout);
        Corvel::Store::setDatabasePath(QString());
        mDir.reset();
    }
    QString path() const { return mPath; }

private:
    std::optional<QTemporaryDir> mDir;
    QString mPath;
    // Read when the fixture is constructed, before a test function can change the timeout, so
    // tearDown() restores the value the process began with.
    int mDefaultBusyTimeout = Corvel::Store::busyTimeout();
};

// A connection of the test's own beside the library's, to hold locks and look at the file.
class RawConnection
{
public:
    // The object's address makes the connection name, so several of these can be open at once
    // without replacing each other in Qt's registry.
    explicit RawConnection(const QString &path)
        : mName(QStringLiteral("raw-%1").arg(quintptr(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), mName);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawConnection()
    {
        // Passing false fetches the connection without opening it. The temporary handle is gone by
        // the end of the statement, as removeDatabase() needs; copies from database() must be gone
        // by then too.
        QSqlDatabase::database(mName, false).close();
        QSqlDatabase::removeDatabase(mName);
    }
    // The name belongs to one object, whose destructor removes the connection; a copy would remove
    // it a second time.
    Q_DISABLE_COPY_MOVE(RawConnection)

    bool exec(const QString &sql)
    {
        // The query ends with the call but the connection stays open, so a lock taken with BEGIN
        // IMMEDIATE lasts until a later COMMIT or ROLLBACK.
        QSqlQuery query(QSqlDatabase::database(mName));
        const bool ok = query.exec(sql);
        if (!ok) {
            qWarning() << sql << query.lastError().text();
        }
        return ok;
    }
    QSqlDatabase database() const { return QSqlDatabase::database(mName); }
    QVariant value(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(mName));
        // A failed statement and a result without rows both give an invalid QVariant.
        return query.exec(sql) && query.next() ? query.value(0) : QVariant();
    }

private:
    QString mName;
};

// Pass `outcome` to tell a failed or late fetch from one that found nothing, as the list can be
// empty in each case.
inline Corvel::Collection::List fetchCollections(const Corvel::Collection &start, Corvel::CollectionFetchJob::Type type,
                                                 const QStringList &mimeTypes = {}, JobOutcome *outcome = nullptr)
{
    auto *job = new Corvel::CollectionFetchJob(start, type);
    job->fetchScope().setContentMimeTypes(mimeTypes);
    Corvel::Collection::List collections;
    const JobOutcome result = runJob(job, [&](Corvel::CollectionFetchJob *j) { collections = j->collections(); });
    if (outcome) {
        *outcome = result;
    }
    return collections;
}

// Searches the whole tree and returns the first exact match, so a name used under two parents is
// ambiguous. Without a match the result is a default-constructed collection.
inline Corvel::Collection collectionNamed(const QString &name)
{
    const Corvel::Collection::List all =
        fetchCollections(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive);
    for (const Corvel::Collection &collection : all) {
        if (collection.name() == name) {
            return collection;
        }
    }
    return Corvel::Collection();
}

inline QStringList namesOf(const Corvel::Collection::List &collections)
{
    QStringList names;
    for (const Corvel::Collection &collection : collections) {
        names << collection.name();
    }
    return names;
}

inline Corvel::Item mail(const QByteArray &payload, const Corvel::Item::Flags &flags = {})
{
    Corvel::Item item(MailType);
    item.setPayloadData(payload);
    item.setFlags(flags);
    return item;
}

inline Corvel::Item::List createItems(const Corvel::Item::List &items, const Corvel::Collection &collection,
                                      JobOutcome *outcome = nullptr)
{
    Corvel::Item::List created;
    const JobOutcome result =
        runJob(new Corvel::ItemCreateJob(items, collection), [&](Corvel::ItemCreateJob *j) { created = j->items(); });
    if (outcome) {
        *outcome = result;
    }
    return created;
}

inline Corvel::Item::List
fetchItems(const QList<Corvel::Item::Id> &ids, bool payload = true, JobOutcome *outcome = nullptr,
           Corvel::ItemFetchScope::AncestorRetrieval ancestors = Corvel::ItemFetchScope::AncestorRetrieval::None)
{
    auto *job = new Corvel::ItemFetchJob(ids);
    job->fetchScope().fetchFullPayload(payload);
    job->fetchScope().setAncestorRetrieval(ancestors);
    Corvel::Item::List items;
    const JobOutcome result = runJob(job, [&](Corvel::ItemFetchJob *j) { items = j->items(); });
    if (outcome) {
        *outcome = result;
    }
    return items;
}

// Drops the job's outcome; a test that must notice a failed fetch should use fetchItems().
inline Corvel::Item::List itemsIn(const Corvel::Collection &collection)
{
    auto *job = new Corvel::ItemFetchJob(collection);
    job->fetchScope().fetchFullPayload();
    Corvel::Item::List items;
    runJob(job, [&](Corvel::ItemFetchJob *j) { items = j->items(); });
    return items;
}

inline Corvel::Collection createCollection(const Corvel::Collection &collection, JobOutcome *outcome = nullptr,
                                           bool ignoreRights = false)
{
    auto *job = new Corvel::CollectionCreateJob(collection);
    job->setIgnoreCollectionRights(ignoreRights);
    Corvel::Collection created;
    const JobOutcome result = runJob(job, [&](Corvel::CollectionCreateJob *j) { created = j->collection(); });
    if (outcome) {
        *outcome = result;
    }
    return created;
}

// Passes true for ignoreRights, unlike the default of createCollection(), and gives no outcome
// back, so the caller has to check the returned collection.
inline Corvel::Collection childOf(const Corvel::Collection &parent, const QString &name, const QStringList &mimeTypes,
                                  Corvel::Collection::Rights rights = Corvel::Collection::Right::AllRights,
                                  bool isVirtual = false)
{
    Corvel::Collection collection;
    collection.setParentCollection(parent);
    collection.setName(name);
    collection.setContentMimeTypes(mimeTypes);
    collection.setRights(rights);
    collection.setVirtual(isVirtual);
    return createCollection(collection, nullptr, true);
}

// A file that cannot be opened reads the same as an empty one.
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace StoreTest
