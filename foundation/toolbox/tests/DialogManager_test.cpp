// Tests of the Dialog Manager: 'DITL' parsing into the item list, the item windows by type, parameter
// texts, item access through the handle ring, selection, enabling, 'DLOG' resources with the centred
// position, and the modal loop with nesting, a dying owner and a message from another thread.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/DialogManager.h"
#include "foundation/toolbox/FontManager.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/TextDrawing.h"
#include "foundation/toolbox/WindowManager.h"

#include "outside/gdi/Gdi.h"
#include "outside/gdi/GdiFonts.h"
#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Resources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using toolboxtest::RectText;

// One 'DITL' item: placeholder, rectangle, type byte, data length and data (padded as the caller gives).
std::string Item(uint8_t type, const Rect& r, const std::string& data, int lengthByte = -1) {
    // Four placeholder bytes, four words of rectangle, the type and the length make a 14-byte
    // head, so "OK" gives 16 bytes and "odd" 18 with its pad byte. A length given by the caller is
    // written as it is, whatever the data's real size, and no padding is added.
    std::string bytes(4, '\0');
    for (int16_t v : {r.top, r.left, r.bottom, r.right}) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    bytes.push_back(static_cast<char>(type));
    bytes.push_back(static_cast<char>(lengthByte >= 0 ? lengthByte : static_cast<int>(data.size())));
    bytes += data;
    if (lengthByte < 0 && data.size() % 2 == 1) bytes.push_back('\0');
    return bytes;
}

std::string Ditl(const std::vector<std::string>& items, int declared = -1) {
    // The list starts with the number of items less one, low byte first: three items store 2, and
    // a declared 5 stores 4 however many items follow.
    const int count = (declared >= 0 ? declared : static_cast<int>(items.size())) - 1;
    std::string bytes{static_cast<char>(count & 0xFF), static_cast<char>((count >> 8) & 0xFF)};
    for (const std::string& item : items) bytes += item;
    return bytes;
}

std::string Id(int16_t id) {
    return std::string{static_cast<char>(id & 0xFF), static_cast<char>((id >> 8) & 0xFF)};
}

win32::LResult ClientItemProc(win32::Hwnd w, uint32_t m, win32::WParam wp, win32::LParam lp) {
    return win32::DefWindowProcA(w, m, wp, lp);
}

// A helper window whose posted messages run a step inside the modal loop.
std::function<void()> g_step;
win32::LResult StepProc(win32::Hwnd w, uint32_t m, win32::WParam wp, win32::LParam lp) {
    if (m == win32::kWmUser && g_step) {
        // Runs a copy, since a step may call Post and so replace g_step while it is still
        // executing.
        auto step = g_step;
        step();
        return 0;
    }
    return win32::DefWindowProcA(w, m, wp, lp);
}

class DialogManagerTest : public toolboxtest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        ASSERT_EQ(InitFonts(), 0);
        // Window classes last for the whole process and a second registration under the same name
        // fails, so the static's initializer does this once for all tests.
        static const bool registered = [] {
            RegisterEMULClasses();
            for (const char* name : {"UserItemClass", "PictItemClass", "DialogStepWindow"}) {
                win32::WndClassA record;
                record.windowProc = std::strcmp(name, "DialogStepWindow") == 0 ? StepProc : ClientItemProc;
                // Eight extra bytes hold the pointer-sized value at offset 0 that tests read back
                // with GetWindowLongPtrA: a user item's record or a picture's bitmap.
                record.windowExtra = 8;
                record.className = name;
                win32::RegisterClassA(&record);
            }
            return true;
        }();
        (void)registered;
        elvast::toolbox::ResetDialogsForTesting();
        savedMain_ = hWndMain;
        hWndMain = win32::CreateWindowExA(0, "DialogStepWindow", "Main title", 0, 0, 0, 400, 300, 0, 0,
                                          nullptr, nullptr);
        step_ = win32::CreateWindowExA(0, "DialogStepWindow", nullptr, 0, 0, 0, 1, 1, 0, 0, nullptr, nullptr);
    }
    // Dialogs go before the main window, and the modal stack is emptied whatever a test left on
    // it. g_step is cleared because its lambdas hold references to locals of the finished test.
    // The font is unselected from the port before the fonts are shut down, and gFrontWindow is
    // cleared so that it can't point at a disposed dialog.
    void TearDown() override {
        for (DialogPtr d : made_) DisposeDialog(d);
        while (elvast::toolbox::ModalDepth() > 0) EMUL_PopModalHwnd();
        g_step = nullptr;
        win32::DestroyWindow(step_);
        win32::DestroyWindow(hWndMain);
        hWndMain = savedMain_;
        elvast::toolbox::ResetDialogsForTesting();
        EMUL_UnselectFont(qd.thePort);
        EMUL_ShutdownFonts();
        gFrontWindow = nullptr;
        GraphicsTest::TearDown();
    }
    // Turns list bytes into a dialog 200 pixels tall and 300 wide. The raw list's handle is
    // disposed of at once, so whatever a test later reads from the dialog must come from the
    // dialog's own item list. On failure null is returned and nothing is recorded for disposal.
    DialogPtr Make(const std::string& ditl) {
        Handle items = NewHandle(Size(ditl.size()));
        std::memcpy(*items, ditl.data(), ditl.size());
        const Rect bounds{50, 60, 250, 360};
        // The title literal is split because F is a hex digit: in one piece, \x04Find would start
        // with the single character 0x4F instead of the length 4.
        DialogPtr dialog = NewDialog(nullptr, &bounds,
                                     reinterpret_cast<const uint8_t*>("\x04"
                                                                      "Find"),
                                     1, 0, nullptr, 0, 0, items);
        DisposeHandle(items);
        if (dialog != nullptr) made_.push_back(dialog);
        return dialog;
    }
    static win32::Hwnd Child(DialogPtr dialog, int id) {
        return win32::GetDlgItem(GetMacWindowPtrHwnd(dialog), id);
    }
    static uint32_t Style(win32::Hwnd w) {
        return static_cast<uint32_t>(win32::GetWindowLongPtrA(w, win32::kGwlStyle));
    }
    // g_step is a single slot, filled before the message goes out, so only one step can be
    // pending. Posting returns at once; the step runs later, when the modal loop dispatches the
    // message to step_.
    void Post(std::function<void()> step) {
        g_step = std::move(step);
        win32::PostMessageA(step_, win32::kWmUser, 0, 0);
    }
    std::vector<DialogPtr> made_;
    win32::Hwnd savedMain_ = 0;
    win32::Hwnd step_ = 0;
};

TEST_F(DialogManagerTest, PushButtonsRadioGroupsAndEditHeights) {
    DialogPtr dialog =
        Make(Ditl({Item(4, {10, 10, 30, 80}, "OK"), Item(4, {10, 90, 30, 160}, "Cancel"),
                   Item(4, {10, 170, 30, 240}, "Help"), Item(6, {40, 10, 60, 100}, "One"),
                   Item(6, {60, 10, 80, 100}, "Two"), Item(5, {80, 10, 100, 100}, "Check"),
                   Item(6, {100, 10, 120, 100}, "Three"), Item(16, {130, 10, 140, 200}, "short"),
                   Item(16, {150, 10, 180, 200}, "tall")}));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowKind, 2);
    EXPECT_EQ(CountDITL(dialog), 9);
    for (int id = 1; id <= 3; ++id) {
        const win32::Hwnd button = Child(dialog, id);
        ASSERT_NE(button, 0u) << id;
        // The low four bits of a button's style are its kind; the first push button in the list
        // becomes the default one.
        EXPECT_EQ(Style(button) & 0x0F, id == 1 ? win32::kBsDefPushButton : win32::kBsPushButton) << id;
    }
    const uint32_t groupTab = win32::kWsGroup | win32::kWsTabStop;
    EXPECT_EQ(Style(Child(dialog, 4)) & groupTab, groupTab) << "the first radio starts a group";
    EXPECT_EQ(Style(Child(dialog, 5)) & groupTab, 0u);
    EXPECT_EQ(Style(Child(dialog, 7)) & groupTab, groupTab) << "a radio after a check box starts another";
    // Edit items: at least 16 pixels tall; taller than 22 multi-line.
    int16_t type = 0;
    Handle handle = nullptr;
    Rect rect{};
    GetDialogItem(dialog, 8, &type, &handle, &rect);
    // 130 to 140 is only 10 pixels, so the bottom moves to 130 + 16 = 146 and GetDialogItem
    // reports the enlarged rectangle. Item 9 is 30 tall, over the limit of 22.
    EXPECT_EQ(RectText(rect), "130,10,146,200");
    EXPECT_EQ(Style(Child(dialog, 8)) & win32::kEsMultiline, 0u);
    EXPECT_NE(Style(Child(dialog, 9)) & win32::kEsMultiline, 0u);
    // Counted from 0: 7 is item 8, the first of the two edit items.
    EXPECT_EQ(reinterpret_cast<DialogRecord*>(dialog)->editField, 7);
    // The push buttons' control records hold their windows.
    GetDialogItem(dialog, 2, &type, &handle, &rect);
    EXPECT_EQ(type, 4);
    // For a push button the returned handle is a ControlHandle and can be followed to the record.
    EXPECT_EQ((*reinterpret_cast<ControlHandle>(handle))->window, Child(dialog, 2));
    EXPECT_EQ(win32::WindowText(Child(dialog, 2)), "Cancel");
}

TEST_F(DialogManagerTest, ParsingIconsPicturesAndUserItems) {
    // The icon's length byte says 6 but it takes 2 bytes; the odd text is padded; the list claims 5 items
    // but holds 4.
    DialogPtr dialog = Make(Ditl({Item(32, {0, 0, 32, 32}, Id(128), 6), Item(8, {40, 0, 60, 100}, "odd"),
                                  Item(64, {0, 40, 50, 90}, Id(7)), Item(0, {60, 0, 80, 80}, "")},
                                 5));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(CountDITL(dialog), 4);
    EXPECT_EQ(win32::WindowText(Child(dialog, 1)), "icon0128");
    EXPECT_EQ(Style(Child(dialog, 1)) & 0x0F, 3u) << "icon style";
    // Shows that the icon was passed over by 2 bytes: had its length of 6 been believed, this item
    // would have been read from 4 bytes too far on.
    EXPECT_EQ(win32::WindowText(Child(dialog, 2)), "odd");
    char className[32] = {};
    win32::GetClassNameA(Child(dialog, 3), className, sizeof className);
    EXPECT_STREQ(className, "PictItemClass");
    // The item records lie one after another behind a header of kItemListHeader bytes. For icons
    // and pictures, data is the ID itself stored as a pointer value and must not be dereferenced.
    const DialogItemRecord* items = reinterpret_cast<const DialogItemRecord*>(
        *reinterpret_cast<DialogRecord*>(dialog)->items + kItemListHeader);
    EXPECT_EQ(reinterpret_cast<intptr_t>(items[0].data), 128);
    EXPECT_EQ(reinterpret_cast<intptr_t>(items[2].data), 7);
    // The user item's window holds the address of its record inside the items block, so that block
    // must not move while the window lives.
    EXPECT_EQ(win32::GetWindowLongPtrA(Child(dialog, 4), 0), reinterpret_cast<intptr_t>(&items[3]));
    // Item numbers out of range do nothing.
    int16_t type = 9;
    // Handle and type start non-zero, so the null and zero below show that GetDialogItem still
    // writes both when asked for item 5 of 4.
    Handle handle = reinterpret_cast<Handle>(1);
    Rect rect{1, 1, 1, 1};
    GetDialogItem(dialog, 5, &type, &handle, &rect);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(handle, nullptr);
    SetDialogItem(dialog, 0, 8, nullptr, &rect);
    // A user item's handle is its procedure.
    const Rect place{60, 0, 80, 80};
    SetDialogItem(dialog, 4, 0, reinterpret_cast<Handle>(0x1234), &place);
    GetDialogItem(dialog, 4, &type, &handle, &rect);
    EXPECT_EQ(handle, reinterpret_cast<Handle>(0x1234));
    // No 'DITL' data: no dialog, and the modal stack keeps its depth.
    const int32_t depth = elvast::toolbox::ModalDepth();
    const Rect bounds{0, 0, 10, 10};
    // A null item handle has to leave no entry on the modal stack, or a later loop would find a
    // window there that was never made.
    EXPECT_EQ(NewDialog(nullptr, &bounds, nullptr, 1, 0, nullptr, 0, 0, nullptr), nullptr);
    EXPECT_EQ(elvast::toolbox::ModalDepth(), depth);
}

TEST_F(DialogManagerTest, ParamTextItemTextsSelectionAndEnabling) {
    // Set before the dialog is made, as ^0 is replaced when the item windows get their text; both
    // places in the string receive it. The literal is split because A would be read as part of the
    // hex escape.
    ParamText(reinterpret_cast<const uint8_t*>("\x01"
                                               "A"),
              reinterpret_cast<const uint8_t*>("\x00"), reinterpret_cast<const uint8_t*>("\x00"),
              reinterpret_cast<const uint8_t*>("\x00"));
    DialogPtr dialog = Make(Ditl({Item(8, {0, 0, 20, 100}, "x^0y^0"), Item(16, {30, 0, 46, 100}, "hello")}));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(win32::WindowText(Child(dialog, 1)), "xAyA");
    int16_t type = 0;
    Handle text = nullptr;
    Rect rect{};
    // An old value of length 3, to show that an unknown handle leaves the output untouched.
    uint8_t out[256] = {3, 'o', 'l', 'd'};
    GetDialogItemText(reinterpret_cast<Handle>(0x42), out);
    EXPECT_EQ(out[0], 3) << "a handle never given by GetDialogItem";
    // GetDialogItem comes first: it records which item the handle belongs to, and
    // GetDialogItemText finds the window through that record.
    GetDialogItem(dialog, 1, &type, &text, &rect);
    GetDialogItemText(text, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), "xAyA");
    Handle edit = nullptr;
    GetDialogItem(dialog, 2, &type, &edit, &rect);
    // Changes the text directly in the window, to show that GetDialogItemText reads the window and
    // not a stored copy.
    win32::SetWindowTextA(Child(dialog, 2), "typed");
    GetDialogItemText(edit, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), "typed");
    EXPECT_EQ(SetDialogItemText(edit, reinterpret_cast<const uint8_t*>("\x03new")), 1);
    EXPECT_EQ(win32::WindowText(Child(dialog, 2)), "new");
    // Selecting all of an edit item.
    SelectDialogItemText(dialog, 2, 0, 32767);
    // Both start at -1 so that a message that writes nothing is noticed. The requested end of
    // 32767 is cut to the text's length, 3 for "new".
    int32_t start = -1;
    int32_t end = -1;
    win32::SendMessageA(Child(dialog, 2), win32::kEmGetSel, reinterpret_cast<win32::WParam>(&start),
                        reinterpret_cast<win32::LParam>(&end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(win32::GetFocus(), Child(dialog, 2));
    EXPECT_EQ(insideSetFocus, 0);
    // Only bit 128 changed: disabled, not moved.
    win32::Rect before;
    win32::GetWindowRect(Child(dialog, 2), &before);
    // rect still holds item 2's rectangle from GetDialogItem and edit is its handle, so 16 | 128 =
    // 144 differs from the present state in that one bit.
    SetDialogItem(dialog, 2, int16_t(16 | 128), edit, &rect);
    EXPECT_FALSE(win32::IsWindowEnabled(Child(dialog, 2)));
    win32::Rect after;
    win32::GetWindowRect(Child(dialog, 2), &after);
    EXPECT_EQ(before.left, after.left);
    EXPECT_EQ(before.top, after.top);
    SetDialogItem(dialog, 2, 16, edit, &rect);
    EXPECT_TRUE(win32::IsWindowEnabled(Child(dialog, 2)));
}

TEST_F(DialogManagerTest, TheModalLoop) {
    DialogPtr outer = Make(Ditl({Item(4, {0, 0, 20, 60}, "OK"), Item(4, {0, 70, 20, 130}, "No")}));
    ASSERT_NE(outer, nullptr);
    const int32_t depth = elvast::toolbox::ModalDepth();
    // A press reports its item number.
    win32::PostMessageA(Child(outer, 2), win32::kBmClick, 0, 0);
    int16_t hit = -1;
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 2);
    // Each ModalDialog takes one window off the modal stack, which is why outer is pushed again
    // before every later loop on it.
    EXPECT_EQ(elvast::toolbox::ModalDepth(), depth - 1) << "one pop per loop";
    // A nested loop restores the outer one's item-hit output.
    EMUL_PushModalHwnd(GetMacWindowPtrHwnd(outer));
    int16_t inner = -1;
    // Runs inside outer's loop: it builds a second dialog, ends that dialog's loop by a posted
    // click, and only then posts the click that ends outer's. The captured locals are still alive,
    // as the ModalDialog below returns only after that last click.
    Post([&] {
        DialogPtr nested = Make(Ditl({Item(4, {0, 0, 20, 60}, "A"), Item(4, {0, 70, 20, 130}, "B")}));
        win32::PostMessageA(Child(nested, 1), win32::kBmClick, 0, 0);
        ModalDialog(nullptr, &inner);
        win32::PostMessageA(Child(outer, 1), win32::kBmClick, 0, 0);
    });
    hit = -1;
    ModalDialog(nullptr, &hit);
    // Each variable gets its own loop's item. If the nested loop left its output in place, the
    // outer press would land in inner and hit would stay at -1.
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(hit, 1);
    // A message from another thread wakes the waiting loop.
    EMUL_PushModalHwnd(GetMacWindowPtrHwnd(outer));
    const win32::Hwnd no = Child(outer, 2);
    std::thread later([no] {
        // Gives the loop time to run out of messages and be waiting when the click arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        win32::PostMessageA(no, win32::kBmClick, 0, 0);
    });
    ModalDialog(nullptr, &hit);
    later.join();
    EXPECT_EQ(hit, 2);
    // The owner going away ends the loop with 0.
    EMUL_PushModalHwnd(GetMacWindowPtrHwnd(outer));
    Post([&] { win32::DestroyWindow(GetMacWindowPtrHwnd(outer)); });
    hit = -1;
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, 0);
}

TEST_F(DialogManagerTest, DlogResourcesAndTheCentredPosition) {
    ASSERT_EQ(InitResources(), 0);
    ASSERT_GT(OpenResFile(reinterpret_cast<const uint8_t*>("\x0BP:\\dlog.txt")), 0);
    EMUL_BeginEnableSearchResourcesInTextFiles();
    // The rectangle takes 8 bytes, then come a word and twice 4 bytes, the 'DITL' ID at offset 18
    // and the title's length at 20: 26 bytes with "Title". The explicit length of 4 keeps the zero
    // bytes, at which a plain literal would end.
    const auto dlog = [](int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t ditl) {
        std::string bytes;
        for (int16_t v : {top, left, bottom, right}) bytes += Id(v);
        bytes += Id(4) + std::string("\x01\x00\x00\x00", 4) + std::string(4, '\0') + Id(ditl) + "\x05Title";
        return bytes;
    };
    toolboxtest::AddResourceBytes(0x4449544C, 300, Ditl({Item(4, {0, 0, 20, 60}, "OK")}));
    toolboxtest::AddResourceBytes(0x444C4F47, 0, dlog(0, 0, 100, 200, 300));
    toolboxtest::AddResourceBytes(0x444C4F47, 1, dlog(10, 20, 110, 220, 300));
    toolboxtest::AddResourceBytes(0x444C4F47, 2, dlog(10, 20, 110, 220, 301)); // its 'DITL' is missing
    // 22 bytes end after the title's length of 5 and its first letter, so the title runs out of
    // the data.
    toolboxtest::AddResourceBytes(0x444C4F47, 3, dlog(10, 20, 110, 220, 300).substr(0, 22));
    DialogPtr centred = GetNewDialog(0, nullptr, nullptr);
    ASSERT_NE(centred, nullptr);
    made_.push_back(centred);
    const int16_t left = int16_t((win32::GetSystemMetrics(win32::kSmCxScreen) - 200) / 2);
    const int16_t top = int16_t((win32::GetSystemMetrics(win32::kSmCyScreen) - 100) / 2);
    EXPECT_EQ(RectText(centred->port.portRect),
              RectText(Rect{top, left, int16_t(top + 100), int16_t(left + 200)}));
    uint8_t title[256] = {};
    GetWTitle(centred, title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Title");
    DialogPtr placed = GetNewDialog(1, nullptr, nullptr);
    ASSERT_NE(placed, nullptr);
    made_.push_back(placed);
    EXPECT_EQ(RectText(placed->port.portRect), "10,20,110,220");
    EXPECT_EQ(GetNewDialog(2, nullptr, nullptr), nullptr) << "no 'DITL'";
    EXPECT_EQ(GetNewDialog(3, nullptr, nullptr), nullptr) << "the title past the end";
    EXPECT_EQ(GetNewDialog(4, nullptr, nullptr), nullptr) << "missing";
    EMUL_EndEnableSearchResourcesInTextFiles();
    EMUL_ShutdownResources();
}

// What the alert box showed when the script pressed its button: its place and its children.
TEST_F(DialogManagerTest, PictureItemsHoldBitmap10000PlusTheirId) {
    win32::HMODULE module = win32::LoadLibraryA(TEST_RESOURCE_MODULE);
    ASSERT_NE(module, nullptr);
    const win32::HInstance savedRes = hResInst;
    // Bitmaps are loaded while NewDialog builds the item windows, so hResInst needs to name the
    // module only during Make.
    hResInst = module;
    // Picture 7 has its bitmap 10007 in the module; picture 9 has none.
    DialogPtr dialog = Make(Ditl({Item(64, {0, 0, 20, 20}, Id(7)), Item(64, {0, 30, 20, 50}, Id(9))}));
    hResInst = savedRes;
    ASSERT_NE(dialog, nullptr);
    auto* bitmap = reinterpret_cast<gdi::HBITMAP>(win32::GetWindowLongPtrA(Child(dialog, 1), 0));
    ASSERT_NE(bitmap, nullptr);
    gdi::BitmapDescription description;
    ASSERT_EQ(gdi::GetObjectA(bitmap, sizeof description, &description), int32_t(sizeof description));
    EXPECT_EQ(description.width, 2);
    EXPECT_EQ(description.height, 1);
    // Read back at 24 bits: the resource's row, blue then red (bytes in B, G, R order).
    gdi::BitmapInfoHeader header{
        .size = sizeof(gdi::BitmapInfoHeader), .width = 2, .height = 1, .planes = 1, .bitCount = 24};
    // Rows of a 24-bit bitmap are padded to a multiple of 4: 2 pixels take 6 bytes, rounded up to
    // 8. The comparison below leaves out the two pad bytes.
    uint8_t row[8] = {};
    gdi::HDC dc = gdi::CreateCompatibleDC(nullptr);
    ASSERT_EQ(gdi::GetDIBits(dc, bitmap, 0, 1, row, &header, gdi::kDibRgbColors), 1);
    gdi::DeleteDC(dc);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 6), (std::vector<uint8_t>{0xFF, 0, 0, 0, 0, 0xFF}));
    EXPECT_EQ(win32::GetWindowLongPtrA(Child(dialog, 2), 0), 0) << "a missing bitmap leaves 0";
    // The picture window's owner frees its bitmap.
    gdi::DeleteObject(bitmap);
    win32::FreeLibrary(module);
}

TEST_F(DialogManagerTest, ItemWindowsGetTheStockGuiFont) {
    DialogPtr dialog = Make(Ditl({Item(4, {0, 0, 20, 60}, "OK"), Item(8, {30, 0, 50, 100}, "label"),
                                  Item(16, {60, 0, 70, 100}, "text")}));
    ASSERT_NE(dialog, nullptr);
    const auto gui = static_cast<win32::LResult>(reinterpret_cast<uintptr_t>(gdi::GetDefaultGuiFont()));
    // WM_GETFONT answers 0 for a control with no font set, so with a gui of 0 the comparisons
    // below would prove nothing.
    ASSERT_NE(gui, 0);
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(win32::SendMessageA(Child(dialog, id), win32::kWmGetFont, 0, 0), gui) << "item " << id;
}

// Filled by the watcher thread and read by the test only after joining it, so it needs no lock.
// Index 0 of texts and places is item 1.
struct SeenAlert {
    win32::Rect box;
    std::string caption;
    std::vector<std::string> texts;
    std::vector<win32::Rect> places;
    win32::Hwnd focus = 0;
    win32::Hwnd button = 0;
    win32::LResult icon = 0; // the static's icon
};

TEST_F(DialogManagerTest, AlertsFromAlrtDataAndTemplate10001) {
    win32::HMODULE module = win32::LoadLibraryA(TEST_RESOURCE_MODULE);
    ASSERT_NE(module, nullptr);
    win32::HInstance savedRes = hResInst;
    hResInst = module;
    win32::ResetDialogScript();
    win32::ResetMessageBoxes();
    ParamText(reinterpret_cast<const uint8_t*>("\x04"
                                               "file"),
              nullptr, nullptr, nullptr);
    // Disabled on purpose, so that finding it enabled afterwards proves that Alert enabled it.
    win32::EnableWindow(hWndMain, false);
    // The box as the script's press finds it.
    static SeenAlert seen;
    // A static needs no capture, so the watcher's lambda can use it by name; it also outlives the
    // test and must be cleared in case the test runs twice in one process.
    seen = SeenAlert{};
    // Alert doesn't return until a button is pressed, so the box has to be examined and clicked
    // from a second thread.
    std::thread watcher([] {
        // Until the box is built: its last item shows its text.
        win32::Hwnd box = 0;
        for (int i = 0; i < 1000; ++i) {
            box = win32::RunningDialog();
            if (box != 0 && win32::WindowText(win32::GetDlgItem(box, 3)) == "Lost file") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (box == 0) return;
        win32::GetWindowRect(box, &seen.box);
        seen.caption = win32::WindowText(box);
        for (int id = 1; id <= 3; ++id) {
            const win32::Hwnd child = win32::GetDlgItem(box, id);
            seen.texts.push_back(win32::WindowText(child));
            win32::Rect place;
            win32::GetWindowRect(child, &place);
            seen.places.push_back(place);
        }
        seen.button = win32::GetDlgItem(box, 1);
        seen.icon = win32::SendMessageA(win32::GetDlgItem(box, 3), win32::kStmGetIcon, 0, 0);
        seen.focus = win32::GetFocus();
        // Queued last: the click closes the box, and its windows couldn't be read after that.
        win32::QueueDialogClick(1);
    });
    const int16_t pressed = Alert(1, nullptr);
    watcher.join();
    EXPECT_EQ(pressed, 1);
    const int32_t width = 200 + 2 * win32::kDlgFrameWidth;
    const int32_t height = 80 + win32::kCaptionHeight + 2 * win32::kDlgFrameWidth + 3;
    EXPECT_EQ(seen.box.right - seen.box.left, width);
    EXPECT_EQ(seen.box.bottom - seen.box.top, height);
    EXPECT_EQ(seen.box.left, (win32::GetSystemMetrics(win32::kSmCxScreen) - width) / 2);
    EXPECT_EQ(seen.box.top, (win32::GetSystemMetrics(win32::kSmCyScreen) - height) / 3)
        << "a third from the top";
    EXPECT_EQ(seen.caption, "Main title") << "the owner's text";
    ASSERT_EQ(seen.texts.size(), 3u);
    EXPECT_EQ(seen.texts[0], "OK");
    EXPECT_EQ(seen.places[0].bottom - seen.places[0].top, 23) << "buttons at least 23 tall";
    EXPECT_EQ(seen.texts[1], "7") << "the user item shows the alert number";
    EXPECT_EQ(seen.places[1].bottom - seen.places[1].top, 14);
    EXPECT_EQ(seen.texts[2], "Lost file");
    EXPECT_EQ(seen.icon,
              static_cast<win32::LResult>(win32::LoadIconA(nullptr, win32::MakeIntResourceA(32513))));
    EXPECT_NE(seen.icon, 0) << "the system icon of the item's ID";
    EXPECT_EQ(seen.focus, seen.button) << "the default button has the focus";
    EXPECT_TRUE(win32::IsWindowEnabled(hWndMain));
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
    // Missing and broken descriptions: the message, and hWndMain enabled again.
    win32::EnableWindow(hWndMain, false);
    // Each failed alert returns 0, shows one message box and enables hWndMain, which was disabled
    // again above so that the earlier success can't hide a miss.
    EXPECT_EQ(Alert(3, nullptr), 0);
    EXPECT_EQ(Alert(2, nullptr), 0);
    const auto calls = win32::MessageBoxCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "Tondrel cannot load alert resource.");
    EXPECT_TRUE(win32::IsWindowEnabled(hWndMain));
    win32::ResetMessageBoxes();
    win32::ResetDialogScript();
    hResInst = savedRes;
    win32::FreeLibrary(module);
}

} // namespace
