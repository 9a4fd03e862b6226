// Tests of pixel maps: row bytes through the extension for wide rows, the accessors and pixel
// patterns, and the 32-bit byte-order calls of offscreen worlds over a real pixel buffer.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/PixelBuffers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks pixel maps through one cleared map that SetUp allocates and hooks into a zeroed port, so
// the calls can be reached either by map handle or by world. The row bytes and accessor tests run
// on the bare map, without pixels behind it. The byte-order test first calls MakePixels, which
// puts a real 32-bit buffer under the same map. TearDown reads the extension and the bitmap out of
// the map, so both have to go before the map's own handle.
class PixMapsTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartMemory());
        handle_ = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
        ASSERT_NE(handle_, nullptr);
        world_.colour.portPixMap = handle_;
        // In a classic colour port this field lies where a basic port has its row bytes, and both
        // top bits set mark the port as a colour one.
        world_.colour.portVersion = int16_t(0xC000);
    }
    void TearDown() override {
        if ((*handle_)->pmExt != nullptr) DisposeHandle((*handle_)->pmExt);
        if ((*handle_)->bitmap != nullptr) DeletePixelBuffer(nullptr, (*handle_)->bitmap);
        DisposeHandle(reinterpret_cast<Handle>(handle_));
        ToolboxTest::TearDown();
    }
    // A 32-bit map of width x height over a pixel buffer, in format code.
    void MakePixels(int32_t width, int32_t height, int32_t code) {
        PixMap& map = **handle_;
        void* base = nullptr;
        map.bitmap = CreatePixelBuffer(nullptr, width, height, 32, &base, nullptr, nullptr);
        ASSERT_NE(map.bitmap, nullptr);
        map.baseAddr = static_cast<Ptr>(base);
        map.width = int16_t(width);
        map.height = int16_t(height);
        map.pixelSize = 32;
        // The format comes from the caller and the code reported by the creation is not asked for,
        // so the byte order under test does not depend on the display settings.
        map.format = code;
        // Rows of 32-bit pixels need no padding: a width of 3 gives 12 bytes, so row 1 starts at
        // offset 12.
        ASSERT_TRUE(elvast::toolbox::SetPixRowBytes(map, width * 4, false));
    }
    PixMapHandle handle_ = nullptr;
    GrafPort world_{};
};

TEST_F(PixMapsTest, WideRowsLiveInTheExtension) {
    PixMap& map = **handle_;
    ASSERT_TRUE(elvast::toolbox::SetPixRowBytes(map, 16384, false)); // 4096 pixels at 32 bits
    // 16384 is 0x4000 and does not fit in the low 14 bits, so the field holds 0x8000 plus the
    // marker 0x3F3F, and the true value goes into the extension.
    EXPECT_EQ(uint16_t(map.rowBytes), 0xBF3Fu);
    ASSERT_NE(map.pmExt, nullptr);
    EXPECT_EQ(GetHandleSize(map.pmExt), 32);
    int32_t first = 0, last = 0;
    // The extension begins with its own size in bytes and ends, at offset 28, with the row bytes.
    std::memcpy(&first, *map.pmExt, 4);
    std::memcpy(&last, *map.pmExt + 28, 4);
    EXPECT_EQ(first, 32);
    EXPECT_EQ(last, 16384);
    EXPECT_EQ(GetPixRowBytes(handle_), 16384);
    // 0x3FFF would still fit in 14 bits but goes to the extension as well, which makes 0x3FFE the
    // largest value kept in the field. Passing true adds bit 0x4000: 0xBF3F becomes 0xFF3F.
    ASSERT_TRUE(elvast::toolbox::SetPixRowBytes(map, 0x3FFF, true));
    EXPECT_EQ(uint16_t(map.rowBytes), 0xFF3Fu);
    EXPECT_EQ(GetPixRowBytes(handle_), 0x3FFF);
    // A smaller value disposes the extension.
    ASSERT_TRUE(elvast::toolbox::SetPixRowBytes(map, 0x3FFE, false));
    EXPECT_EQ(map.pmExt, nullptr);
    EXPECT_EQ(uint16_t(map.rowBytes), 0xBFFEu);
    EXPECT_EQ(GetPixRowBytes(handle_), 0x3FFE);
}

TEST_F(PixMapsTest, AccessorsAndPixelPatterns) {
    PixMap& map = **handle_;
    map.bounds = Rect{1, 2, 3, 4};
    map.pixelSize = 8;
    Rect bounds{};
    GetPixBounds(handle_, &bounds);
    EXPECT_EQ(bounds.bottom, 3);
    EXPECT_EQ(GetPixDepth(handle_), 8);
    // State and lock give these results even though the map has no pixel buffer.
    EXPECT_EQ(GetPixelsState(handle_), 0xC0u);
    EXPECT_EQ(LockPixels(handle_), 1);
    EXPECT_EQ(GetGWorldPixMap(&world_), handle_);
    EXPECT_EQ(GetPortPixMap(&world_), handle_);
    Handle pattern = NewPixPat();
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(GetHandleSize(pattern), 32);
    // The handle passed in is also the result, so a null one comes back as null.
    EXPECT_EQ(GetPortPenPixPat(&world_, pattern), pattern);
    EXPECT_EQ(GetPortBackPixPat(&world_, nullptr), nullptr);
    DisposePixPat(pattern);
    DisposePixPat(nullptr);
}

TEST_F(PixMapsTest, ThirtyTwoBitFormatsReverseThePixelsOnlyOnAChange) {
    ASSERT_NO_FATAL_FAILURE(MakePixels(3, 2, kPixFormatClassic));
    PixMap& map = **handle_;
    const uint8_t pixel[4] = {0x11, 0x22, 0x33, 0x44};
    // The two marked pixels differ in row and column, so a reversal that ignored the row bytes or
    // stopped after the first row would show.
    std::memcpy(map.baseAddr + 4, pixel, 4);      // row 0, pixel 1
    std::memcpy(map.baseAddr + 12 + 8, pixel, 4); // row 1, pixel 2
    // Starting at 7 shows that the 0 below was really written.
    int32_t format = 7;
    EXPECT_EQ(EMUL_GetGWorld32PixmapFormat(&world_, &format), 0);
    EXPECT_EQ(format, 0);
    EXPECT_EQ(EMUL_SetGWorld32PixmapFormat(&world_, 0), 0); // the current one: untouched
    EXPECT_EQ(std::memcmp(map.baseAddr + 4, pixel, 4), 0);
    EXPECT_EQ(EMUL_SetGWorld32PixmapFormat(&world_, 1), 0);
    const uint8_t reversed[4] = {0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(std::memcmp(map.baseAddr + 4, reversed, 4), 0);
    // Offset 20 is 12 + 8, the last pixel of the buffer, so the reversal ran to its end.
    EXPECT_EQ(std::memcmp(map.baseAddr + 20, reversed, 4), 0);
    EXPECT_EQ(map.format, kPixFormatWin32);
    EXPECT_EQ(EMUL_AssumeGWorld32PixmapFormat(&world_, 0), 0); // recorded, pixels untouched
    EXPECT_EQ(map.format, kPixFormatClassic);
    EXPECT_EQ(std::memcmp(map.baseAddr + 4, reversed, 4), 0);
    // Code 5 also returns 0, and the map stays classic.
    EXPECT_EQ(EMUL_AssumeGWorld32PixmapFormat(&world_, 5), 0);
    EXPECT_EQ(map.format, kPixFormatClassic);
    // An indexed map is reported as -1 while the result is still 0, so a caller has to look at the
    // format and not just at the result.
    map.format = kPixFormatIndexed;
    EXPECT_EQ(EMUL_GetGWorld32PixmapFormat(&world_, &format), 0);
    EXPECT_EQ(format, -1);

    // A zeroed port has no pixel map and gets the same -50 (a parameter error) as a null one.
    GrafPort noMap{};
    EXPECT_EQ(EMUL_GetGWorld32PixmapFormat(nullptr, &format), -50);
    EXPECT_EQ(EMUL_GetGWorld32PixmapFormat(&noMap, &format), -50);
    EXPECT_EQ(EMUL_SetGWorld32PixmapFormat(&noMap, 1), -50);
    EXPECT_EQ(EMUL_AssumeGWorld32PixmapFormat(nullptr, 1), -50);
}

} // namespace
