// A damaged store through corvelctl: check finds the damage, imports are refused without a
// byte of the file changing, and recover makes a working store of what is readable while
// the damaged file is kept as it was.

#include "corvelctltestutils.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>

#include <memory>

using namespace Qt::StringLiterals;
using namespace CtlTest;

namespace
{
// The default mail folder of a new store.
const QString sInbox = u"4"_s;
constexpr int sMails = 150;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A connection of the test's own to the store file, without the store's extensions (the
// tables read here need none).
class RawStore
{
public:
    explicit RawStore(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, mName);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawStore()
    {
        QSqlDatabase::database(mName, false).close();
        QSqlDatabase::removeDatabase(mName);
    }
    Q_DISABLE_COPY_MOVE(RawStore)

    QList<qint64> column(const QString &sql) const
    {
        QSqlQuery query(QSqlDatabase::database(mName));
        QList<qint64> values;
        if (query.exec(sql)) {
            while (query.next()) {
                values << query.value(0).toLongLong();
            }
        }
        return values;
    }

private:
    const QString mName = u"raw-store"_s;
};
} // namespace

class CorvelCtlRecoveryTest : public QObject, private CtlFolder
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
    }

    void damagedStoreIsCheckedRefusedAndRecovered()
    {
        QByteArray box;
        for (int i = 0; i < sMails; ++i) {
            box += "From a@example.org Mon Mar  3 10:00:00 2025\nFrom: a@example.org\nSubject: note " +
                QByteArray::number(i) + "\n\n" + QByteArray(1500, char('a' + i % 26)) + "\n\n";
        }
        const Run imported = ctl({u"import"_s, u"--collection"_s, sInbox, writeFile(u"box.mbox"_s, box)});
        QCOMPARE(imported.status, 0);
        const Run sound = ctl({u"check"_s});
        QCOMPARE(sound.status, 0);
        QVERIFY2(sound.out.contains(u"is sound"_s), qPrintable(sound.out));

        // Page headers of the mail table overwritten.
        QList<qint64> pages;
        int pageSize = 0;
        {
            RawStore raw(storePath());
            QVERIFY(!raw.column(u"PRAGMA wal_checkpoint(TRUNCATE)"_s).isEmpty());
            pageSize = int(raw.column(u"PRAGMA page_size"_s).value(0));
            pages =
                raw.column(u"SELECT pageno FROM dbstat WHERE name = 'items' AND pagetype = 'leaf' ORDER BY pageno"_s);
        }
        QVERIFY2(pages.size() >= 20, qPrintable(QString::number(pages.size())));
        QByteArray damaged = fileBytes(storePath());
        for (const qint64 page : {pages.at(3), pages.at(9), pages.at(15)}) {
            damaged.replace((page - 1) * pageSize, 64, QByteArray(64, char(0xa5)));
        }
        writeFile(u"data/corvel/store.sqlite"_s, damaged);

        const Run check = ctl({u"check"_s});
        QCOMPARE(check.status, 1);
        QVERIFY(!check.out.trimmed().isEmpty());
        QVERIFY2(check.err.contains(u"is damaged"_s), qPrintable(check.err));

        const Run refused =
            ctl({u"import"_s, u"--collection"_s, sInbox, writeFile(u"one.mbox"_s, box.left(box.indexOf("\n\nFrom ")))});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(u"corvelctl recover"_s), qPrintable(refused.err));
        QCOMPARE(fileBytes(storePath()), damaged);

        const Run recovered = ctl({u"recover"_s});
        QCOMPARE(recovered.status, 0);
        QVERIFY2(recovered.out.startsWith(u"Recovered "_s), qPrintable(recovered.out + recovered.err));
        // The damaged file, and its write-ahead log beside it.
        QStringList kept = QDir(QFileInfo(storePath()).path()).entryList({u"store.sqlite.damaged-*"_s});
        kept.removeIf([](const QString &name) { return name.endsWith(u"-wal"_s); });
        QCOMPARE(kept.size(), 1);
        QCOMPARE(fileBytes(QFileInfo(storePath()).path() + u'/' + kept.first()), damaged);

        QCOMPARE(ctl({u"check"_s}).status, 0);
        qint64 mails = 0;
        {
            RawStore raw(storePath());
            mails = raw.column(u"SELECT count(*) FROM items WHERE mime_type = 'message/rfc822'"_s).value(0);
            // Every saved mail is in the search index again.
            QCOMPARE(raw.column(u"SELECT count(*) FROM mail_search_text"_s).value(0), mails);
            QCOMPARE(raw.column(u"SELECT count(*) FROM collections"_s).value(0) > 0, true);
        }
        // The readable pages are saved, the overwritten ones (a couple of mails each) lost.
        QVERIFY2(mails >= sMails - 12 && mails < sMails, qPrintable(QString::number(mails)));
        QVERIFY2(!recovered.out.contains(u"; 0 unreadable"_s), qPrintable(recovered.out));

        // The new store takes writes again.
        const Run again = ctl({u"import"_s, u"--collection"_s, sInbox,
                               writeFile(u"new.mbox"_s,
                                         "From b@example.org Mon Mar  3 10:00:00 2025\n"
                                         "From: b@example.org\nSubject: after\n\nafter\n")});
        QVERIFY2(again.status == 0, qPrintable(again.out + again.err));
    }
};

QTEST_GUILESS_MAIN(CorvelCtlRecoveryTest)
#include "tst_corvelctlrecovery.moc"
