// The names Valdric's character caches know graphics and logos by. A graphic's outline-defining fields
// make a glyph cache key; equal keys share one owner key (id × 256 + primitive) with its flags, so equal
// graphics share their cached characters. Keys are counted per use: a path's key is purged from
// Valdric's caches as soon as no pass uses it, any other key only once the table holds more than 100.
// A logo image name with its flips maps to one number for good. Both tables are process-wide; the key
// table is guarded by the module's glyph key lock, the logo numbers by the module mutex.
#pragma once

#include <cstdint>
#include <string>

#include "title/document/model/Objects.h"

namespace restrel {

struct GlyphRenderContext;

// Position, rotation, style and colours are not part of the key: the face and the painters apply them.
struct GlyphCacheKey {
    uint32_t primitive = 0;
    uint32_t attributes = 0;
    double fillets[8] = {};
    int32_t width = 0;  // gSizeX × 16, rounded
    int32_t height = 0; // gSizeY × 16, rounded
    uint32_t wind = 0;  // low byte of the wind setting
    uint32_t objectId = 0;
    double skewHorizontal = 0.0, skewVertical = 0.0;
    const void* object = nullptr; // the graphic itself, for paths
    // Every field equal; doubles compare by their bits, which gives the table a total order even for
    // NaN read from a file.
    bool operator==(const GlyphCacheKey& other) const;
    bool operator<(const GlyphCacheKey& other) const;
};

GlyphCacheKey MakeGlyphCacheKey(const GE_RECORD& graphic);

struct TakenGlyphKey {
    uint32_t flags = 0;
    uint32_t ownerKey = 0;
};

// Counts one more use of the graphic's key (making it when new) and lists it with the pass.
TakenGlyphKey TakeGlyphCacheKey(GlyphRenderContext& context, const GE_RECORD& graphic);
// Drops the pass's uses: paths whose count reaches 0 are purged at once, other keys wait on the
// released list until the table holds more than 100.
void ReleaseGlyphCacheKeys(GlyphRenderContext& context);
// Purges an unused key from Valdric's caches and the table: false when the key is not in the table;
// true, with nothing done, when it is in use.
bool PurgeGlyphCacheKey(const GlyphCacheKey& key);
// For tests: the entries of the table, and one key's use count and owner key (false when absent).
size_t GlyphCacheKeyCount();
bool FindGlyphCacheKey(const GlyphCacheKey& key, uint32_t& useCount, uint32_t& ownerKey);

// The number of a logo image name with its flips ("flipX" and "flipY" appended when set); numbers
// start at 1 and are never released.
uint32_t LogoImageKey(const std::u16string& name, bool flipX, bool flipY);

} // namespace restrel
