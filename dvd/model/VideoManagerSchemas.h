// Generated schema classes: the video manager, its overview, parental levels and manager information.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/VideoManagerKeys.h"

namespace DravelCore {

// "VMG" nodes (keys: DravelCore::VMGKeys).
class VMGEditorBase : public SchemaEditor {
public:
    // One descriptor serves all editors of this class. Both constructors hand it to the base,
    // which is how the key group and the child rows reach the accessors; the editor adds no data
    // members of its own.
    static const SchemaClass kSchema;
    // Without a locator the editor stands for no node until one is assigned to it.
    VMGEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit VMGEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Returns a copy of the text, so a later write to the node does not show in a string fetched
    // earlier.
    std::string GetBpIDFirstPlayReference() const {
        return GetField<StdFieldEditor<std::string>>(VMGKeys::bpIDFirstPlayReference);
    }
    // Has to name the same field type as the getter, since both address one key.
    void SetBpIDFirstPlayReference(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(VMGKeys::bpIDFirstPlayReference, v);
    }
    bool GetHasTextDataManager() const { return GetField<StdFieldEditor<bool>>(VMGKeys::hasTextDataManager); }
    std::string GetId() const { return GetField<StdFieldEditor<std::string>>(VMGKeys::id); }
    // Not const, unlike the field getters: GetChildTree adds the child when it is absent, so
    // merely asking for the node can change the project.
    EditorLocator GetMenuStreamAttributesNode() { return GetChildTree(VMGKeys::MenuStreamAttributes); }
    EditorLocator GetOverviewNode() { return GetChildTree(VMGKeys::overview); }
    // The row for this key is an ArrayOfArrays, so the locator names the outermost list and not a
    // level.
    EditorLocator GetPTL_MAINode() { return GetChildContainer(VMGKeys::PTL_MAI); }
    EditorLocator GetTXTDT_LUNode() { return GetChildContainer(VMGKeys::TXTDT_LU); }
    EditorLocator GetVMGINode() { return GetChildTree(VMGKeys::VMGI); }
    EditorLocator GetVMGM_LUNode() { return GetChildContainer(VMGKeys::VMGM_LU); }
};

// "VMGOverview" nodes (keys: DravelCore::VMGOverviewKeys).
class VMGOverviewEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    VMGOverviewEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit VMGOverviewEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetInitialHasPTL() const { return GetField<StdFieldEditor<bool>>(VMGOverviewKeys::initialHasPTL); }
    // `parentalCountries`: its element count (0 when absent) and element text ("" past the end).
    uint32_t GetParentalCountriesCount() const {
        // Valid indexes for GetParentalCountries run from 0 to this count less one.
        return GetElementCount<StringArrayKey>(VMGOverviewKeys::parentalCountries);
    }
    // A stored empty text and an index past the end look alike here, so compare with the count to
    // tell them apart: with 2 countries, index 2 gives "" without an error.
    std::string GetParentalCountries(uint32_t index) const {
        return GetElementField<StringArrayKey>(VMGOverviewKeys::parentalCountries, index);
    }
};

// "PTLLevel" nodes (keys: DravelCore::PTLLevelKeys).
class PTLLevelEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    PTLLevelEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit PTLLevelEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Belongs to one level node; reaching it from the manager means going down through the nested
    // lists of PTL_MAI first.
    uint32_t GetPTL_ID_FLD_VMG() const {
        return GetField<StdFieldEditor<uint32_t>>(PTLLevelKeys::PTL_ID_FLD_VMG);
    }
};

// "VMGI" nodes (keys: DravelCore::VMGIKeys).
class VMGIEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    VMGIEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit VMGIEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Read as 64 bits, unlike the volume numbers below; storing the result in a uint32_t would
    // drop the upper half.
    uint64_t GetPOS_CD() const { return GetField<StdFieldEditor<uint64_t>>(VMGIKeys::POS_CD); }
    std::string GetPVR_ID() const { return GetField<StdFieldEditor<std::string>>(VMGIKeys::PVR_ID); }
    uint32_t GetVolumeCount() const { return GetField<StdFieldEditor<uint32_t>>(VMGIKeys::VolumeCount); }
    uint32_t GetVolumeNumber() const { return GetField<StdFieldEditor<uint32_t>>(VMGIKeys::VolumeNumber); }
    // `VMG_CAT` element i (false past the end), and its logged write (padding with false).
    bool GetVMG_CAT(uint32_t index) const { return GetElementField<BoolArrayKey>(VMGIKeys::VMG_CAT, index); }
    // Writing past the end lengthens the array. With 2 elements stored, setting index 4 to true
    // fills 2 and 3 with false and leaves 5 elements.
    void SetVMG_CAT(uint32_t index, bool v) { SetElementField<BoolArrayKey>(VMGIKeys::VMG_CAT, index, v); }
};

} // namespace DravelCore
