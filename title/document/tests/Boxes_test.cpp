// Box arithmetic, the cached box a set of bound flags picks, and clearing layer areas through real
// Ulvane layers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "title/document/rendering/Boxes.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::Bounds;
using restrel::SizeBox;

using document_test::ExpectBox;

TEST(Boxes, CornerBoxArithmetic) {
    const Bounds a{0, 0, 10, 10};
    const Bounds empty{5, 5, 5 + 5e-7, 20};
    // Union and intersection, each with its emptiness rule.
    // Whether the two meet: only when neither is empty and their overlap is not.
    struct Case {
        Bounds a, b, unite, intersect;
        bool meet;
    };
    const std::vector<Case> cases = {
        {a, Bounds{5, 5, 20, 20}, Bounds{0, 0, 20, 20}, Bounds{5, 5, 10, 10}, true},
        {empty, a, a, Bounds{}, false},
        {a, empty, a, Bounds{}, false},
        // Touching along the right edge: the x axis of the overlap is zeroed, y keeps its overlap.
        {a, Bounds{10, 2, 15, 8}, Bounds{0, 0, 15, 10}, Bounds{0, 2, 0, 8}, false},
        // Apart on both axes.
        {a, Bounds{12, 12, 15, 15}, Bounds{0, 0, 15, 15}, Bounds{}, false},
    };
    for (const Case& c : cases) {
        ExpectBox(restrel::UnionBoxes(c.a, c.b), c.unite);
        ExpectBox(restrel::IntersectBoxes(c.a, c.b), c.intersect);
        EXPECT_EQ(restrel::BoxesMeet(c.a, c.b), c.meet);
    }
    // The plain union takes an empty box's corners too.
    ExpectBox(restrel::UnionBoxesPlain(a, Bounds{-1, 3, -1, 3}), Bounds{-1, 0, 10, 10});

    Bounds grown = a;
    restrel::GrowBox(grown, 1, 2, 3, 4);
    ExpectBox(grown, Bounds{-1, -2, 13, 14});
    Bounds notGrown = empty;
    restrel::GrowBox(notGrown, 1, 1, 1, 1);
    ExpectBox(notGrown, empty);
    restrel::GrowBoxBy(notGrown, 1, 1, 1, 1);
    ExpectBox(notGrown, Bounds{4, 4, 6 + 5e-7, 21});
    Bounds pixel = a;
    restrel::GrowBoxForPixel(pixel, 1.2);
    ExpectBox(pixel, Bounds{-2, -1, 12, 11});

    EXPECT_TRUE(restrel::BoxesEqual(a, Bounds{5e-7, 0, 10 - 5e-7, 10}));
    EXPECT_FALSE(restrel::BoxesEqual(a, Bounds{2e-6, 0, 10, 10}));
    Bounds cleared = a;
    restrel::ClearBox(cleared);
    ExpectBox(cleared, Bounds{});
    const SizeBox size = restrel::SizeBoxFromCorners(Bounds{1, 2, 4, 8});
    EXPECT_EQ(size, (SizeBox{1, 2, 3, 6}));
}

TEST(Boxes, SizeBoxesSnapIntersectAndSubtract) {
    EXPECT_EQ(restrel::SnapBoxToPixels(SizeBox{0.5, 0.5, 1.0, 1.0}), (SizeBox{0, 0, 2, 2}));
    EXPECT_EQ(restrel::SnapBoxToPixels(SizeBox{-1.5, 2.25, 3.0, 1.5}), (SizeBox{-2, 2, 4, 2}));
    EXPECT_EQ(restrel::SnapBoxToPixels(SizeBox{0.5, 0.5, 0.0, 3.0}), (SizeBox{0.5, 0.5, 0.0, 3.0}));

    EXPECT_EQ(restrel::IntersectSizeBoxes(SizeBox{0, 0, 10, 10}, SizeBox{4, 6, 10, 10}),
              (SizeBox{4, 6, 6, 4}));
    EXPECT_EQ(restrel::IntersectSizeBoxes(SizeBox{0, 0, 10, 10}, SizeBox{10, 0, 5, 5}), SizeBox{});
    EXPECT_FALSE(restrel::SizeBoxesOverlap(SizeBox{0, 0, 10, 10}, SizeBox{10, 0, 5, 5}));

    std::array<SizeBox, 4> parts;
    ASSERT_TRUE(restrel::SubtractSizeBox(SizeBox{0, 0, 10, 10}, SizeBox{2, 3, 4, 5}, parts));
    EXPECT_EQ(parts[0], (SizeBox{0, 0, 10, 3})); // above
    EXPECT_EQ(parts[1], (SizeBox{0, 8, 10, 2})); // below
    EXPECT_EQ(parts[2], (SizeBox{0, 3, 2, 5}));  // left, within b's rows
    EXPECT_EQ(parts[3], (SizeBox{6, 3, 4, 5}));  // right
    // b reaching past a's top and left: those parts are empty, the rest clipped to a.
    ASSERT_TRUE(restrel::SubtractSizeBox(SizeBox{0, 0, 10, 10}, SizeBox{-5, -5, 10, 20}, parts));
    EXPECT_EQ(parts[0], SizeBox{});
    EXPECT_EQ(parts[1], SizeBox{});
    EXPECT_EQ(parts[2], SizeBox{});
    EXPECT_EQ(parts[3], (SizeBox{5, 0, 5, 10}));
    EXPECT_FALSE(restrel::SubtractSizeBox(SizeBox{0, 0, 10, 10}, SizeBox{20, 0, 5, 5}, parts));
    for (const SizeBox& p : parts) EXPECT_EQ(p, SizeBox{});
}

TEST(Boxes, QuadsAndTurnedBoxes) {
    const restrel::Quad q = restrel::BoxToQuad(Bounds{1, 2, 5, 4});
    EXPECT_EQ(q[0], (restrel::Point2{1, 2}));
    EXPECT_EQ(q[1], (restrel::Point2{5, 2}));
    EXPECT_EQ(q[2], (restrel::Point2{5, 4}));
    EXPECT_EQ(q[3], (restrel::Point2{1, 4}));
    // The point order decides which points give which side.
    const restrel::Quad skewed = {restrel::Point2{0, 1}, restrel::Point2{6, 0}, restrel::Point2{7, 5},
                                  restrel::Point2{-1, 4}};
    ExpectBox(restrel::QuadToBox(skewed), Bounds{-1, 0, 7, 5});

    // A quarter turn about the centre exchanges width and height.
    Bounds box{0, 0, 4, 2};
    restrel::RotatedBoxBounds({2, 1}, 90.0, 1.0, box);
    EXPECT_NEAR(box.left, 1, 1e-5);
    EXPECT_NEAR(box.top, -1, 1e-5);
    EXPECT_NEAR(box.right, 3, 1e-5);
    EXPECT_NEAR(box.bottom, 3, 1e-5);
    Bounds still{0, 0, 4, 2};
    restrel::RotatedBoxBounds({2, 1}, 5e-7, 1.0, still);
    ExpectBox(still, Bounds{0, 0, 4, 2});

    // Spans widen to whole grid cells on both sides of 0.
    struct Span {
        double a, b, grid, wantA, wantB;
    };
    for (const Span& s : {Span{15.7, 25.2, 10, 10, 30}, Span{-5, 5, 10, -10, 10},
                          Span{-15, -12, 10, -20, -10}, Span{0, 20, 10, 0, 20}}) {
        double a = s.a, b = s.b;
        restrel::SnapSpanToGrid(a, b, s.grid);
        EXPECT_EQ(a, s.wantA) << s.a;
        EXPECT_EQ(b, s.wantB) << s.b;
    }
}

TEST(Boxes, CachedBoxForBoundFlags) {
    struct Case {
        uint32_t flags, box;
    };
    for (const Case& c :
         {Case{0x0, 0}, Case{0x5, 0}, Case{0x2, 1}, Case{0x12, 1}, Case{0x82, 1}, Case{0x8, 3}, Case{0xD, 3},
          Case{0x8D, 3}, Case{0xA, 2}, Case{0x9A, 2}, Case{0x208, 4}, Case{0x209, 4}, Case{0x28D, 4},
          Case{0x200, 0}, Case{0x202, 0}, Case{0x20A, 0}})
        EXPECT_EQ(restrel::CachedBoxForFlags(c.flags), c.box) << std::hex << c.flags;
}

TEST(Boxes, DrawableBoxesAndPrimitives) {
    const Bounds visible{0, 0, 100, 50};
    EXPECT_TRUE(restrel::IsDrawableBox(1, {10, 10}, visible, Bounds{100, 50, 120, 60})); // touching corner
    EXPECT_FALSE(restrel::IsDrawableBox(1, {10, 10}, visible, Bounds{100.5, 0, 120, 10}));
    EXPECT_FALSE(restrel::IsDrawableBox(1, {10, 10}, visible, Bounds{0, -20, 10, -0.5}));
    EXPECT_FALSE(restrel::IsDrawableBox(0, {10, 10}, visible, Bounds{0, 0, 10, 10}));
    EXPECT_FALSE(restrel::IsDrawableBox(1, {0, 10}, visible, Bounds{0, 0, 10, 10}));
    for (uint32_t kind : {0u, 13u, 14u}) EXPECT_FALSE(restrel::IsDrawablePrimitive(kind));
    for (uint32_t kind : {1u, 12u, 16u, 18u}) EXPECT_TRUE(restrel::IsDrawablePrimitive(kind));
}

// A layer of w × h opaque white pixels with an observer counting change reports.
class ClearedLayer : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 8, kHeight = 6;
    void SetUp() override {
        PLInitialize();
        layer_ = PLCreateLayer(kWidth, kHeight);
        ASSERT_NE(layer_, nullptr);
        LayerAccess a;
        ASSERT_EQ(PLBeginLayerAccess(&a, layer_), 1);
        for (int32_t y = 0; y < a.height; ++y)
            for (int32_t x = 0; x < a.width; ++x)
                reinterpret_cast<uint32_t*>(a.address + y * a.stride)[x] = ~0u;
        ASSERT_EQ(PLEndLayerAccess(&a), 1);
        ASSERT_EQ(PLAddLayerObserver(layer_, &Count, this), 1);
    }
    void TearDown() override { PLReleaseLayer(layer_); }
    static int32_t Count(PLLayer, const LayerRect*, void* self) {
        ++static_cast<ClearedLayer*>(self)->reports_;
        return 1;
    }
    // The layer's rows as text: '#' for an untouched pixel, '.' for a cleared one.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        LayerAccess a;
        if (PLBeginLayerAccess(&a, layer_) == 0) return rows;
        for (int32_t y = 0; y < a.height; ++y) {
            std::string row;
            for (int32_t x = 0; x < a.width; ++x) {
                const uint32_t p = reinterpret_cast<const uint32_t*>(a.address + y * a.stride)[x];
                row += p == ~0u ? '#' : p == 0 ? '.' : '?';
            }
            rows.push_back(row);
        }
        static_cast<void>(PLEndLayerAccess(&a));
        return rows;
    }
    PLLayer layer_ = nullptr;
    int reports_ = 0;
};

TEST_F(ClearedLayer, BoxSnapsOutwardAndMovesByTheOrigin) {
    // (10.5, 21.2) + 2 × 1.5 in layout units at origin (10, 20): pixels 0..2 of rows 1..2.
    restrel::ClearLayerBox(layer_, SizeBox{10.5, 21.2, 2.0, 1.5}, {10, 20});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"########", "...#####", "...#####", "########", "########",
                                                "########"}));
    EXPECT_EQ(reports_, 1);
    restrel::ClearLayerBox(layer_, SizeBox{1, 1, 0, 3}, {});
    EXPECT_EQ(reports_, 1);
    // Partly outside the layer: only the part inside is cleared.
    restrel::ClearLayerBox(layer_, SizeBox{6, -3, 10, 4}, {});
    EXPECT_EQ(Rows()[0], "######..");
    EXPECT_EQ(Rows()[1], "...#####");
}

TEST_F(ClearedLayer, OutsideClearsTheRingOrEverything) {
    restrel::ClearLayerOutside(layer_, Bounds{0, 0, 8, 6}, Bounds{0, 0, 8, 6}, {});
    EXPECT_EQ(reports_, 0); // b covers a
    restrel::ClearLayerOutside(layer_, Bounds{0, 0, 8, 6}, Bounds{2, 1, 6.5, 4}, {});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"........", "..####..", "..####..", "..####..", "........",
                                                "........"}));
    restrel::ClearLayerOutside(layer_, Bounds{0, 0, 8, 6}, Bounds{20, 20, 30, 30}, {});
    EXPECT_EQ(Rows(), std::vector<std::string>(6, "........"));
}

TEST_F(ClearedLayer, CornerBoxesAreTruncated) {
    restrel::ClearLayerBoxes(layer_, {Bounds{1.9, 0.2, 3.0, 1.9}, Bounds{5, 4, 7.9, 6}}, {1, 0});
    EXPECT_EQ(Rows(), (std::vector<std::string>{".#######", "########", "########", "########", "####..##",
                                                "####..##"}));
    EXPECT_EQ(reports_, 2);
}

} // namespace
