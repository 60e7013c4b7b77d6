#pragma once

#include <QtGlobal>

// The group a tool belongs to, shown to clients in the tool's metadata.
enum class ToolCategory : quint8 {
    Mail = 0,
    Contact = 1,
    Calendar = 2,
    Corvel = 3,
};
