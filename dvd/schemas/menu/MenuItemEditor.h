// The hand-written editors of menu items, their layers and item lists: layers, selection, lock, text,
// stream references, pixel geometry, handles, and the button operations of item lists.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dvd/schemas/menu/MenuGeometry.h"
#include "dvd/schemas/menu/MenuSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

namespace MenuCore {

class MenuEditor;
class MenuItemArray;
class MenuItemEditor;

// The action codes under which menu operations are kept as one undoable step.
inline constexpr uint32_t kUndoSetBackground = 24;
inline constexpr uint32_t kUndoAddMenuItem = 33;
inline constexpr uint32_t kUndoDeleteButtons = 35;
inline constexpr uint32_t kUndoSetTextFace = 67;

// The bits of MenuItemEditor::GetFeatureFlags.
inline constexpr uint32_t kFeatureGroup = 1;
inline constexpr uint32_t kFeatureCommands = 2;
inline constexpr uint32_t kFeatureImage = 4;
inline constexpr uint32_t kFeatureShadow = 8;
inline constexpr uint32_t kFeatureSubpicture = 16;
inline constexpr uint32_t kFeatureText = 32;
inline constexpr uint32_t kFeatureThumb = 64;

// The button number of an item that has none yet.
inline constexpr uint32_t kNoButtonNumber = 256;

// Walks the items of a list (an array node) in array order, going down into group items through an
// explicit stack, so nesting depth costs heap, not call stack. A group item (one with grouped
// items) is never visited itself. Disabled items are skipped at the top level, and below it when
// `enabledBelowTop`. Elements that are not trees are skipped. `visit` answers true to stop.
void WalkMenuItemNodes(AVTreeMultiNode& list, bool enabledBelowTop,
                       const std::function<bool(AVTree&)>& visit);

// A predicate over items; this one accepts every item.
class HasSomething {
public:
    virtual ~HasSomething() = default;
    virtual bool operator()(const MenuItemEditor& item) const;
};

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

    // The "On" of the layer's alpha mask; false when the mask is absent (nothing is created).
    bool IsAlphaMaskOn() const;
};

// The editor of a highlight (button) layer.
class HLILayerEditor : public HLILayerEditorBase {
public:
    using HLILayerEditorBase::HLILayerEditorBase;
    EditorBase* Clone() const override { return new HLILayerEditor(*this); }
};

// The editor of a shadow layer. SetParameters (generated) makes "Parameters" a copy of a shadow
// record's node; an unbound editor empties it.
class ShadowLayerEditor : public ShadowLayerEditorBase {
public:
    using ShadowLayerEditorBase::ShadowLayerEditorBase;
    EditorBase* Clone() const override { return new ShadowLayerEditor(*this); }
};

// The editor of a text layer. SetFont (generated) makes "Font" a copy of a font record's node; an
// unbound editor empties it.
class TextLayerEditor : public TextLayerEditorBase {
public:
    using TextLayerEditorBase::TextLayerEditorBase;
    EditorBase* Clone() const override { return new TextLayerEditor(*this); }
};

// The editor of a menu item. Reading operations never create a missing layer or record anything: a
// missing layer reads as off with its keys' defaults. Changing operations record each change through
// the editor's undo accessor, creating a missing layer first. Items are nested through
// "GroupedItems" to any depth; the walks over them keep their own stack, so depth costs no call
// stack.
class MenuItemEditor : public MenuItemEditorBase {
public:
    // The button predicate: the item has commands.
    class HasHLIMenuItem : public HasSomething {
    public:
        bool operator()(const MenuItemEditor& item) const override;
    };

    using MenuItemEditorBase::MenuItemEditorBase;
    EditorBase* Clone() const override { return new MenuItemEditor(*this); }

    // ---- Navigation
    // The list holding the item (a menu's "MenuItems" or a group's "GroupedItems"); unbound when the
    // item does not stand in an array.
    MenuItemArray GetParentArray() const;
    // The menu whose "MenuItems" holds the item; unbound for a grouped item or an item outside a
    // menu.
    MenuEditor GetMenu() const;

    // ---- Layers and what the item is made of
    bool IsImageLayerOn() const;
    bool IsShadowLayerOn() const;
    bool IsSubpictureLayerOn() const;
    bool IsTextLayerOn() const;
    bool IsThumbLayerOn() const;
    // Writes the shadow layer's "On" and adds 1 to "notifyID" when the value differs.
    void SetShadowLayerOn(bool value);
    // The highlight layer's "Commands" holds at least one command.
    bool HasCommands() const;
    bool HasGroupedItems() const;
    // The kFeature* bits that apply.
    uint32_t GetFeatureFlags() const;
    // The number of 1 bits of mask AND GetFeatureFlags().
    uint32_t CountFeatures(uint32_t mask) const;
    // Enabled, and an image, text, thumbnail or subpicture layer on, or commands.
    bool IsShown() const;
    // Can be selected: shown (IsShown) and not a group of items.
    bool IsSelectable() const { return IsShown() && !HasGroupedItems(); }
    // The highlight layer's "ButtonNumber" (kNoButtonNumber without a layer). A text stored there
    // raises the tree's bad cast.
    uint32_t GetButtonNumber() const;
    void SetButtonNumber(uint32_t number);

    // ---- Selection, lock, disabling and the change counter
    bool GetSelected() const;
    // When the value differs: writes "selected", then adds 1 to "notifyID".
    void SetSelected(bool value);
    // Unless already selected: deselects the shown items of the parent list, then selects this one.
    void Select();
    bool GetLocked() const;
    void SetLocked(bool value);
    bool GetDisabled() const;
    // When the value differs, first adds 1 to "notifyID"; then writes "Disabled".
    void SetDisabled(bool value);
    uint32_t GetNotifyID() const;
    void SetNotifyID(uint32_t value);

    // ---- Text layer. The setters answer false and change nothing on a locked item.
    // The text when the text layer is on, else empty.
    std::u16string GetText() const;
    // Writes the text whether the layer is on or not.
    bool SetText(const std::u16string& text);
    // "UserEdited"; false when the text layer is off.
    bool IsTextUserEdited() const;
    void SetTextUserEdited(bool value);
    uint32_t GetTextAlignment() const;
    // A locked item refuses unless forced.
    bool SetTextAlignment(uint32_t value, bool force);
    // The text font's "Face", under one undo action of code kUndoSetTextFace.
    std::string GetTextFace() const;
    bool SetTextFace(const std::string& face);
    // The text font's fields (FontEditor::GetFont; the font is created when missing).
    void GetTextFont(uint32_t& script, uint32_t& uniCharSet, std::string& face, uint32_t& size,
                     uint32_t& style, HSLEditor& color);
    // Writes the fields the record's mask names (FontEditor::SetFont).
    bool SetTextFont(const FontRecord& record);
    // The text font's colour record (created when missing).
    HSLEditor GetTextColor();

    // ---- Stream references: the non-empty "SFRef" of the image layer's stream (layer on), of the
    // subpicture layer's (layer on) and of the thumbnail's alpha mask (layer and mask on).
    // Adds them to *refs; nothing for a null pointer.
    void CollectStreamRefs(std::set<std::string>* refs) const;
    // Replaces those that are keys of the map by the mapped name, each a recorded change.
    void RemapStreamRefs(const std::map<std::string, std::string>& map);

    // ---- Geometry, in fractions of the frame ("Bounds") and in pixels.
    using MenuItemEditorBase::GetBounds; // the "Bounds" record's editor
    DoubleRect GetBounds() const;
    // False on a locked item; else writes "Bounds" (only the edges that change).
    bool SetBounds(const DoubleRect& bounds);
    // Writes "Bounds" whatever the lock (the menu placing its background item).
    void StoreBounds(const DoubleRect& bounds);
    // False on a locked item; else "Bounds" becomes the rectangle limited to the frame's size and
    // moved inside it, in fractions of the frame.
    bool SetPixelBounds(const PixelRect& rect, const PixelRect& frame);
    bool SetPixelBounds(const PixelRect& rect); // in the current menu frame
    PixelRect GetPixelBounds(const PixelRect& frame, const PixelSize& minimum) const;
    PixelRect GetPixelBounds() const; // the current menu frame, MenuItemMinSize
    // `inner` (fractions of the item) placed in the item's bounds, in pixels of the frame, with
    // MenuItemMinSize.
    PixelRect GetLayerPixelRect(const PixelRect& frame, const DoubleRect& inner) const;
    PixelRect GetImagePixelRect(const PixelRect& frame) const;
    PixelRect GetTextPixelRect(const PixelRect& frame) const;
    PixelRect GetThumbPixelRect(const PixelRect& frame) const;
    PixelRect GetSubpicturePixelRect(const PixelRect& frame) const;
    PixelRect GetWholePixelRect(const PixelRect& frame) const;
    // The union of the visible parts: layers that are on, the whole item when it has commands.
    PixelRect GetExtent(const PixelRect& frame) const;
    PixelRect GetExtent() const;
    // Moves "Bounds" by the pixel offset in the current frame, then moves the item back inside
    // the frame; true when that correction was needed. The correction goes through
    // SetPixelBounds, so a locked item keeps the uncorrected place.
    bool MoveBy(int32_t dx, int32_t dy);
    static PixelRect GetHandleRect(const PixelRect& item, int32_t handle);
    // The handles of a selected item, in pixels of the current frame; none when not selected.
    uint32_t GetHandles(std::vector<HitArea>& out, const PixelSize& minimum) const;

private:
    // A layer child: located (created and recorded when missing) for writing.
    AVTree& LocateLayer(const AVTreeKey& layer);
    // The "SubRect"-like child of a layer, as a relative rectangle; (0, 0, 0, 0) when absent.
    DoubleRect ReadLayerRect(const AVTreeKey& layer, const AVTreeKey& rect) const;
};

// A list of menu items: a menu's "MenuItems" (elements "MenuItem") or an item's "GroupedItems"
// (elements "item"). "Recursive" operations go down into group items (items with grouped items),
// in array order, and never count a group item itself as a button.
class MenuItemArray : public EditorArray<MenuItemEditor> {
public:
    // Iterates the elements that HasHLIMenuItem accepts.
    class ButtonIterator {
    public:
        ButtonIterator(const MenuItemArray* array, uint32_t index);
        MenuItemEditor operator*() const;
        ButtonIterator& operator++();
        uint32_t Index() const noexcept { return index_; }
        friend bool operator==(const ButtonIterator& a, const ButtonIterator& b) noexcept {
            return a.index_ == b.index_;
        }

    private:
        void SkipToButton();
        const MenuItemArray* array_;
        uint32_t index_;
    };

    MenuItemArray() noexcept = default;
    explicit MenuItemArray(const EditorLocator& locator) : EditorArray<MenuItemEditor>(locator) {}
    EditorBase* Clone() const override { return new MenuItemArray(*this); }

    // A new empty item at the index (one recorded change), named by the unique-name rule.
    MenuItemEditor InsertNewItem(uint32_t index);

    // Elements with commands, disabled and group items included; not recursive.
    uint32_t CountButtons() const;
    ButtonIterator ButtonsBegin() const;
    ButtonIterator ButtonsEnd() const;
    // Enabled elements, recursive, with commands.
    uint32_t CountButtonsRecursive() const;
    // The largest button number of the enabled elements, recursive, kNoButtonNumber read as 0.
    uint32_t GetHighestButtonNumber() const;
    // The first enabled element, recursive, with that number; unbound when none.
    MenuItemEditor FindButton(uint32_t number) const;
    // Appends every enabled element, recursive, whose number is not kNoButtonNumber.
    void CollectNumberedButtons(std::vector<MenuItemEditor>& out) const;
    // Stable selection sort by button number, made of recorded moves.
    void SortByButtonNumber();
    // Ends the undo log's open repeated action, then deselects every shown element.
    void DeselectAll();
    // Erases, from the last to the first, every shown, selected, unlocked element; not recursive.
    void DeleteSelected();
    // The numbered buttons (enabled, recursive) get 1, 2, 3, ... in number order.
    void RenumberButtonsFromOne();
    // DeleteSelected then RenumberButtonsFromOne under one undo action of code kUndoDeleteButtons.
    void DeleteSelectedButtons();
};

} // namespace MenuCore
