// The compound file's writer and reader: header, sector allocation tables, mini stream and the
// directory's red-black trees, in the little-endian layout of structured storage.
#include "outside/aaf/CompoundFile.h"

#include "base/ByteOrder.h"

#include <algorithm>
#include <set>
#include <utility>

namespace aaf::cfb {

namespace {

// Turns a tree of named storages and byte streams into one compound-file image, and parses such an
// image back into a tree that is searched by name. The writing side keeps entries in a vector and
// identifies them by index; Finish links siblings into trees, assigns sectors, and only then
// allocates and fills the output, because the header and directory depend on the sector counts.
// The reading side checks everything but the ordinary streams in its constructor, in order of
// dependency: header, allocation table, directory, mini stream, tree. Chain follows the sector
// links of directory, mini data and streams alike, so its checks cover them all. A Reader holds
// only a span of the caller's bytes and reads large streams from it on demand.
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
// Finish enters this value for the table's own sectors, and kDifatSector for those of the
// extension, so that neither looks free or part of a stream.
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
// The same bits as kFreeSector, but in another role: an entry index in the left, right and child
// links that means no entry, equal to Reader::kNone.
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint32_t kSectorSize = 4096;
constexpr uint32_t kMiniSectorSize = 64;
// Streams shorter than this live in the mini stream.
constexpr uint32_t kMiniStreamCutoff = 4096;
constexpr uint32_t kEntrySize = 128;
constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint8_t kTypeStorage = 1;
constexpr uint8_t kTypeStream = 2;
constexpr uint8_t kTypeRoot = 5;

// Rounds up, so a partly filled block counts whole: 100 bytes in blocks of 64 give (100 + 63) / 64
// = 2, and 0 bytes give 0. The sum wraps for sizes near the top of 64 bits, so the reader compares
// stream sizes with the file's length before they get here.
uint64_t Blocks(uint64_t bytes, uint64_t block) {
    return (bytes + block - 1) / block;
}

// Writes 16 bytes: the first three fields little-endian, the last eight in their own order.
// GetGuid is the mirror image, so the two have to change together.
void PutGuid(uint8_t* at, const com::GUID& id) {
    byteorder::PutLE32(at, id.data1);
    byteorder::PutLE16(at + 4, id.data2);
    byteorder::PutLE16(at + 6, id.data3);
    std::copy(id.data4, id.data4 + 8, at + 8);
}

com::GUID GetGuid(const uint8_t* at) {
    com::GUID id{};
    id.data1 = byteorder::GetLE32(at);
    id.data2 = byteorder::GetLE16(at + 4);
    id.data3 = byteorder::GetLE16(at + 6);
    std::copy(at + 8, at + 16, id.data4);
    return id;
}

// The directory's order of names: shorter first, then unit by unit with letters in upper case.
char16_t Upper(char16_t unit) {
    // Besides a to z this covers the Latin-1 letters whose capitals lie 0x20 lower, so 0xE9
    // becomes 0xC9. 0xF7 is the division sign and stays; so does 0xFF, whose capital is outside
    // Latin-1.
    if ((unit >= u'a' && unit <= u'z') || (unit >= 0xE0 && unit <= 0xFE && unit != 0xF7)) return unit - 0x20;
    return unit;
}
// A name with its letters in upper case: two names the same so are one name to the format, as they
// are to the directory's order.
std::u16string Folded(const std::u16string& name) {
    std::u16string folded(name);
    for (char16_t& unit : folded) unit = Upper(unit);
    return folded;
}
bool Before(const std::u16string& a, const std::u16string& b) {
    // Length decides before any letter does: "b" comes before "aa".
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        const char16_t x = Upper(a[i]), y = Upper(b[i]);
        if (x != y) return x < y;
    }
    // Names equal after folding are not before one another, which std::sort needs for a strict
    // ordering.
    return false;
}

} // namespace

Writer::Writer() {
    // The root has to be entry 0: Finish stores the mini stream's start and size there, and
    // callers name it as parent 0. It bypasses Add, so it has no parent and no place in names_.
    entries_.push_back({u"Root Entry", kTypeRoot});
}

// The parent must be 0 or an index that AddStorage returned, since it is used here without a
// check. The new entry's index is the vector's size before the push.
uint32_t Writer::Add(uint32_t parent, std::u16string name, uint8_t type) {
    if (name.empty() || name.size() > kMaxNameUnits) throw Error("a compound-file name of 1 to 31 units");
    // One insertion both tests and records the name. The key holds the parent, so the same name
    // may recur in another storage; it is folded only in the key, and the entry keeps its
    // spelling.
    if (!names_.emplace(parent, Folded(name)).second)
        throw Error("two names in a storage that differ in letter case only, or not at all");
    const auto index = uint32_t(entries_.size());
    entries_.push_back({std::move(name), type});
    entries_[parent].children.push_back(index);
    return index;
}

uint32_t Writer::AddStorage(uint32_t parent, std::u16string name, const com::GUID& clsid) {
    const uint32_t index = Add(parent, std::move(name), kTypeStorage);
    entries_[index].clsid = clsid;
    return index;
}

void Writer::AddStream(uint32_t parent, std::u16string name, std::vector<uint8_t> bytes) {
    const uint32_t index = Add(parent, std::move(name), kTypeStream);
    entries_[index].bytes = std::move(bytes);
}

// The root is made without a class identifier, so this is the way to give it one; index 0 is
// accepted like any other storage.
void Writer::SetClass(uint32_t storage, const com::GUID& clsid) {
    entries_[storage].clsid = clsid;
}

// The storage's children as a balanced binary tree in name order: the middle of each range its root,
// so that all empty links lie on the last two levels; the nodes of the deepest level are red and the
// others black, which gives every path the same number of black nodes.
void Writer::Tree(uint32_t storage) {
    std::vector<uint32_t> sorted = entries_[storage].children;
    if (sorted.empty()) return;
    std::sort(sorted.begin(), sorted.end(),
              [this](uint32_t a, uint32_t b) { return Before(entries_[a].name, entries_[b].name); });
    struct Range {
        size_t begin, end;
        // The field that receives the index of this range's root: the storage's child link, or a
        // node's left or right. The pointers into entries_ stay valid because no entry is added
        // while the tree is built.
        uint32_t* link;
        uint32_t depth;
    };
    std::vector<Range> ranges = {{0, sorted.size(), &entries_[storage].child, 0}};
    std::vector<std::pair<uint32_t, uint32_t>> depths; // entry, depth
    uint32_t deepest = 0;
    while (!ranges.empty()) {
        const Range range = ranges.back();
        ranges.pop_back();
        if (range.begin >= range.end) continue;
        // With four sorted children, [0,4) picks 2 as root, [0,2) picks 1 and [3,4) picks 3 at
        // depth 1, and [0,1) picks 0 at depth 2. Only child 0 is then red, and each path has two
        // black nodes.
        const size_t middle = range.begin + (range.end - range.begin) / 2;
        const uint32_t node = sorted[middle];
        *range.link = node;
        depths.emplace_back(node, range.depth);
        deepest = std::max(deepest, range.depth);
        ranges.push_back({range.begin, middle, &entries_[node].left, range.depth + 1});
        ranges.push_back({middle + 1, range.end, &entries_[node].right, range.depth + 1});
    }
    // The colour can be set only now, when the deepest level is known. A single child has depth 0
    // and stays black, as the root of a red-black tree must.
    for (const auto& [node, depth] : depths) entries_[node].red = deepest > 0 && depth == deepest;
}

std::vector<uint8_t> Writer::Finish() {
    for (uint32_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].type != kTypeStream) Tree(i);

    // The mini stream and its allocation table.
    std::vector<uint8_t> mini;
    std::vector<uint32_t> miniFat;
    std::vector<uint32_t> big; // streams in sectors of their own
    for (uint32_t i = 1; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        // An empty stream takes no sector in either table; its start stays at the end-of-chain
        // value and the directory gives it size 0.
        if (entry.type != kTypeStream || entry.bytes.empty()) continue;
        if (entry.bytes.size() >= kMiniStreamCutoff) {
            big.push_back(i);
            continue;
        }
        // The chain's first mini sector is the next unused table index. A first stream of 100
        // bytes gets start 0 and the entries 1 and end-of-chain, and the mini stream grows to 128
        // bytes.
        entry.start = uint32_t(miniFat.size());
        const auto count = uint32_t(Blocks(entry.bytes.size(), kMiniSectorSize));
        for (uint32_t k = 1; k < count; ++k) miniFat.push_back(entry.start + k);
        miniFat.push_back(kEndOfChain);
        mini.insert(mini.end(), entry.bytes.begin(), entry.bytes.end());
        // Padding to a whole mini sector keeps table index k at byte k * 64 of the mini stream;
        // without it the next stream would begin at the wrong place.
        mini.resize(size_t(miniFat.size()) * kMiniSectorSize, 0);
    }

    // The mini table's last sector ends in free entries.
    if (!miniFat.empty())
        miniFat.resize(size_t(Blocks(miniFat.size(), kSectorSize / 4)) * (kSectorSize / 4), kFreeSector);

    // Sectors in file order: big streams, the mini stream, the mini table, the directory; then the
    // allocation table and its extension, sized to cover every sector including their own.
    std::vector<uint32_t> fat;
    // Appends one run of consecutive sectors to the table and returns its first index: 10000 bytes
    // at sector 5 give the entries 6, 7 and end-of-chain. At least one entry is added even for 0
    // bytes, so the callers leave out empty parts.
    const auto chain = [&fat](uint64_t bytes) {
        const auto first = uint32_t(fat.size());
        const auto count = uint32_t(Blocks(bytes, kSectorSize));
        for (uint32_t k = 1; k < count; ++k) fat.push_back(first + k);
        fat.push_back(kEndOfChain);
        return first;
    };
    for (uint32_t i : big) entries_[i].start = chain(entries_[i].bytes.size());
    entries_[0].start = mini.empty() ? kEndOfChain : chain(mini.size());
    const uint32_t miniFatFirst = miniFat.empty() ? kEndOfChain : chain(uint64_t(miniFat.size()) * 4);
    const auto miniFatSectors = uint32_t(Blocks(uint64_t(miniFat.size()) * 4, kSectorSize));
    // A sector holds 4096 / 128 = 32 entries and the directory fills whole sectors, so 33 entries
    // take 8192 bytes.
    const uint64_t directoryBytes = Blocks(entries_.size(), kSectorSize / kEntrySize) * kSectorSize;
    const uint32_t directoryFirst = chain(directoryBytes);
    const auto directorySectors = uint32_t(directoryBytes / kSectorSize);
    const auto dataSectors = uint32_t(fat.size());
    constexpr uint32_t kPerSector = kSectorSize / 4;
    uint32_t fatSectors = uint32_t(Blocks(dataSectors, kPerSector));
    uint32_t difatSectors = 0;
    // The table must also describe its own sectors and those of its extension, so its size depends
    // on itself. With 1024 data sectors one table sector is too few (1024 < 1025), and the second
    // pass accepts two (2048 >= 1026). The extension is needed once the 109 header slots are used
    // up.
    for (;;) {
        difatSectors = fatSectors > 109 ? uint32_t(Blocks(fatSectors - 109, kPerSector - 1)) : 0;
        if (uint64_t(fatSectors) * kPerSector >= uint64_t(dataSectors) + fatSectors + difatSectors) break;
        ++fatSectors;
    }
    const uint32_t fatFirst = dataSectors;
    for (uint32_t k = 0; k < fatSectors; ++k) fat.push_back(kFatSector);
    const uint32_t difatFirst = difatSectors ? uint32_t(fat.size()) : kEndOfChain;
    for (uint32_t k = 0; k < difatSectors; ++k) fat.push_back(kDifatSector);
    // Counted before the table is padded: the free entries added next fill its last sector but
    // stand for no sector in the file.
    const auto totalSectors = uint32_t(fat.size());
    fat.resize(size_t(fatSectors) * kPerSector, kFreeSector);

    std::vector<uint8_t> out(size_t(totalSectors + 1) * kSectorSize, 0);
    // The header takes up the first 4096 bytes, so sector 0 starts at offset 4096. The returned
    // pointers hold because `out` has its final size already.
    const auto sector = [&out](uint32_t index) { return out.data() + size_t(index + 1) * kSectorSize; };

    // Header.
    uint8_t* header = out.data();
    std::copy(kSignature, kSignature + 8, header);
    byteorder::PutLE16(header + 0x18, 0x003E);
    byteorder::PutLE16(header + 0x1A, 0x0004);
    byteorder::PutLE16(header + 0x1C, 0xFFFE);
    byteorder::PutLE16(header + 0x1E, 12);
    byteorder::PutLE16(header + 0x20, 6);
    byteorder::PutLE32(header + 0x28, directorySectors);
    byteorder::PutLE32(header + 0x2C, fatSectors);
    byteorder::PutLE32(header + 0x30, directoryFirst);
    byteorder::PutLE32(header + 0x38, kMiniStreamCutoff);
    byteorder::PutLE32(header + 0x3C, miniFatFirst);
    byteorder::PutLE32(header + 0x40, miniFatSectors);
    byteorder::PutLE32(header + 0x44, difatFirst);
    byteorder::PutLE32(header + 0x48, difatSectors);
    for (uint32_t k = 0; k < 109; ++k)
        byteorder::PutLE32(header + 0x4C + 4 * k, k < fatSectors ? fatFirst + k : kFreeSector);

    // Streams, mini stream, mini table.
    for (uint32_t i : big)
        std::copy(entries_[i].bytes.begin(), entries_[i].bytes.end(), sector(entries_[i].start));
    if (!mini.empty()) std::copy(mini.begin(), mini.end(), sector(entries_[0].start));
    for (size_t k = 0; k < miniFat.size(); ++k) byteorder::PutLE32(sector(miniFatFirst) + 4 * k, miniFat[k]);

    // Directory.
    for (size_t i = 0; i < Blocks(entries_.size(), kSectorSize / kEntrySize) * (kSectorSize / kEntrySize);
         ++i) {
        uint8_t* at = sector(directoryFirst) + i * kEntrySize;
        // The zeroed buffer already gives a spare entry type 0, which the reader takes as unused.
        // Its links still need writing, since 0 would point to the root.
        if (i >= entries_.size()) {
            byteorder::PutLE32(at + 0x44, kNoStream);
            byteorder::PutLE32(at + 0x48, kNoStream);
            byteorder::PutLE32(at + 0x4C, kNoStream);
            continue;
        }
        const Entry& entry = entries_[i];
        for (size_t k = 0; k < entry.name.size(); ++k) byteorder::PutLE16(at + 2 * k, entry.name[k]);
        // The length is in bytes and counts the terminating zero: "Root Entry" gives (10 + 1) * 2
        // = 22. The limit of 31 units gives 64, which fills the name field exactly.
        byteorder::PutLE16(at + 0x40, uint16_t((entry.name.size() + 1) * 2));
        at[0x42] = entry.type;
        at[0x43] = entry.red ? 0 : 1;
        byteorder::PutLE32(at + 0x44, entry.left);
        byteorder::PutLE32(at + 0x48, entry.right);
        byteorder::PutLE32(at + 0x4C, entry.child);
        PutGuid(at + 0x50, entry.clsid);
        const bool stream = entry.type == kTypeStream;
        // The root's size and start describe the mini stream, a stream's describe its own bytes,
        // and a storage has 0 for both.
        const uint64_t size = i == 0 ? mini.size() : stream ? entry.bytes.size() : 0;
        byteorder::PutLE32(at + 0x74, stream || i == 0 ? (size ? entry.start : kEndOfChain) : 0);
        byteorder::PutLE32(at + 0x78, uint32_t(size));
        byteorder::PutLE32(at + 0x7C, uint32_t(size >> 32));
    }

    // Allocation table and its extension.
    // The table's sectors, like the mini table's, follow one another.
    for (size_t k = 0; k < fat.size(); ++k) byteorder::PutLE32(sector(fatFirst) + 4 * k, fat[k]);
    for (uint32_t d = 0; d < difatSectors; ++d) {
        uint8_t* at = sector(difatFirst + d);
        for (uint32_t k = 0; k < kPerSector - 1; ++k) {
            // The extension goes on where the header's 109 slots end, with 1023 numbers to a
            // sector: slot 0 of its second sector holds table sector 109 + 1023 = 1132. The last
            // slot is kept for the link to the next extension sector.
            const uint64_t fatIndex = 109 + uint64_t(d) * (kPerSector - 1) + k;
            byteorder::PutLE32(at + 4 * k,
                               fatIndex < fatSectors ? fatFirst + uint32_t(fatIndex) : kFreeSector);
        }
        byteorder::PutLE32(at + 4 * (kPerSector - 1),
                           d + 1 < difatSectors ? difatFirst + d + 1 : kEndOfChain);
    }
    return out;
}

Reader::Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {
    // 512 bytes cover all the header fields read below, up to the end of the 109 slots at 0x4C +
    // 436, so those reads need no check of their own.
    if (bytes.size() < 512 || !std::equal(kSignature, kSignature + 8, bytes.begin()))
        throw Error("not a compound file");
    const uint8_t* header = bytes.data();
    const uint16_t major = byteorder::GetLE16(header + 0x1A);
    const uint16_t shift = byteorder::GetLE16(header + 0x1E);
    if (byteorder::GetLE16(header + 0x1C) != 0xFFFE ||
        !((major == 3 && shift == 9) || (major == 4 && shift == 12)) ||
        byteorder::GetLE16(header + 0x20) != 6 || byteorder::GetLE32(header + 0x38) != kMiniStreamCutoff)
        throw Error("a compound file of an unknown version or layout");
    sectorSize_ = 1u << shift;
    if (bytes.size() < sectorSize_) throw Error("a truncated compound file");
    // A partial sector at the end is counted too; WholeSector and Stream decide whether it may be
    // used.
    sectorCount_ = Blocks(bytes.size() - sectorSize_, sectorSize_);
    const uint32_t perSector = sectorSize_ / 4;
    const uint32_t fatSectors = byteorder::GetLE32(header + 0x2C);
    const uint32_t difatSectors = byteorder::GetLE32(header + 0x48);
    // Bounding both counts by the file's sectors keeps the work and the reservation below in
    // proportion to the input.
    if (fatSectors > sectorCount_ || difatSectors > sectorCount_ || fatSectors == 0)
        throw Error("allocation tables larger than the file");

    // The sectors of the allocation table: 109 in the header, the rest in the chain of extensions.
    std::vector<uint32_t> fatList;
    for (uint32_t k = 0; k < std::min<uint32_t>(fatSectors, 109); ++k)
        fatList.push_back(byteorder::GetLE32(header + 0x4C + 4 * k));
    std::vector<bool> seen(sectorCount_, false);
    uint32_t difat = byteorder::GetLE32(header + 0x44);
    for (uint32_t d = 0; d < difatSectors && fatList.size() < fatSectors; ++d) {
        if (difat >= sectorCount_ || seen[difat])
            throw Error("a chain of table extensions that loops or ends early");
        seen[difat] = true;
        const std::span<const uint8_t> at = WholeSector(difat);
        // Stops one short of the sector's end, because the last number there is the link to the
        // next extension sector.
        for (uint32_t k = 0; k + 1 < perSector && fatList.size() < fatSectors; ++k)
            fatList.push_back(byteorder::GetLE32(at.data() + 4 * k));
        difat = byteorder::GetLE32(at.data() + 4 * (perSector - 1));
    }
    if (fatList.size() < fatSectors) throw Error("an allocation table that lists too few sectors");
    fat_.reserve(size_t(fatSectors) * perSector);
    for (uint32_t index : fatList) {
        if (index >= sectorCount_) throw Error("an allocation table sector past the end");
        const std::span<const uint8_t> at = WholeSector(index);
        for (uint32_t k = 0; k < perSector; ++k) fat_.push_back(byteorder::GetLE32(at.data() + 4 * k));
    }

    // The directory: every entry of its chain.
    std::vector<uint8_t> directory;
    // Size 0 makes Chain follow the links to the end-of-chain mark, as the directory's length is
    // not taken from the header.
    for (uint32_t index : Chain(fat_, byteorder::GetLE32(header + 0x30), 0, "directory")) {
        const std::span<const uint8_t> at = Sector(index);
        directory.insert(directory.end(), at.begin(), at.end());
    }
    for (size_t offset = 0; offset + kEntrySize <= directory.size(); offset += kEntrySize) {
        const uint8_t* at = directory.data() + offset;
        Entry entry;
        const uint16_t nameBytes = byteorder::GetLE16(at + 0x40);
        entry.type = at[0x42];
        if (entry.type != 0) {
            if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2)
                throw Error("a directory entry's name is too long");
            // The byte count includes the terminator, which this loop leaves out: 22 bytes yield
            // 10 units.
            for (uint16_t k = 0; k + 2 < nameBytes; k += 2) entry.name.push_back(byteorder::GetLE16(at + k));
        }
        entry.left = byteorder::GetLE32(at + 0x44);
        entry.right = byteorder::GetLE32(at + 0x48);
        entry.child = byteorder::GetLE32(at + 0x4C);
        entry.clsid = GetGuid(at + 0x50);
        entry.start = byteorder::GetLE32(at + 0x74);
        entry.size = byteorder::GetLE32(at + 0x78);
        // Only version 4 uses the upper half of the size; in version 3 it may hold leftovers and
        // is ignored.
        if (major == 4) entry.size |= uint64_t(byteorder::GetLE32(at + 0x7C)) << 32;
        entries_.push_back(std::move(entry));
    }
    if (entries_.empty() || entries_[0].type != kTypeRoot)
        throw Error("a compound file without its root entry");

    // The mini table and the mini stream, which the root entry holds.
    const uint32_t miniFatSectors = byteorder::GetLE32(header + 0x40);
    if (miniFatSectors) {
        for (uint32_t index : Chain(fat_, byteorder::GetLE32(header + 0x3C),
                                    uint64_t(miniFatSectors) * sectorSize_, "mini table")) {
            const std::span<const uint8_t> at = WholeSector(index);
            for (uint32_t k = 0; k < perSector; ++k)
                miniFat_.push_back(byteorder::GetLE32(at.data() + 4 * k));
        }
    }
    const Entry& root = entries_[0];
    if (root.size > sectorCount_ * sectorSize_) throw Error("a mini stream larger than the file");
    if (root.size) {
        for (uint32_t index : Chain(fat_, root.start, root.size, "mini stream")) {
            const std::span<const uint8_t> at = Sector(index);
            miniStream_.insert(miniStream_.end(), at.begin(), at.end());
        }
        if (miniStream_.size() < root.size) throw Error("a mini stream cut short by the end of the file");
        // Drops what follows the mini stream in its last sector, but fills up the last mini
        // sector, so that Stream can copy whole ones.
        miniStream_.resize(size_t(Blocks(root.size, kMiniSectorSize) * kMiniSectorSize), 0);
    }

    // The tree: each entry reached once, each name once among its siblings (letter case aside).
    children_.resize(entries_.size());
    // children_ is keyed by the exact spelling, which Child looks up; this set catches siblings
    // that differ in letter case only.
    std::set<std::pair<uint32_t, std::u16string>> folded; // storage, name
    std::vector<bool> reached(entries_.size(), false);
    reached[0] = true;
    std::vector<std::pair<uint32_t, uint32_t>> pending; // entry, its storage
    if (root.child != kNone) pending.emplace_back(root.child, 0);
    while (!pending.empty()) {
        const auto [index, storage] = pending.back();
        pending.pop_back();
        // An index reached twice means a loop or two parents. Since each entry is marked once, the
        // walk ends after at most as many steps as there are entries.
        if (index >= entries_.size() || reached[index] || entries_[index].type == 0 ||
            entries_[index].type == kTypeRoot)
            throw Error("a directory tree that loops or names a missing entry");
        reached[index] = true;
        const Entry& entry = entries_[index];
        if (!folded.emplace(storage, Folded(entry.name)).second ||
            !children_[storage].emplace(entry.name, index).second)
            throw Error("two entries of one name in a storage");
        if (entry.left != kNone) pending.emplace_back(entry.left, storage);
        if (entry.right != kNone) pending.emplace_back(entry.right, storage);
        if (entry.type == kTypeStorage && entry.child != kNone) pending.emplace_back(entry.child, index);
        if (entry.type != kTypeStorage && entry.type != kTypeStream)
            throw Error("a directory entry of an unknown type");
    }
}

std::span<const uint8_t> Reader::Sector(uint32_t index) const {
    const uint64_t offset = uint64_t(index + 1) * sectorSize_;
    if (index >= sectorCount_ || offset >= bytes_.size()) throw Error("a sector past the end of the file");
    return bytes_.subspan(size_t(offset), size_t(std::min<uint64_t>(sectorSize_, bytes_.size() - offset)));
}

std::span<const uint8_t> Reader::WholeSector(uint32_t index) const {
    const std::span<const uint8_t> at = Sector(index);
    if (at.size() < sectorSize_) throw Error("a table sector cut short by the end of the file");
    return at;
}

// The sectors of a chain: `bytes` of it when bytes is not 0, else every sector to its end. Each must
// exist and appear once; a chain for `bytes` must end right after them (longer or shorter, it lies
// about its stream's size).
std::vector<uint32_t> Reader::Chain(const std::vector<uint32_t>& table, uint32_t first, uint64_t bytes,
                                    const char* what) const {
    // Told apart by address, not content: only miniFat_ itself selects 64-byte units and the mini
    // stream's limit, so a copy of it would be read as the main table.
    const bool mini = &table == &miniFat_;
    const uint64_t limit = mini ? miniStream_.size() / kMiniSectorSize : sectorCount_;
    // Without a size, one sector more than exist is asked for; a chain that gets that far must
    // have repeated one, and is refused below.
    const uint64_t wanted = bytes ? Blocks(bytes, mini ? kMiniSectorSize : sectorSize_) : limit + 1;
    if (bytes && wanted > limit) throw Error(std::string("a ") + what + " longer than the file");
    std::vector<uint32_t> sectors;
    uint32_t at = first;
    while (sectors.size() < wanted) {
        if (at == kEndOfChain) {
            if (!bytes) break;
            throw Error(std::string("a ") + what + " chain that ends before its size");
        }
        if (at >= limit || at >= table.size())
            throw Error(std::string("a ") + what + " chain that points past the end");
        sectors.push_back(at);
        at = table[at];
    }
    if (!bytes && sectors.size() > limit) throw Error(std::string("a ") + what + " chain that loops");
    if (bytes && at != kEndOfChain) throw Error(std::string("a ") + what + " chain longer than its size");
    std::vector<uint32_t> sorted = sectors;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        throw Error(std::string("a ") + what + " chain that loops");
    return sectors;
}

// Matches the exact spelling, letter case included. A stream has no children, so asking below one
// gives kNone, as does an index past the end.
uint32_t Reader::Child(uint32_t storage, std::u16string_view name) const {
    if (storage >= children_.size()) return kNone;
    const auto found = children_[storage].find(std::u16string(name));
    return found == children_[storage].end() ? kNone : found->second;
}

bool Reader::IsStorage(uint32_t entry) const {
    return entry < entries_.size() &&
           (entries_[entry].type == kTypeStorage || entries_[entry].type == kTypeRoot);
}

// An index past the end throws std::out_of_range here, not Error.
const com::GUID& Reader::Class(uint32_t entry) const {
    return entries_.at(entry).clsid;
}

std::vector<uint8_t> Reader::Stream(uint32_t entry) const {
    if (entry >= entries_.size() || entries_[entry].type != kTypeStream) throw Error("not a stream");
    const Entry& stream = entries_[entry];
    std::vector<uint8_t> out;
    if (stream.size == 0) return out;
    if (stream.size < kMiniStreamCutoff) {
        for (uint32_t index : Chain(miniFat_, stream.start, stream.size, "mini stream's"))
            out.insert(out.end(), miniStream_.begin() + ptrdiff_t(index) * kMiniSectorSize,
                       miniStream_.begin() + ptrdiff_t(index + 1) * kMiniSectorSize);
    } else {
        if (stream.size > sectorCount_ * sectorSize_) throw Error("a stream larger than the file");
        out.reserve(size_t(stream.size));
        for (uint32_t index : Chain(fat_, stream.start, stream.size, "stream's")) {
            const std::span<const uint8_t> at = Sector(index);
            // A short last sector is accepted only if the stream ends within the bytes that are
            // there.
            if (at.size() < sectorSize_ && out.size() + at.size() < stream.size)
                throw Error("a truncated stream");
            out.insert(out.end(), at.begin(), at.end());
        }
    }
    // Cuts off the padding copied with the last sector: a stream of 100 bytes was read as 128.
    out.resize(size_t(stream.size));
    return out;
}

} // namespace aaf::cfb
