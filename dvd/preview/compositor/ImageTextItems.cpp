// Image, text and overlay items of the menu compositor.
#include "dvd/preview/compositor/ImageTextItems.h"

#include "dvd/platform/streams/pixmaps/Drawing.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/tree/diagnostics/KV_X.h"

#include <algorithm>

namespace TesmarCompositor {
namespace {
// Draws the pictures, texts and lines of a menu that are not plain buttons. Picture and text items
// keep a source pixmap in a cache and derive a fast bitmap from it through RenderWithShadow; a
// resize drops only the fast bitmap, and a later rebuild notice or draw makes it again. Text is
// first rendered into such a source, with a font and brush that GDITextItem lends to the render
// bot and must take back before they die. Lines bypass the caches and go straight to the bot.
constexpr double kTextReferenceWidth = 720.0;
// Text scale is 1 on a 720 x 540 canvas and is taken per axis: 1440 x 540 gives 2 across and 1
// down.
constexpr double kTextReferenceHeight = 540.0;
} // namespace

// ---- ImageItem

ImageItem::ImageItem(int32_t itemId, MenuCompositor* owner) : CacheItem(itemId, owner) {
    imageCache_ = NewCache();
    imageCache_->owner = this;
}

ImageItem::~ImageItem() {
    // Inside a destructor this runs ImageItem's own Detach, which clears the watches before the
    // item goes.
    Detach();
}

void ImageItem::SetDropShadowSwitch(bool on) {
    CompositorItem::SetDropShadowSwitch(index == 0 ? false : on);
}

void ImageItem::UpdateGeometry() {
    if (compositor) UpdateLayerRectForCanvas(kLayerImage, compositor->GetWidth(), compositor->GetHeight());
}

void ImageItem::Draw() {
    if (!menuItem.IsValid() || menuItem.GetDisabled() || !compositor) return;
    if (contentSwitch) {
        // The picture is loaded on the first draw that finds no source and reused afterwards. With
        // the content switch off, a white rectangle at the last computed position stands in for
        // it.
        if (!imageCache_->GetSource()) LoadImageLayer(imageCache_);
        DrawCache(imageCache_, true, FloatRect{}, true);
    } else if (renderBot) {
        renderBot->FillRect(compositor->GetContext(),
                            FloatRect{pixelRect.x + drawOffset[0], pixelRect.y + drawOffset[1],
                                      pixelRect.width, pixelRect.height},
                            float(index), RenderColour{1, 1, 1, 1});
    }
}

bool ImageItem::Detach() {
    ClearWatch();
    return menuItem.IsValid();
}

void ImageItem::Attach() {
    if (!menuItem.IsValid()) return;
    AddWatch(menuItem);
    if (menuItem.IsImageLayerOn()) {
        MenuCore::ImageLayerEditor layer;
        menuItem.GetImageLayer(layer);
        AddWatch(layer);
    }
}

void ImageItem::Notify(int32_t code, int32_t /*first*/, int32_t /*second*/) {
    // Rebuilds only what a resize has dropped: the source survives kNotifyResized, so the bitmap
    // can be made again at the new size without loading the picture. The geometry is updated first
    // because a null rectangle makes RenderWithShadow use the item's current one.
    if (code == kNotifyRebuildMissing && imageCache_->GetSource() && !imageCache_->GetFastBitmap()) {
        UpdateGeometry();
        RenderWithShadow(imageCache_, nullptr);
    } else if (code == kNotifyResized && imageCache_->GetSource() && imageCache_->GetFastBitmap()) {
        imageCache_->DropFastBitmap();
    }
}

// ---- TextItem

TextItem::TextItem(int32_t itemId, MenuCompositor* owner) : MenuItem(itemId, owner) {}

TextItem::~TextItem() = default;

// Deliberately empty, so MenuItem's thumbnail handling does not run for texts; Draw compares the
// text itself.
void TextItem::OnValuesChanged(EditorBase* /*editor*/, const AVUndo::NameSet& /*keys*/) {}

void TextItem::ReadTextAndFont() {
    if (!menuItem.IsValid()) return;
    MenuCore::TextLayerEditor layer;
    menuItem.GetTextLayer(layer);
    renderedText_ = layer.GetText();
    MenuCore::FontEditor font;
    layer.GetFont(font);
    // Virtual: does nothing in TextItem, while GDITextItem builds its font and brush here.
    SetTextFontFrom(font);
}

void TextItem::BindEditors(const MenuCore::MenuItemEditor& item, const PGCEditor& menuPgc, bool observe) {
    CompositorItem::BindEditors(item, menuPgc, observe);
    // Reads through menuItem, so the base class must have bound the editors first.
    ReadTextAndFont();
}

void TextItem::ResetCaches() {
    MenuItem::ResetCaches();
    renderedText_.clear();
}

void TextItem::SetImageSource(PIPixmap* pixmap) {
    imageCache_->Reset();
    imageCache_->SetSource(dynamic_cast<WinGDIPIPixmap*>(pixmap));
    // The cast gives null for a pixmap of another kind; the cache then holds nothing, and the
    // pixmap this method was given is deleted here.
    if (pixmap && !imageCache_->GetSource()) delete pixmap;
    UpdateGeometry();
    RenderWithShadow(imageCache_, nullptr);
    RememberNotifyID();
}

bool TextItem::CheckNotifyID() {
    const bool changed = CompositorItem::CheckNotifyID();
    if (changed && menuItem.IsValid()) ReadTextAndFont();
    return changed;
}

void TextItem::UpdateGeometry() {
    // Texts are placed by the text layer's rectangle, where MenuItem's own rebuild would use the
    // image layer's.
    if (compositor) UpdateLayerRectForCanvas(kLayerText, compositor->GetWidth(), compositor->GetHeight());
}

void TextItem::Notify(int32_t code, int32_t /*first*/, int32_t /*second*/) {
    if (code == kNotifyRebuildMissing && imageCache_->GetSource() && !imageCache_->GetFastBitmap()) {
        UpdateGeometry();
        RenderWithShadow(imageCache_, nullptr);
    } else if (code == kNotifyResized && imageCache_->GetSource() && imageCache_->GetFastBitmap()) {
        imageCache_->DropFastBitmap();
    }
}

void TextItem::DrawButtonPasses() {
    // Later passes land on top, so the frame's handles stay visible over the number and the
    // subpicture.
    if (subpictureSwitch) DrawSubpictureLayer();
    if (buttonNumberSwitch) DrawButtonNumber();
    if (frameSwitch) DrawFrame();
}

void TextItem::Draw() {
    if (!menuItem.IsValid() || menuItem.GetDisabled() || !contentSwitch || !compositor) return;
    // Must precede RenderText, whose shadow step takes its size from the item's current rectangle.
    UpdateGeometry();
    std::u16string text;
    if (menuItem.IsTextLayerOn()) {
        MenuCore::TextLayerEditor layer;
        menuItem.GetTextLayer(layer);
        text = layer.GetText();
    }
    // With "Play" already rendered, another draw of "Play" reuses the bitmap, while "Stop" or a
    // dropped bitmap renders afresh. A text layer that is off counts as empty text.
    if (!imageCache_->GetFastBitmap() || TextDiffers(text)) {
        // Stored before the call because RenderText draws renderedText_, not an argument.
        renderedText_ = text;
        RenderText(imageCache_);
    }
    DrawCache(imageCache_, true, FloatRect{}, true);
    DrawButtonPasses();
}

void TextItem::RenderText(CompositorCache* cache) {
    if (!cache || !compositor || !renderBot) return;
    // The missing-object checks above leave the old picture in place; from here on it is gone, so
    // an empty size leaves the cache empty.
    cache->Reset();
    const PixelPoint size = ItemPictureSize();
    if (size.x <= 0 || size.y <= 0) return;
    std::unique_ptr<WinGDIPIPixmap> pixmap = CreateCompositorPixmap(size.x, size.y, 32);
    if (!pixmap) ThrowKVErr(kErrOutOfMemory);
    MenuCore::TextLayerEditor layer;
    menuItem.GetTextLayer(layer);
    // The alignment is capped before the cast so that a large unsigned value cannot turn negative.
    // The shadow is read against the picture's size, not the canvas: distance 0.05 on a picture
    // 200 wide moves it 10 pixels at angle 0.5.
    DrawTextOnPixmap(pixmap.get(), renderedText_,
                     int32_t(std::min<uint32_t>(layer.GetTextAlignment(), INT32_MAX)),
                     compositor->GetWidth() / kTextReferenceWidth,
                     compositor->GetHeight() / kTextReferenceHeight, ReadShadowParams(size.x, size.y));
    // Ownership passes to the cache only after drawing, so an exception while drawing still frees
    // the pixmap.
    cache->SetSource(pixmap.release());
    RenderWithShadow(cache, nullptr);
}

// ---- GDITextItem

GDITextItem::GDITextItem(int32_t itemId, MenuCompositor* owner) : TextItem(itemId, owner) {}

GDITextItem::~GDITextItem() {
    // The bot holds plain pointers to the font and brush, which are destroyed right after this
    // body.
    ReleaseFromBot();
}

void GDITextItem::ReleaseFromBot() {
    if (!renderBot) return;
    // Cleared only while the bot still points at this item's objects; another item may have set
    // its own since.
    if (font_ && renderBot->GetFont() == font_.get()) renderBot->SetFont(nullptr, false);
    if (brush_ && renderBot->GetBrush() == brush_.get()) renderBot->SetBrush(nullptr, false);
}

void GDITextItem::BindEditors(const MenuCore::MenuItemEditor& item, const PGCEditor& menuPgc, bool observe) {
    TextItem::BindEditors(item, menuPgc, observe);
}

void GDITextItem::Draw() {
    if (!menuItem.IsValid() || menuItem.GetDisabled()) return;
    if (!contentSwitch) {
        if (subpictureSwitch) DrawSubpictureLayer();
        return;
    }
    if (renderBot) {
        // Set for every draw, because DrawButtonNumber leaves the number's font and brush in the
        // bot.
        renderBot->SetFont(font_.get(), false);
        renderBot->SetBrush(brush_.get(), false);
    }
    TextItem::Draw();
}

void GDITextItem::SetTextFontFrom(MenuCore::FontEditor& font) {
    if (!menuItem.IsValid() || !font.IsValid()) return;
    // The assignment below frees the old font, so the bot has to let go of it first. An invalid
    // font returns earlier and keeps the old one.
    ReleaseFromBot();
    font_ = std::make_unique<TesmarSurface::PiFont>(
        font.GetFace(), font.GetSize(), int32_t(font.GetStyle() & 0xF), int32_t(font.GetScript()));
    MenuCore::HSLEditor colour = font.GetColor();
    SetTextColour(colour);
}

void GDITextItem::SetTextColour(MenuCore::HSLEditor& colour) {
    uint8_t red = 0, green = 0, blue = 0;
    // An invalid colour leaves opaque black.
    if (colour.IsValid()) colour.GetRGB(red, green, blue);
    SetTextBrush(TesmarSurface::PiSolidBrush(red, green, blue, 255));
}

void GDITextItem::SetTextBrush(const TesmarSurface::PiBrush& brush) {
    ReleaseFromBot();
    // A clone is kept, so the caller's brush may be a temporary, as in SetTextColour.
    brush_ = brush.Clone();
}

// ---- OverlayItem

OverlayItem::OverlayItem(int32_t itemId, MenuCompositor* owner) : CompositorItem(itemId, owner) {}

void OverlayItem::SetLineColour(float red, float green, float blue, float alpha) {
    colour_ = RenderColour{red, green, blue, alpha};
}

void OverlayItem::SetLineRect(double x, double y, double width, double height) {
    rect_ = NormRect{x, y, width, height};
    if (!scalingSwitch || !compositor) return;
    const double W = compositor->GetWidth(), H = compositor->GetHeight();
    // A 720 x 480 canvas with x 0.25, y 0.5, width 0.5 and height 0 gives a level line from (180,
    // 240) to (540, 240). UpdateGeometry does nothing for lines, so a new canvas size needs this
    // call again.
    const float left = float(W * x), top = float(H * y);
    const float right = float(W * (x + width)), bottom = float(H * (y + height));
    pixelRect = FloatRect::FromEdges(left, top, right, bottom);
}

void OverlayItem::Draw() {
    if ((lineKind_ != 1 && lineKind_ != 2) || !renderBot || !compositor) return;
    TesmarSurface::PiPen* pen = renderBot->GetPen();
    // The bot's pen keeps the line's width for this call only, also when drawing throws.
    struct WidthRestore {
        TesmarSurface::PiPen* pen;
        float width;
        ~WidthRestore() {
            if (pen) pen->width = width;
        }
    } restore{pen, pen ? pen->width : 0.0f};
    // Changed only after the restorer above has saved the old width; without a pen the line is
    // still drawn.
    if (pen) pen->width = float(lineWidth_);
    const PixelRect line = GetPixelRectInt();
    if (lineKind_ == 1)
        renderBot->DrawLine(compositor->GetContext(), line, float(index), colour_);
    else
        renderBot->DrawXorLine(compositor->GetContext(), line, float(index), colour_);
}

} // namespace TesmarCompositor
