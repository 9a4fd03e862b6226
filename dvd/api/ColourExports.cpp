// The engine's exported C functions that set and read a menu's palette and its subpicture and
// button colour sets.
#include <cstdint>
#include <stdexcept>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/ExportSupport.h"
#include "dvd/model/ColorPaletteEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/platform/base/pixmaps/ColourConversion.h"
#include "dvd/schemas/menu/ColorInfo.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/session/streams/MenuPGC.h"

using DR_UTILITIES::RunStatusFramed;

namespace {

// The chain of that name, made ready for palette work: its own palette in use, filled from the
// global palette when empty. An unknown name raises through the unbound editor before any change.
PGCEditor PreparedPalette(DR_Project handle, const char* pgcName) {
    // Tested before the lookup, so a missing name raises without switching any chain to its own
    // palette.
    if (pgcName == nullptr) throw std::invalid_argument("no menu name given");
    PGCEditor pgc = ExportSupport::RootOf(handle).GetPGCByName(pgcName);
    // Comes before the palette is filled or used, so that entries written later belong to this
    // chain and do not alter the global palette.
    pgc.SetUseGlobalPalette(false);
    // Copies only into an empty palette. A chain that already has entries keeps them, so calling
    // this again does not undo colours set earlier.
    if (pgc.GetPGC_PLTArray().GetChildCount() == 0) pgc.CopyGlobalPalette();
    return pgc;
}

// The colour information of the menu the named chain plays.
MenuCore::ColorInfoEditor ColoursOf(DR_Project handle, const char* menuName) {
    // Goes from name to chain to menu to colour information. Callers write through the returned
    // editor and have no separate step for storing it back.
    if (menuName == nullptr) throw std::invalid_argument("no menu name given");
    PGCEditor pgc = ExportSupport::RootOf(handle).GetPGCByName(menuName);
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(pgc, menu);
    MenuCore::ColorInfoEditor colours;
    menu.GetColorInfo(colours);
    return colours;
}

// Fixes the order of the four values in one place: background, pattern, first emphasis, second
// emphasis. Colours and contrasts use the same record and the same order, so this serves both.
void Store(Stream::HLIColorEditor colours, DR_SubpictureValues values) {
    colours.SetValues(values.background, values.pattern, values.emphasis1, values.emphasis2);
}

// Which members of both button colour sets a setter writes.
enum class ButtonMembers { kSelection, kAction };

// Colours before contrasts, in "buttonColor1" and then in "buttonColor2".
int32_t StoreInBothButtonSets(DR_Project handle, const char* menuName, ButtonMembers members,
                              DR_SubpictureValues colours, DR_SubpictureValues contrasts) {
    // Common body of the two button setters. Both sets are given the same values, so buttons look
    // alike whichever of the two sets they use.
    return RunStatusFramed([&] {
        MenuCore::ColorInfoEditor info = ColoursOf(handle, menuName);
        // Declared outside the loop because the list holds pointers obtained through the two
        // getters, and the editors must live until the loop ends.
        Stream::HLIButtonColorEditor first, second;
        for (Stream::HLIButtonColorEditor* set :
             {&info.GetButtonColor1(first), &info.GetButtonColor2(second)}) {
            // One editor serves for colour and then for contrast. Each getter call is stored
            // through at once, before the next one binds the editor to other values.
            Stream::HLIColorEditor values;
            const bool action = members == ButtonMembers::kAction;
            Store(action ? set->GetActionColor(values) : set->GetSelectionColor(values), colours);
            Store(action ? set->GetActionContrast(values) : set->GetSelectionContrast(values), contrasts);
        }
    });
}

} // namespace

// The palette holds luminance and colour difference values, so the RGB bytes are converted before
// the entry is written. The index is passed on as given.
DR_API_EXPORT int32_t DR_SetColorPaletteEntry(DR_Project handle, const char* menuName, int32_t index,
                                              DR_RGBColor colour) {
    return RunStatusFramed([&] {
        PGCEditor pgc = PreparedPalette(handle, menuName);
        int32_t y = 0, cr = 0, cb = 0;
        RGBBytesToYCrCb(colour.red, colour.green, colour.blue, y, cr, cb);
        // The order is Y, Cr, Cb, matching the conversion above; swapping the last two would
        // exchange the red and blue differences.
        pgc.SetPaletteEntry(index, uint32_t(y), uint32_t(cr), uint32_t(cb));
    });
}

// The reverse of the setter. Reading prepares the palette too, so this call can switch the chain
// to its own palette and fill it from the global one.
DR_API_EXPORT int32_t DR_GetColorPaletteEntry(DR_Project handle, const char* menuName, int32_t index,
                                              DR_RGBColor* colour) {
    return RunStatusFramed([&] {
        // Checked ahead of the preparation, so a call without a record leaves the chain's palette
        // setting as it was.
        if (colour == nullptr) throw std::invalid_argument("no colour record given");
        PGCEditor pgc = PreparedPalette(handle, menuName);
        uint32_t y = 0, cr = 0, cb = 0;
        pgc.GetPaletteEntry(index, y, cr, cb);
        YCrCbToRGBBytes(int32_t(y), int32_t(cr), int32_t(cb), colour->red, colour->green, colour->blue);
    });
}

// Sets the subpicture's own values, which are separate from the button sets: the two button
// setters below do not change them. Colours are written first, then contrasts.
DR_API_EXPORT int32_t DR_SetSubpictureColorAndContrast(DR_Project handle, const char* menuName,
                                                       DR_SubpictureValues colours,
                                                       DR_SubpictureValues contrasts) {
    return RunStatusFramed([&] {
        MenuCore::ColorInfoEditor info = ColoursOf(handle, menuName);
        Stream::HLIColorEditor values;
        Store(info.GetSPUColors(values), colours);
        Store(info.GetSPUContrast(values), contrasts);
    });
}

// Writes the colours for the selected state and leaves the action colours of both sets unchanged.
DR_API_EXPORT int32_t DR_SetButtonSelectionColorAndContrast(DR_Project handle, const char* menuName,
                                                            DR_SubpictureValues colours,
                                                            DR_SubpictureValues contrasts) {
    return StoreInBothButtonSets(handle, menuName, ButtonMembers::kSelection, colours, contrasts);
}

// The counterpart for the action state; the selection colours stay as they are. A full button
// scheme therefore takes both calls, in either order.
DR_API_EXPORT int32_t DR_SetButtonActionColorAndContrast(DR_Project handle, const char* menuName,
                                                         DR_SubpictureValues colours,
                                                         DR_SubpictureValues contrasts) {
    return StoreInBothButtonSets(handle, menuName, ButtonMembers::kAction, colours, contrasts);
}
