// The menu chain layout's geometry: rows, gaps, grid points, free areas and page counts.
#include <gtest/gtest.h>

#include <vector>

#include "dvd/session/engine/MenuChainLayout.h"

namespace menu_chain_layout_test {

TEST(MenuChainLayout, DistributeRowsBalancesShortAndFullRows) {
    const struct {
        int32_t n;
        int32_t m;
        std::vector<int32_t> rows;
    } cases[] = {
        {7, 3, {2, 3, 2}},
        {6, 3, {3, 3}},
        {5, 3, {2, 3}},
        {8, 3, {3, 2, 3}},
        {1, 4, {}},
        {3, 2, {1, 2}},
        {4, 1, {1, 1, 1, 1}},
        // Four rows copy a half that has no arrangement: none for the whole either.
        {20, 6, {}},
        {0, 3, {}},
        {3, 0, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(DistributeRows(c.n, c.m), c.rows) << c.n << " by " << c.m;
}

TEST(MenuChainLayout, GapsLeaveRatioMarginsAtBothEnds) {
    EXPECT_DOUBLE_EQ(GridGap(512, 100, 4, 0.5), 28);
    // Four items of 100 and three gaps of 28 leave 14 on each side: the first centre is 14 + 50.
    const auto [first, step] = AxisLayout(512, 100, 4, 0.5);
    EXPECT_DOUBLE_EQ(first, 64);
    EXPECT_DOUBLE_EQ(step, 128);
    EXPECT_DOUBLE_EQ(GridGap(300, 60, 1, 0.5), 240 / 0.75);
    EXPECT_DOUBLE_EQ(AxisLayout(300, 60, 1, 0.5).first, 150);
    EXPECT_LT(GridGap(100, 60, 2, 0.5), 0);
}

TEST(MenuChainLayout, OneButtonSitsAtTheCentreWhateverItsSize) {
    const DoubleRect area{64, 48, 512, 384};
    for (DoublePoint size : {DoublePoint{10, 10}, DoublePoint{2000, 2000}, DoublePoint{0, 0}}) {
        const std::vector<DoublePoint> points = PlaceButtonsOnGrid(area, size, 1, 0.5);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0], (DoublePoint{320, 240}));
    }
}

TEST(MenuChainLayout, RowsOfOneThenTwoWinOnlyWhenTenTimesTheirErrorStillWins) {
    // 300 x 300 with buttons of 50: [1, 2] has equal gaps of 100 both ways (error 0) and wins.
    std::vector<DoublePoint> points = PlaceButtonsOnGrid({0, 0, 300, 300}, {50, 50}, 3, 0.5);
    const std::vector<DoublePoint> square = {{150, 75}, {75, 225}, {225, 225}};
    EXPECT_EQ(points, square);
    // 300 x 200: [1, 2] differs by 50 (500 counted), one row of three by 150, one column by 316.
    points = PlaceButtonsOnGrid({0, 0, 300, 200}, {50, 50}, 3, 0.5);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[0].y, 100);
    EXPECT_DOUBLE_EQ(points[2].y, 100);
    EXPECT_DOUBLE_EQ(points[1].x - points[0].x, 100);
}

TEST(MenuChainLayout, TooManyButtonsGiveTheLargestNumberThatFits) {
    // Two buttons of 100 x 100 fit side by side in 250 x 120, a third does not.
    EXPECT_EQ(PlaceButtonsOnGrid({0, 0, 250, 120}, {100, 100}, 3, 0.3).size(), 2u);
    EXPECT_TRUE(PlaceButtonsOnGrid({0, 0, 50, 50}, {100, 100}, 2, 0.3).empty());
}

TEST(MenuChainLayout, LargestFreeRectCutsAroundObstaclesInOrder) {
    const DoubleRect area{0, 0, 100, 100};
    const struct {
        const char* what;
        std::vector<DoubleRect> obstacles;
        DoubleRect free;
    } cases[] = {
        {"no obstacle", {}, area},
        {"four equal strips: left wins", {{40, 40, 20, 20}}, {0, 0, 40, 100}},
        {"right widest", {{30, 45, 10, 10}}, {40, 0, 60, 100}},
        {"equal right and below: right wins", {{0, 0, 50, 50}}, {50, 0, 50, 100}},
        {"below widest", {{0, 0, 100, 20}}, {0, 20, 100, 80}},
        {"an obstacle beyond the right edge takes nothing", {{100, 0, 10, 10}}, area},
        {"an obstacle touching the left edge from outside cuts", {{-10, 0, 10, 30}}, {0, 0, 100, 100}},
        {"two obstacles", {{0, 0, 100, 20}, {0, 80, 100, 20}}, {0, 20, 100, 60}},
        {"covered", {{0, 0, 100, 100}}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(LargestFreeRect(area, c.obstacles, 0), c.free) << c.what;
    EXPECT_EQ(LargestFreeRect(area, {}, 20000), DoubleRect{});
}

TEST(MenuChainLayout, PagesTakeWhatFitsAndAtLeastOneButton) {
    const std::vector<DoubleRect> areas = {MenuChainLayout::kSafeArea};
    const std::vector<DoubleRect> small(10, DoubleRect{0, 0, 100, 60});
    EXPECT_EQ(PlanPageCounts(areas, small, 6), (std::vector<uint32_t>{6, 4}));
    // A second, smaller area holds two; the last area serves every later page.
    const std::vector<DoubleRect> twoAreas = {MenuChainLayout::kSafeArea, {0, 0, 250, 70}};
    EXPECT_EQ(PlanPageCounts(twoAreas, small, 6), (std::vector<uint32_t>{6, 2, 2}));
    // Buttons larger than the free area still get one page each instead of stopping the plan.
    const std::vector<DoubleRect> huge(3, DoubleRect{0, 0, 600, 400});
    EXPECT_EQ(CountFittingButtons(MenuChainLayout::kSafeArea, huge), 0u);
    EXPECT_EQ(PlanPageCounts(areas, huge, 6), (std::vector<uint32_t>{1, 1, 1}));
    EXPECT_TRUE(PlanPageCounts({}, small, 6).empty());
    EXPECT_TRUE(PlanPageCounts(areas, {}, 6).empty());
}

} // namespace menu_chain_layout_test
