// The repaint region of a render-queue entry: box arithmetic, the changed region between two location
// lists, location lists of a real document, and the grid's coalescing into bands.
#include "title/layout/RenderRegions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "title/layout/tests/BoxChecks.h"
#include "title/layout/tests/LayoutTesting.h"

namespace layout_tests {
namespace {

using Lumaret::Box;
using Lumaret::ChangedObject;
using Lumaret::Implementation::AppendChangedRegion;
using Lumaret::Implementation::BoundingBox;
using Lumaret::Implementation::BuildLocationList;
using Lumaret::Implementation::IntersectBoxes;
using Lumaret::Implementation::LocationEntry;
using Lumaret::Implementation::LocationList;
using Lumaret::Implementation::RegionGrid;
using Lumaret::Implementation::SubtractBox;

// Keeps the order and drops boxes without area. The region code may emit such boxes (SubtractBox
// hands back four parts even when some are empty), so the changed-region table can list just the
// rectangles that matter.
std::vector<Box> NonEmpty(const std::vector<Box>& boxes) {
    std::vector<Box> kept;
    for (const Box& box : boxes)
        if (!Lumaret::Implementation::IsThinBox(box)) kept.push_back(box);
    return kept;
}

// Runs one full round on a fresh grid. Reset has to come first, since it lays out the cells that
// Add sorts boxes into and Collect reads back.
std::vector<Box> Coalesce(int32_t cellWidth, int32_t cellHeight, const Box& area,
                          const std::vector<Box>& boxes) {
    RegionGrid grid;
    grid.Reset(cellWidth, cellHeight, area);
    for (const Box& box : boxes) grid.Add(box);
    std::vector<Box> out;
    grid.Collect(out);
    return out;
}

TEST(RenderRegions, BoxArithmetic) {
    // The shared part runs from 5 to 10 on both axes, hence 5 wide and 5 high.
    EXPECT_EQ(IntersectBoxes({0, 0, 10, 10}, {5, 5, 10, 10}), (Box{5, 5, 5, 5}));
    EXPECT_EQ(IntersectBoxes({0, 0, 10, 10}, {10, 0, 10, 10}), Box{}) << "touching edges share nothing";
    EXPECT_EQ(IntersectBoxes({0, 0, 10, 0.0000005}, {0, 0, 10, 10}), Box{}) << "a thin box is empty";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN in the origin or in a size gives the empty box, so it cannot spread into later
    // arithmetic.
    EXPECT_EQ(IntersectBoxes({nan, 0, 10, 10}, {0, 0, 10, 10}), Box{});
    EXPECT_EQ(IntersectBoxes({0, 0, nan, 10}, {0, 0, 10, 10}), Box{});

    const std::vector<Box> some{{5, 5, 1, 1}, {0, 0, 0, 100}, {-2, 3, 4, 4}};
    // Right edges are 6 and 2, bottoms 6 and 7: x runs from -2 to 6 and y from 3 to 7. Counting
    // the thin box would have stretched y to 0 .. 100.
    EXPECT_EQ(BoundingBox(some.data(), some.data() + some.size()), (Box{-2, 3, 8, 4}))
        << "the thin box is left out";
    EXPECT_EQ(BoundingBox(some.data(), some.data()), Box{});

    // b inside a: a band above, one below, and the two sides within b's rows.
    const auto parts = SubtractBox({0, 0, 100, 100}, {20, 30, 10, 40});
    // The four parts never overlap: 3000 + 3000 + 800 + 2800 = 9600, which is 100 x 100 less the
    // 400 of b.
    EXPECT_EQ(parts[0], (Box{0, 0, 100, 30}));
    EXPECT_EQ(parts[1], (Box{0, 70, 100, 30}));
    EXPECT_EQ(parts[2], (Box{0, 30, 20, 40}));
    EXPECT_EQ(parts[3], (Box{30, 30, 70, 40}));
    // Boxes that lie apart give four empty parts, not a back whole. The result alone therefore
    // can't tell "apart" from "covered", and a caller has to test for an overlap itself.
    for (const Box& part : SubtractBox({0, 0, 10, 10}, {20, 20, 5, 5})) EXPECT_EQ(part, Box{});
    for (const Box& part : SubtractBox({0, 0, 10, 10}, {-5, -5, 30, 30})) EXPECT_EQ(part, Box{}) << "covered";
}

// The coalescing cases, one row each: the area, the cell size, the boxes added, the rectangles out.
struct CoalesceCase {
    const char* name;
    Box area;
    int32_t cellWidth, cellHeight;
    std::vector<Box> boxes;
    // Compared in order as well as in value. Some widths are written as sums, such as (10.001 +
    // 10) - 10.001, to round the same way as a right edge minus a left edge.
    std::vector<Box> expected;
};

// Unit boxes with one-unit gaps, too wide to merge, so each stays a rectangle of its own. Row(51)
// ends at 2 * 50 + 1 = 101, the width expected of its bounding box.
std::vector<Box> Row(int count) {
    std::vector<Box> boxes;
    for (int n = 0; n < count; ++n) boxes.push_back(Box{double(2 * n), 0, 1, 1});
    return boxes;
}

TEST(RenderRegions, CoalescingTable) {
    const Box area{0, 0, 256, 256};
    // In the overlapping pair the edges cut y at 0, 25, 50 and 75. The middle band holds both
    // boxes and joins them to 0 .. 150, the outer bands hold one each. In the last row the grid is
    // one whole 256-unit cell over a 100-unit area: the box loses its 10 units left of 0 but keeps
    // its bottom at 120.
    const std::vector<CoalesceCase> cases{
        {"overlapping pair",
         area,
         256,
         256,
         {{0, 0, 100, 50}, {50, 25, 100, 50}},
         {{0, 0, 100, 25}, {0, 25, 150, 25}, {50, 50, 100, 25}}},
        {"gap of 0.00005 merges",
         area,
         256,
         256,
         {{0, 0, 10, 10}, {10.00005, 0, 10, 10}},
         {{0, 0, 10.00005 + 10, 10}}},
        {"gap of 0.001 stays",
         area,
         256,
         256,
         {{0, 0, 10, 10}, {10.001, 0, 10, 10}},
         {{0, 0, 10, 10}, {10.001, 0, (10.001 + 10) - 10.001, 10}}},
        {"51 boxes: their bounding box", area, 256, 256, Row(51), {{0, 0, 101, 1}}},
        {"50 boxes: bands", area, 256, 256, Row(50), Row(50)},
        {"split at the cell edge, cells never joined",
         {0, 0, 1000, 600},
         500,
         300,
         {{490, 0, 20, 10}},
         {{490, 0, 10, 10}, {500, 0, 10, 10}}},
        {"cells in row-major order",
         {0, 0, 1000, 600},
         500,
         300,
         {{600, 400, 10, 10}, {10, 400, 10, 10}, {700, 10, 5, 5}},
         {{700, 10, 5, 5}, {10, 400, 10, 10}, {600, 400, 10, 10}}},
        {"stacked boxes stay two bands, the top first",
         area,
         256,
         256,
         {{0, 10, 10, 10}, {0, 0, 10, 10}},
         {{0, 0, 10, 10}, {0, 10, 10, 10}}},
        {"empty boxes dropped", area, 256, 256, {{5, 5, 0, 10}, {5, 5, 10, 0.0000001}}, {}},
        {"beyond the area dropped", area, 256, 256, {{300, 300, 10, 10}, {-50, -50, 10, 10}}, {}},
        {"clipped to the grid", {0, 0, 100, 100}, 256, 256, {{-10, 90, 30, 30}}, {{0, 90, 20, 30}}},
    };
    for (const CoalesceCase& row : cases)
        EXPECT_EQ(Coalesce(row.cellWidth, row.cellHeight, row.area, row.boxes), row.expected) << row.name;
}

TEST(RenderRegions, GridLayoutFromTheAreaAndBadAreas) {
    RegionGrid grid;
    grid.Reset(256, 256, {10.5, -3.25, 600, 257});
    // x0 = 10, right edge ⌈610.5⌉ = 611: 601 units → 3 columns; y0 = -4, bottom ⌈253.75⌉ = 254 → 2 rows.
    EXPECT_EQ(grid.Columns(), 3);
    // 254 - (-4) = 258 units, two more than one 256-unit cell holds, so a second row is needed.
    EXPECT_EQ(grid.Rows(), 2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The last area is finite, yet its origin fits no integer type, so a check for NaN and
    // infinity alone would not catch it.
    for (const Box& bad : {Box{}, Box{0, 0, -100, 50}, Box{nan, 0, 100, 100}, Box{0, 0, inf, 10},
                           Box{0, 0, 100, nan}, Box{1e300, 0, 10, 10}}) {
        // The same grid is reused on purpose: the 3 x 2 layout from before must not survive a
        // Reset with a bad area.
        grid.Reset(256, 256, bad);
        EXPECT_EQ(grid.Columns() * grid.Rows(), 0);
        // With no cells there is nowhere to put a box, so Add has to ignore it rather than index a
        // cell.
        grid.Add({0, 0, 10, 10});
        std::vector<Box> out;
        grid.Collect(out);
        EXPECT_TRUE(out.empty());
    }
    // A huge visible area gets wider cells rather than millions of them.
    grid.Reset(256, 256, {0, 0, 1e8, 1e8});
    // At 256 units a cell this area would take 390625 columns and as many rows, about 1.5e11
    // cells. That product overflows 32 bits, hence the 64-bit multiplication.
    EXPECT_LE(int64_t(grid.Columns()) * grid.Rows(), RegionGrid::kCellLimit);
    grid.Add({5, 5, 10, 10});
    std::vector<Box> out;
    grid.Collect(out);
    EXPECT_EQ(out, (std::vector<Box>{{5, 5, 10, 10}}));
    // Zero or negative cell sizes from a caller become one unit.
    grid.Reset(0, -5, {0, 0, 3, 2});
    // One number checks both counts: 3 columns and 2 rows give 3 * 10 + 2.
    EXPECT_EQ(grid.Columns() * 10 + grid.Rows(), 32);
}

TEST(RenderRegions, CellListsComeBackThroughAPoolOfAtMostAHundred) {
    RegionGrid grid;
    grid.Reset(1, 1, {0, 0, 20, 10});
    // One box in each of the 20 x 10 cells, so that 200 lists are in use when the next Reset takes
    // them back.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) grid.Add({double(x), double(y), 1, 1});
    grid.Reset(1, 1, {0, 0, 20, 10});
    EXPECT_EQ(grid.PoolSize(), RegionGrid::kPoolLimit) << "200 lists returned, 100 kept";
    // Three units wide over one-unit cells: three cells each draw a list from the pool. Collect
    // then returns three boxes, as neighbouring cells are not joined.
    grid.Add({0, 0, 3, 1});
    EXPECT_EQ(grid.PoolSize(), RegionGrid::kPoolLimit - 3);
    std::vector<Box> out;
    grid.Collect(out);
    EXPECT_EQ(out, (std::vector<Box>{{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}}));
}

// Derives the clip from the bounds and the area, the same relation the document test below checks
// on lists built by BuildLocationList.
LocationEntry Entry(uint16_t id, Box bounds, int32_t incremental, const Box& area) {
    return LocationEntry{id, bounds, IntersectBoxes(bounds, area), incremental};
}

// The changed-region cases: previous and current lists of one object 5 (with the background), the
// change list, the non-empty rectangles out in order.
TEST(RenderRegions, ChangedRegionTable) {
    const Box area{0, 0, 200, 100};
    // The places share x 15 .. 30. An incremental move thus leaves two strips 5 wide: 10 .. 15
    // uncovered by the old place and 30 .. 35 newly covered.
    const Box oldPlace{10, 10, 20, 20}, newPlace{15, 10, 20, 20};
    // Identical in both lists and never reported as changed, so it must add no rectangle;
    // otherwise the full area would show up in the results.
    const LocationEntry background = Entry(0, {0, 0, 200, 100}, 1, area);
    struct Case {
        const char* name;
        // Both lists are in rising id order in each case, which lets objects be paired by id: in
        // "gone and new", 4 has no partner and neither has 6.
        LocationList previous, current;
        // Pairs of object id and flags. Flag 2 forces a full repaint even where both entries are
        // incremental; flag 1 leaves the choice to the entries.
        std::vector<ChangedObject> changes;
        std::vector<Box> expected;
    };
    // The order of the output depends on the path taken: a reported object repainted in full gives
    // its new place first, one that moved unreported gives its old place first.
    const std::vector<Case> cases{
        {"flag 2 repaints new and old in full",
         {background, Entry(5, oldPlace, 1, area)},
         {background, Entry(5, newPlace, 1, area)},
         {{5, 2}},
         {newPlace, oldPlace}},
        {"incremental change repaints the difference",
         {background, Entry(5, oldPlace, 1, area)},
         {background, Entry(5, newPlace, 1, area)},
         {{5, 1}},
         {{10, 10, 5, 20}, {30, 10, 5, 20}}},
        {"incremental, apart: both places",
         {background, Entry(5, oldPlace, 1, area)},
         {background, Entry(5, {100, 50, 20, 20}, 1, area)},
         {{5, 1}},
         {oldPlace, {100, 50, 20, 20}}},
        {"not incremental: new and old",
         {background, Entry(5, oldPlace, 0, area)},
         {background, Entry(5, newPlace, 0, area)},
         {{5, 1}},
         {newPlace, oldPlace}},
        {"incremental flags differ: new and old",
         {background, Entry(5, oldPlace, 3, area)},
         {background, Entry(5, newPlace, 1, area)},
         {{5, 1}},
         {newPlace, oldPlace}},
        {"gone and new",
         {background, Entry(4, oldPlace, 0, area)},
         {background, Entry(6, newPlace, 0, area)},
         {},
         {oldPlace, newPlace}},
        {"rest of the longer list",
         {background},
         {background, Entry(5, newPlace, 0, area), Entry(9, oldPlace, 0, area)},
         {},
         {newPlace, oldPlace}},
        {"unchanged, not reported: nothing",
         {background, Entry(5, oldPlace, 1, area)},
         {background, Entry(5, oldPlace, 1, area)},
         {{7, 2}},
         {}},
        {"clipped to the area",
         {background},
         {background, Entry(5, {190, 90, 20, 20}, 0, area)},
         {},
         {{190, 90, 10, 10}}},
        // Moved without a change entry: the old place and the new one both hold stale pixels, whether
        // a larger id is listed or none.
        {"moved unreported, larger id listed",
         {background, Entry(5, oldPlace, 1, area)},
         {background, Entry(5, newPlace, 1, area)},
         {{7, 1}},
         {oldPlace, newPlace}},
        {"moved unreported, above every listed id",
         {background, Entry(5, oldPlace, 1, area)},
         {background, Entry(5, newPlace, 1, area)},
         {{3, 1}},
         {oldPlace, newPlace}},
        {"nothing changed: no rectangle",
         {background, Entry(5, oldPlace, 1, area)},
         {background, Entry(5, oldPlace, 1, area)},
         {},
         {}},
    };
    for (const Case& row : cases) {
        // A new vector for each case, because the region is appended to what is already there.
        std::vector<Box> out;
        AppendChangedRegion(row.previous, row.current, row.changes.data(),
                            row.changes.data() + row.changes.size(), out, area);
        EXPECT_EQ(NonEmpty(out), row.expected) << row.name;
    }
    // The empty change list over equal lists, fed to the grid, gives no rectangle at all.
    std::vector<Box> out;
    const LocationList same{background, Entry(5, oldPlace, 1, area)};
    // Two null pointers form a valid empty range of changes.
    AppendChangedRegion(same, same, nullptr, nullptr, out, area);
    // The raw output goes in without NonEmpty, since the grid drops empty boxes itself.
    EXPECT_TRUE(Coalesce(256, 256, area, out).empty());
}

class RenderRegionsDocument : public StartedLibrary {};

// Checks the list by its guarantees, whole units that enclose the object, rather than by exact
// bounds.
TEST_F(RenderRegionsDocument, LocationListOfADocumentSnapsOutwardAndClips) {
    LDLayout document = LDCreateLayoutSized(200, 100, 1.0);
    ASSERT_NE(document, nullptr);
    const uint16_t inside = AddRectangle(document, 10.25, 20.5, 30, 10);
    // Reaches 220 x 120, past the right and bottom edges, so its bounds and its clip must differ.
    const uint16_t edge = AddRectangle(document, 190, 90, 30, 30);
    AddRectangle(document, 500, 500, 10, 10); // beyond the area: not reported
    LDUpdateContentExtent(document);
    const Box area{0, 0, 200, 100};
    LocationList list;
    BuildLocationList(list, area, document);
    // Stops the test here on a wrong count, as the lines below index up to list[2].
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, 0) << "the background first";
    EXPECT_EQ(list[1].id, inside);
    EXPECT_EQ(list[2].id, edge);
    for (const LocationEntry& entry : list) {
        if (Lumaret::Implementation::IsThinBox(entry.bounds)) continue;
        for (const double value : {entry.bounds.x, entry.bounds.y, entry.bounds.width, entry.bounds.height})
            EXPECT_EQ(value, std::floor(value)) << "whole units";
        EXPECT_EQ(entry.clip, IntersectBoxes(entry.bounds, area));
    }
    EXPECT_LE(list[1].bounds.x, 10.0);
    // The object spans 10.25 .. 40.25. With whole-unit bounds the right edge is therefore at least
    // 41; rounding to nearest would give 40 and leave a sliver unpainted.
    EXPECT_GE(list[1].bounds.x + list[1].bounds.width, 40.25);
    EXPECT_EQ(list[2].clip.x + list[2].clip.width, 200.0);
    EXPECT_EQ(list[2].clip.y + list[2].clip.height, 100.0);

    // Appended, not replaced; nothing for a null document or a NaN area.
    BuildLocationList(list, area, nullptr);
    BuildLocationList(list, {std::numeric_limits<double>::quiet_NaN(), 0, 10, 10}, document);
    EXPECT_EQ(list.size(), 3u);
    BuildLocationList(list, area, document);
    // Three old entries plus three new ones: a caller that reuses a list has to clear it first.
    EXPECT_EQ(list.size(), 6u);
    LDDestroyLayout(document);
}

} // namespace
} // namespace layout_tests
