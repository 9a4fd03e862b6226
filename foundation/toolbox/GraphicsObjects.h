// Creation of the platform's graphics objects with one purge and one retry: when the system refuses
// an object, purgeable memory is purged ("PurgeBytesForExhaustedGDIObjects") and the same call is
// made once more. One template serves every creation the emulation makes. Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

#include "outside/gdi/Gdi.h"
#include "outside/gdi/Pens.h"
#include "outside/gdi/Regions.h"

// True while an old-style purge ("NewLowGDIHandling" 0) runs.
ELVAST_C Boolean EMUL_OutOfGDIResources();
ELVAST_C gdi::HDC EMUL_CreateCompatibleDC(gdi::HDC dc);
ELVAST_C gdi::HRGN EMUL_CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);

namespace elvast::toolbox {

// Purges for a refused creation; whether a purge was made (false when the purge amount is 0).
bool PurgeForGraphicsObject();
// The purge amount in bytes (the graphics start-up reads it from the profile; 4000000 until then).
void SetGraphicsPurgeBytes(uint32_t bytes);
// Tests only: "NewLowGDIHandling" is read again on the next purge.
void ResetGraphicsPurgeForTesting();

// Calls create; when it gives no object, purges and calls it once more with the same arguments.
template <typename Object, typename... Parameters, typename... Arguments>
Object CreateWithRetry(Object (*create)(Parameters...), Arguments... arguments) {
    Object object = create(arguments...);
    if (object || !PurgeForGraphicsObject()) return object;
    return create(arguments...);
}

inline gdi::HBITMAP CreateDIBSectionRetrying(gdi::HDC dc, const void* bitmapInfo, uint32_t usage, void** bits,
                                             void* section, uint32_t offset) {
    return CreateWithRetry(gdi::CreateDIBSection, dc, bitmapInfo, usage, bits, section, offset);
}

inline gdi::HPEN CreatePenRetrying(int32_t style, int32_t width, uint32_t colour) {
    return CreateWithRetry(gdi::CreatePen, style, width, colour);
}

} // namespace elvast::toolbox
