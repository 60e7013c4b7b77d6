#pragma once

#include <corvel/corvelcollection.h>
#include <desktop/desktopjob.h>

#include <QEventLoop>
#include <QObject>
#include <QString>

#include <optional>

namespace CorvelCtl
{
// How a store job ended, as the command line sees it.
struct JobOutcome
{
    int error = 0;
    QString errorText;
    bool ok() const { return error == 0; }
};

// Waits in a local event loop for a store job that starts by itself (a job the caller must
// start is started here). `read` runs inside the result handler of a successful job, while
// the job still lives, to copy its results out.
template<typename J, typename Read> JobOutcome waitForJob(J *job, Read read)
{
    JobOutcome outcome;
    bool done = false;
    QEventLoop loop;
    QObject::connect(job, &Desktop::Job::result, &loop, [&](Desktop::Job *finished) {
        done = true;
        outcome.error = finished->error();
        outcome.errorText = finished->errorText();
        if (outcome.ok()) {
            read(static_cast<J *>(finished));
        }
        loop.quit();
    });
    job->start();
    // A job may end inside start(); a quit() before exec() would be lost.
    if (!done) {
        loop.exec();
    }
    return outcome;
}

template<typename J> JobOutcome waitForJob(J *job)
{
    return waitForJob(job, [](J *) {});
}

// Parses a collection id given on the command line: a decimal integer >= 0.
std::optional<Corvel::Collection::Id> parseCollectionId(const QString &text);

// Reads one collection. On failure errorText says so in words for users ("No collection
// with id 42").
std::optional<Corvel::Collection> fetchCollection(Corvel::Collection::Id id, QString *errorText);

// "42 (\"Personal Contacts\")", for messages.
QString describeCollection(const Corvel::Collection &collection);

// Whether the collection may hold items of at least one of these content MIME types.
bool holdsAnyOf(const Corvel::Collection &collection, const QStringList &mimeTypes);
} // namespace CorvelCtl
