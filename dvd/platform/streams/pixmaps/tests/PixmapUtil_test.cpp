// Tests of the pixmap services: the raw pixel stream, stored packed DIBs, colour lists, palettes,
// depth conversion, 32-bit copies, colour deviation and whitening.
#include "dvd/platform/streams/pixmaps/PixmapUtilities.h"

#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/streams/tests/StreamTestBytes.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/platform/streams/pixmaps/tests/BmpTestFiles.h"
#include "dvd/platform/streams/pixmaps/tests/PixmapTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using pixmaptest::Thrown;
using streamtest::Concat;

// The defaulted comparison lets whole vectors of pixels be checked with one EXPECT_EQ.
struct Rgb {
    uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

// Rows are numbered as the pixmap itself numbers them, so row 0 of a bottom-up DIB is the bottom
// of the picture. The int parameters spare the callers the casts.
void SetPixel(PIPixmap& pixmap, int row, int column, Rgb colour) {
    pixmap.SetPixelRGB(uint16_t(row), uint16_t(column), colour.red, colour.green, colour.blue);
}

Rgb GetPixel(PIPixmap& pixmap, int row, int column) {
    Rgb colour{};
    pixmap.GetPixelRGB(uint16_t(row), uint16_t(column), colour.red, colour.green, colour.blue);
    return colour;
}

// Every pixel in memory order.
std::vector<Rgb> Pixels(PIPixmap& pixmap) {
    std::vector<Rgb> pixels;
    // GetHeight answers the row count without a sign, also for a pixmap created with a negative
    // height, so this loop covers top-down pixmaps as well.
    for (int row = 0; row < pixmap.GetHeight(); ++row) {
        for (int column = 0; column < pixmap.GetWidth(); ++column)
            pixels.push_back(GetPixel(pixmap, row, column));
    }
    return pixels;
}

// Alpha and the alpha flag are 0, so SetPalette leaves a pixel's own alpha alone for such an
// entry. Tests that need an alpha set both fields afterwards.
PixmapColour Entry(uint8_t red, uint8_t green, uint8_t blue, uint32_t count) {
    return PixmapColour{red, green, blue, 0, count, 0};
}

// Counts and alpha are dropped, so a comparison checks the colours and their order in the list;
// counts need their own checks.
std::vector<Rgb> Colours(const PixmapColourList& list) {
    std::vector<Rgb> colours;
    for (const PixmapColour& entry : list) colours.push_back(Rgb{entry.red, entry.green, entry.blue});
    return colours;
}

// The little-endian bytes of a 32-bit value.
std::vector<uint8_t> Le32(uint32_t value) {
    // Each cast keeps the low eight bits. A negative number goes in as its unsigned pattern:
    // uint32_t(-2) gives FE FF FF FF.
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// A keyed store in a map.
class MapStore : public PixmapBlockStore {
public:
    void Put(uint32_t key, SharedPixmapBlock block) override { blocks[key] = std::move(block); }
    // A missing key is answered with null. Looking it up with find keeps the map unchanged, where
    // the index operator would add an empty entry.
    SharedPixmapBlock Get(uint32_t key) override {
        auto found = blocks.find(key);
        return found == blocks.end() ? nullptr : found->second;
    }
    // Public, so that tests can inspect a stored block or damage it before loading.
    std::map<uint32_t, SharedPixmapBlock> blocks;
};

TEST(PixmapUtilStream, WritesTheHeaderThenRgbRowsInMemoryOrder) {
    WinPIPixmap pixmap(2, 2, 24);
    SetPixel(pixmap, 0, 0, {1, 2, 3});
    SetPixel(pixmap, 0, 1, {4, 5, 6});
    SetPixel(pixmap, 1, 0, {7, 8, 9});
    SetPixel(pixmap, 1, 1, {10, 11, 12});
    MemoryStream stream;
    WinPIPixmapUtils utils;
    EXPECT_EQ(utils.WritePixmap(&stream, &pixmap), 0);
    // Width, height and depth take four bytes each, low byte first. The pixels follow as red,
    // green, blue with no padding: a row is 6 bytes here, although the 24-bit DIB row in memory
    // takes 8. That makes 12 + 12 = 24 bytes.
    const std::vector<uint8_t> expected = {2, 0, 0, 0, 2, 0, 0, 0, 24, 0,  0,  0,
                                           1, 2, 3, 4, 5, 6, 7, 8, 9,  10, 11, 12};
    EXPECT_EQ(stream.Data(), expected);
}

TEST(PixmapUtilStream, RoundTripsEveryDirectDepthAndRowOrder) {
    const struct {
        int32_t height;
        int32_t depth;
    } rows[] = {{3, 24}, {-3, 24}, {3, 32}, {-3, 32}, {3, 16}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.height << " rows, " << row.depth << " bits");
        WinPIPixmap pixmap;
        pixmap.Create(3, row.height, row.depth, 0);
        // The channel values are multiples of 8, such as 8, 48 and 88 for red, so five bits per
        // channel hold them and the 16-bit row loses nothing.
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x)
                SetPixel(pixmap, y, x, {uint8_t(40 * y + 8), uint8_t(16 * x), uint8_t(200 - 8 * x)});
        }
        MemoryStream stream;
        WinPIPixmapUtils utils;
        ASSERT_EQ(utils.WritePixmap(&stream, &pixmap), 0);
        WinPIPixmap read;
        EXPECT_EQ(utils.ReadPixmap(&stream, &read), 0);
        EXPECT_EQ(read.GetWidth(), 3);
        // The pixmaps made with height -3 also come back as 3. Reading refuses negative heights,
        // so the stream holds the row count without its sign, and the comparison below goes by
        // memory order.
        EXPECT_EQ(read.GetHeight(), 3);
        EXPECT_EQ(read.GetDepth(), row.depth);
        EXPECT_EQ(Pixels(read), Pixels(pixmap));
    }
}

TEST(PixmapUtilStream, AFailedWriteEndsTheStream) {
    WinPIPixmap pixmap(2, 1, 24);
    WinPIPixmapUtils utils;
    MemoryStream widthFails;
    // The very first write fails. The result is still 0, so the log is what shows that nothing was
    // tried after the width.
    widthFails.FailWritesAt(0, kStreamFailed);
    EXPECT_EQ(utils.WritePixmap(&widthFails, &pixmap), 0);
    EXPECT_EQ(widthFails.Log().size(), 1u);
    MemoryStream pixelFails;
    // The header fills bytes 0 to 11 and the first pixel bytes 12 to 14. A log of four entries
    // also shows that a pixel goes out as one write; three single-byte writes would make six.
    pixelFails.FailWritesAt(14, kStreamFailed); // inside the first pixel
    EXPECT_EQ(utils.WritePixmap(&pixelFails, &pixmap), 0);
    EXPECT_EQ(pixelFails.Log().size(), 4u); // three header values and the failing pixel
}

TEST(PixmapUtilStream, AFailedPixelReadFillsTheRestOfTheRowAndStops) {
    // Twelve header bytes, then two rows of three pixels at 3 bytes each. The data is complete, so
    // the forced failure alone stops the reading.
    const std::vector<uint8_t> bytes = Concat(
        {Le32(3), Le32(2), Le32(24), {10, 20, 30, 40, 50, 60, 70, 80, 90}, {1, 2, 3, 4, 5, 6, 7, 8, 9}});
    MemoryStream stream(bytes);
    stream.FailReadsAt(12 + 3, kStreamFailed); // the second pixel cannot be read
    WinPIPixmap pixmap;
    WinPIPixmapUtils utils;
    EXPECT_EQ(utils.ReadPixmap(&stream, &pixmap), 0);
    // The first pixel, read from bytes 12 to 14, is repeated to the end of its row. The second row
    // is not read and keeps its zeros, and the result is still 0.
    const std::vector<Rgb> expected = {{10, 20, 30}, {10, 20, 30}, {10, 20, 30},
                                       {0, 0, 0},    {0, 0, 0},    {0, 0, 0}};
    EXPECT_EQ(Pixels(pixmap), expected);
}

TEST(PixmapUtilStream, AShortHeaderMakesThePictureFromWhatWasRead) {
    // The width is complete, but the height has only two of its four bytes. Those two are not
    // used: the height comes out as 0, not as a number built from 1 and 2.
    MemoryStream stream(Concat({Le32(5), {1, 2}}));
    WinPIPixmap pixmap(2, 2, 24);
    WinPIPixmapUtils utils;
    EXPECT_EQ(utils.ReadPixmap(&stream, &pixmap), 0);
    // The earlier 2 x 2 picture is gone, although the call answers 0.
    EXPECT_EQ(pixmap.GetWidth(), 5);
    EXPECT_EQ(pixmap.GetHeight(), 0);
}

// Each pixel needs three stream bytes whatever the depth, so 2 x 1 needs 6 and is refused with 5.
// The wide row has height 0 and needs no pixel bytes, so its width alone is refused; the deep row
// has its 3 bytes, so its depth alone is. In the huge row, width times height times 3 does not fit
// a signed 64-bit number.
TEST(PixmapUtilStream, HeadersTheStreamCannotBackAreRefused) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"more pixels than bytes", Concat({Le32(100), Le32(100), Le32(24), std::vector<uint8_t>(6)})},
        {"one byte short", Concat({Le32(2), Le32(1), Le32(24), std::vector<uint8_t>(5)})},
        {"negative width", Concat({Le32(uint32_t(-2)), Le32(1), Le32(24)})},
        {"negative height", Concat({Le32(1), Le32(uint32_t(-1)), Le32(24)})},
        {"too wide", Concat({Le32(70000), Le32(0), Le32(24)})},
        {"too deep", Concat({Le32(1), Le32(1), Le32(33), std::vector<uint8_t>(3)})},
        {"huge", Concat({Le32(0x7FFFFFFF), Le32(0x7FFFFFFF), Le32(32)})},
    };
    for (const auto& row : rows) {
        MemoryStream stream(row.bytes);
        // The pixmap starts with a picture so that the checks below can show what a refusal does
        // to it: it ends up empty, with width 0 and no bits.
        WinPIPixmap pixmap(2, 2, 24);
        WinPIPixmapUtils utils;
        EXPECT_EQ(utils.ReadPixmap(&stream, &pixmap), kStreamFailed) << row.what;
        EXPECT_EQ(pixmap.GetWidth(), 0) << row.what;
        EXPECT_EQ(pixmap.GetBits(), nullptr) << row.what;
    }
}

TEST(PixmapUtilDib, StoresAndLoadsThroughTheKeyedStore) {
    WinPIPixmap pixmap(3, 2, 24);
    SetPixel(pixmap, 1, 2, {9, 8, 7});
    MapStore store;
    WinPIPixmapUtils utils;
    EXPECT_EQ(utils.StoreDIB(42, &store, &pixmap), 42u);
    ASSERT_EQ(store.blocks.count(42), 1u);
    // The store holds the one reference to the block, so the service keeps none after storing.
    EXPECT_EQ(store.blocks[42].use_count(), 1);
    // ExportDIB with a null target answers the size in bytes, which must be the size recorded in
    // the block.
    EXPECT_EQ(store.blocks[42]->size, pixmap.ExportDIB(nullptr));
    WinPIPixmap loaded;
    utils.LoadDIB(&store, 42, &loaded);
    EXPECT_EQ(Pixels(loaded), Pixels(pixmap));
}

TEST(PixmapUtilDib, AMissingOrBrokenBlockThrows) {
    MapStore store;
    WinPIPixmapUtils utils;
    WinPIPixmap pixmap(2, 2, 24);
    // The store answers null for key 7, and the load turns that into an engine exception instead
    // of leaving the pixmap silently unchanged.
    KV_X missing = Thrown([&] { utils.LoadDIB(&store, 7, &pixmap); });
    EXPECT_EQ(missing.GetDomain(), kDomainKV);
    EXPECT_EQ(missing.GetError(), 1);

    store.blocks[8] = std::make_shared<PixmapBlock>(); // no buffer
    EXPECT_EQ(Thrown([&] { utils.LoadDIB(&store, 8, &pixmap); }).GetError(), 1);

    utils.StoreDIB(9, &store, &pixmap);
    // The recorded size is one byte short while the buffer stays as it was, so this checks that
    // the load compares the picture's extent with the size before using the bits.
    store.blocks[9]->size -= 1; // the pixels reach past the block
    EXPECT_EQ(Thrown([&] { utils.LoadDIB(&store, 9, &pixmap); }).GetError(), 1);
    // The failed loads have left the pixmap's own 2 x 2 picture in place.
    EXPECT_EQ(pixmap.GetWidth(), 2);
}

TEST(PixmapUtilColours, AddColourCountsByRedGreenAndBlue) {
    PixmapColourList list;
    WinPIPixmapUtils utils;
    // The fourth value is the alpha. It takes no part in the match: the second call has alpha 200
    // and the flag off, yet it lands on the first entry, which keeps alpha 9 and its flag while
    // its count goes from 5 to 6. A new colour takes the given count, as the 4 below shows.
    utils.AddColour({1, 2, 3, 9}, 5, true, &list);
    utils.AddColour({1, 2, 3, 200}, 7, false, &list); // the same colour: one more, whatever the count
    utils.AddColour({3, 2, 1, 0}, 4, false, &list);
    ASSERT_EQ(list.size(), 2u);
    const PixmapColour& first = list.front();
    EXPECT_EQ(first.alpha, 9);
    EXPECT_EQ(first.count, 6u);
    EXPECT_EQ(first.alphaFlag, 1);
    EXPECT_EQ(list.back().count, 4u);
    EXPECT_EQ(list.back().alphaFlag, 0);
}

TEST(PixmapUtilColours, FindNearestKeepsTheFirstOfEquals) {
    WinPIPixmapUtils utils;
    PixmapColourList empty;
    // A value that the search could not produce by chance: with an empty list the position has to
    // stay untouched, and the answer is the end of the list.
    uint8_t position = 77;
    EXPECT_TRUE(utils.FindNearestColour({1, 2, 3, 0}, &empty, &position) == empty.end());
    EXPECT_EQ(position, 77);

    PixmapColourList list = {Entry(0, 0, 0, 1), Entry(10, 0, 0, 1), Entry(0, 10, 0, 1), Entry(5, 5, 0, 1)};
    auto found = utils.FindNearestColour({5, 5, 0, 0}, &list, &position);
    // The position counts from 0, so an exact match with the fourth entry gives 3.
    EXPECT_EQ(position, 3);
    EXPECT_EQ(found->red, 5);
    // (10, 0, 0) and (0, 10, 0) are both 10 away from (5, 0, 0)... as is (5, 5, 0); black is 5 away.
    found = utils.FindNearestColour({5, 0, 0, 0}, &list, &position);
    // Black and (10, 0, 0) are each 5 away from (5, 0, 0), so the earlier entry at position 0 is
    // taken.
    EXPECT_EQ(position, 0);
    found = utils.FindNearestColour({5, 10, 0, 0}, &list, &position);
    EXPECT_EQ(position, 2) << "(0, 10, 0) and (5, 5, 0) are both 5 away: the first wins";
    // The position is optional: with a null pointer the entry alone is answered.
    EXPECT_TRUE(utils.FindNearestColour({0, 0, 0, 0}, &list, nullptr) == list.begin());
}

TEST(PixmapUtilColours, ReduceRemovesTheLeastUsedIntoTheNearest) {
    const Rgb a{200, 0, 0}, c{0, 0, 200};
    const struct {
        Rgb b;
        uint32_t countA;
        uint32_t countC;
    } rows[] = {
        {{20, 0, 180}, 5, 2}, // B is nearer to C
        {{180, 0, 20}, 6, 1}, // B is nearer to A
    };
    for (const auto& row : rows) {
        // Sorting by count without disturbing equals turns A, B, C into B, C, A, so B is removed
        // first although C has the same count. With B at (20, 0, 180), C is 40 away and A 360, so
        // C goes from 1 to 2 and A stays at 5.
        PixmapColourList list = {Entry(a.red, a.green, a.blue, 5),
                                 Entry(row.b.red, row.b.green, row.b.blue, 1),
                                 Entry(c.red, c.green, c.blue, 1)};
        WinPIPixmapUtils utils;
        utils.ReduceColours(&list, 2);
        // The list is left in the sorted order, least used first, not in the order it was given.
        EXPECT_EQ(Colours(list), (std::vector<Rgb>{c, a}));
        EXPECT_EQ(list.front().count, row.countC);
        EXPECT_EQ(list.back().count, row.countA);
    }
}

TEST(PixmapUtilColours, ReduceToNothingEmptiesTheList) {
    PixmapColourList list = {Entry(1, 1, 1, 3), Entry(2, 2, 2, 1)};
    WinPIPixmapUtils utils;
    // The last entry to go has no neighbour left to take its count, so the reduction must cope
    // with finding no nearest entry.
    utils.ReduceColours(&list, 0);
    EXPECT_TRUE(list.empty());
}

TEST(PixmapUtilColours, CollectCountsPixelsInOrderOfAppearance) {
    WinPIPixmap pixmap(3, 2, 24);
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, grey{90, 90, 90};
    SetPixel(pixmap, 0, 0, grey);
    SetPixel(pixmap, 0, 1, red);
    SetPixel(pixmap, 0, 2, red);
    SetPixel(pixmap, 1, 0, blue);
    SetPixel(pixmap, 1, 1, red);
    SetPixel(pixmap, 1, 2, grey);
    PixmapColourList list;
    WinPIPixmapUtils utils;
    // The limit of 10 is above the three colours found, so nothing is merged and the sort alone
    // shows. The pixels are met as grey, red, blue, with counts 2, 3 and 1.
    utils.CollectColours(&pixmap, &list, 10);
    // Sorted by count, first seen first among equals.
    EXPECT_EQ(Colours(list), (std::vector<Rgb>{blue, grey, red}));
    EXPECT_EQ(list.back().count, 3u);
}

TEST(PixmapUtilColours, TransparentPixelsAddNoColourAndKeepTheirValues) {
    WinPIPixmap pixmap(2, 2, 32);
    uint8_t* bits = pixmap.GetBits();
    // Each fourth byte is an alpha of 0; the other bytes differ from one another, so a pixel that
    // is changed or moved shows in the comparison.
    for (int i = 0; i < 16; ++i) bits[i] = uint8_t(i % 4 == 3 ? 0 : 17 * i);
    const std::vector<uint8_t> before(bits, bits + 16);
    PixmapColourList list;
    WinPIPixmapUtils utils;
    utils.CollectColours(&pixmap, &list, 4);
    EXPECT_TRUE(list.empty());
    PixmapColourList palette = {Entry(0, 0, 0, 1)};
    // With its flag set, this entry would write alpha 99 into a pixel mapped to it. The unchanged
    // bytes show that pixels with alpha 0 are skipped altogether.
    palette.front().alphaFlag = 1;
    palette.front().alpha = 99;
    utils.SetPalette(&pixmap, &palette);
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 16), before);
}

TEST(PixmapUtilPalette, DeepPixelsTakeTheNearestEntry) {
    // The first entry has no alpha flag, so a pixel mapped to it keeps its alpha of 255. The
    // second has the flag, so its pixel takes alpha 0x40 with the colour.
    PixmapColourList list = {Entry(250, 0, 0, 1), Entry(0, 0, 250, 1)};
    list.back().alphaFlag = 1;
    list.back().alpha = 0x40;
    WinPIPixmapUtils utils;

    WinPIPixmap deep(2, 1, 32);
    uint8_t* bits = deep.GetBits();
    // The bytes run blue, green, red, alpha. The first pixel has red 200 and blue 10 and becomes
    // red 250; the second has them the other way round and becomes blue 250.
    const uint8_t pixels[8] = {10, 0, 200, 255, 200, 10, 0, 255}; // reddish, bluish
    std::copy(pixels, pixels + 8, bits);
    utils.SetPalette(&deep, &list);
    const uint8_t mapped[8] = {0, 0, 250, 255, 250, 0, 0, 0x40};
    EXPECT_TRUE(std::equal(mapped, mapped + 8, bits));

    WinPIPixmap shallow(2, 1, 16);
    SetPixel(shallow, 0, 0, {200, 0, 10});
    SetPixel(shallow, 0, 1, {0, 10, 200});
    utils.SetPalette(&shallow, &list);
    const uint8_t* row = shallow.GetBits();
    // A 16-bit pixel holds five bits per channel, red from bit 10 and blue from bit 0. 250 >> 3 is
    // 31, so the red pixel reads 31 << 10 = 31744 and the blue one 31.
    EXPECT_EQ(row[0] | row[1] << 8, (250 >> 3) << 10); // bit 15 clear
    EXPECT_EQ(row[2] | row[3] << 8, 250 >> 3);
}

TEST(PixmapUtilPalette, IndexedPixelsAreMappedInRowAndColumnOrder) {
    WinPIPixmap pixmap(3, 2, 8);
    // The old palette is a ramp of reds from 0 to 200, and pixel i uses entry i. The width of 3
    // leaves a padding byte at the end of each row, so a walk over six consecutive bytes would
    // miss the last pixel.
    for (int i = 0; i < 6; ++i) pixmap.SetPaletteEntry(uint32_t(i), uint8_t(40 * i), 0, 0);
    for (int i = 0; i < 6; ++i) pixmap.SetPixelIndex(uint16_t(i / 3), uint16_t(i % 3), uint8_t(i));
    PixmapColourList list = {Entry(0, 0, 0, 1), Entry(200, 0, 0, 1), Entry(100, 0, 0, 1)};
    WinPIPixmapUtils utils;
    utils.SetPalette(&pixmap, &list);
    // For example, red 40 is 40 from 0 and 60 from 100, so it takes entry 0, and red 160 is 40
    // from 200 and takes entry 1. The new indexes have to be chosen by the old colours, before the
    // palette is replaced.
    const uint8_t expected[6] = {0, 0, 2, 2, 1, 1}; // 0, 40, 80, 120, 160, 200 -> nearest entries
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pixmap.GetPixelIndex(uint16_t(i / 3), uint16_t(i % 3)), expected[i]) << i;
    }
    // The list is the palette now.
    EXPECT_EQ(GetPixel(pixmap, 1, 2), (Rgb{200, 0, 0}));
    EXPECT_EQ(GetPixel(pixmap, 0, 2), (Rgb{100, 0, 0}));
    EXPECT_EQ(GetPixel(pixmap, 0, 1), (Rgb{0, 0, 0}));
}

TEST(PixmapUtilPalette, AnEmptyListThrows) {
    WinPIPixmapUtils utils;
    PixmapColourList empty;
    // One indexed and one direct depth, since the two are mapped differently; both must report the
    // empty list with the same error.
    for (int32_t depth : {8, 24}) {
        WinPIPixmap pixmap(1, 1, depth);
        const KV_X error = Thrown([&] { utils.SetPalette(&pixmap, &empty); });
        EXPECT_EQ(error.GetDomain(), kDomainDVD) << depth;
        EXPECT_EQ(error.GetError(), -40000) << depth;
        EXPECT_STREQ(error.what(), "SetPalette:  Failed to find matching color") << depth;
    }
}

TEST(PixmapUtilConvert, DepthFollowsTheColourCountAndIsRounded) {
    // The answer is the smallest number of bits whose range holds the count, and at least 1: five
    // colours need 3 bits, 256 need 8 and 257 need 9.
    const struct {
        uint32_t count;
        int32_t bits;
    } counts[] = {{0, 1},  {1, 1},  {2, 1},   {3, 2},   {4, 2},  {5, 3},
                  {16, 4}, {17, 5}, {255, 8}, {256, 8}, {257, 9}};
    for (const auto& row : counts) EXPECT_EQ(PixmapBitsForColours(row.count), row.bits) << row.count;
    // The larger of the wanted depth and the bits for the count is rounded up. Depth 0 with 4
    // colours needs 2 bits and becomes 4; 5 stays 5; depth 8 with 300 colours needs 9 bits and
    // becomes 16. Depths above 32 are cut to 32.
    const struct {
        int32_t depth;
        uint32_t count;
        int32_t converted;
    } depths[] = {{0, 2, 1},   {0, 4, 4},   {0, 16, 4},  {0, 17, 5},  {1, 0, 1},   {2, 0, 4},
                  {4, 0, 4},   {5, 0, 5},   {8, 0, 8},   {9, 0, 16},  {12, 0, 16}, {16, 0, 16},
                  {17, 0, 24}, {24, 0, 24}, {25, 0, 32}, {40, 0, 32}, {8, 300, 16}};
    for (const auto& row : depths) {
        EXPECT_EQ(PixmapConversionDepth(row.depth, row.count), row.converted)
            << row.depth << ", " << row.count;
    }
}

// A 4 x 2 32-bit picture of four colours, each twice.
class PixmapUtilConvertTest : public testing::Test {
protected:
    void SetUp() override {
        const Rgb colours[4] = {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}, {240, 240, 240}};
        // Pixel i goes to row i / 4 and column i % 4, so each column has one colour and both rows
        // are alike. Tests can then look at a column without minding the row order.
        for (int i = 0; i < 8; ++i) SetPixel(source_, i / 4, i % 4, colours[i % 4]);
        uint8_t* bits = source_.GetBits();
        // Colour collection skips pixels with alpha 0, so the picture is made fully opaque.
        for (int i = 0; i < 8; ++i) bits[4 * i + 3] = 255;
    }

    WinPIPixmap source_{4, 2, 32};
    WinPIPixmapUtils utils_;
};

TEST_F(PixmapUtilConvertTest, ACountMakesAnIndexedPictureOfThatManyColours) {
    const struct {
        uint32_t count;
        int32_t depth;
    } rows[] = {{2, 1}, {4, 4}, {16, 4}, {256, 8}};
    for (const auto& row : rows) {
        WinPIPixmap destination;
        // The wanted depth of 1 is just a lower limit here; the colour count raises it to 4 or 8
        // bits.
        utils_.ConvertPixmapColorFormat(&source_, &destination, 1, row.count, nullptr);
        EXPECT_EQ(destination.GetDepth(), row.depth) << row.count;
        EXPECT_EQ(destination.GetWidth(), 4);
        EXPECT_EQ(destination.GetHeight(), 2);
        // From four colours up nothing has to be merged, so the picture must come out exactly.
        // With two, some pixels change colour, and only the depth and size are checked.
        if (row.count >= 4) {
            EXPECT_EQ(Pixels(destination), Pixels(source_)) << row.count;
        }
    }
}

TEST_F(PixmapUtilConvertTest, ADeeperDepthWithoutCountOnlyDraws) {
    WinPIPixmap shallow(4, 2, 8);
    WinPIPixmap destination;
    // With neither a count nor a list there is no palette to choose, so the colours must be the
    // same at 24 bits.
    utils_.ConvertPixmapColorFormat(&shallow, &destination, 24, 0, nullptr);
    EXPECT_EQ(destination.GetDepth(), 24);
    EXPECT_EQ(Pixels(destination), Pixels(shallow));
}

TEST_F(PixmapUtilConvertTest, AGivenListBecomesThePaletteAndKeepsTheRowOrder) {
    PixmapColourList list = {Entry(255, 0, 0, 9), Entry(0, 0, 255, 9)};
    WinPIPixmap destination;
    // The old size and contents do not matter, but the sign of the height does: the conversion
    // takes the row order of its result from the destination.
    destination.Create(1, -1, 8, 0); // top-down before: top-down after
    utils_.ConvertPixmapColorFormat(&source_, &destination, 8, 0, &list);
    EXPECT_TRUE(destination.IsTopDown());
    // The palette has the list's two entries, not the 256 that 8 bits could index. The source's
    // 250 reds and blues become the list's 255.
    EXPECT_EQ(destination.GetPaletteSize(), 2u);
    EXPECT_EQ(GetPixel(destination, 1, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(GetPixel(destination, 0, 2), (Rgb{0, 0, 255}));
}

TEST_F(PixmapUtilConvertTest, SixteenBitDestinationsTakeTheListColours) {
    // 248 is 31 * 8, so the list colours fit five bits exactly. Green (0, 250, 0) is 498 from
    // either entry, and the first one wins.
    PixmapColourList list = {Entry(248, 0, 0, 9), Entry(0, 0, 248, 9)};
    WinPIPixmap destination;
    utils_.ConvertPixmapColorFormat(&source_, &destination, 12, 0, &list);
    EXPECT_EQ(destination.GetDepth(), 16);
    EXPECT_EQ(GetPixel(destination, 0, 1), (Rgb{248, 0, 0})) << "green is as near to red as to blue";
    EXPECT_EQ(GetPixel(destination, 0, 2), (Rgb{0, 0, 248}));
}

// A picture whose palette holds more entries than the colour count (a GDI+ pixmap keeps its full
// default palette) gets pixels drawn outside the count; they are mapped by hand, and said so once.
TEST_F(PixmapUtilConvertTest, PixelsOutsideTheCountAreRepairedByHand) {
    WinGDIPIPixmap destination;
    debugcapture::Start();
    // The picture has four colours and two are wanted, so drawing into the full default palette
    // can pick entries from 2 upwards. The repair maps such pixels back to the first two entries.
    utils_.ConvertPixmapColorFormat(&source_, &destination, 8, 2, nullptr);
    const std::string output = debugcapture::Take();
    // One line is expected for the whole conversion, however many pixels were repaired.
    EXPECT_EQ(output, "WinPIPixmapUtils::ConvertPixmapColorFormat found illegal pixel, changing by hand!\n");
    destination.Lock();
    for (int i = 0; i < 8; ++i)
        EXPECT_LT(destination.GetPixelIndex(uint16_t(i / 4), uint16_t(i % 4)), 2) << i;
    destination.Unlock();
}

TEST_F(PixmapUtilConvertTest, AnEmptyListThrows) {
    PixmapColourList empty;
    WinPIPixmap destination;
    const KV_X error = Thrown([&] { utils_.ConvertPixmapColorFormat(&source_, &destination, 8, 0, &empty); });
    EXPECT_EQ(error.GetError(), -40000);
    // The message names the conversion, which tells this failure from the one of SetPalette,
    // although the error number is the same.
    EXPECT_STREQ(error.what(), "ConvertPixmapColorFormat:  Failed to find matching color");
}

// Destinations of 1 and 4 bits are checked and repaired through the index accessors, pixel by
// pixel within their rows.
TEST_F(PixmapUtilConvertTest, NarrowDestinationsAreRepairedWithinTheirRows) {
    const struct {
        int32_t requested;
        // A 1-bit pixel can hold just 0 or 1, so no index can lie outside two colours and no
        // repair line is written. At 4 bits the indexes 2 to 15 are possible.
        int32_t depth;
        bool repaired; // a 4-bit GDI+ picture keeps 16 palette entries: red lands outside the two
    } rows[] = {{1, 1, false}, {4, 4, true}};
    for (const auto& row : rows) {
        WinGDIPIPixmap destination;
        debugcapture::Start();
        utils_.ConvertPixmapColorFormat(&source_, &destination, row.requested, 2, nullptr);
        const std::string output = debugcapture::Take();
        EXPECT_EQ(destination.GetDepth(), row.depth);
        EXPECT_EQ(!output.empty(), row.repaired) << row.depth;
        destination.Lock();
        for (int i = 0; i < 8; ++i) {
            EXPECT_LT(destination.GetPixelIndex(uint16_t(i / 4), uint16_t(i % 4)), 2) << i;
        }
        destination.Unlock();
    }
}

// Black and dark grey over green, reduced to two colours (dark grey and green), comes out dark grey
// over green whichever edge each pixmap counts its rows from: a DIB from the edge its rows are
// stored from, a GDI+ pixmap always from the top (its IsTopDown tells only the memory order). The
// black pixel a GDI+ destination (which keeps its full palette) gets outside the two colours is
// repaired from the source pixel of the same picture position.
TEST(PixmapUtilConvertRows, RepairsTakeTheSourcePixelOfTheSamePicturePosition) {
    // Black and dark grey occur once, green twice. Black is the first to go and is 90 from dark
    // grey but 200 from green, so dark grey and green remain. A repair that took its colour from
    // the wrong picture row would put green where dark grey belongs.
    const Rgb black{0, 0, 0}, dark{30, 30, 30}, green{0, 200, 0};
    // Two rows of two 24-bit pixels, each padded from 6 to 8 bytes. The last source lies over this
    // memory, so it is declared before the sources and outlives them.
    std::vector<uint8_t> wrappedBits(2 * 8);
    struct Source {
        const char* what;
        std::unique_ptr<PIPixmap> pixmap;
        // Whether row 0 of the accessors is the picture's top row. It is kept by hand because
        // IsTopDown does not tell this for a GDI+ pixmap.
        bool topFirst;
    };
    std::vector<Source> sources;
    sources.push_back({"DIB bottom-up", std::make_unique<WinPIPixmap>(2, 2, 24), false});
    sources.push_back({"DIB top-down", std::make_unique<WinPIPixmap>(2, -2, 24), true});
    sources.push_back({"GDI+", std::make_unique<WinGDIPIPixmap>(2, 2, 24, nullptr, false), true});
    sources.push_back({"GDI+ over bottom-up memory",
                       std::make_unique<WinGDIPIPixmap>(2, 2, 24, wrappedBits.data(), true, true), true});
    for (Source& source : sources) {
        // Black goes in column 0, ahead of dark grey. Both have a count of 1, and of equal counts
        // the colour met first is removed first, so this order decides which of the two survives.
        SetPixel(*source.pixmap, source.topFirst ? 0 : 1, 0, black);
        SetPixel(*source.pixmap, source.topFirst ? 0 : 1, 1, dark);
        for (int column = 0; column < 2; ++column)
            SetPixel(*source.pixmap, source.topFirst ? 1 : 0, column, green);
    }
    struct Destination {
        const char* what;
        bool gdiPlus;
        bool topDown;
    };
    const Destination destinations[] = {
        {"DIB", false, false}, {"DIB top-down", false, true}, {"GDI+", true, false}};
    WinPIPixmapUtils utils;
    for (const Source& source : sources) {
        for (const Destination& kind : destinations) {
            SCOPED_TRACE(std::string(source.what) + " into " + kind.what);
            std::unique_ptr<WinPIPixmap> destination;
            if (kind.gdiPlus)
                destination = std::make_unique<WinGDIPIPixmap>();
            else
                destination = std::make_unique<WinPIPixmap>(1, kind.topDown ? -1 : 1, 8);
            debugcapture::Start();
            utils.ConvertPixmapColorFormat(source.pixmap.get(), destination.get(), 8, 2, nullptr);
            const std::string output = debugcapture::Take();
            if (kind.gdiPlus) {
                // Without this check the test could pass without the repair having run at all.
                EXPECT_FALSE(output.empty()) << "the repair pass ran";
            }
            const bool topFirst = kind.gdiPlus || kind.topDown;
            for (int column = 0; column < 2; ++column) {
                EXPECT_EQ(GetPixel(*destination, topFirst ? 0 : 1, column), dark) << column;
                EXPECT_EQ(GetPixel(*destination, topFirst ? 1 : 0, column), green) << column;
            }
        }
    }
}

// A DIB pixmap of a derived type: the conversion and the deviation read it through its pixel
// accessors, pixel by pixel, where a plain one is read row by row.
class AccessorPixmap : public WinPIPixmap {
public:
    using WinPIPixmap::WinPIPixmap;
};

// The bytes of every row and the colour table of a DIB pixmap.
std::vector<uint8_t> Contents(WinPIPixmap& pixmap) {
    // The row bytes come first, then the palette. Equal indexes with different palettes would show
    // different pictures, so both have to agree.
    std::vector<uint8_t> bytes;
    for (int row = 0; row < pixmap.GetHeight(); ++row) {
        const uint8_t* address = pixmap.GetRowPointer(uint16_t(row));
        bytes.insert(bytes.end(), address, address + pixmap.GetRowBytes());
    }
    for (uint32_t i = 0; i < pixmap.GetPaletteSize(); ++i) {
        Rgb entry{};
        pixmap.GetPaletteEntry(i, entry.red, entry.green, entry.blue);
        bytes.insert(bytes.end(), {entry.red, entry.green, entry.blue});
    }
    return bytes;
}

// A 7 x 3 picture of 24 bits (rows not filling whole index bytes) in its rows' stored order.
void FillSeven(WinPIPixmap& pixmap) {
    // The casts wrap values above 255, as in 37 * 7 = 259, which becomes 3. Green falls by 11 for
    // each pixel without wrapping, so the 21 colours are all different and each reduction has real
    // merging to do.
    for (int i = 0; i < 21; ++i)
        SetPixel(pixmap, i / 7, i % 7, Rgb{uint8_t(37 * i), uint8_t(255 - 11 * i), uint8_t(i % 3 * 120)});
}

// The row-by-row conversion gives what the accessor road gives: the same indexes, palette, log
// lines and failure, at 1, 4 and 8 bits, with either row order on either side (flipped sources).
TEST(PixmapUtilConvertRows, RowReadsMatchTheAccessors) {
    const struct {
        int32_t depth;
        uint32_t count;
        // Separates no list, passed as null, from an empty one. The empty list is passed on and
        // makes the conversion fail.
        bool withList;
        std::vector<Rgb> list;
    } cases[] = {
        {1, 2, false, {}},
        {4, 16, false, {}},
        {8, 5, false, {}},
        {8, 4, true, {{0, 0, 0}, {255, 255, 255}, {200, 40, 0}, {0, 80, 240}}},
        {4, 0, true, {{10, 200, 30}, {250, 5, 5}}},
        {8, 0, true, {}}, // nothing to choose from: the repair fails
    };
    WinPIPixmapUtils utils;
    for (const auto& c : cases) {
        for (const bool sourceTopDown : {false, true}) {
            for (const bool targetTopDown : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << "depth " << c.depth << " count " << c.count << " list " << c.list.size()
                             << " source top-down " << sourceTopDown << " target top-down " << targetTopDown);
                WinPIPixmap source(7, sourceTopDown ? -3 : 3, 24);
                FillSeven(source);
                struct Outcome {
                    std::vector<uint8_t> contents;
                    std::string log;
                    std::string error;
                };
                // Runs the conversion into one target and gathers what can be compared. The list
                // is built anew for each run, since the conversion gets a pointer through which it
                // could change it. The contents are read after a failure too, so both ways of
                // reading must leave the same state behind.
                auto run = [&](WinPIPixmap& target) {
                    PixmapColourList list;
                    for (const Rgb& colour : c.list)
                        list.push_back(Entry(colour.red, colour.green, colour.blue, 1));
                    Outcome outcome;
                    debugcapture::Start();
                    try {
                        utils.ConvertPixmapColorFormat(&source, &target, c.depth, c.count,
                                                       c.withList ? &list : nullptr);
                    } catch (const KV_X& error) {
                        outcome.error = error.what();
                    }
                    outcome.log = debugcapture::Take();
                    outcome.contents = Contents(target);
                    return outcome;
                };
                // The two targets differ in type alone, so a difference in the outcome comes from
                // the way their pixels are read.
                WinPIPixmap plain(1, targetTopDown ? -1 : 1, 8);
                AccessorPixmap accessor(1, targetTopDown ? -1 : 1, 8);
                const Outcome rows = run(plain);
                const Outcome pixels = run(accessor);
                EXPECT_EQ(rows.contents, pixels.contents);
                EXPECT_EQ(rows.log, pixels.log);
                EXPECT_EQ(rows.error, pixels.error);
                // Equal outcomes alone would also pass if both runs failed in the same way, so the
                // expected error is fixed here.
                if (c.withList && c.list.empty())
                    EXPECT_EQ(rows.error, "ConvertPixmapColorFormat:  Failed to find matching color");
                else
                    EXPECT_EQ(rows.error, "");
            }
        }
    }
}

// The deviation of an indexed picture read row by row equals the one read pixel by pixel, at 1, 4
// and 8 bits in either row order; an index beyond the header store fails in both.
TEST(PixmapUtilFree, ColourDeviationOfIndexesMatchesTheAccessors) {
    for (const int32_t depth : {1, 4, 8}) {
        for (const int32_t height : {3, -3}) {
            SCOPED_TRACE(::testing::Message() << "depth " << depth << " height " << height);
            WinPIPixmap plain(7, height, depth);
            AccessorPixmap accessor(7, height, depth);
            for (WinPIPixmap* pixmap :
                 {static_cast<WinPIPixmap*>(&plain), static_cast<WinPIPixmap*>(&accessor)}) {
                // Red and blue wrap at 256 in the larger palettes. The entries matter only in
                // being varied and the same for both pixmaps.
                for (uint32_t i = 0; i < pixmap->GetPaletteSize(); ++i)
                    pixmap->SetPaletteEntry(i, uint8_t(29 * i), uint8_t(255 - 7 * i), uint8_t(i * i));
                for (int i = 0; i < 21; ++i)
                    pixmap->SetPixelIndex(uint16_t(i / 7), uint16_t(i % 7),
                                          uint8_t((5 * i + 1) % (1 << depth)));
            }
            const double rows = PixmapGetColourDeviation(&plain);
            // A result above 0 rules out that both ways agree just because neither saw a
            // difference between pixels. The next check is for exact equality, so both must sum in
            // a way that rounds alike.
            EXPECT_GT(rows, 0.0);
            EXPECT_EQ(rows, PixmapGetColourDeviation(&accessor));
        }
    }
    const uint8_t table[8] = {};
    // The header announces two colour entries, and the second pixel's index of 255 lies far beyond
    // them. The row reading must check the index just as the accessors do.
    const std::vector<uint8_t> dib = pixmaptest::WideHeaderDib(table, {0, 255});
    WinPIPixmap plain;
    plain.SetFromPackedDIB(dib.data());
    AccessorPixmap accessor;
    accessor.SetFromPackedDIB(dib.data());
    for (PIPixmap* pixmap : {static_cast<PIPixmap*>(&plain), static_cast<PIPixmap*>(&accessor)}) {
        const KV_X error = Thrown([&] { PixmapGetColourDeviation(pixmap); });
        EXPECT_EQ(error.GetDomain(), kDomainKV);
        EXPECT_EQ(error.GetError(), 1);
    }
}

TEST(PixmapUtilPixels32, SizesAndCopies) {
    WinPIPixmap pixmap(10, 10, 24);
    SetPixel(pixmap, 3, 4, {1, 2, 3});
    WinPIPixmapUtils utils;
    std::vector<uint8_t> buffer(400);
    // One byte too few for 10 * 10 * 4 = 400. The call answers false but still reports the size
    // needed.
    uint32_t size = 399;
    EXPECT_FALSE(utils.GetPixels32(&pixmap, buffer.data(), &size));
    EXPECT_EQ(size, 400u);
    size = 0;
    // With a null buffer this is a question for the size and succeeds, although the size given is
    // 0.
    EXPECT_TRUE(utils.GetPixels32(&pixmap, nullptr, &size));
    EXPECT_EQ(size, 400u);
    EXPECT_TRUE(utils.GetPixels32(&pixmap, buffer.data(), &size));
    // Row 3, column 4 starts at (3 * 10 + 4) * 4 = 136. The order is blue, green, red, so the
    // pixel (1, 2, 3) is found reversed.
    const uint8_t* pixel = buffer.data() + (3 * 10 + 4) * 4;
    EXPECT_EQ(pixel[0], 3);
    EXPECT_EQ(pixel[1], 2);
    EXPECT_EQ(pixel[2], 1);

    WinPIPixmap deep(2, 1, 32);
    // Byte 7 is the alpha of the second pixel; a 32-bit source must bring it through unchanged.
    deep.GetBits()[7] = 0x5A;
    size = 8;
    EXPECT_TRUE(utils.GetPixels32(&deep, buffer.data(), &size));
    EXPECT_EQ(buffer[7], 0x5A);

    WinPIPixmap empty;
    size = 0;
    // An empty pixmap answers false even to the question for the size, unlike the 10 x 10 one
    // above.
    EXPECT_FALSE(utils.GetPixels32(&empty, nullptr, &size));
}

TEST(PixmapUtilFree, ColourDeviationIsTheLargestChannelDeviation) {
    WinPIPixmap pixmap(2, 1, 24);
    SetPixel(pixmap, 0, 0, {0, 10, 100});
    SetPixel(pixmap, 0, 1, {0, 30, 120});
    // Green has a mean of 20 and blue of 110, with each value 10 away, and red does not vary. The
    // squares are divided by the number of pixels, 2; dividing by one less would give about 14.1.
    EXPECT_DOUBLE_EQ(PixmapGetColourDeviation(&pixmap), 10.0);
    WinPIPixmap flat(3, 3, 8);
    EXPECT_DOUBLE_EQ(PixmapGetColourDeviation(&flat), 0.0);
    WinPIPixmap empty;
    // A picture without pixels gives 0, so the mean must not be divided by a pixel count of zero.
    EXPECT_DOUBLE_EQ(PixmapGetColourDeviation(&empty), 0.0);
}

TEST(PixmapUtilFree, WhitenTransparentWhitensBelowTheThreshold) {
    WinPIPixmap pixmap(3, 1, 32);
    const uint8_t pixels[12] = {1, 2, 3, 0, 4, 5, 6, 127, 7, 8, 9, 128};
    std::copy(pixels, pixels + 12, pixmap.GetBits());
    // The threshold itself is not below the threshold: alpha 127 is whitened and 128 is left. The
    // alpha byte keeps its value, so a whitened pixel stays as transparent as it was.
    PixmapWhitenTransparent(&pixmap, 128);
    const uint8_t whitened[12] = {255, 255, 255, 0, 255, 255, 255, 127, 7, 8, 9, 128};
    EXPECT_TRUE(std::equal(whitened, whitened + 12, pixmap.GetBits()));
    WinPIPixmap shallow(1, 1, 24);
    // 24 bits hold no alpha, so even the highest threshold changes nothing.
    PixmapWhitenTransparent(&shallow, 255);
    EXPECT_EQ(GetPixel(shallow, 0, 0), (Rgb{0, 0, 0}));
}

// GDI+ pixmaps whose rows run upward in memory (row 0, the top picture row, is the last row of
// memory): a bottom-up 32-bit BMP loaded into one, and bottom-up memory wrapped at 32 and 24 bits.
// Picture, top row first: A B C / D E F; C has alpha 10 and E alpha 0, the others 255.
struct UpwardPixel {
    Rgb colour;
    uint8_t alpha;
};
constexpr UpwardPixel kUpwardTop[3] = {{{100, 110, 120}, 255}, {{130, 140, 150}, 255}, {{160, 170, 180}, 10}};
constexpr UpwardPixel kUpwardBottom[3] = {{{10, 20, 30}, 255}, {{40, 50, 60}, 0}, {{70, 80, 90}, 255}};

// The pixels bottom row first, each row padded to 4 bytes, as a bottom-up DIB stores them.
std::vector<uint8_t> UpwardBits(int32_t depth) {
    std::vector<uint8_t> bits;
    // At 24 bits a row of 9 bytes is padded to 12; at 32 bits it is 12 bytes already. Either way
    // the result has 24 bytes, and the upper picture row starts at byte 12.
    for (const UpwardPixel* row : {kUpwardBottom, kUpwardTop}) {
        for (int column = 0; column < 3; ++column) {
            bits.insert(bits.end(),
                        {row[column].colour.blue, row[column].colour.green, row[column].colour.red});
            if (depth == 32) bits.push_back(row[column].alpha);
        }
        while (bits.size() % 4 != 0) bits.push_back(0);
    }
    return bits;
}

// A 3 x 2 32-bit BMP file whose height is positive (rows bottom-up), written from the file layout.
std::vector<uint8_t> UpwardBmpFile() {
    const std::vector<uint8_t> bits = UpwardBits(32);
    std::vector<uint8_t> file = {'B', 'M'};
    // File size, the two reserved words, the bits offset; header size, width, height.
    for (uint32_t value : {uint32_t(14 + 40 + bits.size()), 0u, 54u, 40u, 3u, 2u}) {
        const std::vector<uint8_t> le = Le32(value);
        file.insert(file.end(), le.begin(), le.end());
    }
    for (uint8_t byte : {1, 0, 32, 0}) file.push_back(byte); // planes 1, bit count 32
    // The rest of the 40-byte header: no compression, the size of the bits, the two resolutions
    // and two colour counts of 0. The pixels then start at byte 54, as the offset above says.
    for (uint32_t value : {0u, uint32_t(bits.size()), 2835u, 2835u, 0u, 0u}) {
        const std::vector<uint8_t> le = Le32(value);
        file.insert(file.end(), le.begin(), le.end());
    }
    file.insert(file.end(), bits.begin(), bits.end());
    return file;
}

class PixmapUtilUpwardRows : public bmptest::BmpFolder {
protected:
    struct Case {
        const char* what;
        int32_t depth;
        std::unique_ptr<WinGDIPIPixmap> pixmap;
    };

    // The loaded picture and the two wrapped ones (over wrapped32_ and wrapped24_).
    std::vector<Case> Cases() {
        // The wrapped pixmaps lie over the fixture's vectors, so this is meant to be called once
        // in a test: another call would replace the memory under pixmaps made earlier.
        std::vector<Case> cases;
        WriteHost("upward.bmp", UpwardBmpFile());
        auto loaded = std::make_unique<WinGDIPIPixmap>();
        EXPECT_TRUE(loaded->LoadBMP("P:\\upward.bmp"));
        cases.push_back({"loaded 32-bit", 32, std::move(loaded)});
        wrapped32_ = UpwardBits(32);
        cases.push_back({"wrapped 32-bit", 32,
                         std::make_unique<WinGDIPIPixmap>(3, 2, 32, wrapped32_.data(), true, true)});
        wrapped24_ = UpwardBits(24);
        cases.push_back({"wrapped 24-bit", 24,
                         std::make_unique<WinGDIPIPixmap>(3, 2, 24, wrapped24_.data(), true, true)});
        for (const Case& c : cases) {
            EXPECT_EQ(c.pixmap->GetDepth(), c.depth) << c.what;
            EXPECT_TRUE(c.pixmap->IsTopDown()) << c.what << ": rows run upward";
            // Row 0 must be the picture's top row although it is stored last. The tests below
            // build their expected values on this.
            EXPECT_EQ(GetPixel(*c.pixmap, 0, 0), kUpwardTop[0].colour) << c.what;
        }
        return cases;
    }

    // Members, so that the memory outlives the pixmaps a test gets from Cases() and can still be
    // read after they are gone.
    std::vector<uint8_t> wrapped32_, wrapped24_;
    WinPIPixmapUtils utils_;
};

TEST_F(PixmapUtilUpwardRows, CollectColoursWalksEveryRowTopFirst) {
    for (Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        PixmapColourList list;
        utils_.CollectColours(c.pixmap.get(), &list, 10);
        // Each colour occurs once, so sorting by count changes nothing and the list shows the
        // order in which the pixels were walked.
        std::vector<Rgb> expected = {kUpwardTop[0].colour,    kUpwardTop[1].colour,
                                     kUpwardTop[2].colour,    kUpwardBottom[0].colour,
                                     kUpwardBottom[1].colour, kUpwardBottom[2].colour};
        // C stays in the list with its alpha of 10: only an alpha of 0 leaves a colour out.
        if (c.depth == 32) expected.erase(expected.begin() + 4); // E is transparent
        EXPECT_EQ(Colours(list), expected);
    }
}

TEST_F(PixmapUtilUpwardRows, SetPaletteMapsEveryPixelInItsOwnRow) {
    for (Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        PixmapColourList list = {Entry(0, 0, 0, 1), Entry(255, 255, 255, 1)};
        utils_.SetPalette(c.pixmap.get(), &list);
        const Rgb black{0, 0, 0}, white{255, 255, 255};
        // A channel sum below 382.5 is nearer to black. A has 330 and turns black; B with 420 and
        // C with 510 turn white; the lower row stays below 241 and turns black, except for E,
        // which keeps its colour at 32 bits because its alpha is 0.
        const std::vector<Rgb> expected = {
            black, white, white, black, c.depth == 32 ? kUpwardBottom[1].colour : black, black};
        EXPECT_EQ(Pixels(*c.pixmap), expected);
    }
}

TEST_F(PixmapUtilUpwardRows, ColourDeviationCountsEveryPixelOnce) {
    // Each channel is 85 +- 15, 45, 75: variance 2,625.
    for (Case& c : Cases())
        EXPECT_DOUBLE_EQ(PixmapGetColourDeviation(c.pixmap.get()), std::sqrt(2625.0)) << c.what;
}

TEST_F(PixmapUtilUpwardRows, GetPixels32CopiesRowByRow) {
    for (Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        // The filler 0xEE is 238, which is not a channel or alpha value of the picture, so a
        // colour byte that was not copied shows up.
        std::vector<uint8_t> buffer(24, 0xEE);
        uint32_t size = 24;
        ASSERT_TRUE(utils_.GetPixels32(c.pixmap.get(), buffer.data(), &size));
        // A 32-bit picture is copied in its own row order (top first); any other is copied from a
        // 32-bit DIB copy, whose rows run bottom-up.
        const UpwardPixel* first = c.depth == 32 ? kUpwardTop : kUpwardBottom;
        const UpwardPixel* second = c.depth == 32 ? kUpwardBottom : kUpwardTop;
        for (int i = 0; i < 6; ++i) {
            const UpwardPixel& pixel = (i < 3 ? first : second)[i % 3];
            const uint8_t* copied = buffer.data() + 4 * i;
            EXPECT_EQ((Rgb{copied[2], copied[1], copied[0]}), pixel.colour) << i;
            // The alpha is compared just for the 32-bit pictures, since a 24-bit source has none
            // to pass on.
            if (c.depth == 32) {
                EXPECT_EQ(copied[3], pixel.alpha) << i;
            }
        }
    }
}

TEST_F(PixmapUtilUpwardRows, CopyIntoADibTakesEachRowFromItsOwnAddress) {
    for (Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        WinPIPixmap copy;
        // The source's rows run against the direction of its memory, so a copy of the whole block
        // from the address of row 0 would read the wrong bytes. Each row has to be fetched by its
        // own address.
        ASSERT_TRUE(copy.CopyFrom(c.pixmap.get()));
        ASSERT_EQ(copy.GetDepth(), c.depth);
        // The copy's rows run bottom-up in memory: its first memory row is the picture's bottom row.
        EXPECT_EQ(Pixels(copy),
                  (std::vector<Rgb>{kUpwardBottom[0].colour, kUpwardBottom[1].colour, kUpwardBottom[2].colour,
                                    kUpwardTop[0].colour, kUpwardTop[1].colour, kUpwardTop[2].colour}));
    }
}

TEST_F(PixmapUtilUpwardRows, WhitenTransparentWhitensEachRowInPlace) {
    for (Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        PixmapWhitenTransparent(c.pixmap.get(), 128);
        const Rgb white{255, 255, 255};
        // The colours are listed top row first, so C is at place 2 and E at place 4.
        std::vector<Rgb> expected = {kUpwardTop[0].colour,    kUpwardTop[1].colour,
                                     kUpwardTop[2].colour,    kUpwardBottom[0].colour,
                                     kUpwardBottom[1].colour, kUpwardBottom[2].colour};
        if (c.depth == 32) expected[2] = expected[4] = white; // alpha 10 and 0; 24 bits have no alpha
        EXPECT_EQ(Pixels(*c.pixmap), expected);
    }
    // The wrapped memory itself changed where C (last row of memory) and E (first row) lie.
    EXPECT_EQ(wrapped32_[12 + 8], 255);
    EXPECT_EQ(wrapped32_[4], 255);
    // The blue of D, which is opaque and must be left as it was.
    EXPECT_EQ(wrapped32_[0], 30);
}

} // namespace
