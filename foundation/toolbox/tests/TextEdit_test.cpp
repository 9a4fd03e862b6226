// Tests of TextEdit: line endings both ways, selection offsets, field styles by height, keys by frame
// kind, read-back on change notifications and clipboard messages, framing by kind, heights, and
// texts longer than the text handle.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/FontManager.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Pens.h"
#include "foundation/toolbox/TextDrawing.h"
#include "foundation/toolbox/TextEdit.h"
#include "foundation/toolbox/WindowManager.h"

#include "outside/gdi/Brushes.h"
#include "outside/gdi/GdiFonts.h"
#include "outside/win32-ui/Clipboard.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr Rect kField{10, 20, 60, 120}; // 50 tall: multi-line

class TextEditTest : public toolboxtest::ChildWindowTest {
protected:
    void SetUp() override {
        ChildWindowTest::SetUp();
        GetPort(&previous_);
        _SetPort(&owner_->port);
    }
    void TearDown() override {
        for (TEHandle record : made_) TEDispose(record);
        _SetPort(previous_);
        win32::ResetClipboardForTesting();
        ChildWindowTest::TearDown();
    }
    TEHandle Make(const Rect& view, bool edit = true) {
        TEHandle record = edit ? TENew(&view, &view) : TENewStatic(&view, &view);
        if (record != nullptr) made_.push_back(record);
        return record;
    }
    static std::string RecordText(TEHandle record) {
        return std::string(*(*record)->hText, size_t((*record)->teLength));
    }
    static std::string WindowSelection(win32::Hwnd window) {
        int32_t start = -1;
        int32_t end = -1;
        win32::SendMessageA(window, win32::kEmGetSel, reinterpret_cast<win32::WParam>(&start),
                            reinterpret_cast<win32::LParam>(&end));
        return std::to_string(start) + "-" + std::to_string(end);
    }
    // The parent's posted key-downs, taken off its queue.
    std::vector<win32::WParam> PostedKeys() {
        std::vector<win32::WParam> keys;
        win32::Msg message;
        while (win32::PeekMessageA(&message, parent_, win32::kWmKeyDown, win32::kWmKeyDown, win32::kPmRemove))
            keys.push_back(message.wParam);
        return keys;
    }
    GrafPtr previous_ = nullptr;
    std::vector<TEHandle> made_;
};

TEST_F(TextEditTest, LineEndingsCrInTheRecordCrLfInTheWindow) {
    TEHandle record = Make(kField);
    ASSERT_NE(record, nullptr);
    const char text[] = "a\rb\nc\r\nd";
    TESetText(text, int32_t(std::strlen(text)), record);
    EXPECT_EQ(RecordText(record), text) << "the record keeps the bytes as given";
    EXPECT_EQ((*record)->nLines, 1) << "the line count waits for the read-back";
    EXPECT_EQ(win32::WindowText((*record)->window), "a\r\nb\r\nc\r\nd");
    Handle back = TEGetText(record);
    EXPECT_EQ(back, (*record)->hText);
    EXPECT_EQ(RecordText(record), "a\rb\rc\rd");
    EXPECT_EQ((*record)->nLines, 4);
    EXPECT_EQ((*back)[7], '\0');
    // A lone LF first and a lone CR last become pairs too.
    TESetText("\nx\r", 3, record);
    EXPECT_EQ(win32::WindowText((*record)->window), "\r\nx\r\n");
}

TEST_F(TextEditTest, ReadBackMovesTheSelectionPastEachRemovedLineFeed) {
    TEHandle record = Make(kField);
    ASSERT_NE(record, nullptr);
    const win32::Hwnd window = (*record)->window;
    win32::SetWindowTextA(window, "ab\r\ncd\r\nef");
    win32::SendMessageA(window, win32::kEmSetSel, 3, 9); // between CR and LF, then inside "ef"
    TEGetText(record);
    EXPECT_EQ(RecordText(record), "ab\rcd\ref");
    EXPECT_EQ((*record)->selStart, 3);
    EXPECT_EQ((*record)->selEnd, 7);
    EXPECT_EQ((*record)->nLines, 3);
}

TEST_F(TextEditTest, SetSelectRaisesOffsetsByTheCarriageReturnsBeforeThem) {
    TEHandle record = Make(kField);
    ASSERT_NE(record, nullptr);
    TESetText("a\rbcd", 5, record);
    const struct {
        int32_t start, end;
        const char* window;
    } rows[] = {{2, 5, "3-6"}, {0, 1, "0-1"}, {-4, 99, "0-6"}, {1, 2, "1-3"}};
    for (const auto& row : rows) {
        TESetSelect(row.start, row.end, record);
        EXPECT_EQ(WindowSelection((*record)->window), row.window) << row.start << "," << row.end;
        EXPECT_EQ(std::to_string((*record)->selStart) + "-" + std::to_string((*record)->selEnd), row.window);
    }
    EXPECT_EQ(win32::GetFocus(), (*record)->window);
    // Without a window (a static record's window is no edit) the offsets are kept as given.
    TEHandle shown = Make(kField, false);
    ASSERT_NE(shown, nullptr);
    TESetSelect(-4, 99, shown);
    EXPECT_EQ((*shown)->selStart, -4);
    EXPECT_EQ((*shown)->selEnd, 99);
}

TEST_F(TextEditTest, FieldsByViewHeightAndTheRecordWhenMade) {
    const struct {
        int16_t height;
        uint32_t style;
        size_t tabStops;
    } rows[] = {{22, 0x40010080u, 0}, {23, 0x402100C4u, 1}, {1, 0x40010080u, 0}};
    for (const auto& row : rows) {
        TEHandle record = Make(Rect{5, 7, int16_t(5 + row.height), 90});
        ASSERT_NE(record, nullptr);
        const win32::Hwnd window = (*record)->window;
        EXPECT_EQ(Style(window), row.style) << row.height;
        EXPECT_EQ(win32::EditTabStops(window).size(), row.tabStops) << row.height;
        if (row.tabStops == 1) {
            EXPECT_EQ(win32::EditTabStops(window)[0], 8);
        }
        EXPECT_EQ(win32::GetDlgCtrlID(window), kTEControlId);
        EXPECT_EQ(win32::GetParent(window), parent_);
        EXPECT_EQ(Place(window), "7,5 83x" + std::to_string(row.height));
        EXPECT_EQ(win32::GetWindowLongPtrA(window, JM_EDIT_EXTRA_OFFSET), reinterpret_cast<intptr_t>(record));
        EXPECT_NE(win32::SendMessageA(window, win32::kWmGetFont, 0, 0), 0);
    }
    TEHandle record = made_.front();
    const TERec& r = **record;
    FontInfo info{};
    GetFontInfo(&info);
    EXPECT_EQ(r.lineHeight, info.ascent + info.descent + info.leading);
    EXPECT_EQ(r.fontAscent, info.ascent);
    EXPECT_EQ(r.crOnly, 1);
    EXPECT_EQ(r.nLines, 1);
    EXPECT_EQ(r.frameKind, 0);
    EXPECT_EQ(r.inPort, &owner_->port);
    EXPECT_EQ(GetHandleSize(r.hText), 0x7FFF);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(record)), Size(sizeof(TERec)));
    EXPECT_EQ(r.wordBreak(nullptr, 0), 0);
    EXPECT_EQ(r.highHook(), 0);
    char className[16] = {};
    win32::GetClassNameA(r.window, className, sizeof className);
    EXPECT_STREQ(className, "JM_Edit");
    EXPECT_FALSE(win32::IsWindowVisible(r.window)) << "shown by TEUpdate";
    TEHandle shown = Make(kField, false);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(Style((*shown)->window), win32::kWsChild);
    win32::GetClassNameA((*shown)->window, className, sizeof className);
    EXPECT_STREQ(className, "JM_Static");
}

TEST_F(TextEditTest, KeysReachTheControlAndTheParentByFrameKind) {
    TEHandle record = Make(Rect{0, 0, 20, 100}); // single-line
    ASSERT_NE(record, nullptr);
    const win32::Hwnd window = (*record)->window;
    constexpr uint32_t kDown = win32::kWmKeyDown;
    constexpr uint32_t kChar = win32::kWmChar;
    const struct {
        uint32_t message;
        win32::WParam key;
        win32::LParam lParam;
        int16_t kind;
        bool wantReturn;
        bool passed; // reached the edit control (answered by it rather than with 1)
        bool posted; // handed to the parent
    } rows[] = {
        {kDown, 27, 0, 0, false, false, false}, {kDown, 27, 0, 1, false, false, true},
        {kDown, 27, 0, 9, false, false, true},  {kDown, 27, 0, 10, false, false, false},
        {kChar, 27, 0, 9, false, false, false}, {kChar, 13, 0, 8, false, true, false},
        {kChar, 13, 0, 0, false, false, false}, {kChar, 13, 1 << 24, 8, false, false, false},
        {kChar, 9, 0, 8, false, true, false},   {kChar, 9, 0, 2, false, false, false},
        {kChar, 'a', 0, 0, false, true, false}, {kDown, 9, 0, 0, false, true, true},
        {kDown, 0x26, 0, 0, false, true, true}, {kDown, 0x28, 0, 0, false, true, true},
        {kDown, 13, 0, 0, false, true, true},   {kDown, 13, 0, 0, true, true, false},
        {kDown, 13, 0, 9, true, true, true},    {kDown, 'A', 0, 0, false, true, false},
        {kDown, 'A', 0, 9, false, true, true},
    };
    const uint32_t style = Style(window);
    for (const auto& row : rows) {
        (*record)->frameKind = row.kind;
        win32::SetWindowLongPtrA(window, win32::kGwlStyle,
                                 row.wantReturn ? style | win32::kEsWantReturn : style);
        const win32::LResult answer = win32::SendMessageA(window, row.message, row.key, row.lParam);
        EXPECT_EQ(answer != 1, row.passed) << row.message << " " << row.key << " kind " << row.kind;
        const std::vector<win32::WParam> posted = PostedKeys();
        EXPECT_EQ(posted.size(), row.posted ? 1u : 0u)
            << row.message << " " << row.key << " kind " << row.kind;
        if (!posted.empty()) {
            EXPECT_EQ(posted[0], row.key);
        }
    }
}

TEST_F(TextEditTest, ChangeNotificationsAndClipboardMessagesReadTheRecordBack) {
    TEHandle record = Make(kField);
    ASSERT_NE(record, nullptr);
    const win32::Hwnd window = (*record)->window;
    win32::SetWindowTextA(window, "one\r\ntwo");
    EXPECT_EQ((*record)->teLength, 0) << "a text set behind the record's back";
    const auto command = [&](int32_t id) {
        win32::SendMessageA(window, win32::kWmCommand, win32::WParam(uint16_t(id)) | (win32::kEnChange << 16),
                            win32::LParam(window));
    };
    command(998);
    EXPECT_EQ((*record)->teLength, 0) << "only control 999 counts";
    command(kTEControlId);
    EXPECT_EQ(RecordText(record), "one\rtwo");
    EXPECT_EQ((*record)->nLines, 2);
    // Cut "two" away, then paste it at the start: each is read back at once.
    TESetSelect(4, 7, record);
    TECut(record);
    EXPECT_EQ(RecordText(record), "one\r");
    TESetSelect(0, 0, record);
    TEPaste(record);
    EXPECT_EQ(RecordText(record), "twoone\r");
    EXPECT_EQ((*record)->selStart, 3);
    TESetSelect(0, 3, record);
    TECopy(record);
    ASSERT_TRUE(win32::OpenClipboard(0));
    const win32::HGlobal block = win32::GetClipboardData(win32::kCfText);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(static_cast<const char*>(win32::GlobalLock(block)), "two");
    win32::GlobalUnlock(block);
    win32::CloseClipboard();
}

TEST_F(TextEditTest, UpdateFramesByKindOnTheIntersectionOfViewAndDestination) {
    TEHandle record = Make(kField);
    ASSERT_NE(record, nullptr);
    const win32::Hwnd window = (*record)->window;
    gdi::TextMetricA metrics;
    const gdi::HDC dc = win32::GetDC(window);
    gdi::SelectObject(dc, reinterpret_cast<gdi::HFONT>(win32::SendMessageA(window, win32::kWmGetFont, 0, 0)));
    ASSERT_TRUE(gdi::GetTextMetricsA(dc, &metrics));
    win32::ReleaseDC(window, dc);
    const std::string fontRow = "17,7 106x" + std::to_string(metrics.height + 6);
    const struct {
        int16_t kind;
        std::string place;
    } rows[] = {{0, "20,10 100x50"},  {3, "20,10 100x50"},  {4, "20,10 100x50"}, {7, "20,10 100x50"},
                {-1, "20,10 100x50"}, {19, "20,10 100x50"}, {1, "17,6 103x57"},  {2, "18,7 102x55"},
                {5, fontRow},         {10, fontRow},        {18, fontRow},       {6, "17,7 103x57"},
                {8, "18,6 102x57"},   {9, "18,6 104x57"}};
    for (const auto& row : rows) {
        (*record)->frameKind = row.kind;
        TEUpdate(nullptr, record);
        EXPECT_EQ(Place(window), row.place) << "kind " << row.kind;
        EXPECT_EQ(toolboxtest::RectText((*record)->viewRect), "10,20,60,120")
            << "the record keeps its rectangles";
    }
    EXPECT_TRUE(win32::IsWindowVisible(window));
    (*record)->frameKind = 0;
    (*record)->destRect = Rect{0, 0, 40, 200};
    TEUpdate(nullptr, record);
    EXPECT_EQ(Place(window), "20,10 100x30");
}

TEST_F(TextEditTest, HeightsOfLines) {
    TEHandle single = Make(Rect{0, 0, 20, 100});
    TEHandle multi = Make(kField);
    TEHandle shown = Make(kField, false);
    ASSERT_TRUE(single != nullptr && multi != nullptr && shown != nullptr);
    gdi::TextMetricA metrics;
    const gdi::HDC dc = win32::GetDC((*single)->window);
    gdi::SelectObject(
        dc, reinterpret_cast<gdi::HFONT>(win32::SendMessageA((*single)->window, win32::kWmGetFont, 0, 0)));
    ASSERT_TRUE(gdi::GetTextMetricsA(dc, &metrics));
    win32::ReleaseDC((*single)->window, dc);
    TESetText("a\rb\rc", 5, multi);
    TESetText("a\rb\rc", 5, shown);
    const int32_t h = metrics.height;
    const int32_t leading = metrics.externalLeading;
    EXPECT_EQ(TEGetHeight(0, 0, single), 0);
    EXPECT_EQ(TEGetHeight(32767, 0, single), h);
    EXPECT_EQ(TEGetHeight(32767, 0, multi), 3 * h + 2 * leading);
    EXPECT_EQ(TEGetHeight(2, 0, multi), 2 * h + leading);
    EXPECT_EQ(TEGetHeight(32767, 0, shown), 3 * h + 2 * leading);
    EXPECT_EQ(TEGetHeight(0, 5, multi), 0);
    EXPECT_EQ(TEGetHeight(1, 0, nullptr), 0);
}

TEST_F(TextEditTest, StaticAlignmentAndActivation) {
    TEHandle shown = Make(kField, false);
    ASSERT_NE(shown, nullptr);
    const struct {
        int16_t justification;
        uint32_t bits;
    } rows[] = {{-1, win32::kSsRight}, {1, win32::kSsCenter}, {0, win32::kSsLeft}, {7, win32::kSsLeft}};
    for (const auto& row : rows) {
        TESetAlignment(row.justification, shown);
        EXPECT_EQ(Style((*shown)->window) & 3u, row.bits) << row.justification;
    }
    EXPECT_EQ((*shown)->just, 0) << "7 asked for the left alignment the window had already";
    TEHandle edit = Make(kField);
    ASSERT_NE(edit, nullptr);
    TESetAlignment(-1, edit);
    EXPECT_EQ((*edit)->just, 0) << "only static windows align";
    win32::EnableWindow((*edit)->window, false);
    TEActivate(edit);
    EXPECT_EQ((*edit)->active, 1);
    EXPECT_FALSE(win32::IsWindowEnabled((*edit)->window)) << "a hidden field stays as it is";
    TEUpdate(nullptr, edit);
    TEActivate(edit);
    EXPECT_TRUE(win32::IsWindowEnabled((*edit)->window));
    TEDeactivate(edit);
    EXPECT_EQ((*edit)->active, 0);
}

// What a parent of the class below was sent: the codes of its WM_NOTIFY messages.
std::vector<uint32_t> g_notified;

win32::LResult NotedParentProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                               win32::LParam lParam) {
    if (message == win32::kWmNotify)
        g_notified.push_back(reinterpret_cast<const win32::NmHdr*>(static_cast<intptr_t>(lParam))->code);
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(TextEditTest, TheParentHearsOfFocusClicksAndColours) {
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(0x123456);
    win32::WndClassA parentClass;
    parentClass.windowProc = NotedParentProc;
    parentClass.className = "TextEditNotedParent";
    parentClass.instance = hExeInst;
    parentClass.background = reinterpret_cast<win32::HBrush>(brush);
    ASSERT_NE(win32::RegisterClassA(&parentClass), 0);
    const win32::Hwnd noted = win32::CreateWindowExA(0, "TextEditNotedParent", nullptr, win32::kWsVisible, 0,
                                                     0, 300, 200, 0, 0, hExeInst, nullptr);
    (*owner_->port.colour.portPixMap)->window = noted;
    TEHandle record = Make(kField);
    TEHandle other = Make(Rect{80, 20, 100, 120});
    (*owner_->port.colour.portPixMap)->window = parent_;
    ASSERT_TRUE(record != nullptr && other != nullptr);
    const win32::Hwnd window = (*record)->window;
    g_notified.clear();
    win32::SetFocus(window);
    win32::SetFocus((*other)->window);
    const std::vector<uint32_t> codes{win32::kNmSetFocus, win32::kNmKillFocus, win32::kNmSetFocus};
    EXPECT_EQ(g_notified, codes);
    // A click at (5, 6) in the field reaches the parent at the field's place plus (5, 6).
    win32::SendMessageA(window, win32::kWmLButtonDown, 0, 5 | 6 << 16);
    win32::Msg message;
    ASSERT_TRUE(
        win32::PeekMessageA(&message, noted, win32::kWmLButtonDown, win32::kWmLButtonDown, win32::kPmRemove));
    EXPECT_EQ(message.lParam, (20 + 5) | (10 + 6) << 16);
    win32::SendMessageA(window, win32::kWmMouseActivate, 3, 4);
    ASSERT_TRUE(win32::PeekMessageA(&message, noted, win32::kWmMouseActivate, win32::kWmMouseActivate,
                                    win32::kPmRemove));
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_EQ(message.lParam, 4);
    // Static colours: the parent class's brush, its colour as the dc's background.
    const gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    EXPECT_EQ(win32::SendMessageA(window, win32::kWmCtlColorStatic, reinterpret_cast<win32::WParam>(dc), 0),
              static_cast<win32::LResult>(parentClass.background));
    EXPECT_EQ(gdi::GetBkColor(dc), 0x123456u);
    gdi::DeleteDC(dc);
    TEDispose(record);
    TEDispose(other);
    made_.clear();
    win32::DestroyWindow(noted);
    win32::UnregisterClassA("TextEditNotedParent", hExeInst);
    gdi::DeleteObject(brush);
}

TEST_F(TextEditTest, KeyReadsTheWindowTextAsItIs) {
    TEHandle record = Make(kField);
    ASSERT_NE(record, nullptr);
    win32::SetWindowTextA((*record)->window, "ab\r\nc");
    TEKey('x', record);
    EXPECT_EQ(RecordText(record), "ab\r\nc");
    EXPECT_EQ((*record)->nLines, 1);
}

// The text handle holds 32767 bytes with its terminator: a longer text keeps 32766 bytes, one less when
// the last would be the lead byte of a double-byte character, in the record and in the window.
TEST_F(TextEditTest, TextsLongerThanTheHandleAreCutOnACharacterBoundary) {
    TEHandle record = Make(kField);
    ASSERT_NE(record, nullptr);
    const std::string plain(40000, 'x');
    TESetText(plain.data(), int32_t(plain.size()), record);
    EXPECT_EQ((*record)->teLength, 32766);
    EXPECT_EQ((*record)->hText[0][32766], '\0');
    EXPECT_EQ(win32::WindowText((*record)->window).size(), 32766u);
    ASSERT_TRUE(win32::SetAnsiCodePage(936));
    std::string wide(32765, 'y');
    wide += "\xB0\xA1\xB0\xA1"; // two double-byte characters across the limit
    TESetText(wide.data(), int32_t(wide.size()), record);
    EXPECT_EQ((*record)->teLength, 32765);
    EXPECT_EQ(win32::WindowText((*record)->window), std::string(32765, 'y'));
    // Read back from a window whose text is longer than the handle.
    win32::SetWindowTextA((*record)->window, (std::string(32765, 'z') + "\xB0\xA1").c_str());
    TEGetText(record);
    EXPECT_EQ((*record)->teLength, 32765);
    win32::SetAnsiCodePage(1252);
}

TEST_F(TextEditTest, TextBoxWrapsAtWordEnds) {
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 60, 60};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), 0);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    _SetPort(reinterpret_cast<GrafPtr>(world));
    EraseRect(&bounds);
    const Rect box{0, 0, 60, 40};
    const char text[] = "iii iii iii iii iii iii";
    TETextBox(text, int32_t(std::strlen(text)), &box, 0);
    FontInfo info{};
    GetFontInfo(&info);
    const int32_t line = info.ascent + info.descent + info.leading;
    // Ink below the first line shows the text was broken into more lines.
    PixMapHandle pixels = GetGWorldPixMap(world);
    const auto* base = reinterpret_cast<const uint8_t*>(GetPixBaseAddr(pixels));
    const int32_t rowBytes = (*pixels)->rowBytes & 0x3FFF;
    bool below = false;
    for (int32_t y = line; y < 2 * line && y < 60; ++y)
        for (int32_t x = 0; x < 40; ++x) below = below || base[y * rowBytes + x * 4] != 0xFF;
    EXPECT_TRUE(below);
    EMUL_UnselectFont(qd.thePort);
    _SetPort(saved);
    DisposeGWorld(world);
}

TEST_F(TextEditTest, MultiLineTestOfRecordsAndRectangles) {
    TEHandle record = Make(kField);
    ASSERT_NE(record, nullptr);
    const Rect tall{0, 0, 23, 10};
    const Rect low{0, 0, 22, 10};
    EXPECT_FALSE(elvast::toolbox::IsMultiLineEdit(record, &tall)) << "a record decides by its kind";
    (*record)->frameKind = 8;
    EXPECT_TRUE(elvast::toolbox::IsMultiLineEdit(record, &low));
    EXPECT_TRUE(elvast::toolbox::IsMultiLineEdit(nullptr, &tall));
    EXPECT_FALSE(elvast::toolbox::IsMultiLineEdit(nullptr, &low));
    EXPECT_FALSE(elvast::toolbox::IsMultiLineEdit(nullptr, nullptr));
}

TEST_F(TextEditTest, AFailedCreationLeavesNothingAllocated) {
    const uint32_t before = elvast::toolbox::UsageEstimate();
    win32::WndClassA edit;
    ASSERT_TRUE(win32::GetClassInfoA(hExeInst, "JM_Edit", &edit));
    ASSERT_TRUE(win32::UnregisterClassA("JM_Edit", hExeInst));
    EXPECT_EQ(TENew(&kField, &kField), nullptr);
    edit.className = "JM_Edit"; // the record's name went with the class
    ASSERT_NE(win32::RegisterClassA(&edit), 0);
    EXPECT_EQ(elvast::toolbox::UsageEstimate(), before) << "the record and its text are freed";
    EXPECT_EQ(TENew(nullptr, &kField), nullptr);
}

TEST_F(TextEditTest, DisposeAndStubs) {
    TEDispose(nullptr);
    TEHandle record = TENew(&kField, &kField);
    ASSERT_NE(record, nullptr);
    const win32::Hwnd window = (*record)->window;
    TEDispose(record);
    EXPECT_FALSE(win32::IsWindow(window));
    EXPECT_EQ(TEContinuousStyle(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(TEGetOffset(Point{1, 1}, nullptr), 0);
    const Point point = TEGetPoint(3, nullptr);
    EXPECT_EQ(point.h, 0);
    EXPECT_EQ(point.v, 0);
    EXPECT_EQ(TEFromScrap(), 0);
    EXPECT_EQ(TEToScrap(), 0);
    EXPECT_EQ(TEGetHeight(1, 0, nullptr), 0);
    TEUpdate(nullptr, nullptr);
    TEKey('a', nullptr);
}

} // namespace
