// The defaults of a new program chain: time interval, subpicture palette, first entry point.
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"

namespace {

// Y, Cr, Cb of the 16 entries of a new program chain's subpicture palette; 11 to 15 are the grey
// ramp from white to black.
constexpr uint32_t kPGCDefaultsPalette[16][3] = {
    {81, 240, 90},   {128, 196, 73},  {157, 185, 51}, {190, 161, 28}, {155, 124, 61}, {124, 99, 85},
    {145, 34, 54},   {170, 16, 166},  {41, 110, 240}, {46, 158, 156}, {80, 213, 142}, {235, 128, 128},
    {170, 128, 128}, {126, 128, 128}, {83, 128, 128}, {16, 128, 128}};

} // namespace

void DREditor::AddPGC(PGCEditor& pgc) {
    pgc = AppendPGC();
    pgc.SetTimeInterval(1);
    for (int32_t i = 0; i < 16; ++i)
        pgc.SetPaletteEntry(i, kPGCDefaultsPalette[i][0], kPGCDefaultsPalette[i][1],
                            kPGCDefaultsPalette[i][2]);
    pgc.SetUseGlobalPalette(false);
    EntryPointEditor entry = pgc.InsertEntryPointAt(0);
    entry.SetBPointType("PGENTRY");
    entry.SetSeamlessFlag(false);
    entry.SetIsPTT(true);
    pgc.SetValidtrkcount(true);
}
