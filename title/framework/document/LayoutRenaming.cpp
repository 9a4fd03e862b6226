// The renaming passes over a layout.
#include "title/framework/document/LayoutRenaming.h"

#include <bit>
#include <map>
#include <string>
#include <vector>

#include "base/ByteOrder.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/document/FontList.h"

namespace Lumaret::Implementation {

namespace {

// The type record: 368 bytes, version 3, small capitals 75.0, the font description at 80.
constexpr size_t kTypeRecordSize = 368;
constexpr uint32_t kTypeRecordVersion = 3;
constexpr size_t kSmallCapitalsAt = 48;
constexpr size_t kRecordFontAt = 80;
constexpr size_t kRecordFontNameAt = kRecordFontAt + 8;
constexpr size_t kRecordFontNameUnits = 64;

std::vector<uint8_t> PreparedTypeRecord() {
    std::vector<uint8_t> record(kTypeRecordSize, 0);
    byteorder::PutLE32(record.data(), kTypeRecordSize);
    byteorder::PutLE32(record.data() + 4, kTypeRecordVersion);
    const uint64_t smallCapitals = std::bit_cast<uint64_t>(75.0);
    byteorder::PutLE32(record.data() + kSmallCapitalsAt, static_cast<uint32_t>(smallCapitals));
    byteorder::PutLE32(record.data() + kSmallCapitalsAt + 4, static_cast<uint32_t>(smallCapitals >> 32));
    FontDescription font;
    font.verticalBits = 2;
    font.ToBytes(record.data() + kRecordFontAt);
    return record;
}

// One pass's names: each old name (with its terminator) is asked once; the answer is kept.
class Naming {
public:
    Naming(NamingCallback callback, void* user) : callback_(callback), user_(user) {}

    // The new name to write (terminated), or null when the name stays.
    const char16_t* Rename(const std::u16string& old) {
        auto found = names_.find(old);
        if (found == names_.end()) found = names_.emplace(old, Ask(old)).first;
        const Entry& entry = found->second;
        if (entry.units == old.size() && std::u16string(entry.text.data(), entry.units) == old)
            return nullptr;
        if (entry.units == 0) return nullptr;
        return entry.text.data();
    }

private:
    struct Entry {
        std::vector<char16_t> text; // the units the callback sized, and one zero unit more
        size_t units = 0;
    };

    // The callback gets capacity n in a buffer of n + 1 zeroed units, so that a name that fills all
    // n units is still terminated when it is written back.
    Entry Ask(const std::u16string& old) {
        Entry entry;
        const int32_t needed = callback_(old.c_str(), nullptr, 0, user_);
        if (needed <= 0) {
            entry.text.assign(old.begin(), old.end());
            entry.text.push_back(u'\0');
            entry.units = old.size();
            return entry;
        }
        entry.text.assign(static_cast<size_t>(needed) + 1, u'\0');
        entry.units = static_cast<size_t>(needed);
        callback_(old.c_str(), entry.text.data(), needed, user_);
        return entry;
    }

    NamingCallback callback_;
    void* user_;
    std::map<std::u16string, Entry> names_;
};

// The text up to its terminator, and the terminator.
std::u16string Terminated(const char16_t* units, size_t capacity) {
    size_t length = 0;
    while (length < capacity && units[length] != u'\0') ++length;
    std::u16string text(units, length);
    text.push_back(u'\0');
    return text;
}

// The common frame: the layout's document-library layout under its write lock, or nothing.
template <class Pass> void UnderWriteLock(Lumaret::Layout* layout, NamingCallback callback, Pass pass) {
    if (layout == nullptr || callback == nullptr) return;
    auto* const holder = dynamic_cast<HasLayoutRec*>(layout);
    if (holder == nullptr) return;
    WriteLock lock(static_cast<Lumaret::ThreadSafety*>(holder));
    if (!lock.IsLocked()) return;
    if (LDLayout const handle = holder->GetLayoutRec(); handle != nullptr) pass(handle);
}

} // namespace

void WriteFontName(uint8_t* typeRecord, const char16_t* name) {
    size_t i = 0;
    for (; i + 1 < kRecordFontNameUnits && name[i] != u'\0'; ++i)
        byteorder::PutLE16(typeRecord + kRecordFontNameAt + 2 * i, name[i]);
    for (; i < kRecordFontNameUnits; ++i) byteorder::PutLE16(typeRecord + kRecordFontNameAt + 2 * i, 0);
}

void RemapFileReferences(Lumaret::Layout* layout, NamingCallback callback, void* user) {
    UnderWriteLock(layout, callback, [&](LDLayout handle) {
        LDIterator* const it = LDBeginFileReferences(handle);
        if (it == nullptr) return;
        Naming naming(callback, user);
        for (uint32_t n = LDGetFileReferencePath(it, nullptr, 0); n != 0;
             n = LDGetFileReferencePath(it, nullptr, 0)) {
            std::vector<char16_t> path(n, u'\0');
            LDGetFileReferencePath(it, path.data(), n);
            if (const char16_t* renamed = naming.Rename(Terminated(path.data(), path.size())))
                LDSetFileReferencePath(it, renamed);
            LDNextFileReference(it);
        }
        LDEndFileReferences(it);
    });
}

void RemapFontNames(Lumaret::Layout* layout, NamingCallback callback, void* user) {
    UnderWriteLock(layout, callback, [&](LDLayout handle) {
        Naming naming(callback, user);
        for (uint32_t id = LDNextTextDescription(handle, 0); id != 0;
             id = LDNextTextDescription(handle, id)) {
            std::vector<uint8_t> record = PreparedTypeRecord();
            if (!LDGetTypeSpec(handle, record.data(), id, 1)) return;
            std::u16string old;
            for (size_t i = 0; i < kRecordFontNameUnits; ++i) {
                const char16_t unit =
                    static_cast<char16_t>(byteorder::GetLE16(record.data() + kRecordFontNameAt + 2 * i));
                if (unit == u'\0') break;
                old.push_back(unit);
            }
            old.push_back(u'\0');
            const char16_t* renamed = naming.Rename(old);
            if (renamed == nullptr) continue;
            WriteFontName(record.data(), renamed);
            LDSetTypeSpec(handle, id, record.data(), 1);
        }
    });
}

} // namespace Lumaret::Implementation
