// What a listing of every contact costs in the store: a recursive fetch of 20,000 generated
// contacts from the root, as contact_upcoming_birthdays asks for it (payload and the kept
// summaries), beside the same fetch without the payload and the fetch that parses every
// card. Each figure is the wall time from creating the job to its result on the event
// loop, with the items handed over and destroyed.
//
// corvelcontactlisting_bench [contact count] [rounds]
// Runs in a temporary directory; touches no user data.

#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelcontactsummary.h>
#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelrecursiveitemfetchjob.h>
#include <corvel/corvelstore.h>

#include <contacts/address.h>
#include <contacts/addressee.h>
#include <contacts/phonenumber.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{
// Runs the event loop until the job reports its result, then tells whether it succeeded. It
// doesn't start the job, and it must be called before the result is emitted, because a result that
// came earlier would leave the loop waiting for ever.
template<typename J, typename Read> bool waitFor(J *job, Read read)
{
    bool done = false;
    bool ok = false;
    // The lambda refers to this function's locals, which is sound because the function doesn't
    // return before the lambda has set done.
    QObject::connect(job, &Desktop::Job::result, job, [&](Desktop::Job *finished) {
        ok = finished->error() == 0;
        if (!ok) {
            QTextStream(stderr) << "job failed: " << finished->errorText() << '\n';
        }
        // Called after a failure too, so read must cope with a job that has no items. This is the
        // last use of the job here; callers take what they need inside read.
        read(static_cast<J *>(finished));
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return ok;
}

// Gives 0 for no values. An even number of them gives the upper of the two middle ones: with 20
// rounds, index 10, the eleventh smallest.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 20;
    QTextStream out(stdout);

    QTemporaryDir dir;
    // The path has to be set before open(), which then works in the temporary folder. That folder
    // goes away with dir at the end of main.
    Corvel::Store::setDatabasePath(dir.filePath(u"store.sqlite"_s));
    QString error;
    if (!Corvel::Store::open(&error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    Corvel::Collection book;
    auto *fetch = new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive);
    fetch->fetchScope().setContentMimeTypes({Contacts::Addressee::mimeType()});
    // Takes the first collection that accepts contacts; without one, value(0) gives a
    // default-constructed collection.
    waitFor(fetch, [&](Corvel::CollectionFetchJob *j) { book = j->collections().value(0); });

    Corvel::Item::List items;
    // The remainders make values repeat as in a real address book: 300 companies, 40 cities, 500
    // streets. The number in the name and the address keeps each contact distinct.
    for (int i = 0; i < count; ++i) {
        Contacts::Addressee contact;
        contact.setNameFromString(u"Anna Müller"_s);
        contact.setFormattedName(u"Anna Müller %1"_s.arg(i));
        contact.setEmails({u"user%1@example%2.org"_s.arg(i).arg(i % 97)});
        contact.setOrganization(u"Company %1"_s.arg(i % 300));
        contact.setPhoneNumbers(
            {Contacts::PhoneNumber(u"+49 170 %1"_s.arg(1000000 + i), Contacts::PhoneNumber::TypeFlag::Cell)});
        Contacts::Address address(Contacts::Address::TypeFlag::Home);
        address.setStreet(u"Street %1"_s.arg(i % 500));
        address.setLocality(u"City %1"_s.arg(i % 40));
        address.setPostalCode(QString::number(10000 + i % 9000));
        address.setCountry(u"Germany"_s);
        contact.setAddresses({address});
        // Days 10 to 19 and months 1 to 9 are valid in any year, so each contact has a birthday to
        // count. Contact 123 gets 13 July 1973.
        contact.setBirthday(QDate(1950 + i % 50, 1 + i % 9, 10 + i % 10));
        Corvel::Item item(Contacts::Addressee::mimeType());
        item.setPayload(contact);
        items.append(item);
    }
    // The listings would be meaningless over a store that was only partly filled, so a failed
    // import ends the run.
    if (!waitFor(new Corvel::ItemCreateJob(items, book), [](Corvel::ItemCreateJob *) {})) {
        return 1;
    }
    // Drops the generated items before measuring, so the listings don't run beside a second copy
    // of all contacts.
    items.clear();

    // One way of asking for the same contacts; the two flags go straight into the job's fetch
    // scope.
    struct Variant
    {
        const char *label;
        bool payload;
        bool summary;
    };
    const Variant variants[] = {
        {"payload and summaries (contact_upcoming_birthdays)", true, true},
        {"summaries only", false, true},
        {"payload, every card parsed", true, false},
    };
    for (const Variant &variant : variants) {
        QList<double> times;
        qsizetype birthdays = 0;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            // Created after the timer starts, so setting the job up is part of the figure, and new
            // for each round. The fetch scope is filled in before start().
            auto *job =
                new Corvel::RecursiveItemFetchJob(Corvel::Collection::root(), {Contacts::Addressee::mimeType()});
            job->fetchScope().fetchFullPayload(variant.payload);
            job->fetchScope().fetchContactSummary(variant.summary);
            job->start();
            waitFor(job, [&](Corvel::RecursiveItemFetchJob *j) {
                for (const Corvel::Item &item : j->items()) {
                    // Adds 1 for each valid birthday over all rounds; the output divides by the
                    // rounds, so the figure should equal the number of contacts and shows that the
                    // variant really delivered the data.
                    birthdays += item.payload<Corvel::ContactSummary>().birthday.isValid();
                }
            });
            times.append(timer.nsecsElapsed() / 1e6);
        }
        out << "every contact, " << variant.label << ": median " << median(times) << " ms ("
            << double(birthdays) / rounds << " birthdays)\n";
    }
    return 0;
}
