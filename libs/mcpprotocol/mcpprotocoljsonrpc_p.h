#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

// JSON-RPC 2.0 envelopes as the protocol object reads and writes them.
namespace McpProtocolJsonRpc
{
enum ErrorCode : int {
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
    // Transport-level refusals that carry no JSON-RPC meaning of their own.
    ServerError = -32000,
};

enum class Kind {
    Invalid,
    Request,
    Notification,
    Response,
};

struct Message
{
    Kind kind = Kind::Invalid;
    QString method;
    // The request id (string or number); undefined unless kind is Request or Response.
    QJsonValue id = QJsonValue(QJsonValue::Undefined);
    // params when present; undefined when absent.
    QJsonValue params = QJsonValue(QJsonValue::Undefined);
    // Why kind is Invalid.
    QString problem;
};

Message classify(const QJsonValue &value);

bool isValidId(const QJsonValue &id);
// A key under which an id can be looked up; a string "1" and a number 1 differ.
QString idKey(const QJsonValue &id);

QJsonObject result(const QJsonValue &id, const QJsonObject &result);
// An error response; an undefined or invalid id is written as null.
QJsonObject error(const QJsonValue &id, int code, const QString &message);

// Compact UTF-8 JSON (QJsonDocument's default indents).
QByteArray serialize(const QJsonObject &object);
QByteArray serialize(const QJsonArray &array);

// serialize(result(id, ...)) of a tools/call result with one text content item, byte for
// byte, written in one pass: an answer may be megabytes of text, which would otherwise be
// copied into a JSON object and encoded from there.
QByteArray serializeTextResult(const QJsonValue &id, QStringView text, bool isError);
// Appends `text` as a JSON string as QJsonDocument writes it: quoted, with the quote, the
// backslash and the control characters escaped, everything else as UTF-8 (a lone surrogate
// as its escape).
void appendString(QByteArray &json, QStringView text);
} // namespace McpProtocolJsonRpc
