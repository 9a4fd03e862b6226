// The preview colours and contrasts of a menu's button highlights: the palette entry of a button
// state and highlight element, and the contrast the menu's colour settings give it.
#pragma once

#include <cstdint>

class PGCEditor;
namespace MenuCore {
class MenuEditor;
}

// Types (button states): 0 normal, 1 selected, 2 activated. Kinds (highlight elements): 0 pattern,
// 1 emphasis 1, 2 emphasis 2.

// The palette index of the type's kind: 1, 4 or 7 for types 0, 1, 2 (0 for any other type) plus
// the kind (other kinds count as 0).
int32_t MenuHighlightPaletteIndex(int32_t type, int32_t kind);

// The chain's palette entry of MenuHighlightPaletteIndex as red, green and blue bytes (each channel
// rounded half up). An unbound chain gives black. Palette errors pass on as the chain raises them.
void GetPaletteColorRGB(PGCEditor& pgc, int32_t type, int32_t kind, uint8_t& red, uint8_t& green,
                        uint8_t& blue);

// The contrast 0..15 of the type's kind from the menu's "ColorInfo": type 0 its "SPUContrast", type
// 1 the "selectionContrast" and type 2 the "actionContrast" of "buttonColor1"; kind 0 "pat", 1 "e1",
// 2 "e2". Other types or kinds, and an unbound menu, give 0; stored values above 15 give 15.
uint32_t GetMenuContrast(MenuCore::MenuEditor& menu, int32_t type, int32_t kind);
// The same for the menu a menu chain plays (MenuPGC::GetMenu, whose errors pass on).
uint32_t GetMenuContrast(PGCEditor& pgc, int32_t type, int32_t kind);
