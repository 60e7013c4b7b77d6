/*
 * Maps a folder of .vcf or .ics files to the store's collections and items, and writes changes in
 * the store back to those files. VdirKind finds the collections, item files and folders to watch;
 * its two subclasses supply the suffix, the parsing and the bytes to write. VdirWriteBack calls
 * back into the kind for those bytes and leaves the file work to FileAccess. Before it replaces,
 * moves or deletes a file it compares it with the state recorded for it, so that another program's
 * newer edit is not lost.
 */
#include "vdirkind.h"

#include "fileaccess.h"

#include <calendar/calendartypes.h>
#include <calendar/incidence.h>
#include <contacts/addressee.h>
#include <contacts/vcardconverter.h>

#include <corvel/corvelcollection.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace FileResources
{
namespace
{
// Writable here covers items alone: the rights to create, change or delete collections are not
// granted in either case.
Corvel::Collection::Rights itemRights(bool readOnly)
{
    using Right = Corvel::Collection::Right;
    return readOnly ? Corvel::Collection::Rights(Right::ReadOnly)
                    : (Right::CanChangeItem | Right::CanCreateItem | Right::CanDeleteItem);
}

bool hasSuffix(const QString &name, const QString &suffix)
{
    // The suffix by itself is no item: with ".vcf", the name "A.VCF" passes, while ".vcf" and
    // ".a.vcf" do not.
    return name.endsWith(suffix, Qt::CaseInsensitive) && name.size() > suffix.size() && !name.startsWith(u'.');
}

// Whether a path lies inside the root (both canonical).
bool inside(const QString &canonicalRoot, const QString &canonicalPath)
{
    // The added slash keeps siblings out: for the root "/a/b", the path "/a/bc" shares the prefix
    // but is not inside.
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + u'/');
}

// The first line of a vdir's `displayname` file, if it has one.
QString displayName(const QString &folder)
{
    QFile file(folder + u"/displayname"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Reads at most 1024 bytes, so a large file of this name costs little. A blank first line
    // gives an empty string, which collections() treats like a missing file.
    return QString::fromUtf8(file.read(1024)).section(u'\n', 0, 0).trimmed();
}

bool holdsItemFiles(const QString &folder, const QString &suffix)
{
    // Looks at this folder alone, not at folders below it.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    return std::any_of(names.cbegin(), names.cend(), [&](const QString &name) { return hasSuffix(name, suffix); });
}

// Writes the store's changes to the files of a vdir.
class VdirWriteBack : public Corvel::WriteBackHandler
{
public:
    explicit VdirWriteBack(const VdirKind *kind)
        : mKindName(kind->identifier())
        , mKind(kind)
    { }

    QString kind() const override { return mKindName; }

    // Puts the UID into the payload itself, where fileBytes() finds it again when create() needs a
    // file name.
    void prepareNew(Corvel::Item &item) const override { mKind->addMissingUid(item); }

    Corvel::WriteBackResult create(const Corvel::WriteBackTarget &target, const Corvel::Item &item,
                                   Corvel::FileState &written) const override
    {
        QString uid;
        const QByteArray bytes = mKind->fileBytes(item, uid);
        // Empty bytes mean that the payload did not parse; nothing is written then, and `uid` is
        // still empty.
        if (bytes.isEmpty()) {
            return Corvel::WriteBackResult::failed(
                QCoreApplication::translate("FileResources", "The item holds nothing a %1 file could keep")
                    .arg(mKind->suffix()));
        }
        return writeNew(target.folderPath(), uid, bytes, written);
    }

    Corvel::WriteBackResult modify(const Corvel::WriteBackTarget &target, const Corvel::Item &item, bool payloadChanged,
                                   const Corvel::FileState &recorded, Corvel::FileState &written) const override
    {
        // Flags have no place in the file.
        if (!payloadChanged) {
            // The file is not touched, so its recorded state still describes it.
            written = recorded;
            return {};
        }
        // Has to come before the write: if the file no longer matches the recorded state, the call
        // ends here and the file stays as it is.
        const Corvel::WriteBackResult unchanged = FileAccess::checkUnchanged(target.folderPath(), recorded);
        if (!unchanged.isOk()) {
            return unchanged;
        }
        QString uid;
        const QByteArray bytes = mKind->fileBytes(item, uid);
        if (bytes.isEmpty()) {
            return Corvel::WriteBackResult::failed(
                QCoreApplication::translate("FileResources", "The item holds nothing a %1 file could keep")
                    .arg(mKind->suffix()));
        }
        QString error;
        // The file keeps its recorded name even if the payload's UID has changed, so `uid` goes
        // unused here. Passing true allows an existing file to be replaced, where writeNew()
        // passes false.
        if (!FileAccess::writeAtomically(target.folderPath(), recorded.name, bytes, true, written, error)) {
            return Corvel::WriteBackResult::failed(error);
        }
        return {};
    }

    Corvel::WriteBackResult remove(const Corvel::WriteBackTarget &target,
                                   const Corvel::FileState &recorded) const override
    {
        // Asked before checkUnchanged(), so that a file another program has deleted already counts
        // as a success, not as a conflict.
        if (!FileAccess::stat(target.folderPath(), recorded.name)) {
            return {}; // gone already
        }
        const Corvel::WriteBackResult unchanged = FileAccess::checkUnchanged(target.folderPath(), recorded);
        if (!unchanged.isOk()) {
            return unchanged;
        }
        QString error;
        return FileAccess::removeFile(target.folderPath(), recorded.name, error)
            ? Corvel::WriteBackResult()
            : Corvel::WriteBackResult::failed(error);
    }

    // Moves the file as it stands; nothing from `item` is written into it. The name is kept if the
    // target folder has it free, otherwise alternatives are tried.
    Corvel::WriteBackResult move(const Corvel::WriteBackTarget &from, const Corvel::WriteBackTarget &to,
                                 const Corvel::Item &item, const Corvel::FileState &recorded,
                                 Corvel::FileState &written) const override
    {
        Q_UNUSED(item)
        const Corvel::WriteBackResult unchanged = FileAccess::checkUnchanged(from.folderPath(), recorded);
        if (!unchanged.isOk()) {
            return unchanged;
        }
        QString error;
        bool exists = false;
        QString name = recorded.name;
        // Four tries at most: the recorded name, then the alternatives for attempts 0, 1 and 2.
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (FileAccess::moveFile(from.folderPath(), recorded.name, to.folderPath(), name, error, &exists)) {
                const std::optional<Corvel::FileState> state = FileAccess::stat(to.folderPath(), name);
                if (!state) {
                    break;
                }
                written = *state;
                // A move leaves the content alone, so the recorded hash still holds and the file
                // need not be read again. The rest of the state is taken afresh at the target.
                written.hash = recorded.hash;
                return {};
            }
            // Another name helps only if the name was taken; other errors end the loop and are
            // reported.
            if (!exists) {
                break;
            }
            name = FileAccess::alternativeFileNameFor(recorded.name, mKind->suffix(), attempt);
        }
        return Corvel::WriteBackResult::failed(error);
    }

private:
    // Writes a file under a name derived from the UID and never replaces an existing one. As in
    // move(), four names are tried at most.
    Corvel::WriteBackResult writeNew(const QString &folder, const QString &uid, const QByteArray &bytes,
                                     Corvel::FileState &written) const
    {
        // A missing folder is an error and is not created here: the collection may have been
        // removed by another program.
        if (!QFileInfo(folder).isDir()) {
            return Corvel::WriteBackResult::failed(
                QCoreApplication::translate("FileResources", "The folder %1 does not exist").arg(folder));
        }
        QString name = FileAccess::fileNameFor(uid, mKind->suffix());
        QString error;
        for (int attempt = 0; attempt < 4; ++attempt) {
            bool exists = false;
            if (FileAccess::writeAtomically(folder, name, bytes, false, written, error, &exists)) {
                return {};
            }
            if (!exists) {
                break;
            }
            // Another file has the name (two records with one UID, or another program's
            // name): never overwrite it.
            name = FileAccess::alternativeFileNameFor(uid, mKind->suffix(), attempt);
        }
        return Corvel::WriteBackResult::failed(error);
    }

    QString mKindName;
    // Not owned: the kind must outlive this handler.
    const VdirKind *mKind;
};
} // namespace

// Looks at the child folders first, because the root's content types and rights depend on whether
// there are any; the root still goes first in the result. Folders more than one level down are not
// looked at.
QList<Corvel::FolderCollection> VdirKind::collections(const QString &rootPath, const QString &resourceName,
                                                      bool readOnly, QStringList &problems) const
{
    Q_UNUSED(problems)
    QList<Corvel::FolderCollection> children;
    const QString canonicalRoot = QFileInfo(rootPath).canonicalFilePath();
    const QFileInfoList folders = QDir(rootPath).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &folder : folders) {
        // Canonical paths resolve links, so a link to a folder elsewhere on the disk does not
        // become a collection.
        if (folder.fileName().startsWith(u'.') || !inside(canonicalRoot, folder.canonicalFilePath())) {
            continue;
        }
        const QString path = folder.absoluteFilePath();
        const QString name = displayName(path);
        // Either sign is enough: an empty folder with a `displayname` is a collection, and so is
        // an unnamed one with item files. A folder with neither, such as one holding just
        // pictures, is passed over.
        if (name.isEmpty() && !holdsItemFiles(path, suffix())) {
            continue;
        }
        children.append({folder.fileName(), QString(), name.isEmpty() ? folder.fileName() : name, itemMimeTypes(),
                         itemRights(readOnly)});
    }
    // The folder itself holds items when it has item files, or when it has no collections
    // below it (a new, empty vdir).
    const bool rootHoldsItems = children.isEmpty() || holdsItemFiles(rootPath, suffix());
    Corvel::FolderCollection root;
    root.name = resourceName;
    root.contentMimeTypes = rootHoldsItems ? itemMimeTypes() : QStringList();
    // Both can apply: a root with "a.ics" and a collection "work" takes items and collections.
    // With "work" alone it takes collections only, and with nothing in it, items only.
    if (!children.isEmpty()) {
        root.contentMimeTypes.append(Corvel::Collection::mimeType());
    }
    // A root that just groups collections is read-only even in a writable resource, so that no
    // items are created beside its collections.
    root.rights =
        rootHoldsItems ? itemRights(readOnly) : Corvel::Collection::Rights(Corvel::Collection::Right::ReadOnly);
    return QList<Corvel::FolderCollection>{root} + children;
}

QStringList VdirKind::itemFiles(const QString &rootPath, const QString &folderPath, QStringList &problems) const
{
    QStringList result;
    const QString canonicalRoot = QFileInfo(rootPath).canonicalFilePath();
    int others = 0;
    // QDir::System makes Qt list links to nothing too, which are reported below. The order by name
    // matters to the scanner: of two new files with one UID, the one listed first keeps it.
    const QFileInfoList entries = QDir(folderPath).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (name.startsWith(u'.')) {
            continue; // temporary files of this and other programs
        }
        if (!hasSuffix(name, suffix())) {
            // Files of the sibling kind are counted for a message, as the user may have picked the
            // wrong kind; anything else, such as "notes.txt", is passed over silently.
            if (hasSuffix(name, otherSuffix())) {
                ++others;
            }
            continue;
        }
        // canonicalFilePath() is empty for a link to nothing.
        if (entry.isSymLink() &&
            (entry.canonicalFilePath().isEmpty() || !inside(canonicalRoot, entry.canonicalFilePath()))) {
            problems.append(QCoreApplication::translate(
                                "FileResources", "%1: a link to a file outside the folder or to none, not followed")
                                .arg(name));
            continue;
        }
        // A name that is no valid UTF-8 cannot be opened again by its decoded form.
        if (!QFileInfo::exists(entry.absoluteFilePath())) {
            problems.append(
                QCoreApplication::translate("FileResources", "%1: the file name is not valid UTF-8").arg(name));
            continue;
        }
        result.append(name);
    }
    // One message for them together: the status names just the first few problems, and 300 stray
    // files would otherwise crowd out the rest. translate() fills in %n, then arg() the two
    // suffixes.
    if (others > 0) {
        problems.append(QCoreApplication::translate(
                            "FileResources", "%n %1 file(s) left out: this resource reads %2 files", nullptr, others)
                            .arg(otherSuffix(), suffix()));
    }
    return result;
}

// Follows child folders that are not collections yet as well, since an inotify watch does not
// reach into subfolders. An empty "work" is missing from `collections`, but its first item file
// must wake a rescan that makes it one.
QStringList VdirKind::watchedFolders(const QString &rootPath, const QList<Corvel::FolderCollection> &collections) const
{
    Q_UNUSED(collections)
    QStringList folders{rootPath};
    const QString canonicalRoot = QFileInfo(rootPath).canonicalFilePath();
    for (const QFileInfo &folder : QDir(rootPath).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The same test as in collections(), so that each folder that can become a collection is
        // watched.
        if (!folder.fileName().startsWith(u'.') && inside(canonicalRoot, folder.canonicalFilePath())) {
            folders.append(folder.absoluteFilePath());
        }
    }
    return folders;
}

std::shared_ptr<const Corvel::WriteBackHandler> VdirKind::writeBackHandler() const
{
    // The handler gets a plain pointer, so holding it does not keep this kind alive.
    return std::make_shared<VdirWriteBack>(this);
}

// --- vCard -----------------------------------------------------------------------------------

QString VdirContactsKind::identifier() const
{
    return u"vdir-contacts"_s;
}

QString VdirContactsKind::typeName() const
{
    return QCoreApplication::translate("FileResources", "vCard folder");
}

QStringList VdirContactsKind::itemMimeTypes() const
{
    return {Contacts::Addressee::mimeType()};
}

ReadResult VdirContactsKind::read(const QString &name, const QByteArray &bytes) const
{
    ReadResult result;
    // vCard 2.1 names its character set per value; later versions are UTF-8 throughout.
    const bool version21 = bytes.left(4096).toUpper().contains("VERSION:2.1");
    // Version 2.1 cards are let through whatever their encoding. The version is looked for in the
    // first 4096 bytes, in upper or lower case.
    if (!version21 && !FileAccess::isUtf8(bytes)) {
        result.problem = QCoreApplication::translate("FileResources", "%1: not UTF-8 text").arg(name);
        return result;
    }
    const QList<Contacts::Addressee> cards = Contacts::VCardConverter().parseVCards(bytes);
    if (cards.isEmpty()) {
        result.problem = QCoreApplication::translate("FileResources", "%1: no vCard").arg(name);
        return result;
    }
    result.item = Corvel::Item(Contacts::Addressee::mimeType());
    // The card as written: another program's properties and its version stay as they are.
    result.item.setPayloadData(bytes);
    // A file with several cards is still one item holding the whole file, known by the UID of its
    // first card.
    result.uid = cards.constFirst().uid();
    return result;
}

QString VdirContactsKind::suffix() const
{
    return u".vcf"_s;
}

QString VdirContactsKind::otherSuffix() const
{
    return u".ics"_s;
}

// Parses the payload just to see that it holds a card and to get the UID; the bytes returned are
// the payload's own, so nothing the converter does not know is lost. Without a card, `uid` is left
// as it was.
QByteArray VdirContactsKind::fileBytes(const Corvel::Item &item, QString &uid) const
{
    const QList<Contacts::Addressee> cards = Contacts::VCardConverter().parseVCards(item.payloadData());
    if (cards.isEmpty()) {
        return {};
    }
    uid = cards.constFirst().uid();
    return item.payloadData();
}

void VdirContactsKind::addMissingUid(Corvel::Item &item) const
{
    const QList<Contacts::Addressee> cards = Contacts::VCardConverter().parseVCards(item.payloadData());
    if (cards.isEmpty() || !cards.constFirst().uid().isEmpty()) {
        return;
    }
    // A line of its own after VERSION: the rest of the card stays as it was written.
    QByteArray bytes = item.payloadData();
    // A single CRLF is enough to choose CRLF for the new line, so that it matches the card around
    // it.
    const QByteArray newline = bytes.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    const qsizetype version = bytes.indexOf("\nVERSION:");
    // In "BEGIN:VCARD\nVERSION:3.0\nFN:A\n", `version` is 11 and the search from 12 finds the line
    // end at 23, so the UID goes in at 24, before FN. If no "VERSION:" in capitals starts a line,
    // the first line end is used, which puts the UID right after BEGIN.
    const qsizetype lineEnd = bytes.indexOf('\n', version < 0 ? bytes.indexOf('\n') : version + 1);
    // With no line end to insert after, the card stays without a UID.
    if (lineEnd < 0) {
        return;
    }
    bytes.insert(lineEnd + 1, "UID:" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + newline);
    item.setPayloadData(bytes);
}

// --- iCalendar -------------------------------------------------------------------------------

QString VdirCalendarKind::identifier() const
{
    return u"vdir-calendar"_s;
}

QString VdirCalendarKind::typeName() const
{
    return QCoreApplication::translate("FileResources", "iCalendar folder");
}

QStringList VdirCalendarKind::itemMimeTypes() const
{
    return {Calendar::EventMimeType, Calendar::TodoMimeType, Calendar::JournalMimeType};
}

ReadResult VdirCalendarKind::read(const QString &name, const QByteArray &bytes) const
{
    ReadResult result;
    if (!FileAccess::isUtf8(bytes)) {
        result.problem = QCoreApplication::translate("FileResources", "%1: not UTF-8 text").arg(name);
        return result;
    }
    QString error;
    const Calendar::Incidence incidence = Calendar::Incidence::fromPayload(bytes, &error);
    if (incidence.isNull()) {
        result.problem = QCoreApplication::translate("FileResources", "%1: %2").arg(name, error);
        return result;
    }
    // The type comes from the parsed content, so one folder can give events, to-dos and journals.
    result.item = Corvel::Item(QString(incidence.mimeType()));
    // The index keeps the bytes as read; they take the calendar model's form when fileBytes()
    // writes a change back.
    result.item.setPayloadData(bytes);
    result.uid = incidence.uid();
    return result;
}

QString VdirCalendarKind::suffix() const
{
    return u".ics"_s;
}

QString VdirCalendarKind::otherSuffix() const
{
    return u".vcf"_s;
}

QByteArray VdirCalendarKind::fileBytes(const Corvel::Item &item, QString &uid) const
{
    const Calendar::Incidence incidence = Calendar::Incidence::fromPayload(item.payloadData());
    if (incidence.isNull()) {
        return {};
    }
    uid = incidence.uid();
    // Written again by the calendar model: every zone in use gets its VTIMEZONE.
    return incidence.toPayload();
}

void VdirCalendarKind::addMissingUid(Corvel::Item &item) const
{
    Calendar::Incidence incidence = Calendar::Incidence::fromPayload(item.payloadData());
    // A payload that does not parse is left alone here; fileBytes() returns no bytes for it, and
    // create() then fails with a message.
    if (incidence.isNull() || !incidence.uid().isEmpty()) {
        return;
    }
    incidence.setUid(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Unlike the vCard case, the whole payload is written anew by the model, not just extended by
    // a line.
    item.setPayloadData(incidence.toPayload());
}
} // namespace FileResources
