// The device-context table of the GDI stand-in as its other sources see it (internal).
#pragma once

#include "outside/gdi/Gdi.h"

namespace gdi::detail {

// Whether dc is a live memory device context.
bool IsMemoryDc(HDC dc);

} // namespace gdi::detail
