// The menu compositor: items made from the menu's item list, switches handed to them, the dirty
// area, the kept pictures and the three drawing passes.
#include "dvd/preview/compositor/MenuCompositor.h"

#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/preview/compositor/CompositorItem.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/ImageTextItems.h"
#include "dvd/preview/compositor/MenuButtonItem.h"
#include "dvd/preview/compositor/RenderBot.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorErrors.h"
#include "dvd/vocabulary/MenuCommonKeys.h"

#include <algorithm>
#include <exception>
#include <new>

namespace TesmarCompositor {
namespace {
// Largest canvas side in pixels that SetCanvasSize accepts; larger requests are cut down to it.
constexpr int32_t kCanvasLimit = 4096;
// This and the next value are compared with the document's project type in IsCDProject; any other
// type counts as not a CD project.
constexpr uint32_t kProjectTypeVCD = 1;
constexpr uint32_t kProjectTypeSVCD = 2;

} // namespace

// The pictures of one item kept while the items are rebuilt; any of them may be missing.
struct MenuCompositor::SavedSources {
    // Each picture is owned by the record, so one that no item claims is deleted with it. A
    // restore releases the pointers one by one and leaves null behind.
    std::unique_ptr<PIPixmap> image;
    std::unique_ptr<PIPixmap> thumbnail;
    std::unique_ptr<PIPixmap> subpicture;
};

// The bot stays null when the manager does not exist yet; Bot() repeats the lookup on later calls.
MenuCompositor::MenuCompositor(int32_t id) : id_(id) {
    if (CompositorMgr* manager = CompositorMgr::Instance())
        renderBot_ = manager->GetRegistry().FindBot(kRenderBotGDI);
}

// Looks the bot up again for as long as none is held, so a compositor made before the manager
// still gets one. The result can be null, and callers have to check it.
RenderBot* MenuCompositor::Bot() {
    if (!renderBot_)
        if (CompositorMgr* manager = CompositorMgr::Instance())
            renderBot_ = manager->GetRegistry().FindBot(kRenderBotGDI);
    return renderBot_;
}

MenuCompositor::~MenuCompositor() {
    // Receivers are dropped first, while the editors are still held. The items go next, as they
    // point back to this compositor and should not outlive its canvas.
    UnregisterNotify();
    items_.clear();
    savedSources_.clear();
    if (CompositorMgr* manager = CompositorMgr::Instance()) manager->DeleteContext(context_);
}

void MenuCompositor::SetContext(CompositorPixmapContext* context) {
    // Setting the same context again must stop here, otherwise the next step would delete the
    // context that is about to be kept.
    if (context_ == context) return;
    if (context_)
        if (CompositorMgr* manager = CompositorMgr::Instance()) manager->DeleteContext(context_);
    context_ = context;
    // The size follows the new context's pixmap and falls to 0 x 0 when there is no context or no
    // pixmap.
    WinPIPixmap* pixmap = context ? context->GetPixmap() : nullptr;
    width_ = pixmap ? pixmap->GetWidth() : 0;
    height_ = pixmap ? pixmap->GetHeight() : 0;
}

CompositorPixmapContext* MenuCompositor::GetContext() const {
    // A compositor without its own canvas borrows the one of the manager's preview compositor. The
    // preview's member is read directly, not through GetContext, so the lookup goes one step at
    // most, and the preview itself gets null.
    if (context_) return context_;
    CompositorMgr* manager = CompositorMgr::Instance();
    if (!manager) return nullptr;
    MenuCompositor* preview = manager->GetPreviewCompositor();
    return preview && preview != this ? preview->context_ : nullptr;
}

WinPIPixmap* MenuCompositor::GetPixmap() const {
    CompositorPixmapContext* context = GetContext();
    return context ? context->GetPixmap() : nullptr;
}

void MenuCompositor::SetCanvasSize(int32_t width, int32_t height) {
    // Out-of-range sizes are clamped, not refused: 5000 x -3 becomes 4096 x 0.
    width = std::clamp(width, 0, kCanvasLimit);
    height = std::clamp(height, 0, kCanvasLimit);
    CompositorMgr* manager = CompositorMgr::Instance();
    if (!manager) return;
    WinPIPixmap* current = context_ ? context_->GetPixmap() : nullptr;
    // A canvas that already has the wanted size is kept with its contents; only the stored size is
    // refreshed.
    if (current && current->GetWidth() == width && current->GetHeight() == height) {
        width_ = width;
        height_ = height;
        return;
    }
    std::unique_ptr<WinGDIPIPixmap> canvas = CreateCompositorPixmap(width, height, 0);
    // The canvas leaves the unique_ptr here, so this function no longer frees it. SetContext then
    // deletes the context used until now.
    CompositorPixmapContext* context = manager->NewPixmapContext(canvas.release(), true);
    SetContext(context);
    width_ = width;
    height_ = height;
}

void MenuCompositor::SetSize(int32_t width, int32_t height) {
    SetCanvasSize(width, height);
    // Uses the stored size, not the arguments, because SetCanvasSize may have clamped them.
    SetDefaultFrameRect(PixelRect{0, 0, width_, height_});
    if (!menu_.IsValid() || items_.empty()) return;
    RebuildItems();
    ClearCanvas();
    // Two separate loops: every item has received the resize notice before the first one is asked
    // to rebuild its missing pictures.
    for (auto& entry : items_) entry.second->Notify(kNotifyResized, 0, 0);
    for (auto& entry : items_) entry.second->Notify(kNotifyRebuildMissing, 0, 0);
}

// ---- Switches

void MenuCompositor::SetContentSwitch(bool on) {
    if (on == contentSwitch_) return;
    // The drawing passes only paint over what is there, so a layer that is switched off would stay
    // visible unless the canvas is cleared. Switching on needs no clearing. The subpicture, button
    // number and frame switches follow the same pattern.
    if (!on) ClearCanvas();
    contentSwitch_ = on;
    for (auto& entry : items_) entry.second->SetContentSwitch(on);
    NotifyRegistrants();
}

void MenuCompositor::SetSubpictureSwitch(bool on) {
    // With the build flag set, a VCD or SVCD project never shows subpictures: a request for on is
    // turned into off before it is compared with the current state, so it can end as no change at
    // all.
    if (on && buildFlag_ && IsCDProject()) on = false;
    if (on == subpictureSwitch_) return;
    if (!on) ClearCanvas();
    subpictureSwitch_ = on;
    for (auto& entry : items_) entry.second->SetSubpictureSwitch(on);
    NotifyRegistrants();
}

void MenuCompositor::SetButtonNumberSwitch(bool on) {
    if (on == buttonNumberSwitch_) return;
    if (!on) ClearCanvas();
    buttonNumberSwitch_ = on;
    for (auto& entry : items_) entry.second->SetButtonNumberSwitch(on);
    NotifyRegistrants();
}

void MenuCompositor::SetFrameSwitch(bool on) {
    if (on == frameSwitch_) return;
    if (!on) ClearCanvas();
    frameSwitch_ = on;
    for (auto& entry : items_) entry.second->SetFrameSwitch(on);
    NotifyRegistrants();
}

void MenuCompositor::SetOpaqueHighlightSwitch(bool on) {
    if (on == opaqueHighlightSwitch_) return;
    // Cleared in both directions, unlike the layer switches, because this switch changes how
    // highlights look and not whether a layer is there. The drop shadow switch does the same.
    ClearCanvas();
    opaqueHighlightSwitch_ = on;
    for (auto& entry : items_) entry.second->SetOpaqueHighlightSwitch(on);
    NotifyRegistrants();
}

void MenuCompositor::SetDropShadowSwitch(bool on) {
    if (on == dropShadowSwitch_) return;
    ClearCanvas();
    dropShadowSwitch_ = on;
    for (auto& entry : items_)
        if (entry.second->index != 0) entry.second->SetDropShadowSwitch(on);
    NotifyRegistrants();
}

// ---- Binding

void MenuCompositor::SetMenu(const MenuCore::MenuEditor& menu, const PGCEditor& pgc, bool rebind,
                             bool force) {
    // Binding the same valid menu and PGC again does nothing unless forced. An invalid menu always
    // passes on, even if it is the one already held.
    if (!force && menu_.IsSameNode(menu) && pgc_.IsSameNode(pgc) && menu_.IsValid()) return;
    if (rebind) {
        // Has to come before menu_ and pgc_ are overwritten, since the receivers are removed
        // through the old editors.
        UnregisterNotify();
        ClearItems(false);
    }
    menu_ = menu;
    pgc_ = pgc;
    // Registering sets observing_, which UpdateItem hands to each new item's BindEditors, so it
    // must come before RebuildItems.
    if (rebind) RegisterNotify();
    RebuildItems();
    ClearCanvas();
}

void MenuCompositor::SetPGC(const PGCEditor& pgc, bool rebind) {
    if (pgc_.IsSameNode(pgc) && pgc_.IsValid()) return;
    // Without rebind only the stored PGC changes. Existing items keep the PGC they were bound
    // with; items made later get the new one.
    if (!rebind) {
        pgc_ = pgc;
        return;
    }
    UnregisterNotify();
    ClearItems(false);
    pgc_ = pgc;
    RegisterNotify();
    RebuildItems();
    ClearCanvas();
}

// Answers false when no PGC is bound or the project type cannot be read, so callers treat an
// unknown project as not being a CD project.
bool MenuCompositor::IsCDProject() {
    if (!pgc_.IsValid()) return false;
    try {
        const uint32_t type = uint32_t(GetDREditor(pgc_).GetProjectType());
        return type == kProjectTypeVCD || type == kProjectTypeSVCD;
    } catch (const std::exception&) {
        return false;
    }
}

// Without a valid menu the caller's editor is left as it was; if the lookup throws, it is replaced
// by an unbound one.
void MenuCompositor::GetDefaultShadow(MenuCore::ShadowEditor& shadow) {
    if (!menu_.IsValid()) return;
    try {
        shadow = GetDREditor(menu_).GetOverview().GetDefaults().GetShadow();
    } catch (const std::exception&) {
        shadow = MenuCore::ShadowEditor();
    }
}

// ---- Items

int32_t MenuCompositor::NextItemId() {
    do {
        // Restarts at 1 after INT32_MAX, which also avoids signed overflow. The loop then skips
        // ids still in use: after 7 comes 8, or 9 if an item already holds 8.
        lastItemId_ = lastItemId_ == -1 || lastItemId_ == INT32_MAX ? 1 : lastItemId_ + 1;
    } while (items_.count(lastItemId_) != 0);
    return lastItemId_;
}

int32_t MenuCompositor::CreateItem(int32_t kind) {
    const int32_t itemId = NextItemId();
    std::unique_ptr<CompositorItem> item;
    try {
        switch (kind) {
        case kItemText:
            item = std::make_unique<GDITextItem>(itemId, this);
            break;
        case kItemImage:
            item = std::make_unique<ImageItem>(itemId, this);
            break;
        case kItemButton:
            item = std::make_unique<MenuItem>(itemId, this);
            break;
        case kItemOverlay:
            item = std::make_unique<OverlayItem>(itemId, this);
            break;
        default:
            // An unknown kind is reported with the same error code as a failed allocation.
            ThrowKVErr(kErrOutOfMemory);
        }
    } catch (const std::bad_alloc&) {
        ThrowKVErr(kErrOutOfMemory);
    }
    item->SetShadowModeSwitch(kind == kItemText || kind == kItemButton);
    // The plain pointer is taken before the item moves into the map, which owns it from then on.
    CompositorItem* made = item.get();
    items_.emplace(itemId, std::move(item));
    ApplySettings(made);
    return itemId;
}

CompositorItem* MenuCompositor::GetItem(int32_t itemId) const {
    auto found = items_.find(itemId);
    return found == items_.end() ? nullptr : found->second.get();
}

void MenuCompositor::DeleteItem(int32_t itemId) {
    auto found = items_.find(itemId);
    if (found == items_.end()) return;
    // Must come before the erase: the item's rectangle is read here so that the place it covered
    // gets redrawn.
    InvalidateItem(found->second.get());
    items_.erase(found);
}

CompositorItem* MenuCompositor::FindItemByName(const std::string& name) const {
    for (const auto& entry : items_)
        if (entry.second->name == name) return entry.second.get();
    return nullptr;
}

MenuItem* MenuCompositor::FindButtonByLinkTarget(const std::string& target) const {
    for (const auto& entry : items_) {
        auto* button = dynamic_cast<MenuItem*>(entry.second.get());
        if (button && button->GetLinkTarget() == target) return button;
    }
    return nullptr;
}

// Finds the item by the menu item's name. Null for an invalid editor, an unknown name, or an item
// of that name that is not a button, such as a text item.
MenuItem* MenuCompositor::ButtonFor(const MenuCore::MenuItemEditor& menuItem) const {
    if (!menuItem.IsValid()) return nullptr;
    return dynamic_cast<MenuItem*>(FindItemByName(menuItem.GetName()));
}

bool MenuCompositor::SetItemThumbSource(const MenuCore::MenuItemEditor& menuItem,
                                        std::unique_ptr<PIPixmap> pixmap) {
    MenuItem* button = ButtonFor(menuItem);
    // When there is no button the pixmap is still owned by the parameter and is deleted on return;
    // release() gives it away only once a taker is known.
    if (!button) return false;
    button->SetThumbSource(pixmap.release());
    InvalidateItem(button);
    return true;
}

bool MenuCompositor::SetItemThumbPicture(const MenuCore::MenuItemEditor& menuItem,
                                         std::unique_ptr<WinPIPixmap> pixmap) {
    MenuItem* button = ButtonFor(menuItem);
    if (!button) return false;
    button->SetThumbPicture(pixmap.release());
    InvalidateItem(button);
    return true;
}

void MenuCompositor::SetItemImageSource(const MenuCore::MenuItemEditor& menuItem,
                                        std::unique_ptr<PIPixmap> pixmap) {
    // Unlike the thumbnail setters this neither reports a missing button nor invalidates the item
    // itself.
    if (MenuItem* button = ButtonFor(menuItem)) button->SetImageSource(pixmap.release());
}

void MenuCompositor::RememberItemNotifyID(const MenuCore::MenuItemEditor& menuItem) {
    if (MenuItem* button = ButtonFor(menuItem)) button->RememberNotifyID();
}

// Brings an item in line with the compositor's current switches, origin and handle size, so an
// item made late looks like the others. It marks the item's area dirty at the end.
void MenuCompositor::ApplySettings(CompositorItem* item) {
    item->compositor = this;
    item->drawOffset[0] = float(originX_);
    item->drawOffset[1] = float(originY_);
    item->SetButtonNumberSwitch(buttonNumberSwitch_);
    item->SetSubpictureSwitch(subpictureSwitch_);
    item->SetFrameSwitch(frameSwitch_);
    item->SetContentSwitch(contentSwitch_);
    item->SetDropShadowSwitch(dropShadowSwitch_);
    item->handleSize = handleSize_;
    item->SetOpaqueHighlightSwitch(opaqueHighlightSwitch_);
    InvalidateItem(item);
}

void MenuCompositor::UpdateItem(const MenuCore::MenuItemArray& list, const std::string& name, bool refresh) {
    // The first element of the name, by position: a list may hold the name twice.
    const uint32_t count = list.GetCount();
    // In a list A, B, B the name B gives position 1, so both entries share one item that takes the
    // first one's place. A name that is not in the list throws.
    uint32_t position = 0;
    while (position < count && list.GetChildNameAt(position) != name) ++position;
    if (position == count) throw NamedItemNotFound(name);
    const MenuCore::MenuItemEditor menuItem = list.GetAt(position);
    CompositorItem* item = FindItemByName(name);
    if (!item) {
        // The text layer's state picks the kind only when the item is made. An item found by name
        // keeps its kind and the editors it was bound to.
        item = GetItem(CreateItem(menuItem.IsTextLayerOn() ? kItemText : kItemButton));
        item->name = name;
        item->BindEditors(menuItem, pgc_, observing_);
    }
    // The list position becomes the drawing index: 0 is drawn first, and DrawingOrder sorts by it.
    item->index = int32_t(std::min<uint32_t>(position, INT32_MAX));
    ApplySettings(item);
    if (refresh) item->ResetCaches();
}

// Adds missing items and renews the index and settings of existing ones. Items whose names have
// left the list are not removed here; OnChildRemoved and ClearItems do that.
void MenuCompositor::RebuildItems() {
    if (!menu_.IsValid()) return;
    const MenuCore::MenuItemArray list = menu_.GetMenuItems();
    const uint32_t count = list.GetCount();
    for (uint32_t i = 0; i < count; ++i) UpdateItem(list, list.GetChildNameAt(i), false);
}

void MenuCompositor::ClearItems(bool releaseMenu) {
    if (releaseMenu) {
        // The receivers are removed while the editors are still bound; after the two resets there
        // would be no nodes left to remove them from.
        UnregisterNotify();
        menu_ = MenuCore::MenuEditor();
        pgc_ = PGCEditor();
    }
    items_.clear();
}

void MenuCompositor::CheckNotifyIDs() {
    for (auto& entry : items_) entry.second->CheckNotifyID();
}

// ---- Change notification

void MenuCompositor::RegisterNotify() {
    // Set even when neither editor is valid, so that items made later are told to observe as well.
    observing_ = true;
    if (menu_.IsValid()) {
        menu_.RegisterNotify(this);
        MenuCore::MenuItemArray list = menu_.GetMenuItems();
        list.RegisterNotify(this);
    }
    if (pgc_.IsValid()) pgc_.RegisterNotify(this);
}

void MenuCompositor::UnregisterNotify() {
    // Makes repeated calls harmless, for example the destructor running after ClearItems has
    // already unregistered.
    if (!observing_) return;
    // A node that left the tree has dropped its receivers and unbound its editors.
    auto drop = [this](EditorBase& node) {
        if (node.IsValid() && node.IsNotifyRegistered(this)) node.UnregisterNotify(this);
    };
    if (menu_.IsValid()) {
        if (menu_.HasChild("MenuItems")) {
            MenuCore::MenuItemArray list = menu_.GetMenuItems();
            drop(list);
        }
        drop(menu_);
    }
    drop(pgc_);
    observing_ = false;
}

// This and the five callbacks after it only pass the change on to the matching handler.
void MenuCompositor::OnValueChanged(EditorBase* editor, const AVUndo::NameSet& names) {
    OnValuesChanged(editor, names);
}

void MenuCompositor::OnChildInserted(EditorBase* editor, const std::string& name) {
    OnChildAdded(editor, name);
}

void MenuCompositor::OnOtherChange(EditorBase* editor, const std::string& name) {
    OnChildChanged(editor, name);
}

void MenuCompositor::OnChildRemoving(EditorBase* editor, const std::string& name) {
    OnChildRemoved(editor, name);
}

void MenuCompositor::OnBeginChange(EditorBase* editor, bool changed) {
    OnBeginUpdate(editor, changed);
}

void MenuCompositor::OnEndChange(EditorBase* editor) {
    OnEndUpdate(editor);
}

// Value changes need no work here, as buttons watch their own nodes for them.
void MenuCompositor::OnValuesChanged(EditorBase* /*editor*/, const AVUndo::NameSet& /*keys*/) {}

void MenuCompositor::OnChildAdded(EditorBase* parent, const std::string& name) {
    auto* list = dynamic_cast<MenuCore::MenuItemArray*>(parent);
    if (!list) return;
    UpdateItem(*list, name, false);
    // Set by hand because Invalidate ignores empty rectangles, so a new item without a size would
    // not mark anything. OnEndUpdate acts on both flags.
    dirty_ = true;
    structureChanged_ = true;
}

void MenuCompositor::OnChildChanged(EditorBase* parent, const std::string& /*name*/) {
    if (dynamic_cast<MenuCore::MenuItemArray*>(parent)) dirty_ = true;
}

void MenuCompositor::OnChildRemoved(EditorBase* /*parent*/, const std::string& name) {
    // Repeats until no item has the name. Each round searches again, because DeleteItem has
    // destroyed the item just found.
    while (CompositorItem* item = FindItemByName(name)) {
        DeleteItem(item->id);
        dirty_ = true;
        structureChanged_ = true;
    }
}

namespace {
bool IsMenuOrPGC(EditorBase* editor) {
    return dynamic_cast<MenuCore::MenuEditor*>(editor) || dynamic_cast<PGCEditor*>(editor);
}
} // namespace

void MenuCompositor::OnBeginUpdate(EditorBase* editor, bool /*changed*/) {
    if (!IsMenuOrPGC(editor)) return;
    // Only the flags are reset, so that OnEndUpdate sees what happened within this update. The
    // dirty area gathered earlier is kept and drawn with the next redraw.
    dirty_ = false;
    structureChanged_ = false;
}

void MenuCompositor::OnEndUpdate(EditorBase* editor) {
    if (!IsMenuOrPGC(editor)) return;
    if (dirty_) NotifyRegistrants();
    // A change inside an existing child sets only dirty_ and ends with the refresh above. An added
    // or removed item also redraws at once and is broadcast. The flags are tested before
    // RedrawDirty, which resets dirty_.
    if (structureChanged_ && dirty_) {
        RedrawDirty();
        Broadcast(1, 0, 0);
    }
    structureChanged_ = false;
    dirty_ = false;
}

// ---- Kept pictures

void MenuCompositor::SaveSources(bool thumbnailOnly) {
    for (auto& entry : items_) {
        CompositorItem* item = entry.second.get();
        auto record = std::make_unique<SavedSources>();
        // Taking a picture moves it out of the item, which no longer has it afterwards; it lives
        // only in the record until it is restored.
        if (!thumbnailOnly && item->HasImageSource()) record->image.reset(item->TakeImageSource());
        if (item->HasThumbSource()) record->thumbnail.reset(item->TakeThumbSource());
        if (!thumbnailOnly && item->HasSubpictureSource())
            record->subpicture.reset(item->TakeSubpictureSource());
        if (!record->image && !record->thumbnail && !record->subpicture) continue;
        // The upper-case label is the key, so items rebuilt later match whatever the case. With
        // two equal labels the first record stays and the second is deleted with its pictures.
        savedSources_.emplace(ToUpper(item->GetLabel()), std::move(record));
    }
}

void MenuCompositor::SaveItemSources() {
    SaveSources(false);
}

void MenuCompositor::SaveThumbnailSources() {
    SaveSources(true);
}

void MenuCompositor::TakeSavedSources(MenuCompositor& other) {
    if (&other == this) return;
    // A label already saved here wins over the other compositor's record. The clear that follows
    // deletes what was not taken over.
    for (auto& entry : other.savedSources_) savedSources_.emplace(entry.first, std::move(entry.second));
    other.savedSources_.clear();
}

void MenuCompositor::RestoreItemSources() {
    for (auto& entry : items_) {
        CompositorItem* item = entry.second.get();
        auto found = savedSources_.find(ToUpper(item->GetLabel()));
        if (found == savedSources_.end()) continue;
        // The record is emptied as it is used: a second item with the same label finds null
        // pointers and keeps what it has.
        SavedSources& record = *found->second;
        if (record.image) {
            item->SetImageSource(record.image.release());
            item->RememberNotifyID();
        }
        if (record.thumbnail) {
            item->SetThumbSource(record.thumbnail.release());
            item->RememberNotifyID();
        }
        if (record.subpicture) {
            item->SetSubpictureSource(record.subpicture.release());
            item->RememberNotifyID();
        }
    }
    // Pictures whose label matched no item are deleted here, so saved pictures last for one
    // restore only.
    savedSources_.clear();
}

// ---- Drawing

std::vector<CompositorItem*> MenuCompositor::DrawingOrder() {
    std::vector<CompositorItem*> sorted;
    sorted.reserve(items_.size());
    for (auto& entry : items_) sorted.push_back(entry.second.get());
    // A stable sort, so items with equal indexes keep the map's order. Button 0, text 1 and button
    // 2 come out as 0, 2, 1: the background first, then the other non-text items, then the texts
    // on top.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CompositorItem* a, const CompositorItem* b) { return a->index < b->index; });
    std::vector<CompositorItem*> order;
    for (CompositorItem* item : sorted)
        if (item->index == 0 && item->IsVisible()) {
            order.push_back(item);
            // Only the first visible item at index 0 serves as the background.
            break;
        }
    for (CompositorItem* item : sorted)
        if (item->index != 0 && !dynamic_cast<GDITextItem*>(item) && item->IsVisible()) order.push_back(item);
    for (CompositorItem* item : sorted)
        if (dynamic_cast<GDITextItem*>(item) && item->IsVisible()) order.push_back(item);
    return order;
}

void MenuCompositor::DrawPasses(const PixelRect* clip) {
    for (CompositorItem* item : DrawingOrder()) {
        if (clip) {
            const FloatRect& P = item->pixelRect;
            const float rx = float(clip->left), ry = float(clip->top);
            // The left and top tests include the edge, the right and bottom ones do not. For a
            // clip from 100 to 150, an item ending exactly at 100 is still drawn, while one
            // starting at 150 is skipped.
            const bool overlaps = P.x < rx + float(clip->width) && P.y < ry + float(clip->height) &&
                                  P.x + P.width >= rx && P.y + P.height >= ry;
            if (!overlaps) continue;
        }
        item->Draw();
    }
}

PixelRect MenuCompositor::RenderRect(const PixelRect& rect) {
    RenderBot* bot = Bot();
    // An all-zero rectangle means that nothing is dirty, so no scene is opened.
    if (rect.left == 0 && rect.top == 0 && rect.width == 0 && rect.height == 0) return rect;
    CompositorPixmapContext* canvas = GetContext();
    if (!bot || !canvas) return rect;
    bot->BeginScene();
    canvas->SetClip(ContextRect{rect.left, rect.top, rect.width, rect.height});
    DrawPasses(&rect);
    // Opens the clip to the whole pixmap again; RedrawAll sets no clip of its own and would
    // otherwise draw only into this rectangle.
    canvas->ClipToPixmap();
    bot->EndScene(canvas);
    return rect;
}

PixelRect MenuCompositor::RedrawDirty() {
    CheckNotifyIDs();
    // Has to run before ClearDirty, which empties the rectangle it draws. The result is the area
    // asked for, even if there was no bot or canvas to draw it.
    const PixelRect drawn = RenderRect(dirtyRect_);
    ClearDirty();
    return drawn;
}

void MenuCompositor::RedrawAll() {
    RenderBot* bot = Bot();
    CheckNotifyIDs();
    ClearDirty();
    CompositorPixmapContext* canvas = GetContext();
    if (!menu_.IsValid() || !bot || !canvas) return;
    bot->BeginScene();
    // Cleared before the passes and not after them, so an area that an item invalidates while
    // drawing stays marked for the next redraw.
    ClearDirty();
    DrawPasses(nullptr);
    bot->EndScene(canvas);
}

void MenuCompositor::ClearRect(const PixelRect& rect, float depth) {
    RenderBot* bot = Bot();
    if (bot && GetContext()) {
        // With blending off the fill replaces the old pixels instead of mixing with them.
        bot->SetBlending(false);
        bot->FillRect(GetContext(),
                      FloatRect{float(rect.left), float(rect.top), float(rect.width), float(rect.height)},
                      depth, RenderColour{0.0f, 0.0f, 0.0f, 1.0f});
    }
    Invalidate(rect);
}

void MenuCompositor::ClearCanvas() {
    const PixelRect whole = GetBounds();
    ClearRect(whole, 0.0f);
    Invalidate(whole);
}

void MenuCompositor::NotifyRegistrants() {
    // Runs over the live list, so a Refresh must not add or remove registrants; Broadcast works on
    // a copy for that reason.
    for (CompositorRegistrant* registrant : registrants_) registrant->Refresh();
}

void MenuCompositor::Broadcast(int32_t code, int32_t first, int32_t second) {
    // This code is meant for the items and never reaches the registrants.
    if (code == kNotifyRebuildMissing) {
        for (auto& entry : items_) entry.second->Notify(kNotifyRebuildMissing, 0, 0);
        return;
    }
    const std::vector<CompositorRegistrant*> copy = registrants_;
    for (CompositorRegistrant* registrant : copy) registrant->Notify(code, first, second);
}

// ---- Invalidation

void MenuCompositor::Invalidate(const PixelRect& rect) {
    // Empty or negative sizes are dropped and do not set dirty_.
    if (rect.width <= 0 || rect.height <= 0) return;
    dirty_ = true;
    // The area is recorded twice: joined into one rectangle for RedrawDirty, and as a separate
    // entry that waits for TakeInvalid. Two small areas in opposite corners therefore make one
    // large redraw but stay two entries in the list.
    dirtyRect_.Union(rect);
    invalid_.push_back(rect);
}

void MenuCompositor::InvalidateRect(const FloatRect& rect) {
    RenderBot* bot = Bot();
    // Falls back to the registry's current bot, because a bot is needed to round to whole pixels.
    // Without any bot nothing is marked.
    if (!bot)
        if (CompositorMgr* manager = CompositorMgr::Instance()) bot = manager->GetRegistry().GetCurrentBot();
    if (bot) Invalidate(bot->RoundRect(rect));
}

void MenuCompositor::InvalidateItem(CompositorItem* item) {
    // Marks the rectangle the item has now. Code that moves an item has to call this before and
    // after the move to cover both places.
    if (item) InvalidateRect(item->pixelRect);
}

// Leaves the list of invalid rectangles alone; only TakeInvalid empties that.
void MenuCompositor::ClearDirty() {
    dirty_ = false;
    dirtyRect_ = PixelRect{};
}

std::vector<PixelRect> MenuCompositor::TakeInvalid() {
    std::vector<PixelRect> taken;
    // The swap hands over the list and leaves an empty one, so each rectangle is reported once.
    taken.swap(invalid_);
    return taken;
}

} // namespace TesmarCompositor
