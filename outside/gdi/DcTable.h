// The device-context table of the GDI stand-in as its other sources see it (internal).
#pragma once

#include "outside/gdi/Gdi.h"
#include "outside/gdi/Regions.h"

#include <vector>

namespace gdi::detail {

// Whether dc is a live memory device context.
bool IsMemoryDc(HDC dc);
// The box of the dc's clip region in device coordinates (all zeros when empty); false when the dc
// has no clip region. Kept by the region table, which DeleteDC tells to forget the dc's clip.
bool ClipDeviceBox(HDC dc, Rect& box);
void ForgetDcClip(HDC dc);
// The rectangles of the dc's clip region in device coordinates (appended); false when the dc has no
// clip region.
bool ClipDeviceRectangles(HDC dc, std::vector<Rect>& rectangles);
// A region in logical coordinates as device rectangles cut to the dc's clip (appended); false for a
// bad dc or region.
bool DeviceRectangles(HDC dc, HRGN region, std::vector<Rect>& rectangles);

} // namespace gdi::detail
