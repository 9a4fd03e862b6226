// The preview colours and contrasts of a menu's button highlights: the palette entry of a button
// state and highlight element, and the contrast the menu's colour settings give it.
#pragma once

#include <cstdint>

class PGCEditor;
namespace MenuCore {
class MenuEditor;
}

// Button states: 0 normal, 1 selected, 2 activated. Elements: 0 pattern, 1 emphasis 1, 2
// emphasis 2.

// The palette index of the state's element: 1, 4 or 7 for states 0, 1, 2 (0 for any other
// state) plus the element (other elements count as 0).
int32_t MenuHighlightPaletteIndex(int32_t state, int32_t element);

// The PGC palette entry of MenuHighlightPaletteIndex as red, green and blue bytes (each channel
// rounded half up). An unbound PGC gives black. Palette errors pass on as the PGC raises them.
void GetMenuHighlightColour(PGCEditor& pgc, int32_t state, int32_t element, uint8_t& red, uint8_t& green,
                            uint8_t& blue);

// The contrast 0..15 of the state's element from the menu's "ColorInfo": state 0 its
// "SPUContrast", state 1 the "selectionContrast" and state 2 the "actionContrast" of
// "buttonColor1"; element 0 "pat", 1 "e1", 2 "e2". Other states or elements, and an unbound menu,
// give 0; stored values above 15 give 15.
uint32_t GetMenuHighlightContrast(MenuCore::MenuEditor& menu, int32_t state, int32_t element);
