// What a mail search costs in the store alone, over a store that exists already (for instance
// one that corvelctl filled from a large Maildir): the search job as the mail search tool
// starts it (every field, the newest 20, the header block of each mail and its folder), from
// its start to its result on the event loop, without the MCP round trip around it.
//
// corvelmailsearch_bench <store file> <file of queries, one a line> [rounds]
// Opens the store as it is and changes nothing in it.

#include <corvel/corvelitemsearchjob.h>
#include <corvel/corvelsearchterm.h>
#include <corvel/corvelstore.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace
{
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double at(QList<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(qMin(values.size() - 1, qsizetype(values.size() * share)));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        QTextStream(stderr) << "usage: corvelmailsearch_bench <store file> <queries file> [rounds]\n";
        return 2;
    }
    const int rounds = argc > 3 ? qMax(1, QByteArray(argv[3]).toInt()) : 5;
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream(stderr) << "cannot read " << file.fileName() << '\n';
        return 1;
    }
    QStringList queries;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty()) {
            queries.append(QString::fromUtf8(line.trimmed()));
        }
    }
    Corvel::Store::setDatabasePath(QString::fromLocal8Bit(argv[1]));
    QString error;
    if (!Corvel::Store::open(&error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }

    QList<double> times;
    qint64 listed = 0;
    const double cpuBefore = cpuMs();
    for (int round = 0; round < rounds; ++round) {
        for (const QString &text : std::as_const(queries)) {
            Corvel::SearchQuery query(Corvel::SearchTerm::Relation::Or);
            for (const auto field : {Corvel::EmailSearchTerm::Subject, Corvel::EmailSearchTerm::HeaderFrom,
                                     Corvel::EmailSearchTerm::HeaderTo, Corvel::EmailSearchTerm::HeaderCC,
                                     Corvel::EmailSearchTerm::Body}) {
                query.addTerm(Corvel::EmailSearchTerm(field, text, Corvel::SearchTerm::Condition::Contains));
            }
            query.setLimit(20);
            QElapsedTimer timer;
            timer.start();
            auto *job = new Corvel::ItemSearchJob(query);
            job->setMimeTypes({u"message/rfc822"_s});
            job->fetchScope().fetchPayloadPart(Corvel::MessagePart::Envelope);
            job->fetchScope().setAncestorRetrieval(Corvel::ItemFetchScope::AncestorRetrieval::Parent);
            bool done = false;
            QObject::connect(job, &Desktop::Job::result, job, [&](Desktop::Job *finished) {
                if (finished->error() != 0) {
                    QTextStream(stderr) << "search failed: " << finished->errorText() << '\n';
                }
                listed += static_cast<Corvel::ItemSearchJob *>(finished)->items().size();
                done = true;
            });
            while (!done) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            // The first round warms the store's caches.
            if (round > 0 || rounds == 1) {
                times.append(timer.nsecsElapsed() / 1e3);
            }
        }
    }
    const double cpu = cpuMs() - cpuBefore;
    const qsizetype calls = qsizetype(rounds) * queries.size();
    QTextStream(stdout) << queries.size() << " queries x " << rounds << " rounds: median " << qRound(at(times, 0.5))
                        << " us, p95 " << qRound(at(times, 0.95)) << " us, " << double(listed) / qMax(1, calls)
                        << " mails per answer, " << qRound(cpu * 1e3 / qMax(1, calls)) << " us CPU per call\n";
    return 0;
}
