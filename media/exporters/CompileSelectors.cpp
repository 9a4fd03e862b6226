// The listing selectors of the AVI exporter: variants, compressors and audio formats into host records.
#include "media/exporters/CompileSelectors.h"

#include "base/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace exporters {

namespace {

using byteorder::GetLE16;
using byteorder::GetLE32;
using byteorder::PutLE32;

// Copies a zero-terminated text into a field of the record, cut to leave room for the terminator.
void PutText(uint8_t* field, size_t room, const std::string& text) {
    // Needs room of at least 1, since room - 1 would wrap at 0. With room 256, a text of 300
    // characters is cut to 255 plus the terminator.
    const size_t length = std::min(text.size(), room - 1);
    std::memcpy(field, text.data(), length);
    field[length] = 0;
}

std::string EntryName(const uint8_t* entry) {
    const char* name = reinterpret_cast<const char*>(entry + kCompressorEntryName);
    // The name field has 123 - 83 = 40 bytes; the bound keeps a name without a terminator from
    // running into the next entry.
    return std::string(name, strnlen(name, kCompressorEntryBytes - kCompressorEntryName));
}

bool LessWithoutCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Folds A to Z only and independently of the locale, so other bytes compare by their char
        // value and the order is the same on every system.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) < lower(y);
    });
}

void PutRateEntry(std::vector<uint8_t>& entries, double rate) {
    uint8_t entry[kSampleRateEntryBytes];
    PutLE32(entry, 3);
    uint64_t bits = 0;
    // The double is copied out as bits and stored low word first, after the leading 3. A rate of
    // 48,000 has the bits 0x40E7700000000000, so the word at 4 is 0 and the word at 8 is
    // 0x40E77000.
    std::memcpy(&bits, &rate, sizeof bits);
    PutLE32(entry + 4, uint32_t(bits));
    PutLE32(entry + 8, uint32_t(bits >> 32));
    PutLE32(entry + 12, 2);
    entries.insert(entries.end(), entry, entry + sizeof entry);
}

} // namespace

int32_t DescribeExporter(uint8_t* record, const std::string& dvDisplayName) {
    const uint32_t index = GetLE32(record + 300);
    // The index is unsigned, so a negative value from the host is also past the last variant.
    if (index > 1) return kStartupPastLast;
    PutLE32(record + 4, kFileTypeAvi);
    PutLE32(record + 8, index == 0 ? kSubtypeAny : kSubtypeDv);
    for (size_t word : {16, 20, 32}) PutLE32(record + word, 1);
    // The generic variant's name comes from the host's class resource.
    if (index == 1) PutText(record + 40, 256, dvDisplayName);
    PutLE32(record + 296, 4);
    return kStartupDescribed;
}

void SortCompressorList(std::vector<uint8_t>& list) {
    // Rounds down to whole entries, so a trailing fragment is missing from the rebuilt list: 300
    // bytes give 2 entries and lose the last 54 bytes.
    const size_t count = list.size() / kCompressorEntryBytes;
    std::vector<size_t> order;
    std::vector<size_t> uncompressed;
    for (size_t n = 0; n < count; ++n) {
        if (GetLE32(list.data() + n * kCompressorEntryBytes + kCompressorEntryCode) == kCodeUncompressed)
            uncompressed.push_back(n);
        else
            order.push_back(n);
    }
    // Sorts positions instead of the 123-byte entries, which are then copied once in their final
    // order. A stable sort is needed to keep entries of equal names in sequence.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return LessWithoutCase(EntryName(list.data() + a * kCompressorEntryBytes),
                               EntryName(list.data() + b * kCompressorEntryBytes));
    });
    order.insert(order.end(), uncompressed.begin(), uncompressed.end());
    std::vector<uint8_t> sorted;
    sorted.reserve(count * kCompressorEntryBytes);
    for (size_t n : order) {
        const uint8_t* entry = list.data() + n * kCompressorEntryBytes;
        sorted.insert(sorted.end(), entry, entry + kCompressorEntryBytes);
    }
    list = std::move(sorted);
}

int32_t DescribeCompressor(const std::vector<uint8_t>& list, int32_t index, uint8_t* record) {
    if (index < 0) return kIndexedPastLast;
    // The caller must have set the subtype at 319 before the call, because it decides which
    // entries are counted.
    const uint16_t kind = GetLE32(record + 319) == kSubtypeAny ? 0 : 1;
    const uint8_t* entry = nullptr;
    int32_t seen = 0;
    for (size_t at = 0; at + kCompressorEntryBytes <= list.size(); at += kCompressorEntryBytes) {
        if (GetLE16(list.data() + at + kCompressorEntryKind) != kind) continue;
        // The index counts matching entries only. With kinds 0, 1, 0 and a generic record, index 1
        // picks the third entry.
        if (seen++ == index) {
            entry = list.data() + at;
            break;
        }
    }
    if (entry == nullptr) return kIndexedPastLast;

    PutLE32(record + 4, GetLE32(entry + kCompressorEntryCode));
    PutText(record + 8, 265 - 8, EntryName(entry));
    // The list's depth bits 1, 2, 4, 8 are the record's 4, 8, 16, 32.
    PutLE32(record + 265, (GetLE32(entry + kCompressorEntryDepths) & 0xF) << 2);
    PutLE32(record + 269, 4);
    for (size_t n = 0; n < 4; ++n)
        PutLE32(record + 277 + 4 * n, GetLE32(entry + kCompressorEntryValues + 4 * n));
    record[293] = 1;
    const uint32_t flags = GetLE32(entry + kCompressorEntryFlags);
    const uint32_t bits[] = {2, 0x10, 1, 8};
    // Spreads four flag bits over the bytes 294 to 297 in the order of the table: flags 0x11 give
    // 0, 1, 1, 0.
    for (size_t n = 0; n < 4; ++n) record[294 + n] = (flags & bits[n]) != 0 ? 1 : 0;
    record[298] = entry[kCompressorEntryByte];
    PutLE32(record + 299, GetLE32(entry + kCompressorEntryValue43));
    PutLE32(record + 303, GetLE32(entry + kCompressorEntryValue43 + 4));
    const uint16_t quality = GetLE16(entry + kCompressorEntryQuality);
    // Stored quality is in hundredths, so 7500 becomes 75; the marker 0xFFFF becomes -1 rather
    // than 655.
    PutLE32(record + 307, quality == 0xFFFF ? uint32_t(-1) : uint32_t(quality / 100));
    // The cast to int16_t carries the sign into the 32-bit field: 0xFFFE is stored as -2.
    PutLE32(record + 311, uint32_t(int32_t(int16_t(GetLE16(entry + kCompressorEntryValue16)))));
    return 0;
}

int32_t DescribeAudioFormat(const std::vector<AcmFormat>& formats, int32_t index, uint8_t* record,
                            const StoreRateList& store) {
    const bool dv = GetLE32(record + 277) != kSubtypeAny;
    // Index 0 is the uncompressed format, so the generic variant has one more entry than the list:
    // with 3 formats, 0 to 3 are valid.
    if (index < 0 || (dv && index > 0) || (!dv && size_t(index) > formats.size())) return kIndexedPastLast;
    std::vector<uint8_t> entries;
    // The name field is left as the host set it for uncompressed audio. The generic variant also
    // adds no rates, which yields a count of 0 and a reference of 0.
    if (index == 0) {
        PutLE32(record + 4, kAudioRaw);
        if (dv)
            for (double rate : {32000.0, 44100.0, 48000.0}) PutRateEntry(entries, rate);
    } else {
        const AcmFormat& format = formats[size_t(index) - 1];
        PutLE32(record + 4, format.tag);
        PutText(record + 9, 265 - 9, format.name);
        for (size_t n = 0; n < format.rates.size() && n < kMaxSampleRates; ++n)
            PutRateEntry(entries, format.rates[n]);
    }
    PutLE32(record + 265, uint32_t(entries.size() / kSampleRateEntryBytes));
    // The store callback is never called with an empty list, so it need not handle one.
    PutLE32(record + 269, entries.empty() ? 0 : store(entries));
    return 0;
}

} // namespace exporters
