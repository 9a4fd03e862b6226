// Generated schema classes: the DVD text data units and their text items.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/TextDataKeys.h"

namespace DravelCore {

// "TextData" nodes (keys: DravelCore::TextDataKeys).
class TextDataEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TextDataEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TextDataEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetCHRS() const { return GetField<StdFieldEditor<uint32_t>>(TextDataKeys::CHRS); }
    uint32_t GetTXTDT_LCD() const { return GetField<StdFieldEditor<uint32_t>>(TextDataKeys::TXTDT_LCD); }
    EditorLocator GetTXTDT_LU_SRPNode() { return GetChildContainer(TextDataKeys::TXTDT_LU_SRP); }
};

// "TextDataSRP" nodes (keys: DravelCore::TextDataSRPKeys).
class TextDataSRPEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TextDataSRPEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TextDataSRPEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    std::string GetByteText() const {
        return GetField<StdFieldEditor<std::string>>(TextDataSRPKeys::ByteText);
    }
    void SetByteText(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(TextDataSRPKeys::ByteText, v);
    }
    uint32_t GetIDCD() const { return GetField<StdFieldEditor<uint32_t>>(TextDataSRPKeys::IDCD); }
    void SetIDCD(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(TextDataSRPKeys::IDCD, v); }
    // CheckValid, then binds the item's node to the TextDataSRP keys with the flags.
    void BindNode(uint32_t flags) { BindSchema(flags); }
};

} // namespace DravelCore
