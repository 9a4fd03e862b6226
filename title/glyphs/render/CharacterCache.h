// The rendered-character caches: finished grids (with the face results a plan needs), soft-shadow
// images and painter images, keyed by everything that decides them. Entries stay in one array so an
// index stays valid; each surface keeps, per cache, the indexes it holds, and closing it gives them
// back. Unused entries are evicted oldest first when a store passes the byte budget. The caches have
// no lock of their own: the character lock guards them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "title/glyphs/GlyphRecords.h"

namespace imagecache {
class ReaderWriterLock;
}

namespace glyphs {

class CFragment;
class CImage;

// The process-wide character lock (re-entrant): held for the whole of a finish, and around the steps of
// closing, purging and budgeting that touch the caches.
imagecache::ReaderWriterLock& CharacterLock();

// The key of all three caches, compared byte for byte; unused bytes are zero.
struct CacheKey {
    static constexpr size_t kFragmentBytes = 48;
    static constexpr size_t kCommonBytes = 4 + 4 + 80 + 16 * kFragmentBytes + 8 + 16;
    static constexpr size_t kShadowBytes = 16; // softness (double), casting slot (byte)
    static constexpr size_t kImageBytes = 56;  // kind, distance, size, 32-byte parameter block
    static constexpr size_t kBytes = kCommonBytes + kShadowBytes + kImageBytes;
    uint8_t bytes[kBytes] = {};
    // False for character flag 0x8000 or more than 16 fragments: neither looked up nor stored.
    bool cacheable = false;

    int32_t Code() const;
    int32_t Flags() const;
    void SetFlags(int32_t flags);
};

// The common key: code, flags, face record, fragments (painter ids, kind, drawn or not, angle, width,
// offset), pixel aspect ratio, extra shear pair.
CacheKey MakeCacheKey(int32_t code, uint32_t flags, const GRFaceRecord& face,
                      const std::vector<CFragment>& fragments, double aspectRatio,
                      const double extraShear[2]);
// The key with the shadow's softness and casting slot.
CacheKey ShadowKey(CacheKey key, double softness, uint8_t casting);
// The key with a bevel's kind, distance parameter and size, or with a stack painter's parameter block.
CacheKey BevelKey(CacheKey key, int32_t kind, double distance, double size);
CacheKey ParameterKey(CacheKey key, const uint8_t block[32]);

// What the grid cache keeps of the face beside the grid.
struct FaceResults {
    int32_t imageWidth = 0, imageHeight = 0;
    int32_t originColumn = 0, originRow = 0;
    double reference[4] = {}; // width, height, corner x, corner y
    double box[8] = {};
    double outerBox[8] = {};
    double projectedOrigin[2] = {};
};

struct CacheEntry {
    CacheKey key;
    void* value = nullptr;        // grid block (malloc) or CImage; null: free
    uint16_t* expanded = nullptr; // grid cache, compressed entry: the grid its plans share
    int32_t compressed = 0;
    int32_t size = 0; // bytes counted against the budget
    FaceResults results;
    int32_t age = 0;
    int32_t useCount = 0;
};

class CCharacterCache {
public:
    enum class Kind { Grid, Shadow, Image };
    CCharacterCache(Kind kind, int32_t budget) : kind_(kind), budget_(budget) {}
    ~CCharacterCache();
    CCharacterCache(const CCharacterCache&) = delete;
    CCharacterCache& operator=(const CCharacterCache&) = delete;

    // The value of the first live entry with this key, or null; a hit appends the entry to the list,
    // counts a use and renews its age; the grid cache also copies its face results out.
    void* Lookup(const CacheKey& key, std::vector<int32_t>& list, FaceResults* results = nullptr);
    // Grid cache: keeps the grid (malloc'd, width × height pixels), compressed when asked; the cache
    // owns it from here on. Nothing is stored for a key that is not cacheable.
    bool StoreGrid(const CacheKey& key, uint16_t* grid, const FaceResults& results, bool compress,
                   std::vector<int32_t>& list);
    // Grid cache: the empty character, a one-byte block holding 74.
    bool StoreEmpty(const CacheKey& key, std::vector<int32_t>& list);
    // Shadow and image caches: keeps the image (its keep flag is set).
    bool StoreImage(const CacheKey& key, CImage* image, std::vector<int32_t>& list);
    // Drops the list's references and empties it.
    void ReleaseSurface(std::vector<int32_t>& list);
    // Entries of these flags and code never match again and are evicted first.
    void Purge(uint32_t flags, int32_t code);
    void SetBudget(int32_t bytes) { budget_ = bytes; }
    // The grid a compressed entry's plans share, expanded on the first call.
    uint16_t* ExpandedGrid(int32_t index);

    const std::vector<CacheEntry>& Entries() const { return entries_; }
    CacheEntry& Entry(int32_t index) { return entries_[size_t(index)]; }
    int32_t BytesInUse() const { return bytesInUse_; }
    int32_t Budget() const { return budget_; }
    int32_t ageCounter = 0; // public for tests of the renumbering

private:
    int32_t NextAge();
    void FreeValue(CacheEntry& entry);
    void MakeRoom(int32_t size);
    bool Store(CacheEntry entry, std::vector<int32_t>& list);

    Kind kind_;
    int32_t budget_;
    int32_t bytesInUse_ = 0;
    std::vector<CacheEntry> entries_;
};

// The run-length form of a grid of rows × pixels: 32-bit words (total, rows, pixels, row offsets, end
// offset, runs). Allocated with malloc.
uint32_t* CompressGrid(const uint16_t* grid, int32_t pixels, int32_t rows);
// A new grid (malloc) from a compressed block; null when memory runs out.
uint16_t* ExpandGrid(const uint32_t* block);

// The process-wide caches: grids 4 MB, shadows 4 MB, images 8 MB.
CCharacterCache& GridCache();
CCharacterCache& ShadowCache();
CCharacterCache& ImageCache();
// Budgets of max(1, n) megabytes.
void SetCacheSizes(int32_t grids, int32_t shadows, int32_t images);
void PurgeCharacters(uint32_t flags, int32_t code);

inline constexpr uint32_t kFlagBypassCaches = 0x8000;
inline constexpr uint8_t kEmptyCharacterByte = 74;

} // namespace glyphs
