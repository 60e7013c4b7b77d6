/*
 * Turns raw vCard bytes into contacts. VCardReader::read() settles the byte encoding and gives the
 * input to a Parser, which cuts it into physical lines, joins these into logical lines, and splits
 * and decodes those into properties. A stack of frames holds the cards still open, so a nested
 * card collects its own properties while its parent waits. A card's text is brought to the escaped
 * form only in finish(), once its version is known; a bad line spoils just the frame on top. A
 * Parser is for one run() followed by one result(), which moves the cards and errors out.
 */
#include "vcardreader_p.h"

#include "contactsdebug_p.h"
#include "vcardproperty.h"
#include "vcardtext_p.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace Contacts
{
namespace
{
QString tr(const char *text)
{
    return QCoreApplication::translate("Contacts::Parser", text);
}

bool isNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool isBlank(QByteArrayView line)
{
    for (const char c : line) {
        if (c != ' ' && c != '\t') {
            return false;
        }
    }
    return true;
}

bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && qstrnicmp(a.data(), a.size(), b.data(), b.size()) == 0;
}

bool isVCardMarker(QByteArrayView value)
{
    return equalsIgnoringCase(value.trimmed(), "VCARD");
}

// One logical line cut into its parts; views into the line.
struct ContentLine
{
    // These point into the caller's buffer and are good only as long as it is.
    QByteArrayView group;
    QByteArrayView name;
    QList<QByteArrayView> parameters;
    QByteArrayView value;
    bool valid = false;
};

// Cuts a line at its first colon outside quotes. For "item1.EMAIL;TYPE=work:x" the scan stops at
// index 11 with lastDot 5, giving group "item1", name "EMAIL" (5 characters from index 6), one
// parameter and the value "x". An early return leaves valid false, though the names and parameters
// found so far may be filled in.
ContentLine splitContentLine(QByteArrayView line)
{
    ContentLine result;
    const qsizetype n = line.size();
    qsizetype i = 0;
    qsizetype lastDot = -1;
    while (i < n && (isNameChar(line[i]) || line[i] == '.')) {
        if (line[i] == '.') {
            lastDot = i;
        }
        ++i;
    }
    // A name must be followed directly by ':' or ';', so free text such as "see below: yes" is
    // refused at its first space.
    if (i == 0 || i >= n || (line[i] != ':' && line[i] != ';')) {
        return result;
    }
    if (lastDot >= 0) {
        result.group = line.first(lastDot);
        result.name = line.sliced(lastDot + 1, i - lastDot - 1);
    } else {
        result.name = line.first(i);
    }
    if (result.name.isEmpty() || (lastDot >= 0 && result.group.isEmpty())) {
        return result;
    }
    while (i < n && line[i] == ';') {
        const qsizetype start = ++i;
        bool quoted = false;
        while (i < n) {
            const char c = line[i];
            // Quotes hide ';' and ':' as in LABEL="a:b"; one that is never closed runs to the end
            // of the line and makes it invalid.
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && (c == ';' || c == ':')) {
                break;
            }
            ++i;
        }
        result.parameters.append(line.sliced(start, i - start));
    }
    if (i >= n || line[i] != ':') {
        return result;
    }
    result.value = line.sliced(i + 1);
    result.valid = true;
    return result;
}

// RFC 6868: ^n is a line break, ^' a double quote, ^^ a caret.
QString decodeCaret(QString value)
{
    if (!value.contains(u'^')) {
        return value;
    }
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // Pairs are taken from left to right, so "^^n" gives "^n" and no line break. A caret
        // before anything else, or at the end, is kept.
        if (value[i] == u'^' && i + 1 < value.size()) {
            const QChar next = value[i + 1];
            if (next == u'n' || next == u'N') {
                out += u'\n';
                ++i;
                continue;
            }
            if (next == u'\'') {
                out += u'"';
                ++i;
                continue;
            }
            if (next == u'^') {
                out += u'^';
                ++i;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

QString parameterText(QByteArrayView raw)
{
    raw = raw.trimmed();
    // The quotes go before the caret decoding, so a quote written as ^' cannot be taken for a
    // delimiter.
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
        raw = raw.sliced(1, raw.size() - 2);
    }
    return decodeCaret(VCardText::decode(raw, {}));
}

struct DecodedParameters
{
    QList<VCardParameter> parameters;
    QByteArray encoding; // upper case
    QString charset;
};

// Sorts raw parameters into those that describe the transport (encoding, charset), the preference
// and the rest. ";WORK;PREF;QUOTED-PRINTABLE" gives TYPE=WORK, PREF=1 and the encoding.
DecodedParameters decodeParameters(const QList<QByteArrayView> &rawParameters)
{
    DecodedParameters result;
    bool preferred = false;
    for (QByteArrayView raw : rawParameters) {
        const qsizetype eq = raw.indexOf('=');
        if (eq < 0) {
            const QByteArray bare = raw.trimmed().toByteArray().toUpper();
            if (bare.isEmpty()) {
                continue;
            }
            if (bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" || bare == "7BIT") {
                result.encoding = bare;
                continue;
            }
            if (bare == "PREF") {
                preferred = true;
                continue;
            }
            result.parameters.append({u"TYPE"_s, {parameterText(raw)}});
            continue;
        }
        const QString name = QString::fromLatin1(raw.first(eq).trimmed()).toUpper();
        const QByteArrayView values = raw.sliced(eq + 1);
        if (name == u"ENCODING") {
            result.encoding = values.trimmed().toByteArray().toUpper();
            continue;
        }
        if (name == u"CHARSET") {
            result.charset = parameterText(values);
            continue;
        }
        VCardParameter parameter{name, {}};
        qsizetype start = 0;
        bool quoted = false;
        // Runs one step past the end so that the last value is taken without a comma after it.
        for (qsizetype i = 0; i <= values.size(); ++i) {
            if (i < values.size() && values[i] == '"') {
                quoted = !quoted;
            } else if (i == values.size() || (!quoted && values[i] == ',')) {
                parameter.values.append(parameterText(values.sliced(start, i - start)));
                start = i + 1;
            }
        }
        if (name == u"TYPE") {
            // A preference is held as PREF, whichever way it was written.
            QStringList kept;
            for (const QString &value : std::as_const(parameter.values)) {
                // The quotes are already off, so TYPE="work,pref" arrives as one value: two items
                // become one, "work" is kept and the preference noted.
                QStringList items = value.split(u',');
                const qsizetype before = items.size();
                items.removeIf(
                    [](const QString &item) { return item.trimmed().compare(u"pref"_s, Qt::CaseInsensitive) == 0; });
                if (items.size() != before) {
                    preferred = true;
                }
                if (!items.isEmpty()) {
                    kept.append(items.size() == before ? value : items.join(u','));
                }
            }
            if (kept.isEmpty()) {
                continue;
            }
            parameter.values = kept;
        }
        result.parameters.append(parameter);
    }
    if (preferred) {
        bool hasPref = false;
        for (const VCardParameter &parameter : std::as_const(result.parameters)) {
            hasPref = hasPref || parameter.name == u"PREF";
        }
        // An explicit PREF=n carries more than the mere mark and wins.
        if (!hasPref) {
            result.parameters.append({u"PREF"_s, {u"1"_s}});
        }
    }
    return result;
}

// Folding and indentation can leave blanks inside base64, which the strict decoding would refuse.
QByteArray withoutWhiteSpace(QByteArrayView data)
{
    QByteArray out;
    out.reserve(data.size());
    for (const char c : data) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            out += c;
        }
    }
    return out;
}

// The media type of a data: URI as our TYPE value: "JPEG" for image and audio types (the
// 2.1/3.0 way), the whole type otherwise.
QString mediaTypeParameter(const QString &mediaType)
{
    const QString lower = mediaType.toLower();
    if (lower.startsWith(u"image/"_s) || lower.startsWith(u"audio/"_s)) {
        // Both prefixes are six characters long: "image/jpeg" gives "JPEG".
        return lower.mid(6).toUpper();
    }
    return lower;
}

// Properties whose value is binary data when base64-encoded; everything else we know is text.
bool holdsText(const QString &name)
{
    static const QStringList binary = {u"PHOTO"_s, u"LOGO"_s, u"SOUND"_s, u"KEY"_s};
    // An X- property is not known to be text, so its bytes are kept as binary.
    return !binary.contains(name) && !name.startsWith(u"X-"_s);
}

struct PendingProperty
{
    VCardProperty property;
    bool fromQuotedPrintable = false;
};

// Undoes the transport encoding first, the charset next, and last looks for a data: URI. Text that
// comes out still follows the escaping rules of its card's version, which finish() settles.
PendingProperty decodeProperty(const ContentLine &line, bool ignoreCharset)
{
    PendingProperty pending;
    VCardProperty &property = pending.property;
    property.setGroup(QString::fromLatin1(line.group));
    property.setName(QString::fromLatin1(line.name));
    DecodedParameters decoded = decodeParameters(line.parameters);

    // Declared out here because value may become a view into it and is read after the branches.
    QByteArray bytes;
    QByteArrayView value = line.value;
    if (decoded.encoding == "QUOTED-PRINTABLE") {
        bytes = VCardText::decodeQuotedPrintable(value);
        value = bytes;
        pending.fromQuotedPrintable = true;
    } else if (decoded.encoding == "BASE64" || decoded.encoding == "B") {
        auto binary = QByteArray::fromBase64Encoding(withoutWhiteSpace(value), QByteArray::AbortOnBase64DecodingErrors);
        if (binary && holdsText(property.name())) {
            // Some writers base64-encode plain text (a NOTE); it is still text.
            bytes = *binary;
            value = bytes;
        } else if (binary) {
            property.setParameters(decoded.parameters);
            property.setBinaryValue(*binary);
            return pending;
        } else {
            // Keep what we cannot decode as it came, so nothing is lost.
            qCDebug(lcContacts) << "undecodable base64 in" << property.name();
            // decodeParameters() took the encoding out; it goes back so that the kept text is
            // still marked as base64.
            decoded.parameters.append({u"ENCODING"_s, {QString::fromLatin1(decoded.encoding)}});
        }
    }

    const QString text = VCardText::decode(value, ignoreCharset ? QString() : decoded.charset);
    if (text.startsWith(u"data:"_s, Qt::CaseInsensitive)) {
        const qsizetype comma = text.indexOf(u',');
        const qsizetype marker = text.lastIndexOf(u";base64"_s, comma, Qt::CaseInsensitive);
        // The marker must touch the comma. In "data:image/jpeg;base64,..." marker is 15 and comma
        // 22, and the media type is the 10 characters from index 5.
        if (comma > 0 && marker > 0 && marker + 7 == comma) {
            auto binary = QByteArray::fromBase64Encoding(withoutWhiteSpace(text.mid(comma + 1).toLatin1()),
                                                         QByteArray::AbortOnBase64DecodingErrors);
            if (binary) {
                const QString mediaType = text.mid(5, marker - 5);
                if (!mediaType.isEmpty()) {
                    decoded.parameters.append({u"TYPE"_s, {mediaTypeParameter(mediaType)}});
                }
                // VALUE and MEDIATYPE described the URI; with the bytes taken out they no longer
                // hold.
                decoded.parameters.removeIf([](const VCardParameter &parameter) {
                    return parameter.name == u"VALUE" || parameter.name == u"MEDIATYPE";
                });
                property.setParameters(decoded.parameters);
                property.setBinaryValue(*binary);
                return pending;
            }
        }
    }
    property.setParameters(decoded.parameters);
    property.setValue(text);
    return pending;
}

// In 2.1 a comma is text, except in these lists and in URIs.
bool isListOrUri(const VCardProperty &property)
{
    static const QStringList names = {
        u"CATEGORIES"_s, u"NICKNAME"_s, u"URL"_s, u"GEO"_s, u"PHOTO"_s, u"LOGO"_s, u"SOUND"_s, u"KEY"_s,
    };
    if (names.contains(property.name())) {
        return true;
    }
    for (const QString &value : property.parameterValues(u"VALUE"_s)) {
        if (value.compare(u"url"_s, Qt::CaseInsensitive) == 0 || value.compare(u"uri"_s, Qt::CaseInsensitive) == 0 ||
            value.compare(u"content-id"_s, Qt::CaseInsensitive) == 0 ||
            value.compare(u"cid"_s, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// One card between its BEGIN and its END. Lines are counted from 1, so errorLine 0 means no error.
struct Frame
{
    int beginLine = 0;
    QString version;
    QList<PendingProperty> properties;
    int errorLine = 0;
    QString error;

    void fail(int line, const QString &message)
    {
        // The first error stands. A failed frame stays on the stack so that its END is still
        // matched and cards nested in it are still read.
        if (errorLine == 0) {
            errorLine = line;
            error = message;
            properties.clear();
        }
    }
    bool failed() const { return errorLine != 0; }
};

class Parser
{
public:
    Parser(const VCardConverter::Limits &limits, bool ignoreCharset)
        : mLimits(limits)
        , mIgnoreCharset(ignoreCharset)
    { }

    void run(QByteArrayView input);
    VCardConverter::ParseResult result();

private:
    void physicalLine(QByteArrayView line, int number);
    void append(QByteArrayView text);
    void flush();
    void logicalLine(QByteArrayView text, int number, bool tooLong);
    void finish(Frame frame);
    QByteArrayView current() const { return mOwnedInUse ? QByteArrayView(mOwned) : mCurrent; }
    bool currentIsQuotedPrintable() const;
    bool currentIsBase64() const;

    VCardConverter::Limits mLimits;
    bool mIgnoreCharset = false;

    // The logical line being assembled.
    bool mOpen = false;
    QByteArrayView mCurrent;
    QByteArray mOwned;
    bool mOwnedInUse = false;
    bool mTooLong = false;
    int mStartLine = 0;

    std::vector<Frame> mFrames;
    // Each with the line its card began on, the sort key in result().
    std::vector<std::pair<int, Addressee>> mCards;
    QList<VCardConverter::ParseError> mErrors;
};

// Works on the raw parameters, ahead of decodeParameters(), as the joining rule must be known
// before the line is whole.
bool Parser::currentIsQuotedPrintable() const
{
    const ContentLine line = splitContentLine(current());
    for (QByteArrayView parameter : line.parameters) {
        parameter = parameter.trimmed();
        if (equalsIgnoringCase(parameter, "QUOTED-PRINTABLE") ||
            equalsIgnoringCase(parameter, "ENCODING=QUOTED-PRINTABLE")) {
            return true;
        }
    }
    return false;
}

bool Parser::currentIsBase64() const
{
    const ContentLine line = splitContentLine(current());
    for (QByteArrayView parameter : line.parameters) {
        parameter = parameter.trimmed();
        if (equalsIgnoringCase(parameter, "BASE64") || equalsIgnoringCase(parameter, "ENCODING=BASE64") ||
            equalsIgnoringCase(parameter, "ENCODING=B")) {
            return true;
        }
    }
    return false;
}

// Tells a base64 continuation line from a new or broken one by its characters alone; a plain word
// passes too, so the caller also checks the encoding of the open line.
bool looksLikeBase64(QByteArrayView line)
{
    for (const char c : line) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
            c == '/' || c == '=' || c == ' ' || c == '\t';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Ends lines at CRLF, LF or a lone CR. Empty lines are handed on and counted too, so that the
// numbers in the errors match the input.
void Parser::run(QByteArrayView input)
{
    const qsizetype n = input.size();
    qsizetype pos = 0;
    int number = 0;
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && input[end] != '\n' && input[end] != '\r') {
            ++end;
        }
        const QByteArrayView line = input.sliced(pos, end - pos);
        if (end < n && input[end] == '\r' && end + 1 < n && input[end + 1] == '\n') {
            pos = end + 2;
        } else {
            pos = end + 1;
        }
        physicalLine(line, ++number);
    }
    flush();
    // Cards still open at the end never ended: report them, return nothing of them.
    while (!mFrames.empty()) {
        Frame frame = std::move(mFrames.back());
        mFrames.pop_back();
        mErrors.append({frame.beginLine, frame.beginLine,
                        tr("The vCard that begins at line %1 has no END:VCARD").arg(frame.beginLine)});
    }
}

// Decides whether a line continues the open logical line or starts a new one. The order of the
// tests matters: a quoted-printable soft break is taken before folding, because there a leading
// space belongs to the value, and before the blank-line test, because an empty line may be the
// continuation.
void Parser::physicalLine(QByteArrayView line, int number)
{
    if (mOpen) {
        // A view that append() can leave dangling, so each branch returns once it has appended.
        const QByteArrayView text = current();
        // A quoted-printable soft break: the next line is the value going on, as it is.
        if (text.endsWith('=') && !equalsIgnoringCase(line.trimmed(), "END:VCARD") && currentIsQuotedPrintable()) {
            // The break that run() took off is put back, since '=' before a line end is what marks
            // a soft break.
            append("\n");
            append(line);
            return;
        }
        if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
            append(line.sliced(1));
            return;
        }
        // Blank lines end nothing: some writers leave them even inside a folded line.
        if (isBlank(line)) {
            return;
        }
        // 2.1 base64 may go on in lines that are not indented.
        if (!line.contains(':') && looksLikeBase64(line) && currentIsBase64()) {
            append(line);
            return;
        }
        // Some 2.1 writers continue a value on the next line after a backslash.
        if (text.endsWith('\\') && line[0] != '#' && !splitContentLine(line).valid) {
            // append() makes the copy only when it joins text, but the backslash has to go before
            // that.
            if (!mOwnedInUse) {
                mOwned = mCurrent.toByteArray();
                mOwnedInUse = true;
            }
            mOwned.chop(1);
            append("\n");
            append(line);
            return;
        }
        flush();
    }
    if (isBlank(line) || line[0] == '#') {
        return;
    }
    mOpen = true;
    // No copy yet: this points into the input, which must stay alive until the line is flushed.
    mCurrent = line;
    mOwnedInUse = false;
    mOwned.clear();
    mTooLong = line.size() > mLimits.maxLineBytes;
    mStartLine = number;
}

// Joins text to the open line, copying that line the first time. Past the limit the text is
// dropped and only mTooLong remembered, so memory stays bounded and the lines that follow add
// nothing.
void Parser::append(QByteArrayView text)
{
    if (mTooLong) {
        return;
    }
    if (!mOwnedInUse) {
        mOwned = mCurrent.toByteArray();
        mOwnedInUse = true;
    }
    if (mOwned.size() + text.size() > mLimits.maxLineBytes) {
        mTooLong = true;
        mOwned.clear();
        return;
    }
    mOwned += text;
}

void Parser::flush()
{
    if (!mOpen) {
        return;
    }
    // Called before the clearing below, as the text may be a view into mOwned.
    logicalLine(current(), mStartLine, mTooLong);
    mOpen = false;
    mOwnedInUse = false;
    mOwned.clear();
    mTooLong = false;
}

// Acts on one whole line. BEGIN and END are looked at before the failed state of a card, so
// nesting stays in step even inside a card that has been given up.
void Parser::logicalLine(QByteArrayView text, int number, bool tooLong)
{
    if (tooLong) {
        if (!mFrames.empty()) {
            mFrames.back().fail(number, tr("Line %1 is longer than %2 bytes").arg(number).arg(mLimits.maxLineBytes));
        }
        return;
    }
    const ContentLine line = splitContentLine(text);
    if (!line.valid) {
        if (!mFrames.empty()) {
            mFrames.back().fail(number, tr("Line %1 is not a vCard property").arg(number));
        } else {
            qCDebug(lcContacts) << "ignoring line" << number << "outside a vCard";
        }
        return;
    }
    if (equalsIgnoringCase(line.name, "BEGIN") && line.group.isEmpty() && isVCardMarker(line.value)) {
        mFrames.push_back(Frame{number, {}, {}, 0, {}});
        return;
    }
    if (equalsIgnoringCase(line.name, "END") && line.group.isEmpty() && isVCardMarker(line.value)) {
        if (mFrames.empty()) {
            qCDebug(lcContacts) << "ignoring END:VCARD without BEGIN at line" << number;
            return;
        }
        Frame frame = std::move(mFrames.back());
        mFrames.pop_back();
        finish(std::move(frame));
        return;
    }
    if (mFrames.empty()) {
        qCDebug(lcContacts) << "ignoring line" << number << "outside a vCard";
        return;
    }
    Frame &frame = mFrames.back();
    if (frame.failed()) {
        return;
    }
    // Handled before the property limit, so VERSION neither counts nor is kept among the
    // properties.
    if (equalsIgnoringCase(line.name, "VERSION") && line.group.isEmpty()) {
        frame.version = QString::fromLatin1(line.value.trimmed());
        return;
    }
    if (frame.properties.size() >= mLimits.maxPropertiesPerCard) {
        frame.fail(number,
                   tr("The vCard that begins at line %1 has more than %2 properties")
                       .arg(frame.beginLine)
                       .arg(mLimits.maxPropertiesPerCard));
        return;
    }
    frame.properties.append(decodeProperty(line, mIgnoreCharset));
}

// Takes a closed card. The text conversion waits until here because VERSION may come after other
// properties.
void Parser::finish(Frame frame)
{
    if (frame.failed()) {
        mErrors.append({frame.errorLine, frame.beginLine, frame.error});
        return;
    }
    // A card without a version is read by the newer rules.
    const bool version21 = frame.version.startsWith(u'2') || frame.version.startsWith(u'1');
    QList<VCardProperty> properties;
    properties.reserve(frame.properties.size());
    for (PendingProperty &pending : frame.properties) {
        VCardProperty &property = pending.property;
        if (!property.isBinary()) {
            if (version21) {
                property.setValue(VCardText::fromVersion21(property.value(), isListOrUri(property)));
            } else if (pending.fromQuotedPrintable) {
                QString value = property.value();
                // Decoding can bring real line breaks into a value, which the escaped form writes
                // as \n. CRLF is replaced first, or it would give two.
                value.replace(u"\r\n"_s, u"\\n"_s);
                value.replace(u'\n', u"\\n"_s);
                value.replace(u'\r', u"\\n"_s);
                property.setValue(value);
            }
        }
        properties.append(std::move(property));
    }
    Addressee addressee;
    addressee.setProperties(properties);
    mCards.emplace_back(frame.beginLine, std::move(addressee));
}

VCardConverter::ParseResult Parser::result()
{
    // Nested cards end before their parents; give everything in the order the cards began.
    std::stable_sort(mCards.begin(), mCards.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::stable_sort(mErrors.begin(), mErrors.end(),
                     [](const auto &a, const auto &b) { return a.cardLine < b.cardLine; });
    VCardConverter::ParseResult result;
    result.addressees.reserve(qsizetype(mCards.size()));
    for (auto &card : mCards) {
        result.addressees.append(std::move(card.second));
    }
    result.errors = std::move(mErrors);
    return result;
}
} // namespace

VCardReader::VCardReader(const VCardConverter::Limits &limits)
    : mLimits(limits)
{ }

VCardConverter::ParseResult VCardReader::read(const QByteArray &data) const
{
    QByteArrayView input = data;
    // Lives until the end of the function, since input may be a view into it while the parser
    // runs.
    QByteArray transcoded;
    // UTF-16 files (with a BOM, or recognisable by their zero bytes) are read as UTF-8; the
    // CHARSET parameters in them then no longer describe the bytes.
    const bool littleEndian = data.startsWith("\xff\xfe") || (data.size() >= 2 && data[0] != 0 && data[1] == 0);
    // The first letter of a card is ASCII, which in UTF-16 has one zero byte: 'B' is 42 00 in
    // little endian and 00 42 in big endian.
    const bool bigEndian = data.startsWith("\xfe\xff") || (data.size() >= 2 && data[0] == 0 && data[1] != 0);
    if (littleEndian || bigEndian) {
        QStringDecoder decoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        transcoded = QString(decoder.decode(data)).toUtf8();
        input = transcoded;
    } else if (data.startsWith("\xef\xbb\xbf")) {
        // The UTF-8 mark would otherwise stand before BEGIN and spoil the first line.
        input = input.sliced(3);
    }
    Parser parser(mLimits, littleEndian || bigEndian);
    parser.run(input);
    return parser.result();
}
} // namespace Contacts
