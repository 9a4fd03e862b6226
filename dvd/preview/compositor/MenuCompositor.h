// The menu compositor: one compositor item per menu item of a menu, the drawing switches handed
// to them, the invalid area they report, and the passes that draw them into the canvas.
#pragma once

#include "dvd/model/PGCEditor.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/tree/undo/Notifier.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class PIPixmap;
class WinPIPixmap;
namespace MenuCore {
class ShadowEditor;
}

namespace TesmarCompositor {

class CompositorItem;
class CompositorPixmapContext;
class CompositorRegistrant;
class MenuItem;
class RenderBot;

// Item kinds of CreateItem.
inline constexpr int32_t kItemText = 1;
inline constexpr int32_t kItemImage = 2;
inline constexpr int32_t kItemButton = 3;
inline constexpr int32_t kItemOverlay = 4;

// Made and owned by the compositor manager. One thread (the engine's) at a time. The compositor
// owns its items and the pictures it keeps for them across a rebuild. While it observes (after
// RegisterNotify) the tree's change notification of the menu, its item list and the PGC keeps the
// items in step: the tree's calls arrive at the On... operations below.
class MenuCompositor : public Notifier {
public:
    explicit MenuCompositor(int32_t id);
    MenuCompositor(const MenuCompositor&) = delete;
    MenuCompositor& operator=(const MenuCompositor&) = delete;
    // Deletes the items and kept pictures, then its canvas context through the manager.
    virtual ~MenuCompositor();

    int32_t GetId() const { return id_; }

    // Tree notification, passed on to the On... operations.
    void OnValueChanged(EditorBase* editor, const AVUndo::NameSet& names) final;
    void OnChildInserted(EditorBase* editor, const std::string& name) final;
    void OnOtherChange(EditorBase* editor, const std::string& name) final;
    void OnChildRemoving(EditorBase* editor, const std::string& name) final;
    void OnBeginChange(EditorBase* editor, bool changed) final;
    void OnEndChange(EditorBase* editor) final;
    // Nothing: the items watch their own nodes.
    virtual void OnValuesChanged(EditorBase* editor, const AVUndo::NameSet& keys);
    // In the menu's item list: an item for the new element; marks dirty and the structure changed.
    virtual void OnChildAdded(EditorBase* parent, const std::string& name);
    // In the menu's item list: marks dirty.
    virtual void OnChildChanged(EditorBase* parent, const std::string& name);
    // Any parent: deletes every item of the name; marks dirty and the structure changed when
    // there was one.
    virtual void OnChildRemoved(EditorBase* parent, const std::string& name);
    // For the menu or the PGC: forgets what the last update marked.
    virtual void OnBeginUpdate(EditorBase* editor, bool changed);
    // For the menu or the PGC: a dirty compositor refreshes its registrants; one whose items were
    // added or removed also redraws its dirty area and broadcasts code 1.
    virtual void OnEndUpdate(EditorBase* editor);
    // Observes the menu node, its "MenuItems" list and the PGC node (each when bound); items made
    // from now on watch their own nodes.
    virtual void RegisterNotify();
    // Stops observing; nothing when not observing. Nodes that have left the tree are skipped.
    virtual void UnregisterNotify();
    bool IsObserving() const { return observing_; }
    bool IsStructureChanged() const { return structureChanged_; }
    // The canvas context (not owned until SetContext hands it over; the compositor deletes its
    // canvas context through the manager when it is replaced or the compositor dies).
    void SetContext(CompositorPixmapContext* context);
    // The canvas context, or the preview compositor's when this one has none.
    CompositorPixmapContext* GetContext() const;
    // The canvas pixmap, or the preview compositor's.
    WinPIPixmap* GetPixmap() const;
    // A new canvas of the size (screen-compatible) in a context of its own; kept when the canvas
    // already has that size. Sizes are clamped to 0..4096; a canvas that cannot be made leaves a
    // context without pixmap.
    void SetCanvasSize(int32_t width, int32_t height);
    // SetCanvasSize, the menu frame set to the size, and, with a bound menu and items, the items
    // rebuilt, the canvas cleared and every item told 8 then 3.
    void SetSize(int32_t width, int32_t height);
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    // (originX, originY, width, height).
    PixelRect GetBounds() const { return PixelRect{originX_, originY_, width_, height_}; }

    // Each does nothing when the value is unchanged; content, subpicture, button-number and frame
    // switches clear the canvas when they go off, opaque-highlight and drop-shadow switches on
    // every change. The value then reaches every item (the drop shadow only items whose index is
    // not 0).
    void SetContentSwitch(bool on);
    // The build compositor keeps the switch off for VCD and SVCD projects.
    void SetSubpictureSwitch(bool on);
    void SetButtonNumberSwitch(bool on);
    void SetFrameSwitch(bool on);
    void SetOpaqueHighlightSwitch(bool on);
    void SetDropShadowSwitch(bool on);
    bool GetContentSwitch() const { return contentSwitch_; }
    bool GetSubpictureSwitch() const { return subpictureSwitch_; }
    bool GetButtonNumberSwitch() const { return buttonNumberSwitch_; }
    bool GetFrameSwitch() const { return frameSwitch_; }
    bool GetOpaqueHighlightSwitch() const { return opaqueHighlightSwitch_; }
    bool GetDropShadowSwitch() const { return dropShadowSwitch_; }
    void SetHandleSize(int32_t width, int32_t height) { handleSize_ = PixelPoint{width, height}; }
    PixelPoint GetHandleSize() const { return handleSize_; }
    // The build compositor never shows the subpicture layer of a VCD or SVCD project.
    void SetBuildFlag(bool on) { buildFlag_ = on; }
    bool GetBuildFlag() const { return buildFlag_; }

    // Binding. Without `force`, a compositor already on both nodes does nothing; otherwise the
    // editors are rebound, the items rebuilt and the canvas cleared (with `rebind` the old items
    // are deleted first).
    void SetMenu(const MenuCore::MenuEditor& menu, const PGCEditor& pgc, bool rebind, bool force);
    void SetPGC(const PGCEditor& pgc, bool rebind);
    PGCEditor GetPGC() const { return pgc_; }
    MenuCore::MenuEditor& GetMenu() { return menu_; }
    // Project type 1 or 2 (VCD, SVCD) for the PGC's project; false when it cannot be read.
    bool IsCDProject();
    // Binds the editor to the project's default "Shadow"; left unbound without a bound menu or
    // project.
    void GetDefaultShadow(MenuCore::ShadowEditor& shadow);

    // Items. Ids count up from 1, skipping ids in use.
    int32_t CreateItem(int32_t kind);
    CompositorItem* GetItem(int32_t id) const;
    void DeleteItem(int32_t id);
    // The first item (in id order) of the name, or null.
    CompositorItem* FindItemByName(const std::string& name) const;
    // The first button (in id order) whose link target text equals `target`, or null.
    MenuItem* FindButtonByLinkTarget(const std::string& target) const;
    // Pictures for the button named like the menu item's node. The two thumbnail operations hand
    // the pixmap to the button's thumbnail layer (as its source, or as its finished picture),
    // invalidate the item and answer true; without such a button they answer false and the pixmap
    // is deleted. SetItemImageSource hands it to the image layer (deleted without a button) and
    // neither invalidates nor reports.
    bool SetItemThumbSource(const MenuCore::MenuItemEditor& menuItem, std::unique_ptr<PIPixmap> pixmap);
    bool SetItemThumbPicture(const MenuCore::MenuItemEditor& menuItem, std::unique_ptr<WinPIPixmap> pixmap);
    void SetItemImageSource(const MenuCore::MenuItemEditor& menuItem, std::unique_ptr<PIPixmap> pixmap);
    // The button's remembered "notifyID" becomes the node's current one; nothing without a button.
    void RememberItemNotifyID(const MenuCore::MenuItemEditor& menuItem);
    // Makes sure an item exists for the list's element of the name (kind 1 for a text layer,
    // else 3; an existing item keeps its kind) and gives it the element's index. A name not in
    // the list raises NamedItemNotFound.
    void UpdateItem(const MenuCore::MenuItemArray& list, const std::string& name, bool refresh);
    void RebuildItems();
    // Deletes every item; with `releaseMenu` the menu and PGC are unbound too.
    void ClearItems(bool releaseMenu);
    void CheckNotifyIDs();
    size_t GetItemCount() const { return items_.size(); }
    // The owner, draw offset and switches of this compositor, handed to the item.
    void ApplySettings(CompositorItem* item);

    // Pictures kept across a rebuild, by upper-cased label.
    void SaveItemSources();
    void SaveThumbnailSources();
    void TakeSavedSources(MenuCompositor& other);
    void RestoreItemSources();
    size_t GetSavedSourceCount() const { return savedSources_.size(); }
    bool HasSavedSources(const std::string& key) const { return savedSources_.count(key) != 0; }

    // Drawing. RedrawAll draws every visible item in the three passes (background, buttons,
    // texts) without clip; it draws nothing without a bound menu. RenderRect draws, clipped to
    // the rectangle, the items that overlap it; an all-zero rectangle draws nothing.
    void RedrawAll();
    PixelRect RedrawDirty();
    PixelRect RenderRect(const PixelRect& rect);
    // Fills the rectangle with opaque black and invalidates it.
    void ClearRect(const PixelRect& rect, float depth);
    void ClearCanvas();
    // The items of the three passes in drawing order (an item may come twice).
    std::vector<CompositorItem*> DrawingOrder();

    void NotifyRegistrants();
    // Code 3 goes to every item, any other to every registrant.
    void Broadcast(int32_t code, int32_t first, int32_t second);
    void AddRegistrant(CompositorRegistrant* registrant) { registrants_.push_back(registrant); }

    // Adds the rectangle to the invalid area and the dirty rectangle (empty rectangles add
    // nothing).
    void Invalidate(const PixelRect& rect);
    // The float rectangle through RoundRect's rounding.
    void InvalidateRect(const FloatRect& rect);
    // The item's pixel rectangle (through RoundRect's rounding).
    void InvalidateItem(CompositorItem* item);
    void ClearDirty();
    bool IsDirty() const { return dirty_; }
    PixelRect GetDirtyRect() const { return dirtyRect_; }
    // The rectangles invalidated since the last TakeInvalid, in order; empties the list.
    std::vector<PixelRect> TakeInvalid();

private:
    struct SavedSources;
    // The manager's GDI+ bot, looked up when the compositor was made before it.
    RenderBot* Bot();
    // The button of the menu item's node name, or null (also for an unbound editor).
    MenuItem* ButtonFor(const MenuCore::MenuItemEditor& menuItem) const;
    int32_t NextItemId();
    void SaveSources(bool thumbnailOnly);
    void DrawPasses(const PixelRect* clip);

    int32_t id_;
    CompositorPixmapContext* context_ = nullptr;
    MenuCore::MenuEditor menu_;
    PGCEditor pgc_;
    bool observing_ = false;
    std::vector<CompositorRegistrant*> registrants_;
    bool structureChanged_ = false;
    bool dirty_ = false;
    std::map<int32_t, std::unique_ptr<CompositorItem>> items_;
    std::map<std::string, std::unique_ptr<SavedSources>> savedSources_;
    int32_t lastItemId_ = 0;
    PixelPoint handleSize_{1, 1};
    RenderBot* renderBot_ = nullptr;
    bool contentSwitch_ = true;
    bool subpictureSwitch_ = false;
    bool buttonNumberSwitch_ = false;
    bool frameSwitch_ = false;
    bool opaqueHighlightSwitch_ = false;
    bool dropShadowSwitch_ = true;
    bool buildFlag_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    PixelRect dirtyRect_;
    int32_t originX_ = 0;
    int32_t originY_ = 0;
    std::vector<PixelRect> invalid_;
};

} // namespace TesmarCompositor
