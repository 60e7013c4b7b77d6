#include "mcpprotocolimplementation.h"

using namespace Qt::StringLiterals;

QJsonObject McpProtocolImplementation::toJson() const
{
    QJsonObject json{{u"name"_s, mName}, {u"version"_s, mVersion}};
    // The title arrived with a later protocol revision; older clients ignore it, so it is
    // only written when there is one.
    if (!mTitle.isEmpty())
        json.insert(u"title"_s, mTitle);
    return json;
}
