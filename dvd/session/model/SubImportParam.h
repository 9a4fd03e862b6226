// The subtitle-import parameters of the engine's preferences: schema class, Contrast binding and editor.
#pragma once

#include <cstdint>
#include <string_view>

#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/PreferenceKeys.h"

namespace SubImportParam {

// The schema class of the "SubImportParam" node (the preference tree's SubtitleImportParameters):
// colour group, contrast, font, rectangle and alignment of imported subtitles. Its child factory
// answers its own prototype for "", the Contrast prototype for "Contrast" (nothing below it), and
// continues in the menu font and rectangle classes for "SubtitleFont" and "SubtitleRect"; the
// prototypes are those registered at start-up (RegisterPrototypes).
class SubImportParamEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    // Unbound.
    SubImportParamEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SubImportParamEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
    SubImportParamEditorBase(const SubImportParamEditorBase& other) = default;
    SubImportParamEditorBase& operator=(const SubImportParamEditorBase& other) = default;
    ~SubImportParamEditorBase() override;

    // Binds the node to the class's keys; with flag 8 also Contrast (BindContrast), SubtitleFont
    // and SubtitleRect with their classes. Nothing for a null node.
    static void BindSchema(AVTreeMultiNode* node, uint32_t flags) { kSchema.BindSchema(node, flags); }

    uint32_t GetColorGroup() const {
        return GetField<StdFieldEditor<uint32_t>>(SubImportParamKeys::ColorGroup);
    }
    // Any value, as an undoable change.
    void SetColorGroup(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SubImportParamKeys::ColorGroup, v); }
    uint32_t GetTextAlignment() const {
        return GetField<StdFieldEditor<uint32_t>>(SubImportParamKeys::TextAlignment);
    }
    void SetTextAlignment(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SubImportParamKeys::TextAlignment, v);
    }
    EditorLocator GetContrastNode() { return GetChildTree(SubImportParamKeys::Contrast); }
    EditorLocator GetSubtitleFontNode() { return GetChildTree(SubImportParamKeys::SubtitleFont); }
    EditorLocator GetSubtitleRectNode() { return GetChildTree(SubImportParamKeys::SubtitleRect); }

    // The prototype editor of the child path, or null: the class's child factory.
    static EditorBase* ChildPrototype(std::string_view path) { return kSchema.FindEditor(path); }
    // Registers the prototypes of this class and of Contrast.
    static void RegisterPrototypes();
};

// The key table of the "Contrast" node (TextBody, TextOutline), without a class of its own.
extern const SchemaClass kContrastSchema;

// When the node is not null, binds it to the Contrast keys with the flags (the tree's SetStatic).
void BindContrast(AVTreeMultiNode* node, uint32_t flags);

// The editor of a "Contrast" node: body and outline contrast of imported subtitle text.
class ContrastEditor : public SchemaEditor {
public:
    ContrastEditor() noexcept : SchemaEditor(kContrastSchema) {}
    explicit ContrastEditor(const EditorLocator& locator) : SchemaEditor(kContrastSchema, locator) {}
    EditorBase* Clone() const override { return new ContrastEditor(*this); }

    int32_t GetTextBody() const { return GetField<StdFieldEditor<int32_t>>(ContrastKeys::TextBody); }
    void SetTextBody(int32_t v) { SetField<StdFieldEditor<int32_t>>(ContrastKeys::TextBody, v); }
    int32_t GetTextOutline() const { return GetField<StdFieldEditor<int32_t>>(ContrastKeys::TextOutline); }
    void SetTextOutline(int32_t v) { SetField<StdFieldEditor<int32_t>>(ContrastKeys::TextOutline, v); }
};

} // namespace SubImportParam

// The hand-written editor of the "SubImportParam" node.
class SubImportParamEditor : public SubImportParam::SubImportParamEditorBase {
public:
    SubImportParamEditor() noexcept = default;
    explicit SubImportParamEditor(const EditorLocator& locator) : SubImportParamEditorBase(locator) {}
    EditorBase* Clone() const override { return new SubImportParamEditor(*this); }

    // ColorGroup becomes 1. The preference loader calls it after every load, so that a stored
    // colour group never survives a load.
    void ResetColorGroup();
};
