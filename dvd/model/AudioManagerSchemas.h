// Generated schema classes: the DVD-Audio audio manager: its information block, title groups and titles.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/AudioManagerKeys.h"

namespace DravelCore {

// "AMG" nodes (keys: DravelCore::AMGKeys).
class AMGEditorBase : public SchemaEditor {
public:
    // Typed editors over tree nodes of the DVD-Audio manager. Each class hands its own static
    // schema to SchemaEditor, which does the work, and adds only thin getters that pass a key to
    // the base. An editor is made either with a locator for a node or without one.
    static const SchemaClass kSchema;
    AMGEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit AMGEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The call has to match the child's kind in the schema: AMGM_LU is an Array and uses
    // GetChildContainer, while MenuStreamAttributes is a Tree and uses GetChildTree.
    EditorLocator GetAMGM_LUNode() { return GetChildContainer(AMGKeys::AMGM_LU); }
    EditorLocator GetMenuStreamAttributesNode() { return GetChildTree(AMGKeys::MenuStreamAttributes); }
};

// "AMGI" nodes (keys: DravelCore::AMGIKeys).
class AMGIEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    AMGIEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit AMGIEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The template argument fixes the type in which the field is read, so it must agree with the
    // return type here.
    std::string GetPVR_ID() const { return GetField<StdFieldEditor<std::string>>(AMGIKeys::PVR_ID); }
    uint32_t GetVolumeCount() const { return GetField<StdFieldEditor<uint32_t>>(AMGIKeys::VolumeCount); }
    uint32_t GetVolumeNumber() const { return GetField<StdFieldEditor<uint32_t>>(AMGIKeys::VolumeNumber); }
};

// "Group" nodes (keys: DravelCore::GroupKeys).
class GroupEditorBase : public SchemaEditor {
public:
    // No getters of its own; the ATT array is reachable through the key listed in this schema.
    static const SchemaClass kSchema;
    GroupEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit GroupEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "ATT" nodes (keys: DravelCore::ATTKeys).
class ATTEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ATTEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ATTEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

} // namespace DravelCore
