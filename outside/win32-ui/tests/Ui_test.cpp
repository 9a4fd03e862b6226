// Tests of the user-interface stand-in: scripted message boxes, file dialogs, folder browser, current folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/win32-ui/ColourDialog.h"
#include "outside/win32-ui/CurrentDirectory.h"
#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/FolderBrowser.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/tests/Files_TestDrive.h"

namespace {

using namespace std::string_literals;

// The scripts behind these free functions outlive a single test: answers wait in queues, and each
// call is recorded for the test to read back. The fixture empties the message box, file dialog and
// folder browser scripts around each test, so a leftover answer or record cannot reach the next
// one. A test queues answers, makes the call as a client would, then compares the recorded calls.
// Colour dialogs are not reset here; their test does that itself.
class UiScript : public ::testing::Test {
protected:
    void SetUp() override {
        win32::ResetMessageBoxes();
        win32::ResetFileDialogs();
        win32::ResetFolderBrowser();
    }
    // Clearing again afterwards also covers tests that stop early at a failed ASSERT with answers
    // still queued.
    void TearDown() override { SetUp(); }
};

TEST_F(UiScript, NoWindowsExist) {
    EXPECT_EQ(win32::GetForegroundWindow(), 0u);
    EXPECT_EQ(win32::GetTopWindow(0), 0u);
}

TEST_F(UiScript, MessageBoxRecordsAndAnswersFromQueue) {
    win32::QueueMessageBoxAnswer(win32::kIdRetry);
    // The queued Retry is returned whatever the style, and the style is recorded whole, as 0x35.
    // The plain call has no language argument, so its record holds language 0.
    EXPECT_EQ(win32::MessageBoxA(7, "Disc full", "Alert", 0x35), win32::kIdRetry);
    const auto calls = win32::MessageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].owner, 7u);
    EXPECT_EQ(calls[0].text, "Disc full");
    EXPECT_EQ(calls[0].caption, "Alert");
    EXPECT_EQ(calls[0].style, 0x35u);
    EXPECT_EQ(calls[0].language, 0u);
}

TEST_F(UiScript, MessageBoxExRecordsItsLanguage) {
    // Nothing is queued here, so the answer follows from the style: a yes/no box gives No.
    EXPECT_EQ(win32::MessageBoxExA(0, "Text", "Caption", win32::kMbYesNo, 1041), win32::kIdNo);
    const auto calls = win32::MessageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].language, 1041u);
    EXPECT_EQ(calls[0].style, win32::kMbYesNo);
}

TEST_F(UiScript, TheObserverSeesEachBoxBeforeItIsAnswered) {
    std::vector<std::string> seen;
    // Starting at 99 means the later check for 0 passes only if the observer really ran and wrote
    // the count.
    size_t recordedBefore = 99;
    // The lambda holds references to locals of this test, so it must be removed before they go out
    // of scope. The reset further down does that.
    win32::SetMessageBoxObserver([&](const win32::MessageBoxCall& call) {
        seen.push_back(call.text);
        recordedBefore = win32::MessageBoxCalls().size(); // the observer may use the script
    });
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    EXPECT_EQ(win32::MessageBoxA(0, "Insert disc", "Alert", win32::kMbOkCancel), win32::kIdOk);
    EXPECT_EQ(seen, std::vector<std::string>{"Insert disc"});
    // The count was 0 inside the observer, so the box is added to the record only after the
    // observer has returned.
    EXPECT_EQ(recordedBefore, 0u);
    win32::ResetMessageBoxes(); // removes the observer too
    (void)win32::MessageBoxA(0, "Again", "Alert", win32::kMbOk);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(UiScript, UnscriptedMessageBoxDeclines) {
    // With an empty queue the answer is the refusing button of the style, or OK where that is the
    // only button. The last row adds an icon bit to show that it does not disturb the choice of
    // button.
    const struct {
        uint32_t style;
        int32_t answer;
    } rows[] = {
        {win32::kMbOk, win32::kIdOk},
        {win32::kMbOkCancel, win32::kIdCancel},
        {win32::kMbAbortRetryIgnore, win32::kIdAbort},
        {win32::kMbYesNoCancel, win32::kIdCancel},
        {win32::kMbYesNo, win32::kIdNo},
        {win32::kMbRetryCancel | win32::kMbIconStop, win32::kIdCancel},
    };
    // The style is printed on failure because every row shares this one line.
    for (const auto& row : rows)
        EXPECT_EQ(win32::MessageBoxA(0, nullptr, nullptr, row.style), row.answer) << row.style;
    // A null text is recorded as an empty string, so readers of the record need no null check.
    EXPECT_EQ(win32::MessageBoxCalls().at(0).text, "");
}

TEST_F(UiScript, BeepsAreCounted) {
    EXPECT_TRUE(win32::MessageBeep(0x40));
    // The braces make a list with the single element 0x40, not a vector of 64 zeros.
    EXPECT_EQ(win32::MessageBeeps(), std::vector<uint32_t>{0x40});
}

TEST_F(UiScript, OpenDialogRecordsFilterAndWritesSeveralNames) {
    // The buffer works both ways: "start" is the name the dialog opens with, and the chosen names
    // overwrite it.
    char file[64] = "start";
    // The filter is a run of zero-terminated strings ended by an empty one. The text after that
    // end shows whether the reader stops there.
    const char filter[] = "Movies\0*.mpg\0All Files\0*.*\0\0garbage";
    win32::OpenFileName record;
    record.structSize = win32::kOpenFileNameSize;
    record.filter = filter;
    record.filterIndex = 2;
    record.file = file;
    record.maxFile = sizeof file;
    record.title = "Open";
    record.flags = 0x81A06;
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFiles("D:\\f", {"a", "b", "c"}));
    ASSERT_TRUE(win32::GetOpenFileNameA(&record));
    // Several names come back as folder, then names, each with its zero, then one more zero: 5 + 2
    // + 2 + 2 + 1 = 12 bytes. The explicit length and the s suffix keep the embedded zeros, where
    // a plain C string comparison would stop after the folder.
    EXPECT_EQ(std::string(file, 12), "D:\\f\0a\0b\0c\0\0"s);
    // The offset points at the first name: four characters of folder plus its zero put "a" at
    // index 5.
    EXPECT_EQ(record.fileOffset, 5);
    const auto calls = win32::FileDialogCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].save);
    // The recorded bytes include both closing zeros and nothing of what follows them.
    EXPECT_EQ(calls[0].filterBytes, "Movies\0*.mpg\0All Files\0*.*\0\0"s);
    EXPECT_EQ(calls[0].initialFile, "start");
    EXPECT_EQ(calls[0].filterIndex, 2u);
    EXPECT_EQ(calls[0].title, "Open");
    EXPECT_FALSE(calls[0].hasDefExt);
    EXPECT_FALSE(calls[0].hasInitialDir);
}

// A hook that logs what it is given and answers as the dialog's user asks.
std::vector<std::string> g_hookLog;
// The hook is passed as a plain function pointer and cannot capture anything, so it reports
// through the global log. It returns 0 for every message.
uintptr_t LoggingHook(win32::Hwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case win32::kWmInitDialog: {
        // On the init message lParam carries the caller's record, which is how custData reaches
        // the hook.
        const auto* record = reinterpret_cast<const win32::OpenFileName*>(lParam);
        g_hookLog.push_back("init " + std::to_string(record->custData));
        // Control 30 is the combo box of the template the test registers. The hook fills it and
        // selects entry 0, so a later selection of entry 1 is visible as a change.
        const win32::Hwnd list = win32::GetDlgItem(window, 30);
        win32::SendMessageA(list, win32::kCbAddString, 0, reinterpret_cast<intptr_t>("one"));
        win32::SendMessageA(list, win32::kCbAddString, 0, reinterpret_cast<intptr_t>("two"));
        win32::SendMessageA(list, win32::kCbSetCurSel, 0, 0);
        win32::Rect ok;
        // The OK button belongs to the dialog, not to the template's child window, so it is looked
        // up through the parent.
        win32::GetWindowRect(win32::GetDlgItem(win32::GetParent(window), win32::kFileDialogOk), &ok);
        g_hookLog.push_back("ok " + std::to_string(ok.left) + " " + std::to_string(ok.bottom - ok.top));
        break;
    }
    case win32::kWmCommand:
        // The low word of wParam is the control's id and the high word the notification code.
        // Reading the id again from the handle in lParam checks that both name the same control,
        // as in "command 30 1 30".
        g_hookLog.push_back("command " + std::to_string(wParam & 0xFFFF) + " " +
                            std::to_string(wParam >> 16) + " " +
                            std::to_string(win32::GetDlgCtrlID(win32::Hwnd(lParam))));
        break;
    case win32::kWmSize:
        g_hookLog.push_back("size");
        break;
    case win32::kWmNotify:
        // The comparison is logged as a number, so "notify 1" means the code was the expected one.
        g_hookLog.push_back("notify " +
                            std::to_string(reinterpret_cast<const win32::OfNotify*>(lParam)->header.code ==
                                           win32::kCdnInitDone));
        break;
    default:
        break;
    }
    return 0;
}

TEST_F(UiScript, TheHookSeesTheTemplateAndTheScriptedMessages) {
    // The fixture does not know this log, so the test has to empty it.
    g_hookLog.clear();
    // Only the address of this variable matters: together with id 7 it is the key under which the
    // template is registered and found again.
    int instance = 0;
    win32::ChildDialogTemplate child;
    child.width = 300;
    child.height = 60;
    child.controls = {{20, "button", "Go", {5, 5, 80, 28}}, {30, "combobox", "", {90, 5, 200, 27}}};
    win32::RegisterDialogTemplate(&instance, 7, child);
    char file[64] = {};
    win32::OpenFileName record;
    record.structSize = win32::kOpenFileNameSize;
    record.file = file;
    record.maxFile = sizeof file;
    record.instance = &instance;
    record.templateId = 7;
    record.custData = 42;
    record.hook = LoggingHook;
    record.flags = win32::kOfnEnableHook | win32::kOfnEnableTemplate;
    // The answer is a cancel, yet its hook messages are still played first, so a client's hook can
    // be tested without choosing a file.
    win32::FileDialogAnswer answer = win32::FileDialogAnswer::Cancel();
    answer.hookMessages = {win32::HookMessage::InitDone(), win32::HookMessage::Select(30, 1),
                           win32::HookMessage::Click(20), win32::HookMessage::Size(700, 500)};
    win32::QueueFileDialogAnswer(answer);
    EXPECT_FALSE(win32::GetSaveFileNameA(&record));
    // Init comes before the scripted messages, which then arrive in the order they were listed.
    EXPECT_EQ(g_hookLog, (std::vector<std::string>{"init 42", "ok 470 23", "notify 1", "command 30 1 30",
                                                   "command 20 0 20", "size"}));
    const std::vector<win32::FileDialogCall> calls = win32::FileDialogCalls();
    ASSERT_EQ(calls.size(), 1u);
    // The scripted size changed the dialog's recorded width to 700, while the template keeps its
    // own 300.
    EXPECT_EQ(calls[0].dialogRect.right - calls[0].dialogRect.left, 700);
    EXPECT_EQ(calls[0].templateRect.right - calls[0].templateRect.left, 300);
    ASSERT_EQ(calls[0].templateControls.size(), 2u);
    EXPECT_EQ(calls[0].templateControls[1].items, (std::vector<std::string>{"one", "two"}));
    // The hook had selected entry 0, so the 1 shows that the record holds the controls as the
    // scripted messages left them.
    EXPECT_EQ(calls[0].templateControls[1].selection, 1);
    // The third number of a control's rectangle is its right edge, not a width: with left at 5 it
    // is still 80.
    EXPECT_EQ(calls[0].templateControls[0].rect.right, 80);

    // Without the hook flag the hook is not called.
    g_hookLog.clear();
    // The hook pointer stays set in the record, so the cleared flag alone keeps it from being
    // called.
    record.flags = 0;
    EXPECT_FALSE(win32::GetSaveFileNameA(&record));
    EXPECT_TRUE(g_hookLog.empty());
}

// A hook that notes whether the window it is given has a parent, and the redraw switches it sees.
std::vector<bool> g_hookWindowIsChild;
std::vector<uintptr_t> g_redraws;
uintptr_t WindowNotingHook(win32::Hwnd window, uint32_t message, uintptr_t wParam, intptr_t) {
    if (message == win32::kWmInitDialog) g_hookWindowIsChild.push_back(win32::GetParent(window) != 0);
    if (message == win32::kWmSetRedraw) g_redraws.push_back(wParam);
    return 0;
}

TEST_F(UiScript, NamedTemplatesExplorerChildAndTheTextACancelLeaves) {
    int instance = 0;
    win32::ChildDialogTemplate child;
    child.width = 120;
    child.height = 40;
    child.controls = {{20, "button", "Go", {5, 5, 80, 28}}};
    // This template is registered under a string, and the record names it through templateName
    // instead of a numeric id.
    win32::RegisterDialogTemplate(&instance, "IDD_NAMED", child);
    char file[32] = "before";
    win32::OpenFileName record;
    record.structSize = win32::kOpenFileNameSize;
    record.file = file;
    record.maxFile = sizeof file;
    record.instance = &instance;
    record.templateName = "IDD_NAMED";
    record.custData = 77;
    record.hook = WindowNotingHook;
    record.flags = win32::kOfnEnableHook | win32::kOfnEnableTemplate | win32::kOfnExplorer;
    // This answer cancels but leaves typed text in the caller's buffer, so a false return does not
    // mean the buffer is unchanged.
    win32::FileDialogAnswer answer = win32::FileDialogAnswer::CancelLeaving("C:\\typed\\name");
    answer.hookMessages = {win32::HookMessage::Redraw(false), win32::HookMessage::Redraw(true)};
    win32::QueueFileDialogAnswer(answer);
    g_hookWindowIsChild.clear();
    g_redraws.clear();
    EXPECT_FALSE(win32::GetOpenFileNameA(&record));
    EXPECT_STREQ(file, "C:\\typed\\name");
    // Error 0 after a false return is what tells a cancel from a failure.
    EXPECT_EQ(win32::CommDlgExtendedError(), 0u);
    EXPECT_EQ(g_redraws, (std::vector<uintptr_t>{0, 1}));
    auto calls = win32::FileDialogCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].templateName, "IDD_NAMED");
    EXPECT_EQ(calls[0].custData, 77);
    EXPECT_EQ(calls[0].instance, &instance);
    EXPECT_EQ(calls[0].templateRect.right - calls[0].templateRect.left, 120) << "the named template";
    ASSERT_EQ(calls[0].templateControls.size(), 1u);

    // An explorer-style dialog without a template gives the hook an empty child of the dialog; an
    // old-style one the dialog itself. A text that does not fit is not left in the buffer.
    record.flags = win32::kOfnEnableHook | win32::kOfnExplorer;
    // Forty characters and a zero need 41 bytes and the buffer has 32, so the earlier text stays.
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::CancelLeaving(std::string(40, 'x')));
    EXPECT_FALSE(win32::GetOpenFileNameA(&record));
    EXPECT_STREQ(file, "C:\\typed\\name");
    record.flags = win32::kOfnEnableHook;
    EXPECT_FALSE(win32::GetOpenFileNameA(&record));
    // One entry per call: explorer style with a template, explorer style without one, and old
    // style, whose window has no parent.
    EXPECT_EQ(g_hookWindowIsChild, (std::vector<bool>{true, true, false}));
    // The earlier list is a copy, so it must be fetched again to contain the later calls.
    calls = win32::FileDialogCalls();
    EXPECT_TRUE(calls[1].templateControls.empty());
}

TEST_F(UiScript, FileDialogFailures) {
    char file[8] = {};
    win32::OpenFileName record;
    record.file = file;
    record.maxFile = sizeof file;
    record.structSize = 80; // neither size
    EXPECT_FALSE(win32::GetSaveFileNameA(&record));
    EXPECT_EQ(win32::CommDlgExtendedError(), win32::kCdErrStructSize);

    // The older structure size is accepted too, so the next failure comes from the buffer and not
    // from the size check.
    record.structSize = win32::kOpenFileNameSizeVer400;
    // The path has 15 characters and needs 16 bytes with its zero, while the buffer has 8.
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile("D:\\too long.mpg"));
    EXPECT_FALSE(win32::GetSaveFileNameA(&record));
    EXPECT_EQ(win32::CommDlgExtendedError(), win32::kFnErrBufferTooSmall);

    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::Fail(0x3002));
    EXPECT_FALSE(win32::GetSaveFileNameA(&record));
    EXPECT_EQ(win32::CommDlgExtendedError(), 0x3002u);

    EXPECT_FALSE(win32::GetSaveFileNameA(&record)); // nothing queued: a cancel
    // The cancel replaces the error left by the call before it.
    EXPECT_EQ(win32::CommDlgExtendedError(), 0u);
    // All four calls are recorded, including the one refused for its structure size.
    EXPECT_EQ(win32::FileDialogCalls().size(), 4u);
    EXPECT_TRUE(win32::FileDialogCalls()[3].save);
}

int32_t SelectOnInit(win32::Hwnd browser, uint32_t message, intptr_t, intptr_t data) {
    // The value 1 in wParam marks the last argument as a path string. It is the data pointer from
    // the browse record, handed on to the callback.
    if (message == win32::kBffmInitialized) win32::SendMessageA(browser, win32::kBffmSetSelectionA, 1, data);
    return 0;
}

TEST_F(UiScript, FolderBrowserRecordsCallbackSelectionAndHandsOutItems) {
    const char start[] = "C:\\start";
    char name[win32::kShellMaxPath] = {};
    win32::BrowseInfo info;
    info.owner = 3;
    info.title = "Choose Directory";
    info.flags = 9;
    info.displayName = name;
    info.callback = &SelectOnInit;
    // The callback reads this pointer during the call, so the text must live until the browser
    // returns.
    info.data = reinterpret_cast<intptr_t>(start);
    win32::QueueFolderBrowserAnswer(win32::FolderBrowserAnswer::Choose("D:\\work\\clips"));
    // The caller owns the returned item and must release it with SHFree; the live count goes from
    // 1 back to 0 to prove it.
    win32::ItemIdList* item = win32::SHBrowseForFolderA(&info);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(win32::LiveItemIdLists(), 1);
    // The display name is just the last part of the path; the full path has to be asked for
    // through the item.
    EXPECT_STREQ(name, "clips");
    char path[win32::kShellMaxPath];
    EXPECT_TRUE(win32::SHGetPathFromIDListA(item, path));
    EXPECT_STREQ(path, "D:\\work\\clips");
    win32::SHFree(item);
    EXPECT_EQ(win32::LiveItemIdLists(), 0);

    const auto calls = win32::FolderBrowserCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].owner, 3u);
    EXPECT_TRUE(calls[0].desktopRoot);
    EXPECT_EQ(calls[0].title, "Choose Directory");
    EXPECT_EQ(calls[0].flags, 9u);
    EXPECT_EQ(calls[0].selections, std::vector<std::string>{"C:\\start"});
    // The browser is closed: messages go nowhere.
    EXPECT_EQ(win32::SendMessageA(0x0B00, win32::kBffmSetSelectionA, 1, 0), 0);
}

// Moves the browser window, as a client centring it would.
int32_t MoveOnInit(win32::Hwnd browser, uint32_t message, intptr_t, intptr_t) {
    // MoveWindow takes a width and height, but the record holds edges: 1 + 300 gives right 301,
    // and 2 + 200 gives bottom 202.
    if (message == win32::kBffmInitialized) win32::MoveWindow(browser, 1, 2, 300, 200, true);
    return 0;
}

TEST_F(UiScript, FolderBrowserIsAWindowWhoseLastPlaceIsRecorded) {
    win32::BrowseInfo info;
    // Without a callback nothing moves the window, so this call records the default place to
    // compare with.
    EXPECT_EQ(win32::SHBrowseForFolderA(&info), nullptr);
    info.callback = &MoveOnInit;
    EXPECT_EQ(win32::SHBrowseForFolderA(&info), nullptr);
    const auto calls = win32::FolderBrowserCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].place.left, win32::kBrowserPlace.left);
    EXPECT_EQ(calls[0].place.bottom, win32::kBrowserPlace.bottom);
    EXPECT_EQ(calls[1].place.left, 1);
    EXPECT_EQ(calls[1].place.top, 2);
    EXPECT_EQ(calls[1].place.right, 301);
    EXPECT_EQ(calls[1].place.bottom, 202);
}

TEST_F(UiScript, FolderBrowserCancelAndUnreadableItem) {
    win32::BrowseInfo info;
    EXPECT_EQ(win32::SHBrowseForFolderA(&info), nullptr);
    // This choice yields an item that exists but has no readable path, so a non-null result alone
    // does not promise a folder. The item still has to be freed.
    win32::QueueFolderBrowserAnswer(win32::FolderBrowserAnswer::ChooseUnreadable());
    win32::ItemIdList* item = win32::SHBrowseForFolderA(&info);
    ASSERT_NE(item, nullptr);
    // The buffer starts as "x" so that the empty string afterwards shows the failed call wrote to
    // it.
    char path[win32::kShellMaxPath] = "x";
    EXPECT_FALSE(win32::SHGetPathFromIDListA(item, path));
    EXPECT_STREQ(path, "");
    win32::SHFree(item);
    EXPECT_EQ(win32::LiveItemIdLists(), 0);
}

class UiCurrentFolder : public win32::filetest::TestDrive {};

TEST_F(UiCurrentFolder, CurrentFolderInDriveLetterForm) {
    // The file is there for its folder: work must exist on the drive before it can become the
    // current one.
    MakeHostFile("work/x.txt", "x");
    ASSERT_TRUE(win32::SetCurrentDirectoryA("T:\\work"));
    char buffer[64];
    // On success the result is the length without the closing zero, 7 for "T:\work". When the
    // buffer is too small it is the size needed with the zero, 8, so a caller compares the result
    // with its buffer size.
    EXPECT_EQ(win32::GetCurrentDirectoryA(sizeof buffer, buffer), 7u);
    EXPECT_STREQ(buffer, "T:\\work");
    // Too small: the size needed, nothing written.
    char small[4] = "abc";
    EXPECT_EQ(win32::GetCurrentDirectoryA(sizeof small, small), 8u);
    EXPECT_STREQ(small, "abc");
    ASSERT_TRUE(win32::SetCurrentDirectoryA("T:\\"));
    // The root keeps its backslash, giving three characters.
    EXPECT_EQ(win32::GetCurrentDirectoryA(sizeof buffer, buffer), 3u);
    EXPECT_STREQ(buffer, "T:\\");
}

} // namespace

namespace {

TEST(ColourDialogTest, AnswersInOrderAndRecordsTheCustomColours) {
    // This test does not use the fixture above, so it clears the colour script at both ends
    // itself.
    win32::ResetColourDialogs();
    uint32_t custom[16] = {7};
    win32::ChooseColour record;
    record.customColours = custom;
    // The result field is also an input: it holds the starting colour, which a cancel leaves as it
    // was.
    record.result = 0x123456;
    win32::QueueColourChoice(0xABCDEF);
    win32::QueueColourCancel();
    EXPECT_TRUE(win32::ChooseColorA(&record));
    EXPECT_EQ(record.result, 0xABCDEFu);
    EXPECT_FALSE(win32::ChooseColorA(&record));
    EXPECT_EQ(record.result, 0xABCDEFu);
    EXPECT_FALSE(win32::ChooseColorA(&record)) << "nothing queued";
    record.customColours = nullptr;
    EXPECT_FALSE(win32::ChooseColorA(&record));
    const auto calls = win32::ColourDialogCalls();
    // Four calls were made but three are recorded: the one with null custom colours is refused
    // without a record.
    ASSERT_EQ(calls.size(), 3u);
    // The record is copied before the answer is written, so it still shows the starting colour.
    EXPECT_EQ(calls[0].record.result, 0x123456u);
    EXPECT_EQ(calls[0].customColours[0], 7u);
    win32::ResetColourDialogs();
}

} // namespace
