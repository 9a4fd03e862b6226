// The Menu Manager: Toolbox menu records that mirror Win32 menus, the menu-bar and hierarchical lists,
// menus built from the emulation's 'MNUU' and 'CMNU' resources, item text with metacharacters, and
// the menu choices that come back as WM_COMMAND identifiers (menu ID x 256 + item). Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

#include <cstddef>

// One item of a menu record: its text as the Win32 menu shows it (length-prefixed, "&" doubled), the
// icon, command key (27: hierarchical), mark (a hierarchical item's submenu ID), style bits, its
// number now and when it was made, and a hierarchical item's submenu (a MenuHandle; -1 for one from
// a resource until attached).
struct MenuItemRecord {
    uint8_t text[256];
    int16_t icon;
    int16_t command;
    int16_t mark;
    int16_t style;
    int16_t position;
    int16_t firstNumber;
    void* submenu;
};
static_assert(offsetof(MenuItemRecord, icon) == 256 && offsetof(MenuItemRecord, firstNumber) == 266,
              "item fields in the Toolbox order");

// A menu record; its item records for items 1, 2, ... follow it in the same block, then one cleared
// record. enableFlags: bit 0 the menu, bit i (1 to 31) item i.
struct MenuInfo {
    int16_t menuID;
    int16_t menuWidth;  // 300 for menus from resources
    int16_t menuHeight; // 0
    int32_t menuProc;   // 1 for pop-up menus from 'MNUU'
    uint32_t enableFlags;
    uint8_t title[256];
    uintptr_t menu; // the Win32 menu (a win32::HMenu)
};
static_assert(offsetof(MenuInfo, menuProc) == 8 && offsetof(MenuInfo, enableFlags) == 12 &&
                  offsetof(MenuInfo, title) == 16,
              "record fields in the Toolbox order");
typedef MenuInfo* MenuPtr;
typedef MenuPtr* MenuHandle;

ELVAST_C void InitMenus();
ELVAST_C MenuHandle NewMenu(int16_t menuID, const uint8_t* title);
// The menu built from 'MNUU' (else 'CMNU') menuID, the same handle while it stays registered with
// the Resource Manager; null when neither resource exists or its items run past its data.
ELVAST_C MenuHandle MacGetMenu(int16_t menuID);
ELVAST_C void DisposeMenu(MenuHandle menu);
ELVAST_C void MacAppendMenu(MenuHandle menu, const uint8_t* text);
ELVAST_C void MacInsertMenuItem(MenuHandle menu, const uint8_t* text, int16_t afterItem);
ELVAST_C void AppendMenuItemText(MenuHandle menu, const uint8_t* text);
ELVAST_C void InsertMenuItemText(MenuHandle menu, const uint8_t* text, int16_t afterItem);
ELVAST_C void DeleteMenuItem(MenuHandle menu, int16_t item);
ELVAST_C void MacInsertMenu(MenuHandle menu, int16_t beforeID);
ELVAST_C void MacDeleteMenu(int16_t menuID);
ELVAST_C void MacDrawMenuBar();
ELVAST_C MenuHandle GetMenuHandle(int16_t menuID);
ELVAST_C int16_t GetMenuID(MenuHandle menu);
ELVAST_C StringPtr GetMenuTitle(MenuHandle menu, uint8_t* title);
ELVAST_C int16_t CountMItems(MenuHandle menu);
ELVAST_C void GetMenuItemText(MenuHandle menu, int16_t item, uint8_t* text);
ELVAST_C void SetMenuItemText(MenuHandle menu, int16_t item, const uint8_t* text);
ELVAST_C void SetMenuItemLiteralText(MenuHandle menu, int16_t item, const uint8_t* text);
ELVAST_C void EnableItem(MenuHandle menu, int16_t item);
ELVAST_C void MacEnableMenuItem(MenuHandle menu, int16_t item);
ELVAST_C void DisableItem(MenuHandle menu, int16_t item);
ELVAST_C void DisableMenuItem(MenuHandle menu, int16_t item);
ELVAST_C Boolean IsMenuItemEnabled(MenuHandle menu, int16_t item);
ELVAST_C Boolean MenuHasEnabledItems(MenuHandle menu);
ELVAST_C void MacCheckMenuItem(MenuHandle menu, int16_t item, Boolean checked);
ELVAST_C void SetItemMark(MenuHandle menu, int16_t item, int16_t mark);
ELVAST_C void GetItemMark(MenuHandle menu, int16_t item, int16_t* mark);
ELVAST_C void SetItemCmd(MenuHandle menu, int16_t item, int16_t command);
ELVAST_C void GetItemCmd(MenuHandle menu, int16_t item, int16_t* command);
ELVAST_C OSErr SetMenuItemHierarchicalID(MenuHandle menu, int16_t item, int16_t menuID);
ELVAST_C OSErr GetMenuItemHierarchicalID(MenuHandle menu, int16_t item, int16_t* menuID);
// The pending choice (menu ID high, item low), then none.
ELVAST_C int32_t MenuSelect(Point start);
// The pending choice when there is one; else shows the menu with the pop-up item's top at (left,
// top) of hWndMain's client area, kept on the screen while "MenuClipping" is on, and answers what the
// owner's WM_COMMAND made of the choice (0: none).
ELVAST_C int32_t PopUpMenuSelect(MenuHandle menu, int16_t top, int16_t left, int16_t popUpItem);
// Breaks the Win32 menu into columns that fit the screen's height; true.
ELVAST_C Boolean SplitMenuForScreen(int16_t menuID, uintptr_t win32Menu);
ELVAST_C void EMUL_SetMenuHelpContextID(int32_t context);
ELVAST_C int32_t EMUL_GetMenuHelpContextID();
ELVAST_C void AddAccelerator(int16_t menuID, int16_t item, int16_t key, int16_t modifiers);
ELVAST_C Boolean MakeAccelTable(void** table);
ELVAST_C void MenuFail(int16_t failed);
ELVAST_C int32_t MenuKey(int16_t character);
ELVAST_C Boolean SystemEdit(int16_t command);
ELVAST_C void GetItemIcon(MenuHandle menu, int16_t item, int16_t* icon);
ELVAST_C void SetItemStyle(MenuHandle menu, int16_t item, int16_t style);
ELVAST_C void GetItemStyle(MenuHandle menu, int16_t item, int16_t* style);
ELVAST_C void HiliteMenu(int16_t menuID);
ELVAST_C void CalcMenuSize(MenuHandle menu);
ELVAST_C void AppendResMenu(MenuHandle menu, OSType type);

namespace elvast::toolbox {

// The item record of item 1, 2, ... of the menu (the block must hold it).
MenuItemRecord* MenuItemAt(MenuHandle menu, int item);

} // namespace elvast::toolbox
