// Generated schema classes: the command-editor settings and general-register bit fields, and their message.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/RegisterBitFieldKeys.h"

namespace DravelCore {

// "CMD" nodes (keys: DravelCore::CMDKeys).
class CMDEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    CMDEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit CMDEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetGPRMBitFieldsNode() { return GetChildContainer(CMDKeys::GPRMBitFields); }
};

// "GPRMBitField" nodes (keys: DravelCore::GPRMBitFieldKeys).
class GPRMBitFieldEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    GPRMBitFieldEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit GPRMBitFieldEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetBitOffset() const { return GetField<StdFieldEditor<uint32_t>>(GPRMBitFieldKeys::BitOffset); }
    uint32_t GetGPRM() const { return GetField<StdFieldEditor<uint32_t>>(GPRMBitFieldKeys::GPRM); }
    uint32_t GetMaxValue() const { return GetField<StdFieldEditor<uint32_t>>(GPRMBitFieldKeys::MaxValue); }
};

} // namespace DravelCore
