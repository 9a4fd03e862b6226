// Tests of the list box, the status bar, timers in the modal loop, the loop's idle steps, messages
// sent to a window of another thread, and icon copies.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/Icons.h"
#include "outside/win32-ui/ListBox.h"
#include "outside/win32-ui/StatusBar.h"
#include "outside/win32-ui/Timers.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Resources.h"

namespace {

// What a parent heard: messages and their wParam.
std::vector<std::pair<uint32_t, win32::WParam>> g_heard;

// Records four kinds of message in arrival order and leaves the rest out, so creation and
// destruction traffic does not upset the tests that compare g_heard as a whole. There is no lock
// around the vector: it relies on the procedure running on the thread that owns the window.
win32::LResult HearingParent(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                             win32::LParam lParam) {
    if (message == win32::kWmCommand || message == win32::kWmTimer || message == win32::kWmUser ||
        message == win32::kWmHScroll)
        g_heard.emplace_back(message, wParam);
    // 99 can be told apart from the 0 that a send gets when its window goes away, so a sender that
    // reads 99 knows this procedure answered.
    if (message == win32::kWmUser) return 99;
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

win32::Hwnd MakeHearingParent() {
    // The static initializer runs once, on the first call; later tests share that class
    // registration and its stored result.
    static const bool registered = [] {
        win32::WndClassA c;
        c.windowProc = HearingParent;
        c.className = "CommonControlsParent";
        return win32::RegisterClassA(&c) != 0;
    }();
    EXPECT_TRUE(registered);
    return win32::CreateWindowExA(0, "CommonControlsParent", "", win32::kWsVisible, 0, 0, 300, 200, 0, 0,
                                  nullptr, nullptr);
}

// The message carries no buffer size, so an entry must fit in 63 characters and its terminator.
// The zeroed buffer makes an index that writes nothing read as an empty string.
std::string ListEntry(win32::Hwnd list, int32_t index) {
    char text[64] = {};
    win32::SendMessageA(list, win32::kLbGetText, win32::WParam(index), reinterpret_cast<win32::LParam>(text));
    return text;
}

TEST(CommonControls, AListBoxKeepsItsEntriesAndTellsItsParentOfTheUsersPick) {
    // g_heard is shared by the tests of this file, and the checks below count exact entries, so
    // whatever earlier tests left must go first.
    g_heard.clear();
    const win32::Hwnd parent = MakeHearingParent();
    // For a child window the menu argument is its identifier; 1000 comes back in the parent's
    // kWmCommand.
    const win32::Hwnd list =
        win32::CreateWindowExA(0, win32::kListBoxClass, "", win32::kWsChild | win32::kLbsNotify, 0, 0, 80,
                               100, parent, win32::HMenu(1000u), nullptr, nullptr);
    ASSERT_NE(list, 0u);
    // The list grows from b to a, b and then a, b, c, because index -1 appends and answers the new
    // index 2. Index 7 lies past the end and is refused, so the count stays 3.
    EXPECT_EQ(win32::SendMessageA(list, win32::kLbAddString, 0, reinterpret_cast<win32::LParam>("b")), 0);
    EXPECT_EQ(win32::SendMessageA(list, win32::kLbInsertString, 0, reinterpret_cast<win32::LParam>("a")), 0);
    EXPECT_EQ(win32::SendMessageA(list, win32::kLbInsertString, win32::WParam(-1),
                                  reinterpret_cast<win32::LParam>("c")),
              2);
    EXPECT_EQ(win32::SendMessageA(list, win32::kLbInsertString, 7, reinterpret_cast<win32::LParam>("x")),
              win32::kLbErr);
    EXPECT_EQ(win32::SendMessageA(list, win32::kLbGetCount, 0, 0), 3);
    EXPECT_EQ(ListEntry(list, 0), "a");
    EXPECT_EQ(ListEntry(list, 2), "c");
    // No entry is selected until one is set. Index 5 with three entries is refused with the same
    // kLbErr.
    EXPECT_EQ(win32::SendMessageA(list, win32::kLbGetCurSel, 0, 0), win32::kLbErr);
    EXPECT_EQ(win32::SendMessageA(list, win32::kLbSetCurSel, 5, 0), win32::kLbErr);
    // Setting the selection is silent; the user's pick is told to the parent.
    EXPECT_EQ(win32::SendMessageA(list, win32::kLbSetCurSel, 1, 0), 1);
    EXPECT_TRUE(g_heard.empty());
    // Picking entry 2 selects it and sends one message. Index 3 is one past the last entry: it is
    // refused without a message, which is why exactly one is expected below.
    EXPECT_TRUE(win32::ClickListBoxEntry(list, 2));
    EXPECT_FALSE(win32::ClickListBoxEntry(list, 3));
    EXPECT_EQ(win32::SendMessageA(list, win32::kLbGetCurSel, 0, 0), 2);
    ASSERT_EQ(g_heard.size(), 1u);
    // The low 16 bits of wParam hold the control's identifier, the bits above them the
    // notification code.
    EXPECT_EQ(g_heard[0].second, 1000u | (win32::WParam(win32::kLbnSelChange) << 16));
    // The selection follows deletions before it.
    EXPECT_EQ(win32::SendMessageA(list, win32::kLbDeleteString, 0, 0), 2);
    // With a removed the list is b, c, so the selected c moved from index 2 to 1.
    EXPECT_EQ(win32::SendMessageA(list, win32::kLbGetCurSel, 0, 0), 1);
    win32::DestroyWindow(parent);
}

TEST(CommonControls, ATrackbarKeepsItsPositionInItsRangeAndTellsItsParentOfTheUsersMove) {
    const win32::Hwnd parent = MakeHearingParent();
    const win32::Hwnd bar =
        win32::CreateWindowExA(0, win32::kTrackbarClass, "", win32::kWsChild | win32::kWsVisible, 0, 0, 100,
                               20, parent, 7, nullptr, nullptr);
    ASSERT_NE(bar, 0u);
    // wParam is fixed at 1, which the setting messages take as their redraw flag; the values under
    // test travel in lParam.
    const auto send = [&](uint32_t message, win32::LParam lParam) {
        return win32::SendMessageA(bar, message, 1, lParam);
    };
    EXPECT_EQ(send(win32::kTbmGetRangeMin, 0), 0);
    EXPECT_EQ(send(win32::kTbmGetRangeMax, 0), 100);
    // The low word is the minimum and the high word the maximum, here 40 to 400. The position was
    // still 0, below the new minimum.
    send(win32::kTbmSetRange, 40 | 400 << 16);
    EXPECT_EQ(send(win32::kTbmGetPos, 0), 40) << "pulled into the new range";
    struct Row {
        int32_t set, kept;
    };
    // In the range 40 to 400, 628 is cut to 400 and -5 raised to 40, while 400 is an end and
    // stays. The last row leaves the position at 400, which the next step needs to show that a
    // smaller maximum pulls it down.
    for (const Row row : {Row{100, 100}, Row{628, 400}, Row{-5, 40}, Row{400, 400}}) {
        send(win32::kTbmSetPos, row.set);
        EXPECT_EQ(send(win32::kTbmGetPos, 0), row.kept) << row.set;
    }
    send(win32::kTbmSetRangeMax, 360);
    EXPECT_EQ(send(win32::kTbmGetPos, 0), 360);
    // The minimum 370 now exceeds the maximum 360. The position 360 is one end of that span, so it
    // does not move.
    send(win32::kTbmSetRangeMin, 370);
    EXPECT_EQ(send(win32::kTbmGetPos, 0), 360) << "a reversed range holds what lies between its ends";
    // Puts the ends back in order, so that the drag to 500 further down has a maximum of 360 to
    // stop at.
    send(win32::kTbmSetRange, 0 | 360 << 16);
    // Messages tell nobody; the user's drag does, with the position it ends at.
    g_heard.clear();
    send(win32::kTbmSetPos, 10);
    EXPECT_TRUE(g_heard.empty());
    ASSERT_TRUE(win32::MoveTrackbarForTesting(bar, 500));
    EXPECT_EQ(send(win32::kTbmGetPos, 0), 360);
    // The tracking message carries the pulled-in position 360 in its high word, not the 500 asked
    // for; the end message carries none. Comparing whole vectors also checks their order.
    const std::vector<std::pair<uint32_t, win32::WParam>> scrolls = {
        {win32::kWmHScroll, win32::kTbThumbTrack | win32::WParam{360} << 16},
        {win32::kWmHScroll, win32::kTbEndTrack}};
    EXPECT_EQ(g_heard, scrolls);
    EXPECT_FALSE(win32::MoveTrackbarForTesting(parent, 5)) << "no trackbar";
    win32::DestroyWindow(parent);
}

TEST(CommonControls, TheLastActivePopupOfAWindowWithoutOwnedPopupsIsTheWindow) {
    const win32::Hwnd parent = MakeHearingParent();
    EXPECT_EQ(win32::GetLastActivePopup(parent), parent);
    win32::DestroyWindow(parent);
    // The handle of a destroyed window gives 0, not the handle itself.
    EXPECT_EQ(win32::GetLastActivePopup(parent), 0u);
}

TEST(CommonControls, AStatusBarLiesAlongItsParentsBottomWithATextAndIconPerPart) {
    const win32::Hwnd parent = MakeHearingParent();
    // Default values are passed for place and size, so the rectangle checked below must come from
    // the parent's client area.
    const win32::Hwnd bar = win32::CreateWindowExA(
        0, win32::kStatusBarClass, "", win32::kWsChild | win32::kWsVisible, win32::kCwUseDefault,
        win32::kCwUseDefault, win32::kCwUseDefault, win32::kCwUseDefault, parent, 0, nullptr, nullptr);
    ASSERT_NE(bar, 0u);
    win32::Rect place;
    ASSERT_TRUE(win32::GetWindowRect(bar, &place));
    win32::Rect client;
    win32::GetClientRect(parent, &client);
    EXPECT_EQ(place.bottom, client.bottom);
    EXPECT_EQ(place.right - place.left, client.right);
    // Two parts get different texts, and part 0 is read after part 1 was written, which shows that
    // they are kept apart. Both the length message and the text message answer 7, the characters
    // of "Loading" without the terminator.
    win32::SendMessageA(bar, win32::kSbSetTextA, 0, reinterpret_cast<win32::LParam>("Loading"));
    win32::SendMessageA(bar, win32::kSbSetTextA, 1, reinterpret_cast<win32::LParam>("other"));
    char text[32] = {};
    EXPECT_EQ(win32::SendMessageA(bar, win32::kSbGetTextLengthA, 0, 0), 7);
    EXPECT_EQ(win32::SendMessageA(bar, win32::kSbGetTextA, 0, reinterpret_cast<win32::LParam>(text)), 7);
    EXPECT_STREQ(text, "Loading");
    EXPECT_EQ(win32::SendMessageA(bar, win32::kSbGetIcon, 0, 0), 0);
    // The bar hands back the number it was given, for that part alone: part 1 still answers 0.
    win32::SendMessageA(bar, win32::kSbSetIcon, 0, 0x7777);
    EXPECT_EQ(win32::SendMessageA(bar, win32::kSbGetIcon, 0, 0), 0x7777);
    EXPECT_EQ(win32::SendMessageA(bar, win32::kSbGetIcon, 1, 0), 0);
    win32::DestroyWindow(parent);
}

TEST(CommonControls, SystemIconsAreSharedAndCopiesHaveTheirOwnSize) {
    const win32::HIcon shared =
        win32::LoadImageA(nullptr, win32::kOicInformation, win32::kImageIcon, 32, 32, win32::kLrShared);
    ASSERT_NE(shared, 0u);
    EXPECT_EQ(win32::LoadImageA(nullptr, win32::kOicInformation, win32::kImageIcon, 32, 32, win32::kLrShared),
              shared);
    EXPECT_EQ(win32::LoadImageA(nullptr, 1, win32::kImageIcon, 32, 32, win32::kLrShared), 0u);
    // LoadIconA's system icons are the same shared ones, for every system number and no other.
    EXPECT_EQ(win32::LoadIconA(nullptr, win32::MakeIntResourceA(uint16_t(win32::kOicInformation))), shared);
    const win32::HIcon error = win32::LoadIconA(nullptr, win32::MakeIntResourceA(32513));
    EXPECT_NE(error, 0u);
    EXPECT_NE(error, shared);
    for (const uint16_t number : {uint16_t(32511), uint16_t(32519), uint16_t(1)})
        EXPECT_EQ(win32::LoadIconA(nullptr, win32::MakeIntResourceA(number)), 0u) << number;
    // The number 32513 found an icon with a null instance; with a non-null instance the system
    // icons are not consulted.
    EXPECT_EQ(win32::LoadIconA(reinterpret_cast<win32::HInstance>(1), win32::MakeIntResourceA(32513)), 0u);
    // Taken after the shared icons were loaded, so that the difference below comes from the copy
    // alone.
    const size_t before = win32::OwnIconCount();
    const win32::HIcon copy = win32::CopyImage(shared, win32::kImageIcon, 14, 14, 0);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(win32::IconSize(copy, &width, &height));
    EXPECT_EQ(width, 14);
    EXPECT_EQ(height, 14);
    EXPECT_EQ(win32::OwnIconCount(), before + 1);
    EXPECT_TRUE(win32::DestroyIcon(copy));
    EXPECT_FALSE(win32::DestroyIcon(copy));
    // Destroying a shared icon reports success yet leaves it in place: its size can still be asked
    // for, with null outputs allowed, and the count does not fall below its start.
    EXPECT_TRUE(win32::DestroyIcon(shared));
    EXPECT_TRUE(win32::IconSize(shared, nullptr, nullptr));
    EXPECT_EQ(win32::OwnIconCount(), before);
}

// Counts ticks in a static, which the init message sets back to 0 so that each run of the dialog
// starts afresh.
intptr_t TimerDialog(win32::Hwnd dialog, uint32_t message, win32::WParam wParam, win32::LParam) {
    static int ticks = 0;
    if (message == win32::kWmInitDialog) {
        ticks = 0;
        win32::SetTimer(dialog, 5, 20, nullptr);
        return 1;
    }
    // The order of the conditions matters: the counter rises just for messages of timer 5, and the
    // third one ends the dialog.
    if (message == win32::kWmTimer && wParam == 5 && ++ticks == 3) {
        EXPECT_TRUE(win32::KillTimer(dialog, 5));
        EXPECT_FALSE(win32::KillTimer(dialog, 5));
        win32::EndDialog(dialog, 33);
    }
    return message == win32::kWmTimer ? 1 : 0;
}

TEST(CommonControls, TimersTickInTheModalLoopUntilKilled) {
    const win32::DialogTemplate timed{"Timed", win32::kDsModalFrame, 100, 50, nullptr, 0};
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(win32::DialogBoxIndirectParamA(nullptr, &timed, 0, TimerDialog, 0), 33);
    // Three ticks of 20 ms need at least 60 ms. There is no upper bound, so a slow machine does
    // not fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(60));
    EXPECT_TRUE(win32::ActiveTimers().empty());
    // With neither a window nor a callback the timer is refused.
    EXPECT_EQ(win32::SetTimer(0, 1, 10, nullptr), 0u);
}

// Ends nothing itself, so the result 1 in the test below can come just from the queued step.
intptr_t QuietDialog(win32::Hwnd, uint32_t message, win32::WParam, win32::LParam) {
    return message == win32::kWmInitDialog ? 1 : 0;
}

TEST(CommonControls, AnotherThreadsSendRunsOnTheWindowsThreadInItsLoop) {
    g_heard.clear();
    const win32::Hwnd parent = MakeHearingParent();
    // No loop runs: the send waits, and gives up once the window is gone.
    std::thread blocked([&] { EXPECT_EQ(win32::SendMessageA(parent, win32::kWmUser, 1, 0), 0); });
    // Gives the other thread time to reach its send before the check that nothing was heard.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(g_heard.empty());
    // Must come before the join: the waiting send ends with its window, so joining first would
    // block.
    win32::DestroyWindow(parent);
    blocked.join();

    const win32::Hwnd target = MakeHearingParent();
    const std::thread::id self = std::this_thread::get_id();
    win32::LResult answer = 0;
    std::thread sender;
    // Starting the sender from a step makes sure that the loop is already running when the message
    // is sent. A step that returns true is done.
    win32::QueueDialogStep([&](win32::Hwnd) {
        sender = std::thread([&] { answer = win32::SendMessageA(target, win32::kWmUser, 2, 0); });
        return true;
    });
    // Returning false keeps this step queued for a later turn. Waiting inside it instead would
    // block the very loop that has to deliver the message.
    win32::QueueDialogStep([&](win32::Hwnd dialog) {
        // Heard on this thread (the table is this thread's), then the loop ends.
        if (g_heard.empty()) return false;
        EXPECT_EQ(std::this_thread::get_id(), self);
        win32::EndDialog(dialog, 1);
        return true;
    });
    const win32::DialogTemplate quiet{"Quiet", win32::kDsModalFrame, 100, 50, nullptr, 0};
    EXPECT_EQ(win32::DialogBoxIndirectParamA(nullptr, &quiet, 0, QuietDialog, 0), 1);
    // The join orders the sender's write to answer before the read below.
    sender.join();
    EXPECT_EQ(answer, 99);
    ASSERT_EQ(g_heard.size(), 1u);
    // The first send carried 1, so the single 2 shows that it was never heard.
    EXPECT_EQ(g_heard[0].second, 2u);
    win32::DestroyWindow(target);
}

} // namespace
