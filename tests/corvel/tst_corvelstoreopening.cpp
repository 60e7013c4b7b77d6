// Opening the store file: the first open creates it with its default collections, a file
// that is no usable store stays untouched, a locked database fails in time (and not
// before), several processes share one store, and many connections and processes that open
// one new store at the same moment all find it made.

#include "storefirstcalls.h"
#include "storetestutils.h"
#include "testprocess.h"

#include <corvel/corvelagentmanager.h>
#include <corvel/corvelcollectioncreatejob.h>
#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelstore.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace StoreTest;
using Corvel::Collection;
using Corvel::Item;
using Corvel::Job;

class TestCorvelStoreOpening : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstOpenCreatesDefaults();
    void busyDatabaseFailsInTime();
    void unusableFileIsLeftAlone_data();
    void unusableFileIsLeftAlone();
    void twoProcessesWriteOneStore();
    void newStoreOpensUnderRace();
    void busyNewStoreWaitsBeforeItFails_data();
    void busyNewStoreWaitsBeforeItFails();
    void damagedStoreIsReadNotWritten();
    void errorTextNamesStoreInsideDataFolder();

private:
    FreshStore mStore;
    QString mPath;
    int mDefaultBusyTimeout = 0;
};

void TestCorvelStoreOpening::initTestCase()
{
    mDefaultBusyTimeout = Corvel::Store::busyTimeout();
    QVERIFY(mDefaultBusyTimeout > 0);
    // By default the store lives in the user's data directory.
    QVERIFY(Corvel::Store::databasePath().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/'));
}

void TestCorvelStoreOpening::init()
{
    // A fresh store per test function.
    QVERIFY(mStore.setUp());
    mPath = mStore.path();
}

void TestCorvelStoreOpening::cleanup()
{
    mStore.tearDown();
}

void TestCorvelStoreOpening::firstOpenCreatesDefaults()
{
    QString error;
    QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
    QVERIFY(QFile::exists(mPath));
    // Personal data: the file is the user's alone.
    QCOMPARE(QFile::permissions(mPath) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    const Collection::List all = fetchCollections(Collection::root(), Corvel::CollectionFetchJob::Recursive);
    QCOMPARE(namesOf(all),
             (QStringList{u"Personal Contacts"_s, u"Personal Calendar"_s, u"Local Folders"_s, u"Inbox"_s, u"Sent"_s,
                          u"Drafts"_s, u"Trash"_s}));
    const Collection contacts = all.at(0);
    QCOMPARE(contacts.parentCollection().id(), Collection::root().id());
    QVERIFY(contacts.contentMimeTypes().contains(ContactType));
    QVERIFY(contacts.rights().testFlag(Collection::Right::CanCreateItem));
    QVERIFY(!contacts.isVirtual());
    QCOMPARE(all.at(1).contentMimeTypes().size(), 3); // events, to-dos, journals
    const Collection top = all.at(2);
    QVERIFY(!top.contentMimeTypes().contains(MailType));
    for (int i = 3; i < all.size(); ++i) {
        QCOMPARE(all.at(i).parentCollection().id(), top.id());
        QCOMPARE(all.at(i).contentMimeTypes(), QStringList{MailType});
        QCOMPARE(all.at(i).resource(), top.resource());
    }

    RawConnection raw(mPath);
    QCOMPARE(raw.value(u"PRAGMA user_version"_s).toInt(), Corvel::Store::schemaVersion());
    QCOMPARE(raw.value(u"PRAGMA journal_mode"_s).toString(), u"wal"_s);

    // A second open finds the store made and adds nothing.
    Corvel::Store::waitForIdle();
    QCOMPARE(fetchCollections(Collection::root(), Corvel::CollectionFetchJob::Recursive).size(), all.size());
}

void TestCorvelStoreOpening::busyDatabaseFailsInTime()
{
    const Collection inbox = collectionNamed(u"Inbox"_s);
    const Item existing = createItems({mail("before")}, inbox).value(0);
    Corvel::Store::setBusyTimeout(200);
    RawConnection raw(mPath);
    QVERIFY(raw.exec(u"BEGIN EXCLUSIVE"_s));
    QVERIFY(raw.exec(u"INSERT INTO resources (identifier, name, type) VALUES ('lock', 'lock', 'lock')"_s));

    // A write gives up after the busy timeout with a clear error, not a hang.
    JobOutcome outcome;
    createItems({mail("during")}, inbox, &outcome);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.error, int(Job::StoreBusyError));
    QVERIFY2(outcome.errorText.contains(u"busy"_s) && outcome.errorText.contains(u"200 ms"_s),
             qPrintable(outcome.errorText));

    // Reading goes on beside the writer.
    QCOMPARE(fetchItems({existing.id()}).value(0).payloadData(), QByteArray("before"));

    QVERIFY(raw.exec(u"ROLLBACK"_s));
    createItems({mail("after")}, inbox, &outcome);
    QCOMPARE(outcome.error, 0);
    QCOMPARE(itemsIn(inbox).size(), 2);
}

void TestCorvelStoreOpening::unusableFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expectedText");
    QTest::newRow("not a database") << u"garbage"_s << u"is not a Corvel store"_s;
    QTest::newRow("another program's database") << u"foreign"_s << u"another program"_s;
    QTest::newRow("newer schema") << u"newer"_s << u"newer than this program"_s;
}

void TestCorvelStoreOpening::unusableFileIsLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, expectedText);

    QDir().mkpath(QFileInfo(mPath).absolutePath());
    if (kind == u"garbage"_s) {
        QFile file(mPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray junk;
        for (int i = 0; i < 200; ++i) {
            junk += "This is a text file, not a database. ";
        }
        file.write(junk);
    } else {
        RawConnection raw(mPath);
        QVERIFY(raw.exec(u"CREATE TABLE notes (text TEXT)"_s));
        QVERIFY(raw.exec(u"INSERT INTO notes VALUES ('keep me')"_s));
        if (kind == u"newer"_s) {
            QVERIFY(raw.exec(u"PRAGMA application_id = %1"_s.arg(0x4352564c)));
            QVERIFY(raw.exec(u"PRAGMA user_version = %1"_s.arg(Corvel::Store::schemaVersion() + 1)));
        }
    }
    const QByteArray before = fileBytes(mPath);
    QVERIFY(!before.isEmpty());

    const JobOutcome outcome =
        runJob(new Corvel::CollectionFetchJob(Collection::root(), Corvel::CollectionFetchJob::Recursive));
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.error, int(Job::StoreUnavailableError));
    QVERIFY2(outcome.errorText.contains(expectedText), qPrintable(outcome.errorText));
    QVERIFY2(outcome.errorText.contains(mPath), qPrintable(outcome.errorText));

    QString openError;
    QVERIFY(!Corvel::Store::open(&openError));
    QCOMPARE(openError, outcome.errorText);
    QVERIFY(Corvel::AgentManager::self()->instances().isEmpty());
    QCOMPARE(Corvel::AgentManager::self()->lastErrorText(), outcome.errorText);

    Corvel::Store::waitForIdle();
    QCOMPARE(fileBytes(mPath), before);
    QVERIFY(!QFile::exists(mPath + u"-wal"_s) || kind != u"garbage"_s);
}

void TestCorvelStoreOpening::twoProcessesWriteOneStore()
{
    const QString writer = QCoreApplication::applicationDirPath() + u"/corvelstore_writer"_s;
    QVERIFY2(QFile::exists(writer), qPrintable(writer));
    const Collection inbox = collectionNamed(u"Inbox"_s);
    constexpr int PerWriter = 150;

    QList<QProcess *> processes;
    for (const QString &tag : {u"first"_s, u"second"_s}) {
        auto *process = new QProcess(this);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QVERIFY2(
            TestProcess::start(*process, writer, {QString::number(inbox.id()), QString::number(PerWriter), tag, mPath}),
            qPrintable(process->errorString()));
        processes << process;
    }
    // This process writes at the same time.
    Item::List mine;
    for (int i = 0; i < PerWriter; ++i) {
        mine << mail("parent " + QByteArray::number(i));
        if (mine.size() == 10) {
            JobOutcome outcome;
            createItems(mine, inbox, &outcome);
            QCOMPARE(outcome.error, 0);
            mine.clear();
        }
    }
    for (QProcess *process : std::as_const(processes)) {
        QVERIFY(TestProcess::finish(*process));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }

    const Item::List stored = itemsIn(inbox);
    QCOMPARE(stored.size(), 3 * PerWriter);
    QSet<Item::Id> ids;
    QSet<QByteArray> payloads;
    for (const Item &item : stored) {
        ids.insert(item.id());
        payloads.insert(item.payloadData());
    }
    QCOMPARE(ids.size(), 3 * PerWriter);
    QCOMPARE(payloads.size(), 3 * PerWriter);
}

void TestCorvelStoreOpening::newStoreOpensUnderRace()
{
    // Round after round, other processes and every store thread of this one open the same
    // new store at once: each finds the store made or makes it, and none reports a busy
    // store or a file of another program.
    const QString opener = QCoreApplication::applicationDirPath() + u"/corvelstore_opener"_s;
    QVERIFY2(QFile::exists(opener), qPrintable(opener));
    constexpr int Processes = 4;
    constexpr int Rounds = 30;

    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < Processes; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QVERIFY2(TestProcess::start(*process, opener), qPrintable(process->errorString()));
        processes.push_back(std::move(process));
    }
    for (const auto &process : processes) {
        QCOMPARE(TestProcess::readLine(*process), QByteArray("ready"));
    }

    for (int round = 0; round < Rounds; ++round) {
        const QString path = QFileInfo(mPath).absolutePath() + u"/round-%1/store.sqlite"_s.arg(round);
        for (const auto &process : processes) {
            process->write(path.toUtf8() + '\n');
        }
        for (const auto &process : processes) {
            QVERIFY(process->bytesToWrite() == 0 || process->waitForBytesWritten(30000));
        }
        Corvel::Store::setDatabasePath(path);
        const QStringList errors = runFirstCalls();
        QVERIFY2(errors.isEmpty(), qPrintable(u"round %1: %2"_s.arg(round).arg(errors.join(u" | "_s))));
        for (const auto &process : processes) {
            const QByteArray answer = TestProcess::readLine(*process);
            QVERIFY2(answer == "ok", qPrintable(u"round %1: %2"_s.arg(round).arg(QString::fromUtf8(answer))));
        }
        RawConnection raw(path);
        QCOMPARE(raw.value(u"PRAGMA user_version"_s).toInt(), Corvel::Store::schemaVersion());
        QCOMPARE(raw.value(u"PRAGMA journal_mode"_s).toString(), u"wal"_s);
        QCOMPARE(raw.value(u"SELECT count(*) FROM resources"_s).toInt(), 3);
        QCOMPARE(raw.value(u"SELECT count(*) FROM collections"_s).toInt(), 7);
    }

    for (const auto &process : processes) {
        process->closeWriteChannel();
        QVERIFY(TestProcess::finish(*process));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }
}

void TestCorvelStoreOpening::busyNewStoreWaitsBeforeItFails_data()
{
    QTest::addColumn<QStringList>("hold");
    // Another writer keeps the store from being made; a reader keeps it from being
    // committed. SQLite answers some of these at once, without waiting.
    QTest::newRow("another writer") << QStringList{u"BEGIN IMMEDIATE"_s};
    QTest::newRow("another reader") << QStringList{u"BEGIN"_s, u"SELECT count(*) FROM sqlite_master"_s};
}

void TestCorvelStoreOpening::busyNewStoreWaitsBeforeItFails()
{
    // Another program holds a lock on the empty file; the store waits for it as long as
    // its busy timeout says, and only then says it waited that long.
    QFETCH(QStringList, hold);
    QVERIFY(QDir().mkpath(QFileInfo(mPath).absolutePath()));
    {
        QFile empty(mPath);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    Corvel::Store::setBusyTimeout(300);
    RawConnection raw(mPath);
    for (const QString &statement : std::as_const(hold)) {
        QVERIFY(raw.exec(statement));
    }

    QElapsedTimer waited;
    waited.start();
    QString error;
    QVERIFY(!Corvel::Store::open(&error));
    QVERIFY2(waited.elapsed() >= 300, qPrintable(u"%1 ms: %2"_s.arg(waited.elapsed()).arg(error)));
    QVERIFY2(error.contains(u"busy"_s) && error.contains(u"300 ms"_s), qPrintable(error));

    QVERIFY(raw.exec(u"ROLLBACK"_s));
    QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
    QCOMPARE(fetchCollections(Collection::root(), Corvel::CollectionFetchJob::Recursive).size(), 7);
}

void TestCorvelStoreOpening::damagedStoreIsReadNotWritten()
{
    // A store with enough mails that their table spans many pages.
    const Collection inbox = collectionNamed(u"Inbox"_s);
    QVERIFY(inbox.isValid());
    Item::List mails;
    for (int i = 0; i < 120; ++i) {
        mails << mail("From: a@example.org\r\nSubject: note " + QByteArray::number(i) + "\r\n\r\n" +
                      QByteArray(1500, char('a' + i % 26)) + "\r\n");
    }
    QCOMPARE(createItems(mails, inbox).size(), mails.size());
    Corvel::Store::waitForIdle();

    // The headers of a few pages of the mail table overwritten, as a failing disk or a stray
    // write leaves them; in a copy, as the next start of a program would find it.
    QList<qint64> pages;
    int pageSize = 0;
    {
        RawConnection raw(mPath);
        QVERIFY(raw.exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s));
        pageSize = raw.value(u"PRAGMA page_size"_s).toInt();
        QSqlQuery query(raw.database());
        QVERIFY(query.exec(u"SELECT pageno FROM dbstat WHERE name = 'items' AND pagetype = 'leaf' ORDER BY pageno"_s));
        while (query.next()) {
            pages << query.value(0).toLongLong();
        }
    }
    QVERIFY2(pages.size() >= 8, qPrintable(QString::number(pages.size())));
    const QString damaged = QFileInfo(mPath).absolutePath() + u"/damaged.sqlite"_s;
    QByteArray bytes = fileBytes(mPath);
    for (const qint64 page : {pages.at(2), pages.at(5), pages.at(7)}) {
        bytes.replace((page - 1) * pageSize, 64, QByteArray(64, char(0xa5)));
    }
    {
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    Corvel::Store::setDatabasePath(damaged);

    // What is intact is read; nothing is written, with a text that says what to do.
    QCOMPARE(namesOf(fetchCollections(Collection::root(), Corvel::CollectionFetchJob::FirstLevel)).isEmpty(), false);
    JobOutcome write;
    createItems({mail("Subject: new\r\n\r\nnew\r\n")}, inbox, &write);
    QVERIFY(write.finished);
    QCOMPARE(write.error, int(Job::StoreUnavailableError));
    for (const QString &part : {u"is damaged"_s, u"reading only"_s, u"corvelctl check"_s, u"corvelctl recover"_s}) {
        QVERIFY2(write.errorText.contains(part), qPrintable(write.errorText));
    }
    JobOutcome create;
    auto *folder = new Corvel::CollectionCreateJob([&] {
        Collection collection;
        collection.setParentCollection(inbox);
        collection.setName(u"Archive"_s);
        return collection;
    }());
    create = runJob(folder);
    QCOMPARE(create.error, int(Job::StoreUnavailableError));

    Corvel::Store::waitForIdle();
    QCOMPARE(fileBytes(damaged), bytes);
    QVERIFY(!QFile::exists(damaged + u"-wal"_s) || QFileInfo(damaged + u"-wal"_s).size() == 0);
}

void TestCorvelStoreOpening::errorTextNamesStoreInsideDataFolder()
{
    // The store in its usual place, unusable: the text names it from the data folder down,
    // without the folders above (which hold the user's home folder).
    Corvel::Store::setDatabasePath(QString());
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString path = Corvel::Store::databasePath();
    QCOMPARE(path, dataFolder + u"/corvel/store.sqlite"_s);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    const JobOutcome outcome =
        runJob(new Corvel::CollectionFetchJob(Collection::root(), Corvel::CollectionFetchJob::Recursive));
    Corvel::Store::waitForIdle();
    QFile::remove(path);
    QCOMPARE(outcome.error, int(Job::StoreUnavailableError));
    QVERIFY2(outcome.errorText.startsWith(u"The file corvel/store.sqlite is not a Corvel store"_s),
             qPrintable(outcome.errorText));
    QVERIFY2(!outcome.errorText.contains(dataFolder), qPrintable(outcome.errorText));
}

QTEST_GUILESS_MAIN(TestCorvelStoreOpening)
#include "tst_corvelstoreopening.moc"
