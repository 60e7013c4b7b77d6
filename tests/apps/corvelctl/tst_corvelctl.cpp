// corvelctl run as a separate process on a store of its own: the commands and their
// output and exit status, collection creation, and vCard import and export (hand-made
// files with broken cards, and chosen files of the shared vCard corpus).

#include <contacts/addressee.h>
#include <contacts/vcardconverter.h>

#include "corvelctltestutils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace CtlTest;

namespace
{
// What a new store lists: id, path, content types and rights, separated by tabs. The tests pass
// these ids as they stand (0 is the root, 1 the address book, 2 the calendar, 3 a folder of
// folders, 4 a mail folder), and since seven are taken, the first collection a test creates gets
// id 8.
const QString sDefaultCollections = u"1\tPersonal Contacts\ttext/vcard,application/x-corvel-contactgroup\trw\n"
                                    "2\tPersonal Calendar\tapplication/x-corvel-event,application/x-corvel-todo,"
                                    "application/x-corvel-journal\trw\n"
                                    "3\tLocal Folders\tinode/directory\tro\n"
                                    "4\tLocal Folders/Inbox\tmessage/rfc822\trw\n"
                                    "5\tLocal Folders/Sent\tmessage/rfc822\trw\n"
                                    "6\tLocal Folders/Drafts\tmessage/rfc822\trw\n"
                                    "7\tLocal Folders/Trash\tmessage/rfc822\trw\n"_s;

// Without extra the card is five lines long, and the line numbers expected in brokenCards_data()
// count on that. The extra text must be whole lines, each with its own CRLF, or it would run into
// END:VCARD. The full name goes undivided into the first part of N.
QByteArray card(const QByteArray &name, const QByteArray &extra = {})
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nN:" + name + ";;;;\r\n" + extra + "END:VCARD\r\n";
}

// The names of the cards as shown (FN, else the parts of N): a 2.1 card may come without
// FN, which the store's 3.0 copy then has.
QStringList names(const QByteArray &vcards)
{
    // Keeps the order of the cards, so comparing two results also compares their order. Input
    // without a readable card gives an empty list.
    QStringList result;
    const QList<Contacts::Addressee> contacts = Contacts::VCardConverter().parseVCards(vcards);
    for (const Contacts::Addressee &contact : contacts) {
        result.append(contact.realName());
    }
    return result;
}
} // namespace

// QObject has to be the first base class for moc. Commands run one after another in a test work
// together only through the folder, each being a process of its own that opens the store again.
class CorvelCtlTest : public QObject, private CtlFolder
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every data row too, so each row has an empty store and ids start over at 8.
    // Replacing the pointer deletes the previous folder.
    void init()
    {
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
    }

    // The rows share a pattern of exit statuses: 0 for success, 2 for a command line that is wrong
    // in itself, 1 for a well-formed request that cannot be carried out.
    void commands_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out"); // must be contained in standard output
        QTest::addColumn<QString>("err"); // must be contained in standard error

        // An empty expected text is contained in any output, so a row checks just the stream it
        // gives a text for, and the status.
        QTest::newRow("no command") << QStringList() << 2 << QString() << u"Usage: corvelctl <command>"_s;
        // The line break and the two blanks make this match an entry in the list of commands, not
        // the word somewhere in a sentence.
        QTest::newRow("help") << QStringList{u"--help"_s} << 0 << u"\n  collections "_s << QString();
        QTest::newRow("version") << QStringList{u"--version"_s} << 0 << u"corvelctl 1.0\n"_s << QString();
        QTest::newRow("unknown command") << QStringList{u"frobnicate"_s} << 2 << QString()
                                         << u"unknown command \"frobnicate\""_s;
        for (const QString &command :
             {u"resources"_s, u"collections"_s, u"collection create"_s, u"import"_s, u"export"_s}) {
            // The split turns "collection create" into two arguments, giving collection, create,
            // --help, while the usage line is expected to show both words: "Usage: corvelctl
            // collection create [options]".
            QTest::addRow("%s --help", qPrintable(command))
                << (command.split(u' ') << u"--help"_s) << 0 << u"Usage: corvelctl %1 [options]"_s.arg(command)
                << QString();
        }
        // The possible actions go to standard output although the status is 2; an unknown action,
        // in the next row, is reported on standard error.
        QTest::newRow("collection without action") << QStringList{u"collection"_s} << 2 << u"create"_s << QString();
        QTest::newRow("collection, unknown action")
            << QStringList{u"collection"_s, u"drop"_s} << 2 << QString() << u"unknown action \"drop\""_s;
        QTest::newRow("unknown option") << QStringList{u"collections"_s, u"--all"_s} << 2 << QString()
                                        << u"Unknown option 'all'"_s;
        QTest::newRow("stray argument") << QStringList{u"resources"_s, u"extra"_s} << 2 << QString()
                                        << u"unexpected argument \"extra\""_s;

        // The rows append to this with +, which makes a new list each time and leaves the prefix
        // unchanged.
        const QStringList create{u"collection"_s, u"create"_s};
        // The id is the whole answer, so that a script can take it; importAndExport() uses it that
        // way.
        QTest::newRow("create: a contacts collection prints its id")
            << (create + QStringList{u"--parent"_s, u"1"_s, u"--name"_s, u"Work"_s, u"--type"_s, u"contacts"_s}) << 0
            << u"8\n"_s << QString();
        QTest::newRow("create: no type") << (create + QStringList{u"--parent"_s, u"1"_s, u"--name"_s, u"Work"_s}) << 2
                                         << QString() << u"--type is required"_s;
        QTest::newRow("create: unknown type")
            << (create + QStringList{u"--parent"_s, u"1"_s, u"--name"_s, u"W"_s, u"--type"_s, u"notes"_s}) << 2
            << QString() << u"--type must be contacts, calendar or mail, not \"notes\""_s;
        // A name of one blank counts as no name.
        QTest::newRow("create: no name")
            << (create + QStringList{u"--parent"_s, u"1"_s, u"--name"_s, u" "_s, u"--type"_s, u"mail"_s}) << 2
            << QString() << u"--name is required"_s;
        // Text that is no number is a usage error, status 2; the number 999 in the next row can be
        // parsed but names no collection, so it gives 1.
        QTest::newRow("create: parent not a number")
            << (create + QStringList{u"--parent"_s, u"one"_s, u"--name"_s, u"W"_s, u"--type"_s, u"mail"_s}) << 2
            << QString() << u"--parent must be a collection id (a number), not \"one\""_s;
        QTest::newRow("create: unknown parent")
            << (create + QStringList{u"--parent"_s, u"999"_s, u"--name"_s, u"W"_s, u"--type"_s, u"mail"_s}) << 1
            << QString() << u"No collection with id 999"_s;
        // A new store already has Inbox below collection 3, so a single create is enough for the
        // clash.
        QTest::newRow("create: same name twice under one parent")
            << (create + QStringList{u"--parent"_s, u"3"_s, u"--name"_s, u"Inbox"_s, u"--type"_s, u"mail"_s}) << 1
            << QString() << u"cannot create collection \"Inbox\""_s;
        // Parent 0 is the root, which belongs to no resource, so the command cannot tell where the
        // new folder should go. Below any other parent these tests leave the option out.
        QTest::newRow("create: top folder without resource")
            << (create + QStringList{u"--parent"_s, u"0"_s, u"--name"_s, u"Top"_s, u"--type"_s, u"mail"_s}) << 2
            << QString() << u"needs --resource"_s;

        // No row creates a.vcf. The missing option is still what gets reported, so it is checked
        // before the path.
        QTest::newRow("import: no collection")
            << QStringList{u"import"_s, u"a.vcf"_s} << 2 << QString() << u"--collection is required"_s;
        QTest::newRow("import: no file") << QStringList{u"import"_s, u"--collection"_s, u"1"_s} << 2 << QString()
                                         << u"no file to import"_s;
        // a.vcf does not exist here either, yet the error is about the collection: that check
        // comes before the one of the paths.
        QTest::newRow("import: unknown collection") << QStringList{u"import"_s, u"--collection"_s, u"77"_s, u"a.vcf"_s}
                                                    << 1 << QString() << u"No collection with id 77"_s;
        // The relative name is looked up in the working directory, which is the new and empty test
        // folder.
        QTest::newRow("import: missing file") << QStringList{u"import"_s, u"--collection"_s, u"1"_s, u"missing.vcf"_s}
                                              << 1 << QString() << u"missing.vcf: no such file or folder"_s;
        QTest::newRow("export: no collection")
            << QStringList{u"export"_s} << 2 << QString() << u"--collection is required"_s;
        QTest::newRow("export: unknown collection")
            << QStringList{u"export"_s, u"--collection"_s, u"77"_s} << 1 << QString() << u"No collection with id 77"_s;
        // A collection without items is no error: status 0 and nothing to print. The root below is
        // refused, as it can hold no items of a kind to export.
        QTest::newRow("export: an empty mail folder")
            << QStringList{u"export"_s, u"--collection"_s, u"4"_s} << 0 << QString() << QString();
        QTest::newRow("export: the root") << QStringList{u"export"_s, u"--collection"_s, u"0"_s} << 1 << QString()
                                          << u"holds nothing corvelctl can export"_s;
        QTest::newRow("export: an empty address book")
            << QStringList{u"export"_s, u"--collection"_s, u"1"_s} << 0 << QString() << QString();
    }

    // The texts are compared before the status, so a run that goes wrong shows what corvelctl
    // printed. A run that crashed or hung has status -1 and matches no row.
    void commands()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Run run = ctl(arguments);
        QVERIFY2(run.out.contains(out), qPrintable(run.out));
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
        QCOMPARE(run.status, status);
    }

    // Needs no set-up: the very first run on an empty data directory already finds the default
    // resources and collections.
    void listings()
    {
        const Run resources = ctl({u"resources"_s});
        QCOMPARE(resources.status, 0);
        // Compared whole, so order and columns count: the resources are in the order of their ids
        // as text, and the last column is empty, which leaves a tab at the line's end.
        QCOMPARE(resources.out,
                 u"corvel_calendar\tPersonal Calendar\tCalendar\tidle\tonline\t\n"
                 "corvel_contacts\tPersonal Contacts\tContacts\tidle\tonline\t\n"
                 "corvel_mail\tLocal Folders\tMail\tidle\tonline\t\n"_s);
        const Run collections = ctl({u"collections"_s});
        QCOMPARE(collections.status, 0);
        QCOMPARE(collections.out, sDefaultCollections);
    }

    // Created collections appear in the listing at their place in the tree, with their
    // path, their content types and their rights.
    void createdCollections()
    {
        // Each create is a separate process, so the ids 8, 9 and 10 also show that the store keeps
        // what earlier runs added.
        const QStringList create{u"collection"_s, u"create"_s};
        QCOMPARE(ctl(create +
                     QStringList{u"--parent"_s, u"1"_s, u"--name"_s, u"Club"_s, u"--type"_s, u"contacts"_s,
                                 u"--read-only"_s})
                     .out,
                 u"8\n"_s);
        // The parent is the read-only collection just made, and of another type; neither prevents
        // a child, and the child does not take over the parent's read-only state.
        QCOMPARE(
            ctl(create + QStringList{u"--parent"_s, u"8"_s, u"--name"_s, u"Juniors"_s, u"--type"_s, u"calendar"_s}).out,
            u"9\n"_s);
        // A top folder: with parent 0 the resource has to be named.
        QCOMPARE(ctl(create +
                     QStringList{u"--parent"_s, u"0"_s, u"--resource"_s, u"corvel_mail"_s, u"--name"_s, u"Archive"_s,
                                 u"--type"_s, u"mail"_s})
                     .out,
                 u"10\n"_s);
        // An unknown resource is a failed request, not a usage error, and leaves nothing behind:
        // the full listing below has no "X".
        const Run unknownResource = ctl(create +
                                        QStringList{u"--parent"_s, u"0"_s, u"--resource"_s, u"nobody"_s, u"--name"_s,
                                                    u"X"_s, u"--type"_s, u"mail"_s});
        QCOMPARE(unknownResource.status, 1);
        QVERIFY2(unknownResource.err.contains(u"nobody"_s), qPrintable(unknownResource.err));

        const Run collections = ctl({u"collections"_s});
        QCOMPARE(collections.status, 0);
        QString expected = sDefaultCollections;
        // The first "2\t" in the text is the start of the calendar's line, so the new lines go
        // between ids 1 and 2. The listing follows the tree and not the ids: 1, 8, 9, 2 and so on.
        expected.insert(expected.indexOf(u"2\t"_s),
                        u"8\tPersonal Contacts/Club\ttext/vcard,application/x-corvel-contactgroup\tro\n"
                        "9\tPersonal Contacts/Club/Juniors\tapplication/x-corvel-event,application/x-corvel-todo,"
                        "application/x-corvel-journal\trw\n"_s);
        // The new top folder comes after the whole default tree. Created for mail, it also takes
        // subfolders, hence inode/directory, which the default Inbox does not list.
        expected += u"10\tArchive\tmessage/rfc822,inode/directory\trw\n"_s;
        QCOMPARE(collections.out, expected);
    }

    // Broken cards are named by file and line and left out whole; the good cards of the
    // same file are imported all the same, and the exit status says that not all went in.
    void brokenCards_data()
    {
        // The problem column is the start of the message from the file name on; the test puts the
        // folder in front.
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QStringList>("imported");

        QTest::newRow("a line that is no property")
            << (card("Good One") +
                "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Half Card\r\nthis is no property\r\n"
                "EMAIL:half@example.org\r\nEND:VCARD\r\n" +
                card("Good Two"))
            << u"cards.vcf:9:"_s << QStringList{u"Good One"_s, u"Good Two"_s};
        // A card without an end is reported at its BEGIN line, 6, as there is no single bad line
        // to point to.
        QTest::newRow("a card that never ends")
            << (card("Good One") + "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Unfinished\r\n") << u"cards.vcf:6:"_s
            << QStringList{u"Good One"_s};
        QTest::newRow("only broken cards")
            << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nno property here\r\nEND:VCARD\r\n") << u"cards.vcf:3:"_s
            << QStringList();
        // Text without any card is a problem of the file as a whole, so the message has no line
        // number.
        QTest::newRow("no card at all") << QByteArray("just some text\n") << u"cards.vcf: no vCard in the file"_s
                                        << QStringList();
    }

    void brokenCards()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, problem);
        QFETCH(QStringList, imported);
        const QString path = writeFile(u"cards.vcf"_s, contents);
        const Run run = ctl({u"import"_s, u"--collection"_s, u"1"_s, path});
        // Status 1 in every row, even where good cards were imported, so a script notices the
        // loss.
        QCOMPARE(run.status, 1);
        // filePath() merely joins folder and text, giving for example "<folder>/cards.vcf:9:", the
        // full path as it was passed on the command line.
        QVERIFY2(run.err.contains(QFileInfo(path).dir().filePath(problem)), qPrintable(run.err));
        // A file with no card in it has no card that could fail: it counts 0 imported and 0
        // failed, and the status alone tells of the error. The other rows have exactly one broken
        // card.
        const qsizetype failed = problem.contains(u"no vCard"_s) ? 0 : 1;
        QCOMPARE(run.out, u"%1: %2 imported, %3 failed\n"_s.arg(path).arg(imported.size()).arg(failed));

        const Run exported = ctl({u"export"_s, u"--collection"_s, u"1"_s});
        QCOMPARE(exported.status, 0);
        // Reads the store back through an export, so the counts printed by the import are checked
        // against what is really there.
        QCOMPARE(names(exported.rawOut), imported);
        // Nothing of a broken card slipped in with a good one.
        QVERIFY(!exported.out.contains(u"half@example.org"_s));
    }

    // Every path is checked before anything is imported.
    void badPathImportsNothing_data()
    {
        // The second path is the bad one; the good file comes first on the command line, where it
        // would be imported if the paths were checked one at a time.
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing file") << u"missing.vcf"_s << u"missing.vcf: no such file or folder"_s;
        QTest::newRow("unknown format") << u"notes.txt"_s << u"notes.txt: not a file corvelctl can import"_s;
        QTest::newRow("a folder") << u"folder"_s << u"folder: not a file corvelctl can import"_s;
    }

    void badPathImportsNothing()
    {
        QFETCH(QString, second);
        QFETCH(QString, error);
        writeFile(u"good.vcf"_s, card("Good One"));
        // The contents are a valid card, so the refusal has to come from the file's name.
        writeFile(u"notes.txt"_s, card("Not Taken"));
        QVERIFY(QDir(mDir->path()).mkpath(u"folder"_s));
        // Both names are relative and are found because corvelctl runs with the test folder as its
        // working directory.
        const Run run = ctl({u"import"_s, u"--collection"_s, u"1"_s, u"good.vcf"_s, second});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
        // An empty export proves that the good file was not taken either.
        QCOMPARE(ctl({u"export"_s, u"--collection"_s, u"1"_s}).out, QString());
    }

    // The kind of the collection is checked before any file is read.
    void wrongKindOfCollection_data()
    {
        // The ids are those of sDefaultCollections, one for each kind that holds no contacts.
        QTest::addColumn<QString>("collection");
        QTest::newRow("calendar") << u"2"_s;
        QTest::newRow("folder of folders") << u"3"_s;
        QTest::newRow("mail folder") << u"4"_s;
    }

    void wrongKindOfCollection()
    {
        QFETCH(QString, collection);
        // The file is good, so the collection is the only possible reason for the refusal.
        const QString path = writeFile(u"good.vcf"_s, card("Good One"));
        const Run run = ctl({u"import"_s, u"--collection"_s, collection, path});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"does not hold vCard data (it needs text/vcard"_s), qPrintable(run.err));
        // No line with counts is printed, not even one with zeros, because the import did not
        // begin.
        QCOMPARE(run.out, QString());
    }

    // Several files: counts per file and in total. A read-only address book takes the
    // import (the owner of the data writes), and the export gives every card as stored,
    // with the properties the model does not know.
    void importAndExport()
    {
        const Run created = ctl({u"collection"_s, u"create"_s, u"--parent"_s, u"1"_s, u"--name"_s, u"Imported"_s,
                                 u"--type"_s, u"contacts"_s, u"--read-only"_s});
        QCOMPARE(created.status, 0);
        // The output is the id and a line break; trimming leaves the bare number for --collection.
        const QString id = created.out.trimmed();
        // The first card has a grouped property with its label, and an unknown property with a
        // parameter and an escaped comma. In the file the C++ "\\," is a backslash and a comma,
        // and both have to come back from the export unchanged.
        const QString first = writeFile(u"first.vcf"_s,
                                        card("Ada One",
                                             "item1.EMAIL;TYPE=INTERNET:ada@example.org\r\nitem1.X-ABLABEL:Private\r\n"
                                             "X-CORVEL-TEST;X-PARAM=kept:unknown\\, but kept\r\n") +
                                            card("Ben Two"));
        // The upper-case ending shows that the file type is recognised whatever its case.
        const QString second = writeFile(u"second.VCF"_s, card("Cem Three"));
        const Run run = ctl({u"import"_s, u"--collection"_s, id, first, second});
        QCOMPARE(run.status, 0);
        // The total line comes with several files; for a single file, as in brokenCards(), there
        // is none. Passing both paths in one arg() call keeps a "%1" inside a path from being
        // replaced.
        QCOMPARE(
            run.out,
            u"%1: 2 imported, 0 failed\n%2: 1 imported, 0 failed\ntotal: 3 imported, 0 failed\n"_s.arg(first, second));
        QCOMPARE(run.err, QString());

        const Run exported = ctl({u"export"_s, u"--collection"_s, id});
        QCOMPARE(exported.status, 0);
        // The export keeps the order of the import, across both files.
        QCOMPARE(names(exported.rawOut), (QStringList{u"Ada One"_s, u"Ben Two"_s, u"Cem Three"_s}));
        // Looks in the raw bytes, so the CRLF line ends are checked as well.
        QVERIFY2(exported.rawOut.contains("item1.X-ABLABEL:Private\r\n"), exported.rawOut.constData());
        QVERIFY2(exported.rawOut.contains("X-CORVEL-TEST;X-PARAM=kept:unknown\\, but kept\r\n"),
                 exported.rawOut.constData());
        // The address book the import did not name stays empty.
        QCOMPARE(ctl({u"export"_s, u"--collection"_s, u"1"_s}).out, QString());
    }

    void corpus_data()
    {
        // The paths are relative to the vcf folder of the corpora. The number is how many cards
        // the file must yield, both when read here and when imported.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("cards");
        QTest::newRow("3.0 notes in many encodings") << u"jeroendesloovere-vcard/encoding.vcf"_s << 8;
        QTest::newRow("2.1 nested cards") << u"android-vcard/v21_nest.vcf"_s << 3;
        QTest::newRow("2.1 several entries") << u"android-vcard/v21_multiple_entry.vcf"_s << 3;
        QTest::newRow("2.1 quoted-printable Shift_JIS") << u"android-vcard/v21_japanese_1.vcf"_s << 1;
        QTest::newRow("4.0 full") << u"vobject/vcard40_full.vcf"_s << 1;
        QTest::newRow("two cards") << u"libical/test.vcf"_s << 2;
    }

    // Chosen corpus files go in without a lost card, and what comes out reads as the same
    // contacts by name.
    void corpus()
    {
        QFETCH(QString, file);
        QFETCH(int, cards);
        const QString path = QDir(corpusDir(u"vcf"_s)).filePath(file);
        // The corpora lie outside the source tree and may be missing; the row is then skipped, not
        // failed.
        if (!QFileInfo::exists(path)) {
            QSKIP(qPrintable(u"the vCard corpus is not there (%1)"_s.arg(corpusDir(u"vcf"_s))));
        }
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The original and the export both go through names(), so a 2.1 card without FN compares
        // equal to its 3.0 copy from the store.
        const QStringList expected = names(original.readAll());
        // Checked before corvelctl runs: a failure here points to the corpus file or the parser,
        // not to the import.
        QCOMPARE(expected.size(), cards);

        const Run run = ctl({u"import"_s, u"--collection"_s, u"1"_s, path});
        QCOMPARE(run.status, 0);
        // The exact text also rules out failed cards, so none was dropped and counted.
        QCOMPARE(run.out, u"%1: %2 imported, 0 failed\n"_s.arg(path).arg(cards));
        const Run exported = ctl({u"export"_s, u"--collection"_s, u"1"_s});
        QCOMPARE(exported.status, 0);
        QCOMPARE(names(exported.rawOut), expected);
    }
};

// Without a GUI application object: the test starts processes and reads their output, so it needs
// no display.
QTEST_GUILESS_MAIN(CorvelCtlTest)
#include "tst_corvelctl.moc"
