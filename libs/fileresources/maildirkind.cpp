/*
 * Presents a tree of Maildir folders as collections and mail items, and writes changes of the
 * items back. On the reading side, collections() turns the scanned folders into collections,
 * itemFiles() lists the mails of one folder and read() makes an item from a file's bytes and name.
 * On the writing side, a handler turns the recorded file state into the Maildir library's form,
 * lets Maildir::Writer do the work and translates the outcome back. Both sides name a file
 * relative to its folder, as "cur/<name>" or "new/<name>", and share one table of flags.
 */
#include "maildirkind.h"

#include "fileaccess.h"

#include <maildir/maildirfile.h>
#include <maildir/maildirname.h>
#include <maildir/maildirtree.h>
#include <maildir/maildirwriter.h>

#include <mime/mimemessage.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

using namespace Qt::StringLiterals;

namespace FileResources
{
namespace
{
QString messageType()
{
    return QString::fromLatin1(Mime::Message::mimeType());
}

// Pairs each Maildir flag with its item flag; itemFlags() and maildirFlags() read it in opposite
// directions, so a new row serves both. The item flags are held by address, so their values are
// read at the lookup and not when the table is built.
constexpr struct
{
    Mime::MaildirFlag maildir;
    const Corvel::Item::Flag *item;
} sFlags[] = {
    {Mime::MaildirFlag::Seen, &Corvel::MessageFlags::Seen},
    {Mime::MaildirFlag::Flagged, &Corvel::MessageFlags::Flagged},
    {Mime::MaildirFlag::Replied, &Corvel::MessageFlags::Answered},
    {Mime::MaildirFlag::Passed, &Corvel::MessageFlags::Forwarded},
    {Mime::MaildirFlag::Draft, &Corvel::MessageFlags::Draft},
    {Mime::MaildirFlag::Trashed, &Corvel::MessageFlags::Deleted},
};

// Makes the paths relative to the root: with the root "/mail", a problem at "/mail/Work/cur/1" is
// listed as "Work/cur/1: " and its message.
void appendProblems(const Maildir::Problems &found, const QString &rootPath, QStringList &problems)
{
    const QDir root(rootPath);
    for (const Maildir::Problem &problem : found) {
        problems.append(u"%1: %2"_s.arg(root.relativeFilePath(problem.path), problem.message));
    }
}

// The recorded file ("cur/<name>" or "new/<name>") as the Maildir library sees it; nothing
// for a name of another shape.
std::optional<Maildir::FileState> maildirState(const Corvel::FileState &recorded)
{
    Maildir::FileState state;
    if (recorded.name.startsWith(u"cur/")) {
        state.location = Maildir::Location::Cur;
    } else if (recorded.name.startsWith(u"new/")) {
        state.location = Maildir::Location::New;
    } else {
        return std::nullopt;
    }
    // Both prefixes are four characters long: "cur/17.x:2,S" leaves "17.x:2,S".
    state.fileName = recorded.name.sliced(4);
    // A further slash would mean a file in a deeper folder, which is not where Maildir keeps its
    // mails.
    if (state.fileName.isEmpty() || state.fileName.contains(u'/')) {
        return std::nullopt;
    }
    state.size = recorded.size;
    state.mtimeNs = recorded.mtimeNs;
    state.hash = recorded.hash;
    return state;
}

// The hash is passed separately, since the callers know it already: they hash the bytes they wrote
// or carry the recorded one over. The one in the library's state is not used.
Corvel::FileState storeState(const Maildir::FileState &state, const QByteArray &hash)
{
    Corvel::FileState written;
    written.name = state.relativePath();
    written.size = state.size;
    written.mtimeNs = state.mtimeNs;
    written.hash = hash;
    return written;
}

// Keeps conflicts apart from other failures, so that the caller can tell a mail changed elsewhere
// from, say, an input or output error.
Corvel::WriteBackResult fromWrite(const Maildir::WriteResult &result)
{
    switch (result.error) {
    case Maildir::WriteResult::Error::None:
        return {};
    case Maildir::WriteResult::Error::Conflict:
        return Corvel::WriteBackResult::conflict(
            QCoreApplication::translate("FileResources::MaildirKind",
                                        "%1; nothing was changed (the folder is read again, then repeat the change)")
                .arg(result.errorString));
    case Maildir::WriteResult::Error::Failed:
        break;
    }
    return Corvel::WriteBackResult::failed(result.errorString);
}

Corvel::WriteBackResult notAMailFile(const Corvel::FileState &recorded)
{
    return Corvel::WriteBackResult::failed(
        QCoreApplication::translate("FileResources::MaildirKind", "%1 is no mail file of a Maildir folder")
            .arg(recorded.name));
}

// A new mail needs tmp/ for its delivery, and cur/ and new/ to land in.
Corvel::WriteBackResult checkMaildir(const QString &folder)
{
    for (const char *part : {"cur", "new", "tmp"}) {
        if (!QFileInfo(folder + u'/' + QLatin1StringView(part)).isDir()) {
            return Corvel::WriteBackResult::failed(
                QCoreApplication::translate("FileResources::MaildirKind", "%1 is no Maildir folder (it has no %2)")
                    .arg(folder, QLatin1StringView(part)));
        }
    }
    return {};
}

// Holds no data of its own, so one object can serve all callers. In each operation `written` is
// filled only on success; after a failure it is as the caller passed it. A recorded name that
// maildirState() cannot take apart ends the operation before the writer is called.
class MaildirWriteBack : public Corvel::WriteBackHandler
{
public:
    QString kind() const override { return u"maildir"_s; }

    Corvel::WriteBackResult create(const Corvel::WriteBackTarget &target, const Corvel::Item &item,
                                   Corvel::FileState &written) const override
    {
        const QString folder = target.folderPath();
        const QByteArray raw = item.payloadData();
        // Checked before the folder is looked at, so an item without its payload never becomes an
        // empty mail file.
        if (raw.isEmpty()) {
            return Corvel::WriteBackResult::failed(
                QCoreApplication::translate("FileResources::MaildirKind", "The item holds no mail to write"));
        }
        if (const Corvel::WriteBackResult ok = checkMaildir(folder); !ok.isOk()) {
            return ok;
        }
        const Maildir::WriteResult result =
            Maildir::Writer::deliver(folder, raw, MaildirKind::maildirFlags(item.flags()));
        if (result.isOk()) {
            // The name comes from the writer's result, because the file's name is not known before
            // the delivery.
            written = storeState(result.state, FileAccess::contentHash(raw));
        }
        return fromWrite(result);
    }

    Corvel::WriteBackResult modify(const Corvel::WriteBackTarget &target, const Corvel::Item &item, bool payloadChanged,
                                   const Corvel::FileState &recorded, Corvel::FileState &written) const override
    {
        const std::optional<Maildir::FileState> state = maildirState(recorded);
        if (!state) {
            return notAMailFile(recorded);
        }
        const Mime::MaildirFlags flags = MaildirKind::maildirFlags(item.flags());
        // With a changed payload, content and flags go to the writer in one call, and the hash is
        // taken anew from the bytes.
        if (payloadChanged) {
            const QByteArray raw = item.payloadData();
            const Maildir::WriteResult result = Maildir::Writer::replace(target.folderPath(), *state, raw, flags);
            if (result.isOk()) {
                written = storeState(result.state, FileAccess::contentHash(raw));
            }
            return fromWrite(result);
        }
        // Maildir keeps the flags in the file name, so this changes the name and not the content:
        // "cur/17.x:2," may become "cur/17.x:2,S". The recorded hash therefore stays right, while
        // the name must be stored anew.
        const Maildir::WriteResult result = Maildir::Writer::setFlags(target.folderPath(), *state, flags);
        if (result.isOk()) {
            written = storeState(result.state, recorded.hash);
        }
        return fromWrite(result);
    }

    Corvel::WriteBackResult remove(const Corvel::WriteBackTarget &target,
                                   const Corvel::FileState &recorded) const override
    {
        const std::optional<Maildir::FileState> state = maildirState(recorded);
        if (!state) {
            return notAMailFile(recorded);
        }
        return fromWrite(Maildir::Writer::remove(target.folderPath(), *state));
    }

    Corvel::WriteBackResult move(const Corvel::WriteBackTarget &from, const Corvel::WriteBackTarget &to,
                                 const Corvel::Item &item, const Corvel::FileState &recorded,
                                 Corvel::FileState &written) const override
    {
        // The mail moves as it is: neither the payload nor the flags of the item are written here,
        // and the recorded hash is carried over.
        Q_UNUSED(item)
        const std::optional<Maildir::FileState> state = maildirState(recorded);
        if (!state) {
            return notAMailFile(recorded);
        }
        // Only the target is checked for its three subfolders; trouble with the source shows in
        // the writer's result.
        if (const Corvel::WriteBackResult ok = checkMaildir(to.folderPath()); !ok.isOk()) {
            return ok;
        }
        const Maildir::WriteResult result = Maildir::Writer::move(from.folderPath(), *state, to.folderPath());
        if (result.isOk()) {
            written = storeState(result.state, recorded.hash);
        }
        return fromWrite(result);
    }
};
} // namespace

QString MaildirKind::identifier() const
{
    return u"maildir"_s;
}

QString MaildirKind::typeName() const
{
    return u"Maildir"_s;
}

QStringList MaildirKind::itemMimeTypes() const
{
    return {messageType()};
}

QList<Corvel::FolderCollection> MaildirKind::collections(const QString &rootPath, const QString &resourceName,
                                                         bool readOnly, QStringList &problems) const
{
    using Right = Corvel::Collection::Right;
    const Corvel::Collection::Rights mailRights = readOnly
        ? Corvel::Collection::Rights(Right::ReadOnly)
        : (Right::CanChangeItem | Right::CanCreateItem | Right::CanDeleteItem);
    const Maildir::Tree tree = Maildir::Tree::scan(rootPath);
    appendProblems(tree.problems, rootPath, problems);
    // A tree that cannot be used is reported, but the top collection is still returned, so the
    // list is never empty.
    if (!tree.isUsable()) {
        problems.append(tree.error);
    }

    Corvel::FolderCollection top;
    top.name = resourceName;
    top.contentMimeTypes = {Corvel::Collection::mimeType()};
    top.rights = Right::ReadOnly;
    // The top collection starts out as a read-only holder of folders and must stay the first
    // entry: the loop below upgrades it through first() when the root itself is a Maildir.
    QList<Corvel::FolderCollection> result{top};
    const QDir root(rootPath);
    // Maps a folder's path of names to its remote id. The empty path stands for the top collection
    // with its empty id, so folders directly below the root find their parent as well.
    QHash<QStringList, QString> remoteIds{{QStringList(), QString()}};
    for (const Maildir::Folder &folder : tree.folders) {
        if (folder.names.isEmpty()) {
            // The top Maildir is the inbox: its mails are the top collection's.
            result.first().contentMimeTypes = {messageType(), Corvel::Collection::mimeType()};
            result.first().rights = mailRights;
            continue;
        }
        Corvel::FolderCollection collection;
        collection.remoteId = root.relativeFilePath(folder.path);
        // Looks up the path without its last name: {"Work", "2024"} asks for {"Work"}. This relies
        // on parents coming before their children in the scan; for a path not yet entered, value()
        // gives an empty id, which is that of the top collection.
        collection.parentRemoteId = remoteIds.value(folder.names.mid(0, folder.names.size() - 1));
        collection.name = folder.names.last();
        // A folder that only leads to others becomes a read-only collection without the mail type,
        // so watchedFolders() adds no cur/ or new/ for it.
        if (folder.holdsMail) {
            collection.contentMimeTypes = {messageType(), Corvel::Collection::mimeType()};
            collection.rights = mailRights;
        } else {
            collection.contentMimeTypes = {Corvel::Collection::mimeType()};
            collection.rights = Right::ReadOnly;
        }
        remoteIds.insert(folder.names, collection.remoteId);
        result.append(collection);
    }
    return result;
}

QStringList MaildirKind::itemFiles(const QString &rootPath, const QString &folderPath, QStringList &problems) const
{
    // A collection only of folders has no cur/ to list.
    if (!QFileInfo(folderPath + u"/cur"_s).isDir() && !QFileInfo(folderPath + u"/new"_s).isDir()) {
        return {};
    }
    // The scanner takes each file's state itself.
    const Maildir::Listing listing = Maildir::Listing::scan(folderPath, Maildir::Listing::Detail::NamesOnly);
    appendProblems(listing.problems, rootPath, problems);
    // An error of the listing is reported, but the files that were found are still returned.
    if (!listing.error.isEmpty()) {
        problems.append(listing.error);
    }
    QStringList names;
    names.reserve(listing.files.size());
    for (const Maildir::FileState &file : listing.files) {
        // The relative path keeps the "cur/" or "new/" in front, which maildirState() needs later
        // to find the file again.
        names.append(file.relativePath());
    }
    return names;
}

QStringList MaildirKind::watchedFolders(const QString &rootPath,
                                        const QList<Corvel::FolderCollection> &collections) const
{
    // The root and every folder for folders that come and go; cur/ and new/ for mails.
    QStringList folders;
    for (const Corvel::FolderCollection &collection : collections) {
        // Remote ids are paths relative to the root, as collections() made them; the empty one is
        // the root itself.
        const QString path = collection.remoteId.isEmpty() ? rootPath : rootPath + u'/' + collection.remoteId;
        if (QFileInfo(path).isDir()) {
            folders.append(path);
        }
        if (collection.contentMimeTypes.contains(messageType())) {
            folders.append(path + u"/cur"_s);
            folders.append(path + u"/new"_s);
        }
    }
    return folders;
}

// The key stays the same when a mail goes from new/ to cur/ or its flags change: "new/17.x" and
// "cur/17.x:2,RS" both give "17.x". In a name without a slash, indexOf() gives -1, so the cut
// starts at 0 and keeps the whole name.
QString MaildirKind::fileKey(const QString &name) const
{
    // new/<unique> and cur/<unique>:2,<flags> are one mail.
    return Maildir::FileName(QStringView(name).sliced(name.indexOf(u'/') + 1)).uniquePart();
}

qint64 MaildirKind::maximumFileSize() const
{
    return Maildir::MaxMailBytes;
}

ReadResult MaildirKind::read(const QString &name, const QByteArray &bytes) const
{
    ReadResult result;
    // Bytes of nothing but white space count as empty. Here and in the next check the result
    // carries a problem text and no filled item.
    if (bytes.trimmed().isEmpty()) {
        result.problem = QCoreApplication::translate("FileResources::MaildirKind", "%1: empty").arg(name);
        return result;
    }
    if (!Maildir::startsWithHeaderBlock(bytes)) {
        result.problem =
            QCoreApplication::translate("FileResources::MaildirKind", "%1: no header block, not a mail").arg(name);
        return result;
    }
    result.item = Corvel::Item(messageType());
    // The bytes go into the item as they were read; only their beginning has been checked, and
    // nothing is rewritten.
    result.item.setPayloadData(bytes);
    // Whether a mail was read, answered and so on stands in the file name, not in the bytes, so
    // the name alone decides the flags.
    result.item.setFlags(itemFlags(Maildir::FileName(QStringView(name).sliced(name.indexOf(u'/') + 1)).flags()));
    return result;
}

std::shared_ptr<const Corvel::WriteBackHandler> MaildirKind::writeBackHandler() const
{
    // Made at the first call and shared from then on; C++ guarantees that a static local is
    // initialised once, even when several threads arrive together.
    static const auto sHandler = std::make_shared<const MaildirWriteBack>();
    return sHandler;
}

Corvel::Item::Flags MaildirKind::itemFlags(Mime::MaildirFlags flags)
{
    Corvel::Item::Flags result;
    for (const auto &entry : sFlags) {
        if (flags.testFlag(entry.maildir)) {
            result.insert(*entry.item);
        }
    }
    return result;
}

// Item flags without a row in the table are left out, so they do not reach the file name and are
// not there when the mail is read again.
Mime::MaildirFlags MaildirKind::maildirFlags(const Corvel::Item::Flags &flags)
{
    Mime::MaildirFlags result;
    for (const auto &entry : sFlags) {
        if (flags.contains(*entry.item)) {
            result |= entry.maildir;
        }
    }
    return result;
}
} // namespace FileResources
