#include "resourcescanner.h"

#include "fileaccess.h"
#include "resourcekind.h"

#include <corvel/corvelagentmanager.h>
#include <corvel/corvelresourceactivity.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcFileResources, "corvel.fileresources")

namespace FileResources
{
namespace
{
// Changes per write transaction, and files read ahead of the writing: large enough that a
// sync program's thousands of files cost few commits and the reading keeps ahead of the
// writing, small enough that a tool's write waits a fraction of a second at most and that
// a large first index holds two batches of files in memory, not all of them. Reads never
// wait (write-ahead log).
constexpr qsizetype BatchSize = 5000;
// How many problems the status message names.
constexpr qsizetype NamedProblems = 5;

void setStatus(const QString &identifier, Corvel::AgentInstance::Status status, const QString &message)
{
    Corvel::AgentManager *manager = Corvel::AgentManager::self();
    Corvel::AgentInstance instance = manager->instance(identifier);
    if (!instance.isValid()) {
        return;
    }
    if (instance.status() == int(status) && instance.statusMessage() == message) {
        return;
    }
    instance.setStatus(status);
    instance.setStatusMessage(message);
    manager->saveInstance(instance);
}

// One file to read, and what reading it gave.
struct Pending
{
    Corvel::Collection::Id collection = -1;
    QString folder;
    Corvel::FileState state;
    std::optional<Corvel::RecordedFile> recorded;
    ReadResult result;
    std::shared_ptr<const Corvel::IndexRows> indexRows;
};

void readFile(const ResourceKind &kind, Pending &pending)
{
    const QString name = pending.state.name;
    if (pending.state.size == 0) {
        pending.result.problem = QCoreApplication::translate("FileResources", "%1: empty").arg(name);
        return;
    }
    if (pending.state.size > kind.maximumFileSize()) {
        pending.result.problem = QCoreApplication::translate("FileResources", "%1: larger than %2 MiB, not read")
                                     .arg(name, QString::number(kind.maximumFileSize() / (1024 * 1024)));
        return;
    }
    QFile file(pending.folder + u'/' + name);
    if (!file.open(QIODevice::ReadOnly)) {
        pending.result.problem =
            QCoreApplication::translate("FileResources", "%1: cannot be read (%2)").arg(name, file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    // What was read is what gets recorded: a file that grew meanwhile differs at the next scan.
    pending.state.size = bytes.size();
    pending.state.hash = FileAccess::contentHash(bytes);
    if (bytes.isEmpty()) {
        pending.result.problem = QCoreApplication::translate("FileResources", "%1: empty").arg(name);
        return;
    }
    pending.result = kind.read(name, bytes);
    if (pending.result.isOk()) {
        // Parsed for the indexes here too, on the reading threads, rather than by the writer.
        pending.indexRows = Corvel::FileIndex::indexRows(pending.result.item);
    }
}
} // namespace

QString ResourceScanner::problemsMessage(const QStringList &problems)
{
    if (problems.isEmpty()) {
        return {};
    }
    QStringList named = problems.mid(0, NamedProblems);
    QString text = QCoreApplication::translate("FileResources", "%n problem(s): ", nullptr, int(problems.size())) +
        named.join(u"; "_s);
    if (problems.size() > NamedProblems) {
        text += QCoreApplication::translate("FileResources", "; and %n more", nullptr,
                                            int(problems.size() - NamedProblems));
    }
    return text;
}

ScanReport ResourceScanner::scan(const Corvel::FolderResource &resource)
{
    ScanReport report;
    const std::shared_ptr<const ResourceKind> kind = KindRegistry::find(resource.kind);
    auto broken = [&](const QString &message) {
        report.broken = true;
        report.statusMessage = message;
        setStatus(resource.identifier, Corvel::AgentInstance::Broken, message);
        return report;
    };
    if (!kind) {
        return broken(
            QCoreApplication::translate("FileResources", "This program does not know resources of the kind %1")
                .arg(resource.kind));
    }
    const QFileInfo root(resource.path);
    if (!root.exists()) {
        return broken(QCoreApplication::translate("FileResources", "The folder %1 does not exist").arg(resource.path));
    }
    if (!root.isDir()) {
        return broken(QCoreApplication::translate("FileResources", "%1 is not a folder").arg(resource.path));
    }
    if (!root.isReadable() || !root.isExecutable()) {
        return broken(QCoreApplication::translate("FileResources", "The folder %1 cannot be read").arg(resource.path));
    }

    QElapsedTimer clock;
    clock.start();
    std::optional<Corvel::ResourceActivity> activity;
    activity.emplace(resource.identifier,
                     QCoreApplication::translate("FileResources", "Reading %1").arg(resource.path));

    report.collections = kind->collections(resource.path, resource.name, resource.readOnly, report.problems);
    report.watchedFolders = kind->watchedFolders(resource.path, report.collections);
    QHash<QString, Corvel::Collection::Id> ids;
    auto fail = [&](const QString &error) {
        report.failed = true;
        report.errorText = error;
        qCWarning(lcFileResources) << "scan of" << resource.identifier << "failed:" << error;
        return report;
    };
    QString error;
    if (!Corvel::FileIndex::syncCollections(resource.identifier, report.collections, &ids, &error)) {
        return fail(error);
    }

    std::vector<Pending> pending;
    QList<Corvel::FileIndexChange> removals;
    // UIDs of the files that stay as they are, per collection: a new file with one of them is
    // left out (the first file of a UID keeps it).
    QHash<Corvel::Collection::Id, QHash<QString, QString>> keptUids;
    for (const Corvel::FolderCollection &collection : std::as_const(report.collections)) {
        const Corvel::Collection::Id id = ids.value(collection.remoteId, -1);
        if (id < 0) {
            continue;
        }
        const QString folder =
            collection.remoteId.isEmpty() ? resource.path : resource.path + u'/' + collection.remoteId;
        const std::optional<QList<Corvel::RecordedFile>> recorded = Corvel::FileIndex::recordedFiles(id, &error);
        if (!recorded) {
            return fail(error);
        }
        QHash<QString, Corvel::RecordedFile> byKey;
        for (const Corvel::RecordedFile &file : *recorded) {
            byKey.insert(kind->fileKey(file.state.name), file);
        }
        QSet<QString> seen;
        const QStringList names = kind->itemFiles(resource.path, folder, report.problems);
        for (const QString &name : names) {
            const QString key = kind->fileKey(name);
            const std::optional<Corvel::FileState> state = FileAccess::stat(folder, name);
            if (!state) {
                continue; // gone since the listing
            }
            seen.insert(key);
            const auto known = byKey.constFind(key);
            if (known != byKey.cend() && known->state.name == name && known->state.size == state->size &&
                known->state.mtimeNs == state->mtimeNs) {
                if (!known->uid.isEmpty()) {
                    keptUids[id].insert(known->uid, name);
                }
                continue;
            }
            Pending file;
            file.collection = id;
            file.folder = folder;
            file.state = *state;
            if (known != byKey.cend()) {
                file.recorded = *known;
            }
            pending.push_back(std::move(file));
        }
        for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
            if (!seen.contains(it.key())) {
                Corvel::FileIndexChange change;
                change.kind = Corvel::FileIndexChange::Kind::Remove;
                change.collection = id;
                change.id = it->id;
                change.previous = it->state;
                removals.append(change);
            }
        }
    }

    qCDebug(lcFileResources) << resource.identifier << "listed" << pending.size() << "to read," << removals.size()
                             << "removed, in" << clock.restart() << "ms";
    // Reading and parsing run on every core, one batch ahead of the writing: the files of
    // the next batch are read while this one is written.
    const qsizetype count = qsizetype(pending.size());
    auto readBatch = [&](qsizetype from) {
        Pending *const first = pending.data() + from;
        Pending *const last = pending.data() + std::min(from + BatchSize, count);
        return QtConcurrent::map(first, last, [&kind](Pending &file) { readFile(*kind, file); });
    };
    QFuture<void> reading;
    // Declared after `pending`: the readers are done with it before it goes, on every return.
    const auto waitForReaders = qScopeGuard([&reading] { reading.waitForFinished(); });
    if (count > 0) {
        reading = readBatch(0);
    }
    QList<Corvel::FileIndexChange> changes = removals;
    report.removed = int(removals.size());
    qsizetype from = 0;
    do {
        const qsizetype to = std::min(from + BatchSize, count);
        reading.waitForFinished();
        if (to < count) {
            reading = readBatch(to);
        }
        for (qsizetype i = from; i < to; ++i) {
            Pending &file = pending[size_t(i)];
            if (!file.result.isOk()) {
                // A file that does not read (half written, say) keeps what the index held of it.
                report.problems.append(file.result.problem);
                continue;
            }
            QHash<QString, QString> &uids = keptUids[file.collection];
            if (!file.result.uid.isEmpty()) {
                const QString holder = uids.value(file.result.uid);
                if (!holder.isEmpty() && holder != file.state.name) {
                    report.problems.append(
                        QCoreApplication::translate("FileResources", "%1: the same UID as %2, left out")
                            .arg(file.state.name, holder));
                    continue;
                }
                uids.insert(file.result.uid, file.state.name);
            }
            Corvel::FileIndexChange change;
            change.collection = file.collection;
            // Moved out: the batch's bytes go once it is written.
            change.item = std::move(file.result.item);
            change.indexRows = std::move(file.indexRows);
            change.uid = file.result.uid.isNull() ? u""_s : file.result.uid;
            change.state = file.state;
            if (file.recorded) {
                change.kind = Corvel::FileIndexChange::Kind::Update;
                change.id = file.recorded->id;
                change.previous = file.recorded->state;
                ++report.changed;
            } else {
                change.kind = Corvel::FileIndexChange::Kind::Add;
                ++report.added;
            }
            changes.append(std::move(change));
        }
        for (qsizetype at = 0; at < changes.size(); at += BatchSize) {
            if (!Corvel::FileIndex::apply(changes.mid(at, BatchSize), &error)) {
                return fail(error);
            }
        }
        changes.clear();
        from = to;
    } while (from < count);
    qCDebug(lcFileResources) << resource.identifier << "read and applied" << report.added + report.changed << "files,"
                             << report.removed << "removals in" << clock.restart() << "ms";
    activity.reset();
    report.statusMessage = problemsMessage(report.problems);
    setStatus(resource.identifier, Corvel::AgentInstance::Idle, report.statusMessage);
    return report;
}
} // namespace FileResources
