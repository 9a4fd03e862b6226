// Menus of the user-interface stand-in: menu bars and pop-up menus with items that keep their text,
// identifier, state, type, submenu and 32-bit item data; item rectangles laid out in rows of a fixed
// height when a window is made with the menu; pop-up tracking answered from a script that tests set.
#pragma once

#include "outside/win32-ui/Windows.h"

#include <cstdint>
#include <functional>

namespace win32 {

// Item flags of AppendMenuA, InsertMenuA, ModifyMenuA and the answers of GetMenuState.
inline constexpr uint32_t kMfString = 0x0000;
inline constexpr uint32_t kMfEnabled = 0x0000;
inline constexpr uint32_t kMfUnchecked = 0x0000;
inline constexpr uint32_t kMfByCommand = 0x0000;
inline constexpr uint32_t kMfGrayed = 0x0001;
inline constexpr uint32_t kMfDisabled = 0x0002;
inline constexpr uint32_t kMfChecked = 0x0008;
inline constexpr uint32_t kMfPopup = 0x0010;
inline constexpr uint32_t kMfMenuBarBreak = 0x0020;
inline constexpr uint32_t kMfMenuBreak = 0x0040;
inline constexpr uint32_t kMfByPosition = 0x0400;
inline constexpr uint32_t kMfSeparator = 0x0800;
// An answer of GetMenuItemID, GetMenuState, EnableMenuItem and CheckMenuItem for no such item.
inline constexpr uint32_t kMenuNoItem = 0xFFFFFFFF;

// Fields of MenuItemInfoA that a mask names: state (kMfsGrayed, kMfsChecked), identifier, submenu,
// type (kMftString, kMftSeparator, kMftMenuBreak) with the text, item data.
inline constexpr uint32_t kMiimState = 0x0001;
inline constexpr uint32_t kMiimId = 0x0002;
inline constexpr uint32_t kMiimSubmenu = 0x0004;
inline constexpr uint32_t kMiimType = 0x0010;
inline constexpr uint32_t kMiimData = 0x0020;
inline constexpr uint32_t kMiimString = 0x0040;
inline constexpr uint32_t kMiimFType = 0x0100;
inline constexpr uint32_t kMftString = 0x0000;
inline constexpr uint32_t kMftMenuBarBreak = 0x0020;
inline constexpr uint32_t kMftMenuBreak = 0x0040;
inline constexpr uint32_t kMftSeparator = 0x0800;
inline constexpr uint32_t kMfsGrayed = 0x0003;
inline constexpr uint32_t kMfsChecked = 0x0008;

struct MenuItemInfoA {
    uint32_t size = sizeof(MenuItemInfoA);
    uint32_t mask = 0;
    uint32_t type = 0;
    uint32_t state = 0;
    uint32_t id = 0;
    HMenu subMenu = 0;
    uintptr_t itemData = 0;
    char* typeData = nullptr; // the text: filled up to cch - 1 characters on Get, read on Set
    uint32_t cch = 0;         // on Get: the buffer's size in, the text's length out
};

// Pop-up tracking flags: the button that tracks.
inline constexpr uint32_t kTpmLeftButton = 0x0000;
inline constexpr uint32_t kTpmRightButton = 0x0002;

// The height of one item row in pixels, the same as GetSystemMetrics(kSmCyMenu).
inline constexpr int32_t kMenuRowHeight = 20;
// The width of one column of items in pixels.
inline constexpr int32_t kMenuColumnWidth = 120;

HMenu CreateMenu();
HMenu CreatePopupMenu();
// Destroys the menu and, first, every submenu of its items; false for a handle that is no menu.
bool DestroyMenu(HMenu menu);
bool IsMenu(HMenu menu);
// Items by command identifier (the first item of that identifier, submenus searched too) or by
// position from 0 (kMfByPosition). With kMfPopup the identifier argument is the submenu. False with
// the last error for a handle that is no menu, a missing item or a position beyond the end
// (InsertMenuA at a position past the end appends).
bool AppendMenuA(HMenu menu, uint32_t flags, uintptr_t idOrPopup, const char* text);
bool InsertMenuA(HMenu menu, uint32_t position, uint32_t flags, uintptr_t idOrPopup, const char* text);
// Replaces the item's text, identifier, submenu and flags; its item data stays.
bool ModifyMenuA(HMenu menu, uint32_t position, uint32_t flags, uintptr_t idOrPopup, const char* text);
// Removes the item, destroying its submenu; RemoveMenu keeps the submenu.
bool DeleteMenu(HMenu menu, uint32_t position, uint32_t flags);
bool RemoveMenu(HMenu menu, uint32_t position, uint32_t flags);
// -1 for a handle that is no menu.
int32_t GetMenuItemCount(HMenu menu);
// kMenuNoItem for a pop-up item or no such item.
uint32_t GetMenuItemID(HMenu menu, int32_t position);
HMenu GetSubMenu(HMenu menu, int32_t position);
// The item's text cut to size - 1 and terminated (a null buffer: its length); 0 for no item.
int32_t GetMenuStringA(HMenu menu, uint32_t item, char* buffer, int32_t size, uint32_t flags);
// The item's state and type bits (kMfGrayed, kMfChecked, kMfPopup, kMfSeparator, kMfMenuBreak);
// kMenuNoItem for no item.
uint32_t GetMenuState(HMenu menu, uint32_t item, uint32_t flags);
// Set the grayed (kMfGrayed or kMfDisabled) or checked state; answer the state before.
uint32_t EnableMenuItem(HMenu menu, uint32_t item, uint32_t flags);
uint32_t CheckMenuItem(HMenu menu, uint32_t item, uint32_t flags);
bool SetMenuItemInfoA(HMenu menu, uint32_t item, bool byPosition, const MenuItemInfoA* info);
bool GetMenuItemInfoA(HMenu menu, uint32_t item, bool byPosition, MenuItemInfoA* info);
// The item's rectangle once the menu was laid out (a window made with it as its menu lays it out:
// rows of kMenuRowHeight from the top, a new column of kMenuColumnWidth at each column break; a
// menu bar's titles side by side); false before that or for no item. Changing the items forgets the
// layout.
bool GetMenuItemRect(Hwnd window, HMenu menu, uint32_t position, Rect* rect);
// The window's menu (a top-level window keeps the menu argument it was made with).
HMenu GetMenu(Hwnd window);
bool SetMenu(Hwnd window, HMenu menu);
// Counts a redraw of the window's menu bar; false for a handle that is no window.
bool DrawMenuBar(Hwnd window);
uint32_t MenuBarDrawsForTesting();

// Shows the pop-up menu at the screen point: the script chooses an item identifier (0: none), which
// is posted to the owner as WM_COMMAND. Without a script nothing is chosen. Answers true for a menu.
bool TrackPopupMenu(HMenu menu, uint32_t flags, int32_t x, int32_t y, int32_t reserved, Hwnd owner,
                    const Rect* rect);
struct PopupCall {
    HMenu menu = 0;
    uint32_t flags = 0;
    int32_t x = 0;
    int32_t y = 0;
    Hwnd owner = 0;
};
using PopupScript = std::function<uint32_t(const PopupCall& call)>;
void SetPopupScriptForTesting(PopupScript script);
// How often TrackPopupMenu was called, and its last call.
uint32_t PopupCallsForTesting();
PopupCall LastPopupCallForTesting();

// Lays out the menu's items (the window stand-in calls it for a menu given at creation).
void LayOutMenu(HMenu menu);
// Menus not yet destroyed, for tests of ownership.
size_t LiveMenusForTesting();

} // namespace win32
