// The drop shadow of compositor items: the project's shadow look, its offset, and the fast bitmap
// that holds the blurred silhouette with the item on top.
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/compositor/CompositorCache.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/preview/compositor/MenuCompositor.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/MenuCommonKeys.h"
#include "outside/gdiplus/Graphics.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>

namespace TesmarCompositor {
namespace {

// Renders a menu item's fast bitmap with a blurred shadow behind it. ReadShadowParams turns the
// project's shadow into a colour, a blur and a rectangle displaced by ShadowOffsetFor.
// RenderWithShadow then builds the item at its drawn size, a tinted silhouette of it, and a larger
// pixmap where many faint copies of the silhouette blur together before the item goes on top. The
// background, items with the switch off and sizes over the limits get the plain bitmap instead.
constexpr int32_t kShadowPixmapLimit = 16384;
// The most pixels the blur's copies of the silhouette may draw for one item.
constexpr int64_t kShadowWorkLimit = 200000000;
constexpr int32_t kShadowJitterWords = 50;
constexpr double kTwoPiSingle = 6.2831854820251465;
constexpr double kPiSingle = 3.1415927410125732;
// A table word of 32767 gives a radius factor of 1, the whole blur; the angle factor makes the
// same word one full turn.
constexpr double kJitterRadiusFactor = 3.0518509475997192e-05;
constexpr double kJitterAngleFactor = 0.00019175345567263243;

// A value held to lo..hi; NaN gives `fallback`.
double HeldTo(double value, double lo, double hi, double fallback) {
    // Tested first because comparisons with NaN are false, so std::clamp would hand the NaN on.
    if (std::isnan(value)) return fallback;
    return std::clamp(value, lo, hi);
}

// A transparent 32-bit GDI+ pixmap; null for a size outside 1..limit.
std::unique_ptr<WinGDIPIPixmap> ClearPixmap(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || width > kShadowPixmapLimit || height > kShadowPixmapLimit)
        return nullptr;
    std::unique_ptr<WinGDIPIPixmap> made = CreateCompositorPixmap(width, height, 32);
    if (!made) ThrowKVErr(kErrOutOfMemory);
    gdiplus::Graphics* graphics = made->AcquireGraphics();
    graphics->Clear(0);
    made->ReleaseGraphics();
    return made;
}

} // namespace

PixelPoint ShadowOffsetFor(double angle, double distance, int32_t canvasWidth) {
    // Angle 0 points left, 0.25 down, 0.5 right and 0.75 up; both axes scale by the canvas width,
    // so turning keeps the distance. At width 720 and distance 0.01 (7.2 pixels), angle 0.5 gives
    // x = 7 and y = 0.
    const double theta = angle * kTwoPiSingle - kPiSingle;
    const double w = canvasWidth;
    return PixelPoint{TruncateToInt32(std::cos(theta) * w * distance + 0.5),
                      TruncateToInt32(-(std::sin(theta) * w * distance + 0.5))};
}

ShadowParams CacheItem::ReadShadowParams(int32_t canvasWidth, int32_t canvasHeight) {
    ShadowParams params;
    MenuCore::ShadowEditor shadow;
    if (compositor) compositor->GetDefaultShadow(shadow);
    if (shadow.IsValid()) {
        MenuCore::HSLEditor colour = shadow.GetColor();
        colour.GetRGB(params.red, params.green, params.blue);
        // Values from the project are held to their ranges before any arithmetic; NaN counts as 0.
        params.opacity = HeldTo(shadow.GetOpacity(), 0.0, 1.0, 0.0);
        params.blur = HeldTo(shadow.GetBlur(), 0.0, double(kShadowPixmapLimit), 0.0);
        params.distance = HeldTo(shadow.GetDistance(), 0.0, 1.0, 0.0);
        params.angle = HeldTo(shadow.GetAngle(), 0.0, 1.0, 0.0);
    }
    PixelRect bounds = GetPixelRectInt();
    if (menuItem.IsValid()) {
        SetDefaultFrameRect(PixelRect{0, 0, canvasWidth, canvasHeight});
        bounds = menuItem.GetPixelBounds(PixelRect{0, 0, canvasWidth, canvasHeight},
                                         PixelSize(handleSize.x, handleSize.y));
    }
    const PixelPoint offset = ShadowOffsetFor(params.angle, params.distance, canvasWidth);
    params.shadowRect = PixelRect{bounds.left + offset.x, bounds.top + offset.y, bounds.width, bounds.height};
    return params;
}

void CacheItem::RenderWithShadow(CompositorCache* cache, const PixelRect* rect) {
    if (!cache) return;
    const PixelRect R = rect ? *rect : GetPixelRectInt();
    // Decided before the canvas is looked up, so an item without a shadow does not need one here.
    if (index == 0 || !dropShadowSwitch) {
        BuildFastAtItemSize(cache, &R);
        return;
    }
    if (!compositor || !compositor->GetContext()) ThrowKVErr(kErrOutOfMemory);
    WinGDIPIPixmap* canvas = compositor->GetContext()->GetGdiPixmap();
    if (!canvas) throw std::bad_cast();

    const ShadowParams params = ReadShadowParams(compositor->GetWidth(), compositor->GetHeight());
    const PixelRect& S = params.shadowRect;
    const int32_t b = TruncateToInt32(params.blur);
    const int64_t ew = int64_t(S.width) + 2 * int64_t(b), eh = int64_t(S.height) + 2 * int64_t(b);
    const int32_t w = R.width, h = R.height;
    WinGDIPIPixmap* source = cache->GetSource();
    // The sizes are bounded before the product is formed, so it cannot overflow, and ClearPixmap
    // cannot answer null below. A 720 x 480 shadow passes with blur 281 (577 copies, 199411200
    // pixels) but not with 282.
    if (w <= 0 || h <= 0 || w > kShadowPixmapLimit || h > kShadowPixmapLimit || ew <= 0 || eh <= 0 ||
        ew > kShadowPixmapLimit || eh > kShadowPixmapLimit ||
        (int64_t(2) * b + 15) * int64_t(S.width) * int64_t(S.height) > kShadowWorkLimit) {
        // No room for a shadow pixmap, or a blur (a project value) whose copies would take minutes and
        // hundreds of megabytes: the item alone.
        BuildFastAtItemSize(cache, &R);
        return;
    }
    const PixelRect E{S.left - b, S.top - b, int32_t(ew), int32_t(eh)};

    // The item's picture at its drawn size.
    std::unique_ptr<WinGDIPIPixmap> base = ClearPixmap(w, h);
    if (source && source->GetWidth() > 0 && source->GetHeight() > 0) {
        source->SetDebugName("CachePixmap");
        base->Draw(source, PixelRect{0, 0, w, h}, PixelRect{0, 0, source->GetWidth(), source->GetHeight()},
                   0);
    }
    base->SetDebugName("ScaledBasePixmap");

    // The silhouette: the shadow colour under a share of the item's alpha.
    const int32_t copies = 2 * b + 15;
    // The copies pile up, so each carries only its part of the opacity: opacity 0.5 and b = 5 give
    // 25 copies and a share of 0.02, which turns alpha 255 into 5.
    const double share = params.opacity / copies;
    std::unique_ptr<WinGDIPIPixmap> silhouette = ClearPixmap(w, h);
    silhouette->SetDebugName("ShadowPixmap");
    {
        PixLock from(base.get());
        PixLock to(silhouette.get());
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* in = base->GetRowPointer(uint16_t(y));
            uint8_t* out = silhouette->GetRowPointer(uint16_t(y));
            for (int32_t x = 0; x < w; ++x) {
                out[4 * x] = params.blue;
                out[4 * x + 1] = params.green;
                out[4 * x + 2] = params.red;
                out[4 * x + 3] = uint8_t(std::clamp(int32_t(in[4 * x + 3] * share), 0, 255));
            }
        }
    }

    // The blur: copies of the silhouette scattered by the jitter table.
    std::unique_ptr<WinGDIPIPixmap> full = ClearPixmap(E.width, E.height);
    full->SetDebugName("FullPixmap");
    const int32_t* jitter = ShadowJitterTable();
    int32_t i = 0;
    for (int32_t k = 0; k < copies; ++k) {
        // Each copy takes two words, radius then angle. The index moves before it is read, so word
        // 1 comes first and word 0 only after the wrap; the 50 words make 25 pairs, and the 26th
        // copy repeats the first.
        if (++i == kShadowJitterWords) i = 0;
        const double r = params.blur * jitter[i] * kJitterRadiusFactor;
        if (++i == kShadowJitterWords) i = 0;
        const double phi = jitter[i] * kJitterAngleFactor;
        const int32_t ox = TruncateToInt32(std::cos(phi) * r), oy = TruncateToInt32(std::sin(phi) * r);
        // The silhouette is stretched from the item's size to the shadow's; b is the margin that
        // leaves room for the scatter.
        full->Draw(silhouette.get(), PixelRect{b + ox, b + oy, S.width, S.height}, PixelRect{0, 0, w, h}, 0);
    }
    silhouette.reset();

    // The item on top of its shadow.
    const int32_t px = R.left - E.left, py = R.top - E.top;
    if (!shadowModeSwitch) {
        full->SetDebugName("FullPixmapShadow1");
        PixLock from(base.get());
        PixLock to(full.get());
        for (int32_t y = 0; y < h; ++y) {
            const int32_t ty = py + y;
            if (ty < 0 || ty >= E.height) continue;
            const uint8_t* in = base->GetRowPointer(uint16_t(y));
            int32_t first = -1, last = -1;
            for (int32_t x = 0; x < w; ++x) {
                if (in[4 * x + 3] == 0) continue;
                if (first < 0) first = x;
                last = x;
            }
            if (first < 0) continue;
            uint8_t* out = full->GetRowPointer(uint16_t(ty));
            // Everything between the first and last visible pixel replaces the shadow, transparent
            // gaps included, so no shadow shows through holes in a row. The other mode draws the
            // item over the shadow instead.
            for (int32_t x = first; x <= last; ++x) {
                const int32_t tx = px + x;
                if (tx < 0 || tx >= E.width) continue;
                std::copy(in + 4 * x, in + 4 * x + 4, out + 4 * tx);
            }
        }
    } else {
        full->SetDebugName("FullPixmapShadow2");
        full->Draw(base.get(), PixelRect{px, py, w, h}, PixelRect{0, 0, w, h}, 0);
    }

    // The full pixmap is still owned here and is freed on return.
    cache->AdoptFastBitmap(full.get(), PixelRect{0, 0, E.width, E.height}, canvas);
    shadowOffset = PixelPoint{E.left - R.left, E.top - R.top};
    shadowBounds = E;
}

} // namespace TesmarCompositor
