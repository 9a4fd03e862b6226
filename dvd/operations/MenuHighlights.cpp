// Button highlight colours from the PGC palette and contrasts from the menu's colour settings.
#include "dvd/operations/MenuHighlights.h"

#include "dvd/model/PGCEditor.h"
#include "dvd/platform/pixmaps/ColourConversion.h"
#include "dvd/schemas/menu/ColorInfo.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/stream/HighlightSchemas.h"

#include <algorithm>

namespace {
// Answers what colour and contrast a button highlight has in a given state. Colours go through a
// palette index into the program chain's palette and are converted from YCrCb to RGB; contrasts
// come from the menu's own colour settings and never touch the palette. The functions keep no
// state between calls.
constexpr uint32_t kHighestContrast = 15;

uint32_t ElementOf(const Stream::HLIColorEditor& colours, int32_t element) {
    switch (element) {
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

int32_t MenuHighlightPaletteIndex(int32_t state, int32_t element) {
    int32_t base = 0;
    if (state == 0) base = 1;
    if (state == 1) base = 4;
    if (state == 2) base = 7;
    // State 1 with element 2 gives 4 + 2 = 6; state 2 with element 5 gives 7.
    return base + (element == 1 || element == 2 ? element : 0);
}

void GetMenuHighlightColour(PGCEditor& pgc, int32_t state, int32_t element, uint8_t& red, uint8_t& green,
                            uint8_t& blue) {
    // Set before the first exit, so the outputs are defined even for an unbound chain.
    red = green = blue = 0;
    if (!pgc.IsValid()) return;
    uint32_t y = 0, cr = 0, cb = 0;
    // The entry comes back in the order Y, Cr, Cb, which the conversion call keeps.
    pgc.GetPaletteEntry(MenuHighlightPaletteIndex(state, element), y, cr, cb);
    YCrCbToRGBBytes(int32_t(y), int32_t(cr), int32_t(cb), red, green, blue);
}

uint32_t GetMenuHighlightContrast(MenuCore::MenuEditor& menu, int32_t state, int32_t element) {
    if (!menu.IsValid() || element < 0 || element > 2) return 0;
    MenuCore::ColorInfoEditor info;
    menu.GetColorInfo(info);
    Stream::HLIColorEditor contrasts;
    if (state == 0) {
        info.GetSPUContrast(contrasts);
    } else if (state == 1 || state == 2) {
        Stream::HLIButtonColorEditor button;
        info.GetButtonColor1(button);
        if (state == 1)
            button.GetSelectionContrast(contrasts);
        else
            button.GetActionContrast(contrasts);
    } else {
        return 0;
    }
    // Limits the stored value to the range: 20 becomes 15, 9 stays 9.
    return std::min(ElementOf(contrasts, element), kHighestContrast);
}
