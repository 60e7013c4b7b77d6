#include "mcpprotocolversion_p.h"

using namespace Qt::StringLiterals;

QStringList McpProtocolVersion::supported()
{
    return {u"2025-11-25"_s, u"2025-06-18"_s, u"2025-03-26"_s};
}

QString McpProtocolVersion::latest()
{
    return supported().constFirst();
}

QString McpProtocolVersion::fallback()
{
    return u"2025-03-26"_s;
}

bool McpProtocolVersion::isSupported(const QString &version)
{
    return supported().contains(version);
}

QString McpProtocolVersion::negotiate(const QString &requested)
{
    // A client that asks for a revision we do not know gets our newest; it then decides
    // whether it can speak that or disconnects.
    return isSupported(requested) ? requested : latest();
}

bool McpProtocolVersion::allowsBatches(const QString &version)
{
    return version == u"2025-03-26"_s;
}
