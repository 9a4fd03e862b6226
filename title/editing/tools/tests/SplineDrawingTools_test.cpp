// The spline drawing and extension tools through the tool manager: one drawing session from the
// first press to the closing of the path, read back from the document and from the layout file the
// factory writes (checked with iconv and xmllint); a filled spline's first point appends; the
// extension rules of "New Bezier", prepending, "Restart Extension" and the routing of the appending
// tools.
#include "title/editing/tools/SplineDrawingTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "title/editing/tools/ToolServices.h"
#include "title/editing/tools/tests/ToolTesting.h"
#include "title/framework/DataBlocks.h"
#include "title/layout/LayoutFactory.h"

namespace tools_tests {
namespace {

using namespace Lumaret::Implementation;

class SplineDrawingTest : public ToolFixture {
protected:
    int32_t Continuity(uint16_t id, int32_t index) {
        int32_t c = -1;
        EXPECT_NE(LDGetControlPointContinuity(doc_, id, uint32_t(index), &c), 0);
        return c;
    }
    void Stroke(double x, double y, double toX, double toY, std::set<int32_t> pressKeys = {}) {
        Press(x, y, pressKeys);
        DragTo(toX, toY);
        Release(toX, toY);
    }
    // The layout saved through the factory, asked with xmllint after iconv.
    std::string Saved(const std::string& path) {
        LayoutRecFactory factory;
        uint32_t size = 0;
        EXPECT_EQ(factory.GetExportSize(layout_, &size), 0);
        auto* const block = new HeapDataBlock(size);
        EXPECT_EQ(factory.Export(layout_, block), 0);
        std::vector<char> bytes(block->GetSize());
        block->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
        block->Release();
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("spline-drawing-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const std::string file = (folder / "drawn.xml").string();
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        std::string answer;
        const std::string command =
            "iconv -f UTF-16LE -t UTF-8 '" + file + "' | xmllint --xpath '" + path + "' -";
        if (FILE* const pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) answer.append(buffer, n);
            EXPECT_EQ(pclose(pipe), 0) << "iconv or xmllint missing or refused: " << path;
        } else {
            ADD_FAILURE() << "no pipe";
        }
        std::filesystem::remove_all(folder);
        while (!answer.empty() && answer.back() == '\n') answer.pop_back();
        return answer;
    }
    // The numbers of every x="..." and y="..." attribute in an answer, in order.
    static std::vector<double> Numbers(const std::string& text) {
        std::vector<double> values;
        for (size_t at = text.find("=\""); at != std::string::npos; at = text.find("=\"", at + 2))
            values.push_back(std::stod(text.substr(at + 2)));
        return values;
    }
};

TEST_F(SplineDrawingTest, ADrawingSessionFromTheFirstPressToTheClosedPath) {
    SetCurrentTool(kNewBezierLineTool);
    Stroke(100, 100, 130, 90);
    const std::vector<uint16_t> made = AllObjects();
    ASSERT_EQ(made.size(), 1u);
    const uint16_t id = made[0];
    EXPECT_EQ(state_->GetObjectKind(id), 16);
    EXPECT_TRUE(state_->IsOpenSpline(id));
    EXPECT_EQ(GetCurrentTool(), kAppendBezierTool);
    ASSERT_EQ(state_->GetControlPointCount(id), 1);

    Stroke(200, 150, 220, 170);
    // With Shift the new point lies on a multiple of 45 degrees from the last one: (100, 12) is
    // nearest the horizontal.
    Press(300, 162, {kShift});
    const Point third = Part(id, 2, kPartPoint);
    ExpectAt(third, Point{200 + std::hypot(100.0, 12.0), 150});
    DragTo(330, 150);
    EXPECT_EQ(Continuity(id, 2), 2) << "C1 while the handle is pulled";
    Release(330, 150);
    EXPECT_EQ(Continuity(id, 2), 1) << "G1 after the release";
    Stroke(250, 250, 260, 280);
    ASSERT_EQ(state_->GetControlPointCount(id), 4);
    EXPECT_EQ(GetCurrentTool(), kAppendBezierTool);

    // The first point closes the path and its backward handle follows the drag.
    Press(100, 100);
    EXPECT_EQ(Tools().CapturedId(), kCloseSplineTool);
    DragTo(80, 120);
    Release(80, 120);
    EXPECT_TRUE(state_->IsClosedSpline(id));
    EXPECT_EQ(GetCurrentTool(), kNewBezierLineTool);
    ASSERT_EQ(state_->GetControlPointCount(id), 4);

    struct Expected {
        Point point;
        Point forward;
    };
    const Expected points[] = {
        {{100, 100}, {30, -10}}, {{200, 150}, {20, 20}}, {third, {330 - third.x, 0}}, {{250, 250}, {10, 30}}};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectAt(Part(id, i, kPartPoint), points[i].point);
        if (i == 0) continue;
        ExpectAt(Part(id, i, kPartForward), points[i].forward);
        // Pulled at C1, the partner is the forward handle's negative.
        ExpectAt(Part(id, i, kPartBackward), Point{-points[i].forward.x, -points[i].forward.y});
    }
    // Point 0 was left at G1: the backward handle as dragged, the forward one turned opposite it with
    // its length kept.
    ExpectAt(Part(id, 0, kPartBackward), Point{-20, 20});
    const Point forward0 = Part(id, 0, kPartForward);
    EXPECT_NEAR(std::hypot(forward0.x, forward0.y), std::hypot(30.0, 10.0), 1e-3);
    EXPECT_NEAR(std::atan2(forward0.y, forward0.x), std::atan2(-20.0, 20.0), 1e-4);

    // What the saved file holds: four control points of a closed bezier, each as the document answers
    // it (x and y from the object's position at aspect 1, unturned).
    EXPECT_EQ(Saved("count(//DrawObject//PolyPoints/ControlPoint)"), "4");
    EXPECT_EQ(Saved("string(//GraphicSpec/gPrimitive)"), "17");
    double ox = 0, oy = 0;
    ASSERT_NE(LDGetObjectX(doc_, id, &ox), 0);
    ASSERT_NE(LDGetObjectY(doc_, id, &oy), 0);
    // The cp, forward and backward elements' x and y of each point, in document order.
    const std::vector<double> saved = Numbers(Saved("//DrawObject//PolyPoints/ControlPoint/*/@*"));
    ASSERT_EQ(saved.size(), 24u);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const double* v = &saved[size_t(i) * 6];
        const Point p = Part(id, i, kPartPoint), f = Part(id, i, kPartForward),
                    b = Part(id, i, kPartBackward);
        EXPECT_NEAR(v[0] + ox, p.x, 1e-3);
        EXPECT_NEAR(v[1] + oy, p.y, 1e-3);
        EXPECT_NEAR(v[2], f.x, 1e-3);
        EXPECT_NEAR(v[3], f.y, 1e-3);
        EXPECT_NEAR(v[4], b.x, 1e-3);
        EXPECT_NEAR(v[5], b.y, 1e-3);
    }
}

TEST_F(SplineDrawingTest, TheFirstPointOfAFilledSplineAppends) {
    SetCurrentTool(kNewBezierTool);
    Stroke(100, 100, 120, 100);
    const std::vector<uint16_t> made = AllObjects();
    ASSERT_EQ(made.size(), 1u);
    const uint16_t id = made[0];
    EXPECT_EQ(state_->GetObjectKind(id), 18);
    EXPECT_EQ(GetCurrentTool(), kAppendBezierTool);
    Stroke(200, 150, 200, 180);
    ExpectAt(Part(id, 1, kPartForward), Point{0, 30});
    Press(100, 100);
    EXPECT_EQ(Tools().CapturedId(), kAppendBezierTool) << "neither open nor closed: no closing";
    Release(100, 100);
    EXPECT_EQ(state_->GetControlPointCount(id), 3);
    EXPECT_EQ(state_->GetObjectKind(id), 18);
}

TEST_F(SplineDrawingTest, NewBezierMakesAppendingCurrentEvenWhenCreationFails) {
    SetCurrentTool(kNewBezierTool);
    // Without a layout to edit the creation is refused.
    state_->SetEditedLayout(nullptr);
    Stroke(100, 100, 120, 120);
    EXPECT_EQ(GetCurrentTool(), kAppendBezierTool);
    ASSERT_TRUE(state_->SetEditedLayout(layout_));
    EXPECT_TRUE(AllObjects().empty());
}

TEST_F(SplineDrawingTest, PrependingHasNoShiftConstraint) {
    const uint16_t id = Spline(200, 200, 2);
    SelectOnly({id});
    SetCurrentTool(kPrependBezierTool);
    Press(150, 170, {kShift});
    DragTo(140, 150, {kShift});
    Release(140, 150, {kShift});
    ASSERT_EQ(state_->GetControlPointCount(id), 3);
    ExpectAt(Part(id, 0, kPartPoint), Point{150, 170});
    ExpectAt(Part(id, 1, kPartPoint), Point{200, 200});
    EXPECT_EQ(GetCurrentTool(), kPrependBezierTool) << "the tool stays current";
}

TEST_F(SplineDrawingTest, ExtensionFromAnInnerPointAndFromTheLastPoint) {
    const uint16_t id = Spline(100, 100, 3);
    SelectOnly({id});
    SetCurrentTool(kAppendBezierTool);
    ASSERT_TRUE(state_->SetControlPointContinuity(id, 1, 0));
    ASSERT_TRUE(state_->SetControlPointContinuity(id, 2, 0));

    // Alt on a point: "Restart Extension", which hands a point to the extension tool.
    Press(140, 130, {kAlt});
    ASSERT_EQ(Tools().CapturedId(), kStartSplineExtensionTool);
    DragTo(170, 150, {kAlt});
    EXPECT_EQ(Continuity(id, 1), 2) << "an inner point is held at C1 while dragged";
    ExpectAt(Part(id, 1, kPartForward), Point{30, 20});
    Release(170, 150, {kAlt});
    EXPECT_EQ(Continuity(id, 1), 1);
    EXPECT_EQ(GetCurrentTool(), kAppendBezierTool);

    Press(180, 100, {kAlt});
    ASSERT_EQ(Tools().CapturedId(), kStartSplineExtensionTool);
    DragTo(200, 90, {kAlt});
    EXPECT_EQ(Continuity(id, 2), 0) << "the last point keeps its continuity while dragged";
    ExpectAt(Part(id, 2, kPartForward), Point{20, -10});
    Release(200, 90, {kAlt});
    EXPECT_EQ(Continuity(id, 2), 1);
    EXPECT_EQ(GetCurrentTool(), kAppendBezierTool);
    EXPECT_EQ(state_->GetControlPointCount(id), 3);
}

TEST_F(SplineDrawingTest, AppendingToolsRouteHandlesToEditing) {
    const uint16_t id = Spline(100, 100, 3);
    SelectOnly({id});
    ASSERT_TRUE(state_->SelectControlPoint(id, 1));
    ASSERT_TRUE(state_->SetControlPointPart(id, 1, 0, kPartForward, Point{20, -20}));
    const auto routed = [&](ToolId current, double x, double y, bool alt) {
        SetCurrentTool(current);
        Lumaret::PointerEvent event;
        event.x = x;
        event.y = y;
        bool ctrl = false, shift = false;
        ToolId id = -1;
        Tools().RouteEvent(&event, &ctrl, &shift, &alt, host_, current, &id);
        return id;
    };
    EXPECT_EQ(routed(kAppendBezierTool, 160, 110, false), kMoveSplinePointTool) << "a handle: edited";
    EXPECT_EQ(routed(kAppendBezierTool, 140, 130, true), kStartSplineExtensionTool) << "Alt on a point";
    EXPECT_EQ(routed(kAppendBezierTool, 100, 100, false), kCloseSplineTool) << "the first point";
    EXPECT_EQ(routed(kAppendBezierTool, 400, 300, false), kAppendBezierTool) << "empty space appends";
    EXPECT_EQ(routed(kNewBezierTool, 140, 130, false), kMoveSplinePointTool) << "an object with points";
    EXPECT_EQ(routed(kNewBezierLineTool, 160, 110, true), kRestartSplineExtensionTool)
        << "Alt on the current point's handle";
    EXPECT_EQ(routed(kNewLineTool, 400, 300, true), kNewLineTool);
}

TEST_F(SplineDrawingTest, AStraightLineByOnePressDragRelease) {
    SetCurrentTool(kNewLineTool);
    Press(100, 100);
    DragTo(160, 112, {kShift});
    Release(160, 112, {kShift});
    const std::vector<uint16_t> made = AllObjects();
    ASSERT_EQ(made.size(), 1u);
    const uint16_t id = made[0];
    EXPECT_EQ(state_->GetObjectKind(id), 16);
    const int32_t count = state_->GetControlPointCount(id);
    ASSERT_GE(count, 2);
    ExpectAt(Part(id, 0, kPartPoint), Point{100 + std::hypot(60.0, 12.0), 100});
    ExpectAt(Part(id, count - 1, kPartPoint), Point{100, 100});
    EXPECT_EQ(GetCurrentTool(), kNewLineTool);
}

} // namespace
} // namespace tools_tests
