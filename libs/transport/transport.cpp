/*
 * Sets only the id; every other setting keeps its default.
 */
#include "transport.h"

namespace Transports
{
Transport::Transport(Id id)
    : mId(id)
{ }
} // namespace Transports
