// Tests of the 2-D graphics stand-in's drawing: clearing, fills, lines, outlines, dashes, brushes,
// image drawing with each interpolation, flips and turns, cached bitmaps and device contexts.
#include "outside/gdiplus/Bitmap.h"
#include "outside/gdiplus/Brushes.h"
#include "outside/gdiplus/CachedBitmap.h"
#include "outside/gdiplus/Graphics.h"

#include "outside/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace gdiplus {
namespace {

// Draws on small bitmaps and reads the pixels back one by one. Most tests take a bitmap and a
// graphics from WhiteCanvas, draw with a pen, brush or image, and compare the result either as a
// text picture from Picture or as a list of low bytes from Pixels. Image tests draw from Numbered,
// whose pixels all differ, so a wrong place or order shows at once. The last tests draw through a
// gdi device context and look at the DIB's memory or at the bitmap after the context is released.
// Expected values are worked out by hand, so a change of rounding or edge rule shows up here.
constexpr ARGB kWhite = 0xFFFFFFFFu;
constexpr ARGB kBlack = 0xFF000000u;
constexpr ARGB kRed = 0xFFFF0000u;

// A picture as text, one line per row: '#' for `ink`, '.' for anything else.
std::string Picture(Bitmap& bitmap, ARGB ink) {
    std::string text;
    for (int32_t y = 0; y < int32_t(bitmap.GetHeight()); ++y) {
        for (int32_t x = 0; x < int32_t(bitmap.GetWidth()); ++x) {
            // The status is dropped, so the colour starts at 0: a pixel left unwritten prints as
            // '.', because the inks used here are opaque and none of them equals 0.
            ARGB colour = 0;
            bitmap.GetPixel(x, y, &colour);
            text += colour == ink ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

// The graphics is made from a raw pointer to the bitmap, so the bitmap is declared first. Members
// are destroyed in reverse order, and the graphics therefore goes before the picture it draws on.
struct Canvas {
    std::unique_ptr<Bitmap> bitmap;
    std::unique_ptr<Graphics> graphics;
};

// Returning the canvas moves the two owners but leaves the heap objects where they are, so the
// graphics still points at the right bitmap. Opaque white is the ground that later tests count on:
// it prints as '.' in a red or black Picture and has the low byte 0xFF in Pixels.
Canvas WhiteCanvas(int32_t width, int32_t height, PixelFormat format = PixelFormat32bppARGB) {
    Canvas canvas;
    canvas.bitmap = Bitmap::Create(width, height, format);
    canvas.graphics = Graphics::FromImage(canvas.bitmap.get());
    canvas.graphics->Clear(kWhite);
    return canvas;
}

TEST(GraphicsTest, ClearSetsEveryPixelWithoutBlending) {
    Canvas canvas = WhiteCanvas(3, 2);
    // The colour has alpha 0x40 over opaque white. Laying it over would leave an opaque light
    // grey, so reading back the same 0x40102030 proves that Clear replaces pixels. The test reads
    // the last pixel, (2, 1), to show that the whole picture was reached.
    ASSERT_EQ(canvas.graphics->Clear(0x40102030u), Ok);
    ARGB colour = 0;
    canvas.bitmap->GetPixel(2, 1, &colour);
    EXPECT_EQ(colour, 0x40102030u);
    // Starts as Ok so that the later comparison can only pass if FromImage itself wrote the error.
    Status status = Ok;
    EXPECT_EQ(Graphics::FromImage(nullptr, &status), nullptr);
    EXPECT_EQ(status, InvalidParameter);
}

TEST(GraphicsTest, FillRectangleCoversTheCentresInside) {
    Canvas canvas = WhiteCanvas(6, 4);
    SolidBrush red(kRed);
    // Pixel centres sit on whole coordinates, and a fill takes those from the left edge up to but
    // not including the right: x in [1, 4) gives columns 1 to 3, and y in [1, 3) gives rows 1 and
    // 2.
    ASSERT_EQ(canvas.graphics->FillRectangle(&red, 1.0f, 1.0f, 3.0f, 2.0f), Ok);
    EXPECT_EQ(Picture(*canvas.bitmap, kRed), "......\n"
                                             ".###..\n"
                                             ".###..\n"
                                             "......\n");
    // Fractional edges: centres 4 and 5 lie in [3.5, 7.2); the part off the picture is dropped.
    ASSERT_EQ(canvas.graphics->FillRectangle(&red, 3.5f, -1.0f, 3.7f, 1.5f), Ok);
    // Row 0 is the only new one, since y runs over [-1, 0.5). The red from the first fill must
    // still be there, as both fills go to the same canvas.
    EXPECT_EQ(Picture(*canvas.bitmap, kRed), "....##\n"
                                             ".###..\n"
                                             ".###..\n"
                                             "......\n");
    // Nothing for an empty or negative size.
    Canvas other = WhiteCanvas(2, 2);
    // A width of -2 is accepted and draws nothing; it is not turned round into a rectangle
    // reaching left. A null brush, by contrast, is an error.
    ASSERT_EQ(other.graphics->FillRectangle(&red, 0.0f, 0.0f, -2.0f, 2.0f), Ok);
    EXPECT_EQ(Picture(*other.bitmap, kRed), "..\n..\n");
    EXPECT_EQ(other.graphics->FillRectangle(nullptr, 0.0f, 0.0f, 1.0f, 1.0f), InvalidParameter);
}

TEST(GraphicsTest, FillBlendsByAlpha) {
    Canvas canvas = WhiteCanvas(1, 1, PixelFormat24bppRGB);
    // Alpha 0x80 is 128 of 255, so white keeps 127/255 of its green and blue: 255 * 127 / 255 =
    // 127 = 0x7F. Red is 255 in both colours and stays 0xFF. The 24-bit target has no alpha to
    // store, and its pixels read back as opaque.
    SolidBrush halfRed(0x80FF0000u);
    ASSERT_EQ(canvas.graphics->FillRectangle(&halfRed, 0.0f, 0.0f, 1.0f, 1.0f), Ok);
    ARGB colour = 0;
    canvas.bitmap->GetPixel(0, 0, &colour);
    EXPECT_EQ(colour, 0xFFFF7F7Fu);
}

// Rectangles running off each edge: the pixels inside the picture take the brush's colour at their
// own place (a hatch keeps its pattern where the fill was cut), blended over what was there; the
// rest stays white.
TEST(GraphicsTest, FillRectangleClippedAtTheEdges) {
    HatchBrush cross(HatchStyleCross, kBlack, kRed);
    SolidBrush halfRed(0x80FF0000u);
    // The covered pixels are given as half-open bounds already cut to the 10 x 6 picture. For the
    // fourth case, x starts at 8.5, so column 9 is the first centre inside; y ends at -4 + 5.5 =
    // 1.5, so rows 0 and 1 are covered and bottom is 2.
    const struct {
        const Brush* brush;
        float x, y, width, height;
        int32_t left, top, right, bottom; // the pixels covered
    } cases[] = {
        {&cross, -3.0f, -2.0f, 7.0f, 5.0f, 0, 0, 4, 3},      {&cross, 5.0f, 4.0f, 9.0f, 9.0f, 5, 4, 10, 6},
        {&halfRed, -1.0f, 2.0f, 4.0f, 9.0f, 0, 2, 3, 6},     {&halfRed, 8.5f, -4.0f, 9.0f, 5.5f, 9, 0, 10, 2},
        {&halfRed, -5.0f, -5.0f, 20.0f, 20.0f, 0, 0, 10, 6},
    };
    for (const auto& c : cases) {
        // Names the rectangle in a failure message, since the inner checks print only the pixel
        // position.
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y << ", " << c.width << " x " << c.height);
        Canvas canvas = WhiteCanvas(10, 6);
        ASSERT_EQ(canvas.graphics->FillRectangle(c.brush, c.x, c.y, c.width, c.height), Ok);
        for (int32_t y = 0; y < 6; ++y) {
            for (int32_t x = 0; x < 10; ++x) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ARGB expected = kWhite;
                // ColourAt is asked with picture coordinates, not with the distance from the
                // rectangle's corner. A fill that restarted the pattern at its own corner, or at
                // the cut edge, would fail here. Both hatch colours are opaque, so blending leaves
                // them unchanged, while the translucent red gives the same mix with white
                // everywhere.
                if (inside) expected = c.brush == &halfRed ? 0xFFFF7F7Fu : cross.ColourAt(x, y);
                ARGB colour = 0;
                canvas.bitmap->GetPixel(x, y, &colour);
                EXPECT_EQ(colour, expected) << x << ", " << y;
            }
        }
    }
}

TEST(GraphicsTest, ThinLinesIncludeBothEnds) {
    Canvas canvas = WhiteCanvas(7, 5);
    Pen pen(kBlack, 1.0f);
    // From 1 to 5 with both ends included makes five pixels, one more than the difference of the
    // coordinates. Leaving out the last point would give four.
    ASSERT_EQ(canvas.graphics->DrawLine(&pen, 1.0f, 1.0f, 5.0f, 1.0f), Ok);
    // Runs upwards, from row 4 to row 2, to check that direction does not matter and that neither
    // end is lost when the start is the larger coordinate.
    ASSERT_EQ(canvas.graphics->DrawLine(&pen, 0.0f, 4.0f, 0.0f, 2.0f), Ok);
    ASSERT_EQ(canvas.graphics->DrawLine(&pen, 2.0f, 2.0f, 4.0f, 4.0f), Ok);
    EXPECT_EQ(Picture(*canvas.bitmap, kBlack), ".......\n"
                                               ".#####.\n"
                                               "#.#....\n"
                                               "#..#...\n"
                                               "#...#..\n");
}

TEST(GraphicsTest, WideLinesCoverTheirWidthAroundTheLine) {
    Canvas canvas = WhiteCanvas(6, 5);
    Pen pen(kBlack, 3.0f);
    // A width of 3 around row 2 covers rows 1 to 3. The line grows only across its direction: the
    // columns are still 1 to 4, with nothing added beyond the ends.
    ASSERT_EQ(canvas.graphics->DrawLine(&pen, 1.0f, 2.0f, 4.0f, 2.0f), Ok);
    EXPECT_EQ(Picture(*canvas.bitmap, kBlack), "......\n"
                                               ".####.\n"
                                               ".####.\n"
                                               ".####.\n"
                                               "......\n");
}

TEST(GraphicsTest, RectangleOutlinesSpanWidthPlusOne) {
    Canvas canvas = WhiteCanvas(7, 6);
    Pen pen(kBlack, 1.0f);
    // The outline runs through both x = 1 and x = 1 + 4, so it is 5 pixels wide and, in the same
    // way, 4 high. FillRectangle with the same numbers would cover 4 x 3, because a fill leaves
    // out its right and bottom edges.
    ASSERT_EQ(canvas.graphics->DrawRectangle(&pen, 1.0f, 1.0f, 4.0f, 3.0f), Ok);
    EXPECT_EQ(Picture(*canvas.bitmap, kBlack), ".......\n"
                                               ".#####.\n"
                                               ".#...#.\n"
                                               ".#...#.\n"
                                               ".#####.\n"
                                               ".......\n");
}

TEST(GraphicsTest, WideRectangleOutlinesAreCentredOnTheEdges) {
    Canvas canvas = WhiteCanvas(10, 9);
    Pen pen(kBlack, 2.0f);
    // The edges lie at x = 2 and 7 and at y = 2 and 6. Two pixels centred on x = 2 span [1, 3),
    // which holds the centres 1 and 2; the right edge spans [6, 8) and takes 6 and 7. An even
    // width thus puts its extra pixel on the left and upper side. The corners are filled too.
    ASSERT_EQ(canvas.graphics->DrawRectangle(&pen, 2.0f, 2.0f, 5.0f, 4.0f), Ok);
    EXPECT_EQ(Picture(*canvas.bitmap, kBlack), "..........\n"
                                               ".#######..\n"
                                               ".#######..\n"
                                               ".##...##..\n"
                                               ".##...##..\n"
                                               ".#######..\n"
                                               ".#######..\n"
                                               "..........\n"
                                               "..........\n");
}

TEST(GraphicsTest, DashesRunOnAroundTheCorners) {
    Canvas canvas = WhiteCanvas(14, 6);
    Pen pen(kBlack, 1.0f);
    const float dashes[2] = {5.0f, 5.0f};
    // With a pen width of 1 the dash lengths can be read directly as pixels: five on, five off.
    // Setting a pattern also changes the dash style, as the next check shows.
    ASSERT_EQ(pen.SetDashPattern(dashes, 2), Ok);
    EXPECT_EQ(pen.GetDashStyle(), DashStyleCustom);
    // Perimeter positions from the top-left corner, clockwise: 0-11 along the top, 12-15 down the
    // right edge, 16-27 back along the bottom, 28-31 up the left edge.
    ASSERT_EQ(canvas.graphics->DrawRectangle(&pen, 1.0f, 1.0f, 12.0f, 4.0f), Ok);
    // The pattern repeats every 10 positions, so on are 0-4, 10-14, 20-24 and 30-31. Positions
    // 10-14 cross the upper right corner: columns 11 to 13 of the top row, then two pixels down
    // the right edge. Position 16 is the lower right corner, so 20-24 are columns 9 down to 5. The
    // last two lie on the left edge. Restarting the pattern on each side would give another
    // picture.
    EXPECT_EQ(Picture(*canvas.bitmap, kBlack), "..............\n"
                                               ".#####.....###\n"
                                               ".#...........#\n"
                                               ".#...........#\n"
                                               "..............\n"
                                               ".....#####....\n");
}

TEST(GraphicsTest, DashedLines) {
    Canvas canvas = WhiteCanvas(16, 1);
    Pen pen(kBlack, 1.0f);
    const float dashes[2] = {5.0f, 5.0f};
    ASSERT_EQ(pen.SetDashPattern(dashes, 2), Ok);
    ASSERT_EQ(canvas.graphics->DrawLine(&pen, 0.0f, 0.0f, 15.0f, 0.0f), Ok);
    // Both ends count, so there are 16 pixels: on for 0-4, off for 5-9, on for 10-14. Pixel 15
    // falls in the next gap, so the line ends on white although its end point is included.
    EXPECT_EQ(Picture(*canvas.bitmap, kBlack), "#####.....#####.\n");
    // A zero length is refused even though the other entry is good, and so is a count of zero with
    // a good array.
    const float bad[2] = {5.0f, 0.0f};
    EXPECT_EQ(pen.SetDashPattern(bad, 2), InvalidParameter);
    EXPECT_EQ(pen.SetDashPattern(dashes, 0), InvalidParameter);
}

TEST(GraphicsTest, HatchAndGradientBrushes) {
    Canvas canvas = WhiteCanvas(8, 8);
    HatchBrush cross(HatchStyleCross, kBlack, kWhite);
    ASSERT_EQ(canvas.graphics->FillRectangle(&cross, 0.0f, 0.0f, 8.0f, 8.0f), Ok);
    // The cross has its bars on row 0 and column 0 of an 8 x 8 tile, so a single tile fills this
    // canvas and fixes where the pattern starts.
    EXPECT_EQ(Picture(*canvas.bitmap, kBlack), "########\n"
                                               "#.......\n"
                                               "#.......\n"
                                               "#.......\n"
                                               "#.......\n"
                                               "#.......\n"
                                               "#.......\n"
                                               "#.......\n");
    // A constructor cannot return a status, so the brush keeps the error for GetLastStatus, and
    // FillRectangle then refuses to draw with that brush.
    HatchBrush bad(HatchStyle(53), kBlack, kWhite);
    EXPECT_EQ(bad.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(canvas.graphics->FillRectangle(&bad, 0.0f, 0.0f, 1.0f, 1.0f), InvalidParameter);

    LinearGradientBrush gradient(RectF{0.0f, 0.0f, 4.0f, 1.0f}, 0xFF000000u, 0xFFFFFFFFu,
                                 LinearGradientModeHorizontal);
    EXPECT_EQ(gradient.GetType(), BrushTypeLinearGradient);
    Canvas strip = WhiteCanvas(5, 1);
    ASSERT_EQ(strip.graphics->FillRectangle(&gradient, 0.0f, 0.0f, 5.0f, 1.0f), Ok);
    // Column x takes the fraction x / 4 of the way from black to white: 1/4 of 255 is 63.75,
    // rounded to 64 = 0x40; 1/2 gives 127.5, rounded to 0x80; 3/4 gives 191.25, so 0xBF. Column 4
    // lies on the rectangle's right edge and begins the next repeat, so it is black again and not
    // white.
    const ARGB expected[5] = {0xFF000000u, 0xFF404040u, 0xFF808080u, 0xFFBFBFBFu,
                              0xFF000000u}; // repeats at 4
    for (int32_t x = 0; x < 5; ++x) {
        ARGB colour = 0;
        strip.bitmap->GetPixel(x, 0, &colour);
        EXPECT_EQ(colour, expected[x]) << "column " << x;
    }
}

TEST(GraphicsTest, FarAwayAndBadCoordinatesAreSafe) {
    Canvas canvas = WhiteCanvas(6, 3);
    Pen thin(kBlack, 1.0f);
    Pen wide(kBlack, 1e30f);
    // The line must be cut to the picture before its coordinates become integers: converting 1e30
    // to int32_t is undefined in C++, and walking there pixel by pixel would not end in reasonable
    // time. The visible part is still row 1 from edge to edge.
    ASSERT_EQ(canvas.graphics->DrawLine(&thin, -1e30f, 1.0f, 1e30f, 1.0f), Ok);
    EXPECT_EQ(Picture(*canvas.bitmap, kBlack), "......\n"
                                               "######\n"
                                               "......\n");
    // This line and the two wide shapes after it are checked for their status alone. What they
    // leave on the canvas does not matter, because the red fill below covers the whole picture.
    ASSERT_EQ(canvas.graphics->DrawLine(&thin, 3.0f, -1e30f, 3.0f, 1e30f), Ok);
    ASSERT_EQ(canvas.graphics->DrawLine(&wide, 1e20f, 1e20f, -1e20f, 3e20f), Ok);
    ASSERT_EQ(canvas.graphics->DrawRectangle(&wide, -1e30f, -1e30f, 3e30f, 3e30f), Ok);
    SolidBrush red(kRed);
    ASSERT_EQ(canvas.graphics->FillRectangle(&red, -1e30f, -1e30f, 3e30f, 3e30f), Ok);
    EXPECT_EQ(Picture(*canvas.bitmap, kRed), "######\n######\n######\n");
    // NaN compares false with every number, so a plain range test can let it through; it has to be
    // refused by a check of its own. Huge but finite values, as above, are accepted.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(canvas.graphics->DrawLine(&thin, nan, 0.0f, 1.0f, 1.0f), InvalidParameter);
    EXPECT_EQ(canvas.graphics->FillRectangle(&red, 0.0f, nan, 1.0f, 1.0f), InvalidParameter);
    auto source = Bitmap::Create(2, 2, PixelFormat24bppRGB);
    for (InterpolationMode mode : {InterpolationModeNearestNeighbor, InterpolationModeHighQualityBicubic}) {
        canvas.graphics->SetInterpolationMode(mode);
        EXPECT_EQ(canvas.graphics->DrawImage(source.get(), RectF{-1e30f, -1e30f, 3e30f, 3e30f}, 0, 0, 2, 2,
                                             UnitPixel),
                  Ok);
        // Here the source rectangle is the huge one, so the mapping from target to source has an
        // enormous scale, and most positions fall far outside the 2 x 2 picture.
        EXPECT_EQ(canvas.graphics->DrawImage(source.get(), RectF{0, 0, 6, 3}, -1e30f, 0, 3e30f, 2, UnitPixel),
                  Ok);
        // The edges from the first corner are (-1e20, 1e20) and (-2e20, 0). Their cross product is
        // 2e40, beyond the float range of about 3.4e38, so inverting this mapping in float would
        // overflow to infinity.
        const PointF slanted[3] = {{1e20f, 0}, {0, 1e20f}, {-1e20f, 0}};
        EXPECT_EQ(canvas.graphics->DrawImage(source.get(), slanted, 3, 0, 0, 2, 2, UnitPixel), Ok);
    }
    EXPECT_EQ(canvas.graphics->DrawImage(source.get(), RectF{nan, 0, 1, 1}, 0, 0, 2, 2, UnitPixel),
              InvalidParameter);
}

TEST(GraphicsTest, PensTakeTheirKindFromTheBrush) {
    Pen solid(0xFF123456u, 2.5f);
    EXPECT_EQ(solid.GetPenType(), PenTypeSolidColor);
    EXPECT_FLOAT_EQ(solid.GetWidth(), 2.5f);
    ARGB colour = 0;
    ASSERT_EQ(solid.GetColor(&colour), Ok);
    EXPECT_EQ(colour, 0xFF123456u);
    // The brush is a temporary and is gone at the end of this statement, so what the pen reports
    // afterwards cannot depend on that object.
    Pen hatched(HatchBrush(HatchStyleVertical, kBlack, kWhite), 1.0f);
    EXPECT_EQ(hatched.GetPenType(), PenTypeHatchFill);
    // A hatch has two colours, so there is no single one to report, and the call returns an error.
    // Only the pen made from a plain colour is asked successfully.
    EXPECT_EQ(hatched.GetColor(&colour), InvalidParameter);
    Pen graded(LinearGradientBrush(RectF{0, 0, 1, 1}, kBlack, kWhite, LinearGradientModeVertical), 1.0f);
    EXPECT_EQ(graded.GetPenType(), PenTypeLinearGradient);
}

// A 3 x 2 source with a distinct colour per pixel: value = 0xFF000000 + 16 * row + column + 1.
std::unique_ptr<Bitmap> Numbered() {
    // The low byte alone tells the pixels apart: 0x01 to 0x03 in the upper row and 0x11 to 0x13 in
    // the lower. None equals 0xFF, the low byte of white, so undrawn places stand out. Full alpha
    // makes drawing them a plain replacement.
    auto source = Bitmap::Create(3, 2, PixelFormat32bppARGB);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) source->SetPixel(x, y, 0xFF000000u + ARGB(16 * y + x + 1));
    return source;
}

// Lists the blue channel row by row from the top. That is enough for Numbered and for greys, where
// blue stands for the whole colour, and it keeps the expected lists short.
std::vector<ARGB> Pixels(Bitmap& bitmap) {
    std::vector<ARGB> pixels;
    for (int32_t y = 0; y < int32_t(bitmap.GetHeight()); ++y)
        for (int32_t x = 0; x < int32_t(bitmap.GetWidth()); ++x) {
            ARGB colour = 0;
            bitmap.GetPixel(x, y, &colour);
            pixels.push_back(colour & 0xFFu);
        }
    return pixels;
}

TEST(GraphicsTest, SameSizeDrawsCopyExactlyInEveryMode) {
    const InterpolationMode modes[] = {InterpolationModeNearestNeighbor,
                                       InterpolationModeBilinear,
                                       InterpolationModeBicubic,
                                       InterpolationModeHighQualityBicubic,
                                       InterpolationModeHighQualityBilinear,
                                       InterpolationModeDefault};
    auto source = Numbered();
    // Source and target have the same size, so each target centre falls exactly on a source
    // centre. A filter must then give that one pixel its full weight and its neighbours none; a
    // half-pixel shift in the mapping would blur the smooth modes and leave nearest neighbour
    // looking right.
    for (InterpolationMode mode : modes) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode);
        Canvas canvas = WhiteCanvas(3, 2);
        ASSERT_EQ(canvas.graphics->SetInterpolationMode(mode), Ok);
        ASSERT_EQ(canvas.graphics->DrawImage(source.get(), Rect{0, 0, 3, 2}, 0, 0, 3, 2, UnitPixel), Ok);
        EXPECT_EQ(Pixels(*canvas.bitmap), (std::vector<ARGB>{0x01, 0x02, 0x03, 0x11, 0x12, 0x13}));
    }
}

TEST(GraphicsTest, FlipsAndTurnsByParallelogram) {
    // Corners for the source's upper-left, upper-right and lower-left corners.
    struct Row {
        const char* name;
        int32_t width, height;
        Point corners[3];
        std::vector<ARGB> expected;
    };
    // Corners are edges of the picture, not pixel centres, so a mirrored 3-wide image starts at x
    // = 3 and not at 2. In the clockwise turn the upper-left corner goes to (2, 0) and the
    // upper-right to (2, 3): the source's top row 01 02 03 runs down the right-hand column, and
    // the bottom row 11 12 13 down the left.
    const Row rows[] = {
        {"mirror left to right", 3, 2, {{3, 0}, {0, 0}, {3, 2}}, {0x03, 0x02, 0x01, 0x13, 0x12, 0x11}},
        {"upside down", 3, 2, {{0, 2}, {3, 2}, {0, 0}}, {0x11, 0x12, 0x13, 0x01, 0x02, 0x03}},
        {"half turn", 3, 2, {{3, 2}, {0, 2}, {3, 0}}, {0x13, 0x12, 0x11, 0x03, 0x02, 0x01}},
        {"quarter turn clockwise", 2, 3, {{2, 0}, {2, 3}, {0, 0}}, {0x11, 0x01, 0x12, 0x02, 0x13, 0x03}},
        {"quarter turn anticlockwise", 2, 3, {{0, 3}, {0, 0}, {2, 3}}, {0x03, 0x13, 0x02, 0x12, 0x01, 0x11}},
    };
    auto source = Numbered();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Target centres still land on source centres after a flip or quarter turn, so the bicubic
        // filter has to give the same exact pixels as nearest neighbour.
        for (InterpolationMode mode :
             {InterpolationModeNearestNeighbor, InterpolationModeHighQualityBicubic}) {
            Canvas canvas = WhiteCanvas(row.width, row.height);
            canvas.graphics->SetInterpolationMode(mode);
            ASSERT_EQ(canvas.graphics->DrawImage(source.get(), row.corners, 3, 0, 0, 3, 2, UnitPixel), Ok);
            EXPECT_EQ(Pixels(*canvas.bitmap), row.expected);
        }
    }
    Canvas canvas = WhiteCanvas(3, 2);
    // Three corners fix a parallelogram. Two do not, and are refused.
    const Point two[2] = {{0, 0}, {1, 1}};
    EXPECT_EQ(canvas.graphics->DrawImage(source.get(), two, 2, 0, 0, 3, 2, UnitPixel), InvalidParameter);
}

TEST(GraphicsTest, NegativeSourceWidthMirrors) {
    auto source = Numbered();
    Canvas canvas = WhiteCanvas(3, 2);
    // The source starts at its right edge, x = 3, and runs 3 to the left, so target column 0 shows
    // source column 2. The target rectangle stays as it is; only the reading direction turns
    // round.
    ASSERT_EQ(canvas.graphics->DrawImage(source.get(), Rect{0, 0, 3, 2}, 3, 0, -3, 2, UnitPixel), Ok);
    EXPECT_EQ(Pixels(*canvas.bitmap), (std::vector<ARGB>{0x03, 0x02, 0x01, 0x13, 0x12, 0x11}));
}

TEST(GraphicsTest, NearestDoublesEachPixel) {
    auto source = Numbered();
    Canvas canvas = WhiteCanvas(6, 4);
    canvas.graphics->SetInterpolationMode(InterpolationModeNearestNeighbor);
    // Target column x reads source column x / 2 rounded down, and rows work the same way. Column
    // 3, for example, is centred on source position 3.5 / 2 - 0.5 = 1.25, whose nearest pixel is
    // 1.
    ASSERT_EQ(canvas.graphics->DrawImage(source.get(), Rect{0, 0, 6, 4}, 0, 0, 3, 2, UnitPixel), Ok);
    EXPECT_EQ(Pixels(*canvas.bitmap),
              (std::vector<ARGB>{1,    1,    2,    2,    3,    3,    1,    1,    2,    2,    3,    3,
                                 0x11, 0x11, 0x12, 0x12, 0x13, 0x13, 0x11, 0x11, 0x12, 0x12, 0x13, 0x13}));
}

TEST(GraphicsTest, SmoothModesBlendBetweenPixels) {
    // Black and white side by side, drawn four times as wide.
    auto source = Bitmap::Create(2, 1, PixelFormat24bppRGB);
    source->SetPixel(0, 0, kBlack);
    source->SetPixel(1, 0, kWhite);
    struct Row {
        InterpolationMode mode;
        std::vector<ARGB> blue;
    };
    // Target pixel i is centred on source position (i + 0.5) / 4 - 0.5. Pixel 3 lies at 0.375 and
    // gets 0.375 * 255 = 95.6, rounded to 96; nearest neighbour takes source pixel 0 there. Pixel
    // 4, at 0.625, gets 159 or, by nearest neighbour, the white pixel.
    const Row rows[] = {
        // Target centres map to source positions -0.375, -0.125, ..., 1.375: held at the ends.
        {InterpolationModeBilinear, {0, 0, 32, 96, 159, 223, 255, 255}},
        {InterpolationModeNearestNeighbor, {0, 0, 0, 0, 255, 255, 255, 255}},
    };
    for (const Row& row : rows) {
        Canvas canvas = WhiteCanvas(8, 1, PixelFormat24bppRGB);
        canvas.graphics->SetInterpolationMode(row.mode);
        ASSERT_EQ(canvas.graphics->DrawImage(source.get(), Rect{0, 0, 8, 1}, 0, 0, 2, 1, UnitPixel), Ok);
        EXPECT_EQ(Pixels(*canvas.bitmap), row.blue) << "mode " << row.mode;
    }
    // Bicubic overshoot is held within the channel range and keeps the ends.
    Canvas canvas = WhiteCanvas(8, 1, PixelFormat24bppRGB);
    canvas.graphics->SetInterpolationMode(InterpolationModeBicubic);
    ASSERT_EQ(canvas.graphics->DrawImage(source.get(), Rect{0, 0, 8, 1}, 0, 0, 2, 1, UnitPixel), Ok);
    const std::vector<ARGB> blue = Pixels(*canvas.bitmap);
    EXPECT_EQ(blue.front(), 0u);
    EXPECT_EQ(blue.back(), 255u);
    // The cubic has negative weights, so values next to the step can fall below 0 or rise above
    // 255. If they wrapped round in a byte instead of being held, a dark pixel would turn nearly
    // white, and the row would no longer rise steadily.
    for (size_t i = 1; i < blue.size(); ++i) EXPECT_GE(blue[i], blue[i - 1]);
}

TEST(GraphicsTest, BicubicIsCubicConvolutionWithAHalf) {
    // Doubled, target pixel i is centred on source position i/2 - 1/4: the four nearest source
    // pixels weigh 111, 29, -9, -3 (or -3, 29, 111, -9) in 128ths, and the end pixels repeat. A
    // rise of 128 from 64 thus comes out as 64 plus the weights falling past the step.
    const std::vector<ARGB> step{64, 64, 192, 192};
    // As the step is 128 high, each 128th of weight past it is worth one level. Target 3 lies at
    // 1.25: source pixel 2 weighs 29 and pixel 3 weighs -3, so 64 + 26 = 90. Target 2 lies at 0.75
    // and reaches past the step only with the -9, so 55: the dip before the rise is expected.
    const std::vector<ARGB> doubled{64, 61, 55, 90, 166, 201, 195, 192};
    auto colour = Bitmap::Create(4, 1, PixelFormat24bppRGB);
    // The same picture as indexes into a grey table.
    auto indexed = Bitmap::Create(4, 1, PixelFormat8bppIndexed);
    std::vector<ARGB> greys;
    // Entry i is the grey of level i, so an index and its colour are the same number, and every
    // 8-bit grey has an exact entry.
    for (uint32_t i = 0; i < 256; ++i) greys.push_back(0xFF000000u | i * 0x010101u);
    ASSERT_EQ(indexed->SetPalette(greys.data(), 256), Ok);
    for (int32_t x = 0; x < 4; ++x) {
        colour->SetPixel(x, 0, 0xFF000000u | step[size_t(x)] * 0x010101u);
        indexed->SetPixel(x, 0, 0xFF000000u | step[size_t(x)] * 0x010101u);
    }
    struct Row {
        InterpolationMode mode;
        // Borrowed from the two bitmaps above, which outlive the table.
        Bitmap* source;
        PixelFormat target;
    };
    const Row rows[] = {
        {InterpolationModeBicubic, colour.get(), PixelFormat24bppRGB},
        {InterpolationModeHighQualityBicubic, colour.get(), PixelFormat24bppRGB},
        {InterpolationModeHighQualityBicubic, indexed.get(), PixelFormat24bppRGB},
        // An indexed target with the grey table takes the grey of each result exactly.
        {InterpolationModeHighQualityBicubic, indexed.get(), PixelFormat8bppIndexed},
    };
    for (const Row& row : rows) {
        auto target = Bitmap::Create(8, 2, row.target);
        // The table is set before anything is drawn, because an indexed target stores the entry
        // matching each result. With a table lacking, say, grey 55, the pixel would move to
        // another level.
        if (IsIndexedPixelFormat(row.target)) {
            ASSERT_EQ(target->SetPalette(greys.data(), 256), Ok);
        }
        auto graphics = Graphics::FromImage(target.get());
        graphics->SetInterpolationMode(row.mode);
        ASSERT_EQ(graphics->DrawImage(row.source, Rect{0, 0, 8, 2}, 0, 0, 4, 1, UnitPixel), Ok);
        std::vector<ARGB> expected = doubled;
        expected.insert(expected.end(), doubled.begin(), doubled.end()); // one source row: both alike
        EXPECT_EQ(Pixels(*target), expected) << "mode " << row.mode << ", format " << row.target;
    }
}

TEST(GraphicsTest, SourceOffThePictureIsNotDrawn) {
    auto source = Numbered();
    Canvas canvas = WhiteCanvas(4, 2);
    canvas.graphics->SetInterpolationMode(InterpolationModeNearestNeighbor);
    // Source columns 1 to 4, of which 3 and 4 do not exist.
    ASSERT_EQ(canvas.graphics->DrawImage(source.get(), Rect{0, 0, 4, 2}, 1, 0, 4, 2, UnitPixel), Ok);
    // Source columns 1 and 2 fill the left half; the right half keeps the canvas's white, 0xFF. A
    // source rectangle that runs off the picture does not repeat the last column, unlike a filter
    // reaching past the edge in the bicubic test above.
    EXPECT_EQ(Pixels(*canvas.bitmap), (std::vector<ARGB>{0x02, 0x03, 0xFF, 0xFF, 0x12, 0x13, 0xFF, 0xFF}));
    // A unit other than pixels is reported as not implemented, which callers can tell apart from a
    // bad argument.
    EXPECT_EQ(canvas.graphics->DrawImage(source.get(), Rect{0, 0, 4, 2}, 0, 0, 3, 2, UnitInch),
              NotImplemented);
}

TEST(GraphicsTest, TranslucentImagesAreLaidOver) {
    auto source = Bitmap::Create(1, 1, PixelFormat32bppARGB);
    // Full red with alpha 0. Copying the pixel would store 0x00FF0000, and ignoring its alpha
    // would show red; laid over white it must change nothing.
    source->SetPixel(0, 0, 0x00FF0000u);
    Canvas canvas = WhiteCanvas(1, 1);
    ASSERT_EQ(canvas.graphics->DrawImage(source.get(), 0, 0), Ok);
    ARGB colour = 0;
    canvas.bitmap->GetPixel(0, 0, &colour);
    EXPECT_EQ(colour, kWhite);
}

TEST(GraphicsTest, IndexedTargetsTakeTheNearestEntry) {
    Canvas canvas = WhiteCanvas(2, 1, PixelFormat4bppIndexed);
    // This red is not in the target's table and is stored as the closest entry, pure red, which is
    // off by 15 or 16 in each channel. The fill covers column 0 only, so column 1 still shows the
    // white from Clear.
    SolidBrush nearlyRed(0xFFF01010u);
    ASSERT_EQ(canvas.graphics->FillRectangle(&nearlyRed, 0.0f, 0.0f, 1.0f, 1.0f), Ok);
    ARGB colour = 0;
    canvas.bitmap->GetPixel(0, 0, &colour);
    EXPECT_EQ(colour, kRed);
    canvas.bitmap->GetPixel(1, 0, &colour);
    EXPECT_EQ(colour, kWhite);
}

TEST(GraphicsTest, CachedBitmapsDrawAtTheirOwnSizeAndClip) {
    auto source = Numbered();
    Canvas canvas = WhiteCanvas(4, 3);
    auto cached = CachedBitmap::Create(source.get(), canvas.graphics.get());
    ASSERT_NE(cached, nullptr);
    source->SetPixel(0, 0, kBlack); // the cache keeps its own copy
    // The 3 x 2 picture is placed with its corner at (2, 1) on a 4 x 3 canvas. There is room for
    // two of its columns and both of its rows, so 0x03 and 0x13 are cut off without an error.
    ASSERT_EQ(canvas.graphics->DrawCachedBitmap(cached.get(), 2, 1), Ok);
    EXPECT_EQ(Pixels(*canvas.bitmap),
              (std::vector<ARGB>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02, 0xFF, 0xFF, 0x11, 0x12}));
    EXPECT_EQ(CachedBitmap::Create(nullptr, canvas.graphics.get()), nullptr);
    EXPECT_EQ(canvas.graphics->DrawCachedBitmap(nullptr, 0, 0), InvalidParameter);
}

TEST(GraphicsTest, ModesAreChecked) {
    Canvas canvas = WhiteCanvas(1, 1);
    // Has to come before any call that sets a mode, since it checks the value a new graphics
    // starts with.
    EXPECT_EQ(canvas.graphics->GetInterpolationMode(), InterpolationModeBilinear);
    EXPECT_EQ(canvas.graphics->SetInterpolationMode(InterpolationModeInvalid), InvalidParameter);
    EXPECT_EQ(canvas.graphics->SetInterpolationMode(InterpolationMode(8)), InvalidParameter);
    // The refused mode is remembered by the graphics. This is read before the successful calls
    // below, so that the status belongs to the failure.
    EXPECT_EQ(canvas.graphics->GetLastStatus(), InvalidParameter);
    EXPECT_EQ(canvas.graphics->SetTextRenderingHint(TextRenderingHintAntiAlias), Ok);
    EXPECT_EQ(canvas.graphics->GetTextRenderingHint(), TextRenderingHintAntiAlias);
    EXPECT_EQ(canvas.graphics->SetCompositingQuality(CompositingQualityHighSpeed), Ok);
    EXPECT_EQ(canvas.graphics->GetCompositingQuality(), CompositingQualityHighSpeed);
}

// A bottom-up 24-bit DIB section selected into a memory dc.
struct DibDc {
    gdi::HDC dc = nullptr;
    gdi::HBITMAP section = nullptr;
    // The object that the dc held before the section. It has to be selected back before the
    // section can be deleted.
    gdi::HGDIOBJ previous = nullptr;
    // Points into memory owned by the section, so it is valid until the destructor deletes that
    // section.
    uint8_t* bits = nullptr;

    DibDc(int32_t width, int32_t height, uint16_t bitCount) {
        gdi::BitmapInfoHeader header;
        header.size = 40;
        header.width = width;
        // A positive height means that the rows are stored from the bottom up.
        header.height = height;
        header.planes = 1;
        header.bitCount = bitCount;
        void* memory = nullptr;
        section = gdi::CreateDIBSection(nullptr, &header, gdi::kDibRgbColors, &memory, nullptr, 0);
        bits = static_cast<uint8_t*>(memory);
        dc = gdi::CreateCompatibleDC(nullptr);
        previous = gdi::SelectObject(dc, section);
    }
    ~DibDc() {
        // The order matters: GDI does not delete a bitmap that is still selected into a dc, so the
        // old object goes back first, then the dc goes, and the section last.
        gdi::SelectObject(dc, previous);
        gdi::DeleteDC(dc);
        gdi::DeleteObject(section);
    }
};

TEST(GraphicsTest, GraphicsOnADcDrawsIntoItsBits) {
    DibDc target(2, 2, 24); // bottom-up: the top row is the second row in memory
    auto graphics = Graphics::FromHDC(target.dc);
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->GetTargetFormat(), PixelFormat24bppRGB);
    SolidBrush red(kRed);
    ASSERT_EQ(graphics->FillRectangle(&red, 1.0f, 0.0f, 1.0f, 1.0f), Ok);
    // A row of two 24-bit pixels is 6 bytes, padded to 8, so the top row starts at byte 8. Its
    // second pixel is at bytes 3 to 5 in the order blue, green, red, which is why the 0xFF is
    // expected in top[5].
    const uint8_t* top = target.bits + 8;
    EXPECT_EQ(top[3], 0x00);
    EXPECT_EQ(top[4], 0x00);
    EXPECT_EQ(top[5], 0xFF);
    EXPECT_EQ(target.bits[5], 0x00); // the bottom row is untouched

    // While the dc is handed out the graphics will not draw and answers ObjectBusy until
    // ReleaseHDC. For a graphics made from a dc, the handle given out is that same dc.
    gdi::HDC handed = nullptr;
    ASSERT_EQ(graphics->GetHDC(&handed), Ok);
    EXPECT_EQ(handed, target.dc);
    EXPECT_EQ(graphics->FillRectangle(&red, 0.0f, 0.0f, 1.0f, 1.0f), ObjectBusy);
    EXPECT_EQ(graphics->ReleaseHDC(handed), Ok);

    Status status = Ok;
    EXPECT_EQ(Graphics::FromHDC(nullptr, &status), nullptr);
    EXPECT_EQ(status, InvalidParameter);
}

TEST(GraphicsTest, DcOfABitmapGraphicsWritesBackWhatGdiChanged) {
    // Both pixels have alpha 0x40, which GDI drawing does not keep. Column 0 later shows that an
    // untouched pixel gets its alpha back, and column 1 that a changed one becomes opaque.
    auto bitmap = Bitmap::Create(2, 1, PixelFormat32bppARGB);
    bitmap->SetPixel(0, 0, 0x40102030u);
    bitmap->SetPixel(1, 0, 0x40102030u);
    auto graphics = Graphics::FromImage(bitmap.get());
    gdi::HDC dc = nullptr;
    ASSERT_EQ(graphics->GetHDC(&dc), Ok);
    ASSERT_NE(dc, nullptr);
    gdi::HDC second = nullptr;
    // Only one dc can be out at a time. The refused call leaves second null, which is then used as
    // the wrong handle for ReleaseHDC.
    EXPECT_EQ(graphics->GetHDC(&second), ObjectBusy);
    // GDI draws one blue pixel into column 1.
    gdi::BitmapInfoHeader header;
    header.size = 40;
    header.width = 1;
    header.height = 1;
    header.planes = 1;
    header.bitCount = 24;
    // One 24-bit pixel, blue first, with a fourth byte because DIB rows are padded to a multiple
    // of four.
    const uint8_t blue[4] = {0xFF, 0, 0, 0};
    ASSERT_EQ(
        gdi::StretchDIBits(dc, 1, 0, 1, 1, 0, 0, 1, 1, blue, &header, gdi::kDibRgbColors, gdi::kSrcCopy), 1);
    // Releasing a handle that was not given out is refused and must not end the loan: the release
    // of the real dc straight after still has to succeed and write the change back.
    EXPECT_EQ(graphics->ReleaseHDC(second), InvalidParameter);
    ASSERT_EQ(graphics->ReleaseHDC(dc), Ok);
    ARGB colour = 0;
    bitmap->GetPixel(0, 0, &colour);
    EXPECT_EQ(colour, 0x40102030u); // untouched, alpha kept
    bitmap->GetPixel(1, 0, &colour);
    EXPECT_EQ(colour, 0xFF0000FFu);
}

} // namespace
} // namespace gdiplus
