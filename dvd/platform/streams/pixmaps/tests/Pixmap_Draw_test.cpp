// Tests of drawing a GDI+ pixmap into a DIB pixmap: orientation, rectangles, codes, resizing, empty
// pixmaps and the open dc.
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

// A 32-bit GDI+ pixmap whose pixel at picture row r, column c is opaque, red 0x40, green 0x80 and
// blue 16 x r + c + 1.
std::unique_ptr<WinGDIPIPixmap> NumberedTinted(int32_t width, int32_t height) {
    // A 2 x 2 picture holds blues 1, 2 in its top row and 17, 18 below, so a blue value tells
    // where a pixel came from. No blue is 0 in these small pictures, which leaves 0 to mean a
    // target pixel that was not drawn.
    auto pixmap = std::make_unique<WinGDIPIPixmap>(width, height, 32, nullptr, false);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            pixmap->SetPixelRGB(uint16_t(row), uint16_t(column), 0x40, 0x80, uint8_t(16 * row + column + 1));
    return pixmap;
}

// Blue of a 24-bit DIB pixmap's pixel by memory row.
uint8_t Blue24(WinPIPixmap& pixmap, uint16_t row, int32_t column) {
    // Pixels are 3 bytes, blue first, so the pixel's offset is also the offset of its blue.
    return pixmap.GetRowPointer(row)[3 * column];
}

TEST(PixmapDrawGdiPlusTest, SameSizeDrawKeepsThePictureUpright) {
    auto source = NumberedTinted(2, 2);
    // Bottom-up target: memory row 0 is the bottom of the picture.
    WinPIPixmap target(2, 2, 24);
    target.Draw(source.get(), PixelRect{0, 0, 2, 2}, PixelRect{0, 0, 2, 2}, 0);
    const uint8_t* bottom = target.GetRowPointer(0);
    const uint8_t* top = target.GetRowPointer(1);
    // The bottom picture row is row 1, so its first blue is 16 x 1 + 0 + 1 = 17; byte 3 is the
    // blue of the next pixel.
    EXPECT_EQ(bottom[0], 17);
    EXPECT_EQ(bottom[1], 0x80);
    EXPECT_EQ(bottom[2], 0x40);
    EXPECT_EQ(bottom[3], 18);
    EXPECT_EQ(top[0], 1);
    EXPECT_EQ(top[3], 2);
    // Top-down target: memory row 0 is the top.
    WinPIPixmap topDown(2, -2, 24);
    // The same draw into a negative-height target puts the picture's top row first in memory; the
    // draw has to follow the target's row order.
    topDown.Draw(source.get(), PixelRect{0, 0, 2, 2}, PixelRect{0, 0, 2, 2}, 0);
    EXPECT_EQ(Blue24(topDown, 0, 0), 1);
    EXPECT_EQ(Blue24(topDown, 1, 1), 18);
}

TEST(PixmapDrawGdiPlusTest, RectanglesPickAndPlace) {
    auto source = NumberedTinted(2, 2);
    // Rectangles are x, y, width, height. The source y counts from the top of the picture here:
    // (0, 1) picks blue 17, the left pixel of the lower row. For a bottom-up DIB source it counts
    // from the first memory row instead.
    const struct {
        PixelRect target;
        PixelRect source;
        uint16_t row; // memory row of the top-down target
        int32_t column;
        uint8_t blue;
    } rows[] = {
        {{0, 0, 1, 1}, {1, 0, 1, 1}, 0, 0, 2},
        {{1, 0, 1, 1}, {0, 1, 1, 1}, 0, 1, 17},
        {{0, 1, 1, 1}, {1, 1, 1, 1}, 1, 0, 18},
    };
    for (const auto& row : rows) {
        WinPIPixmap target(2, -2, 24);
        target.Draw(source.get(), row.target, row.source, 0);
        for (uint16_t r = 0; r < 2; ++r)
            for (int32_t c = 0; c < 2; ++c) {
                // Checking all four pixels shows that the draw stays inside its rectangle, since a
                // new target is black.
                const uint8_t expected = (r == row.row && c == row.column) ? row.blue : 0;
                EXPECT_EQ(Blue24(target, r, c), expected) << row.blue << " at " << r << "," << c;
            }
    }
}

TEST(PixmapDrawGdiPlusTest, CodesDoNotApplyToAGdiPlusSource) {
    auto source = NumberedTinted(1, 2);
    // With a DIB source, code 3 would invert blue 1 to 0xFE and code 9 would swap the two rows.
    // Here each code must give the plain upright copy.
    for (const int32_t code : {0, 1, 3, 4, 9}) {
        WinPIPixmap target(1, -2, 24);
        target.Draw(source.get(), PixelRect{0, 0, 1, 2}, PixelRect{0, 0, 1, 2}, code);
        EXPECT_EQ(Blue24(target, 0, 0), 1) << code;
        EXPECT_EQ(Blue24(target, 1, 0), 17) << code;
    }
}

TEST(PixmapDrawGdiPlusTest, WholePictureResizeFillsTheTarget) {
    // One flat colour makes the expected result independent of the resampling weights, so each
    // target pixel, edges included, must match exactly.
    auto source = std::make_unique<WinGDIPIPixmap>(2, 2, 32, nullptr, false);
    for (uint16_t row = 0; row < 2; ++row)
        for (uint16_t column = 0; column < 2; ++column) source->SetPixelRGB(row, column, 0x20, 0x60, 0xA0);
    WinPIPixmap target(5, 3, 32);
    target.Draw(source.get(), PixelRect{0, 0, 5, 3}, PixelRect{0, 0, 2, 2}, 0);
    for (uint16_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 5; ++column) {
            const uint8_t* pixel = target.GetRowPointer(row) + 4 * column;
            EXPECT_EQ(pixel[0], 0xA0) << row << "," << column;
            EXPECT_EQ(pixel[1], 0x60) << row << "," << column;
            EXPECT_EQ(pixel[2], 0x20) << row << "," << column;
        }
}

TEST(PixmapDrawGdiPlusTest, ConstructingFromAGdiPlusSourceTakesItsPicture) {
    auto source = NumberedTinted(2, 1);
    WinPIPixmap made(source.get(), 2, 1);
    // The new pixmap has 32 bits like its source, which puts the second pixel's blue at byte 4.
    EXPECT_EQ(made.GetDepth(), 32);
    EXPECT_EQ(made.GetRowPointer(0)[0], 1);
    EXPECT_EQ(made.GetRowPointer(0)[4], 2);
}

TEST(PixmapDrawGdiPlusTest, EmptyPixmapsDrawNothing) {
    WinGDIPIPixmap empty;
    WinPIPixmap target(1, 1, 24);
    // This marker differs from both black and any source colour, so it survives only if the draw
    // writes nothing.
    target.GetRowPointer(0)[0] = 0x55;
    target.Draw(&empty, PixelRect{0, 0, 1, 1}, PixelRect{0, 0, 1, 1}, 0);
    EXPECT_EQ(target.GetRowPointer(0)[0], 0x55);
    auto source = NumberedTinted(1, 1);
    // A target without a section must be left as it is: the draw returns without an exception and
    // creates no bits.
    WinPIPixmap nowhere;
    nowhere.Draw(source.get(), PixelRect{0, 0, 1, 1}, PixelRect{0, 0, 1, 1}, 0);
    EXPECT_EQ(nowhere.GetBits(), nullptr);
}

TEST(PixmapDrawGdiPlusTest, DrawsThroughTheOpenDc) {
    auto source = NumberedTinted(2, 1);
    WinPIPixmap target(2, 1, 24);
    gdi::HDC dc = target.GetDC();
    ASSERT_NE(dc, nullptr);
    target.Draw(source.get(), PixelRect{0, 0, 1, 1}, PixelRect{1, 0, 1, 1}, 0);
    // Getting the same dc back shows that the draw used the open one and neither closed nor
    // replaced it.
    EXPECT_EQ(target.GetDC(), dc);
    // Source column 1 has blue 2, and it is readable in the target's memory while the dc is still
    // open.
    EXPECT_EQ(Blue24(target, 0, 0), 2);
    target.ReleaseDC();
}

} // namespace
