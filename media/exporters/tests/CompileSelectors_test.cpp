// The listing selectors: exporter variants, compressor entries and audio formats, written into records
// whose bytes are checked at the host's offsets.
#include "media/exporters/CompileSelectors.h"

#include "base/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace exporters {
namespace {

using byteorder::GetLE32;
using byteorder::PutLE16;
using byteorder::PutLE32;

// Every byte of a record starts as this, so that untouched bytes show.
constexpr uint8_t kUntouched = 0xCD;

std::string Text(const uint8_t* at) {
    return std::string(reinterpret_cast<const char*>(at));
}

TEST(DescribeExporter, VariantsAndPastTheLast) {
    struct Row {
        uint32_t index;
        int32_t answer;
        uint32_t subtype;
        const char* name; // null: the name field is left alone
    };
    const Row rows[] = {
        {0, 20, 0x3F3F3F3F, nullptr},            // '????'
        {1, 20, 0x44584D53, "Microsoft DV AVI"}, // 'DXMS'
        {2, 21, 0, nullptr},
        {0x80000000U, 21, 0, nullptr},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> record(kExporterRecordBytes, kUntouched);
        PutLE32(record.data() + 300, row.index);
        EXPECT_EQ(DescribeExporter(record.data(), "Microsoft DV AVI"), row.answer) << row.index;
        if (row.answer == kStartupPastLast) {
            for (size_t at = 0; at < 300; ++at) ASSERT_EQ(record[at], kUntouched) << at;
            continue;
        }
        EXPECT_EQ(GetLE32(record.data() + 4), 0x41564956U); // 'AVIV'
        EXPECT_EQ(GetLE32(record.data() + 8), row.subtype);
        for (size_t word : {16, 20, 32}) EXPECT_EQ(GetLE32(record.data() + word), 1U) << word;
        EXPECT_EQ(GetLE32(record.data() + 296), 4U);
        if (row.name != nullptr)
            EXPECT_EQ(Text(record.data() + 40), row.name);
        else
            EXPECT_EQ(record[40], kUntouched);
        EXPECT_EQ(GetLE32(record.data() + 300), row.index);
    }
}

struct EntrySpec {
    uint16_t kind;
    uint32_t code;
    const char* name;
    uint32_t depths = 0;
    uint32_t flags = 0;
    uint16_t quality = 0xFFFF;
    uint16_t value16 = 0;
};

std::vector<uint8_t> Entry(const EntrySpec& spec) {
    std::vector<uint8_t> entry(kCompressorEntryBytes, 0);
    PutLE16(entry.data(), spec.kind);
    PutLE32(entry.data() + 2, spec.code);
    PutLE32(entry.data() + 10, spec.depths);
    PutLE32(entry.data() + 14, spec.flags);
    PutLE16(entry.data() + 22, spec.quality);
    PutLE16(entry.data() + 24, spec.value16);
    for (uint32_t n = 0; n < 4; ++n) PutLE32(entry.data() + 26 + 4 * n, 0x11110000U + n);
    entry[42] = 0x42;
    PutLE32(entry.data() + 43, 0x43434343);
    PutLE32(entry.data() + 47, 0x47474747);
    std::strcpy(reinterpret_cast<char*>(entry.data() + 83), spec.name);
    return entry;
}

std::vector<uint8_t> List(const std::vector<EntrySpec>& specs) {
    std::vector<uint8_t> list;
    for (const EntrySpec& spec : specs) {
        const std::vector<uint8_t> entry = Entry(spec);
        list.insert(list.end(), entry.begin(), entry.end());
    }
    return list;
}

std::vector<std::string> Names(const std::vector<uint8_t>& list) {
    std::vector<std::string> names;
    for (size_t at = 0; at < list.size(); at += kCompressorEntryBytes)
        names.push_back(Text(list.data() + at + 83));
    return names;
}

TEST(SortCompressorList, ByNameWithoutCaseAndUncompressedLast) {
    std::vector<uint8_t> list = List({{0, HostCode('D', 'I', 'B', ' '), "None"},
                                      {0, HostCode('c', 'v', 'i', 'd'), "cinepak"},
                                      {1, HostCode('d', 's', 'v', 'p'), "DV (PAL)"},
                                      {0, HostCode('M', 'J', 'P', 'G'), "Motion JPEG"},
                                      {0, HostCode('I', 'V', '4', '1'), "Apple"},
                                      {1, HostCode('d', 's', 'v', 'n'), "DV (NTSC)"}});
    SortCompressorList(list);
    EXPECT_EQ(Names(list),
              (std::vector<std::string>{"Apple", "cinepak", "DV (NTSC)", "DV (PAL)", "Motion JPEG", "None"}));
}

TEST(DescribeCompressor, EachVariantCountsItsOwnKind) {
    const std::vector<uint8_t> list =
        List({{0, HostCode('c', 'v', 'i', 'd'), "Cinepak", 0x2 | 0x4, 0x2 | 0x8, 7500, 0xFFFE},
              {1, HostCode('d', 's', 'v', 'n'), "DV (NTSC)", 0x4, 0x10 | 0x1, 0xFFFF, 5},
              {0, HostCode('D', 'I', 'B', ' '), "None", 0xF, 0, 0xFFFF, 0}});
    struct Row {
        uint32_t subtype;
        int32_t index;
        int32_t answer;
        uint32_t code;
        const char* name;
        uint32_t depths;
        uint8_t flags[4];
        int32_t quality;
        int32_t value16;
    };
    const Row rows[] = {
        {kSubtypeAny, 0, 0, 0x63766964, "Cinepak", 8 | 16, {1, 0, 0, 1}, 75, -2},
        {kSubtypeAny, 1, 0, 0x44494220, "None", 4 | 8 | 16 | 32, {0, 0, 0, 0}, -1, 0},
        {kSubtypeAny, 2, 1, 0, "", 0, {}, 0, 0},
        {kSubtypeAny, -1, 1, 0, "", 0, {}, 0, 0},
        {kSubtypeDv, 0, 0, 0x6473766E, "DV (NTSC)", 16, {0, 1, 1, 0}, -1, 5},
        {kSubtypeDv, 1, 1, 0, "", 0, {}, 0, 0},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> record(kCompressorRecordBytes, kUntouched);
        PutLE32(record.data() + 319, row.subtype);
        ASSERT_EQ(DescribeCompressor(list, row.index, record.data()), row.answer) << row.index;
        if (row.answer != 0) {
            for (size_t at = 0; at < 319; ++at) ASSERT_EQ(record[at], kUntouched) << at;
            continue;
        }
        EXPECT_EQ(GetLE32(record.data() + 4), row.code);
        EXPECT_EQ(Text(record.data() + 8), row.name);
        EXPECT_EQ(GetLE32(record.data() + 265), row.depths);
        EXPECT_EQ(GetLE32(record.data() + 269), 4U);
        for (uint32_t n = 0; n < 4; ++n) EXPECT_EQ(GetLE32(record.data() + 277 + 4 * n), 0x11110000U + n);
        EXPECT_EQ(record[293], 1);
        for (size_t n = 0; n < 4; ++n) EXPECT_EQ(record[294 + n], row.flags[n]) << n;
        EXPECT_EQ(record[298], 0x42);
        EXPECT_EQ(GetLE32(record.data() + 299), 0x43434343U);
        EXPECT_EQ(GetLE32(record.data() + 303), 0x47474747U);
        EXPECT_EQ(int32_t(GetLE32(record.data() + 307)), row.quality);
        EXPECT_EQ(int32_t(GetLE32(record.data() + 311)), row.value16);
        EXPECT_EQ(GetLE32(record.data() + 319), row.subtype);
    }
}

// The 16-byte sample-rate entries as the host reads them: 3, the rate as a 64-bit float, 2.
std::vector<uint8_t> RateEntries(const std::vector<double>& rates) {
    std::vector<uint8_t> bytes;
    for (double rate : rates) {
        uint8_t entry[16] = {3, 0, 0, 0};
        std::memcpy(entry + 4, &rate, 8);
        entry[12] = 2;
        bytes.insert(bytes.end(), entry, entry + 16);
    }
    return bytes;
}

TEST(DescribeAudioFormat, UncompressedThenTheAcmFormats) {
    std::vector<AcmFormat> formats = {{0x11, "IMA ADPCM", {8000, 11025, 22050, 44100}},
                                      {0x2, "MS ADPCM", {}}};
    for (int n = 0; n < 40; ++n) formats[1].rates.push_back(8000 + n);
    struct Row {
        uint32_t subtype;
        int32_t index;
        int32_t answer;
        uint32_t code;
        const char* name; // null: the name field is left alone
        std::vector<double> rates;
    };
    std::vector<double> first32;
    for (int n = 0; n < 32; ++n) first32.push_back(8000 + n);
    const Row rows[] = {
        {kSubtypeDv, 0, 0, 0x52415720, nullptr, {32000, 44100, 48000}},
        {kSubtypeDv, 1, 1, 0, nullptr, {}},
        {kSubtypeAny, 0, 0, 0x52415720, nullptr, {}},
        {kSubtypeAny, 1, 0, 0x11, "IMA ADPCM", {8000, 11025, 22050, 44100}},
        {kSubtypeAny, 2, 0, 0x2, "MS ADPCM", first32},
        {kSubtypeAny, 3, 1, 0, nullptr, {}},
        {kSubtypeAny, -1, 1, 0, nullptr, {}},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> record(kAudioFormatRecordBytes, kUntouched);
        PutLE32(record.data() + 277, row.subtype);
        std::vector<std::vector<uint8_t>> stored;
        const StoreRateList store = [&](const std::vector<uint8_t>& entries) {
            stored.push_back(entries);
            return uint32_t(0x5000 + stored.size());
        };
        ASSERT_EQ(DescribeAudioFormat(formats, row.index, record.data(), store), row.answer) << row.index;
        if (row.answer != 0) {
            for (size_t at = 0; at < 277; ++at) ASSERT_EQ(record[at], kUntouched) << at;
            EXPECT_TRUE(stored.empty());
            continue;
        }
        EXPECT_EQ(GetLE32(record.data() + 4), row.code);
        if (row.name != nullptr)
            EXPECT_EQ(Text(record.data() + 9), row.name);
        else
            EXPECT_EQ(record[9], kUntouched);
        EXPECT_EQ(GetLE32(record.data() + 265), row.rates.size());
        if (row.rates.empty()) {
            EXPECT_EQ(GetLE32(record.data() + 269), 0U);
            EXPECT_TRUE(stored.empty());
        } else {
            ASSERT_EQ(stored.size(), 1U);
            EXPECT_EQ(GetLE32(record.data() + 269), 0x5001U);
            EXPECT_EQ(stored[0], RateEntries(row.rates));
        }
    }
}

} // namespace
} // namespace exporters
