// The rendered-character caches: keys, linear look-up, stores with eviction by age, references per
// surface, purges, and the run-length form of grids.
#include "title/glyphs/render/CharacterCache.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "title/glyphs/paint/Image.h"
#include "title/glyphs/raster/CoverageGrid.h"
#include "title/glyphs/render/Character.h"
#include "title/imagecache/ReaderWriterLock.h"

namespace glyphs {

namespace {

// Keeps rendered grids and images in three caches and hands a value back when a key with the same
// bytes is looked up. MakeCacheKey builds the common key, and ShadowKey, BevelKey and ParameterKey
// fill its further parts. Lookup and the store calls both append a slot index to the surface's
// list; ReleaseSurface gives those uses back, and only an entry without uses can be evicted. The
// methods of a cache take no lock, while the budget and purge functions at the end do.
// CompressGrid and ExpandGrid convert between a grid and its run-length block.
void Put32(uint8_t* p, uint32_t v) {
    for (int32_t i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// The key holds bit patterns, so 0.0 and -0.0 give different keys: that costs a miss, not a wrong
// hit.
void PutDouble(uint8_t* p, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int32_t i = 0; i < 8; ++i) p[i] = uint8_t(bits >> (8 * i));
}

// The common part takes 4 + 4 + 80 + 16 × 48 + 8 + 16 = 880 bytes, so the shadow part starts at
// 880, the image part at 896, and the whole key is 952 bytes.
constexpr size_t kShadowAt = CacheKey::kCommonBytes;
constexpr size_t kImageAt = CacheKey::kCommonBytes + CacheKey::kShadowBytes;

// A pixel is four 16-bit tiles read as two words, the lower tile in the low half: word 1 of pixel
// 5 joins tiles 22 and 23.
uint32_t PixelWord(const uint16_t* grid, size_t pixel, int32_t word) {
    const uint16_t* tile = grid + 4 * pixel + 2 * size_t(word);
    return uint32_t(tile[0]) | uint32_t(tile[1]) << 16;
}

} // namespace

int32_t CacheKey::Code() const {
    return int32_t(Get32(bytes));
}
int32_t CacheKey::Flags() const {
    return int32_t(Get32(bytes + 4));
}
void CacheKey::SetFlags(int32_t flags) {
    Put32(bytes + 4, uint32_t(flags));
}

CacheKey MakeCacheKey(int32_t code, uint32_t flags, const GRFaceRecord& face,
                      const std::vector<CFragment>& fragments, double aspectRatio,
                      const double extraShear[2]) {
    CacheKey key;
    // The key has 16 fragment slots. Two characters that differ only in a 17th fragment would get
    // equal bytes, so such keys are kept out of the caches.
    key.cacheable = (flags & kFlagBypassCaches) == 0 && fragments.size() <= 16;
    uint8_t* p = key.bytes;
    Put32(p, uint32_t(code));
    Put32(p + 4, flags);
    const double faceValues[10] = {face.size,         face.verticalScale, face.horizontalScale, face.shearX,
                                   face.shearY,       face.rotation,      face.originX,         face.originY,
                                   face.perspectiveA, face.perspectiveB};
    for (int32_t i = 0; i < 10; ++i) PutDouble(p + 8 + 8 * i, faceValues[i]);
    p += 88;
    // The bound of 16 is needed even for a key that is not cacheable, or the writes would run over
    // the values behind the slots.
    for (size_t i = 0; i < fragments.size() && i < 16; ++i) {
        const CFragment& f = fragments[i];
        // Within a slot the ids are at 0, kind at 16, drawn at 20, angle at 24, width at 32 and
        // offset at 40. Bytes 21 to 23 and unused slots keep the zeros of the key's initialiser,
        // which the byte comparison relies on.
        uint8_t* slot = p + i * CacheKey::kFragmentBytes;
        std::memcpy(slot, f.ids, 16);
        Put32(slot + 16, uint32_t(f.kind));
        slot[20] = f.skip != 0 ? 0 : 1; // drawn
        PutDouble(slot + 24, f.angle);
        PutDouble(slot + 32, f.width);
        PutDouble(slot + 40, f.offset);
    }
    p += 16 * CacheKey::kFragmentBytes;
    PutDouble(p, aspectRatio);
    PutDouble(p + 8, extraShear[0]);
    PutDouble(p + 16, extraShear[1]);
    return key;
}

// The key is taken by value, so the caller's common key stays unchanged and can be extended again
// for another image.
CacheKey ShadowKey(CacheKey key, double softness, uint8_t casting) {
    PutDouble(key.bytes + kShadowAt, softness);
    key.bytes[kShadowAt + 8] = casting;
    return key;
}

// Fills bytes 896 to 919 of the key; ParameterKey writes from 920 on, so the two never overlap.
CacheKey BevelKey(CacheKey key, int32_t kind, double distance, double size) {
    Put32(key.bytes + kImageAt, uint32_t(kind));
    PutDouble(key.bytes + kImageAt + 8, distance);
    PutDouble(key.bytes + kImageAt + 16, size);
    return key;
}

CacheKey ParameterKey(CacheKey key, const uint8_t block[32]) {
    std::memcpy(key.bytes + kImageAt + 24, block, 32);
    return key;
}

// Frees values whatever their use counts, so no plan may still read a grid of this cache by then.
CCharacterCache::~CCharacterCache() {
    for (CacheEntry& entry : entries_) FreeValue(entry);
}

int32_t CCharacterCache::NextAge() {
    // As unsigned, -2 is 0xFFFFFFFE, and the next age would be 0xFFFFFFFF, which MakeRoom passes
    // over. Live entries are renumbered in array order instead: three of them get 0, 1 and 2, the
    // counter becomes 3 and the caller receives 4.
    if (ageCounter == -2) {
        int32_t n = 0;
        for (CacheEntry& entry : entries_)
            if (entry.value != nullptr) entry.age = n++;
        ageCounter = n;
    }
    return ++ageCounter;
}

// The null value left behind marks the slot as free. The byte count is not touched here, so
// MakeRoom subtracts the size itself.
void CCharacterCache::FreeValue(CacheEntry& entry) {
    if (kind_ == Kind::Grid) {
        std::free(entry.value);
        std::free(entry.expanded);
    } else if (entry.value != nullptr) {
        delete static_cast<CImage*>(entry.value);
    }
    entry.value = nullptr;
    entry.expanded = nullptr;
}

void* CCharacterCache::Lookup(const CacheKey& key, std::vector<int32_t>& list, FaceResults* results) {
    if (!key.cacheable) return nullptr;
    for (size_t i = 0; i < entries_.size(); ++i) {
        CacheEntry& entry = entries_[i];
        // A freed slot keeps its old key, so without the null test it could still match. Comparing
        // codes first spares most entries the 952-byte comparison.
        if (entry.value == nullptr || entry.key.Code() != key.Code()) continue;
        if (std::memcmp(entry.key.bytes, key.bytes, CacheKey::kBytes) != 0) continue;
        entry.age = NextAge();
        // Every hit adds one index and one use, even when the list already holds that index, so
        // ReleaseSurface can take back exactly one use per list item.
        list.push_back(int32_t(i));
        ++entry.useCount;
        if (results != nullptr) *results = entry.results;
        return entry.value;
    }
    return nullptr;
}

void CCharacterCache::MakeRoom(int32_t size) {
    // The sum is formed in 64 bits so that it cannot overflow. With a budget of 4194304, 4190000
    // bytes in use and 10000 wanted, entries go until at most 4184304 bytes remain.
    while (int64_t(bytesInUse_) + size > budget_) {
        CacheEntry* oldest = nullptr;
        for (CacheEntry& entry : entries_) {
            if (entry.value == nullptr || entry.useCount != 0 || uint32_t(entry.age) == 0xFFFFFFFFu) continue;
            if (oldest == nullptr || uint32_t(entry.age) < uint32_t(oldest->age)) oldest = &entry;
        }
        // When every remaining entry is in use, the store goes ahead and the cache exceeds its
        // budget.
        if (oldest == nullptr) return;
        bytesInUse_ -= oldest->size;
        FreeValue(*oldest);
    }
}

bool CCharacterCache::Store(CacheEntry entry, std::vector<int32_t>& list) {
    entry.age = NextAge();
    entry.useCount = 1;
    // Slots are reused but never erased or moved to another index, because surfaces hold plain
    // indexes into the array.
    size_t at = 0;
    while (at < entries_.size() && entries_[at].value != nullptr) ++at;
    if (at == entries_.size())
        entries_.push_back(entry);
    else
        entries_[at] = entry;
    list.push_back(int32_t(at));
    bytesInUse_ += entry.size;
    return true;
}

bool CCharacterCache::StoreGrid(const CacheKey& key, uint16_t* grid, const FaceResults& results,
                                bool compress, std::vector<int32_t>& list) {
    if (!key.cacheable || grid == nullptr) return false;
    CacheEntry entry;
    entry.key = key;
    entry.results = results;
    if (compress) {
        uint32_t* block = CompressGrid(grid, results.imageWidth, results.imageHeight);
        // On a false return the grid has not been taken over and still belongs to the caller.
        if (block == nullptr) return false;
        entry.value = block;
        // The original grid serves as the shared expanded one, so the first surface needs no
        // expansion. Only the packed block counts against the budget.
        entry.expanded = grid;
        entry.compressed = 1;
        entry.size = int32_t(block[0] * 4);
    } else {
        entry.value = grid;
        entry.size = int32_t(GridBytes(results.imageWidth, results.imageHeight));
    }
    MakeRoom(entry.size);
    return Store(entry, list);
}

bool CCharacterCache::StoreEmpty(const CacheKey& key, std::vector<int32_t>& list) {
    if (!key.cacheable) return false;
    auto* block = static_cast<uint8_t*>(std::malloc(1));
    if (block == nullptr) return false;
    *block = kEmptyCharacterByte;
    CacheEntry entry;
    entry.key = key;
    entry.value = block;
    // The one-byte block counts as size 0, but this call still evicts if the budget was lowered
    // below the bytes in use.
    MakeRoom(0);
    return Store(entry, list);
}

bool CCharacterCache::StoreImage(const CacheKey& key, CImage* image, std::vector<int32_t>& list) {
    if (!key.cacheable || image == nullptr) return false;
    CacheEntry entry;
    entry.key = key;
    entry.value = image;
    entry.size = int32_t(image->byteSize);
    MakeRoom(entry.size);
    image->keep = 1;
    return Store(entry, list);
}

void CCharacterCache::ReleaseSurface(std::vector<int32_t>& list) {
    for (int32_t index : list) {
        if (index < 0 || size_t(index) >= entries_.size()) continue;
        CacheEntry& entry = entries_[size_t(index)];
        // The entry stays stored at zero uses and can be found again; only the expanded copy of a
        // packed grid is dropped.
        if (--entry.useCount <= 0) {
            entry.useCount = 0;
            if (kind_ == Kind::Grid && entry.compressed != 0) {
                std::free(entry.expanded);
                entry.expanded = nullptr;
            }
        }
    }
    list.clear();
}

void CCharacterCache::Purge(uint32_t flags, int32_t code) {
    for (CacheEntry& entry : entries_) {
        if (entry.value == nullptr || uint32_t(entry.key.Flags()) != flags || entry.key.Code() != code)
            continue;
        // Flags of -1 include 0x8000, and a key with that bit is not cacheable, so no lookup
        // reaches the comparison with it. The value itself stays for surfaces still using it.
        entry.key.SetFlags(-1);
        entry.age = 0;
    }
}

uint16_t* CCharacterCache::ExpandedGrid(int32_t index) {
    CacheEntry& entry = entries_[size_t(index)];
    if (entry.compressed == 0) return static_cast<uint16_t*>(entry.value);
    // The cache owns the expanded grid. If expansion fails the pointer stays null and the next
    // call tries again.
    if (entry.expanded == nullptr) entry.expanded = ExpandGrid(static_cast<const uint32_t*>(entry.value));
    return entry.expanded;
}

// Example with 2 rows of 4 pixels: row 0 is uniform 0, row 1 has one pixel of uniform 2 and three
// mixed ones. The head takes 6 words, row 0 one word (0x00000004), row 1 eight (0x02000001, -3,
// six literal words), so the offsets are 6 and 7 and the total is 15.
uint32_t* CompressGrid(const uint16_t* grid, int32_t pixels, int32_t rows) {
    if (grid == nullptr || pixels < 0 || rows < 0) return nullptr;
    std::vector<uint32_t> data;
    std::vector<uint32_t> offsets;
    const uint32_t head = uint32_t(3 + rows + 1);
    for (int32_t y = 0; y < rows; ++y) {
        offsets.push_back(head + uint32_t(data.size()));
        const size_t first = size_t(y) * size_t(pixels);
        const auto code = [&](int32_t x) -> uint32_t {
            const uint32_t w0 = PixelWord(grid, first + size_t(x), 0),
                           w1 = PixelWord(grid, first + size_t(x), 1);
            // A pixel is uniform when both words repeat its lowest id; codes 0 to 15 leave the top
            // bit of a run word clear, so a negative word can mark a literal run.
            return w0 == w1 && w0 == UniformWord(w0 & 0xF) ? (w0 & 0xF) : 255u;
        };
        int32_t x = 0;
        while (x < pixels) {
            const uint32_t c = code(x);
            int32_t end = x + 1;
            while (end < pixels && code(end) == c) ++end;
            const uint32_t run = uint32_t(end - x);
            if (c != 255u) {
                data.push_back((c << 24) | run);
            } else {
                data.push_back(uint32_t(-int32_t(run)));
                for (int32_t k = x; k < end; ++k) {
                    data.push_back(PixelWord(grid, first + size_t(k), 0));
                    data.push_back(PixelWord(grid, first + size_t(k), 1));
                }
            }
            x = end;
        }
    }
    const size_t total = head + data.size();
    auto* block = static_cast<uint32_t*>(std::malloc(total * 4));
    if (block == nullptr) return nullptr;
    block[0] = uint32_t(total);
    block[1] = uint32_t(rows);
    block[2] = uint32_t(pixels);
    for (int32_t y = 0; y < rows; ++y) block[3 + y] = offsets[size_t(y)];
    // The end offset lets ExpandGrid bound the last row like the others, by the offset that
    // follows.
    block[3 + rows] = uint32_t(total);
    std::memcpy(block + head, data.data(), data.size() * 4);
    return block;
}

uint16_t* ExpandGrid(const uint32_t* block) {
    const int32_t rows = int32_t(block[1]), pixels = int32_t(block[2]);
    const size_t words = size_t(rows) * size_t(pixels) * 2;
    // The extra byte keeps the request above zero for an empty grid, so null can only mean that
    // memory ran out.
    auto* grid = static_cast<uint16_t*>(std::malloc(words * 4 + 1));
    if (grid == nullptr) return nullptr;
    std::memset(grid, 0, words * 4);
    size_t out = 0;
    const auto put = [&](uint32_t w) {
        if (out >= words) return;
        grid[2 * out] = uint16_t(w);
        grid[2 * out + 1] = uint16_t(w >> 16);
        ++out;
    };
    for (int32_t y = 0; y < rows; ++y) {
        uint32_t at = block[3 + y];
        const uint32_t end = block[3 + y + 1];
        // Each row starts at its own place, so a row whose runs fall short leaves zeros and does
        // not shift the rows below.
        out = size_t(y) * size_t(pixels) * 2;
        while (at < end) {
            const int32_t n = int32_t(block[at++]);
            if (n < 0) {
                for (int64_t k = 0; k < -2 * int64_t(n) && at < end; ++k) put(block[at++]);
            } else {
                const uint32_t w = UniformWord(uint32_t(n) >> 24);
                for (uint32_t k = 0; k < 2 * (uint32_t(n) & 0xFFFFFF); ++k) put(w);
            }
        }
    }
    return grid;
}

imagecache::ReaderWriterLock& CharacterLock() {
    static imagecache::ReaderWriterLock lock;
    return lock;
}

CCharacterCache& GridCache() {
    static CCharacterCache cache(CCharacterCache::Kind::Grid, 0x400000);
    return cache;
}

CCharacterCache& ShadowCache() {
    static CCharacterCache cache(CCharacterCache::Kind::Shadow, 0x400000);
    return cache;
}

CCharacterCache& ImageCache() {
    static CCharacterCache cache(CCharacterCache::Kind::Image, 0x800000);
    return cache;
}

namespace {
int32_t Megabytes(int32_t n) {
    // The upper limit keeps the shift within int32_t: 2047 << 20 is 2146435072, while 2048 << 20
    // would be 2^31.
    const int32_t m = n < 1 ? 1 : (n > 2047 ? 2047 : n);
    return m << 20;
}
} // namespace

void SetCacheSizes(int32_t grids, int32_t shadows, int32_t images) {
    // Budgets are only recorded here; a cache above its new budget shrinks at its next store.
    imagecache::WriterSection section(CharacterLock());
    GridCache().SetBudget(Megabytes(grids));
    ShadowCache().SetBudget(Megabytes(shadows));
    ImageCache().SetBudget(Megabytes(images));
}

void PurgeCharacters(uint32_t flags, int32_t code) {
    // One section covers all three caches, whose keys share the code and flags at the front, so
    // another holder of the lock never sees a character purged from only some of them.
    imagecache::WriterSection section(CharacterLock());
    GridCache().Purge(flags, code);
    ShadowCache().Purge(flags, code);
    ImageCache().Purge(flags, code);
}

} // namespace glyphs
