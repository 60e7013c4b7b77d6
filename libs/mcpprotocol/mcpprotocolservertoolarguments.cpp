/*
 * Turns the JSON values of a tool call into C++ types without coercion: the string "5" is no
 * integer and the number 1 is no boolean. The single-value converters report a refusal as an empty
 * optional, while the read functions return false and accept null or undefined as an argument left
 * out.
 */
#include "mcpprotocolservertoolarguments.h"

#include <QJsonArray>
#include <QVariant>

#include <cmath>

std::optional<qint64> McpProtocolServerToolArguments::integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // Integers that the parser kept exact stay exact (beyond 2^53 a double would round).
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    // 2^63 is exactly representable as a double; the range of qint64 is [-2^63, 2^63).
    constexpr double limit = 9223372036854775808.0;
    // Casting a double outside the range of qint64 is undefined behaviour, so this check must
    // precede the cast. -2^63 passes, 2^63 does not.
    if (number < -limit || number >= limit)
        return std::nullopt;
    return static_cast<qint64>(number);
}

std::optional<bool> McpProtocolServerToolArguments::boolean(const QJsonValue &value)
{
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

bool McpProtocolServerToolArguments::isProvided(const QJsonValue &value)
{
    return !value.isNull() && !value.isUndefined();
}

bool McpProtocolServerToolArguments::readOptionalString(const Arguments &arguments, const QString &name, QString *text)
{
    // An absent name yields a null value, so it is treated like an explicit null.
    const QJsonValue value = arguments.value(name);
    if (!isProvided(value))
        return true;
    if (!value.isString())
        return false;
    if (text)
        *text = value.toString();
    return true;
}

bool McpProtocolServerToolArguments::readStringList(const QJsonValue &value, QStringList *list)
{
    QStringList strings;
    if (isProvided(value)) {
        if (!value.isArray())
            return false;
        const QJsonArray array = value.toArray();
        strings.reserve(array.size());
        for (const QJsonValue &element : array) {
            if (!element.isString())
                return false;
            strings.append(element.toString());
        }
    }
    // Reached only on success: ["a", 1] leaves *list untouched, whereas null empties it.
    if (list)
        *list = strings;
    return true;
}
