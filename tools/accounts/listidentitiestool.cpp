#include "listidentitiestool.h"

#include <identity/identitymanager.h>

using namespace Qt::StringLiterals;

McpProtocolTool ListIdentitiesTool::definition() const
{
    McpProtocolTool tool = createTool(u"mail_list_identities"_s, tr("List Identities"), u"List the identities"_s,
                                      McpProtocolToolKind::ReadOnly, QJsonObject(), QStringList());
    addToolCategory(tool, ToolCategory::Mail);
    return tool;
}

void ListIdentitiesTool::execute(McpProtocolServerToolCall *call)
{
    // The tool takes no arguments; whatever a client sends is ignored.
    QStringList lines;
    for (const Identities::Identity &identity : Identities::IdentityManager::self()->identities()) {
        QString line =
            u"%1 %2 (uoid %3)"_s.arg(identity.identityName(), identity.primaryEmailAddress()).arg(identity.uoid());
        if (identity.isDefault()) {
            line += u" [default]"_s;
        }
        lines.append(line);
    }
    if (lines.isEmpty()) {
        call->finishWithText(tr("No Identity found"), false);
        return;
    }
    call->finishWithText(lines.join(u'\n'), false);
}
