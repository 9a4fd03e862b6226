// The navigation queries over a real layout document: object kinds, control points and groups, the
// object walks turned into id lists and outline records, and the text positions with the geometry
// drawn for text.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "title/editing/tests/SelectionTesting.h"

namespace selection_tests {
namespace {

using Lumaret::Box;
using Lumaret::Implementation::ChainTextPosition;
using Lumaret::Implementation::LineSegment;
using Lumaret::Implementation::ObjectOutline;
using Lumaret::Implementation::ObjectTextPosition;
using Lumaret::Implementation::Point;
using Lumaret::Implementation::Polygon;

// Tests here mostly build a small document through the library's own calls and the fixture
// helpers, put a question to the navigation object, and compare its answer with the library's or
// with a known value. The fixture keeps the document in doc_ and the object under test in
// selection_; nav() is that same object seen as LayoutStateNavigation, so detaching the layout
// through selection_ changes what nav() answers. Results come back through out pointers, and much
// of the checking is about what those hold afterwards: appended to, replaced, emptied or left
// alone. Arrays and points therefore often start with marker values.
class Navigation : public SelectionFixture {
protected:
    // A graphic of a primitive, 100 by 100 at (x, y).
    uint16_t Graphic(uint32_t primitive, double x = 100, double y = 100) {
        // The second argument is the layer, so these graphics lie in the bottom one. The checks
        // below are EXPECT because the ASSERT forms return without a value and do not compile in a
        // function that returns an id.
        const uint16_t id = LDCreateObject(doc_, 0, x, y, primitive);
        EXPECT_NE(LDSetObjectWidth(doc_, id, 100), 0);
        EXPECT_NE(LDSetObjectHeight(doc_, id, 100), 0);
        return id;
    }
    // A reference and not a copy: selection_.SetNavigationLayout(nullptr) in a test is seen at
    // once by the next nav() call.
    Lumaret::Implementation::LayoutStateNavigation& nav() { return selection_; }
};

// Runs one table of objects through the seven kind queries, so that a kind which implies or
// excludes another shows up as a row: vertical text is still text, and a logo is still a graphic
// but has no editable points.
TEST_F(Navigation, ObjectKindsAndSplines) {
    const uint16_t text = Text(40, 60, u"Hello");
    const uint16_t vertical = Text(40, 160, u"Up");
    ASSERT_NE(LDSetVerticalText(doc_, vertical, 1, 0), 0);
    const uint16_t open = Spline(3);
    const uint16_t closed = Graphic(17);
    const uint16_t plain = Graphic(10);
    const uint16_t rectangle = Graphic(18);
    const uint16_t logo = Logo(400, 300);
    // The flags stand in the order in which the loop checks them; a new query needs its column in
    // the struct, in the rows and in the loop.
    struct Case {
        uint16_t id;
        bool text, vertical, graphic, logo, open, closed, editable;
    };
    const Case cases[] = {
        {text, true, false, false, false, false, false, false},
        {vertical, true, true, false, false, false, false, false},
        {open, false, false, true, false, true, false, true},
        {closed, false, false, true, false, false, true, true},
        {plain, false, false, true, false, false, false, true}, // primitive 10 without any points
        {rectangle, false, false, true, false, false, false, true},
        {logo, false, false, true, true, false, false, false},
        {999, false, false, false, false, false, false, false},
    };
    // These two conditions give the last column its meaning: plain has no control points and
    // rectangle has some, yet both answer true to HasEditablePoints, so the point count alone does
    // not decide it.
    ASSERT_EQ(nav().GetControlPointCount(plain), 0);
    ASSERT_GT(nav().GetControlPointCount(rectangle), 0);
    for (const Case& c : cases) {
        // Puts the object id into a failure message, since the expectations below read the same
        // for each row.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(nav().IsTextObject(c.id), c.text);
        EXPECT_EQ(nav().IsVerticalText(c.id), c.vertical);
        EXPECT_EQ(nav().IsGraphicObject(c.id), c.graphic);
        EXPECT_EQ(nav().IsLogoGraphic(c.id), c.logo);
        EXPECT_EQ(nav().IsOpenSpline(c.id), c.open);
        EXPECT_EQ(nav().IsClosedSpline(c.id), c.closed);
        EXPECT_EQ(nav().HasEditablePoints(c.id), c.editable);
    }
}

// Reads the geometry of one rotated four-point spline and holds every value against the library's
// own call for it, then checks that failed reads leave their outs as they were.
TEST_F(Navigation, PlaceRotationCentreAndControlPoints) {
    const uint16_t g = Spline(4);
    ASSERT_NE(LDSetObjectRotation(doc_, g, 30), 0);
    // The start value differs from a plausible place on the page, so a call that returned true
    // without writing would fail the comparison.
    Point position{-1, -1};
    ASSERT_TRUE(nav().GetObjectPosition(g, &position));
    double x = 0;
    double y = 0;
    ASSERT_NE(LDGetObjectX(doc_, g, &x), 0);
    ASSERT_NE(LDGetObjectY(doc_, g, &y), 0);
    EXPECT_EQ(position, (Point{x, y}));
    double rotation = 0;
    ASSERT_TRUE(nav().GetObjectRotation(g, &rotation));
    EXPECT_DOUBLE_EQ(rotation, 30);
    Point centre;
    ASSERT_TRUE(nav().GetObjectCenter(g, &centre));
    double libraryCentre[2] = {};
    ASSERT_NE(LDGetObjectCenter(doc_, g, libraryCentre), 0);
    EXPECT_EQ(centre, (Point{libraryCentre[0], libraryCentre[1]}));
    // An unknown object: false, the outs untouched.
    Point untouched{7, 8};
    // Both failing calls share one out point, so a single comparison afterwards covers them.
    EXPECT_FALSE(nav().GetObjectPosition(999, &untouched));
    EXPECT_FALSE(nav().GetObjectCenter(999, &untouched));
    EXPECT_EQ(untouched, (Point{7, 8}));

    // Point part code 4: the library names the curve point between point n and n + 1 by n + 1.
    struct PartCase {
        // part and index go to the navigation query, asked is the point number that the direct
        // library call needs for the same place. For part 4 it is index + 1, for part 1 the index
        // itself.
        uint32_t part;
        int32_t index;
        uint32_t asked;
    };
    // Index 2 is asked as 3 for part 4 but as 2 for part 1, so a shift applied to both parts would
    // fail. Index 0 asked as 1 covers the first curve piece.
    for (const PartCase& c : {PartCase{4, 2, 3}, PartCase{1, 2, 2}, PartCase{4, 0, 1}}) {
        // Gives 42, 12 and 40 for the three cases, which stay distinct as long as the index is
        // below 10.
        SCOPED_TRACE(c.part * 10 + uint32_t(c.index));
        Point got;
        // The 0.5 must equal the last argument of the library call below, or the two would ask for
        // different places on the curve.
        ASSERT_TRUE(nav().GetControlPointPart(g, c.index, 0.5, c.part, &got));
        double wanted[2] = {};
        ASSERT_NE(LDGetControlPointPart(doc_, g, c.asked, c.part, wanted, 0.5), 0);
        EXPECT_EQ(got, (Point{wanted[0], wanted[1]}));
    }
    Point none{1, 2};
    // The spline has points 0 to 3, so index 9 is past the end: the answer is false and the out
    // point keeps its value.
    EXPECT_FALSE(nav().GetControlPointPart(g, 9, 0.5, 1, &none));
    EXPECT_EQ(none, (Point{1, 2}));

    // Appended to what the array held.
    std::vector<Point> points = {{-5, -5}};
    ASSERT_TRUE(nav().GetControlPoints(g, &points));
    // One point held before plus the four of the spline; the first of the spline's points
    // therefore lands at index 1.
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0], (Point{-5, -5}));
    double first[2] = {};
    ASSERT_NE(LDGetControlPoint(doc_, g, 0, first, nullptr, nullptr), 0);
    EXPECT_EQ(points[1], (Point{first[0], first[1]}));
    // A text object has no control points to give. The array keeps its five entries, so a refusal
    // here neither clears nor appends.
    EXPECT_FALSE(nav().GetControlPoints(Text(40, 60, u"x"), &points));
    EXPECT_EQ(points.size(), 5u);

    // The caller owns the geometry it gets and hands it back through the static
    // FreeObjectGeometry, which serves both ways of creating one. An unknown object gives null,
    // and freeing null is allowed, so a caller may free without testing first.
    restrel::ObjectGeometry* geometry = nav().CreateObjectGeometry(g);
    EXPECT_NE(geometry, nullptr);
    Lumaret::Implementation::LayoutStateNavigation::FreeObjectGeometry(geometry);
    geometry = nav().CreateObjectGeometryScreenAspect(g);
    EXPECT_NE(geometry, nullptr);
    Lumaret::Implementation::LayoutStateNavigation::FreeObjectGeometry(geometry);
    EXPECT_EQ(nav().CreateObjectGeometry(999), nullptr);
    Lumaret::Implementation::LayoutStateNavigation::FreeObjectGeometry(nullptr);
}

// Checks the group order, layer first and position within the layer second, and the rules for
// lists of group members, whose return value depends on the array passed in.
TEST_F(Navigation, GroupsSortByLayerThenStackingPosition) {
    LDSetLayerCount(doc_, 2);
    // Positions count from 0, so a layer without groups gives the same answer as a layer with a
    // single one; the result cannot be used to tell whether a group exists.
    EXPECT_EQ(nav().GetTopGroupIndex(0), 0); // no groups
    std::vector<uint16_t> bottom;
    // Each new object gets a group of its own on top of the earlier ones, so bottom[i] lies in the
    // group at position i. The checks on g0 and g1 rest on this.
    for (int i = 0; i < 4; ++i) bottom.push_back(Graphic(10, 20.0 * i, 20));
    const uint16_t upper = LDCreateObject(doc_, 1, 50, 50, 10);
    // Four groups in layer 0 give 3; the group of the object in layer 1 does not count.
    EXPECT_EQ(nav().GetTopGroupIndex(0), 3);
    const uint32_t g0 = nav().GetObjectGroup(bottom[1]);
    const uint32_t g1 = nav().GetObjectGroup(bottom[3]);
    const uint32_t g2 = nav().GetObjectGroup(upper);
    // 0 is the answer for no group, so the checks that follow would mean little if g0 were 0.
    ASSERT_NE(g0, 0u);
    EXPECT_EQ(nav().GetGroupLayer(g2), 1);
    EXPECT_EQ(nav().GetGroupIndex(g0), 1);
    EXPECT_EQ(nav().GetGroupIndex(g1), 3);
    // A group the library does not know: the bottom layer and position.
    EXPECT_EQ(nav().GetGroupLayer(9999), 0);
    EXPECT_EQ(nav().GetGroupIndex(9999), 0);

    // The array starts in reverse. g0 and g1 are both in layer 0 at positions 1 and 3, and g2
    // comes last because of its layer, although it is the first group there.
    std::vector<uint32_t> groups = {g2, g1, g0};
    ASSERT_TRUE(nav().SortGroupsByStackingOrder(&groups));
    EXPECT_EQ(groups, (std::vector<uint32_t>{g0, g1, g2}));
    // Unknown groups compare equal to every other: the sort stays inside the array.
    std::vector<uint32_t> mixed = {g2, 9999, g1, 9998, g0, g0};
    // Treating an unknown group as equal to every other is not a consistent order: 9999 equals
    // both g2 and g0 while those two differ. std::sort may run outside the array with such a
    // comparison, so the sort has to be one that tolerates it.
    ASSERT_TRUE(nav().SortGroupsByStackingOrder(&mixed));
    EXPECT_EQ(mixed.size(), 6u);
    // The places of the unknown groups are not defined, so the test asks for the same six entries
    // in whatever order. The doubled g0 must survive as well.
    EXPECT_TRUE(std::is_permutation(mixed.begin(), mixed.end(),
                                    std::vector<uint32_t>{g2, 9999, g1, 9998, g0, g0}.begin()));

    std::vector<uint16_t> members = {77};
    ASSERT_TRUE(nav().GetGroupMembers(g0, &members));
    EXPECT_EQ(members, (std::vector<uint16_t>{77, bottom[1]}));
    EXPECT_TRUE(nav().GroupHasMembers(g0));
    EXPECT_FALSE(nav().GroupHasMembers(9999));
    // The array already holds two ids here and the answer is still false, so an unknown group is
    // told apart from the empty group below.
    EXPECT_FALSE(nav().GetGroupMembers(9999, &members));
    // An empty group: no members, yet the members of an array that already holds an id.
    const uint32_t empty = LDInsertGroup(doc_, 0, 0, 0);
    ASSERT_NE(empty, 0u);
    EXPECT_FALSE(nav().GroupHasMembers(empty));
    std::vector<uint16_t> none;
    EXPECT_FALSE(nav().GetGroupMembers(empty, &none));
    members = {77};
    // The return value says whether the array ends up with an entry, not whether this call added
    // one: the same empty group gave false just above with an empty array. Pass an empty array to
    // learn whether a group has members.
    EXPECT_TRUE(nav().GetGroupMembers(empty, &members));
    EXPECT_EQ(members, (std::vector<uint16_t>{77}));
    std::vector<uint16_t> grouped;
    // The empty group adds nothing and the object in layer 1 is left out, so the four bottom
    // objects remain in stacking order, not sorted by id as the layer lists are.
    ASSERT_TRUE(nav().GetGroupedObjects(0, &grouped));
    EXPECT_EQ(grouped, bottom); // group by group from the bottom
}

// Covers the lists taken from a whole layer: they append to the array and then sort the whole of
// it, and the walk beneath them runs a text pass followed by a graphic pass.
TEST_F(Navigation, LayerListsAreSortedAndAppended) {
    const uint16_t t1 = Text(40, 60, u"One");
    const uint16_t g = Spline(3);
    const uint16_t t2 = Text(40, 160, u"Two");
    // The expected list is sorted here so that the test does not depend on the ids rising in the
    // order of creation.
    const std::vector<uint16_t> all = [&] {
        std::vector<uint16_t> ids = {t1, g, t2};
        std::sort(ids.begin(), ids.end());
        return ids;
    }();
    std::vector<uint16_t> ids;
    ASSERT_TRUE(nav().GetObjectsInLayer(0, &ids));
    EXPECT_EQ(ids, all);
    // The second call runs without clearing, so each id appears twice. The pairs stand side by
    // side because the sort covers the old entries too and removes no duplicates.
    ASSERT_TRUE(nav().GetObjectsInLayer(0, &ids));
    EXPECT_EQ(ids, (std::vector<uint16_t>{all[0], all[0], all[1], all[1], all[2], all[2]}));
    ids.clear();
    ASSERT_TRUE(nav().GetTextObjectsInLayer(0, &ids));
    EXPECT_EQ(ids, (std::vector<uint16_t>{std::min(t1, t2), std::max(t1, t2)}));
    // 0 sorts before every real id, so the held entry stays in front and the expected list needs
    // no comparison of ids.
    ids = {0};
    ASSERT_TRUE(nav().GetGraphicObjectsInLayer(0, &ids));
    EXPECT_EQ(ids, (std::vector<uint16_t>{0, g}));
    // Beyond the last layer: false, nothing visited, the array left unsorted.
    ids = {9, 1};
    // The document has a single layer, so 1 is the first index past the end. The pair {9, 1} is
    // out of order on purpose: a sort after the failed walk would turn it round.
    EXPECT_FALSE(nav().GetObjectsInLayer(1, &ids));
    EXPECT_FALSE(nav().GetObjectsInLayer(-1, &ids));
    EXPECT_EQ(ids, (std::vector<uint16_t>{9, 1}));
    // The visitor writes into the array it was given, so ids can be read directly after a walk.
    Lumaret::Implementation::ListVisitor visitor(&ids);
    EXPECT_FALSE(nav().ForEachObjectInLayer(1, &visitor));
    EXPECT_EQ(ids.size(), 2u);

    // A visitor that stops the text pass leaves the graphic pass to run.
    struct FirstOnly : Lumaret::Implementation::ListVisitor {
        using ListVisitor::ListVisitor;
        // Asks the walk to stop after the first object of a pass.
        bool Continue() override { return false; }
    };
    ids.clear();
    FirstOnly first(&ids);
    ASSERT_TRUE(nav().ForEachObjectInLayer(0, &first));
    // The text pass records one of the two text objects and stops, then the graphic pass records
    // g: two ids instead of three. Had the stop ended the entire walk, g would be missing.
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids.back(), g);
}

// Covers order along a chain: ranges between two objects, which object comes first, and which of
// two text positions comes first.
TEST_F(Navigation, ChainRangesAndOrder) {
    const std::vector<uint16_t> c = Chain(u"Hello");
    ASSERT_EQ(c.size(), 5u);
    const uint16_t other = Text(40, 60, u"Other");
    std::vector<uint16_t> forward;
    std::vector<uint16_t> backward;
    ASSERT_TRUE(nav().GetChainRange(c[1], c[3], &forward));
    // The ends may be given in either order; the range runs from c[1] to c[3] with both ends
    // included, and comes out the same.
    ASSERT_TRUE(nav().GetChainRange(c[3], c[1], &backward));
    EXPECT_EQ(forward, (std::vector<uint16_t>{c[1], c[2], c[3]}));
    EXPECT_EQ(backward, forward);
    std::vector<uint16_t> alone = {c[4]};
    ASSERT_TRUE(nav().GetChainRange(c[2], c[2], &alone));
    EXPECT_EQ(alone, (std::vector<uint16_t>{c[2], c[4]})); // sorted with what it held
    std::vector<uint16_t> walked;
    // Unlike the range above, the whole chain is started from its chain id, and the result is
    // compared in chain order.
    ASSERT_TRUE(nav().GetChainObjects(nav().GetChainOfObject(c[0]), &walked));
    EXPECT_EQ(walked, c);

    // An object counts as before itself, whereas the text positions below are strict and answer
    // false for equal ones. Callers cannot swap the two tests.
    EXPECT_TRUE(nav().IsObjectBefore(c[2], c[2]));
    EXPECT_TRUE(nav().IsObjectBefore(c[1], c[3]));
    EXPECT_FALSE(nav().IsObjectBefore(c[3], c[1]));
    EXPECT_TRUE(nav().IsObjectBefore(c[1], other)); // met first, whatever chain the other lies in
    EXPECT_FALSE(nav().IsObjectBefore(999, c[1]));  // no chain to walk

    // Text positions: by offset inside one object (equal ones not in order), else by chain order.
    const struct {
        // The rows give both positions as object and index. In the last two, index 5 in c[1] comes
        // before index 0 in c[3]: the index matters only when the objects are the same.
        ObjectTextPosition first, second;
        bool before;
    } positions[] = {{{c[1], 0}, {c[1], 1}, true},
                     {{c[1], 1}, {c[1], 0}, false},
                     {{c[1], 1}, {c[1], 1}, false},
                     {{c[1], 5}, {c[3], 0}, true},
                     {{c[3], 0}, {c[1], 5}, false}};
    for (const auto& p : positions)
        EXPECT_EQ(nav().TextPositionBefore(p.first, p.second), p.before)
            << p.first.id << ":" << p.first.index << " " << p.second.id << ":" << p.second.index;
}

// Checks the outline records of a layer: the flags for kind and content, the order by id, the box
// around the corners, and which objects a rectangle leaves out.
TEST_F(Navigation, OutlinesCarryKindFlagsAndSkipWhatMissesTheRectangle) {
    const uint16_t two = Text(40, 60, u"AB");
    const uint16_t one = LDCreateObject(doc_, 0, 40, 160, 100); // no character: nothing inside
    const uint16_t plain = Graphic(10, 300, 100);
    const uint16_t closed = Graphic(17, 450, 100);
    const uint16_t open = Spline(3);
    // A straight segment between two points: both handles of no length.
    const uint16_t straight = LDCreateObject(doc_, 0, 300, 300, 17);
    while (LDGetControlPointCount(doc_, straight) > 2) ASSERT_NE(LDDeleteControlPoint(doc_, straight, 0), 0);
    // With the handles of both points at no length, nothing bends the path between them, which is
    // what its flags below depend on.
    for (uint32_t n = 0; n < 2; ++n) {
        const double none[2] = {0, 0};
        LDSetControlPointPart(doc_, straight, 2, n, none, 0);
        LDSetControlPointPart(doc_, straight, 3, n, none, 0);
    }
    const Box everything{0, 0, 720, 486};
    std::vector<ObjectOutline> outlines;
    // The records are sorted by id on return, which the check below confirms for the whole array.
    nav().GetObjectOutlines(0, everything, 1, 1, &outlines);
    ASSERT_TRUE(std::is_sorted(outlines.begin(), outlines.end(),
                               [](const ObjectOutline& a, const ObjectOutline& b) { return a.id < b.id; }));
    // Answers -1 when no record has the id. It captures the array by reference, so later calls see
    // what the array holds at that time.
    const auto flagsOf = [&](uint16_t id) -> int64_t {
        for (const ObjectOutline& o : outlines)
            if (o.id == id) return o.flags;
        return -1;
    };
    // The low byte gives the kind, 1 for text and 2 for a graphic. The next byte tells about the
    // content: 1 for the text without a character, 2 for the curved paths, 3 for the straight
    // segment, and 0 for the filled text and the graphic without points.
    EXPECT_EQ(flagsOf(two), 0x1);
    EXPECT_EQ(flagsOf(one), 0x101);
    EXPECT_EQ(flagsOf(plain), 0x2);
    EXPECT_EQ(flagsOf(closed), 0x202);
    EXPECT_EQ(flagsOf(straight), 0x302);
    EXPECT_EQ(flagsOf(open), 0x202); // the library counts every open path as more than a segment
    for (const ObjectOutline& o : outlines) {
        // The stored box has to agree with the bounds of the four stored corners, since the two
        // describe the same object.
        const Box b = Lumaret::Implementation::BoundsOfPoints(o.corners.data(), o.corners.data() + 4);
        EXPECT_EQ(b.x, o.box.x);
        EXPECT_EQ(b.width, o.box.width);
    }

    // A rectangle that misses an object, or only touches its box along an edge, records nothing for it.
    Box plainBox;
    ASSERT_TRUE(nav().GetObjectBounds(plain, &plainBox));
    outlines.clear();
    // The rectangle starts exactly where the box of plain ends, so the overlap has no width and
    // does not count.
    nav().GetObjectOutlines(0, {plainBox.x + plainBox.width, plainBox.y, 50, 50}, 1, 1, &outlines);
    EXPECT_EQ(flagsOf(plain), -1);
    // A small rectangle well inside the object is enough; the object need not fit into it. The
    // array was not cleared, but the check above showed no record of plain, so the one found now
    // is from this call.
    nav().GetObjectOutlines(0, {plainBox.x + 10, plainBox.y + 10, 20, 20}, 1, 1, &outlines);
    EXPECT_EQ(flagsOf(plain), 0x2);
    // Sorted afterwards even when the walk fails.
    ObjectOutline last;
    last.id = 60000;
    outlines.insert(outlines.begin(), last);
    // Layer 5 does not exist, so the walk adds nothing. The record put in front has an id above
    // those of the few objects here, and finding it at the back shows that the sort still ran.
    nav().GetObjectOutlines(5, everything, 1, 1, &outlines);
    EXPECT_EQ(outlines.back().id, 60000);
}

// A marquee does not select everything it touches: a certain share of the object must lie inside,
// and the two rectangles fall on either side of that limit.
TEST_F(Navigation, MarqueeSelectsTheGroupedObjectsItTakesIn) {
    const uint16_t a = Graphic(10, 100, 100);
    const uint16_t b = Graphic(10, 400, 100);
    Box box;
    ASSERT_TRUE(nav().GetObjectBounds(a, &box));
    std::vector<uint16_t> ids;
    // Takes in the right fifth of a at full height, which is enough. For boxes 100 wide it spans
    // 80 to 580 from the left of a, and b at 300 to 400 lies wholly inside.
    ASSERT_TRUE(nav().GetObjectsInBox(0, {box.x + box.width * 0.8, box.y - 10, 500, 300}, &ids));
    EXPECT_EQ(ids, (std::vector<uint16_t>{a, b}));
    ids.clear();
    // Now a tenth of a is covered, which is too little. The rectangle ends 290 from the left of a,
    // just short of b at 300, so nothing is selected.
    ASSERT_TRUE(nav().GetObjectsInBox(0, {box.x + box.width * 0.9, box.y - 10, 200, 300}, &ids));
    EXPECT_TRUE(ids.empty());
}

// Where one object of a chain ends and the next begins, a single chain offset stands for two
// object positions. These checks settle which of the two comes back.
TEST_F(Navigation, TextPositionsNearABoundaryKeepThePreferredObject) {
    const std::vector<uint16_t> c = Chain(u"Hello");
    const uint32_t chain = nav().GetChainOfObject(c[0]);
    ChainTextPosition end0;
    ASSERT_TRUE(nav().GetTextPosition({c[0], nav().GetTextEnd(c[0])}, &end0));
    ChainTextPosition start1;
    ASSERT_TRUE(nav().GetTextPosition({c[1], 0}, &start1));
    ASSERT_EQ(end0, start1); // one chain offset, two objects
    ObjectTextPosition library;
    // The choice made without a preference, kept as the expected answer for the case where the
    // preference does not fit.
    ASSERT_TRUE(nav().GetObjectTextPosition(start1, &library));
    struct Case {
        ObjectTextPosition preferred;
        ObjectTextPosition wanted;
    };
    for (const Case& k : {Case{{c[0], nav().GetTextEnd(c[0])}, {c[0], nav().GetTextEnd(c[0])}},
                          Case{{c[1], 0}, {c[1], 0}}, Case{{c[3], 0}, library}}) {
        ObjectTextPosition out;
        // The first two preferences lie at the offset asked for, so each comes back as given. The
        // start of c[3] lies at another offset, so it is ignored and the plain lookup decides.
        ASSERT_TRUE(nav().GetObjectTextPositionNear(start1, k.preferred, &out));
        EXPECT_EQ(out, k.wanted);
    }
    EXPECT_EQ(chain, start1.chain);

    ObjectTextPosition p{c[0], 0};
    // The step leads from offset 0 to 1, which may be named as the end of c[0] or the start of
    // c[1]. The check therefore compares the chain offset and not the object.
    ASSERT_TRUE(nav().MoveForwardOnePosition(&p));
    ChainTextPosition moved;
    ASSERT_TRUE(nav().GetTextPosition(p, &moved));
    EXPECT_EQ(moved.offset, 1);

    const uint16_t empty = LDCreateObject(doc_, 0, 40, 400, 100);
    EXPECT_TRUE(nav().IsChainEmpty(nav().GetChainOfObject(empty)));
    const uint16_t single = Text(40, 60, u"x");
    EXPECT_FALSE(nav().IsChainEmpty(nav().GetChainOfObject(single)));
    // Chain 0 means no chain and is not reported as empty, so false from IsChainEmpty does not
    // prove that there is text.
    EXPECT_FALSE(nav().IsChainEmpty(0));

    const uint16_t g = Spline(3);
    EXPECT_EQ(nav().GetChainOfObject(g), 0u);
    EXPECT_EQ(nav().GetTextEnd(g), 0);
}

// Covers the geometry drawn for text, where the queries differ in how they treat the array:
// baselines append on success and empty it for a graphic, while the selection region replaces it.
TEST_F(Navigation, CaretLineBaselinesAndHighlightPolygons) {
    const uint16_t a = Text(40, 60, u"Hello");
    // A box large enough for its line: the caret is drawn only in a line that fits.
    ASSERT_NE(LDSetObjectWidth(doc_, a, 400), 0);
    ASSERT_NE(LDSetObjectHeight(doc_, a, 200), 0);
    Point first;
    Point second;
    // The query gives the top end first and the bottom end second, while the library call below
    // fills the bottom first. Hence the crossed comparison.
    ASSERT_TRUE(nav().GetCaretLine(a, 2, &first, &second));
    double bottom[2] = {};
    double top[2] = {};
    ASSERT_NE(LDGetCaretLine(doc_, a, 2, bottom, top, nullptr), 0);
    EXPECT_EQ(first, (Point{top[0], top[1]}));
    EXPECT_EQ(second, (Point{bottom[0], bottom[1]}));

    std::vector<LineSegment> lines = {{{1, 1}, {2, 2}}};
    ASSERT_TRUE(nav().GetBaselines(a, &lines));
    ASSERT_GE(lines.size(), 2u); // appended
    EXPECT_EQ(lines[0], (LineSegment{{1, 1}, {2, 2}}));
    const uint16_t g = Spline(3);
    // For a graphic the array is not left alone: its entries go and its storage is released too,
    // which the capacity check shows.
    EXPECT_FALSE(nav().GetBaselines(g, &lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(lines.capacity(), 0u);
    lines = {{{1, 1}, {2, 2}}};
    EXPECT_FALSE(nav().GetTabLines(g, &lines));
    EXPECT_TRUE(lines.empty());
    // The text holds no tab, yet the query succeeds; true means that the object could be asked,
    // not that lines were found.
    EXPECT_TRUE(nav().GetTabLines(a, &lines));

    std::vector<Polygon> polygons = {{{9, 9}}, {{8, 8}}};
    // The two marker polygons must be gone afterwards, so a caller does not have to clear the
    // array before asking again.
    ASSERT_TRUE(nav().GetSelectionRegion(a, 1, 4, &polygons));
    ASSERT_FALSE(polygons.empty());
    for (const Polygon& polygon : polygons) {
        // The polygons are closed by repeating the first point, so even a triangle has four
        // entries.
        ASSERT_GE(polygon.size(), 4u);
        EXPECT_EQ(polygon.front(), polygon.back());
        EXPECT_NE(polygon.front(), (Point{9, 9}));
    }
    EXPECT_FALSE(nav().GetSelectionRegion(999, 0, 1, &polygons));
    EXPECT_TRUE(polygons.empty());
}

// Feeds the callback directly, without a document, to pin down how corner ranges become closed
// polygons.
TEST_F(Navigation, APolygonOfFourCornersIsClosedWithAFifth) {
    std::vector<Polygon> polygons = {{{1, 1}}};
    Lumaret::Implementation::PolygonCallback callback(&polygons);
    const restrel::Point2 corners[4] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
    // The corners are a half-open range, first and one past the last. The new polygon goes behind
    // the one already in the array, so it is found at index 1.
    callback.AddPolygon(corners, corners + 4);
    callback.AddPolygon(corners, corners); // an empty range adds nothing
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[1], (Polygon{{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}));
}

// Compares the polyline of a path and the insert point of a chain with direct library calls, then
// repeats both without a layout.
TEST_F(Navigation, PathPolylineReplacesTheArrayAndChainInsertPointFollowsTheLibrary) {
    const uint16_t g = Spline(4);
    uint32_t count = 0;
    // Without a buffer the call only reports the number of points. The second call fills a buffer
    // of two doubles for each point, x then y.
    ASSERT_NE(LDFindNearestPathPoint(doc_, g, 2.0, 3.0, 1.6, nullptr, &count), 0);
    std::vector<double> wanted(2 * size_t(count));
    ASSERT_NE(LDFindNearestPathPoint(doc_, g, 2.0, 3.0, 1.6, wanted.data(), &count), 0);
    // Seven entries too many, all markers: the array has to shrink to exactly count, and no marker
    // may remain among the points.
    std::vector<Point> points(count + 7, Point{-5, -5});
    ASSERT_TRUE(nav().GetPathPoints(g, &points, 2.0, 3.0));
    ASSERT_EQ(points.size(), size_t(count));
    for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(points[i], (Point{wanted[2 * i], wanted[2 * i + 1]}));
    EXPECT_FALSE(nav().GetPathPoints(Text(40, 60, u"x"), &points, 1.0, 1.0));
    // A zero in place of the first of the two numbers is refused, as is the text object above, and
    // the polyline from the earlier success stays in place.
    EXPECT_FALSE(nav().GetPathPoints(g, &points, 0.0, 1.0));
    EXPECT_EQ(points.size(), size_t(count)) << "left alone on failure";

    const uint16_t box = LDCreateObject(doc_, 0, 40, 300, 100);
    double at[2] = {};
    ASSERT_NE(LDGetChainInsertPoint(doc_, box, at), 0);
    Point p{1, 2};
    ASSERT_TRUE(nav().GetChainInsertPoint(box, &p));
    EXPECT_EQ(p, (Point{at[0], at[1]}));
    p = {1, 2};
    // A graphic belongs to no chain, so there is no insert point and the out point keeps its
    // value.
    EXPECT_FALSE(nav().GetChainInsertPoint(g, &p));
    EXPECT_EQ(p, (Point{1, 2}));
    // The document and both objects still exist; detaching the layout alone makes the same two
    // queries fail.
    selection_.SetNavigationLayout(nullptr);
    EXPECT_FALSE(nav().GetChainInsertPoint(box, &p));
    EXPECT_FALSE(nav().GetPathPoints(g, &points, 1.0, 1.0));
}

// Fixes the failure value of each query family when no layout is attached: false, 0 or null, with
// the outs untouched.
TEST_F(Navigation, WithoutALayoutEveryQueryAnswersItsFailureValue) {
    // Created while the layout is attached, so the id is a real one and the failures below come
    // from the missing layout.
    const uint16_t a = Text(40, 60, u"Hello");
    selection_.SetNavigationLayout(nullptr);
    Point p{3, 4};
    std::vector<uint16_t> ids = {5};
    std::vector<LineSegment> lines = {{{1, 1}, {2, 2}}};
    std::vector<Polygon> polygons = {{{1, 1}}};
    std::vector<uint32_t> groups = {1};
    ObjectTextPosition position{a, 1};
    EXPECT_FALSE(nav().IsTextObject(a));
    EXPECT_FALSE(nav().HasEditablePoints(a));
    EXPECT_FALSE(nav().GetObjectPosition(a, &p));
    EXPECT_EQ(nav().GetControlPointCount(a), 0);
    EXPECT_EQ(nav().CreateObjectGeometry(a), nullptr);
    EXPECT_EQ(nav().GetObjectGroup(a), 0u);
    EXPECT_EQ(nav().GetTopGroupIndex(0), 0);
    // Even a single group, which needs no sorting, gives false.
    EXPECT_FALSE(nav().SortGroupsByStackingOrder(&groups));
    EXPECT_FALSE(nav().GetObjectsInLayer(0, &ids));
    EXPECT_FALSE(nav().GroupHasMembers(1));
    EXPECT_EQ(nav().GetChainOfObject(a), 0u);
    EXPECT_FALSE(nav().MoveForwardOnePosition(&position));
    EXPECT_FALSE(nav().GetCaretLine(a, 0, &p, &p));
    EXPECT_FALSE(nav().GetBaselines(a, &lines));
    EXPECT_FALSE(nav().GetSelectionRegion(a, 0, 1, &polygons));
    // Nothing touched.
    EXPECT_EQ(p, (Point{3, 4}));
    EXPECT_EQ(ids, (std::vector<uint16_t>{5}));
    // With a graphic, GetBaselines empties this array; without a layout it returns before touching
    // it.
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(polygons.size(), 1u);
    EXPECT_EQ(position, (ObjectTextPosition{a, 1}));
}

} // namespace
} // namespace selection_tests
