// The glyph cache key table and the logo image numbers.
#include "title/document/rendering/GlyphKeys.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <list>
#include <map>
#include <set>
#include <tuple>

#include "title/document/model/Module.h"
#include "title/document/rendering/GlyphCalls.h"
#include "title/document/rendering/RenderContext.h"
#include "title/imagecache/ReaderWriterLock.h"

namespace restrel {

namespace {

// Owner ids are 24-bit; 0 is never given out.
constexpr uint32_t kOwnerIdMask = 0xFFFFFFu;
// Unused keys other than paths stay cached until the table holds more than this.
constexpr size_t kKeptUnusedKeys = 100;

bool IsPathPrimitive(uint32_t primitive) {
    return primitive >= 16 && primitive <= 18;
}

// Both operators compare this one tuple, so equality and order cannot disagree. A field added to
// the key must be added here too, or graphics that differ only in it would share cached
// characters. By their bits, 0.0 and -0.0 count as different.
auto Tied(const GlyphCacheKey& k) {
    const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    return std::make_tuple(k.primitive, k.attributes, bits(k.fillets[0]), bits(k.fillets[1]),
                           bits(k.fillets[2]), bits(k.fillets[3]), bits(k.fillets[4]), bits(k.fillets[5]),
                           bits(k.fillets[6]), bits(k.fillets[7]), k.width, k.height, k.wind, k.objectId,
                           bits(k.skewHorizontal), bits(k.skewVertical), k.object);
}

// trunc(v × 16 + 0.5), within the 32-bit range (NaN gives 0).
int32_t Sixteenths(double v) {
    // Sizes that round to the same sixteenth share a key: 10.03 gives trunc(160.98) = 160, while
    // 10.04 gives trunc(161.14) = 161.
    const double t = std::trunc(v * 16.0 + 0.5);
    // std::clamp would pass NaN through, and converting that to an integer is undefined;
    // infinities are left to the clamp.
    if (!(t == t)) return 0;
    return int32_t(std::clamp(t, -2147483648.0, 2147483647.0));
}

struct KeyEntry {
    uint32_t useCount = 0;
    uint32_t ownerKey = 0;
    uint32_t flags = 0;
};

// `ids` holds the id part (ownerKey >> 8) of the entries, so the two must change together.
// `released` may still list a key that has been taken again, because taking does not unlist it.
struct KeyTable {
    std::map<GlyphCacheKey, KeyEntry> entries;
    std::set<uint32_t> ids;
    uint32_t hint = 1;
    std::list<GlyphCacheKey> released; // oldest first
};

KeyTable& Table() {
    static KeyTable table;
    return table;
}

// Holds the module's glyph key lock exclusively.
struct KeyLock {
    // Must be declared before `section`, whose initializer reads it. When the module has no lock,
    // `section` stays null and nothing is held.
    imagecache::ReaderWriterLock* lock = Module().glyphKeyLock.get();
    std::unique_ptr<imagecache::WriterSection> section =
        lock ? std::make_unique<imagecache::WriterSection>(*lock) : nullptr;
};

uint32_t NewOwnerId(KeyTable& table) {
    // The search starts at the hint and wraps from 0xFFFFFF past 0 to 1, so a freed id can be
    // given out again.
    uint32_t id = table.hint & kOwnerIdMask;
    while (id == 0 || table.ids.count(id)) id = (id + 1) & kOwnerIdMask;
    table.ids.insert(id);
    table.hint = (id + 1) & kOwnerIdMask;
    return id;
}

// Primitives 16 and 17 give 0x5005 whatever the wind; 18 gives 0x5005 with wind 0 and 0x6005
// otherwise; other primitives give 0x4005.
uint32_t KeyFlags(const GlyphCacheKey& key) {
    uint32_t flags = 0x4005;
    if (IsPathPrimitive(key.primitive) && (key.wind == 0 || key.primitive == 16 || key.primitive == 17))
        flags |= 0x1000;
    if (key.primitive == 18 && key.wind != 0) flags |= 0x2000;
    return flags;
}

// The caller must hold the key lock; taking it in here would nest it inside ReleaseGlyphCacheKeys.
bool PurgeLocked(KeyTable& table, const GlyphCacheKey& key) {
    auto at = table.entries.find(key);
    if (at == table.entries.end()) return false;
    if (at->second.useCount != 0) return true;
    const uint32_t id = at->second.ownerKey >> 8;
    // Lets the lowest freed id be found first: with the hint at 9, freeing id 5 sets it back to 5.
    table.hint = std::min(table.hint, id);
    // Reads the entry, so it comes before the erase. Without this purge, a later graphic of the
    // same primitive given this id would have the same owner key as the old characters.
    GlyphCalls().purgeCharacters(at->second.flags, int32_t(at->second.ownerKey));
    table.ids.erase(id);
    table.entries.erase(at);
    return true;
}

} // namespace

bool GlyphCacheKey::operator==(const GlyphCacheKey& other) const {
    return Tied(*this) == Tied(other);
}

bool GlyphCacheKey::operator<(const GlyphCacheKey& other) const {
    return Tied(*this) < Tied(other);
}

GlyphCacheKey MakeGlyphCacheKey(const GE_RECORD& graphic) {
    GlyphCacheKey key;
    key.primitive = graphic.primitive;
    key.attributes = graphic.attributes;
    std::copy(std::begin(graphic.fillets), std::end(graphic.fillets), key.fillets);
    key.width = Sixteenths(graphic.size.x);
    key.height = Sixteenths(graphic.size.y);
    key.wind = graphic.windBeziers;
    const bool path = IsPathPrimitive(graphic.primitive);
    key.objectId = path ? graphic.id : 0;
    key.skewHorizontal = graphic.skewHorizontal;
    key.skewVertical = graphic.skewVertical;
    // A path's control points are not in the key, so its address and id stand in for them: two
    // paths of the same shape get separate keys. The address is only compared, never followed.
    key.object = path ? &graphic : nullptr;
    return key;
}

TakenGlyphKey TakeGlyphCacheKey(GlyphRenderContext& context, const GE_RECORD& graphic) {
    const GlyphCacheKey key = MakeGlyphCacheKey(graphic);
    KeyLock hold;
    KeyTable& table = Table();
    auto at = table.entries.find(key);
    if (at != table.entries.end()) {
        ++at->second.useCount;
    } else {
        KeyEntry entry;
        entry.useCount = 1;
        // Id 3 with primitive 18 gives 3 × 256 + 18 = 786. Shifting right by 8 recovers the id
        // only while the primitive is below 256.
        entry.ownerKey = NewOwnerId(table) * 256u + key.primitive;
        entry.flags = KeyFlags(key);
        at = table.entries.emplace(key, entry).first;
    }
    // Listed once per use, so a graphic taken twice in a pass adds two to the count and is also
    // released twice.
    context.cacheKeys.push_back(key);
    return {at->second.flags, at->second.ownerKey};
}

void ReleaseGlyphCacheKeys(GlyphRenderContext& context) {
    KeyLock hold;
    KeyTable& table = Table();
    for (const GlyphCacheKey& key : context.cacheKeys) {
        auto at = table.entries.find(key);
        if (at == table.entries.end()) continue;
        if (at->second.useCount > 0) --at->second.useCount;
        if (at->second.useCount != 0) continue;
        if (IsPathPrimitive(key.primitive)) {
            PurgeLocked(table, key);
            continue;
        }
        // Removing first keeps a key in the list at most once and moves it to the newest end, so
        // the walk below reaches the longest unused keys first.
        table.released.remove(key);
        table.released.push_back(key);
    }
    // The walk ends at the list's end even when the table still holds more (the rest is in use).
    for (auto it = table.released.begin();
         it != table.released.end() && table.entries.size() > kKeptUnusedKeys;) {
        // True also comes back for a key in use, which is then only unlisted; it is listed again
        // when its count falls to 0.
        if (PurgeLocked(table, *it))
            it = table.released.erase(it);
        else
            ++it;
    }
}

bool PurgeGlyphCacheKey(const GlyphCacheKey& key) {
    KeyLock hold;
    return PurgeLocked(Table(), key);
}

size_t GlyphCacheKeyCount() {
    KeyLock hold;
    return Table().entries.size();
}

bool FindGlyphCacheKey(const GlyphCacheKey& key, uint32_t& useCount, uint32_t& ownerKey) {
    KeyLock hold;
    auto at = Table().entries.find(key);
    if (at == Table().entries.end()) return false;
    useCount = at->second.useCount;
    ownerKey = at->second.ownerKey;
    return true;
}

uint32_t LogoImageKey(const std::u16string& name, bool flipX, bool flipY) {
    std::u16string full = name;
    if (flipX) full += u"flipX";
    if (flipY) full += u"flipY";
    return WithModuleMutex([&] {
        static std::map<std::u16string, uint32_t> numbers;
        static uint32_t counter = 1;
        // The counter moves on only when the name was new, so numbers run without gaps and a
        // repeated name gets its first number back.
        auto [at, made] = numbers.emplace(full, counter);
        if (made) ++counter;
        return at->second;
    });
}

} // namespace restrel
