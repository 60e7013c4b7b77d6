// corvelctl importing mail, run as a separate process on a store of its own: single
// messages of every kind of brokenness, mbox files (From lines in bodies, cut-off files),
// Maildir trees with flags and sub-folders, and the shared mail corpus. What was stored is
// then read back from the same store through the client library.

#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelstore.h>

#include <mime/mimemessage.h>

#include "corvelctlstoretestutils.h"
#include "corvelctltestutils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace CtlTest;

namespace
{
// The default mail folder of a new store.
const QString sInbox = u"4"_s;

QByteArray mboxMessage(const QByteArray &sender, const QByteArray &subject, const QByteArray &body)
{
    return "From " + sender + " Mon Mar  3 10:00:00 2025\nFrom: " + sender + "\nSubject: " + subject + "\n\n" + body +
        "\n\n";
}
} // namespace

class CorvelCtlMailTest : public QObject, private CtlFolder
{
    Q_OBJECT
private:
    Run import(const QString &path, const QString &collection = sInbox)
    {
        return ctl({u"import"_s, u"--collection"_s, collection, path});
    }

    // The mails of a collection as stored (full payload, flags), by id.
    Corvel::Item::List mails(Corvel::Collection::Id collection)
    {
        Corvel::Item::List items;
        auto *job = new Corvel::ItemFetchJob(Corvel::Collection(collection));
        job->fetchScope().fetchFullPayload();
        if (!runJob(job, [&](Corvel::ItemFetchJob *done) { items = done->items(); })) {
            qWarning() << "cannot read the mails of collection" << collection;
        }
        return items;
    }

    // Every mail folder from the top one down as "path: subject [flags], ..." lines, sorted,
    // for comparing whole trees.
    QStringList folderTree(Corvel::Collection::Id top = sInbox.toLongLong())
    {
        Corvel::Collection::List collections;
        auto *job = new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive);
        if (!runJob(job, [&](Corvel::CollectionFetchJob *done) { collections = done->collections(); })) {
            return {};
        }
        QHash<Corvel::Collection::Id, Corvel::Collection> byId;
        for (const Corvel::Collection &collection : std::as_const(collections)) {
            byId.insert(collection.id(), collection);
        }
        QStringList lines;
        for (const Corvel::Collection &collection : std::as_const(collections)) {
            QStringList path;
            Corvel::Collection::Id id = collection.id();
            while (id > 0 && byId.contains(id) && id != top) {
                path.prepend(byId[id].name());
                id = byId[id].parentCollection().id();
            }
            if (id != top) {
                continue;
            }
            QStringList entries;
            for (const Corvel::Item &item : mails(collection.id())) {
                QStringList flags;
                for (const Corvel::Item::Flag &flag : item.flags()) {
                    flags.append(QString::fromLatin1(flag));
                }
                flags.sort();
                entries.append(item.payload<Mime::Message>().subject() + u" ["_s + flags.join(u' ') + u']');
            }
            entries.sort();
            lines.append(u"/"_s + path.join(u'/') + u": "_s + entries.join(u", "_s));
        }
        lines.sort();
        return lines;
    }

private Q_SLOTS:
    void init()
    {
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
        // This process reads the store that the corvelctl runs of this test write.
        Corvel::Store::waitForIdle();
        Corvel::Store::setDatabasePath(storePath());
    }

    void cleanup()
    {
        Corvel::Store::waitForIdle();
        Corvel::Store::setDatabasePath(QString());
    }

    // Whatever a single message looks like, it is stored byte for byte; only a file without
    // any bytes but blanks, and one that stops inside the message's header block or multipart
    // body, have no message to store. A message that ends without a line end is stored with
    // the warning the last message of an mbox file gets.
    void singleMessages_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("err"); // "%1" is the file's path

        const QString lastLine = u"corvelctl: %1:1: warning: the file ends in the middle of this message's last "
                                 "line (cut off?); the message was imported as it is\n"_s;
        const QString empty = u"corvelctl: %1: the file is empty: no message to import\n"_s;
        const QString header =
            u"corvelctl: %1:1: the file ends inside this message's header block (cut off?); the message was left out\n"_s;
        const QString multipart = u"corvelctl: %1:1: the file ends inside this message's multipart body, before its "
                                  "closing boundary (cut off?); the message was left out\n"_s;
        const QByteArray mixed = "Subject: parts\nContent-Type: multipart/mixed; boundary=\"b\"\n\n--b\n"
                                 "Content-Type: text/plain\n\nfirst part\n";

        QTest::newRow("neither Date nor Subject")
            << QByteArray("From: a@example.org\r\n\r\nhello\r\n") << true << QString();
        QTest::newRow("broken headers")
            << QByteArray(
                   "Subject: x\r\nthis line is no header\r\nFrom: <<<@>>>\r\nDate: yesterday-ish\r\n\r\nbody\r\n")
            << true << QString();
        QTest::newRow("unknown charsets")
            << QByteArray("Subject: =?x-no-such-charset?Q?abc?=\r\nContent-Type: text/plain; charset=x-klingon\r\n"
                          "\r\n\xE2\x82\xAC body\r\n")
            << true << QString();
        QTest::newRow("raw 8-bit headers")
            << QByteArray("Subject: Caf\xE9 \xC3\xA9t\xC3\xA9\r\nFrom: J\xFCrgen <j@example.de>\r\n\r\nx\r\n") << true
            << QString();
        QTest::newRow("no headers at all") << QByteArray("just a line of text\nand another\n") << true << QString();
        QTest::newRow("binary junk") << QByteArray("\x00\x01\x02\xFF\xFE\n\x00", 7) << true << lastLine;
        QTest::newRow("a leading mbox From line")
            << QByteArray("From someone Mon Mar  3 10:00:00 2025\nSubject: one\n\nFrom me, with love\n") << true
            << QString();
        QTest::newRow("complete multipart") << (mixed + "--b--\n") << true << QString();
        QTest::newRow("closing boundary without a line end") << (mixed + "--b--") << true << lastLine;
        QTest::newRow("empty file") << QByteArray() << false << empty;
        QTest::newRow("only blank lines") << QByteArray("\r\n\n \t\n") << false << empty;
        QTest::newRow("cut in the header block") << QByteArray("Subject: half\nFrom: a@exam") << false << header;
        QTest::newRow("cut after a header line")
            << QByteArray("Subject: half\r\nFrom: a@example.org\r\n") << false << header;
        QTest::newRow("cut in a multipart body") << mixed << false << multipart;
        QTest::newRow("cut in a nested part's header")
            << (mixed + "--b\nContent-Type: multipart/alternative; boundary=c\n\n--c\nContent-Ty") << false
            << multipart;
    }

    void singleMessages()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, stored);
        QFETCH(QString, err);
        const QString path = writeFile(u"message.eml"_s, raw);
        const Run run = import(path);
        QCOMPARE(run.err, err.isEmpty() ? QString() : err.arg(path));
        QCOMPARE(run.status, err.isEmpty() ? 0 : 1);
        const Corvel::Item::List items = mails(sInbox.toLongLong());
        if (stored) {
            QCOMPARE(run.out, u"%1: 1 imported, 0 failed\n"_s.arg(path));
            QCOMPARE(items.size(), 1);
            QCOMPARE(items.first().payloadData(), raw);
            QCOMPARE(items.first().mimeType(), u"message/rfc822"_s);
        } else {
            QCOMPARE(run.out, u"%1: 0 imported, 1 failed\n"_s.arg(path));
            QVERIFY(items.isEmpty());
        }
    }

    void mbox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QStringList>("subjects"); // of the stored messages, in file order
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err"); // "%1" is the file's path
        QTest::addColumn<int>("status");

        const QByteArray one = mboxMessage("ann@example.org", "one", "first body");
        // Three kinds of "From " line in a body that are no separators: prose after an empty
        // line, one without an empty line before it, and an escaped one.
        const QByteArray two = mboxMessage("bob@example.org", "two",
                                           "hello\n\nFrom time to time we meet.\nFrom me to you\n>From Mon Jan 1 2024");
        const QByteArray three = mboxMessage("cem@example.org", "three", "last");
        QTest::newRow("From lines in a body")
            << u"box.mbox"_s << (one + two + three) << QStringList{u"one"_s, u"two"_s, u"three"_s}
            << u"3 imported, 0 failed"_s << QString() << 0;
        QTest::newRow("recognised by its first line") << u"Sent"_s << (one + three) << QStringList{u"one"_s, u"three"_s}
                                                      << u"2 imported, 0 failed"_s << QString() << 0;
        // one is 6 lines long, two 10: the third message starts on line 17.
        QTest::newRow("cut off in the header block")
            << u"box.mbox"_s << (one + two + "From cem@example.org Mon Mar  3 10:00:00 2025\nFrom: cem@exa")
            << QStringList{u"one"_s, u"two"_s} << u"2 imported, 1 failed"_s
            << u"corvelctl: %1:17: the file ends inside this message's header block (cut off?); the message was left "
               "out\n"_s
            << 1;
        // The same rule as for a message file of its own.
        QTest::newRow("cut off in a multipart body")
            << u"box.mbox"_s
            << (one +
                "From bob@example.org Mon Mar  3 10:00:00 2025\nSubject: parts\n"
                "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\n\nfirst part\n")
            << QStringList{u"one"_s} << u"1 imported, 1 failed"_s
            << u"corvelctl: %1:7: the file ends inside this message's multipart body, before its closing boundary "
               "(cut off?); the message was left out\n"_s
            << 1;
        // Stored as it is (see mbox()), but the user may want to look at it.
        QTest::newRow("cut off in the middle of a line")
            << u"box.mbox"_s << (one + "From bob@example.org Mon Mar  3 10:00:00 2025\nSubject: half\n\nhalf a li")
            << QStringList{u"one"_s, u"half"_s} << u"2 imported, 0 failed"_s
            << u"corvelctl: %1:7: warning: the file ends in the middle of this message's last line (cut off?); "
               "the message was imported as it is\n"_s
            << 1;
        QTest::newRow("named mbox, but no mbox")
            << u"box.mbox"_s << QByteArray("Subject: plain\n\nbody\n") << QStringList() << u"0 imported, 0 failed"_s
            << u"corvelctl: %1:1: not an mbox file: it does not start with a \"From \" line\n"_s << 1;
        QTest::newRow("empty") << u"box.mbox"_s << QByteArray() << QStringList() << u"0 imported, 0 failed"_s
                               << u"corvelctl: %1: no message in the file\n"_s << 1;
    }

    void mbox()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(QStringList, subjects);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(int, status);
        const QString path = writeFile(name, contents);
        const Run run = import(path);
        QCOMPARE(run.out, u"%1: %2\n"_s.arg(path, out));
        QCOMPARE(run.err, err.isEmpty() ? QString() : err.arg(path));
        QCOMPARE(run.status, status);
        QStringList stored;
        for (const Corvel::Item &item : mails(sInbox.toLongLong())) {
            const Mime::Message message = item.payload<Mime::Message>();
            stored.append(message.subject());
            if (message.subject() == u"two") {
                QCOMPARE(message.bodyText(),
                         u"hello\n\nFrom time to time we meet.\nFrom me to you\n>From Mon Jan 1 2024\n"_s);
            } else if (message.subject() == u"half") {
                QCOMPARE(item.payloadData(), QByteArray("Subject: half\n\nhalf a li"));
            }
        }
        QCOMPARE(stored, subjects);
    }

    // A Maildir with Maildir++ folders and a nested Maildir: cur/ and new/ with their flags,
    // tmp/ and hidden files left alone, folders as child collections.
    void maildirTree()
    {
        const auto message = [](const QByteArray &subject) -> QByteArray {
            return "From: a@example.org\nSubject: " + subject + "\n\nbody of " + subject + "\n";
        };
        writeFile(u"md/cur/1.host:2,S"_s, message("seen"));
        writeFile(u"md/cur/2.host:2,FS"_s, message("flagged and seen"));
        writeFile(u"md/cur/3.host:2,DPRT"_s, message("the other four"));
        writeFile(u"md/cur/4.host:2,"_s, message("no flags"));
        writeFile(u"md/cur/.hidden"_s, message("hidden"));
        writeFile(u"md/new/5.host"_s, message("new"));
        writeFile(u"md/tmp/6.host"_s, message("being delivered"));
        writeFile(u"md/.Work/cur/7.host:2,S"_s, message("work"));
        writeFile(u"md/.Work.Projects/new/8.host"_s, message("project"));
        // A Maildir++ child whose parent has no folder of its own.
        writeFile(u"md/.Lists.Qt/cur/9.host:2,F"_s, message("list"));
        writeFile(u"md/nested/cur/10.host:2,S"_s, message("nested"));
        writeFile(u"md/nested/inner/new/11.host"_s, message("inner"));
        // Neither Maildirs nor messages.
        writeFile(u"md/.index/data"_s, "not mail");
        writeFile(u"md/attic/readme"_s, "not mail");

        const QString root = mDir->filePath(u"md"_s);
        const Run run = import(root);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, u"%1: 10 imported, 0 failed\n"_s.arg(root));
        QCOMPARE(run.status, 0);
        QStringList expected{
            u"/: flagged and seen [\\Flagged \\Seen], new [], no flags [], seen [\\Seen], "
            "the other four [$Forwarded \\Answered \\Deleted \\Draft]"_s,
            u"/Lists: "_s,
            u"/Lists/Qt: list [\\Flagged]"_s,
            u"/Work: work [\\Seen]"_s,
            u"/Work/Projects: project []"_s,
            u"/nested: nested [\\Seen]"_s,
            u"/nested/inner: inner []"_s,
        };
        expected.sort();
        QCOMPARE(folderTree(), expected);

        // Again: the folders are found, not created twice, and take the messages again.
        const Run again = import(root);
        QCOMPARE(again.err, QString());
        QCOMPARE(again.status, 0);
        QStringList twice = folderTree();
        QCOMPARE(twice.size(), expected.size());
        QVERIFY2(twice.contains(u"/Work: work [\\Seen], work [\\Seen]"_s), qPrintable(twice.join(u'\n')));
    }

    // Problems name the file; the good messages of the folder are stored all the same.
    void maildirProblems()
    {
        writeFile(u"md/cur/1.host:2,S"_s, "Subject: good\n\nbody\n");
        writeFile(u"md/cur/2.host:2,S"_s, "");
        writeFile(u"md/new/3.host"_s, "Subject: also good\n\nbody\n");
        writeFile(u"md/.A..B/cur/4.host"_s, "Subject: badly named\n\nbody\n");
        const QString root = mDir->filePath(u"md"_s);
        const Run run = import(root);
        QCOMPARE(run.out, u"%1: 2 imported, 2 failed\n"_s.arg(root));
        QCOMPARE(run.err,
                 u"corvelctl: %1/cur/2.host:2,S: the file is empty: no message to import\n"
                 "corvelctl: %1/.A..B: not a Maildir++ folder name; the folder was left out\n"_s.arg(root));
        QCOMPARE(run.status, 1);
        QCOMPARE(folderTree(), QStringList{u"/: also good [], good [\\Seen]"_s});
    }

    // Every message file of the corpus, in the cur/ folder of a Maildir made for the test,
    // is stored whole; and the corpus' own Maildir and mbox files read as they should.
    void corpus()
    {
        const QDir corpus(corpusDir(u"mail"_s));
        if (!corpus.exists()) {
            QSKIP(qPrintable(u"the mail corpus is not there (%1)"_s.arg(corpusDir(u"mail"_s))));
        }
        QHash<QString, QByteArray> originals;
        QDirIterator it(corpus.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(u".mbox"_s) || path.contains(u"/notmuch/default/"_s)) {
                continue;
            }
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString name = u"%1.corpus:2,S"_s.arg(originals.size());
            originals.insert(name, file.readAll());
            writeFile(u"md/cur/"_s + name, originals.value(name));
        }
        QVERIFY(originals.size() > 40);
        const QString root = mDir->filePath(u"md"_s);
        Run run = import(root);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, u"%1: %2 imported, 0 failed\n"_s.arg(root).arg(originals.size()));
        QHash<QByteArray, int> stored;
        for (const Corvel::Item &item : mails(sInbox.toLongLong())) {
            ++stored[item.payloadData()];
            QVERIFY(item.hasFlag("\\Seen"));
        }
        for (auto original = originals.cbegin(); original != originals.cend(); ++original) {
            QVERIFY2(stored.value(original.value()) > 0, qPrintable(original.key()));
        }

        // The corpus' Maildir: a message in cur/ and one in the new/ of a nested folder.
        const Run created = ctl(
            {u"collection"_s, u"create"_s, u"--parent"_s, u"3"_s, u"--name"_s, u"Corpus"_s, u"--type"_s, u"mail"_s});
        QCOMPARE(created.status, 0);
        const QString maildir = corpus.filePath(u"notmuch/default"_s);
        run = import(maildir, created.out.trimmed());
        QCOMPARE(run.out, u"%1: 2 imported, 0 failed\n"_s.arg(maildir));
        QCOMPARE(folderTree(created.out.trimmed().toLongLong()),
                 (QStringList{u"/: [notmuch] archive []"_s, u"/foo: [notmuch] Working with Maildir storage? []"_s}));

        // Two tiny mbox files whose bodies hold "From time to time", and whose second file's
        // separator has a five-digit year.
        for (const QString &name : {u"cpython-email/mailbox_01.mbox"_s, u"cpython-email/mailbox_02.mbox"_s}) {
            const QString path = corpus.filePath(name);
            run = import(path, created.out.trimmed());
            QCOMPARE(run.out, u"%1: 1 imported, 0 failed\n"_s.arg(path));
            QCOMPARE(run.status, 0);
        }
        int unsplit = 0;
        for (const Corvel::Item &item : mails(created.out.trimmed().toLongLong())) {
            const Mime::Message message = item.payload<Mime::Message>();
            if (message.subject().startsWith(u"unquoted From in body"_s)) {
                QCOMPARE(message.bodyText().trimmed(), u"Hello\n\nFrom time to time"_s);
                ++unsplit;
            }
        }
        QCOMPARE(unsplit, 2);
    }
};

QTEST_GUILESS_MAIN(CorvelCtlMailTest)
#include "tst_corvelctlmail.moc"
