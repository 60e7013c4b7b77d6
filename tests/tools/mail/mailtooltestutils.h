#pragma once

// Running the mail tools against the real store of the test's XDG_DATA_HOME.

#include <corvelcollection.h>
#include <corvelcollectioncreatejob.h>
#include <corvelitem.h>
#include <corvelitemcreatejob.h>
#include <corvelstore.h>
#include <desktopjob.h>
#include <mcpprotocolservertoolcall.h>
#include <toolbase.h>

#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace MailToolTest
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

// Calls the tool the way the server does (through the confirmation gate) and waits for
// the call's one result.
inline CallResult callTool(ToolBase &tool, const QJsonObject &arguments = {})
{
    McpProtocolServerToolCall call(tool.definition().name(), toArguments(arguments));
    QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
    tool.handleCall(&call);
    if (finished.isEmpty()) {
        finished.wait(20000);
    }
    CallResult result;
    if (!finished.isEmpty()) {
        result.finished = true;
        result.text = finished.first().at(0).toString();
        result.isError = finished.first().at(1).toBool();
    }
    return result;
}

// Waits for a store job that starts by itself; `read` copies its results out while it lives.
template<typename J> bool runStoreJob(J *job, const std::function<void(J *)> &read = {})
{
    bool ok = false;
    QObject::connect(job, &Desktop::Job::result, job, [&](Desktop::Job *done) {
        ok = done->error() == 0;
        if (!ok) {
            qWarning() << "store job failed:" << done->errorText();
        } else if (read) {
            read(static_cast<J *>(done));
        }
    });
    QSignalSpy spy(job, &Desktop::Job::result);
    spy.wait(20000);
    return ok;
}

// Stores raw message bytes as a mail of the collection; an invalid item on failure.
inline Corvel::Item storeMail(const QByteArray &raw, const Corvel::Collection &collection)
{
    Corvel::Item item(QStringLiteral("message/rfc822"));
    item.setPayloadData(raw);
    Corvel::Item created;
    runStoreJob<Corvel::ItemCreateJob>(new Corvel::ItemCreateJob(item, collection),
                                       [&](Corvel::ItemCreateJob *job) { created = job->item(); });
    return created;
}

// A mail folder under parent; an invalid collection on failure.
inline Corvel::Collection createMailFolder(const QString &name, const Corvel::Collection &parent)
{
    Corvel::Collection folder;
    folder.setName(name);
    folder.setParentCollection(parent);
    folder.setContentMimeTypes({QStringLiteral("message/rfc822"), Corvel::Collection::mimeType()});
    folder.setRights(Corvel::Collection::Right::AllRights);
    Corvel::Collection created;
    auto *job = new Corvel::CollectionCreateJob(folder);
    job->setIgnoreCollectionRights(true);
    runStoreJob<Corvel::CollectionCreateJob>(job,
                                             [&](Corvel::CollectionCreateJob *done) { created = done->collection(); });
    return created;
}

// Points the store at a file that is no database for as long as it lives, so that every
// store job fails.
class BrokenStore
{
public:
    BrokenStore()
    {
        Corvel::Store::waitForIdle();
        QFile file(mDir.filePath(QStringLiteral("not-a-store.sqlite")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray(4096, 'x'));
        }
        Corvel::Store::setDatabasePath(file.fileName());
    }
    ~BrokenStore()
    {
        Corvel::Store::waitForIdle();
        Corvel::Store::setDatabasePath(QString());
    }
    Q_DISABLE_COPY_MOVE(BrokenStore)

private:
    QTemporaryDir mDir;
};
} // namespace MailToolTest
