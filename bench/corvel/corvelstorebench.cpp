// Store figures: how fast contacts go in (one bulk ItemCreateJob, as the importer uses
// it) and how long a contact search takes end to end (job created, SQL on a store thread,
// result on the event loop, every returned card parsed), over 20,000 generated contacts.
//
// And the same for mail: bulk import of generated mails of realistic size (a few hundred
// words each) and ItemSearchJob over all fields, as the mail search tool asks.
//
// corvelstore_bench [contact count] [search count] [mail count] [folder to keep the store in]
// Runs in a temporary directory unless told otherwise; touches no user data.

#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelcontactsearchjob.h>
#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelitemsearchjob.h>
#include <corvel/corvelstore.h>

#include <contacts/addressee.h>
#include <contacts/vcardconverter.h>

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
// Eighteen given and fifteen family names make 270 pairs, in Latin, Greek and Cyrillic letters and
// many with accents, so that the index and the searches also work on text beyond ASCII.
const QStringList sGiven = {u"Anna"_s,   u"Jürgen"_s, u"Sofia"_s,  u"Ольга"_s, u"Νίκος"_s,   u"Chen"_s,
                            u"Fatima"_s, u"Lars"_s,   u"Zoë"_s,    u"Mateo"_s, u"Ingrid"_s,  u"Kwame"_s,
                            u"Aiko"_s,   u"Pavel"_s,  u"Émilie"_s, u"Ravi"_s,  u"Siobhán"_s, u"Tomasz"_s};
const QStringList sFamily = {u"Müller"_s,    u"Smith"_s,    u"Papadopoulou"_s, u"Иванова"_s, u"Öberg"_s,
                             u"García"_s,    u"Nakamura"_s, u"Okafor"_s,       u"Dubois"_s,  u"Kowalski"_s,
                             u"Johansson"_s, u"Rossi"_s,    u"Novák"_s,        u"Singh"_s,   u"O'Brien"_s};

// Blocks until the job has its result, while the event loop keeps running so that the result can
// arrive. The job isn't started here, and its result must not have been emitted before the call,
// or the loop never ends.
template<typename J, typename Read> bool waitFor(J *job, Read read)
{
    bool done = false;
    bool ok = false;
    QObject::connect(job, &Desktop::Job::result, job, [&](Desktop::Job *finished) {
        ok = finished->error() == 0;
        if (!ok) {
            QTextStream(stderr) << "job failed: " << finished->errorText() << '\n';
        }
        // Runs before done is set and also after an error. Callers copy what they need out of the
        // job here, since nothing touches it afterwards.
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
    // User and system time of all threads together, seconds and microseconds both brought to
    // milliseconds: 2 s and 500,000 µs give 2500. Only the difference between two calls is of use.
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Works on a copy and gives 0 for an empty list; for an even number of values it takes the upper
// of the middle two.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// Takes the value at position p of the sorted list without interpolating: of 30 values, 0.95 gives
// 28.5, cut to index 28, the second largest. The qMin keeps p = 1 from reading past the end.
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
    const int mailCount = argc > 3 ? QByteArray(argv[3]).toInt() : 20000;
    QTextStream out(stdout);

    QTemporaryDir dir;
    // With a folder given, the store stays there after the run, and the next run into the same
    // folder finds it. Only the store in dir is removed at the end.
    const QString folder = argc > 4 ? QString::fromLocal8Bit(argv[4]) : dir.path();
    Corvel::Store::setDatabasePath(folder + u"/store.sqlite"_s);
    QString error;
    if (!Corvel::Store::open(&error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    Corvel::Collection book;
    auto *fetch = new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive);
    fetch->fetchScope().setContentMimeTypes({Contacts::Addressee::mimeType()});
    // The contacts go into the first collection that accepts them; if there is none, book is a
    // default-constructed collection.
    waitFor(fetch, [&](Corvel::CollectionFetchJob *j) { book = j->collections().value(0); });

    // The cards as an importer has them after reading a .vcf file.
    QRandomGenerator random(20250101);
    QList<Contacts::Addressee> contacts;
    contacts.reserve(count);
    // The generator has a fixed seed, so the names, and with them the later queries, are the same
    // in each run with the same arguments.
    for (int i = 0; i < count; ++i) {
        const QString given = sGiven.at(random.bounded(sGiven.size()));
        const QString family = sFamily.at(random.bounded(sFamily.size()));
        Contacts::Addressee contact;
        contact.setNameFromString(given + u' ' + family);
        // The number makes each formatted name unique although the name pairs repeat; the "unique
        // name" queries below look for a family name followed by such a number.
        contact.setFormattedName(given + u' ' + family + u' ' + QString::number(i));
        contact.setEmails({u"user%1@example%2.org"_s.arg(i).arg(i % 97)});
        contact.setOrganization(u"Company %1"_s.arg(i % 300));
        contacts.append(contact);
    }
    // Written out in memory before the timer starts, so that the parse figure has neither the
    // writing nor any disk access in it.
    const QByteArray vcf = Contacts::VCardConverter().createVCards(contacts);

    QElapsedTimer timer;
    timer.start();
    const QList<Contacts::Addressee> parsed = Contacts::VCardConverter().parseVCards(vcf);
    const double parseMs = timer.nsecsElapsed() / 1e6;

    // Turning contacts into items is timed apart from parsing and storing, so that the whole
    // import can be given as the sum of three stages.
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
    // Read right beside the wall clock, so that both figures cover the same span, from creating
    // the job to its result.
    const double cpuBefore = cpuMs();
    auto *create = new Corvel::ItemCreateJob(items, book);
    qsizetype created = 0;
    // Counts what the finished job holds and not what was asked for; the rates below rest on that
    // number.
    if (!waitFor(create, [&](Corvel::ItemCreateJob *j) { created = j->items().size(); })) {
        return 1;
    }
    const double storeMs = timer.nsecsElapsed() / 1e6;
    const double storeCpuMs = cpuMs() - cpuBefore;

    out << "contacts: " << created << '\n';
    // Milliseconds are brought to seconds first: 20,000 cards in 800 ms are 25,000 cards/s. The
    // CPU figure divides the same cards by the time all threads spent computing.
    out << "import, store only (one bulk job, index included): " << qRound(created / (storeMs / 1000)) << " cards/s ("
        << storeMs << " ms; by CPU time " << qRound(created / (storeCpuMs / 1000)) << " cards/s)\n";
    out << "import, vCard parse + payload + store: " << qRound(created / ((parseMs + payloadMs + storeMs) / 1000))
        << " cards/s (parse " << parseMs << " ms, payload " << payloadMs << " ms)\n";
    // In WAL mode SQLite keeps recent commits in the -wal file until a checkpoint moves them over,
    // so the main file alone would show too little. A missing -wal file counts as 0.
    out << "database size: " << QFileInfo(Corvel::Store::databasePath()).size() / 1024 << " KiB (+ WAL "
        << QFileInfo(Corvel::Store::databasePath() + u"-wal"_s).size() / 1024 << " KiB)\n";

    // Queries as people type them: part of a name or an address, any case.
    struct Kind
    {
        const char *label;
        // Called once per search, so that each one gets a new query. The lambdas refer to main's
        // locals and must not outlive them.
        std::function<QString()> make;
    };
    const QList<Kind> kinds = {
        {"family name part, 4+ letters",
         [&] {
             const QString family = sFamily.at(random.bounded(sFamily.size()));
             // Skips the first letter, so the match lies inside the word, and changes the case, so
             // the search has to fold it: "Müller" is searched as "ÜLLE". Each family name has at
             // least five letters, so the part is always four long.
             return family.mid(1, 4).toUpper();
         }},
        {"unique name (number)", [&] { return u"%1 %2"_s.arg(sFamily.at(0)).arg(random.bounded(count)); }},
        {"address", [&] { return u"user%1@"_s.arg(random.bounded(count)); }},
        {"two letters", [&] { return sGiven.at(random.bounded(sGiven.size())).left(2); }},
        {"no match", [&] { return u"zzq%1"_s.arg(random.bounded(1000)); }},
        // The longest query the tools take, of characters that fold into several.
        {"longest query (1,000 x U+3300)", [&] { return QString(u"\u3300"_s.repeated(1000)); }},
    };
    // The kinds draw from one generator in turn, so adding or moving a kind changes the queries of
    // those after it.
    for (const Kind &kind : kinds) {
        QList<double> times;
        qsizetype hits = 0;
        for (int i = 0; i < searches; ++i) {
            // Made before the timer starts; only the search itself is measured.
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
        // The hits are an average over the searches. An address query such as "user12@" ends in
        // the @ sign, so it doesn't also find user123.
        out << "search, " << kind.label << ": median " << median(times) << " ms, p95 " << percentile(times, 0.95)
            << " ms, " << double(hits) / searches << " hits per search\n";
    }

    // Mail: a vocabulary of a few thousand words built from common English syllables (so
    // that letter sequences repeat as in real text; random letters would make every body a
    // worst case for a trigram index), bodies of a few hundred words.
    const QStringList syllables = {
        u"the"_s, u"ing"_s, u"er"_s,   u"a"_s,  u"ly"_s,  u"ed"_s,  u"i"_s,    u"es"_s,  u"re"_s,    u"tion"_s,
        u"in"_s,  u"e"_s,   u"con"_s,  u"y"_s,  u"ter"_s, u"ex"_s,  u"al"_s,   u"de"_s,  u"com"_s,   u"o"_s,
        u"di"_s,  u"en"_s,  u"an"_s,   u"ty"_s, u"ry"_s,  u"u"_s,   u"ti"_s,   u"ri"_s,  u"be"_s,    u"per"_s,
        u"to"_s,  u"pro"_s, u"ac"_s,   u"ad"_s, u"ar"_s,  u"ers"_s, u"ment"_s, u"or"_s,  u"tions"_s, u"ble"_s,
        u"der"_s, u"ma"_s,  u"na"_s,   u"si"_s, u"un"_s,  u"at"_s,  u"dis"_s,  u"ca"_s,  u"cal"_s,   u"man"_s,
        u"ap"_s,  u"po"_s,  u"sion"_s, u"vi"_s, u"el"_s,  u"est"_s, u"la"_s,   u"lar"_s, u"pa"_s,    u"ture"_s,
        u"for"_s, u"is"_s,  u"mer"_s,  u"pe"_s, u"ra"_s,  u"so"_s,  u"ta"_s,   u"as"_s,  u"col"_s,   u"fi"_s,
    };
    // One to three syllables per word, so at most 15 letters. The same word may be drawn more than
    // once, which makes some words more frequent than others, as in real text.
    QStringList words;
    for (int i = 0; i < 5000; ++i) {
        QString word;
        for (int n = 1 + random.bounded(3); n > 0; --n) {
            word += syllables.at(random.bounded(syllables.size()));
        }
        words << word;
    }
    Corvel::Collection inbox;
    auto *folders = new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive);
    folders->fetchScope().setContentMimeTypes({u"message/rfc822"_s});
    // Several collections may accept mail, so the inbox is picked by its name; the last one of
    // that name wins, and without one inbox stays default-constructed.
    waitFor(folders, [&](Corvel::CollectionFetchJob *j) {
        for (const Corvel::Collection &collection : j->collections()) {
            if (collection.name() == u"Inbox"_s) {
                inbox = collection;
            }
        }
    });
    Corvel::Item::List mails;
    mails.reserve(mailCount);
    qint64 mailBytes = 0;
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < mailCount; ++i) {
        QString body;
        // The length is drawn once per mail, from 200 to 399 words.
        for (int w = 0, n = 200 + random.bounded(200); w < n; ++w) {
            body += words.at(random.bounded(words.size()));
            // A line break after every twelfth word, when w is 11, 23, 35 and so on; otherwise a
            // space.
            body += (w % 12 == 11) ? u'\n' : u' ';
        }
        // A complete mail with the headers the searches below look at, except Cc. Dates are an
        // hour apart, so 20,000 mails run from January 2020 into April 2022. The empty line after
        // Content-Type separates the headers from the body.
        const QByteArray raw = "From: " + sGiven.at(i % sGiven.size()).toUtf8() + " <user" +
            QByteArray::number(i % 500) + "@example.org>\nTo: Someone <someone@example.net>\nSubject: " +
            words.at(random.bounded(words.size())).toUtf8() + ' ' + words.at(random.bounded(words.size())).toUtf8() +
            "\nDate: " + start.addSecs(qint64(i) * 3600).toString(Qt::RFC2822Date).toUtf8() +
            "\nMIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n\n" + body.toUtf8();
        mailBytes += raw.size();
        Corvel::Item item(u"message/rfc822"_s);
        // Hands over the raw bytes as an importer reads them, whereas the contacts above were
        // given as objects.
        item.setPayloadData(raw);
        mails.append(item);
    }
    // Restarted only when all mails are built, so generating the text doesn't count.
    timer.restart();
    auto *importMail = new Corvel::ItemCreateJob(mails, inbox);
    if (!waitFor(importMail, [](Corvel::ItemCreateJob *) {})) {
        return 1;
    }
    const double mailMs = timer.nsecsElapsed() / 1e6;
    // The qMax avoids a division by zero when no mails were asked for.
    out << "mails: " << mailCount << " (" << mailBytes / qMax(1, mailCount) << " bytes each on average)\n";
    out << "mail import, store only (index included): " << qRound(mailCount / (mailMs / 1000)) << " mails/s (" << mailMs
        << " ms)\n";
    // The main file alone and in MiB, contacts included; what is still in the -wal file isn't
    // counted here.
    out << "database size with mail: " << QFileInfo(Corvel::Store::databasePath()).size() / (1024 * 1024) << " MiB\n";

    // Draws until a word is long enough. No word has more than 15 letters, so a greater length
    // would never return; the kinds below ask for 5 at most.
    auto wordOfAtLeast = [&](int length) {
        QString word;
        while (word.size() < length) {
            word = words.at(random.bounded(words.size()));
        }
        return word;
    };
    // No syllable contains a z or a q, so "zq" can't turn up in a subject or a body. The two
    // longest queries both have 1,000 characters, but U+3300 folds into several characters each
    // and the plain letters don't.
    const QList<Kind> mailKinds = {
        {"word of 5+ letters", [&] { return wordOfAtLeast(5); }},
        {"word of 3+ letters", [&] { return wordOfAtLeast(3); }},
        {"two letters", [&] { return wordOfAtLeast(2).left(2); }},
        {"no match", [&] { return u"zq%1x"_s.arg(random.bounded(1000)); }},
        {"longest query (1,000 x U+3300)", [&] { return QString(u"\u3300"_s.repeated(1000)); }},
        {"longest query (1,000 letters)", [&] { return QString(u"abcdefghij"_s.repeated(100)); }},
    };
    for (const Kind &kind : mailKinds) {
        QList<double> times;
        qsizetype hits = 0;
        // A tenth of the contact searches, 30 by default, but at least one, so that the average
        // below has something to divide by.
        for (int i = 0; i < qMax(1, searches / 10); ++i) {
            const QString text = kind.make();
            // With Or, a mail is found as soon as one of the five fields contains the text, and
            // the store has to look in all of them for a text that isn't there.
            Corvel::SearchQuery query(Corvel::SearchTerm::Relation::Or);
            for (auto field : {Corvel::EmailSearchTerm::Subject, Corvel::EmailSearchTerm::HeaderFrom,
                               Corvel::EmailSearchTerm::HeaderTo, Corvel::EmailSearchTerm::HeaderCC,
                               Corvel::EmailSearchTerm::Body}) {
                query.addTerm(Corvel::EmailSearchTerm(field, text, Corvel::SearchTerm::Condition::Contains));
            }
            // Caps the result, so the hits per search can't exceed 20 however common the word is.
            query.setLimit(20);
            QElapsedTimer one;
            one.start();
            auto *job = new Corvel::ItemSearchJob(query);
            job->setMimeTypes({u"message/rfc822"_s});
            // Asks for the envelope and the parent folder only, so the figure holds the search and
            // a short result list, not the loading of whole mails.
            job->fetchScope().fetchPayloadPart(Corvel::MessagePart::Envelope);
            job->fetchScope().setAncestorRetrieval(Corvel::ItemFetchScope::AncestorRetrieval::Parent);
            // Counts the items without reading their payloads, unlike the contact search, where
            // parsing the cards is part of the time.
            waitFor(job, [&](Corvel::ItemSearchJob *j) { hits += j->items().size(); });
            times.append(one.nsecsElapsed() / 1e6);
        }
        out << "mail search (all fields, limit 20), " << kind.label << ": median " << median(times) << " ms, p95 "
            << percentile(times, 0.95) << " ms, " << double(hits) / qMax(1, searches / 10) << " hits per search\n";
    }
    // Comes before main returns, because dir then removes its folder, and the store must have
    // finished its work in there by that time.
    Corvel::Store::waitForIdle();
    return 0;
}
