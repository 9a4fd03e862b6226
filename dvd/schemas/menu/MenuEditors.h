// Least forms of the menu schema's editors that project nodes hold, and their registration.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "dvd/schemas/menu/MenuSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

namespace MenuCore {

// The editor of an image layer.
class ImageLayerEditor : public ImageLayerEditorBase {
public:
    using ImageLayerEditorBase::ImageLayerEditorBase;
    EditorBase* Clone() const override { return new ImageLayerEditor(*this); }
};

// The editor of a subpicture layer.
class SubpictureLayerEditor : public SubpictureLayerEditorBase {
public:
    using SubpictureLayerEditorBase::SubpictureLayerEditorBase;
    EditorBase* Clone() const override { return new SubpictureLayerEditor(*this); }
};

// The editor of a thumbnail layer.
class ThumbLayerEditor : public ThumbLayerEditorBase {
public:
    using ThumbLayerEditorBase::ThumbLayerEditorBase;
    EditorBase* Clone() const override { return new ThumbLayerEditor(*this); }
};

// The editor of a thumbnail's alpha mask. No prototype of it is registered.
class AlphaMaskEditor : public AlphaMaskEditorBase {
public:
    using AlphaMaskEditorBase::AlphaMaskEditorBase;
    EditorBase* Clone() const override { return new AlphaMaskEditor(*this); }
};

// The editor of a menu item.
class MenuItemEditor : public MenuItemEditorBase {
public:
    using MenuItemEditorBase::MenuItemEditorBase;
    EditorBase* Clone() const override { return new MenuItemEditor(*this); }
};

// A list of menu items: a menu's "MenuItems" (elements "MenuItem") or an item's "GroupedItems"
// (elements "item").
class MenuItemArray : public EditorArray<MenuItemEditor> {
public:
    MenuItemArray() noexcept = default;
    explicit MenuItemArray(const EditorLocator& locator) : EditorArray<MenuItemEditor>(locator) {}
    EditorBase* Clone() const override { return new MenuItemArray(*this); }
};

// The editor of a menu node (an "sf" entry's `menu` child).
class MenuEditor : public MenuEditorBase {
public:
    using MenuEditorBase::MenuEditorBase;
    EditorBase* Clone() const override { return new MenuEditor(*this); }

    MenuItemArray GetMenuItems() { return MenuItemArray(GetMenuItemsNode()); }

    // The session-file entries the menu's pictures come from: for every item of "MenuItems" (not
    // the grouped items below them), the non-empty "SFRef" of the stream references of its image
    // layer, its subpicture layer and its thumbnail layer's alpha mask is added to `names`.
    // Nothing is created: absent layers and references are skipped.
    void CollectSFReferences(std::set<std::string>& names) const;
    // For the same references: a non-empty "SFRef" that is a key of `renames` becomes the mapped
    // name (each an undoable change); names the map does not hold are kept.
    void RenameSFReferences(const std::map<std::string, std::string>& renames);
};

// The parts SetHSL writes.
inline constexpr uint8_t kHSLSetHue = 0x20;
inline constexpr uint8_t kHSLSetSaturation = 0x40;
inline constexpr uint8_t kHSLSetLightness = 0x80;

// The editor of a hue, saturation and lightness colour ("CP" palette entries, slide backgrounds).
class HSLEditor : public HSLEditorBase {
public:
    using HSLEditorBase::HSLEditorBase;
    EditorBase* Clone() const override { return new HSLEditor(*this); }

    // Writes the parts the mask selects (kHSLSet*; other bits are ignored) in the order hue,
    // saturation, lightness, each as its own change. A value outside 0..1 raises the field's
    // range error; the parts written before it stay written.
    void SetHSL(double hue, double saturation, double lightness, uint8_t mask);
    // The colour as red, green and blue bytes (0 to 255 each). Stored values outside 0..1 (from
    // a file) give channels clamped to 0..255.
    void GetRGB(uint8_t& red, uint8_t& green, uint8_t& blue) const;
};

// The editor of the defaults and effects for new menus (the project overview's `Defaults`).
class DefaultsEffectsEditor : public DefaultsEffectsEditorBase {
public:
    using DefaultsEffectsEditorBase::DefaultsEffectsEditorBase;
    EditorBase* Clone() const override { return new DefaultsEffectsEditor(*this); }
};

// The editor of a font description.
class FontEditor : public FontEditorBase {
public:
    using FontEditorBase::FontEditorBase;
    EditorBase* Clone() const override { return new FontEditor(*this); }
};

// The editor of a drop-shadow description.
class ShadowEditor : public ShadowEditorBase {
public:
    using ShadowEditorBase::ShadowEditorBase;
    EditorBase* Clone() const override { return new ShadowEditor(*this); }
};

// The editor of a rectangle.
class RectEditor : public RectEditorBase {
public:
    using RectEditorBase::RectEditorBase;
    EditorBase* Clone() const override { return new RectEditor(*this); }
};

} // namespace MenuCore

// Registers the prototypes of the menu classes above (a default editor of each, but none of the
// alpha mask) and the "MenuItem" list prototype. Called at engine start-up; a second run replaces
// each prototype by an equal one.
void RegisterMenuEditorPrototypes();
