/*
 * Finds the mail folders below a root in two layouts at once: dot-named Maildir++ directories
 * directly under the root, and plain nested directories. Tree::scan() checks the root and lets
 * Scanner append folders and problems in reading order; settle() then removes duplicates, adds
 * missing parents, sorts and assigns roles, which Tree::special() later searches. A folder left
 * out for its name or for missing parts becomes a problem and the scan goes on, while error is
 * kept for a root that cannot be used or holds no Maildir.
 */
#include "maildirtree.h"

#include "maildirfs_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace Maildir
{
namespace
{
// Deeper than any real folder tree; a bound all the same.
constexpr int MaxDepth = 64;

// Ties a well-known folder name to its role; the index in the table below doubles as its rank.
struct SpecialName
{
    QStringView name;
    SpecialFolder role;
};

// In order of preference within a role: a tree with "Sent" and "Sent Items" sends to "Sent".
constexpr SpecialName sSpecialNames[] = {
    {u"Sent", SpecialFolder::Sent},           {u"Sent Items", SpecialFolder::Sent},
    {u"Sent Messages", SpecialFolder::Sent},  {u"Sent Mail", SpecialFolder::Sent},
    {u"Drafts", SpecialFolder::Drafts},       {u"Trash", SpecialFolder::Trash},
    {u"Deleted Items", SpecialFolder::Trash}, {u"Deleted Messages", SpecialFolder::Trash},
};

// The position of a name in sSpecialNames; past its end for other names.
qsizetype specialRank(const QString &name)
{
    // Case is ignored, so "sent items" has rank 1 and "trash" rank 5. "Archive" gets 8, the size
    // of the table, which callers must check before using it as an index.
    for (qsizetype i = 0; i < qsizetype(std::size(sSpecialNames)); ++i) {
        if (name.compare(sSpecialNames[i].name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return qsizetype(std::size(sSpecialNames));
}

SpecialFolder specialFor(const QString &name)
{
    const qsizetype rank = specialRank(name);
    return rank < qsizetype(std::size(sSpecialNames)) ? sSpecialNames[rank].role : SpecialFolder::None;
}

// A name the store can show and a path can be built of: not blank, no control characters.
bool isUsableName(const QString &name)
{
    return !name.trimmed().isEmpty() &&
        std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Walks the directories and appends to the tree it was given. The result is raw: names may repeat
// and Maildir++ parents may be missing until settle() has run.
class Scanner
{
public:
    explicit Scanner(Tree &tree)
        : mTree(tree)
    { }

    void scanTop(const QString &root)
    {
        const QByteArray rootBytes = Internal::encodePath(root);
        const QStringList missing = Internal::missingMaildirParts(rootBytes);
        if (missing.isEmpty()) {
            // The root itself is the inbox and has an empty list of names, which no other folder
            // gets; code that calls names.first() has to allow for it.
            add({root, {}, true, SpecialFolder::Inbox});
        } else if (missing.size() < 3) {
            // Only one or two missing parts are worth a report. A root without the three is a
            // plain container, and in both cases the search below it goes on.
            incomplete(root, missing);
        }
        QList<Internal::DirEntry> entries;
        if (!Internal::readDirectory(rootBytes, &entries)) {
            mTree.error = QCoreApplication::translate("Maildir::Tree", "The folder %1 cannot be read: %2")
                              .arg(root, Internal::errnoText(errno));
            return;
        }
        for (const Internal::DirEntry &entry : entries) {
            QString name;
            const QString path = root + u'/' + QString::fromUtf8(entry.name);
            if (!directoryEntry(entry, path, &name)) {
                continue;
            }
            if (name.startsWith(u'.')) {
                maildirPlusPlus(path, name);
            } else if (!missing.isEmpty() || (name != u"cur" && name != u"new" && name != u"tmp")) {
                // cur, new and tmp are passed over only when the root is a complete Maildir;
                // otherwise directories of these names are looked into like others.
                nested(path, {name}, 1);
            }
        }
    }

private:
    // Whether an entry is a directory to look into; a link to one is named and left alone.
    bool directoryEntry(const Internal::DirEntry &entry, const QString &path, QString *name)
    {
        if (S_ISLNK(entry.st.st_mode)) {
            struct stat target = {};
            // Follows the link just to learn whether it points to a directory. Links to files and
            // broken links are passed over without a report.
            if (::stat(Internal::encodePath(path).constData(), &target) == 0 && S_ISDIR(target.st_mode)) {
                mTree.problems.append(
                    {path, QCoreApplication::translate("Maildir::Tree", "a symbolic link to a folder; not followed")});
            }
            return false;
        }
        if (!S_ISDIR(entry.st.st_mode)) {
            return false;
        }
        if (!Internal::decodeName(entry.name, name)) {
            mTree.problems.append(
                {path,
                 QCoreApplication::translate("Maildir::Tree",
                                             "the folder name is not valid UTF-8; the folder was left out")});
            return false;
        }
        return true;
    }

    void incomplete(const QString &path, const QStringList &missing)
    {
        mTree.problems.append(
            {path,
             QCoreApplication::translate("Maildir::Tree", "not a complete Maildir (no %1); the folder was left out")
                 .arg(missing.join(u", "_s))});
    }

    bool checkNames(const QString &path, const QStringList &names)
    {
        if (std::all_of(names.cbegin(), names.cend(), isUsableName)) {
            return true;
        }
        mTree.problems.append(
            {path,
             QCoreApplication::translate("Maildir::Tree",
                                         "the folder name cannot be used (an empty part, blanks only or control "
                                         "characters); the folder was left out")});
        return false;
    }

    // ".A.B" beside the top's cur/: the folder B in A.
    void maildirPlusPlus(const QString &path, const QString &name)
    {
        const QStringList missing = Internal::missingMaildirParts(Internal::encodePath(path));
        if (missing.size() == 3) {
            // Another program's hidden directory, not a mail folder.
            return;
        }
        if (!missing.isEmpty()) {
            incomplete(path, missing);
            return;
        }
        // ".A.B" gives the names A and B. ".A..B" gives an empty part in the middle, which
        // checkNames() turns down.
        const QStringList names = name.mid(1).split(u'.');
        if (!checkNames(path, names)) {
            return;
        }
        add({path, names, true, SpecialFolder::None});
    }

    // A directory below the top, a Maildir or a directory that may hold Maildirs. True when
    // it or something below it is a mail folder.
    bool nested(const QString &path, const QStringList &names, int depth)
    {
        const QByteArray bytes = Internal::encodePath(path);
        const QStringList missing = Internal::missingMaildirParts(bytes);
        // A directory with one or two of the parts is reported and not entered, so folders below
        // it are not found either.
        if (!missing.isEmpty() && missing.size() < 3) {
            incomplete(path, missing);
            return false;
        }
        if (!checkNames(path, names)) {
            return false;
        }
        // Remembers where this folder belongs before its children are appended; whether a
        // directory without mail is listed at all is known only after they are scanned.
        const qsizetype at = mTree.folders.size();
        const bool holdsMail = missing.isEmpty();
        if (holdsMail) {
            add({path, names, true, SpecialFolder::None});
        }
        // Bounds the recursion. Directories directly under the root have depth 1; one at depth 64
        // is still added when it holds mail, but its entries are not read.
        if (depth >= MaxDepth) {
            mTree.problems.append(
                {path,
                 QCoreApplication::translate("Maildir::Tree", "folders nested deeper than %1 levels were left out")
                     .arg(MaxDepth)});
            return holdsMail;
        }
        QList<Internal::DirEntry> entries;
        // Unlike at the root, a failure here does not end the scan; the folder itself stays listed
        // if it holds mail.
        if (!Internal::readDirectory(bytes, &entries)) {
            return holdsMail;
        }
        bool below = false;
        for (const Internal::DirEntry &entry : entries) {
            QString name;
            const QString subPath = path + u'/' + QString::fromUtf8(entry.name);
            // Dot names count as Maildir++ folders directly under the root only, so further down
            // they are skipped.
            if (entry.name.startsWith('.') ||
                (holdsMail && (entry.name == "cur" || entry.name == "new" || entry.name == "tmp"))) {
                continue;
            }
            if (directoryEntry(entry, subPath, &name)) {
                // The call has to stand on the left of ||. The other way round, the first child
                // with mail would keep its later siblings from being scanned.
                below = nested(subPath, names + QStringList{name}, depth + 1) || below;
            }
        }
        if (!holdsMail && below) {
            // Inserted in front of its children: if the list had 3 folders before, the first child
            // sits at index 3 and moves to 4.
            mTree.folders.insert(at, {path, names, false, SpecialFolder::None});
        }
        return holdsMail || below;
    }

    void add(const Folder &folder) { mTree.folders.append(folder); }

    Tree &mTree;
};

// Parents before children, each name once: a second folder of one name (".A" beside a
// nested "A") is left out; a folder that holds mail wins over one only made for its children.
// A parent missing from Maildir++ ("A" for ".A.B") is added as a folder without mail.
void settle(Tree &tree)
{
    QList<Folder> folders;
    // Maps a list of names to an index in folders. The indexes stay right because this phase only
    // appends or overwrites in place; the sort comes once the map is no longer needed.
    QHash<QStringList, qsizetype> byNames;
    for (const Folder &folder : std::as_const(tree.folders)) {
        const auto found = byNames.constFind(folder.names);
        if (found == byNames.cend()) {
            byNames.insert(folder.names, folders.size());
            folders.append(folder);
            continue;
        }
        Folder &kept = folders[*found];
        // Of two folders with one name, the first with mail stays. A later one without mail is
        // dropped silently, as nothing is lost: its children are entries of their own.
        if (!kept.holdsMail && folder.holdsMail) {
            kept = folder;
        } else if (folder.holdsMail) {
            tree.problems.append({folder.path,
                                  QCoreApplication::translate("Maildir::Tree",
                                                              "another folder is named %1 already (%2); "
                                                              "the folder was left out")
                                      .arg(folder.displayPath(), kept.path)});
        }
    }
    // Fixed before the loop, so the parents appended below are not walked themselves; their own
    // parents are already covered by the while loop.
    const qsizetype real = folders.size();
    for (qsizetype i = 0; i < real; ++i) {
        QStringList names = folders.at(i).names;
        // Takes one name off at a time: A, B, C asks for A, B and then for A. A single name needs
        // no parent, as the root is not required to be a folder.
        while (names.size() > 1) {
            names.removeLast();
            if (!byNames.contains(names)) {
                // Where the folder would be: ".A" for ".A.B".
                byNames.insert(names, folders.size());
                // The directory of the child plus the joined names: /m/.A.B.C yields /m/.A.B.
                // Nested directories do not get here, because nested() has already added their
                // parents.
                folders.append({QFileInfo(folders.at(i).path).path() + u"/."_s + names.join(u'.'), names, false,
                                SpecialFolder::None});
            }
        }
    }
    // Sorted by their names, a parent comes before its children; the inbox leads.
    std::stable_sort(folders.begin(), folders.end(), [](const Folder &a, const Folder &b) {
        if ((a.special == SpecialFolder::Inbox) != (b.special == SpecialFolder::Inbox)) {
            return a.special == SpecialFolder::Inbox;
        }
        // Lists compare name by name and a shorter one comes before its extension, so A is ahead
        // of A, B.
        return a.names < b.names;
    });
    const bool topIsInbox = !folders.isEmpty() && folders.first().special == SpecialFolder::Inbox;
    for (Folder &folder : folders) {
        // Roles go to top-level folders with mail only: a "Sent" inside another folder, or one
        // that merely holds children, gets none.
        if (folder.names.size() != 1 || folder.special != SpecialFolder::None || !folder.holdsMail) {
            continue;
        }
        // A folder called INBOX takes the role only when the root is not a Maildir itself; beside
        // a root inbox it stays an ordinary folder.
        if (!topIsInbox && folder.names.first().compare(u"INBOX", Qt::CaseInsensitive) == 0) {
            folder.special = SpecialFolder::Inbox;
        } else {
            folder.special = specialFor(folder.names.first());
        }
    }
    tree.folders = folders;
}
} // namespace

const Folder *Tree::special(SpecialFolder role) const
{
    const Folder *best = nullptr;
    for (const Folder &folder : folders) {
        // Ranks are compared only when a second folder has the role. An inbox at the root has no
        // names but is then the only inbox, so first() is not called on its empty list. "Sent"
        // (rank 0) wins over "Sent Items" (rank 1).
        if (folder.special == role && (!best || specialRank(folder.names.first()) < specialRank(best->names.first()))) {
            // Points into folders, so the result is valid only while that list is left unchanged.
            best = &folder;
        }
    }
    return best;
}

Tree Tree::scan(const QString &root)
{
    Tree tree;
    // Removes a trailing slash and doubled ones, so that the paths built by appending "/" and a
    // name come out uniform.
    const QString top = QDir::cleanPath(root);
    struct stat st = {};
    // stat() follows links, so the root may be a symbolic link, unlike the folders below it.
    if (::stat(Internal::encodePath(top).constData(), &st) != 0) {
        tree.error = errno == ENOENT
            ? QCoreApplication::translate("Maildir::Tree", "The folder %1 does not exist").arg(top)
            : QCoreApplication::translate("Maildir::Tree", "The folder %1 cannot be read: %2")
                  .arg(top, Internal::errnoText(errno));
        return tree;
    }
    if (!S_ISDIR(st.st_mode)) {
        tree.error = QCoreApplication::translate("Maildir::Tree", "%1 is not a folder").arg(top);
        return tree;
    }
    Scanner scanner(tree);
    scanner.scanTop(top);
    // The list is not settled in this case and may already hold the root's inbox, so callers have
    // to look at error before using folders.
    if (!tree.error.isEmpty()) {
        return tree;
    }
    settle(tree);
    // Problems found on the way are kept beside this error, and may tell why no folder was
    // accepted.
    if (tree.folders.isEmpty()) {
        tree.error =
            QCoreApplication::translate("Maildir::Tree", "The folder %1 holds no Maildir (cur, new and tmp)").arg(top);
    }
    return tree;
}
} // namespace Maildir
