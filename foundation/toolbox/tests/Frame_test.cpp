// Tests of the emulation's frame: the modal owner stack, window links by property, the five
// emulation classes over the system classes and what their procedures add.
#include "foundation/toolbox/Frame.h"

#include "outside/gdi/Raster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Holds copies of the header's fields, because the header a notification points to need only live
// while the message is being handled.
struct Notification {
    win32::Hwnd from;
    uint32_t code;
};
// A window procedure is a plain function without a fixture to reach, so it leaves its records in
// this global, which SetUp clears for each test.
std::vector<Notification> g_notifications;

// Records the notifications sent by child controls and then lets every message, these included, go
// on to the default procedure.
win32::LResult ParentProc(win32::Hwnd window, uint32_t message, win32::WParam wParam, win32::LParam lParam) {
    if (message == win32::kWmNotify) {
        const auto* header = reinterpret_cast<const win32::NmHdr*>(lParam);
        g_notifications.push_back({header->from, header->code});
        // Child passes 0 in the menu argument, which for a child window is its control id, so the
        // header must carry 0.
        EXPECT_EQ(header->id, 0u);
    }
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Other suites of this program register the emulation's classes and keep them: these tests
        // register them themselves and start without them.
        UnregisterEmulationClasses();
        g_notifications.clear();
        win32::WndClassA parentClass;
        parentClass.windowProc = ParentProc;
        parentClass.className = "FrameTestParent";
        win32::RegisterClassA(&parentClass);
        parent_ =
            win32::CreateWindowExA(0, "FrameTestParent", nullptr, 0, 0, 0, 200, 200, 0, 0, nullptr, nullptr);
        ASSERT_NE(parent_, 0u);
        // EMUL_GetModalOwner falls back to this window when the modal stack is empty or its top
        // window is gone.
        hWndMain = parent_;
    }
    void TearDown() override {
        // Comes first because a class cannot be unregistered while a window of it exists.
        // Destroying the parent also destroys the children made by Child.
        win32::DestroyWindow(parent_);
        win32::UnregisterClassA("FrameTestParent", nullptr);
        UnregisterEmulationClasses();
        // The modal stack outlives a test, so whatever a test left there is popped until 0 reports
        // it empty.
        while (EMUL_PopModalHwnd() != 0) {
        }
        hWndMain = 0;
        win32::Msg drained;
        // Takes out posted messages that a test did not read. It stops at a paint message, since
        // removing one does not clear the update region that produces it and the loop might
        // otherwise never end.
        while (win32::PeekMessageA(&drained, 0, 0, 0, win32::kPmRemove) &&
               drained.message != win32::kWmPaint) {
        }
    }
    static void UnregisterEmulationClasses() {
        // Results are ignored: in SetUp the classes may not be registered at all, and a test may
        // have registered only some of them.
        for (const char* name : {"JM_ComboBox", "JM_Edit", "JM_Static", "JM_Button", "JM_ScrollBar"})
            win32::UnregisterClassA(name, nullptr);
    }
    // Gives 0 when the class does not exist, which a test below relies on. The fixed position 5, 6
    // is checked again after a list has been resized.
    win32::Hwnd Child(const char* className, int32_t width = 40, int32_t height = 30) {
        return win32::CreateWindowExA(0, className, nullptr, win32::kWsChild, 5, 6, width, height, parent_, 0,
                                      nullptr, nullptr);
    }
    win32::Hwnd parent_ = 0;
};

TEST_F(FrameTest, ModalStackHolds32AndFallsBackToTheMainWindow) {
    EXPECT_EQ(EMUL_GetModalOwner(), parent_); // empty
    EXPECT_EQ(EMUL_PopModalHwnd(), 0u);
    // These values name no real windows: pushing stores the handle unchecked and returns the new
    // depth. The last one is 0x1000 + 32 and must still be on top after the refused push.
    for (uint32_t i = 1; i <= 32; ++i) EXPECT_EQ(EMUL_PushModalHwnd(0x1000 + i), int32_t(i));
    EXPECT_EQ(EMUL_PushModalHwnd(0x2000), 32); // full: dropped
    EXPECT_EQ(EMUL_PopModalHwnd(), 0x1000u + 32);
    EXPECT_EQ(elvast::toolbox::ModalDepth(), 31);
    while (EMUL_PopModalHwnd() != 0) {
    }
    // A real window is needed here, because the owner query tests whether the top handle still
    // exists. The pop at the end returns the stored handle even though its window has been
    // destroyed.
    const win32::Hwnd dialog = Child("static");
    EXPECT_EQ(EMUL_PushModalHwnd(dialog), 1);
    EXPECT_EQ(EMUL_GetModalOwner(), dialog);
    win32::DestroyWindow(dialog);
    EXPECT_EQ(EMUL_GetModalOwner(), parent_); // gone: the main window, the depth unchanged
    EXPECT_EQ(elvast::toolbox::ModalDepth(), 1);
    EXPECT_EQ(EMUL_PopModalHwnd(), dialog);
}

TEST_F(FrameTest, WindowLinksAreWindowProperties) {
    // The value needs more than 32 bits, so a link cut to 32 bits on its way through the property
    // would not compare equal. It is never dereferenced.
    auto* record = reinterpret_cast<WindowPtr>(0x1234567890ull);
    EXPECT_EQ(GetHwndMacWindowPtr(parent_), nullptr);
    EXPECT_EQ(SetHwndMacWindowPtr(parent_, record), 1);
    EXPECT_EQ(GetHwndMacWindowPtr(parent_), record);
    // Reads the property directly by name, which fixes the name as well as the value that other
    // code may look up.
    EXPECT_EQ(win32::GetPropA(parent_, "Jostrum WindowPtr"), intptr_t(0x1234567890ll));
    SetHwndZdmDlgRef(parent_, reinterpret_cast<void*>(0x77));
    EXPECT_EQ(GetHwndZdmDlgRef(parent_), reinterpret_cast<void*>(0x77));
    EXPECT_EQ(win32::GetPropA(parent_, "Tondrel ZDM DlgRef"), 0x77);
    // No window has this handle, so the property cannot be set and the result is 0 instead of 1.
    EXPECT_EQ(SetHwndMacWindowPtr(0x7FFFFFF0u, record), 0);
    // Any address will do: the three calls below hand their pointer back unchanged.
    int port = 0;
    EXPECT_EQ(static_cast<void*>(GetWindowFromPort(&port)), &port);
    EXPECT_EQ(StripAddress(&port), &port);
    EXPECT_EQ(NewIOCompletionUPP(&port), &port);
}

TEST_F(FrameTest, ClassesAddAPointerSlotBehindTheSystemExtraBytes) {
    // Registration also fills in the offset variables that the table below points to, so it has to
    // come before they are read.
    const uint16_t atom = RegisterEMULClasses();
    EXPECT_NE(atom, 0);
    const struct {
        const char* system;
        const char* emulation;
        const int32_t* offset;
    } rows[] = {
        {"combobox", "JM_ComboBox", &JM_COMBOBOX_EXTRA_OFFSET},
        {"edit", "JM_Edit", &JM_EDIT_EXTRA_OFFSET},
        {"static", "JM_Static", &JM_STATIC_EXTRA_OFFSET},
        {"button", "JM_Button", &JM_BUTTON_EXTRA_OFFSET},
        {"scrollbar", "JM_ScrollBar", &JM_SCROLLBAR_EXTRA_OFFSET},
    };
    uint16_t previous = 0;
    for (const auto& row : rows) {
        win32::WndClassA system, emulation;
        ASSERT_TRUE(win32::GetClassInfoA(nullptr, row.system, &system));
        ASSERT_TRUE(win32::GetClassInfoA(nullptr, row.emulation, &emulation));
        // The added slot starts where the system class's own extra bytes end. If a system class
        // had 8 extra bytes, the offset would be 8 and the total 16, and the system procedure's
        // data would stay untouched.
        EXPECT_EQ(*row.offset, system.windowExtra) << row.system;
        EXPECT_EQ(emulation.windowExtra, system.windowExtra + 8) << row.system; // a pointer
        // The slot holds a whole pointer.
        const win32::Hwnd window = Child(row.emulation);
        ASSERT_NE(window, 0u) << row.emulation;
        // Eight different bytes, so that a slot which kept only half of the pointer would show in
        // the comparison.
        const auto wide = static_cast<intptr_t>(0x0102030405060708LL);
        win32::SetWindowLongPtrA(window, *row.offset, wide);
        EXPECT_EQ(win32::GetWindowLongPtrA(window, *row.offset), wide);
        win32::DestroyWindow(window);
        (void)previous;
    }
    // Edit and static keep the system procedure; the others have their own.
    win32::WndClassA system, emulation;
    win32::GetClassInfoA(nullptr, "edit", &system);
    win32::GetClassInfoA(nullptr, "JM_Edit", &emulation);
    EXPECT_EQ(emulation.windowProc, system.windowProc);
    win32::GetClassInfoA(nullptr, "button", &system);
    win32::GetClassInfoA(nullptr, "JM_Button", &emulation);
    EXPECT_NE(emulation.windowProc, system.windowProc);
    // A second registration fails: 0, and the process goes on.
    EXPECT_EQ(RegisterEMULClasses(), 0);
    EXPECT_EQ(elvast::toolbox::ButtonClassName(), std::string("JM_Button"));
    // A name of 100 characters is cut to 63. The class name is shared by the whole process, so the
    // usual one is set again afterwards.
    SetButtonClass(std::string(100, 'B').c_str());
    EXPECT_EQ(std::string(elvast::toolbox::ButtonClassName()), std::string(63, 'B'));
    SetButtonClass("JM_Button");
}

TEST_F(FrameTest, ButtonsNotifyFocusAndPostKeysToTheParent) {
    ASSERT_NE(RegisterEMULClasses(), 0);
    const win32::Hwnd button = Child("JM_Button");
    const win32::Hwnd sibling = Child("JM_Button");
    // A top-level window, so its parent is not the button's parent. It is not destroyed with the
    // fixture's parent and has to be destroyed at the end of the test.
    const win32::Hwnd stranger =
        win32::CreateWindowExA(0, "static", nullptr, 0, 0, 0, 5, 5, 0, 0, nullptr, nullptr);
    // The focus messages are sent directly instead of moving the focus, so that the test chooses
    // wParam, which for a lost focus names the window receiving it.
    win32::SendMessageA(button, win32::kWmSetFocus, 0, 0);
    win32::SendMessageA(button, win32::kWmKillFocus, sibling, 0);
    win32::SendMessageA(button, win32::kWmKillFocus, stranger, 0); // another parent: no notice
    win32::SendMessageA(button, win32::kWmKillFocus, 0, 0);        // unknown: no notice
    ASSERT_EQ(g_notifications.size(), 2u);
    EXPECT_EQ(g_notifications[0].from, button);
    // The codes are negative numbers held in an unsigned field: -7 is stored as 0xFFFFFFF9, hence
    // the cast on the expected side. These are the common control codes for focus gained and focus
    // lost.
    EXPECT_EQ(g_notifications[0].code, uint32_t(-7));
    EXPECT_EQ(g_notifications[1].code, uint32_t(-8));
    win32::SendMessageA(button, win32::kWmKeyDown, 0x41, 7);
    win32::SendMessageA(button, win32::kWmChar, 'a', 9);
    win32::Msg posted;
    // The keys are posted, not sent, so they wait in the queue and are fetched here in the order
    // in which they arrived, with their parameters unchanged.
    ASSERT_TRUE(win32::PeekMessageA(&posted, parent_, 0, 0, win32::kPmRemove));
    EXPECT_EQ(posted.message, win32::kWmKeyDown);
    EXPECT_EQ(posted.wParam, 0x41u);
    EXPECT_EQ(posted.lParam, 7);
    ASSERT_TRUE(win32::PeekMessageA(&posted, parent_, 0, 0, win32::kPmRemove));
    EXPECT_EQ(posted.message, win32::kWmChar);
    EXPECT_EQ(posted.wParam, win32::WParam('a'));
    win32::DestroyWindow(stranger);
}

TEST_F(FrameTest, ScrollBarsGetABlackFrameAndComboListsTheirWidth) {
    ASSERT_NE(RegisterEMULClasses(), 0);
    // Small enough to check every pixel: of the 30 pixels the frame takes 18, and the 12 inside
    // must stay white.
    const win32::Hwnd bar = Child("JM_ScrollBar", 6, 5);
    gdi::PixelImage image;
    // The image gives access to the window's own pixels: the test writes white through it and
    // later reads the drawn frame from the same memory.
    ASSERT_TRUE(gdi::GetDCImage(win32::GetDC(bar), image));
    ASSERT_EQ(image.width, 6);
    ASSERT_EQ(image.height, 5);
    for (int32_t y = 0; y < 5; ++y) std::memset(image.top + y * image.stride, 0xFF, 6 * 4); // white
    // Marks the whole bar as needing paint, so that the two messages below can be told apart:
    // setting the position leaves the update region, a mouse press clears it.
    win32::InvalidateRect(bar, nullptr, false);
    EXPECT_EQ(win32::SendMessageA(bar, win32::kSbmSetPos, 3, 1), 0);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const uint8_t* pixel = image.top + y * image.stride + x * 4;
            const bool edge = x == 0 || y == 0 || x == 5 || y == 4;
            EXPECT_EQ(pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0, edge) << x << "," << y;
        }
    EXPECT_TRUE(win32::GetUpdateRect(bar, nullptr, false)); // SBM_SETPOS does not validate
    win32::SendMessageA(bar, win32::kWmLButtonDown, 0, 0);
    EXPECT_FALSE(win32::GetUpdateRect(bar, nullptr, false));

    const win32::Hwnd combo = Child("JM_ComboBox");
    const win32::Hwnd list = Child("static", 50, 80);
    win32::SendMessageA(combo, win32::kWmCtlColorListBox, 0, list); // no width stored: unchanged
    win32::Rect place;
    win32::GetWindowRect(list, &place);
    EXPECT_EQ(place.right - place.left, 50);
    // The slot holds the address of the width and not the width itself, so this variable must live
    // as long as the combo box may read it. Only the list's width follows it, from 50 to 120; its
    // corner and its height of 80 stay.
    const int16_t width = 120;
    win32::SetWindowLongPtrA(combo, JM_COMBOBOX_EXTRA_OFFSET, reinterpret_cast<intptr_t>(&width));
    win32::SendMessageA(combo, win32::kWmCtlColorListBox, 0, list);
    win32::GetWindowRect(list, &place);
    EXPECT_EQ(place.left, 5);
    EXPECT_EQ(place.top, 6);
    EXPECT_EQ(place.right - place.left, 120);
    EXPECT_EQ(place.bottom - place.top, 80);
}

TEST_F(FrameTest, AMissingSystemClassGivesNoAtomAndTheRestRegister) {
    win32::WndClassA edit;
    // Keeps the record of the system class, because the test removes that class and must be able
    // to register it again.
    ASSERT_TRUE(win32::GetClassInfoA(nullptr, "edit", &edit));
    ASSERT_TRUE(win32::UnregisterClassA("edit", nullptr));
    // One missing class makes the result 0, yet the scroll bar class exists afterwards, so 0 does
    // not mean that nothing was registered.
    EXPECT_EQ(RegisterEMULClasses(), 0);
    win32::WndClassA record;
    EXPECT_FALSE(win32::GetClassInfoA(nullptr, "JM_Edit", &record));
    EXPECT_TRUE(win32::GetClassInfoA(nullptr, "JM_ScrollBar", &record));
    EXPECT_EQ(Child("JM_Edit"), 0u);
    edit.className = "edit";
    // System classes are shared by the whole process, and other tests compare against this one, so
    // failing to restore it is fatal.
    ASSERT_NE(win32::RegisterClassA(&edit), 0);
}

} // namespace
