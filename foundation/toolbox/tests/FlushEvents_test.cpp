// Tests of FlushEvents on the thread's real message queue: the ranges of each event mask, the stop
// masks, paint messages dispatched rather than dropped, and the pending Toolbox event.
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/OSUtilities.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> g_dispatched;

win32::LResult FlushTestProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                             win32::LParam lParam) {
    if (message != win32::kWmNcCreate && message != win32::kWmCreate && message != win32::kWmDestroy &&
        message != win32::kWmNcDestroy && message != win32::kWmEraseBkgnd)
        g_dispatched.push_back(message);
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

class FlushEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32::WndClassA windowClass;
        windowClass.windowProc = FlushTestProc;
        windowClass.className = "FlushEventsWindow";
        win32::RegisterClassA(&windowClass);
        window_ =
            win32::CreateWindowExA(0, "FlushEventsWindow", nullptr, 0, 0, 0, 20, 20, 0, 0, nullptr, nullptr);
        ASSERT_NE(window_, 0u);
        g_dispatched.clear();
    }
    void TearDown() override {
        win32::DestroyWindow(window_);
        win32::UnregisterClassA("FlushEventsWindow", nullptr);
        gTheEvent = {};
    }
    void Post(std::initializer_list<uint32_t> messages) {
        for (uint32_t m : messages) win32::PostMessageA(window_, m, 0, 0);
    }
    // What is left on the queue, taken off.
    std::vector<uint32_t> Left() {
        std::vector<uint32_t> left;
        win32::Msg message;
        while (win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove)) {
            left.push_back(message.message);
            if (message.message == win32::kWmPaint) win32::ValidateRect(message.window, nullptr);
        }
        return left;
    }
    win32::Hwnd window_ = 0;
};

TEST_F(FlushEventsTest, MasksChooseTheirRangesAndStopMasksEndThem) {
    struct Row {
        uint16_t mask;
        uint16_t stop;
        std::vector<uint32_t> left;
    } rows[] = {
        {0x2, 0, {0x202, 0x200, 0x204, 0x100, 0x101, 0x104, 0x401}}, // left button down only
        {0x4, 0, {0x201, 0x200, 0x204, 0x100, 0x101, 0x104, 0x401}},
        {0x6, 0, {0x100, 0x101, 0x104, 0x401}}, // every mouse message
        {0x8, 0, {0x201, 0x202, 0x200, 0x204, 0x101, 0x104, 0x401}},
        {0x18, 0, {0x201, 0x202, 0x200, 0x204, 0x401}},                        // every keyboard message
        {0x6, 0x2, {0x201, 0x202, 0x200, 0x204, 0x100, 0x101, 0x104, 0x401}},  // stops at once
        {0x6, 0x4, {0x202, 0x200, 0x204, 0x100, 0x101, 0x104, 0x401}},         // stops at 0x202
        {0x2, 0xA, {0x202, 0x200, 0x204, 0x100, 0x101, 0x104, 0x401}},         // the keyboard test decides
        {0x18, 0x8, {0x201, 0x202, 0x200, 0x204, 0x100, 0x101, 0x104, 0x401}}, // stops at 0x100
        {0x18, 0x10, {0x201, 0x202, 0x200, 0x204, 0x101, 0x104, 0x401}},       // 0x100 gone, stops at 0x101
        {0x20, 0, {0x201, 0x202, 0x200, 0x204, 0x100, 0x101, 0x104, 0x401}},   // no messages of that kind
        {0xFFFF, 0, {}},
    };
    for (const Row& row : rows) {
        Post({0x201, 0x202, 0x200, 0x204, 0x100, 0x101, 0x104, 0x401});
        g_dispatched.clear();
        FlushEvents(row.mask, row.stop);
        EXPECT_EQ(Left(), row.left) << std::hex << row.mask << " stop " << row.stop;
        if (row.mask == 0xFFFF) {
            EXPECT_EQ(g_dispatched, std::vector<uint32_t>{0x401}); // neither mouse nor keyboard
        } else {
            EXPECT_TRUE(g_dispatched.empty());
        }
    }
}

TEST_F(FlushEventsTest, PaintMessagesAreDispatchedNotDropped) {
    win32::InvalidateRect(window_, nullptr, true);
    Post({win32::kWmNcPaint, 0x201});
    FlushEvents(0x40, 0);
    EXPECT_EQ(g_dispatched, (std::vector<uint32_t>{win32::kWmPaint, win32::kWmNcPaint}));
    EXPECT_FALSE(win32::GetUpdateRect(window_, nullptr, false));
    EXPECT_EQ(Left(), std::vector<uint32_t>{0x201});
    // A paint stops a flush whose stop mask holds 0x40.
    win32::InvalidateRect(window_, nullptr, true);
    Post({0x401});
    g_dispatched.clear();
    FlushEvents(0xFFFF, 0x40);
    EXPECT_EQ(g_dispatched, std::vector<uint32_t>{0x401});
    EXPECT_TRUE(win32::GetUpdateRect(window_, nullptr, false));
    win32::ValidateRect(window_, nullptr);
}

TEST_F(FlushEventsTest, ThePendingToolboxEventGoesWhenItsKindIsMasked) {
    const struct {
        uint16_t what;
        uint16_t mask;
        uint16_t after;
    } rows[] = {{1, 0x2, 0},  {1, 0x4, 1},  {3, 0x8, 0},   {5, 0x20, 0},
                {6, 0x40, 6}, {7, 0x80, 0}, {16, 0x800, 0}};
    for (const auto& row : rows) {
        gTheEvent.what = row.what;
        FlushEvents(row.mask, 0);
        EXPECT_EQ(gTheEvent.what, row.after) << row.what;
    }
}

} // namespace
