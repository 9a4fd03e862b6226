// The menu schema's hand-written editor members and the registration of its editor prototypes.
#include "dvd/schemas/menu/MenuEditors.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/MenuCommonKeys.h"
#include "dvd/vocabulary/ProjectRootKeys.h"
#include "dvd/vocabulary/TrackKeys.h"

namespace MenuCore {

// ---- Items

uint32_t MenuEditor::GetMenuItemCount() const {
    const AVTreeArray* items = FieldKey::FindArray(MenuKeys::MenuItems, AsTree());
    return items != nullptr ? items->ChildCount() : 0;
}

bool MenuEditor::HasItemWithLabel(const std::string& label) const {
    AVTreeArray* items = FieldKey::FindArray(MenuKeys::MenuItems, AsTree());
    if (items == nullptr) return false;
    for (uint32_t i = 0; i < items->ChildCount(); ++i) {
        const AVTree* item = AVTree::GetChildTreeAt(*items, i);
        if (item != nullptr && EqualNoCase(FieldKey::Get<std::string>(MenuItemKeys::Label, *item), label))
            return true;
    }
    return false;
}

MenuItemEditor MenuEditor::GetItemByLabel(const std::string& label) {
    AVTreeArray* items = FieldKey::FindArray(MenuKeys::MenuItems, AsTree());
    const uint32_t count = items != nullptr ? items->ChildCount() : 0;
    for (uint32_t i = 0; i < count; ++i) {
        AVTree* item = AVTree::GetChildTreeAt(*items, i);
        if (item != nullptr && EqualNoCase(FieldKey::Get<std::string>(MenuItemKeys::Label, *item), label))
            return MenuItemEditor(EditorLocator{item, GetRoot(), GetAccessor(), nullptr});
    }
    ThrowTesmarMessage(kInternalSoftwareError);
}

// ---- Creation

namespace {

// Appends the new item of AddMenuItem and AddMenuItemScaled, selected alone, at `rect` in the
// current frame, with the menu defaults' shadow when asked. The caller holds the undo action.
MenuItemEditor AppendMenuItemAt(MenuEditor& menu, const PixelRect& rect, bool withShadow) {
    MenuItemArray items = menu.GetMenuItems();
    MenuItemEditor item = items.InsertNewItem(items.GetChildCount());
    item.Select();
    item.SetPixelBounds(rect);
    if (withShadow) {
        ShadowLayerEditor layer;
        item.GetShadowLayer(layer).SetParameters(DefaultsEffectsEditor(menu.GetDefaultsNode()).GetShadow());
        layer.SetOn(true);
    }
    return item;
}

// Whether the project the menu belongs to is NTSC: the overview's "isNTSC" of the document root
// (its default, true, when the menu has no project root or the root no overview).
bool MenuProjectIsNTSC(const MenuEditor& menu) {
    const AVTreeMultiNode* root = menu.GetRoot();
    const AVTree* overview = root != nullptr && root->AsTree() != nullptr
                                 ? FieldKey::FindSubtree(DravelCore::DRKeys::overview, *root)
                                 : nullptr;
    return FieldKey::Get<bool>(DravelCore::DROverviewKeys::isNTSC,
                               overview != nullptr ? *overview : AVTree::GetEmpty());
}

} // namespace

MenuItemEditor MenuEditor::AddMenuItem(const PixelRect& rect, bool withShadow) {
    CheckValid();
    AVUndo::Action action(*this, kUndoAddMenuItem);
    const PixelRect place = rect == PixelRect{} ? PixelRect{0, 0, 32, 32} : rect;
    MenuItemEditor item = AppendMenuItemAt(*this, place, withShadow);
    action.Commit();
    return item;
}

MenuItemEditor MenuEditor::AddMenuItemScaled(const PixelRect& position, const PixelSize& size,
                                             bool withShadow) {
    CheckValid();
    AVUndo::Action action(*this, kUndoAddMenuItem);
    const MenuFrameMapping current = MenuFrameMapping::Current();
    const DoublePoint origin = current.ToRelativePoint(position.left, position.top);
    const PixelRect picture{0, 0, 720, MenuProjectIsNTSC(*this) ? 480 : 576};
    const DoublePoint extent =
        MenuFrameMapping(picture, MenuItemMinSize).ToRelativeSize(size.width, size.height);
    const PixelRect place = current.ToPixelRect(DoubleRect{origin.x, origin.y, extent.x, extent.y});
    MenuItemEditor item = AppendMenuItemAt(*this, place, withShadow);
    action.Commit();
    return item;
}

bool MenuEditor::AddBackgroundItem() {
    MenuItemEditor item = AddMenuItem(GetDefaultFrameRect(), false);
    item.SetSelected(false);
    item.SetLocked(true);
    return true;
}

// ---- Background and motion

namespace {

// The item at the index of the menu's "MenuItems" as a tree, without creating anything; null when
// absent.
AVTree* MenuItemNodeAt(const MenuEditor& menu, uint32_t index) {
    AVTreeArray* items = FieldKey::FindArray(MenuKeys::MenuItems, menu.AsTree());
    if (items == nullptr || index >= items->ChildCount()) return nullptr;
    return AVTree::GetChildTreeAt(*items, index);
}

bool MenuLayerFlag(const AVTree& item, const AVTreeKey& layer, const AVTreeKey& field) {
    const AVTree* node = FieldKey::FindSubtree(layer, item);
    return node != nullptr && FieldKey::Get<bool>(field, *node);
}

} // namespace

bool MenuEditor::SetBackground(const std::string& sessionFileRef, uint32_t streamId, double streamPos,
                               bool force) {
    if (FieldKey::Get<bool>(MenuKeys::locked, AsTree()) && !force) return false;
    if (MenuItemNodeAt(*this, 0) == nullptr) throw BadEditorExcept("Not multi-node in container.");
    AVUndo::Action action(*this, kUndoSetBackground);
    MenuItemEditor item = GetMenuItem(0);
    item.StoreBounds(MenuFrameMapping::Current().FromPixelRect(GetDefaultFrameRect()));
    ImageLayerEditor image;
    item.GetImageLayer(image);
    StreamRefEditor stream;
    image.GetStream(stream);
    stream.SetSFRef(sessionFileRef);
    stream.SetStreamID(streamId);
    ThumbLayerEditor thumb;
    item.GetThumbLayer(thumb).SetStreamPos(streamPos);
    SubRectEditor rect;
    image.GetSubRect(rect).SetRect(0.0, 0.0, 1.0, 1.0);
    image.SetOn(true);
    item.SetNotifyID(item.GetNotifyID() + 1);
    action.Commit();
    return true;
}

bool MenuEditor::IsBackgroundMotion() const {
    const AVTree* item = MenuItemNodeAt(*this, 0);
    return item != nullptr && MenuLayerFlag(*item, MenuItemKeys::ImageLayer, ImageLayerKeys::On) &&
           MenuLayerFlag(*item, MenuItemKeys::ImageLayer, ImageLayerKeys::IsMotion);
}

void MenuEditor::SetBackgroundMotion(bool value) {
    ImageLayerEditor image;
    GetMenuItem(0).GetImageLayer(image).SetIsMotion(value);
}

bool MenuEditor::HasMotionThumbs() const {
    for (uint32_t i = 0, count = GetMenuItemCount(); i < count; ++i) {
        const AVTree* item = MenuItemNodeAt(*this, i);
        if (item != nullptr && MenuLayerFlag(*item, MenuItemKeys::ThumbLayer, ThumbLayerKeys::On) &&
            MenuLayerFlag(*item, MenuItemKeys::ThumbLayer, ThumbLayerKeys::IsMotion))
            return true;
    }
    return false;
}

void MenuEditor::SetMotionThumbs(bool value) {
    AVUndoAccessor log = GetAccessor();
    for (uint32_t i = 0, count = GetMenuItemCount(); i < count; ++i) {
        AVTree* item = MenuItemNodeAt(*this, i);
        AVTree* thumb = item != nullptr ? FieldKey::FindSubtree(MenuItemKeys::ThumbLayer, *item) : nullptr;
        if (thumb != nullptr && FieldKey::Get<bool>(ThumbLayerKeys::On, *thumb))
            FieldKey::Set<bool>(ThumbLayerKeys::IsMotion, *thumb, value, &log);
    }
}

bool MenuEditor::IsMotionMenu() const {
    return IsBackgroundMotion() || HasMotionThumbs();
}

// ---- Selection and buttons

void MenuEditor::SetAllSelected(bool value) {
    for (uint32_t i = 1, count = GetMenuItemCount(); i < count; ++i) {
        AVTree* item = MenuItemNodeAt(*this, i);
        if (item == nullptr) continue;
        MenuItemEditor editor(EditorLocator{item, GetRoot(), GetAccessor(), nullptr});
        if (editor.IsShown()) editor.SetSelected(value);
    }
}

void MenuEditor::CollectButtons(MenuItemArray& scratch, const HasSomething& predicate) {
    AVTreeArray* items = FieldKey::FindArray(MenuKeys::MenuItems, AsTree());
    if (items == nullptr) return;
    WalkMenuItemNodes(*items, false, [&](AVTree& item) {
        const MenuItemEditor editor(EditorLocator{&item, GetRoot(), GetAccessor(), nullptr});
        if (predicate(editor)) scratch.InsertNamedChild(item, scratch.GetChildCount(), item.GetNameText());
        return false;
    });
}

void MenuEditor::GetButtonNumberRange(MenuItemArray& scratch, bool& consecutive, uint32_t& first,
                                      uint32_t& last) {
    first = 0;
    last = 0;
    consecutive = true;
    CollectButtons(scratch, MenuItemEditor::HasHLIMenuItem());
    scratch.SortByButtonNumber();
    uint32_t previous = 0;
    for (uint32_t i = 0, count = scratch.GetChildCount(); i < count; ++i) {
        const uint32_t number = scratch.GetAt(i).GetButtonNumber();
        if (number == kNoButtonNumber) break;
        if (i == 0) {
            first = last = number;
        } else if (number != previous + 1) {
            consecutive = false;
            break;
        } else {
            last = number;
        }
        previous = number;
    }
}

uint32_t MenuEditor::GetHighestButtonNumber() const {
    AVTreeArray* items = FieldKey::FindArray(MenuKeys::MenuItems, AsTree());
    if (items == nullptr) return 0;
    return MenuItemArray(EditorLocator{items, GetRoot(), GetAccessor(), &MenuKeys::MenuItemsElement})
        .GetHighestButtonNumber();
}

MenuItemEditor MenuEditor::FindButton(uint32_t number) const {
    AVTreeArray* items = FieldKey::FindArray(MenuKeys::MenuItems, AsTree());
    if (items == nullptr) return MenuItemEditor();
    return MenuItemArray(EditorLocator{items, GetRoot(), GetAccessor(), &MenuKeys::MenuItemsElement})
        .FindButton(number);
}

void MenuEditor::RenumberButtons() {
    AVTreeArray* items = FieldKey::FindArray(MenuKeys::MenuItems, AsTree());
    if (items == nullptr) return;
    std::vector<MenuItemEditor> buttons;
    MenuItemArray(EditorLocator{items, GetRoot(), GetAccessor(), &MenuKeys::MenuItemsElement})
        .CollectNumberedButtons(buttons);
    if (buttons.empty()) return;
    std::vector<std::pair<uint32_t, size_t>> order;
    order.reserve(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) order.emplace_back(buttons[i].GetButtonNumber(), i);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    uint32_t number = order.front().first;
    for (const auto& [old, index] : order) buttons[index].SetButtonNumber(number++);
}

// ---- Stream references

void MenuEditor::CollectStreamRefs(std::set<std::string>* refs) const {
    if (refs == nullptr) return;
    for (uint32_t i = 0, count = GetMenuItemCount(); i < count; ++i) {
        if (AVTree* item = MenuItemNodeAt(*this, i))
            MenuItemEditor(EditorLocator{item, GetRoot(), GetAccessor(), nullptr}).CollectStreamRefs(refs);
    }
}

void MenuEditor::RemapStreamRefs(const std::map<std::string, std::string>& map) {
    for (uint32_t i = 0, count = GetMenuItemCount(); i < count; ++i) {
        if (AVTree* item = MenuItemNodeAt(*this, i))
            MenuItemEditor(EditorLocator{item, GetRoot(), GetAccessor(), nullptr}).RemapStreamRefs(map);
    }
}

// ---- Hit testing

bool MenuEditor::HitTest(const PixelPoint& point, MenuItemEditor& item, int32_t& handle, uint32_t mask) {
    handle = kHandleNone;
    const uint32_t count = GetMenuItemCount();
    if (count < 2) return false;
    std::vector<MenuItemEditor> candidates;
    for (uint32_t i = 1; i < count; ++i) {
        AVTree* node = MenuItemNodeAt(*this, i);
        if (node == nullptr) continue;
        MenuItemEditor editor(EditorLocator{node, GetRoot(), GetAccessor(), nullptr});
        if (editor.IsShown() && RectContainsPoint(editor.GetExtent(), point.x, point.y))
            candidates.push_back(std::move(editor));
    }
    if (candidates.empty()) return false;
    if (mask != 0) {
        while (candidates.size() > 1) {
            size_t weakest = 0;
            uint32_t fewest = candidates[0].CountFeatures(mask);
            for (size_t i = 1; i < candidates.size(); ++i) {
                const uint32_t features = candidates[i].CountFeatures(mask);
                if (features < fewest) {
                    fewest = features;
                    weakest = i;
                }
            }
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(weakest));
        }
    }
    item = candidates.back();
    std::vector<HitArea> handles;
    item.GetHandles(handles, MenuItemMinSize);
    for (const HitArea& area : handles) {
        if (RectContainsPoint(area.rect, point.x, point.y)) handle = area.handle;
    }
    return true;
}

} // namespace MenuCore

void RegisterMenuEditorPrototypes() {
    RegisterStyleRecordPrototypes();
    MenuCore::MenuItemEditorBase::kSchema.SetPrototype(MenuCore::MenuItemEditor());
    MenuCore::HLILayerEditorBase::kSchema.SetPrototype(MenuCore::HLILayerEditor());
    MenuCore::ImageLayerEditorBase::kSchema.SetPrototype(MenuCore::ImageLayerEditor());
    MenuCore::ShadowLayerEditorBase::kSchema.SetPrototype(MenuCore::ShadowLayerEditor());
    MenuCore::SubpictureLayerEditorBase::kSchema.SetPrototype(MenuCore::SubpictureLayerEditor());
    MenuCore::TextLayerEditorBase::kSchema.SetPrototype(MenuCore::TextLayerEditor());
    MenuCore::ThumbLayerEditorBase::kSchema.SetPrototype(MenuCore::ThumbLayerEditor());
    SetElementPrototype(MenuCore::MenuKeys::MenuItemsElement, MenuCore::MenuItemArray());
    MenuCore::MenuEditorBase::kSchema.SetPrototype(MenuCore::MenuEditor());
}
