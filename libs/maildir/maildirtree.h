#pragma once

#include "maildirproblem.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Maildir
{
// The roles a folder can play, recognised by its name at the top of the tree.
enum class SpecialFolder {
    None,
    Inbox, // the top Maildir itself, or a top folder named INBOX when the top is no Maildir
    Sent, // "Sent", "Sent Items", "Sent Messages", "Sent Mail"
    Drafts, // "Drafts"
    Trash, // "Trash", "Deleted Items", "Deleted Messages"
};

// One mail folder of a tree.
struct Folder
{
    // The folder that holds cur/, new/ and tmp/; for one that holds no mail, the directory
    // its sub-folders are in (for a Maildir++ parent that has none: where it would be).
    QString path;
    // The folder's names below the top of the tree: {"Lists", "Qt"} for ".Lists.Qt" of
    // Maildir++ or "Lists/Qt" of a nested tree; none for the top Maildir itself.
    QStringList names;
    // False for a folder that only exists because folders below it do: a Maildir++ ".A.B"
    // without ".A", or a plain directory above nested Maildirs.
    bool holdsMail = true;
    SpecialFolder special = SpecialFolder::None;

    QString displayPath() const { return names.join(u'/'); }
};

// The folders of a Maildir tree, read from the file system without changing anything.
//
// The top of the tree is a Maildir (the inbox) or a directory of Maildirs. Its
// sub-folders are Maildir++ folders (".A" and ".A.B" beside the top's cur/, new/ and tmp/:
// the folders A and A/B) or Maildirs nested in it, or both. A Maildir has all three of cur/,
// new/ and tmp/. Symbolic links to folders are not followed: they may leave the tree or
// loop. Hidden directories that are no Maildir (a search index's, say) are not folders.
struct Tree
{
    // Parents before their children, the inbox first.
    QList<Folder> folders;
    // Folders that were left out and why.
    Problems problems;
    // Why the tree cannot be used at all (missing, not a folder, no Maildir in it); empty
    // when it can.
    QString error;

    bool isUsable() const { return error.isEmpty(); }
    // The first folder of that role; nullptr when there is none.
    const Folder *special(SpecialFolder role) const;

    static Tree scan(const QString &root);
};
} // namespace Maildir
