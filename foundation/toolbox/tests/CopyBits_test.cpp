// Tests of CopyBits and CopyMask: the transfer-mode table judged on pixels at 32, 8 and 1 bits, the
// destinations that draw nothing, plain 1-bit bit maps through the private pixel map with its
// clean-up, the mask clips given back, the copy paths seen in the GDI stand-in's record of blits, the
// whole-bitmap XOR, the format codes switched for a copy and put back, and CopyMask's masked copy.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/CopyBits.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/PixelBuffers.h"

#include "outside/gdi/Regions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using toolboxtest::DcClip;

// Builds offscreen worlds and reads or writes their pixels directly in memory. The display
// settings and gCreate_DIB_B are globals that outlive a test, so both are saved and put back
// around each one. The members are public because CheckModeTable, a free function, uses them.
class CopyBitsTest : public toolboxtest::GraphicsTest {
public:
    void SetUp() override {
        GraphicsTest::SetUp();
        saved_ = elvast::toolbox::CurrentDisplaySettings();
        savedDib_ = gCreate_DIB_B;
        gCreate_DIB_B = 1; // one-bit worlds as sections whose bits the tests read
    }
    // Undoes SetUp in reverse: the worlds go while the graphics environment still stands, and the
    // base class is torn down last.
    void TearDown() override {
        gdi::RecordBlitsForTesting(false);
        for (GWorldPtr world : worlds_) DisposeGWorld(world);
        gCreate_DIB_B = savedDib_;
        elvast::toolbox::CurrentDisplaySettings() = saved_;
        GraphicsTest::TearDown();
    }
    // Takes width before height, while Rect wants bottom before right. The world is remembered for
    // TearDown, so tests don't dispose of it. On failure it returns null: a function with a return
    // value can't use ASSERT, so the callers assert the result.
    GWorldPtr World(int16_t depth, int16_t width, int16_t height) {
        const Rect bounds{0, 0, height, width};
        GWorldPtr world = nullptr;
        EXPECT_EQ(NewGWorld(&world, depth, &bounds, nullptr, nullptr, 0), 0);
        if (world != nullptr) worlds_.push_back(world);
        return world;
    }
    static PixMap& MapOf(GWorldPtr world) { return **world->colour.portPixMap; }
    // Rows are found from the top down at a stride of the map's row bytes, which may exceed the
    // bytes the pixels need.
    static uint8_t* Row(GWorldPtr world, int32_t y) {
        return reinterpret_cast<uint8_t*>(MapOf(world).baseAddr) +
               size_t(y) * size_t(GetPixRowBytes(world->colour.portPixMap));
    }
    // Copies the word out with memcpy, which asks nothing of the address's alignment, and drops
    // the top byte, as it is not part of the colour.
    static uint32_t Pixel32(GWorldPtr world, int32_t x, int32_t y) {
        uint32_t value;
        std::memcpy(&value, Row(world, y) + 4 * x, 4);
        return value & 0x00FFFFFF;
    }
    static void SetPixel32(GWorldPtr world, int32_t x, int32_t y, uint32_t value) {
        std::memcpy(Row(world, y) + 4 * x, &value, 4);
    }
    // Bits passes a world as a port's bits and MapBits passes its pixel map directly. CopyBits
    // treats the two differently as destinations, for the clip it leaves behind and for masked
    // copies, so tests choose between them on purpose.
    static const BitMap* Bits(GWorldPtr world) { return GetPortBitMapForCopyBits(world); }
    static const BitMap* MapBits(GWorldPtr world) { return reinterpret_cast<const BitMap*>(&MapOf(world)); }
    // Takes a copy of the record, so later blits don't change a list already fetched.
    static std::vector<gdi::BlitCall> Blits() {
        std::vector<gdi::BlitCall> calls(gdi::RecordedBlitCount());
        for (uint32_t i = 0; i < calls.size(); ++i) gdi::RecordedBlit(i, &calls[i]);
        return calls;
    }
    elvast::toolbox::DisplaySettings saved_;
    uint8_t savedDib_ = 0;
    std::vector<GWorldPtr> worlds_;
};

// The modes' raster operations on pixel values: source s, destination d.
const struct {
    // The mode is signed, as the table also has negative modes. Those, like 8 and 100, behave as a
    // plain copy.
    int16_t mode;
    // Works on a full 32-bit value, so an inverted source sets bits above the pixel's depth;
    // callers cut the result down to the pixel size.
    std::function<uint32_t(uint32_t, uint32_t)> result;
} kModes[] = {
    {0, [](uint32_t s, uint32_t) { return s; }},          {1, [](uint32_t s, uint32_t d) { return s | d; }},
    {9, [](uint32_t s, uint32_t d) { return s | d; }},    {2, [](uint32_t s, uint32_t d) { return s ^ d; }},
    {34, [](uint32_t s, uint32_t d) { return s ^ d; }},   {3, [](uint32_t s, uint32_t d) { return d & ~s; }},
    {5, [](uint32_t s, uint32_t d) { return ~s | d; }},   {7, [](uint32_t s, uint32_t d) { return s & d; }},
    {27, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; }}, {8, [](uint32_t s, uint32_t) { return s; }},
    {-1, [](uint32_t s, uint32_t) { return s; }},         {-32768, [](uint32_t s, uint32_t) { return s; }},
    {100, [](uint32_t s, uint32_t) { return s; }},
};

// Every mode of the table on a 4 x 2 pair of worlds of 32 or 8 bits, pixels compared as values (the 8-bit
// worlds share the standard colour table, so the operations act on the indexes).
void CheckModeTable(CopyBitsTest& test, int16_t depth) {
    // Runs the mode table at one depth. The put and get helpers hide the pixel size, so a single
    // loop serves 32-bit colours and 8-bit indexes.
    GWorldPtr source = test.World(depth, 4, 2);
    GWorldPtr target = test.World(depth, 4, 2);
    ASSERT_TRUE(source != nullptr && target != nullptr);
    const bool direct = depth == 32;
    const auto put = [&](GWorldPtr world, int32_t x, int32_t y, uint32_t value) {
        if (direct)
            CopyBitsTest::SetPixel32(world, x, y, value);
        else
            CopyBitsTest::Row(world, y)[x] = uint8_t(value);
    };
    const auto get = [&](GWorldPtr world, int32_t x, int32_t y) {
        return direct ? CopyBitsTest::Pixel32(world, x, y) : uint32_t(CopyBitsTest::Row(world, y)[x]);
    };
    // Source values differ from pixel to pixel, so a shifted copy would show. They stay in range:
    // the largest 8-bit one is 0xC5 + 21 + 1 = 219, and the 32-bit ones never carry from one
    // colour byte into the next.
    const auto s = [&](int32_t x, int32_t y) {
        return direct ? 0x00F0CC33u + uint32_t(x * 0x010101 + y) : uint32_t(0xC5 + 7 * x + y);
    };
    // The destination pattern varies with the column only. Its smallest 32-bit value is 0xA44FBD,
    // reached without a borrow between colour bytes.
    const auto d = [&](int32_t x) {
        return direct ? 0x00AA55C3u - uint32_t(x * 0x020202) : uint32_t(0x3A + 13 * x);
    };
    // Needed for the modes that invert. For mode 5 with source 0xC5 and destination 0x3A, the
    // result is 0xFFFFFF3A, and the mask leaves the 0x3A that a byte can hold.
    const uint32_t mask = direct ? 0x00FFFFFF : 0xFF;
    const Rect whole{0, 0, 2, 4};
    for (const auto& row : kModes) {
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                // Both worlds are filled again for each mode, since the previous copy has
                // overwritten the target.
                put(source, x, y, s(x, y));
                put(target, x, y, d(x));
            }
        CopyBits(CopyBitsTest::Bits(source), CopyBitsTest::Bits(target), &whole, &whole, row.mode, nullptr);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(get(target, x, y), row.result(s(x, y), d(x)) & mask)
                    << depth << " bits, mode " << row.mode << " at " << x << "," << y;
    }
}

TEST_F(CopyBitsTest, ModeTableOnThirtyTwoBitPixels) {
    CheckModeTable(*this, 32);
}

TEST_F(CopyBitsTest, ModeTableOnEightBitPixels) {
    CheckModeTable(*this, 8);
}

// Sixteen pixels fill two bytes, so a mode can be judged on whole bytes. Mode 3 on the first byte
// gives 0xA9 & ~0xC5 = 0x28.
TEST_F(CopyBitsTest, ModeTableOnOneBitPixels) {
    GWorldPtr source = World(1, 16, 2);
    GWorldPtr target = World(1, 16, 2);
    ASSERT_TRUE(source != nullptr && target != nullptr);
    const Rect whole{0, 0, 2, 16};
    for (const auto& row : kModes) {
        if (row.mode == 2 || row.mode == 34) continue; // below: whole-bitmap XOR
        for (int32_t y = 0; y < 2; ++y) {
            Row(source, y)[0] = 0xC5;
            Row(source, y)[1] = uint8_t(0x3A + y);
            Row(target, y)[0] = 0xA9;
            Row(target, y)[1] = 0x0F;
        }
        CopyBits(Bits(source), Bits(target), &whole, &whole, row.mode, nullptr);
        for (int32_t y = 0; y < 2; ++y) {
            // The cast to a byte cuts off the high bits that inverting the source sets.
            EXPECT_EQ(Row(target, y)[0], uint8_t(row.result(0xC5, 0xA9))) << "mode " << row.mode;
            EXPECT_EQ(Row(target, y)[1], uint8_t(row.result(uint8_t(0x3A + y), 0x0F))) << "mode " << row.mode;
        }
    }
}

TEST_F(CopyBitsTest, ModeThirtyFourXorsWholeOneBitMapsWithoutABlit) {
    GWorldPtr source = World(1, 40, 3);
    GWorldPtr target = World(1, 40, 3);
    ASSERT_TRUE(source != nullptr && target != nullptr);
    // The loops run over full row bytes, padding included, because the XOR covers the whole buffer
    // and not just the 40 visible pixels.
    const int32_t rowBytes = GetPixRowBytes(source->colour.portPixMap);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t i = 0; i < rowBytes; ++i) {
            // Every third source byte is 0, and a byte XORed with 0 must stay as it was.
            Row(source, y)[i] = uint8_t(i % 3 == 0 ? 0 : 0x5A + i + y);
            Row(target, y)[i] = uint8_t(0x33 * i + y);
        }
    gdi::RecordBlitsForTesting(true);
    const Rect part{0, 0, 1, 8}; // the rectangles do not matter: whole bitmaps are XORed
    CopyBits(Bits(source), Bits(target), &part, &part, 34, nullptr);
    // No blit is recorded, so the change in the bytes below comes from working on the memory
    // directly.
    EXPECT_EQ(gdi::RecordedBlitCount(), 0u);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t i = 0; i < rowBytes; ++i)
            EXPECT_EQ(Row(target, y)[i],
                      uint8_t(uint8_t(0x33 * i + y) ^ uint8_t(i % 3 == 0 ? 0 : 0x5A + i + y)))
                << y << " " << i;
    // Maps of other byte sizes take the blit with the XOR colours.
    GWorldPtr wider = World(1, 80, 3);
    ASSERT_NE(wider, nullptr);
    // A row of 80 pixels needs at least 10 bytes where the source needs 5, so the buffers can't be
    // XORed byte for byte.
    CopyBits(Bits(source), Bits(wider), &part, &part, 34, nullptr);
    // Recording has been on since before the first copy, which added nothing, so this blit belongs
    // to the second.
    ASSERT_EQ(gdi::RecordedBlitCount(), 1u);
    EXPECT_EQ(Blits()[0].kind, gdi::BlitKind::BitBlt);
    EXPECT_EQ(Blits()[0].rop, gdi::kSrcInvert);
    EXPECT_EQ(gdi::GetTextColor(MapOf(wider).dc), 0u) << "the dc's colours put back";
}

TEST_F(CopyBitsTest, DestinationsThatDrawNothing) {
    GWorldPtr source = World(32, 4, 4);
    GWorldPtr target = World(32, 4, 4);
    ASSERT_TRUE(source != nullptr && target != nullptr);
    const Rect whole{0, 0, 4, 4};
    // One coloured source pixel, so that a copy that did go through would show at the same place
    // in the target.
    SetPixel32(source, 1, 1, 0x123456);
    uint8_t plainBytes[16] = {};
    // A plain bit map as the destination, which has no device context to draw into.
    BitMap plain{reinterpret_cast<Ptr>(plainBytes), 2, {0, 0, 4, 16}};
    gdi::RecordBlitsForTesting(true);
    CopyBits(Bits(source), &plain, &whole, &whole, 0, nullptr);
    PixMap& map = MapOf(target);
    // The context is taken out of the map for one copy only. It must go back before the next
    // calls, which are meant to fail for their null arguments, and before the world is disposed
    // of.
    gdi::HDC dc = map.dc;
    map.dc = nullptr;
    CopyBits(Bits(source), MapBits(target), &whole, &whole, 0, nullptr);
    map.dc = dc;
    CopyBits(nullptr, Bits(target), &whole, &whole, 0, nullptr);
    CopyBits(Bits(source), Bits(target), nullptr, &whole, 0, nullptr);
    // One count covers the four attempts: plain bit map, map without a context, null source and
    // null source rectangle.
    EXPECT_EQ(gdi::RecordedBlitCount(), 0u);
    EXPECT_EQ(Pixel32(target, 1, 1), 0u);
    for (uint8_t byte : plainBytes) EXPECT_EQ(byte, 0);
}

TEST_F(CopyBitsTest, PlainOneBitMapGoesThroughThePrivatePixelMapAndIsCleanedUp) {
    GWorldPtr target = World(1, 16, 2);
    ASSERT_NE(target, nullptr);
    // Two rows of 4 bytes (row bytes with neither flag bit), placed at (10, 20).
    uint8_t rows[8] = {0x81, 0x7E, 0xFF, 0xFF, 0x0F, 0xF0, 0xEE, 0xEE};
    // The map is 16 pixels wide but its rows are 4 bytes apart, so the last two bytes of each row
    // are padding. The 0xFF and 0xEE there must not reach the target.
    BitMap plain{reinterpret_cast<Ptr>(rows), 4, {10, 20, 12, 36}};
    const Rect source{10, 20, 12, 36};
    const Rect whole{0, 0, 2, 16};
    int32_t before = 0, highest = 0, after = 0;
    // The count taken before any plain copy is the baseline for the leak checks; the highest count
    // is not used.
    elvast::toolbox::GlobalAllocationCounts(&before, &highest);
    for (uint8_t dib : {uint8_t(1), uint8_t(0)}) {
        gCreate_DIB_B = dib; // a section and a device-dependent bitmap carry the rows alike
        std::memset(Row(target, 0), 0, 2);
        std::memset(Row(target, 1), 0, 2);
        // The source rectangle is in the bit map's own coordinates: its corner (10, 20) is the
        // first bit of the buffer and lands on (0, 0) in the target.
        CopyBits(&plain, Bits(target), &source, &whole, 0, nullptr);
        EXPECT_EQ(Row(target, 0)[0], 0x81) << int(dib);
        EXPECT_EQ(Row(target, 0)[1], 0x7E) << int(dib);
        EXPECT_EQ(Row(target, 1)[0], 0x0F) << int(dib);
        EXPECT_EQ(Row(target, 1)[1], 0xF0) << int(dib);
        elvast::toolbox::GlobalAllocationCounts(&after, &highest);
        EXPECT_EQ(after, before) << "the private buffer is deleted after the copy";
    }
    gCreate_DIB_B = 1;
    // The buffer refused (before and after its purge): nothing is copied, nothing is left.
    std::memset(Row(target, 0), 0, 2);
    // Two failures are needed, because a refused creation is tried once more after a purge and
    // would succeed if only one failed.
    gdi::FailNextCreationsForTesting(2);
    CopyBits(&plain, Bits(target), &source, &whole, 0, nullptr);
    // Clears failures that were not used up, so they can't hit a later creation.
    gdi::FailNextCreationsForTesting(0);
    EXPECT_EQ(Row(target, 0)[0], 0);
    elvast::toolbox::GlobalAllocationCounts(&after, &highest);
    EXPECT_EQ(after, before);
}

TEST_F(CopyBitsTest, MaskClipsAreGivenBack) {
    GWorldPtr source = World(32, 8, 8);
    GWorldPtr target = World(32, 8, 8);
    ASSERT_TRUE(source != nullptr && target != nullptr);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) SetPixel32(source, x, y, 0x00FF00);
    RgnHandle mask = NewRgn();
    // Covers rows 0 and 1 and columns 0 to 2, as bottom and right are exclusive. So (2, 1) is the
    // last pixel inside, while (3, 1) and (2, 2) lie just outside.
    const Rect corner{0, 0, 2, 3};
    RectRgn(mask, &corner);
    const Rect whole{0, 0, 8, 8};
    // Kept as text before the copy, to compare with the clip afterwards.
    const std::string portClip = DcClip(MapOf(target).dc);
    CopyBits(Bits(source), Bits(target), &whole, &whole, 0, mask);
    EXPECT_EQ(DcClip(MapOf(target).dc), portClip) << "the port's own clip again";
    EXPECT_EQ(Pixel32(target, 2, 1), 0x00FF00u);
    EXPECT_EQ(Pixel32(target, 3, 1), 0u) << "outside the mask";
    EXPECT_EQ(Pixel32(target, 2, 2), 0u) << "outside the mask";
    CopyBits(Bits(source), MapBits(target), &whole, &whole, 0, mask);
    // Given only the pixel map, CopyBits has no port clip to put back, so the context ends up with
    // this very wide rectangle.
    EXPECT_EQ(DcClip(MapOf(target).dc), "-32000,-32000,32000,32000");
    DisposeRgn(mask);
}

// Partial copies at every depth of the worlds, from a port's bits and from a pixel map into either,
// with and without the last-row workaround, judged pixel by pixel (colours as the dcs read them back)
// against a plain loop over the rectangles: each destination pixel inside takes the source pixel at
// the same offset, every other pixel keeps its colour.
TEST_F(CopyBitsTest, PartialCopiesMoveTheRowsAskedAtEveryDepth) {
    // A fixed seed makes the same copies in each run, so a failing round can be repeated.
    std::mt19937 random(1904);
    // Reading colours through the device context gives one comparable form for every depth,
    // whatever the pixel layout in memory.
    const auto colours = [](GWorldPtr world) {
        const PixMap& map = MapOf(world);
        std::vector<uint32_t> seen;
        for (int32_t y = 0; y < map.bounds.bottom; ++y)
            for (int32_t x = 0; x < map.bounds.right; ++x) seen.push_back(gdi::GetPixel(map.dc, x, y));
        return seen;
    };
    // Fills whole rows with random bytes, padding included.
    const auto scramble = [&](GWorldPtr world) {
        const int32_t rowBytes = GetPixRowBytes(world->colour.portPixMap);
        for (int32_t y = 0; y < MapOf(world).bounds.bottom; ++y)
            for (int32_t i = 0; i < rowBytes; ++i) Row(world, y)[i] = uint8_t(random());
    };
    int32_t copies = 0;
    for (const int16_t depth : {1, 4, 8, 16, 32}) { // the depths a section can have (no 2-bit ones)
        GWorldPtr source = World(depth, 24, 12);
        GWorldPtr target = World(depth, 20, 16);
        ASSERT_TRUE(source != nullptr && target != nullptr) << depth;
        for (int32_t round = 0; round < 40; ++round) {
            // The workaround is off in rounds 0, 3, 6 and so on, and on in the others.
            elvast::toolbox::CurrentDisplaySettings().workaroundStretchDIBitsBug = round % 3 == 0 ? 0 : 1;
            scramble(source);
            scramble(target);
            // At most 20 wide and 12 high, which fits both the 24 x 12 source and the 20 x 16
            // target, so no copy needs clipping.
            const int16_t width = int16_t(1 + random() % 20), height = int16_t(1 + random() % 12);
            // The offset range shrinks as the size grows: a width of 20 leaves source columns 0 to
            // 4, and a height of 12 leaves only row 0.
            const int16_t sx = int16_t(random() % (24 - width + 1)),
                          sy = int16_t(random() % (12 - height + 1));
            const int16_t dx = int16_t(random() % (20 - width + 1)),
                          dy = int16_t(random() % (16 - height + 1));
            // The first rounds copy from the top-left corner, where the workaround splits the copy.
            const Rect from = round < 6 ? Rect{0, 0, height, width}
                                        : Rect{sy, sx, int16_t(sy + height), int16_t(sx + width)};
            // The same size as the source rectangle, so nothing is scaled and pixels match one to
            // one.
            const Rect to{dy, dx, int16_t(dy + height), int16_t(dx + width)};
            const std::vector<uint32_t> before = colours(source);
            std::vector<uint32_t> expected = colours(target);
            // The expected picture starts as the target before the copy, and only the rectangle is
            // replaced. The strides differ: 20 pixels for a target row, 24 for a source row.
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    expected[size_t(to.top + y) * 20 + size_t(to.left + x)] =
                        before[size_t(from.top + y) * 24 + size_t(from.left + x)];
            // Together the two choices go through the four pairings in every four rounds: round 0
            // is port to port, 1 map to port, 2 port to map and 3 map to map.
            const BitMap* fromBits = round % 2 == 0 ? Bits(source) : MapBits(source);
            const BitMap* toBits = round % 4 < 2 ? Bits(target) : MapBits(target);
            CopyBits(fromBits, toBits, &from, &to, 0, nullptr);
            ++copies;
            const std::vector<uint32_t> after = colours(target);
            // Mismatches are counted first, so a bad copy gives one message and not one for each
            // of up to 320 pixels.
            int32_t wrong = 0;
            for (size_t i = 0; i < after.size(); ++i) wrong += after[i] != expected[i] ? 1 : 0;
            EXPECT_EQ(wrong, 0) << depth << " bits, round " << round << ": rows " << from.top << ".."
                                << from.bottom << " to " << to.top << ".." << to.bottom << ", columns "
                                << from.left << " to " << to.left << ", width " << width;
            // The source must come through unchanged, whichever way its bits were passed.
            EXPECT_EQ(colours(source), before) << depth << " bits, round " << round;
        }
    }
    // Five depths of 40 rounds; a smaller number would mean that part of the loop was skipped.
    EXPECT_EQ(copies, 200);
}

// A plain 1-bit bit map copied in part: the rows asked, through the private pixel map.
TEST_F(CopyBitsTest, PartOfAPlainBitMapMovesItsOwnRows) {
    GWorldPtr target = World(1, 16, 4);
    ASSERT_NE(target, nullptr);
    // Each row has its own bytes, so a copy taken from the wrong row, or with the rows upside
    // down, gives other values.
    uint8_t rows[8] = {0x01, 0x80, 0x02, 0x40, 0x04, 0x20, 0x08, 0x10}; // 4 rows of 2 bytes
    BitMap plain{reinterpret_cast<Ptr>(rows), 2, {0, 0, 4, 16}};
    for (int32_t y = 0; y < 4; ++y) std::memset(Row(target, y), 0, 2);
    // Rows 1 and 2 go to rows 2 and 3, so 0x02 0x40 and 0x04 0x20 are expected there, and the
    // target's top two rows stay clear.
    const Rect from{1, 0, 3, 16};
    const Rect to{2, 0, 4, 16};
    CopyBits(&plain, Bits(target), &from, &to, 0, nullptr);
    EXPECT_EQ(Row(target, 0)[0], 0x00);
    EXPECT_EQ(Row(target, 1)[0], 0x00);
    EXPECT_EQ(Row(target, 2)[0], 0x02);
    EXPECT_EQ(Row(target, 2)[1], 0x40);
    EXPECT_EQ(Row(target, 3)[0], 0x04);
    EXPECT_EQ(Row(target, 3)[1], 0x20);
}

TEST_F(CopyBitsTest, StretchBltWhenTheSettingSaysSo) {
    // Changes the shared settings; TearDown puts them back.
    elvast::toolbox::CurrentDisplaySettings().useStretchBlt = 1;
    GWorldPtr source = World(32, 10, 10);
    GWorldPtr target = World(32, 20, 20);
    ASSERT_TRUE(source != nullptr && target != nullptr);
    // At double size, source pixel 9 covers target pixels 18 and 19, so (19, 19) takes the colour.
    // (17, 17) belongs to source pixel 8 and stays black.
    SetPixel32(source, 9, 9, 0x0000FF);
    const Rect from{0, 0, 10, 10};
    const Rect to{0, 0, 20, 20};
    gdi::RecordBlitsForTesting(true);
    CopyBits(MapBits(source), Bits(target), &from, &to, 0, nullptr);
    const auto calls = Blits();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, gdi::BlitKind::StretchBlt);
    EXPECT_EQ(calls[0].srcWidth, 10);
    EXPECT_EQ(calls[0].srcHeight, 10);
    EXPECT_EQ(calls[0].destWidth, 20);
    EXPECT_EQ(calls[0].destHeight, 20);
    EXPECT_EQ(calls[0].ySrc, 0) << "rows from the top with StretchBlt";
    EXPECT_EQ(Pixel32(target, 19, 19), 0x0000FFu);
    EXPECT_EQ(Pixel32(target, 17, 17), 0u);
}

// With the workaround a plain copy of the whole width but only the top 5 rows of a 10-row 32-bit map
// (origin 0, 0) is two calls, the last row alone and then the other four; without it one. The pixels
// are those of the rows asked either way.
TEST_F(CopyBitsTest, TheWorkaroundCopiesTheLastRowAloneAndTheSameRows) {
    GWorldPtr source = World(32, 10, 10);
    GWorldPtr target = World(32, 10, 10);
    ASSERT_TRUE(source != nullptr && target != nullptr);
    // The row goes into bits 16 and up and the column into the low byte, so (7, 4) holds 0x040007
    // and a copy displaced by a row or column is noticed.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) SetPixel32(source, x, y, uint32_t(0x010000 * y + x));
    // True if the top rows hold the source pattern and the rows below are still 0, so it catches a
    // copy of too many rows as well as of wrong ones.
    const auto copied = [&](int32_t rows) {
        for (int32_t y = 0; y < rows; ++y)
            for (int32_t x = 0; x < 10; ++x)
                if (Pixel32(target, x, y) != uint32_t(0x010000 * y + x)) return false;
        for (int32_t y = rows; y < 10; ++y)
            for (int32_t x = 0; x < 10; ++x)
                if (Pixel32(target, x, y) != 0) return false;
        return true;
    };
    gdi::RecordBlitsForTesting(true);
    const Rect whole{0, 0, 10, 10};
    // The control case: a copy of the full height is a single call.
    CopyBits(MapBits(source), Bits(target), &whole, &whole, 0, nullptr);
    auto calls = Blits();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, gdi::BlitKind::StretchDIBits);
    EXPECT_EQ(calls[0].srcHeight, 10);
    EXPECT_TRUE(copied(10));
    const Rect top{0, 0, 5, 10};
    for (const Boolean workaround : {Boolean(1), Boolean(0)}) {
        elvast::toolbox::CurrentDisplaySettings().workaroundStretchDIBitsBug = workaround;
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 10; ++x) SetPixel32(target, x, y, 0);
        // Starting the recording again empties the record, so the counts below belong to this pass
        // only.
        gdi::RecordBlitsForTesting(true);
        CopyBits(Bits(source), Bits(target), &top, &top, 0, nullptr);
        calls = Blits();
        if (workaround != 0) {
            // The last of the five rows goes first, as one row at y 4; the remaining four follow
            // at y 0.
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[0].srcHeight, 1);
            EXPECT_EQ(calls[0].yDest, 4);
            EXPECT_EQ(calls[1].srcHeight, 4);
            EXPECT_EQ(calls[1].yDest, 0);
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].srcHeight, 5);
        }
        EXPECT_TRUE(copied(5)) << int(workaround);
    }
}

TEST_F(CopyBitsTest, FormatCodesAreSwitchedForTheCopyAndPutBack) {
    GWorldPtr source = World(32, 2, 1);
    GWorldPtr target = World(32, 2, 1);
    ASSERT_TRUE(source != nullptr && target != nullptr);
    // The format is set before the pixels are written, so the bytes below are stored in the
    // classic order from the start.
    ASSERT_EQ(EMUL_SetGWorld32PixmapFormat(source, 0), 0); // the classic order: code 1
    ASSERT_EQ(MapOf(source).format, kPixFormatClassic);
    // Alpha, red, green, blue in memory order of the classic word: red 0x11, green 0x22, blue 0x33.
    const uint8_t classic[4] = {0x00, 0x11, 0x22, 0x33};
    std::memcpy(Row(source, 0), classic, 4);
    const Rect whole{0, 0, 1, 2};
    CopyBits(Bits(source), Bits(target), &whole, &whole, 0, nullptr);
    EXPECT_EQ(MapOf(source).format, kPixFormatClassic) << "put back";
    EXPECT_EQ(0, std::memcmp(Row(source, 0), classic, 4)) << "and its pixels with it";
    // Read as a word, the target must show red 0x11, green 0x22 and blue 0x33. Copying the
    // source's bytes as they stand would give 0x221100 once the top byte is dropped.
    EXPECT_EQ(Pixel32(target, 0, 0), 0x112233u) << "the target in the Win32 order";
}

TEST_F(CopyBitsTest, CopyMaskCopiesThroughTheMaskBits) {
    GWorldPtr source = World(32, 16, 2);
    GWorldPtr target = World(32, 16, 2);
    ASSERT_TRUE(source != nullptr && target != nullptr);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            SetPixel32(source, x, y, 0x0000FF);
            SetPixel32(target, x, y, 0x777777);
        }
    // One bit per pixel, highest bit first. 0xF0 0x01 lets through columns 0 to 3 and 15 of the
    // first row; 0x81 0x80 lets through columns 0, 7 and 8 of the second.
    uint8_t maskBytes[4] = {0xF0, 0x01, 0x81, 0x80}; // 16 x 2, row bytes 2
    BitMap mask{reinterpret_cast<Ptr>(maskBytes), 2, {0, 0, 2, 16}};
    const Rect whole{0, 0, 2, 16};
    GrafPtr current = qd.thePort;
    CopyMask(Bits(source), &mask, Bits(target), &whole, &whole, &whole);
    // The current port must be the same after the masked copy as before it.
    EXPECT_EQ(qd.thePort, current);
    std::string seen;
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 16; ++x) seen += Pixel32(target, x, y) == 0x0000FF ? '1' : '.';
    // The two rows of 16 joined together: a 1 where the source colour arrived, a dot where the
    // target kept its own.
    EXPECT_EQ(seen, "1111...........11......11.......");
    // Only a port's bits take a masked copy.
    SetPixel32(target, 5, 0, 0x777777);
    CopyMask(Bits(source), &mask, MapBits(target), &whole, &whole, &whole);
    EXPECT_EQ(Pixel32(target, 5, 0), 0x777777u);
}

TEST_F(CopyBitsTest, DirectDrawFlagStartsOnAndIsOnlyStored) {
    // Starts from default settings, so the first result doesn't depend on what ran before.
    elvast::toolbox::CurrentDisplaySettings() = elvast::toolbox::DisplaySettings{};
    // The call returns the previous setting: first the default 1, then the 0 just stored.
    EXPECT_EQ(EMUL_EnableCopyBitsDirectDraw(0), 1);
    EXPECT_EQ(EMUL_EnableCopyBitsDirectDraw(0), 0);
}

} // namespace
