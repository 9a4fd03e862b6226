// Tests of the host information library: host memory sizes and handles, class data, globals, the host's
// profile, file identifiers, pixel buffers with their table, scaled copies and field bases, the depth
// conversions against pixels worked out by hand, and rectangle mapping.
#include "outside/host/Ivrane.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace host {
namespace {

TEST(IvraneMemory, PointersAndHandlesKnowTheirSizes) {
    const uint32_t pointers = LiveHostPointers();
    void* pointer = MqNewPtr(37);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(MqGetPtrSize(pointer), 37);
    EXPECT_EQ(static_cast<uint8_t*>(pointer)[36], 0);
    EXPECT_EQ(MqNewPtr(-1), nullptr);
    EXPECT_EQ(LiveHostPointers(), pointers + 1);
    MqDisposePtr(pointer);
    MqDisposePtr(nullptr);
    EXPECT_EQ(LiveHostPointers(), pointers);

    const uint32_t handles = LiveHostHandles();
    MqHandle handle = MqNewHandle(4);
    ASSERT_NE(handle, nullptr);
    std::memcpy(*handle, "abcd", 4);
    ASSERT_TRUE(MqSetHandleSize(handle, 8));
    EXPECT_EQ(MqGetHandleSize(handle), 8);
    EXPECT_EQ(std::memcmp(*handle, "abcd\0\0\0\0", 8), 0);
    EXPECT_FALSE(MqSetHandleSize(handle, -2));
    HandleClear(handle);
    EXPECT_EQ(static_cast<uint8_t*>(*handle)[0], 0);
    MqDisposeHandle(handle);
    EXPECT_EQ(LiveHostHandles(), handles);
}

constexpr uint32_t kKey = 0x6C646376; // 'vcdl', first character lowest

TEST(IvraneState, ClassDataGlobalsAndFileIdentifiers) {
    ClearClassDataForTesting();
    int block = 0;
    EXPECT_EQ(GetClassData(kKey), nullptr);
    EXPECT_EQ(SetClassData(kKey, &block), 0);
    EXPECT_EQ(GetClassData(kKey), &block);
    EXPECT_EQ(SetClassData(kKey, nullptr), 0);
    EXPECT_EQ(GetClassData(kKey), nullptr);

    EXPECT_EQ(GetAGlobal(12345), 0);
    SetAGlobal(269, 1);
    EXPECT_EQ(GetAGlobal(269), 1);

    const int32_t id = NewHostFileID("C:\\media\\clip.avi");
    EXPECT_TRUE(ValidFileID(id));
    EXPECT_FALSE(ValidFileID(0));
    EXPECT_FALSE(ValidFileID(id + 1000));
    SetFileTypeID(id, 0x41564956);
    EXPECT_EQ(FileTypeOfID(id), 0x41564956u);
    SetFileTypeID(id + 1000, 1); // unknown: ignored
    EXPECT_EQ(FileTypeOfID(id + 1000), 0u);
}

TEST(IvraneState, TheEmptyProfileNameIsTheHostsOwnProfile) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ivrane-profile-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "host.ini") << "[override]\nForceDVNTSCTimebase=1\n";
    std::ofstream(folder / "other.ini") << "[override]\nForceDVNTSCTimebase=7\n";
    win32::DriveConfig drive;
    drive.hostFolder = folder.string();
    ASSERT_TRUE(win32::MapDrive('Q', drive));
    SetHostProfile("");
    EXPECT_EQ(MqGetPrivateProfileInt("override", "ForceDVNTSCTimebase", 0, ""), 0u);
    SetHostProfile("Q:\\host.ini");
    EXPECT_EQ(MqGetPrivateProfileInt("override", "ForceDVNTSCTimebase", 0, ""), 1u);
    EXPECT_EQ(MqGetPrivateProfileInt("override", "ForceDVNTSCTimebase", 0, nullptr), 1u);
    EXPECT_EQ(MqGetPrivateProfileInt("override", "ForceDVNTSCTimebase", 0, "Q:\\other.ini"), 7u);
    EXPECT_EQ(MqGetPrivateProfileInt("override", "Missing", 5, ""), 5u);
    SetHostProfile("");

    const win32::Handle file =
        win32::CreateFileA("Q:\\host.ini", win32::kGenericRead, win32::kFileShareRead, nullptr,
                           win32::kOpenExisting, win32::kFileAttributeNormal, nullptr);
    ASSERT_NE(file, win32::kInvalidHandleValue);
    EXPECT_EQ(FSClose(reinterpret_cast<intptr_t>(file)), 0);
    EXPECT_EQ(FSClose(reinterpret_cast<intptr_t>(file)), -1);
    win32::UnmapDrive('Q');
    std::filesystem::remove_all(folder);
}

// A pixel of a host buffer at picture column x, row y from the top.
const uint8_t* PixelAt(Vrpix* pixels, int32_t x, int32_t y) {
    const Rect bounds = vrpixGetBounds(pixels);
    return vrpixGetPixels(pixels) + size_t(bounds.bottom - 1 - y) * size_t(vrpixGetRowbytes(pixels)) +
           size_t(x) * 4;
}

TEST(IvranePixels, BuffersAreBottomUpAndFoundByIndex) {
    EXPECT_EQ(vrpixNew(0, 4), nullptr);
    EXPECT_EQ(vrpixNew(4, 20000), nullptr);
    Vrpix* pixels = vrpixNew(3, 2);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(vrpixGetRowbytes(pixels), 12);
    // The first row in memory is the picture's bottom row.
    vrpixGetPixels(pixels)[0] = 9;
    EXPECT_EQ(PixelAt(pixels, 0, 1)[0], 9);
    const int16_t index = pwEnterVrpix(pixels);
    EXPECT_EQ(pwGetVrpix(index), pixels);
    EXPECT_EQ(pwGetVrpix(0), nullptr);
    EXPECT_EQ(GetPixFieldbase(pixels), 0);
    SetPixFieldbase(pixels, 2);
    EXPECT_EQ(GetPixFieldbase(pixels), 2);
    vrpixLock(pixels);
    EXPECT_EQ(vrpixLockCount(pixels), 1);
    vrpixUnlock(pixels);
    vrpixUnlock(pixels);
    EXPECT_EQ(vrpixLockCount(pixels), 0);
    vrpixDispose(pixels);
    EXPECT_EQ(pwGetVrpix(index), nullptr); // a disposed buffer leaves the table
}

TEST(IvranePixels, CopiesRectanglesScaledAndUnscaled) {
    Vrpix* source = vrpixNew(4, 4);
    Vrpix* destination = vrpixNew(8, 8);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(destination, nullptr);
    // A source of one colour: any scaling gives it back.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            std::memcpy(const_cast<uint8_t*>(PixelAt(source, x, y)), "\x10\x20\x30\xFF", 4);
    const Rect whole{0, 0, 4, 4};
    const Rect doubled{0, 0, 8, 8};
    ASSERT_EQ(vrpixCopy(source, &whole, destination, &doubled), 0);
    EXPECT_EQ(std::memcmp(PixelAt(destination, 7, 7), "\x10\x20\x30\xFF", 4), 0);
    // Unscaled into a corner, the rest untouched; an empty rectangle is refused.
    Vrpix* clean = vrpixNew(8, 8);
    const Rect corner{6, 0, 10, 4}; // cut to the buffer: columns 6 and 7
    const Rect part{0, 0, 2, 4};
    ASSERT_EQ(vrpixCopy(source, &part, clean, &corner), 0);
    EXPECT_EQ(std::memcmp(PixelAt(clean, 6, 0), "\x10\x20\x30\xFF", 4), 0);
    EXPECT_EQ(PixelAt(clean, 5, 0)[3], 0);
    EXPECT_EQ(PixelAt(clean, 6, 4)[3], 0);
    const Rect empty{2, 2, 2, 3};
    EXPECT_EQ(vrpixCopy(source, &empty, clean, &corner), -1);
    EXPECT_EQ(vrpixCopy(nullptr, &whole, clean, &corner), -1);
    vrpixDispose(source);
    vrpixDispose(destination);
    vrpixDispose(clean);
}

TEST(IvranePixels, DepthConversionsGiveThirtyTwoBitPixels) {
    // Two pixels a row, two rows; the destination's rows step by 8 bytes.
    const uint8_t rgb24[2][8] = {{1, 2, 3, 4, 5, 6, 0, 0}, {7, 8, 9, 10, 11, 12, 0, 0}};
    uint8_t out[16] = {};
    DepthCon24To32(rgb24, 8, out, 8, 2, 2);
    const uint8_t expected24[16] = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
    EXPECT_EQ(std::memcmp(out, expected24, 16), 0);

    // 5-5-5: 0x7C00 full red, 0x03E0 full green, 0x001F full blue, 0x4210 the middle of each.
    const uint8_t rgb16[8] = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0x42};
    DepthCon16To32(rgb16, 4, out, 8, 2, 2);
    const uint8_t expected16[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 132, 132, 132, 255};
    EXPECT_EQ(std::memcmp(out, expected16, 16), 0);

    uint8_t table[1024] = {};
    std::memcpy(table + 4 * 3, "\x0A\x0B\x0C\x00", 4);
    const uint8_t indexes[4] = {3, 0, 0, 3};
    DepthCon8To32(indexes, 2, out, 8, 2, 2, table);
    const uint8_t expected8[16] = {10, 11, 12, 255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 11, 12, 255};
    EXPECT_EQ(std::memcmp(out, expected8, 16), 0);

    // A negative step walks the source upward; Copy32 keeps alpha as it is.
    const uint8_t rgba[16] = {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 7, 4, 4, 4, 7};
    Copy32(rgba + 8, -8, out, 8, 2, 2);
    const uint8_t flipped[16] = {3, 3, 3, 7, 4, 4, 4, 7, 1, 1, 1, 0, 2, 2, 2, 0};
    EXPECT_EQ(std::memcmp(out, flipped, 16), 0);
}

TEST(IvranePixels, MapRectScalesAndMovesBetweenFrames) {
    const Rect from{0, 0, 100, 50};
    const Rect to{10, 20, 210, 120};
    Rect rect{50, 0, 100, 25};
    MapRect(&rect, &from, &to);
    EXPECT_EQ(rect.left, 110);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right, 210);
    EXPECT_EQ(rect.bottom, 70);
    const Rect empty{0, 0, 0, 0};
    MapRect(&rect, &empty, &to); // nothing to map from: unchanged
    EXPECT_EQ(rect.left, 110);
}

TEST(IvranePixels, BenchmarkMarksAreRecordedInOrder) {
    ClearBenchmarkMarks();
    BenchmarkSet(4, 0);
    BenchmarkSet(4, 1);
    EXPECT_EQ(BenchmarkMarks(), (std::vector<std::pair<int32_t, int32_t>>{{4, 0}, {4, 1}}));
}

struct PackCase {
    int32_t size;
    uint64_t value;
    std::vector<uint8_t> bytes;
};

// InsertHandItem grows the block by the item at its offset, also from bytes of the block itself;
// offsets outside the block change nothing.
TEST(IvraneMemory, InsertHandItemGrowsTheBlockAtTheOffset) {
    MqHandle block = MqNewHandle(0);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(InsertHandItem(block, 0, "ad", 2));
    EXPECT_TRUE(InsertHandItem(block, 1, "bc", 2));
    EXPECT_TRUE(InsertHandItem(block, 4, "e", 1));
    EXPECT_TRUE(InsertHandItem(block, 0, *block, 2)); // its own first two bytes
    ASSERT_EQ(MqGetHandleSize(block), 7);
    EXPECT_EQ(std::string(static_cast<const char*>(*block), 7), "ababcde");
    EXPECT_FALSE(InsertHandItem(block, 8, "x", 1));
    EXPECT_FALSE(InsertHandItem(block, -1, "x", 1));
    EXPECT_FALSE(InsertHandItem(block, 0, "x", -1));
    EXPECT_FALSE(InsertHandItem(nullptr, 0, "x", 1));
    EXPECT_EQ(MqGetHandleSize(block), 7);
    MqDisposeHandle(block);
}

TEST(IvraneMemory, PackHandleStoresFieldsLittleEndianAtTheRunningOffset) {
    const PackCase cases[] = {{1, 0xAB, {0xAB}},
                              {2, 0x01F4, {0xF4, 0x01}},
                              {4, 0x00FFFFFF, {0xFF, 0xFF, 0xFF, 0x00}},
                              {8, 0x0102030405060708, {8, 7, 6, 5, 4, 3, 2, 1}}};
    MqHandle block = MqNewHandle(15);
    int32_t offset = 0;
    std::vector<uint8_t> expected;
    for (const PackCase& row : cases) {
        uint8_t field[8];
        std::memcpy(field, &row.value, sizeof field); // the field as the caller holds it in memory
        ASSERT_TRUE(PackHandle(block, &offset, row.size, field)) << row.size;
        expected.insert(expected.end(), row.bytes.begin(), row.bytes.end());
    }
    EXPECT_EQ(offset, 15);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(*block), static_cast<uint8_t*>(*block) + 15),
              expected);
    offset = 0;
    for (const PackCase& row : cases) {
        uint64_t value = 0;
        ASSERT_TRUE(UnpackHandle(block, &offset, row.size, &value)) << row.size;
        EXPECT_EQ(value, row.value) << row.size;
    }
    // Past the end, a size it does not pack, or a null argument: nothing moves.
    uint16_t field = 0x7777;
    offset = 14;
    EXPECT_FALSE(PackHandle(block, &offset, 2, &field));
    EXPECT_FALSE(UnpackHandle(block, &offset, 2, &field));
    EXPECT_EQ(offset, 14);
    EXPECT_EQ(field, 0x7777);
    EXPECT_FALSE(PackHandle(block, &offset, 3, &field));
    offset = -1;
    EXPECT_FALSE(UnpackHandle(block, &offset, 1, &field));
    EXPECT_FALSE(PackHandle(nullptr, &offset, 1, &field));
    EXPECT_FALSE(PackHandle(block, nullptr, 1, &field));
    MqDisposeHandle(block);
}

TEST(IvraneMemory, HandleFailuresCanBeScripted) {
    FailNewHandlesForTesting(2);
    EXPECT_EQ(MqNewHandle(4), nullptr);
    EXPECT_EQ(MqNewHandle(4), nullptr);
    MqHandle third = MqNewHandle(4);
    EXPECT_NE(third, nullptr);
    MqDisposeHandle(third);
    FailNewBuffersForTesting(1);
    EXPECT_EQ(vrpixNew(2, 2), nullptr);
    Vrpix* pixels = vrpixNew(2, 2);
    EXPECT_NE(pixels, nullptr);
    vrpixDispose(pixels);
}

TEST(IvranePixels, GetPixelReadsPictureRowsFromTheTop) {
    Vrpix* pixels = vrpixNew(2, 3);
    ASSERT_NE(pixels, nullptr);
    // The last row in memory is the picture's top row: bytes blue, green, red, alpha.
    uint8_t* top = vrpixGetPixels(pixels) + 2 * size_t(vrpixGetRowbytes(pixels));
    const uint8_t bgra[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    std::memcpy(top, bgra, sizeof bgra);
    EXPECT_EQ(vrpixGetPixel(pixels, 0, 0), 0x44332211u);
    EXPECT_EQ(vrpixGetPixel(pixels, 1, 0), 0x88776655u);
    EXPECT_EQ(vrpixGetPixel(pixels, 0, 2), 0u);
    EXPECT_EQ(vrpixGetPixel(pixels, 2, 0), 0u);
    EXPECT_EQ(vrpixGetPixel(pixels, 0, -1), 0u);
    EXPECT_EQ(vrpixGetPixel(nullptr, 0, 0), 0u);
    vrpixDispose(pixels);
}

TEST(IvranePixels, SmoothAlphaSoftensAlphaEdgesOnly) {
    // 4 x 3 pixels, alpha 0 in the left half and 255 in the right; colour bytes numbered.
    std::vector<uint8_t> area(4 * 3 * 4);
    for (size_t i = 0; i < area.size(); ++i)
        area[i] = (i % 4 == 3) ? ((i / 4) % 4 < 2 ? 0 : 255) : uint8_t(i);
    const std::vector<uint8_t> before = area;
    SmoothAlpha(area.data(), 16, 4, 3);
    // Across the edge: (0 + 0 + 255) / 4 and (0 + 2 x 255 + 255) / 4, rounded; columns stay uniform.
    const uint8_t alphas[4] = {0, 64, 191, 255};
    for (size_t i = 0; i < area.size(); ++i) {
        if (i % 4 == 3)
            EXPECT_EQ(area[i], alphas[(i / 4) % 4]) << i;
        else
            EXPECT_EQ(area[i], before[i]) << i;
    }
    // Uniform alpha stays as it was; a null area or an empty size does nothing.
    std::vector<uint8_t> uniform(8 * 4, 200);
    SmoothAlpha(uniform.data(), 8, 2, 4);
    EXPECT_EQ(uniform, std::vector<uint8_t>(8 * 4, 200));
    SmoothAlpha(nullptr, 16, 4, 3);
    SmoothAlpha(area.data(), 16, 0, 3);
}

} // namespace
} // namespace host

namespace host {
namespace {

// A compressed audio format is usable with a tag, 1 to 8 channels, its rates and block size, and its
// extra bytes within the block.
TEST(IvraneAudio, ValidateAcmFormatChecksTheWaveFormatsFields) {
    // IMA ADPCM, stereo, 48 kHz, blocks of 2,048 bytes of 2,041 samples.
    const uint8_t good[20] = {0x11, 0, 2, 0, 0x80, 0xBB, 0, 0, 0x24, 0xBC, 0, 0, 0, 8, 4, 0, 2, 0, 0xF9, 7};
    EXPECT_TRUE(ValidateAcmFormat(good, sizeof good));
    struct Row {
        size_t at;
        uint8_t value;
        const char* what;
    };
    for (const Row& row : {Row{0, 0, "tag"}, Row{2, 0, "channels"}, Row{2, 9, "channels"}, Row{5, 0, "rate"},
                           Row{9, 0, "bytes a second"}, Row{13, 0, "block"}, Row{16, 3, "extra bytes"}}) {
        uint8_t format[20];
        std::memcpy(format, good, sizeof format);
        format[row.at] = row.value;
        if (row.at == 5) format[4] = 0;
        if (row.at == 9) format[8] = 0;
        EXPECT_FALSE(ValidateAcmFormat(format, sizeof format)) << row.what;
    }
    EXPECT_FALSE(ValidateAcmFormat(good, 17));
    EXPECT_FALSE(ValidateAcmFormat(nullptr, 20));
}

// Each 5-5-5 colour looks up the nearest palette entry to it widened to 8 bits (x << 3 | x >> 2).
TEST(IvranePalette, TheLookupTableHoldsTheNearestEntryOfEachFiveBitColour) {
    const uint8_t palette[] = {0, 0, 0, 0, 255, 255, 255, 0, 255, 0, 0, 0, 0, 0, 200, 0};
    std::vector<uint8_t> lookup(32768, 0xEE);
    MakePalLookup(palette, 4, lookup.data());
    struct Row {
        int32_t red, green, blue; // five bits each
        uint8_t entry;
    };
    for (const Row& row : {Row{0, 0, 0, 0}, Row{31, 31, 31, 1}, Row{31, 0, 0, 2}, Row{0, 0, 25, 3},
                           Row{20, 2, 3, 2}, Row{6, 6, 6, 0}, Row{25, 25, 25, 1}, Row{1, 1, 31, 3}})
        EXPECT_EQ(lookup[size_t(row.red << 10 | row.green << 5 | row.blue)], row.entry)
            << row.red << " " << row.green << " " << row.blue;
    // Without entries every colour takes entry 0.
    MakePalLookup(nullptr, 0, lookup.data());
    EXPECT_EQ(std::count(lookup.begin(), lookup.end(), 0), 32768);
}

// A picture of fewer colours than the palette holds gets each of them as an entry, which the lookup
// table and the 8-bit mapping then give back exactly; a full palette of a picture of many colours
// comes close to it.
TEST(IvranePalette, TheBuilderMakesAPaletteOfThePicturesColours) {
    constexpr int32_t kWidth = 40;
    constexpr int32_t kHeight = 30;
    std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 4);
    // Six colours whose channels are 5-bit values widened (0, 66, 132, 198, 255), as B, G, R.
    const uint8_t colours[6][3] = {{0, 0, 0},    {255, 255, 255}, {0, 0, 255},
                                   {66, 132, 0}, {198, 66, 132},  {255, 0, 66}};
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* pixel = &picture[(size_t(y) * kWidth + size_t(x)) * 4];
            std::memcpy(pixel, colours[(x / 7 + y / 10) % 6], 3);
            pixel[3] = 255;
        }
    const uint32_t builder = PalBuilderNew();
    ASSERT_NE(builder, 0u);
    ASSERT_EQ(PalBuilderAdd(builder, picture.data(), kWidth * 4, kWidth, kHeight), 0);
    EXPECT_EQ(PalBuilderAdd(builder, nullptr, kWidth * 4, kWidth, kHeight), -1);
    std::vector<uint8_t> lookup(32768);
    const uint32_t palette = PalBuilderMakePalette(builder, lookup.data(), 256);
    ASSERT_NE(palette, 0u);
    EXPECT_EQ(MqRefSize(palette), 1024);
    const auto* entries = static_cast<const uint8_t*>(MqRefAddress(palette));
    std::vector<uint8_t> indexes(size_t(kWidth) * kHeight);
    PalMap32To8(picture.data(), kWidth * 4, indexes.data(), kWidth, kWidth, kHeight, lookup.data());
    for (size_t n = 0; n < indexes.size(); ++n) {
        const uint8_t* entry = entries + 4 * indexes[n];
        ASSERT_EQ(entry[0], picture[4 * n + 2]) << n;
        ASSERT_EQ(entry[1], picture[4 * n + 1]) << n;
        ASSERT_EQ(entry[2], picture[4 * n]) << n;
    }
    EXPECT_EQ(PalBuilderMakePalette(builder, lookup.data(), 0), 0u);
    EXPECT_EQ(PalBuilderMakePalette(0, lookup.data(), 256), 0u);
    PaletteDispose(palette);
    PalBuilderDispose(builder);
}

} // namespace
} // namespace host
