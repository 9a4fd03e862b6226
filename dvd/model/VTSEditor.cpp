// Title sets: menu language units, search-pointer look-ups and sorts, and title look-ups.
#include "dvd/model/VTSEditor.h"

#include "dvd/model/DREditor.h"

TTEditor VTSEditor::GetTTByName(const std::string& name) {
    if (name.empty()) return TTEditor();
    return GetVTSTTArray().FindByName(name);
}

SRPEditor VTSEditor::GetTitleSRPByName(const std::string& name) {
    if (name.empty()) return SRPEditor();
    return GetVTS_PGCI_SRPArray().FindByName(name);
}

std::string VTSEditor::FindMenuEntryPGCName(uint16_t code, uint32_t menuID, const PGCArray& pgcs,
                                            bool fallback) {
    LUEditor unit = GetMenuLU(code, false);
    if ((!unit.IsValid() || unit.GetSRPCount() == 0) && fallback && GetMenuLUCount() > 0)
        unit = GetMenuLUAt(0);
    if (!unit.IsValid()) return std::string();
    MenuSRPArray srps = unit.GetLU_PGCI_SRPArray();
    const uint32_t count = srps.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        const SRPEditor srp = srps.GetAt(i);
        if (srp.GetMenuID() == menuID && srp.IsEntry(pgcs)) return srp.GetBpIDReference();
    }
    return std::string();
}

void VTSEditor::SortSRPs(DREditor& root) {
    GetVTSM().SortSRPs(root.GetPGCArray());
    GetVTS_PGCI_SRPArray().Sort(root);
}

uint32_t VTSArray::GetTotalTitleCount() {
    uint32_t total = 0;
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) total += GetAt(i).GetTitleCount();
    return total;
}

void VTSArray::UpdateTitleTypes(PGCArray& pgcs) {
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) GetAt(i).UpdateTitleTypes(pgcs);
}

namespace {

// The menu subpicture stream count and stream list follow `count` (nothing when they do already).
void VtsResizeMenuSubpictures(VTSEditor& vts, uint32_t count) {
    AudioSPUAttributeEditor subpicture = vts.GetMenuStreamAttributes().GetSubpicture();
    if (subpicture.GetStreamCount() != count) subpicture.ResizeStreams(count);
}

} // namespace

LUEditor VTSEditor::GetMenuLU(uint16_t code, bool create) {
    LUEditor unit = GetVTSM().GetVTSM_LUArray().FindByLCD(code, create);
    VtsResizeMenuSubpictures(*this, 1);
    return unit;
}

void VTSEditor::RemoveEmptyMenuLUs() {
    LUArray units = GetVTSM().GetVTSM_LUArray();
    units.RemoveEmptyLUs();
    if (units.GetChildCount() == 0) VtsResizeMenuSubpictures(*this, 0);
}
