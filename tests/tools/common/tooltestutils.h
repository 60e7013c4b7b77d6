#pragma once

// Running tools against the real store of the test's XDG_DATA_HOME, the way the server
// runs them: through the confirmation gate, waiting for the call's one result.

#include <corvel/corvelcollection.h>
#include <corvel/corvelcollectioncreatejob.h>
#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelitem.h>
#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelrecursiveitemfetchjob.h>
#include <corvel/corvelstore.h>
#include <desktop/desktopjob.h>
#include <mcpprotocol/mcpprotocolservertoolcall.h>
#include <toolbase.h>

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace ToolTest
{
struct CallResult
{
    bool finished = false;
    QString text;
    bool isError = false;
};

inline McpProtocolServerToolCall::Arguments toArguments(const QJsonObject &object)
{
    McpProtocolServerToolCall::Arguments arguments;
    for (auto it = object.begin(); it != object.end(); ++it) {
        arguments.insert(it.key(), it.value());
    }
    return arguments;
}

// Waits for the call's one result.
inline CallResult waitForResult(QSignalSpy &finished)
{
    (void)QTest::qWaitFor([&finished] { return !finished.isEmpty(); }, 60000);
    CallResult result;
    if (!finished.isEmpty()) {
        result.finished = true;
        result.text = finished.first().at(0).toString();
        result.isError = finished.first().at(1).toBool();
    }
    return result;
}

// Calls the tool the way the server does (through the confirmation gate).
inline CallResult callTool(ToolBase &tool, const QJsonObject &arguments = {})
{
    McpProtocolServerToolCall call(tool.definition().name(), toArguments(arguments));
    QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
    tool.handleCall(&call);
    return waitForResult(finished);
}

// Waits for a store job that starts by itself; `read` copies its results out while it lives.
template<typename J> bool runStoreJob(J *job, const std::function<void(J *)> &read = {})
{
    bool ok = false;
    bool done = false;
    QObject::connect(job, &Desktop::Job::result, job, [&](Desktop::Job *finished) {
        done = true;
        ok = finished->error() == 0;
        if (!ok) {
            qWarning() << "store job failed:" << finished->errorText();
        } else if (read) {
            read(static_cast<J *>(finished));
        }
    });
    (void)QTest::qWaitFor([&done] { return done; }, 60000);
    return ok;
}

// Writes AskModify into the test's configuration, so that the changing tools run at once
// (false) or first ask on a notification (true).
inline bool setAskModify(bool ask)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QFile file(dir + QStringLiteral("/corvelmcpprotocolrc"));
    if (!QDir().mkpath(dir) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    return file.write(ask ? "[General]\nAskModify=true\n" : "[General]\nAskModify=false\n") > 0;
}

// Stores an item; an invalid item on failure. ignoreRights fills a collection that lets
// clients only read, as its owner would.
inline Corvel::Item storeItem(Corvel::Item item, const Corvel::Collection &collection, bool ignoreRights = false)
{
    Corvel::Item created;
    auto *job = new Corvel::ItemCreateJob(item, collection);
    job->setIgnoreCollectionRights(ignoreRights);
    runStoreJob<Corvel::ItemCreateJob>(job, [&](Corvel::ItemCreateJob *done) { created = done->item(); });
    return created;
}

// The stored item with its payload; an invalid item when there is none.
inline Corvel::Item fetchItem(Corvel::Item::Id id)
{
    Corvel::Item found;
    auto *job = new Corvel::ItemFetchJob(Corvel::Item(id));
    job->fetchScope().fetchFullPayload();
    runStoreJob<Corvel::ItemFetchJob>(job, [&](Corvel::ItemFetchJob *done) { found = done->items().value(0); });
    return found;
}

// Every stored item of that content type, with its payload, in id order.
inline Corvel::Item::List storedItems(const QString &mimeType)
{
    Corvel::Item::List items;
    auto *job = new Corvel::RecursiveItemFetchJob(Corvel::Collection::root(), {mimeType});
    job->fetchScope().fetchFullPayload();
    // From the event loop, so that runStoreJob() is listening before it can end.
    QMetaObject::invokeMethod(job, &Desktop::Job::start, Qt::QueuedConnection);
    runStoreJob<Corvel::RecursiveItemFetchJob>(job,
                                               [&](Corvel::RecursiveItemFetchJob *done) { items = done->items(); });
    return items;
}

// The first collection of the store's listing that holds items of that content type.
inline Corvel::Collection firstCollectionFor(const QString &mimeType)
{
    Corvel::Collection found;
    auto *job = new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive);
    job->fetchScope().setContentMimeTypes({mimeType});
    runStoreJob<Corvel::CollectionFetchJob>(job, [&](Corvel::CollectionFetchJob *done) {
        for (const Corvel::Collection &collection : done->collections()) {
            if (collection.contentMimeTypes().contains(mimeType)) {
                found = collection;
                return;
            }
        }
    });
    return found;
}

// Stores a typed payload (a contact, a group, an incidence) as an item of that content type.
template<typename Payload>
Corvel::Item storeItem(const QString &mimeType, const Payload &payload, const Corvel::Collection &collection)
{
    Corvel::Item item(mimeType);
    item.setPayload(payload);
    return storeItem(item, collection);
}

// Stores raw payload bytes as an item of that content type.
inline Corvel::Item storePayload(const QByteArray &payload, const Corvel::Collection &collection,
                                 const QString &mimeType)
{
    Corvel::Item item(mimeType);
    item.setPayloadData(payload);
    return storeItem(item, collection);
}

// A collection under parent, created as the store's owner would (rights not checked); an
// invalid collection on failure.
inline Corvel::Collection createCollection(const QString &name, const Corvel::Collection &parent,
                                           const QStringList &mimeTypes,
                                           Corvel::Collection::Rights rights = Corvel::Collection::Right::AllRights,
                                           bool isVirtual = false, const QString &resource = QString())
{
    Corvel::Collection collection;
    collection.setName(name);
    collection.setParentCollection(parent);
    collection.setContentMimeTypes(mimeTypes);
    collection.setRights(rights);
    collection.setVirtual(isVirtual);
    if (!resource.isEmpty()) {
        collection.setResource(resource);
    }
    Corvel::Collection created;
    auto *job = new Corvel::CollectionCreateJob(collection);
    job->setIgnoreCollectionRights(true);
    runStoreJob<Corvel::CollectionCreateJob>(job,
                                             [&](Corvel::CollectionCreateJob *done) { created = done->collection(); });
    return created;
}

// Points the store at a database file of its own for as long as it lives; the file starts
// with contents, or does not exist when contents is empty.
class StoreOverride
{
public:
    ~StoreOverride()
    {
        Corvel::Store::waitForIdle();
        Corvel::Store::setDatabasePath(QString());
    }
    Q_DISABLE_COPY_MOVE(StoreOverride)

protected:
    explicit StoreOverride(const QByteArray &contents)
    {
        Corvel::Store::waitForIdle();
        QFile file(mDir.filePath(QStringLiteral("store.sqlite")));
        if (!contents.isEmpty() && file.open(QIODevice::WriteOnly)) {
            file.write(contents);
        }
        Corvel::Store::setDatabasePath(file.fileName());
    }

private:
    QTemporaryDir mDir;
};

// An empty store of its own for as long as it lives.
class ScratchStore : public StoreOverride
{
public:
    ScratchStore()
        : StoreOverride(QByteArray())
    { }
};

// A file that is no database for as long as it lives, so that every store job fails.
class BrokenStore : public StoreOverride
{
public:
    BrokenStore()
        : StoreOverride(QByteArray(4096, 'x'))
    { }
};

// The text of a call's one result when that is an error, else what came instead: for
// comparing a refusal in one check.
inline QString singleError(const QSignalSpy &finished)
{
    if (finished.size() != 1) {
        return QStringLiteral("(%1 results)").arg(finished.size());
    }
    const QString text = finished.first().at(0).toString();
    return finished.first().at(1).toBool() ? text : QStringLiteral("(not an error) ") + text;
}

// The call ends with this text as its answer, not an error.
inline void verifyAnswer(ToolBase &tool, const QJsonObject &arguments, const QString &expected)
{
    const CallResult result = callTool(tool, arguments);
    QVERIFY(result.finished);
    QCOMPARE(result.text, expected);
    QCOMPARE(result.isError, false);
}

// With a broken store the call ends in an error that starts with prefix and says more.
inline void verifyStoreFailure(ToolBase &tool, const QJsonObject &arguments, const QString &prefix)
{
    const BrokenStore broken;
    const CallResult result = callTool(tool, arguments);
    QVERIFY(result.finished);
    QVERIFY(result.isError);
    QVERIFY2(result.text.startsWith(prefix), qPrintable(result.text));
    QVERIFY2(result.text.size() > prefix.size(), qPrintable(result.text));
}

// A cancelled call gets no text, and the tool's job goes with the store job it waits for.
template<typename ToolJob> void verifyCancelDropsJobs(ToolBase &tool, const QJsonObject &arguments)
{
    McpProtocolServerToolCall call(tool.definition().name(), toArguments(arguments));
    QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
    tool.handleCall(&call);
    QPointer<ToolJob> job = call.findChild<ToolJob *>();
    QVERIFY(job);
    QPointer<Desktop::Job> storeJob = job->template findChild<Desktop::Job *>();
    QVERIFY(storeJob);
    QSignalSpy storeResult(storeJob.data(), &Desktop::Job::result);
    call.cancel();
    QTRY_VERIFY(job.isNull());
    QVERIFY(storeJob.isNull());
    QCOMPARE(storeResult.size(), 0);
    QCOMPARE(finished.size(), 0);
}
} // namespace ToolTest
