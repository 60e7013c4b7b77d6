#pragma once

// Running the mail tools against the real store of the test's XDG_DATA_HOME.

#include <tooltestutils.h>

namespace MailToolTest
{
using namespace ToolTest;

// Stores raw message bytes as a mail of the collection; an invalid item on failure.
inline Corvel::Item storeMail(const QByteArray &raw, const Corvel::Collection &collection)
{
    return storePayload(raw, collection, QStringLiteral("message/rfc822"));
}

// A mail folder under parent; an invalid collection on failure.
inline Corvel::Collection createMailFolder(const QString &name, const Corvel::Collection &parent)
{
    return createCollection(name, parent, {QStringLiteral("message/rfc822"), Corvel::Collection::mimeType()});
}
} // namespace MailToolTest
