#include "senderidentity.h"

namespace Quillo
{
QList<SenderIdentity> loadIdentities()
{
    return {};
}
} // namespace Quillo
