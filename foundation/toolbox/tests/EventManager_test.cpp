// Tests of the Event Manager: the pending event handed out once, the look-ahead masks over the queue
// with the mouse probes and the skipped modifier keys, the converter, the key encodings, ticks, the
// modifier bits and key map, and the button with its swap.
#include "ToolboxTestSupport.h"

#include "foundation/frame/Services.h"
#include "foundation/toolbox/EventManager.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/Load.h"
#include "foundation/toolbox/OSUtilities.h"

#include "outside/win32-ui/Input.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds the Event Manager from its two sources, the pending record gTheEvent and the Win32 message
// queue, and checks which one answers and what stays behind. Post puts messages on a real window's
// queue, and Drain empties it and reports what was left, which tells a look-ahead from a removal.
// In the event masks, bit n stands for an event whose what is n, so 8 asks for what 3 and 24 for
// what 3 or 4. Key states, buttons, cursor and clock are set by hand. The main window, the frame's
// services and the settings are global, so TearDown puts them back.
class EventManagerTest : public toolboxtest::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        win32::ResetInputForTesting();
        elvast::toolbox::ResetEventSettingsForTesting();
        win32::WndClassA windowClass;
        windowClass.windowProc = win32::DefWindowProcA;
        windowClass.className = "EventMainWindow";
        ASSERT_NE(win32::RegisterClassA(&windowClass), 0);
        // Placed at 100,50 so that screen and client points differ, and a missing conversion would
        // show in the event's position.
        main_ = win32::CreateWindowExA(0, "EventMainWindow", nullptr, 0, 100, 50, 300, 200, 0, 0, nullptr,
                                       nullptr);
        ASSERT_NE(main_, 0u);
        savedMain_ = hWndMain;
        hWndMain = main_;
        gTheEvent = {};
        // Some tests install the toolbox's services over these, so the old set is kept for
        // TearDown.
        saved_ = elvast::Services();
    }
    void TearDown() override {
        // Messages are taken out while the window still exists, so none is left for the next test.
        Drain();
        elvast::InstallFrameServices(saved_);
        hWndMain = savedMain_;
        G_useSecondButton = 0;
        gTheEvent = {};
        win32::DestroyWindow(main_);
        win32::UnregisterClassA("EventMainWindow", nullptr);
        win32::ResetInputForTesting();
        elvast::toolbox::ResetEventSettingsForTesting();
        ToolboxTest::TearDown();
    }
    void Post(uint32_t message, win32::WParam key = 0, uint32_t scan = 0, bool extended = false) {
        // The layout of a Win32 key message: repeat count 1 in the low bits, the scan code from
        // bit 16, the extended flag in bit 24. Scan 0x1C with the flag set gives 0x011C0001.
        const win32::LParam lParam =
            static_cast<win32::LParam>((scan << 16) | (extended ? 1u << 24 : 0u) | 1u);
        ASSERT_TRUE(win32::PostMessageA(main_, message, key, lParam));
    }
    // Removes the waiting messages and returns their numbers in order. Paint messages are left
    // out, so a repaint does not disturb a test's expected list.
    std::vector<uint32_t> Drain() {
        std::vector<uint32_t> left;
        win32::Msg message;
        while (win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove)) {
            if (message.message == win32::kWmPaint) {
                win32::ValidateRect(message.window, nullptr); // paint messages stay until validated
                continue;
            }
            left.push_back(message.message);
        }
        win32::GetQueueStatus(0xFFFF); // forget what arrived
        return left;
    }
    win32::Hwnd main_ = 0;
    win32::Hwnd savedMain_ = 0;
    elvast::FrameServices saved_;
};

TEST_F(EventManagerTest, ThePendingEventIsHandedOutOnce) {
    win32::SetCursorPos(130, 70); // client (30, 20) of the main window
    win32::SetKeyStateForTesting(win32::kVkShift, true);
    gTheEvent.what = 3;
    gTheEvent.message = 0x41;
    gTheEvent.subKind = 5;
    EventRecord event{};
    // The pending event has what 3, which mask 0x0002 does not cover, yet it is returned.
    EXPECT_TRUE(GetNextEvent(0x0002, &event)) << "the mask is not applied";
    EXPECT_EQ(event.what, 3);
    EXPECT_EQ(event.message, 0x41u);
    EXPECT_EQ(event.subKind, 5) << "the whole record";
    EXPECT_EQ(gTheEvent.what, 0);
    // With nothing pending the call answers false but still fills in the record: screen 130,70
    // less the window's 100,50 gives 30,20, and the held Shift gives 0x0200.
    EXPECT_FALSE(WaitNextEvent(0xFFFF, &event, 0, nullptr));
    EXPECT_EQ(event.what, 0);
    EXPECT_EQ(event.where.h, 30);
    EXPECT_EQ(event.where.v, 20);
    EXPECT_EQ(event.modifiers, 0x0200);
}

TEST_F(EventManagerTest, LookAheadMasks) {
    // Only a key-up waits: mask 8 sees nothing, mask 24 a key-up that stays queued.
    Post(win32::kWmKeyUp, 'A', 0x1E);
    EventRecord event{};
    EXPECT_FALSE(EventAvail(8, &event));
    EXPECT_TRUE(EventAvail(24, &event));
    EXPECT_EQ(event.what, 4);
    EXPECT_EQ(event.message, 0x41u);
    win32::Msg queued;
    ASSERT_TRUE(win32::PeekMessageA(&queued, 0, 0, 0, win32::kPmNoRemove));
    // Event times are in ticks of a sixtieth of a second: 1000 milliseconds times 6 / 100 is 60.
    EXPECT_EQ(event.when, queued.time * 6 / 100);
    EXPECT_EQ(Drain(), std::vector<uint32_t>{win32::kWmKeyUp});
    // A Shift key-down is taken out and skipped.
    Post(win32::kWmKeyDown, win32::kVkShift, 0x2A);
    // The answer is false, but the queue changes all the same: the look-ahead removes modifier
    // keys it meets.
    EXPECT_FALSE(EventAvail(8, &event));
    EXPECT_TRUE(Drain().empty());
    Post(win32::kWmKeyDown, win32::kVkControl, 0x1D);
    Post(win32::kWmKeyDown, 'Q', 0x10);
    // The Control key-down in front is removed and the search goes on to the Q, which stays
    // queued, so Drain finds one message.
    EXPECT_TRUE(OSEventAvail(8, &event));
    EXPECT_EQ(event.message, 0x51u);
    EXPECT_EQ(Drain(), std::vector<uint32_t>{win32::kWmKeyDown});
    // The pending event when its bit is in the mask; otherwise the queue.
    gTheEvent.what = 1;
    gTheEvent.message = 7;
    EXPECT_TRUE(EventAvail(2, &event));
    EXPECT_EQ(event.message, 7u);
    EXPECT_EQ(gTheEvent.what, 1) << "not consumed";
    win32::SetKeyStateForTesting(win32::kVkMenu, true);
    // The pending event is still there, but no mask bit selects it. The modifiers are filled in
    // even though the answer is false.
    EXPECT_FALSE(EventAvail(0, &event)) << "an empty mask";
    EXPECT_EQ(event.modifiers, 0x0800);
    // Mask 8 does not cover the pending what 1, so the queue is looked at, and that is empty.
    EXPECT_FALSE(EventAvail(8, &event));
}

TEST_F(EventManagerTest, MouseProbesFollowTheProfileSetting) {
    EventRecord event{};
    Post(win32::kWmLButtonUp);
    EXPECT_FALSE(EventAvail(2, &event)) << "rigorous: a button-up is no mouse-down";
    // The same queued message answers once the mask asks for what 2, so the refusal before did not
    // remove it.
    EXPECT_TRUE(EventAvail(4, &event));
    EXPECT_EQ(event.what, 2);
    Drain();
    Post(win32::kWmNcRButtonDown);
    EXPECT_TRUE(EventAvail(2, &event)) << "frame and right buttons count";
    EXPECT_EQ(event.what, 1);
    Drain();
    WritePrefs({{"RigorousMouseEvents", "0"}});
    // The settings are reset after the write so that the next probe works with the new value.
    elvast::toolbox::ResetEventSettingsForTesting();
    Post(win32::kWmLButtonUp);
    EXPECT_TRUE(EventAvail(2, &event)) << "any button input at once";
    EXPECT_EQ(event.what, 1);
    // In this mode the mouse-down carries no position and no message, so a caller cannot learn
    // from it where the click was.
    EXPECT_EQ(event.where.h, 0);
    EXPECT_EQ(event.message, 0u);
}

TEST_F(EventManagerTest, TheConverterFillsKeyEvents) {
    // Static because the converter is a plain function pointer: a lambda that captured locals
    // would not convert to one.
    static const win32::Msg* seen = nullptr;
    static uint32_t seenKey = 0;
    const MsgToEventConverter converter = [](const win32::Msg* message, EventRecord* event) {
        seen = message;
        // The key is copied during the call. The pointer is kept just to show that a message was
        // passed and is not followed later.
        seenKey = static_cast<uint32_t>(message->wParam);
        event->what = 3;
        event->message = 0xABCD;
    };
    EXPECT_EQ(InstallMsgToEventConverter(converter), converter);
    Post(win32::kWmKeyDown, 'Z', 0x2C);
    EventRecord event{};
    EXPECT_TRUE(EventAvail(8, &event));
    // The converter's value stands: the usual encoding of Z would have been 0x5A.
    EXPECT_EQ(event.message, 0xABCDu);
    EXPECT_EQ(seenKey, static_cast<uint32_t>('Z'));
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(Drain().size(), 1u) << "still queued";
}

TEST_F(EventManagerTest, KeyEncodings) {
    // Keys come out in one of two forms: the character itself, or the scan code shifted up by 8,
    // as scan 0x0C becomes 0x0C00. The extended Return has a value of its own, 0x11C01, so it can
    // be told from the plain one, 0x1C00. Key 0x62 is treated as the letter b and gives 0x42.
    const struct {
        win32::WParam key;
        uint32_t scan;
        bool extended;
        uint32_t message;
    } rows[] = {
        {0xBA, 0x27, false, 0x2700}, // semicolon, whatever the scan
        {0xBA, 0x10, true, 0x2700},  {0xBD, 0x0C, false, 0x0C00}, {0x6F, 0x35, true, 0x6F},
        {0x6D, 0x4A, false, 0x4A00}, {0x0D, 0x1C, false, 0x1C00}, {0x0D, 0x1C, true, 0x11C01},
        {0x41, 0x1E, false, 0x41},   {0x62, 0x02, false, 0x42}, // upper-cased as a character
    };
    for (const auto& row : rows) {
        win32::Msg message;
        message.message = win32::kWmKeyDown;
        message.wParam = row.key;
        message.lParam = static_cast<win32::LParam>((row.scan << 16) | (row.extended ? 1u << 24 : 0u));
        EXPECT_EQ(elvast::toolbox::KeyMessage(message), row.message)
            << std::hex << row.key << " " << row.scan;
    }
    Post(win32::kWmKeyDown, 0x0D, 0x1C, true);
    EventRecord event{};
    // The same extended Return through the queue, which shows that EventAvail uses this encoding
    // when no converter steps in.
    EXPECT_TRUE(EventAvail(8, &event));
    EXPECT_EQ(event.what, 3);
    EXPECT_EQ(event.message, 0x11C01u);
}

TEST_F(EventManagerTest, TicksAndTheDoubleClickTime) {
    const uint32_t before = TickCount();
    win32::SetClockOffsetForTesting(1000);
    const uint32_t after = TickCount();
    // One second is 60 ticks. Real time also passes between the two reads, so 61 is allowed.
    EXPECT_GE(after - before, 60u);
    EXPECT_LE(after - before, 61u);
    // Past 2^32 / 6 milliseconds the product still takes 64 bits.
    win32::SetClockOffsetForTesting(1000000000);
    // Read before TickCount, so the unsigned difference below cannot turn negative. At 1000000000
    // ms the product is 6000000000; cut to 32 bits it would give about 17 million ticks instead of
    // 60 million.
    const uint64_t ms = win32::GetTickCount64();
    const uint32_t ticks = TickCount();
    EXPECT_LE(ticks - static_cast<uint32_t>(ms * 6 / 100), 1u);
    win32::SetClockOffsetForTesting(0);
    win32::SetDoubleClickTime(500);
    // 500 milliseconds times 6 / 100 is 30 ticks.
    EXPECT_EQ(_GetDblTime(), 30u);
}

TEST_F(EventManagerTest, ModifierBitsAndTheKeyMap) {
    // Space shows in the key map but has no modifier bit, and the left button is the other way
    // round.
    const struct {
        int32_t key;
        bool toggled;
        uint16_t modifier;
        uint32_t keyMapWord1;
    } rows[] = {
        {win32::kVkShift, false, 0x0200, 0x00000001},  {win32::kVkSpace, false, 0, 0x00000200},
        {win32::kVkMenu, false, 0x0800, 0x00000004},   {win32::kVkControl, false, 0x0100, 0x00008000},
        {win32::kVkCapital, true, 0x0400, 0x00000002}, {win32::kVkLButton, false, 0x0080, 0},
    };
    elvast::toolbox::InstallToolboxServices();
    for (const auto& row : rows) {
        win32::ResetInputForTesting();
        // Caps Lock counts by its toggle, so that row sets the key as toggled but not held down;
        // the others are held and not toggled.
        win32::SetKeyStateForTesting(row.key, !row.toggled, row.toggled);
        EXPECT_EQ(GetModifiersState(), row.modifier) << row.key;
        EXPECT_EQ(elvast::Services().getModifiersState(), row.modifier) << "through the frame";
        // Starts with non-zero words so that a word GetKeys left unwritten would fail the checks
        // for 0.
        uint32_t keys[4] = {1, 2, 3, 4};
        GetKeys(keys);
        EXPECT_EQ(keys[0], 0u);
        EXPECT_EQ(keys[1], row.keyMapWord1) << row.key;
        EXPECT_EQ(keys[2] | keys[3], 0u);
    }
    // Swapped buttons: the right one is the primary.
    win32::ResetInputForTesting();
    win32::SwapMouseButton(true);
    win32::SetKeyStateForTesting(win32::kVkRButton, true);
    EXPECT_EQ(GetModifiersState(), 0x0080);
}

TEST_F(EventManagerTest, ButtonAndStillDown) {
    // Swapping and G_useSecondButton each exchange the button that counts, so together they cancel
    // out and the left one counts again.
    const struct {
        bool swapped;
        Boolean useSecond;
        int32_t pressed;
        Boolean button;
    } rows[] = {
        {false, 0, win32::kVkLButton, 1}, {false, 0, win32::kVkRButton, 0}, {false, 1, win32::kVkRButton, 1},
        {true, 0, win32::kVkRButton, 1},  {true, 1, win32::kVkLButton, 1},  {true, 1, win32::kVkRButton, 0},
    };
    for (const auto& row : rows) {
        win32::ResetInputForTesting();
        win32::SwapMouseButton(row.swapped);
        G_useSecondButton = row.useSecond;
        win32::SetKeyStateForTesting(row.pressed, true);
        EXPECT_EQ(Button(), row.button) << row.swapped << int(row.useSecond) << row.pressed;
    }
    win32::ResetInputForTesting();
    G_useSecondButton = 0;
    EXPECT_FALSE(StillDown());
    win32::SetKeyStateForTesting(win32::kVkLButton, true);
    elvast::toolbox::InstallToolboxServices();
    EXPECT_TRUE(StillDown());
    EXPECT_TRUE(elvast::Services().stillDown());
    Post(win32::kWmRButtonDblClk);
    // The left button is still held, but a waiting button message means the press may be over, so
    // the answer is false. A message from the other button is enough.
    EXPECT_FALSE(StillDown()) << "a button message waits";
}

} // namespace
