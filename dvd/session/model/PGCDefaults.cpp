// The defaults of a new program chain (time interval, subpicture palette, first entry point) and the
// copy-protection attributes of its domain.
#include "dvd/session/model/PGCDefaults.h"

#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace {

// Y, Cr, Cb of the 16 entries of a new program chain's subpicture palette; 11 to 15 are the grey
// ramp from white to black.
constexpr uint32_t kPGCDefaultsPalette[16][3] = {
    {81, 240, 90},   {128, 196, 73},  {157, 185, 51}, {190, 161, 28}, {155, 124, 61}, {124, 99, 85},
    {145, 34, 54},   {170, 16, 166},  {41, 110, 240}, {46, 158, 156}, {80, 213, 142}, {235, 128, 128},
    {170, 128, 128}, {126, 128, 128}, {83, 128, 128}, {16, 128, 128}};

// The "Video" block of the chain's domain attributes for a setter, inside its undoable action; an
// unplaced domain raises the setter's error before anything is written.
template <class Write>
void PGCDefaultsSetVideo(PGCEditor& pgc, uint32_t undoCode, const char* invalidDomain, const Write& write) {
    AVUndo::Action action(pgc, undoCode);
    StreamAttributesEditor attributes = GetDomainStreamAttributes(pgc);
    if (!attributes.IsValid()) ThrowKVErrMsg(2, invalidDomain);
    VideoAttributeEditor video = attributes.GetVideo();
    write(video);
    action.Commit();
}

} // namespace

StreamAttributesEditor GetDomainStreamAttributes(PGCEditor& pgc) {
    int32_t domain = 0;
    std::string vtsName;
    pgc.GetDomainAndVTS(domain, vtsName);
    if (domain != 2 && domain != 3 && domain != 4) return StreamAttributesEditor();
    return GetDREditor(pgc).GetCopyrightAttributes(domain, vtsName);
}

void SetIsCopyrightedMaterial(PGCEditor& pgc, bool value) {
    PGCDefaultsSetVideo(pgc, kUndoSetIsCopyrighted, "SetIsCopyrightedMaterial - Invalid domain",
                        [value](VideoAttributeEditor& video) { video.SetIsCopyrighted(value); });
}

void SetCopyrights(PGCEditor& pgc, uint32_t value) {
    PGCDefaultsSetVideo(pgc, kUndoSetCopyrights, "SetCopyrights - Invalid domain",
                        [value](VideoAttributeEditor& video) { video.SetCopyrights(value); });
}

void SetIsCSSEnabled(PGCEditor& pgc, bool value) {
    PGCDefaultsSetVideo(pgc, kUndoSetIsCSSEnabled, "SetIsCSSEnabled - Invalid domain",
                        [value](VideoAttributeEditor& video) { video.SetCss(value); });
}

void SetAPSLevel(PGCEditor& pgc, uint32_t level) {
    PGCDefaultsSetVideo(pgc, kUndoSetAPSLevel, "SetAPSLevel - Invalid domain",
                        [level](VideoAttributeEditor& video) { video.SetApsLevel(level); });
}

uint32_t GetCopyrights(PGCEditor& pgc) {
    StreamAttributesEditor attributes = GetDomainStreamAttributes(pgc);
    return attributes.IsValid() ? attributes.GetVideo().GetCopyrights() : 0;
}

bool GetIsCSSEnabled(PGCEditor& pgc) {
    StreamAttributesEditor attributes = GetDomainStreamAttributes(pgc);
    return attributes.IsValid() && attributes.GetVideo().GetCss();
}

uint32_t GetAPSLevel(PGCEditor& pgc) {
    StreamAttributesEditor attributes = GetDomainStreamAttributes(pgc);
    return attributes.IsValid() ? attributes.GetVideo().GetApsLevel() : 0;
}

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
