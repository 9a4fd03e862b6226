// Tests of the pen and the shapes, judged pixel by pixel in 1-bit and 32-bit worlds: pattern bits,
// line blocks, pen modes and their mixes, the pen-state order, rectangle frames and fills (the
// offscreen-world modes keeping the pattern's phase), erasing basic ports, polygons, oval dots,
// clamped coordinates, polylines beyond 32 points and the Windows 95 pen path.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/GraphicsObjects.h"
#include "foundation/toolbox/Pens.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/RegionDrawing.h"

#include "outside/gdi/Pens.h"
#include "outside/gdi/Regions.h"
#include "outside/win32/Version.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// Draws with the pen and shape calls into a 16 x 16 one-bit world, then compares the canvas with a
// picture given as a predicate over x and y. Both sides are strings of '0' and '1', row after row,
// so pixel (x, y) sits at y * kShapeWidth + x and '1' means black. The drawing calls name no port:
// they act on the current one, which the fixture sets to its own erased world before each test. A
// test that switches ports has to switch back before it reads or clears that world again.
constexpr int kShapeWidth = 16;
constexpr int kShapeHeight = 16;

// Keeps the current port, the section switch and the list of worlds for one test. If an assertion
// in SetUp fails, the test body is skipped but TearDown still runs, so it must cope with an empty
// world list.
class ShapesTest : public toolboxtest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        savedDib_ = gCreate_DIB_B;
        gCreate_DIB_B = 1; // one-bit worlds as sections whose bits the tests read
        // Read before World() and _SetPort() run, so that TearDown can give back the port that was
        // current before the test.
        previous_ = qd.thePort;
        world_ = World(1);
        ASSERT_NE(world_, nullptr);
        _SetPort(world_);
        Clear();
    }
    // The version and the forced failures are put back first, since a test that leaves early on an
    // ASSERT skips its own clean-up. The old port comes back before the worlds go, so the current
    // port is never one that has just been disposed of.
    void TearDown() override {
        win32::SetVersionForTesting(nullptr);
        gdi::FailNextCreationsForTesting(0);
        _SetPort(previous_);
        for (GWorldPtr world : worlds_) DisposeGWorld(world);
        gCreate_DIB_B = savedDib_;
        GraphicsTest::TearDown();
    }
    // Each world made here goes into worlds_ and is disposed of by TearDown, so tests must not
    // dispose of it themselves. The check is an EXPECT because an ASSERT cannot return from a
    // function with a result; callers therefore test for null.
    GWorldPtr World(int16_t depth, int16_t width = kShapeWidth) {
        const Rect bounds{0, 0, kShapeHeight, width};
        GWorldPtr world = nullptr;
        EXPECT_EQ(NewGWorld(&world, depth, &bounds, nullptr, nullptr, 0), 0);
        if (world != nullptr) worlds_.push_back(world);
        return world;
    }
    // Erases whichever port is current, so it clears world_ only while world_ is that port.
    void Clear() {
        const Rect whole{0, 0, kShapeHeight, kShapeWidth};
        EraseRect(&whole);
    }
    std::string Painted() const { return toolboxtest::PaintedBits(world_, kShapeWidth, kShapeHeight); }
    static std::string Expected(const std::function<bool(int, int)>& inside) {
        return toolboxtest::ExpectedBits(kShapeWidth, kShapeHeight, inside);
    }
    // Half-open on both axes: left and top belong to the box, right and bottom do not. The order
    // is left, top, right, bottom, whereas a Rect is written top, left, bottom, right.
    static bool In(int x, int y, int left, int top, int right, int bottom) {
        return x >= left && x < right && y >= top && y < bottom;
    }
    // Works for 32-bit worlds only, at four bytes a pixel. Rows are stepped by the pixel map's own
    // row length, and the top byte is masked off because it carries no colour.
    static uint32_t Pixel32(GWorldPtr world, int x, int y) {
        uint32_t value;
        std::memcpy(
            &value,
            (*world->colour.portPixMap)->baseAddr + y * GetPixRowBytes(world->colour.portPixMap) + 4 * x, 4);
        return value & 0x00FFFFFF;
    }
    uint8_t savedDib_ = 0;
    GrafPtr previous_ = nullptr;
    GWorldPtr world_ = nullptr;
    // Owns the worlds made by World() until TearDown.
    std::vector<GWorldPtr> worlds_;
};

TEST_F(ShapesTest, LinesAlongAnAxisAreBlocksCoveringBothEnds) {
    PenSize(2, 3);
    _MoveTo(10, 10);
    _LineTo(5, 10);
    // The pen hangs to the right of and below its position. From h 10 back to 5 with a pen 2 wide
    // and 3 high, the block runs from column 5 up to 10 + 2 = 12 and from row 10 up to 13,
    // whichever end the line starts from.
    EXPECT_EQ(Painted(), Expected([](int x, int y) { return In(x, y, 5, 10, 12, 13); }));
    // The pen stops at the point named in the call, not at the far edge of the painted block.
    Point pen{};
    GetPen(&pen);
    EXPECT_EQ(pen.h, 5);
    EXPECT_EQ(pen.v, 10);
    Clear();
    PenSize(1, 1);
    _MoveTo(2, 4);
    Line(0, -3); // vertical: |dv| + pen height from the upper end
    _MoveTo(7, 7);
    _LineTo(7, 7); // a point: one pen-sized block
    EXPECT_EQ(Painted(), Expected([](int x, int y) { return In(x, y, 2, 1, 3, 5) || (x == 7 && y == 7); }));
}

TEST_F(ShapesTest, PatternZeroBitsPaintTheForeground) {
    // The high bit is the leftmost column. In 0xF0 columns 0 to 3 are ones and stay white, columns
    // 4 to 7 are zeros and turn black, and the pattern repeats every 8 pixels.
    const Pattern halves{{0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}};
    PenPat(&halves);
    const Rect whole{0, 0, kShapeHeight, kShapeWidth};
    PaintRect(&whole);
    EXPECT_EQ(Painted(), Expected([](int x, int) { return x % 8 >= 4; }));
    // A slanted line takes the pattern too: only its pixels in the right halves are black.
    Clear();
    PenPat(&qd.black);
    _MoveTo(0, 0);
    _LineTo(15, 15);
    // A slanted line leaves out its end point, here (15, 15), unlike the blocks drawn along an
    // axis, which cover both ends.
    EXPECT_EQ(Painted(), Expected([](int x, int y) { return x == y && x < 15; }));
}

TEST_F(ShapesTest, PenModesSetTheLineMixAndXorTurnsBlackWhite) {
    gdi::HDC dc = elvast::toolbox::PortDc(*world_);
    // Modes 0 to 4 share their mix with the same number plus 8, while 5 and 33 end up with the XOR
    // mix of 2 and 10.
    const struct {
        int16_t mode;
        int32_t mix;
    } rows[] = {{0, gdi::kR2CopyPen},    {8, gdi::kR2CopyPen},     {1, gdi::kR2MergePen},
                {9, gdi::kR2MergePen},   {3, gdi::kR2NotMaskPen},  {11, gdi::kR2NotMaskPen},
                {4, gdi::kR2NotCopyPen}, {12, gdi::kR2NotCopyPen}, {2, gdi::kR2NotXorPen},
                {10, gdi::kR2NotXorPen}, {5, gdi::kR2NotXorPen},   {33, gdi::kR2NotXorPen}};
    for (const auto& row : rows) {
        PenMode(row.mode);
        EXPECT_EQ(gdi::GetROP2(dc), row.mix) << row.mode;
        // The port keeps the number it was given even where several modes share one mix, so
        // reading the mode back does not lose it.
        EXPECT_EQ(world_->pnMode, row.mode);
    }
    PenPat(&qd.black);
    // The order matters: the pattern is already black when the XOR mode arrives, and it is the
    // mode change that turns it white.
    PenMode(10);
    EXPECT_EQ(0, std::memcmp(&world_->pnPat, &qd.white, sizeof(Pattern))) << "black turned white";
    // Pattern fills in modes 2 and 10 XOR the pattern in: twice leaves the canvas as it was.
    PenPat(&qd.gray);
    PenMode(2);
    const Rect box{2, 2, 6, 9};
    PaintRect(&box);
    const std::string once = Painted();
    EXPECT_NE(once, Expected([](int, int) { return false; }));
    // Which dots change inside the box is left open; outside it nothing may change. The Rect {2,
    // 2, 6, 9} covers columns 2 to 8 and rows 2 to 5.
    for (int y = 0; y < kShapeHeight; ++y)
        for (int x = 0; x < kShapeWidth; ++x)
            if (!In(x, y, 2, 2, 9, 6)) {
                EXPECT_EQ(once[size_t(y * kShapeWidth + x)], '0') << x << "," << y;
            }
    PaintRect(&box);
    EXPECT_EQ(Painted(), Expected([](int, int) { return false; }));
}

TEST_F(ShapesTest, SetPenStateAppliesTheModeBeforeThePattern) {
    PenPat(&qd.black);
    PenState state{};
    GetPenState(&state);
    state.pnMode = 10;
    // A Point is written v first, so this is row 4, column 3, and the size below is 2 high and 5
    // wide.
    state.pnLoc = Point{4, 3};
    state.pnSize = Point{2, 5};
    state.pnPat = qd.black;
    SetPenState(&state);
    // The mode first (turning the old black pattern white), then the pattern: black stays.
    EXPECT_EQ(0, std::memcmp(&world_->pnPat, &qd.black, sizeof(Pattern)));
    PenState read{};
    GetPenState(&read);
    EXPECT_EQ(read.pnMode, 10);
    EXPECT_EQ(read.pnLoc.h, 3);
    EXPECT_EQ(read.pnLoc.v, 4);
    EXPECT_EQ(read.pnSize.h, 5);
    EXPECT_EQ(read.pnSize.v, 2);
    PenNormal();
    EXPECT_EQ(world_->pnMode, 8);
    EXPECT_EQ(world_->pnSize.h, 1);
    // pnVis counts the hides. Two hides and one show leave 1; of the two further shows the first
    // brings it to 0 and the second changes nothing, as the count does not go below zero.
    HidePen();
    HidePen();
    ShowPen();
    EXPECT_EQ(world_->pnVis, 1);
    ShowPen();
    ShowPen();
    EXPECT_EQ(world_->pnVis, 0);
}

TEST_F(ShapesTest, FrameRectIsFourBlocksOfThePenSize) {
    PenSize(2, 1);
    const Rect box{1, 1, 7, 11};
    MacFrameRect(&box);
    EXPECT_EQ(Painted(),
              Expected([](int x, int y) { return In(x, y, 1, 1, 11, 7) && !In(x, y, 3, 2, 9, 6); }));
    // Inverting and erasing.
    MacInvertRect(&box);
    EXPECT_EQ(Painted(), Expected([](int x, int y) { return In(x, y, 3, 2, 9, 6); }));
    const Rect empty{5, 5, 5, 9};
    EraseRect(&empty);
    EraseRect(&box);
    EXPECT_EQ(Painted(), Expected([](int, int) { return false; }));
    // Coordinates beyond the platform's reach are clamped, not wrapped.
    const Rect huge{-32768, -32768, 32767, 32767};
    PaintRect(&huge);
    EXPECT_EQ(Painted(), Expected([](int, int) { return true; }));
}

// Paints the same pattern through rectangles with different left edges in two worlds. Where they
// overlap the pixels must agree, which holds only if the pattern is anchored to the world and not
// to the rectangle's corner.
TEST_F(ShapesTest, OffscreenModesKeepThePatternPhase) {
    const Pattern checks{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    for (int16_t mode : {int16_t(9), int16_t(3), int16_t(32)}) {
        GWorldPtr atZero = World(32);
        GWorldPtr atThree = World(32);
        ASSERT_TRUE(atZero != nullptr && atThree != nullptr);
        for (GWorldPtr target : {atZero, atThree}) {
            _SetPort(target);
            const Rect whole{0, 0, kShapeHeight, kShapeWidth};
            EraseRect(&whole);
            PenPat(&checks);
            PenMode(mode);
            // The checks repeat every two pixels, so an odd shift of 3 would swap black and white
            // if the pattern started at the rectangle's edge. A shift of 2 or 4 would look the
            // same either way.
            const Rect box{2, int16_t(target == atZero ? 0 : 3), 10, 12};
            PaintRect(&box);
        }
        _SetPort(world_);
        int black = 0;
        // The overlap is 9 columns by 8 rows, 72 pixels, of which the checks make half black: the
        // 36 expected for mode 9.
        for (int y = 2; y < 10; ++y)
            for (int x = 3; x < 12; ++x) {
                EXPECT_EQ(Pixel32(atThree, x, y), Pixel32(atZero, x, y))
                    << "mode " << mode << " " << x << "," << y;
                black += Pixel32(atThree, x, y) == 0;
            }
        EXPECT_EQ(Pixel32(atThree, 2, 5), 0xFFFFFFu) << "left of the rectangle untouched";
        // Mode 9 ANDs the pattern in (its black squares), mode 3 clears where it is set.
        if (mode == 9) {
            EXPECT_EQ(black, 36);
        }
        if (mode == 3) {
            EXPECT_EQ(black, 0);
        }
    }
}

TEST_F(ShapesTest, EraseRectOnABasicPortMovesByItsPortRectangle) {
    GrafPort basic{};
    OpenPort(&basic);
    ASSERT_NE(basic.dc, nullptr);
    gdi::BitmapInfoHeader header;
    header.size = sizeof header;
    header.width = 8;
    // A negative height stores the top row first, so pixel (x, y) is simply entry y * 8 + x of the
    // section.
    header.height = -8;
    header.planes = 1;
    header.bitCount = 32;
    void* bits = nullptr;
    gdi::HBITMAP section = gdi::CreateDIBSection(nullptr, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    gdi::HGDIOBJ stock = gdi::SelectObject(basic.dc, section);
    // The port rectangle starts at row 10, column 20, so the corner {10, 20, 12, 22} must land on
    // pixels (0, 0) to (1, 1) of the bitmap, and (2, 2) keeps its zero.
    basic.portRect = Rect{10, 20, 18, 28};
    const Rect corner{10, 20, 12, 22};
    EraseRect(&corner);
    const auto pixel = [&](int x, int y) { return static_cast<uint32_t*>(bits)[y * 8 + x] & 0x00FFFFFF; };
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(pixel(1, 1), 0xFFFFFFu);
    EXPECT_EQ(pixel(2, 2), 0u);
    // GDI does not delete a bitmap that is still selected into a device context, so the former one
    // goes back in first.
    gdi::SelectObject(basic.dc, stock);
    gdi::DeleteObject(section);
    // Makes another port current before the basic one is closed and goes out of scope.
    _SetPort(world_);
    ClosePort(&basic);
}

TEST_F(ShapesTest, PolygonsRecordTheirPointsAndBox) {
    PolyHandle polygon = OpenPoly();
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(OpenPoly(), nullptr) << "one recording at a time";
    // Recording hides the pen, which is why the lines below leave no pixels; ClosePoly shows it
    // again.
    EXPECT_EQ(world_->pnVis, 1);
    _MoveTo(2, 2);
    _LineTo(20, 30);
    _LineTo(10, 10);
    _LineTo(2, 12);
    ClosePoly();
    EXPECT_EQ(world_->pnVis, 0);
    EXPECT_EQ(Painted(), Expected([](int, int) { return false; })) << "nothing drawn while recording";
    // The starting _MoveTo is not recorded, only the three line ends. That is also why the box
    // starts at row 10 and not at row 2, and why point 0 is (20, 30), or (19, 31) after the
    // offset.
    EXPECT_EQ((*polygon)->polySize, 10 + 3 * 4);
    EXPECT_EQ(toolboxtest::RectText((*polygon)->polyBBox), "10,2,30,20");
    OffsetPoly(polygon, -1, 1);
    EXPECT_EQ(toolboxtest::RectText((*polygon)->polyBBox), "10,2,30,20") << "the box stays";
    EXPECT_EQ((*polygon)->polyPoints[0].h, 19);
    EXPECT_EQ((*polygon)->polyPoints[0].v, 31);
    KillPoly(polygon);

    // A square painted, inverted back, and framed.
    polygon = OpenPoly();
    _MoveTo(1, 1);
    // Since the start is not recorded, the last line has to return to (1, 1) for the square to
    // have all four corners.
    for (const auto& corner : {std::pair{9, 1}, std::pair{9, 7}, std::pair{1, 7}, std::pair{1, 1}})
        _LineTo(int16_t(corner.first), int16_t(corner.second));
    ClosePoly();
    PaintPoly(polygon);
    EXPECT_EQ(Painted(), Expected([](int x, int y) { return In(x, y, 1, 1, 9, 7); }));
    InvertPoly(polygon);
    EXPECT_EQ(Painted(), Expected([](int, int) { return false; }));
    FramePoly(polygon);
    // The frame stays within the painted area: its right column is 8 and its bottom row 6,
    // although the corners were given as 9 and 7.
    EXPECT_EQ(Painted(),
              Expected([](int x, int y) { return In(x, y, 1, 1, 9, 7) && !In(x, y, 2, 2, 8, 6); }));
    KillPoly(polygon);
}

TEST_F(ShapesTest, FrameOvalPlotsSymmetricMidpointDots) {
    const Rect box{0, 0, 10, 10}; // centre (4, 4), radii 4 with a 1 x 1 pen
    FrameOval(&box);
    const std::string painted = Painted();
    const auto at = [&](int x, int y) { return painted[size_t(y * kShapeWidth + x)] == '1'; };
    for (const auto& extreme : {std::pair{4, 0}, std::pair{4, 8}, std::pair{0, 4}, std::pair{8, 4}})
        EXPECT_TRUE(at(extreme.first, extreme.second)) << extreme.first << "," << extreme.second;
    EXPECT_FALSE(at(4, 4));
    EXPECT_FALSE(at(1, 1)) << "the corner lies outside the ellipse";
    int dots = 0;
    for (int y = 0; y < kShapeHeight; ++y)
        for (int x = 0; x < kShapeWidth; ++x) {
            if (!at(x, y)) continue;
            ++dots;
            // Mirroring about the centre 4 sends x to 8 - x, so each dot needs its partner across
            // both axes. Column 9 and row 9 stay empty although the box is 10 wide.
            EXPECT_TRUE(x <= 8 && y <= 8 && at(8 - x, y) && at(x, 8 - y)) << x << "," << y;
            // Every dot lies near the circle of radius 4 around the centre.
            const int d2 = (x - 4) * (x - 4) + (y - 4) * (y - 4);
            // Squared distances from 9 to 25 allow one pixel either side of the radius 4.
            EXPECT_TRUE(d2 >= 9 && d2 <= 25) << x << "," << y;
        }
    EXPECT_GE(dots, 12);
}

TEST_F(ShapesTest, PolyLineDrawsEveryPoint) {
    // 40 points in a zig-zag along rows 0 and 1, then down column 15: beyond the first 32.
    std::vector<Point> points;
    for (int i = 0; i < 30; ++i) points.push_back(Point{int16_t(i % 2), int16_t(i / 2)});
    // These points have index 30 to 39 and run down from row 2 to row 11. Row 10, checked below,
    // belongs to index 38 and is reached only if drawing goes on beyond the first 32.
    for (int i = 0; i < 10; ++i) points.push_back(Point{int16_t(2 + i), 15});
    EMUL_PolyLine(int16_t(points.size()), points.data());
    const std::string painted = Painted();
    EXPECT_EQ(painted[size_t(10 * kShapeWidth + 15)], '1') << "a segment past the 32nd point";
    Point pen{};
    GetPen(&pen);
    EXPECT_EQ(pen.v, 11);
    EXPECT_EQ(pen.h, 15);
}

TEST_F(ShapesTest, WindowsNinetyFiveAsksForThePenOnce) {
    gdi::LogBrush solid;
    win32::OsVersionInfo windows95{4, 0, 950, win32::kVerPlatformWin32Windows};
    win32::SetVersionForTesting(&windows95);
    EXPECT_TRUE(elvast::toolbox::RunningOnWindows95());
    // Exactly one creation fails. A second try would succeed, so a null result shows that none was
    // made.
    gdi::FailNextCreationsForTesting(1);
    EXPECT_EQ(elvast::toolbox::ExtCreatePenRetrying(gdi::kPsGeometric, 1, &solid, 0, nullptr), nullptr);
    // A slanted line still gets its pen for the stroke.
    gdi::FailNextCreationsForTesting(1);
    _MoveTo(0, 0);
    _LineTo(5, 5);
    EXPECT_EQ(Painted(), Expected([](int x, int y) { return x == y && x < 5; }));
    win32::SetVersionForTesting(nullptr);
    EXPECT_FALSE(elvast::toolbox::RunningOnWindows95());
    gdi::FailNextCreationsForTesting(1);
    gdi::HPEN pen = elvast::toolbox::ExtCreatePenRetrying(gdi::kPsGeometric, 1, &solid, 0, nullptr);
    EXPECT_NE(pen, nullptr) << "the retry after a purge";
    gdi::DeleteObject(pen);
}

TEST_F(ShapesTest, OvalsFillEraseAndInvert) {
    const Rect box{0, 0, 8, 10};
    PaintOval(&box);
    // A round rectangle whose corner ellipse is as large as itself, 10 x 8, is a full ellipse and
    // serves as the reference for the fill.
    gdi::HRGN ellipse = gdi::CreateRoundRectRgn(0, 0, 10, 8, 10, 8);
    EXPECT_EQ(Painted(), Expected([&](int x, int y) { return gdi::PtInRegion(ellipse, x, y); }));
    gdi::DeleteObject(ellipse);
    // Erasing the oval out of a black canvas leaves the corners.
    const Rect whole{0, 0, kShapeHeight, kShapeWidth};
    PaintRect(&whole);
    EraseOval(&box);
    const std::string erased = Painted();
    EXPECT_EQ(erased[size_t(4 * kShapeWidth + 5)], '0');
    EXPECT_EQ(erased[0], '1');
    EXPECT_EQ(erased[size_t(4 * kShapeWidth + 12)], '1') << "outside the oval";
    // Inverting twice gives the canvas back, the pen state kept.
    Clear();
    PenSize(2, 2);
    InvertOval(&box);
    const std::string once = Painted();
    EXPECT_NE(once, Expected([](int, int) { return false; }));
    // The inverted area may reach one pixel beyond the box, hence the margin; everything further
    // out must stay white.
    for (int y = 0; y < kShapeHeight; ++y)
        for (int x = 0; x < kShapeWidth; ++x)
            if (!In(x, y, -1, -1, 11, 9)) {
                EXPECT_EQ(once[size_t(y * kShapeWidth + x)], '0') << x << "," << y;
            }
    InvertOval(&box);
    EXPECT_EQ(Painted(), Expected([](int, int) { return false; }));
    // Inverting needs another mix for a while; the caller's pen size and mode must be back
    // afterwards.
    EXPECT_EQ(world_->pnSize.h, 2);
    EXPECT_EQ(world_->pnMode, 8);
}

TEST_F(ShapesTest, FrameRoundRectOutlinesOnly) {
    const Rect box{1, 1, 15, 15};
    FrameRoundRect(&box, 4, 4);
    const std::string painted = Painted();
    // The box {1, 1, 15, 15} is half-open, so its top edge is row 1 and its right edge column 14.
    EXPECT_EQ(painted[size_t(1 * kShapeWidth + 8)], '1') << "top edge";
    EXPECT_EQ(painted[size_t(8 * kShapeWidth + 14)], '1') << "right edge";
    EXPECT_EQ(painted[size_t(8 * kShapeWidth + 8)], '0') << "not filled";
    EXPECT_EQ(painted[size_t(1 * kShapeWidth + 1)], '0') << "the corner is rounded";
}

TEST_F(ShapesTest, ScrollRectMovesPixelsAndErasesWhatItUncovers) {
    const Rect block{2, 2, 5, 5};
    PaintRect(&block);
    RgnHandle update = NewRgn();
    const Rect whole{0, 0, kShapeHeight, kShapeWidth};
    // The block moves from columns 2 to 4 to columns 5 to 7, and the strip it uncovers is the
    // three leftmost columns. The region receives that strip, its box written top, left, bottom,
    // right.
    ScrollRect(&whole, 3, 0, update);
    EXPECT_EQ(Painted(), Expected([](int x, int y) { return In(x, y, 5, 2, 8, 5); }));
    EXPECT_EQ(toolboxtest::BoxText(update), "0,0,16,3");
    // Five to the left brings the block to columns 0 to 2 and uncovers columns 11 to 15. The
    // region is replaced on each call, not added to.
    ScrollRect(&whole, -5, 0, update);
    EXPECT_EQ(Painted(), Expected([](int x, int y) { return In(x, y, 0, 2, 3, 5); }));
    EXPECT_EQ(toolboxtest::BoxText(update), "0,11,16,16");
    // A diagonal scroll uncovers an L whose box is the whole area: all of it is erased.
    ScrollRect(&whole, 1, 1, update);
    EXPECT_EQ(toolboxtest::BoxText(update), "0,0,16,16");
    EXPECT_EQ(Painted(), Expected([](int, int) { return false; }));
    DisposeRgn(update);
}

} // namespace
