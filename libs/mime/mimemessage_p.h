#pragma once

#include "mimegmime_p.h"
#include "mimemessage.h"

#include <QSharedData>

namespace Mime
{
// Owns one reference to the GMime message. A detach (the copy constructor) writes the message
// out and parses it again: GMime has no deep copy of its own, and the bytes are exactly what
// the copy has to hold.
class MessagePrivate : public QSharedData
{
public:
    explicit MessagePrivate(Internal::GObjectPtr<GMimeMessage> message)
        : message(std::move(message))
    { }
    MessagePrivate(const MessagePrivate &other)
        : QSharedData(other)
        , message(Internal::parseMessage(Internal::toBytes(GMIME_OBJECT(other.message.get()))))
    { }
    MessagePrivate &operator=(const MessagePrivate &) = delete;

    GMimeObject *object() const { return GMIME_OBJECT(message.get()); }

    Internal::GObjectPtr<GMimeMessage> message;
};
} // namespace Mime
