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

std::string VTSEditor::FindEntryPGCNameOfTitle(const std::string& titleName, const PGCArray& pgcs) {
    TitleSRPArray srps = GetVTS_PGCI_SRPArray();
    const uint32_t count = srps.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        const SRPEditor srp = srps.GetAt(i);
        const PGCEditor pgc = srp.GetPGC(pgcs);
        pgc.CheckValid();
        if (pgc.GetEntryType() && pgc.GetTtIDReference() == titleName) return srp.GetBpIDReference();
    }
    return std::string();
}

uint32_t VTSArray::GetTotalTitleCount() {
    uint32_t total = 0;
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) total += GetAt(i).GetTitleCount();
    return total;
}

namespace {

// Interim: the menu subpicture stream count and stream list follow `count`.
struct VtsSubpictureView : DravelCore::AudioSPUAttributeEditorBase {
    using AudioSPUAttributeEditorBase::AudioSPUAttributeEditorBase;
    EditorBase* Clone() const override { return new VtsSubpictureView(*this); }
};
struct VtsStreamView : DravelCore::StreamAttributeEditorBase {
    using StreamAttributeEditorBase::StreamAttributeEditorBase;
    EditorBase* Clone() const override { return new VtsStreamView(*this); }
};

void VtsResizeMenuSubpictures(VTSEditor& vts, uint32_t count) {
    VtsSubpictureView subpicture(vts.GetMenuStreamAttributes().GetSubpictureNode());
    if (subpicture.GetStreamCount() == count) return;
    subpicture.SetStreamCount(count);
    EditorArray<VtsStreamView> streams(subpicture.GetStreamsNode());
    while (streams.GetChildCount() < count) streams.Append();
    while (streams.GetChildCount() > count) streams.Erase(streams.GetChildCount() - 1);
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
