// The button set of a menu made from a style: filling in missing template buttons, resetting and
// removing buttons.
#pragma once

#include <cstdint>

class PGCEditor;
namespace MenuCore {
class MenuEditor;
}

namespace StyleButtons {

// Empties the caption and its user-edited flag and gives the button the default link; a button whose
// command list is bound also gets its thumbnail position 0.0, not user-edited. An absent button is
// left alone.
void ResetButton(MenuCore::MenuEditor& menu, int32_t category, uint32_t index);
// ResetButton, then every item of the button disabled and deselected (each raising its "notifyID"
// when the value changes). Nothing for an absent button.
void RemoveButton(MenuCore::MenuEditor& menu, int32_t category, uint32_t index);

} // namespace StyleButtons

namespace MenuPGC {
// StyleButtons::RemoveButton on the menu of the chain (MenuPGC::GetMenu).
void RemoveButton(PGCEditor& pgc, int32_t category, uint32_t index);
} // namespace MenuPGC
