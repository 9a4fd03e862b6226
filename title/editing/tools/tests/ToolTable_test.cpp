// The tool table's constant rows against their text: creation ids, the tools enumeration's rows, the
// grab-handle cursors, the keyboard shortcuts, octant snapping and the drag rectangle.
#include "title/editing/tools/ToolTable.h"

#include "title/framework/tests/StructureTesting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

namespace {

using namespace Lumaret::Implementation;
using structure_testing::GuidText;

// The loop runs past both ends of each range, so 99, 131, 399 and 411 are checked along with the
// ends themselves. Being a creation id doesn't imply having a table row: 1, 4 and 400 qualify here
// but have none.
TEST(ToolTable, CreationIdsAreOneFourAndTheTwoRanges) {
    for (ToolId id = -2; id <= 600; ++id) {
        const bool expected = id == 1 || id == 4 || (id >= 100 && id <= 130) || (id >= 400 && id <= 410);
        EXPECT_EQ(IsCreationToolId(id), expected) << id;
    }
}

// Each pair is checked in both directions. Rows don't follow id order, as 102 sits in row 11 after
// 106 in row 10, so inserting or sorting rows changes these answers.
TEST(ToolTable, RowsAreTheEnumerationsAndIdsWithoutOneGiveRowZero) {
    const struct {
        ToolId id;
        int32_t row;
    } rows[] = {{500, 0},  {0, 1},    {200, 2},  {204, 3},  {205, 4},  {100, 5},  {101, 6},  {103, 7},
                {104, 8},  {105, 9},  {106, 10}, {102, 11}, {107, 12}, {110, 13}, {111, 14}, {112, 15},
                {113, 16}, {114, 17}, {115, 18}, {116, 19}, {130, 20}, {120, 21}, {121, 22}, {123, 23},
                {206, 24}, {409, 25}, {410, 26}, {402, 27}, {403, 28}, {408, 29}};
    for (const auto& row : rows) {
        EXPECT_EQ(ToolTableRowOf(row.id), row.row) << row.id;
        EXPECT_EQ(ToolIdOfRow(row.row), row.id);
    }
    // Row 0 is also the true row of 500, so this answer alone doesn't tell an unknown id from
    // Select-Move. The reverse lookup does mark a miss, with -1.
    for (ToolId without : {1, 2, 3, 4, 5, 310, 311, 400, 401, 405, 406, 407, -1, 9999})
        EXPECT_EQ(ToolTableRowOf(without), 0) << without;
    EXPECT_EQ(ToolIdOfRow(30), -1);
    EXPECT_EQ(ToolIdOfRow(-1), -1);
}

// Resize handles four apart share a cursor, such as 10 and 14 with 130. Rotation handles have
// their own, 400 plus 10 for each step from 20, so 24 gives 440. The numbers just outside both
// ranges fall back to 10.
TEST(ToolTable, GrabHandleCursors) {
    const struct {
        int32_t handle;
        uint32_t cursor;
    } rows[] = {{10, 130}, {14, 130}, {11, 110}, {15, 110}, {12, 120}, {16, 120}, {13, 100}, {17, 100},
                {20, 400}, {21, 410}, {22, 420}, {23, 430}, {24, 440}, {25, 450}, {26, 460}, {27, 470},
                {0, 10},   {1, 10},   {2, 10},   {9, 10},   {18, 10},  {19, 10},  {28, 10},  {-5, 10}};
    for (const auto& row : rows) EXPECT_EQ(GrabHandleCursor(row.handle), row.cursor) << row.handle;
}

TEST(ToolTable, ShortcutRowsInTheirOrder) {
    const struct {
        int32_t key;
        uint32_t flags;
        const char* guid;
    } rows[] = {
#include "title/editing/tools/tests/ShortcutRows.inc"
    };
    // Rows are compared by position, so order counts as much as content. The size check must stop
    // the test first, or the loop could read past the shorter table.
    ASSERT_EQ(std::size(rows), std::size(kShortcutEntries));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(kShortcutEntries[i].virtualKey, rows[i].key) << i;
        EXPECT_EQ(kShortcutEntries[i].flags, rows[i].flags) << i;
        EXPECT_EQ(GuidText(kShortcutEntries[i].action), rows[i].guid) << i;
    }
}

// Down means towards the smaller number, not towards zero: 22.5 gives 0, but -22.5 gives -45. The
// result is not wrapped either, so 350 becomes 360 and not 0.
TEST(ToolTable, SnapToOctantRoundsAnExactHalfDown) {
    const struct {
        double in, out;
    } rows[] = {{22.5, 0},  {22.6, 45},   {-10, 0},     {350, 360}, {0, 0},   {67.5, 45},
                {67.6, 90}, {-22.6, -45}, {-22.5, -45}, {180, 180}, {30, 45}, {20, 0}};
    for (const auto& row : rows) EXPECT_DOUBLE_EQ(SnapToOctant(row.in), row.out) << row.in;
}

// Both drags span the same corners in opposite directions. The smaller coordinates become the
// origin and the sizes are the distances, 40 - 10 = 30 and 70 - 20 = 50, so the drag direction is
// lost.
TEST(ToolTable, DragRectangleNeverNegative) {
    const DragRect down = NormalizeDragRect(10, 20, 40, 70);
    const DragRect up = NormalizeDragRect(40, 70, 10, 20);
    for (const DragRect& r : {down, up}) {
        EXPECT_DOUBLE_EQ(r.x, 10);
        EXPECT_DOUBLE_EQ(r.y, 20);
        EXPECT_DOUBLE_EQ(r.width, 30);
        EXPECT_DOUBLE_EQ(r.height, 50);
    }
    const DragRect point = NormalizeDragRect(5, 6, 5, 6);
    EXPECT_EQ(point.width, 0);
    EXPECT_EQ(point.height, 0);
}

// The rounded constant is part of the contract. Full pi differs by a little under one part in a
// million, far more than EXPECT_DOUBLE_EQ tolerates, so swapping it in fails here.
TEST(ToolTable, PiIsTakenAsFiveDigits) {
    EXPECT_DOUBLE_EQ(kPi, 3.14159);
    EXPECT_DOUBLE_EQ(kDegreesPerRadian, 180.0 / 3.14159);
    EXPECT_DOUBLE_EQ(kRadiansPerDegree, 3.14159 / 180.0);
}

} // namespace
