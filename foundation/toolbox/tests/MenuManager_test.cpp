// Tests of the Menu Manager: items from metacharacter text, ids and item data, enable bits, inserting
// and deleting items with their renumbering, menus from 'MNUU' and 'CMNU' resources and their
// release, the menu-bar and hierarchical lists with their limits, pop-up selection with its start
// point and clipping, and column breaks.
#include "ToolboxTestSupport.h"

#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/MenuManager.h"
#include "foundation/toolbox/Profile.h"
#include "foundation/toolbox/ResourceManager.h"

#include "outside/win32-ui/Menus.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr OSType kMnuu = 0x4D4E5555; // 'MNUU'
constexpr OSType kCmnu = 0x434D4E55; // 'CMNU'

// The owner of menu commands, as a client's window procedure: WM_COMMAND becomes the pending choice.
win32::LResult MenuOwnerProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                             win32::LParam lParam) {
    if (message == win32::kWmCommand) {
        const uint32_t id = static_cast<uint32_t>(wParam & 0xFFFF);
        // A command id is menu x 256 + item, while a choice has the menu in its high word: id
        // 0x0603, item 3 of menu 6, becomes 0x00060003.
        gMenuSelect = (id >> 8) << 16 | (id & 0xFF);
        return 0;
    }
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

// Puts the length byte in front, as Toolbox strings need it: Open becomes the byte 4 and four
// letters. One byte holds the length, so the text must not exceed 255 characters.
std::string Text(const char* plain) {
    return std::string(1, static_cast<char>(std::strlen(plain))) + plain;
}

using toolboxtest::P;

// Gives the text as Win32 holds it, with doubled ampersands and the tab before a shortcut.
// Positions count from 0, Toolbox items from 1.
std::string WinText(win32::HMenu menu, uint32_t position) {
    char text[256] = {};
    win32::GetMenuStringA(menu, position, text, sizeof text, win32::kMfByPosition);
    return text;
}

uintptr_t ItemData(win32::HMenu menu, uint32_t position) {
    win32::MenuItemInfoA info;
    info.mask = win32::kMiimData;
    EXPECT_TRUE(win32::GetMenuItemInfoA(menu, position, true, &info));
    return info.itemData;
}

win32::HMenu Win(MenuHandle menu) {
    return static_cast<win32::HMenu>((*menu)->menu);
}

// An 'MNUU' / 'CMNU' body: the count, then per item its text and six little-endian values.
struct ItemRow {
    std::string text;
    // Value 0 is the icon and value 1 the command key. A key of 27 marks an item with a submenu,
    // whose menu id is then value 2.
    int16_t values[6];
};
// A count from the caller replaces the real one, so that a test can write a header promising more
// items than follow. With one item, Cut, the body is 2 + 4 + 12 = 18 bytes.
std::string MenuBytes(const std::vector<ItemRow>& items, int count = -1) {
    std::string bytes;
    const int n = count < 0 ? static_cast<int>(items.size()) : count;
    bytes += static_cast<char>(n & 0xFF);
    bytes += static_cast<char>(n >> 8);
    for (const ItemRow& item : items) {
        bytes += item.text;
        bytes += '\0';
        for (int16_t v : item.values) {
            bytes += static_cast<char>(v & 0xFF);
            bytes += static_cast<char>((v >> 8) & 0xFF);
        }
    }
    return bytes;
}

class MenuManagerTest : public toolboxtest::GraphicsTest {
protected:
    void SetUp() override {
        // The main window comes first, so that the default port, the owner of pop-up menus, is bound
        // to it.
        static const bool registered = [] {
            // The lambda runs once in the process, because registering the same class name again
            // would fail; later tests reuse the stored result.
            win32::WndClassA owner;
            owner.windowProc = MenuOwnerProc;
            owner.className = "MenuOwnerWindow";
            return win32::RegisterClassA(&owner) != 0;
        }();
        ASSERT_TRUE(registered);
        savedMain_ = hWndMain;
        savedBar_ = hMenuMain;
        hWndMain =
            win32::CreateWindowExA(0, "MenuOwnerWindow", "Main", 0, 50, 40, 400, 300, 0, 0, nullptr, nullptr);
        GraphicsTest::SetUp();
        hMenuMain = win32::CreateMenu();
        gMenuSelect = 0;
        gWinNT3 = 0;
        EMUL_SetMenuHelpContextID(0);
        InitMenus();
        // Taken last, when the bar already exists, so that a difference comes from the test's own
        // menus.
        liveBefore_ = win32::LiveMenusForTesting();
    }
    // InitMenus destroys the listed menus while the bar still exists. The bar and the window go
    // next, and only then can the globals that name them take back their saved values.
    void TearDown() override {
        InitMenus();
        EMUL_SetMenuHelpContextID(0);
        win32::SetPopupScriptForTesting(nullptr);
        win32::SetMonitorsForTesting({});
        win32::DestroyMenu(hMenuMain);
        win32::DestroyWindow(hWndMain);
        hWndMain = savedMain_;
        hMenuMain = savedBar_;
        gMenuSelect = 0;
        EMUL_ShutdownResources();
        EMUL_EndEnableSearchResourcesInTextFiles();
        GraphicsTest::TearDown();
    }
    // The resource system has to be up before a file is opened. The searching of text files is
    // switched on last, and TearDown ends it again.
    void OpenMenuResources() {
        ASSERT_EQ(InitResources(), 0);
        ASSERT_GT(OpenResFile(P(Text("P:\\menus.txt"))), 0);
        EMUL_BeginEnableSearchResourcesInTextFiles();
    }
    static void AddNamed(OSType type, int16_t id, const std::string& bytes, const char* name) {
        Handle data = NewHandle(Size(bytes.size()));
        ASSERT_NE(data, nullptr);
        std::memcpy(*data, bytes.data(), bytes.size());
        AddResource(data, type, id, P(Text(name)));
        ASSERT_EQ(ResError(), 0);
        // After AddResource the handle belongs to the resource map, so it is released as a
        // resource, not disposed of as plain memory.
        ReleaseResource(data);
    }
    win32::Hwnd savedMain_ = 0;
    win32::HMenu savedBar_ = 0;
    size_t liveBefore_ = 0;
};

// Semicolons part the items. Here /O sets the command key, ( grays the item, - makes a separator,
// !x sets the mark, ^3 the icon, and B and U the styles bold (1) and underline (4), together 5.
// The signs are taken out of the shown text, so the first item reads Open.
TEST_F(MenuManagerTest, AppendReadsMetacharacters) {
    MenuHandle menu = NewMenu(5, P(Text("File")));
    ASSERT_NE(menu, nullptr);
    // A new menu has only bit 0 set, the one for the menu as a whole.
    EXPECT_EQ((*menu)->enableFlags, 1u);
    MacAppendMenu(menu, P(Text("Open/O;(Close;-;Quit!x^3<BU")));
    ASSERT_EQ(CountMItems(menu), 4);
    ASSERT_EQ(win32::GetMenuItemCount(Win(menu)), 4);
    for (int i = 0; i < 4; ++i) {
        // The ids are 5 x 256 + 1 to 4, so 1281 to 1284. With no help context set, the item data
        // repeats the id.
        EXPECT_EQ(win32::GetMenuItemID(Win(menu), i), uint32_t(5 * 256 + i + 1)) << i;
        EXPECT_EQ(ItemData(Win(menu), uint32_t(i)), uintptr_t(5 * 256 + i + 1)) << i;
    }
    EXPECT_EQ(WinText(Win(menu), 0), "Open");
    int16_t value = 0;
    GetItemCmd(menu, 1, &value);
    EXPECT_EQ(value, 'O');
    EXPECT_EQ(win32::GetMenuState(Win(menu), 1, win32::kMfByPosition) & win32::kMfGrayed, win32::kMfGrayed);
    EXPECT_EQ(win32::GetMenuState(Win(menu), 0, win32::kMfByPosition) & win32::kMfGrayed, 0u);
    EXPECT_NE(win32::GetMenuState(Win(menu), 2, win32::kMfByPosition) & win32::kMfSeparator, 0u);
    const MenuItemRecord* quit = elvast::toolbox::MenuItemAt(menu, 4);
    EXPECT_EQ(Text("Quit"), std::string(reinterpret_cast<const char*>(quit->text), quit->text[0] + 1));
    EXPECT_EQ(quit->mark, 'x');
    // The icon is kept as the character '3', not as the number 3.
    EXPECT_EQ(quit->icon, '3');
    EXPECT_EQ(quit->style, 1 | 4);
    EXPECT_EQ(quit->position, 4);
    EXPECT_EQ(quit->firstNumber, 4);
    // An empty text adds nothing.
    MacAppendMenu(menu, P(Text(";;")));
    EXPECT_EQ(CountMItems(menu), 4);
    DisposeMenu(menu);
    EXPECT_EQ(win32::LiveMenusForTesting(), liveBefore_);
}

TEST_F(MenuManagerTest, ItemDataIsTheHelpContextWhenSetAndNoneOnNT3) {
    EMUL_SetMenuHelpContextID(4711);
    MenuHandle menu = NewMenu(2, P(Text("Help")));
    MacAppendMenu(menu, P(Text("Index")));
    EXPECT_EQ(ItemData(Win(menu), 0), 4711u);
    EMUL_SetMenuHelpContextID(0);
    gWinNT3 = 1;
    // The item data is chosen when the item is added, so the help context and gWinNT3 have to be
    // set before the append.
    MacAppendMenu(menu, P(Text("About")));
    EXPECT_EQ(ItemData(Win(menu), 1), 0u);
    gWinNT3 = 0;
    DisposeMenu(menu);
}

// Win32 takes a single & as the sign for an underlined access key, so the text is stored doubled;
// GetMenuItemText undoes this for its caller.
TEST_F(MenuManagerTest, AmpersandsAreDoubledForTheMenuAndShownSingle) {
    MenuHandle menu = NewMenu(3, P(Text("Edit")));
    MacAppendMenu(menu, P(Text("A&B")));
    EXPECT_EQ(WinText(Win(menu), 0), "A&&B");
    uint8_t text[256] = {};
    GetMenuItemText(menu, 1, text);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "A&B");
    DisposeMenu(menu);
}

// Bit 0 stands for the whole menu and bit n for item n. Clearing bit 2 turns 0xFFFFFFFF into
// 0xFFFFFFFB, and clearing bit 0 after it gives 0xFFFFFFFA.
TEST_F(MenuManagerTest, EnableBits) {
    MenuHandle menu = NewMenu(4, P(Text("View")));
    MacAppendMenu(menu, P(Text("One;Two;Three")));
    (*menu)->enableFlags = 0xFFFFFFFF;
    DisableItem(menu, 40); // beyond the 31 enable bits: nothing
    EXPECT_EQ((*menu)->enableFlags, 0xFFFFFFFFu);
    DisableItem(menu, 2);
    EXPECT_EQ((*menu)->enableFlags, 0xFFFFFFFBu);
    EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
    EXPECT_TRUE(IsMenuItemEnabled(menu, 3));
    EXPECT_EQ(win32::GetMenuState(Win(menu), 1, win32::kMfByPosition) & win32::kMfGrayed, win32::kMfGrayed);
    DisableItem(menu, 0); // the whole menu: bit 0 off, every item gray, item bits kept
    EXPECT_EQ((*menu)->enableFlags, 0xFFFFFFFAu);
    // Items 1 and 3 still have their own bits set, but the cleared bit 0 overrules them.
    for (int16_t item : {1, 3, 40}) EXPECT_FALSE(IsMenuItemEnabled(menu, item)) << item;
    EXPECT_FALSE(MenuHasEnabledItems(menu));
    EXPECT_EQ(win32::GetMenuState(Win(menu), 2, win32::kMfByPosition) & win32::kMfGrayed, win32::kMfGrayed);
    // Enabling an item of a menu outside the menu bar enables the menu too.
    EnableItem(menu, 2);
    EXPECT_EQ((*menu)->enableFlags, 0xFFFFFFFFu);
    EXPECT_EQ(win32::GetMenuState(Win(menu), 1, win32::kMfByPosition) & win32::kMfGrayed, 0u);
    EXPECT_TRUE(MenuHasEnabledItems(menu));
    EXPECT_FALSE(MenuHasEnabledItems(nullptr));
    DisposeMenu(menu);
}

// After an insertion or deletion the ids, the item data and the stored positions must again run
// from 1 without gaps; otherwise a choice would name the wrong item. An index past the end appends
// on insertion and does nothing on deletion.
TEST_F(MenuManagerTest, InsertAndDeleteRenumber) {
    MenuHandle menu = NewMenu(7, P(Text("Tools")));
    MacAppendMenu(menu, P(Text("A;B;C")));
    MacInsertMenuItem(menu, P(Text("D")), 99); // after the end: appended
    ASSERT_EQ(CountMItems(menu), 4);
    EXPECT_EQ(WinText(Win(menu), 3), "D");
    EXPECT_EQ(win32::GetMenuItemID(Win(menu), 3), 7u * 256 + 4);
    MacInsertMenuItem(menu, P(Text("(-")), -3); // before the first: a separator
    ASSERT_EQ(CountMItems(menu), 5);
    EXPECT_NE(win32::GetMenuState(Win(menu), 0, win32::kMfByPosition) & win32::kMfSeparator, 0u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(win32::GetMenuItemID(Win(menu), i), uint32_t(7 * 256 + i + 1)) << i;
        EXPECT_EQ(elvast::toolbox::MenuItemAt(menu, i + 1)->position, i + 1) << i;
    }
    EXPECT_EQ(WinText(Win(menu), 1), "A");
    DeleteMenuItem(menu, 1); // back to A, B, C, D
    DeleteMenuItem(menu, 2); // A, C, D: the old items 3 and 4 become + 2 and + 3
    ASSERT_EQ(CountMItems(menu), 3);
    EXPECT_EQ(WinText(Win(menu), 1), "C");
    EXPECT_EQ(win32::GetMenuItemID(Win(menu), 1), 7u * 256 + 2);
    EXPECT_EQ(win32::GetMenuItemID(Win(menu), 2), 7u * 256 + 3);
    EXPECT_EQ(ItemData(Win(menu), 2), 7u * 256 + 3);
    EXPECT_EQ(elvast::toolbox::MenuItemAt(menu, 3)->position, 3);
    DeleteMenuItem(menu, 9);
    EXPECT_EQ(CountMItems(menu), 3);
    DisposeMenu(menu);
}

TEST_F(MenuManagerTest, SetTextKeepsTheShortcutAndTheState) {
    MenuHandle menu = NewMenu(8, P(Text("Go")));
    MacAppendMenu(menu, P(Text("Old;(Gray")));
    SetMenuItemText(menu, 1, P(Text("Old\tCtrl+N")));
    // The new text has no tab, so the old part from the tab on is kept behind it. The literal call
    // below replaces everything, shortcut included.
    SetMenuItemText(menu, 1, P(Text("New & more")));
    EXPECT_EQ(WinText(Win(menu), 0), "New && more\tCtrl+N");
    SetMenuItemLiteralText(menu, 1, P(Text("Plain")));
    EXPECT_EQ(WinText(Win(menu), 0), "Plain");
    // Changing the text must not reset the item's gray state or its id.
    SetMenuItemText(menu, 2, P(Text("Still gray")));
    EXPECT_EQ(win32::GetMenuState(Win(menu), 1, win32::kMfByPosition) & win32::kMfGrayed, win32::kMfGrayed);
    EXPECT_EQ(win32::GetMenuItemID(Win(menu), 1), 8u * 256 + 2);
    // Metacharacters are not read here: the semicolon stays in the text and one item is added, not
    // two.
    AppendMenuItemText(menu, P(Text("x;y")));
    EXPECT_EQ(CountMItems(menu), 3);
    EXPECT_EQ(WinText(Win(menu), 2), "x;y");
    DisposeMenu(menu);
}

TEST_F(MenuManagerTest, MenusFromResources) {
    OpenMenuResources();
    AddNamed(kMnuu, 9,
             MenuBytes({{"Open#1", {0, 'O', 0, 0, 1, 1}},
                        {"-", {0, 0, 0, 0, 2, 2}},
                        {"More", {0, 27, 12, 0, 3, 3}},
                        {"Plain", {5, 0, 0, 1, 4, 4}}}),
             "Popup");
    MenuHandle menu = MacGetMenu(9);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(MacGetMenu(9), menu);
    // A menu from 'MNUU' gets 1 here, one from 'CMNU' gets 0.
    EXPECT_EQ((*menu)->menuProc, 1);
    EXPECT_EQ((*menu)->menuWidth, 300);
    EXPECT_EQ((*menu)->enableFlags, 0xFFFFFFFFu);
    uint8_t title[256] = {};
    GetMenuTitle(menu, title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title), title[0] + 1), Text("Popup"));
    ASSERT_EQ(CountMItems(menu), 4);
    // The key value 'O' becomes a Ctrl+O shortcut, placed before the part of the text that starts
    // with #.
    EXPECT_EQ(WinText(Win(menu), 0), "Open\tCtrl+O#1");
    EXPECT_NE(win32::GetMenuState(Win(menu), 1, win32::kMfByPosition) & win32::kMfSeparator, 0u);
    EXPECT_EQ(WinText(Win(menu), 3), "Plain");
    EXPECT_EQ(win32::GetMenuItemID(Win(menu), 3), 9u * 256 + 4);
    // Key 27 with value 12 asks for menu 12 as submenu. No such menu has been inserted, so the
    // field holds all ones, the sign of a waiting item.
    EXPECT_EQ(elvast::toolbox::MenuItemAt(menu, 3)->submenu, reinterpret_cast<void*>(~uintptr_t(0)));
    EXPECT_EQ(elvast::toolbox::MenuItemAt(menu, 4)->icon, 5);
    int16_t id = 0;
    OSType type = 0;
    GetResInfo(reinterpret_cast<Handle>(menu), &id, &type, title);
    // Once loaded, the menu is listed under a type of its own instead of 'MNUU', with its id
    // unchanged.
    EXPECT_EQ(type, 0x484D4E55u); // 'HMNU'
    EXPECT_EQ(id, 9);
    // Releasing it destroys its Win32 menu and forgets it.
    const win32::HMenu win = Win(menu);
    // Listed first, so the test can see that ReleaseResource also takes the menu off the list;
    // otherwise GetMenuHandle would return a dead handle.
    MacInsertMenu(menu, -1);
    EXPECT_EQ(GetMenuHandle(9), menu);
    ReleaseResource(reinterpret_cast<Handle>(menu));
    EXPECT_FALSE(win32::IsMenu(win));
    EXPECT_EQ(GetMenuHandle(9), nullptr);
    MenuHandle again = MacGetMenu(9);
    ASSERT_NE(again, nullptr);
    DisposeMenu(again);
    EXPECT_EQ(win32::LiveMenusForTesting(), liveBefore_);
}

TEST_F(MenuManagerTest, BarMenusAndBrokenResources) {
    OpenMenuResources();
    AddNamed(kCmnu, 10, MenuBytes({{"Cut", {0, 0, 0, 0, 1, 1}}}), "Bar");
    AddNamed(kCmnu, 11, MenuBytes({{"Cut", {0, 0, 0, 0, 1, 1}}}, 2), "Short");
    std::string cut = MenuBytes({{"Cut", {0, 0, 0, 0, 1, 1}}});
    cut.resize(cut.size() - 1);
    AddNamed(kMnuu, 12, cut, "Cut");
    AddNamed(kMnuu, 13, "\x01", "Tiny");
    MenuHandle bar = MacGetMenu(10);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ((*bar)->menuProc, 0);
    int16_t id = 0;
    OSType type = 0;
    uint8_t name[256] = {};
    GetResInfo(reinterpret_cast<Handle>(bar), &id, &type, name);
    EXPECT_EQ(type, 0x48434D4Eu); // 'HCMN'
    // Resource 11 promises two items and has one, 12 lacks its last byte, 13 is shorter than the
    // two-byte count, and 14 was not added. All give null, and the live count below shows that no
    // half-built menu stays behind.
    for (int16_t broken : {11, 12, 13, 14}) EXPECT_EQ(MacGetMenu(broken), nullptr) << broken;
    DisposeMenu(bar);
    EXPECT_EQ(win32::LiveMenusForTesting(), liveBefore_);
}

TEST_F(MenuManagerTest, MenuBarListAndItsLimit) {
    const uint32_t draws = win32::MenuBarDrawsForTesting();
    std::vector<MenuHandle> menus;
    // The bar holds 50 menus. The 51st, id 150, is refused: it gets no bar item, no redraw and no
    // entry in the list.
    for (int16_t i = 0; i < 51; ++i) {
        menus.push_back(NewMenu(static_cast<int16_t>(100 + i), P(Text("M"))));
        MacInsertMenu(menus.back(), 0);
    }
    EXPECT_EQ(win32::GetMenuItemCount(hMenuMain), 50);
    EXPECT_EQ(win32::MenuBarDrawsForTesting(), draws + 50);
    EXPECT_EQ(GetMenuHandle(149), menus[49]);
    EXPECT_EQ(GetMenuHandle(150), nullptr);
    MacInsertMenu(menus[50], 101); // full: refused
    EXPECT_EQ(win32::GetMenuItemCount(hMenuMain), 50);
    // The refused menu is in no list, so InitMenus would not destroy it.
    DisposeMenu(menus[50]);
    InitMenus();
    EXPECT_EQ(GetMenuHandle(100), nullptr);
    EXPECT_EQ(win32::GetMenuItemCount(hMenuMain), 50); // the bar's items now name destroyed menus
    // Going from the last position down keeps the remaining positions valid.
    for (int i = 49; i >= 0; --i) win32::RemoveMenu(hMenuMain, uint32_t(i), win32::kMfByPosition);

    MenuHandle first = NewMenu(1, P(Text("First")));
    MenuHandle second = NewMenu(2, P(Text("Second")));
    MacInsertMenu(first, 0);
    MacInsertMenu(second, 1); // before menu 1: index 0, without a redraw
    EXPECT_EQ(win32::GetSubMenu(hMenuMain, 0), Win(second));
    EXPECT_EQ(WinText(hMenuMain, 0), "Second");
    MacAppendMenu(first, P(Text("a;b")));
    DisableItem(first, 0);
    // For a menu in the bar, enabling an item leaves bit 0 alone. The flags go from 1 to 0 to 4,
    // so item 2 is enabled while item 1, whose bit was not set, is gray like the title.
    EnableItem(first, 2);
    MacDrawMenuBar(); // the title follows bit 0, the items their own bits (NewMenu sets bit 0 alone)
    EXPECT_EQ(win32::GetMenuState(hMenuMain, 1, win32::kMfByPosition) & win32::kMfGrayed, win32::kMfGrayed);
    EXPECT_EQ(win32::GetMenuState(hMenuMain, 0, win32::kMfByPosition) & win32::kMfGrayed, 0u);
    EXPECT_EQ(win32::GetMenuState(Win(first), 0, win32::kMfByPosition) & win32::kMfGrayed, win32::kMfGrayed);
    EXPECT_EQ(win32::GetMenuState(Win(first), 1, win32::kMfByPosition) & win32::kMfGrayed, 0u);
    // Taking a menu off the bar does not destroy it, so second is still disposed of below. The
    // other one stays listed and is left to InitMenus in TearDown.
    MacDeleteMenu(2);
    EXPECT_EQ(GetMenuHandle(2), nullptr);
    EXPECT_EQ(GetMenuHandle(1), first);
    DisposeMenu(second);
}

TEST_F(MenuManagerTest, HierarchicalMenus) {
    MenuHandle parent = NewMenu(20, P(Text("Parent")));
    // The mark \x1E is menu id 30 and the key \x1B is 27, the sign of a submenu, so item 1 waits
    // for menu 30. The / and ; behind the escapes are no hex digits and so end them.
    MacAppendMenu(parent, P(Text("Sub!\x1E/\x1B;Other")));
    MacInsertMenu(parent, 0);
    MenuHandle sub = NewMenu(30, P(Text("Child")));
    MacInsertMenu(sub, -1); // the waiting item shows it
    EXPECT_EQ(win32::GetSubMenu(Win(parent), 0), Win(sub));
    // A waiting item takes the title of the submenu that arrives. SetMenuItemHierarchicalID, used
    // for item 2 below, leaves the item's text alone.
    EXPECT_EQ(WinText(Win(parent), 0), "Child");
    EXPECT_EQ(elvast::toolbox::MenuItemAt(parent, 1)->submenu, static_cast<void*>(sub));
    int16_t id = 0;
    EXPECT_EQ(GetMenuItemHierarchicalID(parent, 1, &id), 0);
    EXPECT_EQ(id, 30);
    MenuHandle loose = NewMenu(31, P(Text("Loose")));
    MacInsertMenu(loose, -1);
    EXPECT_EQ(GetMenuHandle(31), loose);
    EXPECT_EQ(SetMenuItemHierarchicalID(parent, 2, 31), 0);
    EXPECT_EQ(win32::GetSubMenu(Win(parent), 1), Win(loose));
    EXPECT_EQ(WinText(Win(parent), 1), "Other");
    // Marks check ordinary items.
    MacAppendMenu(parent, P(Text("Check")));
    // This item has no submenu, so its mark shows as a check, and 0 takes it off.
    SetItemMark(parent, 3, 18);
    EXPECT_NE(win32::GetMenuState(Win(parent), 2, win32::kMfByPosition) & win32::kMfChecked, 0u);
    SetItemMark(parent, 3, 0);
    EXPECT_EQ(win32::GetMenuState(Win(parent), 2, win32::kMfByPosition) & win32::kMfChecked, 0u);
    DisposeMenu(sub);
}

TEST_F(MenuManagerTest, PopUpSelection) {
    MenuHandle menu = NewMenu(6, P(Text("Pop")));
    MacAppendMenu(menu, P(Text("a;b;c;d")));
    const uint32_t calls = win32::PopupCallsForTesting();
    // A choice that is already pending is returned and cleared without opening a pop-up.
    gMenuSelect = 0x00060002;
    EXPECT_EQ(PopUpMenuSelect(menu, 100, 30, 1), 0x00060002);
    EXPECT_EQ(gMenuSelect, 0u);
    EXPECT_EQ(win32::PopupCallsForTesting(), calls);

    // The script plays the user's part and picks position 2, whose id 0x0603 gives the result
    // 0x00060003.
    win32::SetPopupScriptForTesting(
        [](const win32::PopupCall& call) { return win32::GetMenuItemID(call.menu, 2); });
    // Item 3 at top 100: its top lines up, so the menu starts 4 + two rows higher, in screen
    // coordinates of hWndMain's client (50, 40 here).
    win32::Point origin{0, 0};
    win32::ClientToScreen(hWndMain, &origin);
    EXPECT_EQ(PopUpMenuSelect(menu, 100, 30, 3), 0x00060003);
    win32::PopupCall call = win32::LastPopupCallForTesting();
    EXPECT_EQ(call.x, origin.x + 30);
    EXPECT_EQ(call.y, origin.y + 100 - 4 - 2 * win32::kMenuRowHeight);
    EXPECT_EQ(gTrackingPopup, 0);
    // Clipping keeps the menu 10 pixels inside the screen's bottom and right.
    win32::SetMonitorsForTesting({{{0, 0, 640, 480}, {0, 0, 640, 480}}});
    PopUpMenuSelect(menu, 470, 630, 1);
    call = win32::LastPopupCallForTesting();
    EXPECT_EQ(call.y, 480 - 4 * win32::kMenuRowHeight - 10);
    EXPECT_EQ(call.x, 640 - win32::kMenuColumnWidth - 10);
    PopUpMenuSelect(menu, -500, -500, 1);
    call = win32::LastPopupCallForTesting();
    // At the top and left the menu stops at the screen's edge itself, without the 10-pixel margin.
    EXPECT_EQ(call.x, 0);
    EXPECT_EQ(call.y, 0);
    ASSERT_EQ(EMUL_SetProfileInt("MenuClipping", 0), 0);
    PopUpMenuSelect(menu, 470, 630, 1);
    call = win32::LastPopupCallForTesting();
    // With clipping off, the menu may run off the screen. Item 1 starts at the given top, without
    // the 4-pixel shift seen for item 3.
    EXPECT_EQ(call.y, origin.y + 470);
    EXPECT_EQ(call.x, origin.x + 630);
    win32::SetPopupScriptForTesting(nullptr);
    // Without a script nothing is picked, and the result is 0.
    EXPECT_EQ(PopUpMenuSelect(menu, 0, 0, 1), 0);
    DisposeMenu(menu);
}

TEST_F(MenuManagerTest, ColumnBreaksFitTheScreen) {
    // 200 pixels of 20-pixel rows: 8 rows a column for most menus, 11 for menu 2 and 10 for menu 6.
    win32::SetMonitorsForTesting({{{0, 0, 640, 200}, {0, 0, 640, 200}}});
    struct Row {
        int16_t menuID;
        int rows;
    };
    for (const Row row : {Row{7, 8}, Row{2, 11}, Row{6, 10}}) {
        MenuHandle menu = NewMenu(row.menuID, P(Text("Long")));
        for (int i = 0; i < 25; ++i) MacAppendMenu(menu, P(Text("x")));
        win32::MenuItemInfoA info;
        info.mask = win32::kMiimFType;
        info.type = win32::kMftMenuBreak;
        win32::SetMenuItemInfoA(Win(menu), 5, true, &info); // a break where none belongs
        // The second pass gets a menu that is already split and expects the same breaks, so
        // splitting again must change nothing.
        for (uint8_t nt3 : {0, 1}) {
            gWinNT3 = nt3;
            EXPECT_TRUE(SplitMenuForScreen(row.menuID, Win(menu)));
            for (int i = 0; i < 25; ++i) {
                const bool broken = (win32::GetMenuState(Win(menu), uint32_t(i), win32::kMfByPosition) &
                                     win32::kMfMenuBreak) != 0;
                // A new column starts at the multiples of the row count, except 0: positions 8, 16
                // and 24 for menu 7, 11 and 22 for menu 2, 10 and 20 for menu 6.
                EXPECT_EQ(broken, i > 0 && i % row.rows == 0) << row.menuID << " item " << i;
            }
        }
        gWinNT3 = 0;
        DisposeMenu(menu);
    }
}

TEST_F(MenuManagerTest, FixedAnswers) {
    // Starts non-null, so the null expected below must have been written by the call.
    void* table = &table;
    EXPECT_FALSE(MakeAccelTable(&table));
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(MenuKey('a'), 0);
    EXPECT_FALSE(SystemEdit(3));
    gMenuSelect = 0x00010002;
    EXPECT_EQ(MenuSelect(Point{}), 0x00010002);
    // Reading the choice clears it, so a second call without a new command gives 0.
    EXPECT_EQ(MenuSelect(Point{}), 0);
}

} // namespace
