#include "maildirimporter.h"

#include "ctlstore.h"
#include "mailbatchwriter.h"

#include <corvel/corvelcollectioncreatejob.h>
#include <corvel/corvelcollectionfetchjob.h>

#include <fileresources/maildirkind.h>

#include <mime/mimemaildir.h>
#include <mime/mimemessage.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace CorvelCtl
{
namespace
{
// Deeper than any real folder tree; a bound all the same against a tree that loops.
constexpr int MaxDepth = 64;

bool isMaildir(const QDir &dir)
{
    return QFileInfo(dir.filePath(u"cur"_s)).isDir() || QFileInfo(dir.filePath(u"new"_s)).isDir();
}

// The names of the entries of a folder, sorted, without hidden ones (a Maildir's own
// dot-files, such as those of other mail programs, are no messages).
QStringList sortedEntries(const QDir &dir, QDir::Filters filters)
{
    QStringList names = dir.entryList(filters | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(names.begin(), names.end());
    return names;
}

// The messages of a folder and of the Maildirs below it, for the count of what a folder that
// cannot be created leaves out.
qsizetype countMessages(const QString &path, int depth = 0)
{
    const QDir dir(path);
    qsizetype count = 0;
    for (const QString &part : {u"cur"_s, u"new"_s}) {
        count += sortedEntries(QDir(dir.filePath(part)), QDir::Files).size();
    }
    if (depth < MaxDepth) {
        for (const QString &name : sortedEntries(dir, QDir::Dirs | QDir::NoSymLinks)) {
            if (name != u"cur" && name != u"new" && name != u"tmp" && isMaildir(QDir(dir.filePath(name)))) {
                count += countMessages(dir.filePath(name), depth + 1);
            }
        }
    }
    return count;
}

// The child collection of that name, found or created as a mail folder like its parent.
std::optional<Corvel::Collection> childFolder(const Corvel::Collection &parent, const QString &name, QString *error)
{
    Corvel::Collection::List children;
    auto *fetch = new Corvel::CollectionFetchJob(parent, Corvel::CollectionFetchJob::FirstLevel);
    JobOutcome outcome = waitForJob(fetch, [&](Corvel::CollectionFetchJob *job) { children = job->collections(); });
    if (!outcome.ok()) {
        *error = outcome.errorText;
        return std::nullopt;
    }
    const auto found = std::find_if(children.cbegin(), children.cend(),
                                    [&](const Corvel::Collection &child) { return child.name() == name; });
    if (found != children.cend()) {
        return *found;
    }
    Corvel::Collection folder;
    folder.setName(name);
    folder.setParentCollection(parent);
    folder.setContentMimeTypes({QString::fromLatin1(Mime::Message::mimeType()), Corvel::Collection::mimeType()});
    folder.setRights(parent.rights());
    auto *create = new Corvel::CollectionCreateJob(folder);
    create->setIgnoreCollectionRights(true);
    outcome = waitForJob(create, [&](Corvel::CollectionCreateJob *job) { folder = job->collection(); });
    if (!outcome.ok()) {
        *error = outcome.errorText;
        return std::nullopt;
    }
    return folder;
}
} // namespace

QString MaildirImporter::formatName() const
{
    return u"Maildir"_s;
}

QStringList MaildirImporter::fileSuffixes() const
{
    return {};
}

bool MaildirImporter::acceptsFolder(const QFileInfo &folder) const
{
    return isMaildir(QDir(folder.filePath()));
}

QStringList MaildirImporter::contentMimeTypes() const
{
    return {QString::fromLatin1(Mime::Message::mimeType())};
}

ImportResult MaildirImporter::import(const QString &path, const Corvel::Collection &collection)
{
    ImportResult result;
    importFolder(path, collection, 0, result);
    return result;
}

void MaildirImporter::importFolder(const QString &path, const Corvel::Collection &collection, int depth,
                                   ImportResult &result)
{
    importMessages(path, collection, result);
    if (depth >= MaxDepth) {
        result.problems.append({path, 0, u"folders nested deeper than %1 levels were left out"_s.arg(MaxDepth)});
        return;
    }
    const QDir dir(path);
    // Symbolic links to folders are not followed: they may point back up the tree.
    const QStringList subfolders = sortedEntries(dir, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);

    // Maildir++: ".A" and ".A.B" beside cur/ are the folders A and A/B. Sorted, a parent
    // comes before its children, and a child whose parent has no folder of its own gets an
    // empty one.
    for (const QString &name : subfolders) {
        const QString subPath = dir.filePath(name);
        if (!name.startsWith(u'.') || !isMaildir(QDir(subPath))) {
            continue;
        }
        const QStringList chain = name.mid(1).split(u'.');
        if (std::any_of(chain.cbegin(), chain.cend(), [](const QString &part) { return part.isEmpty(); })) {
            result.problems.append({subPath, 0, u"not a Maildir++ folder name; the folder was left out"_s});
            result.failed += countMessages(subPath);
            continue;
        }
        Corvel::Collection target = collection;
        QString error;
        bool created = true;
        for (const QString &part : chain) {
            const std::optional<Corvel::Collection> child = childFolder(target, part, &error);
            if (!child) {
                created = false;
                break;
            }
            target = *child;
        }
        if (!created) {
            const qsizetype lost = countMessages(subPath);
            result.problems.append({subPath, 0,
                                    u"cannot create its folder in collection %1: %2; its %3 messages were left out"_s
                                        .arg(describeCollection(target), error)
                                        .arg(lost)});
            result.failed += lost;
            continue;
        }
        importMessages(subPath, target, result);
    }

    // Maildirs nested inside this one, as some programs keep sub-folders.
    for (const QString &name : subfolders) {
        const QString subPath = dir.filePath(name);
        if (name.startsWith(u'.') || name == u"cur" || name == u"new" || name == u"tmp" || !isMaildir(QDir(subPath))) {
            continue;
        }
        QString error;
        const std::optional<Corvel::Collection> child = childFolder(collection, name, &error);
        if (!child) {
            const qsizetype lost = countMessages(subPath);
            result.problems.append({subPath, 0,
                                    u"cannot create its folder in collection %1: %2; its %3 messages were left out"_s
                                        .arg(describeCollection(collection), error)
                                        .arg(lost)});
            result.failed += lost;
            continue;
        }
        importFolder(subPath, *child, depth + 1, result);
    }
}

void MaildirImporter::importMessages(const QString &path, const Corvel::Collection &collection, ImportResult &result)
{
    MailBatchWriter writer(collection, MailBatchWriter::DefaultBatchMails, duplicatePolicy());
    const QDir dir(path);
    for (const QString &part : {u"cur"_s, u"new"_s}) {
        const QDir messages(dir.filePath(part));
        const QStringList names = sortedEntries(messages, QDir::Files);
        for (const QString &name : names) {
            if (writer.failed()) {
                // Nothing more is stored; what is left only counts as lost.
                ++result.failed;
                continue;
            }
            const QString filePath = messages.filePath(name);
            QFile file(filePath);
            QByteArray raw;
            if (file.open(QIODevice::ReadOnly)) {
                raw = file.readAll();
            }
            if (!file.isOpen() || file.error() != QFileDevice::NoError) {
                ++result.failed;
                result.problems.append({filePath, 0, u"cannot read the file: %1"_s.arg(file.errorString())});
                continue;
            }
            if (raw.trimmed().isEmpty()) {
                ++result.failed;
                result.problems.append({filePath, 0, u"the file is empty: no message to import"_s});
                continue;
            }
            writer.add(raw, FileResources::MaildirKind::itemFlags(Mime::maildirFlags(name)));
        }
    }
    if (!writer.finish()) {
        result.problems.append({path, 0, u"cannot store the messages of this folder: %1"_s.arg(writer.errorText())});
    }
    result.imported += writer.stored();
    result.skipped += writer.skipped();
    result.updated += writer.updated();
    result.failed += writer.notStored();
}
} // namespace CorvelCtl
