/*
 * Reads and checks single arguments of a tool call. The read functions build on each other: the
 * optional id on the required one, the search query on the non-empty string. Their errors go out
 * through finishWithArgumentError(), so a caller that gets nothing back must return without
 * finishing the call again.
 */
#include "toolarguments.h"

#include <mcpprotocol/mcpprotocolservertoolarguments.h>

#include <algorithm>

namespace
{
// Free functions have no tr() of their own. The context "ToolArguments" is part of the key
// translations are looked up by, so changing it would lose them.
QString tr(const char *text)
{
    return QCoreApplication::translate("ToolArguments", text);
}
} // namespace

std::optional<qint64> ToolArguments::readPositiveId(McpProtocolServerToolCall *call, const QString &name)
{
    const std::optional<qint64> id = McpProtocolServerToolArguments::integer(call->arguments().value(name));
    if (!id) {
        finishWithArgumentError(call, tr("Argument %1 must be an integer").arg(name));
        return std::nullopt;
    }
    if (*id <= 0) {
        finishWithArgumentError(call, tr("Argument %1 must be a positive integer").arg(name));
        return std::nullopt;
    }
    return id;
}

std::optional<qint64> ToolArguments::readOptionalPositiveId(McpProtocolServerToolCall *call, const QString &name,
                                                            qint64 absentValue)
{
    if (!McpProtocolServerToolArguments::isProvided(call->arguments().value(name))) {
        // Returned without a check, so a caller may pass a value no real id can have, such as -1.
        return absentValue;
    }
    return readPositiveId(call, name);
}

QDate ToolArguments::parseIsoDate(const QString &text)
{
    // Qt's ISO reader stops after the date and would take "2024-05-01T12" or "2024-05-01x".
    static constexpr qsizetype DateLength = 10;
    if (text.size() != DateLength) {
        return {};
    }
    // The right length is not enough: "2026-02-30" has ten characters but names no day, and gives
    // an invalid date.
    return QDate::fromString(text, Qt::ISODate);
}

QString ToolArguments::trimmedString(const QJsonValue &value)
{
    return value.isString() ? value.toString().trimmed() : QString();
}

std::optional<QString> ToolArguments::readNonEmptyString(McpProtocolServerToolCall *call, const QString &name)
{
    const QString text = trimmedString(call->arguments().value(name));
    if (text.isEmpty()) {
        finishWithArgumentError(call, tr("Argument %1 must be a non-empty string").arg(name));
        return std::nullopt;
    }
    return text;
}

std::optional<QString> ToolArguments::readSearchQuery(McpProtocolServerToolCall *call, const QString &name)
{
    std::optional<QString> text = readNonEmptyString(call, name);
    if (!text) {
        return std::nullopt;
    }
    // Characters, not UTF-16 units: a letter outside the BMP counts once.
    const qsizetype characters =
        text->size() - std::count_if(text->cbegin(), text->cend(), [](QChar c) { return c.isLowSurrogate(); });
    // A character outside the BMP is a pair of units with exactly one low surrogate. 1000 such
    // characters take 2000 units, less 1000 low surrogates is 1000, and the query is still
    // accepted.
    if (characters > MaxQueryLength) {
        finishWithArgumentError(
            call, tr("Argument %1 must be a string of at most %2 characters").arg(name).arg(MaxQueryLength));
        return std::nullopt;
    }
    return text;
}

void ToolArguments::finishWithArgumentError(McpProtocolServerToolCall *call, const QString &text)
{
    call->finishWithText(text, true);
}

std::optional<qint64> ToolArguments::readOptionalBoundedInteger(McpProtocolServerToolCall *call, const QString &name,
                                                                qint64 maximum, qint64 defaultValue)
{
    const QJsonValue value = call->arguments().value(name);
    // The integer is tried first; only when there is none does isProvided() tell a value of the
    // wrong type from an absent one.
    if (const std::optional<qint64> number = McpProtocolServerToolArguments::integer(value)) {
        if (*number < 1 || *number > maximum) {
            finishWithArgumentError(call, tr("Argument %1 must be an integer between 1 and %2").arg(name).arg(maximum));
            return std::nullopt;
        }
        return number;
    }
    if (McpProtocolServerToolArguments::isProvided(value)) {
        finishWithArgumentError(call, tr("Argument %1 must be an integer").arg(name));
        return std::nullopt;
    }
    // The default is not held against the maximum, so it may lie outside the range asked of a
    // given value.
    return defaultValue;
}
