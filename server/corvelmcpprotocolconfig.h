#pragma once

#include <QString>

// Names shared by the program and its settings plug-in: both read and write this file
// and nothing else.
namespace CorvelMcpProtocolConfig
{
inline QString fileName()
{
    return QStringLiteral("corvelmcpprotocolrc");
}
inline QString generalGroup()
{
    return QStringLiteral("General");
}
inline QString enabledKey()
{
    return QStringLiteral("Enabled");
}
inline QString askModifyKey()
{
    return QStringLiteral("AskModify");
}
constexpr bool enabledDefault = false;
constexpr bool askModifyDefault = true;
} // namespace CorvelMcpProtocolConfig
