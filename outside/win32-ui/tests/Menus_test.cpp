// Tests of the menu stand-in: items by command and by position, submenus destroyed with their item or
// kept, item data kept across a rewrite, layout by a window made with the menu, and scripted pop-ups.
#include "outside/win32-ui/Menus.h"

#include "PostedMessages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace win32;

// Builds pop-up menus, edits them by command id and by position, and reads the items, their layout
// and the posted choices back. The menus are plain handles that each test destroys itself; a
// submenu belongs to the item that holds it until RemoveMenu detaches it. ItemText reads by
// position into a zeroed buffer, so it answers an empty string if nothing is written.
std::string ItemText(HMenu menu, uint32_t position) {
    char text[64] = {};
    GetMenuStringA(menu, position, text, sizeof text, kMfByPosition);
    return text;
}

TEST(MenusTest, ItemsByCommandAndPosition) {
    const HMenu menu = CreatePopupMenu();
    const HMenu sub = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuA(sub, kMfString, 21, "inner"));
    ASSERT_TRUE(AppendMenuA(menu, kMfString, 11, "one"));
    // With the pop-up flag the id argument carries the submenu's handle, so the item has no
    // command id and GetMenuItemID answers kMenuNoItem.
    ASSERT_TRUE(AppendMenuA(menu, kMfPopup, sub, "more"));
    ASSERT_TRUE(InsertMenuA(menu, 11, kMfByCommand | kMfGrayed, 10, "zero"));      // before the item of id 11
    ASSERT_TRUE(InsertMenuA(menu, 99, kMfByPosition | kMfSeparator, 12, nullptr)); // past the end: appended
    // The order is now "zero" (10), "one" (11), "more" with the submenu, and the separator (12),
    // at positions 0 to 3.
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_EQ(ItemText(menu, 0), "zero");
    EXPECT_EQ(GetMenuState(menu, 0, kMfByPosition), kMfGrayed);
    EXPECT_EQ(GetMenuState(menu, 2, kMfByPosition), kMfPopup);
    EXPECT_EQ(GetMenuState(menu, 3, kMfByPosition), kMfSeparator);
    EXPECT_EQ(GetMenuItemID(menu, 2), kMenuNoItem);
    EXPECT_EQ(GetSubMenu(menu, 2), sub);
    // The answer is the state before the change, so 0 means it was unchecked.
    EXPECT_EQ(CheckMenuItem(menu, 21, kMfByCommand | kMfChecked), 0u); // found inside the submenu
    EXPECT_EQ(GetMenuState(sub, 0, kMfByPosition), kMfChecked);
    EXPECT_EQ(GetMenuState(menu, 77, kMfByCommand), kMenuNoItem);
    // Position 4 is one past the last item. Inserting past the end appends, but deleting there
    // fails.
    EXPECT_FALSE(DeleteMenu(menu, 4, kMfByPosition));

    MenuItemInfoA info;
    // The mask names the fields a call reads or fills; here that is the item data alone.
    info.mask = kMiimData;
    info.itemData = 0xABCD;
    ASSERT_TRUE(SetMenuItemInfoA(menu, 1, true, &info));
    ASSERT_TRUE(ModifyMenuA(menu, 1, kMfByPosition | kMfChecked, 13, "uno"));
    // Cleared so that the value checked below must come from the menu. ModifyMenuA replaced the
    // flags, the id and the text, but not the data.
    info.itemData = 0;
    ASSERT_TRUE(GetMenuItemInfoA(menu, 1, true, &info));
    EXPECT_EQ(info.itemData, 0xABCDu);
    EXPECT_EQ(GetMenuItemID(menu, 1), 13u);

    ASSERT_TRUE(RemoveMenu(menu, 2, kMfByPosition)); // the submenu stays
    EXPECT_TRUE(IsMenu(sub));
    ASSERT_TRUE(InsertMenuA(menu, 0, kMfByPosition | kMfPopup, sub, "again"));
    ASSERT_TRUE(DeleteMenu(menu, 0, kMfByPosition)); // the submenu goes with its item
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(DestroyMenu(menu));
    // A destroyed menu counts -1 items, which keeps it apart from an empty one.
    EXPECT_EQ(GetMenuItemCount(menu), -1);
}

TEST(MenusTest, LayoutComesWithAWindowAndBreaksStartColumns) {
    const HMenu menu = CreatePopupMenu();
    for (uint32_t id = 1; id <= 3; ++id) AppendMenuA(menu, kMfString, id, "item");
    MenuItemInfoA info;
    info.mask = kMiimFType;
    info.type = kMftMenuBreak;
    // Position 2 is the third item: the first two stack in column 0, and this one starts column 1
    // at the top.
    SetMenuItemInfoA(menu, 2, true, &info);
    Rect rect;
    EXPECT_FALSE(GetMenuItemRect(0, menu, 0, &rect));
    const Hwnd window = CreateWindowExA(0, "static", "static_hack", 0, 0, 0, 0, 0, 0, menu, nullptr, nullptr);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(GetMenu(window), menu);
    // The layout made for the window outlives it, so the rectangles can still be read.
    DestroyWindow(window);
    ASSERT_TRUE(GetMenuItemRect(0, menu, 1, &rect));
    EXPECT_EQ(rect.top, kMenuRowHeight);
    EXPECT_EQ(rect.bottom, 2 * kMenuRowHeight);
    ASSERT_TRUE(GetMenuItemRect(0, menu, 2, &rect));
    EXPECT_EQ(rect.left, kMenuColumnWidth);
    EXPECT_EQ(rect.top, 0);
    AppendMenuA(menu, kMfString, 4, "more"); // a change forgets the layout
    EXPECT_FALSE(GetMenuItemRect(0, menu, 0, &rect));
    DestroyMenu(menu);
}

TEST(MenusTest, PopupChoiceIsPostedToTheOwner) {
    const Hwnd owner = CreateWindowExA(0, "static", "owner", 0, 0, 0, 10, 10, 0, 0, nullptr, nullptr);
    const HMenu menu = CreatePopupMenu();
    AppendMenuA(menu, kMfString, 0x0602, "b");
    // The script plays the user: a pop-up at x 5 chooses the item, any other x dismisses the menu
    // with 0.
    SetPopupScriptForTesting([](const PopupCall& call) { return call.x == 5 ? 0x0602u : 0u; });
    ASSERT_TRUE(TrackPopupMenu(menu, kTpmRightButton, 5, 7, 0, owner, nullptr));
    EXPECT_EQ(LastPopupCallForTesting().flags, kTpmRightButton);
    EXPECT_EQ(LastPopupCallForTesting().y, 7);
    // A dismissed pop-up still succeeds but posts nothing, so the two calls leave one message.
    ASSERT_TRUE(TrackPopupMenu(menu, 0, 6, 7, 0, owner, nullptr)); // nothing chosen
    const auto posted = win32test::TakePosted(owner);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].message, kWmCommand);
    EXPECT_EQ(posted[0].wParam, 0x0602u);
    // The script is kept outside the test and would answer later pop-ups too.
    SetPopupScriptForTesting(nullptr);
    EXPECT_FALSE(TrackPopupMenu(0x1, 0, 0, 0, 0, owner, nullptr));
    DestroyMenu(menu);
    DestroyWindow(owner);
}

} // namespace
