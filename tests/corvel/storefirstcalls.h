#pragma once

#include <corvel/corvelcollection.h>
#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelcontactsearchjob.h>
#include <corvel/corvelitemsearchjob.h>
#include <corvel/corvelsearchterm.h>
#include <corvel/corvelstore.h>

#include <calendar/calendartypes.h>
#include <contacts/addressee.h>
#include <mime/mimemessage.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <functional>

// The store work of the first tool calls of a new session (calendars, address books, a mail
// search, a contact search), sent all at once so that every store thread of this process
// opens the database at the same moment, and beside them a synchronous open from the thread
// kept for such calls. Waits for all of them; returns the error texts, none when every call
// succeeded and found the store's default folders.
inline QStringList runFirstCalls(int timeoutMs = 60000)
{
    using namespace Qt::StringLiterals;
    QStringList errors;
    int pending = 0;
    QEventLoop loop;
    auto watch = [&](Desktop::Job *job, std::function<QString(Desktop::Job *)> check) {
        ++pending;
        QObject::connect(job, &Desktop::Job::result, &loop, [&, check](Desktop::Job *finished) {
            const QString error = finished->error() ? finished->errorText() : check(finished);
            if (!error.isEmpty()) {
                errors << error;
            }
            if (--pending == 0) {
                loop.quit();
            }
        });
    };
    auto folders = [&](const QStringList &mimeTypes, const QString &expected) {
        auto *job = new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive);
        job->fetchScope().setContentMimeTypes(mimeTypes);
        watch(job, [expected](Desktop::Job *finished) {
            for (const Corvel::Collection &collection :
                 static_cast<Corvel::CollectionFetchJob *>(finished)->collections()) {
                if (collection.name() == expected) {
                    return QString();
                }
            }
            return u"no folder %1 in the new store"_s.arg(expected);
        });
    };
    auto none = [](Desktop::Job *) { return QString(); };

    folders({QString(Calendar::EventMimeType)}, u"Personal Calendar"_s);
    folders({Contacts::Addressee::mimeType()}, u"Personal Contacts"_s);
    Corvel::SearchQuery query(Corvel::SearchTerm::Relation::Or);
    query.addTerm(Corvel::EmailSearchTerm(Corvel::EmailSearchTerm::Subject, u"report"_s));
    query.setLimit(10);
    auto *mails = new Corvel::ItemSearchJob(query);
    mails->setMimeTypes({QString::fromLatin1(Mime::Message::mimeType())});
    watch(mails, none);
    auto *contacts = new Corvel::ContactSearchJob;
    contacts->setQuery(Corvel::ContactSearchJob::Criterion::NameOrEmail, u"ann"_s,
                       Corvel::ContactSearchJob::Match::Contains);
    watch(contacts, none);

    // The jobs hand their work to the store threads as the event loop runs; the synchronous
    // open then races them.
    QCoreApplication::processEvents();
    QString openError;
    if (!Corvel::Store::open(&openError)) {
        errors << openError;
    }
    if (pending > 0) {
        QTimer::singleShot(timeoutMs, &loop, [&] {
            errors << u"%1 store calls did not answer in time"_s.arg(pending);
            loop.quit();
        });
        loop.exec();
    }
    return errors;
}
