// The frame of a selection: the common rotation and the rotation modulo 90, six points per object, a
// frame of zeros for unknown ids, and the hit test turning about the frame's top-left corner.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "title/document/model/ObjectMap.h"
#include "title/document/model/SelectionFrame.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

// Boxes go into a fresh 720 by 486 layout, and the selection calls are asked about them through a
// begin and an end pointer over an array of ids. The answers land in plain double arrays: two
// values for an origin, size or centre, eight for four corners. The last test feeds those answers
// back into the hit test, so both must agree on where a turned frame lies.
class SelectionFrameTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayoutSized(720, 486, 1.0));
        ASSERT_NE(layout_, nullptr);
    }
    // Size and rotation are written straight into the record after the object is made, so the
    // returned id already names a box of the wanted geometry.
    uint16_t Box(double x, double y, double w, double h, double degrees) {
        const uint16_t id = LDCreateObject(layout_, 0, x, y, 1);
        restrel::GE_RECORD* g = restrel::LookupGraphicObject(*layout_, id);
        g->size = {w, h};
        g->rotation = degrees;
        return id;
    }
    LDLayout layout_ = nullptr;
};

TEST_F(SelectionFrameTest, CommonRotation) {
    struct Case {
        double a, b, common;
        uint8_t modulo90;
    };
    // 30 and 30.0000001 count as equal and the first angle comes back exactly; 30 and 31 share
    // nothing; 10 and 100 differ by 90, so the common angle is 0 while the modulo-90 answer is 1.
    for (const Case& c : {Case{30, 30.0000001, 30, 1}, Case{30, 31, 0, 0}, Case{10, 100, 0, 1}}) {
        const uint16_t ids[2] = {Box(100, 100, 40, 20, c.a), Box(200, 150, 30, 30, c.b)};
        EXPECT_EQ(LDGetCommonRotation(layout_, ids, ids + 2), c.common) << c.a << " " << c.b;
        EXPECT_EQ(LDHaveCommonRotation(layout_, ids, ids + 2), c.modulo90) << c.a << " " << c.b;
    }
    const uint16_t unknown[2] = {900, 901};
    EXPECT_EQ(LDGetCommonRotation(layout_, unknown, unknown + 2), 0.0);
    // The outputs start at -1 so that a call which wrote nothing would fail the comparison with
    // zeros.
    double origin[2] = {-1, -1}, size[2] = {-1, -1}, corners[8];
    std::fill(corners, corners + 8, -1.0);
    LDGetSelectionOrigin(layout_, unknown, unknown + 2, origin);
    LDGetSelectionSize(layout_, unknown, unknown + 2, size);
    LDGetSelectionCorners(layout_, unknown, unknown + 2, corners);
    EXPECT_EQ(std::vector<double>(origin, origin + 2), std::vector<double>(2, 0.0));
    EXPECT_EQ(std::vector<double>(size, size + 2), std::vector<double>(2, 0.0));
    EXPECT_EQ(std::vector<double>(corners, corners + 8), std::vector<double>(8, 0.0));
    const double tol[2] = {0.5, 0.5}, at[2] = {0, 0};
    // The tested point lies right on the zero frame, yet nothing may be hit, because no id in the
    // range names an object.
    EXPECT_EQ(LDHitTestSelectionHandles(layout_, unknown, unknown + 2, at, tol), 0);
    EXPECT_EQ(LDHitTestSelectionFrame(layout_, unknown, unknown + 2, {0, 0}, tol), 0);
}

TEST_F(SelectionFrameTest, SixPointsPerObjectAndTheirExtent) {
    const uint16_t ids[3] = {Box(100, 100, 40, 20, 0), 999, Box(200, 150, 30, 30, 0)};
    restrel::GroupPointsByObject collector;
    restrel::CollectObjectPoints(*layout_, ids, ids + 3, 0.0, collector);
    ASSERT_EQ(collector.points.size(), 12u) << "an unknown id gives nothing";
    // Ranges are half open and exist only for ids that were found: the third id owns points 6 to
    // 11, and 999 leaves no empty range between the two.
    EXPECT_EQ(collector.ranges, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 6}, {6, 12}}));
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const restrel::Point2& p : collector.points) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    double origin[2] = {}, size[2] = {};
    LDGetSelectionOrigin(layout_, ids, ids + 3, origin);
    LDGetSelectionSize(layout_, ids, ids + 3, size);
    EXPECT_EQ(origin[0], minX);
    EXPECT_EQ(origin[1], minY);
    EXPECT_EQ(size[0], maxX - minX);
    EXPECT_EQ(size[1], maxY - minY);
    const restrel::GroupPointsByObject copy(collector);
    EXPECT_EQ(copy.ranges, collector.ranges);
}

TEST_F(SelectionFrameTest, TheHitTestTurnsAboutTheTopLeftCorner) {
    const uint16_t ids[2] = {Box(100, 100, 80, 40, 30), Box(220, 160, 50, 30, 30)};
    double corners[8] = {};
    LDGetSelectionCorners(layout_, ids, ids + 2, corners);
    double origin[2] = {};
    LDGetSelectionOrigin(layout_, ids, ids + 2, origin);
    EXPECT_EQ(corners[0], origin[0]);
    EXPECT_EQ(corners[1], origin[1]);
    const double tol[2] = {0.5, 0.5};
    // Corner i starts at corners + 2 * i and answers to code 10 + 2 * i. With the frame turned by
    // 30 degrees, turning about another point would move the handles away from these corners.
    const int32_t codes[4] = {10, 12, 14, 16};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(LDHitTestSelectionHandles(layout_, ids, ids + 2, corners + 2 * i, tol), codes[i]) << i;
    double centre[2] = {};
    LDGetSelectionCenter(layout_, ids, ids + 2, centre);
    EXPECT_EQ(LDHitTestSelectionHandles(layout_, ids, ids + 2, centre, tol), 1);
    EXPECT_EQ(LDHitTestSelectionFrame(layout_, ids, ids + 2, {centre[0], centre[1]}, tol), 1);
    EXPECT_EQ(LDGetSelectionHandleCursor(layout_, ids, ids + 2, 10), 17);
    EXPECT_EQ(LDGetSelectionHandleCursor(layout_, ids, ids + 2, 20), 27);
}

} // namespace
