// Generated schema classes: the project root, its overview, to-do record and counters.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/model/SchemaEnums.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/ProjectRootKeys.h"

namespace DravelCore {

// "DR" nodes (keys: DravelCore::DRKeys).
class DREditorBase : public SchemaEditor {
public:
    // Refers to the 24-row child table in the .cpp. Accessors below cover 21 of those children;
    // autoDVD, FX and uniqueCounts are described there without a node accessor in this class.
    static const SchemaClass kSchema;
    DREditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit DREditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // This class gives no way to set the value, unlike VersionNumber, which has both a getter and
    // a setter.
    uint32_t GetAssetCompliance() const {
        return GetField<StdFieldEditor<uint32_t>>(DRKeys::AssetCompliance);
    }
    // The text arrays FEversions and orphanedPGCs: element count (0 without the array) and element
    // at an index ("" without the array or past its end). Carried unchanged; nothing writes them.
    uint32_t GetFEversionsCount() const { return GetElementCount<StringArrayKey>(DRKeys::FEversions); }
    // Valid indexes run from 0 to GetFEversionsCount() - 1. With three elements, index 3 returns
    // "", which looks the same as a stored empty string, so loop on the count and not until an
    // empty result. On an empty array, count - 1 wraps around in uint32_t; compare with i < count
    // instead. GetOrphanedPGCsAt works the same way.
    std::string GetFEversionsAt(uint32_t i) const {
        return GetElementField<StringArrayKey>(DRKeys::FEversions, i);
    }
    uint32_t GetOrphanedPGCsCount() const { return GetElementCount<StringArrayKey>(DRKeys::orphanedPGCs); }
    std::string GetOrphanedPGCsAt(uint32_t i) const {
        return GetElementField<StringArrayKey>(DRKeys::orphanedPGCs, i);
    }
    uint32_t GetVersionNumber() const { return GetField<StdFieldEditor<uint32_t>>(DRKeys::VersionNumber); }
    void SetVersionNumber(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(DRKeys::VersionNumber, v); }
    EditorLocator GetAMGNode() { return GetChildTree(DRKeys::AMG); }
    EditorLocator GetAudioZoneNode() { return GetChildTree(DRKeys::AudioZone); }
    EditorLocator GetCacheNode() { return GetChildTree(DRKeys::Cache); }
    EditorLocator GetCmdEditorNode() { return GetChildTree(DRKeys::cmdEditor); }
    EditorLocator GetDirectoryReferenceNode() { return GetChildTree(DRKeys::DirectoryReference); }
    // Any editor converts to EditorBase, so the compiler accepts a node of the wrong class. Pass
    // one that edits a FileReference node, as the DirectoryReference row in kDRChildren states.
    // The AVTree pointer is the result of SetChildTree, handed on unchanged.
    AVTree* SetDirectoryReferenceNode(const EditorBase& other) {
        return SetChildTree(DRKeys::DirectoryReference, other);
    }
    // Fades and sessionFiles are rows of kind Set and the other containers here are of kind Array,
    // yet all go through GetChildContainer. Do not take positions in a Set to be meaningful merely
    // because the accessors look alike.
    EditorLocator GetFadesNode() { return GetChildContainer(DRKeys::Fades); }
    EditorLocator GetGlobalPaletteNode() { return GetChildContainer(DRKeys::GlobalPalette); }
    EditorLocator GetHistoryNode() { return GetChildTree(DRKeys::History); }
    EditorLocator GetJacket_PNode() { return GetChildTree(DRKeys::Jacket_P); }
    EditorLocator GetMMenuEncParmsNode() { return GetChildTree(DRKeys::MMenuEncParms); }
    EditorLocator GetOverviewNode() { return GetChildTree(DRKeys::overview); }
    EditorLocator GetPaletteNode() { return GetChildTree(DRKeys::Palette); }
    // The container of all program chains stored directly under the root; open its elements with
    // PGCEditorBase.
    EditorLocator GetPGCNode() { return GetChildContainer(DRKeys::PGC); }
    EditorLocator GetRemoteCommandNode() { return GetChildTree(DRKeys::RemoteCommand); }
    EditorLocator GetSessionFilesNode() { return GetChildContainer(DRKeys::sessionFiles); }
    EditorLocator GetSVCDNode() { return GetChildTree(DRKeys::SVCD); }
    // Takes the same route as SetDirectoryReferenceNode; here `other` should edit an SVCD node.
    // These two are the only children that this class can set from another editor.
    AVTree* SetSVCDNode(const EditorBase& other) { return SetChildTree(DRKeys::SVCD, other); }
    // The only child accessor in this class that passes ChildFactoryUse::Skip; the others leave
    // that argument at its default. Keep it when editing this line, since dropping it still
    // compiles but changes how the child is looked up.
    EditorLocator GetToDoNode() { return GetChildTree(DRKeys::ToDo, ChildFactoryUse::Skip); }
    EditorLocator GetTranscodeParamsNode() { return GetChildTree(DRKeys::TranscodeParams); }
    EditorLocator GetVMGNode() { return GetChildTree(DRKeys::VMG); }
    EditorLocator GetVolInfoNode() { return GetChildTree(DRKeys::volInfo); }
    EditorLocator GetVTSNode() { return GetChildContainer(DRKeys::VTS); }
};

// "DROverview" nodes (keys: DravelCore::DROverviewKeys).
class DROverviewEditorBase : public SchemaEditor {
public:
    // Its table has a single row, Defaults, which GetDefaultsNode reaches.
    static const SchemaClass kSchema;
    DROverviewEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit DROverviewEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Has no setter here. JumpAnywhere and themeName are the reverse: they can be set but not read
    // through this class.
    bool GetConvertAudioToAC3() const {
        return GetField<StdFieldEditor<bool>>(DROverviewKeys::convertAudioToAC3);
    }
    bool GetEnableDropShadow() const {
        return GetField<StdFieldEditor<bool>>(DROverviewKeys::enableDropShadow);
    }
    void SetEnableDropShadow(bool v) { SetField<StdFieldEditor<bool>>(DROverviewKeys::enableDropShadow, v); }
    bool GetIsEgg() const { return GetField<StdFieldEditor<bool>>(DROverviewKeys::isEgg); }
    void SetIsEgg(bool v) { SetField<StdFieldEditor<bool>>(DROverviewKeys::isEgg, v); }
    bool GetIsNTSC() const { return GetField<StdFieldEditor<bool>>(DROverviewKeys::isNTSC); }
    void SetIsNTSC(bool v) { SetField<StdFieldEditor<bool>>(DROverviewKeys::isNTSC, v); }
    void SetJumpAnywhere(bool v) { SetField<StdFieldEditor<bool>>(DROverviewKeys::JumpAnywhere, v); }
    uint32_t GetSelectionFocus() const {
        return GetField<StdFieldEditor<uint32_t>>(DROverviewKeys::selectionFocus);
    }
    void SetSelectionFocus(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(DROverviewKeys::selectionFocus, v);
    }
    std::string GetStyleName() const {
        return GetField<StdFieldEditor<std::string>>(DROverviewKeys::styleName);
    }
    void SetStyleName(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(DROverviewKeys::styleName, v);
    }
    // Read and written as the enum itself, so getter and setter must keep the same StdFieldEditor
    // type.
    eSubProjectType GetSubProjectType() const {
        return GetField<StdFieldEditor<eSubProjectType>>(DROverviewKeys::subProjectType);
    }
    void SetSubProjectType(eSubProjectType v) {
        SetField<StdFieldEditor<eSubProjectType>>(DROverviewKeys::subProjectType, v);
    }
    // Writes themeName only; styleName is a separate field and keeps its value, so a caller
    // switching both needs two calls.
    void SetThemeName(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(DROverviewKeys::themeName, v);
    }
    bool GetUseDefaultTitle() const {
        return GetField<StdFieldEditor<bool>>(DROverviewKeys::useDefaultTitle);
    }
    void SetUseDefaultTitle(bool v) { SetField<StdFieldEditor<bool>>(DROverviewKeys::useDefaultTitle, v); }
    bool GetVHSNavigation() const { return GetField<StdFieldEditor<bool>>(DROverviewKeys::VHSNavigation); }
    void SetVHSNavigation(bool v) { SetField<StdFieldEditor<bool>>(DROverviewKeys::VHSNavigation, v); }
    // Open the result with MenuCore::DefaultsEffectsEditorBase, the class named by the Defaults
    // row.
    EditorLocator GetDefaultsNode() { return GetChildTree(DROverviewKeys::Defaults); }
};

// "ToDo" nodes (keys: DravelCore::ToDoKeys).
class ToDoEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ToDoEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ToDoEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetHasBeenChecked() const { return GetField<StdFieldEditor<bool>>(ToDoKeys::hasBeenChecked); }
    void SetHasBeenChecked(bool v) { SetField<StdFieldEditor<bool>>(ToDoKeys::hasBeenChecked, v); }
    // Independent of hasBeenChecked: setting that flag does not reset the count, and this class
    // cannot write the count.
    uint32_t GetViolationCount() const {
        return GetField<StdFieldEditor<uint32_t>>(ToDoKeys::violationCount);
    }
};

// "uniqueCounts" nodes (keys: DravelCore::uniqueCountsKeys).
class uniqueCountsEditorBase : public SchemaEditor {
public:
    // The class adds no accessors of its own, only the binding to its descriptor. The root's
    // uniqueCounts row carries no descriptor, so this class has to be chosen by name for that
    // node.
    static const SchemaClass kSchema;
    uniqueCountsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit uniqueCountsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

} // namespace DravelCore
