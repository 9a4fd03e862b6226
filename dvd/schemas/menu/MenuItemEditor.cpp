// The hand-written editors of menu items, their layers and item lists.
#include "dvd/schemas/menu/MenuItemEditor.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/TrackKeys.h"

namespace MenuCore {
namespace {

// A field of an item's layer, read without creating anything: the key's default when the layer is
// absent.
template <class T> T ReadItemLayerField(const AVTree& item, const AVTreeKey& layer, const AVTreeKey& field) {
    const AVTree* node = FieldKey::FindSubtree(layer, item);
    return FieldKey::Get<T>(field, node != nullptr ? *node : AVTree::GetEmpty());
}

bool ItemLayerOn(const AVTree& item, const AVTreeKey& layer, const AVTreeKey& on) {
    return ReadItemLayerField<bool>(item, layer, on);
}

// True when the highlight layer holds a command list with at least one child. An absent layer, an
// absent list and an empty list all give false, and the commands themselves are not looked at.
bool ItemHasCommands(const AVTree& item) {
    const AVTree* layer = FieldKey::FindSubtree(MenuItemKeys::HLILayer, item);
    if (layer == nullptr) return false;
    const AVTreeArray* commands = FieldKey::FindArray(HLILayerKeys::Commands, *layer);
    return commands != nullptr && commands->ChildCount() > 0;
}

bool ItemHasGroupedItems(const AVTree& item) {
    const AVTreeArray* grouped = FieldKey::FindArray(MenuItemKeys::GroupedItems, item);
    return grouped != nullptr && grouped->ChildCount() > 0;
}

bool ItemDisabled(const AVTree& item) {
    return FieldKey::Get<bool>(MenuItemKeys::Disabled, item);
}

uint32_t ItemButtonNumber(const AVTree& item) {
    return ReadItemLayerField<uint32_t>(item, MenuItemKeys::HLILayer, HLILayerKeys::ButtonNumber);
}

// Disabled overrides everything else. A shadow layer does not make an item shown, and neither do
// grouped items: a group with no live layer or commands of its own counts as not shown, which
// DeselectAll and DeleteSelected rely on.
bool ItemShown(const AVTree& item) {
    if (ItemDisabled(item)) return false;
    return ItemLayerOn(item, MenuItemKeys::ImageLayer, ImageLayerKeys::On) ||
           ItemLayerOn(item, MenuItemKeys::TextLayer, TextLayerKeys::On) ||
           ItemLayerOn(item, MenuItemKeys::ThumbLayer, ThumbLayerKeys::On) ||
           ItemLayerOn(item, MenuItemKeys::SubpictureLayer, SubpictureLayerKeys::On) || ItemHasCommands(item);
}

// A relative rectangle child ("SubRect" record) of a node, read without creating it
// (SubRectEditor::GetRect); all 0 when absent.
DoubleRect ReadSubRect(const AVTree* node, const AVTreeKey& key) {
    // A null node is accepted, so callers can pass the result of FindSubtree straight in.
    const AVTree* rect = node != nullptr ? FieldKey::FindSubtree(key, *node) : nullptr;
    if (rect == nullptr) return DoubleRect{};
    // The const_cast is needed because the locator takes a mutable node. The editor is temporary,
    // has no root and is used just for GetRect.
    return SubRectEditor(EditorLocator{const_cast<AVTree*>(rect), nullptr, AVUndoAccessor(), nullptr})
        .GetRect();
}

} // namespace

// Depth-first walk in list order with an explicit stack of (list, next index). A group is replaced
// by its members and not passed to `visit` itself: [A, G[B, C], D] visits A, B, C, D. The walk
// ends as soon as `visit` returns true. The stack holds raw list pointers, so a visitor must not
// remove a list that is being walked.
void WalkMenuItemNodes(AVTreeMultiNode& list, bool enabledBelowTop,
                       const std::function<bool(AVTree&)>& visit) {
    std::vector<std::pair<AVTreeMultiNode*, uint32_t>> stack{{&list, 0u}};
    while (!stack.empty()) {
        AVTreeMultiNode* current = stack.back().first;
        const uint32_t index = stack.back().second;
        if (index >= current->ChildCount()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before a group is pushed, so the walk resumes at the item after the
        // group once its members are done. Without this the same group would be entered again and
        // again.
        ++stack.back().second;
        AVTree* item = AVTree::GetChildTreeAt(*current, index);
        if (item == nullptr) continue;
        // At the top level disabled items are skipped whatever the flag says; deeper down it
        // decides. Skipping a disabled group skips all its members as well, since its list is not
        // pushed.
        if ((stack.size() == 1 || enabledBelowTop) && ItemDisabled(*item)) continue;
        AVTreeArray* grouped = FieldKey::FindArray(MenuItemKeys::GroupedItems, *item);
        // An item whose group list exists but is empty is visited like an ordinary item.
        if (grouped != nullptr && grouped->ChildCount() > 0) {
            stack.emplace_back(grouped, 0u);
            continue;
        }
        if (visit(*item)) return;
    }
}

bool HasSomething::operator()(const MenuItemEditor&) const {
    return true;
}

bool MenuItemEditor::HasHLIMenuItem::operator()(const MenuItemEditor& item) const {
    return item.HasCommands();
}

// ---- Navigation

MenuItemArray MenuItemEditor::GetParentArray() const {
    // The result is unbound when the item does not sit in an array, so callers test IsValid, as
    // Select does. The element class follows from the parent's name: any array not called
    // "MenuItems" is taken as a group list.
    AVTreeMultiNode* parent = AsTree().GetParent();
    if (parent == nullptr || parent->AsArray() == nullptr) return MenuItemArray();
    ElementClass* element = parent->GetNameText() == MenuKeys::MenuItems.GetNameText()
                                ? &MenuKeys::MenuItemsElement
                                : &MenuItemKeys::GroupedItemsElement;
    return MenuItemArray(EditorLocator{parent, GetRoot(), GetAccessor(), element});
}

// Works for top-level items only: the step goes from the item to its "MenuItems" array and on to
// that array's owner. An item inside a group has a differently named parent and gets an unbound
// editor.
MenuEditor MenuItemEditor::GetMenu() const {
    AVTreeMultiNode* parent = AsTree().GetParent();
    if (parent == nullptr || parent->AsArray() == nullptr ||
        parent->GetNameText() != MenuKeys::MenuItems.GetNameText())
        return MenuEditor();
    AVTreeMultiNode* menu = parent->GetParent();
    if (menu == nullptr || menu->AsTree() == nullptr) return MenuEditor();
    return MenuEditor(EditorLocator{menu, GetRoot(), GetAccessor(), nullptr});
}

// ---- Layers

AVTree& MenuItemEditor::LocateLayer(const AVTreeKey& layer) {
    // The node is dereferenced without a test, so this depends on GetChildTree yielding a node for
    // the layer. The setters come through here; the plain readers use FindSubtree, which may give
    // null.
    return *GetChildTree(layer).node->AsTree();
}

bool MenuItemEditor::IsImageLayerOn() const {
    return ItemLayerOn(AsTree(), MenuItemKeys::ImageLayer, ImageLayerKeys::On);
}
bool MenuItemEditor::IsShadowLayerOn() const {
    return ItemLayerOn(AsTree(), MenuItemKeys::ShadowLayer, ShadowLayerKeys::On);
}
bool MenuItemEditor::IsSubpictureLayerOn() const {
    return ItemLayerOn(AsTree(), MenuItemKeys::SubpictureLayer, SubpictureLayerKeys::On);
}
bool MenuItemEditor::IsTextLayerOn() const {
    return ItemLayerOn(AsTree(), MenuItemKeys::TextLayer, TextLayerKeys::On);
}
bool MenuItemEditor::IsThumbLayerOn() const {
    return ItemLayerOn(AsTree(), MenuItemKeys::ThumbLayer, ThumbLayerKeys::On);
}

void MenuItemEditor::SetShadowLayerOn(bool value) {
    // An unchanged value returns before LocateLayer, so neither the layer nor "notifyID" is
    // touched. For an absent layer the comparison is with the key's default.
    if (IsShadowLayerOn() == value) return;
    AVUndoAccessor log = GetAccessor();
    FieldKey::Set<bool>(ShadowLayerKeys::On, LocateLayer(MenuItemKeys::ShadowLayer), value, &log);
    SetNotifyID(GetNotifyID() + 1);
}

bool MenuItemEditor::HasCommands() const {
    return ItemHasCommands(AsTree());
}
bool MenuItemEditor::HasGroupedItems() const {
    return ItemHasGroupedItems(AsTree());
}

// Describes what the item has, not whether it is visible: the disabled flag is not consulted, so a
// disabled item still reports its layers.
uint32_t MenuItemEditor::GetFeatureFlags() const {
    uint32_t flags = 0;
    if (HasGroupedItems()) flags |= kFeatureGroup;
    if (HasCommands()) flags |= kFeatureCommands;
    if (IsImageLayerOn()) flags |= kFeatureImage;
    if (IsShadowLayerOn()) flags |= kFeatureShadow;
    if (IsSubpictureLayerOn()) flags |= kFeatureSubpicture;
    if (IsTextLayerOn()) flags |= kFeatureText;
    if (IsThumbLayerOn()) flags |= kFeatureThumb;
    return flags;
}

// Counts the bits that are in both the mask and the item's flags. A mask of image, text and
// commands on an item with image, shadow and commands gives 2.
uint32_t MenuItemEditor::CountFeatures(uint32_t mask) const {
    return static_cast<uint32_t>(std::popcount(mask & GetFeatureFlags()));
}

bool MenuItemEditor::IsShown() const {
    return ItemShown(AsTree());
}

uint32_t MenuItemEditor::GetButtonNumber() const {
    return ItemButtonNumber(AsTree());
}

// Writes the number as given: no lock test, no check for a duplicate and no change of "notifyID".
// Keeping numbers unique and in sequence is up to callers such as RenumberButtonsFromOne.
void MenuItemEditor::SetButtonNumber(uint32_t number) {
    AVUndoAccessor log = GetAccessor();
    FieldKey::Set<uint32_t>(HLILayerKeys::ButtonNumber, LocateLayer(MenuItemKeys::HLILayer), number, &log);
}

// ---- Selection, lock, disabling

bool MenuItemEditor::GetSelected() const {
    return GetField<StdFieldEditor<bool>>(MenuItemKeys::selected);
}

void MenuItemEditor::SetSelected(bool value) {
    // Leaving early on an equal value keeps "notifyID" from rising when nothing changed.
    if (GetSelected() == value) return;
    SetField<StdFieldEditor<bool>>(MenuItemKeys::selected, value);
    SetNotifyID(GetNotifyID() + 1);
}

void MenuItemEditor::Select() {
    // An item that is already selected returns here, so other selected items in the list stay
    // selected.
    if (GetSelected()) return;
    MenuItemArray parent = GetParentArray();
    // The list is cleared before this item is selected; in the opposite order DeselectAll would
    // clear this item again. Just the item's own list is affected, not the groups inside it or the
    // list around it.
    if (parent.IsValid()) parent.DeselectAll();
    SetSelected(true);
}

bool MenuItemEditor::GetLocked() const {
    return GetField<StdFieldEditor<bool>>(MenuItemKeys::locked);
}

// Unlike a change of selection, a change of the lock leaves "notifyID" as it is.
void MenuItemEditor::SetLocked(bool value) {
    if (GetLocked() != value) SetField<StdFieldEditor<bool>>(MenuItemKeys::locked, value);
}

bool MenuItemEditor::GetDisabled() const {
    return GetField<StdFieldEditor<bool>>(MenuItemKeys::Disabled);
}

void MenuItemEditor::SetDisabled(bool value) {
    // The comparison has to come before the write below, which would make both values equal. The
    // write itself runs even when the value is unchanged.
    if (GetDisabled() != value) SetNotifyID(GetNotifyID() + 1);
    SetField<StdFieldEditor<bool>>(MenuItemKeys::Disabled, value);
}

// A change counter that goes up by 1 when the shadow switch, the selection or the disabled flag
// changes. Being unsigned it wraps from 4294967295 to 0, so two readings can be compared for
// difference but not for order.
uint32_t MenuItemEditor::GetNotifyID() const {
    return GetField<StdFieldEditor<uint32_t>>(MenuItemKeys::notifyID);
}

void MenuItemEditor::SetNotifyID(uint32_t value) {
    SetField<StdFieldEditor<uint32_t>>(MenuItemKeys::notifyID, value);
}

// ---- Text layer

std::u16string MenuItemEditor::GetText() const {
    // A text layer that is switched off reads as empty text even when its node still holds some.
    if (!IsTextLayerOn()) return std::u16string();
    return ReadItemLayerField<std::u16string>(AsTree(), MenuItemKeys::TextLayer, TextLayerKeys::Text);
}

// False means the item is locked and nothing was written. The layer is not switched on here, so
// text stored while it is off does not show up in GetText until the layer is on.
bool MenuItemEditor::SetText(const std::u16string& text) {
    if (GetLocked()) return false;
    AVUndoAccessor log = GetAccessor();
    FieldKey::Set<std::u16string>(TextLayerKeys::Text, LocateLayer(MenuItemKeys::TextLayer), text, &log);
    return true;
}

bool MenuItemEditor::IsTextUserEdited() const {
    if (!IsTextLayerOn()) return false;
    return ReadItemLayerField<bool>(AsTree(), MenuItemKeys::TextLayer, TextLayerKeys::UserEdited);
}

void MenuItemEditor::SetTextUserEdited(bool value) {
    // A locked item ignores the call, and the caller gets no sign of it.
    if (GetLocked()) return;
    AVUndoAccessor log = GetAccessor();
    FieldKey::Set<bool>(TextLayerKeys::UserEdited, LocateLayer(MenuItemKeys::TextLayer), value, &log);
}

uint32_t MenuItemEditor::GetTextAlignment() const {
    return ReadItemLayerField<uint32_t>(AsTree(), MenuItemKeys::TextLayer, TextLayerKeys::TextAlignment);
}

bool MenuItemEditor::SetTextAlignment(uint32_t value, bool force) {
    // `force` lets the alignment of a locked item be changed; the other text setters here have no
    // such way past the lock.
    if (GetLocked() && !force) return false;
    AVUndoAccessor log = GetAccessor();
    FieldKey::Set<uint32_t>(TextLayerKeys::TextAlignment, LocateLayer(MenuItemKeys::TextLayer), value, &log);
    return true;
}

// Looks through two levels, the layer and its font. When either is missing the empty tree stands
// in, so the face key's default comes back. The layer's On flag does not matter, unlike in
// GetText.
std::string MenuItemEditor::GetTextFace() const {
    const AVTree* layer = FieldKey::FindSubtree(MenuItemKeys::TextLayer, AsTree());
    const AVTree* font = layer != nullptr ? FieldKey::FindSubtree(TextLayerKeys::Font, *layer) : nullptr;
    return FieldKey::Get<std::string>(FontKeys::Face, font != nullptr ? *font : AVTree::GetEmpty());
}

bool MenuItemEditor::SetTextFace(const std::string& face) {
    if (GetLocked()) return false;
    // Opened after the lock test, so a refused call starts no undo action. Leaving by an exception
    // skips Commit, and the changes made so far are rolled back.
    AVUndo::Action action(*this, kUndoSetTextFace);
    TextLayerEditor layer(GetTextLayerNode());
    FontEditor(layer.GetFontNode()).SetFace(face);
    action.Commit();
    return true;
}

void MenuItemEditor::GetTextFont(uint32_t& script, uint32_t& uniCharSet, std::string& face, uint32_t& size,
                                 uint32_t& style, HSLEditor& color) {
    // Goes through GetTextLayerNode and GetFontNode instead of the FindSubtree reads used by
    // GetTextFace, which is why this getter is not const.
    TextLayerEditor layer(GetTextLayerNode());
    FontEditor(layer.GetFontNode()).GetFont(script, uniCharSet, face, size, style, color);
}

bool MenuItemEditor::SetTextFont(const FontRecord& record) {
    if (GetLocked()) return false;
    TextLayerEditor layer(GetTextLayerNode());
    FontEditor(layer.GetFontNode()).SetFont(record);
    return true;
}

HSLEditor MenuItemEditor::GetTextColor() {
    TextLayerEditor layer(GetTextLayerNode());
    return FontEditor(layer.GetFontNode()).GetColor();
}

// Looks at the mask's own switch only. Whether the thumbnail layer is on is a separate question,
// and ForEachLiveStreamRef asks both.
bool ThumbLayerEditor::IsAlphaMaskOn() const {
    const AVTree* mask = FieldKey::FindSubtree(ThumbLayerKeys::AlphaMask, AsTree());
    return mask != nullptr && FieldKey::Get<bool>(AlphaMaskKeys::On, *mask);
}

// ---- Stream references

namespace {

// Calls visit(reference) for the item's stream references that count: the image layer's and the
// subpicture layer's when their layer is on, the thumbnail's alpha mask's when the thumbnail layer
// and its mask are on. Nothing is created.
template <class Visit> void ForEachLiveStreamRef(AVTree& item, Visit&& visit) {
    // The order is image, subpicture, alpha mask, with at most one call for each. The item's
    // disabled flag is not read and grouped items are not entered, so a caller wanting the members
    // of a group has to go to them itself.
    if (AVTree* layer = FieldKey::FindSubtree(MenuItemKeys::ImageLayer, item)) {
        if (FieldKey::Get<bool>(ImageLayerKeys::On, *layer)) {
            if (AVTree* reference = FieldKey::FindSubtree(ImageLayerKeys::Stream, *layer)) visit(*reference);
        }
    }
    if (AVTree* layer = FieldKey::FindSubtree(MenuItemKeys::SubpictureLayer, item)) {
        if (FieldKey::Get<bool>(SubpictureLayerKeys::On, *layer)) {
            if (AVTree* reference = FieldKey::FindSubtree(SubpictureLayerKeys::Stream, *layer))
                visit(*reference);
        }
    }
    if (AVTree* layer = FieldKey::FindSubtree(MenuItemKeys::ThumbLayer, item)) {
        if (FieldKey::Get<bool>(ThumbLayerKeys::On, *layer)) {
            AVTree* mask = FieldKey::FindSubtree(ThumbLayerKeys::AlphaMask, *layer);
            if (mask != nullptr && FieldKey::Get<bool>(AlphaMaskKeys::On, *mask)) {
                if (AVTree* reference = FieldKey::FindSubtree(AlphaMaskKeys::Stream, *mask))
                    visit(*reference);
            }
        }
    }
}

} // namespace

// Adds to what the set already holds; a name used by several layers ends up in it once, and empty
// names are left out.
void MenuItemEditor::CollectStreamRefs(std::set<std::string>* refs) const {
    if (refs == nullptr) return;
    ForEachLiveStreamRef(AsTree(), [refs](AVTree& reference) {
        std::string name = FieldKey::Get<std::string>(DravelCore::StreamRefKeys::SFRef, reference);
        if (!name.empty()) refs->insert(std::move(name));
    });
}

// Each live reference is looked up once, by the name it had before, so a swap works: with a to b
// and b to a, a reference to a becomes b and is not mapped back. Names that are not in the map
// stay, as do references in layers that are switched off.
void MenuItemEditor::RemapStreamRefs(const std::map<std::string, std::string>& map) {
    AVUndoAccessor log = GetAccessor();
    ForEachLiveStreamRef(AsTree(), [&](AVTree& reference) {
        const std::string name = FieldKey::Get<std::string>(DravelCore::StreamRefKeys::SFRef, reference);
        if (name.empty()) return;
        const auto found = map.find(name);
        if (found == map.end()) return;
        FieldKey::Set<std::string>(DravelCore::StreamRefKeys::SFRef, reference, found->second, &log);
    });
}

// ---- Geometry

DoubleRect MenuItemEditor::GetBounds() const {
    return ReadSubRect(&AsTree(), MenuItemKeys::Bounds);
}

bool MenuItemEditor::SetBounds(const DoubleRect& bounds) {
    if (GetLocked()) return false;
    StoreBounds(bounds);
    return true;
}

// Writes without a lock test. SetBounds and SetPixelBounds test the lock before they come here.
void MenuItemEditor::StoreBounds(const DoubleRect& bounds) {
    SubRectEditor(GetBoundsNode()).SetRect(bounds);
}

bool MenuItemEditor::SetPixelBounds(const PixelRect& rect, const PixelRect& frame) {
    if (GetLocked()) return false;
    // Bounds are stored as fractions of the frame, so they do not depend on its pixel size. (72,
    // 48, 144, 96) in a frame of (0, 0, 720, 480) is stored as 0.1, 0.1, 0.2, 0.2.
    const DoubleRect relative = MenuFrameMapping(frame, MenuItemMinSize).FromPixelRect(rect);
    StoreBounds(relative);
    return true;
}

bool MenuItemEditor::SetPixelBounds(const PixelRect& rect) {
    return SetPixelBounds(rect, GetDefaultFrameRect());
}

// The minimum affects the returned rectangle only; the stored bounds stay as small as they are.
PixelRect MenuItemEditor::GetPixelBounds(const PixelRect& frame, const PixelSize& minimum) const {
    return MenuFrameMapping(frame, minimum).ToPixelRect(GetBounds());
}

PixelRect MenuItemEditor::GetPixelBounds() const {
    return GetPixelBounds(GetDefaultFrameRect(), MenuItemMinSize);
}

PixelRect MenuItemEditor::GetLayerPixelRect(const PixelRect& frame, const DoubleRect& inner) const {
    const DoubleRect b = GetBounds();
    // `inner` is in fractions of the item and is turned into fractions of the frame: bounds (0.2,
    // 0.4, 0.5, 0.2) with inner (0.5, 0, 0.5, 1) give (0.45, 0.4, 0.25, 0.2). The result is raised
    // to MenuItemMinSize, so a layer without a rectangle, read as all 0, still gets that size at
    // the item's top left corner.
    const DoubleRect placed{b.x + inner.x * b.width, b.y + inner.y * b.height, inner.width * b.width,
                            inner.height * b.height};
    return MenuFrameMapping(frame, MenuItemMinSize).ToPixelRect(placed);
}

DoubleRect MenuItemEditor::ReadLayerRect(const AVTreeKey& layer, const AVTreeKey& rect) const {
    return ReadSubRect(FieldKey::FindSubtree(layer, AsTree()), rect);
}

PixelRect MenuItemEditor::GetImagePixelRect(const PixelRect& frame) const {
    return GetLayerPixelRect(frame, ReadLayerRect(MenuItemKeys::ImageLayer, ImageLayerKeys::SubRect));
}
PixelRect MenuItemEditor::GetTextPixelRect(const PixelRect& frame) const {
    return GetLayerPixelRect(frame, ReadLayerRect(MenuItemKeys::TextLayer, TextLayerKeys::SubRect));
}
PixelRect MenuItemEditor::GetThumbPixelRect(const PixelRect& frame) const {
    return GetLayerPixelRect(frame, ReadLayerRect(MenuItemKeys::ThumbLayer, ThumbLayerKeys::ThumbRect));
}
PixelRect MenuItemEditor::GetSubpicturePixelRect(const PixelRect& frame) const {
    return GetLayerPixelRect(frame,
                             ReadLayerRect(MenuItemKeys::SubpictureLayer, SubpictureLayerKeys::SubRect));
}
// The unit rectangle stands for the item's full bounds. GetExtent uses it for commands, which have
// no rectangle of their own.
PixelRect MenuItemEditor::GetWholePixelRect(const PixelRect& frame) const {
    return GetLayerPixelRect(frame, DoubleRect{0.0, 0.0, 1.0, 1.0});
}

// Starts empty and stays so when nothing contributes. The shadow layer adds nothing, so a shadow
// reaching past the item is not covered. The disabled flag is not tested here.
PixelRect MenuItemEditor::GetExtent(const PixelRect& frame) const {
    PixelRect extent;
    if (IsImageLayerOn()) AddToExtent(extent, GetImagePixelRect(frame));
    if (IsSubpictureLayerOn()) AddToExtent(extent, GetSubpicturePixelRect(frame));
    if (IsTextLayerOn()) AddToExtent(extent, GetTextPixelRect(frame));
    if (IsThumbLayerOn()) AddToExtent(extent, GetThumbPixelRect(frame));
    if (HasCommands()) AddToExtent(extent, GetWholePixelRect(frame));
    return extent;
}

PixelRect MenuItemEditor::GetExtent() const {
    return GetExtent(GetDefaultFrameRect());
}

bool MenuItemEditor::MoveBy(int32_t dx, int32_t dy) {
    const MenuFrameMapping mapping = MenuFrameMapping::Current();
    // The pixel offset becomes a fraction of the frame: in a frame of (0, 0, 720, 480) a dx of 72
    // adds 0.1 to the left edge.
    const DoublePoint offset = mapping.ToRelativePoint(dx, dy);
    DoubleRect bounds = GetBounds();
    bounds.x += offset.x;
    bounds.y += offset.y;
    StoreBounds(bounds);
    PixelRect pixels = GetPixelBounds();
    // The limit is checked in pixels, but the bounds are written back from pixels only after a
    // correction. A move that stays inside keeps its exact fractions instead of picking up pixel
    // rounding. The return value tells the caller that the item did not end up exactly where it
    // was asked to go.
    const bool corrected = mapping.ClampInto(pixels);
    if (corrected) SetPixelBounds(pixels);
    return corrected;
}

PixelRect MenuItemEditor::GetHandleRect(const PixelRect& item, int32_t handle) {
    return MenuCore::GetHandleRect(item, handle);
}

uint32_t MenuItemEditor::GetHandles(std::vector<HitArea>& out, const PixelSize& minimum) const {
    // Cleared before the selection test, so an unselected item leaves an empty list and not the
    // handles of an earlier call.
    out.clear();
    if (!GetSelected()) return 0;
    const PixelRect rect = GetPixelBounds(GetDefaultFrameRect(), minimum);
    const bool wideEnough = rect.width >= MenuCornerHandleMinSize.width;
    const bool highEnough = rect.height >= MenuCornerHandleMinSize.height;
    std::vector<int32_t> ids;
    // The number of handles follows the pixel size after `minimum` was applied. Too small both
    // ways gives the centre alone, too small one way gives two opposite corners, and otherwise
    // there are four corners. An item wide enough for edge handles but not high enough gets 4 + 2
    // = 6; one that is both gets all 9.
    if (!wideEnough && !highEnough) {
        ids = {kHandleCentre};
    } else if (!wideEnough || !highEnough) {
        ids = {kHandleTopLeft, kHandleBottomRight};
    } else {
        ids = {kHandleTopLeft, kHandleTopRight, kHandleBottomRight, kHandleBottomLeft};
        const bool wide = rect.width >= MenuEdgeHandleMinSize.width;
        const bool high = rect.height >= MenuEdgeHandleMinSize.height;
        if (wide) ids.insert(ids.end(), {kHandleTopMiddle, kHandleBottomMiddle});
        if (high) ids.insert(ids.end(), {kHandleRightMiddle, kHandleLeftMiddle});
        if (wide && high) ids.push_back(kHandleCentre);
    }
    for (const int32_t id : ids) out.push_back(HitArea{MenuCore::GetHandleRect(rect, id), id});
    return static_cast<uint32_t>(out.size());
}

// ---- Item lists

MenuItemArray::ButtonIterator::ButtonIterator(const MenuItemArray* array, uint32_t index)
    : array_(array), index_(index) {
    // Moving on at once makes a new iterator point at a button or at the end, so ButtonsBegin
    // equals ButtonsEnd for a list without buttons.
    SkipToButton();
}

MenuItemEditor MenuItemArray::ButtonIterator::operator*() const {
    return array_->GetAt(index_);
}

MenuItemArray::ButtonIterator& MenuItemArray::ButtonIterator::operator++() {
    ++index_;
    SkipToButton();
    return *this;
}

// Steps over the list's direct children until one has commands; it does not enter groups and does
// not test the disabled flag.
void MenuItemArray::ButtonIterator::SkipToButton() {
    const uint32_t count = array_->GetChildCount();
    while (index_ < count) {
        const AVTree* item = AVTree::GetChildTreeAt(*array_->GetNode(), index_);
        if (item != nullptr && ItemHasCommands(*item)) return;
        ++index_;
    }
    // Caps the index, because stepping on from the end leaves it at count + 1, which would no
    // longer match ButtonsEnd.
    index_ = count;
}

MenuItemEditor MenuItemArray::InsertNewItem(uint32_t index) {
    return InsertAt(index);
}

// Counts direct children only, disabled ones included. For a button, a group without commands
// holding two buttons, and a disabled button this gives 2, whereas CountButtonsRecursive gives 3:
// it enters the group and skips the disabled item.
uint32_t MenuItemArray::CountButtons() const {
    AVTreeArray& array = AsArray();
    uint32_t count = 0;
    for (uint32_t i = 0; i < array.ChildCount(); ++i) {
        const AVTree* item = AVTree::GetChildTreeAt(array, i);
        if (item != nullptr && ItemHasCommands(*item)) ++count;
    }
    return count;
}

MenuItemArray::ButtonIterator MenuItemArray::ButtonsBegin() const {
    return ButtonIterator(this, 0);
}
MenuItemArray::ButtonIterator MenuItemArray::ButtonsEnd() const {
    return ButtonIterator(this, GetChildCount());
}

uint32_t MenuItemArray::CountButtonsRecursive() const {
    uint32_t count = 0;
    // Returning false keeps the walk going to the end. A group that has commands of its own is not
    // counted, since the walk passes just its members.
    WalkMenuItemNodes(AsArray(), true, [&count](AVTree& item) {
        if (ItemHasCommands(item)) ++count;
        return false;
    });
    return count;
}

uint32_t MenuItemArray::GetHighestButtonNumber() const {
    uint32_t highest = 0;
    WalkMenuItemNodes(AsArray(), true, [&highest](AVTree& item) {
        const uint32_t number = ItemButtonNumber(item);
        // The marker for "no number" is left out so that it cannot win the maximum. A result of 0
        // can therefore also mean that no item is numbered.
        if (number != kNoButtonNumber) highest = std::max(highest, number);
        return false;
    });
    return highest;
}

// With duplicate numbers the first one in walk order wins. Disabled items are not found, and
// asking for kNoButtonNumber gives the first item without a number.
MenuItemEditor MenuItemArray::FindButton(uint32_t number) const {
    AVTree* found = nullptr;
    WalkMenuItemNodes(AsArray(), true, [&](AVTree& item) {
        if (ItemButtonNumber(item) != number) return false;
        found = &item;
        return true;
    });
    if (found == nullptr) return MenuItemEditor();
    return MenuItemEditor(EditorLocator{found, GetRoot(), GetAccessor(), nullptr});
}

// Appends in walk order, not number order, and keeps what `out` already holds. Callers that need
// number order sort afterwards.
void MenuItemArray::CollectNumberedButtons(std::vector<MenuItemEditor>& out) const {
    std::vector<AVTree*> found;
    WalkMenuItemNodes(AsArray(), true, [&found](AVTree& item) {
        if (ItemButtonNumber(item) != kNoButtonNumber) found.push_back(&item);
        return false;
    });
    out.reserve(out.size() + found.size());
    for (AVTree* item : found) out.emplace_back(EditorLocator{item, GetRoot(), GetAccessor(), nullptr});
}

// A selection sort of the direct children that moves nodes within the list and leaves their
// numbers alone. Numbers 3, 1, 2 take two moves: 1, 3, 2 and then 1, 2, 3. The strict comparison
// keeps items with equal numbers in their present order.
void MenuItemArray::SortByButtonNumber() {
    AVTreeArray& array = AsArray();
    const uint32_t count = array.ChildCount();
    if (count < 2) return;
    std::vector<uint32_t> numbers(count);
    for (uint32_t i = 0; i < count; ++i) {
        const AVTree* item = AVTree::GetChildTreeAt(array, i);
        // A child that is not a tree takes part as an item without a number, which keeps the
        // indexes of `numbers` equal to those of the list.
        numbers[i] = item != nullptr ? ItemButtonNumber(*item) : kNoButtonNumber;
    }
    for (uint32_t a = 0; a + 1 < count; ++a) {
        uint32_t smallest = a;
        for (uint32_t i = a + 1; i < count; ++i) {
            if (numbers[i] < numbers[smallest]) smallest = i;
        }
        if (smallest == a) continue;
        MoveChild(smallest, a);
        // Repeats the move in `numbers`. A plain swap would not do, as the entries between the two
        // positions each shift by one place.
        std::rotate(numbers.begin() + a, numbers.begin() + smallest, numbers.begin() + smallest + 1);
    }
}

// Handles direct children only, and only those that are shown; a hidden or disabled item keeps its
// selected flag. An open repeated action is ended before the first change.
void MenuItemArray::DeselectAll() {
    CheckValid();
    GetAccessor().EndOpenRepeatedAction();
    const uint32_t count = GetChildCount();
    for (uint32_t i = 0; i < count; ++i) {
        const AVTree* item = AVTree::GetChildTreeAt(*GetNode(), i);
        if (item != nullptr && ItemShown(*item)) GetAt(i).SetSelected(false);
    }
}

void MenuItemArray::DeleteSelected() {
    CheckValid();
    // Runs from the end because erasing shifts the later children down: going forward, erasing
    // child 2 would move child 3 into its place and the loop would pass over it. The test before
    // the decrement also ends the loop at once for an empty list.
    for (uint32_t i = GetChildCount(); i-- > 0;) {
        const AVTree* item = AVTree::GetChildTreeAt(*GetNode(), i);
        if (item == nullptr || !ItemShown(*item)) continue;
        // Locked items survive even when selected, as do the items passed over above because they
        // are not shown.
        if (FieldKey::Get<bool>(MenuItemKeys::selected, *item) &&
            !FieldKey::Get<bool>(MenuItemKeys::locked, *item))
            EraseChildAt(i);
    }
}

void MenuItemArray::RenumberButtonsFromOne() {
    std::vector<MenuItemEditor> buttons;
    CollectNumberedButtons(buttons);
    // A stable sort lets equal numbers keep their walk order. A with 7, B with 3 and C with 3
    // become B 1, C 2 and A 3. The tree order does not change, and disabled items and those
    // without a number are not renumbered.
    std::stable_sort(buttons.begin(), buttons.end(), [](const MenuItemEditor& a, const MenuItemEditor& b) {
        return a.GetButtonNumber() < b.GetButtonNumber();
    });
    uint32_t number = 1;
    for (MenuItemEditor& button : buttons) button.SetButtonNumber(number++);
}

void MenuItemArray::DeleteSelectedButtons() {
    CheckValid();
    // Deletion and renumbering form one undo step. Deletion comes first, so the remaining numbers
    // close up without gaps. Despite the name, DeleteSelected removes every selected, shown and
    // unlocked item, whether or not it has commands.
    AVUndo::Action action(*this, kUndoDeleteButtons);
    DeleteSelected();
    RenumberButtonsFromOne();
    action.Commit();
}

} // namespace MenuCore
