// Button highlight colours from the PGC palette and contrasts from the menu's colour settings.
#include "dvd/operations/media/MenuHighlights.h"

#include "dvd/model/PGCEditor.h"
#include "dvd/platform/base/pixmaps/ColourConversion.h"
#include "dvd/schemas/menu/ColorInfo.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/session/streams/MenuPGC.h"

#include <algorithm>

namespace {
// Turns a button state and highlight element into a preview colour and a contrast. The colour
// comes from the chain's palette through an index computed here and is converted to RGB; the
// contrast is read from the menu's colour settings, and the chain overload only finds the menu
// before handing over to the menu overload.
constexpr uint32_t kHighestContrast = 15;

uint32_t ContrastOfKind(const Stream::HLIColorEditor& colours, int32_t kind) {
    switch (kind) {
    case 0:
        return colours.GetPat();
    case 1:
        return colours.GetE1();
    case 2:
        return colours.GetE2();
    default:
        return 0;
    }
}
} // namespace

// Type 2 with kind 1 gives 7 + 1 = 8. An unknown type keeps base 0 but still adds the kind, so
// type 5 with kind 2 gives 2.
int32_t MenuHighlightPaletteIndex(int32_t type, int32_t kind) {
    int32_t base = 0;
    if (type == 0) base = 1;
    if (type == 1) base = 4;
    if (type == 2) base = 7;
    return base + (kind == 1 || kind == 2 ? kind : 0);
}

void GetPaletteColorRGB(PGCEditor& pgc, int32_t type, int32_t kind, uint8_t& red, uint8_t& green,
                        uint8_t& blue) {
    // Set before the early return and the palette read, so the outputs are defined even when that
    // read throws.
    red = green = blue = 0;
    if (!pgc.IsValid()) return;
    uint32_t y = 0, cr = 0, cb = 0;
    pgc.GetPaletteEntry(MenuHighlightPaletteIndex(type, kind), y, cr, cb);
    YCrCbToRGBBytes(int32_t(y), int32_t(cr), int32_t(cb), red, green, blue);
}

uint32_t GetMenuContrast(PGCEditor& pgc, int32_t type, int32_t kind) {
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(pgc, menu);
    return GetMenuContrast(menu, type, kind);
}

uint32_t GetMenuContrast(MenuCore::MenuEditor& menu, int32_t type, int32_t kind) {
    // Rejects a bad kind before the settings are read.
    if (!menu.IsValid() || kind < 0 || kind > 2) return 0;
    MenuCore::ColorInfoEditor info;
    menu.GetColorInfo(info);
    Stream::HLIColorEditor contrasts;
    if (type == 0) {
        info.GetSPUContrast(contrasts);
    } else if (type == 1 || type == 2) {
        Stream::HLIButtonColorEditor button;
        info.GetButtonColor1(button);
        if (type == 1)
            button.GetSelectionContrast(contrasts);
        else
            button.GetActionContrast(contrasts);
    } else {
        return 0;
    }
    return std::min(ContrastOfKind(contrasts, kind), kHighestContrast);
}
