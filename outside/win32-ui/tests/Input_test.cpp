// Tests of the input state and the queue queries over it: key states, the pointer position kept by
// posted messages, the queue status bits and the button swap metric.
#include "outside/win32-ui/Input.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/Windows.h"

#include <gtest/gtest.h>

namespace {

// Drives the key states, the pointer and the thread's message queue through win32 calls and checks
// what the queries report. The input state lives outside the fixture, so it is reset both before
// and after each test. SetUp also makes a window to post to and reads the queue status once, which
// leaves no message marked as new. TearDown empties the queue before it destroys the window and
// unregisters the class, so the next SetUp can register the same name again.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32::ResetInputForTesting();
        win32::WndClassA windowClass;
        windowClass.windowProc = win32::DefWindowProcA;
        windowClass.className = "InputTestWindow";
        ASSERT_NE(win32::RegisterClassA(&windowClass), 0);
        window_ =
            win32::CreateWindowExA(0, "InputTestWindow", nullptr, 0, 0, 0, 10, 10, 0, 0, nullptr, nullptr);
        ASSERT_NE(window_, 0u);
        win32::GetQueueStatus(0xFFFF);
    }
    void TearDown() override {
        win32::Msg message;
        // A paint message stays pending as long as the window has an update region, even when
        // peeked with removal. Validating the window is what lets this loop end.
        while (win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove))
            if (message.message == win32::kWmPaint) win32::ValidateRect(message.window, nullptr);
        win32::GetQueueStatus(0xFFFF);
        win32::DestroyWindow(window_);
        win32::UnregisterClassA("InputTestWindow", nullptr);
        win32::ResetInputForTesting();
    }
    win32::Hwnd window_ = 0;
};

TEST_F(InputTest, EachCursorReadTakesTheNextQueuedPointerState) {
    win32::SetCursorPos(5, 6);
    // A queued state holds the position, then the left and the right button.
    win32::QueuePointerState({{10, 20}, true, false});
    win32::QueuePointerState({{30, 40}, false, true});
    win32::Point at;
    // Queued states wait for a read: the buttons are still up.
    EXPECT_EQ(win32::GetAsyncKeyState(win32::kVkLButton), 0);
    ASSERT_TRUE(win32::GetCursorPos(&at));
    EXPECT_EQ(at.x, 10);
    EXPECT_EQ(at.y, 20);
    // The top bit of the signed 16-bit answer means "down", so a pressed key reads as negative.
    EXPECT_LT(win32::GetAsyncKeyState(win32::kVkLButton), 0);
    EXPECT_EQ(win32::GetAsyncKeyState(win32::kVkRButton), 0);
    EXPECT_FALSE(win32::GetCursorPos(nullptr));
    EXPECT_EQ(win32::QueuedPointerStates(), 1u) << "a failed read takes nothing";
    ASSERT_TRUE(win32::GetCursorPos(&at));
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(win32::GetAsyncKeyState(win32::kVkLButton), 0);
    EXPECT_LT(win32::GetAsyncKeyState(win32::kVkRButton), 0);
    // With none left the pointer and the buttons stay.
    ASSERT_TRUE(win32::GetCursorPos(&at));
    EXPECT_EQ(at.y, 40);
    EXPECT_LT(win32::GetAsyncKeyState(win32::kVkRButton), 0);
    // Left unread on purpose, so that the reset has something to drop.
    win32::QueuePointerState({{1, 1}, false, false});
    win32::ResetInputForTesting();
    EXPECT_EQ(win32::QueuedPointerStates(), 0u);
}

TEST_F(InputTest, KeyStatesAndTheSwap) {
    EXPECT_EQ(win32::GetAsyncKeyState(win32::kVkShift), 0);
    win32::SetKeyStateForTesting(win32::kVkShift, true);
    // The last argument sets the toggle alone: the key is up but on, which GetKeyState reports as
    // 1.
    win32::SetKeyStateForTesting(win32::kVkCapital, false, true);
    EXPECT_EQ(static_cast<uint16_t>(win32::GetAsyncKeyState(win32::kVkShift)), 0x8000);
    EXPECT_LT(win32::GetKeyState(win32::kVkShift), 0);
    EXPECT_EQ(win32::GetKeyState(win32::kVkCapital), 1);
    // Virtual key codes end at 255; a code beyond them reads as up.
    EXPECT_EQ(win32::GetAsyncKeyState(300), 0);
    EXPECT_EQ(win32::GetSystemMetrics(win32::kSmSwapButton), 0);
    // The answer is the previous setting, hence false and then true. The second call also puts the
    // buttons back.
    EXPECT_FALSE(win32::SwapMouseButton(true));
    EXPECT_EQ(win32::GetSystemMetrics(win32::kSmSwapButton), 1);
    EXPECT_TRUE(win32::SwapMouseButton(false));
    EXPECT_TRUE(win32::SetDoubleClickTime(320));
    EXPECT_EQ(win32::GetDoubleClickTime(), 320u);
}

TEST_F(InputTest, MessagesKeepThePointerAndTheQueueStatus) {
    // Each message keeps the pointer position of the moment it was posted, so the key message
    // still reports (321, 45) after the pointer has moved to (1, 2).
    win32::SetCursorPos(321, 45);
    ASSERT_TRUE(win32::PostMessageA(window_, win32::kWmKeyDown, 'A', 0));
    win32::SetCursorPos(1, 2);
    ASSERT_TRUE(win32::PostMessageA(window_, win32::kWmNcLButtonDown, 0, 0));
    ASSERT_TRUE(win32::PostMessageA(window_, win32::kWmUser, 0, 0));
    // The high word tells which kinds are waiting in the queue, the low word which arrived since
    // they were last asked for. Asking clears the low bits, so the same call repeated gives the
    // high word alone.
    EXPECT_EQ(win32::GetQueueStatus(win32::kQsKey | win32::kQsMouseButton),
              ((win32::kQsKey | win32::kQsMouseButton) << 16) | win32::kQsKey | win32::kQsMouseButton);
    EXPECT_EQ(win32::GetQueueStatus(win32::kQsKey | win32::kQsMouseButton),
              (win32::kQsKey | win32::kQsMouseButton) << 16)
        << "nothing new since the last call";
    win32::Msg message;
    ASSERT_TRUE(win32::PeekMessageA(&message, 0, win32::kWmKeyDown, win32::kWmKeyDown, win32::kPmRemove));
    EXPECT_EQ(win32::GetMessagePos(), 321u | (45u << 16));
    EXPECT_EQ(win32::GetMessageTime(), message.time);
    ASSERT_TRUE(win32::PeekMessageA(&message, 0, win32::kWmUser, win32::kWmUser, win32::kPmRemove))
        << "the filter passes the button message by";
    // Both the key and the user message are gone by now, so only the button is left in the high
    // word. The arrival bit of the posted message outlives its removal.
    EXPECT_EQ(win32::GetQueueStatus(win32::kQsKey | win32::kQsMouseButton | win32::kQsPostMessage),
              (win32::kQsMouseButton << 16) | win32::kQsPostMessage)
        << "the posted message's arrival was not asked for before";
}

} // namespace
