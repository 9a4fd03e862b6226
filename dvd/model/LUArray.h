// Menu language units and their lists, shared by title sets, the video manager and the audio manager.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/model/SRPArray.h"
#include "dvd/model/TitleSetSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

// Edits an "LU" node: the menu program chains of one menu language (`LCD`, a language code used as
// a 16-bit value: bits above the low 16 are ignored when units are compared or reported) as an
// ordered list of search pointers.
class LUEditor : public DravelCore::LUEditorBase {
public:
    LUEditor() noexcept = default;
    explicit LUEditor(const EditorLocator& locator) : LUEditorBase(locator) {}
    EditorBase* Clone() const override { return new LUEditor(*this); }

    // The unit's search pointers (`LU_PGCI_SRP`, created empty when absent).
    MenuSRPArray GetLU_PGCI_SRPArray() { return MenuSRPArray(GetLU_PGCI_SRPNode()); }
    uint32_t GetSRPCount() { return GetLU_PGCI_SRPArray().GetChildCount(); }
    // An index not below the count raises BadEditorExcept "Not multi-node in container.".
    SRPEditor GetSRPAt(uint32_t index) { return GetLU_PGCI_SRPArray().GetAt(index); }
    // The search pointer of that node name; unbound when none has it (an empty name included).
    SRPEditor GetSRPByName(const std::string& name);
    // MenuSRPArray::Sort on the unit's list.
    void SortSRPs(const PGCArray& pgcs) { GetLU_PGCI_SRPArray().Sort(pgcs); }

    // The unit's registrations: a MenuSRPArray for the "srp" elements of `LU_PGCI_SRP`, the
    // search-pointer prototype, then a default LUEditor as the unit prototype.
    static void RegisterPrototypes();
};

// A list of menu language units (`VTSM_LU` of a title set, and the managers' lists). Every walk
// goes through the units in list order.
class LUArray : public EditorArray<LUEditor> {
public:
    LUArray() noexcept = default;
    explicit LUArray(const EditorLocator& locator) : EditorArray<LUEditor>(locator) {}
    EditorBase* Clone() const override { return new LUArray(*this); }

    // The first unit whose `LCD` (low 16 bits) is the code. When none is and `create` is set, a
    // new unit with that `LCD` is appended (logged) and returned; otherwise an unbound editor.
    LUEditor FindByLCD(uint16_t code, bool create);
    // The `LCD` (low 16 bits) of the first unit holding a search pointer of that node name. None
    // holds one: throws a std::string (not an exception class) "Failed to find PGC SRP " + name.
    uint16_t GetLCDOfSRP(const std::string& srpName);
    // The `MenuID` of the first search pointer of that node name and the `LCD` (low 16 bits) of
    // its unit. None: KV_X ('EDer', -1, "Failed to find PGC SRP " + name).
    void FindSRP(const std::string& srpName, uint32_t& menuID, uint16_t& lcd);
    // Erases (logged) the first search pointer, over all units, whose `bpIDReference` is the name,
    // and only that one; nothing when none is.
    void RemoveSRPByReference(const std::string& pgcName);
    // Erases every unit without search pointers, the last first.
    void RemoveEmptyLUs();
    // LUEditor::SortSRPs for every unit.
    void SortSRPs(const PGCArray& pgcs);
    // Some unit's SRPArray::HasLine21Data holds for the field.
    bool HasLine21Data(int32_t field, const PGCArray& pgcs);
};
