#include "exporter.h"

namespace CorvelCtl
{
Exporter::~Exporter() = default;
} // namespace CorvelCtl
