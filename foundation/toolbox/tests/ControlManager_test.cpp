// Tests of the Control Manager: kinds by procID, the rectangles and identifiers of the child windows,
// value clamping, the lazily made scroll bars with their ranges, hiliting, hiding, tracking, the
// 'CNTL' resource and disposal.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/ControlManager.h"
#include "foundation/toolbox/FontManager.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/TextDrawing.h"

#include "outside/win32-ui/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using toolboxtest::RectText;

// A Pascal string: the length byte 2, then the two characters.
const uint8_t kTitle[] = "\x02Go";
constexpr Rect kSmall{0, 0, 5, 5};
constexpr Rect kSmallBox{0, 0, 20, 20};
// Rect fields run top, left, bottom, right, so this bar is 16 wide and 100 tall.
constexpr Rect kBar{10, 200, 110, 216};
constexpr Rect kWide{0, 0, 100, 16};

class ControlManagerTest : public toolboxtest::ChildWindowTest {
protected:
    // Makes a visible control with value 0, minimum 0 and maximum 1. A null owner means the
    // fixture's window, so a test that needs a control without any owner calls NewControl itself.
    ControlHandle Make(int16_t procID, const Rect& bounds, int32_t refCon = 7, WindowPtr owner = nullptr) {
        return NewControl(owner != nullptr ? owner : owner_, &bounds, kTitle, 1, 0, 0, 1, procID, refCon);
    }
};

TEST_F(ControlManagerTest, KindsRectanglesAndIdentifiers) {
    ControlHandle check = Make(1, {10, 10, 30, 100}, 44);
    // A check box is moved 1 down and 2 right of the bounds asked for: top 10 becomes 11 and left
    // 10 becomes 12. The record and the child window agree here; Place gives left, top, then width
    // x height.
    EXPECT_EQ(RectText((*check)->contrlRect), "11,12,31,102");
    EXPECT_EQ(Place((*check)->window), "12,11 90x20");
    // The reference constant doubles as the child window's identifier.
    EXPECT_EQ(win32::GetDlgCtrlID((*check)->window), 44);
    EXPECT_EQ(Style((*check)->window) & 0x0F, win32::kBsCheckBox);
    EXPECT_NE(Style((*check)->window) & win32::kWsTabStop, 0u);
    char className[32] = {};
    win32::GetClassNameA((*check)->window, className, sizeof className);
    EXPECT_STREQ(className, "JM_Button");
    EXPECT_NE(win32::SendMessageA((*check)->window, win32::kWmGetFont, 0, 0), 0) << "the application font";
    EXPECT_EQ(win32::WindowText((*check)->window), "Go");
    ControlHandle push = Make(8, {40, 10, 60, 100}, 45); // 8 alone: a push button
    // A push button ignores its reference constant 45 for this purpose and takes the fixed
    // identifier 1. Its rectangle is also left where it was asked for, unlike a check box's.
    EXPECT_EQ(win32::GetDlgCtrlID((*push)->window), 1) << "push buttons are item 1";
    EXPECT_EQ(RectText((*push)->contrlRect), "40,10,60,100");
    // 370 has the bit of value 8 clear, so the procID passed is 378. The child is still a radio
    // button, and it gets no tab stop, where the check box has one.
    ControlHandle radio = Make(370 | 8, {70, 10, 90, 100}, 46);
    EXPECT_EQ(Style((*radio)->window) & 0x0F, win32::kBsRadioButton);
    EXPECT_EQ(Style((*radio)->window) & win32::kWsTabStop, 0u);
    // This procID gets no child window, yet the record is made and linked into the owner's list
    // like the others.
    ControlHandle other = Make(3, {0, 0, 10, 10});
    EXPECT_EQ((*other)->window, 0u);
    // The owner's list, newest first.
    EXPECT_EQ(reinterpret_cast<ControlHandle>(owner_->controlList), other);
    EXPECT_EQ((*other)->nextControl, radio);
    // Moving keeps the record's rectangle; check boxes sit 2 right and 1 down.
    MoveControl(check, 50, 60);
    EXPECT_EQ(Place((*check)->window), "52,61 90x20");
    EXPECT_EQ(RectText((*check)->contrlRect), "11,12,31,102");
    SizeControl(check, 30, 12);
    // Sizing keeps the position already reached; the check box offset is not added a second time.
    EXPECT_EQ(Place((*check)->window), "52,61 30x12");
    // Disposal unlinks and destroys the child window.
    const win32::Hwnd radioWindow = (*radio)->window;
    // The window handle was copied out beforehand, because the record must not be read once the
    // control is disposed of.
    DisposeControl(radio);
    EXPECT_FALSE(win32::IsWindow(radioWindow));
    // The radio button sat between the other two, so its newer neighbour must now point at its
    // older one.
    EXPECT_EQ((*other)->nextControl, push);
    // Without an owner there is neither a list to join nor a parent for a child window, but the
    // record is still made and can be disposed of.
    ControlHandle alone = NewControl(nullptr, &kSmall, nullptr, 0, 0, 0, 0, 0, 0);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ((*alone)->window, 0u);
    DisposeControl(alone);
}

TEST_F(ControlManagerTest, ValuesAreClampedMinimumFirst) {
    // The second row shows the order, with a minimum above the maximum: 5 is raised to 20, then
    // lowered to 10. Applying the maximum first would keep 5 and then raise it to 20.
    const struct {
        int16_t min;
        int16_t max;
        int16_t value;
        int16_t stored;
    } rows[] = {{0, 10, 50, 10}, {20, 10, 5, 10}, {0, 10, -3, 0}, {0, 10, 4, 4}};
    for (const auto& row : rows) {
        ControlHandle control = NewControl(owner_, &kSmallBox, nullptr, 1, 0, row.min, row.max, 1, 9);
        SetControlValue(control, row.value);
        EXPECT_EQ((*control)->contrlValue, row.stored) << row.min << " " << row.max << " " << row.value;
        // Any stored value other than 0 shows as checked, so 10 and 4 check the box just as 1
        // would.
        EXPECT_EQ(win32::SendMessageA((*control)->window, win32::kBmGetCheck, 0, 0),
                  row.stored != 0 ? int64_t(win32::kBstChecked) : int64_t(win32::kBstUnchecked));
        // The box is cleared behind the record's back. GetControlValue answers from the record and
        // also puts the window's check state right, which the next expectation sees.
        win32::SendMessageA((*control)->window, win32::kBmSetCheck, win32::kBstUnchecked, 0);
        EXPECT_EQ(GetControlValue(control), row.stored);
        EXPECT_EQ(win32::SendMessageA((*control)->window, win32::kBmGetCheck, 0, 0) != 0, row.stored != 0)
            << "the check state follows the value again";
        DisposeControl(control);
    }
}

TEST_F(ControlManagerTest, ScrollBarsAreMadeOnTheFirstSizing) {
    // Creation only fills in the record; the child window waits for SizeControl.
    ControlHandle bar = NewControl(owner_, &kBar, nullptr, 1, 5, 0, 40, 16, 77);
    EXPECT_EQ((*bar)->window, 0u);
    SizeControl(bar, 16, 100);
    // An assertion, since the rest of the test works on this window.
    ASSERT_NE((*bar)->window, 0u);
    EXPECT_EQ(win32::GetDlgCtrlID((*bar)->window), 77);
    EXPECT_EQ(Style((*bar)->window) & win32::kSbsVert, win32::kSbsVert);
    char className[32] = {};
    win32::GetClassNameA((*bar)->window, className, sizeof className);
    EXPECT_STREQ(className, "JM_ScrollBar");
    SetControlMaximum(bar, 40);
    EXPECT_EQ(GetControlMaximum(bar), 40);
    // Starting at -1 makes sure that the 40 checked below was written by the call.
    int32_t low = -1;
    int32_t high = -1;
    win32::GetScrollRange((*bar)->window, win32::kSbCtl, &low, &high);
    EXPECT_EQ(high, 40);
    SetControlValue(bar, 25);
    EXPECT_EQ(win32::GetScrollPos((*bar)->window, win32::kSbCtl), 25);
    // An empty range makes it inactive.
    SetControlMinimum(bar, 40);
    // Minimum and maximum are both 40 now. 255 is the same inactive state that HiliteControl sets,
    // and it disables the child window too.
    EXPECT_EQ((*bar)->contrlHilite, 255);
    EXPECT_FALSE(win32::IsWindowEnabled((*bar)->window));
    // Hiding leaves a scroll bar shown.
    HideControl(bar);
    // For a scroll bar the record's flag and the window's visibility part ways here; the check box
    // below hides and shows its window.
    EXPECT_EQ((*bar)->contrlVis, 0);
    EXPECT_TRUE(win32::IsWindowVisible((*bar)->window));
    ControlHandle check = Make(1, {0, 0, 20, 20});
    HideControl(check);
    EXPECT_FALSE(win32::IsWindowVisible((*check)->window));
    ShowControl(check);
    EXPECT_TRUE(win32::IsWindowVisible((*check)->window));
    // The check box was made with maximum 1, so the 0 is not its stored maximum.
    EXPECT_EQ(GetControlMaximum(check), 0) << "not a scroll bar";
    // Only procID exactly 16 is made lazily, and only with an owner window.
    ControlHandle variant = NewControl(owner_, &kWide, nullptr, 1, 0, 0, 10, 24, 1);
    // 24 is 16 with the bit of value 8 added, and that is enough for sizing to create nothing.
    SizeControl(variant, 100, 16);
    EXPECT_EQ((*variant)->window, 0u);
    const Rect bounds{0, 0, 50, 50};
    WindowPtr bare = NewCWindow(nullptr, &bounds, nullptr, 1, 0, nullptr, 0, 0);
    ControlHandle orphan = NewControl(bare, &kWide, nullptr, 1, 0, 0, 10, 16, 1);
    SizeControl(orphan, 100, 16);
    EXPECT_EQ((*orphan)->window, 0u);
    DisposeWindow(bare);
}

TEST_F(ControlManagerTest, HilitingAndTracking) {
    ControlHandle check = Make(1, {0, 0, 20, 20});
    // Accepted values run from 0 to 255; one step past either end leaves the state as it was.
    HiliteControl(check, 256);
    HiliteControl(check, -1);
    EXPECT_EQ((*check)->contrlHilite, 0) << "out of range: nothing";
    HiliteControl(check, 255);
    EXPECT_FALSE(win32::IsWindowEnabled((*check)->window));
    (*check)->partCode = 11;
    // Setting the check state by message stands in for the user's click, as TrackControl reads the
    // state back from the window.
    win32::SendMessageA((*check)->window, win32::kBmSetCheck, win32::kBstChecked, 0);
    // An inactive control returns part 0 and its window is not read: the box is checked, but the
    // value stays 0.
    EXPECT_EQ(TrackControl(check, Point{0, 0}, nullptr), 0) << "inactive";
    EXPECT_EQ((*check)->contrlValue, 0);
    HiliteControl(check, 0);
    EXPECT_TRUE(win32::IsWindowEnabled((*check)->window));
    // The box is still checked from before, so once the control is active the same call returns
    // its partCode and stores 1.
    EXPECT_EQ(TrackControl(check, Point{0, 0}, nullptr), 11);
    EXPECT_EQ((*check)->contrlValue, 1);
    win32::SendMessageA((*check)->window, win32::kBmSetCheck, win32::kBstIndeterminate, 0);
    EXPECT_EQ(TrackControl(check, Point{0, 0}, nullptr), 11);
    EXPECT_EQ((*check)->contrlValue, 1) << "the indeterminate state leaves the value";
    // Statics, because a lambda converts to a plain procedure pointer only when it captures
    // nothing.
    static int calls = 0;
    static int16_t seenPart = 0;
    const ControlActionProcPtr action = [](ControlHandle, int16_t part) {
        ++calls;
        seenPart = part;
    };
    win32::SendMessageA((*check)->window, win32::kBmSetCheck, win32::kBstUnchecked, 0);
    EXPECT_EQ(TrackControl(check, Point{0, 0}, action), 11);
    EXPECT_EQ(calls, 1);
    // The box was cleared before the call, so reading its state would have stored 0.
    EXPECT_EQ((*check)->contrlValue, 1) << "the given procedure replaces reading the state";
    SetControlAction(check, action);
    // The procedure pointer -1 selects the action stored by SetControlAction. On this path the
    // check state is read as well, so the value drops from 1 to 0.
    EXPECT_EQ(TrackControl(check, Point{0, 0}, reinterpret_cast<ControlActionProcPtr>(-1)), 11);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seenPart, 11);
    EXPECT_EQ((*check)->contrlValue, 0);
    EXPECT_EQ(TestControl(check, Point{0, 0}), 11);
}

TEST_F(ControlManagerTest, CntlResources) {
    ASSERT_EQ(InitResources(), 0);
    // The length byte 0x0B counts the 11 characters of the path.
    ASSERT_GT(OpenResFile(reinterpret_cast<const uint8_t*>("\x0BP:\\cntl.txt")), 0);
    EMUL_BeginEnableSearchResourcesInTextFiles();
    // 0x434E544C is 'CNTL' in ASCII.
    const auto add = [](int16_t id, const std::string& bytes) {
        toolboxtest::AddResourceBytes(0x434E544C, id, bytes);
    };
    // bounds (5, 6, 25, 86), value 1, visible, max 1, min 0, procID 1, refCon halves 0x0001 then 0x0002,
    // title "On".
    const std::string fixed(
        "\x05\x00\x06\x00\x19\x00\x56\x00\x01\x00\x01\x00\x01\x00\x00\x00\x01\x00\x01\x00\x02\x00", 22);
    // The fixed part is eleven 16-bit words, low byte first. The title follows as a 16-bit length
    // and its characters. Explicit string lengths are needed because the bytes contain zeros.
    add(128, fixed + std::string("\x02\x00On\0", 5));
    add(129, fixed + std::string("\x00\x00", 2));
    // Cut off after 16 of the 22 fixed bytes.
    add(130, fixed.substr(0, 16));
    // The length says 5 characters but only 4 follow.
    add(131, fixed + std::string("\x05\x00Open", 6));
    ControlHandle control = GetNewControl(128, owner_);
    ASSERT_NE(control, nullptr);
    // The resource's bounds 5, 6, 25, 86 get the usual check box offset of 1 down and 2 right.
    EXPECT_EQ(RectText((*control)->contrlRect), "6,8,26,88") << "a check box, moved";
    // The high half of the reference constant is stored first.
    EXPECT_EQ((*control)->contrlRfCon, 0x00010002);
    EXPECT_EQ((*control)->contrlValue, 1);
    EXPECT_EQ((*control)->contrlMax, 1);
    uint8_t title[256] = {};
    GetControlTitle(control, title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "On");
    ControlHandle untitled = GetNewControl(129, owner_);
    ASSERT_NE(untitled, nullptr);
    GetControlTitle(untitled, title);
    // The buffer still held "On", so the zero length was written by this call.
    EXPECT_EQ(title[0], 0);
    EXPECT_EQ(GetNewControl(130, owner_), nullptr) << "short";
    EXPECT_EQ(GetNewControl(131, owner_), nullptr) << "a title past the end";
    EXPECT_EQ(GetNewControl(132, owner_), nullptr) << "missing";
    GetControlTitle(nullptr, title);
    EXPECT_EQ(title[0], 0);
    EMUL_EndEnableSearchResourcesInTextFiles();
    EMUL_ShutdownResources();
}

} // namespace
