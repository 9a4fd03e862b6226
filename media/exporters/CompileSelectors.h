// The AVI exporter's answers to the host's listing selectors: the exporter variants it writes (generic
// AVI and DV AVI), the video compressors of each variant from the compressor list the host keeps in
// class data 'vcdl', and the audio formats (uncompressed PCM and the formats of the audio compression
// manager's list 'acdl'). The records are host memory in the host's packed layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace exporters {

// Answers of the startup selector, and of the indexed selectors past the last entry.
inline constexpr int32_t kStartupDescribed = 20;
inline constexpr int32_t kStartupPastLast = 21;
inline constexpr int32_t kIndexedPastLast = 1;

// Codes with the first character in the most significant byte.
inline constexpr uint32_t HostCode(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}
inline constexpr uint32_t kFileTypeAvi = HostCode('A', 'V', 'I', 'V');
inline constexpr uint32_t kSubtypeAny = HostCode('?', '?', '?', '?');
inline constexpr uint32_t kSubtypeDv = HostCode('D', 'X', 'M', 'S');
inline constexpr uint32_t kCodeUncompressed = HostCode('D', 'I', 'B', ' ');
inline constexpr uint32_t kAudioRaw = HostCode('R', 'A', 'W', ' ');

// Selector 0's record (the host's exporter description), at least this long.
inline constexpr size_t kExporterRecordBytes = 304;
// Describes variant `index` (the record's word at 300): 0 generic AVI, 1 DV AVI with its display
// name. Answers kStartupDescribed, or kStartupPastLast without touching the record.
int32_t DescribeExporter(uint8_t* record, const std::string& dvDisplayName);

// One entry of the compressor list: 123 bytes as the media-utility library makes them.
inline constexpr size_t kCompressorEntryBytes = 123;
inline constexpr size_t kCompressorEntryKind = 0;     // 16-bit: 0 generic, 1 DV variant
inline constexpr size_t kCompressorEntryCode = 2;     // 32-bit code
inline constexpr size_t kCompressorEntryDepths = 10;  // 32-bit: bits 1, 2, 4, 8 for 8, 16, 24, 32 bits
inline constexpr size_t kCompressorEntryFlags = 14;   // 32-bit capability flags
inline constexpr size_t kCompressorEntryHandle = 18;  // 32-bit cached compressor handle
inline constexpr size_t kCompressorEntryQuality = 22; // 16-bit default quality, 0xFFFF none
inline constexpr size_t kCompressorEntryValue16 = 24; // 16-bit value, copied sign-extended
inline constexpr size_t kCompressorEntryValues = 26;  // four 32-bit values
inline constexpr size_t kCompressorEntryByte = 42;    // one byte
inline constexpr size_t kCompressorEntryValue43 = 43; // two 32-bit values at 43 and 47
inline constexpr size_t kCompressorEntryName = 83;    // zero-terminated name to the entry's end

// Orders a list of entries as the exporter keeps it: every entry other than 'DIB ' by its name without
// regard to case (ASCII), entries of equal names in their first order, then the 'DIB ' entry.
void SortCompressorList(std::vector<uint8_t>& list);

// Selector 2's record, at least this long.
inline constexpr size_t kCompressorRecordBytes = 323;
// Copies entry `index` of those of the record's variant (subtype at 319: DV entries for any subtype but
// '????', generic ones otherwise) into the record. 0, or kIndexedPastLast without touching the record.
int32_t DescribeCompressor(const std::vector<uint8_t>& list, int32_t index, uint8_t* record);

// An audio format of the compression manager's list: its tag, name and the rates it takes.
struct AcmFormat {
    uint32_t tag = 0;
    std::string name;
    std::vector<double> rates;
};
// Selector 12's record, at least this long.
inline constexpr size_t kAudioFormatRecordBytes = 281;
inline constexpr size_t kSampleRateEntryBytes = 16;
inline constexpr size_t kMaxSampleRates = 32;
// Stores a list of 16-byte sample-rate entries in host memory and answers the host's 32-bit reference
// to it (0 when memory is short).
using StoreRateList = std::function<uint32_t(const std::vector<uint8_t>& entries)>;
// Describes audio format `index` of the record's variant (subtype at 277): the DV variant has only
// uncompressed audio at 32,000, 44,100 and 48,000 Hz; the generic one uncompressed audio at any rate,
// then the ACM formats with at most 32 rates each. 0, or kIndexedPastLast without touching the record.
int32_t DescribeAudioFormat(const std::vector<AcmFormat>& formats, int32_t index, uint8_t* record,
                            const StoreRateList& store);

} // namespace exporters
