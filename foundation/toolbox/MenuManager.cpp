// Toolbox menus over Win32 menus: records, the two menu lists, resource menus and pop-up selection.
#include "foundation/toolbox/MenuManager.h"

#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Monitors.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/Profile.h"
#include "foundation/toolbox/ResourceManager.h"

#include "outside/win32-ui/Input.h"
#include "outside/win32-ui/Menus.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/DebuggerOutput.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Keeps a Toolbox menu in two forms: a handle block with a MenuInfo header, item records and a
// cleared terminator, and a Win32 menu whose handle the header stores. NewMenu and MacGetMenu
// build the pair, and MacInsertMenu puts it on the bar, in the hierarchical list or under a
// parent's item. Calls that add, delete or rename items change both forms, counting items from 1
// in the record and from 0 in Win32. PopUpMenuSelect and MenuSelect hand out the choice found in
// gMenuSelect. Menus built from resources end through ReleaseResource, whose hook destroys the
// Win32 menu and clears the lists.
constexpr int kMenuBarSlots = 50;
constexpr int kHierarchicalSlots = 200;
// An item whose command has this value opens a submenu, and its mark then holds that submenu's
// menu ID instead of a check mark. Code that writes mark or command must look at the other field
// first.
constexpr int16_t kHierarchicalCommand = 27;
// enableFlags has 32 bits: bit 0 stands for the whole menu and bits 1 to 31 for the items of those
// numbers. Item 32 and later have no bit of their own.
constexpr int kEnableBits = 31;
constexpr OSType kPopupMenuType = 0x4D4E5555;   // 'MNUU'
constexpr OSType kBarMenuType = 0x434D4E55;     // 'CMNU'
// The built record is registered under a type of its own, apart from the type of the resource it
// was read from. The pair of this type and the menu ID is also the key in g_fromResources.
constexpr OSType kPopupMenuRecord = 0x484D4E55; // 'HMNU'
constexpr OSType kBarMenuRecord = 0x48434D4E;   // 'HCMN'
constexpr uint32_t kShortcutString = 122;
constexpr size_t kItemValueBytes = 12; // six 16-bit values after an item's text
// Stored by MacGetMenu as the submenu of a hierarchical item that has no menu hung under it yet.
// AttachSubmenu or MacInsertMenu replaces it with a real handle, so the field must not be followed
// without comparing it with this value as well as with null.
void* const kUnattached = reinterpret_cast<void*>(~uintptr_t(0));

// Slots can be null between used ones, because ForgetMenu empties a slot without closing the gap.
// Loops over the list therefore test each slot before they use it.
MenuHandle g_bar[kMenuBarSlots] = {};
int g_barCount = 0;
MenuHandle g_hierarchical[kHierarchicalSlots] = {};
int32_t g_helpContext = 0;
// Menus built from resources, by record type and ID, while registered with the Resource Manager.
std::map<std::pair<OSType, int16_t>, MenuHandle> g_fromResources;

// Turns a length-prefixed string into a std::string; null gives an empty one.
std::string Plain(const uint8_t* text) {
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : std::string();
}

// Writes a length byte and then the text, cut at 255 bytes because the length must fit in that
// byte. The field needs room for 256 bytes, and the text gets no terminating zero.
void Store(uint8_t* field, const std::string& text) {
    const size_t length = std::min<size_t>(text.size(), 255);
    field[0] = static_cast<uint8_t>(length);
    std::memcpy(field + 1, text.data(), length);
}

win32::HMenu Win(MenuHandle menu) {
    return static_cast<win32::HMenu>((*menu)->menu);
}

// Puts the menu ID above the low byte and the item number in it: menu 129, item 3 gives 129 * 256
// + 3 = 33027. Only 16 bits are kept, so menu IDs that differ by 256 give the same identifiers.
uint16_t CommandId(MenuHandle menu, int item) {
    return static_cast<uint16_t>((*menu)->menuID * 256 + item);
}

// The item data of the Win32 item at the position (from 0): the help context when one is set, else
// the command identifier. Systems of the NT 3 kind have no item data.
void SetItemData(win32::HMenu menu, int position, uint32_t id) {
    if (gWinNT3) return;
    win32::MenuItemInfoA info;
    info.mask = win32::kMiimData;
    info.itemData = g_helpContext != 0 ? static_cast<uint32_t>(g_helpContext) : id;
    win32::SetMenuItemInfoA(menu, static_cast<uint32_t>(position), true, &info);
}

constexpr size_t kItemsAt = sizeof(MenuInfo);

// Counts one record more than there are items, for the terminator: a menu of 3 items takes the
// header and 4 item records.
size_t RecordBytes(int items) {
    return kItemsAt + static_cast<size_t>(items + 1) * sizeof(MenuItemRecord);
}

// The item count is not stored anywhere: it follows from the handle's size, less the header and
// the terminator. Resizing the handle is therefore what changes the count. A null or too small
// handle counts as 0 items, which lets callers use the result as a range check.
int Count(MenuHandle menu) {
    if (menu == nullptr || *menu == nullptr) return 0;
    const Size size = GetHandleSize(reinterpret_cast<Handle>(menu));
    if (static_cast<size_t>(size) < RecordBytes(0)) return 0;
    return static_cast<int>((static_cast<size_t>(size) - kItemsAt) / sizeof(MenuItemRecord)) - 1;
}

// Grows or shrinks the record to `items` items and a cleared terminator.
bool Resize(MenuHandle menu, int items) {
    SetHandleSize(reinterpret_cast<Handle>(menu), static_cast<Size>(RecordBytes(items)));
    // SetHandleSize returns nothing and leaves the old block on failure, so the size is read back
    // to learn whether it worked. A false result means that the count is unchanged.
    if (static_cast<size_t>(GetHandleSize(reinterpret_cast<Handle>(menu))) != RecordBytes(items))
        return false;
    // The record is looked up after the resize because the handle may have another block by then;
    // item pointers taken earlier must be fetched again too. Clearing the terminator also matters
    // for the next append, which turns this very record into the new item and expects it to be
    // zero.
    std::memset(elvast::toolbox::MenuItemAt(menu, items + 1), 0, sizeof(MenuItemRecord));
    return true;
}

MenuHandle NewRecord(int items) {
    return reinterpret_cast<MenuHandle>(NewHandleClear(static_cast<Size>(RecordBytes(items))));
}

bool StartsWithDash(const uint8_t* text) {
    return text[0] > 0 && text[1] == '-';
}

// Looks at the menu bar only; a menu in the hierarchical list gives false.
bool InList(MenuHandle menu) {
    return std::find(std::begin(g_bar), std::end(g_bar), menu) != std::end(g_bar);
}

// Removes each reference to the menu from both lists and from the resource map. It frees nothing,
// so it has to run before the record's memory goes, or the lists would keep a dangling handle.
void ForgetMenu(MenuHandle menu) {
    for (MenuHandle& slot : g_bar)
        if (slot == menu) slot = nullptr;
    for (MenuHandle& slot : g_hierarchical)
        if (slot == menu) slot = nullptr;
    for (auto it = g_fromResources.begin(); it != g_fromResources.end();)
        it = it->second == menu ? g_fromResources.erase(it) : std::next(it);
}

// The menu step of ReleaseResource: the Win32 menu goes, and the menu leaves the lists.
void ReleaseMenuRecord(Handle resource) {
    // The Win32 handle is stored in the record, so the menu is destroyed while that record can
    // still be read. The record's own memory is not freed here.
    MenuHandle menu = reinterpret_cast<MenuHandle>(resource);
    if (*menu != nullptr && Win(menu) != 0) win32::DestroyMenu(Win(menu));
    ForgetMenu(menu);
}

// Called by InitMenus and again by MacGetMenu, so the hook is in place before the first resource
// menu is registered even when InitMenus has not run.
void InstallHook() {
    elvast::toolbox::SetMenuReleaseHook(ReleaseMenuRecord);
}

// Hangs the menu whose ID is the item's mark under the item: the Win32 item becomes a pop-up of that
// menu with the item's text.
void AttachSubmenu(MenuHandle menu, int item) {
    MenuItemRecord* record = elvast::toolbox::MenuItemAt(menu, item);
    // GetMenuHandle searches only the two lists. A submenu that is not inserted yet leaves the
    // item as it is, and MacInsertMenu with -1 hangs it later by the same mark.
    MenuHandle sub = GetMenuHandle(record->mark);
    if (sub == nullptr) return;
    const std::string text = Plain(record->text);
    const uint32_t position = static_cast<uint32_t>(item - 1);
    // The state is read before the item is removed, since the new item starts without it.
    // RemoveMenu takes the item out but does not destroy a submenu that hung there, so that
    // submenu's record stays valid.
    const uint32_t state = win32::GetMenuState(Win(menu), position, win32::kMfByPosition);
    win32::RemoveMenu(Win(menu), position, win32::kMfByPosition);
    // The "no such item" result has all bits set and would read as grayed if it were masked
    // directly.
    const uint32_t grayed = state != win32::kMenuNoItem ? (state & win32::kMfGrayed) : 0;
    win32::InsertMenuA(Win(menu), position, win32::kMfByPosition | win32::kMfPopup | grayed, Win(sub),
                       text.c_str());
    record->submenu = sub;
    SetItemData(Win(menu), item - 1, CommandId(menu, item));
}

// Gives the items from `from` on their numbers and Win32 identifiers again.
void Renumber(MenuHandle menu, int from) {
    // Runs after records have been shifted by an insertion or a deletion. With menu 5, an old item
    // 3 that is now item 4 changes its identifier from 1283 to 1284. Items that open a submenu
    // only get the new position in their record.
    for (int item = from; item <= Count(menu); ++item) {
        elvast::toolbox::MenuItemAt(menu, item)->position = static_cast<int16_t>(item);
        if (win32::GetSubMenu(Win(menu), item - 1) != 0) continue;
        win32::MenuItemInfoA info;
        info.mask = win32::kMiimId;
        info.id = CommandId(menu, item);
        win32::SetMenuItemInfoA(Win(menu), static_cast<uint32_t>(item - 1), true, &info);
        SetItemData(Win(menu), item - 1, CommandId(menu, item));
    }
}

void SetItemEnabled(MenuHandle menu, int16_t item, bool enable) {
    if (menu == nullptr || *menu == nullptr) return;
    const uint32_t flags = win32::kMfByPosition | (enable ? win32::kMfEnabled : win32::kMfGrayed);
    // Item 0 means the whole menu. Each Win32 item is switched, but in enableFlags only bit 0
    // changes, so the separate item bits are still there when the menu is enabled again.
    if (item == 0) {
        const int32_t items = win32::GetMenuItemCount(Win(menu));
        for (int32_t i = 0; i < items; ++i) win32::EnableMenuItem(Win(menu), static_cast<uint32_t>(i), flags);
        if (enable)
            (*menu)->enableFlags |= 1;
        else
            (*menu)->enableFlags &= ~1u;
        return;
    }
    if (item < 1 || item > kEnableBits) return;
    if (enable) {
        (*menu)->enableFlags |= 1u << item;
        // IsMenuItemEnabled wants bit 0 as well as the item's bit. For a menu that is not on the
        // bar, enabling one item therefore enables the menu too; on the bar, bit 0 also decides
        // whether the title is grayed and is left alone.
        if (!InList(menu)) (*menu)->enableFlags |= 1;
    } else {
        (*menu)->enableFlags &= ~(1u << item);
    }
    win32::EnableMenuItem(Win(menu), static_cast<uint32_t>(item - 1), flags);
}

// The text as SetMenuItemText stores it: "&" before a space doubled, and the old shortcut text kept
// when the new text has none.
std::string ItemText(MenuHandle menu, int16_t item, const uint8_t* text, bool keepShortcut) {
    const std::string given = Plain(text);
    std::string result;
    for (size_t i = 0; i < given.size(); ++i) {
        // A double-byte character is copied as a pair, so its second byte is never compared with
        // "&" or a tab. A lead byte at the very end has no partner and is copied like any other
        // byte.
        if (win32::IsDBCSLeadByte(static_cast<uint8_t>(given[i])) && i + 1 < given.size()) {
            result += given.substr(i, 2);
            ++i;
            continue;
        }
        result += given[i];
        // Win32 reads a single "&" as the mark of a mnemonic and "&&" as a visible ampersand. "Cut
        // & Paste" becomes "Cut && Paste", while "&File" keeps its mnemonic.
        if (given[i] == '&' && i + 1 < given.size() && given[i + 1] == ' ') result += '&';
    }
    if (!keepShortcut || result.find('\t') != std::string::npos) return result;
    // The shortcut is what follows the first tab of the stored text: with "Open\tCtrl+O" stored,
    // the new text "Open File" becomes "Open File\tCtrl+O". The old text has to be read before
    // WriteItemText stores the new one.
    const std::string stored = Plain(elvast::toolbox::MenuItemAt(menu, item)->text);
    for (size_t i = 0; i < stored.size(); ++i) {
        if (win32::IsDBCSLeadByte(static_cast<uint8_t>(stored[i]))) {
            ++i;
            continue;
        }
        if (stored[i] == '\t') return result + stored.substr(i);
    }
    return result;
}

void WriteItemText(MenuHandle menu, int16_t item, const uint8_t* text, bool keepShortcut) {
    if (menu == nullptr || *menu == nullptr || item < 1 || item > Count(menu)) return;
    const std::string newText = ItemText(menu, item, text, keepShortcut);
    // The record takes the text first. If the Win32 item turns out to be missing, the failure is
    // reported and the record keeps the new text.
    Store(elvast::toolbox::MenuItemAt(menu, item)->text, newText);
    const uint32_t position = static_cast<uint32_t>(item - 1);
    const uint32_t state = win32::GetMenuState(Win(menu), position, win32::kMfByPosition);
    if (state == win32::kMenuNoItem) {
        MenuFail(1);
        return;
    }
    const win32::HMenu sub = win32::GetSubMenu(Win(menu), static_cast<int32_t>(position));
    // ModifyMenuA replaces the item as a whole, so the gray and check state, the submenu and the
    // identifier have to be handed over again or they would be lost.
    uint32_t flags = win32::kMfByPosition | (state & (win32::kMfGrayed | win32::kMfChecked));
    uintptr_t idOrPopup = sub;
    if (sub != 0) {
        flags |= win32::kMfPopup;
    } else {
        const uint32_t id = win32::GetMenuItemID(Win(menu), static_cast<int32_t>(position));
        // An identifier of 0 or "no such item" is not carried over; the item gets the one computed
        // from the menu ID and item number instead.
        idOrPopup = id != 0 && id != win32::kMenuNoItem ? id : CommandId(menu, item);
    }
    if (newText.empty() || newText == "-") flags |= win32::kMfSeparator;
    if (!win32::ModifyMenuA(Win(menu), position, flags, idOrPopup, newText.c_str())) MenuFail(1);
}

// The window of the current port, 0 when the port is none or an offscreen world.
win32::Hwnd PortWindow() {
    WindowPtr window = reinterpret_cast<WindowPtr>(qd.thePort);
    return IsValidWindowPtr(window) ? GetMacWindowPtrHwnd(window) : 0;
}

// Makes the system lay the items out when they have no rectangles yet.
void EnsureLaidOut(win32::HMenu menu) {
    win32::Rect rect;
    if (win32::GetMenuItemCount(menu) <= 0 || win32::GetMenuItemRect(PortWindow(), menu, 0, &rect)) return;
    const win32::Hwnd hack =
        win32::CreateWindowExA(0, "static", "static_hack", 0, 0, 0, 0, 0, 0, menu, nullptr, nullptr);
    if (hack != 0) win32::DestroyWindow(hack);
}

// Gives 0 when the item has no rectangle, so an item that cannot be measured adds nothing to the
// caller's sum.
int32_t ItemHeight(win32::HMenu menu, int position) {
    win32::Rect rect;
    if (!win32::GetMenuItemRect(PortWindow(), menu, static_cast<uint32_t>(position), &rect)) return 0;
    return rect.bottom - rect.top;
}

} // namespace

// Items count from 1, and Count + 1 addresses the terminator. Neither the handle nor the range is
// checked here. The pointer leads into the handle's block, so it must not be kept across Resize.
MenuItemRecord* elvast::toolbox::MenuItemAt(MenuHandle menu, int item) {
    return reinterpret_cast<MenuItemRecord*>(reinterpret_cast<uint8_t*>(*menu) + kItemsAt +
                                             static_cast<size_t>(item - 1) * sizeof(MenuItemRecord));
}

void InitMenus() {
    InstallHook();
    // The menus are gathered first and the slots emptied, because releasing a menu runs
    // ForgetMenu, which writes to the same lists and to g_fromResources.
    std::vector<MenuHandle> menus;
    for (MenuHandle& slot : g_bar) {
        if (slot != nullptr) menus.push_back(slot);
        slot = nullptr;
    }
    for (MenuHandle& slot : g_hierarchical) {
        if (slot != nullptr) menus.push_back(slot);
        slot = nullptr;
    }
    g_barCount = 0;
    std::sort(menus.begin(), menus.end());
    // A menu may sit in more than one slot. Without this step it would be destroyed and disposed
    // once for each of them.
    menus.erase(std::unique(menus.begin(), menus.end()), menus.end());
    for (MenuHandle menu : menus) {
        bool registered = false;
        // The search runs to its end before ReleaseResource is called, as the hook erases the
        // entry from this map and would invalidate a running iterator.
        for (const auto& entry : g_fromResources) registered = registered || entry.second == menu;
        if (registered) {
            ReleaseResource(reinterpret_cast<Handle>(menu));
            continue;
        }
        if (Win(menu) != 0) win32::DestroyMenu(Win(menu));
        DisposeHandle(reinterpret_cast<Handle>(menu));
    }
}

// Starts with no items and with only bit 0 of enableFlags set. The menu is in neither list, so
// GetMenuHandle does not find it before MacInsertMenu has stored it, and the caller disposes it
// with DisposeMenu.
MenuHandle NewMenu(int16_t menuID, const uint8_t* title) {
    MenuHandle menu = NewRecord(0);
    if (menu == nullptr) return nullptr;
    (*menu)->menuID = menuID;
    (*menu)->enableFlags = 1;
    Store((*menu)->title, Plain(title));
    (*menu)->menu = win32::CreatePopupMenu();
    return menu;
}

MenuHandle MacGetMenu(int16_t menuID) {
    InstallHook();
    // A menu already built is returned as the same handle, so two calls with one ID share a single
    // record and Win32 menu. This lasts until the menu is released and its map entry erased.
    for (const OSType type : {kPopupMenuRecord, kBarMenuRecord}) {
        const auto found = g_fromResources.find({type, menuID});
        if (found != g_fromResources.end()) return found->second;
    }
    bool popup = true;
    Handle resource = GetResource(kPopupMenuType, menuID);
    if (resource == nullptr) {
        popup = false;
        resource = GetResource(kBarMenuType, menuID);
    }
    if (resource == nullptr || *resource == nullptr) return nullptr;
    // The home file, the name and the bytes are all taken before the source resource is released.
    // Parsing then works on the copy.
    const int16_t home = HomeResFile(resource);
    int16_t id = 0;
    OSType type = 0;
    uint8_t name[256] = {};
    GetResInfo(resource, &id, &type, name);
    const size_t size = static_cast<size_t>(GetResourceSize(resource));
    const std::string data(*resource, size);
    ReleaseResource(resource);
    if (size < 2) return nullptr;
    // The data starts with a 16-bit item count, low byte first: 03 00 means 3 items. Each item
    // follows as zero-terminated text and six 16-bit values in the same byte order.
    const int items = static_cast<uint8_t>(data[0]) | static_cast<uint8_t>(data[1]) << 8;
    // The items are read before anything is made: a count or text that runs past the data gives null.
    struct Parsed {
        std::string text;
        int16_t values[6];
    };
    std::vector<Parsed> parsed;
    size_t at = 2;
    for (int i = 0; i < items; ++i) {
        const size_t end = data.find('\0', at);
        // Both the terminating zero and the 12 value bytes must lie inside the data. With "Open"
        // at offset 2, the zero is at 6, the values take 7 to 18 and the next item starts at 19.
        // The text is cut at 255 bytes, but the next offset is counted from the real end.
        if (end == std::string::npos || end + 1 + kItemValueBytes > size) return nullptr;
        Parsed item{data.substr(at, std::min<size_t>(end - at, 255)), {}};
        for (int v = 0; v < 6; ++v)
            item.values[v] = static_cast<int16_t>(static_cast<uint8_t>(data[end + 1 + 2 * v]) |
                                                  static_cast<uint8_t>(data[end + 2 + 2 * v]) << 8);
        parsed.push_back(item);
        at = end + 1 + kItemValueBytes;
    }
    MenuHandle menu = NewRecord(items);
    if (menu == nullptr) return nullptr;
    (*menu)->menuID = menuID;
    (*menu)->menuWidth = 300;
    (*menu)->menuProc = popup ? 1 : 0;
    (*menu)->enableFlags = 0xFFFFFFFF;
    (*menu)->menu = popup ? win32::CreatePopupMenu() : win32::CreateMenu();
    char suffix[256] = {};
    for (int i = 1; i <= items; ++i) {
        const Parsed& item = parsed[static_cast<size_t>(i - 1)];
        std::string text = item.text;
        const int16_t command = item.values[1];
        const uint16_t id16 = CommandId(menu, i);
        if (!text.empty() && text[0] == '-') {
            win32::AppendMenuA(Win(menu), win32::kMfSeparator, id16, nullptr);
        } else {
            if (command != 0 && command != kHierarchicalCommand) {
                // The prefix is loaded when the first item with a shortcut needs it and then
                // reused for the rest of the menu; "\tCtrl" is passed as the default.
                if (suffix[0] == '\0') EMUL_LoadWinString(kShortcutString, suffix, sizeof suffix, "\tCtrl");
                // The shortcut goes in front of the last "#" and what follows it. With the default
                // prefix and command 'O', "Open#x" becomes "Open\tCtrl+O#x".
                const size_t hash = text.rfind('#');
                const std::string tail = hash == std::string::npos ? std::string() : text.substr(hash);
                if (hash != std::string::npos) text.erase(hash);
                text += std::string(suffix) + "+" + static_cast<char>(command) + tail;
            }
            win32::AppendMenuA(Win(menu), win32::kMfString, id16, text.c_str());
        }
        // The Win32 item must exist before its data can be set, and it was appended just now, so
        // its position is i - 1.
        SetItemData(Win(menu), i - 1, id16);
        MenuItemRecord* record = elvast::toolbox::MenuItemAt(menu, i);
        Store(record->text, text);
        record->icon = item.values[0];
        record->command = command;
        record->mark = item.values[2];
        record->style = item.values[3];
        record->position = item.values[4];
        record->firstNumber = item.values[5];
        record->submenu = command == kHierarchicalCommand ? kUnattached : nullptr;
    }
    Store((*menu)->title, Plain(name));
    const OSType recordType = popup ? kPopupMenuRecord : kBarMenuRecord;
    // The home file and name of the source resource are passed on to the built record. From here
    // on the menu is a resource and must be given up through ReleaseResource, which InitMenus and
    // DisposeMenu do by looking it up in g_fromResources.
    elvast::toolbox::RegisterResource(reinterpret_cast<Handle>(menu), recordType, menuID, Plain(name), home);
    g_fromResources[{recordType, menuID}] = menu;
    return menu;
}

void DisposeMenu(MenuHandle menu) {
    if (menu == nullptr) return;
    bool registered = false;
    for (const auto& entry : g_fromResources) registered = registered || entry.second == menu;
    if (registered) {
        // The release hook destroys the Win32 menu and clears the lists, so nothing more may be
        // done with the handle here.
        ReleaseResource(reinterpret_cast<Handle>(menu));
        return;
    }
    // A record of NewMenu is no resource: ReleaseResource would leave it and its Win32 menu behind.
    if (*menu != nullptr && Win(menu) != 0) win32::DestroyMenu(Win(menu));
    ForgetMenu(menu);
    DisposeHandle(reinterpret_cast<Handle>(menu));
}

void MacAppendMenu(MenuHandle menu, const uint8_t* text) {
    if (menu == nullptr || *menu == nullptr) return;
    std::string source;
    for (const char c : Plain(text)) {
        source += c;
        // Each ampersand is doubled so that it shows as a character and not as a mnemonic: "R&D"
        // is stored as "R&&D".
        if (c == '&') source += '&';
    }
    std::string itemText;
    bool disabled = false;
    int16_t mark = 0, command = 0, icon = 0, style = 0;
    // Adds the item collected so far and resets the collected values. Empty text adds no item, so
    // doubled or trailing separators do no harm.
    const auto finish = [&]() {
        if (!itemText.empty()) {
            const int number = Count(menu) + 1;
            if (!Resize(menu, number)) {
                MenuFail(1);
                return;
            }
            const uint16_t id =
                static_cast<uint16_t>((*menu)->menuID * 256 + win32::GetMenuItemCount(Win(menu)) + 1);
            // The new item is the former terminator, which is already zero. Its submenu therefore
            // stays null unless a submenu is set below.
            MenuItemRecord* record = elvast::toolbox::MenuItemAt(menu, number);
            // If the submenu is not in a list yet, the item is added as plain text with its mark
            // and command in the record. MacInsertMenu finds it by those two fields and hangs the
            // submenu later.
            MenuHandle sub = command == kHierarchicalCommand ? GetMenuHandle(mark) : nullptr;
            const uint32_t grayed = disabled ? win32::kMfGrayed : 0;
            bool done = false;
            if (sub != nullptr) {
                done = win32::AppendMenuA(Win(menu), win32::kMfPopup | grayed, Win(sub), itemText.c_str());
                record->submenu = sub;
            } else if (itemText[0] == '-') {
                done = win32::AppendMenuA(Win(menu), win32::kMfSeparator, id, nullptr);
            } else {
                done = win32::AppendMenuA(Win(menu), win32::kMfString | grayed, id, itemText.c_str());
            }
            if (!done) MenuFail(1);
            SetItemData(Win(menu), win32::GetMenuItemCount(Win(menu)) - 1, id);
            Store(record->text, itemText);
            record->icon = icon;
            record->command = command;
            record->mark = mark;
            record->style = style;
            record->position = static_cast<int16_t>(number);
            record->firstNumber = static_cast<int16_t>(number);
        }
        itemText.clear();
        disabled = false;
        mark = command = icon = style = 0;
    };
    // Splits one string into items and attributes. "Save/S;(-;Bold<B" gives "Save" with command
    // 'S', a separator with the disabled flag, and "Bold" with style 1. The characters "!", "/"
    // and "^" take the next byte as mark, command or icon; as the last byte they are ordinary
    // text.
    for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        const bool hasNext = i + 1 < source.size();
        if (win32::IsDBCSLeadByte(static_cast<uint8_t>(c)) && hasNext) {
            itemText += source.substr(i, 2);
            ++i;
        } else if (c == ';' || c == '\r' || c == '\n') {
            finish();
        } else if (c == '(') {
            disabled = true;
        } else if ((c == '!' || c == '/' || c == '^') && hasNext) {
            const int16_t value = static_cast<uint8_t>(source[++i]);
            (c == '!' ? mark : c == '/' ? command : icon) = value;
        } else if (c == '<') {
            while (i + 1 < source.size() && std::strchr("BIUOS", source[i + 1]) != nullptr) {
                // The letter's place in "BIUOS" is its bit: "<BU" sets bits 0 and 2, which gives
                // style 5.
                style |= static_cast<int16_t>(1 << (std::strchr("BIUOS", source[++i]) - "BIUOS"));
            }
        } else {
            itemText += c;
        }
    }
    finish();
}

void MacInsertMenuItem(MenuHandle menu, const uint8_t* text, int16_t afterItem) {
    if (menu == nullptr || *menu == nullptr) return;
    const int count = Count(menu);
    // 0 or a negative number inserts at the front, and a number at or beyond the count appends.
    // The result is both the Win32 position of the new item and its item number less 1.
    const int position = std::clamp<int>(afterItem, 0, count);
    if (!Resize(menu, count + 1)) {
        MenuFail(1);
        return;
    }
    // Copying from the back keeps each record from being overwritten before it has moved. With 4
    // items and afterItem 2, item 4 goes to 5 and 3 to 4, and the new item becomes number 3.
    for (int item = count; item > position; --item)
        *elvast::toolbox::MenuItemAt(menu, item + 1) = *elvast::toolbox::MenuItemAt(menu, item);
    MenuItemRecord* record = elvast::toolbox::MenuItemAt(menu, position + 1);
    std::memset(record, 0, sizeof *record);
    const std::string given = Plain(text);
    Store(record->text, given);
    record->position = record->firstNumber = static_cast<int16_t>(position + 1);
    // The text is not parsed as in MacAppendMenu. Only an empty text, a leading dash or exactly
    // "(-" is special and makes a separator, while the record keeps the text as given.
    const bool separator = given.empty() || given[0] == '-' || given == "(-";
    const uint32_t flags = separator ? win32::kMfSeparator : win32::kMfString;
    const uint16_t id = CommandId(menu, position + 1);
    const char* shown = separator ? "-" : given.c_str();
    bool done = false;
    if (position < count) {
        done = win32::InsertMenuA(Win(menu), static_cast<uint32_t>(position), win32::kMfByPosition | flags,
                                  id, shown);
        // The items behind the new one have moved up by one, so their positions and identifiers
        // have to follow.
        Renumber(menu, position + 2);
    } else {
        done = win32::AppendMenuA(Win(menu), flags, id, shown);
    }
    if (!done) MenuFail(1);
    SetItemData(Win(menu), position, id);
}

void AppendMenuItemText(MenuHandle menu, const uint8_t* text) {
    // A one-space item is added first and its text set afterwards, so that ";", "(" or "/" in the
    // caller's text stay plain characters. The placeholder cannot be empty, because MacAppendMenu
    // adds nothing for empty text.
    MacAppendMenu(menu, reinterpret_cast<const uint8_t*>("\x01 "));
    SetMenuItemText(menu, CountMItems(menu), text);
}

void InsertMenuItemText(MenuHandle menu, const uint8_t* text, int16_t afterItem) {
    MacInsertMenuItem(menu, reinterpret_cast<const uint8_t*>("\x01 "), afterItem);
    // The count already includes the placeholder, so 1 is taken off to repeat the clamping of the
    // insertion. With 4 items and afterItem 9, the count is now 5, the clamp gives 4 and the text
    // goes to item 5.
    SetMenuItemText(menu, static_cast<int16_t>(std::clamp<int>(afterItem, 0, CountMItems(menu) - 1) + 1),
                    text);
}

void DeleteMenuItem(MenuHandle menu, int16_t item) {
    if (menu == nullptr || *menu == nullptr) return;
    const int count = Count(menu);
    if (item < 1 || item > count) return;
    // A pop-up item's submenu belongs to its own record: the item is taken out, the menu kept.
    if (!win32::RemoveMenu(Win(menu), static_cast<uint32_t>(item - 1), win32::kMfByPosition)) MenuFail(1);
    // Records move down from the front. With 4 items and item 2 deleted, 3 goes to 2 and 4 to 3;
    // the resize then turns record 4 into the cleared terminator, and Renumber starts at 2.
    for (int i = item; i < count; ++i)
        *elvast::toolbox::MenuItemAt(menu, i) = *elvast::toolbox::MenuItemAt(menu, i + 1);
    Resize(menu, count - 1);
    Renumber(menu, item);
}

void MacInsertMenu(MenuHandle menu, int16_t beforeID) {
    if (menu == nullptr || *menu == nullptr) return;
    const std::string title = Plain((*menu)->title);
    // -1 hangs the menu under items that wait for its ID or else stores it in the hierarchical
    // list, 0 appends it to the bar, and another value puts it in front of the bar menu with that
    // ID. If no bar menu has that ID, nothing happens.
    if (beforeID == -1) {
        const int16_t id = (*menu)->menuID;
        if (id >= 1 && id <= 235) {
            const auto attach = [&](MenuHandle parent) {
                if (parent == nullptr || *parent == nullptr || parent == menu) return false;
                for (int item = 1; item <= Count(parent); ++item) {
                    MenuItemRecord* record = elvast::toolbox::MenuItemAt(parent, item);
                    if (record->command != kHierarchicalCommand || record->mark != id) continue;
                    const uint32_t position = static_cast<uint32_t>(item - 1);
                    win32::RemoveMenu(Win(parent), position, win32::kMfByPosition);
                    // The item is shown with the menu's title here, whereas AttachSubmenu keeps
                    // the item's own text. The text in the record does not change.
                    win32::InsertMenuA(Win(parent), position, win32::kMfByPosition | win32::kMfPopup,
                                       Win(menu), title.c_str());
                    record->submenu = menu;
                    SetItemData(Win(parent), item - 1, CommandId(parent, item));
                    return true;
                }
                return false;
            };
            bool attached = false;
            // The call stands before "||" so that it runs for each parent even after one has
            // matched. Within one parent only the first matching item is used.
            for (MenuHandle parent : g_bar) attached = attach(parent) || attached;
            for (MenuHandle parent : g_hierarchical) attached = attach(parent) || attached;
            if (attached) return;
        }
        for (MenuHandle& slot : g_hierarchical)
            if (slot == nullptr) {
                slot = menu;
                return;
            }
        return;
    }
    if (beforeID == 0) {
        if (g_barCount >= kMenuBarSlots) return;
        win32::InsertMenuA(hMenuMain, static_cast<uint32_t>(g_barCount),
                           win32::kMfByPosition | win32::kMfPopup, Win(menu), title.c_str());
        g_bar[g_barCount++] = menu;
        win32::DrawMenuBar(hWndMain);
        return;
    }
    if (g_barCount >= kMenuBarSlots) return;
    for (int index = 0; index < g_barCount; ++index) {
        if (g_bar[index] == nullptr || (*g_bar[index])->menuID != beforeID) continue;
        // Moves the slots from index on up by one. With 3 menus and a new one at index 1, slots 1
        // and 2 go to 2 and 3. The count check above keeps the last slot free, so no menu falls
        // off the end.
        std::move_backward(g_bar + index, g_bar + kMenuBarSlots - 1, g_bar + kMenuBarSlots);
        g_bar[index] = menu;
        ++g_barCount;
        win32::InsertMenuA(hMenuMain, static_cast<uint32_t>(index), win32::kMfByPosition | win32::kMfPopup,
                           Win(menu), title.c_str());
        return;
    }
}

// Takes the menu out of a list only: the first match on the bar, otherwise the first in the
// hierarchical list. Its record and Win32 menu live on and still have to be disposed.
void MacDeleteMenu(int16_t menuID) {
    for (int index = 0; index < kMenuBarSlots; ++index) {
        if (g_bar[index] == nullptr || (*g_bar[index])->menuID != menuID) continue;
        std::move(g_bar + index + 1, g_bar + kMenuBarSlots, g_bar + index);
        g_bar[kMenuBarSlots - 1] = nullptr;
        return;
    }
    for (MenuHandle& slot : g_hierarchical)
        if (slot != nullptr && (*slot)->menuID == menuID) {
            slot = nullptr;
            return;
        }
}

void MacDrawMenuBar() {
    for (int index = 0; index < g_barCount; ++index) {
        MenuHandle menu = g_bar[index];
        if (menu == nullptr || *menu == nullptr) continue;
        // Items after 31 have no bit in enableFlags, and shifting by 32 or more would be
        // undefined, so their Win32 state is left as it is.
        const int last = std::min(Count(menu), kEnableBits);
        for (int item = 1; item <= last; ++item) {
            MenuItemRecord* record = elvast::toolbox::MenuItemAt(menu, item);
            if (StartsWithDash(record->text)) continue;
            // An item with a submenu is shown enabled whatever its bit says, which keeps the
            // submenu reachable.
            const bool enabled =
                ((*menu)->enableFlags & (1u << item)) != 0 || record->command == kHierarchicalCommand;
            win32::EnableMenuItem(Win(menu), static_cast<uint32_t>(item - 1),
                                  win32::kMfByPosition | (enabled ? win32::kMfEnabled : win32::kMfGrayed));
        }
        win32::EnableMenuItem(hMenuMain, static_cast<uint32_t>(index),
                              win32::kMfByPosition |
                                  (((*menu)->enableFlags & 1) ? win32::kMfEnabled : win32::kMfGrayed));
    }
    win32::DrawMenuBar(hWndMain);
}

// The bar is searched before the hierarchical list, so a bar menu wins when both hold the same ID.
// A menu that has only been created or loaded is not found.
MenuHandle GetMenuHandle(int16_t menuID) {
    for (MenuHandle menu : g_bar)
        if (menu != nullptr && (*menu)->menuID == menuID) return menu;
    for (MenuHandle menu : g_hierarchical)
        if (menu != nullptr && (*menu)->menuID == menuID) return menu;
    return nullptr;
}

int16_t GetMenuID(MenuHandle menu) {
    return menu != nullptr && *menu != nullptr ? (*menu)->menuID : 0;
}

StringPtr GetMenuTitle(MenuHandle menu, uint8_t* title) {
    if (menu == nullptr || *menu == nullptr) return title;
    // Copies the length byte and the text, so the buffer may need up to 256 bytes. Without a valid
    // menu the buffer is left untouched.
    if (title != nullptr) std::memcpy(title, (*menu)->title, size_t((*menu)->title[0]) + 1);
    return title;
}

int16_t CountMItems(MenuHandle menu) {
    return static_cast<int16_t>(Count(menu));
}

void GetMenuItemText(MenuHandle menu, int16_t item, uint8_t* text) {
    if (text == nullptr) return;
    text[0] = 0;
    if (menu == nullptr || *menu == nullptr || item < 1 || item > Count(menu)) return;
    // Asks only for the length of the Win32 text. An item without text there gives an empty
    // result, even if its record holds a dash.
    if (win32::GetMenuStringA(Win(menu), static_cast<uint32_t>(item - 1), nullptr, 0, win32::kMfByPosition) ==
        0)
        return;
    const std::string stored = Plain(elvast::toolbox::MenuItemAt(menu, item)->text);
    std::string shown;
    for (size_t i = 0; i < stored.size(); ++i) {
        shown += stored[i];
        // Turns "&&" back into one ampersand, so "Cut && Paste" reads "Cut & Paste". A single "&"
        // and the shortcut after the tab stay in the result.
        if (stored[i] == '&' && i + 1 < stored.size() && stored[i + 1] == '&') ++i;
    }
    Store(text, shown);
}

void SetMenuItemText(MenuHandle menu, int16_t item, const uint8_t* text) {
    WriteItemText(menu, item, text, true);
}

// Differs from SetMenuItemText only in the shortcut: the old one is dropped unless the new text
// brings its own. An ampersand before a space is still doubled.
void SetMenuItemLiteralText(MenuHandle menu, int16_t item, const uint8_t* text) {
    WriteItemText(menu, item, text, false);
}

void EnableItem(MenuHandle menu, int16_t item) {
    SetItemEnabled(menu, item, true);
}

void MacEnableMenuItem(MenuHandle menu, int16_t item) {
    SetItemEnabled(menu, item, true);
}

void DisableItem(MenuHandle menu, int16_t item) {
    SetItemEnabled(menu, item, false);
}

void DisableMenuItem(MenuHandle menu, int16_t item) {
    SetItemEnabled(menu, item, false);
}

Boolean IsMenuItemEnabled(MenuHandle menu, int16_t item) {
    if (menu == nullptr || *menu == nullptr) return 0;
    const uint32_t flags = (*menu)->enableFlags;
    // An item number outside 1 to 31 falls back to bit 0 and so follows the whole menu. With flags
    // 9 (bits 0 and 3), item 3 is enabled, item 2 is not, and item 40 is; with flags 8, none of
    // them is.
    const uint32_t bit = item >= 1 && item <= kEnableBits ? 1u << item : 1u;
    return (flags & 1) != 0 && (flags & bit) != 0;
}

Boolean MenuHasEnabledItems(MenuHandle menu) {
    for (int item = 1; item <= Count(menu); ++item)
        if (IsMenuItemEnabled(menu, static_cast<int16_t>(item))) return 1;
    return 0;
}

// Changes the check in the Win32 menu only. The mark in the record stays, so GetItemMark does not
// report what is set here.
void MacCheckMenuItem(MenuHandle menu, int16_t item, Boolean checked) {
    if (menu == nullptr || *menu == nullptr) return;
    win32::CheckMenuItem(Win(menu), static_cast<uint32_t>(item - 1),
                         win32::kMfByPosition |
                             ((checked & 0xFF) != 0 ? win32::kMfChecked : win32::kMfUnchecked));
}

void SetItemMark(MenuHandle menu, int16_t item, int16_t mark) {
    if (menu == nullptr || *menu == nullptr || item < 1 || item > Count(menu)) return;
    MenuItemRecord* record = elvast::toolbox::MenuItemAt(menu, item);
    record->mark = mark;
    // For an ordinary item, any mark other than 0 shows as the Win32 check, and the value itself
    // is kept in the record. For a hierarchical item the mark is a menu ID, so the submenu it
    // names is hung under the item.
    if (record->command != kHierarchicalCommand)
        win32::CheckMenuItem(Win(menu), static_cast<uint32_t>(item - 1),
                             win32::kMfByPosition | (mark != 0 ? win32::kMfChecked : win32::kMfUnchecked));
    else
        AttachSubmenu(menu, item);
}

void GetItemMark(MenuHandle menu, int16_t item, int16_t* mark) {
    if (mark == nullptr || menu == nullptr || *menu == nullptr || item < 1 || item > Count(menu)) return;
    *mark = elvast::toolbox::MenuItemAt(menu, item)->mark;
}

void SetItemCmd(MenuHandle menu, int16_t item, int16_t command) {
    if (menu == nullptr || *menu == nullptr || item < 1 || item > Count(menu)) return;
    MenuItemRecord* record = elvast::toolbox::MenuItemAt(menu, item);
    record->command = command;
    // With mark 0 there is no submenu ID yet, and SetItemMark does the attaching once it comes.
    // Command and mark can thus be set in either order.
    if (command == kHierarchicalCommand && record->mark != 0) AttachSubmenu(menu, item);
}

void GetItemCmd(MenuHandle menu, int16_t item, int16_t* command) {
    if (command == nullptr || menu == nullptr || *menu == nullptr || item < 1 || item > Count(menu)) return;
    *command = elvast::toolbox::MenuItemAt(menu, item)->command;
}

OSErr SetMenuItemHierarchicalID(MenuHandle menu, int16_t item, int16_t menuID) {
    if (menu == nullptr || *menu == nullptr || item < 1 || item > Count(menu)) return 0;
    MenuItemRecord* record = elvast::toolbox::MenuItemAt(menu, item);
    // Both fields must be in the record before AttachSubmenu runs, because it finds the submenu
    // through the mark.
    record->mark = menuID;
    record->command = kHierarchicalCommand;
    AttachSubmenu(menu, item);
    return 0;
}

OSErr GetMenuItemHierarchicalID(MenuHandle menu, int16_t item, int16_t* menuID) {
    if (menuID == nullptr) return 0;
    *menuID = 0;
    if (menu == nullptr || *menu == nullptr || item < 1 || item > Count(menu)) return 0;
    const MenuItemRecord* record = elvast::toolbox::MenuItemAt(menu, item);
    if (record->command == kHierarchicalCommand) *menuID = record->mark;
    return 0;
}

// Reading the choice also clears it: a second call returns 0 until gMenuSelect is set again.
int32_t MenuSelect(Point) {
    const int32_t choice = static_cast<int32_t>(gMenuSelect);
    gMenuSelect = 0;
    return choice;
}

int32_t PopUpMenuSelect(MenuHandle menu, int16_t top, int16_t left, int16_t popUpItem) {
    // A choice that is still waiting is returned at once, and no menu is shown.
    if (gMenuSelect != 0) return MenuSelect(Point{});
    if (menu == nullptr || *menu == nullptr) return 0;
    const win32::HMenu win = Win(menu);
    // A negative key state means that the button is down. The menu then follows the button that is
    // being held.
    const uint32_t button =
        win32::GetAsyncKeyState(win32::kVkRButton) < 0 ? win32::kTpmRightButton : win32::kTpmLeftButton;
    // Must come before the heights are summed, as items without a rectangle count as 0 and the
    // menu would open too low.
    EnsureLaidOut(win);
    const int32_t items = std::max(0, win32::GetMenuItemCount(win));
    int32_t y = top;
    // Moves the menu up so that the wanted item lies at the given point. With top 100, popUpItem 3
    // and rows 20 high, y becomes 100 - 4 - 20 - 20 = 56.
    if (popUpItem > 1) {
        y -= 4;
        for (int position = 0; position < popUpItem - 1 && position < items; ++position)
            y -= ItemHeight(win, position);
    }
    win32::Point point{left, y};
    win32::ClientToScreen(hWndMain, &point);
    if (EMUL_GetRequiredProfileInt("MenuClipping", 1) != 0) {
        const int16_t os = EMUL_GetOSVersion();
        win32::Rect bounds{0, 0, win32::GetSystemMetrics(win32::kSmCxScreen),
                           win32::GetSystemMetrics(win32::kSmCyScreen)};
        if (os != 0 && os != 4) {
            bounds.left = win32::GetSystemMetrics(win32::kSmXVirtualScreen);
            bounds.top = win32::GetSystemMetrics(win32::kSmYVirtualScreen);
            // The virtual screen can start at negative coordinates, when a monitor stands left of
            // or above the primary one, so its right and bottom edges are start plus size.
            bounds.right = bounds.left + win32::GetSystemMetrics(win32::kSmCxVirtualScreen);
            bounds.bottom = bounds.top + win32::GetSystemMetrics(win32::kSmCyVirtualScreen);
        }
        point.x = std::max(point.x, bounds.left);
        point.y = std::max(point.y, bounds.top);
        int32_t height = 0;
        int32_t width = 0;
        for (int position = 0; position < items; ++position) {
            win32::Rect rect;
            if (!win32::GetMenuItemRect(PortWindow(), win, static_cast<uint32_t>(position), &rect)) continue;
            height += rect.bottom - rect.top;
            width = std::max(width, rect.right);
        }
        // Keeps 10 pixels free at the bottom: with the edge at 1080, a menu 200 high that would
        // open at 1000 is moved to 870.
        if (point.y + height > bounds.bottom - 10) point.y = bounds.bottom - height - 10;
        if (point.x + width > bounds.right - 10) point.x = bounds.right - width - 10;
    }
    SplitMenuForScreen((*menu)->menuID, win);
    win32::TrackPopupMenu(win, button, point.x, point.y, 0, PortWindow(), nullptr);
    gTrackingPopup = 1;
    win32::Msg message;
    // TrackPopupMenu posts the choice as a command message. Dispatching the waiting commands here
    // lets them be handled before MenuSelect reads gMenuSelect, and gTrackingPopup is 1 for just
    // that time.
    while (win32::PeekMessageA(&message, 0, win32::kWmCommand, win32::kWmCommand, win32::kPmRemove))
        win32::DispatchMessageA(&message);
    gTrackingPopup = 0;
    return MenuSelect(Point{});
}

Boolean SplitMenuForScreen(int16_t menuID, uintptr_t win32Menu) {
    const win32::HMenu win = static_cast<win32::HMenu>(win32Menu);
    const int32_t screen = win32::GetSystemMetrics(win32::kSmCyScreen);
    const int32_t rowHeight = win32::GetSystemMetrics(win32::kSmCyMenu);
    if (rowHeight <= 0) return 1;
    // A column holds the rows that fit on the screen, less 2: 1080 / 20 - 2 = 52, so new columns
    // start at positions 52, 104 and so on. The value must be above 0, since it is the divisor
    // below.
    int32_t rows = screen / rowHeight - 2;
    if (rowHeight < 22 && menuID == 2) rows = screen / rowHeight + 1;
    if (rowHeight < 22 && menuID == 6) rows = screen / rowHeight;
    if (rows <= 0) return 1;
    const int32_t items = win32::GetMenuItemCount(win);
    for (int32_t index = 0; index < items; ++index) {
        const bool breaks = index > 0 && index % rows == 0;
        const uint32_t state = win32::GetMenuState(win, static_cast<uint32_t>(index), win32::kMfByPosition);
        const bool broken = (state & win32::kMfMenuBreak) != 0;
        // Only items whose break differs from the wanted one are touched. Running this again on
        // the same screen changes nothing, and a taller screen removes breaks that no longer fit.
        if (breaks == broken) continue;
        // In this branch ModifyMenuA rewrites the whole item, so its text, state, submenu and
        // identifier are read first and passed back in.
        if (gWinNT3) {
            char text[256] = {};
            win32::GetMenuStringA(win, static_cast<uint32_t>(index), text, sizeof text, win32::kMfByPosition);
            const win32::HMenu sub = win32::GetSubMenu(win, index);
            uint32_t flags =
                win32::kMfByPosition | (state & (win32::kMfSeparator | win32::kMfGrayed | win32::kMfChecked));
            if (sub != 0) flags |= win32::kMfPopup;
            if (breaks) flags |= win32::kMfMenuBreak;
            const uintptr_t idOrPopup = sub != 0 ? sub : win32::GetMenuItemID(win, index);
            win32::ModifyMenuA(win, static_cast<uint32_t>(index), flags, idOrPopup, text);
            continue;
        }
        win32::MenuItemInfoA info;
        info.mask = win32::kMiimFType;
        // The type is written as a whole, so the separator bit has to be repeated or a separator
        // would turn into an ordinary item.
        info.type = (state & win32::kMfSeparator) | (breaks ? win32::kMftMenuBreak : 0);
        win32::SetMenuItemInfoA(win, static_cast<uint32_t>(index), true, &info);
    }
    return 1;
}

// Takes effect on item data written from now on: a value other than 0 replaces the command
// identifier there, and 0 brings it back. Items that already exist keep their data until it is
// written again.
void EMUL_SetMenuHelpContextID(int32_t context) {
    g_helpContext = context;
}

int32_t EMUL_GetMenuHelpContextID() {
    return g_helpContext;
}

void AddAccelerator(int16_t, int16_t, int16_t, int16_t) {}

Boolean MakeAccelTable(void** table) {
    if (table != nullptr) *table = nullptr;
    return 0;
}

// Only writes a line to the debugger. It neither stops the caller nor records the error, so code
// after a call must cope with the failed step; 0 writes nothing.
void MenuFail(int16_t failed) {
    if (failed != 0) win32::OutputDebugStringA("MenuFail(): encountered an error!\r\n");
}

int32_t MenuKey(int16_t) {
    return 0;
}

Boolean SystemEdit(int16_t) {
    return 0;
}

void GetItemIcon(MenuHandle, int16_t, int16_t*) {}

void SetItemStyle(MenuHandle, int16_t, int16_t) {}

void GetItemStyle(MenuHandle, int16_t, int16_t*) {}
