// Editors of the DVD-Audio zone and the audio manager: menu look-ups and start-up registration.
#include "dvd/model/AudioZoneEditors.h"

#include "dvd/model/DREditor.h"
#include "dvd/model/TextDataEditor.h"

// Completes start-up registration for the audio zone and the audio manager, and finds a menu's
// entry program chain by language. The zone's registration pulls in the title-set and still-video
// trees; the manager's adds menus, groups, stream attributes and text data. The look-up goes from
// language unit to search pointers and checks them against the root's program chains.
void AOSEditor::RegisterPrototypes() {
    SetElementPrototype(DravelCore::AOSKeys::ATSSElement, ATSArray());
    ATSEditor::RegisterPrototypes();
    ASVSEditor::RegisterPrototypes();
    kSchema.SetPrototype(AOSEditor());
}

std::string AMGEditor::FindMenuEntryPGCName(uint16_t code, uint32_t menuID, DREditor& root, bool fallback) {
    // Passing false keeps the search from appending a unit for an unknown language, though a
    // missing `AMGM_LU` is still created by the getter.
    LUEditor unit = GetMenuLU(code, false);
    // IsValid comes first so that the count is not asked of an unbound unit. A unit that has
    // pointers, but none that match, does not trigger the fallback.
    if ((!unit.IsValid() || unit.GetSRPCount() == 0) && fallback) unit = GetMenuLUAt(0);
    if (!unit.IsValid()) return std::string();
    const PGCArray pgcs = root.GetPGCArray();
    MenuSRPArray srps = unit.GetLU_PGCI_SRPArray();
    const uint32_t count = srps.GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        const SRPEditor srp = srps.GetAt(i);
        // Both tests must hold. With pointers for menus 3, 5 and 5, where only the last leads to
        // an entry chain, a search for 5 skips the second and returns the third's reference.
        if (srp.GetMenuID() == menuID && srp.IsEntry(pgcs)) return srp.GetBpIDReference();
    }
    return std::string();
}

void AMGEditor::RegisterPrototypes() {
    // AMGIEditor, ATTEditor and GroupEditor have no registration function, so their prototypes are
    // set here. The base class must be spelled out, as a plain kSchema means the manager's own.
    DravelCore::AMGIEditorBase::kSchema.SetPrototype(AMGIEditor());
    SetElementPrototype(DravelCore::AMGKeys::AMGM_LUElement, LUArray());
    LUEditor::RegisterPrototypes();
    SetElementPrototype(DravelCore::AMGKeys::ATTGElement, GroupArray());
    // Titles sit one level below the manager, inside a group, hence GroupKeys and not AMGKeys.
    SetElementPrototype(DravelCore::GroupKeys::ATTElement, ATTArray());
    DravelCore::ATTEditorBase::kSchema.SetPrototype(ATTEditor());
    DravelCore::GroupEditorBase::kSchema.SetPrototype(GroupEditor());
    DravelCore::VideoEditorBase::kSchema.SetPrototype(VideoAttributeEditor());
    StreamAttributesEditor::RegisterPrototypes();
    SetElementPrototype(DravelCore::AMGKeys::TXTDT_LUElement, TextDataArray());
    TextDataEditor::RegisterPrototypes();
    kSchema.SetPrototype(AMGEditor());
}
