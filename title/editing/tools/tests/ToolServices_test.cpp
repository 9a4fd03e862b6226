// The services every tool shares and the cursor codes of each tool: the view's hit-test scale, the
// creation tool of every object kind and the current tool following the selection, the highlighted
// object, the current tool's rows, and GetCursor over nothing, objects, text, vertical text and handles.
#include "title/editing/tools/ToolServices.h"

#include <gtest/gtest.h>

#include <limits>

#include "title/editing/tools/tests/ToolTesting.h"

namespace tools_tests {
namespace {

using namespace Lumaret::Implementation;

using ToolServicesTest = ToolFixture;

// Each axis is judged alone: a zero, negative or NaN value becomes 1 while the other axis keeps
// its own, so {0, 3} gives {1, 3} and {nan, 2} gives {1, 2}. When the host reports failure both
// axes are 1, whatever values it was given.
TEST_F(ToolServicesTest, ViewScaleIsOneWithoutAUsableTransform) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double x, y;
        bool fail;
        double wantX, wantY;
    } rows[] = {{2, 3, false, 2, 3},   {0.5, 4, false, 0.5, 4}, {2, 3, true, 1, 1},   {0, 3, false, 1, 3},
                {-2, -1, false, 1, 1}, {nan, 2, false, 1, 2},   {2, nan, false, 2, 1}};
    for (const auto& row : rows) {
        host_->SetHitTestScale(row.x, row.y, row.fail);
        const ViewScale scale = GetViewScale(host_);
        EXPECT_EQ(scale.x, row.wantX) << row.x;
        EXPECT_EQ(scale.y, row.wantY) << row.y;
    }
    // A null host is a valid argument and gets the same unit scale as a failing one.
    const ViewScale none = GetViewScale(nullptr);
    EXPECT_EQ(none.x, 1.0);
    EXPECT_EQ(none.y, 1.0);
}

// Text direction changes the answer for kinds 13, 100 and 200: 13 goes from 100 to 104, while 100
// and 200 share 103 and 106. The lookup therefore has to read the object itself and can't work
// from its kind alone.
TEST_F(ToolServicesTest, EveryKindHasItsCreationTool) {
    const struct {
        uint32_t kind;
        bool vertical;
        ToolId tool;
    } rows[] = {{1, false, 110},   {2, false, 114},  {3, false, 115},   {4, false, 116},
                {5, false, 112},   {6, false, 111},  {7, false, 113},   {12, false, 130},
                {13, false, 100},  {13, true, 104},  {16, false, 121},  {18, false, 120},
                {100, false, 103}, {100, true, 106}, {200, false, 103}, {200, true, 106}};
    for (const auto& row : rows) {
        const uint16_t id = Object(row.kind, 50, 50);
        if (row.vertical) {
            ASSERT_NE(LDSetVerticalText(doc_, id, 1, 0), 0);
        }
        // The last argument is the fallback. No row expects -7, so a kind that the lookup doesn't
        // cover shows up as a mismatch and can't pass by chance.
        EXPECT_EQ(ToolForObject(state_, id, -7), row.tool) << row.kind << (row.vertical ? " vertical" : "");
    }
    // The primitive is changed on an existing spline, and the answer must stay 121, the same tool
    // the table above gives for kind 16.
    const uint16_t closed = Spline(100, 300, 3);
    restrel::GraphicPrimitiveData primitive{12, 1, 17};
    ASSERT_NE(LDSetGraphicPrimitive(doc_, closed, &primitive), 0);
    EXPECT_EQ(ToolForObject(state_, closed, -7), 121) << "a closed spline";
    EXPECT_EQ(ToolForObject(state_, 9999, -7), -7) << "no such object";
}

// The tool moves only when the whole selection leads to one tool. The ellipse maps to 114 and the
// rectangle to 110, so the pair leaves the current tool as it was; the ellipse alone then moves it
// to 114, and the vertical text block to 106.
TEST_F(ToolServicesTest, TheCurrentCreationToolFollowsACommonSelection) {
    const uint16_t ellipse = Object(2, 50, 50);
    const uint16_t rectangle = Rectangle(300, 50, 40, 40);
    const uint16_t block = Object(200, 50, 300);
    ASSERT_NE(LDSetVerticalText(doc_, block, 1, 0), 0);
    SetCurrentTool(110);
    SelectOnly({ellipse, rectangle});
    SyncToolWithSelection(state_);
    EXPECT_EQ(GetCurrentTool(), 110) << "ellipse and rectangle differ";
    SelectOnly({ellipse});
    SyncToolWithSelection(state_);
    EXPECT_EQ(GetCurrentTool(), 114);
    SelectOnly({block});
    SyncToolWithSelection(state_);
    EXPECT_EQ(GetCurrentTool(), 106);

    // 200 lies outside the creation ids, so SyncToolWithSelection leaves it in place.
    // EnterToolForSelection has no such condition and moves to the ellipse's 114 from the same
    // starting point.
    SetCurrentTool(200);
    SelectOnly({ellipse});
    SyncToolWithSelection(state_);
    EXPECT_EQ(GetCurrentTool(), 200) << "a tool that creates nothing does not follow";
    EnterToolForSelection(state_);
    EXPECT_EQ(GetCurrentTool(), 114) << "except on double-click";
}

TEST_F(ToolServicesTest, CurrentToolSelectsTheRowOfTheIdAndRowZeroWithoutOne) {
    // The fixture makes Select-Move current when it opens, which is why the first call answers
    // 500. The value returned is the tool before the change, not the new one.
    EXPECT_EQ(SetCurrentTool(114), 500) << "answers the tool held before";
    EXPECT_EQ(GetCurrentTool(), 114);
    // What is read back is the id of the chosen row. An id without a row, such as 1 or -3, falls
    // to row 0 and reads as 500, so a caller can't rely on getting back the id it set.
    SetCurrentTool(1);
    EXPECT_EQ(GetCurrentTool(), 500) << "id 1 has no row: row 0, Select-Move";
    SetCurrentTool(408);
    EXPECT_EQ(GetCurrentTool(), 408);
    SetCurrentTool(-3);
    EXPECT_EQ(GetCurrentTool(), 500);
}

// The user pointer given at registration is the counter itself; the state passed along is not
// needed.
void CountHighlight(LayoutStateSelection*, void* user) {
    ++*static_cast<int*>(user);
}

// Four calls give two notifications. Going from none to b counts, b again does not, a is selected
// and so turns into 0, which counts as a change from b, and the last 0 equals what is already
// held.
TEST_F(ToolServicesTest, HighlightOfASelectedObjectIsNoneAndOnlyChangesNotify) {
    const uint16_t a = Rectangle(50, 50, 40, 40);
    const uint16_t b = Rectangle(200, 50, 40, 40);
    SelectOnly({a});
    int told = 0;
    state_->AddHighlightObserver(CountHighlight, &told);
    SetHighlightedObject(state_, b);
    SetHighlightedObject(state_, b);
    EXPECT_EQ(state_->GetHighlight(), b);
    SetHighlightedObject(state_, a);
    EXPECT_EQ(state_->GetHighlight(), 0) << "a selected object is shown as selected, not highlighted";
    SetHighlightedObject(state_, 0);
    EXPECT_EQ(told, 2);
}

class CursorTest : public ToolFixture {
protected:
    // The base SetUp has to run first, because the objects are made in the document it opens. Only
    // selected_ ends up selected; the tests that need another selection replace it themselves.
    void SetUp() override {
        ToolFixture::SetUp();
        selected_ = Rectangle(100, 100, 100, 40);
        unselected_ = Rectangle(400, 100, 100, 40);
        text_ = Text(100, 300, u"Some words here");
        vertical_ = Text(400, 300, u"Down");
        ASSERT_NE(LDSetVerticalText(doc_, vertical_, 1, 0), 0);
        SelectOnly({selected_});
    }
    // The tool is looked up by id and asked directly, so the current tool stays untouched and ids
    // without a table row, such as 1, 5 or 310, can be asked as well. The three flags are Ctrl,
    // Shift and Alt in that order; only Shift varies here.
    uint32_t Cursor(ToolId id, double x, double y, bool shift = false) {
        Lumaret::PointerEvent event;
        event.x = x;
        event.y = y;
        return Tools().FindTool(id)->GetCursor(&event, false, shift, false, host_, state_);
    }
    // A point inside the object's box.
    Point Inside(uint16_t id) {
        // The bounds are read on each call, so the point fits the object as it is now, including a
        // direction set after it was made.
        Lumaret::Box box;
        EXPECT_TRUE(state_->GetObjectBounds(id, &box));
        return {box.x + box.width / 2, box.y + box.height / 2};
    }
    uint16_t selected_ = 0, unselected_ = 0, text_ = 0, vertical_ = 0;
};

// A code is a cursor number in the low bits with flags added above it. 0x80032 is 0x80000 plus 50,
// 0x1000C8 is 0x100000 plus 200, and 0x180032 carries both flags over 50. Tool 3 shows that the
// number may be 0 under a flag.
TEST_F(CursorTest, EachToolsCodeOverNothingSelectedAndUnselectedObjects) {
    const double nx = 650, ny = 450; // nothing
    const Point s = Inside(selected_), u = Inside(unselected_);
    const struct {
        ToolId tool;
        bool shift;
        uint32_t nothing, selected, unselected;
    } rows[] = {
        {0, false, 10, 10, 10},
        {500, false, 10, 10, 10},
        {400, false, 10, 10, 10},
        {2, false, 800, 800, 800},
        {2, true, 0x100320, 0x100320, 0x100320},
        {5, false, 800, 800, 800},
        {5, true, 0x100320, 0x100320, 0x100320},
        {3, false, 0x80000, 820, 0x80000},
        {205, false, 110, 110, 110},
        {200, false, 200, 200, 0x800C8},
        {200, true, 200, 200, 0x1000C8},
        {206, false, 500, 500, 0x801F4},
        {206, true, 500, 500, 0x1001F4},
        {204, false, 210, 210, 210},
        {310, false, 200, 200, 200},
        {311, false, 10, 10, 10},
        {1, false, 0x80032, 50, 0x80032},
        {4, false, 0x180032, 0x100032, 0x180032},
    };
    for (const auto& row : rows) {
        // The checks below carry no message of their own, so this trace is what names the failing
        // row.
        SCOPED_TRACE(::testing::Message() << "tool " << row.tool << (row.shift ? " with shift" : ""));
        EXPECT_EQ(Cursor(row.tool, nx, ny, row.shift), row.nothing);
        EXPECT_EQ(Cursor(row.tool, s.x, s.y, row.shift), row.selected);
        EXPECT_EQ(Cursor(row.tool, u.x, u.y, row.shift), row.unselected);
    }
}

// The flags add up independently: 0x1080032 is 0x1000000 for vertical text, 0x80000 for text
// outside the selection, and 50. Selecting both texts removes only the 0x80000 part, and tool 4
// puts 0x100000 in its place.
TEST_F(CursorTest, RangeCursorsOverTextAndVerticalText) {
    const Point t = Inside(text_), v = Inside(vertical_);
    EXPECT_EQ(Cursor(1, t.x, t.y), 0x80032u) << "text not selected: the outside flag";
    EXPECT_EQ(Cursor(1, v.x, v.y), 0x1080032u) << "and the vertical flag";
    SelectOnly({text_, vertical_});
    EXPECT_EQ(Cursor(1, t.x, t.y), 50u);
    EXPECT_EQ(Cursor(1, v.x, v.y), 0x1000032u);
    EXPECT_EQ(Cursor(4, v.x, v.y), 0x1100032u) << "extending adds the extend flag";
}

// The points come from a search around the current selection, so this relies on the object
// selected in SetUp. The wanted values are cursor codes, not tool ids, although 110 and 130 occur
// as both.
TEST_F(CursorTest, HandleToolsShowTheGrabHandleUnderThePointer) {
    double x = 0, y = 0;
    ASSERT_TRUE(HandlePoint(14, &x, &y));
    EXPECT_EQ(Cursor(310, x, y), 130u) << "bottom-right resize handle";
    ASSERT_TRUE(HandlePoint(11, &x, &y));
    EXPECT_EQ(Cursor(310, x, y), 110u) << "top edge";
    ASSERT_TRUE(HandlePoint(24, &x, &y));
    EXPECT_EQ(Cursor(311, x, y), 440u) << "bottom-right rotation zone";
    // Tool 310 answers for the rotation zone as well as the resize handles, so at this same point
    // it must agree with tool 311.
    EXPECT_EQ(Cursor(310, x, y), 440u);
}

} // namespace
} // namespace tools_tests
