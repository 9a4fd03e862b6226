// Least forms of the menu schema classes that project nodes hold: menu, colour, menu defaults, font, shadow,
// rectangle, and the menu items with the layers that refer to streams.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/MenuItemKeys.h"
#include "dvd/vocabulary/MenuKeys.h"

namespace MenuCore {

// "Menu" nodes (keys: MenuCore::MenuKeys).
class MenuEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MenuEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MenuEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The menu's items, elements "MenuItem". The menu's descriptor has no child rows yet: the
    // element class is given here, and binding the menu leaves its items as they are.
    EditorLocator GetMenuItemsNode() {
        EditorLocator items = GetChildContainer(MenuKeys::MenuItems);
        items.elementClass = &MenuKeys::MenuItemsElement;
        return items;
    }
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

// "MenuItem" nodes (keys: MenuCore::MenuItemKeys): one rectangle of a menu, built from layers. Least
// form: the layers that refer to streams, and the grouped items.
class MenuItemEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MenuItemEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MenuItemEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    std::string GetLabel() const { return GetField<StdFieldEditor<std::string>>(MenuItemKeys::Label); }
    void SetLabel(const std::string& v) { SetField<StdFieldEditor<std::string>>(MenuItemKeys::Label, v); }
    EditorLocator GetGroupedItemsNode() { return GetChildContainer(MenuItemKeys::GroupedItems); }
    EditorLocator GetImageLayerNode() { return GetChildTree(MenuItemKeys::ImageLayer); }
    EditorLocator GetSubpictureLayerNode() { return GetChildTree(MenuItemKeys::SubpictureLayer); }
    EditorLocator GetThumbLayerNode() { return GetChildTree(MenuItemKeys::ThumbLayer); }
};

// "ImageLayer" nodes (keys: MenuCore::ImageLayerKeys): the picture of a menu item.
class ImageLayerEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ImageLayerEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ImageLayerEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetOn() const { return GetField<StdFieldEditor<bool>>(ImageLayerKeys::On); }
    void SetOn(bool v) { SetField<StdFieldEditor<bool>>(ImageLayerKeys::On, v); }
    EditorLocator GetStreamNode() { return GetChildTree(ImageLayerKeys::Stream); }
};

// "SubpictureLayer" nodes (keys: MenuCore::SubpictureLayerKeys): the overlay of a menu item.
class SubpictureLayerEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SubpictureLayerEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SubpictureLayerEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetOn() const { return GetField<StdFieldEditor<bool>>(SubpictureLayerKeys::On); }
    void SetOn(bool v) { SetField<StdFieldEditor<bool>>(SubpictureLayerKeys::On, v); }
    EditorLocator GetStreamNode() { return GetChildTree(SubpictureLayerKeys::Stream); }
};

// "ThumbLayer" nodes (keys: MenuCore::ThumbLayerKeys): the thumbnail of a menu item.
class ThumbLayerEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ThumbLayerEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ThumbLayerEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetOn() const { return GetField<StdFieldEditor<bool>>(ThumbLayerKeys::On); }
    void SetOn(bool v) { SetField<StdFieldEditor<bool>>(ThumbLayerKeys::On, v); }
    EditorLocator GetAlphaMaskNode() { return GetChildTree(ThumbLayerKeys::AlphaMask); }
};

// "AlphaMask" nodes (keys: MenuCore::AlphaMaskKeys): the shape mask of a thumbnail.
class AlphaMaskEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    AlphaMaskEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit AlphaMaskEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    bool GetOn() const { return GetField<StdFieldEditor<bool>>(AlphaMaskKeys::On); }
    EditorLocator GetStreamNode() { return GetChildTree(AlphaMaskKeys::Stream); }
};

} // namespace MenuCore
