// Title sets: the title-set and menu-domain editors, their menu language units and search pointers, and
// the list of the project's title sets.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/model/LUArray.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/TTEditor.h"
#include "dvd/model/TitleSetSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

class DREditor;

// Edits a "VTSM" node: the menu domain of a title set, holding its menu language units.
class VTSMEditor : public DravelCore::VTSMEditorBase {
public:
    VTSMEditor() noexcept = default;
    explicit VTSMEditor(const EditorLocator& locator) : VTSMEditorBase(locator) {}
    EditorBase* Clone() const override { return new VTSMEditor(*this); }

    // The menu language units (`VTSM_LU`, created empty when absent).
    LUArray GetVTSM_LUArray() { return LUArray(GetVTSM_LUNode()); }
    // LUArray::SortSRPs over `VTSM_LU`.
    void SortSRPs(const PGCArray& pgcs) { GetVTSM_LUArray().SortSRPs(pgcs); }
};

// Edits a "VTS" node: a title set with its stream attributes, title search pointers, menu domain
// and titles. Child nodes are created (logged) when a getter reaches a missing one. Language codes
// are 16-bit values.
class VTSEditor : public DravelCore::VTSEditorBase {
public:
    VTSEditor() noexcept = default;
    explicit VTSEditor(const EditorLocator& locator) : VTSEditorBase(locator) {}
    EditorBase* Clone() const override { return new VTSEditor(*this); }

    // ---- Children.

    VTSMEditor GetVTSM() { return VTSMEditor(GetVTSMNode()); }
    StreamAttributesEditor GetMenuStreamAttributes() {
        return StreamAttributesEditor(GetMenuStreamAttributesNode());
    }
    StreamAttributesEditor GetTitleStreamAttributes() {
        return StreamAttributesEditor(GetTitleStreamAttributesNode());
    }
    TitleSRPArray GetVTS_PGCI_SRPArray() { return TitleSRPArray(GetVTS_PGCI_SRPNode()); }
    TTArray GetVTSTTArray() { return TTArray(GetVTSTTNode()); }

    uint32_t GetTitleCount() { return GetVTSTTArray().GetChildCount(); }
    // An index not below the count raises BadEditorExcept "Not multi-node in container.".
    TTEditor GetTTAt(uint32_t index) { return GetVTSTTArray().GetAt(index); }
    // Unbound when no title has the node name (an empty name included).
    TTEditor GetTTByName(const std::string& name);
    uint32_t GetTitleSRPCount() { return GetVTS_PGCI_SRPArray().GetChildCount(); }
    SRPEditor GetTitleSRPAt(uint32_t index) { return GetVTS_PGCI_SRPArray().GetAt(index); }
    // Unbound when no title search pointer has the node name (an empty name included).
    SRPEditor GetTitleSRPByName(const std::string& name);
    uint32_t GetMenuLUCount() { return GetVTSM().GetVTSM_LUArray().GetChildCount(); }
    LUEditor GetMenuLUAt(uint32_t index) { return GetVTSM().GetVTSM_LUArray().GetAt(index); }

    // ---- Menu language units.

    // LUArray::FindByLCD on `VTSM_LU`. Afterwards, whatever was found or created, the subpicture
    // stream count of the menu stream attributes is made 1 when it is not.
    LUEditor GetMenuLU(uint16_t code, bool create);
    // LUArray::RemoveEmptyLUs on `VTSM_LU`; when no unit remains the menu subpicture stream count
    // becomes 0.
    void RemoveEmptyMenuLUs();
    // The LUArray operations on `VTSM_LU`, with their failures (a thrown std::string; KV_X 'EDer'
    // -1).
    uint16_t GetLCDOfMenuSRP(const std::string& srpName) {
        return GetVTSM().GetVTSM_LUArray().GetLCDOfSRP(srpName);
    }
    void FindMenuSRP(const std::string& srpName, uint32_t& menuID, uint16_t& lcd) {
        GetVTSM().GetVTSM_LUArray().FindSRP(srpName, menuID, lcd);
    }
    void RemoveMenuSRPByReference(const std::string& pgcName) {
        GetVTSM().GetVTSM_LUArray().RemoveSRPByReference(pgcName);
    }
    // The `bpIDReference` of the first search pointer serving the menu whose program chain is an
    // entry, in the unit of the code (GetMenuLU without creating). When that unit is missing or
    // empty and `fallback` is set, the first unit is searched instead. "" when none is found.
    std::string FindMenuEntryPGCName(uint16_t code, uint32_t menuID, const PGCArray& pgcs, bool fallback);
    // A menu / title program chain of the set has line-21 data for the field (1 or 2).
    bool MenusHaveLine21Data(int32_t field, const PGCArray& pgcs) {
        return GetVTSM().GetVTSM_LUArray().HasLine21Data(field, pgcs);
    }
    bool TitlesHaveLine21Data(int32_t field, const PGCArray& pgcs) {
        return GetVTS_PGCI_SRPArray().HasLine21Data(field, pgcs);
    }
    // Sorts every menu unit's search pointers with the root's program chains, then the title
    // search pointers in the title order.
    void SortSRPs(DREditor& root);

    // ---- Titles (the title-set title operations of TitleSetTitles, on this title set).

    // The `bpIDReference` of the first title search pointer whose program chain is an entry of the
    // named title; "" when none.
    std::string FindEntryPGCNameOfTitle(const std::string& titleName, PGCArray& pgcs) {
        return TitleSetTitles::FindEntryPGCNameOfTitle(*this, titleName, pgcs);
    }
    void RemoveUnreferencedTitles(PGCArray& pgcs) { TitleSetTitles::RemoveUnreferencedTitles(*this, pgcs); }
    int32_t GetPTTCountOfTitleIndex(uint32_t index, PGCArray& pgcs) {
        return TitleSetTitles::GetPTTCountOfTitleIndex(*this, index, pgcs);
    }
    int32_t GetPTTCountOfTitle(const std::string& titleName, PGCArray& pgcs) {
        return TitleSetTitles::GetPTTCountOfTitle(*this, titleName, pgcs);
    }
    int32_t GetPTTNumber(const std::string& pgcName, const std::string& entryPoint, PGCArray& pgcs) {
        return TitleSetTitles::GetPTTNumber(*this, pgcName, entryPoint, pgcs);
    }
    std::string FindPTTEntryPoint(uint32_t title, uint32_t ptt, std::string& pgcName, PGCArray& pgcs) {
        return TitleSetTitles::FindPTTEntryPoint(*this, title, ptt, pgcName, pgcs);
    }
    void UpdateTitleTypes(PGCArray& pgcs) { TitleSetTitles::UpdateTitleTypes(*this, pgcs); }
};

// The project's title sets (the root's `VTS` array, elements "vts").
class VTSArray : public EditorArray<VTSEditor> {
public:
    VTSArray() noexcept = default;
    explicit VTSArray(const EditorLocator& locator) : EditorArray<VTSEditor>(locator) {}
    EditorBase* Clone() const override { return new VTSArray(*this); }

    // The titles of all title sets.
    uint32_t GetTotalTitleCount();
    // VTSEditor::UpdateTitleTypes for every title set, in list order.
    void UpdateTitleTypes(PGCArray& pgcs);
};
