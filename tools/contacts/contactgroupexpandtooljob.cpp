#include "contactgroupexpandtooljob.h"

#include "corvelmcpprotocol_debug.h"

#include <corvel/corvelcontactgroupexpandjob.h>
#include <corvel/corvelcontactgroupsearchjob.h>

#include <contacts/addressee.h>

using namespace Qt::StringLiterals;

namespace
{
QString memberLine(const Contacts::Addressee &contact)
{
    return contact.preferredEmail().isEmpty() ? contact.realName() : contact.fullEmail();
}
} // namespace

ContactGroupExpandToolJob::ContactGroupExpandToolJob(QObject *parent)
    : ToolJobBase(parent)
{ }

ContactGroupExpandToolJob::~ContactGroupExpandToolJob() = default;

void ContactGroupExpandToolJob::setSearchString(const QString &searchString)
{
    mSearchString = searchString;
}

bool ContactGroupExpandToolJob::canStart()
{
    return ToolJobBase::canStart() && !mSearchString.isEmpty();
}

QString ContactGroupExpandToolJob::invalidArgumentsText() const
{
    return tr("Search string must be a non-empty string");
}

void ContactGroupExpandToolJob::doStart()
{
    auto *job = new Corvel::ContactGroupSearchJob(this);
    job->setQuery(Corvel::ContactGroupSearchJob::Criterion::Name, mSearchString,
                  Corvel::ContactGroupSearchJob::Match::Contains);
    runJob(job, tr("Contact group search failed: %1"), [this](Corvel::ContactGroupSearchJob *search) {
        mPendingGroups = search->contactGroups();
        if (mPendingGroups.isEmpty()) {
            finish(tr("No contact group found for \"%1\"").arg(mSearchString), false);
            return;
        }
        mResultBlocks.reserve(mPendingGroups.size());
        expandNextGroup();
    });
}

void ContactGroupExpandToolJob::expandNextGroup()
{
    if (!ToolJobBase::canStart()) {
        // The call went away between two expansions: nobody waits for the rest.
        finish(QString(), false);
        return;
    }
    if (mPendingGroups.isEmpty()) {
        finish(mResultBlocks.join(u'\n'), false);
        return;
    }
    // Not through runJob(): a group that fails to expand is reported in its block, and the
    // others are still expanded.
    auto *job = new Corvel::ContactGroupExpandJob(mPendingGroups.first(), this);
    connect(job, &Desktop::Job::result, this, [this, job](Desktop::Job *finished) {
        const Contacts::ContactGroup group = mPendingGroups.takeFirst();
        if (finished->error() != 0) {
            qCWarning(CORVELMCPPROTOCOL_LOG) << "Contact group expand failed:" << group.name() << finished->errorText();
            mResultBlocks.append(tr("%1: expand failed: %2").arg(group.name(), finished->errorText()));
        } else {
            // A reference to a contact that is gone (or to anything but a contact, such as
            // another group) is left out by the expansion, so nesting cannot loop.
            QStringList lines{group.name()};
            const QList<Contacts::Addressee> members = job->contacts();
            for (const Contacts::Addressee &member : members) {
                lines.append(memberLine(member));
            }
            mResultBlocks.append(lines.join(u"\n  "_s));
        }
        expandNextGroup();
    });
    setRunningJob(job);
    job->start();
}
