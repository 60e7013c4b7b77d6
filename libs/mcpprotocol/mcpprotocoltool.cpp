#include "mcpprotocoltool.h"

using namespace Qt::StringLiterals;

namespace
{
void insertHint(QJsonObject &json, const QString &key, const std::optional<bool> &hint)
{
    if (hint)
        json.insert(key, *hint);
}
} // namespace

QJsonObject McpProtocolToolAnnotations::toJson() const
{
    QJsonObject json;
    if (mTitle)
        json.insert(u"title"_s, *mTitle);
    insertHint(json, u"readOnlyHint"_s, mReadOnlyHint);
    insertHint(json, u"destructiveHint"_s, mDestructiveHint);
    insertHint(json, u"idempotentHint"_s, mIdempotentHint);
    insertHint(json, u"openWorldHint"_s, mOpenWorldHint);
    return json;
}

QJsonObject McpProtocolTool::toJson() const
{
    QJsonObject json{{u"name"_s, mName}};
    if (mTitle)
        json.insert(u"title"_s, *mTitle);
    if (!mDescription.isEmpty())
        json.insert(u"description"_s, mDescription);
    // Clients reject a tool without an object schema, so a tool that never set one still
    // says it takes an (empty) object.
    json.insert(u"inputSchema"_s, mInputSchema.isEmpty() ? QJsonObject{{u"type"_s, u"object"_s}} : mInputSchema);
    if (mAnnotations)
        json.insert(u"annotations"_s, mAnnotations->toJson());
    if (!mMeta.isEmpty())
        json.insert(u"_meta"_s, mMeta);
    return json;
}
