// corvelctl exporting a mail folder, as mbox on standard output and as a Maildir, read back
// by Python's standard mailbox and email modules: other programs must see the stored bytes
// and the flags.

#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelstore.h>

#include "corvelctlstoretestutils.h"
#include "corvelctltestutils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace CtlTest;

namespace
{
// The default mail folder of a new store, and its address book.
const QString sInbox = u"4"_s;
const QString sAddressBook = u"1"_s;

struct Mail
{
    QString subject;
    QString fileName; // in the imported Maildir's cur/, flags in the name
    QByteArray raw;
    QString mboxFlags; // as Python reads Status and X-Status, letters sorted
    QByteArray mboxRaw; // what an mbox reader gets without our Status headers
    QString maildirFlags;
    QString mboxSender;
};

// Quoting, line ends, old status headers and separators, 8-bit bytes and every flag: what an
// export can get wrong.
const QList<Mail> &fixture()
{
    static const QList<Mail> mails{
        {u"seen"_s,
         u"1.host:2,S"_s,
         "From: Ann <ann@example.org>\nSubject: seen\nDate: Mon, 3 Mar 2025 10:00:00 +0100\n\nplain body\n",
         u"OR"_s,
         {},
         u"S"_s,
         u"ann@example.org Mon Mar  3 09:00:00 2025"_s},
        {u"from lines"_s,
         u"2.host:2,FPR"_s,
         "From: bob@example.org\nSubject: from lines\n\nFrom the start\n>From quoted once\n>>From twice\n"
         "Fromage is no separator\n From indented\n",
         u"AFO"_s,
         {},
         u"FPR"_s,
         {}},
        {u"crlf"_s,
         u"3.host:2,"_s,
         "Subject: crlf\r\nStatus: RO\r\nX-Status: F\r\n\r\nbody\r\nFrom here\r\n",
         u"O"_s,
         "Subject: crlf\r\n\r\nbody\r\nFrom here\r\n",
         {},
         u"MAILER-DAEMON"_s},
        {u"draft"_s,
         u"4.host:2,DT"_s,
         "From: c@example.org\nSubject: draft\n\ncaf\xe9 in Latin-1, no line end",
         u"DOT"_s,
         // The one line end that the format needs before the next "From " line.
         "From: c@example.org\nSubject: draft\n\ncaf\xe9 in Latin-1, no line end\n",
         u"DT"_s,
         {}},
        {u"old separator"_s,
         u"5.host:2,"_s,
         "From old@example.org Sat Jan  1 00:00:00 2000\nFrom: old@example.org\nSubject: old separator\n\nbody\n",
         u"O"_s,
         "From: old@example.org\nSubject: old separator\n\nbody\n",
         {},
         u"old@example.org"_s},
    };
    return mails;
}
} // namespace

class CorvelCtlMailExportTest : public QObject, private CtlFolder
{
    Q_OBJECT
private:
    // The JSON that readmailbox.py prints for the mbox file or Maildir.
    QJsonArray readWithPython(const QString &kind, const QString &path)
    {
        QProcess python;
        python.start(
            mPython,
            {QDir(qEnvironmentVariable("CORVEL_SOURCE_DIR")).filePath(u"tests/apps/corvelctl/readmailbox.py"_s), kind,
             path});
        if (python.state() != QProcess::NotRunning) {
            python.waitForFinished(60000);
        }
        if (python.state() != QProcess::NotRunning || python.exitStatus() != QProcess::NormalExit ||
            python.exitCode() != 0) {
            qWarning() << "python failed:" << python.readAllStandardError();
            return {};
        }
        return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    }

    static QByteArray rawOf(const QJsonObject &entry)
    {
        return QByteArray::fromBase64(entry.value(u"raw"_s).toString().toLatin1());
    }

    static const Mail *mailWithSubject(const QString &subject)
    {
        for (const Mail &mail : fixture()) {
            if (mail.subject == subject) {
                return &mail;
            }
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mPython = QStandardPaths::findExecutable(u"python3"_s);
        if (mPython.isEmpty()) {
            QSKIP("python3 is not installed");
        }
    }

    void init()
    {
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
        for (const Mail &mail : fixture()) {
            writeFile(u"in/cur/"_s + mail.fileName, mail.raw);
        }
        const Run run = ctl({u"import"_s, u"--collection"_s, sInbox, mDir->filePath(u"in"_s)});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        // The store as the exports read it: the import keeps the bytes and the flags.
        Corvel::Store::waitForIdle();
        Corvel::Store::setDatabasePath(storePath());
        Corvel::Item::List items;
        auto *job = new Corvel::ItemFetchJob(Corvel::Collection(sInbox.toLongLong()));
        job->fetchScope().fetchFullPayload();
        QVERIFY(runJob(job, [&](Corvel::ItemFetchJob *done) { items = done->items(); }));
        QCOMPARE(items.size(), fixture().size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            QCOMPARE(items.at(i).payloadData(), fixture().at(i).raw);
        }
        Corvel::Store::waitForIdle();
        Corvel::Store::setDatabasePath(QString());
    }

    void mbox()
    {
        const Run run = ctl({u"export"_s, u"--collection"_s, sInbox});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        const QString path = writeFile(u"out.mbox"_s, run.rawOut);
        const QJsonArray read = readWithPython(u"mbox"_s, path);
        QCOMPARE(read.size(), fixture().size());
        // In store order, each mail whole: no "From " line in a body split it.
        for (qsizetype i = 0; i < read.size(); ++i) {
            const QJsonObject entry = read.at(i).toObject();
            const Mail &mail = fixture().at(i);
            QCOMPARE(entry.value(u"subject"_s).toString(), mail.subject);
            QCOMPARE(rawOf(entry), mail.mboxRaw.isEmpty() ? mail.raw : mail.mboxRaw);
            QCOMPARE(entry.value(u"flags"_s).toString(), mail.mboxFlags);
            if (!mail.mboxSender.isEmpty()) {
                // Without a Date header the time is the store's, which the test does not know.
                const QString from = entry.value(u"from"_s).toString();
                QCOMPARE(mail.mboxSender.contains(u' ') ? from : from.section(u' ', 0, 0), mail.mboxSender);
            }
        }
        // Quoting adds exactly one '>' to every line that starts with "From " after any '>'.
        QVERIFY2(run.rawOut.contains("\n>From the start\n>>From quoted once\n>>>From twice\nFromage is no separator\n"
                                     " From indented\n"),
                 run.rawOut.constData());
    }

    void maildir()
    {
        const QString target = mDir->filePath(u"out"_s);
        const Run run = ctl({u"export"_s, u"--collection"_s, sInbox, u"--maildir"_s, target});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, u"%1: %2 exported\n"_s.arg(target).arg(fixture().size()));
        const QJsonArray read = readWithPython(u"maildir"_s, target);
        QCOMPARE(read.size(), fixture().size() + 1);
        QSet<QString> seen;
        for (qsizetype i = 0; i < fixture().size(); ++i) {
            const QJsonObject entry = read.at(i).toObject();
            const Mail *mail = mailWithSubject(entry.value(u"subject"_s).toString());
            QVERIFY2(mail, qPrintable(entry.value(u"subject"_s).toString()));
            QCOMPARE(rawOf(entry), mail->raw);
            QCOMPARE(entry.value(u"flags"_s).toString(), mail->maildirFlags);
            QCOMPARE(entry.value(u"subdir"_s).toString(), u"cur"_s);
            seen.insert(mail->fileName);
        }
        QCOMPARE(seen.size(), fixture().size());
        QCOMPARE(read.last().toObject().value(u"tmp"_s).toArray(), QJsonArray());

        // A second export goes beside the first: nothing is overwritten.
        const Run again = ctl({u"export"_s, u"--collection"_s, sInbox, u"--maildir"_s, target});
        QCOMPARE(again.status, 0);
        QCOMPARE(readWithPython(u"maildir"_s, target).size(), 2 * fixture().size() + 1);
    }

    void errors()
    {
        const Run notMail =
            ctl({u"export"_s, u"--collection"_s, sAddressBook, u"--maildir"_s, mDir->filePath(u"cards"_s)});
        QCOMPARE(notMail.status, 1);
        QVERIFY2(notMail.err.contains(u"no mail folder"_s), qPrintable(notMail.err));
        QVERIFY(!QFileInfo::exists(mDir->filePath(u"cards"_s)));

        // A Maildir that cannot be made (a file is in the way) is named.
        const QString blocked = writeFile(u"blocked"_s, "a file");
        const Run cannot = ctl({u"export"_s, u"--collection"_s, sInbox, u"--maildir"_s, blocked});
        QCOMPARE(cannot.status, 1);
        QVERIFY2(cannot.err.contains(blocked), qPrintable(cannot.err));
    }

private:
    QString mPython;
};

QTEST_GUILESS_MAIN(CorvelCtlMailExportTest)
#include "tst_corvelctlmailexport.moc"
