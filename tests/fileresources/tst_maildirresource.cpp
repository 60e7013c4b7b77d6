// Maildir trees as store resources: indexing, rescans that follow other programs' renames,
// write-back through the store's jobs, conflicts and a tree that goes away.

#include "../corvel/storetestutils.h"

#include <corvel/corvelagentmanager.h>
#include <corvel/corvelfileindex.h>
#include <corvel/corvelitemdeletejob.h>
#include <corvel/corvelitemmodifyjob.h>
#include <corvel/corvelitemmovejob.h>
#include <corvel/corvelitemsearchjob.h>
#include <corvel/corvelsearchterm.h>

#include <fileresources/resourcekind.h>
#include <fileresources/resourcescanner.h>

#include <mime/mimemessage.h>

#include <QDir>
#include <QDirIterator>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace StoreTest;
using FileResources::ResourceScanner;
using FileResources::ScanReport;

namespace
{
// The subject is repeated in the body, so one word serves both to name a mail in the checks and to
// find it by a body search.
QByteArray message(const QString &subject)
{
    return "From: ann@example.org\nSubject: " + subject.toUtf8() + "\n\nbody of " + subject.toUtf8() + "\n";
}

// The subjects of the mails whose text holds part, as the mail search tool finds them.
QStringList found(const QString &part)
{
    Corvel::SearchQuery query(Corvel::SearchTerm::Relation::Or);
    query.addTerm(
        Corvel::EmailSearchTerm(Corvel::EmailSearchTerm::Body, part, Corvel::SearchTerm::Condition::Contains));
    // Limited, as the mail search tool asks: that search narrows by the index's words.
    query.setLimit(20);
    auto *job = new Corvel::ItemSearchJob(query);
    job->setMimeTypes({QString::fromLatin1(Mime::Message::mimeType())});
    // Only the subject is read below, so the envelope is enough and the bodies are not fetched.
    job->fetchScope().fetchPayloadPart(Corvel::MessagePart::Envelope);
    QStringList subjects;
    runJob(job, [&](Corvel::ItemSearchJob *j) {
        for (const Corvel::Item &item : j->items()) {
            subjects << item.payload<Mime::Message>().subject();
        }
    });
    // Sorted because the order of the search results is not what the tests are about.
    subjects.sort();
    return subjects;
}

// Creates missing parent folders, but not the sibling folders that a Maildir needs; use
// makeMaildir() for a complete one.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool makeMaildir(const QString &path)
{
    return QDir().mkpath(path + u"/cur"_s) && QDir().mkpath(path + u"/new"_s) && QDir().mkpath(path + u"/tmp"_s);
}

// Every entry below a folder with its size and modification time in nanoseconds.
QStringList snapshot(const QString &folder)
{
    QStringList entries;
    // Hidden is needed because Maildir subfolders such as .Sent begin with a dot, and System so
    // that odd entries such as broken links are listed too.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Filled by lstat(), so a link is described itself and not its target. The access time is
        // left out on purpose: reading a file may change it, and reading is allowed.
        struct stat st = {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        entries.append(u"%1 %2 %3"_s.arg(path).arg(qint64(st.st_size)).arg(qint64(st.st_mtim.tv_nsec)));
    }
    entries.sort();
    return entries;
}

// The mail files of a Maildir folder, "new/x" and "cur/y", sorted.
QStringList mailFiles(const QString &folder)
{
    QStringList names;
    // tmp is listed as well, so a delivery that leaves its temporary file behind shows up as an
    // extra name.
    for (const QString &part : {u"new"_s, u"cur"_s, u"tmp"_s}) {
        for (const QString &name : QDir(folder + u'/' + part).entryList(QDir::Files)) {
            names.append(part + u'/' + name);
        }
    }
    names.sort();
    return names;
}

// "Subject flag,flag" of each item, sorted.
QStringList subjectsAndFlags(const Corvel::Item::List &items)
{
    QStringList lines;
    for (const Corvel::Item &item : items) {
        QStringList flags;
        for (const QByteArray &flag : item.flags()) {
            flags.append(QString::fromLatin1(flag));
        }
        flags.sort();
        // An item without flags ends in a blank, as in "unread ", which the expected lists have to
        // spell out.
        lines.append(Mime::Message::fromBytes(item.payloadData()).subject() + u' ' + flags.join(u','));
    }
    lines.sort();
    return lines;
}

// Hands out the message and, through status, the state of the same instance object, so both belong
// to the same moment. status must not be null.
QString statusMessage(const QString &identifier, Corvel::AgentInstance::Status *status)
{
    const Corvel::AgentInstance instance = Corvel::AgentManager::self()->instance(identifier);
    *status = Corvel::AgentInstance::Status(instance.status());
    return instance.statusMessage();
}
} // namespace

// Each test writes mail files below a fresh root, registers the tree with addResource() and calls
// the scanner by hand, so it decides exactly what changed on disk between two scans. The results
// are read back from the store, and from the directory where files must or must not change.
class MaildirResourceTest : public QObject
{
    Q_OBJECT

private:
    FreshStore mStore;
    // Optional so that init() can make a new directory for each test and cleanup() can remove it
    // at a chosen moment.
    std::optional<QTemporaryDir> mFiles;

    QString root() const { return mFiles->filePath(u"Mail"_s); }

    Corvel::FolderResource addResource()
    {
        // The identifier maildir_1 is also what collection() looks for, so the two must stay the
        // same.
        Corvel::FolderResource resource{u"maildir_1"_s, u"Mail"_s, u"maildir"_s, root(), false};
        QString error;
        if (!Corvel::FileIndex::addResource(resource, u"Maildir"_s, {MailType}, &error)) {
            qWarning() << error;
        }
        return resource;
    }

    // The resource's collection of that folder (relative to the root; empty: the top).
    static Corvel::Collection collection(const QString &remoteId = QString())
    {
        // Fetches the collections anew on each call, so the answer reflects the last scan or job.
        // Remote ids are paths below the root, such as ".Lists.Qt" or "Archive/2025". An empty id
        // names the top folder; if nothing matches, a default collection is returned.
        for (const Corvel::Collection &c :
             fetchCollections(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive)) {
            if (c.resource() == u"maildir_1" && c.remoteId() == remoteId) {
                return c;
            }
        }
        return {};
    }

    // Returns the first match or a default item, so subjects must be unique within a folder. The
    // item is read fresh; tests that need an outdated one fetch it before they change the files.
    static Corvel::Item itemWithSubject(const Corvel::Collection &folder, const QString &subject)
    {
        for (const Corvel::Item &item : itemsIn(folder)) {
            if (Mime::Message::fromBytes(item.payloadData()).subject() == subject) {
                return item;
            }
        }
        return {};
    }

private Q_SLOTS:
    // Registered once for the whole run, before the first test adds a resource of the maildir
    // kind.
    void initTestCase() { FileResources::registerKinds(); }

    void init()
    {
        QVERIFY(mStore.setUp());
        mFiles.emplace();
        QVERIFY(mFiles->isValid());
        // The root is itself a Maildir, so the top collection can hold mails next to its
        // subfolders.
        QVERIFY(makeMaildir(root()));
    }

    void cleanup()
    {
        // The store goes first, while the files it refers to still exist.
        mStore.tearDown();
        mFiles.reset();
    }

    // The tree's folders become collections, its mails items with the flags of their names;
    // what is no mail is named in the status, and reading changes nothing on disk.
    void indexesTheTree()
    {
        QVERIFY(writeFile(root() + u"/new/1.a.host"_s, message(u"unread"_s)));
        // The letters after ":2," are the flags: F is Flagged, R is Answered and S is Seen. The
        // file in new/ above has no such part and so no flags.
        QVERIFY(writeFile(root() + u"/cur/2.b.host:2,FRS"_s, message(u"answered"_s)));
        QVERIFY(makeMaildir(root() + u"/.Sent"_s));
        // P becomes $Forwarded and S becomes Seen; the unknown x gives no flag and does not stop
        // the mail from being indexed.
        QVERIFY(writeFile(root() + u"/.Sent/cur/3.c.host:2,PSx"_s, message(u"sent"_s)));
        // No .Lists folder is made. The scan still has to supply a parent for Qt, which is checked
        // below as a collection that takes no mail.
        QVERIFY(makeMaildir(root() + u"/.Lists.Qt"_s));
        QVERIFY(writeFile(root() + u"/.Lists.Qt/new/4.d.host"_s, message(u"list"_s)));
        QVERIFY(makeMaildir(root() + u"/Archive/2025"_s));
        QVERIFY(writeFile(root() + u"/Archive/2025/cur/5.e.host:2,S"_s, message(u"archived"_s)));
        // From here on come entries that must not be indexed: no header block, nothing but white
        // space, a link, an incomplete Maildir and a file that is too large.
        QVERIFY(writeFile(root() + u"/cur/6.f.host:2,S"_s, "no header block here\n"));
        QVERIFY(writeFile(root() + u"/cur/7.g.host:2,S"_s, "  \n\n"));
        QVERIFY(writeFile(mFiles->filePath(u"outside"_s), message(u"outside"_s)));
        // The target is a proper mail, so being a link is the only reason to leave it out.
        QVERIFY(QFile::link(mFiles->filePath(u"outside"_s), root() + u"/cur/8.h.host:2,S"_s));
        QVERIFY(QDir().mkpath(root() + u"/.Half/cur"_s));
        {
            // 70 << 20 is 73,400,320 bytes, or 70 MiB. The inner block closes the file before the
            // snapshot is taken.
            QFile huge(root() + u"/cur/9.i.host:2,"_s);
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(qint64(70) << 20)); // sparse: takes no room, and is not read
        }
        // Taken before the resource is even added, so the comparison at the end covers registering
        // as well as scanning.
        const QStringList before = snapshot(mFiles->path());

        const Corvel::FolderResource resource = addResource();
        const ScanReport report = ResourceScanner::scan(resource);
        QVERIFY2(!report.failed && !report.broken, qPrintable(report.errorText + report.statusMessage));
        // The five are unread, answered, sent, list and archived; the rejected entries are not
        // counted.
        QCOMPARE(report.added, 5);

        const Corvel::Collection top = collection();
        QCOMPARE(top.name(), u"Mail"_s);
        QCOMPARE(subjectsAndFlags(itemsIn(top)),
                 (QStringList{u"answered \\Answered,\\Flagged,\\Seen"_s, u"unread "_s}));
        QCOMPARE(subjectsAndFlags(itemsIn(collection(u".Sent"_s))), QStringList{u"sent $Forwarded,\\Seen"_s});
        const Corvel::Collection lists = collection(u".Lists"_s);
        QCOMPARE(lists.name(), u"Lists"_s);
        QVERIFY(!lists.contentMimeTypes().contains(MailType));
        const Corvel::Collection qt = collection(u".Lists.Qt"_s);
        QCOMPARE(qt.name(), u"Qt"_s);
        QCOMPARE(qt.parentCollection().id(), lists.id());
        QCOMPARE(subjectsAndFlags(itemsIn(collection(u"Archive/2025"_s))), QStringList{u"archived \\Seen"_s});
        // The text search finds what a scan indexed, by a whole word and by a part of one.
        QCOMPARE(found(u"archived"_s), QStringList{u"archived"_s});
        QCOMPARE(found(u"nswer"_s), QStringList{u"answered"_s});
        QCOMPARE(collection(u"Archive/2025"_s).parentCollection().id(), collection(u"Archive"_s).id());

        const QString problems = report.problems.join(u'\n');
        // Each rejected entry must be named, so that the user can find it; the name is also the
        // message if the check fails.
        for (const char *named :
             {"cur/6.f.host:2,S", "cur/7.g.host:2,S", "cur/8.h.host:2,S", "cur/9.i.host:2,", ".Half"}) {
            QVERIFY2(problems.contains(QLatin1StringView(named)), named);
        }
        Corvel::AgentInstance::Status status;
        QVERIFY(statusMessage(resource.identifier, &status).contains(u"problem"_s));
        // Single unreadable mails are mentioned in the status text but do not make the resource
        // broken.
        QCOMPARE(status, Corvel::AgentInstance::Idle);
        QCOMPARE(snapshot(mFiles->path()), before);
    }

    // Another program's renames for new flags (and from new/ to cur/) change the flags of the
    // same items; a delivery adds one, a removal takes one away; nothing else is read.
    void rescanFollowsRenames()
    {
        QVERIFY(writeFile(root() + u"/new/1.a.host"_s, message(u"one"_s)));
        QVERIFY(writeFile(root() + u"/cur/2.b.host:2,S"_s, message(u"two"_s)));
        QVERIFY(writeFile(root() + u"/cur/3.c.host:2,S"_s, message(u"three"_s)));
        const Corvel::FolderResource resource = addResource();
        QCOMPARE(ResourceScanner::scan(resource).added, 3);
        const Corvel::Item one = itemWithSubject(collection(), u"one"_s);
        const Corvel::Item two = itemWithSubject(collection(), u"two"_s);

        // A scan with nothing changed on disk must report nothing, or the counts after the renames
        // below would prove little.
        ScanReport report = ResourceScanner::scan(resource);
        QCOMPARE(report.added + report.changed + report.removed, 0);

        // The part before ":2," stays "1.a.host", and by it the scan knows the mail again although
        // both its folder and its flags changed.
        QVERIFY(QFile::rename(root() + u"/new/1.a.host"_s, root() + u"/cur/1.a.host:2,S"_s));
        QVERIFY(QFile::rename(root() + u"/cur/2.b.host:2,S"_s, root() + u"/cur/2.b.host:2,FS"_s));
        QVERIFY(QFile::remove(root() + u"/cur/3.c.host:2,S"_s));
        QVERIFY(writeFile(root() + u"/new/4.d.host"_s, message(u"four"_s)));
        report = ResourceScanner::scan(resource);
        // The two changes are the mails one and two; three is the removal and four the addition.
        QCOMPARE(report.changed, 2);
        QCOMPARE(report.removed, 1);
        QCOMPARE(report.added, 1);
        QCOMPARE(subjectsAndFlags(itemsIn(collection())),
                 (QStringList{u"four "_s, u"one \\Seen"_s, u"two \\Flagged,\\Seen"_s}));
        // The same ids show that the items were updated in place. Removing and adding them again
        // would give the same subjects and flags, but would lose whatever refers to an item by its
        // id.
        QCOMPARE(itemWithSubject(collection(), u"one"_s).id(), one.id());
        QCOMPARE(itemWithSubject(collection(), u"two"_s).id(), two.id());
    }

    // Flags, moves, new mails and deletes through the store's jobs are renames, deliveries
    // and removals; a rescan afterwards finds the index and the files in step.
    void writesGoToTheFiles()
    {
        QVERIFY(makeMaildir(root() + u"/.Archive"_s));
        QVERIFY(makeMaildir(root() + u"/.Drafts"_s));
        // The ",U=7" belongs to the base name and must survive a change of flags within the
        // folder; only a move drops it.
        QVERIFY(writeFile(root() + u"/new/1.a.host,U=7"_s, message(u"one"_s)));
        QVERIFY(writeFile(root() + u"/cur/2.b.host:2,Sa"_s, message(u"two"_s)));
        const Corvel::FolderResource resource = addResource();
        QCOMPARE(ResourceScanner::scan(resource).added, 2);

        Corvel::Item one = itemWithSubject(collection(), u"one"_s);
        one.setFlag(Corvel::MessageFlags::Seen);
        one.setFlag(Corvel::MessageFlags::Flagged);
        auto *modify = new Corvel::ItemModifyJob(one);
        // Only the flags are to be written. With the payload included the job would be a change of
        // content, which makes a new file instead of a rename.
        modify->setIgnorePayload(true);
        JobOutcome outcome = runJob(modify);
        QVERIFY2(outcome.error == 0, qPrintable(outcome.errorText));
        // The mail had to leave new/ because flags are kept in the names of cur/. Its letters are
        // in alphabetical order, F before S.
        QCOMPARE(mailFiles(root()), (QStringList{u"cur/1.a.host,U=7:2,FS"_s, u"cur/2.b.host:2,Sa"_s}));

        // The keyword letter of another program stays; the server's number goes with a move.
        Corvel::Item two = itemWithSubject(collection(), u"two"_s);
        two.clearFlag(Corvel::MessageFlags::Seen);
        two.setFlag(Corvel::MessageFlags::Answered);
        modify = new Corvel::ItemModifyJob(two);
        modify->setIgnorePayload(true);
        QCOMPARE(runJob(modify).error, 0);
        // The item is fetched again because the flag job changed it and renamed its file.
        outcome = runJob(new Corvel::ItemMoveJob(itemWithSubject(collection(), u"one"_s), collection(u".Archive"_s)));
        QVERIFY2(outcome.error == 0, qPrintable(outcome.errorText));
        // Traced from "Sa": Seen is cleared, Answered adds R, and the a that the store does not
        // know is carried over, which gives "Ra".
        QCOMPARE(mailFiles(root()), QStringList{u"cur/2.b.host:2,Ra"_s});
        QCOMPARE(mailFiles(root() + u"/.Archive"_s), QStringList{u"cur/1.a.host:2,FS"_s});

        const Corvel::Item::List created =
            createItems({mail(message(u"draft"_s), {Corvel::MessageFlags::Draft, Corvel::MessageFlags::Seen})},
                        collection(u".Drafts"_s), &outcome);
        QVERIFY2(outcome.error == 0, qPrintable(outcome.errorText));
        const QStringList drafts = mailFiles(root() + u"/.Drafts"_s);
        QCOMPARE(drafts.size(), 1);
        // The unique part of the name is made up on delivery, so only the folder and the flags can
        // be checked: D for Draft, then S for Seen.
        QVERIFY2(drafts.first().startsWith(u"cur/"_s) && drafts.first().endsWith(u":2,DS"_s),
                 qPrintable(drafts.first()));
        QCOMPARE(fileBytes(root() + u"/.Drafts/"_s + drafts.first()), message(u"draft"_s));
        // A delivery goes through tmp/, so nothing may be left there once the mail is in place.
        QVERIFY(QDir(root() + u"/.Drafts/tmp"_s).isEmpty());

        // A draft saved again is a new file (mail files never change in place) in place of the old.
        Corvel::Item draft = itemWithSubject(collection(u".Drafts"_s), u"draft"_s);
        // The payload is not ignored this time, so the job has to write the new content.
        draft.setPayloadData(message(u"draft, second version"_s));
        outcome = runJob(new Corvel::ItemModifyJob(draft));
        QVERIFY2(outcome.error == 0, qPrintable(outcome.errorText));
        const QStringList saved = mailFiles(root() + u"/.Drafts"_s);
        QCOMPARE(saved.size(), 1);
        // Another name proves that a new file was written, while the count of one above proves
        // that the old one went away.
        QVERIFY(saved.first() != drafts.first());
        QVERIFY(saved.first().endsWith(u":2,DS"_s));
        QCOMPARE(fileBytes(root() + u"/.Drafts/"_s + saved.first()), message(u"draft, second version"_s));

        // created still describes the first version. Its id is enough for the job to find the
        // item, and the file deleted is the one saved since.
        QCOMPARE(runJob(new Corvel::ItemDeleteJob(created.first())).error, 0);
        QCOMPARE(mailFiles(root() + u"/.Drafts"_s), QStringList());

        const ScanReport report = ResourceScanner::scan(resource);
        // All zero means that the names recorded by the jobs are those on disk; a name recorded
        // wrongly would show up here as a change, a removal or an addition.
        QCOMPARE(report.added + report.changed + report.removed, 0);
        QCOMPARE(subjectsAndFlags(itemsIn(collection(u".Archive"_s))), QStringList{u"one \\Flagged,\\Seen"_s});
    }

    // A file another program renamed or removed since the last scan is left alone: the job
    // fails with a conflict, and neither the files nor the index change.
    void conflictsLeaveTheFilesAlone()
    {
        QVERIFY(makeMaildir(root() + u"/.Archive"_s));
        QVERIFY(writeFile(root() + u"/cur/1.a.host:2,"_s, message(u"renamed"_s)));
        QVERIFY(writeFile(root() + u"/cur/2.b.host:2,S"_s, message(u"removed"_s)));
        const Corvel::FolderResource resource = addResource();
        QCOMPARE(ResourceScanner::scan(resource).added, 2);
        // Both items are fetched before the files change, so the index and these copies still hold
        // the old names.
        Corvel::Item renamed = itemWithSubject(collection(), u"renamed"_s);
        const Corvel::Item removed = itemWithSubject(collection(), u"removed"_s);
        QVERIFY(QFile::rename(root() + u"/cur/1.a.host:2,"_s, root() + u"/cur/1.a.host:2,R"_s));
        QVERIFY(QFile::remove(root() + u"/cur/2.b.host:2,S"_s));
        // Taken after the other program's changes and before the jobs, so that it shows only what
        // the jobs do.
        const QStringList before = snapshot(mFiles->path());

        renamed.setFlag(Corvel::MessageFlags::Seen);
        auto *modify = new Corvel::ItemModifyJob(renamed);
        modify->setIgnorePayload(true);
        JobOutcome outcome = runJob(modify);
        QCOMPARE(outcome.error, int(Corvel::Job::ConflictError));
        QVERIFY2(outcome.errorText.contains(u"renamed or removed by another program"_s), qPrintable(outcome.errorText));
        outcome = runJob(new Corvel::ItemMoveJob(removed, collection(u".Archive"_s)));
        QCOMPARE(outcome.error, int(Corvel::Job::ConflictError));
        // The file is already gone, which is what a delete wants, but it still counts as a
        // conflict: the mail may live on under another name.
        QCOMPARE(runJob(new Corvel::ItemDeleteJob(removed)).error, int(Corvel::Job::ConflictError));

        QCOMPARE(snapshot(mFiles->path()), before);
        // The index keeps its old view: the removed mail is still listed, and the renamed one has
        // neither the R of its new name nor the Seen that the job asked for. A later scan brings
        // it up to date.
        QCOMPARE(subjectsAndFlags(itemsIn(collection())), (QStringList{u"removed \\Seen"_s, u"renamed "_s}));
    }

    // A scan that saw a mail's file gone from its folder while the mail was being moved (the
    // same name in the other folder) must not take the moved mail out of the index.
    void aScanOfTheOldFolderLeavesAMovedMail()
    {
        QVERIFY(makeMaildir(root() + u"/.Archive"_s));
        QVERIFY(writeFile(root() + u"/cur/1.a.host:2,S"_s, message(u"moved"_s)));
        const Corvel::FolderResource resource = addResource();
        QCOMPARE(ResourceScanner::scan(resource).added, 1);
        const Corvel::Collection top = collection();
        QString error;
        // Read before the move: this is the list that a scan of the old folder would still be
        // working from.
        const std::optional<QList<Corvel::RecordedFile>> before = Corvel::FileIndex::recordedFiles(top.id(), &error);
        QVERIFY2(before && before->size() == 1, qPrintable(error));

        // The id alone names the mail for the job; no payload or flags are needed for a move.
        QCOMPARE(runJob(new Corvel::ItemMoveJob(Corvel::Item(before->first().id), collection(u".Archive"_s))).error, 0);
        // Built by hand in place of a scan that overlaps the move, which could not be timed
        // reliably. It asks to remove the mail as it was recorded in the old folder.
        Corvel::FileIndexChange stale;
        stale.kind = Corvel::FileIndexChange::Kind::Remove;
        stale.collection = top.id();
        stale.id = before->first().id;
        stale.previous = before->first().state;
        int skipped = 0;
        // An outdated change is no error: apply() succeeds and counts it in skipped. It can tell
        // because collection and previous no longer match what the index holds for this id.
        QVERIFY2(Corvel::FileIndex::apply({stale}, &error, &skipped), qPrintable(error));
        QCOMPARE(skipped, 1);
        QCOMPARE(subjectsAndFlags(itemsIn(collection(u".Archive"_s))), QStringList{u"moved \\Seen"_s});
    }

    // A tree that goes away makes the resource broken and keeps its items; back, it is idle.
    void brokenWhileTheTreeIsAway()
    {
        QVERIFY(writeFile(root() + u"/cur/1.a.host:2,S"_s, message(u"kept"_s)));
        const Corvel::FolderResource resource = addResource();
        QCOMPARE(ResourceScanner::scan(resource).added, 1);
        // Renaming the whole root is like an unmounted disk: the folder is missing, which must not
        // be read as all mails having been deleted.
        QVERIFY(QFile::rename(root(), root() + u".away"_s));
        QVERIFY(ResourceScanner::scan(resource).broken);
        Corvel::AgentInstance::Status status;
        // The message has to name the path, so that the user knows which folder to bring back.
        QVERIFY(statusMessage(resource.identifier, &status).contains(root()));
        QCOMPARE(status, Corvel::AgentInstance::Broken);
        QCOMPARE(subjectsAndFlags(itemsIn(collection())), QStringList{u"kept \\Seen"_s});

        QVERIFY(QFile::rename(root() + u".away"_s, root()));
        const ScanReport report = ResourceScanner::scan(resource);
        QVERIFY(!report.broken);
        // The kept items match the returned files, so nothing is read again or added a second
        // time.
        QCOMPARE(report.added + report.changed + report.removed, 0);
        // The earlier complaint must be cleared as well, not just the state.
        QCOMPARE(statusMessage(resource.identifier, &status), QString());
        QCOMPARE(status, Corvel::AgentInstance::Idle);
    }
};

QTEST_GUILESS_MAIN(MaildirResourceTest)
#include "tst_maildirresource.moc"
