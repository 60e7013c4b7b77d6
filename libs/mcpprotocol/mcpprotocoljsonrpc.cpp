/*
 * Sorts incoming JSON values into requests, notifications, responses and invalid messages, and
 * builds the answers sent back. classify() is the reading half and reports a broken rule in its
 * result. For writing, result() and error() build objects that serialize() turns into bytes, while
 * serializeTextResult() writes the same bytes directly with appendString(). The functions keep no
 * state between calls, so they can be used in any order.
 */
#include "mcpprotocoljsonrpc_p.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

using namespace Qt::StringLiterals;

namespace McpProtocolJsonRpc
{
bool isValidId(const QJsonValue &id)
{
    // The protocol forbids null ids; JSON-RPC allows strings and numbers.
    return id.isString() || id.isDouble();
}

QString idKey(const QJsonValue &id)
{
    // The leading letter keeps the two types apart: "1" gives "s1" and 1 gives "n1". Even an empty
    // string id gives "s", so the null string returned for other types never equals the key of a
    // valid id.
    if (id.isString())
        return u's' + id.toString();
    if (id.isDouble()) {
        // Clients count their ids up from 0 or 1. An integer below 2^53 reads the same
        // either way; printing it as one spares the shortest-round-trip search of 'g'.
        const double number = id.toDouble();
        // The range test also keeps the conversion to qint64 defined. Negative zero is left to the
        // other branch because an integer would lose its sign. 1 and 1.0 are the same double and
        // share the key "n1".
        if (number == std::trunc(number) && std::abs(number) < 0x1p53 && !(number == 0 && std::signbit(number)))
            return u'n' + QString::number(qint64(number));
        return u'n' + QString::number(number, 'g', 17);
    }
    return QString();
}

// The kind stays Invalid until the checks for it have passed; each early return names the first
// rule broken in problem.
Message classify(const QJsonValue &value)
{
    Message message;
    if (!value.isObject()) {
        message.problem = u"A JSON-RPC message must be an object"_s;
        return message;
    }
    const QJsonObject object = value.toObject();
    if (object.value(u"jsonrpc"_s) != QJsonValue(u"2.0"_s)) {
        message.problem = u"The jsonrpc member must be \"2.0\""_s;
        return message;
    }
    const QJsonValue id = object.value(u"id"_s);
    // Presence is asked separately from the value: a missing id makes a notification, but an id
    // that is there and null is an error.
    const bool hasId = object.contains(u"id"_s);
    if (hasId && !isValidId(id)) {
        message.problem = u"The id must be a string or a number"_s;
        return message;
    }

    // A method member decides the matter: an object that also has a result is still a request or a
    // notification.
    if (object.contains(u"method"_s)) {
        const QJsonValue method = object.value(u"method"_s);
        if (!method.isString()) {
            message.problem = u"The method must be a string"_s;
            return message;
        }
        if (object.contains(u"params"_s)) {
            const QJsonValue params = object.value(u"params"_s);
            if (!params.isObject() && !params.isArray()) {
                message.problem = u"The params must be an object or an array"_s;
                return message;
            }
            message.params = params;
        }
        message.method = method.toString();
        if (hasId) {
            message.kind = Kind::Request;
            message.id = id;
        } else {
            message.kind = Kind::Notification;
        }
        return message;
    }

    // A response must carry an id. One with a null id was already turned down by the check above.
    if (hasId && (object.contains(u"result"_s) || object.contains(u"error"_s))) {
        message.kind = Kind::Response;
        message.id = id;
        return message;
    }
    message.problem = u"Neither a request, a notification nor a response"_s;
    return message;
}

QJsonObject result(const QJsonValue &id, const QJsonObject &result)
{
    return QJsonObject{{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, id}, {u"result"_s, result}};
}

QJsonObject error(const QJsonValue &id, int code, const QString &message)
{
    return QJsonObject{
        {u"jsonrpc"_s, u"2.0"_s},
        {u"id"_s, isValidId(id) ? id : QJsonValue(QJsonValue::Null)},
        {u"error"_s, QJsonObject{{u"code"_s, code}, {u"message"_s, message}}},
    };
}

QByteArray serialize(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray serialize(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

void appendString(QByteArray &json, QStringView text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    // Room for the worst case (six bytes per unit, "\u001f"): pages never written are never
    // touched, and the loop below needs no checks of its own.
    const qsizetype at = json.size();
    // For "ab" appended to an empty array this makes room for 2 + 2 * 6 = 14 bytes, of which 4 are
    // used. The pointer is taken after the resize, since that may move the buffer.
    json.resize(at + 2 + text.size() * 6);
    char *out = json.data() + at;
    *out++ = '"';
    const char16_t *in = text.utf16();
    const char16_t *const end = in + text.size();
    while (in < end) {
        const char16_t u = *in++;
        if (u >= 0x20 && u < 0x80) {
            if (u == u'"' || u == u'\\')
                *out++ = '\\';
            *out++ = char(u);
        } else if (u < 0x20) {
            *out++ = '\\';
            // Characters without a short form get a four-digit escape. The value is below 0x20, so
            // the first two digits are fixed zeros and the third is 0 or 1.
            switch (u) {
            case u'\b':
                *out++ = 'b';
                break;
            case u'\f':
                *out++ = 'f';
                break;
            case u'\n':
                *out++ = 'n';
                break;
            case u'\r':
                *out++ = 'r';
                break;
            case u'\t':
                *out++ = 't';
                break;
            default:
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = Hex[u >> 4];
                *out++ = Hex[u & 0xf];
            }
        } else if (u < 0x800) {
            *out++ = char(0xc0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && in < end && QChar::isLowSurrogate(*in)) {
            // Takes the low half as well, so that one pair becomes one four-byte sequence: 0xd83d
            // 0xde00 is U+1F600 and gives f0 9f 98 80.
            const char32_t c = QChar::surrogateToUcs4(u, *in++);
            *out++ = char(0xf0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3f));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (QChar::isSurrogate(u)) {
            *out++ = '\\';
            *out++ = 'u';
            *out++ = Hex[u >> 12];
            *out++ = Hex[(u >> 8) & 0xf];
            *out++ = Hex[(u >> 4) & 0xf];
            *out++ = Hex[u & 0xf];
        } else {
            *out++ = char(0xe0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3f));
            *out++ = char(0x80 | (u & 0x3f));
        }
    }
    *out++ = '"';
    // Cuts off the unused part of the worst-case room; without this the array would end in
    // leftover bytes.
    json.resize(out - json.constData());
}

QByteArray serializeTextResult(const QJsonValue &id, QStringView text, bool isError)
{
    // The members in the order QJsonObject keeps them (by name), so that the bytes are those
    // of serialize(result(...)). The id is written by QJsonDocument itself, for its number
    // format.
    QByteArray idJson = serialize(QJsonArray{id});
    QByteArray json;
    // Only a first estimate that sets no limit, as appendString() enlarges the array when it needs
    // more.
    json.reserve(96 + idJson.size() + text.size());
    // The id was serialized inside an array, because QJsonDocument writes only objects and arrays
    // at the top level. For the id 7 that gives "[7]", and dropping the first and last byte leaves
    // "7".
    json.append("{\"id\":").append(QByteArrayView(idJson).sliced(1, idJson.size() - 2));
    json.append(",\"jsonrpc\":\"2.0\",\"result\":{\"content\":[{\"text\":");
    appendString(json, text);
    json.append(",\"type\":\"text\"}],\"isError\":").append(isError ? "true" : "false").append("}}");
    return json;
}
} // namespace McpProtocolJsonRpc
