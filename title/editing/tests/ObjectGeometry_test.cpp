// The editing state's geometry operations: control points, splines, position, rotation, the bounding
// box moved by its corner and the alignment coordinates, and the point functions.
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "title/document/tests/DrawnBox.h"
#include "title/editing/tests/EditingTesting.h"

namespace editing_tests {
namespace {

using Lumaret::Implementation::LayoutStateEdit;

// Runs the editing state's geometry operations and compares coordinates read back through the
// state or directly from the LD library below it. A typical test makes an object with a fixture
// helper such as Rectangle() or Spline(), applies one operation and checks position, box or
// control points. MarksChange() tells whether the wrapped call reported a change, which is
// separate from whether it succeeded: a rotation already close enough succeeds without one. Id 999
// stands for an object the layout doesn't have. One test compares drawn output through a temporary
// folder, and the last checks free functions that need no layout.
class ObjectGeometry : public EditingFixture {};

// Index 3 on three points is one past the last, and the point goes to the front instead of the
// end. The index really used comes back in `at`, so a caller that goes on with the new point must
// take it from there.
TEST_F(ObjectGeometry, AControlPointInsertedAtTheCountGoesToIndexZero) {
    const uint16_t id = Spline(3);
    ASSERT_EQ(state_->GetControlPointCount(id), 3);
    int32_t at = -1;
    EXPECT_TRUE(MarksChange([&] { EXPECT_TRUE(state_->InsertControlPoint(id, 3, {10, 20}, &at, false)); }));
    EXPECT_EQ(at, 0);
    std::vector<Point> points;
    ASSERT_TRUE(state_->GetControlPoints(id, &points));
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0], (Point{10, 20}));
    // Inside the list the index stays as given.
    EXPECT_TRUE(state_->InsertControlPoint(id, 2, {30, 40}, &at, false));
    EXPECT_EQ(at, 2);
    EXPECT_FALSE(state_->InsertControlPoint(999, 0, {1, 1}, &at, false));
}

TEST_F(ObjectGeometry, TheCurvePointPartAddressesTheSegmentAfterTheIndex) {
    const uint16_t id = Spline(5);
    // Index 2 with part 4 and parameter 0.5 addresses the curve between points 2 and 3. The
    // library counts that segment as 3, so the state adds one on the way down and the direct read
    // below has to ask for 3.
    ASSERT_TRUE(state_->SetControlPointPart(id, 2, 0.5, 4, {333, 222}));
    // The library's segment 3 (between points 2 and 3) passes through the point now.
    double point[2] = {};
    ASSERT_NE(LDGetControlPointPart(doc_, id, 3, 4, point, 0.5), 0);
    EXPECT_NEAR(point[0], 333, 1e-6);
    EXPECT_NEAR(point[1], 222, 1e-6);
    // The point part addresses the index itself.
    ASSERT_TRUE(state_->SetControlPointPart(id, 1, 0, 1, {50, 60}));
    std::vector<Point> points;
    ASSERT_TRUE(state_->GetControlPoints(id, &points));
    EXPECT_NEAR(points[1].x, 50, 1e-9);
    EXPECT_NEAR(points[1].y, 60, 1e-9);
}

TEST_F(ObjectGeometry, ARotationWithinTheLimitMakesNoCallAndNoChange) {
    const uint16_t id = Rectangle(100, 100, 40, 20);
    ASSERT_TRUE(state_->SetObjectRotation(id, 30));
    double rotation = 0;
    ASSERT_TRUE(state_->GetObjectRotation(id, &rotation));
    EXPECT_NEAR(rotation, 30, 1e-9);
    // A difference of 5e-7 counts as already there: the call answers true but marks nothing.
    // Success therefore doesn't tell a caller that the stored angle equals the one passed, which
    // here stays at 30.
    EXPECT_FALSE(MarksChange([&] { EXPECT_TRUE(state_->SetObjectRotation(id, 30 + 5e-7)); }));
    ASSERT_TRUE(state_->GetObjectRotation(id, &rotation));
    EXPECT_EQ(rotation, 30); // unchanged: the library was not called
    EXPECT_FALSE(state_->SetObjectRotation(999, 10));
}

// False covers two cases, an object that is no spline and a spline already in the form asked for.
// Neither may mark a change, as the repeated CloseSpline shows.
TEST_F(ObjectGeometry, SplinesOpenAndCloseOnlyFromTheOtherForm) {
    const uint16_t spline = Spline(4);
    const uint16_t rectangle = Rectangle(10, 10, 20, 20);
    const uint16_t text = Text(100, 100, u"t");
    EXPECT_FALSE(state_->OpenSpline(spline)); // already open
    EXPECT_TRUE(state_->CloseSpline(spline));
    EXPECT_TRUE(state_->IsClosedSpline(spline));
    // The spline keeps its id when closed; what changes is the kind the state reports for it.
    EXPECT_EQ(state_->GetObjectKind(spline), 16);
    EXPECT_FALSE(MarksChange([&] { EXPECT_FALSE(state_->CloseSpline(spline)); }));
    EXPECT_FALSE(state_->CloseSpline(rectangle));
    EXPECT_FALSE(state_->CloseSpline(text));
    EXPECT_FALSE(state_->OpenSpline(rectangle));
    EXPECT_TRUE(state_->OpenSpline(spline));
    EXPECT_TRUE(state_->IsOpenSpline(spline));
}

// Result and change mark agree here: a real move gives both, a missing object gives neither.
TEST_F(ObjectGeometry, SetObjectPositionMovesTheObjectAndFailsForAMissingOne) {
    const uint16_t id = Rectangle(10, 10, 20, 20);
    EXPECT_TRUE(MarksChange([&] { EXPECT_TRUE(state_->SetObjectPosition(id, {70, 80})); }));
    Point position;
    ASSERT_TRUE(state_->GetObjectPosition(id, &position));
    EXPECT_EQ(position, (Point{70, 80}));
    EXPECT_FALSE(MarksChange([&] { EXPECT_FALSE(state_->SetObjectPosition(999, {1, 1})); }));
}

// The box is moved by shifting the position by the same distance, so the new position is the
// target corner plus the old offset between position and corner.
TEST_F(ObjectGeometry, MovingTheBoundsKeepsTheOffsetToThePosition) {
    // A line of text: its position is on the baseline, not at its box's corner.
    const uint16_t id = LDCreateObject(doc_, 0, 200, 200, 13);
    restrel::TextCaret caret{id, 0, 0, 0};
    ASSERT_NE(LDInsertText(doc_, &caret, u"x", 1, 0), 0);
    const Lumaret::Box before = Bounds(id);
    Point position;
    ASSERT_TRUE(state_->GetObjectPosition(id, &position));
    const Point offset{position.x - before.x, position.y - before.y};
    // Guards the premise. With no offset, an operation that simply put the position at (40, 30)
    // would pass too.
    ASSERT_GT(std::fabs(offset.y), 1e-3);
    ASSERT_TRUE(state_->MoveObjectBoundsTo(id, {40, 30}));
    const Lumaret::Box after = Bounds(id);
    EXPECT_NEAR(after.x, 40, 1e-6);
    EXPECT_NEAR(after.y, 30, 1e-6);
    ASSERT_TRUE(state_->GetObjectPosition(id, &position));
    EXPECT_NEAR(position.x - after.x, offset.x, 1e-6);
    EXPECT_NEAR(position.y - after.y, offset.y, 1e-6);
}

TEST_F(ObjectGeometry, ARectangleMovedByItsBoundsIsDrawnThere) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("title-editing-bounds-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    auto rectangle = [](LDLayout layout, double x, double y) {
        const uint16_t id = LDCreateObject(layout, 0, x, y, 1);
        EXPECT_NE(LDSetObjectWidth(layout, id, 50), 0);
        EXPECT_NE(LDSetObjectHeight(layout, id, 20), 0);
        return id;
    };
    // A solid rectangle on whole pixels, moved from (100, 80) so that its box starts at (40, 30), is
    // drawn exactly where one made at (40, 30) is drawn: the default style's edge reaches one pixel
    // past the box on each side.
    const uint16_t id = rectangle(doc_, 100, 80);
    ASSERT_TRUE(state_->MoveObjectBoundsTo(id, {40, 30}));
    const std::string moved = document_test::DrawnTrimBox(doc_, 240, 160, folder, "moved");
    // The reference rectangle gets a layout of its own, so that its drawing holds nothing of the
    // moved one. The test owns this layout and destroys it once drawn.
    const LDLayout reference = LDCreateLayoutSized(720, 486, 1.0);
    ASSERT_NE(reference, nullptr);
    rectangle(reference, 40, 30);
    const std::string made = document_test::DrawnTrimBox(reference, 240, 160, folder, "made");
    LDDestroyLayout(reference);
    std::error_code ignored;
    // The overload with an error code doesn't throw, so a folder that can't be removed doesn't
    // fail the test. It runs before the comparisons, both strings being in memory by then.
    std::filesystem::remove_all(folder, ignored);
    EXPECT_EQ(moved, made);
    // 50x20 plus one pixel on each side is 52x22, starting at 40 - 1 = 39 and 30 - 1 = 29. The
    // fixed text also catches both drawings being off in the same way.
    EXPECT_EQ(moved, "52x22+39+29");
}

// Modes 0, 1 and 2 stand for the near edge, far edge and middle along x, and 3, 4 and 5 for the
// same along y. Setting one moves the box without resizing it: in mode 1 the far edge goes from
// 140 to 110, so the corner goes from 100 to 70.
TEST_F(ObjectGeometry, AlignmentCoordinatesByMode) {
    const uint16_t id = Rectangle(100, 50, 40, 20);
    struct Case {
        int32_t mode;
        double read;
        double set;
        Point corner; // of the box after setting
    };
    const Case cases[] = {
        {0, 100, 10, {10, 50}}, {1, 140, 110, {70, 50}}, {2, 120, 100, {80, 50}},
        {3, 50, 15, {100, 15}}, {4, 70, 45, {100, 25}},  {5, 60, 40, {100, 30}},
    };
    for (const Case& c : cases) {
        // Every row starts from the same corner, because the row before has moved the box.
        ASSERT_TRUE(state_->MoveObjectBoundsTo(id, {100, 50}));
        EXPECT_NEAR(state_->GetAlignmentCoordinate(c.mode, id), c.read, 1e-9) << "mode " << c.mode;
        ASSERT_TRUE(state_->SetAlignmentCoordinate(c.mode, id, c.set)) << "mode " << c.mode;
        const Lumaret::Box box = Bounds(id);
        EXPECT_NEAR(box.x, c.corner.x, 1e-9) << "mode " << c.mode;
        EXPECT_NEAR(box.y, c.corner.y, 1e-9) << "mode " << c.mode;
    }
    // A mode outside 0 to 5 or a missing object answers 0 and no error, so mode and id have to be
    // valid before the number is used.
    EXPECT_EQ(state_->GetAlignmentCoordinate(6, id), 0);
    EXPECT_EQ(state_->GetAlignmentCoordinate(-1, id), 0);
    EXPECT_EQ(state_->GetAlignmentCoordinate(0, 999), 0);
}

TEST_F(ObjectGeometry, TransformWithoutASnapshotFailsAndTheSelectionTransformReportsEachObject) {
    const uint16_t a = Rectangle(10, 10, 20, 20);
    const uint16_t b = Rectangle(50, 10, 20, 20);
    // Without a snapshot there is no starting geometry to transform from, so the call fails before
    // anything is marked.
    EXPECT_FALSE(MarksChange([&] { EXPECT_FALSE(state_->TransformObject(a, 0, {5, 5}, 0, 0, 0, nullptr)); }));
    EXPECT_EQ(state_->CreateSelectionGeometry({}), nullptr);
    restrel::SelectionGeometry* const snapshot = state_->CreateSelectionGeometry({a, b});
    ASSERT_NE(snapshot, nullptr);
    const int before = state_->changes;
    EXPECT_TRUE(state_->TransformSelection({a, b}, 0, {5, 5}, 0, 0, 0, snapshot));
    // One change is reported per object, hence two for the pair, not one for the whole selection.
    EXPECT_EQ(state_->changes - before, 2);
    // The snapshot isn't used up by the transform; whoever created it gives it back through the
    // state.
    state_->FreeSelectionGeometry(snapshot);
}

TEST_F(ObjectGeometry, ListOperationsOnLogosGoOnPastFailures) {
    const uint16_t logo = Logo(10, 10);
    EXPECT_TRUE(state_->SizeGraphicsToLogo({999, logo}));
    // True even though the only id is missing, so the result of a list form says nothing about
    // single objects.
    EXPECT_TRUE(state_->FitGraphicsToLogoAspect({999}));
    ASSERT_TRUE(state_->SetEditedLayout(nullptr));
    // The list form answers for its lock, which the state holds alone now; the single forms fail.
    EXPECT_FALSE(MarksChange([&] { EXPECT_TRUE(state_->SizeGraphicsToLogo({logo})); }));
    EXPECT_FALSE(state_->SetObjectPosition(logo, {1, 1}));
}

TEST(PointFunctions, LengthsDirectionsAndContainment) {
    using namespace Lumaret::Implementation;
    // A zero vector has no direction, so the length is laid along x. In the next case (3, 4) has
    // length 5 and is scaled by 10 / 5 = 2.
    EXPECT_EQ(PointWithLength({0, 0}, 2.5), (Point{2.5, 0}));
    EXPECT_EQ(PointWithLength({3, 4}, 10), (Point{6, 8}));
    EXPECT_EQ(PointPerpendicular({1, 2}), (Point{-2, 1}));
    EXPECT_EQ(PointScale(2, {1, -3}), (Point{2, -6}));
    const Lumaret::Box box{10, 10, 5, 5};
    EXPECT_TRUE(BoundsContainPoint(box, {10, 10}));
    // x = 15 is 10 + 5, the far edge, and no longer inside, while the starting corner is. Boxes
    // that touch along x thus don't both claim the shared edge.
    EXPECT_FALSE(BoundsContainPoint(box, {15, 12}));
    Lumaret::Box moved = box;
    // 7 is no alignment mode, so x stays as it was.
    SetBoxCoordinate(&moved, 7, 100);
    EXPECT_EQ(moved.x, 10);
    // Mode 2 is the middle along x: 10 + 5 / 2 = 12.5.
    EXPECT_EQ(BoxCoordinate(box, 2), 12.5);
}

} // namespace
} // namespace editing_tests
