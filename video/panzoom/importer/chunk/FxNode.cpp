// Directory of one open node: slot look-up, creation of values and children, typed reads.
#include "video/panzoom/importer/chunk/FxNode.h"

#include "video/panzoom/importer/chunk/ChunkBytes.h"
#include "video/panzoom/importer/chunk/ChunkStore.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace panzoom {
namespace {

// Keeps one node entry's directory as a byte block in memory: the constructor registers with the
// store and loads the block, look-ups scan its slots, and the destructor writes it back if AddSlot
// changed it. Values are handed to the store at once, so only the directory waits for the last
// Release. Creating a value runs FindSlot, NewEntry, SetValue and AddSlot in that order; the slot
// comes last, so a failed step is undone by deleting the entry. Reads take an entry index from a
// look-up and first check with the store that this node owns it.
constexpr uint32_t kDirectoryHeader = 12;
constexpr uint32_t kSlotBytes = 12;
// Slot room grows eight at a time: the first slot of an empty directory moves the strings offset
// from 12 to 12 + 8 x 12 = 108.
constexpr uint32_t kSlotStep = 8;

uint32_t GetLe32(const std::vector<uint8_t>& block, size_t at) {
    return GetChunkLe32(block.data() + at);
}

void PutLe32(std::vector<uint8_t>& block, size_t at, uint32_t value) {
    PutChunkLe32(block.data() + at, value);
}

// Unsigned byte-by-byte order; a prefix sorts before the longer name.
int CompareNames(const char* a, const char* b) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    // Testing only x for the end is enough: if y ends first, its zero differs from the byte in x
    // and stops the loop.
    while (*x != 0 && *x == *y) {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

// The terminating zero is no digit either, so a caller can test the next character without looking
// for the end first.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

// Reads "#1F" and "#0x1F" alike as 31 and refuses "#" alone or "#1G". The id is written only on
// success. AddSlot stores a non-null name refused here as text among the sorted named slots.
bool ParseChunkId(const char* name, int32_t* id) {
    if (name == nullptr || name[0] != '#') {
        return false;
    }
    const char* p = name + 1;
    // The "0x" is skipped only when a digit follows, so "#0x" alone fails later at its x. The
    // tests stop at the terminating zero and read nothing beyond it.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0) {
        p += 2;
    }
    if (HexDigit(*p) < 0) {
        return false;
    }
    uint32_t value = 0;
    for (; *p != 0; ++p) {
        const int digit = HexDigit(*p);
        if (digit < 0) {
            return false;
        }
        value = value << 4 | static_cast<uint32_t>(digit); // a longer number keeps its low 32 bits
    }
    *id = static_cast<int32_t>(value);
    return true;
}

CFxNode::CFxNode(CChunkStore* store, int32_t index) : store_(store), index_(index) {
    try {
        store_->AddOpenNode(this);
    } catch (const std::bad_alloc&) {
        index_ = -1;
        return;
    }
    if (!Load()) {
        // A negative index marks the failed state: Attached() turns false and the destructor does
        // not write the block over the entry.
        index_ = -1;
    }
}

CFxNode::~CFxNode() {
    if (store_ == nullptr) {
        return;
    }
    // The directory must be written before the node leaves the open list, because the last node to
    // leave closes the store.
    if (index_ >= 0 && dirty_) {
        store_->SetValue(index_, kChunkNode, block_.data(), static_cast<uint32_t>(block_.size()));
    }
    store_->RemoveOpenNode(this);
    if (store_->openNodes_.empty() && store_->open_) {
        store_->Close();
    }
}

// The count starts at 1 for the creator, so each AddRef needs one more Release. The caller must
// not touch the node afterwards. The counter is a plain integer, so two threads must not change it
// at once.
void CFxNode::Release() {
    if (--references_ == 0) {
        delete this;
    }
}

bool CFxNode::Load() {
    // The declared size: a directory whose bytes the file does not hold is refused, not read as empty.
    const ChunkEntry& entry = store_->entries_[static_cast<size_t>(index_)];
    const uint32_t size = entry.size;
    try {
        // An entry of size 0 becomes an empty directory of 13 bytes: the header and the reserved
        // byte of the strings area. That byte makes the first name start at offset 1, which leaves
        // 0 to mean "no name".
        if (size == 0) {
            block_.assign(kDirectoryHeader + 1, 0);
            PutLe32(block_, 8, kDirectoryHeader);
            return true;
        }
        // Both tests run before the allocation, so a size that fails them reserves no memory.
        if (size < kDirectoryHeader || !store_->DataInArea(entry)) {
            return false;
        }
        block_.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (store_->GetValue(index_, kChunkNode, block_.data(), size) != size) {
        return false;
    }
    // The header must describe the block it heads.
    const uint32_t slots = GetLe32(block_, 0);
    const uint32_t named = GetLe32(block_, 4);
    const uint32_t strings = GetLe32(block_, 8);
    // SlotAt and SlotCapacity rely on these bounds and do not repeat them. A strings offset of 108
    // gives (108 - 12) / 12 = 8 slots; 110 is refused because it would split a slot.
    if (strings < kDirectoryHeader || strings > size || (strings - kDirectoryHeader) % kSlotBytes != 0) {
        return false;
    }
    const uint32_t capacity = (strings - kDirectoryHeader) / kSlotBytes;
    // With named <= slots <= capacity, SlotAt stays inside the block for every position below
    // SlotCount().
    return slots <= capacity && named <= slots;
}

int32_t CFxNode::SlotCount() const {
    return static_cast<int32_t>(GetLe32(block_, 0));
}
int32_t CFxNode::NamedCount() const {
    return static_cast<int32_t>(GetLe32(block_, 4));
}
uint32_t CFxNode::StringsOffset() const {
    return GetLe32(block_, 8);
}
uint32_t CFxNode::SlotCapacity() const {
    return (StringsOffset() - kDirectoryHeader) / kSlotBytes;
}

int32_t CFxNode::EntryAt(int32_t position) const {
    if (!Attached() || position < 0 || position >= SlotCount()) return -1;
    return SlotAt(position).entry;
}

int32_t CFxNode::OwnedEntryType(int32_t entry) const {
    if (!Attached() || entry == index_ || store_->EntryOwner(entry) != index_) return 0;
    return store_->EntryType(entry);
}

int32_t CFxNode::FindId(int32_t id) const {
    if (!Attached()) return -1;
    // Runs backwards as FindSlot does for "#" names, so both pick the later slot when an id occurs
    // twice.
    for (int32_t position = SlotCount() - 1; position >= 0; --position)
        if (SlotAt(position).id == id) return SlotAt(position).entry;
    return -1;
}

const char* CFxNode::NameOfSlot(int32_t position) const {
    if (!Attached() || position < 0 || position >= NamedCount() || position >= SlotCount()) return nullptr;
    return NameAt(SlotAt(position).nameOffset);
}

// Does no range check: the position must lie between 0 and SlotCount() - 1. The result is a copy
// and survives a later change of the block.
CFxNode::Slot CFxNode::SlotAt(int32_t position) const {
    const size_t at = kDirectoryHeader + kSlotBytes * static_cast<size_t>(position);
    return {static_cast<int32_t>(GetLe32(block_, at)), static_cast<int32_t>(GetLe32(block_, at + 4)),
            GetLe32(block_, at + 8)};
}

const char* CFxNode::NameAt(uint32_t nameOffset) const {
    // The sum is 64 bits wide so that a huge offset cannot wrap round to a small one. The pointer
    // returned lies in block_ and is invalid after the next successful AddSlot, which replaces the
    // block.
    const uint64_t at = uint64_t{StringsOffset()} + nameOffset;
    if (nameOffset == 0 || at >= block_.size()) {
        return nullptr;
    }
    const auto* begin = block_.data() + at;
    if (std::memchr(begin, 0, block_.size() - at) == nullptr) {
        return nullptr; // unterminated
    }
    return reinterpret_cast<const char*>(begin);
}

// With named slots "a" and "c", looking for "b" gives -1, or 1 with wantPosition, the place that
// keeps the order. Looking for "c" gives 1, or -1 with wantPosition. The scan may stop at the
// first larger name because named slots are sorted.
int32_t CFxNode::FindSlot(const char* name, bool wantPosition) const {
    if (name == nullptr || block_.empty()) {
        return -1;
    }
    const int32_t slots = SlotCount();
    int32_t id = 0;
    if (ParseChunkId(name, &id)) {
        // Named slots carry ids too, so a "#" look-up scans all slots and not just the unnamed
        // ones.
        for (int32_t position = slots - 1; position >= 0; --position) {
            if (SlotAt(position).id == id) {
                return position;
            }
        }
        return wantPosition ? slots : -1;
    }
    const int32_t named = NamedCount();
    int32_t position = 0;
    for (; position < named; ++position) {
        const char* slotName = NameAt(SlotAt(position).nameOffset);
        if (slotName == nullptr) {
            return -1; // a damaged directory: nothing beyond this slot can be ordered
        }
        const int order = CompareNames(slotName, name);
        if (order == 0) {
            return wantPosition ? -1 : position;
        }
        if (order > 0) {
            break;
        }
    }
    return wantPosition ? position : -1;
}

bool CFxNode::HasId(int32_t id) const {
    const int32_t slots = SlotCount();
    for (int32_t position = 0; position < slots; ++position) {
        if (SlotAt(position).id == id) {
            return true;
        }
    }
    return false;
}

// Ids count down from -2 (0xFFFFFFFE) to -0x10000000 (0xF0000000); the next value, 0xEFFFFFFF, has
// the tested bit clear and restarts the count. HasId is needed because of that restart and because
// a loaded directory may already use ids the fresh counter offers.
int32_t CFxNode::NextId() {
    for (;;) {
        const int32_t id = idCounter_;
        idCounter_ = static_cast<int32_t>(static_cast<uint32_t>(idCounter_) - 1);
        if ((static_cast<uint32_t>(idCounter_) & 0x10000000u) == 0) {
            idCounter_ = -2; // below -0x10000000: start again
        }
        if (!HasId(id)) {
            return id;
        }
    }
}

bool CFxNode::AddSlot(const char* name, int32_t entry, int32_t id) {
    int32_t parsed = 0;
    const bool named = name != nullptr && !ParseChunkId(name, &parsed);
    try {
        // All edits go to a copy, and block_ is swapped only at the end, so a failed allocation or
        // a refused name leaves the directory as it was.
        std::vector<uint8_t> next = block_;
        uint32_t strings = GetLe32(next, 8);
        const uint32_t slots = GetLe32(next, 0);
        const uint32_t namedCount = GetLe32(next, 4);
        // The new room goes in at the end of the slots and pushes the strings area back. Stored
        // name offsets stay right because they count from the strings offset, which moves by the
        // same amount.
        if (slots == (strings - kDirectoryHeader) / kSlotBytes) {
            next.insert(next.begin() + strings, size_t{kSlotBytes} * kSlotStep, 0);
            strings += kSlotBytes * kSlotStep;
            PutLe32(next, 8, strings);
        }
        uint32_t position = slots;
        uint32_t nameOffset = 0;
        if (named) {
            const int32_t at = FindSlot(name, true);
            if (at < 0) {
                return false; // a damaged directory gives no place for the name
            }
            position = static_cast<uint32_t>(at);
            // Taken before the name is appended, so it is where the name will start. In a fresh
            // directory "ab" gets offset 109 - 108 = 1 and takes 3 bytes, so the next name gets 4.
            nameOffset = static_cast<uint32_t>(next.size() - strings);
            next.insert(next.end(), name, name + std::strlen(name) + 1);
            const size_t from = kDirectoryHeader + size_t{kSlotBytes} * position;
            // Opens a gap at the sorted place. With 3 slots and position 1, the 24 bytes at offset
            // 24 move to 36; the ranges overlap, hence memmove.
            std::memmove(next.data() + from + kSlotBytes, next.data() + from,
                         size_t{kSlotBytes} * (slots - position));
            PutLe32(next, 4, namedCount + 1);
        }
        const size_t at = kDirectoryHeader + size_t{kSlotBytes} * position;
        PutLe32(next, at, static_cast<uint32_t>(entry));
        PutLe32(next, at + 4, static_cast<uint32_t>(id));
        PutLe32(next, at + 8, nameOffset);
        PutLe32(next, 0, slots + 1);
        block_.swap(next);
    } catch (const std::bad_alloc&) {
        return false;
    }
    dirty_ = true;
    return true;
}

int32_t CFxNode::CreateValue(int32_t type, const char* name, const void* data, uint32_t length) {
    const int32_t entry = store_->NewEntry(type, index_);
    if (entry < 0) {
        return -1;
    }
    int32_t id = 0;
    if (!ParseChunkId(name, &id)) {
        id = NextId();
    }
    // If either step fails the entry is deleted again, so no entry is left behind without a slot.
    if ((data != nullptr && !store_->SetValue(entry, type, data, length)) || !AddSlot(name, entry, id)) {
        store_->DeleteEntry(entry);
        return -1;
    }
    return entry;
}

int32_t CFxNode::FindValue(const char* name) const {
    if (!Attached()) {
        return -1;
    }
    const int32_t position = FindSlot(name, false);
    return position < 0 ? -1 : SlotAt(position).entry;
}

uint32_t CFxNode::ValueSize(int32_t entry) const {
    if (!Attached() || entry < 0 || store_->EntryOwner(entry) != index_) {
        return 0;
    }
    return store_->ValueSize(entry);
}

CFxNode* CFxNode::OpenChild(const char* name, bool allowExisting) {
    if (!Attached()) {
        return nullptr;
    }
    const int32_t position = FindSlot(name, false);
    int32_t entry = -1;
    if (position >= 0) {
        entry = SlotAt(position).entry;
        // A node lists only entries it owns, and the root (entry 0) is no node's child: with one owner
        // per entry no walk down can come back. A file may record any owner for the root, and one
        // owned by its own child would otherwise be reached again below that child.
        if (!allowExisting || entry == index_ || entry == 0 || store_->EntryOwner(entry) != index_ ||
            store_->EntryType(entry) != kChunkNode) {
            return nullptr;
        }
    } else {
        // The child gets no data here; Load turns an entry of size 0 into an empty directory.
        entry = CreateValue(kChunkNode, name, nullptr, 0);
        if (entry < 0) {
            return nullptr;
        }
    }
    return store_->OpenNode(entry);
}

int32_t CFxNode::SetValue(const char* name, int32_t type, const void* data, uint32_t length,
                          bool allowOverwrite) {
    // Null data is refused here because CreateValue takes it to mean an entry without a value.
    if (!Attached() || data == nullptr) {
        return -1;
    }
    const int32_t position = FindSlot(name, false);
    if (position < 0) {
        return CreateValue(type, name, data, length);
    }
    const int32_t entry = SlotAt(position).entry;
    if (!allowOverwrite || store_->EntryOwner(entry) != index_ || store_->EntryType(entry) != type) {
        return -1;
    }
    return store_->SetValue(entry, type, data, length) ? entry : -1;
}

uint32_t CFxNode::GetValue(int32_t entry, int32_t type, void* out, uint32_t size) const {
    // An entry of -1 from a failed look-up ends here as 0 bytes, so callers can pass a look-up
    // result on unchecked.
    if (!Attached() || entry < 0 || store_->EntryOwner(entry) != index_) {
        return 0;
    }
    return store_->GetValue(entry, type, out, size);
}

uint32_t CFxNode::GetString(int32_t entry, char* buffer, uint32_t bufferSize, const char* fallback) const {
    if (buffer == nullptr || bufferSize == 0) {
        return 0;
    }
    const uint32_t delivered = GetValue(entry, kChunkString, buffer, bufferSize);
    if (delivered > 0) {
        if (delivered == bufferSize) {
            buffer[bufferSize - 1] = 0;
        } else if (buffer[delivered - 1] != 0) {
            buffer[delivered] = 0; // a stored text without its NUL still arrives terminated
        }
        // The count includes a stored NUL, while the fallback's count does not: "abc" stored with
        // its NUL gives 4, "abc" as fallback gives 3.
        return delivered;
    }
    if (fallback == nullptr) {
        return 0;
    }
    const size_t copied = std::min<size_t>(std::strlen(fallback), bufferSize - 1);
    std::memcpy(buffer, fallback, copied);
    buffer[copied] = 0;
    return static_cast<uint32_t>(copied);
}

int32_t CFxNode::GetInt(int32_t entry, int32_t fallback) const {
    int32_t value = 0;
    // Any other byte count yields the fallback, so a partly filled value is never returned.
    return GetValue(entry, kChunkInt, &value, 4) == 4 ? value : fallback;
}

double CFxNode::GetDouble(int32_t entry, double fallback) const {
    double value = 0;
    return GetValue(entry, kChunkDouble, &value, 8) == 8 ? value : fallback;
}

} // namespace panzoom
