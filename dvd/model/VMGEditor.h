// The video manager: its editor, overview, manager information, parental tables and menu language units.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/model/LUArray.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/TextDataEditor.h"
#include "dvd/model/VideoManagerSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

class DREditor;

// Edits the video manager's "overview" ("VMGOverview"): authoring defaults and the list of
// parental countries.
class VMGOverviewEditor : public DravelCore::VMGOverviewEditorBase {
public:
    VMGOverviewEditor() noexcept = default;
    explicit VMGOverviewEditor(const EditorLocator& locator) : VMGOverviewEditorBase(locator) {}
    EditorBase* Clone() const override { return new VMGOverviewEditor(*this); }
};

// Edits the video manager information ("VMGI"): volume, provider and region flags.
class VMGIEditor : public DravelCore::VMGIEditorBase {
public:
    VMGIEditor() noexcept = default;
    explicit VMGIEditor(const EditorLocator& locator) : VMGIEditorBase(locator) {}
    EditorBase* Clone() const override { return new VMGIEditor(*this); }
};

// Edits one parental level record ("PTLLevel") of a country table.
class PTLLevelEditor : public DravelCore::PTLLevelEditorBase {
public:
    PTLLevelEditor() noexcept = default;
    explicit PTLLevelEditor(const EditorLocator& locator) : PTLLevelEditorBase(locator) {}
    EditorBase* Clone() const override { return new PTLLevelEditor(*this); }
};

// One country table of the parental management tables: an array (named after its country) whose
// element at index L - 1 holds parental level L. Its elements are of the element kind "PTLLevel",
// which this editor takes when its locator brings none (a country table has no key of its own).
class PTLLevelArray : public EditorArray<PTLLevelEditor> {
public:
    PTLLevelArray() noexcept = default;
    explicit PTLLevelArray(const EditorLocator& locator);
    EditorBase* Clone() const override { return new PTLLevelArray(*this); }

    // The element kind "PTLLevel" of the level records.
    static ElementClass& LevelElement();
};

// The parental management tables (`PTL_MAI`, elements "CountryTable"): one country table per
// country. FindByName gives the table of a node name, unbound when there is none.
using PTLCountryArray = EditorArray<PTLLevelArray>;

// Edits the project's video manager ("VMG", the root's `VMG`). Child nodes are created (logged)
// when a getter reaches a missing one. Language codes are 16-bit values; country codes carry the
// country's first letter in the high byte and its second in the low byte ("US" is 0x5553).
//
// Country tables are named by their two letters in that same order: the code 0x5553 names the
// table "US". A code with a zero byte names no table.
class VMGEditor : public DravelCore::VMGEditorBase {
public:
    // The country code that stands for "no country": its parental fields are computed, not looked
    // up.
    static constexpr uint16_t kNoCountry = 0x5A5A; // "ZZ"

    VMGEditor() noexcept = default;
    explicit VMGEditor(const EditorLocator& locator) : VMGEditorBase(locator) {}
    EditorBase* Clone() const override { return new VMGEditor(*this); }

    // ---- Children.

    VMGOverviewEditor GetOverview() { return VMGOverviewEditor(GetOverviewNode()); }
    void GetOverview(VMGOverviewEditor& out) { out = GetOverview(); }
    // The overview's `initialHasPTL`: whether the project uses parental management.
    bool GetInitialHasPTL() { return GetOverview().GetInitialHasPTL(); }
    VMGIEditor GetVMGI() { return VMGIEditor(GetVMGINode()); }
    void GetVMGI(VMGIEditor& out) { out = GetVMGI(); }
    StreamAttributesEditor GetMenuStreamAttributes() {
        return StreamAttributesEditor(GetMenuStreamAttributesNode());
    }
    void GetMenuStreamAttributes(StreamAttributesEditor& out) { out = GetMenuStreamAttributes(); }

    // ---- Text data units (`TXTDT_LU`).

    TextDataArray GetTXTDT_LUArray() { return TextDataArray(GetTXTDT_LUNode()); }
    uint32_t GetTextDataLUCount() { return GetTXTDT_LUArray().GetChildCount(); }
    // An index not below the count raises BadEditorExcept "Not multi-node in container.".
    TextDataEditor GetTextDataLUAt(uint32_t index) { return GetTXTDT_LUArray().GetAt(index); }

    // ---- Menu language units (`VMGM_LU`).

    LUArray GetVMGM_LUArray() { return LUArray(GetVMGM_LUNode()); }
    uint32_t GetMenuLUCount() { return GetVMGM_LUArray().GetChildCount(); }
    // An index not below the count raises BadEditorExcept "Not multi-node in container.".
    LUEditor GetMenuLUAt(uint32_t index) { return GetVMGM_LUArray().GetAt(index); }
    // LUArray::FindByLCD on `VMGM_LU` (appending a unit when `create` is set and none has the
    // code). Afterwards, whatever was found, the subpicture block of the menu stream attributes
    // holds exactly one stream: its `streamCount` and its stream records are made 1 when either
    // is not (logged edits).
    LUEditor GetMenuLU(uint16_t code, bool create);
    // The `bpIDReference` of the first search pointer of the unit of the code (GetMenuLU without
    // creating) that serves the menu and names an entry program chain of the root. When that
    // unit is missing or has no search pointer and `fallback` is set, the first unit is searched
    // instead (none at all raises BadEditorExcept "Not multi-node in container."); "" when
    // nothing qualifies. A search pointer of the menu naming no program chain raises the
    // invalid-editor error.
    std::string FindMenuEntryPGCName(uint16_t code, uint32_t menuID, DREditor& root, bool fallback);
    // The LUArray operations on `VMGM_LU`, with their failures (KV_X 'EDer' -1; a thrown
    // std::string).
    void RemoveMenuSRPByReference(const std::string& pgcName) {
        GetVMGM_LUArray().RemoveSRPByReference(pgcName);
    }
    void FindMenuSRP(const std::string& srpName, uint32_t& menuID, uint16_t& lcd) {
        GetVMGM_LUArray().FindSRP(srpName, menuID, lcd);
    }
    uint16_t GetLCDOfMenuSRP(const std::string& srpName) { return GetVMGM_LUArray().GetLCDOfSRP(srpName); }
    // Erases every unit without search pointers, the last first.
    void RemoveEmptyMenuLUs() { GetVMGM_LUArray().RemoveEmptyLUs(); }
    void SortMenuSRPs(const PGCArray& pgcs) { GetVMGM_LUArray().SortSRPs(pgcs); }
    // Some program chain of a menu search pointer has line-21 data for the field (1 or 2).
    bool MenusHaveLine21Data(int32_t field, const PGCArray& pgcs) {
        return GetVMGM_LUArray().HasLine21Data(field, pgcs);
    }

    // ---- Parental management.

    // The element count of the overview's `parentalCountries`.
    uint32_t GetParentalCountryCount() { return GetOverview().GetParentalCountriesCount(); }
    // Element `index` of `parentalCountries` as a country code: first character in the high
    // byte, second in the low byte. Missing characters (a shorter text, an index past the end)
    // count as 0; characters after the second are ignored.
    uint16_t GetParentalCountry(uint32_t index);
    PTLCountryArray GetPTL_MAIArray() { return PTLCountryArray(GetPTL_MAINode()); }
    void GetPTL_MAIArray(PTLCountryArray& out) { out = GetPTL_MAIArray(); }
    // Whether `PTL_MAI` holds the country table the code names (see the class comment).
    bool HasCountryTable(uint16_t country);
    // Erases every country table, the last first (logged edits).
    void ClearPTL_MAI();
    // The 16-bit parental identifier field of the country for parental level 1 to 8. For "ZZ"
    // (kNoCountry) bit 2 x (level - 1) alone, without looking at any table; for a country without
    // a table 0; otherwise the `PTL_ID_FLD_VMG` of the table's record level - 1, cut to 16 bits
    // (a table with fewer records raises BadEditorExcept "Not multi-node in container."). A
    // level outside 1 to 8 answers 0.
    uint16_t GetParentalIDField(uint16_t country, int32_t level);

    // ---- Regions (`VMG_CAT` of the manager information).

    // Bit i of the mask is element i of `VMG_CAT` (true: the disc is not to play in region i + 1;
    // absent elements are false). False when all eight bits are set (no region may play it).
    bool GetRegionMask(uint8_t& mask);
    // Element i of `VMG_CAT` := bit i of the mask, for i from 0 to 7 (eight logged edits; the
    // array ends with at least eight elements).
    void SetRegionMask(uint8_t mask);

    // ---- Registration.

    // Start-up: the stream-attribute classes, the overview, the "CountryTable" list and the level
    // record, the text-data list and classes, the manager information, the language-unit list and
    // classes, then the video manager.
    static void RegisterPrototypes();
};
