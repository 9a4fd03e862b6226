// Tests of offscreen worlds: the port rectangle at the origin, bad bounds refused whole, wide rows in
// the extension, resizing that keeps the old pixels top-left (and keeps them when the new ones cannot
// be made), the current port and device calls, and the byte-order rewrite for another format code.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/PixelBuffers.h"
#include "foundation/toolbox/Ports.h"

#include "outside/gdi/Regions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using toolboxtest::RectText;

// Takes offscreen worlds through creation, resizing and format rewrites, and reads back the port,
// the pixel map, the GDI bitmap and the raw bytes. The fixture keeps the caller's port open and
// current, so a test can tell whether a world call gave it back. Tests store their world in the
// fixture, which disposes of it before closing that port. The pixel helper finds bytes through the
// world's map, and the last two tests use the same map to follow its format, masks and colour
// table through EMUL_SetDirectPixmapFormat.
PixMap& WorldMapOf(GWorldPtr world) {
    return **world->colour.portPixMap;
}

// The row length comes from GetPixRowBytes because the rowBytes field also carries flag bits.
// Coordinates count from the first stored pixel, not from portRect, so 0,0 stays top-left after
// the origin moves. In a 32-bit world 1,0 is byte 4. There is no range check, and the division by
// 8 needs a depth of whole bytes.
uint8_t* WorldPixel(GWorldPtr world, int32_t x, int32_t y) {
    PixMap& map = WorldMapOf(world);
    return reinterpret_cast<uint8_t*>(map.baseAddr) +
           size_t(y) * size_t(GetPixRowBytes(world->colour.portPixMap)) +
           size_t(x) * size_t(map.pixelSize / 8);
}

class OffscreenWorldsTest : public toolboxtest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        OpenPort(&caller_); // the caller's port, current around every world call
    }
    void TearDown() override {
        // The pointer is still null in a test that made no world, and it is passed here all the
        // same.
        DisposeGWorld(world_);
        ClosePort(&caller_);
        GraphicsTest::TearDown();
    }
    GrafPort caller_{};
    GWorldPtr world_ = nullptr;
};

TEST_F(OffscreenWorldsTest, NewWorldSitsAtTheOriginWithItsOwnSection) {
    // The order is top, left, bottom, right: 100 rows of 200 pixels, moved to the origin by
    // NewGWorld.
    const Rect bounds{10, 20, 110, 220};
    // Depth 0 leaves the choice to the call, which makes a 32-bit world here, hence 200 x 4 = 800
    // bytes per row.
    ASSERT_EQ(NewGWorld(&world_, 0, &bounds, nullptr, nullptr, 0), 0);
    ASSERT_NE(world_, nullptr);
    EXPECT_EQ(GetQDGlobalsThePort(), &caller_) << "the caller's port stays current";
    EXPECT_EQ(RectText(world_->portRect), "0,0,100,200");
    EXPECT_EQ(world_->notAWindow, 1);
    const PixMap& map = WorldMapOf(world_);
    EXPECT_EQ(uint16_t(map.rowBytes) & 0xC000u, 0x8000u) << "no window flag";
    EXPECT_EQ(GetPixRowBytes(world_->colour.portPixMap), 800);
    EXPECT_EQ(GetPixDepth(world_->colour.portPixMap), 32);
    EXPECT_EQ(map.pixelType, 16);
    EXPECT_EQ(map.ownsDC, 1);
    EXPECT_EQ(map.width, 200);
    EXPECT_EQ(map.height, 100);
    EXPECT_NE(map.baseAddr, nullptr);
    EXPECT_NE(map.bitmap, nullptr);
    Rect pixBounds{};
    GetPixBounds(world_->colour.portPixMap, &pixBounds);
    EXPECT_EQ(RectText(pixBounds), "0,0,100,200");
    gdi::BitmapDescription description;
    // GetObjectA returns 0 on failure, and the description would then hold nothing to compare.
    ASSERT_NE(gdi::GetObjectA(map.bitmap, sizeof description, &description), 0);
    // The bitmap's own bits are the map's base address, so GDI drawing and direct access reach the
    // same memory.
    EXPECT_EQ(description.bits, map.baseAddr);
    // Becoming current keeps the world's own dc and section.
    _SetPort(world_);
    EXPECT_EQ(WorldMapOf(world_).dc, map.dc);
    _SetPort(&caller_);
    EXPECT_NE(WorldMapOf(world_).dc, nullptr);

    GWorldPtr port = nullptr;
    GDHandle device = nullptr;
    // A null device stands for the main device, as the query below shows.
    SetGWorld(world_, nullptr);
    GetGWorld(&port, &device);
    EXPECT_EQ(port, world_);
    EXPECT_EQ(device, GetMainDevice());
    EXPECT_EQ(GetGWorldDevice(world_), GetMainDevice());
    // Makes the caller's port current again before TearDown disposes of the world.
    SetGWorld(&caller_, nullptr);
}

TEST_F(OffscreenWorldsTest, BadBoundsGiveNoWorld) {
    const int32_t before = FreeMem();
    // The fourth height is 32767 + 32768 = 65535, too large for a signed 16-bit number. The fifth
    // has sides that fit but needs 32767 x 32767 x 4 bytes, almost 4 GiB.
    const Rect rows[] = {
        {0, 0, 0, 10},          // empty
        {10, 10, 5, 20},        // negative height
        {0, 30, 10, 20},        // negative width
        {-32768, 0, 32767, 10}, // beyond a 16-bit size
        {0, 0, 32767, 32767},   // more than the platform makes
    };
    for (const Rect& bounds : rows) {
        // Starts as a non-null pointer, so the null found afterwards must have been written by the
        // failing call.
        GWorldPtr world = reinterpret_cast<GWorldPtr>(&caller_);
        EXPECT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), -108) << RectText(bounds);
        EXPECT_EQ(world, nullptr);
        // A refused world gives back whatever memory it took on the way.
        EXPECT_EQ(FreeMem(), before) << RectText(bounds);
        EXPECT_EQ(GetQDGlobalsThePort(), &caller_);
    }
    // With no place for the result the answer is -50, although these bounds alone would give -108.
    EXPECT_EQ(NewGWorld(nullptr, 32, &rows[0], nullptr, nullptr, 0), -50);
}

TEST_F(OffscreenWorldsTest, WideWorldKeepsItsRowBytesInTheExtension) {
    const Rect bounds{0, 0, 2, 4096};
    ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), 0);
    // A row takes 4096 x 4 = 16384 bytes, or 0x4000, one more than the 14 bits below the two flags
    // can hold. The field therefore keeps the flag 0x8000 and the marker 0x3F3F, and
    // GetPixRowBytes finds the real length elsewhere.
    EXPECT_EQ(uint16_t(WorldMapOf(world_).rowBytes), 0xBF3Fu);
    EXPECT_EQ(GetPixRowBytes(world_->colour.portPixMap), 16384);
}

TEST_F(OffscreenWorldsTest, GrowingKeepsTheOldPixelsTopLeft) {
    const Rect bounds{0, 0, 2, 3};
    ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), 0);
    // Each of the six pixels gets its own value, 0x10 to 0x60, so a pixel copied to the wrong
    // place would show.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) std::memset(WorldPixel(world_, x, y), 0x10 * (1 + y * 3 + x), 4);
    // The same size at another depth changes nothing.
    const Ptr base = WorldMapOf(world_).baseAddr;
    ASSERT_EQ(UpdateGWorld(&world_, 8, &bounds, nullptr, nullptr, 0), 0);
    EXPECT_EQ(WorldMapOf(world_).baseAddr, base);
    EXPECT_EQ(GetPixDepth(world_->colour.portPixMap), 32);

    const Rect grown{5, 6, 9, 11}; // 4 x 5, the origin following the bounds
    ASSERT_EQ(UpdateGWorld(&world_, 32, &grown, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GetQDGlobalsThePort(), &caller_);
    EXPECT_EQ(RectText(world_->portRect), "5,6,9,11");
    EXPECT_EQ(WorldMapOf(world_).width, 5);
    EXPECT_EQ(WorldMapOf(world_).height, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            // With rows now five pixels wide, the old pixel 2,1 must still read 0x10 x 6 = 0x60,
            // while 3,0 and all of row 2 are new and read 0.
            const uint8_t expected = x < 3 && y < 2 ? uint8_t(0x10 * (1 + y * 3 + x)) : 0;
            EXPECT_EQ(WorldPixel(world_, x, y)[0], expected) << x << "," << y;
        }
    Rect clip{};
    GetRegionBounds(world_->clipRgn, &clip);
    // The clip region ends up wide open, not cut to the new port rectangle.
    EXPECT_EQ(RectText(clip), "-32767,-32767,32767,32767");

    // When the new pixels cannot be made the world keeps the old ones.
    const Ptr kept = WorldMapOf(world_).baseAddr;
    // Both sides fit 16 bits; it is the 32000 x 32000 x 4 bytes, about 4.1 billion, that cannot be
    // had.
    const Rect huge{0, 0, 32000, 32000};
    EXPECT_EQ(UpdateGWorld(&world_, 32, &huge, nullptr, nullptr, 0), -108);
    EXPECT_EQ(WorldMapOf(world_).baseAddr, kept);
    EXPECT_EQ(RectText(world_->portRect), "5,6,9,11");
    EXPECT_EQ(WorldPixel(world_, 2, 1)[0], 0x60);
    // Still 5 x 4 bytes: the map's row length belongs to the kept pixels.
    EXPECT_EQ(GetPixRowBytes(world_->colour.portPixMap), 20);
    EXPECT_EQ(GetQDGlobalsThePort(), &caller_);
}

TEST_F(OffscreenWorldsTest, DirectFormatRewriteReversesPixelsOnlyForNewMasks) {
    const Rect bounds{0, 0, 1, 2};
    ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), 0);
    PixMap& map = WorldMapOf(world_);
    map.format = kPixFormatWin32;
    const uint8_t stored[4] = {0x11, 0x22, 0x33, 0x44};
    std::memcpy(WorldPixel(world_, 1, 0), stored, 4);
    // These are the Win32 masks below with their bytes in reverse order, red going from 0x00FF0000
    // to 0x0000FF00. Changing from one set to the other therefore reverses the four bytes of each
    // pixel.
    const uint32_t classic[4] = {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF};
    const uint32_t win32Masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    EXPECT_EQ(EMUL_SetDirectPixmapFormat(0, &map, nullptr), 1) << "the default masks already";
    EXPECT_EQ(WorldPixel(world_, 1, 0)[0], 0x11);
    EXPECT_EQ(EMUL_SetDirectPixmapFormat(1, &map, nullptr), 0) << "a code without masks";
    EXPECT_EQ(EMUL_SetDirectPixmapFormat(1, &map, classic), 1);
    EXPECT_EQ(map.format, 1);
    EXPECT_EQ(std::memcmp(map.masks, classic, sizeof classic), 0);
    const uint8_t reversed[4] = {0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(std::memcmp(WorldPixel(world_, 1, 0), reversed, 4), 0);
    // A second reversal would bring 0x11 back to the front, so an unchanged pixel shows that equal
    // masks skip the rewrite.
    EXPECT_EQ(EMUL_SetDirectPixmapFormat(1, &map, classic), 1);
    EXPECT_EQ(std::memcmp(WorldPixel(world_, 1, 0), reversed, 4), 0) << "same masks: untouched";
    // Code 0 needs no masks from the caller: it returns to the default ones and reverses the
    // pixels again.
    EXPECT_EQ(EMUL_SetDirectPixmapFormat(0, &map, nullptr), 1);
    EXPECT_EQ(std::memcmp(WorldPixel(world_, 1, 0), stored, 4), 0);
    EXPECT_EQ(std::memcmp(map.masks, win32Masks, sizeof win32Masks), 0);
    EXPECT_EQ(EMUL_SetDirectPixmapFormat(0, nullptr, nullptr), 0);
}

TEST_F(OffscreenWorldsTest, IndexedFormatRewriteMovesTableBytes) {
    const Rect bounds{0, 0, 1, 1};
    ASSERT_EQ(NewGWorld(&world_, 8, &bounds, nullptr, nullptr, 0), 0);
    PixMap& map = WorldMapOf(world_);
    ASSERT_EQ(map.format, kPixFormatIndexed);
    // The fields are blue, green, red and reserved in memory order, with four different values so
    // that each byte can be followed.
    gdi::RgbQuad entry{0x01, 0x02, 0x03, 0x04};
    // The call returns the number of entries set. Entry 5 is read back from the same dc after each
    // rewrite.
    ASSERT_EQ(gdi::SetDIBColorTable(map.dc, 5, 1, &entry), 1u);
    // Target masks in the classic order: red in byte 1, green 2, blue 3, alpha 0.
    const uint32_t classic[4] = {0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF};
    // The request counts as done, yet the format stays as it was.
    EXPECT_EQ(EMUL_SetDirectPixmapFormat(1, &map, classic), 1) << "not a move between 2 and 4";
    EXPECT_EQ(map.format, kPixFormatIndexed);
    EXPECT_EQ(EMUL_SetDirectPixmapFormat(kPixFormatIndexedMasked, &map, classic), 1);
    EXPECT_EQ(map.format, kPixFormatIndexedMasked);
    gdi::RgbQuad moved{};
    ASSERT_EQ(gdi::GetDIBColorTable(map.dc, 5, 1, &moved), 1u);
    // Win32 bytes blue 1, green 2, red 3, alpha 4 go to bytes 3, 2, 1 and 0.
    EXPECT_EQ(moved.blue, 0x04);
    // Red was 0x03 and its target mask 0x0000FF00 is byte 1, the place where RgbQuad keeps green.
    EXPECT_EQ(moved.green, 0x03);
    EXPECT_EQ(moved.red, 0x02);
    EXPECT_EQ(moved.reserved, 0x01);
    // Going back needs no masks, and the bytes return to their Win32 places.
    EXPECT_EQ(EMUL_SetDirectPixmapFormat(kPixFormatIndexed, &map, nullptr), 1);
    ASSERT_EQ(gdi::GetDIBColorTable(map.dc, 5, 1, &moved), 1u);
    EXPECT_EQ(std::memcmp(&moved, &entry, sizeof entry), 0) << "and back";
}

} // namespace
