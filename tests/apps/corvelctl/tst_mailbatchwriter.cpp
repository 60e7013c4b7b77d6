// corvelctl's bulk writer of mails, in this process against a real store: batches in order,
// and a store failure that leaves nothing of the file behind.

#include <mailbatchwriter.h>

#include <corvel/corvelitemfetchjob.h>
#include <corvel/corvelstore.h>

#include <QTest>

using namespace Qt::StringLiterals;
using CorvelCtl::MailBatchWriter;

namespace
{
// The default mail folder of a new store.
const Corvel::Collection sInbox(4);

QByteArray mail(int number)
{
    return "Subject: mail " + QByteArray::number(number) + "\n\nbody\n";
}

// The subjects of the Inbox's mails, by id (the order they were stored in).
QList<QByteArray> storedMails()
{
    QList<QByteArray> stored;
    auto *job = new Corvel::ItemFetchJob(sInbox);
    job->fetchScope().fetchFullPayload();
    bool done = false;
    QObject::connect(job, &Desktop::Job::result, job, [&](Desktop::Job *finished) {
        done = true;
        for (const Corvel::Item &item : static_cast<Corvel::ItemFetchJob *>(finished)->items()) {
            stored.append(item.payloadData());
        }
    });
    (void)QTest::qWaitFor([&done] { return done; }, 60000);
    return stored;
}
} // namespace

class MailBatchWriterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
    }

    // Batches of two for seven mails: four jobs, every mail stored once, in order.
    void storesInBatches()
    {
        MailBatchWriter writer(sInbox, 2);
        QList<QByteArray> expected;
        for (int i = 0; i < 7; ++i) {
            expected.append(mail(i));
            QVERIFY(writer.add(expected.last(), {"\\Seen"}));
        }
        QVERIFY(writer.finish());
        QCOMPARE(writer.stored(), 7);
        QCOMPARE(writer.errorText(), QString());
        QCOMPARE(storedMails(), expected);
    }

    // The third batch fails (the store refuses a flag with a blank): the two stored before
    // are removed again, later mails are refused, and the reason is kept.
    void failureRollsBack()
    {
        const QList<QByteArray> before = storedMails();
        MailBatchWriter writer(sInbox, 2);
        bool refused = false;
        for (int i = 0; i < 10 && !refused; ++i) {
            refused = !writer.add(mail(i), i == 5 ? Corvel::Item::Flags{"no good"} : Corvel::Item::Flags{});
        }
        QVERIFY(!writer.finish());
        QVERIFY2(writer.errorText().contains(u"no good"_s), qPrintable(writer.errorText()));
        QCOMPARE(writer.stored(), 0);
        QVERIFY(!writer.add(mail(99)));
        QCOMPARE(storedMails(), before);
    }

    // Skipping what is there and then failing: the roll-back removes what this writer stored,
    // never the mails that were there before, and the counts say what became of each mail.
    void failureKeepsWhatWasThere()
    {
        const auto withId = [](int number) -> QByteArray {
            return "Message-ID: <" + QByteArray::number(number) + "@x>\n" + mail(number);
        };
        {
            MailBatchWriter first(sInbox);
            QVERIFY(first.add(withId(100)) && first.add(withId(101)) && first.finish());
        }
        const QList<QByteArray> before = storedMails();

        MailBatchWriter writer(sInbox, 2, Corvel::ItemCreateJob::DuplicatePolicy::Skip);
        QVERIFY(writer.add(withId(100)) && writer.add(withId(101)));
        QVERIFY(writer.add(withId(102)) && writer.add(withId(103)));
        writer.add(withId(104), Corvel::Item::Flags{"no good"});
        writer.add(withId(105));
        QVERIFY(!writer.finish());
        QCOMPARE(writer.added(), 6);
        QCOMPARE(writer.skipped(), 2);
        QCOMPARE(writer.stored(), 0);
        QCOMPARE(writer.notStored(), 4);
        QCOMPARE(storedMails(), before);
    }

    void noSuchCollection()
    {
        MailBatchWriter writer(Corvel::Collection(999999));
        QVERIFY(writer.add(mail(1)));
        QVERIFY(!writer.finish());
        QVERIFY(!writer.errorText().isEmpty());
        QCOMPARE(writer.stored(), 0);
    }
};

QTEST_GUILESS_MAIN(MailBatchWriterTest)
#include "tst_mailbatchwriter.moc"
