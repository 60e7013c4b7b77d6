// Store figures: how fast contacts go in (one bulk ItemCreateJob, as the importer uses
// it) and how long a contact search takes end to end (job created, SQL on a store thread,
// result on the event loop, every returned card parsed), over 20,000 generated contacts.
//
// corvelstore_bench [contact count] [search count]
// Runs in a temporary directory; touches no user data.

#include <corvelcollectionfetchjob.h>
#include <corvelcontactsearchjob.h>
#include <corvelitemcreatejob.h>
#include <corvelstore.h>

#include <addressee.h>
#include <vcardconverter.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace
{
const QStringList sGiven = {u"Anna"_s,   u"Jürgen"_s, u"Sofia"_s,  u"Ольга"_s, u"Νίκος"_s,   u"Chen"_s,
                            u"Fatima"_s, u"Lars"_s,   u"Zoë"_s,    u"Mateo"_s, u"Ingrid"_s,  u"Kwame"_s,
                            u"Aiko"_s,   u"Pavel"_s,  u"Émilie"_s, u"Ravi"_s,  u"Siobhán"_s, u"Tomasz"_s};
const QStringList sFamily = {u"Müller"_s,    u"Smith"_s,    u"Papadopoulou"_s, u"Иванова"_s, u"Öberg"_s,
                             u"García"_s,    u"Nakamura"_s, u"Okafor"_s,       u"Dubois"_s,  u"Kowalski"_s,
                             u"Johansson"_s, u"Rossi"_s,    u"Novák"_s,        u"Singh"_s,   u"O'Brien"_s};

template<typename J, typename Read> bool waitFor(J *job, Read read)
{
    bool done = false;
    bool ok = false;
    QObject::connect(job, &Desktop::Job::result, job, [&](Desktop::Job *finished) {
        ok = finished->error() == 0;
        if (!ok) {
            QTextStream(stderr) << "job failed: " << finished->errorText() << '\n';
        }
        read(static_cast<J *>(finished));
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return ok;
}

// CPU time of the whole process so far, in ms: on a loaded machine a steadier figure than
// wall time (the event-loop thread sleeps while the store thread works).
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(qMin(values.size() - 1, qsizetype(values.size() * p)));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    const int searches = argc > 2 ? QByteArray(argv[2]).toInt() : 300;
    QTextStream out(stdout);

    QTemporaryDir dir;
    Corvel::Store::setDatabasePath(dir.filePath(u"store.sqlite"_s));
    QString error;
    if (!Corvel::Store::open(&error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    Corvel::Collection book;
    auto *fetch = new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive);
    fetch->fetchScope().setContentMimeTypes({Contacts::Addressee::mimeType()});
    waitFor(fetch, [&](Corvel::CollectionFetchJob *j) { book = j->collections().value(0); });

    // The cards as an importer has them after reading a .vcf file.
    QRandomGenerator random(20250101);
    QList<Contacts::Addressee> contacts;
    contacts.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString given = sGiven.at(random.bounded(sGiven.size()));
        const QString family = sFamily.at(random.bounded(sFamily.size()));
        Contacts::Addressee contact;
        contact.setNameFromString(given + u' ' + family);
        contact.setFormattedName(given + u' ' + family + u' ' + QString::number(i));
        contact.setEmails({u"user%1@example%2.org"_s.arg(i).arg(i % 97)});
        contact.setOrganization(u"Company %1"_s.arg(i % 300));
        contacts.append(contact);
    }
    const QByteArray vcf = Contacts::VCardConverter().createVCards(contacts);

    QElapsedTimer timer;
    timer.start();
    const QList<Contacts::Addressee> parsed = Contacts::VCardConverter().parseVCards(vcf);
    const double parseMs = timer.nsecsElapsed() / 1e6;

    timer.restart();
    Corvel::Item::List items;
    items.reserve(parsed.size());
    for (const Contacts::Addressee &contact : parsed) {
        Corvel::Item item(Contacts::Addressee::mimeType());
        item.setPayload(contact);
        items.append(item);
    }
    const double payloadMs = timer.nsecsElapsed() / 1e6;

    timer.restart();
    const double cpuBefore = cpuMs();
    auto *create = new Corvel::ItemCreateJob(items, book);
    qsizetype created = 0;
    if (!waitFor(create, [&](Corvel::ItemCreateJob *j) { created = j->items().size(); })) {
        return 1;
    }
    const double storeMs = timer.nsecsElapsed() / 1e6;
    const double storeCpuMs = cpuMs() - cpuBefore;

    out << "contacts: " << created << '\n';
    out << "import, store only (one bulk job, index included): " << qRound(created / (storeMs / 1000)) << " cards/s ("
        << storeMs << " ms; by CPU time " << qRound(created / (storeCpuMs / 1000)) << " cards/s)\n";
    out << "import, vCard parse + payload + store: " << qRound(created / ((parseMs + payloadMs + storeMs) / 1000))
        << " cards/s (parse " << parseMs << " ms, payload " << payloadMs << " ms)\n";
    out << "database size: " << QFileInfo(Corvel::Store::databasePath()).size() / 1024 << " KiB (+ WAL "
        << QFileInfo(Corvel::Store::databasePath() + u"-wal"_s).size() / 1024 << " KiB)\n";

    // Queries as people type them: part of a name or an address, any case.
    struct Kind
    {
        const char *label;
        std::function<QString()> make;
    };
    const QList<Kind> kinds = {
        {"family name part, 4+ letters",
         [&] {
             const QString family = sFamily.at(random.bounded(sFamily.size()));
             return family.mid(1, 4).toUpper();
         }},
        {"unique name (number)", [&] { return u"%1 %2"_s.arg(sFamily.at(0)).arg(random.bounded(count)); }},
        {"address", [&] { return u"user%1@"_s.arg(random.bounded(count)); }},
        {"two letters", [&] { return sGiven.at(random.bounded(sGiven.size())).left(2); }},
        {"no match", [&] { return u"zzq%1"_s.arg(random.bounded(1000)); }},
    };
    for (const Kind &kind : kinds) {
        QList<double> times;
        qsizetype hits = 0;
        for (int i = 0; i < searches; ++i) {
            const QString query = kind.make();
            QElapsedTimer one;
            one.start();
            auto *job = new Corvel::ContactSearchJob;
            job->setQuery(Corvel::ContactSearchJob::Criterion::NameOrEmail, query,
                          Corvel::ContactSearchJob::Match::Contains);
            // The tool reads every returned contact, so parsing them counts.
            waitFor(job, [&](Corvel::ContactSearchJob *j) { hits += j->contacts().size(); });
            times.append(one.nsecsElapsed() / 1e6);
        }
        out << "search, " << kind.label << ": median " << median(times) << " ms, p95 " << percentile(times, 0.95)
            << " ms, " << double(hits) / searches << " hits per search\n";
    }
    Corvel::Store::waitForIdle();
    return 0;
}
