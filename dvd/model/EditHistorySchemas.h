// Generated schema classes: the edit history of a project.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/model/SchemaEnums.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/EditHistoryKeys.h"

namespace DravelCore {

// "History" nodes (keys: DravelCore::HistoryKeys).
class HistoryEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    HistoryEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit HistoryEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetEditHistoryNode() { return GetChildContainer(HistoryKeys::EditHistory); }
    // The record's editor is not built on the way (its factory is not installed on the child).
    EditorLocator GetLastEditNode() { return GetChildTree(HistoryKeys::LastEdit, ChildFactoryUse::Skip); }
};

// "ScriptEdited" nodes (keys: DravelCore::ScriptEditedKeys).
class ScriptEditedEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ScriptEditedEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ScriptEditedEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    DravelCore::eApplication GetApplication() const {
        return GetField<StdFieldEditor<DravelCore::eApplication>>(ScriptEditedKeys::application);
    }
    void SetApplication(DravelCore::eApplication v) {
        SetField<StdFieldEditor<DravelCore::eApplication>>(ScriptEditedKeys::application, v);
    }
    std::string GetApplicationName() const {
        return GetField<StdFieldEditor<std::string>>(ScriptEditedKeys::applicationName);
    }
    void SetApplicationName(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(ScriptEditedKeys::applicationName, v);
    }
    uint32_t GetFeatures() const { return GetField<StdFieldEditor<uint32_t>>(ScriptEditedKeys::features); }
    void SetFeatures(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ScriptEditedKeys::features, v); }
    uint32_t GetMod_date() const { return GetField<StdFieldEditor<uint32_t>>(ScriptEditedKeys::mod_date); }
    void SetMod_date(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ScriptEditedKeys::mod_date, v); }
    std::string GetSerial_number() const {
        return GetField<StdFieldEditor<std::string>>(ScriptEditedKeys::serial_number);
    }
    void SetSerial_number(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(ScriptEditedKeys::serial_number, v);
    }
    uint32_t GetVersion() const { return GetField<StdFieldEditor<uint32_t>>(ScriptEditedKeys::version); }
    void SetVersion(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(ScriptEditedKeys::version, v); }
};

} // namespace DravelCore
