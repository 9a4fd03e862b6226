// Tests of the GDI stand-in's pens and lines: pen selection and deletion, mix modes, thin and wide
// lines, XOR lines that undo themselves, and lines on indexed and 16-bit bitmaps.
#include "outside/gdi/Pens.h"

#include "outside/gdi/Brushes.h"
#include "outside/gdi/Regions.h"
#include "outside/gdi/tests/GdiTestDibs.h"
#include "outside/win32/LastError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gditest::SectionDc;
using gditest::TestDib;

// The blue bytes of a top-down 32-bit picture as text: '#' where the byte is `ink`, '.' elsewhere.
std::string InkMap(const SectionDc& target, int32_t width, int32_t height, uint8_t ink) {
    // Only the first byte of each 4-byte pixel is compared, so green, red and alpha do not show.
    // Rows of 32-bit pixels need no padding, which lets y * width + x find the pixel: with width
    // 8, (4, 2) is pixel 20, byte 80.
    std::string text;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) text += target.Bits()[(y * width + x) * 4] == ink ? '#' : '.';
        text += '\n';
    }
    return text;
}

TEST(PensTest, LinesKeepToTheClipRegion) {
    SectionDc target(TestDib(8, -6, 32));
    // The right and bottom edges are left out, so drawing may reach columns 2 to 5 and rows 1 to
    // 4.
    gdi::HRGN clip = gdi::CreateRectRgn(2, 1, 6, 5);
    ASSERT_EQ(gdi::SelectClipRgn(target.Dc(), clip), gdi::kSimpleRegion);
    // Clipping still holds for the lines below, so the dc does not depend on this handle after the
    // select.
    gdi::DeleteObject(clip);
    gdi::HPEN thin = gdi::CreatePen(gdi::kPsSolid, 1, gdi::MakeColourRef(0, 0, 0xFF));
    gdi::HPEN wide = gdi::CreatePen(gdi::kPsSolid, 3, gdi::MakeColourRef(0, 0, 0xFF));
    gdi::SelectObject(target.Dc(), thin);
    ASSERT_TRUE(gdi::MoveToEx(target.Dc(), 0, 2, nullptr));
    // Unclipped this would cover columns 0 to 7; the map's row 2 shows only 2 to 5.
    ASSERT_TRUE(gdi::LineTo(target.Dc(), 8, 2));
    gdi::SelectObject(target.Dc(), wide);
    ASSERT_TRUE(gdi::MoveToEx(target.Dc(), 4, 0, nullptr));
    // Width 3 around x = 4 gives columns 3 to 5, and the clip cuts the stroke to rows 1 to 4.
    ASSERT_TRUE(gdi::LineTo(target.Dc(), 4, 6));
    // A null HPEN puts the initial pen back. The cast picks the pen overload of SelectObject, and
    // without this step the wide pen would still be in use when it is deleted.
    gdi::SelectObject(target.Dc(), static_cast<gdi::HPEN>(nullptr));
    EXPECT_EQ(InkMap(target, 8, 6, 0xFF), "........\n"
                                          "...###..\n"
                                          "..####..\n"
                                          "...###..\n"
                                          "...###..\n"
                                          "........\n");
    gdi::DeleteObject(thin);
    gdi::DeleteObject(wide);
}

TEST(PensTest, ThinLinesLeaveOutTheEndPoint) {
    SectionDc target(TestDib(6, -4, 32));
    gdi::HPEN pen = gdi::CreatePen(gdi::kPsSolid, 1, gdi::MakeColourRef(0, 0, 0xFF));
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(gdi::SelectObject(target.Dc(), pen), nullptr); // the initial pen
    ASSERT_TRUE(gdi::MoveToEx(target.Dc(), 0, 0, nullptr));
    // Draws x 0 to 4 and moves the position to (5, 0). The next line starts there and fills the
    // corner, so joined lines draw each corner once.
    ASSERT_TRUE(gdi::LineTo(target.Dc(), 5, 0));
    ASSERT_TRUE(gdi::LineTo(target.Dc(), 5, 3));
    ASSERT_TRUE(gdi::LineTo(target.Dc(), 2, 3));
    gdi::Point position;
    // The old position comes back through the last argument: (2, 3), the end of the last line,
    // although that pixel itself was not drawn.
    ASSERT_TRUE(gdi::MoveToEx(target.Dc(), 1, 1, &position));
    EXPECT_EQ(position.x, 2);
    EXPECT_EQ(position.y, 3);
    ASSERT_TRUE(gdi::LineTo(target.Dc(), 3, 3)); // diagonal: (1, 1) and (2, 2)
    EXPECT_EQ(InkMap(target, 6, 4, 0xFF), "######\n"
                                          ".#...#\n"
                                          "..#..#\n"
                                          "...###\n");
    EXPECT_EQ(gdi::SelectObject(target.Dc(), gdi::HPEN(nullptr)), pen);
    EXPECT_TRUE(gdi::DeleteObject(pen));
}

TEST(PensTest, WideLinesCoverTheirWidthWithRoundEnds) {
    SectionDc target(TestDib(9, -5, 32));
    // Width 3 reaches 1.5 from the line. The corner pixel (1, 1) is about 1.41 from the end (2, 2)
    // and is drawn, while column 0 is 2 away and stays empty. That is why the round ends look
    // square at this size.
    gdi::HPEN pen = gdi::CreatePen(gdi::kPsSolid, 3, gdi::MakeColourRef(0, 0, 0xFF));
    gdi::SelectObject(target.Dc(), pen);
    gdi::MoveToEx(target.Dc(), 2, 2, nullptr);
    ASSERT_TRUE(gdi::LineTo(target.Dc(), 6, 2));
    // Rows 1 to 3 (the band [0.5, 3.5) around y = 2), columns 2 to 6 and the round ends.
    EXPECT_EQ(InkMap(target, 9, 5, 0xFF), ".........\n"
                                          ".#######.\n"
                                          ".#######.\n"
                                          ".#######.\n"
                                          ".........\n");
    gdi::SelectObject(target.Dc(), gdi::HPEN(nullptr));
    gdi::DeleteObject(pen);
}

TEST(PensTest, XorTwiceRestoresThePixels) {
    SectionDc target(TestDib(8, -8, 32));
    // 7 is odd, so the 256 bytes take each value once. A stray write or a changed alpha byte is
    // therefore unlikely to go unnoticed.
    for (int i = 0; i < 8 * 8 * 4; ++i) target.Bits()[i] = uint8_t(i * 7);
    const std::vector<uint8_t> before(target.Bits(), target.Bits() + 8 * 8 * 4);
    gdi::HPEN pen = gdi::CreatePen(gdi::kPsSolid, 2, gdi::MakeColourRef(0x12, 0x34, 0x56));
    gdi::HPEN old = gdi::SelectObject(target.Dc(), pen);
    // The previous mode is returned, which also shows that a new dc starts in copy mode.
    EXPECT_EQ(gdi::SetROP2(target.Dc(), gdi::kR2XorPen), gdi::kR2CopyPen);
    EXPECT_EQ(gdi::GetROP2(target.Dc()), gdi::kR2XorPen);
    gdi::MoveToEx(target.Dc(), 1, 6, nullptr);
    gdi::LineTo(target.Dc(), 6, 1);
    const std::vector<uint8_t> once(target.Bits(), target.Bits() + 8 * 8 * 4);
    EXPECT_NE(once, before);
    // Alpha bytes are never touched.
    for (int i = 3; i < 8 * 8 * 4; i += 4) EXPECT_EQ(once[size_t(i)], before[size_t(i)]);
    // The first LineTo left the position at (6, 1). Both strokes must run over the same pixels to
    // cancel out, so the start is set again.
    gdi::MoveToEx(target.Dc(), 1, 6, nullptr);
    gdi::LineTo(target.Dc(), 6, 1);
    EXPECT_EQ(std::vector<uint8_t>(target.Bits(), target.Bits() + 8 * 8 * 4), before);
    gdi::SelectObject(target.Dc(), old);
    EXPECT_TRUE(gdi::DeleteObject(pen));
}

// Each mode is checked on one byte, with values whose bits cover all four pairings of pen and
// target. For example 0x0F xor 0x3C is 0x33, and "not" ignores the pen: the inverse of 0x3C is
// 0xC3.
TEST(PensTest, MixModes) {
    struct Row {
        int32_t mode;
        uint8_t expected; // blue byte after drawing pen blue 0x0F over target blue 0x3C
    };
    const Row rows[] = {
        {gdi::kR2CopyPen, 0x0F}, {gdi::kR2XorPen, 0x33},     {gdi::kR2Not, 0xC3}, {gdi::kR2Black, 0x00},
        {gdi::kR2White, 0xFF},   {11, 0x3C} /* no change */, {15, 0x3F} /* or */, {9, 0x0C} /* and */};
    for (const Row& row : rows) {
        // A new target for each row keeps one mode and its result from reaching the next.
        SectionDc target(TestDib(2, -1, 32));
        target.Bits()[0] = 0x3C;
        gdi::HPEN pen = gdi::CreatePen(gdi::kPsSolid, 1, gdi::MakeColourRef(0, 0, 0x0F));
        gdi::SelectObject(target.Dc(), pen);
        gdi::SetROP2(target.Dc(), row.mode);
        gdi::MoveToEx(target.Dc(), 0, 0, nullptr);
        // The end point is left out, so this draws just pixel (0, 0), whose blue byte was set
        // above.
        gdi::LineTo(target.Dc(), 1, 0);
        EXPECT_EQ(target.Bits()[0], row.expected) << "mode " << row.mode;
        gdi::SelectObject(target.Dc(), gdi::HPEN(nullptr));
        gdi::DeleteObject(pen);
    }
}

TEST(PensTest, IndexedAnd16BitTargets) {
    // 8 bits: the pen becomes the nearest table entry and XORs the index.
    SectionDc indexed(TestDib(4, -1, 8, {{0, 0, 0, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}}));
    indexed.Bits()[0] = 2;
    // Red 250 is not in the table; the nearest entry is 1, with red 255. The index 1 is what gets
    // mixed with the pixels, not the colour.
    gdi::HPEN red = gdi::CreatePen(gdi::kPsSolid, 1, gdi::MakeColourRef(250, 0, 0));
    gdi::SelectObject(indexed.Dc(), red);
    gdi::SetROP2(indexed.Dc(), gdi::kR2XorPen);
    gdi::MoveToEx(indexed.Dc(), 0, 0, nullptr);
    gdi::LineTo(indexed.Dc(), 2, 0);
    EXPECT_EQ(indexed.Bits()[0], 3); // 2 xor 1
    // This pixel held index 0, and 0 xor 1 is 1. The next one is the end point and keeps its 0.
    EXPECT_EQ(indexed.Bits()[1], 1);
    EXPECT_EQ(indexed.Bits()[2], 0);
    gdi::SelectObject(indexed.Dc(), gdi::HPEN(nullptr));

    // 16 bits, 5-5-5: copy mode writes the packed colour.
    SectionDc sixteen(TestDib(2, -1, 16));
    gdi::SelectObject(sixteen.Dc(), red);
    gdi::MoveToEx(sixteen.Dc(), 0, 0, nullptr);
    gdi::LineTo(sixteen.Dc(), 1, 0);
    // Red 250 keeps its top five bits, 250 >> 3 = 31, and 31 << 10 is 0x7C00. The low byte is
    // stored first.
    EXPECT_EQ(sixteen.Bits()[0] | (sixteen.Bits()[1] << 8), 0x7C00);
    gdi::SelectObject(sixteen.Dc(), gdi::HPEN(nullptr));
    // The pen served two dcs, and deletion succeeds because both have let go of it.
    EXPECT_TRUE(gdi::DeleteObject(red));
}

TEST(PensTest, BadHandlesAndArguments) {
    SectionDc target(TestDib(2, -2, 32));
    EXPECT_EQ(gdi::CreatePen(1, 1, 0), nullptr); // dashed: not drawn here
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidParameter);
    EXPECT_EQ(gdi::CreatePen(gdi::kPsSolid, -1, 0), nullptr);
    gdi::HPEN pen = gdi::CreatePen(gdi::kPsSolid, 1, 0);
    ASSERT_NE(pen, nullptr);
    // Valid mix modes run from 1 to 16; the values just outside both ends give 0 instead of a
    // previous mode.
    EXPECT_EQ(gdi::SetROP2(target.Dc(), 0), 0);
    EXPECT_EQ(gdi::SetROP2(target.Dc(), 17), 0);
    // A made-up value that no create call here returned, used to see how each function answers an
    // unknown dc.
    const gdi::HDC bad = reinterpret_cast<gdi::HDC>(uintptr_t(0x7FFFFFF0));
    EXPECT_FALSE(gdi::LineTo(bad, 1, 1));
    EXPECT_EQ(win32::GetLastError(), win32::kErrorInvalidHandle);
    EXPECT_FALSE(gdi::MoveToEx(bad, 1, 1, nullptr));
    EXPECT_EQ(gdi::SelectObject(bad, pen), nullptr);
    EXPECT_EQ(gdi::SelectObject(target.Dc(), reinterpret_cast<gdi::HPEN>(uintptr_t(0x7FFFFFF0))), nullptr);
    // A pen in use cannot be deleted.
    gdi::SelectObject(target.Dc(), pen);
    EXPECT_FALSE(gdi::DeleteObject(pen));
    gdi::SelectObject(target.Dc(), gdi::HPEN(nullptr));
    EXPECT_TRUE(gdi::DeleteObject(pen));
    // The handle is dead after the first successful delete, so a second one reports failure.
    EXPECT_FALSE(gdi::DeleteObject(pen));
}

} // namespace

namespace {

TEST(PensTest, GeometricPensDrawTheirBrush) {
    const TestDib dib(8, -3, 32);
    const SectionDc target(dib);
    // Pattern rows alternate 0xAA / 0x55: on row 1 (pattern 0x55) even x are 0 bits (text colour).
    gdi::HBITMAP bitmap = gdi::CreateBitmap(8, 8, 1, 1, nullptr);
    // Each row of 8 pixels takes a 16-bit word: its first byte holds the pixels, highest bit
    // leftmost, and the second is padding. 0x55 is 01010101, so x 0 is a 0 bit and x 1 a 1 bit.
    const uint8_t words[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
    gdi::SetBitmapBits(bitmap, sizeof words, words);
    gdi::LogBrush brush;
    brush.style = gdi::kBsPattern;
    brush.pattern = bitmap;
    gdi::HPEN pen = gdi::ExtCreatePen(gdi::kPsGeometric, 1, &brush, 0, nullptr);
    ASSERT_NE(pen, nullptr);
    gdi::SetTextColor(target.Dc(), 0x0000FF); // red: blue byte 0
    gdi::SetBkColor(target.Dc(), 0xFF0000);   // blue: blue byte 255
    gdi::HPEN before = gdi::SelectObject(target.Dc(), pen);
    gdi::MoveToEx(target.Dc(), 0, 1, nullptr);
    gdi::LineTo(target.Dc(), 8, 1);
    // Odd x are 1 bits and take the background colour, whose blue byte is 255. Even x take the red
    // text colour, which InkMap shows as a dot just like untouched pixels, so the next check looks
    // at the red byte.
    EXPECT_EQ(InkMap(target, 8, 3, 0xFF), "........\n.#.#.#.#\n........\n");
    EXPECT_EQ(target.Bits()[(8 + 0) * 4 + 2], 0xFF) << "x 0 in the text colour's red";
    gdi::SelectObject(target.Dc(), before);
    EXPECT_TRUE(gdi::DeleteObject(pen));
    // A solid brush gives a plain pen of its colour and width; other styles and style entries fail.
    brush.style = gdi::kBsSolid;
    brush.colour = 0xFF0000;
    gdi::HPEN solid = gdi::ExtCreatePen(gdi::kPsGeometric, 3, &brush, 0, nullptr);
    EXPECT_NE(solid, nullptr);
    EXPECT_TRUE(gdi::DeleteObject(solid));
    const uint32_t dashes[2] = {2, 2};
    // The brush is now solid and valid, so the two dash entries alone make this call fail. The
    // next two calls fail on a style that is not geometric and on a missing brush.
    EXPECT_EQ(gdi::ExtCreatePen(gdi::kPsGeometric, 1, &brush, 2, dashes), nullptr);
    EXPECT_EQ(gdi::ExtCreatePen(0, 1, &brush, 0, nullptr), nullptr);
    EXPECT_EQ(gdi::ExtCreatePen(gdi::kPsGeometric, 1, nullptr, 0, nullptr), nullptr);
    gdi::DeleteObject(bitmap);
}

} // namespace

namespace {

// The same rectangle is drawn with the null brush and with a solid one: the outline must match in
// both, and only the solid brush may change the inside.
TEST(PensTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    const struct {
        bool nullBrush;
        const char* map;
    } rows[] = {
        {true, "........\n.#####..\n.#...#..\n.#...#..\n.#####..\n........\n"},
        {false, "........\n.#####..\n.#+++#..\n.#+++#..\n.#####..\n........\n"},
    };
    for (const auto& row : rows) {
        SectionDc target(TestDib(8, -6, 32));
        gdi::HPEN pen = gdi::CreatePen(gdi::kPsSolid, 1, gdi::MakeColourRef(0, 0, 0xFF));
        gdi::HBRUSH brush =
            row.nullBrush ? gdi::GetStockNullBrush() : gdi::CreateSolidBrush(gdi::MakeColourRef(0, 0, 0x80));
        gdi::SelectObject(target.Dc(), pen);
        gdi::SelectObject(target.Dc(), brush);
        // Right and bottom are left out, so the outline runs over columns 1 to 5 and rows 1 to 4.
        // That leaves columns 2 to 4 of rows 2 and 3 for the brush.
        ASSERT_TRUE(gdi::Rectangle(target.Dc(), 1, 1, 6, 5));
        std::string map;
        for (int32_t y = 0; y < 6; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                const uint8_t blue = target.Bits()[(y * 8 + x) * 4];
                // The pen's blue 0xFF and the brush's 0x80 differ so that one byte tells outline,
                // fill and untouched pixels apart.
                map += blue == 0xFF ? '#' : blue == 0x80 ? '+' : '.';
            }
            map += '\n';
        }
        EXPECT_EQ(map, row.map);
        gdi::SelectObject(target.Dc(), static_cast<gdi::HPEN>(nullptr));
        // Selecting the stock white brush takes the row's own brush out of the dc before it is
        // deleted.
        gdi::SelectObject(target.Dc(), gdi::GetStockWhiteBrush());
        gdi::DeleteObject(pen);
        // The null brush is a stock object that this test did not create, so only the solid brush
        // is deleted.
        if (!row.nullBrush) gdi::DeleteObject(brush);
    }
}

} // namespace
