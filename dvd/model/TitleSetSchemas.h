// Generated schema classes: title sets, menu parts, language units, search pointers and titles.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/TitleSetKeys.h"

namespace DravelCore {

// "VTS" nodes (keys: DravelCore::VTSKeys).
class VTSEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    VTSEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit VTSEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetMenuStreamAttributesNode() { return GetChildTree(VTSKeys::MenuStreamAttributes); }
    EditorLocator GetTitleStreamAttributesNode() { return GetChildTree(VTSKeys::TitleStreamAttributes); }
    EditorLocator GetVTS_PGCI_SRPNode() { return GetChildContainer(VTSKeys::VTS_PGCI_SRP); }
    EditorLocator GetVTSMNode() { return GetChildTree(VTSKeys::VTSM); }
    EditorLocator GetVTSTTNode() { return GetChildContainer(VTSKeys::VTSTT); }
};

// "VTSM" nodes (keys: DravelCore::VTSMKeys).
class VTSMEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    VTSMEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit VTSMEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetVTSM_LUNode() { return GetChildContainer(VTSMKeys::VTSM_LU); }
};

// "LU" nodes (keys: DravelCore::LUKeys).
class LUEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    LUEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit LUEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetLCD() const { return GetField<StdFieldEditor<uint32_t>>(LUKeys::LCD); }
    void SetLCD(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(LUKeys::LCD, v); }
    EditorLocator GetLU_PGCI_SRPNode() { return GetChildContainer(LUKeys::LU_PGCI_SRP); }
};

// "SRP" nodes (keys: DravelCore::SRPKeys).
class SRPEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SRPEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SRPEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    std::string GetBpIDReference() const {
        return GetField<StdFieldEditor<std::string>>(SRPKeys::bpIDReference);
    }
    void SetBpIDReference(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(SRPKeys::bpIDReference, v);
    }
    uint32_t GetMenuID() const { return GetField<StdFieldEditor<uint32_t>>(SRPKeys::MenuID); }
    void SetMenuID(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SRPKeys::MenuID, v); }
};

// "TT" nodes (keys: DravelCore::TTKeys).
class TTEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TTEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TTEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetAGL_Ns() const { return GetField<StdFieldEditor<uint32_t>>(TTKeys::AGL_Ns); }
    EditorLocator GetTT_PB_TYNode() { return GetChildTree(TTKeys::TT_PB_TY); }
    EditorLocator GetTXTDT_LUNode() { return GetChildContainer(TTKeys::TXTDT_LU); }
};

// "TT_PB_TY" nodes (keys: DravelCore::TT_PB_TYKeys).
class TT_PB_TYEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TT_PB_TYEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TT_PB_TYEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetTT_PB_TY1() const { return GetField<StdFieldEditor<uint32_t>>(TT_PB_TYKeys::TT_PB_TY1); }
    uint32_t GetTT_PB_TY2() const { return GetField<StdFieldEditor<uint32_t>>(TT_PB_TYKeys::TT_PB_TY2); }
    uint32_t GetTT_PB_TY3() const { return GetField<StdFieldEditor<uint32_t>>(TT_PB_TYKeys::TT_PB_TY3); }
    uint32_t GetTT_PB_TY4() const { return GetField<StdFieldEditor<uint32_t>>(TT_PB_TYKeys::TT_PB_TY4); }
    uint32_t GetTT_TY() const { return GetField<StdFieldEditor<uint32_t>>(TT_PB_TYKeys::TT_TY); }
    void SetTT_TY(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(TT_PB_TYKeys::TT_TY, v); }
    bool GetUOP0() const { return GetField<StdFieldEditor<bool>>(TT_PB_TYKeys::UOP0); }
    bool GetUOP1() const { return GetField<StdFieldEditor<bool>>(TT_PB_TYKeys::UOP1); }
};

} // namespace DravelCore
