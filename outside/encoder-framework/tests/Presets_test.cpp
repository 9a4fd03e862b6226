// Tests of the framework's ports and byte-ordered streams, preset files written and read back, the
// preset parser, and preset files cut short or holding unknown types.
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Tondrel {
namespace {

TEST(FrameworkStreams, ValuesAreWrittenInTheirByteOrder) {
    for (const ByteOrder order : {ByteOrder::kLittle, ByteOrder::kBig}) {
        uint8_t block[15] = {};
        CStaticRamFilePort port(block, sizeof block, 0);
        CWriteStream out(port, order);
        ASSERT_EQ(out.WriteU8(0x01), kVOk);
        ASSERT_EQ(out.WriteU16(0x0203), kVOk);
        ASSERT_EQ(out.WriteU32(0x04050607), kVOk);
        ASSERT_EQ(out.WriteU64(0x08090A0B0C0D0E0Full), kVOk);
        EXPECT_EQ(out.WriteU8(0xFF), kVErrOutOfRange); // the block is full
        const std::vector<uint8_t> expected =
            order == ByteOrder::kBig
                ? std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}
                : std::vector<uint8_t>{1, 3, 2, 7, 6, 5, 4, 15, 14, 13, 12, 11, 10, 9, 8};
        EXPECT_EQ(std::vector<uint8_t>(block, block + 15), expected);
        ASSERT_EQ(port.Seek(0), kVOk);
        CReadStream in(port, order);
        uint8_t a = 0;
        uint16_t b = 0;
        uint32_t c = 0;
        uint64_t d = 0;
        EXPECT_EQ(in.ReadU8(&a), kVOk);
        EXPECT_EQ(in.ReadU16(&b), kVOk);
        EXPECT_EQ(in.ReadU32(&c), kVOk);
        EXPECT_EQ(in.ReadU64(&d), kVOk);
        EXPECT_EQ(a, 1);
        EXPECT_EQ(b, 0x0203);
        EXPECT_EQ(c, 0x04050607u);
        EXPECT_EQ(d, 0x08090A0B0C0D0E0Full);
        EXPECT_EQ(in.ReadU8(&a), kVErrOutOfRange);
        EXPECT_EQ(port.Seek(16), kVErrOutOfRange);
    }
}

Preset SamplePreset() {
    Preset preset;
    preset.name = "DVD";
    preset.description = "NTSC";
    PresetValue rate;
    rate.integer = -2;
    PresetValue q;
    q.type = PresetType::kDouble;
    q.real = 0.5;
    PresetValue c;
    c.type = PresetType::kText;
    c.text = "mp2";
    PresetValue b;
    b.type = PresetType::kBytes;
    b.bytes = {7};
    preset.components = {{"Video", {{"rate", rate}, {"q", q}}}, {"Audio", {{"c", c}, {"b", b}}}};
    return preset;
}

// The sample preset, field by field as the format defines it.
const std::vector<uint8_t> kSampleBytes = {
    'T', 'P', 'R', 'S', 1,   0,   0,   0,                                           // magic, version
    3,   0,   0,   0,   'D', 'V', 'D', 4,   0,   0,    0,    'N',  'T',  'S',  'C', // name, description
    2,   0,   0,   0,                                                               // components
    5,   0,   0,   0,   'V', 'i', 'd', 'e', 'o', 2,    0,    0,    0,               // "Video", 2 properties
    4,   0,   0,   0,   'r', 'a', 't', 'e', 1,   0xFE, 0xFF, 0xFF, 0xFF,            // rate: int32 -2
    1,   0,   0,   0,   'q', 2,   0,   0,   0,   0,    0,    0,    0xE0, 0x3F,      // q: double 0.5
    5,   0,   0,   0,   'A', 'u', 'd', 'i', 'o', 2,    0,    0,    0,               // "Audio", 2 properties
    1,   0,   0,   0,   'c', 3,   3,   0,   0,   0,    'm',  'p',  '2',             // c: text "mp2"
    1,   0,   0,   0,   'b', 4,   1,   0,   0,   0,    7,                           // b: bytes {7}
};

TEST(FrameworkPresets, WritesTheFormatAndReadsItBack) {
    std::vector<uint8_t> block(256);
    CStaticRamFilePort port(block.data(), uint32_t(block.size()), 0);
    ASSERT_EQ(WritePreset(port, SamplePreset()), kVOk);
    block.resize(port.Size());
    EXPECT_EQ(block, kSampleBytes);

    std::vector<uint8_t> bytes = kSampleBytes;
    CStaticRamFilePort in(bytes.data(), uint32_t(bytes.size()), uint32_t(bytes.size()));
    CPresetParser parser;
    ASSERT_EQ(parser.Init(), kVOk);
    EXPECT_EQ(parser.Instance(4), "");
    ASSERT_EQ(parser.LoadPreset(in), kVOk);
    EXPECT_EQ(parser.Instance(4), "DVD");
    EXPECT_EQ(parser.Instance(6), "NTSC");
    EXPECT_EQ(parser.Instance(5), "");
    PresetValue value;
    ASSERT_EQ(parser.GetProperty("Video", "q", &value), kVOk);
    EXPECT_EQ(value.type, PresetType::kDouble);
    EXPECT_EQ(value.real, 0.5);
    ASSERT_EQ(parser.GetProperty("Audio", "c", &value), kVOk);
    EXPECT_EQ(value.text, "mp2");
    EXPECT_EQ(parser.GetProperty("Audio", "rate", &value), kVErrNotFound);
    EXPECT_EQ(parser.GetProperty("Writer", "c", &value), kVErrNotFound);
    bool present = false;
    EXPECT_EQ(parser.IsMediaPresent(1, &present), kVOk);
    EXPECT_TRUE(present);
    EXPECT_EQ(parser.IsMediaPresent(2, &present), kVErrOutOfRange);
}

TEST(FrameworkPresets, RefusesFilesCutShortOrOfUnknownTypes) {
    // Every cut of the file is refused and keeps the preset loaded before.
    for (size_t keep = 0; keep < kSampleBytes.size(); ++keep) {
        std::vector<uint8_t> bytes(kSampleBytes.begin(), kSampleBytes.begin() + long(keep));
        CStaticRamFilePort port(bytes.data(), uint32_t(bytes.size()), uint32_t(bytes.size()));
        Preset preset;
        preset.name = "kept";
        EXPECT_EQ(ReadPreset(port, &preset), kVErrOutOfRange) << keep;
        EXPECT_EQ(preset.name, "kept");
    }
    struct Row {
        const char* what;
        size_t at;
        uint8_t value;
        VResult result;
    };
    const std::vector<Row> rows = {
        {"other magic", 0, 'X', kVErrNotFound},
        {"other version", 4, 2, kVErrNotFound},
        {"unknown value type", 48, 9, kVErrNotFound},
        {"component count beyond the file", 23, 0x10, kVErrOutOfRange},
        {"property count beyond the file", 36, 0x7F, kVErrOutOfRange},
        {"text length beyond the file", 11, 0x40, kVErrOutOfRange},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> bytes = kSampleBytes;
        bytes[row.at] = row.value;
        CStaticRamFilePort port(bytes.data(), uint32_t(bytes.size()), uint32_t(bytes.size()));
        Preset preset;
        EXPECT_EQ(ReadPreset(port, &preset), row.result) << row.what;
    }
}

TEST(FrameworkPresets, FilePortsReachTheMappedDrive) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("framework-presets-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "Presets" / "System");
    win32::DriveConfig drive;
    drive.hostFolder = root.string();
    ASSERT_TRUE(win32::MapDrive('Q', drive));
    {
        CFilePort port;
        ASSERT_EQ(port.Open("Q:\\Presets\\system\\dvd.preset", true), kVOk); // one folder, either case
        ASSERT_EQ(WritePreset(port, SamplePreset()), kVOk);
    }
    CPresetParser parser;
    EXPECT_EQ(parser.LoadPreset("Q:\\PRESETS\\System\\DVD.preset"), kVOk);
    EXPECT_EQ(parser.Instance(4), "DVD");
    EXPECT_EQ(parser.LoadPreset("Q:\\Presets\\System\\missing.preset"), kVErrNotFound);
    CFilePort nowhere;
    EXPECT_EQ(nowhere.Open("Q:\\NoFolder\\x.preset", true), kVErrNotFound);
    win32::UnmapDrive('Q');
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace Tondrel
