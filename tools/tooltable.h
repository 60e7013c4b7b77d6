#pragma once

#include <QString>

#include <memory>
#include <span>
#include <vector>

class ToolBase;

// The server's tools in the fixed order of the MCP tool list. Every tool has its place
// here; a place whose tool is not built yet has no factory and is skipped.
namespace ToolTable
{
struct Entry
{
    const char *name;
    std::unique_ptr<ToolBase> (*create)();
};

std::span<const Entry> entries();

// Creates the available tools, in table order.
std::vector<std::unique_ptr<ToolBase>> createTools();
} // namespace ToolTable
