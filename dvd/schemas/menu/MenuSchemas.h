// Least forms of the menu schema classes that project nodes hold: menu, colour, menu defaults, font, shadow,
// rectangle (descriptor and constructors; no rows yet).
#pragma once

#include <cstdint>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/MenuKeys.h"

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

    // Fractions from 0 to 1; a value outside raises the field's range error and changes nothing.
    double GetHue() const { return GetField<StdFieldEditor<double>>(HSLKeys::Hue); }
    void SetHue(double v) { SetField<DoubleLimitsFieldEditor<0, 1>>(HSLKeys::Hue, v); }
    double GetLightness() const { return GetField<StdFieldEditor<double>>(HSLKeys::Lightness); }
    void SetLightness(double v) { SetField<DoubleLimitsFieldEditor<0, 1>>(HSLKeys::Lightness, v); }
    double GetSaturation() const { return GetField<StdFieldEditor<double>>(HSLKeys::Saturation); }
    void SetSaturation(double v) { SetField<DoubleLimitsFieldEditor<0, 1>>(HSLKeys::Saturation, v); }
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

    // Edges in pixels.
    int32_t GetBottom() const { return GetField<StdFieldEditor<int32_t>>(RectKeys::Bottom); }
    void SetBottom(int32_t v) { SetField<StdFieldEditor<int32_t>>(RectKeys::Bottom, v); }
    int32_t GetLeft() const { return GetField<StdFieldEditor<int32_t>>(RectKeys::Left); }
    void SetLeft(int32_t v) { SetField<StdFieldEditor<int32_t>>(RectKeys::Left, v); }
    int32_t GetRight() const { return GetField<StdFieldEditor<int32_t>>(RectKeys::Right); }
    void SetRight(int32_t v) { SetField<StdFieldEditor<int32_t>>(RectKeys::Right, v); }
    int32_t GetTop() const { return GetField<StdFieldEditor<int32_t>>(RectKeys::Top); }
    void SetTop(int32_t v) { SetField<StdFieldEditor<int32_t>>(RectKeys::Top, v); }
};

} // namespace MenuCore
