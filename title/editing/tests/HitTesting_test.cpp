// What lies under the mouse: the object to act on among overlapping and listed objects, the grab
// handles of one object and of a selection with their positions and cursors, control points and
// path segments, and the character or chain position under a point.
#include <gtest/gtest.h>

#include <vector>

#include "title/editing/tests/SelectionTesting.h"

namespace selection_tests {
namespace {

using Lumaret::Implementation::ObjectHit;
using Lumaret::Implementation::ObjectTextPosition;
using Lumaret::Implementation::Point;

// Checks hit testing from the bare choice among records up to queries on a real layout.
// SelectBestHit gets hand-made hits first; the fixture then creates objects through the document
// library and asks about chosen points. In the records kind 0 is a part hit, 1 a handle box and 3
// an extent, while 4 stands for no result. Handles 10 to 17 run clockwise from the top-left
// corner, and 20 is a rotation zone. The queries take this tolerance of one unit each way, so
// points meant to miss a handle lie further off.
constexpr Point kTolerance{1, 1};

TEST(BestHit, PartHitsThenHandleBoxesThenExtents) {
    const auto hit = [](int32_t kind, uint16_t id, int32_t handle) {
        ObjectHit h;
        h.kind = kind;
        h.id = id;
        h.handle = handle;
        return h;
    };
    struct Case {
        const char* name;
        std::vector<ObjectHit> hits;
        uint16_t id;
        int32_t kind;
        bool handle;
    };
    // Kind decides before position: in the first row the part hit wins although it comes last.
    // Among equals the earlier record wins, so records run from the top-most object down. Handle 1
    // is the body and does not count as a handle, while 2, 14 and 20 do.
    const Case cases[] = {
        {"a part hit below an extent", {hit(3, 1, 0), hit(1, 2, 0), hit(0, 3, 14)}, 3, 0, true},
        {"a handle box before an extent", {hit(3, 1, 0), hit(1, 2, 0)}, 2, 1, false},
        {"the top-most extent", {hit(3, 1, 0), hit(3, 2, 0)}, 1, 3, false},
        {"a body hit is no handle", {hit(0, 5, 1), hit(0, 6, 10)}, 5, 0, false},
        {"an edge hit counts as a handle", {hit(0, 5, 2)}, 5, 0, true},
        {"a rotation zone counts as a handle", {hit(0, 5, 20)}, 5, 0, true},
        {"other kinds are never chosen", {hit(4, 7, 0), hit(2, 8, 0)}, 0, 4, false},
        {"nothing", {}, 0, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These start values equal the answer for no usable hit, so the last two rows hold whether
        // the call writes them or leaves them alone.
        uint16_t id = 0;
        int32_t kind = 4;
        bool handle = false;
        Lumaret::Implementation::SelectBestHit(c.hits, &id, &kind, &handle);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(handle, c.handle);
    }
}

class HitTests : public SelectionFixture {
protected:
    // A graphic 100 by 100 with its top-left corner at (x, y): primitive 10 is hit in its body only
    // as a handle box, primitive 1 in its filled inside.
    uint16_t Box(double x, double y, uint32_t primitive = 10, uint32_t layer = 0) {
        const uint16_t id = LDCreateObject(doc_, layer, x, y, primitive);
        EXPECT_NE(LDSetObjectWidth(doc_, id, 100), 0);
        EXPECT_NE(LDSetObjectHeight(doc_, id, 100), 0);
        return id;
    }
    // A path of a primitive through five points given in layout units, with straight segments.
    uint16_t Path(uint32_t primitive, const Point (&points)[5]) {
        const uint16_t id = LDCreateObject(doc_, 0, 300, 200, primitive);
        // A new path may have fewer than five points. The appended ones are placeholders at the
        // object's position, and the loop below then overwrites all five.
        while (LDGetControlPointCount(doc_, id) < 5) {
            const double extra[2] = {300, 200};
            EXPECT_GE(LDAppendControlPoint(doc_, id, extra), 0);
        }
        for (uint32_t n = 0; n < 5; ++n) {
            const double at[2] = {points[n].x, points[n].y};
            LDSetControlPointPart(doc_, id, 1, n, at, 0);
        }
        return id;
    }
    // Reaches the selection through its navigation base, which answers from the ids and layers
    // passed in. Calls that use the current selection go to selection_ directly.
    Lumaret::Implementation::LayoutStateNavigation& nav() { return selection_; }
};

TEST_F(HitTests, TheObjectToActOnAsATable) {
    // The second layer is needed for the object in layer 1; the queries below ask about layer 0.
    LDSetLayerCount(doc_, 2);
    // This box covers 100 to 200 both ways and the next one 150 to 250. So (175, 175) lies in
    // both, while (200, 200) is the lower one's corner handle and merely inside the higher one.
    const uint16_t lower = Box(100, 100);
    const uint16_t higher = Box(150, 150);
    const uint16_t filled = Box(400, 100); // over the corner of the next one
    const uint16_t under = Box(300, 0);
    // Its bottom-right corner (400, 100) is also the top-left corner of the filled box, so one
    // point touches a handle of each. Being lower in the stack, it can win there only by being
    // listed.
    LDMoveGroup(doc_, nav().GetObjectGroup(under), 0); // stacked below the filled one
    const uint16_t elsewhere = Box(100, 350, 10, 1);
    struct Case {
        const char* name;
        Point point;
        std::vector<uint16_t> listed;
        uint16_t object;      // HitTestObject
        uint16_t layerObject; // HitTestLayerObject
    };
    // The listed ids affect only the first query, which is why the two expected columns differ.
    // The point (92, 92) is eight units outside the corner of the lower box: past the resize
    // handle's tolerance but within the rotation zone, which counts only for listed objects.
    const Case cases[] = {
        {"overlapping handle boxes: the higher object", {175, 175}, {}, higher, higher},
        {"a handle of the lower beats the box of the higher", {200, 200}, {}, lower, lower},
        {"a rotation zone never picks an unlisted object", {92, 92}, {}, 0, 0},
        {"a rotation zone of a listed object", {92, 92}, {lower}, lower, 0},
        {"a listed resize handle under a higher object", {400, 100}, {under}, under, filled},
        {"the same point unlisted: the higher object", {400, 100}, {}, filled, filled},
        {"a listed object of another layer in its box", {150, 400}, {elsewhere}, elsewhere, 0},
        {"nothing under the point", {650, 450}, {lower}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nav().HitTestObject(c.point, 0, kTolerance, c.listed), c.object);
        EXPECT_EQ(nav().HitTestLayerObject(c.point, 0, kTolerance), c.layerObject);
    }
    // Only listed ids are considered, so the lower box is found beneath the higher one, and an
    // empty list finds nothing.
    EXPECT_EQ(nav().HitTestListedObject({175, 175}, 0, kTolerance, {lower}), lower);
    EXPECT_EQ(nav().HitTestListedObject({175, 175}, 0, kTolerance, {}), 0);
}

TEST_F(HitTests, CollectedRecordsHoldHandlesAndCursorsOfPartHitsOnly) {
    const uint16_t a = Box(100, 100);
    // One record is there beforehand to show that the call appends and does not clear the vector.
    std::vector<ObjectHit> hits(1);
    ASSERT_TRUE(nav().HitTestLayerObjects({100, 100}, 0, kTolerance, &hits));
    ASSERT_EQ(hits.size(), 2u); // appended
    EXPECT_EQ(hits[1].kind, 0);
    EXPECT_EQ(hits[1].id, a);
    EXPECT_EQ(hits[1].handle, 10);
    EXPECT_EQ(hits[1].cursor, LDGetHandleCursor(doc_, a, 10));
    // The middle of the box touches no part, so the record is a handle box with both handle and
    // cursor 0.
    ASSERT_TRUE(nav().HitTestLayerObjects({150, 150}, 0, kTolerance, &hits));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[2].kind, 1);
    EXPECT_EQ(hits[2].handle, 0);
    EXPECT_EQ(hits[2].cursor, 0);
    // An empty list makes the call fail. A list holding an id that no object has succeeds but adds
    // no record.
    EXPECT_FALSE(nav().HitTestListedObjects({150, 150}, kTolerance, {}, &hits));
    ASSERT_TRUE(nav().HitTestListedObjects({150, 150}, kTolerance, {999}, &hits));
    EXPECT_EQ(hits.size(), 3u);
    // The selection forwards its current layer and its objects.
    ASSERT_TRUE(selection_.SelectObject(a));
    selection_.Validate();
    hits.clear();
    ASSERT_TRUE(selection_.HitTestSelected(&hits, {150, 150}, kTolerance));
    ASSERT_TRUE(selection_.HitTestCurrentLayer(&hits, {150, 150}, kTolerance));
    // The object is both selected and in the current layer, so it is recorded twice; the two calls
    // do not remove duplicates.
    EXPECT_EQ(hits.size(), 2u);
    EXPECT_EQ(selection_.HitTestSelectionOrLayer({92, 92}, kTolerance), a); // its rotation zone
}

TEST_F(HitTests, HandlesOfOneObjectAndOfASelection) {
    const uint16_t a = Box(100, 100);
    const uint16_t b = Box(300, 100);
    // One object: its own handles and cursor, never a list's box.
    EXPECT_EQ(nav().HitTestObjectHandle({100, 100}, a, kTolerance), 10);
    // (200, 200) is the bottom-right corner of the first box, which is handle 14.
    EXPECT_EQ(nav().HitTestSelectionHandles({200, 200}, {a}, kTolerance), 14);
    EXPECT_EQ(nav().GetSelectionHandleCursor({a}, 14), LDGetHandleCursor(doc_, a, 14));
    EXPECT_EQ(nav().GetHandleCursor(a, 12), LDGetHandleCursor(doc_, a, 12));
    // With no objects to ask, the handle number itself comes back as the cursor.
    EXPECT_EQ(nav().GetSelectionHandleCursor({}, 13), 13);
    EXPECT_EQ(nav().HitTestSelectionHandles({100, 100}, {}, kTolerance), 0);
    Point handle;
    ASSERT_TRUE(nav().GetHandlePosition(a, 14, &handle));
    EXPECT_EQ(handle, (Point{200, 200}));

    // Turned alike (0 and 90 degrees) the list's corner is a resize handle; 0 and 30: a rotation one.
    struct Case {
        double rotation;
        int32_t handle;
    };
    for (const Case& c : {Case{90, 10}, Case{30, 20}}) {
        SCOPED_TRACE(c.rotation);
        ASSERT_NE(LDSetObjectRotation(doc_, b, c.rotation), 0);
        Point c0, c1, c3, c2;
        // The corners are fetched again for each rotation, since turning b can change the box
        // around both objects. c0 is the corner where handle 10 sits.
        ASSERT_TRUE(nav().GetSelectionCorners({a, b}, &c0, &c1, &c3, &c2));
        EXPECT_EQ(nav().HitTestSelectionHandles(c0, {a, b}, kTolerance), c.handle);
        const uint16_t ids[] = {a, b};
        EXPECT_EQ(nav().GetSelectionHandleCursor({a, b}, 10),
                  LDGetSelectionHandleCursor(doc_, ids, ids + 2, 10));
    }
}

TEST_F(HitTests, SelectionHandlePositions) {
    // An empty list: the handles of an 8 by 8 square (aspect-free) about (0, 0).
    struct Case {
        int32_t handle;
        Point at;
    };
    // Even numbers are corners and odd ones the middles of edges. As y grows downwards, 10 is the
    // top-left corner and 14 the bottom-right.
    const Case square[] = {{10, {-4, -4}}, {11, {0, -4}}, {12, {4, -4}}, {13, {4, 0}},
                           {14, {4, 4}},   {15, {0, 4}},  {16, {-4, 4}}, {17, {-4, 0}}};
    for (const Case& c : square) {
        SCOPED_TRACE(c.handle);
        // No handle of the square lies at (99, 99), so a call that wrote nothing would fail the
        // comparison.
        Point p{99, 99};
        ASSERT_TRUE(nav().GetSelectionHandlePosition({}, c.handle, &p));
        EXPECT_EQ(p, c.at);
    }
    Point untouched{5, 5};
    // Only 10 to 17 have a position. 9 and 20 lie on either side of that range, and a refused call
    // leaves the point as it was.
    EXPECT_FALSE(nav().GetSelectionHandlePosition({}, 9, &untouched));
    EXPECT_FALSE(nav().GetSelectionHandlePosition({}, 20, &untouched));
    EXPECT_EQ(untouched, (Point{5, 5}));
    LDSetScreenAspect(doc_, 2);
    Point wide;
    ASSERT_TRUE(nav().GetSelectionHandlePosition({}, 12, &wide));
    // The aspect stretches x alone: the half width of 4 becomes 8, while y stays at -4.
    EXPECT_EQ(wide, (Point{8, -4}));
    // The square checked next is eight units wide only with the aspect back at 1.
    LDSetScreenAspect(doc_, 1);

    // Two point-sized objects at one place: the same square about that point.
    std::vector<uint16_t> dots;
    for (int i = 0; i < 2; ++i) {
        dots.push_back(LDCreateObject(doc_, 0, 200, 300, 10));
        ASSERT_NE(LDSetObjectWidth(doc_, dots.back(), 0), 0);
        ASSERT_NE(LDSetObjectHeight(doc_, dots.back(), 0), 0);
    }
    Point corner;
    ASSERT_TRUE(nav().GetSelectionHandlePosition(dots, 10, &corner));
    Point opposite;
    ASSERT_TRUE(nav().GetSelectionHandlePosition(dots, 14, &opposite));
    // The distance between opposite corners is compared, which checks the size of the square but
    // not its centre.
    EXPECT_NEAR(opposite.x - corner.x, 8, 1e-9);
    EXPECT_NEAR(opposite.y - corner.y, 8, 1e-9);

    const uint16_t a = Box(100, 100);
    const uint16_t b = Box(300, 200);
    Point p;
    // Together the boxes span 100 to 400 across and 100 to 300 down. The middle of the right edge
    // is therefore (400, 200) and the middle of the bottom edge (250, 300).
    ASSERT_TRUE(nav().GetSelectionHandlePosition({a, b}, 13, &p));
    EXPECT_EQ(p, (Point{400, 200}));
    ASSERT_TRUE(nav().GetSelectionHandlePosition({a, b}, 15, &p));
    EXPECT_EQ(p, (Point{250, 300}));
    ASSERT_TRUE(nav().GetSelectionHandlePosition({a}, 15, &p)); // one object: its own handle
    EXPECT_EQ(p, (Point{150, 200}));
}

TEST_F(HitTests, PathSegmentsAreNamedByThePointWhereTheyStart) {
    const uint16_t open = Path(16, {{100, 100}, {200, 200}, {300, 100}, {400, 200}, {500, 100}});
    ASSERT_EQ(nav().GetControlPointCount(open), 5);
    struct Case {
        const char* name;
        Point point;
        int32_t code;
        int32_t index;
    };
    // Code 4 is a segment, 1 a control point and 0 a miss. Point 2 also ends one segment and
    // starts the next, yet the point itself is reported.
    const Case cases[] = {
        {"between points 2 and 3", {350, 150}, 4, 2},
        {"between points 0 and 1", {150, 150}, 4, 0},
        {"on point 2", {300, 100}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t index = -1;
        double along = -1;
        EXPECT_EQ(nav().HitTestControlPoints(c.point, open, kTolerance, &index, &along), c.code);
        EXPECT_EQ(index, c.index);
    }
    // The curve point between two points, addressed by the first of them.
    Point between;
    // Halfway from point 2 at (300, 100) to point 3 at (400, 200) is (350, 150), the same place
    // the first row hits.
    ASSERT_TRUE(nav().GetControlPointPart(open, 2, 0.5, 4, &between));
    EXPECT_NEAR(between.x, 350, 1e-9);
    EXPECT_NEAR(between.y, 150, 1e-9);

    // The closing segment of a closed path of five points runs from point 4 back to point 0.
    const uint16_t closed = Path(17, {{100, 100}, {200, 200}, {300, 250}, {400, 200}, {500, 100}});
    int32_t index = -1;
    double along = -1;
    EXPECT_EQ(nav().HitTestControlPoints({300, 100}, closed, kTolerance, &index, &along), 4);
    EXPECT_EQ(index, 4);
    EXPECT_NEAR(along, 0.5, 1e-6);
    // A miss must leave the index alone, and -7 could not be taken for a real one.
    index = -7;
    EXPECT_EQ(nav().HitTestControlPoints({700, 20}, closed, kTolerance, &index, &along), 0);
    EXPECT_EQ(index, -7);
}

TEST_F(HitTests, TextAndChainPositionsUnderAPoint) {
    const uint16_t text = Text(40, 60, u"Hello");
    const uint16_t g = Box(300, 300);
    Point c0, c1, c3, c2;
    ASSERT_TRUE(nav().GetObjectCorners(text, &c0, &c1, &c3, &c2));
    // One unit right of c0 and at half height, the point falls on the leading part of the first
    // character, so the object and its chain both answer offset 0.
    const Point inside{c0.x + 1, (c0.y + c3.y) / 2};
    int32_t index = -1;
    ASSERT_TRUE(nav().HitTestText(text, inside, &index));
    EXPECT_EQ(index, 0);
    index = -1;
    // The point is the middle of the graphic, so the call fails because the object has no text and
    // not because it was missed.
    EXPECT_FALSE(nav().HitTestText(g, {350, 350}, &index));
    EXPECT_EQ(index, -1);
    const uint32_t chain = nav().GetChainOfObject(text);
    int32_t offset = -1;
    ASSERT_TRUE(nav().HitTestChain(chain, inside, &offset));
    EXPECT_EQ(offset, 0);
    ObjectTextPosition position;
    ASSERT_TRUE(nav().HitTestChainPosition(chain, inside, &position));
    EXPECT_EQ(position, (ObjectTextPosition{text, 0}));
    EXPECT_FALSE(nav().HitTestChain(0, inside, &offset));

    // Once the layout is detached the ids lead nowhere: queries answer false or 0, and the handle
    // cursor falls back to the handle number as it does for an empty list.
    selection_.SetNavigationLayout(nullptr);
    std::vector<ObjectHit> hits;
    EXPECT_FALSE(nav().HitTestLayerObjects(inside, 0, kTolerance, &hits));
    EXPECT_EQ(nav().HitTestObject(inside, 0, kTolerance, {text}), 0);
    EXPECT_EQ(nav().GetHandleCursor(text, 14), 14);
    EXPECT_EQ(nav().HitTestControlPoints(inside, g, kTolerance, &index, nullptr), 0);
    EXPECT_FALSE(nav().HitTestText(text, inside, &index));
}

} // namespace
} // namespace selection_tests
