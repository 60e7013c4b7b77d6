#include "toolbase.h"

#include "corvelmcpprotocol_debug.h"
#include "corvelmcpprotocolconfig.h"
#include "toolmeta.h"

#include <desktop/desktopconfig.h>
#include <desktop/desktopnotification.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace
{
// One confirmation at a time in the whole process: the user answers one question, and a
// second data-changing call is refused instead of stacking notifications.
bool sConfirmationPending = false;
std::chrono::milliseconds sConfirmationTimeout = std::chrono::seconds(60);

constexpr qsizetype MaxValueLength = 80;

// A password never shows on the desktop, not even its length: every argument of this name
// reads as the same mask, whatever it holds.
const QString sPasswordArgument = u"password"_s;
const QString sPasswordMask = u"********"_s;

QString renderValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 6);
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return u"null"_s;
}

QString shortened(const QString &text)
{
    if (text.size() <= MaxValueLength) {
        return text;
    }
    qsizetype keep = MaxValueLength - 1;
    // Never cut a surrogate pair in half: the notification would show a broken character.
    if (text.at(keep - 1).isHighSurrogate()) {
        --keep;
    }
    return text.left(keep) + QChar(0x2026);
}

bool askModify()
{
    const Desktop::ConfigPtr config = Desktop::Config::openConfig(CorvelMcpProtocolConfig::fileName());
    return config->group(CorvelMcpProtocolConfig::generalGroup())
        .readEntry(CorvelMcpProtocolConfig::askModifyKey(), CorvelMcpProtocolConfig::askModifyDefault);
}

enum ConfirmationAction : unsigned int {
    AcceptAction = 1,
    RejectAction = 2,
};
} // namespace

ToolBase::~ToolBase() = default;

bool ToolBase::isConfirmationPending()
{
    return sConfirmationPending;
}

std::chrono::milliseconds ToolBase::confirmationTimeout()
{
    return sConfirmationTimeout;
}

void ToolBase::setConfirmationTimeout(std::chrono::milliseconds timeout)
{
    sConfirmationTimeout = timeout;
}

QString ToolBase::argumentSummary(const McpProtocolServerToolCall::Arguments &arguments)
{
    QStringList lines;
    lines.reserve(arguments.size());
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        const QString value =
            it.key() == sPasswordArgument ? sPasswordMask : shortened(renderValue(it.value()).simplified());
        lines.append(u"%1: %2"_s.arg(it.key().toHtmlEscaped(), value.toHtmlEscaped()));
    }
    return lines.join(u'\n');
}

void ToolBase::addToolCategory(McpProtocolTool &tool, ToolCategory category)
{
    switch (category) {
    case ToolCategory::Mail:
        McpProtocolCommonUtils::addToolMeta(tool, u"mail"_s, tr("Mail"));
        return;
    case ToolCategory::Contact:
        McpProtocolCommonUtils::addToolMeta(tool, u"contact"_s, tr("Contact"));
        return;
    case ToolCategory::Calendar:
        McpProtocolCommonUtils::addToolMeta(tool, u"calendar"_s, tr("Calendar"));
        return;
    case ToolCategory::Corvel:
        break;
    }
    // Unknown values fall back to the store's own category.
    McpProtocolCommonUtils::addToolMeta(tool, u"corvel"_s, tr("Corvel"));
}

void ToolBase::markIdempotent(McpProtocolTool &tool)
{
    McpProtocolToolAnnotations annotations = tool.annotations().value_or(McpProtocolToolAnnotations());
    annotations.setIdempotentHint(true);
    tool.setAnnotations(annotations);
}

bool ToolBase::isReadOnly() const
{
    if (!mReadOnly) {
        const std::optional<McpProtocolToolAnnotations> annotations = definition().annotations();
        mReadOnly = annotations && annotations->readOnlyHint().value_or(false);
    }
    return *mReadOnly;
}

void ToolBase::handleCall(McpProtocolServerToolCall *call)
{
    if (isReadOnly() || !askModify()) {
        execute(call);
        return;
    }
    if (sConfirmationPending) {
        call->finishWithText(tr("Another confirmation is pending"), true);
        return;
    }
    askConfirmation(call, definition());
}

void ToolBase::askConfirmation(McpProtocolServerToolCall *call, const McpProtocolTool &tool)
{
    sConfirmationPending = true;

    auto *notification = new Desktop::Notification(u"Mcp-Tool-Confirmation"_s, Desktop::Notification::Flag::Persistent);
    notification->setTitle(tr("MCP tool asks confirmation"));
    const QString toolName = tool.title().value_or(call->name());
    notification->setText(tr("Run \"%1\"?\n%2").arg(toolName, argumentSummary(call->arguments())));

    // The first reaction wins; the others find the flag set and do nothing. The flag lives
    // as long as the last reaction holding it.
    auto handled = std::make_shared<bool>(false);
    QPointer<Desktop::Notification> guardedNotification(notification);
    QPointer<McpProtocolServerToolCall> guardedCall(call);

    auto refuse = [handled, guardedNotification, guardedCall]() {
        *handled = true;
        sConfirmationPending = false;
        if (guardedNotification) {
            guardedNotification->close();
        }
        if (guardedCall) {
            guardedCall->finishWithText(tr("Action refused by user"), true);
        }
    };

    notification->setActions({tr("Accept"), tr("Reject")});

    // Reactions that finish the call live as long as the call (its object is their context).
    QObject::connect(notification, &Desktop::Notification::activated, call,
                     [this, handled, refuse, call](unsigned int action) {
                         if (*handled) {
                             return;
                         }
                         if (action == AcceptAction) {
                             *handled = true;
                             sConfirmationPending = false;
                             execute(call);
                         } else if (action == RejectAction) {
                             refuse();
                         }
                     });
    QObject::connect(notification, &Desktop::Notification::closed, call, [handled, refuse]() {
        if (!*handled) {
            refuse();
        }
    });
    QTimer::singleShot(sConfirmationTimeout, Qt::CoarseTimer, call, [handled, refuse]() {
        if (!*handled) {
            refuse();
        }
    });
    // This one lives as long as the notification: a vanished call closes its question. The
    // flag is set before closing, so the closed reaction never touches the dying call.
    QObject::connect(call, &QObject::destroyed, notification, [handled, guardedNotification]() {
        if (!*handled) {
            *handled = true;
            sConfirmationPending = false;
        }
        if (guardedNotification) {
            guardedNotification->close();
        }
    });

    notification->sendEvent();
}
