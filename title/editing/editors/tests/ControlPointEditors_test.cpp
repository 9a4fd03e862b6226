// The control point editors: a point's location, handles and continuity merged and written back, and
// the list of one object's points whose insertions, appends and removals become changes of the points.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "title/editing/editors/ControlPointEditors.h"
#include "title/editing/editors/tests/EditorTesting.h"

namespace control_point_tests {

using namespace editor_tests;
using Lumaret::Implementation::ControlPointListImpl;
using Lumaret::Implementation::ControlPointPropertiesEditorImpl;

using Pair = std::array<double, 2>;

// Points compared to a millionth: the document turns them through the object's frame.
::testing::AssertionResult Near(const std::vector<Pair>& actual, const std::vector<Pair>& expected) {
    // A different count settles the matter, and the loop conditions then keep the shorter list
    // from being read past its end. A NaN coordinate also counts as different, since its
    // comparison is false.
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i)
        for (size_t k = 0; k < 2; ++k) same = same && std::abs(actual[i][k] - expected[i][k]) < 1e-6;
    if (same) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (const Pair& p : actual) failure << "(" << p[0] << ", " << p[1] << ") ";
    return failure;
}

// The document's control points, except that the handles of object 'handleless' cannot be read.
uint32_t handleless = 0;
// Answers 0 as soon as a handle is asked for on the marked object; a call for the location alone
// still goes through to the document. An editor built on this reader can therefore get the
// location of such a point but not its handles.
uint8_t GetWithoutHandles(LDLayout layout, uint32_t id, uint32_t index, double* point, double* forward,
                          double* backward) {
    if (id == handleless && (forward != nullptr || backward != nullptr)) return 0;
    return LDGetControlPoint(layout, id, index, point, forward, backward);
}
const Lumaret::Implementation::ControlPointDocument kHandleless = {GetWithoutHandles};

// A point structure's key of a control point structure.
Lumaret::Structure* Part(Lumaret::Structure* structure, const char* key) {
    Lumaret::Structure* part = nullptr;
    // The call hands out a reference that is given back at once, so the returned pointer is
    // borrowed and good only while the editor lives. On failure it is null.
    EXPECT_EQ(static_cast<Lumaret::KeyAccess::Read::HighLevelTypes*>(structure)->GetStructure(key, &part), 0);
    if (part != nullptr) part->Release(); // the editor keeps its own
    return part;
}

class ControlPoints : public StartedEditors {
protected:
    void SetUp() override {
        layout = LDCreateLayoutSized(720, 486, 1.0);
        ASSERT_NE(layout, nullptr);
    }
    void TearDown() override { LDDestroyLayout(layout); }
    // An open spline of n points (10 + 20 i, 100 + 10 i).
    uint16_t Spline(int n) {
        const uint16_t id = LDCreateObject(layout, 0, 300, 200, 16);
        EXPECT_NE(id, 0);
        // A new object may come with points of its own, so the count is brought to n from either
        // side: points are appended at the origin if there are too few and deleted from the front
        // if there are too many. The locations are written afterwards.
        for (int i = LDGetControlPointCount(layout, id); i < n; ++i) {
            const double point[2] = {0.0, 0.0};
            EXPECT_GE(LDAppendControlPoint(layout, id, point), 0);
        }
        while (LDGetControlPointCount(layout, id) > n) EXPECT_NE(LDDeleteControlPoint(layout, id, 0), 0);
        for (int i = 0; i < n; ++i) {
            // Point 2 lies at (50, 120) and point 4 at (90, 140); expected values in the tests
            // below rest on this rule.
            const double point[2] = {10.0 + 20 * i, 100.0 + 10 * i};
            LDSetControlPointPartMid(layout, id, 1, uint32_t(i), point);
        }
        return id;
    }
    // Part 1 is the location, the same part that Spline writes; the tests read part 2 to follow a
    // handle.
    Pair Point(uint16_t id, int index, int part = 1) {
        Pair p{-1, -1};
        EXPECT_NE(LDGetControlPointPart(layout, id, uint32_t(index), uint32_t(part), p.data(), 0.0), 0);
        return p;
    }
    std::vector<Pair> Points(uint16_t id) {
        std::vector<Pair> points;
        for (int i = 0; i < LDGetControlPointCount(layout, id); ++i) points.push_back(Point(id, i));
        return points;
    }

    TestState state;
    TestReportLink link;
    LDLayout layout = nullptr;
};

// The location keys answer code 0 with the document's value, while the handle keys answer 150
// because the reader refused them. A failed handle read therefore does not make the refresh fail.
TEST_F(ControlPoints, APointWithoutHandlesShowsItsLocationAlone) {
    ControlPointPropertiesEditorImpl editor(&state, &link);
    Lumaret::Structure* structure = editor.GetStructure();
    int32_t type = 0;
    EXPECT_TRUE(structure->GetStructureType(&type));
    EXPECT_EQ(type, 67866);
    EXPECT_TRUE(Part(structure, "location")->GetStructureType(&type));
    EXPECT_EQ(type, 30);
    const uint16_t spline = Spline(2);
    // Set before the refresh, because the replaced reader compares each id it is asked for with
    // this variable.
    handleless = spline;
    ControlPointPropertiesEditorImpl without(&state, &link, kHandleless);
    structure = without.GetStructure();
    double p[2] = {};
    ASSERT_NE(LDGetControlPoint(layout, spline, 0, p, nullptr, nullptr), 0);
    without.SetTarget(spline, 0);
    ASSERT_TRUE(without.Refresh(layout));
    EXPECT_EQ(ReadReal(Part(structure, "location"), "x").value, p[0]);
    EXPECT_EQ(ReadReal(Part(structure, "location"), "y").code, 0);
    EXPECT_EQ(ReadReal(Part(structure, "forward"), "x").code, 150);
    EXPECT_EQ(ReadReal(Part(structure, "backward"), "y").code, 150);
}

// With point 1 alone the name shows, "G1" for the stored 1. Adding point 2, which holds 2, makes
// the merged value mixed, and the read then answers code 120.
TEST_F(ControlPoints, DifferingContinuitiesAreMixed) {
    ControlPointPropertiesEditorImpl editor(&state, &link);
    const uint16_t id = Spline(3);
    ASSERT_NE(LDSetControlPointContinuity(layout, id, 1, 1), 0);
    ASSERT_NE(LDSetControlPointContinuity(layout, id, 2, 2), 0);
    editor.SetTargets({{id, 1}});
    ASSERT_TRUE(editor.Refresh(layout));
    int32_t code = -1;
    EXPECT_EQ(ReadName(editor.GetStructure(), "continuity", &code), "G1");
    editor.SetTargets({{id, 1}, {id, 2}});
    ASSERT_TRUE(editor.Refresh(layout));
    ReadName(editor.GetStructure(), "continuity", &code);
    EXPECT_EQ(code, 120);
}

TEST_F(ControlPoints, MarkModifiedCommitsValuesNoKeyWasWrittenTo) {
    ControlPointPropertiesEditorImpl editor(&state, &link);
    const uint16_t id = Spline(3);
    editor.SetTarget(id, 0);
    ASSERT_TRUE(editor.Refresh(layout));
    // No refresh follows, so the editor still holds point 0's values while it aims at point 2.
    editor.SetTarget(id, 2);
    ASSERT_TRUE(editor.Commit(layout));
    EXPECT_TRUE(Near({Point(id, 2)}, {{50.0, 120.0}})) << "nothing written: nothing committed";
    // From here the commit writes what the editor holds although no key was set: point 2 goes to
    // point 0's (10, 100) and takes over its handle as well.
    editor.MarkModified();
    ASSERT_TRUE(editor.Commit(layout));
    EXPECT_TRUE(Near({Point(id, 2), Point(id, 2, 2)}, {{10.0, 100.0}, Point(id, 0, 2)}))
        << "the handles go with it";
}

// A list editor already refreshed over a spline of five points, with the host's view of it in
// elements. Insertions and removals go through elements, show in the editor's count at once and
// reach the document only at a commit.
class PointList : public ControlPoints {
protected:
    void SetUp() override {
        ControlPoints::SetUp();
        id = Spline(5);
        list = std::make_unique<ControlPointListImpl>(&state, &link);
        int32_t type = 0;
        ASSERT_TRUE(list->GetStructure()->GetStructureType(&type));
        ASSERT_EQ(type, 68076);
        list->SetTargets({id});
        ASSERT_TRUE(list->Refresh(layout));
        ASSERT_EQ(list->UsedCount(), 5);
        ASSERT_EQ(static_cast<Lumaret::KeyAccess::Read::DynamicHighLevelTypes*>(list->GetStructure())
                      ->GetDynamicList("list", &elements),
                  0);
    }
    void TearDown() override {
        // The list's reference is given back before its editor goes. It is null when the setup
        // stopped before fetching it.
        if (elements != nullptr) elements->Release();
        list.reset();
        ControlPoints::TearDown();
    }
    // An iterator of the host's standing on element index.
    Lumaret::DynamicDataIterator* At(int index) {
        // The iterator starts on element 0, hence index steps. It belongs to the caller, who ends
        // it with Release or with DeleteAndRelease.
        Lumaret::DynamicDataIterator* it = elements->CreateDynamicIterator();
        for (int i = 0; i < index; ++i) EXPECT_TRUE(it->Next());
        return it;
    }

    uint16_t id = 0;
    std::unique_ptr<ControlPointListImpl> list;
    Lumaret::DynamicList* elements = nullptr;
};

// Deleting element 1 of five leaves the points 0, 2, 3 and 4 in their order. DeleteAndRelease also
// ends the iterator, so no Release follows it.
TEST_F(PointList, ARemovedElementShiftsTheLaterPointsDown) {
    const std::vector<Pair> before = Points(id);
    EXPECT_EQ(elements->GetCount(), 5);
    ASSERT_EQ(At(1)->DeleteAndRelease(), 0);
    EXPECT_EQ(elements->GetCount(), 4);
    EXPECT_TRUE(list->Modified());
    ASSERT_TRUE(list->Commit(layout));
    EXPECT_TRUE(Near(Points(id), {before[0], before[2], before[3], before[4]}));
}

// An appended element has no neighbour to take a location from, so the commit adds it at (0, 0)
// after the five others.
TEST_F(PointList, AnAppendedElementIsAPointAtTheOriginAtTheEnd) {
    const std::vector<Pair> before = Points(id);
    ASSERT_EQ(elements->AppendElement(), 0);
    ASSERT_TRUE(list->Commit(layout));
    std::vector<Pair> expected = before;
    expected.push_back({0.0, 0.0});
    EXPECT_TRUE(Near(Points(id), expected));
}

TEST_F(PointList, AnInsertedPointTakesItsPlaceAndTheLaterPointsMoveUp) {
    const std::vector<Pair> before = Points(id);
    const Pair handle = Point(id, 1, 2);
    Lumaret::DynamicDataIterator* it = At(1);
    ASSERT_EQ(it->InsertBefore(), 0);
    it->Release();
    ASSERT_EQ(list->UsedCount(), 6);
    // The new element's editor shows the point now at its index, and the user moves it.
    Lumaret::Implementation::ControlPointPropertiesEditor* inserted = list->Pool()[1];
    // The document still has its five points, so the editor now at index 1 loads the former point
    // 1, handles included. Only x and y are overwritten below, which is why the committed point
    // keeps those handles.
    ASSERT_TRUE(inserted->Refresh(layout));
    Lumaret::Structure* location = Part(inserted->GetStructure(), "location");
    ASSERT_EQ(location->SetReal("x", 50.0), 0);
    ASSERT_EQ(location->SetReal("y", 50.0), 0);
    ASSERT_TRUE(list->Commit(layout));
    EXPECT_TRUE(Near(Points(id), {before[0], {50.0, 50.0}, before[1], before[2], before[3], before[4]}));
    EXPECT_TRUE(Near({Point(id, 1, 2)}, {handle})) << "the new point keeps the former point 1's handles";
}

// The argument asks to keep the modified flag, and the answer is the flag as it stands afterwards.
// The append had set it, so true keeps it; false clears it; after the refresh it is clear, and
// asking to keep it then keeps nothing.
TEST_F(PointList, RemovingAllPointsKeepsTheFlagOnlyWhenAskedAndSet) {
    ASSERT_EQ(elements->AppendElement(), 0);
    EXPECT_TRUE(list->RemoveAllPoints(true));
    EXPECT_TRUE(list->Modified());
    EXPECT_EQ(list->UsedCount(), 0);
    EXPECT_FALSE(list->RemoveAllPoints(false));
    EXPECT_FALSE(list->Modified());
    EXPECT_FALSE(list->RemoveLastPoint()) << "nothing in use: a removal fails";
    ASSERT_TRUE(list->Refresh(layout));
    EXPECT_FALSE(list->RemoveAllPoints(true)) << "the flag was clear";
}

// Object 0 gives an empty list and still a successful refresh. The five element editors stay in
// the pool and serve again for the next object, so the pool does not grow. The last one then shows
// x = 10 + 20 × 4 = 90.
TEST_F(PointList, ARefreshWithoutAnObjectEmptiesTheListAndKeepsThePool) {
    list->SetTargets({0});
    ASSERT_TRUE(list->Refresh(layout));
    EXPECT_EQ(list->UsedCount(), 0);
    EXPECT_EQ(elements->GetCount(), 0);
    EXPECT_EQ(list->Pool().size(), 5u);
    list->SetTargets({id});
    ASSERT_TRUE(list->Refresh(layout));
    EXPECT_EQ(list->Pool().size(), 5u) << "the spares are taken back";
    EXPECT_EQ(ReadReal(Part(list->Pool()[4]->GetStructure(), "location"), "x").value, 90.0);
}

// Element 4 is the last of five, so no point follows whose place the new one could take. The
// result is the same as an append: a point at (0, 0) at the end.
TEST_F(PointList, AnInsertionAfterTheLastElementAppends) {
    const std::vector<Pair> before = Points(id);
    Lumaret::DynamicDataIterator* it = At(4);
    ASSERT_EQ(it->InsertAfter(), 0);
    it->Release();
    EXPECT_EQ(elements->GetCount(), 6);
    ASSERT_TRUE(list->Commit(layout));
    std::vector<Pair> expected = before;
    expected.push_back({0.0, 0.0});
    EXPECT_TRUE(Near(Points(id), expected));
}

TEST_F(PointList, ACommitNeedsExactlyOneObjectAndRemovalsPastTheEndFail) {
    EXPECT_FALSE(ControlPointListImpl::RemovePointCallback(nullptr, 0));
    ASSERT_EQ(At(4)->DeleteAndRelease(), 0);
    // The same object twice still counts as two targets. The commit answers true without writing
    // and keeps the pending removal, so the later commit with one target takes the count from 5 to
    // 4.
    list->SetTargets({id, id});
    ASSERT_TRUE(list->Commit(layout));
    EXPECT_EQ(LDGetControlPointCount(layout, id), 5) << "two targets: nothing committed";
    EXPECT_FALSE(list->Commit(nullptr));
    EXPECT_FALSE(list->Refresh(nullptr));
    list->SetTargets({id});
    ASSERT_TRUE(list->Commit(layout));
    EXPECT_EQ(LDGetControlPointCount(layout, id), 4);
}

} // namespace control_point_tests
