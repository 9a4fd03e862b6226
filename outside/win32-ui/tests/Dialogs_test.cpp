// Tests of the stand-in's modal dialogs and controls: the dialog loop with its scripted presses,
// EndDialog from another thread, window texts and the progress bar's range, position and steps.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/RichEdit.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Resources.h"

namespace {

// Class, text, identifier, style, then place and size. The procedures and tests find the controls
// by the identifiers 10, 11 and 2.
const win32::DialogItem kItems[] = {
    {"static", "Copy", 10, 0, 7, 7, 40, 12},
    {win32::kProgressClass, nullptr, 11, 0, 7, 20, 200, 12},
    {"button", "Cancel", 2, 0, 90, 40, 60, 14},
};
// The last number is the length of kItems and must change with it.
const win32::DialogTemplate kDialog{"Progress", win32::kDsModalFrame, 240, 60, kItems, 3};

std::atomic<int> g_inits{0};

// Expects 77 as the init parameter, so a test that shows a dialog with this procedure must pass
// 77. The command's wParam is split into the identifier in the low 16 bits and the notification
// above them; a click on button 2 ends the dialog with 2.
intptr_t EndOnButton(win32::Hwnd dialog, uint32_t message, win32::WParam wParam, win32::LParam lParam) {
    if (message == win32::kWmInitDialog) {
        ++g_inits;
        EXPECT_EQ(lParam, 77);
        return 1;
    }
    if (message == win32::kWmCommand && (wParam & 0xFFFF) == 2 && (wParam >> 16) == win32::kBnClicked) {
        win32::EndDialog(dialog, 2);
        return 1;
    }
    return 0;
}

class DialogTest : public ::testing::Test {
protected:
    // Cleared on both sides of a test, so that presses left queued by a test that stopped early
    // cannot reach the next dialog.
    void SetUp() override { win32::ResetDialogScript(); }
    void TearDown() override { win32::ResetDialogScript(); }
};

TEST_F(DialogTest, TheScriptPressesOnceTheButtonShowsItsTextAndTheLoopEnds) {
    std::atomic<int32_t> seenPosition{-1};
    // DialogBoxIndirectParamA holds the main thread until the dialog ends, so the controls are
    // driven from here. The worker first spins until RunningDialog gives a handle.
    std::thread worker([&] {
        win32::Hwnd dialog = 0;
        while ((dialog = win32::RunningDialog()) == 0) std::this_thread::yield();
        const win32::Hwnd bar = win32::GetDlgItem(dialog, 11);
        win32::SendMessageA(bar, win32::kPbmSetRange, 0, 100 << 16);
        win32::SendMessageA(bar, win32::kPbmDeltaPos, 30, 0);
        seenPosition = int32_t(win32::SendMessageA(bar, win32::kPbmGetPos, 0, 0));
        EXPECT_EQ(win32::WindowText(win32::GetDlgItem(dialog, 10)), "Copy");
        // Has to be the worker's last step: the new text releases the queued click, which ends the
        // dialog, and the bar and label could not be read after that.
        win32::SetDlgItemTextA(dialog, 2, "Close");
    });
    win32::QueueDialogClick(2, "Close"); // not pressed while the button reads "Cancel"
    // The counter is shared with other tests, so it starts from 0 here for the check of exactly
    // one init message.
    g_inits = 0;
    EXPECT_EQ(win32::DialogBoxIndirectParamA(nullptr, &kDialog, 0, EndOnButton, 77), 2);
    worker.join();
    EXPECT_EQ(g_inits.load(), 1);
    EXPECT_EQ(seenPosition.load(), 30);
    EXPECT_EQ(win32::RunningDialog(), 0u);
}

TEST_F(DialogTest, EndDialogFromAnotherThreadEndsTheLoopWithItsResult) {
    std::thread worker([] {
        win32::Hwnd dialog = 0;
        while ((dialog = win32::RunningDialog()) == 0) std::this_thread::yield();
        // Ends with 1 where the button would give 2, so the result tells which of them ended the
        // loop.
        EXPECT_TRUE(win32::EndDialog(dialog, 1));
    });
    EXPECT_EQ(win32::DialogBoxIndirectParamA(nullptr, &kDialog, 0, EndOnButton, 77), 1);
    worker.join();
    EXPECT_FALSE(win32::EndDialog(0x1234, 1));
    // Without a template or without a procedure no dialog runs and the answer is -1, a value the
    // procedures here do not use as a result.
    EXPECT_EQ(win32::DialogBoxIndirectParamA(nullptr, nullptr, 0, EndOnButton, 0), -1);
    EXPECT_EQ(win32::DialogBoxIndirectParamA(nullptr, &kDialog, 0, nullptr, 0), -1);
}

TEST(Controls, TextsAreKeptCutToTheBufferAndFoundByIdentifier) {
    const win32::Hwnd parent =
        win32::CreateWindowExA(0, "static", "top", 0, 0, 0, 100, 100, 0, 0, nullptr, nullptr);
    // The menu argument 1062 serves as the child's identifier, the number GetDlgItem looks for
    // below.
    const win32::Hwnd edit = win32::CreateWindowExA(0, "edit", "1 / 3", win32::kWsChild | win32::kEsReadOnly,
                                                    0, 0, 50, 12, parent, 1062, nullptr, nullptr);
    EXPECT_EQ(win32::GetDlgItem(parent, 1062), edit);
    EXPECT_EQ(win32::GetDlgCtrlID(edit), 1062);
    EXPECT_EQ(win32::GetDlgItem(parent, 9), 0u);
    EXPECT_EQ(win32::GetLastError(), win32::kErrorControlIdNotFound);
    char small[4];
    // Four bytes hold three characters and the terminator, so "1 / 3" is cut to "1 /" and the
    // answer counts 3.
    EXPECT_EQ(win32::GetWindowTextA(edit, small, sizeof small), 3);
    EXPECT_STREQ(small, "1 /");
    // A null text clears the window's text and counts as success; an unknown handle is what fails.
    EXPECT_TRUE(win32::SetWindowTextA(edit, nullptr));
    EXPECT_EQ(win32::WindowText(edit), "");
    EXPECT_FALSE(win32::SetWindowTextA(0x4321, "x"));
    win32::DestroyWindow(parent);
    // The edit was never destroyed by itself; it went with its parent.
    EXPECT_FALSE(win32::IsWindow(edit));
}

TEST(Controls, TheProgressBarKeepsItsPositionWithinTheRange) {
    const win32::Hwnd bar =
        win32::CreateWindowExA(0, win32::kProgressClass, nullptr, 0, 0, 0, 100, 10, 0, 0, nullptr, nullptr);
    struct Row {
        uint32_t message;
        win32::WParam wParam;
        win32::LParam lParam;
        win32::LResult answer; // the message's answer
        int32_t position;      // afterwards
    };
    // The rows build on each other. Each setting message answers the value before it: range 1 to
    // 100 answers the old 0 and 100 and pulls position 0 up to 1. Adding 80 to 50 stops at 100,
    // and taking 500 off stops at 1. Steps of 40 go 41, 81, then 121, which is 21 past the maximum
    // and wraps to 1 + 21 = 22 instead of stopping. kPbmGetRange answers the minimum for wParam 1
    // and the maximum for 0. The last range, 0 to 10, cuts 22 to 10.
    for (const Row row : {Row{win32::kPbmSetRange, 0, 1 | (100 << 16), 0 | (100 << 16), 1}, // default 0..100
                          Row{win32::kPbmSetPos, 50, 0, 1, 50}, Row{win32::kPbmDeltaPos, 80, 0, 50, 100},
                          Row{win32::kPbmDeltaPos, win32::WParam(-500), 0, 100, 1},
                          Row{win32::kPbmSetStep, 40, 0, 10, 1}, Row{win32::kPbmStepIt, 0, 0, 1, 41},
                          Row{win32::kPbmStepIt, 0, 0, 41, 81}, Row{win32::kPbmStepIt, 0, 0, 81, 22},
                          Row{win32::kPbmGetRange, 1, 0, 1, 22}, Row{win32::kPbmGetRange, 0, 0, 100, 22},
                          Row{win32::kPbmSetRange, 0, 0 | (10 << 16), 1 | (100 << 16), 10}}) {
        EXPECT_EQ(win32::SendMessageA(bar, row.message, row.wParam, row.lParam), row.answer) << row.message;
        EXPECT_EQ(win32::SendMessageA(bar, win32::kPbmGetPos, 0, 0), row.position) << row.message;
    }
    win32::DestroyWindow(bar);
}

// kBmGetState combines the pushed bit with the check state, while kBmGetCheck answers the check
// alone. Clearing the push must therefore leave the check, and setting the check must not drop the
// push.
TEST(Controls, ButtonPushStateIsKeptBesideTheCheckState) {
    const win32::Hwnd box =
        win32::CreateWindowExA(0, "button", "on", win32::kBsCheckBox, 0, 0, 50, 12, 0, 0, nullptr, nullptr);
    EXPECT_EQ(win32::SendMessageA(box, win32::kBmGetState, 0, 0), 0);
    EXPECT_EQ(win32::SendMessageA(box, win32::kBmSetState, 1, 0), 0);
    EXPECT_EQ(win32::SendMessageA(box, win32::kBmGetState, 0, 0), win32::kBstPushed);
    win32::SendMessageA(box, win32::kBmSetCheck, win32::kBstChecked, 0);
    EXPECT_EQ(win32::SendMessageA(box, win32::kBmGetState, 0, 0), win32::kBstPushed | win32::kBstChecked);
    win32::SendMessageA(box, win32::kBmSetState, 0, 0);
    EXPECT_EQ(win32::SendMessageA(box, win32::kBmGetState, 0, 0), win32::kBstChecked);
    EXPECT_EQ(win32::SendMessageA(box, win32::kBmGetCheck, 0, 0), win32::kBstChecked);
    win32::DestroyWindow(box);
}

TEST(Controls, AnAutoCheckBoxFlipsBeforeItTellsItsParentAndDisablingKeepsTheState) {
    // Static because a member function of a local struct cannot use the test's ordinary locals.
    // The starting -1 is no check state, so a notification that never came would show.
    static win32::LResult seen = -1;
    struct Parent {
        static win32::LResult Proc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                   win32::LParam lParam) {
            // lParam is the handle of the control that sent the command. Asking it for its state
            // here, during the notification, is what proves that the flip came first.
            if (message == win32::kWmCommand && (wParam & 0xFFFF) == 1034)
                seen = win32::SendMessageA(static_cast<win32::Hwnd>(lParam), win32::kBmGetCheck, 0, 0);
            return win32::DefWindowProcA(window, message, wParam, lParam);
        }
    };
    win32::WndClassA windowClass{};
    windowClass.windowProc = Parent::Proc;
    windowClass.className = "CheckParent";
    ASSERT_NE(win32::RegisterClassA(&windowClass), 0);
    const win32::Hwnd parent =
        win32::CreateWindowExA(0, "CheckParent", "", 0, 0, 0, 100, 100, 0, 0, nullptr, nullptr);
    const win32::Hwnd box =
        win32::CreateWindowExA(0, "button", "max", win32::kWsChild | win32::kBsAutoCheckBox, 0, 0, 50, 12,
                               parent, 1034, nullptr, nullptr);
    // Its identifier 1035 does not pass the filter in Proc, so its click leaves seen alone.
    const win32::Hwnd push = win32::CreateWindowExA(0, "button", "go", win32::kWsChild, 0, 20, 50, 12, parent,
                                                    1035, nullptr, nullptr);
    EXPECT_EQ(win32::SendMessageA(box, win32::kBmGetCheck, 0, 0), 0);
    win32::SendMessageA(box, win32::kBmClick, 0, 0);
    EXPECT_EQ(seen, 1);
    win32::SendMessageA(box, win32::kBmClick, 0, 0);
    EXPECT_EQ(seen, 0);
    win32::SendMessageA(push, win32::kBmClick, 0, 0); // a push button keeps no state
    EXPECT_EQ(win32::SendMessageA(push, win32::kBmGetCheck, 0, 0), 0);

    win32::SendMessageA(box, win32::kBmSetCheck, win32::kBstChecked, 0);
    EXPECT_TRUE(win32::IsWindowEnabled(box));
    // EnableWindow answers whether the window was disabled before the call, not whether the call
    // worked: false on the first disabling, true on the enabling after it.
    EXPECT_FALSE(win32::EnableWindow(box, false));
    EXPECT_FALSE(win32::IsWindowEnabled(box));
    EXPECT_TRUE(win32::EnableWindow(box, true));
    EXPECT_EQ(win32::SendMessageA(box, win32::kBmGetCheck, 0, 0), 1);
    EXPECT_FALSE(win32::EnableWindow(0x4321, true));
    EXPECT_FALSE(win32::IsWindowEnabled(0x4321));
    win32::DestroyWindow(parent);
    // Comes after the last window of the class is gone; it frees the name for another
    // registration, as when the test is repeated in one process.
    win32::UnregisterClassA("CheckParent", nullptr);
}

TEST(Controls, AComboBoxKeepsItemsWithValuesAndASelectionThatFollowsThem) {
    const win32::Hwnd combo =
        win32::CreateWindowExA(0, "combobox", nullptr, 0, 0, 0, 100, 30, 0, 0, nullptr, nullptr);
    // The default null text serves the messages that need no lParam. For kCbGetLbText the same
    // pointer is an output buffer, which the message writes into.
    const auto send = [&](uint32_t message, win32::WParam wParam, const void* text = nullptr) {
        return win32::SendMessageA(combo, message, wParam, win32::LParam(reinterpret_cast<intptr_t>(text)));
    };
    EXPECT_EQ(send(win32::kCbGetCurSel, 0), win32::kCbErr);
    EXPECT_EQ(send(win32::kCbAddString, 0, "a"), 0);
    EXPECT_EQ(send(win32::kCbAddString, 0, "ccc"), 1);
    EXPECT_EQ(send(win32::kCbSetCurSel, 1), 1);
    // The items become b, a, ccc. The selection stays with ccc, so its index goes from 1 to 2.
    EXPECT_EQ(send(win32::kCbInsertString, 0, "b"), 0); // before the selection: it moves along
    EXPECT_EQ(send(win32::kCbGetCurSel, 0), 2);
    // Sent directly because lParam is a number here and not a text. The negative value checks that
    // the sign survives storing and reading.
    EXPECT_EQ(win32::SendMessageA(combo, win32::kCbSetItemData, 2, -3), 0);
    EXPECT_EQ(send(win32::kCbGetItemData, 2), -3);
    char text[8] = {};
    EXPECT_EQ(send(win32::kCbGetLbTextLen, 2), 3);
    EXPECT_EQ(send(win32::kCbGetLbText, 2, text), 3);
    EXPECT_STREQ(text, "ccc");
    // Valid indexes are 0 to 2. 3 is one past the end, and -1 turns into a huge value in the
    // unsigned WParam. None of the refused deletions may remove an item, or the deletion at index
    // 2 below would not leave two.
    for (const win32::WParam bad : {win32::WParam(3), win32::WParam(-1), win32::WParam(1000)}) {
        EXPECT_EQ(send(win32::kCbGetLbTextLen, bad), win32::kCbErr) << bad;
        EXPECT_EQ(send(win32::kCbGetItemData, bad), win32::kCbErr) << bad;
        EXPECT_EQ(send(win32::kCbDeleteString, bad), win32::kCbErr) << bad;
    }
    EXPECT_EQ(send(win32::kCbDeleteString, 2), 2); // the selected item: none selected
    EXPECT_EQ(send(win32::kCbGetCurSel, 0), win32::kCbErr);
    // Two items are left, so index 5 is refused and the selection stays empty.
    EXPECT_EQ(send(win32::kCbSetCurSel, 5), win32::kCbErr);
    send(win32::kCbResetContent, 0);
    EXPECT_EQ(send(win32::kCbGetCount, 0), 0);
    win32::DestroyWindow(combo);
}

TEST(Controls, AnUpDownWritesItsPulledInPositionIntoItsBuddyAndRadiosCheckOneOfTheGroup) {
    const win32::Hwnd parent =
        win32::CreateWindowExA(0, "static", "", 0, 0, 0, 100, 100, 0, 0, nullptr, nullptr);
    const win32::Hwnd spin = win32::CreateWindowExA(0, win32::kUpDownClass, nullptr, win32::kWsChild, 0, 0,
                                                    10, 12, parent, 1051, nullptr, nullptr);
    const win32::Hwnd edit =
        win32::CreateWindowExA(0, "edit", "", win32::kWsChild, 10, 0, 40, 12, parent, 1052, nullptr, nullptr);
    // The message answers the former buddy, and 0 means there was none.
    EXPECT_EQ(win32::SendMessageA(spin, win32::kUdmSetBuddy, edit, 0), 0);
    // Answers the former base: 10 is the default, and 7 is refused with 0.
    EXPECT_EQ(win32::SendMessageA(spin, win32::kUdmSetBase, 10, 0), 10);
    EXPECT_EQ(win32::SendMessageA(spin, win32::kUdmSetBase, 7, 0), 0);
    // The 32-bit form takes the minimum in wParam and the maximum in lParam, unpacked. Setting the
    // range also rewrites the buddy's text.
    win32::SendMessageA(spin, win32::kUdmSetRange32, 1, 100);
    EXPECT_EQ(win32::WindowText(edit), "1"); // 0 pulled up to the range
    // Asked and kept positions in the range 1 to 100: 5 stays, 0 and -7 become 1, 1000 becomes
    // 100. The buddy must show the kept number and not the one asked for.
    for (const auto& [asked, kept] :
         {std::pair{5, 5}, std::pair{0, 1}, std::pair{1000, 100}, std::pair{-7, 1}}) {
        win32::SendMessageA(spin, win32::kUdmSetPos32, 0, asked);
        EXPECT_EQ(win32::SendMessageA(spin, win32::kUdmGetPos32, 0, 0), kept) << asked;
        EXPECT_EQ(win32::WindowText(edit), std::to_string(kept)) << asked;
    }
    win32::Hwnd radios[3];
    // Creation order decides the groups. These three come one after another without kWsGroup and
    // so form one.
    for (int i = 0; i < 3; ++i)
        radios[i] =
            win32::CreateWindowExA(0, "button", "", win32::kWsChild | win32::kBsAutoRadioButton, 0,
                                   20 + 12 * i, 40, 10, parent, win32::HMenu(1048 + i), nullptr, nullptr);
    // Sets up a choice for the click to take away: pressing the third radio checks it and clears
    // the first.
    win32::SendMessageA(radios[0], win32::kBmSetCheck, win32::kBstChecked, 0);
    win32::SendMessageA(radios[2], win32::kBmClick, 0, 0);
    EXPECT_EQ(win32::SendMessageA(radios[0], win32::kBmGetCheck, 0, 0), 0);
    EXPECT_EQ(win32::SendMessageA(radios[2], win32::kBmGetCheck, 0, 0), 1);
    win32::SendMessageA(radios[2], win32::kBmClick, 0, 0); // a checked radio stays checked
    EXPECT_EQ(win32::SendMessageA(radios[2], win32::kBmGetCheck, 0, 0), 1);
    // kWsGroup starts a second group: its press leaves the first group's choice alone, and a press in
    // the first group leaves the second's.
    win32::Hwnd second[2];
    // Only the first of the two carries kWsGroup; the next one joins the group it opened.
    for (int i = 0; i < 2; ++i)
        second[i] = win32::CreateWindowExA(
            0, "button", "", win32::kWsChild | win32::kBsAutoRadioButton | (i == 0 ? win32::kWsGroup : 0), 50,
            20 + 12 * i, 40, 10, parent, win32::HMenu(1060 + i), nullptr, nullptr);
    win32::SendMessageA(second[1], win32::kBmClick, 0, 0);
    EXPECT_EQ(win32::SendMessageA(radios[2], win32::kBmGetCheck, 0, 0), 1);
    win32::SendMessageA(radios[1], win32::kBmClick, 0, 0);
    EXPECT_EQ(win32::SendMessageA(second[1], win32::kBmGetCheck, 0, 0), 1);
    EXPECT_EQ(win32::SendMessageA(radios[2], win32::kBmGetCheck, 0, 0), 0);
    // By now the second radio of each group is checked. This press moves the choice within its own
    // group and leaves radios[1] as it was.
    win32::SendMessageA(second[0], win32::kBmClick, 0, 0);
    EXPECT_EQ(win32::SendMessageA(second[1], win32::kBmGetCheck, 0, 0), 0);
    EXPECT_EQ(win32::SendMessageA(radios[1], win32::kBmGetCheck, 0, 0), 1);
    win32::DestroyWindow(parent);
}

TEST(Controls, ARichEditKeepsBoldRunsWhereTheSelectionFormatWasSet) {
    const win32::Hwnd rich =
        win32::CreateWindowExA(0, "richedit20a", nullptr, 0, 0, 0, 200, 100, 0, 0, nullptr, nullptr);
    ASSERT_NE(rich, 0u);
    // Places an empty selection at the end of the text and replaces it, which inserts there
    // without removing anything.
    const auto append = [&](const char* text) {
        const auto end = win32::SendMessageA(rich, win32::kWmGetTextLength, 0, 0);
        win32::SendMessageA(rich, win32::kEmSetSel, win32::WParam(end), end);
        win32::SendMessageA(rich, win32::kEmReplaceSel, 0, win32::LParam(reinterpret_cast<intptr_t>(text)));
    };
    // The mask names bold as the one attribute to change, and effects says on or off. Without the
    // mask bit a cleared effect would not mean "not bold".
    const auto format = [&](bool bold) {
        win32::CharFormatA f;
        f.size = sizeof f;
        f.mask = win32::kCfmBold;
        f.effects = bold ? win32::kCfeBold : 0;
        win32::SendMessageA(rich, win32::kEmSetCharFormat, win32::kScfSelection,
                            win32::LParam(reinterpret_cast<intptr_t>(&f)));
    };
    // The selection is empty here, so the format applies to the text inserted next. That is why
    // each call stands before the append it is meant for.
    format(true);
    append("Head");
    format(false);
    append("\r\n");
    append("a: b\r\n");
    using Runs = std::vector<std::pair<std::string, bool>>;
    // The two plain appends come back as one run, because neighbouring text of the same format is
    // joined.
    EXPECT_EQ(win32::RichEditRuns(rich), (Runs{{"Head", true}, {"\r\na: b\r\n", false}}));
    // Characters 0 and 1 lie in "Head", which is bold already, so no run is split.
    win32::SendMessageA(rich, win32::kEmSetSel, 0, 2); // bold over a selection
    format(true);
    EXPECT_EQ(win32::RichEditRuns(rich), (Runs{{"Head", true}, {"\r\na: b\r\n", false}}));
    // "Head" and the line break take positions 0 to 5, so 6 to 7 selects just the letter a. Making
    // it bold splits the plain run in three.
    win32::SendMessageA(rich, win32::kEmSetSel, 6, 7);
    format(true);
    EXPECT_EQ(win32::RichEditRuns(rich),
              (Runs{{"Head", true}, {"\r\n", false}, {"a", true}, {": b\r\n", false}}));
    // Setting the whole text drops the old runs, bold included.
    win32::SetWindowTextA(rich, "plain");
    EXPECT_EQ(win32::RichEditRuns(rich), (Runs{{"plain", false}}));
    // Answers the former background, white by default. With wParam 0 the colour is taken from
    // lParam.
    EXPECT_EQ(win32::SendMessageA(rich, win32::kEmSetBkgndColor, 0, 0x00C0C0C0), 0x00FFFFFF);
    EXPECT_EQ(win32::RichEditBackground(rich), 0x00C0C0C0u);
    win32::DestroyWindow(rich);
}

// The edit 1010 and the button 1 are what both procedures below look for.
const win32::DialogItem kNameItems[] = {
    {"edit", nullptr, 1010, 0, 51, 7, 182, 14},
    {"button", "OK", 1, 0, 246, 7, 65, 14},
};
const win32::DialogTemplate kNameDialog{"Name", win32::kDsModalFrame, 318, 46, kNameItems, 2};

// A dialog's result is just a number, so LimitAndRead leaves the typed text here for the test.
std::string g_typed;

intptr_t LimitAndRead(win32::Hwnd dialog, uint32_t message, win32::WParam wParam, win32::LParam) {
    if (message == win32::kWmInitDialog) {
        // The limit is set in the init message so that it is in force before the queued typing
        // arrives.
        win32::SendDlgItemMessageA(dialog, 1010, win32::kEmLimitText, 5, 0);
        return 1;
    }
    if (message == win32::kWmCommand && (wParam & 0xFFFF) == 1) {
        // Read before EndDialog, while the edit still exists.
        g_typed = win32::WindowText(win32::GetDlgItem(dialog, 1010));
        win32::EndDialog(dialog, 1);
        return 1;
    }
    return 0;
}

std::vector<std::string> g_changes;

// Adds the edit's text at the moment of each notification, so the list shows that the text had
// already changed when the dialog was told. Notification code, identifier and the handle in lParam
// must all agree before a change counts. A command from identifier 1 ends the dialog.
intptr_t HearChanges(win32::Hwnd dialog, uint32_t message, win32::WParam wParam, win32::LParam lParam) {
    if (message == win32::kWmInitDialog) return 1;
    if (message != win32::kWmCommand) return 0;
    if ((wParam >> 16) == win32::kEnChange && (wParam & 0xFFFF) == 1010 &&
        win32::Hwnd(lParam) == win32::GetDlgItem(dialog, 1010))
        g_changes.push_back(win32::WindowText(win32::GetDlgItem(dialog, 1010)));
    if ((wParam & 0xFFFF) == 1) win32::EndDialog(dialog, 1);
    return 1;
}

TEST_F(DialogTest, TypedTextTellsTheDialogOfEachChange) {
    g_changes.clear();
    win32::QueueDialogTyping(1010, "8");
    // Typing replaces the edit's text and does not add to it: the second change reads "80", not
    // "880".
    win32::QueueDialogTyping(1010, "80");
    // No text is given, so this press does not wait for the button to show a certain one.
    win32::QueueDialogClick(1);
    EXPECT_EQ(win32::DialogBoxIndirectParamA(nullptr, &kNameDialog, 0, HearChanges, 0), 1);
    EXPECT_EQ(g_changes, (std::vector<std::string>{"8", "80"}));
}

TEST_F(DialogTest, TypingStopsAtTheEditsLimitOnACharacterBoundary) {
    // In code page 936 a character may take two bytes, which the third row needs. The setting
    // outlasts this test, so 1252 is set again at the end.
    ASSERT_TRUE(win32::SetAnsiCodePage(936));
    struct Row {
        std::string typed, kept;
    };
    // The limit of 5 counts bytes. "abcdefg" is cut to five letters, but the third row is 2 + 2 +
    // 2 bytes: a cut at 5 would split the last character, so four bytes are kept. The empty row
    // shows that text from the previous run does not linger.
    for (const Row& row : {Row{"abc", "abc"}, Row{"abcdefg", "abcde"},
                           Row{"ab\xCA\xC7\xB7\xF1", "ab\xCA\xC7"}, // 是否: the second would pass 5
                           Row{"", ""}}) {
        // Queued before the dialog opens, since the call below does not return until the click has
        // ended it.
        win32::QueueDialogTyping(1010, row.typed);
        win32::QueueDialogClick(1);
        EXPECT_EQ(win32::DialogBoxIndirectParamA(nullptr, &kNameDialog, 0, LimitAndRead, 0), 1);
        EXPECT_EQ(g_typed, row.kept) << row.typed;
    }
    win32::SetAnsiCodePage(1252);
}

} // namespace

namespace {

TEST_F(DialogTest, ModelessDialogRunsUntilDestroyed) {
    g_inits = 0;
    // Unlike the modal call this one returns at once, with the init message already handled, as
    // the count of 1 shows. RunningDialog reports a modeless dialog too.
    const win32::Hwnd dialog = win32::CreateDialogIndirectParamA(nullptr, &kDialog, 0, EndOnButton, 77);
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(g_inits.load(), 1);
    EXPECT_EQ(win32::RunningDialog(), dialog);
    char text[16] = {};
    win32::GetWindowTextA(win32::GetDlgItem(dialog, 10), text, sizeof text);
    EXPECT_STREQ(text, "Copy");
    // No loop or EndDialog is involved: destroying the window is what ends a modeless dialog.
    EXPECT_TRUE(win32::DestroyWindow(dialog));
    EXPECT_EQ(win32::RunningDialog(), 0u);
    // Failure is 0 here, a missing window handle, where the modal call answers -1.
    EXPECT_EQ(win32::CreateDialogIndirectParamA(nullptr, nullptr, 0, EndOnButton, 0), 0u);
    EXPECT_EQ(win32::CreateDialogIndirectParamA(nullptr, &kDialog, 0, nullptr, 0), 0u);
    EXPECT_EQ(win32::CreateDialogParamA(nullptr, win32::MakeIntResourceA(999), 0, EndOnButton, 0), 0u);
}

TEST(ScrollInfo, RangeAndPositionTogether) {
    const win32::Hwnd bar =
        win32::CreateWindowExA(0, "scrollbar", nullptr, 0, 0, 0, 10, 50, 0, 0, nullptr, nullptr);
    ASSERT_NE(bar, 0u);
    win32::ScrollInfo info;
    // The mask chooses which fields are taken, so page is not set by this call.
    info.mask = win32::kSifRange | win32::kSifPos;
    info.min = 10;
    info.max = 20;
    info.pos = 30;
    // The answer is the position after the call: 30 is cut to the new maximum of 20.
    EXPECT_EQ(win32::SetScrollInfo(bar, win32::kSbCtl, &info, false), 20);
    win32::ScrollInfo read;
    read.mask = win32::kSifAll;
    // A value that must be overwritten: reading 0 afterwards shows that the page field was really
    // filled in.
    read.page = 9;
    ASSERT_TRUE(win32::GetScrollInfo(bar, win32::kSbCtl, &read));
    EXPECT_EQ(read.min, 10);
    EXPECT_EQ(read.max, 20);
    EXPECT_EQ(read.pos, 20);
    EXPECT_EQ(read.trackPos, 20);
    EXPECT_EQ(read.page, 0u);
    // The bar is its own control, so it answers to kSbCtl; another bar number gives 0.
    EXPECT_EQ(win32::SetScrollInfo(bar, 0, &info, false), 0);
    EXPECT_FALSE(win32::GetScrollInfo(bar, win32::kSbCtl, nullptr));
    win32::DestroyWindow(bar);
}

} // namespace
