/*
 * Copies each identity out of the shared identity manager into plain SenderIdentity values, so
 * that a caller works on a snapshot that later changes in the manager don't reach.
 */
#include "senderidentity.h"

#include <identity/identitymanager.h>

namespace Quillo
{
QList<SenderIdentity> loadIdentities()
{
    // Read anew for every window: the server or another program may have added one.
    const Identities::IdentityManager *manager = Identities::IdentityManager::self();
    const Identities::Identity fallback = manager->defaultIdentity();
    QList<SenderIdentity> identities;
    for (const Identities::Identity &identity : manager->identities()) {
        SenderIdentity sender;
        sender.uoid = identity.uoid();
        sender.name = identity.identityName();
        sender.fullName = identity.fullName();
        sender.address = identity.primaryEmailAddress();
        sender.aliases = identity.emailAliases();
        sender.replyTo = identity.replyToAddress();
        sender.cc = identity.cc();
        sender.bcc = identity.bcc();
        // A signature that is switched off may still have text; leaving the field empty is what
        // tells the two cases apart.
        if (identity.signature().enabled) {
            sender.signature = identity.signature().text;
        }
        sender.draftsFolder = identity.drafts();
        sender.transport = identity.transport();
        // The default goes to the front wherever the manager lists it, and the others keep their
        // order: A, B, C with B as the default becomes B, A, C.
        if (identity.uoid() == fallback.uoid()) {
            identities.prepend(sender);
        } else {
            identities.append(sender);
        }
    }
    return identities;
}
} // namespace Quillo
