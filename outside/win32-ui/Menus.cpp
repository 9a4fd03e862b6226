// Headless menus: items in memory, laid out in fixed rows, pop-ups chosen by a test script.
#include "outside/win32-ui/Menus.h"

#include "outside/win32/LastError.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace win32 {
namespace {

// Menus live in one process-wide table keyed by handle, and each call takes the table's lock,
// looks the handle up and works on the stored items in place. Items are addressed by position in
// one menu or by command identifier through the whole submenu tree, and the same lookup serves the
// editing and the query calls. A submenu is held only as a handle, so parent and child are
// separate table entries. Edits to the items drop the computed rectangles, which stay unavailable
// until the menu is laid out again. Pop-up tracking asks a script for the choice and posts it to
// the owner window.
struct MenuItem {
    std::string text;
    uint32_t id = 0;
    uint32_t state = 0; // kMfGrayed, kMfChecked
    uint32_t type = 0;  // kMftSeparator, kMftMenuBreak, kMftMenuBarBreak
    HMenu subMenu = 0;
    uintptr_t data = 0;
    Rect rect;
};

// Items are kept in display order, and an item's index is its position. The bar flag affects
// layout only: titles side by side for a bar, rows and columns for a pop-up. The rectangles in the
// items mean something only while laidOut is true.
struct MenuObject {
    bool bar = false;
    bool laidOut = false;
    std::vector<MenuItem> items;
};

// All the state of the menu calls, guarded by the lock. The lock is recursive because public calls
// nest: DeleteMenu calls RemoveMenu and DestroyMenu, and SetMenu calls LayOutMenu, each of which
// locks again. With a plain mutex those calls would deadlock.
struct MenuTables {
    std::recursive_mutex lock;
    // Map nodes do not move when other entries come or go, so a MenuObject pointer from Find stays
    // valid until that very menu is erased.
    std::map<HMenu, MenuObject> menus;
    std::map<Hwnd, HMenu> windowMenus;
    // Handles count up from here and are not handed out again after a menu is destroyed, so a
    // stale handle is not found instead of reaching a newer menu. 0 stands for no menu.
    HMenu next = 0x5000;
    // One total over all windows, not a count per window.
    uint32_t barDraws = 0;
    PopupScript script;
    uint32_t popups = 0;
    PopupCall last;
};

// The tables are built on first use, so menus can be created even during static initialization
// elsewhere. The reference comes back unlocked: the caller must take the lock before touching it.
MenuTables& Menus() {
    static MenuTables tables;
    return tables;
}

// Null for an unknown handle. The caller must hold the lock for as long as it uses the pointer.
MenuObject* Find(MenuTables& t, HMenu menu) {
    const auto found = t.menus.find(menu);
    return found == t.menus.end() ? nullptr : &found->second;
}

// The item by position or by command identifier (searching submenus too); the menu holding it and
// its index come back.
MenuItem* FindItem(MenuTables& t, HMenu menu, uint32_t item, uint32_t flags, MenuObject** owner = nullptr,
                   size_t* index = nullptr, int depth = 0) {
    // A handle that names no menu ends the search here, which also covers an item whose submenu
    // was already destroyed. The depth limit ends the search if a menu contains itself, directly
    // or through its submenus.
    MenuObject* object = Find(t, menu);
    if (object == nullptr || depth > 16) return nullptr;
    // A position counts within this menu only and never descends. The owner and index outputs are
    // written only on a match, so callers may preset them.
    if (flags & kMfByPosition) {
        if (item >= object->items.size()) return nullptr;
        if (owner) *owner = object;
        if (index) *index = item;
        return &object->items[item];
    }
    // Depth-first in item order: a submenu is searched completely before the items after it. With
    // items [popup {id 7}, id 7], the one inside the pop-up is found. An item that opens a submenu
    // never matches by its own identifier. The pointer returned points into the owner's vector and
    // is void after an insertion or removal there.
    for (size_t i = 0; i < object->items.size(); ++i) {
        MenuItem& candidate = object->items[i];
        if (candidate.subMenu == 0 && candidate.id == item) {
            if (owner) *owner = object;
            if (index) *index = i;
            return &candidate;
        }
        if (candidate.subMenu != 0) {
            MenuItem* inner = FindItem(t, candidate.subMenu, item, flags, owner, index, depth + 1);
            if (inner != nullptr) return inner;
        }
    }
    return nullptr;
}

// Splits one flags word into the separate state and type fields. For example kMfPopup | kMfGrayed
// (0x0011) gives state 0x0001, type 0 and the argument as submenu, with the identifier left at 0.
// The text of a separator is dropped, and a null text leaves the item's text empty.
MenuItem MakeItem(uint32_t flags, uintptr_t idOrPopup, const char* text) {
    MenuItem item;
    item.state = flags & (kMfGrayed | kMfDisabled | kMfChecked);
    item.type = flags & (kMfSeparator | kMfMenuBreak | kMfMenuBarBreak);
    if (flags & kMfPopup)
        item.subMenu = static_cast<HMenu>(idOrPopup);
    else
        item.id = static_cast<uint32_t>(idOrPopup);
    if (!(flags & kMfSeparator) && text != nullptr) item.text = text;
    return item;
}

HMenu Create(bool bar) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    const HMenu handle = t.next++;
    // Indexing the map creates the entry, with no items and no layout yet.
    t.menus[handle].bar = bar;
    return handle;
}

// Lets a failing call set the last error and answer false in one return statement.
bool Fail() {
    SetLastError(kErrorInvalidParameter);
    return false;
}

// Needed after each change to a menu's items, since the stored rectangles may no longer match
// them. The rectangles stay in place but GetMenuItemRect refuses them until LayOutMenu runs.
void Forget(MenuObject& object) {
    object.laidOut = false;
}

} // namespace

HMenu CreateMenu() {
    return Create(true);
}

HMenu CreatePopupMenu() {
    return Create(false);
}

bool DestroyMenu(HMenu menu) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuObject* object = Find(t, menu);
    if (object == nullptr) return Fail();
    // The submenu handles are copied out first, because erasing the menu destroys its item list.
    // Erasing the parent before the recursion also makes a menu that contains itself end: the
    // second visit finds no entry and fails, and that result is ignored here. The same holds for a
    // submenu used by two items.
    std::vector<HMenu> subMenus;
    for (const MenuItem& item : object->items)
        if (item.subMenu != 0) subMenus.push_back(item.subMenu);
    t.menus.erase(menu);
    for (HMenu sub : subMenus) DestroyMenu(sub);
    return true;
}

bool IsMenu(HMenu menu) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    return Find(t, menu) != nullptr;
}

bool AppendMenuA(HMenu menu, uint32_t flags, uintptr_t idOrPopup, const char* text) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuObject* object = Find(t, menu);
    if (object == nullptr) return Fail();
    object->items.push_back(MakeItem(flags, idOrPopup, text));
    Forget(*object);
    return true;
}

bool InsertMenuA(HMenu menu, uint32_t position, uint32_t flags, uintptr_t idOrPopup, const char* text) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuObject* object = Find(t, menu);
    if (object == nullptr) return Fail();
    MenuObject* owner = object;
    // The default is the end, so a position beyond the last item appends: with 3 items, position 7
    // leaves index at 3. By command the new item goes before the match, in whichever menu holds
    // it, and that may be a submenu of the one passed.
    size_t index = object->items.size();
    if (!(flags & kMfByPosition)) {
        if (FindItem(t, menu, position, flags, &owner, &index) == nullptr) return Fail();
    } else if (position < object->items.size()) {
        index = position;
    }
    owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index),
                        MakeItem(flags & ~kMfByPosition, idOrPopup, text));
    Forget(*owner);
    return true;
}

bool ModifyMenuA(HMenu menu, uint32_t position, uint32_t flags, uintptr_t idOrPopup, const char* text) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuObject* owner = nullptr;
    MenuItem* item = FindItem(t, menu, position, flags, &owner);
    if (item == nullptr) return Fail();
    // The assignment below replaces the whole item, so the item data is saved before it and put
    // back after it.
    const uintptr_t data = item->data;
    *item = MakeItem(flags & ~kMfByPosition, idOrPopup, text);
    item->data = data;
    Forget(*owner);
    return true;
}

// Takes out only the entry. A submenu it opened stays in the table under its own handle, and the
// caller can still use it or must destroy it.
bool RemoveMenu(HMenu menu, uint32_t position, uint32_t flags) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuObject* owner = nullptr;
    size_t index = 0;
    if (FindItem(t, menu, position, flags, &owner, &index) == nullptr) return Fail();
    owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
    Forget(*owner);
    return true;
}

bool DeleteMenu(HMenu menu, uint32_t position, uint32_t flags) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuItem* item = FindItem(t, menu, position, flags);
    if (item == nullptr) return Fail();
    // The submenu handle is read before the removal, because erasing from the vector invalidates
    // the item pointer.
    const HMenu sub = item->subMenu;
    RemoveMenu(menu, position, flags);
    if (sub != 0) DestroyMenu(sub);
    return true;
}

int32_t GetMenuItemCount(HMenu menu) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuObject* object = Find(t, menu);
    if (object == nullptr) {
        SetLastError(kErrorInvalidParameter);
        return -1;
    }
    return static_cast<int32_t>(object->items.size());
}

uint32_t GetMenuItemID(HMenu menu, int32_t position) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    // Position errors and pop-up items answer kMenuNoItem without setting the last error. A pop-up
    // item is recognized by its submenu handle, not by its identifier.
    if (position < 0) return kMenuNoItem;
    MenuItem* item = FindItem(t, menu, static_cast<uint32_t>(position), kMfByPosition);
    return item == nullptr || item->subMenu != 0 ? kMenuNoItem : item->id;
}

// 0 covers a negative or missing position as well as an item that opens no submenu.
HMenu GetSubMenu(HMenu menu, int32_t position) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (position < 0) return 0;
    MenuItem* item = FindItem(t, menu, static_cast<uint32_t>(position), kMfByPosition);
    return item == nullptr ? 0 : item->subMenu;
}

int32_t GetMenuStringA(HMenu menu, uint32_t position, char* buffer, int32_t size, uint32_t flags) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuItem* item = FindItem(t, menu, position, flags);
    if (item == nullptr) return 0;
    if (buffer == nullptr) return static_cast<int32_t>(item->text.size());
    if (size <= 0) return 0;
    // One byte is kept for the terminator, which std::string::copy does not write. With size 5 the
    // text "Options" becomes "Opti" and the answer is 4, the characters copied and not the full
    // length.
    const size_t copied = std::min(item->text.size(), static_cast<size_t>(size - 1));
    item->text.copy(buffer, copied);
    buffer[copied] = '\0';
    return static_cast<int32_t>(copied);
}

uint32_t GetMenuState(HMenu menu, uint32_t position, uint32_t flags) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuItem* item = FindItem(t, menu, position, flags);
    if (item == nullptr) return kMenuNoItem;
    // State, type and the pop-up bit use different bits, so they can be combined: a checked pop-up
    // item answers 0x0008 | 0x0010 = 0x0018. A plain enabled item answers 0, which differs from
    // kMenuNoItem.
    return item->state | item->type | (item->subMenu != 0 ? kMfPopup : 0);
}

uint32_t EnableMenuItem(HMenu menu, uint32_t position, uint32_t flags) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuItem* item = FindItem(t, menu, position, flags);
    if (item == nullptr) return kMenuNoItem;
    const uint32_t before = item->state & (kMfGrayed | kMfDisabled);
    // Both bits are replaced and the check mark is kept. For a grayed and checked item (0x0009),
    // flags of kMfEnabled leave 0x0008 and the answer is 0x0001.
    item->state = (item->state & ~(kMfGrayed | kMfDisabled)) | (flags & (kMfGrayed | kMfDisabled));
    return before;
}

uint32_t CheckMenuItem(HMenu menu, uint32_t position, uint32_t flags) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuItem* item = FindItem(t, menu, position, flags);
    if (item == nullptr) return kMenuNoItem;
    const uint32_t before = item->state & kMfChecked;
    // Only the check bit changes; without kMfChecked in the flags the mark is cleared.
    item->state = (item->state & ~kMfChecked) | (flags & kMfChecked);
    return before;
}

bool SetMenuItemInfoA(HMenu menu, uint32_t position, bool byPosition, const MenuItemInfoA* info) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuObject* owner = nullptr;
    MenuItem* item = FindItem(t, menu, position, byPosition ? kMfByPosition : kMfByCommand, &owner);
    if (item == nullptr || info == nullptr) return Fail();
    // The state is replaced as a whole, unlike in EnableMenuItem and CheckMenuItem: passing
    // kMfsChecked alone also enables a grayed item. Fields whose mask bit is missing keep their
    // values.
    if (info->mask & kMiimState) item->state = info->state & (kMfsGrayed | kMfsChecked);
    if (info->mask & kMiimId) item->id = info->id;
    if (info->mask & kMiimSubmenu) item->subMenu = info->subMenu;
    if (info->mask & kMiimData) item->data = info->itemData;
    // The type is stored before the text, because the text step tests the item's new type: an item
    // that becomes a separator in this call does not take the text. kMiimType covers both type and
    // text, while kMiimFType and kMiimString name one each.
    if (info->mask & (kMiimType | kMiimFType))
        item->type = info->type & (kMftSeparator | kMftMenuBreak | kMftMenuBarBreak);
    if ((info->mask & (kMiimType | kMiimString)) && info->typeData != nullptr &&
        !(item->type & kMftSeparator))
        item->text = info->typeData;
    Forget(*owner);
    return true;
}

bool GetMenuItemInfoA(HMenu menu, uint32_t position, bool byPosition, MenuItemInfoA* info) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuItem* item = FindItem(t, menu, position, byPosition ? kMfByPosition : kMfByCommand);
    if (item == nullptr || info == nullptr) return Fail();
    if (info->mask & kMiimState) info->state = item->state;
    if (info->mask & kMiimId) info->id = item->id;
    if (info->mask & kMiimSubmenu) info->subMenu = item->subMenu;
    if (info->mask & kMiimData) info->itemData = item->data;
    if (info->mask & (kMiimType | kMiimFType)) info->type = item->type;
    if (info->mask & (kMiimType | kMiimString)) {
        // A cch of 0 must not reach the subtraction, where the unsigned value would wrap to a huge
        // size.
        if (info->typeData != nullptr && info->cch > 0) {
            const size_t copied = std::min(item->text.size(), static_cast<size_t>(info->cch - 1));
            item->text.copy(info->typeData, copied);
            info->typeData[copied] = '\0';
        }
        // The full length is reported even when the text was cut or no buffer was given. A caller
        // can therefore ask first with a null typeData and then pass a buffer of cch + 1.
        info->cch = static_cast<uint32_t>(item->text.size());
    }
    return true;
}

// Computes rectangles relative to the menu's own top left corner. Only this menu is laid out, not
// its submenus, and an unknown handle is ignored.
void LayOutMenu(HMenu menu) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuObject* object = Find(t, menu);
    if (object == nullptr) return;
    int32_t column = 0;
    int32_t row = 0;
    for (size_t i = 0; i < object->items.size(); ++i) {
        MenuItem& item = object->items[i];
        // A bar ignores column breaks; its third title gets {240, 0, 360, 20}.
        if (object->bar) {
            item.rect = Rect{static_cast<int32_t>(i) * kMenuColumnWidth, 0,
                             static_cast<int32_t>(i + 1) * kMenuColumnWidth, kMenuRowHeight};
            continue;
        }
        // A break on the first item is ignored, so no empty column appears at the left. With a
        // break on the third item, items 0 and 1 fill rows 0 and 1 of column 0, and item 2 gets
        // {120, 0, 240, 20}.
        if (i > 0 && (item.type & (kMftMenuBreak | kMftMenuBarBreak))) {
            ++column;
            row = 0;
        }
        item.rect = Rect{column * kMenuColumnWidth, row * kMenuRowHeight, (column + 1) * kMenuColumnWidth,
                         (row + 1) * kMenuRowHeight};
        ++row;
    }
    object->laidOut = true;
}

bool GetMenuItemRect(Hwnd, HMenu menu, uint32_t position, Rect* rect) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    MenuObject* object = Find(t, menu);
    // The layout flag is tested because items added since the last layout hold no computed
    // rectangle. Failure leaves the last error alone, and the window argument plays no part.
    if (object == nullptr || rect == nullptr || !object->laidOut || position >= object->items.size())
        return false;
    *rect = object->items[position].rect;
    return true;
}

HMenu GetMenu(Hwnd window) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    const auto found = t.windowMenus.find(window);
    return found == t.windowMenus.end() ? 0 : found->second;
}

bool SetMenu(Hwnd window, HMenu menu) {
    // The window is checked before the menu lock is taken, so the lock is not held during that
    // call. Menu 0 is accepted and makes GetMenu answer 0 again.
    if (!IsWindow(window)) return false;
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    t.windowMenus[window] = menu;
    LayOutMenu(menu);
    return true;
}

bool DrawMenuBar(Hwnd window) {
    if (!IsWindow(window)) return false;
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    ++t.barDraws;
    return true;
}

uint32_t MenuBarDrawsForTesting() {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    return t.barDraws;
}

// The call is recorded before the script runs, so a script that asks for the last pop-up call sees
// its own. The flags are recorded but change nothing here.
bool TrackPopupMenu(HMenu menu, uint32_t flags, int32_t x, int32_t y, int32_t, Hwnd owner, const Rect*) {
    PopupScript script;
    PopupCall call{menu, flags, x, y, owner};
    {
        MenuTables& t = Menus();
        std::lock_guard<std::recursive_mutex> guard(t.lock);
        if (Find(t, menu) == nullptr) return Fail();
        ++t.popups;
        t.last = call;
        // The script is copied and runs after the lock is released. Other threads can use menus
        // meanwhile, and a script that replaces itself does not destroy the function being run.
        script = t.script;
    }
    const uint32_t chosen = script ? script(call) : 0;
    // Posted, not sent: the owner gets the command from its message queue after this call has
    // returned. The identifier is wParam and lParam is 0.
    if (chosen != 0) PostMessageA(owner, kWmCommand, chosen, 0);
    return true;
}

void SetPopupScriptForTesting(PopupScript script) {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    t.script = std::move(script);
}

uint32_t PopupCallsForTesting() {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    return t.popups;
}

PopupCall LastPopupCallForTesting() {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    return t.last;
}

// Counts submenus too, since each has its own entry in the table.
size_t LiveMenusForTesting() {
    MenuTables& t = Menus();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    return t.menus.size();
}

} // namespace win32
