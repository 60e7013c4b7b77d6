#pragma once

#include <mcpprotocol/mcpprotocolservertoolcall.h>

#include <QCoreApplication>
#include <QDate>
#include <QString>

#include <optional>

// Argument checks that many tools share. Each read* function either returns the value or
// finishes the call with the argument error ("Argument <name> must be ...") and returns
// nothing, so that execute() can stop at the first bad argument:
//
//     const auto id = ToolArguments::readPositiveId(call, u"id"_s);
//     if (!id) {
//         return;
//     }
namespace ToolArguments
{
// A JSON integer greater than 0. Absent or not an integer: "Argument %1 must be an
// integer"; 0 or negative: "Argument %1 must be a positive integer".
std::optional<qint64> readPositiveId(McpProtocolServerToolCall *call, const QString &name);

// Like readPositiveId(), but an absent (null) value is allowed and gives absentValue.
std::optional<qint64> readOptionalPositiveId(McpProtocolServerToolCall *call, const QString &name, qint64 absentValue);

// A calendar date written exactly as yyyy-MM-dd; an invalid date for anything else (a date
// that does not exist, another form, or text after the date).
QDate parseIsoDate(const QString &text);

// The value's string trimmed at both ends; any value that is not a string reads as empty.
QString trimmedString(const QJsonValue &value);

// A string whose trimmed text is not empty (absent and non-string values included):
// "Argument %1 must be a non-empty string". Returns the trimmed text.
std::optional<QString> readNonEmptyString(McpProtocolServerToolCall *call, const QString &name);

// The longest search text a tool takes, in characters: far beyond any name, address or
// phrase, and short enough that folding and matching it costs next to nothing.
inline constexpr qsizetype MaxQueryLength = 1000;

// A search text: a non-empty string as readNonEmptyString() reads it, of at most
// MaxQueryLength characters (code points) once trimmed; a longer one: "Argument %1 must be
// a string of at most %2 characters".
std::optional<QString> readSearchQuery(McpProtocolServerToolCall *call, const QString &name);

// Finishes the call with "Argument %1 must be %2"-style texts; for checks of one tool.
void finishWithArgumentError(McpProtocolServerToolCall *call, const QString &text);

// An optional JSON integer from 1 to maximum: absent (null) gives defaultValue. An integer
// outside that range: "Argument %1 must be an integer between 1 and %2" (%2 the maximum);
// any other value that is provided: "Argument %1 must be an integer".
std::optional<qint64> readOptionalBoundedInteger(McpProtocolServerToolCall *call, const QString &name, qint64 maximum,
                                                 qint64 defaultValue);
} // namespace ToolArguments
