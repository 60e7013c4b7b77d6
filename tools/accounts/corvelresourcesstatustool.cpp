/*
 * Answers a tool call with one text line for each resource among the agent instances. execute()
 * takes the instances from the agent manager, skips those without the "Resource" capability and
 * has statusWord() turn the status number into a word. The call is finished once on each path:
 * with the lines, with a note that there are none, or with an error.
 */
#include "corvelresourcesstatustool.h"

#include <corvel/corvelagentmanager.h>

using namespace Qt::StringLiterals;

McpProtocolTool CorvelResourcesStatusTool::definition() const
{
    McpProtocolTool tool = createTool(u"corvel_resources_status"_s, tr("Corvel Resources Status"),
                                      u"List Corvel resources and their status"_s, McpProtocolToolKind::ReadOnly,
                                      QJsonObject(), QStringList());
    addToolCategory(tool, ToolCategory::Corvel);
    return tool;
}

QString CorvelResourcesStatusTool::statusWord(int status)
{
    switch (status) {
    case Corvel::AgentInstance::Idle:
        return u"idle"_s;
    case Corvel::AgentInstance::Running:
        return u"running"_s;
    case Corvel::AgentInstance::Broken:
        return u"broken"_s;
    case Corvel::AgentInstance::NotConfigured:
        return u"not configured"_s;
    }
    return u"unknown"_s;
}

void CorvelResourcesStatusTool::execute(McpProtocolServerToolCall *call)
{
    // The tool takes no arguments; whatever a client sends is ignored.
    const Corvel::AgentManager *manager = Corvel::AgentManager::self();
    const Corvel::AgentInstance::List instances = manager->instances();
    // An unreadable store is no store without resources: say why instead.
    const QString error = manager->lastErrorText();
    // An error counts only if the list is empty; with instances at hand they are still listed.
    if (instances.isEmpty() && !error.isEmpty()) {
        call->finishWithText(tr("Reading the Corvel resources failed: %1").arg(error), true);
        return;
    }

    QStringList lines;
    for (const Corvel::AgentInstance &instance : instances) {
        if (!instance.type().capabilities().contains(u"Resource"_s)) {
            continue;
        }
        // The four texts are filled in by one arg() call, so a "%1" inside a name is not replaced
        // in turn. A line reads like "Name (identifier): idle, online".
        QString line = u"%1 (%2): %3, %4"_s.arg(instance.name(), instance.identifier(), statusWord(instance.status()),
                                                instance.isOnline() ? u"online"_s : u"offline"_s);
        if (!instance.statusMessage().isEmpty()) {
            line += u" - "_s + instance.statusMessage();
        }
        lines.append(line);
    }
    // Reached also when there are agents but none is a resource. This is a normal answer, hence
    // the false.
    if (lines.isEmpty()) {
        call->finishWithText(tr("No Corvel resource found"), false);
        return;
    }
    call->finishWithText(lines.join(u'\n'), false);
}
