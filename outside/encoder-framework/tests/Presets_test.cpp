// Tests of the framework's ports and byte-ordered streams, preset files written and read back, the
// preset parser, and preset files cut short or holding unknown types.
#include "outside/encoder-framework/Ports.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace Tondrel {
namespace {

// One array serves both directions: the port writes straight into it, the bytes are compared with
// the expected layout, and the same port is then read back. Checking the raw bytes as well as the
// values read matters, since a writer and a reader that swapped bytes in the same wrong way would
// still agree with each other.
TEST(FrameworkStreams, ValuesAreWrittenInTheirByteOrder) {
    for (const ByteOrder order : {ByteOrder::kLittle, ByteOrder::kBig}) {
        // The size is exactly the sum of the four values written, 1 + 2 + 4 + 8 = 15 bytes, so the
        // next single byte has to be refused.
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
        // Reading and writing share the port's one position, which stands at the end after the
        // writes.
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
        // The block ends at 15, so 16 lies beyond its end and the seek is refused.
        EXPECT_EQ(port.Seek(16), kVErrOutOfRange);
    }
}

// Builds the preset that kSampleBytes spells out byte by byte. The two must be changed together,
// and the order of components and properties counts because they are written in list order.
Preset SamplePreset() {
    Preset preset;
    preset.name = "DVD";
    preset.description = "NTSC";
    const PresetValue rate = IntegerPresetValue(-2);
    const PresetValue q = RealPresetValue(0.5);
    const PresetValue c = TextPresetValue("mp2");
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

// Writing and reading are checked apart: the writer's output is compared with the fixed bytes, and
// the parser is then fed those fixed bytes instead of the writer's output. A mistake made alike on
// both sides therefore cannot pass.
TEST(FrameworkPresets, WritesTheFormatAndReadsItBack) {
    std::vector<uint8_t> block(256);
    // The third argument is how many bytes of the block already hold data: 0 for an empty port to
    // write to, the full length for the one read below. Size() then grows with the writes.
    CStaticRamFilePort port(block.data(), uint32_t(block.size()), 0);
    ASSERT_EQ(WritePreset(port, SamplePreset()), kVOk);
    // Cuts the 256-byte block down to the 104 bytes written, so that the comparison covers the
    // length too.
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
    // "rate" exists, but under "Video": a name is looked up within its own component.
    EXPECT_EQ(parser.GetProperty("Audio", "rate", &value), kVErrNotFound);
    EXPECT_EQ(parser.GetProperty("Writer", "c", &value), kVErrNotFound);
    bool present = false;
    // Media type 1 is present because the sample has a "Video" component; 2 is no media type,
    // which is an error and not an answer of false.
    EXPECT_EQ(parser.IsMediaPresent(1, &present), kVOk);
    EXPECT_TRUE(present);
    EXPECT_EQ(parser.IsMediaPresent(2, &present), kVErrOutOfRange);
}

TEST(FrameworkPresets, MediaTypesAreThePushEncodersOneVideoZeroAudio) {
    Preset preset;
    preset.components.push_back({"Video", {}});
    std::vector<uint8_t> block(256);
    CStaticRamFilePort port(block.data(), uint32_t(block.size()), 0);
    ASSERT_EQ(WritePreset(port, preset), kVOk);
    // The write left the position behind the preset, so the port has to go back before it can be
    // loaded from.
    ASSERT_EQ(port.Seek(0), kVOk);
    CPresetParser parser;
    ASSERT_EQ(parser.LoadPreset(port), kVOk);
    bool present = false;
    ASSERT_EQ(parser.IsMediaPresent(1, &present), kVOk);
    EXPECT_TRUE(present);
    // A media type that is valid but absent still succeeds; the flag carries the answer.
    ASSERT_EQ(parser.IsMediaPresent(0, &present), kVOk);
    EXPECT_FALSE(present);
}

// A numbered property is one whose name is the number in decimal text. Components go by number
// too: 4 is "Audio", 5 "Video" and 6 "Writer". A known number is answered in its own data type
// whatever form it was stored in, so the integer 224 under 476 comes back as a one-byte bool of 1,
// and the double 6.5 under 30 as a four-byte float.
TEST(FrameworkPresets, NumberedPropertiesAnswerTheirDataTypes) {
    const PresetValue integer = IntegerPresetValue(224);
    const PresetValue real = RealPresetValue(6.5);
    const PresetValue text = TextPresetValue("ab");
    Preset preset;
    preset.components.push_back({"Audio", {{"25", integer}, {"99", real}}});
    preset.components.push_back(
        {"Video", {{"30", real}, {"32", integer}, {"476", integer}, {"7", text}, {"1", real}}});
    // One query and its expected answer. For a failing result the type, size and bytes are not
    // looked at.
    struct Row {
        uint32_t component, id;
        VResult result;
        uint32_t type, size;
        std::vector<uint8_t> bytes;
    };
    const float sixAndAHalf = 6.5f;
    std::vector<uint8_t> floatBytes(4);
    // Copying the memory of the values gives the expected bytes without spelling out their
    // encoding. 6.5 is exact in both float and double, so the bytes can be compared directly.
    std::memcpy(floatBytes.data(), &sixAndAHalf, 4);
    std::vector<uint8_t> doubleBytes(8);
    std::memcpy(doubleBytes.data(), &real.real, 8);
    const std::vector<Row> rows = {
        {4, 25, kVOk, kDataUInt32, 4, {224, 0, 0, 0}},
        {4, 99, kVOk, kDataDouble, 8, doubleBytes}, // not a known number: by its stored type
        {5, 30, kVOk, kDataFloat, 4, floatBytes},   // a bit rate in Mbps is a float
        {5, 32, kVOk, kDataEnum, 4, {224, 0, 0, 0}},
        {5, 476, kVOk, kDataBool, 1, {1}},
        {5, 7, kVOk, kDataBytes, 2, {'a', 'b'}},
        {5, 1, kVErrNotFound, 0, 0, {}}, // a width stored as a double is not a width
        {5, 323, kVErrNotFound, 0, 0, {}},
        {6, 250, kVErrNotFound, 0, 0, {}},
        {7, 1, kVErrOutOfRange, 0, 0, {}},
    };
    for (const Row& row : rows) {
        uint32_t type = 0;
        // A null buffer asks for the size alone; 77 is a filler that the call must replace.
        uint32_t size = 77;
        const VResult sized = GetNumberedProperty(preset, row.component, row.id, &type, nullptr, &size);
        EXPECT_EQ(sized, row.result) << row.component << " " << row.id;
        if (row.result != kVOk) continue;
        EXPECT_EQ(type, row.type) << row.id;
        EXPECT_EQ(size, row.size) << row.id;
        std::vector<uint8_t> value(size + 2, 0xEE);
        // One byte too few must be refused and the needed size handed back. For the bool row this
        // offers 0 bytes and gets 1 back.
        uint32_t small = size - 1;
        EXPECT_EQ(GetNumberedProperty(preset, row.component, row.id, &type, value.data(), &small),
                  kVErrOutOfRange);
        EXPECT_EQ(small, row.size);
        ASSERT_EQ(GetNumberedProperty(preset, row.component, row.id, &type, value.data(), &size), kVOk);
        value.resize(size);
        EXPECT_EQ(value, row.bytes) << row.id;
    }

    // Writes: a known number takes its type's size only; others are stored by size; a missing
    // component is made.
    const float bitRate = 8.0f;
    // The number 9 is a float, so 8 bytes are refused. The variable holds just 4, so the size has
    // to be checked before the value is read.
    EXPECT_EQ(SetNumberedProperty(preset, 5, 9, &bitRate, 8), kVErrOutOfRange);
    ASSERT_EQ(SetNumberedProperty(preset, 5, 9, &bitRate, 4), kVOk);
    const uint8_t no = 0;
    ASSERT_EQ(SetNumberedProperty(preset, 5, 476, &no, 1), kVOk);
    const int32_t mode = 7;
    // The preset has no "Writer" component yet. This write appends one, which is why it is found
    // at the back of the list further down.
    ASSERT_EQ(SetNumberedProperty(preset, 6, 250, &mode, 4), kVOk);
    const uint8_t three[3] = {1, 2, 3};
    ASSERT_EQ(SetNumberedProperty(preset, 5, 1000, three, 3), kVOk);
    EXPECT_EQ(SetNumberedProperty(preset, 3, 1, &mode, 4), kVErrOutOfRange);
    float gotFloat = 0;
    uint32_t size = 4;
    uint32_t type = 0;
    ASSERT_EQ(GetNumberedProperty(preset, 5, 9, &type, &gotFloat, &size), kVOk);
    EXPECT_EQ(gotFloat, 8.0f);
    // Starts at 1 so that a read that left it untouched would be noticed.
    uint8_t gotBool = 1;
    size = 1;
    ASSERT_EQ(GetNumberedProperty(preset, 5, 476, &type, &gotBool, &size), kVOk);
    EXPECT_EQ(gotBool, 0);
    int32_t gotMode = 0;
    // The size goes in as the buffer's room and comes out as the value's length, so it is set anew
    // before each read.
    size = 4;
    ASSERT_EQ(GetNumberedProperty(preset, 6, 250, &type, &gotMode, &size), kVOk);
    EXPECT_EQ(gotMode, 7);
    EXPECT_EQ(preset.components.back().name, "Writer");
    uint8_t gotBytes[3] = {};
    size = 3;
    ASSERT_EQ(GetNumberedProperty(preset, 5, 1000, &type, gotBytes, &size), kVOk);
    EXPECT_EQ(type, kDataBytes);
    EXPECT_EQ(gotBytes[2], 3);

    CPresetParser parser;
    size = 5;
    EXPECT_EQ(parser.GetProperty(5, 9, &type, nullptr, &size), kVErrNotFound); // nothing loaded
    EXPECT_EQ(size, 0u);
}

TEST(FrameworkPresets, RefusesFilesCutShortOrOfUnknownTypes) {
    // Every cut of the file is refused and keeps the preset loaded before.
    for (size_t keep = 0; keep < kSampleBytes.size(); ++keep) {
        // Keeps the first bytes of the file, from none up to all but the last one.
        std::vector<uint8_t> bytes(kSampleBytes.begin(), kSampleBytes.begin() + long(keep));
        CStaticRamFilePort port(bytes.data(), uint32_t(bytes.size()), uint32_t(bytes.size()));
        Preset preset;
        // Stands for an earlier preset: a failed read must leave the caller's object as it was, so
        // nothing may be stored there until the whole file has been read.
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
    // Offsets into kSampleBytes, each replacing one byte. Byte 48 is the type after "rate"; 23 and
    // 36 are the low bytes of the component count and of the property count of "Video", which
    // become 16 and 127. Byte 11 is the high byte of the name's length, turning 3 into 0x40000003.
    // Any change to the sample's layout moves these offsets.
    const std::vector<Row> rows = {
        {"other magic", 0, 'X', kVErrNotFound},
        {"other version", 4, 2, kVErrNotFound},
        {"unknown value type", 48, 9, kVErrNotFound},
        {"component count beyond the file", 23, 0x10, kVErrOutOfRange},
        {"property count beyond the file", 36, 0x7F, kVErrOutOfRange},
        {"text length beyond the file", 11, 0x40, kVErrOutOfRange},
    };
    for (const Row& row : rows) {
        // A fresh copy for each row, so that one row's damage does not reach the next.
        std::vector<uint8_t> bytes = kSampleBytes;
        bytes[row.at] = row.value;
        CStaticRamFilePort port(bytes.data(), uint32_t(bytes.size()), uint32_t(bytes.size()));
        Preset preset;
        EXPECT_EQ(ReadPreset(port, &preset), row.result) << row.what;
    }
}

TEST(FrameworkPresets, FilePortsReachTheMappedDrive) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("framework-presets-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "Presets" / "System");
    win32::DriveConfig drive;
    drive.hostFolder = root.string();
    ASSERT_TRUE(win32::MapDrive('Q', drive));
    {
        // The port lives in a block of its own, so it is destroyed before the parser opens the
        // same file.
        CFilePort port;
        ASSERT_EQ(port.Open("Q:\\Presets\\system\\dvd.preset", true), kVOk); // one folder, either case
        ASSERT_EQ(WritePreset(port, SamplePreset()), kVOk);
    }
    CPresetParser parser;
    // The folder and file names differ in case from those on disk, and the file must still be
    // found on a host whose own file names are case-sensitive.
    EXPECT_EQ(parser.LoadPreset("Q:\\PRESETS\\System\\DVD.preset"), kVOk);
    EXPECT_EQ(parser.Instance(4), "DVD");
    EXPECT_EQ(parser.LoadPreset("Q:\\Presets\\System\\missing.preset"), kVErrNotFound);
    CFilePort nowhere;
    // Opening for writing creates a file but not the folder it would be in.
    EXPECT_EQ(nowhere.Open("Q:\\NoFolder\\x.preset", true), kVErrNotFound);
    win32::UnmapDrive('Q');
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace Tondrel
