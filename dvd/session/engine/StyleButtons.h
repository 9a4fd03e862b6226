// The button set of a menu made from a style: filling in missing template buttons, resetting and
// removing buttons.
#pragma once

#include <cstdint>

class PGCEditor;
namespace MenuCore {
class MenuEditor;
class MenuItemEditor;
} // namespace MenuCore

namespace StyleButtons {

// Completes the button set of a menu copied from a style template. Every category 1 to 14 gets one
// button for each index from 1 to its highest labelled index (20 at most; "CHAPTER" and "FOLDER" both
// up to the higher of the two): each missing index receives a copy of the items of the nearest present
// index above it, or of the highest present index when none is above, relabelled with the missing
// index and the source's letters. The title caption item then becomes the menu's last item and the
// template map is rebuilt. A category with missing indexes and none present raises std::runtime_error
// "Could not fill in Style buttons."; copies already made for lower categories stay.
void FillInStyleButtons(MenuCore::MenuEditor& menu);
// Appends a copy of the item's node to the end of the menu's items and answers an editor on it.
MenuCore::MenuItemEditor AppendItemCopy(MenuCore::MenuEditor& menu, const MenuCore::MenuItemEditor& item);

// Empties the caption and its user-edited flag and gives the button the default link; a button whose
// command list is bound also gets its thumbnail position 0.0, not user-edited. An absent button is
// left alone.
void ResetButton(MenuCore::MenuEditor& menu, int32_t category, uint32_t index);
// ResetButton, then every item of the button disabled and deselected (each raising its "notifyID"
// when the value changes). Nothing for an absent button.
void RemoveButton(MenuCore::MenuEditor& menu, int32_t category, uint32_t index);

} // namespace StyleButtons

namespace MenuPGC {
// Fills in the chain's menu (FillInStyleButtons), then neutralises every labelled item: its highlight
// "ButtonNumber" becomes its index for a "CHAPTER" or "FOLDER" link item ('J') and 256 for every
// other; its commands are cleared, a link item getting the one default button command; it is disabled
// and deselected. Items without a button category are left alone.
void ResetStyleButtons(PGCEditor& pgc);
// StyleButtons::RemoveButton on the menu of the chain (MenuPGC::GetMenu).
void RemoveButton(PGCEditor& pgc, int32_t category, uint32_t index);
} // namespace MenuPGC
