/*
 * Turns an Addressee into vCard text of the version given to the constructor. write() puts the
 * BEGIN, VERSION and END lines around the card, adds the names a version requires, and hands the
 * properties one by one to writeProperty(). That method adapts a copy of the parameters, then the
 * value, then builds the line, and the form of the value decides between quoted-printable and
 * folding. Output is appended to the caller's byte array, and the addressee is left unchanged.
 */
#include "vcardwriter_p.h"

#include "contactsdebug_p.h"
#include "vcarddate_p.h"
#include "vcardproperty.h"
#include "vcardtext_p.h"

using namespace Qt::StringLiterals;

namespace Contacts
{
namespace
{
using Version = VCardConverter::Version;

// A double quote is not looked for, because callers replace or encode it before they ask.
bool needsQuotes(const QString &value)
{
    for (const QChar c : value) {
        if (c == u':' || c == u';' || c == u',') {
            return true;
        }
    }
    return false;
}

// RFC 6868 for the characters a parameter value cannot hold otherwise.
QString encodeCaret(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\n') {
            out += u"^n";
        } else if (c == u'\r') {
            if (i + 1 < value.size() && value[i + 1] == u'\n') {
                // Skips the LF of a CR LF pair, so that the pair gives a single "^n".
                ++i;
            }
            out += u"^n";
        } else if (c == u'"') {
            out += u"^'";
        } else if (c == u'^' && i + 1 < value.size() &&
                   (value[i + 1] == u'^' || value[i + 1] == u'n' || value[i + 1] == u'\'')) {
            out += u"^^";
        } else {
            out += c;
        }
    }
    return out;
}

// The media type for a 4.0 data: URI from the TYPE values a binary value carries in 2.1/3.0
// ("JPEG"); removes the value it used.
QString takeMediaType(const QString &propertyName, QStringList &types)
{
    // These values describe the use of a property and not its format, so they are passed over and
    // stay in the TYPE list.
    static const QStringList notMedia = {u"work"_s, u"home"_s, u"pref"_s};
    for (qsizetype i = 0; i < types.size(); ++i) {
        const QString type = types[i].toLower();
        if (notMedia.contains(type)) {
            continue;
        }
        // `type` is a lowercase copy and stays usable after the removal. For a PHOTO with the
        // types "home" and "JPEG" the result is "image/jpeg", and "home" is left for the TYPE
        // parameter.
        types.removeAt(i);
        if (type.contains(u'/')) {
            return type;
        }
        if (propertyName == u"SOUND") {
            return u"audio/"_s + type;
        }
        if (propertyName == u"KEY") {
            return u"application/"_s + type;
        }
        return u"image/"_s + type;
    }
    return u"application/octet-stream"_s;
}

// Accepts ASCII letters and digits only, besides '-', '_' and '.'. A ':' or a line break in a name
// would change where the name ends or start a new line.
bool isValidName(const QString &name)
{
    if (name.isEmpty()) {
        return false;
    }
    for (const QChar c : name) {
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' ||
            c == u'_' || c == u'.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool isDateProperty(const QString &name)
{
    return name == u"BDAY" || name == u"ANNIVERSARY" || name == u"DEATHDATE";
}
} // namespace

VCardWriter::VCardWriter(VCardConverter::Version version)
    : mVersion(version)
{ }

// `out` is not cleared, so several cards can be written into the same array one after another.
void VCardWriter::write(QByteArray &out, const Addressee &addressee) const
{
    out += "BEGIN:VCARD\r\n";
    switch (mVersion) {
    case Version::V2_1:
        out += "VERSION:2.1\r\n";
        break;
    case Version::V3_0:
        out += "VERSION:3.0\r\n";
        break;
    case Version::V4_0:
        out += "VERSION:4.0\r\n";
        break;
    }
    const QList<VCardProperty> properties = addressee.properties();
    bool hasFormattedName = false;
    bool hasName = false;
    for (const VCardProperty &property : properties) {
        hasFormattedName = hasFormattedName || property.name() == u"FN";
        hasName = hasName || property.name() == u"N";
    }
    // 3.0 and 4.0 require FN, 3.0 also N.
    if (!hasFormattedName && mVersion != Version::V2_1) {
        // The first of real name, organization and preferred email that is not empty becomes FN.
        // The property is written even if they are all empty, as the version demands its presence.
        QString name = addressee.realName();
        if (name.isEmpty()) {
            name = addressee.organization();
        }
        if (name.isEmpty()) {
            name = addressee.preferredEmail();
        }
        VCardProperty fn(u"FN"_s);
        fn.setText(name);
        writeProperty(out, fn);
    }
    if (!hasName && mVersion == Version::V3_0) {
        VCardProperty n(u"N"_s);
        // Four separators make the five components of N, each of them empty.
        n.setValue(u";;;;"_s);
        writeProperty(out, n);
    }
    for (const VCardProperty &property : properties) {
        writeProperty(out, property);
    }
    out += "END:VCARD\r\n";
}

// The order of the steps matters: the types are collected first because takeMediaType() may remove
// one of them, and TYPE goes back in only after that. The length of the finished parameters then
// helps to decide how a 2.1 value is encoded.
void VCardWriter::writeProperty(QByteArray &out, const VCardProperty &property) const
{
    const QString name = property.name();
    // The group may be empty but the name may not. A property that fails is left out with a
    // warning, and the rest of the card is still written.
    if (!isValidName(name) || (!property.group().isEmpty() && !isValidName(property.group()))) {
        qCWarning(lcContacts) << "not writing a property with an invalid name" << property.group() << name;
        return;
    }
    QList<VCardParameter> parameters = property.parameters();

    // Preference: PREF=n in 4.0, TYPE=pref before.
    const int preference = property.preference();
    if (mVersion != Version::V4_0) {
        parameters.removeIf([](const VCardParameter &parameter) { return parameter.name == u"PREF"; });
    }
    // Merges the values of several TYPE parameters into one list and remembers where the first one
    // stood, so that the order of parameters is kept where possible.
    QStringList types;
    qsizetype typeAt = -1;
    for (qsizetype i = 0; i < parameters.size();) {
        if (parameters[i].name == u"TYPE") {
            if (typeAt < 0) {
                typeAt = i;
            }
            types += parameters[i].values;
            // The next parameter moves into position i, so the index must not advance here.
            parameters.removeAt(i);
        } else {
            ++i;
        }
    }
    if (typeAt < 0) {
        typeAt = parameters.size();
    }
    if (preference > 0 && mVersion != Version::V4_0) {
        types.append(mVersion == Version::V2_1 ? u"PREF"_s : u"pref"_s);
    }
    for (VCardParameter &parameter : parameters) {
        if (parameter.name != u"VALUE") {
            continue;
        }
        for (QString &value : parameter.values) {
            if (mVersion == Version::V2_1 && value.compare(u"uri"_s, Qt::CaseInsensitive) == 0) {
                value = u"URL"_s;
            } else if (mVersion != Version::V2_1 && value.compare(u"url"_s, Qt::CaseInsensitive) == 0) {
                value = u"uri"_s;
            }
        }
    }

    QByteArray value;
    bool quotedPrintable = false;
    bool eightBit = false;
    if (property.isBinary()) {
        const QByteArray base64 = property.binaryValue().toBase64();
        // Both parameters described how the value was stored before. The encoding is chosen anew
        // below, so old entries would contradict or repeat it.
        parameters.removeIf([](const VCardParameter &parameter) {
            return parameter.name == u"VALUE" || parameter.name == u"ENCODING";
        });
        if (mVersion == Version::V4_0) {
            const QString mediaType = takeMediaType(name, types);
            value = "data:" + mediaType.toUtf8() + ";base64," + base64;
        } else {
            parameters.append({u"ENCODING"_s, {mVersion == Version::V2_1 ? u"BASE64"_s : u"b"_s}});
            value = base64;
        }
    } else {
        QString text = property.value();
        // 4.0 knows only the basic form of dates ("19850415"); the older versions take both.
        const bool extendedForm = (text.size() >= 10 && text[4] == u'-') || text.contains(u':');
        // "1985-04-15" has ten characters with '-' at index 4 and is converted; "19850415" and a
        // partial date such as "--0415" are left alone. Text that can't be parsed as a date is
        // written as it stands.
        if (mVersion == Version::V4_0 && isDateProperty(name) && extendedForm) {
            bool hasTime = false;
            const QDateTime dateTime = VCardDate::parse(text, &hasTime);
            if (dateTime.isValid()) {
                text = VCardDate::format(dateTime, hasTime, mVersion == Version::V4_0);
            }
        }
        if (mVersion == Version::V2_1) {
            // The checks below need the converted value, because an escaped "\n" becomes a real CR
            // LF only in this call.
            value = VCardText::toVersion21(text).toUtf8();
            eightBit = !VCardText::isAscii(value);
            // Quoted-printable carries line breaks and 8-bit text safely through 2.1 readers,
            // and its soft breaks fold without the doubt 2.1 folding leaves about white space.
            quotedPrintable = eightBit || value.contains('\r') || value.contains('\n');
        } else {
            if (text.contains(u'\n') || text.contains(u'\r')) {
                // CR LF has to be replaced first; otherwise its two halves would each become an
                // escaped break. A real line break left in the value would end the content line
                // early.
                text.replace(u"\r\n"_s, u"\\n"_s);
                text.replace(u'\n', u"\\n"_s);
                text.replace(u'\r', u"\\n"_s);
            }
            value = text.toUtf8();
        }
    }
    if (!types.isEmpty()) {
        if (mVersion == Version::V2_1) {
            for (QString &type : types) {
                type = type.toUpper();
            }
        }
        // Removing VALUE or ENCODING may have made the list shorter than typeAt. With
        // "ENCODING=b;TYPE=jpeg,home" written as 4.0, typeAt is 1 but the list is empty by now, so
        // TYPE goes in at 0.
        parameters.insert(std::min(typeAt, parameters.size()), {u"TYPE"_s, types});
    }

    QByteArray line;
    line.reserve(name.size() + value.size() + 32);
    if (!property.group().isEmpty()) {
        line += property.group().toUtf8();
        line += '.';
    }
    line += name.toUtf8();
    for (const VCardParameter &parameter : std::as_const(parameters)) {
        if (mVersion == Version::V2_1) {
            // 2.1 has no value lists: one parameter per value, types bare.
            for (const QString &parameterValue : parameter.values) {
                // TYPE with the values home and work comes out as ";HOME;WORK", while other
                // parameters repeat their name before each value.
                line += ';';
                if (parameter.name != u"TYPE") {
                    line += parameter.name.toUtf8();
                    line += '=';
                }
                // 2.1 knows no quoting or escapes, but a bare ':' or ';' would cut the line
                // apart and a lone '"' would swallow the rest of it.
                QString safe = parameterValue;
                safe.replace(u'"', u'\'');
                safe.replace(u'\r', u' ');
                safe.replace(u'\n', u' ');
                if (needsQuotes(safe)) {
                    line += '"' + safe.toUtf8() + '"';
                } else {
                    line += safe.toUtf8();
                }
            }
            continue;
        }
        line += ';';
        line += parameter.name.toUtf8();
        line += '=';
        for (qsizetype i = 0; i < parameter.values.size(); ++i) {
            if (i > 0) {
                line += ',';
            }
            // Encoding comes before quoting: it replaces any '"' in the value, so the only quotes
            // on the line are the pair added around it.
            const QString encoded = encodeCaret(parameter.values[i]);
            if (needsQuotes(encoded)) {
                line += '"' + encoded.toUtf8() + '"';
            } else {
                line += encoded.toUtf8();
            }
        }
    }
    if (mVersion == Version::V2_1 && !property.isBinary()) {
        // The 1 stands for the colon. After a bare "NOTE", 70 octets of value still fit in 75 and
        // 71 do not. Longer text is wrapped by quoted-printable soft breaks, so 2.1 text is never
        // folded.
        quotedPrintable = quotedPrintable || line.size() + 1 + value.size() > 75;
        if (eightBit) {
            line += ";CHARSET=UTF-8";
        }
        if (quotedPrintable) {
            line += ";ENCODING=QUOTED-PRINTABLE";
        }
    }
    line += ':';
    if (quotedPrintable) {
        out += line;
        // line.size() covers the name, parameters and colon already written, so the first soft
        // break takes them into account. The encoded text has its own breaks and must not go
        // through appendFolded() as well.
        out += VCardText::encodeQuotedPrintable(value, line.size());
        out += "\r\n";
        return;
    }
    line += value;
    // Takes 3.0 and 4.0 lines of any length, 2.1 text that fits on one line, and 2.1 base64, which
    // is folded here like the rest.
    VCardText::appendFolded(out, line);
    // 2.1 ends a base64 value with a blank line.
    if (property.isBinary() && mVersion == Version::V2_1) {
        out += "\r\n";
    }
}
} // namespace Contacts
