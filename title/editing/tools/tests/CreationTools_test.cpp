// The graphic creation tools driven through the tool manager: nothing is made until the dragged
// rectangle has both sides, the object then appears at the press point and its handle 14 follows the
// pointer; Escape keeps what was made; Ctrl goes to Select-Move; kinds and cursors per tool.
#include "title/editing/tools/CreationTools.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "title/editing/tools/ToolServices.h"
#include "title/editing/tools/tests/AdornmentTesting.h"
#include "title/editing/tools/tests/ToolTesting.h"
#include "title/layout/LayoutRenderer.h"

namespace tools_tests {
namespace {

using namespace Lumaret::Implementation;

// Adds nothing to ToolFixture; the name groups these tests and gives DrawnShapeTest below the same
// set-up to build on.
class CreationToolsTest : public ToolFixture {};

// Press and release fall on the same point with no drag between them, so the rectangle never gets
// a side, and the earlier selection has to survive.
TEST_F(CreationToolsTest, AClickCreatesNothingAndKeepsTheSelection) {
    const uint16_t a = Rectangle(400, 300, 40, 40);
    SelectOnly({a});
    SetCurrentTool(kNewRectangleTool);
    Press(100, 100);
    // Shows that the press did reach the tool and was captured, so the unchanged object list below
    // comes from the missing drag and not from an ignored press.
    ASSERT_EQ(Tools().CapturedId(), kNewRectangleTool);
    Release(100, 100);
    EXPECT_EQ(AllObjects(), std::vector<uint16_t>{a});
    EXPECT_EQ(Selected(), std::vector<uint16_t>{a});
}

TEST_F(CreationToolsTest, AFlatDragCreatesNothingUntilItHasAHeight) {
    SetCurrentTool(kNewRectangleTool);
    Press(100, 100);
    DragTo(160, 100);
    // The width is already 100 here, so only the height of 1e-7 holds creation back. A test for
    // exactly zero height would let this drag create an object.
    DragTo(200, 100 + 1e-7);
    EXPECT_TRUE(AllObjects().empty()) << "a height below 1e-6";
    // Still the same gesture: the flat moves must not have ended the capture or used up the one
    // chance to create.
    DragTo(200, 140);
    const std::vector<uint16_t> made = AllObjects();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(state_->GetObjectKind(made[0]), 1);
    Release(200, 140);
    EXPECT_EQ(Selected(), made);
}

// The pointer goes from (300, 250) to (200, 180), so the press point ends as the bottom right
// corner of a box 100 wide and 70 high.
TEST_F(CreationToolsTest, ADragUpAndLeftCreatesAtThePressAndShapesByHandle14) {
    SetCurrentTool(kNewEllipseTool);
    Press(300, 250);
    DragTo(200, 180);
    const std::vector<uint16_t> made = AllObjects();
    ASSERT_EQ(made.size(), 1u);
    Release(200, 180);
    EXPECT_EQ(state_->GetObjectKind(made[0]), 2);
    const std::array<double, 4> box = Box(made[0]);
    EXPECT_NEAR(box[0], 200, 1.0);
    EXPECT_NEAR(box[1], 180, 1.0);
    // Box gives left, top, width and height, so these sums are the right and bottom edges. They
    // must stay at the press point; a shape that merely moved along with the pointer would pass
    // the two checks above and fail here.
    EXPECT_NEAR(box[0] + box[2], 300, 1.0);
    EXPECT_NEAR(box[1] + box[3], 250, 1.0);
    EXPECT_EQ(Selected(), made);
    EXPECT_EQ(GetCurrentTool(), kNewEllipseTool) << "the tool stays current";
}

TEST_F(CreationToolsTest, EscapeKeepsTheObjectAsTheLastDragLeftIt) {
    SetCurrentTool(kNewRectangleTool);
    Press(100, 100);
    DragTo(180, 150);
    const std::vector<uint16_t> made = AllObjects();
    ASSERT_EQ(made.size(), 1u);
    const std::array<double, 4> before = Box(made[0]);
    // 27 is the virtual key code of Escape. It arrives while the button is still down, so it is
    // the key and not a release that ends the capture.
    EXPECT_TRUE(host_->KeyDown(27));
    EXPECT_FALSE(Tools().IsCapturing());
    EXPECT_EQ(AllObjects(), made);
    // Compared exactly, unlike the edges below: Escape may not reshape the object even by a
    // rounding error.
    EXPECT_EQ(Box(made[0]), before);
    EXPECT_NEAR(before[0] + before[2], 180, 1.0);
    EXPECT_NEAR(before[1] + before[3], 150, 1.0);
    EXPECT_EQ(Selected(), made);
}

TEST_F(CreationToolsTest, CtrlAtThePressGoesToSelectMove) {
    SetCurrentTool(kNewWedgeTool);
    // Starts at a value that is not the expected tool, so a Route that succeeds without writing an
    // id fails the check.
    ToolId routed = -1;
    bool ctrl = true, shift = false, alt = false;
    Lumaret::PointerEvent event;
    event.x = event.y = 100;
    // Asks the tool itself, which shows only the first hop. The press further down goes through
    // the tool manager and follows the whole chain, so there the tool left holding the capture is
    // the rubber band.
    ASSERT_TRUE(Tools().FindTool(kNewWedgeTool)->Route(&event, &ctrl, &shift, &alt, host_, state_, &routed));
    EXPECT_EQ(routed, kSelectMoveTool);
    // Select-Move over empty space goes on to the rubber band.
    Press(100, 100, {kCtrl});
    EXPECT_EQ(Tools().CapturedId(), kSelectBoxTool);
    DragTo(150, 150, {kCtrl});
    Release(150, 150, {kCtrl});
    EXPECT_TRUE(AllObjects().empty());
}

TEST_F(CreationToolsTest, EachToolCreatesItsKindAndShowsItsCursor) {
    struct Case {
        ToolId tool;
        int32_t kind;
        uint32_t idle;
    };
    // The clipped-corner tool makes kind 6 and the round-corner tool kind 5, their cursors 3 and 4.
    const Case cases[] = {{kNewRectangleTool, 1, 0x10002},   {kNewCCRectangleTool, 6, 0x10003},
                          {kNewRCRectangleTool, 5, 0x10004}, {kNewRoundRectangleTool, 7, 0x10005},
                          {kNewEllipseTool, 2, 0x10006},     {kNewArcTool, 3, 0x10007},
                          {kNewWedgeTool, 4, 0x10008},       {kNewLogoTool, 12, 0x10009}};
    // Each shape ends 45 high (40 from the drag, 5 more from the hover) and the next starts 55
    // lower, so the shapes never overlap. The eighth runs from 405 to 450.
    double y = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        SetCurrentTool(c.tool);
        // The shapes lie between x 50 and 120, so at x 600 the pointer is clear of those made by
        // earlier rounds and the cursor read is the tool's own.
        Hover(600, 400);
        EXPECT_EQ(LastCursor(), c.idle);
        // Read again in each round because the objects of earlier rounds stay; the check is for
        // exactly one more.
        const std::vector<uint16_t> before = AllObjects();
        Press(50, y);
        DragTo(110, y + 40);
        const std::vector<uint16_t> after = AllObjects();
        ASSERT_EQ(after.size(), before.size() + 1);
        // Relies on AllObjects listing the newest object last.
        const uint16_t made = after.back();
        EXPECT_EQ(state_->GetObjectKind(made), c.kind);
        // While the new object is shaped the cursor is that of its handle 14 (the host's moves during a
        // gesture drag the captured tool and show its cursor).
        Hover(120, y + 45);
        EXPECT_EQ(LastCursor(), GrabHandleCursor(state_->GetHandleCursor(made, 14)));
        // Without this, the check above would also pass for a cursor that never changed, if the
        // handle's code happened to equal the idle one.
        EXPECT_NE(LastCursor(), c.idle);
        Release(120, y + 45);
        y += 55;
    }
    SetCurrentTool(kNewEllipseTool);
    Hover(600, 400, {kShift, kAlt});
    // The ellipse's idle code 0x10006 with 0x60000 added while Shift and Alt are held.
    EXPECT_EQ(LastCursor(), 0x70006u);
}

} // namespace
} // namespace tools_tests

namespace tools_tests {
namespace {

// What the user sees of a drawn shape: the layout drawn by the renderer into raw BGRA, the alpha
// summed by ImageMagick over the box of its opaque pixels.
class DrawnShapeTest : public CreationToolsTest {
protected:
    // Returns the share of its bounding box that the shape fills. The drag spans 200 by 120, or
    // 24000 pixels: a full rectangle gives about 1, an ellipse about 18850 / 24000 = 0.785.
    double Coverage(ToolId tool) {
        SetCurrentTool(tool);
        Press(100, 100);
        DragTo(300, 220);
        Release(300, 220);
        EXPECT_EQ(AllObjects().size(), 1u);
        Lumaret::Implementation::LayoutRecRenderer renderer;
        MemoryOverlay image(720, 486, 0, 0);
        EXPECT_EQ(renderer.Render(layout_, &image), 0);
        std::vector<uint32_t> pixels(size_t(720) * 486);
        for (int32_t y = 0; y < 486; ++y)
            for (int32_t x = 0; x < 720; ++x) pixels[size_t(y) * 720 + size_t(x)] = image.At(x, y);
        // The process id keeps test processes that run at the same time out of each other's files.
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("drawn-shape-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const std::string file = (folder / "shape.bgra").string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before convert opens the file.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size() * 4));
        // Raw BGRA has no header, so the size given here must match the 720 by 486 pixels written
        // above.
        const std::string source = "convert -size 720x486 -depth 8 bgra:'" + file + "' -alpha extract ";
        // The mean runs from 0 to 1, so times the pixel count it gives the alpha in whole pixels;
        // a half-covered edge pixel adds 0.5.
        const std::string sum = Run(source + "-format '%[fx:mean*w*h]' info:");
        // Prints the trimmed box as width, height and offset, in the form 200x120+100+100. The
        // threshold keeps faint edge pixels from widening it.
        const std::string box = Run(source + "-threshold 50% -format '%@' info:");
        std::filesystem::remove_all(folder);
        int w = 0, h = 0, x = 0, y = 0;
        EXPECT_EQ(std::sscanf(box.c_str(), "%dx%d+%d+%d", &w, &h, &x, &y), 4) << box;
        EXPECT_NEAR(w, 200, 3) << "the box the drag spanned";
        EXPECT_NEAR(h, 120, 3);
        // Avoids a division by zero and the exception std::stod throws on empty text. The 0
        // returned fails both callers' checks.
        if (w <= 0 || h <= 0 || sum.empty()) return 0;
        return std::stod(sum) / (double(w) * double(h));
    }
    static std::string Run(const std::string& command) {
        std::string text;
        FILE* const pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return text;
        char buffer[128];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        // pclose gives the command's exit status, which is not zero when the shell can't find
        // convert, so a missing tool is reported here and not only as a wrong coverage.
        EXPECT_EQ(pclose(pipe), 0) << "ImageMagick's convert (imagemagick) missing or refused: " << command;
        return text;
    }
};

TEST_F(DrawnShapeTest, AnEllipseCoversAQuarterPiOfItsBox) {
    const double coverage = Coverage(kNewEllipseTool);
    // The tolerance is 2% of the expected value, so about 0.770 to 0.801 passes.
    EXPECT_NEAR(coverage, 3.141592653589793 / 4, 0.02 * 3.141592653589793 / 4);
}

TEST_F(DrawnShapeTest, ARectangleCoversItsBox) {
    // Stays below 1 to leave room for edge pixels that are only partly covered.
    EXPECT_GT(Coverage(kNewRectangleTool), 0.98);
}

} // namespace
} // namespace tools_tests
