// Resizing and placing a selection as one block: the corner and from-centre drags of two graphics, two
// drags from one snapshot, turning over past the anchor (never for a free text line), a deleted member,
// a flat selection that cannot be sized, and moves of plain and turned selections.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "title/document/model/DrawAttributes.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::Point2;

// Drags and moves are applied to small selections, and the resulting boxes are read back and
// compared with arithmetic done in the test. A drag needs a SelectionGeometry made beforehand: it
// remembers the selection as it was at creation, and LDTransformSelection works from that memory
// and not from the current state of the objects. The snapshot is released with
// LDFreeSelectionGeometry at the end. Moving and sizing by LDMoveSelectionTo and
// LDSetSelectionSize need no snapshot and take the ids directly.
class SelectionTransformTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayoutSized(720, 486, 1.0));
        ASSERT_NE(layout_, nullptr);
    }
    // The rotation defaults to 0, which keeps Frame and the selection's own origin and size on the
    // same axes in most of the tests.
    uint16_t Box(double x, double y, double w, double h, double degrees = 0.0) {
        const uint16_t id = LDCreateObject(layout_, 0, x, y, 1);
        restrel::GE_RECORD* g = restrel::LookupGraphicObject(*layout_, id);
        g->size = {w, h};
        g->rotation = degrees;
        return id;
    }
    // Left, top, width, height of the unrotated bounds.
    std::array<double, 4> Frame(uint16_t id) {
        double box[4] = {};
        EXPECT_EQ(LDGetObjectBounds(layout_, id, box, 0xD), 1);
        // The bounds arrive as left, top, right and bottom; the differences turn the last two into
        // width and height, so a move and a resize show up in separate elements.
        return {box[0], box[1], box[2] - box[0], box[3] - box[1]};
    }
    // Compares within 1e-9, since the scaled values pass through floating-point products and would
    // not match to the last bit.
    static void ExpectFrame(const std::array<double, 4>& got, const std::array<double, 4>& want,
                            const std::string& what) {
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " [" << i << "]";
    }
    LDLayout layout_ = nullptr;
};

TEST_F(SelectionTransformTest, CornerDragScalesBoxesAndDistancesAboutTheTopLeft) {
    const uint16_t ids[2] = {Box(100, 100, 40, 20), Box(200, 150, 30, 30)};
    const auto a = Frame(ids[0]), b = Frame(ids[1]);
    double origin[2] = {}, size[2] = {};
    LDGetSelectionOrigin(layout_, ids, ids + 2, origin);
    LDGetSelectionSize(layout_, ids, ids + 2, size);
    restrel::SelectionGeometry* s = LDCreateSelectionGeometry(layout_, ids, ids + 2);
    ASSERT_NE(s, nullptr);
    // Without rotation, origin plus size is the bottom-right corner, the point that handle 14
    // drags while the top left stays fixed.
    const Point2 corner{origin[0] + size[0], origin[1] + size[1]};
    // A first drag elsewhere, then the wanted one: the snapshot makes the second stand alone.
    EXPECT_EQ(LDTransformSelection(layout_, 14, {corner.x + 50, corner.y - 30}, 0, 0, s), 1);
    // Pulling the corner out by a tenth of the width and a tenth of the height gives a factor of
    // 1.1 on both axes.
    EXPECT_EQ(LDTransformSelection(layout_, 14, {corner.x + size[0] / 10, corner.y + size[1] / 10}, 0, 0, s),
              1);
    // Distances from the origin scale like the sizes: a left edge 50 from the origin ends 55 from
    // it. The lambda reads origin by reference, so it has to be used before origin is filled again
    // for the second selection.
    auto scaled = [&](const std::array<double, 4>& f) {
        return std::array<double, 4>{origin[0] + (f[0] - origin[0]) * 1.1,
                                     origin[1] + (f[1] - origin[1]) * 1.1, f[2] * 1.1, f[3] * 1.1};
    };
    ExpectFrame(Frame(ids[0]), scaled(a), "first");
    ExpectFrame(Frame(ids[1]), scaled(b), "second");

    // From the centre: the centre stays and the size grows by twice the movement.
    const uint16_t more[2] = {Box(300, 300, 40, 20), Box(360, 330, 20, 20)};
    double centre[2] = {}, before[2] = {};
    LDGetSelectionCenter(layout_, more, more + 2, centre);
    LDGetSelectionSize(layout_, more, more + 2, before);
    LDGetSelectionOrigin(layout_, more, more + 2, origin);
    restrel::SelectionGeometry* t = LDCreateSelectionGeometry(layout_, more, more + 2);
    // The flag before the snapshot asks for scaling about the centre. The corner moves by 5 and 4,
    // the opposite corner moves as far the other way, and the size therefore grows by 10 and 8.
    EXPECT_EQ(
        LDTransformSelection(layout_, 14, {origin[0] + before[0] + 5, origin[1] + before[1] + 4}, 0, 1, t),
        1);
    double after[2] = {}, centreAfter[2] = {};
    LDGetSelectionSize(layout_, more, more + 2, after);
    LDGetSelectionCenter(layout_, more, more + 2, centreAfter);
    EXPECT_NEAR(after[0], before[0] + 10, 1e-9);
    EXPECT_NEAR(after[1], before[1] + 8, 1e-9);
    EXPECT_NEAR(centreAfter[0], centre[0], 1e-9);
    EXPECT_NEAR(centreAfter[1], centre[1], 1e-9);
    LDFreeSelectionGeometry(t);
    LDFreeSelectionGeometry(s);
    // Freeing a null snapshot is allowed and does nothing that the test would notice.
    LDFreeSelectionGeometry(nullptr);
}

TEST_F(SelectionTransformTest, PastTheAnchorTurnsOverUnlessAFreeLineIsSelected) {
    const uint16_t ids[2] = {Box(100, 100, 40, 20), Box(160, 100, 20, 20)};
    double origin[2] = {}, size[2] = {};
    LDGetSelectionOrigin(layout_, ids, ids + 2, origin);
    LDGetSelectionSize(layout_, ids, ids + 2, size);
    restrel::SelectionGeometry* s = LDCreateSelectionGeometry(layout_, ids, ids + 2);
    const auto a = Frame(ids[0]);
    // The left handle dragged 20 past the right edge: 20 wide, turned over, anchored at the old right.
    EXPECT_EQ(LDTransformSelection(layout_, 17, {origin[0] + size[0] + 20, origin[1]}, 0, 0, s), 3);
    // Both members have to be mirrored, not just the first, or the block would no longer be a
    // mirror image of itself.
    for (uint16_t id : ids) EXPECT_TRUE(restrel::IsMirroredX(*restrel::LookupObject(*layout_, id))) << id;
    double now[2] = {}, at[2] = {};
    LDGetSelectionSize(layout_, ids, ids + 2, now);
    LDGetSelectionOrigin(layout_, ids, ids + 2, at);
    EXPECT_NEAR(now[0], 20.0, 1e-9);
    EXPECT_NEAR(at[0], origin[0] + size[0], 1e-9);
    // Back again: as it was.
    EXPECT_EQ(LDTransformSelection(layout_, 17, {origin[0], origin[1]}, 0, 0, s), 1);
    EXPECT_FALSE(restrel::IsMirroredX(*restrel::LookupObject(*layout_, ids[0])));
    ExpectFrame(Frame(ids[0]), a, "restored");
    LDFreeSelectionGeometry(s);

    const uint16_t line = LDCreateObject(layout_, 0, 300, 200, 13);
    restrel::TextCaret caret{line, 0, 0, 0};
    const std::u16string text = u"word";
    LDInsertText(layout_, &caret, text.data(), uint32_t(text.size()), 0);
    const uint16_t mixed[2] = {Box(200, 300, 40, 20), line};
    LDGetSelectionOrigin(layout_, mixed, mixed + 2, origin);
    LDGetSelectionSize(layout_, mixed, mixed + 2, size);
    restrel::SelectionGeometry* m = LDCreateSelectionGeometry(layout_, mixed, mixed + 2);
    // The same overshoot as above now answers 1, because the text line in the selection rules out
    // turning over.
    EXPECT_EQ(LDTransformSelection(layout_, 17, {origin[0] + size[0] + 20, origin[1]}, 0, 0, m), 1);
    EXPECT_FALSE(restrel::IsMirroredX(*restrel::LookupObject(*layout_, mixed[0])));
    // Clamping to a width of 1 means a factor of 1 / size[0], so the 40-wide box ends 40 / size[0]
    // wide; in a selection 160 wide that would be 0.25.
    const double graphicWidth = Frame(mixed[0])[2];
    EXPECT_NEAR(graphicWidth, 40.0 / size[0], 1e-9) << "the selection is clamped to 1 wide, not turned over";
    LDFreeSelectionGeometry(m);
}

TEST_F(SelectionTransformTest, RefusedAndUnchanged) {
    const uint16_t ids[2] = {Box(100, 100, 40, 20), Box(200, 150, 30, 30)};
    restrel::SelectionGeometry* s = LDCreateSelectionGeometry(layout_, ids, ids + 2);
    EXPECT_EQ(LDTransformSelection(layout_, 14, {300, 300}, 0, 0, nullptr), 0);
    // The member goes after the snapshot was made, so the snapshot still names an object that the
    // layout no longer has.
    ASSERT_EQ(LDDeleteObject(layout_, ids[1]), 1);
    const auto a = Frame(ids[0]);
    // One absent member refuses the whole transform, with or without the two flags. The remaining
    // box must not move, as a half-applied drag would break the block apart.
    EXPECT_EQ(LDTransformSelection(layout_, 14, {300, 300}, 0, 0, s), 0);
    EXPECT_EQ(LDTransformSelection(layout_, 14, {100, 100}, 1, 1, s), 0);
    ExpectFrame(Frame(ids[0]), a, "after a refused transform");
    LDFreeSelectionGeometry(s);

    // Flat graphics along one horizontal line: no height to scale.
    const uint16_t flat[2] = {Box(100, 200, 40, 0), Box(200, 200, 30, 0)};
    const auto f0 = Frame(flat[0]), f1 = Frame(flat[1]);
    const double wanted[2] = {500, 50};
    // The call returns nothing to check, so the unchanged frames are the evidence. The width of
    // 500 could be reached, but it is not applied on its own when the height has nothing to scale.
    LDSetSelectionSize(layout_, flat, flat + 2, wanted);
    ExpectFrame(Frame(flat[0]), f0, "flat first");
    ExpectFrame(Frame(flat[1]), f1, "flat second");
}

TEST_F(SelectionTransformTest, SizeAndMove) {
    // An id naming nothing comes first: each object still takes its own points.
    const uint16_t ids[3] = {999, Box(100, 100, 40, 20), Box(200, 150, 30, 30)};
    const auto a = Frame(ids[1]), b = Frame(ids[2]);
    double origin[2] = {};
    LDGetSelectionOrigin(layout_, ids, ids + 3, origin);
    LDMoveSelectionTo(layout_, ids, ids + 3, origin);
    ExpectFrame(Frame(ids[1]), a, "moved to its own origin");
    ExpectFrame(Frame(ids[2]), b, "moved to its own origin");
    // Taking the target relative to the origin makes the expected shift plain: 7 to the right and
    // 3 up, the same for both boxes, with widths and heights untouched.
    const double target[2] = {origin[0] + 7, origin[1] - 3};
    LDMoveSelectionTo(layout_, ids, ids + 3, target);
    ExpectFrame(Frame(ids[1]), {a[0] + 7, a[1] - 3, a[2], a[3]}, "moved");
    ExpectFrame(Frame(ids[2]), {b[0] + 7, b[1] - 3, b[2], b[3]}, "moved");

    double size[2] = {};
    LDGetSelectionSize(layout_, ids, ids + 3, size);
    // Doubling starts from the moved position, so the origin checked below is target: sizing keeps
    // the top left where it is.
    const double doubled[2] = {size[0] * 2, size[1] * 2};
    LDSetSelectionSize(layout_, ids, ids + 3, doubled);
    double now[2] = {}, at[2] = {};
    LDGetSelectionSize(layout_, ids, ids + 3, now);
    LDGetSelectionOrigin(layout_, ids, ids + 3, at);
    EXPECT_NEAR(now[0], doubled[0], 1e-9);
    EXPECT_NEAR(now[1], doubled[1], 1e-9);
    EXPECT_NEAR(at[0], target[0], 1e-9);
    EXPECT_NEAR(at[1], target[1], 1e-9);
    EXPECT_NEAR(Frame(ids[1])[2], a[2] * 2, 1e-9);

    // A turned selection moves along the layout's axes.
    const uint16_t turned[2] = {Box(300, 300, 40, 20, 30), Box(380, 320, 20, 20, 30)};
    double c0[8] = {}, c1[8] = {};
    // Corners are compared here because Frame reports unrotated bounds, which would not show where
    // a turned box really lies.
    LDGetObjectCorners(layout_, turned[0], c0);
    LDGetSelectionOrigin(layout_, turned, turned + 2, origin);
    const double to[2] = {origin[0] - 11, origin[1] + 6};
    LDMoveSelectionTo(layout_, turned, turned + 2, to);
    LDGetObjectCorners(layout_, turned[0], c1);
    // The four corners shift by exactly (-11, 6). A move along axes turned by 30 degrees would mix
    // the two amounts and fail on both coordinates.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c1[2 * i], c0[2 * i] - 11, 1e-9) << i;
        EXPECT_NEAR(c1[2 * i + 1], c0[2 * i + 1] + 6, 1e-9) << i;
    }
}

} // namespace
