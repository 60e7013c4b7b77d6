/*
 * Holds the server's tool list as one constant array and builds the tools from it. Each entry
 * pairs a name with a factory function, or with a null pointer where no tool can be made.
 * entries() exposes the whole array, null places included, while createTools() walks the same
 * array and calls the factories that exist. No state is kept between calls: each call to
 * createTools() builds a new set that the caller owns.
 */
#include "tooltable.h"

#include "toolbase.h"

#include "calendar/calendareventstool.h"
#include "calendar/createeventtool.h"
#include "calendar/createjournaltool.h"
#include "calendar/createtodotool.h"
#include "calendar/deleteincidencetool.h"
#include "calendar/freebusytool.h"
#include "calendar/listcalendarstool.h"
#include "calendar/todolisttool.h"
#include "calendar/updateincidencetool.h"
#include "contacts/contactgroupexpandtool.h"
#include "contacts/contactsearchtool.h"
#include "contacts/createcontactgrouptool.h"
#include "contacts/createcontacttool.h"
#include "contacts/deletecontacttool.h"
#include "contacts/listaddressbookstool.h"
#include "contacts/upcomingbirthdaystool.h"
#include "contacts/updatecontacttool.h"
#include "mail/createmailtool.h"
#include "mail/editmailtool.h"
#include "mail/forwardmailtool.h"
#include "mail/markmailtool.h"
#include "mail/movemailtool.h"
#include "mail/openmailtool.h"
#include "mail/replymailtool.h"
#include "mail/searchmailtool.h"

namespace
{
// Gives every tool type a factory with the same signature, so that plain function pointers fit
// into the constant table. Tool must derive from ToolBase and have a default constructor.
template<typename Tool> std::unique_ptr<ToolBase> make()
{
    return std::make_unique<Tool>();
}

// Order matters: it is the order clients see in the tool list.
constexpr ToolTable::Entry sEntries[] = {
    {"contact_search", make<ContactSearchTool>},
    {"contact_group_expand", make<ContactGroupExpandTool>},
    {"contact_list_address_books", make<ListAddressBooksTool>},
    {"contact_upcoming_birthdays", make<UpcomingBirthdaysTool>},
    {"calendar_events", make<CalendarEventsTool>},
    {"calendar_free_busy", make<FreeBusyTool>},
    {"calendar_todo_list", make<TodoListTool>},
    {"corvel_resources_status", nullptr},
    {"contact_create", make<CreateContactTool>},
    {"mail_search", make<SearchMailTool>},
    {"mail_create", make<CreateMailTool>},
    {"mail_open", make<OpenMailTool>},
    {"mail_reply", make<ReplyMailTool>},
    {"mail_forward", make<ForwardMailTool>},
    {"mail_edit", make<EditMailTool>},
    {"calendar_create_event", make<CreateEventTool>},
    {"calendar_create_todo", make<CreateTodoTool>},
    {"calendar_create_journal", make<CreateJournalTool>},
    {"calendar_list", make<ListCalendarsTool>},
    {"mail_list_identities", nullptr},
    {"mail_mark", make<MarkMailTool>},
    {"contact_update", make<UpdateContactTool>},
    {"calendar_update_incidence", make<UpdateIncidenceTool>},
    {"contact_delete", make<DeleteContactTool>},
    {"calendar_delete_incidence", make<DeleteIncidenceTool>},
    {"mail_move", make<MoveMailTool>},
    {"contact_group_create", make<CreateContactGroupTool>},
    {"mail_create_transport", nullptr},
    {"mail_create_identity", nullptr},
};
} // namespace

std::span<const ToolTable::Entry> ToolTable::entries()
{
    // The span refers to the static array, so it stays valid for the whole run of the program and
    // copies nothing.
    return sEntries;
}

std::vector<std::unique_ptr<ToolBase>> ToolTable::createTools()
{
    std::vector<std::unique_ptr<ToolBase>> tools;
    for (const Entry &entry : sEntries) {
        // Skipping null factories shifts the positions: of 29 entries 4 have none, which leaves 25
        // tools, and contact_create is at index 8 in the table but at index 7 in the result. An
        // index into one must not be used for the other.
        if (entry.create) {
            tools.push_back(entry.create());
        }
    }
    return tools;
}
