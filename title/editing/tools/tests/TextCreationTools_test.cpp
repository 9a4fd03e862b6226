// The text creation tools through the tool manager: a click or a small drag makes a plain text object
// at the release point, a larger drag a box; the block tools make a block at the dragged rectangle's
// top-left; presses on existing text go to "Select" unless Alt is held; the vertical tools switch the
// new object before placing the caret; typed text lands in the new object; the routing of the
// spline text tools.
#include "title/editing/tools/TextCreationTools.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "title/editing/tools/ToolServices.h"
#include "title/editing/tools/tests/ToolTesting.h"

namespace tools_tests {
namespace {

using namespace Lumaret::Implementation;

class TextCreationTest : public ToolFixture {
protected:
    // The one object added since `before`.
    uint16_t Added(const std::vector<uint16_t>& before) {
        const std::vector<uint16_t> after = AllObjects();
        EXPECT_EQ(after.size(), before.size() + 1);
        for (const uint16_t id : after)
            if (std::find(before.begin(), before.end(), id) == before.end()) return id;
        return 0;
    }
    ObjectTextPosition Caret() {
        ObjectTextPosition caret{0, -1};
        EXPECT_TRUE(state_->GetCaret(&caret));
        return caret;
    }
    Point Position(uint16_t id) {
        Point p{-1, -1};
        EXPECT_TRUE(state_->GetObjectPosition(id, &p));
        return p;
    }
};

TEST_F(TextCreationTest, AClickMakesAPlainTextObjectAndALargerDragABox) {
    SetCurrentTool(kNewTextObjectTool);
    Press(100, 100);
    DragTo(103, 104);
    EXPECT_TRUE(AllObjects().empty()) << "a drag of 3 x 4 makes nothing yet";
    Release(103, 104);
    const uint16_t plain = Added({});
    EXPECT_EQ(state_->GetObjectKind(plain), 13);
    const Point at = Position(plain);
    EXPECT_NEAR(at.x, 103, 1e-6) << "at the release point";
    EXPECT_NEAR(at.y, 104, 1e-6);
    const ObjectTextPosition caret = Caret();
    EXPECT_EQ(caret.id, plain);
    EXPECT_EQ(caret.index, 0);
    EXPECT_TRUE(host_->Type(u"Hi"));
    EXPECT_EQ(state_->GetTextEnd(plain), 2) << "typed text lands in the new object";

    const std::vector<uint16_t> before = AllObjects();
    Press(300, 300);
    DragTo(306, 306);
    const uint16_t box = Added(before);
    EXPECT_EQ(state_->GetObjectKind(box), 100) << "a 6 x 6 drag makes a box";
    Release(306, 306);
    EXPECT_EQ(Caret().id, box);
    EXPECT_EQ(Caret().index, 0);
    EXPECT_EQ(GetCurrentTool(), kNewTextObjectTool);
}

TEST_F(TextCreationTest, ANarrowDragWithTheBlockToolMakesABlockAtTheRectanglesTopLeft) {
    SetCurrentTool(kNewTextBlockTool);
    Press(300, 300);
    DragTo(295, 260);
    EXPECT_TRUE(AllObjects().empty()) << "5 wide is not above 5";
    Release(295, 260);
    const uint16_t block = Added({});
    EXPECT_EQ(state_->GetObjectKind(block), 200);
    // Placed where the document places a block made at the rectangle's top-left (295, 260).
    const uint16_t reference = LDCreateObjectEx(doc_, 0, 295, 260, 200, 1);
    ASSERT_NE(reference, 0);
    restrel::ChainProperty box{}, wanted{};
    box.version = wanted.version = restrel::kChainPropertyVersion;
    ASSERT_NE(LDGetChainProperties(doc_, LDGetChainKey(doc_, block), &box), 0);
    ASSERT_NE(LDGetChainProperties(doc_, LDGetChainKey(doc_, reference), &wanted), 0);
    EXPECT_EQ(box.Position[0], wanted.Position[0]);
    EXPECT_EQ(box.Position[1], wanted.Position[1]);
    EXPECT_EQ(Position(block), Position(reference));
    EXPECT_EQ(Caret().id, block);
}

TEST_F(TextCreationTest, ABoxToolMakesNothingOnAClick) {
    SetCurrentTool(kNewTextBoxTool);
    Press(100, 100);
    Release(100, 100);
    EXPECT_TRUE(AllObjects().empty());
    Press(100, 100);
    DragTo(102, 101);
    EXPECT_EQ(AllObjects().size(), 1u) << "any drag with both sides";
    Release(102, 101);
}

TEST_F(TextCreationTest, APressOnTextGoesToSelectUnlessAltIsHeld) {
    const uint16_t text = Text(100, 100, u"Existing");
    for (const ToolId tool :
         {kNewTextObjectTool, kNewTextBoxTool, kNewTextBlockTool, kNewVerticalTextObjectTool,
          kNewVerticalTextBoxTool, kNewVerticalTextBlockTool}) {
        SCOPED_TRACE(tool);
        SetCurrentTool(tool);
        Lumaret::PointerEvent event;
        event.x = 130;
        event.y = 120;
        bool ctrl = false, shift = false, alt = false;
        ToolId next = -1;
        ASSERT_TRUE(Tools().FindTool(tool)->Route(&event, &ctrl, &shift, &alt, host_, state_, &next));
        EXPECT_EQ(next, kSelectTool);
        // "Select" goes on to the text range tool over text.
        Press(130, 120);
        EXPECT_EQ(Tools().CapturedId(), kSelectRangeTool);
        Release(130, 120);
        EXPECT_EQ(AllObjects(), std::vector<uint16_t>{text});
        alt = true;
        EXPECT_FALSE(Tools().FindTool(tool)->Route(&event, &ctrl, &shift, &alt, host_, state_, &next));
        SetCurrentTool(tool); // the press on the text made the text's own tool current
        Press(130, 120, {kAlt});
        EXPECT_EQ(Tools().CapturedId(), tool) << "with Alt the creation tool keeps the press";
        Release(130, 120, {kAlt});
        LDDeleteObject(doc_, AllObjects().back() == text ? 0 : AllObjects().back());
    }
}

TEST_F(TextCreationTest, TheVerticalToolSwitchesTheNewObjectBeforePlacingTheCaret) {
    SetCurrentTool(kNewVerticalTextObjectTool);
    Press(200, 200);
    Release(200, 200);
    const uint16_t id = Added({});
    EXPECT_EQ(state_->GetObjectKind(id), 13);
    EXPECT_TRUE(state_->IsVerticalText(id));
    // The caret placed after the switch stands at the start of the vertical text.
    const ObjectTextPosition caret = Caret();
    EXPECT_EQ(caret.id, id);
    EXPECT_EQ(caret.index, 0);
    EXPECT_TRUE(host_->Type(u"V"));
    EXPECT_EQ(state_->GetTextEnd(id), 1);
    EXPECT_TRUE(state_->IsVerticalText(id));
}

TEST_F(TextCreationTest, CursorsOfTheTextTools) {
    struct Case {
        ToolId tool;
        uint32_t idle;
    };
    for (const Case& c :
         {Case{kNewTextObjectTool, 0x10001}, Case{kNewTextBoxTool, 0x2010001},
          Case{kNewTextBlockTool, 0x4010001}, Case{kNewVerticalTextObjectTool, 0x1010001},
          Case{kNewVerticalTextBoxTool, 0x3010001}, Case{kNewVerticalTextBlockTool, 0x5010001},
          Case{kNewBezierTextTool, 0x8010001}, Case{kNewVerticalBezierTextTool, 0x9010001}}) {
        SCOPED_TRACE(c.tool);
        SetCurrentTool(c.tool);
        Hover(600, 400);
        ASSERT_FALSE(host_->AppliedCursors().empty());
        EXPECT_EQ(host_->AppliedCursors().back(), c.idle);
    }
}

TEST_F(TextCreationTest, TextOnASplineAndTheRoutingOfItsTools) {
    SetCurrentTool(kNewBezierTextTool);
    Press(100, 200);
    DragTo(140, 180);
    Release(140, 180);
    const uint16_t id = Added({});
    EXPECT_EQ(state_->GetObjectKind(id), 14);
    EXPECT_EQ(GetCurrentTool(), kAppendBezierTool);
    Press(400, 200);
    DragTo(440, 220);
    Release(440, 220);
    ASSERT_EQ(state_->GetControlPointCount(id), 2);
    EXPECT_EQ(Selected(), std::vector<uint16_t>{id});

    // Where the spline text tool hands a press (the tools after it route on by their own rules).
    const auto routed = [&](double x, double y) {
        Lumaret::PointerEvent event;
        event.x = x;
        event.y = y;
        bool ctrl = false, shift = false, alt = false;
        ToolId next = -1;
        if (!Tools().FindTool(kNewBezierTextTool)->Route(&event, &ctrl, &shift, &alt, host_, state_, &next))
            return kNewBezierTextTool;
        return next;
    };
    ASSERT_TRUE(state_->SetCaret(id, 0));
    EXPECT_TRUE(host_->Type(u"Along the path"));
    EXPECT_EQ(state_->GetTextEnd(id), 14);
    // The current point is 1: its backward handle mirrors the forward one pulled to (40, 20).
    ASSERT_TRUE(state_->SelectControlPoint(id, 1));
    EXPECT_EQ(routed(440, 220), kEditBezierTool) << "the current point's forward handle";
    EXPECT_EQ(routed(360, 180), kEditBezierTool) << "its backward handle";
    EXPECT_EQ(routed(600, 400), kNewBezierTextTool) << "empty space draws a new one";
    // A place on the object that the path's hit test does not claim (parts 0 and 5) selects.
    int found = 0;
    for (double x = 100; x <= 400 && found == 0; x += 4)
        for (double y = 150; y <= 250 && found == 0; y += 4) {
            int32_t index = 0;
            double t = 0;
            const int32_t part = state_->HitTestControlPoints(Point{x, y}, id, Point{1, 1}, &index, &t);
            if ((part == kPartNone || part == kPartInside) && FindObjectAt(state_, x, y, ViewScale{}) == id) {
                EXPECT_EQ(routed(x, y), kSelectTool) << x << ", " << y;
                ++found;
            }
        }
    EXPECT_EQ(found, 1) << "the text on the spline has a place off its path";
}

} // namespace
} // namespace tools_tests
