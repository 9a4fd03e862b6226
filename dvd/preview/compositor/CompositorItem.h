// The base of every drawable element of a menu compositor: its node and the menu's PGC, its place
// on the canvas (normalised and in pixels), the switches the compositor hands down, the node's
// change count, and the watch list of nodes whose changes concern it.
#pragma once

#include "dvd/model/PGCEditor.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/tree/undo/Notifier.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PIPixmap;

namespace TesmarCompositor {

class CompositorItem;
class MenuCompositor;
class RenderBot;

// Codes of the coded notifications items receive.
inline constexpr int32_t kNotifyRebuildMissing = 3; // rebuild pictures that are missing
inline constexpr int32_t kNotifyMoved = 6;          // the pixel rectangle moved, size unchanged
inline constexpr int32_t kNotifyResized = 8;        // the pixel size changed
inline constexpr int32_t kNotifyNodeChanged = 10;   // the node changed, the pixel rectangle did not

// Layer kinds of UpdateLayerRect.
inline constexpr int32_t kLayerBounds = 1;
inline constexpr int32_t kLayerImage = 2;
inline constexpr int32_t kLayerText = 3;
inline constexpr int32_t kLayerThumb = 4;
inline constexpr int32_t kLayerSubpicture = 5;

// The listener interface through which items receive coded notifications.
class CompositorRegistrant {
public:
    CompositorRegistrant() = default;
    CompositorRegistrant(const CompositorRegistrant&) = delete;
    CompositorRegistrant& operator=(const CompositorRegistrant&) = delete;
    virtual ~CompositorRegistrant();
    virtual void Refresh() = 0;
    virtual void Notify(int32_t code, int32_t first, int32_t second) = 0;
};

// A watched node: its changes go on to the item's OnValuesChanged unchanged.
class ItemDrawerNotifier : public Notifier {
public:
    ItemDrawerNotifier(CompositorItem* item, const EditorBase& node);
    void OnValueChanged(EditorBase* editor, const AVUndo::NameSet& names) override;

private:
    CompositorItem* item_; // not owned
};

// A rectangle in floats (x, y, width, height) and one in doubles (fractions of the canvas).
struct NormRect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// Items are made, bound, switched and drawn by their compositor on its thread. Every operation
// that reads the node does nothing (or reports not visible, or no change) while the node is not
// bound. Rectangles read from a node's "SubRect" are (Left, Top, Right - Left, Bottom - Top) with
// negative sizes as 0; pixel arithmetic saturates at the 32-bit ends (NaN gives 0).
class CompositorItem : public AVUndo::NotifyBase, public CompositorRegistrant {
public:
    // The manager's current render bot is the item's. `compositor` is not owned.
    CompositorItem(int32_t id, MenuCompositor* compositor);
    // ClearWatch, then the editors.
    ~CompositorItem() override;

    // Tree notification: the values of a watched node changed.
    void OnValueChanged(EditorBase* editor, const AVUndo::NameSet& names) override;

    // The node changed: the new "Bounds" against the old normalised rectangle, reported as codes
    // 10 (same pixels), 6 (moved; both rectangles invalidated) or 8 (resized by a pixel or more;
    // both invalidated; not for a first placement, whose old width is 0).
    virtual void OnValuesChanged(EditorBase* editor, const AVUndo::NameSet& keys);
    // Detaches, rebinds both editors, and attaches when `observe` and the item is not disabled.
    virtual void BindEditors(const MenuCore::MenuItemEditor& menuItem, const PGCEditor& pgc, bool observe);
    // The visible switch, a bound node and not "Disabled".
    virtual bool IsVisible();
    virtual void ResetCaches() {}
    virtual void ResetSubpictureCache() {}
    virtual void DropFastBitmaps() {}
    virtual bool HasThumbSource() { return false; }
    virtual PIPixmap* TakeThumbSource() { return nullptr; }
    virtual void SetThumbSource(PIPixmap* /*pixmap*/) {}
    virtual bool HasImageSource() { return false; }
    virtual PIPixmap* TakeImageSource() { return nullptr; }
    virtual void SetImageSource(PIPixmap* /*pixmap*/) {}
    virtual bool HasSubpictureSource() { return false; }
    virtual PIPixmap* TakeSubpictureSource() { return nullptr; }
    virtual void SetSubpictureSource(PIPixmap* /*pixmap*/) {}
    // UpdateGeometry; then, when the node's "notifyID" differs from the one remembered: remembers
    // it, resets the caches, invalidates the pixel rectangle and answers true.
    virtual bool CheckNotifyID();
    virtual void RememberNotifyID();
    // Each stores the value and invalidates the item, also when the value was already stored.
    virtual void SetVisibleSwitch(bool on);
    virtual void SetContentSwitch(bool on);
    // Also sets the node's shadow layer on or off (counting "notifyID" up when that changed).
    virtual void SetDropShadowSwitch(bool on);
    virtual void SetSubpictureSwitch(bool on);
    virtual void SetButtonNumberSwitch(bool on);
    virtual void SetFrameSwitch(bool on);
    virtual void SetButtonState(int32_t state);
    virtual void SetOpaqueHighlightSwitch(bool on);
    virtual void SetScalingSwitch(bool on);
    virtual void SetShadowModeSwitch(bool on);
    virtual void UpdateGeometry() = 0;
    // With a bound node and scaling on: the layer's rectangle in pixels of the menu frame becomes
    // the pixel rectangle; a changed integer rectangle is reported (8 resized, else 6) and both
    // the old and the new one invalidated. Unknown kinds leave the pixel rectangle.
    virtual void UpdateLayerRect(int32_t kind);
    // Sets the menu frame to (0, 0, width, height) first.
    virtual void UpdateLayerRectForCanvas(int32_t kind, double width, double height);
    virtual void AddWatch(const EditorBase& editor);
    virtual void ClearWatch();
    virtual void Draw() = 0;
    virtual bool Detach() = 0;
    virtual void Attach() = 0;

    void Refresh() override {}
    void Notify(int32_t /*code*/, int32_t /*first*/, int32_t /*second*/) override {}

    // The "Label" of the node, or "".
    std::string GetLabel() const;
    // The pixel rectangle made integer (truncated, negative sizes as 0).
    PixelRect GetPixelRectInt() const;

    // Fields the compositor and the subclasses set directly.
    bool observing = false;
    uint32_t notifyID = 0;
    float drawOffset[2] = {0.0f, 0.0f};
    int32_t id;
    std::string name;
    int32_t index = 0;
    FloatRect pixelRect;
    NormRect normRect;
    PixelPoint handleSize{1, 1};
    PixelPoint shadowOffset;
    PixelRect shadowBounds;
    RenderBot* renderBot = nullptr;
    MenuCore::MenuItemEditor menuItem;
    PGCEditor pgc;
    MenuCompositor* compositor;
    bool scalingSwitch = true;
    std::vector<std::unique_ptr<ItemDrawerNotifier>> watchList;
    bool visibleSwitch = true;
    bool contentSwitch = false;
    bool subpictureSwitch = false;
    bool buttonNumberSwitch = false;
    bool frameSwitch = false;
    int32_t buttonState = 0;
    bool opaqueHighlightSwitch = false;
    bool dropShadowSwitch = false;
    bool shadowModeSwitch = false;

protected:
    void InvalidateSelf();
    // The node's "Bounds" as fractions (negative sizes as 0).
    NormRect ReadBounds();
};

} // namespace TesmarCompositor
