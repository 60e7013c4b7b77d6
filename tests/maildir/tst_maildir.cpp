/*
 * Checks reading and writing of Maildirs on real directories below temporary folders. Small
 * helpers build the trees and turn folders, problems and files into sorted or ordered lists of
 * text that can be compared whole. The write tests follow one path: a listing records the state of
 * a file, the writer gets that state with the request, and the state it returns is compared with
 * the disk. Where nothing may change, a snapshot taken before the calls is compared with one taken
 * after them.
 */
#include <maildir/maildirfile.h>
#include <maildir/maildirname.h>
#include <maildir/maildirtree.h>
#include <maildir/maildirwriter.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Mime::MaildirFlag;
using Mime::MaildirFlags;

namespace
{
const QByteArray sMail = "From: a@example.org\nSubject: hello\n\nbody\n";

// Also completes a directory that has just some of the three parts, as mkpath() succeeds for one
// that exists. A failed check leaves this helper only; the calling test is marked as failed but
// goes on.
void makeMaildir(const QString &path)
{
    for (const char *part : {"cur", "new", "tmp"}) {
        QVERIFY(QDir().mkpath(path + u'/' + QLatin1StringView(part)));
    }
}

// Opening with WriteOnly empties an existing file and keeps it in place, so writing to a known
// path changes the content but not which file it is.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(data);
}

// A file that cannot be opened reads as empty, so a comparison with real content fails for it.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every path below root with its size and modification time: what reading must leave as it was.
QStringList snapshot(const QString &root)
{
    QStringList lines;
    // Hidden covers the dotted folders and System the broken links. Links to directories are
    // listed but not entered, so nothing outside root gets in.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // lstat describes a link itself and not its target. The zeros stand when the call fails,
        // so the line stays the same from one snapshot to the next. A directory's time changes
        // when an entry is added or removed, so even a file made and deleted again leaves a trace.
        struct stat st = {};
        ::lstat(QFile::encodeName(it.filePath()).constData(), &st);
        lines.append(u"%1 %2 %3.%4"_s.arg(it.filePath())
                         .arg(qint64(st.st_size))
                         .arg(qint64(st.st_mtim.tv_sec))
                         .arg(qint64(st.st_mtim.tv_nsec)));
    }
    // The iterator promises no order, and two snapshots must compare equal line by line.
    lines.sort();
    return lines;
}

// One line per folder in the tree's own order: path, whether it holds mail, and the number of its
// special use. The tests below expect 1 for the inbox, 2 for sent, 3 for drafts, 4 for trash and 0
// for none.
QStringList folderLines(const Maildir::Tree &tree)
{
    QStringList lines;
    for (const Maildir::Folder &folder : tree.folders) {
        lines.append(
            u"%1 %2 %3"_s
                .arg(folder.names.isEmpty() ? u"(top)"_s : folder.displayPath(), folder.holdsMail ? u"mail"_s : u"-"_s)
                .arg(int(folder.special)));
    }
    return lines;
}

// Sorted, so the order in which problems are found does not count; their texts are not compared
// either.
QStringList problemPaths(const Maildir::Problems &problems, const QString &root)
{
    QStringList paths;
    for (const Maildir::Problem &problem : problems) {
        paths.append(QDir(root).relativeFilePath(problem.path));
    }
    paths.sort();
    return paths;
}

// Gets the recorded state that the writer needs in the way a program would, from a listing. The
// path must match in full, with part and flags.
Maildir::FileState fileIn(const QString &folder, const QString &relativePath)
{
    const Maildir::Listing listing = Maildir::Listing::scan(folder);
    for (const Maildir::FileState &file : listing.files) {
        if (file.relativePath() == relativePath) {
            return file;
        }
    }
    // A default state, which does not name the wanted file: a mistyped path shows up in the checks
    // that follow the call.
    return {};
}

// Names are grouped as new, cur, tmp, and the expected lists below use that order. With tmp
// included, a file left behind by an unfinished write makes a comparison fail.
QStringList mailFiles(const QString &folder)
{
    QStringList names;
    for (const char *part : {"new", "cur", "tmp"}) {
        for (const QString &name : QDir(folder + u'/' + QLatin1StringView(part)).entryList(QDir::Files)) {
            names.append(QLatin1StringView(part) + u'/' + name);
        }
    }
    return names;
}
} // namespace

class TestMaildir : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("unique");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("newFlags");
        QTest::addColumn<QString>("renamed");

        const int seen = int(MaildirFlag::Seen);
        const int flagged = int(MaildirFlag::Flagged);
        const int all = int(MaildirFlag::Seen | MaildirFlag::Replied | MaildirFlag::Flagged | MaildirFlag::Trashed |
                            MaildirFlag::Draft | MaildirFlag::Passed);
        // The info part is missing at first and has to be added: "123.M4P5.host" becomes
        // "123.M4P5.host:2,S".
        QTest::newRow("new/ mail without info")
            << u"123.M4P5.host"_s << u"123.M4P5.host"_s << 0 << seen << u"123.M4P5.host:2,S"_s;
        QTest::newRow("letters written in ASCII order") << u"1.x:2,S"_s << u"1.x"_s << seen << all << u"1.x:2,DFPRST"_s;
        // S goes and F comes, while a and b stay because this code has no flag for them. Capitals
        // sort before small letters, hence "Fab".
        QTest::newRow("unknown letters kept, sorted in")
            << u"1.x:2,Sab"_s << u"1.x"_s << seen << flagged << u"1.x:2,Fab"_s;
        // The ":2," stays when no letter is left.
        QTest::newRow("all flags cleared") << u"1.x:2,FS"_s << u"1.x"_s << (seen | flagged) << 0 << u"1.x:2,"_s;
        // The first ":2,S" belongs to the unique part and keeps its S; only the F after the last
        // one is a flag and gets replaced.
        QTest::newRow("only the last :2, counts")
            << u"1.a:2,S.b:2,F"_s << u"1.a:2,S.b"_s << flagged << seen << u"1.a:2,S.b:2,S"_s;
        QTest::newRow("server number in the unique part")
            << u"1.x,U=17:2,RS"_s << u"1.x,U=17"_s << int(MaildirFlag::Replied | MaildirFlag::Seen) << seen
            << u"1.x,U=17:2,S"_s;
    }

    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, unique);
        QFETCH(int, flags);
        QFETCH(int, newFlags);
        QFETCH(QString, renamed);

        const Maildir::FileName parsed(name);
        QCOMPARE(parsed.uniquePart(), unique);
        QCOMPARE(int(parsed.flags()), flags);
        // Parsing must lose nothing, unknown letters included.
        QCOMPARE(parsed.toString(), name);
        QCOMPARE(parsed.withFlags(MaildirFlags::fromInt(newFlags)), renamed);
    }

    void uniquePartsDiffer()
    {
        const QString first = Maildir::FileName::newUniquePart();
        // Asked for right after the first, so the time in seconds alone could not tell the two
        // apart.
        const QString second = Maildir::FileName::newUniquePart();
        QVERIFY(first != second);
        // A slash would end the file name, and a colon would be taken for the start of the flags.
        QVERIFY(!first.contains(u'/'));
        QVERIFY(!first.contains(u':'));
    }

    // One tree with both layouts and every kind of folder that must be left out.
    void folderTree()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        makeMaildir(root);
        makeMaildir(root + u"/.Sent"_s);
        makeMaildir(root + u"/.Drafts"_s);
        makeMaildir(root + u"/.Lists.Qt"_s); // parent .Lists missing
        makeMaildir(root + u"/.Deleted Items"_s);
        makeMaildir(root + u"/Archive"_s); // nested
        makeMaildir(root + u"/Archive/2024"_s);
        QVERIFY(QDir().mkpath(root + u"/Projects/Alpha/cur"_s)); // a plain directory above
        makeMaildir(root + u"/Projects/Alpha"_s);
        QVERIFY(QDir().mkpath(root + u"/.notmuch/xapian"_s)); // another program's: silently no folder
        // The cur directory makes it look like a Maildir, so its missing parts are worth a
        // problem; .notmuch has none of the three and is passed over.
        QVERIFY(QDir().mkpath(root + u"/.Broken/cur"_s)); // no new/, no tmp/
        // Two dots in a row leave an empty name between them, so this cannot be split into folder
        // names.
        QVERIFY(QDir().mkpath(root + u"/.Bad..Name/cur"_s));
        makeMaildir(root + u"/.Bad..Name"_s);
        makeMaildir(root + u"/Archive/.hidden"_s); // hidden inside nested: no folder
        // Lies outside the tree and is reached by one dotted and one plain link. Both must be
        // reported and not followed.
        QTemporaryDir outside;
        makeMaildir(outside.path() + u"/Elsewhere"_s);
        QVERIFY(QFile::link(outside.path() + u"/Elsewhere"_s, root + u"/.Linked"_s));
        QVERIFY(QFile::link(outside.path() + u"/Elsewhere"_s, root + u"/Linked"_s));
        // The byte e9 is not valid UTF-8 here, so no QString can name this directory. It is made
        // with mkdir on raw bytes and appears among the problems with a replacement character.
        const QByteArray badName = QFile::encodeName(root) + "/.Caf\xe9";
        QVERIFY(::mkdir(badName.constData(), 0700) == 0);
        for (const char *part : {"/cur", "/new", "/tmp"}) {
            QVERIFY(::mkdir(QByteArray(badName + part).constData(), 0700) == 0);
        }
        // Has the same display path as .Sent. One of them must give way: the dotted one stays and
        // this one becomes a problem.
        makeMaildir(root + u"/Sent"_s); // a second Sent, nested

        const QStringList before = snapshot(root);
        const Maildir::Tree tree = Maildir::Tree::scan(root);
        QVERIFY2(tree.isUsable(), qPrintable(tree.error));
        // Lists and Projects hold no mail themselves and appear so that Lists/Qt and
        // Projects/Alpha have a parent.
        const QStringList expected = {
            u"(top) mail 1"_s,          u"Archive mail 0"_s, u"Archive/2024 mail 0"_s, u"Deleted Items mail 4"_s,
            u"Drafts mail 3"_s,         u"Lists - 0"_s,      u"Lists/Qt mail 0"_s,     u"Projects - 0"_s,
            u"Projects/Alpha mail 0"_s, u"Sent mail 2"_s,
        };
        QCOMPARE(folderLines(tree), expected);
        QCOMPARE(problemPaths(tree.problems, root),
                 (QStringList{u".Bad..Name"_s, u".Broken"_s, u".Caf\ufffd"_s, u".Linked"_s, u"Linked"_s, u"Sent"_s}));
        QCOMPARE(tree.special(Maildir::SpecialFolder::Sent)->path, root + u"/.Sent"_s);
        QCOMPARE(tree.special(Maildir::SpecialFolder::Trash)->displayPath(), u"Deleted Items"_s);
        QCOMPARE(tree.special(Maildir::SpecialFolder::Inbox)->path, root);
        // Index 5 is Lists, after the top, Archive, Archive/2024, Deleted Items and Drafts. It has
        // a path although no such directory exists on disk.
        QCOMPARE(tree.folders.at(5).path, root + u"/.Lists"_s);
        QCOMPARE(snapshot(root), before);
        // The empty last entry is the directory itself, which rmdir removes only once its three
        // parts are gone. QTemporaryDir cleans up by QString names and could not reach it.
        for (const char *part : {"/cur", "/new", "/tmp", ""}) {
            QVERIFY(::rmdir(QByteArray(badName + part).constData()) == 0);
        }
    }

    void treesThatCannotBeUsed()
    {
        QTemporaryDir dir;
        QVERIFY(!Maildir::Tree::scan(dir.path() + u"/missing"_s).isUsable());
        writeFile(dir.path() + u"/file"_s, "x");
        QVERIFY(!Maildir::Tree::scan(dir.path() + u"/file"_s).isUsable());
        // Directories exist but none is a Maildir, so the scan must refuse the whole tree and not
        // return an empty one.
        QVERIFY(QDir().mkpath(dir.path() + u"/vcards/sub"_s));
        const Maildir::Tree plain = Maildir::Tree::scan(dir.path() + u"/vcards"_s);
        QVERIFY(!plain.isUsable());
        QVERIFY2(plain.error.contains(u"holds no Maildir"_s), qPrintable(plain.error));

        // The top as a directory of Maildirs: its INBOX is the inbox.
        makeMaildir(dir.path() + u"/mail/INBOX"_s);
        makeMaildir(dir.path() + u"/mail/Sent Items"_s);
        const Maildir::Tree top = Maildir::Tree::scan(dir.path() + u"/mail"_s);
        // The top holds no mail itself and gets no line of its own, unlike the "(top)" in
        // folderTree().
        QCOMPARE(folderLines(top), (QStringList{u"INBOX mail 1"_s, u"Sent Items mail 2"_s}));
    }

    void listing()
    {
        QTemporaryDir dir;
        const QString root = dir.path();
        makeMaildir(root);
        // Shares its unique part with the 100.a.host in cur below. One mail may be listed once:
        // this one is kept and the other becomes a problem.
        writeFile(root + u"/new/100.a.host"_s, sMail);
        writeFile(root + u"/cur/200.b.host:2,FS"_s, sMail + "more");
        writeFile(root + u"/cur/100.a.host:2,S"_s, sMail); // the new/ one again
        writeFile(root + u"/cur/.hidden"_s, sMail);
        writeFile(root + u"/tmp/300.c.host"_s, sMail); // a delivery in progress
        QTemporaryDir outside;
        writeFile(outside.path() + u"/secret"_s, sMail);
        QVERIFY(QFile::link(outside.path() + u"/secret"_s, root + u"/cur/400.d.host:2,"_s));
        // A directory where a mail file belongs: reported, not listed.
        QVERIFY(QDir().mkpath(root + u"/cur/500.e.host"_s));
        // As in folderTree(), a name that QString cannot hold, so the file is created with open()
        // on raw bytes.
        const QByteArray badName = QFile::encodeName(root) + "/new/600.\xff.host";
        const int fd = ::open(badName.constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);

        const QStringList before = snapshot(root);
        const Maildir::Listing listing = Maildir::Listing::scan(root);
        QVERIFY(listing.error.isEmpty());
        QStringList files;
        for (const Maildir::FileState &file : listing.files) {
            files.append(u"%1 %2"_s.arg(file.relativePath()).arg(file.size));
            QVERIFY(file.mtimeNs > 0);
            // A listing gives size and time without hashing the content.
            QVERIFY(file.hash.isEmpty());
        }
        // The hidden file and the one in tmp are neither listed nor reported. The appended "more"
        // accounts for the 4 extra bytes.
        QCOMPARE(
            files,
            (QStringList{u"new/100.a.host %1"_s.arg(sMail.size()), u"cur/200.b.host:2,FS %1"_s.arg(sMail.size() + 4)}));
        QCOMPARE(problemPaths(listing.problems, root),
                 (QStringList{u"cur/100.a.host:2,S"_s, u"cur/400.d.host:2,"_s, u"cur/500.e.host"_s,
                              u"new/600.\ufffd.host"_s}));
        // Without the state: the same files and problems, from the directory's entry types.
        const Maildir::Listing names = Maildir::Listing::scan(root, Maildir::Listing::Detail::NamesOnly);
        QStringList namedFiles;
        for (const Maildir::FileState &file : names.files) {
            namedFiles.append(file.relativePath());
        }
        QCOMPARE(namedFiles, (QStringList{u"new/100.a.host"_s, u"cur/200.b.host:2,FS"_s}));
        // Compares the problems whole and in order, not just their paths as above.
        QCOMPARE(names.problems, listing.problems);
        QCOMPARE(snapshot(root), before);

        // Must go first: the recursive removal works with QString names and would fail on this
        // file.
        QVERIFY(::unlink(badName.constData()) == 0);
        QVERIFY(QDir(root + u"/new"_s).removeRecursively());
        // With new/ gone the folder is no longer complete, which is an error for the listing as a
        // whole and not one more problem in it.
        QVERIFY(!Maildir::Listing::scan(root).error.isEmpty());
    }

    void headerBlocks_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("mail");
        QTest::newRow("a mail") << sMail << true;
        QTest::newRow("after an mbox From line") << "From a@example.org Mon Jan  1 00:00:00 2024\n" + sMail << true;
        // The first line decides: it has no colon, so the "with:" on the second line does not
        // help.
        QTest::newRow("text with a colon later") << QByteArray("just some text\nwith: a colon\n") << false;
        // An empty line ends a header block, so a header after it is body text.
        QTest::newRow("body first") << "\n" + sMail << false;
        QTest::newRow("a field name with a blank") << QByteArray("Not A: header\n\nbody\n") << false;
        // The From line is skipped as an envelope and is no header field, so nothing is left that
        // could count as one.
        QTest::newRow("only a From line") << QByteArray("From a@example.org Mon Jan  1 00:00:00 2024") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }

    void headerBlocks()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, mail);
        QCOMPARE(Maildir::startsWithHeaderBlock(content), mail);
    }

    void delivering()
    {
        QTemporaryDir dir;
        makeMaildir(dir.path());
        // No flags means unread mail: it goes to new/, and its name has no info part.
        const Maildir::WriteResult unread = Maildir::Writer::deliver(dir.path(), sMail, {});
        QVERIFY2(unread.isOk(), qPrintable(unread.errorString));
        QCOMPARE(unread.state.location, Maildir::Location::New);
        QVERIFY(!unread.state.fileName.contains(u':'));
        const Maildir::WriteResult draft =
            Maildir::Writer::deliver(dir.path(), sMail, MaildirFlag::Seen | MaildirFlag::Draft);
        QVERIFY(draft.isOk());
        QCOMPARE(draft.state.location, Maildir::Location::Cur);
        // The letters are sorted, D before S, whatever the order of the flags in the call.
        QVERIFY(draft.state.fileName.endsWith(u":2,DS"_s));

        QCOMPARE(mailFiles(dir.path()),
                 (QStringList{u"new/"_s + unread.state.fileName, u"cur/"_s + draft.state.fileName}));
        QCOMPARE(readFile(dir.path() + u'/' + draft.state.relativePath()), sMail);
        // What the writer says it wrote is what a listing finds.
        const Maildir::FileState listed = fileIn(dir.path(), draft.state.relativePath());
        // Guards the later calls: if the two states differed, a program using the returned one
        // would meet a conflict on its next write.
        QVERIFY(listed.sameFile(draft.state));

        QTemporaryDir noTmp;
        QVERIFY(QDir().mkpath(noTmp.path() + u"/cur"_s));
        // Without tmp/ there is nowhere to write the file first. No recorded state is involved, so
        // this is a failure and not a conflict.
        const Maildir::WriteResult refused = Maildir::Writer::deliver(noTmp.path(), sMail, {});
        QCOMPARE(refused.error, Maildir::WriteResult::Error::Failed);
        QVERIFY(!refused.errorString.isEmpty());
    }

    void changingFlags()
    {
        QTemporaryDir dir;
        makeMaildir(dir.path());
        writeFile(dir.path() + u"/new/1.a.host"_s, sMail);
        writeFile(dir.path() + u"/cur/2.b.host:2,Sx"_s, sMail);
        Maildir::FileState unread = fileIn(dir.path(), u"new/1.a.host"_s);

        // No flags for a mail in new/: it stays there.
        Maildir::WriteResult result = Maildir::Writer::setFlags(dir.path(), unread, {});
        QVERIFY(result.isOk());
        QCOMPARE(result.state.relativePath(), u"new/1.a.host"_s);

        // The old state is still good, because the call before left the file where it was.
        result = Maildir::Writer::setFlags(dir.path(), unread, MaildirFlag::Seen | MaildirFlag::Flagged);
        QVERIFY2(result.isOk(), qPrintable(result.errorString));
        QCOMPARE(result.state.relativePath(), u"cur/1.a.host:2,FS"_s);
        // The move to cur/ and the new name do not make it another file.
        QVERIFY(result.state.sameFile(unread));

        const Maildir::FileState other = fileIn(dir.path(), u"cur/2.b.host:2,Sx"_s);
        // The given flags replace the old ones and are not added to them: S goes, R comes, and the
        // unknown x stays.
        result = Maildir::Writer::setFlags(dir.path(), other, MaildirFlag::Replied);
        QCOMPARE(result.state.relativePath(), u"cur/2.b.host:2,Rx"_s);
        QCOMPARE(mailFiles(dir.path()), (QStringList{u"cur/1.a.host:2,FS"_s, u"cur/2.b.host:2,Rx"_s}));
        QCOMPARE(readFile(dir.path() + u"/cur/2.b.host:2,Rx"_s), sMail);
    }

    void movingAndRemoving()
    {
        QTemporaryDir dir;
        const QString inbox = dir.path();
        const QString archive = dir.path() + u"/.Archive"_s;
        makeMaildir(inbox);
        makeMaildir(archive);
        writeFile(inbox + u"/cur/1.a.host,U=42:2,S"_s, sMail);
        writeFile(inbox + u"/new/2.b.host"_s, sMail);

        Maildir::WriteResult moved = Maildir::Writer::move(inbox, fileIn(inbox, u"cur/1.a.host,U=42:2,S"_s), archive);
        QVERIFY2(moved.isOk(), qPrintable(moved.errorString));
        // The server number ",U=42" is dropped from the name on the way to another folder, while
        // the flag letter is kept.
        QCOMPARE(moved.state.relativePath(), u"cur/1.a.host:2,S"_s);
        moved = Maildir::Writer::move(inbox, fileIn(inbox, u"new/2.b.host"_s), archive);
        // Unread mail stays unread: it goes from new/ to new/.
        QCOMPARE(moved.state.relativePath(), u"new/2.b.host"_s);
        QCOMPARE(mailFiles(inbox), QStringList());
        QCOMPARE(mailFiles(archive), (QStringList{u"new/2.b.host"_s, u"cur/1.a.host:2,S"_s}));

        const Maildir::FileState draft = fileIn(archive, u"cur/1.a.host:2,S"_s);
        // Both content and flags change. The new mail gets a name of its own, so it must be looked
        // up through the returned state and not through the old one.
        const Maildir::WriteResult replaced =
            Maildir::Writer::replace(archive, draft, "Subject: new\n\nnew\n", MaildirFlag::Draft);
        QVERIFY2(replaced.isOk(), qPrintable(replaced.errorString));
        QCOMPARE(mailFiles(archive), (QStringList{u"new/2.b.host"_s, u"cur/"_s + replaced.state.fileName}));
        QCOMPARE(readFile(archive + u'/' + replaced.state.relativePath()), "Subject: new\n\nnew\n");

        QVERIFY(Maildir::Writer::remove(archive, fileIn(archive, u"new/2.b.host"_s)).isOk());
        QCOMPARE(mailFiles(archive), QStringList{u"cur/"_s + replaced.state.fileName});
    }

    // Another program renamed, removed or rewrote the file after it was recorded: every write
    // is a conflict, and the tree stays as that program left it.
    void conflicts_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("renamed for new flags") << u"rename"_s;
        QTest::newRow("removed") << u"remove"_s;
        QTest::newRow("rewritten") << u"rewrite"_s;
    }

    void conflicts()
    {
        QFETCH(QString, change);
        QTemporaryDir dir;
        const QString inbox = dir.path();
        const QString archive = dir.path() + u"/.Archive"_s;
        makeMaildir(inbox);
        makeMaildir(archive);
        const QString path = inbox + u"/cur/1.a.host:2,S"_s;
        writeFile(path, sMail);
        // Recorded before the change below, so it describes a file that is no longer there in that
        // form.
        const Maildir::FileState recorded = fileIn(inbox, u"cur/1.a.host:2,S"_s);
        if (change == u"rename") {
            // The unique part is still the same, so the mail could be found again, yet the writer
            // must not guess that the caller means it.
            QVERIFY(QFile::rename(path, inbox + u"/cur/1.a.host:2,RS"_s));
        } else if (change == u"remove") {
            QVERIFY(QFile::remove(path));
        } else {
            // Path and name stay the same here. The longer content tells the file apart even if
            // both writes fall within one tick of the clock.
            writeFile(path, sMail + "appended by another program\n");
        }
        // Taken after the other program's change, which has to survive. The archive lies below the
        // inbox, so this covers the target of the move as well.
        const QStringList before = snapshot(inbox);

        using Error = Maildir::WriteResult::Error;
        QCOMPARE(Maildir::Writer::setFlags(inbox, recorded, MaildirFlag::Flagged).error, Error::Conflict);
        QCOMPARE(Maildir::Writer::move(inbox, recorded, archive).error, Error::Conflict);
        QCOMPARE(Maildir::Writer::replace(inbox, recorded, sMail, {}).error, Error::Conflict);
        // Deleting is where a wrong guess would cost the most; the message has to name the file in
        // question.
        const Maildir::WriteResult removed = Maildir::Writer::remove(inbox, recorded);
        QCOMPARE(removed.error, Error::Conflict);
        QVERIFY(removed.errorString.contains(path));
        QCOMPARE(snapshot(inbox), before);
    }

    void renamesNeverReplace()
    {
        QTemporaryDir dir;
        const QString inbox = dir.path();
        const QString archive = dir.path() + u"/.Archive"_s;
        makeMaildir(inbox);
        makeMaildir(archive);
        writeFile(inbox + u"/cur/1.a.host:2,"_s, sMail);
        // Occupies the very name that setting Seen on the first file leads to. A plain rename()
        // would replace it without a word.
        writeFile(inbox + u"/cur/1.a.host:2,S"_s, "Subject: other\n\nkept\n");
        // Occupies the target of the move in the same way.
        writeFile(archive + u"/cur/1.a.host:2,"_s, "Subject: archived\n\nkept\n");
        const QStringList before = snapshot(inbox);
        // Listed as one mail (same unique part) when both are there; this is the first one.
        Maildir::FileState recorded = fileIn(inbox, u"cur/1.a.host:2,"_s);
        // Makes sure that the listing gave the first file and not the empty state, with which the
        // calls below would fail for another reason.
        QVERIFY(recorded.size > 0);
        // Failed and not Conflict: the recorded state still fits the file, and it is the target
        // name that is taken.
        QCOMPARE(Maildir::Writer::setFlags(inbox, recorded, MaildirFlag::Seen).error,
                 Maildir::WriteResult::Error::Failed);
        QCOMPARE(Maildir::Writer::move(inbox, recorded, archive).error, Maildir::WriteResult::Error::Failed);
        // The sources are still in place and the occupied targets unchanged, the archive included.
        QCOMPARE(snapshot(inbox), before);
    }
};

QTEST_GUILESS_MAIN(TestMaildir)
#include "tst_maildir.moc"
