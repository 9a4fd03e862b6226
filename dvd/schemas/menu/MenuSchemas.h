// Least forms of the menu schema classes that project nodes hold: menu, colour, menu defaults, font, shadow,
// rectangle (descriptor and constructors; no rows yet).
#pragma once

#include "dvd/tree/editors/SchemaEditor.h"

namespace MenuCore {

// "Menu" nodes (keys: MenuCore::MenuKeys).
class MenuEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MenuEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MenuEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "HSL" nodes (keys: MenuCore::HSLKeys).
class HSLEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    HSLEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit HSLEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "DefaultsEffects" nodes (keys: MenuCore::DefaultsEffectsKeys).
class DefaultsEffectsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    DefaultsEffectsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit DefaultsEffectsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "Font" nodes (keys: MenuCore::FontKeys).
class FontEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    FontEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit FontEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "Shadow" nodes (keys: MenuCore::ShadowKeys).
class ShadowEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ShadowEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ShadowEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "Rect" nodes (keys: MenuCore::RectKeys).
class RectEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    RectEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit RectEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

} // namespace MenuCore
