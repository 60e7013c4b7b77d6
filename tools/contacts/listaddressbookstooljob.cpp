#include "listaddressbookstooljob.h"

#include <corvel/corvelcollectionfetchjob.h>

#include <contacts/addressee.h>
#include <contacts/contactgroup.h>

using namespace Qt::StringLiterals;

ListAddressBooksToolJob::ListAddressBooksToolJob(QObject *parent)
    : ToolJobBase(parent)
{ }

ListAddressBooksToolJob::~ListAddressBooksToolJob() = default;

void ListAddressBooksToolJob::doStart()
{
    auto *job = new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive, this);
    job->fetchScope().setContentMimeTypes({Contacts::Addressee::mimeType(), Contacts::ContactGroup::mimeType()});
    connect(job, &Desktop::Job::result, this, &ListAddressBooksToolJob::slotFetchFinished);
    setRunningJob(job);
}

void ListAddressBooksToolJob::slotFetchFinished(Desktop::Job *job)
{
    if (!checkJobResult(job, tr("Address book fetch failed: %1"))) {
        return;
    }
    const QString contactType = Contacts::Addressee::mimeType();
    const QString groupType = Contacts::ContactGroup::mimeType();
    const Corvel::Collection::List collections = static_cast<Corvel::CollectionFetchJob *>(job)->collections();
    QStringList lines;
    // The store's order. The fetch also returns the folders above the address books, and a
    // search collection only shows contacts stored elsewhere: neither is listed.
    for (const Corvel::Collection &collection : collections) {
        if (collection.isVirtual()) {
            continue;
        }
        const QStringList types = collection.contentMimeTypes();
        if (!types.contains(contactType) && !types.contains(groupType)) {
            continue;
        }
        QString line = u"%1 (id: %2)"_s.arg(collection.displayName(), QString::number(collection.id()));
        if (!collection.rights().testFlag(Corvel::Collection::Right::CanCreateItem)) {
            line += u" [read-only]"_s;
        }
        lines.append(line);
    }
    if (lines.isEmpty()) {
        finish(tr("No address book found"), false);
        return;
    }
    finish(lines.join(u'\n'), false);
}
