// The engine's exported C functions that add, count, switch and delete the buttons of a menu.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/ExportSupport.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/operations/engine/MenuButtons.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/base/pixmaps/ColourConversion.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/session/engine/DRStrings.h"
#include "dvd/session/engine/DiscDataFiles.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/session/engine/MediaActions.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

using DR_UTILITIES::RunFramed;
using DR_UTILITIES::RunStatusFramed;

namespace {

// The named colours a text button can take: indexes 0 to 139.
constexpr uint32_t kNamedColourCount = 140;

// The named menu chain and the menu it plays; an unknown name raises through the unbound editor.
struct NamedMenu {
    // The chain is kept beside its menu because the callers need both: the button calls take the
    // menu and FinishMenuButton takes the chain as well.
    PGCEditor pgc;
    MenuCore::MenuEditor menu;
};

// Callers run this inside their frame, so a null or unknown name ends the export with an error
// before any button is touched. The editors come back by value and stay usable for the rest of the
// call.
NamedMenu FindMenu(DR_Project handle, const char* menuName) {
    if (menuName == nullptr) throw std::invalid_argument("no menu name given");
    // The menu starts as an empty editor here and is bound by GetMenu on the next line.
    NamedMenu found{ExportSupport::RootOf(handle).GetPGCByName(menuName), {}};
    MenuPGC::GetMenu(found.pgc, found.menu);
    return found;
}

// Turns the button count into the zero-based index handed to the caller: three buttons give 2, a
// menu without buttons gives -1. The adding functions call it after the new button has its number.
int32_t LastButtonIndex(MenuCore::MenuEditor& menu) {
    return int32_t(menu.GetMenuItems().CountButtons()) - 1;
}

// Called first in the adding functions, so that a missing output pointer is refused before a
// button exists whose index could not be reported.
void RequireIndexOut(const int32_t* index) {
    if (index == nullptr) throw std::invalid_argument("no place for the button's index");
}

} // namespace

// Does its own lookup instead of using FindMenu, because here a name of no menu is an answer of 0
// and not an error. The count lives outside the lambda, so it is still 0 when the work stops
// early.
DR_API_EXPORT int32_t DR_ButtonCount(DR_Project handle, const char* menuName) {
    int32_t count = 0;
    RunFramed([&] {
        // A null name is still an error, unlike a name that no menu has.
        if (menuName == nullptr) throw std::invalid_argument("no menu name given");
        PGCEditor pgc = ExportSupport::RootOf(handle).GetPGCByName(menuName);
        if (!pgc.IsValid() || !pgc.IsMenu()) return; // no such menu: none
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(pgc, menu);
        // A menu chain whose menu editor stays unbound also counts as having no buttons.
        if (menu.IsValid()) count = int32_t(menu.GetMenuItems().CountButtons());
    });
    return count;
}

// Finds the button by its number and not by its place among the items. The flag belongs to the
// button's highlight layer, which the getter binds to the local editor before the setter writes
// through it.
DR_API_EXPORT int32_t DR_SetButtonAutoActivation(DR_Project handle, const char* menuName, int32_t buttonIndex,
                                                 uint32_t autoActivate) {
    return RunStatusFramed([&] {
        NamedMenu named = FindMenu(handle, menuName);
        if (buttonIndex < 0 || buttonIndex >= int32_t(MenuCore::kNoButtonNumber))
            throw std::out_of_range("no button has that index");
        // Callers count from 0 and button numbers from 1, so index 0 asks for number 1. The
        // negative test above must come before this cast, since -1 would wrap round to number 0.
        MenuCore::MenuItemEditor button = named.menu.GetMenuItems().FindButton(uint32_t(buttonIndex) + 1);
        if (!button.IsValid()) throw std::out_of_range("no button has that index");
        MenuCore::HLILayerEditor hli;
        // Only the low byte of the flag's slot is read.
        button.GetHLILayer(hli).SetAutoActivate((autoActivate & 0xFF) != 0);
    });
}

// Deletion works through the selection: clear it, select one item, delete what is selected. The
// result turns true only after the last step, so a failure on the way reports false.
DR_API_EXPORT bool DR_DeleteButton(DR_Project handle, const char* menuName, int32_t buttonIndex) {
    bool deleted = false;
    RunFramed([&] {
        NamedMenu named = FindMenu(handle, menuName);
        MenuCore::MenuItemArray items = named.menu.GetMenuItems();
        // The item array also holds the background, so index 0 means the item at position 1. This
        // is a place in the array, not a button number. The sum is made in 64 bits because adding
        // 1 to the largest int32_t would overflow.
        const int64_t position = int64_t(buttonIndex) + 1;
        // Items selected earlier would otherwise be deleted along with the requested one. This
        // runs before the range check, so a refused index still leaves the selection cleared.
        items.DeselectAll();
        if (position < 0 || position >= int64_t(items.GetCount()))
            throw std::out_of_range("index out of range");
        items.GetAt(uint32_t(position)).Select();
        // A locked item (the background) stays; the buttons left are numbered 1, 2, 3, ...
        items.DeleteSelectedButtons();
        deleted = true;
    });
    return deleted;
}

// The rectangle and the menu are settled before the button is added, so bad arguments raise while
// the menu is unchanged.
DR_API_EXPORT int32_t DR_AddHighLightButton(DR_Project handle, const char* menuName, int32_t left,
                                            int32_t top, int32_t right, int32_t bottom,
                                            int32_t* buttonIndex) {
    return RunStatusFramed([&] {
        RequireIndexOut(buttonIndex);
        const PixelRect rect = ExportSupport::ButtonRect(left, top, right, bottom);
        NamedMenu named = FindMenu(handle, menuName);
        // Kept to tell afterwards whether the call below really added an item; without a new item
        // there is nothing to finish.
        const uint32_t before = named.menu.GetMenuItemCount();
        // Linked, numbered and rolled back as one change when the number fails.
        AddHighlightButton(ExportSupport::RootOf(handle), named.menu, named.pgc, rect);
        if (named.menu.GetMenuItemCount() != before) FinishMenuButton(named.pgc, named.menu, true, false);
        *buttonIndex = LastButtonIndex(named.menu);
    });
}

// Arguments are checked and converted first, then the menu's default font is set, and the button
// is made last because it takes its look from that font.
DR_API_EXPORT int32_t DR_AddTextButton(DR_Project handle, const char* menuName, DR_String* text,
                                       uint32_t fontScript, uint32_t /*unread*/, DR_String* faceName,
                                       uint32_t fontSize, uint32_t fontStyle, int32_t left, int32_t top,
                                       int32_t right, int32_t bottom, uint32_t /*unread*/,
                                       uint32_t colourIndex, uint32_t /*unread*/, uint32_t /*unread*/,
                                       uint32_t /*unread*/, int32_t* buttonIndex) {
    return RunStatusFramed([&] {
        RequireIndexOut(buttonIndex);
        // The index is unsigned, so one comparison covers both ends: 139 is the last one accepted
        // and 140 raises.
        if (colourIndex >= kNamedColourCount) throw std::out_of_range("no named colour has that index");
        const PixelRect rect = ExportSupport::ButtonRect(left, top, right, bottom);
        NamedMenu named = FindMenu(handle, menuName);
        std::u16string words;
        DRStrings::ToWide(ExportSupport::RequireRecord(text), words);
        const std::string face = ExportSupport::NarrowText(faceName);
        // The font arguments become the menu's default font, which the new text takes.
        MenuCore::DefaultsEffectsEditor defaults;
        MenuCore::FontEditor font;
        named.menu.GetDefaults(defaults).GetFont(font);
        const uint32_t rgb = GetNamedColour(colourIndex);
        double hue = 0, saturation = 0, lightness = 0;
        // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, and
        // the casts cut off the rest. 0xFF8000 gives red 255, green 128 and blue 0.
        RGBToHSL(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), hue, saturation, lightness);
        MenuCore::HSLEditor colour;
        // The three flags name the parts to be written, so hue, saturation and lightness are all
        // replaced.
        font.GetColor(colour).SetHSL(hue, saturation, lightness,
                                     MenuCore::kHSLSetHue | MenuCore::kHSLSetSaturation |
                                         MenuCore::kHSLSetLightness);
        font.SetStyle(fontStyle);
        font.SetSize(fontSize);
        font.SetScript(fontScript);
        // The item, its link and its number form one change; a 37th button is refused before it is made.
        RequireFreeButtonNumber(named.menu);
        // Opened after the free number check, so a full menu raises before an action begins.
        AVUndo::Action action(named.menu, MenuCore::kUndoAddMenuItem);
        AddTextButton(ExportSupport::RootOf(handle), named.menu, words, face, rect);
        FinishMenuButton(named.pgc, named.menu, false, false);
        // Commit comes after the button is linked and numbered. An exception from either call
        // above leaves the scope with the action uncommitted.
        action.Commit();
        *buttonIndex = LastButtonIndex(named.menu);
    });
}

// Differs from the text button in its source: the stream is looked up in the project first, and
// the palette entries found for it supply the picture. An unsuitable rectangle or stream therefore
// fails before the menu is looked up.
DR_API_EXPORT int32_t DR_AddImageButton(DR_Project handle, DR_MediaStream stream, int32_t left, int32_t top,
                                        int32_t right, int32_t bottom, const char* menuName,
                                        int32_t* buttonIndex) {
    return RunStatusFramed([&] {
        RequireIndexOut(buttonIndex);
        const PixelRect rect = ExportSupport::ButtonRect(left, top, right, bottom);
        DREditor& root = ExportSupport::RootOf(handle);
        std::vector<PaletteEntryEditor> selected =
            MediaActions::SelectStream(root, ExportSupport::EntryName(stream), stream.stream);
        NamedMenu named = FindMenu(handle, menuName);
        // As with text buttons, a 37th button is refused before it is made.
        RequireFreeButtonNumber(named.menu);
        AVUndo::Action action(named.menu, MenuCore::kUndoAddMenuItem);
        AddImageButton(root, named.menu, selected, PixelPoint{left, top});
        // The button was made from its top left corner alone, so its full bounds are set here. New
        // items go to the end: with five items in the menu the new one is item 4. This must stay
        // ahead of the commit to belong to the same change.
        named.menu.GetMenuItem(named.menu.GetMenuItemCount() - 1).SetPixelBounds(rect);
        FinishMenuButton(named.pgc, named.menu, false, true);
        action.Commit();
        *buttonIndex = LastButtonIndex(named.menu);
    });
}
