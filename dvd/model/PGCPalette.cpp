// A program chain's palette entries: read from the global palette or its own, and written to its own.
#include "dvd/model/ColorPaletteEditor.h"
#include "dvd/model/GlobalPaletteArray.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// A palette has entries 0 to 15.
constexpr int32_t kPgcPaletteSize = 16;
constexpr int32_t kPgcIllegalPaletteIndex = -53000;

void CheckPgcPaletteIndex(int32_t index) {
    if (index < 0 || index >= kPgcPaletteSize)
        ThrowIfEditError(kPgcIllegalPaletteIndex, "SetPaletteEntry() - Illegal index value");
}

} // namespace

ColorPaletteArray PGCEditor::GetPGC_PLTArray() {
    return ColorPaletteArray(GetPGC_PLTNode());
}

ColorPaletteEditor PGCEditor::GetPaletteEntryEditor(uint32_t index) {
    return GetPGC_PLTArray().GetAt(index);
}

// The index is checked before the outputs are touched. The colour then comes from the global
// palette or from the chain's own, as the chain's flag says.
void PGCEditor::GetPaletteEntry(int32_t index, uint32_t& y, uint32_t& cr, uint32_t& cb) {
    CheckPgcPaletteIndex(index);
    // These zeros are the answer when the chain's own palette is too short to hold the entry.
    y = cr = cb = 0;
    const auto at = static_cast<uint32_t>(index);
    if (GetUseGlobalPalette()) {
        GetDREditor(*this).GetGlobalPaletteArray().GetEntryYCrCb(at, y, cr, cb);
        return;
    }
    const ColorPaletteArray palette = GetPGC_PLTArray();
    if (at >= palette.GetChildCount()) return;
    const ColorPaletteEditor entry = palette.GetAt(at);
    y = entry.GetLuminance();
    cr = entry.GetCr();
    cb = entry.GetCb();
}

// Writes the chain's own palette even while the global one is in use. The flag is left alone, so
// GetPaletteEntry does not show the new colour until the flag is off.
void PGCEditor::SetPaletteEntry(int32_t index, uint32_t y, uint32_t cr, uint32_t cb) {
    CheckPgcPaletteIndex(index);
    const auto at = static_cast<uint32_t>(index);
    // A short palette grows just far enough: for index 5 with 2 entries, four are appended (2 to
    // 5), and only entry 5 gets the colour.
    ColorPaletteArray palette = GetPGC_PLTArray();
    while (palette.GetChildCount() <= at) palette.AppendNew();
    ColorPaletteEditor entry = palette.GetAt(at);
    entry.SetLuminance(y);
    entry.SetCr(cr);
    entry.SetCb(cb);
}

// Overwrites own entries 0 to 15, growing the palette as needed; later entries and the flag stay
// as they are.
void PGCEditor::CopyGlobalPalette() {
    const GlobalPaletteArray global = GetDREditor(*this).GetGlobalPaletteArray();
    for (int32_t i = 0; i < kPgcPaletteSize; ++i) {
        uint32_t y = 0, cr = 0, cb = 0;
        global.GetEntryYCrCb(static_cast<uint32_t>(i), y, cr, cb);
        SetPaletteEntry(i, y, cr, cb);
    }
}
