#pragma once

#include <QObject>

namespace Corvel
{
// The roles a mail folder can play for the user's mail.
class SpecialMailCollections
{
    Q_GADGET
public:
    enum Type {
        Inbox,
        Outbox,
        SentMail,
        Trash,
        Drafts,
        Templates,
    };
    Q_ENUM(Type)
};
} // namespace Corvel
