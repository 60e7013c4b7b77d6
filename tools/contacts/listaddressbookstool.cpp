/*
 * Publishes contact_list_address_books, a read-only tool with no parameters, and starts a
 * ListAddressBooksToolJob for each call; there is nothing to check or set first.
 */
#include "listaddressbookstool.h"

#include "listaddressbookstooljob.h"

using namespace Qt::StringLiterals;

McpProtocolTool ListAddressBooksTool::definition() const
{
    McpProtocolTool tool =
        createTool(u"contact_list_address_books"_s, tr("List Address Books"), u"List the Corvel address books"_s,
                   McpProtocolToolKind::ReadOnly, QJsonObject(), QStringList());
    addToolCategory(tool, ToolCategory::Contact);
    return tool;
}

void ListAddressBooksTool::execute(McpProtocolServerToolCall *call)
{
    // The tool takes no arguments; whatever a client sends is ignored.
    auto *job = ToolJobBase::create<ListAddressBooksToolJob>(call);
    job->start();
}
