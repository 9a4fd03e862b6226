// Frame views and the render target over the bound bitmap library.
#include "video/panzoom/importer/render/FxRenderTarget.h"

#include "video/panzoom/importer/app/FxApp.h"
#include "video/panzoom/importer/app/FxBitmapLibrary.h"
#include "video/panzoom/importer/render/EdgeAntialias.h"

#include <algorithm>
#include <cstdlib>

namespace panzoom {

// The view only aliases the buffer's pixels, so the buffer must outlive it. Value initialisation
// leaves the bitmap handle null, so a later Release has no system bitmap to delete.
CFxFrameView FrameViewOf(const FXSBuffer& buffer, int32_t fieldFlags) {
    CFxFrameView view{};
    view.width = buffer.width;
    view.height = buffer.height;
    view.stride = buffer.stride;
    view.bits_per_pixel = 32;
    view.pixels = buffer.pixels;
    view.bytes_per_pixel = static_cast<int32_t>(buffer.bitsPerPixel / 8);
    view.field_flags = fieldFlags;
    view.format = kViewFormat;
    return view;
}

void CFxFrameView::Clear() {
    bitmapHandle = nullptr;
    pixels = nullptr;
}

// The handle is nulled so that a second call does not delete it again. `pixels` is not freed here,
// which is why CFxImageHolder frees its own block first.
void CFxFrameView::Release() {
    if (ownedBuffer.pixels != nullptr && g_app != nullptr && g_app->releaseBuffer != nullptr) {
        g_app->releaseBuffer(&ownedBuffer);
    }
    if (bitmapHandle != nullptr) {
        gdi::DeleteObject(bitmapHandle);
    }
    bitmapHandle = nullptr;
}

CFxImageHolder::CFxImageHolder() : view{} {
    view.Clear();
}

CFxImageHolder::~CFxImageHolder() {
    std::free(view.pixels);
    view.pixels = nullptr;
    view.Release();
}

void CFxImageHolder::SetPixels(uint8_t* block) {
    // Setting the block already held must not free it, or the view would keep a dangling pointer.
    // Null is accepted and leaves the holder empty.
    if (view.pixels != block) {
        std::free(view.pixels);
    }
    view.pixels = block;
}

void CFxRenderTarget::Init() {
    bitmapFlags = 0;
    weights = nullptr;
    size[0] = size[1] = 0;
}

bool CFxRenderTarget::Setup(uint16_t width, uint16_t height, uint32_t /*formatSelector*/,
                            uint32_t newOptions) {
    if (!g_bitmapLibrary.Bind()) {
        return false;
    }
    size[0] = width;
    size[1] = height;
    // The floating-point control state is the run-time default on this platform already (x86-64 keeps
    // its arithmetic in SSE registers, whose control word nothing here changes).
    if (weights != nullptr) {
        // ReleaseBitmaps also zeroes `size`, so both values are stored again afterwards.
        ReleaseBitmaps();
        size[0] = width;
        size[1] = height;
    }
    options = newOptions;
    bitmapFlags = 0;
    // 32 bits wide because a doubled field height can exceed uint16_t: 40000 rows per field become
    // 80000.
    int32_t bitmapHeight = height;
    if ((options & kTargetFields) != 0) {
        bitmapFlags = 3;
        bitmapHeight = 2 * height; // the given height counts one field
    }
    weights = g_bitmapLibrary.create(width, bitmapHeight, zephrel::kFormatWeight16,
                                     static_cast<int32_t>(bitmapFlags));
    return true;
}

void CFxRenderTarget::SetTarget(const CFxFrameView& host, uint32_t fieldSelector) {
    view = host;
    // Only bit 0 is replaced, so the field bit set by Setup survives and Setup has to come first:
    // flags 3 become 2 for selector 0 and stay 3 for selector 1.
    bitmapFlags = (bitmapFlags & ~1u) | (fieldSelector == 1 ? 1u : 0u);
}

void CFxRenderTarget::MapImage(map_vertex* vertices, int32_t count, const CFxFrameView& image) {
    if (image.format != view.format || g_bitmapLibrary.mapPolygon == nullptr) {
        return;
    }
    g_bitmapLibrary.mapPolygon(&view, weights, nullptr,
                               reinterpret_cast<uintptr_t>(static_cast<const bmp_image*>(&image)), 0,
                               vertices, count, static_cast<int32_t>(bitmapFlags + 0x20));
}

void CFxRenderTarget::AntialiasEdges(const map_vertex* vertices, int32_t count, bool closed,
                                     uint32_t edgeOptions) {
    // Qualified, since the unqualified name would find this member function and not the free one.
    panzoom::AntialiasEdges(view, vertices, count, closed, edgeOptions);
}

void CFxRenderTarget::Finish() {}

void CFxRenderTarget::ReleaseBitmaps() {
    if (weights != nullptr && g_bitmapLibrary.destroy != nullptr) {
        g_bitmapLibrary.destroy(weights);
    }
    weights = nullptr;
    size[0] = size[1] = 0;
}

void CFxRenderTarget::Teardown() {
    if (weights != nullptr) {
        ReleaseBitmaps();
    }
    view.Release();
    spareView.Release();
}

FxYuv RgbToYuv(float red, float green, float blue) {
    const float k = 1.0f / 255.0f;
    const float r = red * 255.0f;
    const float g = green * 255.0f;
    const float b = blue * 255.0f;
    FxYuv out;
    // White gives y = 1 and u = v = 128 / 255, because the weights of each colour difference sum
    // to zero. Pure blue gives u = (130.4 + 128) / 255, about 1.013, which the clamp below brings
    // to 1.
    out.y = (0.114f * b + 0.587f * g + 0.299f * r) * k;
    out.u = (0.5113992f * b - (0.3388164f * g + 0.1725828f * r) + 128.0f) * k;
    out.v = (0.5114496f * r - 0.4282752f * g - 0.0831744f * b + 128.0f) * k;
    out.y = std::clamp(out.y, 0.0f, 1.0f);
    out.u = std::clamp(out.u, 0.0f, 1.0f);
    out.v = std::clamp(out.v, 0.0f, 1.0f);
    return out;
}

} // namespace panzoom
