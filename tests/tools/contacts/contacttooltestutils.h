#pragma once

// Running the contact tools against the real store of the test's XDG_DATA_HOME.

#include <tooltestutils.h>

namespace ContactToolTest
{
using namespace ToolTest;
} // namespace ContactToolTest
