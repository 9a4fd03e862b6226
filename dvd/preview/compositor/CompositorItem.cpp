// The compositor item base: binding, geometry from the node, switches and the watch list.
#include "dvd/preview/compositor/CompositorItem.h"

#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/preview/compositor/RenderBot.h"
#include "dvd/vocabulary/MenuCommonKeys.h"

#include <algorithm>
#include <cmath>

namespace TesmarCompositor {
namespace {

// trunc(v) with saturation, NaN as 0.
int32_t TruncPixels(double v) {
    return TruncateToInt32(v);
}

// The pixel rectangle of a normalised one on a W x H canvas, edge by edge.
PixelRect PixelsOf(const NormRect& r, double w, double h) {
    // Edges are cut to whole pixels, not the width, so that adjoining rectangles share an edge.
    // With x and width 0.25 on a canvas 10 wide, left is 2 and right is 5: 3 pixels, where the
    // width alone would give 2.
    const int32_t left = TruncPixels(r.x * w), top = TruncPixels(r.y * h);
    const int64_t right = TruncPixels((r.x + r.width) * w), bottom = TruncPixels((r.y + r.height) * h);
    // The 64-bit subtraction matters when edges are saturated: INT32_MAX minus a negative left
    // would overflow 32 bits. Reversed edges give 0.
    return PixelRect{left, top, int32_t(std::clamp<int64_t>(right - left, 0, INT32_MAX)),
                     int32_t(std::clamp<int64_t>(bottom - top, 0, INT32_MAX))};
}

FloatRect FloatOf(const PixelRect& r) {
    // Added in 64 bits, since left + width may pass the 32-bit range.
    return FloatRect::FromEdges(float(r.left), float(r.top), float(int64_t(r.left) + r.width),
                                float(int64_t(r.top) + r.height));
}

} // namespace

CompositorRegistrant::~CompositorRegistrant() = default;

// The item pointer is not owned. It stays good because the item owns its notifiers and clears them
// in its destructor.
ItemDrawerNotifier::ItemDrawerNotifier(CompositorItem* item, const EditorBase& node) : item_(item) {
    Attach(node);
}

void ItemDrawerNotifier::OnValueChanged(EditorBase* editor, const AVUndo::NameSet& names) {
    if (item_) item_->OnValuesChanged(editor, names);
}

// The bot is looked up once, here. Without a manager it stays null, so drawing code has to check
// it.
CompositorItem::CompositorItem(int32_t itemId, MenuCompositor* owner) : id(itemId), compositor(owner) {
    if (CompositorMgr* manager = CompositorMgr::Instance())
        renderBot = manager->GetRegistry().GetCurrentBot();
}

CompositorItem::~CompositorItem() {
    // Notifiers call back into this item, so they go before its members do.
    ClearWatch();
}

void CompositorItem::OnValueChanged(EditorBase* editor, const AVUndo::NameSet& names) {
    OnValuesChanged(editor, names);
}

NormRect CompositorItem::ReadBounds() {
    const DoubleRect bounds = menuItem.GetBounds();
    return NormRect{bounds.x, bounds.y, ClampNonNegativeDouble(bounds.width),
                    ClampNonNegativeDouble(bounds.height)};
}

// Which editor or value changed does not matter: the node's bounds are read again and compared
// with normRect, the bounds seen last.
void CompositorItem::OnValuesChanged(EditorBase* /*editor*/, const AVUndo::NameSet& /*keys*/) {
    if (!menuItem.IsValid() || !compositor) return;
    const double W = compositor->GetWidth(), H = compositor->GetHeight();
    const NormRect now = ReadBounds();
    const PixelRect next = PixelsOf(now, W, H), old = PixelsOf(normRect, W, H);
    // Sizes are measured apart from the edges, so that a pure move is not taken for a resize. On a
    // canvas 10 wide, a width of 0.25 covers 2 pixels at x = 0 but 3 at x = 0.25, while this gives
    // 2 both times.
    const int32_t newWidth = ClampNonNegative(TruncPixels(now.width * W));
    const int32_t newHeight = ClampNonNegative(TruncPixels(now.height * H));
    const int32_t oldWidth = ClampNonNegative(TruncPixels(normRect.width * W));
    const int32_t oldHeight = ClampNonNegative(TruncPixels(normRect.height * H));
    if (newWidth == oldWidth && newHeight == oldHeight) {
        if (next.left == old.left && next.top == old.top) {
            Notify(kNotifyNodeChanged, 0, 0);
        } else {
            Notify(kNotifyMoved, 0, 0);
            // The new place has to be drawn and the one left behind restored.
            compositor->Invalidate(next);
            compositor->Invalidate(old);
        }
    } else if (oldWidth > 0) {
        // A change below one pixel is passed over even if the whole-pixel size differs: on a width
        // of 720, going from 0.4999 to 0.5 turns 359 into 360 but is less than 1/720. A positive
        // oldWidth also means that W is not 0 in the division.
        if (std::fabs(now.width - normRect.width) >= 1.0 / W ||
            std::fabs(now.height - normRect.height) >= 1.0 / H) {
            Notify(kNotifyResized, 0, 0);
            compositor->Invalidate(next);
            compositor->Invalidate(old);
        }
    }
    // Stored in every case, also when no notice went out. pixelRect is left alone here;
    // UpdateLayerRect sets it.
    normRect = now;
}

void CompositorItem::BindEditors(const MenuCore::MenuItemEditor& item, const PGCEditor& menuPgc,
                                 bool observe) {
    // Observation of the old node ends before menuItem is overwritten.
    if (observing) {
        Detach();
        observing = false;
    }
    menuItem = item;
    pgc = menuPgc;
    // A node that is disabled at this moment is stored but not observed.
    if (observe && menuItem.IsValid() && !menuItem.GetDisabled()) {
        observing = true;
        Attach();
    }
}

bool CompositorItem::IsVisible() {
    return visibleSwitch && menuItem.IsValid() && !menuItem.GetDisabled();
}

bool CompositorItem::CheckNotifyID() {
    // Runs even when the ID turns out unchanged, so the geometry is refreshed on each call.
    UpdateGeometry();
    if (!menuItem.IsValid()) return false;
    const uint32_t current = menuItem.GetNotifyID();
    if (current == notifyID) return false;
    // Stored at once, so a second call without a further change answers false and keeps the
    // refilled caches.
    notifyID = current;
    ResetCaches();
    if (compositor) compositor->InvalidateRect(pixelRect);
    return true;
}

// Accepts the node's present state without resetting the caches; the next CheckNotifyID reports
// just later changes.
void CompositorItem::RememberNotifyID() {
    if (menuItem.IsValid()) notifyID = menuItem.GetNotifyID();
}

void CompositorItem::InvalidateSelf() {
    if (compositor) compositor->InvalidateItem(this);
}

// Like the setters below, this asks for a redraw even when the value stays the same.
void CompositorItem::SetVisibleSwitch(bool on) {
    visibleSwitch = on;
    InvalidateSelf();
}
void CompositorItem::SetContentSwitch(bool on) {
    contentSwitch = on;
    InvalidateSelf();
}
void CompositorItem::SetDropShadowSwitch(bool on) {
    // Unlike the other switches, this one is also written to the node.
    if (menuItem.IsValid()) menuItem.SetShadowLayerOn(on);
    dropShadowSwitch = on;
    InvalidateSelf();
}
void CompositorItem::SetSubpictureSwitch(bool on) {
    subpictureSwitch = on;
    InvalidateSelf();
}
void CompositorItem::SetButtonNumberSwitch(bool on) {
    buttonNumberSwitch = on;
    InvalidateSelf();
}
void CompositorItem::SetFrameSwitch(bool on) {
    frameSwitch = on;
    InvalidateSelf();
}
void CompositorItem::SetButtonState(int32_t state) {
    buttonState = state;
    InvalidateSelf();
}
void CompositorItem::SetOpaqueHighlightSwitch(bool on) {
    opaqueHighlightSwitch = on;
    InvalidateSelf();
}
void CompositorItem::SetScalingSwitch(bool on) {
    scalingSwitch = on;
    InvalidateSelf();
}
void CompositorItem::SetShadowModeSwitch(bool on) {
    shadowModeSwitch = on;
    InvalidateSelf();
}

PixelRect CompositorItem::GetPixelRectInt() const {
    // Each value is cut towards zero, so -0.5 becomes 0, and a negative size becomes 0.
    return PixelRect{TruncPixels(pixelRect.x), TruncPixels(pixelRect.y),
                     ClampNonNegative(TruncPixels(pixelRect.width)),
                     ClampNonNegative(TruncPixels(pixelRect.height))};
}

void CompositorItem::UpdateLayerRect(int32_t kind) {
    // With the scaling switch off, the item keeps its present rectangle.
    if (!menuItem.IsValid() || !scalingSwitch) return;
    // Taken before pixelRect is replaced, for the comparison and the redraw of the old area below.
    const PixelRect old = GetPixelRectInt();
    // Also moves the baseline of OnValuesChanged, which measures the next change from these
    // bounds.
    normRect = ReadBounds();
    const PixelRect frame = GetDefaultFrameRect();
    PixelRect layer;
    switch (kind) {
    case kLayerBounds:
        layer = menuItem.GetWholePixelRect(frame);
        break;
    case kLayerImage:
        layer = menuItem.GetImagePixelRect(frame);
        break;
    case kLayerText:
        layer = menuItem.GetTextPixelRect(frame);
        break;
    case kLayerThumb:
        layer = menuItem.GetThumbPixelRect(frame);
        break;
    case kLayerSubpicture:
        layer = menuItem.GetSubpicturePixelRect(frame);
        break;
    default:
        // An unknown kind leaves pixelRect as it was, though normRect has already been refreshed.
        return;
    }
    pixelRect = FloatOf(layer);
    const PixelRect now = GetPixelRectInt();
    if (now == old) return;
    // A change of size and place together is reported as a resize.
    Notify(now.width != old.width || now.height != old.height ? kNotifyResized : kNotifyMoved, 0, 0);
    if (compositor) {
        compositor->Invalidate(old);
        compositor->InvalidateRect(pixelRect);
    }
}

void CompositorItem::UpdateLayerRectForCanvas(int32_t kind, double width, double height) {
    // Checked here as well, so that the default frame is not altered when UpdateLayerRect would do
    // nothing.
    if (!menuItem.IsValid() || !scalingSwitch) return;
    // Must come first, because UpdateLayerRect reads the default frame. The frame is not put back
    // afterwards.
    SetDefaultFrameRect(PixelRect{0, 0, TruncPixels(width), TruncPixels(height)});
    UpdateLayerRect(kind);
}

void CompositorItem::AddWatch(const EditorBase& editor) {
    // The notifier attaches itself on construction and lasts until ClearWatch. Adding the same
    // editor twice gives two notifiers.
    watchList.push_back(std::make_unique<ItemDrawerNotifier>(this, editor));
}

void CompositorItem::ClearWatch() {
    watchList.clear();
}

std::string CompositorItem::GetLabel() const {
    return menuItem.IsValid() ? menuItem.GetLabel() : std::string();
}

} // namespace TesmarCompositor
