// Editors of the DVD-Audio zone ("AudioZone") and of the audio manager ("AMG") with its information
// block, title groups and titles.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/model/AudioManagerSchemas.h"
#include "dvd/model/AudioStillVideoEditors.h"
#include "dvd/model/AudioTitleSetEditors.h"
#include "dvd/model/AudioTitleSetSchemas.h"
#include "dvd/model/LUArray.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/tree/editors/EditorArray.h"

class DREditor;

// The audio zone: its still-video set and its audio title sets.
class AOSEditor : public DravelCore::AOSEditorBase {
public:
    AOSEditor() noexcept = default;
    explicit AOSEditor(const EditorLocator& locator) : AOSEditorBase(locator) {}
    EditorBase* Clone() const override { return new AOSEditor(*this); }

    // The title sets (`ATSS`, created empty by a logged insertion when absent).
    ATSArray GetATSSArray() { return ATSArray(GetATSSNode()); }
    // The number of title sets; 0 for a zone without `ATSS` (which the call then creates empty).
    uint32_t GetATSCount() { return GetATSSArray().GetChildCount(); }

    // Start-up, in this order: an ATSArray for "ats", the title-set registrations, the still-video
    // registrations, then a default AOSEditor as the AOS prototype. Running it again replaces each
    // one.
    static void RegisterPrototypes();
};

// The audio manager's information block ("AMGI"). Its keys are carried only.
class AMGIEditor : public DravelCore::AMGIEditorBase {
public:
    AMGIEditor() noexcept = default;
    explicit AMGIEditor(const EditorLocator& locator) : AMGIEditorBase(locator) {}
    EditorBase* Clone() const override { return new AMGIEditor(*this); }
};

// A title of a title group (elements "att" of a group's `ATT`). Its keys are carried only.
class ATTEditor : public DravelCore::ATTEditorBase {
public:
    ATTEditor() noexcept = default;
    explicit ATTEditor(const EditorLocator& locator) : ATTEditorBase(locator) {}
    EditorBase* Clone() const override { return new ATTEditor(*this); }
};

// The titles of a title group.
class ATTArray : public EditorArray<ATTEditor> {
public:
    ATTArray() noexcept = default;
    explicit ATTArray(const EditorLocator& locator) : EditorArray<ATTEditor>(locator) {}
    EditorBase* Clone() const override { return new ATTArray(*this); }
};

// A title group of the audio manager (elements "attg" of `ATTG`). Its keys are carried only.
class GroupEditor : public DravelCore::GroupEditorBase {
public:
    GroupEditor() noexcept = default;
    explicit GroupEditor(const EditorLocator& locator) : GroupEditorBase(locator) {}
    EditorBase* Clone() const override { return new GroupEditor(*this); }
};

// The audio manager's title groups.
class GroupArray : public EditorArray<GroupEditor> {
public:
    GroupArray() noexcept = default;
    explicit GroupArray(const EditorLocator& locator) : EditorArray<GroupEditor>(locator) {}
    EditorBase* Clone() const override { return new GroupArray(*this); }
};

// The audio manager: the menu part of a manager (menu language units and menu stream attributes)
// over `AMGM_LU` and `MenuStreamAttributes`. Child nodes are created (logged) when a getter reaches
// a missing one. Language codes are 16-bit values.
class AMGEditor : public DravelCore::AMGEditorBase {
public:
    AMGEditor() noexcept = default;
    explicit AMGEditor(const EditorLocator& locator) : AMGEditorBase(locator) {}
    EditorBase* Clone() const override { return new AMGEditor(*this); }

    StreamAttributesEditor GetMenuStreamAttributes() {
        return StreamAttributesEditor(GetMenuStreamAttributesNode());
    }
    LUArray GetAMGM_LUArray() { return LUArray(GetAMGM_LUNode()); }
    uint32_t GetMenuLUCount() { return GetAMGM_LUArray().GetChildCount(); }
    // An index not below the count raises BadEditorExcept "Not multi-node in container.".
    LUEditor GetMenuLUAt(uint32_t index) { return GetAMGM_LUArray().GetAt(index); }

    // LUArray::FindByLCD on `AMGM_LU` (appends a unit for the language when `create` is set and
    // none has it; unbound otherwise). The menu stream attributes are left as they are.
    LUEditor GetMenuLU(uint16_t code, bool create) { return GetAMGM_LUArray().FindByLCD(code, create); }
    // The `bpIDReference` of the first search pointer serving the menu whose program chain (among
    // the root's) is an entry, in the unit of the code. When that unit is missing or has no search
    // pointer and `fallback` is set, the first unit is searched instead (a manager without any
    // unit then raises BadEditorExcept "Not multi-node in container."). "" when none is found.
    std::string FindMenuEntryPGCName(uint16_t code, uint32_t menuID, DREditor& root, bool fallback);
    // Erases (logged) the first search pointer, over all units, whose `bpIDReference` is the name.
    void RemoveMenuSRPByReference(const std::string& pgcName) {
        GetAMGM_LUArray().RemoveSRPByReference(pgcName);
    }
    // The `LCD` of the unit holding the search pointer of that node name; none does: throws the
    // std::string "Failed to find PGC SRP " + name.
    uint16_t GetLCDOfMenuSRP(const std::string& srpName) { return GetAMGM_LUArray().GetLCDOfSRP(srpName); }

    // Start-up, in this order: the AMGI prototype; an LUArray for "lu" and the language-unit
    // registrations; a GroupArray for "attg"; an ATTArray for "att", the ATT and Group prototypes;
    // the stream-attribute registrations; a TextDataArray for "td" and the text-data
    // registrations; then a default AMGEditor as the AMG prototype. Running it again replaces each
    // one.
    static void RegisterPrototypes();
};
