// vdir address books and calendars as store resources: indexing, rescans, write-back,
// conflicts, broken folders and the watcher of the long-running programs.

#include "../corvel/storetestutils.h"

#include <corvel/corvelagentmanager.h>
#include <corvel/corvelcontactsearchjob.h>
#include <corvel/corvelfileindex.h>
#include <corvel/corvelitemdeletejob.h>
#include <corvel/corvelitemmodifyjob.h>
#include <corvel/corvelitemmovejob.h>

#include <fileresources/fileaccess.h>
#include <fileresources/resourcekind.h>
#include <fileresources/resourcescanner.h>
#include <fileresources/resourcewatcher.h>

#include <calendar/incidence.h>
#include <contacts/addressee.h>

#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTest;
using FileResources::ResourceScanner;
using FileResources::ScanReport;

namespace
{
// Both arguments go in unescaped, and the whole name lands in the first part of N. A comma,
// semicolon or line break in them would therefore change the structure of the card, not just its
// text.
QByteArray card(const QString &uid, const QString &name, const QByteArray &version = "3.0")
{
    return "BEGIN:VCARD\r\nVERSION:" + version + "\r\nUID:" + uid.toUtf8() + "\r\nFN:" + name.toUtf8() +
        "\r\nN:" + name.toUtf8() + ";;;;\r\nEND:VCARD\r\n";
}

// The event runs from 09:00 to 10:00 UTC on a fixed day, so two files differ only by UID and
// summary.
QByteArray eventFile(const QString &uid, const QString &summary)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:" + uid.toUtf8() +
        "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260310T090000Z\r\nDTEND:20260310T100000Z\r\nSUMMARY:" +
        summary.toUtf8() + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Missing parent folders are made on the way, so a test creates a subfolder just by writing a file
// into it. The result of mkpath is not looked at: if it fails, opening the file fails too and the
// caller gets false.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncating rewrites the file in place, with no temporary file and no rename.
    // watcherFollowsChanges relies on that for its in-place change.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every file below a folder with its size and modification time, to show that reading
// changed nothing.
QStringList snapshot(const QString &folder)
{
    QStringList entries;
    // Hidden lists dot files and System lists links whose target is missing; without them a
    // leftover temporary file or a touched dangling link would go unnoticed. Links to folders are
    // not followed.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries.append(
            u"%1 %2 %3"_s.arg(info.filePath()).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()));
    }
    // The iterator promises no order, and two snapshots are compared as lists.
    entries.sort();
    return entries;
}

// The result is sorted, so a test need not know the order in which the store returns items, but it
// has to write its expected list in sorted order. Duplicates stay in, so an item indexed twice
// fails the comparison.
QStringList names(const Corvel::Item::List &items)
{
    QStringList result;
    for (const Corvel::Item &item : items) {
        // Whatever is not a contact is parsed as a calendar payload; an item of a third type would
        // need its own branch here.
        if (item.mimeType() == Contacts::Addressee::mimeType()) {
            result.append(item.payload<Contacts::Addressee>().formattedName());
        } else {
            result.append(Calendar::Incidence::fromPayload(item.payloadData()).summary());
        }
    }
    result.sort();
    return result;
}

// Status and message come from the same instance object, so they belong to the same moment.
// Callers that only need the status leave the pointer out.
Corvel::AgentInstance::Status statusOf(const QString &identifier, QString *message = nullptr)
{
    const Corvel::AgentInstance instance = Corvel::AgentManager::self()->instance(identifier);
    if (message) {
        *message = instance.statusMessage();
    }
    return Corvel::AgentInstance::Status(instance.status());
}
} // namespace

// Each test gets its own store and its own temporary folder from init(). It writes files,
// registers a resource with addResource(), brings the index up to date with a direct scan or a
// running watcher, and then compares three views: the scan report, the items in the store and the
// bytes on disk. Registering alone indexes nothing here, so a test must scan or start the watcher
// before topOf() and itemsIn() can show the files.
class VdirResourceTest : public QObject
{
    Q_OBJECT

private:
    FreshStore mStore;
    // Optional, so that init() can build a new folder for each test and cleanup() can delete the
    // old one with its contents by destroying the object.
    std::optional<QTemporaryDir> mFiles;
    // Not reset between tests, since Qt Test runs them all on one object; identifiers therefore
    // never repeat within a run.
    int mCount = 0;

    // Gives a path and creates nothing; init() makes the default folder. Other names are siblings
    // of it in the same temporary folder, which lets a test rename the resource folder away and
    // back.
    QString folder(const QString &name = u"vdir"_s) const { return mFiles->filePath(name); }

    // An error is logged but the resource is returned all the same, so a failed registration shows
    // up in the checks that the caller makes next.
    Corvel::FolderResource addResource(const QString &kind, const QString &path, bool readOnly = false)
    {
        // Members of a braced list are evaluated from left to right, so the name sees the counter
        // already raised: a first call for vdir-contacts gives "vdir-contacts_1" and "Files 1".
        // Moving the increment behind the name would make the two disagree.
        Corvel::FolderResource resource{u"%1_%2"_s.arg(kind).arg(++mCount), u"Files %1"_s.arg(mCount), kind, path,
                                        readOnly};
        // A kind that is not registered is still added, with contacts as its type.
        // writesThatCannotReachTheFilesAreRefused needs such a resource.
        const auto known = FileResources::KindRegistry::find(kind);
        QString error;
        if (!Corvel::FileIndex::addResource(resource, kind, known ? known->itemMimeTypes() : QStringList{ContactType},
                                            &error)) {
            qWarning() << error;
        }
        return resource;
    }

    // An empty remote id means the collection of the resource folder itself, a subfolder's name
    // the collection of that subfolder. The collections are fetched anew on each call, so the
    // answer follows the latest scan. Without a match the result is an invalid collection, which
    // subfoldersAreCollections uses to show that one is gone.
    Corvel::Collection topOf(const Corvel::FolderResource &resource, const QString &remoteId = QString())
    {
        const Corvel::Collection::List all =
            fetchCollections(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive);
        for (const Corvel::Collection &collection : all) {
            if (collection.resource() == resource.identifier && collection.remoteId() == remoteId) {
                return collection;
            }
        }
        return {};
    }

private Q_SLOTS:
    // Has to run before the first addResource(), which looks the kind up in the registry to learn
    // its item types.
    void initTestCase() { FileResources::registerKinds(); }

    void init()
    {
        QVERIFY(mStore.setUp());
        mFiles.emplace();
        QVERIFY(mFiles->isValid());
        QVERIFY(QDir().mkpath(folder()));
    }

    // The store is shut down while the folder its resources point to still exists; only then is
    // the folder deleted.
    void cleanup()
    {
        mStore.tearDown();
        mFiles.reset();
    }

    // Good files are served, each bad one is named in the status, and nothing on disk
    // changes by reading.
    void indexesFilesAndNamesTheBadOnes()
    {
        QVERIFY(writeFile(folder() + u"/alice.vcf"_s, card(u"a"_s, u"Alice"_s)));
        QVERIFY(writeFile(folder() + u"/bob.vcf"_s, card(u"b"_s, u"Bob"_s, "4.0")));
        QVERIFY(writeFile(folder() + u"/empty.vcf"_s, {}));
        // card() encodes the name as UTF-8, then the two bytes of the accented letter are replaced
        // by the single Latin-1 byte. That byte followed by a line end is not valid UTF-8.
        QVERIFY(writeFile(folder() + u"/latin1.vcf"_s, card(u"l"_s, u"Ren\u00e9"_s).replace("Ren\xc3\xa9", "Ren\xe9")));
        // Same UID as alice.vcf. The report has to name this file and the item has to keep the
        // name Alice, so the file that comes first by name wins.
        QVERIFY(writeFile(folder() + u"/twin.vcf"_s, card(u"a"_s, u"Alice's twin"_s)));
        QVERIFY(writeFile(folder() + u"/garbage.vcf"_s, "this is no card\n"));
        QVERIFY(writeFile(folder() + u"/meeting.ics"_s, eventFile(u"e"_s, u"Meeting"_s)));
        QVERIFY(writeFile(folder() + u"/.alice.vcf.tmp"_s, card(u"t"_s, u"Temporary"_s)));
        // Lies next to the resource folder, not in it, so the link made below leads out of the
        // resource.
        QVERIFY(writeFile(mFiles->filePath(u"outside.vcf"_s), card(u"o"_s, u"Outside"_s)));
        QVERIFY(QFile::link(mFiles->filePath(u"outside.vcf"_s), folder() + u"/link.vcf"_s));
        QVERIFY(QFile::link(mFiles->filePath(u"nothing.vcf"_s), folder() + u"/dangling.vcf"_s));
        {
            // The inner block closes the file before the snapshot is taken, so its size and time
            // are final by then.
            QFile huge(folder() + u"/huge.vcf"_s);
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(qint64(50) * 1024 * 1024)); // sparse: takes no room
        }
        // Covers the whole temporary folder, so a change to the target of the link would be seen
        // as well.
        const QStringList before = snapshot(mFiles->path());

        const Corvel::FolderResource resource = addResource(u"vdir-contacts"_s, folder());
        const ScanReport report = ResourceScanner::scan(resource);
        QVERIFY(!report.failed);
        QVERIFY(!report.broken);
        // Of the eleven entries in the folder only alice.vcf and bob.vcf become items.
        QCOMPARE(report.added, 2);
        QCOMPARE(names(itemsIn(topOf(resource))), (QStringList{u"Alice"_s, u"Bob"_s}));

        QString message;
        // Bad files do not make the resource broken: it stays idle and only its message speaks of
        // problems. Broken is for a folder that cannot be read as a whole, see
        // missingFolderIsBrokenUntilItReturns.
        QCOMPARE(statusOf(resource.identifier, &message), Corvel::AgentInstance::Idle);
        for (const char *named : {"empty.vcf", "latin1.vcf", "twin.vcf", "garbage.vcf", "link.vcf", "dangling.vcf"}) {
            QVERIFY2(report.problems.join(u'\n').contains(QLatin1StringView(named)), named);
        }
        QVERIFY(report.problems.join(u'\n').contains(u"huge.vcf"_s));
        // Looks for the suffix, not for meeting.ics, so the report is free to mention such files
        // together.
        QVERIFY(report.problems.join(u'\n').contains(u".ics"_s)); // the other kind's file
        QVERIFY(message.contains(u"problem"_s));
        QCOMPARE(snapshot(mFiles->path()), before);
    }

    // A rescan reads what changed and nothing else; a removed file takes its item along.
    void rescanFollowsTheFiles()
    {
        QVERIFY(writeFile(folder() + u"/a.vcf"_s, card(u"a"_s, u"Alice"_s)));
        QVERIFY(writeFile(folder() + u"/b.vcf"_s, card(u"b"_s, u"Bob"_s)));
        QVERIFY(writeFile(folder() + u"/c.vcf"_s, card(u"c"_s, u"Carol"_s)));
        const Corvel::FolderResource resource = addResource(u"vdir-contacts"_s, folder());
        QCOMPARE(ResourceScanner::scan(resource).added, 3);

        ScanReport report = ResourceScanner::scan(resource);
        QCOMPARE(report.added + report.changed + report.removed, 0);

        QVERIFY(writeFile(folder() + u"/d.vcf"_s, card(u"d"_s, u"Dave"_s)));
        // "Bobby" stands twice in the card, in FN and N, so the file grows by four bytes. It thus
        // differs in length as well as in time, and the test does not hang on the resolution of
        // time stamps.
        QVERIFY(writeFile(folder() + u"/b.vcf"_s, card(u"b"_s, u"Bobby"_s)));
        QVERIFY(QFile::remove(folder() + u"/c.vcf"_s));
        report = ResourceScanner::scan(resource);
        QCOMPARE(report.added, 1);
        QCOMPARE(report.changed, 1);
        QCOMPARE(report.removed, 1);
        QCOMPARE(names(itemsIn(topOf(resource))), (QStringList{u"Alice"_s, u"Bobby"_s, u"Dave"_s}));

        // A half-written file keeps what the index had of it until it reads again.
        QVERIFY(writeFile(folder() + u"/a.vcf"_s, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ali"));
        report = ResourceScanner::scan(resource);
        QCOMPARE(report.problems.size(), 1);
        QCOMPARE(names(itemsIn(topOf(resource))), (QStringList{u"Alice"_s, u"Bobby"_s, u"Dave"_s}));
        QVERIFY(writeFile(folder() + u"/a.vcf"_s, card(u"a"_s, u"Alicia"_s)));
        report = ResourceScanner::scan(resource);
        // Counted as changed and not as added, because the item outlived the scan that could not
        // read its file.
        QCOMPARE(report.changed, 1);
        QCOMPARE(names(itemsIn(topOf(resource))), (QStringList{u"Alicia"_s, u"Bobby"_s, u"Dave"_s}));
    }

    // A first index of more files than one write takes: the files of every batch are served
    // and found through the contact index, and a UID stays with its first file across batches.
    void firstIndexOverSeveralBatches()
    {
        // Has to stay above the number of files the scanner puts into one write, or the test no
        // longer crosses a batch border.
        constexpr int Cards = 5003;
        for (int i = 0; i < Cards; ++i) {
            // The number is padded to five digits, c00000.vcf to c05002.vcf, so that order by name
            // equals order by number and z-twin.vcf sorts behind them.
            QVERIFY(writeFile(folder() + u"/c%1.vcf"_s.arg(i, 5, 10, QLatin1Char('0')),
                              card(u"u%1"_s.arg(i), u"Person %1"_s.arg(i))));
        }
        // Repeats the UID of c00000.vcf, the very first file. The two are as far apart as the list
        // allows, so a check for duplicates within one batch would miss it.
        QVERIFY(writeFile(folder() + u"/z-twin.vcf"_s, card(u"u0"_s, u"Twin"_s))); // listed last
        const Corvel::FolderResource resource = addResource(u"vdir-contacts"_s, folder());
        const ScanReport report = ResourceScanner::scan(resource);
        QVERIFY(!report.failed);
        QCOMPARE(report.added, Cards);
        QCOMPARE(report.problems.size(), 1);
        QVERIFY(report.problems.constFirst().startsWith(u"z-twin.vcf"_s));
        QCOMPARE(itemsIn(topOf(resource)).size(), Cards);

        // Asks the store's contact search and not the collection, because an item can be present
        // without having reached the contact index.
        auto found = [](const QString &name) {
            auto *job = new Corvel::ContactSearchJob;
            job->setQuery(Corvel::ContactSearchJob::Criterion::Name, name);
            QStringList names;
            runJob(job, [&](Corvel::ContactSearchJob *j) {
                for (const Contacts::Addressee &contact : j->contacts()) {
                    names.append(contact.formattedName());
                }
            });
            return names;
        };
        // The names carry unpadded numbers, so no other card contains "Person 0" or "Person 5002".
        // The single hit is right whether the search compares whole names, beginnings or parts.
        QCOMPARE(found(u"Person 0"_s), QStringList{u"Person 0"_s});
        QCOMPARE(found(u"Person %1"_s.arg(Cards - 1)), QStringList{u"Person %1"_s.arg(Cards - 1)});
        // A rejected duplicate must leave no trace in the contact index either.
        QCOMPARE(found(u"Twin"_s), QStringList());
    }

    // The common layout of sync programs: one collection per subfolder, named by its
    // displayname file.
    void subfoldersAreCollections()
    {
        QVERIFY(writeFile(folder() + u"/work/w.ics"_s, eventFile(u"w"_s, u"Standup"_s)));
        // The line end belongs to the file and not to the name, as the comparison with "Work
        // calendar" below shows.
        QVERIFY(writeFile(folder() + u"/work/displayname"_s, "Work calendar\n"));
        QVERIFY(writeFile(folder() + u"/home/h.ics"_s, eventFile(u"h"_s, u"Dinner"_s)));
        QVERIFY(QDir().mkpath(folder() + u"/.hidden"_s));
        const Corvel::FolderResource resource = addResource(u"vdir-calendar"_s, folder());
        QCOMPARE(ResourceScanner::scan(resource).added, 2);

        const Corvel::Collection top = topOf(resource);
        // With the events in subfolders the top collection does not offer to hold any. In a folder
        // without subfolders it does, which calendarFilesCarryTheirZones uses.
        QVERIFY(!top.contentMimeTypes().contains(QString(Calendar::EventMimeType)));
        const Corvel::Collection work = topOf(resource, u"work"_s);
        QCOMPARE(work.name(), u"Work calendar"_s);
        QCOMPARE(work.parentCollection().id(), top.id());
        QCOMPARE(names(itemsIn(work)), QStringList{u"Standup"_s});
        QCOMPARE(names(itemsIn(topOf(resource, u"home"_s))), QStringList{u"Dinner"_s});

        // A subfolder that goes away takes its collection along; the files elsewhere stay.
        QVERIFY(QDir(folder() + u"/home"_s).removeRecursively());
        // A missing subfolder is an ordinary change for the scan; a missing resource folder is
        // not, and makes the resource broken.
        QVERIFY(!ResourceScanner::scan(resource).failed);
        QVERIFY(!topOf(resource, u"home"_s).isValid());
        QVERIFY(QFile::exists(folder() + u"/work/w.ics"_s));
    }

    // Create, change, move and delete through the store's jobs reach the files.
    void writesGoToTheFiles()
    {
        // The displayname files are there to create the two folders, which hold no cards yet. The
        // scan below has to turn them into collections before topOf() can find them.
        QVERIFY(writeFile(folder() + u"/one/displayname"_s, "One\n"));
        QVERIFY(writeFile(folder() + u"/two/displayname"_s, "Two\n"));
        const Corvel::FolderResource resource = addResource(u"vdir-contacts"_s, folder());
        QVERIFY(!ResourceScanner::scan(resource).failed);
        const Corvel::Collection one = topOf(resource, u"one"_s);
        const Corvel::Collection two = topOf(resource, u"two"_s);

        Contacts::Addressee person;
        // Slash, colon, star and quote cannot all stand in a file name, so the file must be called
        // something other than the UID.
        person.setUid(u"new/uid:with*odd\"chars"_s);
        person.setFormattedName(u"Nora New"_s);
        Corvel::Item item(Contacts::Addressee::mimeType());
        item.setPayload(person);
        JobOutcome outcome;
        // value(0) yields an empty item if nothing was created, so a failure shows in the outcome
        // check below and not as a crash.
        Corvel::Item created = createItems({item}, one, &outcome).value(0);
        QCOMPARE(outcome.error, 0);
        QStringList files = QDir(folder() + u"/one"_s).entryList({u"*.vcf"_s}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(!files.constFirst().contains(u'/') && !files.constFirst().contains(u'*'));
        QVERIFY(fileBytes(folder() + u"/one/"_s + files.constFirst()).contains("VERSION:3.0"));
        QVERIFY(fileBytes(folder() + u"/one/"_s + files.constFirst()).contains("FN:Nora New"));
        // No temporary file stays behind.
        QCOMPARE(QDir(folder() + u"/one"_s).entryList(QDir::Files | QDir::Hidden).size(), 2);
        // The next scan sees the store's own file as known.
        ScanReport report = ResourceScanner::scan(resource);
        QCOMPARE(report.added + report.changed + report.removed, 0);

        // Fetched again so that the change starts from the item as the store holds it after the
        // write.
        created = fetchItems({created.id()}).value(0);
        person = created.payload<Contacts::Addressee>();
        person.setFormattedName(u"Nora Changed"_s);
        created.setPayload(person);
        QCOMPARE(runJob(new Corvel::ItemModifyJob(created)).error, 0);
        // Read under the old file name: a change of the card's content does not rename its file.
        QVERIFY(fileBytes(folder() + u"/one/"_s + files.constFirst()).contains("FN:Nora Changed"));

        QCOMPARE(runJob(new Corvel::ItemMoveJob(created, two)).error, 0);
        QVERIFY(QDir(folder() + u"/one"_s).entryList({u"*.vcf"_s}, QDir::Files).isEmpty());
        files = QDir(folder() + u"/two"_s).entryList({u"*.vcf"_s}, QDir::Files);
        QCOMPARE(files.size(), 1);
        // The move was done by the store itself, so the scan must see neither a removed file in
        // one folder nor an added file in the other.
        report = ResourceScanner::scan(resource);
        QCOMPARE(report.added + report.changed + report.removed, 0);

        // This copy was fetched before the move, yet the file has to vanish from the folder the
        // item lives in now.
        QCOMPARE(runJob(new Corvel::ItemDeleteJob(created)).error, 0);
        QVERIFY(QDir(folder() + u"/two"_s).entryList({u"*.vcf"_s}, QDir::Files).isEmpty());
        // A card without a UID gets one, in the file and in the store alike: other programs
        // skip cards without.
        Corvel::Item anonymous(Contacts::Addressee::mimeType());
        anonymous.setPayloadData("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anon\r\nEND:VCARD\r\n");
        const Corvel::Item stored = createItems({anonymous}, two, &outcome).value(0);
        QCOMPARE(outcome.error, 0);
        files = QDir(folder() + u"/two"_s).entryList({u"*.vcf"_s}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString uid = fetchItems({stored.id()}).value(0).payload<Contacts::Addressee>().uid();
        QVERIFY(!uid.isEmpty());
        // The generated UID serves as the file name unchanged, so it must be made of characters
        // that fileNameFor() keeps.
        QCOMPARE(files.constFirst(), uid + u".vcf"_s);
        QVERIFY(fileBytes(folder() + u"/two/"_s + files.constFirst())
                    .contains(QByteArray("UID:" + uid.toUtf8() + "\r\nFN:Anon")));
    }

    // A file that another program changed since the store read it is left alone.
    void changedFileIsAConflict()
    {
        QVERIFY(writeFile(folder() + u"/a.vcf"_s, card(u"a"_s, u"Alice"_s)));
        const Corvel::FolderResource resource = addResource(u"vdir-contacts"_s, folder());
        QVERIFY(!ResourceScanner::scan(resource).failed);
        // Read before the other program's edit. From here on the test holds the old state, which
        // is what makes the later writes conflict.
        Corvel::Item item = itemsIn(topOf(resource)).value(0);
        QVERIFY(item.isValid());

        // Longer than the first card, so the file differs in size too and not just in time.
        const QByteArray theirs = card(u"a"_s, u"Alice (their edit)"_s);
        QVERIFY(writeFile(folder() + u"/a.vcf"_s, theirs));
        Contacts::Addressee person = item.payload<Contacts::Addressee>();
        person.setFormattedName(u"Alice (our edit)"_s);
        item.setPayload(person);
        const JobOutcome modified = runJob(new Corvel::ItemModifyJob(item));
        QCOMPARE(modified.error, int(Corvel::Job::ConflictError));
        QVERIFY(modified.errorText.contains(u"changed by another program"_s));
        QCOMPARE(fileBytes(folder() + u"/a.vcf"_s), theirs);
        // Deleting meets the same check as changing: the other program's edit would be lost just
        // as well.
        const JobOutcome removed = runJob(new Corvel::ItemDeleteJob(item));
        QCOMPARE(removed.error, int(Corvel::Job::ConflictError));
        QCOMPARE(fileBytes(folder() + u"/a.vcf"_s), theirs);
        // The index kept the old card: the change was rolled back with the refused write.
        QCOMPARE(names(itemsIn(topOf(resource))), QStringList{u"Alice"_s});
    }

    // A read-only resource, and a kind this program cannot write, take no change at all.
    void writesThatCannotReachTheFilesAreRefused()
    {
        const Corvel::FolderResource readOnly = addResource(u"vdir-contacts"_s, folder(), true);
        QVERIFY(!ResourceScanner::scan(readOnly).failed);
        // The second resource gets a folder of its own, so a stray file can be traced to the
        // resource that wrote it.
        QVERIFY(QDir().mkpath(folder(u"other"_s)));
        const Corvel::FolderResource unknown = addResource(u"no-such-kind"_s, folder(u"other"_s));
        QVERIFY(ResourceScanner::scan(unknown).broken);

        Corvel::Item item(Contacts::Addressee::mimeType());
        item.setPayloadData(card(u"x"_s, u"Xavier"_s));
        for (const Corvel::FolderResource &resource : {readOnly, unknown}) {
            auto *job = new Corvel::ItemCreateJob(item, topOf(resource));
            // With the collection's rights ignored, the refusal has to come from the resource
            // itself; otherwise this would only test the rights check.
            job->setIgnoreCollectionRights(true); // as corvelctl import does
            const JobOutcome outcome = runJob(job);
            QCOMPARE(outcome.error, int(Corvel::Job::AccessDeniedError));
            QVERIFY(itemsIn(topOf(resource)).isEmpty());
        }
        // Hidden is included because even an abandoned temporary file would mean that a write had
        // begun.
        QVERIFY(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(QDir(folder(u"other"_s)).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // A folder that goes away makes the resource broken and keeps its items; it is idle
    // again once the folder is back.
    void missingFolderIsBrokenUntilItReturns()
    {
        QVERIFY(writeFile(folder() + u"/a.vcf"_s, card(u"a"_s, u"Alice"_s)));
        const Corvel::FolderResource resource = addResource(u"vdir-contacts"_s, folder());
        QVERIFY(!ResourceScanner::scan(resource).failed);

        // Renaming keeps the file with its size and time. That is why the scan after the return
        // finds nothing added, changed or removed.
        QVERIFY(QDir().rename(folder(), folder(u"away"_s)));
        QVERIFY(ResourceScanner::scan(resource).broken);
        QString message;
        QCOMPARE(statusOf(resource.identifier, &message), Corvel::AgentInstance::Broken);
        QVERIFY(message.contains(folder()));
        // An unreachable folder must not be taken for an empty one, or a disk that is not mounted
        // would clear the index.
        QCOMPARE(names(itemsIn(topOf(resource))), QStringList{u"Alice"_s});
        QVERIFY(QFile::exists(folder(u"away"_s) + u"/a.vcf"_s));

        QVERIFY(QDir().rename(folder(u"away"_s), folder()));
        const ScanReport back = ResourceScanner::scan(resource);
        QVERIFY(!back.broken);
        QCOMPARE(back.added + back.changed + back.removed, 0);
        QCOMPARE(statusOf(resource.identifier), Corvel::AgentInstance::Idle);
    }

    // While a program runs, the watcher picks up other programs' changes.
    void watcherFollowsChanges()
    {
        QVERIFY(writeFile(folder() + u"/a.vcf"_s, card(u"a"_s, u"Alice"_s)));
        const Corvel::FolderResource resource = addResource(u"vdir-contacts"_s, folder());
        FileResources::ResourceWatcher watcher;
        // Short times keep the test quick. The 30 seconds below are an upper limit, since the QTRY
        // macros go on as soon as the condition holds.
        watcher.setSettleTime(50);
        watcher.setPollInterval(200);
        watcher.start();
        // No scan was called before, so the first index is the watcher's work. The macro evaluates
        // the whole expression again on each try, so topOf() finds the collection once it exists.
        QTRY_COMPARE_WITH_TIMEOUT(names(itemsIn(topOf(resource))), QStringList{u"Alice"_s}, 30000);

        QVERIFY(writeFile(folder() + u"/b.vcf"_s, card(u"b"_s, u"Bob"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(names(itemsIn(topOf(resource))), (QStringList{u"Alice"_s, u"Bob"_s}), 30000);
        // Written in place, without a rename.
        QVERIFY(writeFile(folder() + u"/a.vcf"_s, card(u"a"_s, u"Alicia"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(names(itemsIn(topOf(resource))), (QStringList{u"Alicia"_s, u"Bob"_s}), 30000);
        QVERIFY(QFile::remove(folder() + u"/b.vcf"_s));
        QTRY_COMPARE_WITH_TIMEOUT(names(itemsIn(topOf(resource))), QStringList{u"Alicia"_s}, 30000);

        // A new subfolder, filled after the scan that saw it empty, becomes a collection.
        QSignalSpy scans(&watcher, &FileResources::ResourceWatcher::scanned);
        QVERIFY(QDir().mkpath(folder() + u"/later"_s));
        // The file is written after a scan has been reported. Written at once, it could be found
        // together with its folder, and the case of a folder filled later would go untested.
        QTRY_VERIFY_WITH_TIMEOUT(!scans.isEmpty(), 30000);
        QVERIFY(writeFile(folder() + u"/later/c.vcf"_s, card(u"c"_s, u"Carol"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(names(itemsIn(topOf(resource, u"later"_s))), QStringList{u"Carol"_s}, 30000);

        QVERIFY(QDir().rename(folder(), folder(u"away"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(resource.identifier), Corvel::AgentInstance::Broken, 30000);
        QVERIFY(QDir().rename(folder(u"away"_s), folder()));
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(resource.identifier), Corvel::AgentInstance::Idle, 30000);
    }

    // A folder that never stops changing (a long sync, a client that writes all the time)
    // is still read soon after its first change, not only once it rests.
    void watcherReadsAFolderThatKeepsChanging()
    {
        const Corvel::FolderResource resource = addResource(u"vdir-contacts"_s, folder());
        FileResources::ResourceWatcher watcher;
        // Must be longer than the 50 ms between two writes below. A watcher that started its wait
        // anew with each change would then never get to read while the writing goes on.
        watcher.setSettleTime(300);
        // Polling is set to once a minute so that it does not stand in for the reaction to changes
        // that is tested here.
        watcher.setPollInterval(60000);
        QSignalSpy scans(&watcher, &FileResources::ResourceWatcher::scanned);
        watcher.start();
        // The first scan, of the still empty folder, has to be over before first.vcf is written;
        // otherwise that scan could pick the file up.
        QTRY_VERIFY_WITH_TIMEOUT(!scans.isEmpty(), 30000);

        QVERIFY(writeFile(folder() + u"/first.vcf"_s, card(u"first"_s, u"First"_s)));
        bool seenWhileWriting = false;
        // Ends as soon as the first card is served. A watcher that waits for rest runs into the
        // limit, 1000 rounds of at least 50 ms, and fails below.
        for (int i = 0; i < 1000 && !seenWhileWriting; ++i) {
            // A change every 50 ms: shorter than the settle time, at any load.
            QVERIFY(writeFile(folder() + u"/busy-%1.vcf"_s.arg(i), card(u"busy-%1"_s.arg(i), u"Busy"_s)));
            // qWait() keeps the event loop running, which the timers and signals of a watcher in
            // this thread need. A plain sleep would hold them up.
            QTest::qWait(50);
            seenWhileWriting = names(itemsIn(topOf(resource))).contains(u"First"_s);
        }
        QVERIFY(seenWhileWriting);
    }

    // The event refers to Europe/Berlin, but its calendar brings no definition of that zone. The
    // file must contain a VTIMEZONE, so that a program reading it alone can place the times.
    void calendarFilesCarryTheirZones()
    {
        const Corvel::FolderResource resource = addResource(u"vdir-calendar"_s, folder());
        QVERIFY(!ResourceScanner::scan(resource).failed);
        const QByteArray zoned = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:z\r\n"
                                 "DTSTAMP:20260101T000000Z\r\nDTSTART;TZID=Europe/Berlin:20260310T090000\r\n"
                                 "DTEND;TZID=Europe/Berlin:20260310T100000\r\nSUMMARY:Zoned\r\nEND:VEVENT\r\n"
                                 "END:VCALENDAR\r\n";
        Corvel::Item item(QString(Calendar::EventMimeType));
        item.setPayloadData(zoned);
        JobOutcome outcome;
        createItems({item}, topOf(resource), &outcome);
        QCOMPARE(outcome.error, 0);
        // A UID without special characters gives the file its name: z becomes z.ics.
        const QByteArray written = fileBytes(folder() + u"/z.ics"_s);
        QVERIFY(written.contains("BEGIN:VTIMEZONE"));
        QVERIFY(written.contains("Europe/Berlin"));
        QCOMPARE(Calendar::Incidence::fromPayload(written).summary(), u"Zoned"_s);
    }

    // "kept" says whether the file name is simply the UID plus the suffix; where it is false, some
    // other name must come out.
    void fileNamesAreSafe_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("kept");
        QTest::newRow("plain") << u"abc-123@example.org"_s << true;
        QTest::newRow("slash") << u"a/b"_s << false;
        QTest::newRow("backslash") << u"a\\b"_s << false;
        QTest::newRow("control") << u"a\nb"_s << false;
        // A name with a leading dot would be a hidden file, like the temporary one that
        // indexesFilesAndNamesTheBadOnes expects to be passed over.
        QTest::newRow("leading dot") << u".hidden"_s << false;
        QTest::newRow("dot dot") << u".."_s << false;
        QTest::newRow("reserved") << u"a:b?c"_s << false;
        // With the suffix this would be 304 bytes, far above the 128 checked below.
        QTest::newRow("long") << QString(300, u'x') << false;
        // Letters outside ASCII are no reason for another name: this one takes 7 bytes in UTF-8
        // and 11 with the suffix.
        QTest::newRow("non-ascii") << u"J\u00fcrgen"_s << true;
    }

    void fileNamesAreSafe()
    {
        QFETCH(QString, uid);
        QFETCH(bool, kept);
        const QString name = FileResources::FileAccess::fileNameFor(uid, u".vcf"_s);
        // Works in both directions: a harmless UID that gets altered fails just like a harmful one
        // that is kept.
        QCOMPARE(name == uid + u".vcf"_s, kept);
        QVERIFY(name.endsWith(u".vcf"_s));
        QVERIFY(!name.startsWith(u'.'));
        // Measured in UTF-8 bytes, as common file systems limit names in bytes and not in
        // characters. The suffix counts, which leaves 124 bytes for the part before ".vcf".
        QVERIFY(name.toUtf8().size() <= 128);
        for (const QChar c : name) {
            QVERIFY(c.unicode() >= 0x20 && !QStringView(u"/\\:*?\"<>|").contains(c));
        }
        // One name per UID, and the other UID gets another.
        QCOMPARE(FileResources::FileAccess::fileNameFor(uid, u".vcf"_s), name);
        // Hardest in the "long" row: the two UIDs share their first 300 characters, so cutting
        // them to length would give one name for both and the second card would land on the first
        // one's file. The name has to depend on the whole UID.
        QVERIFY(FileResources::FileAccess::fileNameFor(uid + u"2"_s, u".vcf"_s) != name);
    }
};

// Runs with a QCoreApplication, so no display is needed, while the watcher tests still have the
// event loop they depend on.
QTEST_GUILESS_MAIN(VdirResourceTest)
#include "tst_vdirresource.moc"
