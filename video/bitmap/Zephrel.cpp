// Zephrel, the bitmap operations library: its exports over the library's operations, and the
// set-up run when the library is loaded.
#include "video/bitmap/Zephrel.h"

#include "outside/win32/Cpuid.h"
#include "video/bitmap/Compose.h"
#include "video/bitmap/Drawing.h"
#include "video/bitmap/Image.h"
#include "video/bitmap/Kernels.h"
#include "video/bitmap/MapRect.h"
#include "video/bitmap/Shapes.h"

namespace {

// Process attach: measure the processor once and fill the working tables before any export runs.
__attribute__((constructor)) void ZephrelAttach() {
    // Runs as a load-time constructor, before the library's loader call returns, so callers need
    // no set-up call of their own. Its order against static initialisers in other sources is not
    // fixed here, so none of those should call an export.
    zephrel::select_kernels(zephrel::detect_processor_level(win32::HostCpuidSource()));
}

} // namespace

ZEPHREL_API bmp_image* bmp_create(int32_t width, int32_t height, int32_t format, int32_t flags) {
    return zephrel::CreateImage(width, height, format, flags);
}
// Record and pixels share one allocation, so addresses obtained from bmp_pointer end with this
// call.
ZEPHREL_API void bmp_destroy(bmp_image* image) {
    zephrel::DestroyImage(image);
}
// By the record's layout, pixel (3, 2) of a 4-byte format with stride 2560 lies 2 x 2560 + 3 x 4 =
// 5132 bytes past `pixels`.
ZEPHREL_API uint8_t* bmp_pointer(bmp_image* image, int32_t x, int32_t y) {
    return zephrel::PixelAddress(image, x, y);
}
ZEPHREL_API void bmp_clear(bmp_image* image, int32_t flags) {
    zephrel::ClearImage(image, flags);
}
// The colour order is that of bmp_translate_color's result, so a colour reference has to pass
// through that export first.
ZEPHREL_API uint8_t* bmp_set_palette(bmp_image* image, int32_t index, uint32_t colour) {
    return zephrel::SetPaletteEntry(image, index, colour);
}
ZEPHREL_API int32_t bmp_display(gdi::DcObject* dc, int32_t x, int32_t y, int32_t width, int32_t height,
                                bmp_image* image, int32_t sourceX, int32_t firstScan) {
    return zephrel::DisplayImage(dc, x, y, width, height, image, sourceX, firstScan);
}
// Red and blue trade places: 0x00102030 becomes 0x00302010.
ZEPHREL_API uint32_t bmp_translate_color(bmp_image*, uint32_t colour) {
    return zephrel::TranslateColour(colour);
}
// Bit 0x10000 of flags alone tells whether keyOrWeight is a number or an image's address, so the
// two must change together.
ZEPHREL_API void bmp_compose(bmp_image* destination, bmp_image* first, bmp_image* second,
                             uintptr_t keyOrWeight, int32_t flags) {
    zephrel::Compose(destination, first, second, keyOrWeight, flags);
}
ZEPHREL_API void bmp_compose_color(bmp_image* destination, bmp_image* image, bmp_image* second,
                                   bmp_image* key1, bmp_image* key2, uint32_t colour, int32_t flags) {
    zephrel::ComposeColour(destination, image, second, key1, key2, colour, flags);
}
// Flags 2 selects rows 0, 2, 4 and so on; flags 3 selects rows 1, 3, 5.
ZEPHREL_API void bmp_copy(bmp_image* destination, bmp_image* source, int32_t flags) {
    zephrel::CopyImage(destination, source, flags);
}
ZEPHREL_API void bmp_blt(bmp_image* destination, int32_t x, int32_t y, int32_t width, int32_t height,
                         bmp_image* source, int32_t sourceX, int32_t sourceY, int32_t flags) {
    zephrel::BlockTransfer(destination, x, y, width, height, source, sourceX, sourceY, flags);
}
// The spelling is part of the symbol callers look up, so it must stay as it stands.
ZEPHREL_API void bmp_interporate(bmp_image* destination, bmp_image* source, int32_t flags) {
    zephrel::InterpolateField(destination, source, flags);
}
ZEPHREL_API void bmp_draw_rect(bmp_image* image, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               uint32_t colour, int32_t mode) {
    zephrel::DrawRect(image, left, top, right, bottom, colour, mode);
}
// Leaving out the end point lets joined segments share a vertex without applying the raster
// operation to it twice.
ZEPHREL_API void bmp_draw_line(bmp_image* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               uint32_t colour, int32_t mode) {
    zephrel::DrawLine(image, x0, y0, x1, y1, colour, mode);
}
// This overwrites the selected rows, zeros included, while bmp_alpha_rect combines with what is
// there; to hold both shapes, draw the circle first. With rowHeight 2, image row 5 covers 10 to 12
// in the centre's units.
ZEPHREL_API void bmp_alpha_circle(bmp_image* image, float centreX, float centreY, float radius,
                                  float edgeWidth, float rowHeight, int32_t flags) {
    zephrel::AlphaCircle(image, centreX, centreY, radius, edgeWidth, rowHeight, flags);
}
// A plain rectangle covering half a pixel weighs 2048 there. Over a stored 3000, adding gives
// 5048, held at 4096, while the maximum mode keeps 3000.
ZEPHREL_API void bmp_alpha_rect(bmp_image* image, float x, float y, float width, float height, float radiusX,
                                float radiusY, int32_t flags) {
    zephrel::AlphaRect(image, x, y, width, height, radiusX, radiusY, flags);
}
ZEPHREL_API void bmp_map_rect(bmp_image* destination, bmp_image* coverage, float dx0, float dy0, float dx1,
                              float dy1, bmp_image* source, int32_t* sourceSize, float sx0, float sy0,
                              float sx1, float sy1, int32_t flags) {
    zephrel::MapRect(destination, coverage, dx0, dy0, dx1, dy1, source, sourceSize, sx0, sy0, sx1, sy1,
                     flags);
}
// Both uintptr_t arguments are passed on uninterpreted, wide enough for an address or a plain
// value. The count is not checked here, so callers must keep to the nine-vertex limit.
ZEPHREL_API void bmp_map_polygon(bmp_image* destination, bmp_image* weight, bmp_image* depth,
                                 uintptr_t source, uintptr_t sourceOrOpacity, map_vertex* vertices,
                                 int32_t count, int32_t flags) {
    zephrel::MapPolygon(destination, weight, depth, source, sourceOrOpacity, vertices, count, flags);
}
