#pragma once

#include <QString>
#include <QStringList>

// The protocol revisions this server speaks, newest first.
namespace McpProtocolVersion
{
QStringList supported();
QString latest();
// What a request without a version header speaks when nothing else tells.
QString fallback();
bool isSupported(const QString &version);
// The revision answered to a client that asks for `requested` at initialize.
QString negotiate(const QString &requested);
// JSON-RPC batches exist in the oldest supported revision only; later ones removed them.
bool allowsBatches(const QString &version);
} // namespace McpProtocolVersion
