#pragma once

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The one way tools read their arguments.
namespace McpProtocolServerToolArguments
{
using Arguments = QMap<QString, QJsonValue>;

// The value as a 64-bit integer; empty unless it is a JSON number with an integral value
// that fits.
std::optional<qint64> integer(const QJsonValue &value);

// The value as a boolean; empty unless it is a JSON boolean.
std::optional<bool> boolean(const QJsonValue &value);

// False for null and undefined, true for everything else.
bool isProvided(const QJsonValue &value);

// Reads an optional string argument. Returns false if the argument is present and not a
// string; otherwise true, with *text set to the string, or left unchanged when absent.
bool readOptionalString(const Arguments &arguments, const QString &name, QString *text);

// Reads a list of strings. Null or undefined: true and an empty list. An array whose every
// element is a string: true and the strings. Anything else: false.
bool readStringList(const QJsonValue &value, QStringList *list);
} // namespace McpProtocolServerToolArguments
