#pragma once

#include <toolbase.h>

// contact_list_address_books: every address book with its collection id, marking those
// that take no new contacts.
class ListAddressBooksTool : public ToolBase
{
    Q_DECLARE_TR_FUNCTIONS(ListAddressBooksTool)
public:
    McpProtocolTool definition() const override;

protected:
    void execute(McpProtocolServerToolCall *call) override;
};
