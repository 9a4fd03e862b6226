// The subtitle-import parameters of the engine's preferences: schema class, Contrast binding and editor.
#pragma once

#include <cstdint>

#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/PreferenceKeys.h"

namespace SubImportParam {

// The schema class of the "SubImportParam" node (the preference tree's SubtitleImportParameters):
// colour group, contrast, font, rectangle and alignment of imported subtitles. Its child factory
// answers "Contrast" (no class of its own, so no prototype), "SubtitleFont" and "SubtitleRect"
// (the menu font and rectangle classes); no prototype is registered for the class itself.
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
};

// The key table of the "Contrast" node (TextBody, TextOutline), without a class of its own.
extern const SchemaClass kContrastSchema;

// When the node is not null, binds it to the Contrast keys with the flags (the tree's SetStatic).
void BindContrast(AVTreeMultiNode* node, uint32_t flags);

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
