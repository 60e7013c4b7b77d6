// A second process for the store tests: writes items into one collection of the store that
// XDG_DATA_HOME (or the path given) points at, one transaction per item, so that its
// writes interleave with those of other processes.
//
// storewriter <collection id> <count> <tag> [database path]

#include <corvel/corvelitem.h>
#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelstore.h>

#include <QCoreApplication>
#include <QTextStream>

#include <functional>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        QTextStream(stderr) << "usage: storewriter <collection id> <count> <tag> [database path]\n";
        return 2;
    }
    const qint64 collectionId = args.at(1).toLongLong();
    const int count = args.at(2).toInt();
    const QString tag = args.at(3);
    if (args.size() > 4) {
        Corvel::Store::setDatabasePath(args.at(4));
    }

    int done = 0;
    int failed = 0;
    QString lastError;
    // One job after the other, each its own transaction.
    std::function<void()> next = [&] {
        if (done + failed == count) {
            app.quit();
            return;
        }
        Corvel::Item item(u"message/rfc822"_s);
        item.setPayloadData(u"Subject: %1 %2\r\n\r\nbody\r\n"_s.arg(tag).arg(done + failed).toUtf8());
        auto *job = new Corvel::ItemCreateJob(item, Corvel::Collection(collectionId));
        QObject::connect(job, &Desktop::Job::result, &app, [&](Desktop::Job *finished) {
            if (finished->error()) {
                ++failed;
                lastError = finished->errorText();
            } else {
                ++done;
            }
            next();
        });
    };
    next();
    app.exec();
    if (failed) {
        QTextStream(stderr) << failed << " writes failed, last: " << lastError << '\n';
        return 1;
    }
    return 0;
}
