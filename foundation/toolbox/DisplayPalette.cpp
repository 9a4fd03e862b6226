// The display palette calls over display dcs made through the purge-and-retry template.
#include "foundation/toolbox/DisplayPalette.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/GraphicsObjects.h"

namespace {

gdi::HDC NewDisplayDC() {
    return elvast::toolbox::CreateWithRetry(gdi::CreateDCA, "DISPLAY", static_cast<const char*>(nullptr),
                                            static_cast<const char*>(nullptr),
                                            static_cast<const void*>(nullptr));
}

} // namespace

ELVAST_C gdi::HPALETTE EMUL_AssertJMPalette() {
    const gdi::HPALETTE before = gcurrent_palette;
    if (gbits_per_pixel != 8) return before;
    const gdi::HDC dc = NewDisplayDC();
    if (gcurrent_palette != nullptr) {
        if (dc != nullptr) {
            gdi::SetSystemPaletteUse(dc, gdi::kSysPalNoStatic);
            gdi::SelectPalette(dc, gcurrent_palette, true);
            gdi::UnrealizeObject(gcurrent_palette);
            gdi::RealizePalette(dc);
        }
    } else {
        if (dc != nullptr) {
            gdi::SelectPalette(dc, gworld_palette, true);
            gdi::SetSystemPaletteUse(dc, gdi::kSysPalNoStatic);
            gdi::RealizePalette(dc);
        }
        gcurrent_palette = gworld_palette;
    }
    if (dc != nullptr) gdi::DeleteDC(dc);
    return before;
}

ELVAST_C void EMUL_AssertSystemPalette() {
    if (gbits_per_pixel != 8) return;
    const gdi::HDC dc = NewDisplayDC();
    if (dc == nullptr) return;
    gdi::SetSystemPaletteUse(dc, gdi::kSysPalStatic);
    gdi::DeleteDC(dc);
}
