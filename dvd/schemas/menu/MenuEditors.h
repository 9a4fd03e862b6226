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

// The editor of a highlight (button) layer.
class HLILayerEditor : public HLILayerEditorBase {
public:
    using HLILayerEditorBase::HLILayerEditorBase;
    EditorBase* Clone() const override { return new HLILayerEditor(*this); }
};

// The editor of a shadow layer.
class ShadowLayerEditor : public ShadowLayerEditorBase {
public:
    using ShadowLayerEditorBase::ShadowLayerEditorBase;
    EditorBase* Clone() const override { return new ShadowLayerEditor(*this); }
};

// The editor of a text layer.
class TextLayerEditor : public TextLayerEditorBase {
public:
    using TextLayerEditorBase::TextLayerEditorBase;
    EditorBase* Clone() const override { return new TextLayerEditor(*this); }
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

    // The session-file entries the menu's pictures come from: for every item of "MenuItems" (not
    // the grouped items below them), the non-empty "SFRef" of the stream references of its image
    // layer, its subpicture layer and its thumbnail layer's alpha mask is added to `names`.
    // Nothing is created: absent layers and references are skipped.
    void CollectSFReferences(std::set<std::string>& names) const;
    // For the same references: a non-empty "SFRef" that is a key of `renames` becomes the mapped
    // name (each an undoable change); names the map does not hold are kept.
    void RenameSFReferences(const std::map<std::string, std::string>& renames);
};

} // namespace MenuCore

// Registers the prototypes of the menu classes: the style records (RegisterStyleRecordPrototypes),
// the item and layer editors, the "MenuItem" list prototype of a menu's items and the menu editor.
// None is registered for the colour information, the alpha mask, "GroupedItems" or "Commands".
// Called at engine start-up; a second run replaces each prototype by an equal one.
void RegisterMenuEditorPrototypes();
