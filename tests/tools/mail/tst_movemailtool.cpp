// mail_move against a real store: the arguments and their order, finding the destination
// by id, path or display name (ambiguous names, paths winning over names, folders that
// hold no mail), the refusals, and that the search follows a moved mail.

#include "mailtooltestutils.h"

#include <movemailtool.h>
#include <movemailtooljob.h>
#include <searchmailtool.h>

#include <corvel/corvelcollectionfetchjob.h>

using namespace Qt::StringLiterals;
using namespace MailToolTest;

// The folder tree is built once in initTestCase() and shared, while destination() stores a new
// mail for each row, so one row's move does not affect the next. destination_data() reads folder
// ids from mFolders and therefore depends on initTestCase() having run.
class MoveMailToolTest : public QObject
{
    Q_OBJECT
private:
    // Where newMail() puts its mails. It is not in mFolders, which is why destination() treats the
    // key "inbox" separately.
    Corvel::Collection mInbox;
    // The fixture's folders by name (see initTestCase()).
    QHash<QString, Corvel::Collection> mFolders;
    // Raised before use, so the first subject is "Moveprobe1x". The closing x keeps one subject
    // from being the start of another: "Moveprobe1" would begin "Moveprobe12", but "Moveprobe1x"
    // does not begin "Moveprobe12x".
    int mMails = 0;

    // An unknown key gives the id of a default-constructed collection and no error here, so a
    // mistyped key shows up only in the test that uses it.
    Corvel::Collection::Id folderId(const QString &key) const { return mFolders.value(key).id(); }

    // Key and name are separate because names repeat on purpose: there are two folders called
    // Archives and two called Notes. For a parent with id 0 the Inbox's resource is passed along,
    // so mInbox must be found before the first call.
    void add(const QString &key, const QString &name, const Corvel::Collection &parent, const QStringList &types,
             Corvel::Collection::Rights rights = Corvel::Collection::Right::AllRights, bool isVirtual = false)
    {
        const Corvel::Collection folder =
            createCollection(name, parent, types, rights, isVirtual, parent.id() == 0 ? mInbox.resource() : QString());
        // On failure this leaves add() but not initTestCase(), which goes on with the next folder.
        // The failure is recorded all the same, and the tests are skipped.
        QVERIFY2(folder.isValid(), qPrintable(key));
        mFolders.insert(key, folder);
    }

    // A mail of the Inbox with a subject no other mail has.
    Corvel::Item newMail(QString *subject)
    {
        *subject = u"Moveprobe%1x"_s.arg(++mMails);
        // The caller gets the subject back through the pointer, to search for this one mail later.
        return storeMail("From: ann@example.org\r\nSubject: " + subject->toUtf8() + "\r\n\r\nbody\r\n", mInbox);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        QVERIFY(setAskModify(false));
        // Recursive, because the Inbox lies below a top folder and is looked up by name.
        auto *fetch = new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive);
        QVERIFY(runStoreJob<Corvel::CollectionFetchJob>(fetch, [&](Corvel::CollectionFetchJob *job) {
            for (const Corvel::Collection &collection : job->collections()) {
                // There is no break, so with several folders of this name the last one listed
                // would be used.
                if (collection.name() == u"Inbox") {
                    mInbox = collection;
                }
            }
        }));
        QVERIFY(mInbox.isValid());
        const Corvel::Collection local(mInbox.parentCollection().id());
        const QStringList mail{u"message/rfc822"_s};
        // The second type lets a folder hold subfolders. Projects takes both mails and folders,
        // Work Account below takes folders alone.
        const QStringList mailAndFolders{u"message/rfc822"_s, Corvel::Collection::mimeType()};
        // Local Folders: Inbox, ..., Archives, Shelf (read-only), Notes, Search (virtual), Events.
        add(u"archives"_s, u"Archives"_s, local, mail);
        add(u"shelf"_s, u"Shelf"_s, local, mail, Corvel::Collection::Right::ReadOnly);
        add(u"local notes"_s, u"Notes"_s, local, mail);
        // Accepts the mail type like its neighbours, so being virtual is what must keep it from
        // being a destination.
        add(u"search"_s, u"Search"_s, local, mail, Corvel::Collection::Right::AllRights, true);
        add(u"events"_s, u"Events"_s, local, {u"application/x-corvel-event"_s});
        // Work Account: Archives, Projects; a top folder Notes that holds mail itself.
        add(u"work"_s, u"Work Account"_s, Corvel::Collection::root(), {Corvel::Collection::mimeType()});
        // Looks its parent up in mFolders, so the "work" folder has to be added before this line.
        add(u"work archives"_s, u"Archives"_s, mFolders.value(u"work"_s), mail);
        add(u"projects"_s, u"Projects"_s, mFolders.value(u"work"_s), mailAndFolders);
        // Its full path is "Notes", which is also the display name of the local Notes folder. The
        // row "a path wins over a name" needs exactly this clash.
        add(u"top notes"_s, u"Notes"_s, Corvel::Collection::root(), mail);
    }

    void folderPath()
    {
        using Corvel::Collection;
        // The parent is set by id alone, without a name, so folderPath() has to take parent names
        // from the table.
        const auto folder = [](Collection::Id id, const QString &name, Collection::Id parent) {
            Collection collection(id);
            collection.setName(name);
            collection.setParentCollection(Collection(parent));
            return collection;
        };
        MoveMailToolJob::FolderTable table;
        // Holds a chain 3, 2, 1 whose top has the parent 0, and a circle 7, 8, 7. With five
        // entries the circle must give five slashes, which is the starting name plus one more for
        // each of five steps.
        for (const Collection &collection : {folder(1, u"Top"_s, 0), folder(2, u"Mid"_s, 1), folder(3, u"Leaf"_s, 2),
                                             folder(7, u"Loop A"_s, 8), folder(8, u"Loop B"_s, 7)}) {
            table.insert(collection.id(), collection);
        }
        // The walk goes upwards from Leaf to Mid to Top and ends there, as the table has no folder
        // 0. The names come out in the opposite order, top first.
        QCOMPARE(MoveMailToolJob::folderPath(table.value(3), table), u"Top/Mid/Leaf"_s);
        // Parent 42 is not in the table, so the path is the folder's own name.
        QCOMPARE(MoveMailToolJob::folderPath(folder(9, u"Alone"_s, 42), table), u"Alone"_s);
        // Parent links in a circle: the walk stops after as many steps as the table has folders.
        QCOMPARE(MoveMailToolJob::folderPath(table.value(7), table).count(u'/'), table.size());
    }

    void badArguments_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no id") << QJsonObject{{u"folder"_s, u"Archives"_s}} << u"Argument id must be an integer"_s;
        QTest::newRow("id 0 before folder")
            << QJsonObject{{u"id"_s, 0}, {u"folder"_s, 3}} << u"Argument id must be a positive integer"_s;
        // A number given as folder is refused and not taken for a folder_id.
        QTest::newRow("folder a number") << QJsonObject{{u"id"_s, 1}, {u"folder"_s, 3}}
                                         << u"Argument folder must be a string"_s;
        QTest::newRow("folder empty") << QJsonObject{{u"id"_s, 1}, {u"folder"_s, u""_s}}
                                      << u"Argument folder must not be empty"_s;
        // Wrong type and wrong range share one text for folder_id, while id has a text for each.
        QTest::newRow("folder_id a string") << QJsonObject{{u"id"_s, 1}, {u"folder_id"_s, u"4"_s}}
                                            << u"Argument folder_id must be a positive integer"_s;
        QTest::newRow("folder_id 0") << QJsonObject{{u"id"_s, 1}, {u"folder_id"_s, 0}}
                                     << u"Argument folder_id must be a positive integer"_s;
        QTest::newRow("both") << QJsonObject{{u"id"_s, 1}, {u"folder"_s, u"Archives"_s}, {u"folder_id"_s, 4}}
                              << u"Exactly one of folder or folder_id must be given"_s;
        // JSON null counts as not given, so this is the "neither" case and not a type error.
        QTest::newRow("neither") << QJsonObject{{u"id"_s, 1}, {u"folder"_s, QJsonValue::Null}}
                                 << u"Exactly one of folder or folder_id must be given"_s;
    }

    void badArguments()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        MoveMailTool tool;
        const CallResult result = callTool(tool, arguments);
        QCOMPARE(result.text, expected);
        QVERIFY(result.isError);
    }

    void destination_data()
    {
        // The rows are built at run time because the store hands out the folder ids.
        QTest::addColumn<QJsonObject>("destination");
        // %1 stands for the mail's id.
        QTest::addColumn<QString>("expected");
        // Kept apart from endsIn, since a mail that stays in the Inbox is not proof of an error:
        // see "already there".
        QTest::addColumn<bool>("isError");
        // Where the mail is afterwards (a key of mFolders, or "inbox").
        QTest::addColumn<QString>("endsIn");
        const auto byName = [](const QString &text) { return QJsonObject{{u"folder"_s, text}}; };
        const auto byId = [this](const QString &key) { return QJsonObject{{u"folder_id"_s, folderId(key)}}; };

        // The answer gives the full path in the folder's own spelling, not the text that was
        // typed.
        QTest::newRow("name, any case") << byName(u"projects"_s)
                                        << u"Mail %1 moved to folder \"Work Account/Projects\""_s << false
                                        << u"projects"_s;
        // "Archives" alone fits two folders. The path settles which one is meant.
        QTest::newRow("path, any case") << byName(u"local folders/archives"_s)
                                        << u"Mail %1 moved to folder \"Local Folders/Archives\""_s << false
                                        << u"archives"_s;
        // "NOTES" matches the top folder by path and the local one by name. If both kinds of match
        // counted alike, this would be reported as ambiguous.
        QTest::newRow("a path wins over a name")
            << byName(u"NOTES"_s) << u"Mail %1 moved to folder \"Notes\""_s << false << u"top notes"_s;
        QTest::newRow("by id, named by path")
            << byId(u"work archives"_s) << u"Mail %1 moved to folder \"Work Account/Archives\""_s << false
            << u"work archives"_s;
        // Both placeholders are filled with folder ids here, so destination() finds no %1 left to
        // replace. The list is expected with Local Folders ahead of Work Account.
        QTest::newRow("ambiguous name")
            << byName(u"Archives"_s)
            << u"Several mail folders match \"Archives\", use the full path or folder_id:\n"
               "Local Folders/Archives (folder_id: %1)\nWork Account/Archives (folder_id: %2)"_s
                   .arg(folderId(u"archives"_s))
                   .arg(folderId(u"work archives"_s))
            << true << u"inbox"_s;
        // Asking for the folder the mail is already in is a success, yet the mail must not be
        // written: destination() expects its revision unchanged.
        QTest::newRow("already there") << byName(u"inbox"_s)
                                       << u"Mail %1 is already in folder \"Local Folders/Inbox\""_s << false
                                       << u"inbox"_s;
        // The folder is found and then refused, so the caller learns why instead of reading "not
        // found".
        QTest::newRow("read-only") << byName(u"Shelf"_s) << u"Mail folder \"Local Folders/Shelf\" is read-only"_s
                                   << true << u"inbox"_s;
        QTest::newRow("read-only by id") << byId(u"shelf"_s) << u"Mail folder \"Local Folders/Shelf\" is read-only"_s
                                         << true << u"inbox"_s;
        // The text is not trimmed: " Projects " fails although "projects" in the first row
        // succeeds.
        QTest::newRow("blanks are part of the name")
            << byName(u" Projects "_s) << u"Mail folder \" Projects \" not found"_s << true << u"inbox"_s;
        QTest::newRow("a search folder by name")
            << byName(u"Search"_s) << u"Mail folder \"Search\" not found"_s << true << u"inbox"_s;
        QTest::newRow("a folder of folders by name")
            << byName(u"Work Account"_s) << u"Mail folder \"Work Account\" not found"_s << true << u"inbox"_s;
        // These ids exist in the store, but the folders are virtual, for events, or for folders
        // alone. An id must not get round the limits that apply to names.
        for (const QString &key : {u"search"_s, u"events"_s, u"work"_s}) {
            QTest::addRow("%s folder by id", qPrintable(key))
                << byId(key) << u"Mail folder %1 not found"_s.arg(folderId(key)) << true << u"inbox"_s;
        }
        QTest::newRow("unknown id") << QJsonObject{{u"folder_id"_s, 999999}} << u"Mail folder 999999 not found"_s
                                    << true << u"inbox"_s;
    }

    void destination()
    {
        QFETCH(QJsonObject, destination);
        QFETCH(QString, expected);
        QFETCH(bool, isError);
        QFETCH(QString, endsIn);
        QString subject;
        // A new mail for each row, starting in the Inbox whatever the row before did.
        const Corvel::Item mail = newMail(&subject);
        QVERIFY(mail.isValid());
        destination.insert(u"id"_s, mail.id());
        MoveMailTool tool;
        const CallResult result = callTool(tool, destination);
        // QString::arg() prints a warning when the text has no placeholder, so it is called only
        // for the texts that carry the mail's id.
        QCOMPARE(result.text, expected.contains(u"%1"_s) ? expected.arg(mail.id()) : expected);
        QCOMPARE(result.isError, isError);

        // "inbox" stands for mInbox and other keys are looked up in mFolders.
        const Corvel::Collection folder = endsIn == u"inbox" ? mInbox : mFolders.value(endsIn);
        const Corvel::Item stored = fetchItem(mail.id());
        // Read from the store, so a move that was merely announced in the answer fails here.
        QCOMPARE(stored.parentCollection().id(), folder.id());
        // Nothing that stayed was touched; what moved was moved once.
        QCOMPARE(stored.revision(), endsIn == u"inbox" ? mail.revision() : mail.revision() + 1);

        // The search shows the mail where it is now, not where it was.
        SearchMailTool search;
        // The subject is unique, so a hit can only be this mail.
        const CallResult found = callTool(search, {{u"query"_s, subject}});
        const QString folderLine = u"  Folder: %1 (folder_id: %2)\n"_s;
        // The search prints the display name, which two folders may share. The id in the same line
        // tells Local Folders/Archives from Work Account/Archives.
        QVERIFY2(found.text.contains(folderLine.arg(folder.displayName()).arg(folder.id())), qPrintable(found.text));
        // A mail listed under both its old and its new folder would give two Id lines.
        QCOMPARE(found.text.count(u"  Id: "_s), 1);
    }

    void refusesWhatIsNoMail()
    {
        MoveMailTool tool;
        const Corvel::Collection book = firstCollectionFor(u"text/vcard"_s);
        QVERIFY(book.isValid());
        const Corvel::Item contact =
            storePayload("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nN:;Ann;;;\r\nEND:VCARD\r\n", book, u"text/vcard"_s);
        QVERIFY(contact.isValid());
        // Refused before any folder is looked at: the ambiguous name would be an error too.
        const CallResult notMail = callTool(tool, {{u"id"_s, contact.id()}, {u"folder"_s, u"Archives"_s}});
        QCOMPARE(notMail.text, u"Item %1 is not a mail"_s.arg(contact.id()));
        QVERIFY(notMail.isError);
        // The answer alone would not show a contact that was moved and then reported as refused.
        QCOMPARE(fetchItem(contact.id()).parentCollection().id(), book.id());

        const Corvel::Item::Id missing = contact.id() + 1000;
        // Projects is a valid and unambiguous destination, so the error can only be about the id.
        const CallResult notFound = callTool(tool, {{u"id"_s, missing}, {u"folder"_s, u"Projects"_s}});
        QCOMPARE(notFound.text, u"Mail %1 not found"_s.arg(missing));
        QVERIFY(notFound.isError);
    }

    void storeFailure()
    {
        MoveMailTool tool;
        // The expected text concerns the mail and not the folder, although the name is ambiguous
        // in this fixture: the failing fetch has to be reported first.
        verifyStoreFailure(tool, {{u"id"_s, 1}, {u"folder"_s, u"Archives"_s}}, u"Mail fetch failed: "_s);
    }
};

// No display is needed, as this runs on QCoreApplication. The class has Q_OBJECT in a .cpp file,
// hence the moc include that follows.
QTEST_GUILESS_MAIN(MoveMailToolTest)
#include "tst_movemailtool.moc"
