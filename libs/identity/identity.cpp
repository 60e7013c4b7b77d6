/*
 * Holds one mail identity as a plain value and converts it to and from its JSON form. fromJson
 * keeps the whole source object in mExtra and copies the known keys into members. From then on the
 * members count: toJson lays them over mExtra, so unknown keys pass through. The setters store
 * what they are given without checks.
 */
#include "identity.h"

#include <mime/mimemailbox.h>

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace Identities
{
namespace
{
// The keys of the file form, one place for reading and writing.
const QString sUoidKey = u"uoid"_s;
const QString sNameKey = u"name"_s;
const QString sEmailKey = u"email"_s;
const QString sAliasesKey = u"aliases"_s;
const QString sFullNameKey = u"fullName"_s;
const QString sOrganizationKey = u"organization"_s;
const QString sReplyToKey = u"replyTo"_s;
const QString sCcKey = u"cc"_s;
const QString sBccKey = u"bcc"_s;
const QString sSignatureKey = u"signature"_s;
const QString sSignatureTextKey = u"text"_s;
const QString sSignatureEnabledKey = u"enabled"_s;
const QString sTransportKey = u"transport"_s;
const QString sDraftsKey = u"drafts"_s;

// An empty value has to remove the key, not just skip it: the object starts as a copy of mExtra,
// which can still hold the value read earlier. After setCc with an empty string, skipping would
// bring the old cc back.
void insertText(QJsonObject &object, const QString &key, const QString &value)
{
    if (value.isEmpty()) {
        object.remove(key);
    } else {
        object.insert(key, value);
    }
}
} // namespace

Identity::Identity() = default;
Identity::~Identity() = default;
Identity::Identity(const Identity &other) = default;
Identity &Identity::operator=(const Identity &other) = default;

// Only the uoid decides, so an identity filled through the other setters stays null until setUoid
// gives it a nonzero number.
bool Identity::isNull() const
{
    return mUoid == 0;
}

quint32 Identity::uoid() const
{
    return mUoid;
}

void Identity::setUoid(quint32 uoid)
{
    mUoid = uoid;
}

QString Identity::identityName() const
{
    return mIdentityName;
}

void Identity::setIdentityName(const QString &name)
{
    mIdentityName = name;
}

QString Identity::primaryEmailAddress() const
{
    return mPrimaryEmailAddress;
}

void Identity::setPrimaryEmailAddress(const QString &address)
{
    mPrimaryEmailAddress = address;
}

QStringList Identity::emailAliases() const
{
    return mEmailAliases;
}

void Identity::setEmailAliases(const QStringList &aliases)
{
    mEmailAliases = aliases;
}

QString Identity::fullName() const
{
    return mFullName;
}

void Identity::setFullName(const QString &name)
{
    mFullName = name;
}

QString Identity::fullEmailAddress() const
{
    return Mime::Mailbox{mFullName, mPrimaryEmailAddress}.prettyAddress();
}

bool Identity::matchesAddress(const QString &address) const
{
    // Without this check an empty address would match an identity that has no primary address, as
    // two empty strings compare equal.
    if (address.isEmpty()) {
        return false;
    }
    if (address.compare(mPrimaryEmailAddress, Qt::CaseInsensitive) == 0) {
        return true;
    }
    return mEmailAliases.contains(address, Qt::CaseInsensitive);
}

QString Identity::organization() const
{
    return mOrganization;
}

void Identity::setOrganization(const QString &organization)
{
    mOrganization = organization;
}

QString Identity::replyToAddress() const
{
    return mReplyTo;
}

void Identity::setReplyToAddress(const QString &address)
{
    mReplyTo = address;
}

QString Identity::cc() const
{
    return mCc;
}

void Identity::setCc(const QString &address)
{
    mCc = address;
}

QString Identity::bcc() const
{
    return mBcc;
}

void Identity::setBcc(const QString &address)
{
    mBcc = address;
}

Signature Identity::signature() const
{
    return mSignature;
}

void Identity::setSignature(const Signature &signature)
{
    mSignature = signature;
}

QString Identity::transport() const
{
    return mTransport;
}

void Identity::setTransport(const QString &transport)
{
    mTransport = transport;
}

QString Identity::drafts() const
{
    return mDrafts;
}

void Identity::setDrafts(const QString &drafts)
{
    mDrafts = drafts;
}

bool Identity::isDefault() const
{
    return mIsDefault;
}

void Identity::setIsDefault(bool isDefault)
{
    mIsDefault = isDefault;
}

QJsonObject Identity::toJson() const
{
    // The copy has to come first, so that the inserts and removals below override the known keys
    // it may still hold.
    QJsonObject object = mExtra;
    // QJsonValue has no constructor for quint32; qint64 holds its full range, which int would not.
    object.insert(sUoidKey, qint64(mUoid));
    object.insert(sNameKey, mIdentityName);
    insertText(object, sEmailKey, mPrimaryEmailAddress);
    if (mEmailAliases.isEmpty()) {
        object.remove(sAliasesKey);
    } else {
        object.insert(sAliasesKey, QJsonArray::fromStringList(mEmailAliases));
    }
    insertText(object, sFullNameKey, mFullName);
    insertText(object, sOrganizationKey, mOrganization);
    insertText(object, sReplyToKey, mReplyTo);
    insertText(object, sCcKey, mCc);
    insertText(object, sBccKey, mBcc);
    // Text that is switched off is still stored, and so is an enabled empty signature. The key
    // goes only when both parts have the values that fromJson yields for a missing key.
    if (mSignature.isEmpty() && !mSignature.enabled) {
        object.remove(sSignatureKey);
    } else {
        object.insert(sSignatureKey,
                      QJsonObject{{sSignatureTextKey, mSignature.text}, {sSignatureEnabledKey, mSignature.enabled}});
    }
    insertText(object, sTransportKey, mTransport);
    insertText(object, sDraftsKey, mDrafts);
    return object;
}

Identity Identity::fromJson(const QJsonObject &object)
{
    Identity identity;
    identity.mExtra = object;
    // toInteger gives 0 for a missing key, a string or a fraction such as 1.5. In the range check
    // 4294967295 is kept, while 4294967296 and -1 become 0.
    const qint64 uoid = object.value(sUoidKey).toInteger();
    // A uoid outside 32 bits is no uoid; the manager gives such an entry a new one.
    identity.mUoid = (uoid > 0 && uoid <= qint64(std::numeric_limits<quint32>::max())) ? quint32(uoid) : 0;
    identity.mIdentityName = object.value(sNameKey).toString();
    identity.mPrimaryEmailAddress = object.value(sEmailKey).toString();
    const QJsonArray aliases = object.value(sAliasesKey).toArray();
    for (const QJsonValue &alias : aliases) {
        // Other types are dropped, as toString would turn them into empty aliases.
        if (alias.isString()) {
            identity.mEmailAliases.append(alias.toString());
        }
    }
    identity.mFullName = object.value(sFullNameKey).toString();
    identity.mOrganization = object.value(sOrganizationKey).toString();
    identity.mReplyTo = object.value(sReplyToKey).toString();
    identity.mCc = object.value(sCcKey).toString();
    identity.mBcc = object.value(sBccKey).toString();
    const QJsonObject signature = object.value(sSignatureKey).toObject();
    identity.mSignature.text = signature.value(sSignatureTextKey).toString();
    identity.mSignature.enabled = signature.value(sSignatureEnabledKey).toBool();
    identity.mTransport = object.value(sTransportKey).toString();
    identity.mDrafts = object.value(sDraftsKey).toString();
    return identity;
}

// Goes through toJson because mExtra keeps the known keys as they were read: two identities loaded
// with different cc values and then given the same one are equal if the rest agrees. Unknown keys
// count too.
bool Identity::operator==(const Identity &other) const
{
    return toJson() == other.toJson();
}
} // namespace Identities
