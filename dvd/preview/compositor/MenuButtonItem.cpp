// The menu button item: layer caches, the recoloured highlight, button numbers and frames.
#include "dvd/preview/compositor/MenuButtonItem.h"

#include "dvd/model/ColorPaletteEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/EntryPointSchemas.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/media/ButtonLinks.h"
#include "dvd/operations/media/MenuHighlights.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/preview/compositor/RenderBot.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuGeometry.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/vocabulary/MenuCommonKeys.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace TesmarCompositor {
namespace {

// Draws a menu button from up to three cached layers (picture, thumbnail, subpicture highlight)
// and adds its number and selection frame. Setters and loaders fill a cache's source, from which
// the fast bitmap for the current canvas is derived; a resize drops the bitmaps, while a change of
// content or button state drops the source too. All passes share the one pixel rectangle, so each
// sets it for its own layer before drawing. Attach watches the records these pictures depend on,
// so that edits reach the item.
constexpr int32_t kSourceSimpleA = 0;
constexpr int32_t kSourceSimpleB = 1;
constexpr int32_t kSourceRecoloured = 4;
// Alpha is the top byte and is 0 here, so the white never shows.
constexpr uint32_t kTransparentWhite = 0x00FFFFFFu;
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr int32_t kNumberBoxWidth = 22;
constexpr int32_t kNumberBoxHeight = 16;
constexpr int32_t kHighQualityCompositing = 2;
// One fifteenth: contrast runs from 0 to 15, and 15 becomes alpha 1.
constexpr double kContrastToAlpha = 0.06666666666666667;

uint32_t PackRGB(const HighlightRGB& c) {
    // Red 0x10, green 0x20 and blue 0x30 give 0x102030; the alpha byte stays 0 for the caller to
    // fill.
    return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
}

int64_t SquaredDistance(uint32_t a, uint32_t b) {
    int64_t sum = 0;
    // All four bytes count, alpha included: opaque red against opaque black is 255 * 255 = 65025.
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const int64_t d = int64_t((a >> shift) & 0xFF) - int64_t((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

// Takes ownership; answers the GDI+ pixmap or null (a pixmap of another kind is deleted).
WinGDIPIPixmap* AsGdi(PIPixmap* pixmap) {
    std::unique_ptr<PIPixmap> held(pixmap);
    auto* gdi = dynamic_cast<WinGDIPIPixmap*>(pixmap);
    if (gdi) held.release();
    return gdi;
}

// A normalised sub-rectangle scaled to a canvas, edge by edge, negative sizes as 0.
PixelRect ScaledSubRect(const DoubleRect& r, double W, double H) {
    // The width is measured from the unrounded left edge: x 0.1 and width 0.25 on a canvas 725
    // wide give left 72 (from 72.5) and width 181 (from 253.75 - 72.5 = 181.25).
    const double left = r.x * W, top = r.y * H;
    return PixelRect{TruncateToInt32(left), TruncateToInt32(top),
                     ClampNonNegative(TruncateToInt32((r.x + r.width) * W - left)),
                     ClampNonNegative(TruncateToInt32((r.y + r.height) * H - top))};
}

} // namespace

void RecolourSubpicture(PIPixmap* picture, const uint32_t (&reference)[4], const uint32_t (&target)[4]) {
    // Only 32-bit pictures have the alpha byte the loop reads; others are left as they are.
    if (!picture || picture->GetDepth() != 32) return;
    const int32_t w = picture->GetWidth(), h = picture->GetHeight();
    PixLock held(picture);
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = picture->GetRowPointer(uint16_t(y));
        if (!row) continue;
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = row + 4 * size_t(x);
            const uint32_t pixel = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            uint32_t out = kTransparentWhite;
            // Less than half opaque becomes fully transparent; the rest takes the target colour of
            // the nearest reference. With white, black, red and blue as references, 0xFFF01010 is
            // 737 from red and 58112 from black, so it gets target[2].
            if (p[3] >= 128) {
                int32_t nearest = 0;
                int64_t best = SquaredDistance(pixel, reference[0]);
                for (int32_t k = 1; k < 4; ++k) {
                    const int64_t d = SquaredDistance(pixel, reference[k]);
                    // Strictly less, so on a tie the lower index wins.
                    if (d < best) {
                        best = d;
                        nearest = k;
                    }
                }
                out = target[nearest];
            }
            // Written back in the order it was read: blue, green, red, alpha.
            p[0] = uint8_t(out);
            p[1] = uint8_t(out >> 8);
            p[2] = uint8_t(out >> 16);
            p[3] = uint8_t(out >> 24);
        }
    }
}

MenuItem::MenuItem(int32_t itemId, MenuCompositor* owner) : CacheItem(itemId, owner) {
    imageCache_ = NewCache();
    thumbCache_ = NewCache();
    subpictureCache_ = NewCache();
    // The methods below use these three pointers without a null test, so they must hold a cache
    // for the item's whole life.
    imageCache_->owner = this;
    thumbCache_->owner = this;
    subpictureCache_->owner = this;
}

MenuItem::~MenuItem() {
    Detach();
    if (renderBot) {
        // The number's font and brush are members that DrawButtonNumber hands to the bot, so the
        // bot must forget them before they are destroyed. Another item's font or brush is left
        // alone.
        if (renderBot->GetFont() == &numberFont_) renderBot->SetFont(nullptr, false);
        if (renderBot->GetBrush() == &numberBrush_) renderBot->SetBrush(nullptr, false);
    }
}

void MenuItem::ResetCaches() {
    CacheItem::ResetCaches();
}

void MenuItem::ResetSubpictureCache() {
    subpictureCache_->Reset();
}

void MenuItem::DropFastBitmaps() {
    // The sources stay, so the bitmaps can be built again without loading anything.
    thumbCache_->DropFastBitmap();
    subpictureCache_->DropFastBitmap();
    imageCache_->DropFastBitmap();
}

bool MenuItem::HasThumbSource() {
    return thumbCache_->GetSource() != nullptr;
}
PIPixmap* MenuItem::TakeThumbSource() {
    return thumbCache_->TakeSource();
}
bool MenuItem::HasImageSource() {
    return imageCache_->GetSource() != nullptr;
}
PIPixmap* MenuItem::TakeImageSource() {
    return imageCache_->TakeSource();
}
bool MenuItem::HasSubpictureSource() {
    return subpictureCache_->GetSource() != nullptr;
}
PIPixmap* MenuItem::TakeSubpictureSource() {
    return subpictureCache_->TakeSource();
}

void MenuItem::SetThumbSource(PIPixmap* pixmap) {
    thumbCache_->Reset();
    // The pixmap belongs to this call: AsGdi deletes one of another kind, and the cache then has
    // no source. No bitmap is built yet; that waits for a rebuild notice or a draw.
    thumbCache_->SetSource(AsGdi(pixmap));
    if (compositor) UpdateLayerRectForCanvas(kLayerThumb, compositor->GetWidth(), compositor->GetHeight());
    RememberNotifyID();
}

void MenuItem::SetImageSource(PIPixmap* pixmap) {
    imageCache_->Reset();
    imageCache_->SetSource(AsGdi(pixmap));
    if (compositor) UpdateLayerRectForCanvas(kLayerImage, compositor->GetWidth(), compositor->GetHeight());
    RememberNotifyID();
}

void MenuItem::SetSubpictureSource(PIPixmap* pixmap) {
    subpictureCache_->Reset();
    subpictureCache_->SetSource(AsGdi(pixmap));
    if (compositor)
        UpdateLayerRectForCanvas(kLayerSubpicture, compositor->GetWidth(), compositor->GetHeight());
    RememberNotifyID();
}

void MenuItem::SetThumbPicture(WinPIPixmap* pixmap) {
    thumbCache_->Reset();
    thumbCache_->SetPicture(pixmap);
    if (compositor) UpdateLayerRectForCanvas(kLayerThumb, compositor->GetWidth(), compositor->GetHeight());
    RememberNotifyID();
}

int32_t MenuItem::GetThumbCacheNumber() const {
    return GetCacheNumber(thumbCache_);
}

void MenuItem::SetButtonState(int32_t state) {
    CompositorItem::SetButtonState(state);
    // The recoloured source has the old state's colours baked in, so it is thrown away and
    // recoloured at the next draw.
    if (subpictureCache_->GetSource()) ResetSubpictureCache();
}

void MenuItem::UpdateGeometry() {
    if (!compositor || !menuItem.IsValid()) return;
    const double W = compositor->GetWidth(), H = compositor->GetHeight();
    // One rectangle has to serve the whole item: the thumbnail wins over the picture, and the
    // subpicture counts only when neither is on. With content off, the subpicture comes first and
    // then the plain bounds. If nothing applies, 0 remains and the old rectangle is kept.
    int32_t kind = 0;
    if (contentSwitch) {
        if (menuItem.IsImageLayerOn()) kind = kLayerImage;
        if (menuItem.IsThumbLayerOn()) kind = kLayerThumb;
        if (kind == 0 && menuItem.IsSubpictureLayerOn()) kind = kLayerSubpicture;
    } else if (subpictureSwitch) {
        kind = kLayerSubpicture;
    } else if (buttonNumberSwitch || frameSwitch) {
        kind = kLayerBounds;
    }
    if (kind != 0) UpdateLayerRectForCanvas(kind, W, H);
}

bool MenuItem::Detach() {
    ClearWatch();
    return menuItem.IsValid();
}

void MenuItem::Attach() {
    if (!menuItem.IsValid()) return;
    AddWatch(menuItem);
    MenuCore::SubRectEditor bounds;
    AddWatch(menuItem.GetBounds(bounds));
    if (menuItem.IsThumbLayerOn()) {
        MenuCore::ThumbLayerEditor layer;
        menuItem.GetThumbLayer(layer);
        AddWatch(layer);
        // Only a thumbnail depends on where the button leads, because its frame is taken at the
        // link's entry point.
        WatchLinkTarget();
    }
    if (menuItem.IsImageLayerOn()) {
        MenuCore::ImageLayerEditor layer;
        menuItem.GetImageLayer(layer);
        AddWatch(layer);
        StreamRefEditor stream;
        AddWatch(layer.GetStream(stream));
    }
    if (menuItem.IsSubpictureLayerOn()) {
        MenuCore::SubpictureLayerEditor layer;
        menuItem.GetSubpictureLayer(layer);
        AddWatch(layer);
        StreamRefEditor stream;
        AddWatch(layer.GetStream(stream));
        MenuCore::SubRectEditor sub;
        AddWatch(layer.GetSubRect(sub));
    }
    // The palette is read through the program chain, so without one there are no highlight colours
    // to watch.
    if (!pgc.IsValid()) return;
    // The highlight preview reads these: a palette or contrast edit must reach the item.
    ColorPaletteArray palette = pgc.GetPGC_PLTArray();
    const uint32_t entries = palette.GetCount();
    for (uint32_t i = 0; i < entries; ++i) AddWatch(palette.GetAt(i));
    if (!compositor || !compositor->GetMenu().IsValid()) return;
    MenuCore::ColorInfoEditor info;
    compositor->GetMenu().GetColorInfo(info);
    Stream::HLIColorEditor contrasts;
    AddWatch(info.GetSPUContrast(contrasts));
    Stream::HLIButtonColorEditor colours;
    info.GetButtonColor1(colours);
    // The same editor is filled again for each contrast record, so each watch has to be added
    // before the next fill.
    AddWatch(colours.GetSelectionContrast(contrasts));
    AddWatch(colours.GetActionContrast(contrasts));
}

void MenuItem::WatchLinkTarget() {
    std::string pgcName, entryPointName;
    // A result other than 0 means there is no link to follow, and nothing is watched.
    if (GetButtonLinkNames(menuItem, pgcName, entryPointName) != 0) return;
    PGCEditor target;
    EntryPointEditor entryPoint;
    try {
        DREditor& project = GetDREditor(menuItem);
        if (GetButtonLinkTarget(project, menuItem, target, entryPoint) != 0) return;
    } catch (const std::exception&) {
        return; // a menu outside a project links nowhere it can find
    }
    // OnValuesChanged reacts to this watch when the entry point's time moves.
    if (entryPoint.IsValid()) AddWatch(entryPoint);
}

void MenuItem::OnValuesChanged(EditorBase* editor, const AVUndo::NameSet& keys) {
    // A new time on the linked entry point changes the thumbnail's frame.
    if (dynamic_cast<DravelCore::EntryPointEditorBase*>(editor) &&
        DravelCore::EntryPointEditorBase::IsPgcRelativeTimeChanged(keys)) {
        // A full reset, not just the fast bitmap, because the source itself shows the wrong frame.
        // The item is then marked for redrawing and the compositor's registrants are told.
        thumbCache_->Reset();
        if (compositor) {
            compositor->InvalidateItem(this);
            compositor->NotifyRegistrants();
        }
    }
    // Runs for every editor, entry points included, after the thumbnail has been dealt with.
    CacheItem::OnValuesChanged(editor, keys);
}

CompositorCache* MenuItem::ReleaseCache(int32_t number) {
    CompositorCache* cache = FindCache(number);
    CompositorCache** slot = nullptr;
    if (cache && cache == imageCache_) slot = &imageCache_;
    if (cache && cache == thumbCache_) slot = &thumbCache_;
    if (cache && cache == subpictureCache_) slot = &subpictureCache_;
    // A cache about to be released may still be one of the three members. That member gets a
    // fresh, empty cache first, so it does not point at a released one and the next draw can load
    // again.
    if (slot) {
        *slot = NewCache();
        (*slot)->owner = this;
    }
    return CacheItem::ReleaseCache(number);
}

void MenuItem::Notify(int32_t code, int32_t /*first*/, int32_t /*second*/) {
    if (code == kNotifyResized) {
        // Sources are kept; kNotifyRebuildMissing later rebuilds exactly the bitmaps missing here.
        imageCache_->DropFastBitmap();
        thumbCache_->DropFastBitmap();
        subpictureCache_->DropFastBitmap();
        return;
    }
    if (code != kNotifyRebuildMissing || !compositor) return;
    const double W = compositor->GetWidth(), H = compositor->GetHeight();
    if (imageCache_->GetSource() && !imageCache_->GetFastBitmap()) {
        // The rectangle is shared by all layers, so each block sets it and copies it before the
        // next block moves it. It ends up on the last layer rebuilt.
        UpdateLayerRectForCanvas(kLayerImage, W, H);
        const PixelRect rect = GetPixelRectInt();
        // Only the picture gets the drop shadow; the thumbnail and the subpicture are built plain.
        RenderWithShadow(imageCache_, &rect);
    }
    if (thumbCache_->GetSource() && !thumbCache_->GetFastBitmap()) {
        UpdateLayerRectForCanvas(kLayerThumb, W, H);
        const PixelRect rect = GetPixelRectInt();
        BuildFastAtItemSize(thumbCache_, &rect);
    }
    if (subpictureCache_->GetSource() && !subpictureCache_->GetFastBitmap() && menuItem.IsValid()) {
        UpdateLayerRectForCanvas(kLayerSubpicture, W, H);
        MenuCore::SubpictureLayerEditor layer;
        menuItem.GetSubpictureLayer(layer);
        MenuCore::SubRectEditor sub;
        layer.GetSubRect(sub);
        // Sized from the layer's own sub-rectangle, which is why this block needs a valid menu
        // item.
        const PixelRect rect = ScaledSubRect(sub.GetRect(), W, H);
        BuildFastAtItemSize(subpictureCache_, &rect);
    }
}

FloatRect MenuItem::OffsetRect() const {
    // The drawing offset is added to a copy, so pixelRect keeps the item's real position.
    return FloatRect{pixelRect.x + drawOffset[0], pixelRect.y + drawOffset[1], pixelRect.width,
                     pixelRect.height};
}

bool MenuItem::ShowsContent() {
    const bool anyLayer = menuItem.IsImageLayerOn() || menuItem.IsTextLayerOn() ||
                          menuItem.IsThumbLayerOn() || menuItem.IsSubpictureLayerOn();
    // A subpicture counts under either switch, the other layers only under the content switch.
    return (anyLayer && contentSwitch) || (menuItem.IsSubpictureLayerOn() && subpictureSwitch);
}

void MenuItem::Draw() {
    if (!menuItem.IsValid() || menuItem.GetDisabled() || !compositor) return;
    if (contentSwitch) {
        DrawContent();
    } else if (!menuItem.HasCommands()) {
        UpdateLayerRectForCanvas(kLayerImage, compositor->GetWidth(), compositor->GetHeight());
        if (renderBot)
            renderBot->FillRect(compositor->GetContext(), OffsetRect(), float(index),
                                RenderColour{1, 1, 1, 1});
    }
    if (subpictureSwitch) DrawSubpictureLayer();
    if (buttonNumberSwitch) DrawButtonNumber();
    if (frameSwitch) {
        // The frame needs something to surround: visible content, or else the number just drawn. A
        // text-only button with content and number both off gets none.
        if (ShowsContent())
            DrawFrame();
        else if (menuItem.HasCommands() && buttonNumberSwitch)
            DrawFrame();
    }
}

void MenuItem::DrawContent() {
    // Drawn first, so that the thumbnail lies over the picture.
    DrawImageLayer();
    DrawThumbLayer();
}

void MenuItem::DrawImageLayer() {
    if (!menuItem.IsImageLayerOn() || !compositor) return;
    UpdateLayerRectForCanvas(kLayerImage, compositor->GetWidth(), compositor->GetHeight());
    if (!imageCache_->GetSource()) LoadImageLayer(imageCache_);
    // The background is laid on black, which shows wherever its picture is missing or does not
    // cover.
    if (index == 0 && renderBot)
        renderBot->FillRect(compositor->GetContext(), OffsetRect(), 0.0f, RenderColour{0, 0, 0, 1});
    DrawCache(imageCache_, index != 0, FloatRect{}, true);
}

void MenuItem::DrawSubpictureLayer() {
    if (!menuItem.IsSubpictureLayerOn() || !compositor) return;
    UpdateLayerRectForCanvas(kLayerSubpicture, compositor->GetWidth(), compositor->GetHeight());
    MenuCore::SubpictureLayerEditor layer;
    menuItem.GetSubpictureLayer(layer);
    const uint32_t source = layer.GetSource();
    // Sources 0 and 1 fill the rectangle with one colour and 4 recolours the stream's picture; any
    // other value draws nothing.
    if (source == kSourceSimpleA || source == kSourceSimpleB)
        DrawSimpleHighlight();
    else if (source == kSourceRecoloured)
        DrawRecolouredSubpicture();
}

uint32_t MenuItem::GetHighlightContrast(int32_t state, int32_t element) {
    if (element < 0 || element > 2) return 0;
    // Comes before the validity test, so with the switch on even an item without a menu answers
    // 15. An element outside 0..2 gives 0 regardless.
    if (opaqueHighlightSwitch) return 15;
    if (!menuItem.IsValid()) return 0;
    MenuCore::MenuEditor menu = menuItem.GetMenu();
    return GetMenuContrast(menu, state, element);
}

HighlightRGB MenuItem::GetHighlightColour(int32_t state, int32_t element) {
    HighlightRGB colour;
    GetPaletteColorRGB(pgc, state, element, colour.red, colour.green, colour.blue);
    return colour;
}

void MenuItem::DrawHighlightRect() {
    if (!renderBot || !compositor) return;
    const HighlightRGB c = GetHighlightColour(buttonState, kHighlightPattern);
    // Contrast 8 gives an alpha of about 0.53, and contrast 0 makes the rectangle invisible.
    const double alpha = GetHighlightContrast(buttonState, kHighlightPattern) * kContrastToAlpha;
    // Blending has to be on before the fill, or the alpha would have no effect; it is not switched
    // off again here.
    renderBot->SetBlending(true);
    renderBot->FillRect(compositor->GetContext(), OffsetRect(), float(index),
                        RenderColour{c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, float(alpha)});
    renderBot->EndScene(compositor->GetContext());
}

void MenuItem::DrawSimpleHighlight() {
    DrawHighlightRect();
}

void MenuItem::DrawRecolouredSubpicture() {
    if (!compositor || !menuItem.IsValid()) return;
    UpdateLayerRectForCanvas(kLayerSubpicture, compositor->GetWidth(), compositor->GetHeight());
    MenuCore::SubpictureLayerEditor layer;
    menuItem.GetSubpictureLayer(layer);
    // Recolouring happens once per source: the result is kept and reused until the cache is reset,
    // for example by SetButtonState.
    if (!subpictureCache_->GetSource()) {
        StreamRefEditor stream;
        layer.GetStream(stream);
        // Without a picture nothing is drawn, and because the source stays empty the next draw
        // tries again.
        if (!RetrievePicture(stream.GetSFRef(), stream.GetStreamID(), 1.0, subpictureCache_)) return;
        WinPIPixmap* picture = subpictureCache_->GetPicture();
        if (!picture) return;
        picture->SetDebugName("Spu32a");
        // Pictures of other depths are made 32-bit first, so that every pixel has an alpha byte.
        if (picture->GetDepth() != 32) {
            PictureToSource(subpictureCache_);
            auto plain = std::make_unique<WinPIPixmap>(0, 0, 32);
            plain->CopyFrom(subpictureCache_->GetSource());
            subpictureCache_->SetPicture(plain.release());
            // The earlier pointer referred to the picture just replaced, so it is read again.
            picture = subpictureCache_->GetPicture();
        }
        // The colours expected in the picture: transparent white, then black, red and blue, one
        // for each highlight element. Opaque white is nearest to entry 0 (65025 against at least
        // 130050), so it turns transparent.
        uint32_t reference[4] = {kTransparentWhite, 0xFF000000u, 0xFFFF0000u, 0xFF0000FFu};
        const uint32_t mode = layer.GetColorMode();
        // Modes 1 to 3 take the references from the palette colours of states 0 to 2; any other
        // mode keeps the fixed ones. Entry 0 stays transparent white either way.
        if (mode >= 1 && mode <= 3) {
            for (int32_t e = 0; e < 3; ++e)
                reference[e + 1] = kOpaque + PackRGB(GetHighlightColour(int32_t(mode) - 1, e));
        }
        uint32_t target[4] = {kTransparentWhite, 0, 0, 0};
        for (int32_t e = 0; e < 3; ++e) {
            // Multiplied before dividing, so the integers stay exact: contrast 8 gives 136 and 15
            // gives 255.
            const uint32_t alpha = GetHighlightContrast(buttonState, e) * 255 / 15;
            target[e + 1] = alpha << 24 | PackRGB(GetHighlightColour(buttonState, e));
        }
        RecolourSubpicture(picture, reference, target);
        PictureToSource(subpictureCache_);
        subpictureCache_->NewPicture();
        const PixelRect rect = GetPixelRectInt();
        BuildFastAtItemSize(subpictureCache_, &rect);
    }
    // Reached with a source but no bitmap after a resize; the recoloured source is only scaled
    // again.
    if (!subpictureCache_->GetFastBitmap()) {
        const PixelRect rect = GetPixelRectInt();
        BuildFastAtItemSize(subpictureCache_, &rect);
    }
    DrawCache(subpictureCache_, false, FloatRect{}, true);
}

void MenuItem::DrawButtonNumber() {
    if (!menuItem.IsValid() || !menuItem.HasCommands() || !compositor || !renderBot) return;
    const int32_t canvasHeight = compositor->GetHeight();
    UpdateLayerRectForCanvas(kLayerBounds, compositor->GetWidth(), canvasHeight);
    CompositorPixmapContext* canvas = compositor->GetContext();
    const PixelRect bounds = GetPixelRectInt();
    const int32_t dx = TruncateToInt32(drawOffset[0]), dy = TruncateToInt32(drawOffset[1]);
    // One pixel inside the bounds on each side: 100, 50, 200 x 80 becomes 101, 51, 198 x 78.
    // Bounds narrower than 2 pixels give width 0 instead of a negative one.
    const PixelRect r{bounds.left + dx + 1, bounds.top + dy + 1, ClampNonNegative(bounds.width - 2),
                      ClampNonNegative(bounds.height - 2)};
    renderBot->DrawDashedRect(canvas, renderBot->ToDeviceRect(r, canvasHeight), float(index),
                              RenderColour{1, 1, 1, 1});
    // The half-transparent black copy one pixel right and down keeps the white dashes visible on a
    // light background.
    const PixelRect shade{r.left + 1, r.top + 1, r.width, r.height};
    renderBot->DrawDashedRect(canvas, renderBot->ToDeviceRect(shade, canvasHeight), float(index),
                              RenderColour{0, 0, 0, 0.5f});
    const PixelRect box = renderBot->ToDeviceRect(
        PixelRect{bounds.left + 3, bounds.top + 3, kNumberBoxWidth, kNumberBoxHeight}, canvasHeight);
    renderBot->FillRect(canvas,
                        FloatRect{float(box.left), float(box.top), float(box.width), float(box.height)},
                        float(index), RenderColour{1, 1, 1, 1});
    // The bot keeps pointing at these members after the call, which is why the destructor takes
    // them back.
    renderBot->SetFont(&numberFont_, false);
    renderBot->SetBrush(&numberBrush_, false);
    const std::string number = std::to_string(menuItem.GetButtonNumber());
    // Digits are plain ASCII, so widening them one by one gives correct UTF-16.
    renderBot->DrawText(canvas, std::u16string(number.begin(), number.end()), 0, box, 1,
                        kHighQualityCompositing, 0);
}

void MenuItem::DrawFrame() {
    // Only a selected item shows its handles, whatever the frame switch says.
    if (!menuItem.IsValid() || !menuItem.GetSelected() || !compositor || !renderBot) return;
    std::vector<MenuCore::HitArea> handles;
    menuItem.GetHandles(handles, PixelSize(handleSize.x, handleSize.y));
    UpdateLayerRectForCanvas(kLayerBounds, compositor->GetWidth(), compositor->GetHeight());
    // Red marks a locked item, green one that is not.
    const RenderColour colour = menuItem.GetLocked() ? RenderColour{1, 0, 0, 1} : RenderColour{0, 1, 0, 1};
    const int32_t dx = TruncateToInt32(drawOffset[0]), dy = TruncateToInt32(drawOffset[1]);
    CompositorPixmapContext* canvas = compositor->GetContext();
    for (const MenuCore::HitArea& handle : handles) {
        // Handles come in whole pixels without the drawing offset, so the offset is truncated and
        // added here: 3.7 moves them by 3.
        const PixelRect moved{handle.rect.left + dx, handle.rect.top + dy, handle.rect.width,
                              handle.rect.height};
        const PixelRect device = renderBot->ToDeviceRect(moved, compositor->GetHeight());
        renderBot->FillRect(
            canvas,
            FloatRect{float(device.left), float(device.top), float(device.width), float(device.height)},
            float(index), colour);
        renderBot->EndScene(canvas);
    }
}

} // namespace TesmarCompositor
