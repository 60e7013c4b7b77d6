/*
 * Implements three tools that describe themselves through definition() and answer through
 * finishWithText(), whose second argument marks the result as an error. Two of them answer inside
 * handleCall(); the slow one returns first and answers from a timer, so it has to cope with a call
 * that is cancelled or deleted in between.
 */
#include "mcptesttools.h"

#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <mcpprotocol/mcpprotocolservertoolcall.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

EchoTool::EchoTool(const QString &name)
    : mName(name)
{ }

McpProtocolTool EchoTool::definition() const
{
    return createTool(mName, u"Echo"_s, u"Returns its arguments as JSON."_s, McpProtocolToolKind::ReadOnly,
                      QJsonObject{{u"text"_s, schemaProperty(u"string"_s, u"Any text."_s)}}, {});
}

void EchoTool::handleCall(McpProtocolServerToolCall *call)
{
    QJsonObject object;
    const McpProtocolServerToolCall::Arguments arguments = call->arguments();
    for (auto it = arguments.constBegin(); it != arguments.constEnd(); ++it)
        object.insert(it.key(), it.value());
    call->finishWithText(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)), false);
}

McpProtocolTool SlowTool::definition() const
{
    return createTool(u"slow"_s, u"Slow"_s, u"Answers after ms milliseconds."_s, McpProtocolToolKind::ReadOnly,
                      QJsonObject{{u"ms"_s, schemaProperty(u"integer"_s, u"Delay in milliseconds."_s)}}, {});
}

void SlowTool::handleCall(McpProtocolServerToolCall *call)
{
    const QJsonValue msValue = call->arguments().value(u"ms"_s);
    // An absent ms means 1000. A provided one goes through integer(), and an empty result is
    // refused below like a negative number instead of falling back to the default.
    const std::optional<qint64> ms =
        McpProtocolServerToolArguments::isProvided(msValue) ? McpProtocolServerToolArguments::integer(msValue) : 1000;
    if (!ms || *ms < 0) {
        call->finishWithText(u"Argument ms must be a non-negative integer"_s, true);
        return;
    }
    // The timer is the call's child: when the library drops the call, the timer goes too.
    auto *timer = new QTimer(call);
    timer->setSingleShot(true);
    // The guard turns null when the call is deleted, so the timer's handler cannot answer through
    // a dangling pointer.
    QPointer<McpProtocolServerToolCall> guard(call);
    QObject::connect(timer, &QTimer::timeout, call, [guard, ms]() {
        if (guard)
            guard->finishWithText(u"slept %1 ms"_s.arg(*ms), false);
    });
    // Stopping the timer is what keeps a cancelled call unanswered. The name is copied now, so the
    // handler does not need the call.
    QObject::connect(call, &McpProtocolServerToolCall::cancelled, timer, [timer, name = call->name()]() {
        timer->stop();
        std::fprintf(stderr, "cancelled %s\n", qPrintable(name));
        std::fflush(stderr);
    });
    // The timer takes an int, so larger delays are capped: 3000000000 becomes 2147483647.
    timer->start(int(qMin<qint64>(*ms, std::numeric_limits<int>::max())));
}

McpProtocolTool ErrorTool::definition() const
{
    return createTool(u"error"_s, u"Error"_s, u"Always fails."_s, McpProtocolToolKind::ReadOnly,
                      QJsonObject{{u"message"_s, schemaProperty(u"string"_s, u"The error text."_s)}}, {});
}

void ErrorTool::handleCall(McpProtocolServerToolCall *call)
{
    QString message = u"error requested"_s;
    if (!McpProtocolServerToolArguments::readOptionalString(call->arguments(), u"message"_s, &message)) {
        call->finishWithText(u"Argument message must be a string"_s, true);
        return;
    }
    call->finishWithText(message, true);
}
