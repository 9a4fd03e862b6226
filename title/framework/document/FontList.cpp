// The font list: the container built from the document library's fonts, its iteration and the
// process's manager.
#include "title/framework/document/FontList.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "base/ByteOrder.h"
#include "title/document/Restrel.h"
#include "title/framework/EnumerationValues.h"
#include "title/framework/FrameworkStructureTables.h"
#include "title/framework/KeyTables.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/UniversalKeyAccessor.h"

namespace Lumaret::Implementation {

namespace {

// Byte offsets of the description's fields.
constexpr size_t kFontNameAt = 8, kFamilyAt = 136, kStyleAt = 200, kBoldAt = 264, kItalicAt = 268,
                 kVerticalAt = 272, kKindAt = 276, kCategoryAt = 280, kReservedAt = 284;
// The kind code of the Type 1 kind (index 1); every other code is the TrueType kind (index 0).
constexpr uint32_t kTypeOneKind = 6;

// The last unit is overwritten with zero, so a name that fills all N units loses its final one but
// still ends inside the array.
template <size_t N> void ReadUnits(const uint8_t* at, std::array<char16_t, N>& units) {
    for (size_t i = 0; i < N; ++i) units[i] = static_cast<char16_t>(byteorder::GetLE16(at + 2 * i));
    units[N - 1] = u'\0';
}

template <size_t N> void WriteUnits(uint8_t* at, const std::array<char16_t, N>& units) {
    for (size_t i = 0; i < N; ++i) byteorder::PutLE16(at + 2 * i, units[i]);
}

// Zero-terminated 16-bit texts by unit value.
template <size_t N> int CompareUnits(const std::array<char16_t, N>& a, const std::array<char16_t, N>& b) {
    for (size_t i = 0; i < N; ++i) {
        // Units compare as plain numbers, without case folding or locale: "Z" (0x5A) sorts before
        // "a" (0x61). A text that is a prefix of another comes first, because its terminator is
        // the smaller unit.
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (a[i] == u'\0') return 0;
    }
    return 0;
}

// Turns an offset inside the description into one from the start of the entry, so that description
// rows and derived-field rows share one base address.
constexpr uintptr_t At(size_t descriptionField) {
    return offsetof(FontEntry, description) + descriptionField;
}

// Offsets count from the start of a FontEntry. "bold" and "italic" read the derived bytes rather
// than the bit masks, and "type" reads the entry's kind pointer, so Build fills those before it
// creates the font object. The sizes 64 and 32 equal the name arrays' unit counts.
const KeyTableRow kFontRows[] = {
    {"name", ValueType::kWString, 64, 0, At(offsetof(FontDescription, fontName)), -1},
    {"family", ValueType::kWString, 32, 0, At(offsetof(FontDescription, familyName)), -1},
    {"style", ValueType::kWString, 32, 0, At(offsetof(FontDescription, styleName)), -1},
    {"bold", ValueType::kBoolean, 0, 0, offsetof(FontEntry, bold), -1},
    {"italic", ValueType::kBoolean, 0, 0, offsetof(FontEntry, italic), -1},
    {"type", ValueType::kEnumeration, 0, 0, offsetof(FontEntry, kind), -1},
    {"category", ValueType::kInteger, 0, 0, At(offsetof(FontDescription, category)), -1},
};
const KeyTableRow kOuterRows[] = {
    {"font", ValueType::kStructure, 0, 0, offsetof(FontEntry, font), -1},
};

// The flag keys of the attributes that apply, in key order, null-ended.
void CollectFlags(FontEntry& entry) {
    // Five possible flags and the closing null exactly fill the six slots of entry.flags, so
    // another row here needs a larger array. Bits are tested one by one: boldBits 3 yields both
    // "is bold" and "disable bold".
    size_t n = 0;
    const FontDescription& d = entry.description;
    const struct {
        bool applies;
        const char* name;
    } flags[] = {
        {(d.boldBits & 1u) != 0, "is bold"},
        {(d.boldBits & 2u) != 0, "disable bold"},
        {(d.italicBits & 1u) != 0, "is italic"},
        {(d.italicBits & 2u) != 0, "disable italic"},
        {(d.verticalBits & 1u) != 0, "vertical font available"},
    };
    for (const auto& flag : flags)
        if (flag.applies) entry.flags[n++] = flag.name;
    entry.flags[n] = nullptr;
}

} // namespace

// Reads all 288 bytes, so the buffer must hold kSize; the last field starts at 284 and takes 4.
FontDescription FontDescription::FromBytes(const uint8_t* bytes) {
    FontDescription d;
    d.recordSize = byteorder::GetLE32(bytes);
    d.version = byteorder::GetLE32(bytes + 4);
    ReadUnits(bytes + kFontNameAt, d.fontName);
    ReadUnits(bytes + kFamilyAt, d.familyName);
    ReadUnits(bytes + kStyleAt, d.styleName);
    d.boldBits = byteorder::GetLE32(bytes + kBoldAt);
    d.italicBits = byteorder::GetLE32(bytes + kItalicAt);
    d.verticalBits = byteorder::GetLE32(bytes + kVerticalAt);
    d.kindCode = byteorder::GetLE32(bytes + kKindAt);
    d.category = static_cast<int32_t>(byteorder::GetLE32(bytes + kCategoryAt));
    d.reserved = byteorder::GetLE32(bytes + kReservedAt);
    return d;
}

void FontDescription::ToBytes(uint8_t* bytes) const {
    byteorder::PutLE32(bytes, recordSize);
    byteorder::PutLE32(bytes + 4, version);
    WriteUnits(bytes + kFontNameAt, fontName);
    WriteUnits(bytes + kFamilyAt, familyName);
    WriteUnits(bytes + kStyleAt, styleName);
    byteorder::PutLE32(bytes + kBoldAt, boldBits);
    byteorder::PutLE32(bytes + kItalicAt, italicBits);
    byteorder::PutLE32(bytes + kVerticalAt, verticalBits);
    byteorder::PutLE32(bytes + kKindAt, kindCode);
    byteorder::PutLE32(bytes + kCategoryAt, static_cast<uint32_t>(category));
    byteorder::PutLE32(bytes + kReservedAt, reserved);
}

FontSource DocumentFontSource() {
    return {LDGetFontCount, LDGetFontInfo};
}

FontContainer* FontContainer::Create(const FontSource& source) {
    auto* const made = new (std::nothrow) FontContainer();
    if (made != nullptr) made->Build(source);
    return made;
}

// Works in three stages: read the descriptions, sort them, then create the objects. The order
// matters because the objects are given addresses inside entries_; adding or sorting entries
// afterwards would leave those addresses on other fonts or on freed memory.
void FontContainer::Build(const FontSource& source) {
    entries_.clear();
    const int32_t count = source.count != nullptr ? source.count() : 0;
    if (count <= 0 || source.info == nullptr) return;
    entries_.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // The vertical bits start at 2, the rest at 0, the names empty.
        FontDescription prepared;
        // CollectFlags tests only bit 0 here, so a source that leaves the 2 in place yields no
        // vertical flag.
        prepared.verticalBits = 2;
        uint8_t bytes[FontDescription::kSize] = {};
        // The buffer also carries the record size 288 and version 1 to the source, from the field
        // defaults.
        prepared.ToBytes(bytes);
        // A skipped font leaves no gap, so from here on a position in the list need not match the
        // source's index.
        if (!source.info(i, bytes)) continue;
        FontEntry& entry = entries_.emplace_back();
        entry.description = FontDescription::FromBytes(bytes);
        entry.bold = (entry.description.boldBits & 1u) != 0;
        entry.italic = (entry.description.italicBits & 1u) != 0;
        entry.kindIndex = entry.description.kindCode == kTypeOneKind ? 1 : 0;
    }
    // Fonts equal in both family and style keep the source's order, since the sort is stable.
    std::stable_sort(entries_.begin(), entries_.end(), [](const FontEntry& a, const FontEntry& b) {
        const int family = CompareUnits(a.description.familyName, b.description.familyName);
        if (family != 0) return family < 0;
        return CompareUnits(a.description.styleName, b.description.styleName) < 0;
    });
    auto* const safety = static_cast<Lumaret::TransactionSafety*>(this);
    auto* const count_ = static_cast<Lumaret::ReferenceCount*>(this);
    // The range stays fixed from here on; each object below receives pointers to its own entry's
    // fields.
    for (FontEntry& entry : entries_) {
        CollectFlags(entry);
        entry.kind = EnumerationImpl<const char*>::Create(
            static_cast<Lumaret::ThreadSafety*>(this), FrameworkTables::kFontKinds, entry.kindIndex,
            &entry.kindName, &entry.kindIndex, nullptr, nullptr);
        // The pair &entry and &entry + 1 delimits this one entry, the memory that the row offsets
        // refer to.
        WrappedStructure* const font = UA_Details::ChildUniversalKeyAccessor::Create(
            safety, count_, &entry, &entry + 1, std::begin(kFontRows), std::end(kFontRows),
            kFontStructureType, nullptr, nullptr);
        entry.font = font;
        WrappedStructure* const outer = UA_Details::ChildUniversalKeyAccessor::Create(
            safety, count_, &entry, &entry + 1, std::begin(kOuterRows), std::end(kOuterRows),
            kOuterFontStructureType, entry.flags.data(), nullptr);
        entry.outer = outer;
        // Linking waits until kind, font and outer are all stored, so the slots named by both row
        // tables are filled. An entry whose outer object is null stays in the list and is counted,
        // but GetFont answers kNoValue for it.
        if (font != nullptr) font->LinkChildren();
        if (outer != nullptr) outer->LinkChildren();
    }
}

// The objects are released before the table is freed, because they were created over its entries.
void FontContainer::DestroyCode() {
    for (FontEntry& entry : entries_) {
        ReleaseReference(entry.kind);
        ReleaseReference(entry.font);
        ReleaseReference(entry.outer);
        entry.kind = nullptr;
        entry.font = nullptr;
        entry.outer = nullptr;
    }
    // Swapping with an empty vector frees the storage, which clear() would keep.
    std::vector<FontEntry>().swap(entries_);
}

// A refused lock answers 0 just as an empty list does, so callers such as Next and CreateIterator
// then act as if there were no fonts.
int32_t FontContainer::GetFontCount() {
    ReadLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return 0;
    return static_cast<int32_t>(entries_.size());
}

int32_t FontContainer::GetFont(int32_t index, ReadOnlyStructure** out) {
    if (out == nullptr) return Result::kNoBuffer;
    ReadLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return Result::kNoValue;
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return Result::kNoBuffer;
    Lumaret::Structure* const outer = entries_[static_cast<size_t>(index)].outer;
    if (outer == nullptr) return Result::kNoValue;
    *out = outer;
    // The caller's reference is added while the read lock is still held. On every failure above,
    // the output is left untouched.
    outer->AddRef();
    return Result::kOk;
}

ROFontIteration* ROFontIteration::Create(Lumaret::FontContainer* container) {
    return new (std::nothrow) ROFontIteration(container);
}

ROFontIteration::ROFontIteration(Lumaret::FontContainer* container)
    : ReferenceCount("ROFontIteration"), container_(container) {
    // The iteration's own reference keeps the container alive even after the manager has given up
    // its own.
    if (container_ != nullptr) container_->AddRef();
}

void ROFontIteration::DestroyCode() {
    Lumaret::FontContainer* const container = container_;
    container_ = nullptr;
    ReleaseReference(container);
}

// Moves only when a next font exists: with 3 fonts the index goes 0, 1, 2, then the call answers
// false and it stays at 2. The container's lock is taken inside this iteration's lock, so code
// holding the container's must not wait for this one.
bool ROFontIteration::Next() {
    WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked() || container_ == nullptr || !(index_ + 1 < container_->GetFontCount())) return false;
    ++index_;
    return true;
}

bool ROFontIteration::Previous() {
    WriteLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked() || index_ - 1 < 0) return false;
    --index_;
    return true;
}

int32_t ROFontIteration::GetStructure(ReadOnlyStructure** out) {
    ReadLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    if (!lock.IsLocked()) return Result::kNoValue;
    if (out == nullptr) return Result::kNoBuffer;
    ReadOnlyStructure* font = nullptr;
    // Any failure of GetFont, an index out of range included, becomes kNoValue here. On success
    // its reference passes straight to the caller.
    if (container_ == nullptr || container_->GetFont(index_, &font) != Result::kOk || font == nullptr)
        return Result::kNoValue;
    *out = font;
    return Result::kOk;
}

FontManager::FontManager(const FontSource& source) : container_(FontContainer::Create(source)) {}

FontManager::~FontManager() {
    ReleaseReference(static_cast<Lumaret::FontContainer*>(container_));
}

Lumaret::ReadOnlyDataIterator* FontManager::CreateIterator() {
    ReadLock lock(static_cast<Lumaret::ThreadSafety*>(this));
    // Refusing an empty list here means a new iteration starts with index 0 on an existing font.
    if (!lock.IsLocked() || container_ == nullptr || container_->GetFontCount() == 0) return nullptr;
    return ROFontIteration::Create(container_);
}

Lumaret::FontManager* GetFontManager() {
    // Initialisation of a local static runs once, with concurrent first callers waiting for it.
    // The fonts are read at that moment, so one installed later does not appear while the process
    // runs.
    static FontManager manager(DocumentFontSource());
    return &manager;
}

} // namespace Lumaret::Implementation
