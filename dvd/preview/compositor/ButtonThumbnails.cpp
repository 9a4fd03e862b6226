// Button thumbnails: the frame a button's link leads to, or a miniature of the menu it leads to,
// kept in the button's thumbnail cache and handed on when another button takes over the link.
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/media/ButtonLinks.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/LinkStream.h"
#include "dvd/preview/compositor/MenuButtonItem.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/preview/compositor/RenderBot.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/session/streams/EditorMacros.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/MenuItemKeys.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

namespace TesmarCompositor {
namespace {

// Session files of this type hold a menu; any other type is a stream.
constexpr uint32_t kMenuSessionFile = 1;
// Items of a miniature narrower or lower than this are left out.
constexpr int32_t kMiniatureMinSide = 10;
// Menus linking to menus nest their miniatures; a loop of links back to a menu whose linked button
// covers the whole canvas would never shrink, so nesting stops at this depth.
constexpr int32_t kMaxMiniatureDepth = 4;
// The text of a miniature is scaled against this canvas.
constexpr double kTextScaleWidth = 0.001388888888888889;  // 1 / 720
constexpr double kTextScaleHeight = 0.001851851851851852; // 1 / 540

// ResolveLinkStream of the item's first link command at its linked entry point; "" for an item
// without commands (whose highlight layer is then not created) or a link that leads to no stream.
void ResolveItemLink(DREditor& project, MenuCore::MenuItemEditor& item, std::string& sessionFile,
                     uint32_t& streamId, double& offset) {
    sessionFile.clear();
    streamId = 0;
    offset = 0.0;
    if (!item.IsValid() || !item.HasCommands()) return;
    MenuCore::HLILayerEditor layer;
    CommandArray commands = item.GetHLILayer(layer).GetCommands();
    ResolveLinkStream(project, commands, 0.0, sessionFile, streamId, offset);
}

double ThumbStreamPos(MenuCore::MenuItemEditor& item) {
    MenuCore::ThumbLayerEditor thumb;
    item.GetThumbLayer(thumb);
    return thumb.GetStreamPos();
}

// The session file of that name when it holds a menu, with the menu.
bool FindMenu(DREditor& project, const std::string& name, MenuCore::MenuEditor& menu) {
    if (!project.IsValid() || name.empty()) return false;
    SFEditor file = project.GetSessionFileByName(name);
    if (!file.IsValid() || uint32_t(file.GetSFType()) != kMenuSessionFile) return false;
    file.GetMenu(menu);
    return menu.IsValid();
}

// The menu's background stream (GetMenuBackgroundStream of the chain that plays it) and the time of
// its frame: item 0's thumb position plus the offset its own link adds. False for a menu that no
// chain plays or that has no items.
bool MenuBackground(DREditor& project, MenuCore::MenuEditor& menu, std::string& sessionFile,
                    uint32_t& streamId, double& time) {
    PGCEditor pgc;
    MenuPGC::FindByMenu(menu, pgc);
    if (!MenuPGC::GetBackgroundStreamRef(pgc, sessionFile, streamId)) return false;
    MenuCore::MenuItemEditor background = menu.GetMenuItem(0);
    std::string linked;
    uint32_t linkedId = 0;
    double offset = 0.0;
    ResolveItemLink(project, background, linked, linkedId, offset);
    time = ThumbStreamPos(background) + offset;
    return true;
}

// Decodes the frame into a pixmap of its own and draws it scaled into the rectangle of the
// target. Quiet decoder errors draw nothing; others pass on.
void RetrieveFrameInto(DREditor& project, const std::string& sessionFile, uint32_t streamId, double time,
                       WinPIPixmap* target, const PixelRect& rect) {
    if (!target || rect.width <= 0 || rect.height <= 0) return;
    WinPIPixmap frame(0, 0, 32);
    try {
        DREditorMacros::RetrieveFrame(project, sessionFile, streamId, time, &frame);
    } catch (const KV_X& error) {
        if (IsQuietDecoderError(error)) return;
        throw;
    }
    if (frame.GetWidth() <= 0 || frame.GetHeight() <= 0) return;
    target->Draw(&frame, rect, PixelRect{0, 0, frame.GetWidth(), frame.GetHeight()}, 0);
}

// Integer division of a product, held to the 32-bit range.
int32_t Scale(int64_t value, int64_t by, int64_t over) {
    if (over == 0) return 0;
    const int64_t scaled = value * by / over;
    return int32_t(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
}

} // namespace

void MenuItem::DrawThumbLayer() {
    if (!menuItem.IsValid() || !menuItem.IsThumbLayerOn() || !compositor) return;
    UpdateLayerRectForCanvas(kLayerThumb, compositor->GetWidth(), compositor->GetHeight());
    const PixelRect rect = GetPixelRectInt();

    std::string pgcName, target;
    if (GetButtonLinkNames(menuItem, pgcName, target) == 0) {
        if (linkTarget_.empty()) linkTarget_ = target;
        if (linkTarget_ != target) {
            MenuItem* other = compositor->FindButtonByLinkTarget(target);
            if (other && other != this && other->GetThumbCache()) {
                // The other button's finished thumbnail shows the same target: take it over.
                DeleteCache(thumbCache_);
                thumbCache_ = nullptr;
                CompositorCache* taken = other->ReleaseCache(other->GetThumbCacheNumber());
                if (!taken)
                    taken = NewCache();
                else
                    AddCache(taken);
                taken->owner = this;
                thumbCache_ = taken;
            } else {
                thumbCache_->Reset();
            }
            linkTarget_ = target;
        }
    }

    if (!thumbCache_->GetSource() && !LoadThumbnail(thumbCache_)) return;
    if (!thumbCache_->GetFastBitmap()) BuildFastAtItemSize(thumbCache_, &rect);
    // A fast bitmap a pixel off the layer's size is still blitted; further off, the source is
    // drawn scaled into the layer instead.
    const PixelPoint fast = thumbCache_->GetFastSize();
    const bool fits = !thumbCache_->GetFastBitmap() ||
                      (std::abs(fast.x - rect.width) <= 1 && std::abs(fast.y - rect.height) <= 1);
    DrawCache(thumbCache_, false, FloatRect{}, fits);
}

bool MenuItem::LoadThumbnail(CompositorCache* cache) {
    if (!cache || !compositor || !menuItem.IsValid()) return false;
    DREditor project = ProjectOfItem(menuItem);
    if (!project.IsValid()) return false;
    std::string sessionFile;
    uint32_t streamId = 0;
    double offset = 0.0;
    ResolveItemLink(project, menuItem, sessionFile, streamId, offset);
    if (sessionFile.empty()) return false;
    SFEditor file = project.GetSessionFileByName(sessionFile);
    if (!file.IsValid()) return false;

    MenuCore::MenuEditor menu;
    if (FindMenu(project, sessionFile, menu)) {
        std::string background;
        uint32_t backgroundId = 0;
        double time = 0.0;
        if (!MenuBackground(project, menu, background, backgroundId, time)) return false;
        if (!cache->HasPicture()) {
            cache->Reset();
            if (!RetrievePicture(background, backgroundId, time, cache)) return false;
        }
        DrawMenuMiniature(sessionFile, cache,
                          PixelRect{0, 0, compositor->GetWidth(), compositor->GetHeight()}, 1);
    } else {
        if (!cache->HasPicture()) {
            cache->Reset();
            if (!RetrievePicture(sessionFile, streamId, ThumbStreamPos(menuItem) + offset, cache))
                return false;
        }
        MenuCore::ThumbLayerEditor thumb;
        menuItem.GetThumbLayer(thumb);
        if (FieldKey::FindSubtree(MenuCore::ThumbLayerKeys::AlphaMask, thumb.AsTree()) && !cache->HasMask()) {
            MenuCore::AlphaMaskEditor mask;
            thumb.GetAlphaMask(mask);
            LoadAlphaMask(mask, cache);
        }
    }
    PictureToHalfSource(cache);
    cache->NewPicture();
    const PixelRect rect = GetPixelRectInt();
    BuildFastAtItemSize(cache, &rect);
    return true;
}

bool MenuItem::LoadAlphaMask(MenuCore::AlphaMaskEditor& mask, CompositorCache* cache) {
    if (!cache || !menuItem.IsValid() || !mask.IsValid()) return false;
    cache->NewMask();
    StreamRefEditor stream(mask.GetStreamNode());
    WinPIPixmap frame(0, 0, 32);
    try {
        DREditor project = ProjectOfItem(menuItem);
        DREditorMacros::RetrieveFrame(project, stream.GetSFRef(), stream.GetStreamID(), 0.0, &frame);
    } catch (const KV_X& error) {
        if (IsQuietDecoderError(error)) return false;
        throw;
    }
    const int32_t w = frame.GetWidth(), h = frame.GetHeight();
    // Only a 32-bit frame carries an alpha byte in every pixel.
    if (w <= 0 || h <= 0 || frame.GetDepth() != 32) return false;
    auto alpha = std::make_unique<WinPIPixmap>(w, frame.IsTopDown() ? -h : h, 8);
    for (uint32_t i = 0; i < 256; ++i) alpha->SetPaletteEntry(i, uint8_t(i), uint8_t(i), uint8_t(i));
    {
        PixLock from(&frame);
        PixLock to(alpha.get());
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* in = frame.GetRowPointer(uint16_t(y));
            uint8_t* out = alpha->GetRowPointer(uint16_t(y));
            if (!in || !out) continue;
            for (int32_t x = 0; x < w; ++x) out[x] = in[4 * size_t(x) + 3];
        }
    }
    cache->SetMask(alpha.release());
    return true;
}

void MenuItem::DrawMenuMiniature(const std::string& sessionFile, CompositorCache* cache,
                                 const PixelRect& target, int32_t depth) {
    if (!cache || !compositor || depth > kMaxMiniatureDepth) return;
    WinPIPixmap* picture = cache->GetPicture();
    const int32_t Wc = compositor->GetWidth(), Hc = compositor->GetHeight();
    if (!picture || Wc <= 0 || Hc <= 0) return;
    DREditor project = ProjectOfItem(menuItem);
    MenuCore::MenuEditor menu;
    if (!FindMenu(project, sessionFile, menu)) return;
    const uint32_t count = menu.GetMenuItemCount();
    for (uint32_t i = 1; i < count; ++i) {
        MenuCore::MenuItemEditor item = menu.GetMenuItem(i);
        if (!item.IsValid()) continue;
        const PixelRect bounds = item.GetPixelBounds();
        const PixelRect place{Scale(target.width, bounds.left, Wc) + target.left,
                              Scale(target.height, bounds.top, Hc) + target.top,
                              std::max(0, Scale(target.width, bounds.width, Wc)),
                              std::max(0, Scale(bounds.height, target.height, Hc))};
        if (place.width < kMiniatureMinSide || place.height < kMiniatureMinSide) continue;
        if (item.IsTextLayerOn()) {
            DrawMiniatureText(item, picture, place, target);
            continue;
        }
        std::string linked;
        uint32_t linkedId = 0;
        double offset = 0.0;
        ResolveItemLink(project, item, linked, linkedId, offset);
        if (linked.empty()) continue;
        MenuCore::MenuEditor linkedMenu;
        if (FindMenu(project, linked, linkedMenu))
            DrawMenuLinkThumbnail(linked, cache, place, depth + 1);
        else
            RetrieveFrameInto(project, linked, linkedId, ThumbStreamPos(item) + offset, picture, place);
    }
}

void MenuItem::DrawMenuLinkThumbnail(const std::string& sessionFile, CompositorCache* cache,
                                     const PixelRect& target, int32_t depth) {
    if (!cache || depth > kMaxMiniatureDepth) return;
    DREditor project = ProjectOfItem(menuItem);
    MenuCore::MenuEditor menu;
    if (!FindMenu(project, sessionFile, menu)) return;
    std::string background;
    uint32_t backgroundId = 0;
    double time = 0.0;
    if (!MenuBackground(project, menu, background, backgroundId, time)) return;
    RetrieveFrameInto(project, background, backgroundId, time, cache->GetPicture(), target);
    DrawMenuMiniature(sessionFile, cache, target, depth);
}

void MenuItem::DrawMiniatureText(MenuCore::MenuItemEditor& item, WinPIPixmap* picture, const PixelRect& place,
                                 const PixelRect& target) {
    if (!picture || !renderBot) return;
    // As for a text item on the canvas, the text pixmap is at most four times the target a side:
    // an item whose bounds reach far past the canvas would otherwise ask for a pixmap of gigabytes.
    const int32_t width = std::min<int64_t>(place.width, 4 * int64_t(std::max(target.width, 0)));
    const int32_t height = std::min<int64_t>(place.height, 4 * int64_t(std::max(target.height, 0)));
    if (width <= 0 || height <= 0) return;
    std::unique_ptr<WinGDIPIPixmap> pixmap = CreateCompositorPixmap(width, height, 32);
    if (!pixmap) ThrowKVErr(kErrOutOfMemory);
    MenuCore::TextLayerEditor layer;
    item.GetTextLayer(layer);
    DrawTextOnPixmap(
        pixmap.get(), layer.GetText(), int32_t(std::min<uint32_t>(layer.GetTextAlignment(), INT32_MAX)),
        kTextScaleWidth * target.width, kTextScaleHeight * target.height, ReadShadowParams(width, height));
    picture->Draw(pixmap.get(), place, PixelRect{0, 0, width, height}, 0);
}

} // namespace TesmarCompositor
