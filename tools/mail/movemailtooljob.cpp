/*
 * Moves one mail to a folder found by id, path or display name, in a chain of store jobs. doStart
 * fetches the mail and then the folder tree, resolve picks the destination, and moveTo checks it
 * and starts the move. The first callback fills mItem, which moveTo reads, so the mail has to be
 * fetched before the folders are resolved.
 */
#include "movemailtooljob.h"

#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelitemmovejob.h>
#include <mime/mimemessage.h>

#include <QList>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace
{
QString messageMimeType()
{
    return QString::fromLatin1(Mime::Message::mimeType());
}

// Search folders only show mails stored elsewhere, and folders of other kinds hold none.
bool holdsMail(const Corvel::Collection &folder)
{
    return !folder.isVirtual() && folder.contentMimeTypes().contains(messageMimeType());
}

// A folder that fits the given text, with its path kept for the move or for the list of choices.
struct Candidate
{
    Corvel::Collection folder;
    QString path;
};
} // namespace

MoveMailToolJob::MoveMailToolJob(QObject *parent)
    : ToolJobBase(parent)
{ }

MoveMailToolJob::~MoveMailToolJob() = default;

void MoveMailToolJob::setItemId(Corvel::Item::Id id)
{
    mItemId = id;
}

void MoveMailToolJob::setFolderId(Corvel::Collection::Id id)
{
    mFolderId = id;
}

void MoveMailToolJob::setFolderText(const QString &text)
{
    mFolderText = text;
}

QString MoveMailToolJob::folderPath(const Corvel::Collection &folder, const FolderTable &table)
{
    QStringList names{folder.displayName()};
    Corvel::Collection::Id parentId = folder.parentCollection().id();
    // Each round climbs to one parent. For Archives below Local Folders, the first round prepends
    // "Local Folders" and the second stops at the root, which is not in the table. A chain of
    // distinct folders never needs more rounds than the table has entries, so the limit only cuts
    // cycles.
    for (qsizetype steps = 0; steps < table.size(); ++steps) {
        const auto it = table.constFind(parentId);
        if (it == table.cend()) {
            break;
        }
        names.prepend(it->displayName());
        parentId = it->parentCollection().id();
    }
    return names.join(u'/');
}

bool MoveMailToolJob::canStart()
{
    // An exclusive or: folder id 7 with an empty text compares true with false and passes, while
    // both or neither compare equal and fail.
    const bool oneDestination = (mFolderId > 0) != !mFolderText.isEmpty();
    return ToolJobBase::canStart() && mItemId > 0 && oneDestination;
}

QString MoveMailToolJob::invalidArgumentsText() const
{
    // A bad mail id is reported first, even when the destination is wrong as well.
    return mItemId > 0 ? tr("Exactly one of folder or folder_id must be given")
                       : tr("Mail id must be a positive integer");
}

void MoveMailToolJob::doStart()
{
    auto *fetch = new Corvel::ItemFetchJob(Corvel::Item(mItemId), this);
    // The type and the parent folder are what the checks here need, so the message itself is not
    // loaded.
    fetch->fetchScope().fetchFullPayload(false);
    runJob(fetch, tr("Mail fetch failed: %1"), [this](Corvel::ItemFetchJob *done) {
        const Corvel::Item::List items = done->items();
        if (items.isEmpty()) {
            finish(tr("Mail %1 not found").arg(mItemId), true);
            return;
        }
        mItem = items.first();
        if (mItem.mimeType() != messageMimeType()) {
            finish(tr("Item %1 is not a mail").arg(mItemId), true);
            return;
        }
        auto *folders =
            new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive, this);
        // This narrows the fetch, but resolve still tests each candidate with holdsMail and does
        // not rely on the filter.
        folders->fetchScope().setContentMimeTypes({messageMimeType()});
        runJob(folders, tr("Mail folder fetch failed: %1"),
               [this](Corvel::CollectionFetchJob *fetched) { resolve(fetched->collections()); });
    });
}

void MoveMailToolJob::resolve(const Corvel::Collection::List &folders)
{
    // Folders that cannot take mail go into the table too, because folderPath may need them as
    // ancestors.
    FolderTable table;
    for (const Corvel::Collection &folder : folders) {
        table.insert(folder.id(), folder);
    }

    if (mFolderId > 0) {
        const auto it = table.constFind(mFolderId);
        // An unknown id and the id of a folder that holds no mail get the same answer.
        if (it == table.cend() || !holdsMail(*it)) {
            finish(tr("Mail folder %1 not found").arg(mFolderId), true);
            return;
        }
        moveTo(*it, folderPath(*it, table));
        return;
    }

    // A full path names one folder for sure; a display name only when no path matched.
    QList<Candidate> pathMatches;
    QList<Candidate> nameMatches;
    for (const Corvel::Collection &folder : folders) {
        if (!holdsMail(folder)) {
            continue;
        }
        const QString path = folderPath(folder, table);
        // A top folder's path is just its display name, so "Archives" matches a top-level Archives
        // here, and deeper folders of that name are then passed over.
        if (path.compare(mFolderText, Qt::CaseInsensitive) == 0) {
            pathMatches.append({folder, path});
        } else if (folder.displayName().compare(mFolderText, Qt::CaseInsensitive) == 0) {
            nameMatches.append({folder, path});
        }
    }
    const QList<Candidate> &matches = pathMatches.isEmpty() ? nameMatches : pathMatches;
    if (matches.isEmpty()) {
        finish(tr("Mail folder \"%1\" not found").arg(mFolderText), true);
        return;
    }
    if (matches.size() == 1) {
        moveTo(matches.first().folder, matches.first().path);
        return;
    }
    // Paths can be shared as well, since case is ignored and a slash in a name is not escaped: a
    // folder "a/b" and a folder "b" below "a" read alike. The id in each line tells them apart.
    QStringList lines;
    for (const Candidate &candidate : matches) {
        lines.append(u"%1 (folder_id: %2)"_s.arg(candidate.path, QString::number(candidate.folder.id())));
    }
    finish(tr("Several mail folders match \"%1\", use the full path or folder_id:\n%2")
               .arg(mFolderText, lines.join(u'\n')),
           true);
}

void MoveMailToolJob::moveTo(const Corvel::Collection &destination, const QString &path)
{
    // Tested before the rights, so a mail that already lies in a read-only destination counts as a
    // success.
    if (mItem.parentCollection().id() == destination.id()) {
        finish(tr("Mail %1 is already in folder \"%2\"").arg(QString::number(mItemId), path), false);
        return;
    }
    if (!destination.rights().testFlag(Corvel::Collection::Right::CanCreateItem)) {
        finish(tr("Mail folder \"%1\" is read-only").arg(path), true);
        return;
    }
    auto *move = new Corvel::ItemMoveJob(mItem, destination, this);
    // The path is copied into the callback, since the reference need not outlive this call.
    runJob(move, tr("Mail move failed: %1"), [this, path](Corvel::ItemMoveJob *) {
        finish(tr("Mail %1 moved to folder \"%2\"").arg(QString::number(mItemId), path), false);
    });
}
