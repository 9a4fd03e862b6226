// The reader of a turned texture: one texture layer seen through an affine map that turns the picture
// about its bottom-left corner, stretches it across by the screen aspect and places that corner, each
// destination pixel filtered from 4 × 2 picture pixels (cubic B-spline across, linear down, weighted by
// alpha). Coordinates are fixed point with 10 fractional bits; all per-pixel work is integer.
#pragma once

#include <array>
#include <climits>
#include <cstdint>

#include "title/layers/ulvane/LayerRecords.h"

namespace restrel {

// One view of an access context: the layer, its first pixel, its stride and the granted rectangle.
struct LayerAccessView {
    Lumaret::StubLayer* layer = nullptr;
    uint8_t* address = nullptr;
    int32_t stride = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// An open pixel access to one layer (or two, over the same rectangle): the rectangle, the views and
// Ulvane's two-layer record that ends the access. A one-layer access uses the record's first access.
struct LayerAccessContext {
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    LayerAccessView first;
    LayerAccessView second;
    TwoLayerAccess pair; // a one-layer access uses only its first record
};

// Clears the context and begins access to the whole valid area of `layer` (with `second`, to both
// layers); false when the access is refused. The context holds the access's layer references.
bool BeginLayerAccessContext(LayerAccessContext* context, Lumaret::StubLayer* layer,
                             Lumaret::StubLayer* second);
// Ends the access the context holds and clears it; false only for a null context.
bool EndLayerAccessContext(LayerAccessContext* context);

// The map from destination pixels to picture positions (in 1/1024 picture pixel). C, S, A, B, D and E
// are the truncated fixed-point cosine and sine, plain and stretched; U and V the inverse map's offsets,
// kept in 64 bits since large positions overflow their 32-bit products.
struct TextureMapping {
    double scale = 0.0;
    double angle = 0.0;
    int32_t width = 0;
    int32_t height = 0;
    double dx = 0.0;
    double dy = 0.0;
    uint8_t tileX = 0;
    uint8_t tileY = 0;
    int32_t C = 0;
    int32_t S = 0;
    int32_t A = 0;
    int32_t B = 0;
    int32_t D = 0;
    int32_t E = 0;
    int64_t U = 0;
    int64_t V = 0;
};

// Fills the mapping for a W × H picture turned by `angle` radians, stretched by `scale` and with its
// bottom-left corner at (dx, dy). A scale of 0 leaves C to V at 0.
void SetUpTextureMapping(TextureMapping& mapping, double angle, double scale, int32_t width, int32_t height,
                         double dx, double dy, bool tileX, bool tileY);
// The picture position (u, v) in 1/1024 pixel that destination pixel (x, y) reads.
void MapTexturePosition(const TextureMapping& mapping, int32_t x, int32_t y, int64_t& u, int64_t& v);

// `n` brought into 0 … d - 1 (d > 0) by one remainder, a 32-bit one where both fit: the per-pixel
// reading of tiled pictures does this on every axis.
inline int64_t WrapCoordinate(int64_t n, int64_t d) {
    int64_t r;
    if (n >= INT32_MIN && n <= INT32_MAX && d <= INT32_MAX)
        r = int32_t(n) % int32_t(d);
    else
        r = n % d;
    return r < 0 ? r + d : r;
}

// The filter's fixed tables: cubic B-spline weights in 1/1024 for the near taps (near) and the far
// taps (far) of every fraction 0 … 1024, and floor(65536 / i) for i = 0 … 255 (0 for 0).
struct TextureFilterTables {
    std::array<uint16_t, 1025> nearWeights;
    std::array<uint16_t, 1025> farWeights;
    std::array<uint32_t, 256> reciprocal;
};
const TextureFilterTables& FilterTables();

// The filtered pixel (B, G, R, A from the low byte) at picture position (u, v) of a W × H picture whose
// rows start at `pixels` + row × `stride`: transparent black outside a picture that repeats on neither
// axis; taps never read outside the picture.
uint32_t FilterTexturePosition(const uint8_t* pixels, int32_t stride, int32_t width, int32_t height,
                               bool tileX, bool tileY, int64_t u, int64_t v);

// What the filter reads of one picture, taken once: its rows, size, repeat flags, the side lengths in
// 1/1024 pixel with their wrap reciprocals (2^64 / length rounded up; 0 for a length of 32 bits or
// more) and the filter tables.
struct TextureFilterGeometry {
    const uint8_t* pixels = nullptr;
    int64_t stride = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool tileX = false;
    bool tileY = false;
    int64_t fullU = 0;
    int64_t fullV = 0;
    uint64_t wrapU = 0;
    uint64_t wrapV = 0;
    const TextureFilterTables* tables = nullptr;
};
TextureFilterGeometry MakeTextureFilterGeometry(const uint8_t* pixels, int32_t stride, int32_t width,
                                                int32_t height, bool tileX, bool tileY);
// FilterTexturePosition over a geometry taken once.
uint32_t FilterTextureGeometry(const TextureFilterGeometry& g, int64_t u, int64_t v);

// A texture layer read through a mapping, holding an open access to the layer and one reference on it.
struct RotatedTextureSampler {
    TextureMapping mapping;
    LayerAccessContext context;
    Lumaret::StubLayer* layer = nullptr;
    TextureFilterGeometry geometry; // of the open access
};

// A sampler over `layer` turned by `angle` radians, stretched by `scale`, tiled as asked, with the
// picture's bottom-left corner at (dx, dy); null for a null or empty layer, a refused access, or an
// angle, scale or position the fixed-point map cannot hold (not finite, |scale| outside 1/1024 … 1024,
// positions beyond ±2^30).
RotatedTextureSampler* CreateRotatedTextureSampler(Lumaret::StubLayer* layer, double angle, double scale,
                                                   bool tileX, bool tileY, double dx, double dy);
// The filtered pixel destination (x, y) shows.
uint32_t SampleRotatedPixel(const RotatedTextureSampler* sampler, int32_t x, int32_t y);
// Writes the pixels of destination columns firstX … endX - 1 of row y to consecutive places of `output`.
void SampleRotatedSpan(const RotatedTextureSampler* sampler, uint32_t* output, int32_t y, int32_t firstX,
                       int32_t endX);
// Ends the access, releases the layer and frees the sampler; null is ignored.
void DestroyRotatedTextureSampler(RotatedTextureSampler* sampler);

} // namespace restrel
