/*
 * Turns a contact group into compact JSON and back. Reading takes the known keys out of each JSON
 * object, so that what is left over is unknown and goes into `extra`; writing starts from `extra`
 * and puts the known keys on top. A new key therefore has to be handled in both directions. read()
 * builds a local group and assigns it to the caller's once the whole document has been accepted.
 */
#include "contactgroupconverter.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace Contacts
{
namespace
{
constexpr auto sFormat = "corvel-contactgroup"_L1;
constexpr int sVersion = 1;

QString tr(const char *text)
{
    return QCoreApplication::translate("Contacts::ContactGroupConverter", text);
}

// The string under `key`, removed from `object`; false when present but not a string.
bool takeString(QJsonObject &object, const QString &key, QString *value)
{
    // take() removes the key even when its value is then refused. A missing key comes back as
    // undefined and is treated like null.
    const QJsonValue found = object.take(key);
    if (found.isUndefined() || found.isNull()) {
        // Clearing matters because read() uses one variable for id and name: otherwise a document
        // with an id but no name would get the id as its name.
        value->clear();
        return true;
    }
    if (!found.isString()) {
        return false;
    }
    *value = found.toString();
    return true;
}

// Returns false in each case, so that a caller can report and leave in one statement.
bool fail(QString *errorText, const QString &message)
{
    if (errorText) {
        *errorText = message;
    }
    return false;
}
} // namespace

bool ContactGroupConverter::read(const QByteArray &data, ContactGroup *group, QString *errorText)
{
    // Checked before parsing, so that an oversized document costs no parse. Exactly 8388608 bytes
    // still pass.
    if (data.size() > MaxDocumentSize) {
        return fail(errorText, tr("Contact group document is larger than %1 bytes").arg(MaxDocumentSize));
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return fail(errorText,
                    tr("Contact group document is not valid JSON: %1 at offset %2")
                        .arg(parseError.errorString())
                        .arg(parseError.offset));
    }
    if (!document.isObject()) {
        return fail(errorText, tr("Contact group document is not a JSON object"));
    }
    QJsonObject root = document.object();
    // A missing format, or one that is no string, reads as an empty string and is refused here as
    // well.
    if (root.take(u"format"_s).toString() != sFormat) {
        return fail(errorText, tr("Document is not a contact group"));
    }
    const QJsonValue version = root.take(u"version"_s);
    // Higher versions are accepted. toInt() gives 0 for a number that is not whole, so 1.5 is
    // refused along with 0 and negative numbers.
    if (!version.isDouble() || version.toInt() < 1) {
        return fail(errorText, tr("Contact group document has no valid version"));
    }

    ContactGroup result;
    QString text;
    if (!takeString(root, u"id"_s, &text)) {
        return fail(errorText, tr("Contact group id is not a string"));
    }
    result.setId(text);
    if (!takeString(root, u"name"_s, &text)) {
        return fail(errorText, tr("Contact group name is not a string"));
    }
    result.setName(text);

    const QJsonValue references = root.take(u"references"_s);
    // A missing list counts as empty, since toArray() on an undefined value yields no elements. An
    // explicit null is refused, unlike for the string keys.
    if (!references.isUndefined() && !references.isArray()) {
        return fail(errorText, tr("Contact group references are not a list"));
    }
    for (const QJsonValue &entry : references.toArray()) {
        if (!entry.isObject()) {
            return fail(errorText, tr("Contact group reference is not an object"));
        }
        QJsonObject object = entry.toObject();
        ContactGroup::ContactReference reference;
        QString uid;
        QString email;
        // takeString() lets a missing or null uid through as empty, so isEmpty() has to refuse it,
        // and must run after the call that fills `uid`.
        if (!takeString(object, u"uid"_s, &uid) || !takeString(object, u"email"_s, &email) || uid.isEmpty()) {
            return fail(errorText, tr("Contact group reference has no valid uid"));
        }
        reference.setUid(uid);
        reference.setPreferredEmail(email);
        // By now uid and email have been taken out, leaving just the unknown keys.
        reference.setExtra(object);
        result.append(reference);
    }

    const QJsonValue entries = root.take(u"data"_s);
    if (!entries.isUndefined() && !entries.isArray()) {
        return fail(errorText, tr("Contact group entries are not a list"));
    }
    for (const QJsonValue &entry : entries.toArray()) {
        if (!entry.isObject()) {
            return fail(errorText, tr("Contact group entry is not an object"));
        }
        QJsonObject object = entry.toObject();
        QString name;
        QString email;
        // Unlike a reference, an entry may lack both values; they are then empty.
        if (!takeString(object, u"name"_s, &name) || !takeString(object, u"email"_s, &email)) {
            return fail(errorText, tr("Contact group entry has a name or e-mail that is not a string"));
        }
        ContactGroup::Data data(name, email);
        data.setExtra(object);
        result.append(data);
    }
    // Has to follow the last take() on root: a known key still in there would be stored as an
    // unknown one.
    result.setExtra(root);
    *group = result;
    return true;
}

QByteArray ContactGroupConverter::write(const ContactGroup &group)
{
    // Starting from the unknown keys lets the inserts below win if a caller put a known name into
    // `extra`.
    QJsonObject root = group.extra();
    root.insert(u"format"_s, QString(sFormat));
    root.insert(u"version"_s, sVersion);
    if (!group.id().isEmpty()) {
        root.insert(u"id"_s, group.id());
    }
    root.insert(u"name"_s, group.name());
    QJsonArray references;
    for (const ContactGroup::ContactReference &reference : group.contactReferences()) {
        QJsonObject object = reference.extra();
        object.insert(u"uid"_s, reference.uid());
        // Left out when empty; read() turns the missing key back into an empty address.
        if (!reference.preferredEmail().isEmpty()) {
            object.insert(u"email"_s, reference.preferredEmail());
        }
        references.append(object);
    }
    root.insert(u"references"_s, references);
    QJsonArray entries;
    for (const ContactGroup::Data &data : group.dataEntries()) {
        QJsonObject object = data.extra();
        object.insert(u"name"_s, data.name());
        object.insert(u"email"_s, data.email());
        entries.append(object);
    }
    root.insert(u"data"_s, entries);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}
} // namespace Contacts
