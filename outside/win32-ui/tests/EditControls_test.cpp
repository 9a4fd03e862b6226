// Tests of the edit control's own messages: line counts, tab stops, the clipboard messages over the
// process clipboard, and styles set through the window data.
#include "outside/win32-ui/Clipboard.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace win32;

// Sends edit-control messages to one parentless multiline edit window, made anew for each test,
// and checks the window text, the selection and the clipboard afterwards. SetUp creates the
// window; TearDown destroys it and resets the clipboard, whose content would otherwise outlive the
// test. The tests select a range, send a clipboard message and read back what landed there.
// ClipboardText opens and closes the clipboard itself, so a test calls it only while not holding
// the clipboard open.
class EditControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        edit_ =
            CreateWindowExA(0, "edit", "", kWsChild | kEsMultiline, 0, 0, 100, 40, 0, 0, nullptr, nullptr);
        ASSERT_NE(edit_, 0u);
    }
    void TearDown() override {
        DestroyWindow(edit_);
        ResetClipboardForTesting();
    }
    // The bracketed answers tell a clipboard that will not open from one without text. The text is
    // copied before the unlock, because the clipboard keeps the block; the copy runs to a NUL, so
    // the block must hold one.
    std::string ClipboardText() {
        if (!OpenClipboard(0)) return "(closed)";
        std::string text = "(none)";
        if (HGlobal block = GetClipboardData(kCfText)) {
            text = static_cast<const char*>(GlobalLock(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
        return text;
    }
    void Select(int32_t start, int32_t end) { SendMessageA(edit_, kEmSetSel, WParam(start), end); }
    Hwnd edit_ = 0;
};

// Only CR LF ends a line: two of them give 3 lines, the last one empty, while a lone CR or LF
// gives none. Without the multiline style the count stays 1.
TEST_F(EditControlTest, LineCountsAndTabStops) {
    const struct {
        const char* text;
        bool multiLine;
        LResult lines;
    } rows[] = {{"", true, 1}, {"a\r\nb\r\n", true, 3}, {"a\rb\nc", true, 1}, {"a\r\nb", false, 1}};
    for (const auto& row : rows) {
        SetWindowLongPtrA(edit_, kGwlStyle, kWsChild | (row.multiLine ? kEsMultiline : 0));
        SetWindowTextA(edit_, row.text);
        EXPECT_EQ(SendMessageA(edit_, kEmGetLineCount, 0, 0), row.lines) << row.text;
    }
    // The last row was single-line, so the style left behind is the child bit alone.
    EXPECT_EQ(static_cast<uint32_t>(GetWindowLongPtrA(edit_, kGwlStyle)), kWsChild);
    EXPECT_TRUE(EditTabStops(edit_).empty());
    const int32_t stops[] = {8, 30};
    EXPECT_EQ(SendMessageA(edit_, kEmSetTabStops, 2, reinterpret_cast<LParam>(stops)), 1);
    ASSERT_EQ(EditTabStops(edit_).size(), 2u);
    EXPECT_EQ(EditTabStops(edit_)[1], 30);
    EXPECT_EQ(SendMessageA(edit_, kEmUndo, 0, 0), 0);
}

TEST_F(EditControlTest, CopyCutAndPasteGoThroughTheClipboard) {
    SetWindowTextA(edit_, "hello world");
    Select(0, 5);
    SendMessageA(edit_, kWmCopy, 0, 0);
    EXPECT_EQ(ClipboardText(), "hello");
    EXPECT_EQ(WindowText(edit_), "hello world");
    Select(5, 11);
    SendMessageA(edit_, kWmCut, 0, 0);
    EXPECT_EQ(ClipboardText(), " world");
    EXPECT_EQ(WindowText(edit_), "hello");
    // An empty selection at the front makes the paste insert instead of replace; the six
    // characters of " world" then leave the caret at 6.
    Select(0, 0);
    SendMessageA(edit_, kWmPaste, 0, 0);
    EXPECT_EQ(WindowText(edit_), " worldhello");
    int32_t start = -1, end = -1;
    SendMessageA(edit_, kEmGetSel, reinterpret_cast<WParam>(&start), reinterpret_cast<LParam>(&end));
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 6);
    // An empty selection copies nothing; a clipboard block without a NUL pastes only its own bytes.
    Select(2, 2);
    SendMessageA(edit_, kWmCopy, 0, 0);
    EXPECT_EQ(ClipboardText(), " world");
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    // Exactly three bytes, so there is no room for a terminator. Once SetClipboardData has the
    // block, the clipboard owns it and the test does not free it.
    HGlobal block = GlobalAlloc(kGmemMoveable, 3);
    std::memcpy(GlobalLock(block), "xyz", 3);
    GlobalUnlock(block);
    SetClipboardData(kCfText, block);
    CloseClipboard();
    SetWindowTextA(edit_, "");
    Select(0, 0);
    SendMessageA(edit_, kWmPaste, 0, 0);
    EXPECT_EQ(WindowText(edit_), "xyz");
    // A clipboard that cannot be opened changes nothing.
    ShutClipboardForTesting(true);
    // The whole text is selected, so a cut that deleted before it had the clipboard would leave an
    // empty window.
    Select(0, 3);
    SendMessageA(edit_, kWmCut, 0, 0);
    EXPECT_EQ(WindowText(edit_), "xyz");
    ShutClipboardForTesting(false);
}

} // namespace
