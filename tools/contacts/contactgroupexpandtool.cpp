/*
 * Declares a read-only tool with one required argument and turns a call into a running job. The
 * query is read first, and a job is created once there is one to search for. From start() on, the
 * job does the search and gives the answer.
 */
#include "contactgroupexpandtool.h"

#include "contactgroupexpandtooljob.h"

#include <toolarguments.h>

using namespace Qt::StringLiterals;

McpProtocolTool ContactGroupExpandTool::definition() const
{
    QJsonObject properties;
    properties.insert(u"query"_s, schemaProperty(u"string"_s, u"Group name to search for"_s));
    McpProtocolTool tool = createTool(u"contact_group_expand"_s, tr("Search Contact Group"),
                                      u"Search contact group in the Corvel address books by name and expand it"_s,
                                      McpProtocolToolKind::ReadOnly, properties, {u"query"_s});
    addToolCategory(tool, ToolCategory::Contact);
    return tool;
}

void ContactGroupExpandTool::execute(McpProtocolServerToolCall *call)
{
    const std::optional<QString> query = ToolArguments::readSearchQuery(call, u"query"_s);
    // Without a query the call ends here, before a job exists.
    if (!query) {
        return;
    }
    auto *job = ToolJobBase::create<ContactGroupExpandToolJob>(call);
    job->setSearchString(*query);
    job->start();
}
