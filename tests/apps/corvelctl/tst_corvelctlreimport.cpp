// corvelctl importing what the store may hold already, and into a store that refuses to
// write, run as a separate process on a store of its own, for every format: a second import
// with each --duplicates policy, an import killed half-way and run again, a store of the
// layout before record identifiers were kept, and the counts when nothing can be stored.

#include <corvel/private/corvelsqlitesearch_p.h>

#include "corvelctltestutils.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace CtlTest;

namespace
{
// The default address book, calendar and Inbox of a new store.
const QString sContacts = u"1"_s;
const QString sCalendar = u"2"_s;
const QString sInbox = u"4"_s;

QByteArray mail(const QByteArray &id, const QByteArray &subject)
{
    return "Message-ID: <" + id + "@example.org>\nFrom: a@example.org\nSubject: " + subject + "\n\nbody of " + subject +
        "\n";
}

QByteArray card(const QByteArray &uid, const QByteArray &name)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nN:" + name + ";;;;\r\nEND:VCARD\r\n";
}

QByteArray vevent(const QByteArray &uid, const QByteArray &summary)
{
    return "BEGIN:VEVENT\r\nUID:" + uid +
        "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260301T090000Z\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\n";
}

// A record: its identifier and the name it shows (Subject, FN, SUMMARY).
struct Record
{
    QByteArray uid;
    QByteArray name;
};

// A connection of the test's own to the store file, with the store's text index extensions,
// for what the client library does not offer: reading rows as they are, holding the write
// lock, changing the layout.
class RawStore
{
public:
    explicit RawStore(const QString &path)
        : mName(u"raw-%1"_s.arg(++sConnections))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, mName);
        db.setDatabaseName(path);
        QString error;
        if (!db.open() || !Corvel::installSearchExtensions(db, error)) {
            qWarning() << "cannot open" << path << db.lastError().text() << error;
        }
    }

    ~RawStore()
    {
        QSqlDatabase::database(mName).close();
        QSqlDatabase::removeDatabase(mName);
    }

    // Runs statements in order; the first error's text, or an empty string.
    QString run(const QStringList &statements)
    {
        QSqlQuery query(QSqlDatabase::database(mName));
        for (const QString &statement : statements) {
            if (!query.exec(statement)) {
                return statement + u": "_s + query.lastError().text();
            }
        }
        return {};
    }

    QVariant value(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(mName));
        if (!query.exec(sql) || !query.next()) {
            qWarning() << sql << query.lastError().text();
            return {};
        }
        return query.value(0);
    }

    // The names the records of a collection show, sorted.
    QStringList names(const QString &collection)
    {
        QSqlQuery query(QSqlDatabase::database(mName));
        QStringList names;
        if (!query.exec(u"SELECT payload FROM items WHERE collection_id = "_s + collection)) {
            qWarning() << query.lastError().text();
            return names;
        }
        static const QRegularExpression name(u"^(?:Subject|FN|SUMMARY):(.*?)\\r?$"_s,
                                             QRegularExpression::MultilineOption);
        while (query.next()) {
            names.append(name.match(QString::fromUtf8(query.value(0).toByteArray())).captured(1).trimmed());
        }
        names.sort();
        return names;
    }

private:
    static inline int sConnections = 0;
    QString mName;
};

// The counts of a run's last summary line (the total of several files, or that of the one).
QString counts(const Run &run)
{
    const QString last = run.out.trimmed().section(u'\n', -1);
    return last.mid(last.indexOf(u": "_s) + 2);
}
} // namespace

class CorvelCtlReimportTest : public QObject, private CtlFolder
{
    Q_OBJECT
private:
    // Writes the records in the format below `folder` and returns the paths to import and
    // the collection they go to. Every format holds several records, except .eml: one file
    // each.
    QStringList writeRecords(const QString &format, const QString &folder, const QList<Record> &records)
    {
        QByteArray contents;
        if (format == u"mbox") {
            for (const Record &record : records) {
                contents += "From a@example.org Mon Mar  3 10:00:00 2025\n" + mail(record.uid, record.name) + "\n";
            }
            return {writeFile(folder + u"/box.mbox"_s, contents)};
        }
        if (format == u"vcf") {
            for (const Record &record : records) {
                contents += card(record.uid, record.name);
            }
            return {writeFile(folder + u"/cards.vcf"_s, contents)};
        }
        if (format == u"ics") {
            contents = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n";
            for (const Record &record : records) {
                contents += vevent(record.uid, record.name);
            }
            return {writeFile(folder + u"/events.ics"_s, contents + "END:VCALENDAR\r\n")};
        }
        if (format == u"maildir") {
            for (const Record &record : records) {
                writeFile(folder + u"/md/cur/"_s + QString::fromLatin1(record.uid) + u".host:2,S"_s,
                          mail(record.uid, record.name));
            }
            return {mDir->filePath(folder + u"/md"_s)};
        }
        QStringList paths;
        for (const Record &record : records) {
            paths.append(
                writeFile(folder + u'/' + QString::fromLatin1(record.uid) + u".eml"_s, mail(record.uid, record.name)));
        }
        return paths;
    }

    static QString collectionOf(const QString &format)
    {
        return format == u"vcf" ? sContacts : format == u"ics" ? sCalendar : sInbox;
    }

    Run import(const QString &format, const QStringList &paths, const QStringList &options = {})
    {
        return ctl(QStringList{u"import"_s, u"--collection"_s, collectionOf(format)} + options + paths);
    }

    static QStringList formats() { return {u"mbox"_s, u"eml"_s, u"maildir"_s, u"vcf"_s, u"ics"_s}; }

private Q_SLOTS:
    void init()
    {
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
    }

    // The same records imported again: one the same, one changed, one new. Only a copy with
    // the same bytes is a duplicate; a changed one is stored beside it unless asked to update.
    void secondImport_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QStringList>("names");
        for (const QString &format : formats()) {
            const QByteArray f = format.toLatin1();
            QTest::addRow("%s, default (skip)", f.constData())
                << format << QStringList() << u"2 imported, 1 skipped (already stored), 0 failed"_s
                << QStringList{u"same"_s, u"changed"_s, u"new"_s, u"old"_s};
            QTest::addRow("%s, skip", f.constData()) << format << QStringList{u"--duplicates"_s, u"skip"_s}
                                                     << u"2 imported, 1 skipped (already stored), 0 failed"_s
                                                     << QStringList{u"same"_s, u"changed"_s, u"new"_s, u"old"_s};
            QTest::addRow("%s, keep", f.constData())
                << format << QStringList{u"--duplicates"_s, u"keep"_s} << u"3 imported, 0 failed"_s
                << QStringList{u"same"_s, u"same"_s, u"changed"_s, u"new"_s, u"old"_s};
            QTest::addRow("%s, update", f.constData())
                << format << QStringList{u"--duplicates"_s, u"update"_s}
                << u"1 imported, 1 updated, 1 skipped (already stored), 0 failed"_s
                << QStringList{u"same"_s, u"changed"_s, u"new"_s};
        }
    }

    void secondImport()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, options);
        QFETCH(QString, counts);
        QFETCH(QStringList, names);

        const Run first = import(format, writeRecords(format, u"first"_s, {{"a", "same"}, {"b", "old"}}));
        QCOMPARE(first.err, QString());
        QCOMPARE(::counts(first), u"2 imported, 0 failed"_s);

        const Run second =
            import(format, writeRecords(format, u"second"_s, {{"a", "same"}, {"b", "changed"}, {"c", "new"}}), options);
        QCOMPARE(second.err, QString());
        QCOMPARE(second.status, 0);
        QCOMPARE(::counts(second), counts);
        names.sort();
        QCOMPARE(RawStore(storePath()).names(collectionOf(format)), names);
    }

    void unknownPolicy()
    {
        const Run run = import(u"vcf"_s, writeRecords(u"vcf"_s, u"x"_s, {{"a", "A"}}), {u"--duplicates"_s, u"merge"_s});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(u"--duplicates must be skip, keep or update, not \"merge\""_s), qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }

    // An import killed while it stores a large mbox file leaves what it committed; the same
    // import run again stores the rest, and every mail is there exactly once.
    void killedImportRunAgain()
    {
        constexpr int Mails = 20000;
        QByteArray contents;
        contents.reserve(Mails * 150);
        for (int i = 0; i < Mails; ++i) {
            const QByteArray n = QByteArray::number(i);
            contents += "From a@example.org Mon Mar  3 10:00:00 2025\n" + mail("m" + n, "mail " + n) + "\n";
        }
        const QString path = writeFile(u"big.mbox"_s, contents);
        QCOMPARE(ctl({u"collections"_s}).status, 0);

        RawStore store(storePath());
        const auto stored = [&] {
            return store.value(u"SELECT count(*) FROM items WHERE collection_id = 4"_s).toInt();
        };
        QProcess process;
        startCtl(process, {u"import"_s, u"--collection"_s, sInbox, path}, ctlEnvironment());
        // It may have run through already by the time this looks.
        QVERIFY2(process.waitForStarted(TestProcess::TimeoutMs) || process.error() != QProcess::FailedToStart,
                 qPrintable(process.errorString()));
        // Killed as soon as a first batch is in; a machine fast enough to finish first only
        // makes the second run skip everything.
        QTRY_VERIFY_WITH_TIMEOUT(stored() > 0 || process.state() == QProcess::NotRunning, 240000);
        process.kill();
        QVERIFY(TestProcess::finish(process));
        const int before = stored();
        if (before == Mails) {
            qInfo("the import ended before it could be killed");
        } else {
            qInfo("killed after %d of %d mails", before, Mails);
        }

        const Run again = ctl({u"import"_s, u"--collection"_s, sInbox, path});
        QCOMPARE(again.err, QString());
        QCOMPARE(again.status, 0);
        const QString skipped = before > 0 ? u", %1 skipped (already stored)"_s.arg(before) : QString();
        QCOMPARE(again.out, u"%1: %2 imported%3, 0 failed\n"_s.arg(path).arg(Mails - before).arg(skipped));
        QCOMPARE(stored(), Mails);
        QCOMPARE(store.value(u"SELECT count(DISTINCT uid) FROM items WHERE collection_id = 4"_s).toInt(), Mails);
    }

    // A store written before the layout kept record identifiers learns them in its upgrade:
    // what it holds is found again.
    void storeOfTheEarlierLayout()
    {
        QMap<QString, QStringList> paths;
        for (const QString &format : formats()) {
            // The mail formats share the Inbox: their records need identifiers of their own.
            const QByteArray f = format.toLatin1();
            paths[format] = writeRecords(format, format, {{f + "-a", "one"}, {f + "-b", "two"}});
            QCOMPARE(counts(import(format, paths[format])), u"2 imported, 0 failed"_s);
        }
        {
            RawStore store(storePath());
            QCOMPARE(store.run({u"DROP TRIGGER items_drop_file"_s, u"DROP TABLE item_files"_s,
                                u"DROP TABLE resource_folders"_s, u"DROP TRIGGER items_drop_contact_summary"_s,
                                u"DROP TABLE contact_summaries"_s, u"DROP INDEX items_uid"_s,
                                u"ALTER TABLE items DROP COLUMN uid"_s, u"PRAGMA user_version = 3"_s}),
                     QString());
        }
        for (const QString &format : formats()) {
            // The first run also logs the upgrade.
            const Run again = import(format, paths[format]);
            QCOMPARE(again.status, 0);
            QCOMPARE(counts(again), u"0 imported, 2 skipped (already stored), 0 failed"_s);
        }
        RawStore store(storePath());
        QCOMPARE(store.value(u"SELECT count(*) FROM items WHERE uid IS NULL"_s).toInt(), 0);
    }

    // A store that refuses to write (here: another program holds its write lock; a full disk
    // or a read-only file fail the same way) stores nothing, and everything counts as failed.
    void storeRefusesWrites_data()
    {
        QTest::addColumn<QString>("format");
        for (const QString &format : formats()) {
            QTest::newRow(format.toLatin1().constData()) << format;
        }
    }

    void storeRefusesWrites()
    {
        QFETCH(QString, format);
        const QStringList paths = writeRecords(format, u"x"_s, {{"a", "one"}, {"b", "two"}, {"c", "three"}});
        QCOMPARE(ctl({u"collections"_s}).status, 0);
        RawStore lock(storePath());
        QCOMPARE(lock.run({u"BEGIN IMMEDIATE"_s}), QString());

        const Run run = import(format, paths);
        QCOMPARE(lock.run({u"ROLLBACK"_s}), QString());
        QCOMPARE(run.status, 1);
        QCOMPARE(counts(run), u"0 imported, 3 failed"_s);
        QVERIFY2(run.err.contains(u"cannot store the"_s) && run.err.contains(u"locked"_s), qPrintable(run.err));
        QCOMPARE(RawStore(storePath()).names(collectionOf(format)), QStringList());
    }

    // The summary line is for people: it speaks their language.
    void summaryInGerman()
    {
        const QStringList paths = writeRecords(u"vcf"_s, u"x"_s, {{"a", "one"}, {"b", "two"}});
        QCOMPARE(import(u"vcf"_s, paths).status, 0);
        QProcessEnvironment env = ctlEnvironment();
        env.insert(u"LANG"_s, u"de_DE.UTF-8"_s);
        env.insert(u"LANGUAGE"_s, u"de"_s);
        const Run run = ctl(QStringList{u"import"_s, u"--collection"_s, sContacts} + paths + paths, env);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out,
                 u"%1: 0 importiert, 2 übersprungen (schon gespeichert), 0 fehlgeschlagen\n"
                 "%1: 0 importiert, 2 übersprungen (schon gespeichert), 0 fehlgeschlagen\n"
                 "gesamt: 0 importiert, 4 übersprungen (schon gespeichert), 0 fehlgeschlagen\n"_s.arg(paths[0]));
    }
};

QTEST_GUILESS_MAIN(CorvelCtlReimportTest)
#include "tst_corvelctlreimport.moc"
