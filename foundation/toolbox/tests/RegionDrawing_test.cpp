// Tests of region drawing, judged by painting region results into a 1-bit world and comparing its
// bits with the same sets computed pixel by pixel from the rectangles.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/Pens.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/RegionDrawing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr int kCanvasWidth = 16;
constexpr int kCanvasHeight = 8;

bool InRect(const Rect& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

class RegionDrawingTest : public toolboxtest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        savedDib_ = gCreate_DIB_B;
        gCreate_DIB_B = 1; // one-bit worlds as sections whose bits the test reads
        const Rect bounds{0, 0, kCanvasHeight, kCanvasWidth};
        ASSERT_EQ(NewGWorld(&world_, 1, &bounds, nullptr, nullptr, 0), 0);
        previous_ = qd.thePort;
        _SetPort(world_);
        whole_ = NewRgn();
        RectRgn(whole_, &bounds);
        EraseRgn(whole_);
    }
    void TearDown() override {
        DisposeRgn(whole_);
        _SetPort(previous_);
        DisposeGWorld(world_);
        gCreate_DIB_B = savedDib_;
        GraphicsTest::TearDown();
    }
    std::string Painted() const { return toolboxtest::PaintedBits(world_, kCanvasWidth, kCanvasHeight); }
    static std::string Expected(const std::function<bool(int, int)>& inside) {
        return toolboxtest::ExpectedBits(kCanvasWidth, kCanvasHeight, inside);
    }
    Boolean savedDib_ = 0;
    GWorldPtr world_ = nullptr;
    GrafPtr previous_ = nullptr;
    RgnHandle whole_ = nullptr;
};

TEST_F(RegionDrawingTest, SetOperationsPaintTheirPixels) {
    ASSERT_NE(world_->colour.portPixMap, nullptr);
    ASSERT_NE((*world_->colour.portPixMap)->baseAddr, nullptr);
    EXPECT_EQ(Painted(), Expected([](int, int) { return false; })) << "erased to white";
    const Rect a1{1, 2, 5, 10}, a2{3, 6, 7, 14}, b{0, 4, 8, 8};
    RgnHandle a = NewRgn(), second = NewRgn(), bar = NewRgn(), result = NewRgn();
    RectRgn(a, &a1);
    RectRgn(second, &a2);
    MacUnionRgn(a, second, a);
    RectRgn(bar, &b);
    const auto inA = [&](int x, int y) { return InRect(a1, x, y) || InRect(a2, x, y); };
    const struct {
        const char* name;
        void (*combine)(RgnHandle, RgnHandle, RgnHandle);
        std::function<bool(int, int)> inside;
    } rows[] = {
        {"union", MacUnionRgn, [&](int x, int y) { return inA(x, y) || InRect(b, x, y); }},
        {"intersection", SectRgn, [&](int x, int y) { return inA(x, y) && InRect(b, x, y); }},
        {"difference", DiffRgn, [&](int x, int y) { return inA(x, y) && !InRect(b, x, y); }},
        {"exclusive or", MacXorRgn, [&](int x, int y) { return inA(x, y) != InRect(b, x, y); }},
    };
    for (const auto& row : rows) {
        EraseRgn(whole_);
        row.combine(a, bar, result);
        MacPaintRgn(result); // the pen pattern: black
        EXPECT_EQ(Painted(), Expected(row.inside)) << row.name;
    }
    // Inverting the union's result twice gives the erased canvas back; once, its complement.
    EraseRgn(whole_);
    MacInvertRgn(a);
    EXPECT_EQ(Painted(), Expected(inA));
    MacInvertRgn(whole_);
    EXPECT_EQ(Painted(), Expected([&](int x, int y) { return !inA(x, y); }));
    for (RgnHandle region : {a, second, bar, result}) DisposeRgn(region);
}

TEST_F(RegionDrawingTest, FramesAndPatternFills) {
    const Rect box{1, 2, 7, 12};
    RgnHandle region = NewRgn();
    RectRgn(region, &box);
    SetPortPenSize(world_, Point{1, 2}); // 1 high, 2 wide
    MacFrameRgn(region);
    const Rect inner{2, 4, 6, 10};
    EXPECT_EQ(Painted(), Expected([&](int x, int y) { return InRect(box, x, y) && !InRect(inner, x, y); }));
    // Gray: 0xAA then 0x55, a 0 bit paints the foreground (black).
    EraseRgn(whole_);
    _FillRgn(region, &qd.gray);
    EXPECT_EQ(Painted(), Expected([&](int x, int y) { return InRect(box, x, y) && (x + y) % 2 == 1; }));
    // The pen pattern white paints nothing black.
    EraseRgn(whole_);
    PenPat(&qd.white);
    MacPaintRgn(region);
    EXPECT_EQ(Painted(), Expected([](int, int) { return false; }));
    // Without a platform region nothing is drawn, and nothing breaks.
    MacPaintRgn(nullptr);
    _FillRgn(region, nullptr);
    DisposeRgn(region);
}

} // namespace
