// Tests of the decoders' preview window: one class registration, the window's style, place and user
// data, paints with and without the owner's callback, and the input passed on to the parent.
#include "dvd/preview/decoders/AVWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32-ui/tests/PostedMessages.h"
#include "outside/win32/LastError.h"

namespace {

// Gives each test a visible parent window, creates AVWindow objects under it or with no parent,
// and checks them from outside through window calls: class data, style, rectangles, update region
// and posted messages. The fixture empties the message queue after creating the parent and again
// after destroying it, so leftovers don't count in a test. The paint callback gets the fixture as
// its user data and records each device context in paintDCs. The AVWindow objects are locals of
// the test bodies, so they are gone before TearDown destroys the parent.
win32::LResult ParentProc(win32::Hwnd window, uint32_t message, win32::WParam wParam, win32::LParam lParam) {
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

// A parent window of a class of the test's own, and what the owner's paint callback saw.
class PreviewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        win32::WndClassA parentClass;
        parentClass.windowProc = ParentProc;
        parentClass.className = "PreviewParent";
        // The result goes unchecked: when a second test runs in the same process the name is
        // already registered and this call fails, but CreateWindowExA still finds the class.
        win32::RegisterClassA(&parentClass); // kept registered for the other tests
        parent = win32::CreateWindowExA(0, "PreviewParent", nullptr, win32::kWsVisible, 0, 0, 720, 480, 0, 0,
                                        nullptr, nullptr);
        ASSERT_NE(parent, 0u);
        Drain();
    }
    void TearDown() override {
        win32::DestroyWindow(parent);
        Drain();
    }
    // The posted messages of the parent, taken off the queue.
    std::vector<win32::Msg> Posted() { return win32test::TakePosted(parent); }
    // Takes messages of every window of the thread. Removing a paint message does not validate the
    // window, so it would come back on each peek; dispatching it lets the window procedure
    // validate and the loop end.
    void Drain() {
        win32::Msg message;
        while (win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove)) {
            if (message.message == win32::kWmPaint) win32::DispatchMessageA(&message);
        }
    }
    static void Painted(void* userData, gdi::HDC dc) {
        auto* self = static_cast<PreviewWindow*>(userData);
        self->paintDCs.push_back(dc);
    }

    win32::Hwnd parent = 0;
    std::vector<gdi::HDC> paintDCs;
};

TEST_F(PreviewWindow, TwoWindowsShareOneRegisteredClass) {
    AVWindow first(nullptr, parent, 10, 20, 160, 120, true);
    const uint16_t atom = AVWindow::ClassAtom();
    ASSERT_NE(atom, 0);
    AVWindow second(nullptr, parent, 0, 0, 80, 60, false);
    EXPECT_EQ(AVWindow::ClassAtom(), atom);
    win32::WndClassA registered;
    // Reads the class back by name, so the checks below see what was really registered and not
    // what AVWindow reports.
    ASSERT_TRUE(win32::GetClassInfoA(nullptr, "AVWindow", &registered));
    EXPECT_EQ(registered.windowProc, &AVWindow::WindowProc);
    EXPECT_EQ(registered.style, win32::kCsDblClks | win32::kCsHRedraw | win32::kCsVRedraw);
    EXPECT_EQ(registered.background, win32::GetStockObject(win32::kBlackBrush));
    EXPECT_EQ(registered.cursor, nullptr);
    EXPECT_EQ(registered.menuName, nullptr);
    EXPECT_NE(first.Window(), second.Window());
}

TEST_F(PreviewWindow, StyleUserDataAndPlaceOfChildAndTopLevelWindows) {
    // The parent column is only a flag, not a handle: 1 stands for the fixture's parent, 0 for
    // none.
    const struct {
        win32::Hwnd parent;
        bool visible;
        uint32_t style;
    } rows[] = {
        {1, true, win32::kWsChild | win32::kWsVisible},
        {1, false, win32::kWsChild},
        {0, true, win32::kWsVisible},
        {0, false, 0},
    };
    for (const auto& row : rows) {
        auto window =
            std::make_unique<AVWindow>(nullptr, row.parent ? parent : 0, 10, 20, 160, 120, row.visible);
        const uint32_t style =
            static_cast<uint32_t>(win32::GetWindowLongPtrA(window->Window(), win32::kGwlStyle));
        EXPECT_EQ(style, row.style | win32::kWsClipSiblings | win32::kWsClipChildren)
            << row.parent << row.visible;
        // The user data must hold the object's own address, so that a bare window handle leads
        // back to its AVWindow.
        EXPECT_EQ(win32::GetWindowLongPtrA(window->Window(), win32::kGwlUserData),
                  reinterpret_cast<intptr_t>(window.get()));
        EXPECT_EQ(win32::GetParent(window->Window()), row.parent ? parent : 0);
        EXPECT_EQ(window->IsVisible(), row.visible);
        win32::Rect rect;
        ASSERT_TRUE(win32::GetWindowRect(window->Window(), &rect));
        // The constructor takes top before left, so 10, 20, 160, 120 gives left 20 and top 10,
        // then right 20 + 160 = 180 and bottom 10 + 120 = 130. The parent stands at 0, 0, so the
        // same numbers serve child and top-level windows.
        EXPECT_EQ(rect.left, 20);
        EXPECT_EQ(rect.top, 10);
        EXPECT_EQ(rect.right, 180);
        EXPECT_EQ(rect.bottom, 130);
        // The handle is copied first because the object that holds it is gone after the reset.
        const win32::Hwnd handle = window->Window();
        window.reset();
        EXPECT_FALSE(win32::IsWindow(handle)); // the owner's destructor destroyed it
    }
}

TEST_F(PreviewWindow, ShowAndMoveReachTheWindow) {
    AVWindow window(nullptr, parent, 0, 0, 160, 120, false);
    window.Show(true);
    EXPECT_TRUE(window.IsVisible());
    window.Move(30, 40, 50, 60); // top, left, width, height
    win32::Rect rect;
    ASSERT_TRUE(win32::GetWindowRect(window.Window(), &rect));
    // Right is 40 + 50 = 90 and bottom is 30 + 60 = 90; swapped top and left would show in the
    // first two checks.
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 30);
    EXPECT_EQ(rect.right, 90);
    EXPECT_EQ(rect.bottom, 90);
    window.Show(false);
    EXPECT_FALSE(window.IsVisible());
    win32::ShowWindow(parent, win32::kSwHide);
    window.Show(true);
    EXPECT_FALSE(window.IsVisible()); // the hidden parent hides it
}

TEST_F(PreviewWindow, APaintBeforeTheCallbackStillValidatesAndNothingIsErased) {
    AVWindow window(nullptr, parent, 0, 0, 160, 120, true);
    // A window created visible starts with its whole client area waiting to be painted.
    EXPECT_TRUE(win32::GetUpdateRect(window.Window(), nullptr, false));
    // UpdateWindow sends the paint straight to the window procedure, so no message loop is needed.
    // If the procedure did not validate, the region would stay pending and paint messages would
    // keep coming.
    win32::UpdateWindow(window.Window());
    EXPECT_FALSE(win32::GetUpdateRect(window.Window(), nullptr, false));
    EXPECT_TRUE(paintDCs.empty());
    // A nonzero answer tells the system that the background is dealt with, so the black class
    // brush is not drawn before a paint.
    EXPECT_EQ(win32::SendMessageA(window.Window(), win32::kWmEraseBkgnd, 0, 0), 1);

    window.SetPaintCallback(&PreviewWindow::Painted, this);
    win32::InvalidateRect(window.Window(), nullptr, true);
    win32::UpdateWindow(window.Window());
    ASSERT_EQ(paintDCs.size(), 1u);
    EXPECT_NE(paintDCs[0], nullptr);
    EXPECT_FALSE(win32::GetUpdateRect(window.Window(), nullptr, false));
}

TEST_F(PreviewWindow, MouseMovesAndTheLeftButtonReachTheParentUnchanged) {
    AVWindow window(nullptr, parent, 100, 200, 160, 120, true);
    // The window lies at left 200, top 100, so this point is 205, 107 in the parent. The parent
    // must still receive 5, 7: the coordinates are passed on without translation.
    const win32::LParam point = (7 << 16) | 5; // x 5, y 7 in the preview window
    const struct {
        uint32_t message;
        bool forwarded;
    } rows[] = {
        {win32::kWmMouseMove, true},    {win32::kWmLButtonDown, true}, {win32::kWmLButtonUp, true},
        {win32::kWmRButtonDown, false}, {win32::kWmRButtonUp, false},  {win32::kWmKeyDown, false},
    };
    for (const auto& row : rows) {
        // The message is sent directly to the procedure, so whatever Posted finds in the queue was
        // put there by the forwarding. Posted also empties it for the next row.
        win32::SendMessageA(window.Window(), row.message, 1, point);
        const std::vector<win32::Msg> posted = Posted();
        if (!row.forwarded) {
            EXPECT_TRUE(posted.empty()) << row.message;
            continue;
        }
        ASSERT_EQ(posted.size(), 1u) << row.message;
        EXPECT_EQ(posted[0].window, parent);
        EXPECT_EQ(posted[0].message, row.message);
        EXPECT_EQ(posted[0].wParam, 1u);
        EXPECT_EQ(posted[0].lParam, point);
    }
    // A top-level window has no parent to pass input to.
    AVWindow alone(nullptr, 0, 0, 0, 16, 16, false);
    win32::SendMessageA(alone.Window(), win32::kWmMouseMove, 0, point);
    win32::Msg message;
    // The peek covers the whole thread, and the first window is visible and may still owe a paint,
    // so a paint message is accepted and anything else fails. The message is read only when the
    // peek found one.
    EXPECT_FALSE(win32::PeekMessageA(&message, 0, 0, 0, win32::kPmNoRemove) &&
                 message.message != win32::kWmPaint);
}

TEST_F(PreviewWindow, AWindowThatCannotBeCreatedThrows) {
    // A try block is used because the domain and code of the error are checked too, not just its
    // type.
    try {
        AVWindow window(nullptr, 0x7FFFFFF0, 0, 0, 16, 16, true); // no such parent
        FAIL() << "no exception";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainKV);
        EXPECT_EQ(error.GetError(), 1);
    }
}

} // namespace
