/*
 * Builds a draft mail from the values the setters stored and puts it into the default Drafts
 * folder. canStart demands a subject; doStart then asks for the folder and hands it to store,
 * which picks the identity, fills in headers and body and creates the item. Each step runs in the
 * callback of the job before it, so the folder is known before anything is built.
 */
#include "createmailtooljob.h"

#include <corvelmcpprotocol_debug.h>

#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelspecialmailcollectionsrequestjob.h>
#include <identity/identitymanager.h>
#include <mime/mimemessage.h>
#include <mime/mimemessagebuilder.h>

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace
{
// The domain of an address, for the Message-ID; empty without one.
QString domainOf(const QString &address)
{
    // The last at sign counts: "x@y@host" gives "host". A text that ends in the sign gives an
    // empty domain.
    const qsizetype at = address.lastIndexOf(u'@');
    return at < 0 ? QString() : address.mid(at + 1);
}
} // namespace

CreateMailToolJob::CreateMailToolJob(QObject *parent)
    : ToolJobBase(parent)
{ }

CreateMailToolJob::~CreateMailToolJob() = default;

void CreateMailToolJob::setSubject(const QString &subject)
{
    mSubject = subject;
}

void CreateMailToolJob::setTo(const QStringList &addresses)
{
    mTo = addresses;
}

void CreateMailToolJob::setCc(const QStringList &addresses)
{
    mCc = addresses;
}

void CreateMailToolJob::setBcc(const QStringList &addresses)
{
    mBcc = addresses;
}

void CreateMailToolJob::setBody(const QString &body)
{
    mBody = body;
}

void CreateMailToolJob::setIdentity(qint64 uoid)
{
    mIdentity = uoid;
}

bool CreateMailToolJob::canStart()
{
    // Only the subject is required on top of the base class's own check. Empty recipients or an
    // empty body pass.
    return ToolJobBase::canStart() && !mSubject.isEmpty();
}

QString CreateMailToolJob::invalidArgumentsText() const
{
    return tr("Subject must be a non-empty string");
}

void CreateMailToolJob::doStart()
{
    auto *request = new Corvel::SpecialMailCollectionsRequestJob(this);
    request->requestDefaultCollection(Corvel::SpecialMailCollections::Drafts);
    runJob(request, tr("Drafts folder fetch failed: %1"), [this](Corvel::SpecialMailCollectionsRequestJob *done) {
        const Corvel::Collection drafts = done->collection();
        // A request that ends without an error is not taken as proof of a folder, since store
        // needs a valid one to create the item in.
        if (!drafts.isValid()) {
            finish(tr("No Drafts folder found"), true);
            return;
        }
        store(drafts);
    });
}

void CreateMailToolJob::store(const Corvel::Collection &drafts)
{
    Mime::MessageBuilder builder;

    const Identities::IdentityManager *identities = Identities::IdentityManager::self();
    // A plain cast to quint32 would wrap: 4294967297 would become 1 and could pick an unrelated
    // identity. Numbers outside 1 to 4294967295 therefore never reach the casts below.
    const bool fitsUoid = mIdentity > 0 && mIdentity <= qint64(std::numeric_limits<quint32>::max());
    // Zero means that no identity was asked for and falls back silently; a negative, too large or
    // unknown number is logged first.
    if (mIdentity != 0 && (!fitsUoid || identities->identityForUoid(quint32(mIdentity)).isNull())) {
        qCWarning(CORVELMCPPROTOCOL_LOG) << "Identity" << mIdentity << "not found, fallback to default identity";
    }
    const Identities::Identity identity =
        fitsUoid ? identities->identityForUoidOrDefault(quint32(mIdentity)) : identities->defaultIdentity();
    // Without any identity the draft has no sender; the composer asks for one.
    if (!identity.isNull()) {
        builder.setFrom(identity.fullEmailAddress());
        // This is the uoid of the identity in use, which after a fallback differs from mIdentity.
        builder.addHeader("X-Quillo-Identity", QString::number(identity.uoid()));
    }
    builder.setMessageId(Mime::MessageBuilder::generateMessageId(domainOf(identity.primaryEmailAddress())));

    // The builder turns line breaks inside a value into blanks, so that a subject or an
    // address cannot begin a header of its own.
    builder.setSubject(mSubject);
    // An empty list joins to an empty string, so these calls need no check of their own.
    builder.setTo(mTo.join(u", "_s));
    builder.setCc(mCc.join(u", "_s));
    builder.setBcc(mBcc.join(u", "_s));
    builder.setDate(QDateTime::currentDateTime());
    builder.setTransferEncoding(Mime::TransferEncoding::QuotedPrintable);
    builder.setBody(mBody);

    // The mark and move jobs compare an item's type with this same one before they accept it as a
    // mail.
    Corvel::Item item(QString::fromLatin1(Mime::Message::mimeType()));
    item.setPayload(builder.build());
    item.setFlag(Corvel::MessageFlags::Seen);

    auto *job = new Corvel::ItemCreateJob(item, drafts, this);
    // The folder name is copied into the callback, because drafts is a reference to a local of the
    // earlier callback and must not be used later.
    runJob(
        job, tr("Mail creation failed: %1"), [this, folderName = drafts.displayName()](Corvel::ItemCreateJob *create) {
            // The arg call with several strings replaces all markers in one pass, so a subject
            // that contains "%2" is shown as typed.
            finish(tr("Mail \"%1\" created in folder \"%2\" (item id: %3). It can be edited in Quillo with mail_edit")
                       .arg(mSubject, folderName, QString::number(create->item().id())),
                   false);
        });
}
