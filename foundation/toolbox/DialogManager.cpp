// The Dialog Manager over a "ModalDialog_Cls" pop-up window per dialog and one child window per item.
#include "foundation/toolbox/DialogManager.h"

#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/LittleEndian.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/TextEdit.h"
#include "foundation/toolbox/TextUtilities.h"
#include "foundation/toolbox/WindowManager.h"

#include "outside/gdi/Gdi.h"

#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Resources.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// Builds dialogs from 'DLOG' and 'DITL' data as a pop-up window with one child window per item,
// runs them until an item is chosen, and shows alerts through a Win32 dialog box. NewDialog makes
// the record, pushes its window as modal owner, reads the items into a list and has
// CreateDialogControls make the children. ModalDialog then shows that owner and waits until
// DialogClassProc stores an item number through g_itemHit. The text calls get only a handle, so
// GetDialogItem must have noted it in g_ring first. ParamText's texts go in while items are built,
// so it is called before that.
constexpr OSType kDlogType = 0x444C4F47; // 'DLOG'
constexpr OSType kDitlType = 0x4449544C; // 'DITL'
constexpr size_t kDlogFixedBytes = 20;
constexpr int32_t kSystemFont = 13;            // the stock font items fall back to without the GUI font
constexpr intptr_t kPictureBitmapBase = 10000; // picture item ID + this = its Win32 bitmap
constexpr char kDialogClass[] = "ModalDialog_Cls";
constexpr size_t kRingSize = 10;
constexpr uint32_t kSsIcon = 0x0003;
constexpr uint32_t kCbsDropDownList = 0x0003;
constexpr uint32_t kCbsSort = 0x0100;

// ParamText's four texts, NUL-terminated.
std::array<std::string, 4> g_params;
// The running modal loop's item-hit output.
int16_t* g_itemHit = nullptr;
bool g_classRegistered = false;
// Set once the first dialog with ID 0 has been centred; from then on GetNewDialog reuses the
// stored left and top.
bool g_centreKept = false;
int16_t g_centreLeft = 0;
int16_t g_centreTop = 0;

// Ties a handle given out by GetDialogItem to its item number and list, so that a call which gets
// only the handle can find the item and its window. A null list marks a free entry.
struct RingEntry {
    int16_t number = 0;
    Handle item = nullptr;
    Handle list = nullptr;
};
std::array<RingEntry, kRingSize> g_ring{};
// The slot the next new handle overwrites; it runs from 0 to 9 and round again.
size_t g_ringCursor = 0;

DialogRecord* AsDialog(DialogPtr dialog) {
    return reinterpret_cast<DialogRecord*>(dialog);
}

// The list's first 16 bits hold the item count minus one, so a stored 2 means three items and -1
// an empty list. A null list counts as empty.
int16_t CountOf(Handle list) {
    return list != nullptr && *list != nullptr ? static_cast<int16_t>(*reinterpret_cast<int16_t*>(*list) + 1)
                                               : 0;
}

// Does no null test, so callers check the list or its count first. The pointer goes into the
// list's block and holds only as long as that block stays where it is.
DialogItemRecord* ItemsOf(Handle list) {
    return reinterpret_cast<DialogItemRecord*>(*list + kItemListHeader);
}

// Item numbers start at 1: number 3 is the record at index 2, and 0 or a number above the count
// gives null.
DialogItemRecord* FindItem(Handle list, int16_t number) {
    const int16_t count = CountOf(list);
    if (number < 1 || number > count) return nullptr;
    return &ItemsOf(list)[number - 1];
}

// Compares the bare type, so callers strip kItemDisabled before asking.
bool HasText(int16_t type) {
    return type == kStaticTextItem || type == kEditTextItem;
}

win32::LResult DialogClassProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                               win32::LParam lParam) {
    // The low word is the child window's ID, which CreateDialogControls sets to the item number.
    // Storing it ends the loop in ModalDialog. With no loop running the pointer is null and the
    // message gets the default processing.
    if (message == win32::kWmCommand && g_itemHit != nullptr) {
        *g_itemHit = static_cast<int16_t>(wParam & 0xFFFF);
        return 0;
    }
    if (message == win32::kWmClose) {
        win32::DestroyWindow(window); // the default processing of a close
        return 0;
    }
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

void RegisterDialogClass() {
    // The flag takes RegisterClassA's result, so a failed registration is tried again by the next
    // dialog.
    if (g_classRegistered) return;
    win32::WndClassA record;
    record.windowProc = DialogClassProc;
    record.instance = hExeInst;
    record.icon = win32::LoadIconA(hResInst, "#1000");
    record.cursor = win32::LoadCursorA(nullptr, win32::kIdcArrow);
    record.background = static_cast<win32::HBrush>(win32::kColorBtnFace + 1); // the button-face colour
    record.className = kDialogClass;
    g_classRegistered = win32::RegisterClassA(&record) != 0;
}

// Frees an item list: the text handles of static and edit items, then the list.
void FreeItemList(Handle list) {
    if (list == nullptr) return;
    const int16_t count = CountOf(list);
    for (int16_t i = 0; i < count; ++i) {
        const DialogItemRecord& item = ItemsOf(list)[i];
        // Icon and picture items keep a resource number in data instead of a handle, so disposing
        // by type is essential here.
        if (HasText(item.type & ~kItemDisabled) && item.data != nullptr)
            DisposeHandle(static_cast<Handle>(item.data));
    }
    DisposeHandle(list);
}

// A new 256-byte handle holding the text (cut to 255) length-prefixed.
Handle TextHandle(const std::string& text) {
    // 256 bytes are one length byte and up to 255 characters. The block is cleared so that the
    // appending starts from length 0.
    Handle handle = NewHandleClear(256);
    if (handle == nullptr) return nullptr;
    elvast::toolbox::AppendBytes(reinterpret_cast<uint8_t*>(*handle), 255, text.data(),
                                 static_cast<int32_t>(text.size()));
    return handle;
}

// Builds the item list from 'DITL' bytes; items that run past the data end the list there. Null when a
// text handle or the list cannot be had.
Handle BuildItemList(DialogPtr dialog, Handle ditl) {
    if (ditl == nullptr || *ditl == nullptr) return nullptr;
    // A negative handle size is taken as 0 and then fails the test for the two count bytes.
    const size_t size = static_cast<size_t>(std::max<Size>(GetHandleSize(ditl), 0));
    if (size < 2) return nullptr;
    // This pointer into the 'DITL' block is used through the whole loop, so nothing called in the
    // loop may move, resize or release that block.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*ditl);
    // The data also stores the count minus one; -1 gives 0 items, and the result is a valid empty
    // list.
    const int32_t declared = std::max(elvast::toolbox::Field16(bytes) + 1, 0);
    Handle list = NewHandleClear(kItemListHeader + declared * static_cast<int32_t>(sizeof(DialogItemRecord)));
    if (list == nullptr) return nullptr;
    // The list's own count starts at -1 and is raised after each finished item. FreeItemList can
    // therefore be called halfway and sees finished records only.
    int16_t made = 0;
    *reinterpret_cast<int16_t*>(*list) = -1;
    size_t at = 2;
    for (int32_t i = 0; i < declared; ++i) {
        // Each item opens with 14 bytes: four that are not read, the rectangle, the type byte and
        // the length byte.
        if (at + 14 > size) break;
        const uint8_t* p = bytes + at;
        Rect rect{elvast::toolbox::Field16(p + 4), elvast::toolbox::Field16(p + 6),
                  elvast::toolbox::Field16(p + 8), elvast::toolbox::Field16(p + 10)};
        // The top bit of the type byte is dropped before the type is compared or stored.
        const int16_t type = p[12] & 0x7F;
        const size_t length = p[13];
        const bool resourceID = type == kIconItem || type == kPictureItem;
        // Text is padded to an even length: 5 characters take 6 bytes, so the next item starts 20
        // bytes on. Icon and picture items take 2 bytes for their ID, whatever the length byte
        // says.
        const size_t taken = resourceID ? 2 : (length + 1) & ~size_t{1};
        // Tests the unpadded length, so a last item with odd text is accepted even when its pad
        // byte is absent.
        if (at + 14 + (resourceID ? 2 : length) > size) break; // data past the end
        // An edit field is at least 16 high: top 10 and bottom 20 become 10 and 26.
        if (type == kEditTextItem && rect.bottom - rect.top < 16) rect.bottom = int16_t(rect.top + 16);
        const std::string text(reinterpret_cast<const char*>(p + 14), resourceID ? 0 : length);
        DialogItemRecord item{};
        item.rect = rect;
        item.type = type;
        item.number = static_cast<int16_t>(made + 1);
        item.dialog = dialog;
        if (resourceID) {
            item.data = reinterpret_cast<void*>(static_cast<intptr_t>(elvast::toolbox::Field16(p + 14)));
        } else if (HasText(type)) {
            // The marks are replaced as the list is built, so a later ParamText does not alter
            // this stored text.
            item.data = TextHandle(elvast::toolbox::ParamSubstituted(text));
            if (item.data == nullptr) {
                FreeItemList(list);
                return nullptr;
            }
        } else if (type >= kButtonItem && type <= kResourceControlItem) {
            uint8_t title[256] = {};
            elvast::toolbox::AppendBytes(title, 255, text.data(), static_cast<int32_t>(text.size()));
            // The control starts at value 0 in a range of 0 to 1 and is visible only when it has a
            // title. The subtraction makes kButtonItem procedure 0 and counts up from there, and
            // the item number is passed as the reference value.
            ControlHandle control = NewControl(dialog, &rect, title, !text.empty(), 0, 0, 1,
                                               static_cast<int16_t>(type - kButtonItem), item.number);
            // The item's window is made with the others; a window the control made of its own goes.
            if (control != nullptr && (*control)->window != 0) {
                win32::DestroyWindow((*control)->window);
                (*control)->window = 0;
            }
            item.data = control;
        } else if (type != kUserItem) {
            item.data = GetNewControl(type, dialog);
        }
        // The record address is worked out again here, after the allocations above, and not kept
        // from before them.
        ItemsOf(list)[made] = item;
        ++made;
        *reinterpret_cast<int16_t*>(*list) = static_cast<int16_t>(made - 1);
        at += 14 + taken;
    }
    return list;
}

} // namespace

std::string elvast::toolbox::ParamSubstituted(const std::string& text) {
    // The text is worked on in a handle because a replacement can be longer than its mark. The
    // extra byte is for the closing NUL.
    Handle work = NewHandle(static_cast<Size>(text.size() + 1));
    // Without memory the text comes back with its marks still in it.
    if (work == nullptr) return text.substr(0, 255);
    std::memcpy(*work, text.c_str(), text.size() + 1);
    static const char* const kMarks[] = {"^0", "^1", "^2", "^3"};
    // The marks are replaced in turn, so "Save ^0?" with a first text of "Map" becomes "Save
    // Map?". If the first text itself holds "^1", the next pass replaces that too.
    for (size_t i = 0; i < 4; ++i) ReplaceEveryInHandle(work, kMarks[i], g_params[i].c_str());
    // Stops at the first NUL and never reads beyond the handle's size.
    std::string out(*work, strnlen(*work, static_cast<size_t>(GetHandleSize(work))));
    DisposeHandle(work);
    return out.substr(0, 255);
}

void elvast::toolbox::ResetDialogsForTesting() {
    // g_classRegistered is left as it is: the class stays registered with Win32, which refuses a
    // second registration under the same name.
    g_centreKept = false;
    for (std::string& param : g_params) param.clear();
    g_ring = {};
    g_ringCursor = 0;
    g_itemHit = nullptr;
}

ELVAST_C DialogPtr NewDialog(void* storage, const Rect* bounds, const uint8_t* title, Boolean visible,
                             int16_t procID, WindowPtr behind, Boolean goAwayFlag, int32_t refCon,
                             Handle items) {
    if (bounds == nullptr) return nullptr;
    const win32::Hwnd owner = EMUL_GetModalOwner();
    // A record allocated here is freed again on failure; one passed in as storage stays the
    // caller's.
    void* record = storage != nullptr ? storage : NewPtr(sizeof(DialogRecord));
    if (record == nullptr) return nullptr;
    std::memset(record, 0, sizeof(DialogRecord));
    DialogPtr dialog = NewCWindow(record, bounds, title, visible, procID, behind, goAwayFlag, refCon);
    if (dialog == nullptr) {
        if (storage == nullptr) DisposePtr(static_cast<Ptr>(record));
        return nullptr;
    }
    DialogRecord* d = AsDialog(dialog);
    dialog->windowKind = kDialogKind;
    RegisterDialogClass();
    // The stand-in places a window with a parent inside it, so the owner is not passed as a parent:
    // the pop-up stays at its screen place.
    (void)owner;
    const std::string caption = title != nullptr ? elvast::toolbox::PascalText(title) : std::string();
    const win32::Hwnd window = win32::CreateWindowExA(
        0, kDialogClass, caption.c_str(), win32::kWsPopup | win32::kWsDlgFrame, bounds->left, bounds->top,
        bounds->right - bounds->left, bounds->bottom - bounds->top, 0, 0, hExeInst, nullptr);
    // Undoes the steps in reverse. The pixel map's window is set to 0 before the record is closed,
    // so the closing code does not find a window that is already destroyed. When no window was
    // made, nothing was pushed either, so nothing is popped.
    const auto fail = [&]() -> DialogPtr {
        if (window != 0) {
            win32::DestroyWindow(window);
            EMUL_PopModalHwnd(); // the entry pushed for it goes too
        }
        (*dialog->port.colour.portPixMap)->window = 0;
        elvast::toolbox::CloseWindowRecord(dialog);
        if (storage == nullptr) DisposePtr(static_cast<Ptr>(record));
        return nullptr;
    };
    if (window == 0) return fail();
    // The pushed entry is how ModalDialog finds this dialog, since it gets no dialog argument;
    // ModalDialog pops it at its end.
    EMUL_PushModalHwnd(window);
    (*dialog->port.colour.portPixMap)->window = window;
    SetHwndMacWindowPtr(window, dialog);
    // The list is built from a reading of the data, so the caller may release its handle
    // afterwards. Null or unusable item data makes the whole dialog fail.
    d->items = BuildItemList(dialog, items);
    if (d->items == nullptr) return fail();
    d->textH = 0;
    // Has to be set before CreateDialogControls, which fills in the first edit item only while
    // this is negative.
    d->editField = -1;
    d->editOpen = 0;
    // Matches CreateDialogControls, which gives a button with number 1 the default style.
    d->aDefItem = 1;
    CreateDialogControls(window, dialog, 0); // ModalDialog shows the window
    return dialog;
}

ELVAST_C DialogPtr GetNewDialog(int16_t id, void* storage, WindowPtr behind) {
    Handle dlog = GetResource(kDlogType, id);
    if (dlog == nullptr || *dlog == nullptr) return nullptr;
    const size_t size = static_cast<size_t>(std::max<Size>(GetHandleSize(dlog), 0));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*dlog);
    // The title's length byte sits at offset 20 and its text follows, so a title of 5 characters
    // needs 26 bytes in all. The size test comes first so that the length byte can be read.
    if (size < kDlogFixedBytes + 1 || kDlogFixedBytes + 1 + bytes[kDlogFixedBytes] > size) return nullptr;
    Rect bounds{elvast::toolbox::Field16(bytes), elvast::toolbox::Field16(bytes + 2),
                elvast::toolbox::Field16(bytes + 4), elvast::toolbox::Field16(bytes + 6)};
    const int16_t procID = elvast::toolbox::Field16(bytes + 8);
    const Boolean visible = bytes[10] != 0;
    const Boolean goAway = bytes[12] != 0;
    const int32_t refCon = elvast::toolbox::Field32(bytes + 14);
    const int16_t ditlID = elvast::toolbox::Field16(bytes + 18);
    uint8_t title[256] = {};
    elvast::toolbox::AppendBytes(title, 255, bytes + kDlogFixedBytes + 1, bytes[kDlogFixedBytes]);
    if (id == 0) {
        const int16_t width = int16_t(bounds.right - bounds.left);
        const int16_t height = int16_t(bounds.bottom - bounds.top);
        // On a 1024 by 768 screen a first dialog of 400 by 200 gets left 312 and top 284. Later
        // dialogs with ID 0 open at the same corner with their own width and height.
        if (!g_centreKept) {
            g_centreLeft = int16_t((win32::GetSystemMetrics(win32::kSmCxScreen) - width) / 2);
            g_centreTop = int16_t((win32::GetSystemMetrics(win32::kSmCyScreen) - height) / 2);
            g_centreKept = true;
        }
        bounds =
            Rect{g_centreTop, g_centreLeft, int16_t(g_centreTop + height), int16_t(g_centreLeft + width)};
    }
    // A missing item resource is passed on as null, and NewDialog then fails.
    Handle ditl = GetResource(kDitlType, ditlID);
    DialogPtr dialog = NewDialog(storage, &bounds, title, visible, procID, behind, goAway, refCon, ditl);
    if (ditl != nullptr) ReleaseResource(ditl);
    return dialog;
}

ELVAST_C void CreateDialogControls(win32::Hwnd window, DialogPtr dialog, int16_t ditlID) {
    if (dialog == nullptr || !win32::IsWindow(window)) return;
    DialogRecord* d = AsDialog(dialog);
    // NewDialog comes here with its list already built, so the ID it passes is not used. The
    // resource is loaded only for a dialog without a list.
    if (d->items == nullptr) {
        Handle ditl = GetResource(kDitlType, ditlID);
        d->items = BuildItemList(dialog, ditl);
        if (ditl != nullptr) ReleaseResource(ditl);
        if (d->items == nullptr) return;
    }
    const win32::HBrush font = win32::GetStockObject(win32::kDefaultGuiFont) != 0
                                   ? win32::GetStockObject(win32::kDefaultGuiFont)
                                   : win32::GetStockObject(kSystemFont);
    // The type of the item before, used to find where a run of radio buttons starts.
    int16_t previous = -1;
    const int16_t count = CountOf(d->items);
    for (int16_t i = 0; i < count; ++i) {
        DialogItemRecord& item = ItemsOf(d->items)[i];
        const int16_t type = item.type & ~kItemDisabled;
        const bool enabled = (item.type & kItemDisabled) == 0;
        // For the excluded types data is a text handle, a resource number or the client's own
        // value, so treating it as a control would read through a wrong pointer.
        ControlHandle control =
            type != kUserItem && !HasText(type) && type != kIconItem && type != kPictureItem
                ? static_cast<ControlHandle>(item.data)
                : nullptr;
        std::string text;
        if (HasText(type) && item.data != nullptr)
            text = elvast::toolbox::PascalText(
                reinterpret_cast<const uint8_t*>(*static_cast<Handle>(item.data)));
        else if (control != nullptr)
            text = elvast::toolbox::PascalText((*control)->contrlTitle);
        // Control titles get their marks replaced here; BuildItemList did so for static and edit
        // text only.
        text = elvast::toolbox::ParamSubstituted(text);
        const char* className = nullptr;
        uint32_t style = win32::kWsChild | win32::kWsVisible;
        switch (type) {
        case kUserItem:
            // The class names used for items are not registered here. An item whose class is
            // unknown to Win32 gets no window and is passed over below.
            className = "UserItemClass";
            text.clear();
            break;
        case kButtonItem:
            className = "JM_Button";
            style |= win32::kWsTabStop | (item.number == 1 ? win32::kBsDefPushButton : win32::kBsPushButton);
            break;
        case kCheckItem:
            className = "JM_Button";
            style |= win32::kWsTabStop | win32::kBsCheckBox;
            break;
        case kRadioItem:
            className = "JM_Button";
            style |= win32::kBsRadioButton;
            // The first radio button in a run opens the group and takes the tab stop. With check,
            // radio, radio, radio only the second item gets these styles, and the arrow keys stay
            // within the three.
            if (previous != kRadioItem) style |= win32::kWsGroup | win32::kWsTabStop;
            break;
        case kResourceControlItem:
            className = "JM_Button";
            style |= win32::kWsTabStop | win32::kBsOwnerDraw;
            break;
        case kStaticTextItem:
            className = "JM_Static";
            break;
        case kEditTextItem:
            className = "JM_Edit";
            style |= win32::kWsBorder | win32::kWsTabStop;
            // The height and width of the item decide this; the other edit fields stay on one
            // line.
            if (elvast::toolbox::IsMultiLineEdit(nullptr, &item.rect))
                style |= win32::kEsMultiline | win32::kEsAutoVScroll | win32::kEsWantReturn;
            break;
        case kIconItem: {
            className = "JM_Static";
            style |= kSsIcon;
            char name[16];
            // The window text names the icon resource: ID 7 gives "icon0007" and ID 128 gives
            // "icon0128".
            std::snprintf(name, sizeof name, "icon%04d",
                          static_cast<int>(reinterpret_cast<intptr_t>(item.data)));
            text = name;
            break;
        }
        case kPictureItem:
            className = "PictItemClass";
            text.clear();
            break;
        case kComboItem:
            className = "JM_ComboBox";
            style |= win32::kWsVScroll | win32::kWsTabStop | kCbsDropDownList | kCbsSort;
            break;
        default:
            // Among the remaining types only a control with contrlDefProc 16 and no window yet
            // gets a child window, as a scroll bar. The continue goes on to the next item of the
            // loop.
            if (control == nullptr || (*control)->contrlDefProc != 16 || (*control)->window != 0) {
                previous = type;
                continue;
            }
            className = "JM_ScrollBar";
            style |= win32::kSbsVert;
        }
        const bool scrollRow = className != nullptr && std::strcmp(className, "JM_ScrollBar") == 0;
        // Static text and scroll bars are never disabled, even when the item carries
        // kItemDisabled.
        const bool alwaysEnabled = type == kStaticTextItem || scrollRow;
        if (!enabled && !alwaysEnabled) style |= win32::kWsDisabled;
        const Rect& r = item.rect;
        // The item number is passed as the child ID. GetDlgItem finds the window by it, and
        // commands from the child carry it back to DialogClassProc.
        const win32::Hwnd child = win32::CreateWindowExA(
            0, className, text.c_str(), style, r.left, r.top, r.right - r.left, r.bottom - r.top, window,
            static_cast<win32::HMenu>(static_cast<uint16_t>(item.number)), hExeInst, nullptr);
        if (child == 0) {
            previous = type;
            continue; // an item window that cannot be made is skipped
        }
        if (font != 0) win32::SendMessageA(child, win32::kWmSetFont, font, 0);
        win32::EnableWindow(child, enabled || alwaysEnabled);
        // The window keeps a pointer into the item list, so the list must stay in place and
        // outlive the window.
        if (type == kUserItem) win32::SetWindowLongPtrA(child, 0, reinterpret_cast<intptr_t>(&item));
        if (type == kPictureItem) {
            // Win32 bitmap 10000 + ID of hResInst, or 0 when it is missing or unreadable; the bitmap
            // belongs to the client's picture window from here on (the dialog never deletes it).
            const auto id = static_cast<uint16_t>(kPictureBitmapBase + reinterpret_cast<intptr_t>(item.data));
            win32::SetWindowLongPtrA(
                child, 0,
                reinterpret_cast<intptr_t>(gdi::LoadBitmapA(hResInst, win32::MakeIntResourceA(id))));
        }
        // Links the control to its child window, taking the place of the one BuildItemList
        // removed.
        if ((type == kButtonItem || type == kCheckItem || type == kRadioItem) && control != nullptr)
            (*control)->window = child;
        // The control is not null here: the scroll bar class is chosen only after that test in the
        // default case.
        if (scrollRow) {
            win32::SetScrollRange(child, win32::kSbCtl, (*control)->contrlMin, (*control)->contrlMax, false);
            win32::SetScrollPos(child, win32::kSbCtl, (*control)->contrlValue, false);
            (*control)->window = child;
        }
        // Stored counting from 0: if item 3 is the first edit field, this becomes 2.
        if (type == kEditTextItem && d->editField < 0) d->editField = static_cast<int16_t>(item.number - 1);
        // Any value other than the radio type makes a following radio button start a new group.
        previous = scrollRow ? -1 : type;
    }
}

// The first argument has no effect.
ELVAST_C void ModalDialog(void*, int16_t* itemHit) {
    int16_t ignored = 0;
    // A caller without an output still needs a place for the hit, or the loop could not see that
    // an item was chosen.
    int16_t* const hit = itemHit != nullptr ? itemHit : &ignored;
    // Kept for nesting: a dialog run from within another's message handling sets its own output,
    // and the outer loop gets its pointer back at the end.
    int16_t* const saved = g_itemHit;
    g_itemHit = hit;
    *hit = 0;
    const win32::Hwnd owner = EMUL_GetModalOwner();
    // The window was created without the visible style, so this is the moment it first appears.
    win32::ShowWindow(owner, win32::kSwShow);
    // Ends on an item hit or when the window is gone. After a close message the window is
    // destroyed and the caller gets item 0.
    while (*hit == 0 && win32::IsWindow(owner)) {
        win32::Msg message;
        if (!win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove)) {
            win32::WaitMessage(); // nothing waiting: sleep until something comes
            continue;
        }
        // IsDialogMessageA does the Tab and arrow key handling and dispatches what it takes, so
        // such a message must not be dispatched again.
        if (!win32::IsDialogMessageA(owner, &message)) {
            win32::TranslateMessage(&message);
            win32::DispatchMessageA(&message);
        }
    }
    // Removes the entry that NewDialog pushed for this dialog.
    EMUL_PopModalHwnd();
    g_itemHit = saved;
}

ELVAST_C void ParamText(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* p3) {
    const uint8_t* texts[] = {p0, p1, p2, p3};
    // A null argument clears its text, so the mark then vanishes from the items and no older text
    // shows.
    for (size_t i = 0; i < 4; ++i)
        g_params[i] = texts[i] != nullptr ? elvast::toolbox::PascalText(texts[i]) : std::string();
}

ELVAST_C int16_t CountDITL(DialogPtr dialog) {
    return dialog != nullptr ? CountOf(AsDialog(dialog)->items) : 0;
}

ELVAST_C void GetDialogItem(DialogPtr dialog, int16_t number, int16_t* type, Handle* handle, Rect* rect) {
    // Outputs are cleared first, so a null dialog or a number out of range yields type 0, a null
    // handle and an empty rectangle.
    if (type != nullptr) *type = 0;
    if (handle != nullptr) *handle = nullptr;
    if (rect != nullptr) *rect = Rect{0, 0, 0, 0};
    if (dialog == nullptr) return;
    Handle list = AsDialog(dialog)->items;
    DialogItemRecord* item = FindItem(list, number);
    if (item == nullptr) return;
    const bool user = (item->type & ~kItemDisabled) == kUserItem;
    // User items give back the value set through SetDialogItem. For icon and picture items the
    // result is the resource number in the form of a handle and must not be followed.
    Handle itemHandle = static_cast<Handle>(user ? item->userProc : item->data);
    if (type != nullptr) *type = item->type;
    if (handle != nullptr) *handle = itemHandle;
    if (rect != nullptr) *rect = item->rect;
    size_t slot = g_ringCursor;
    // A handle already noted is updated in its own slot, which prevents two entries for it.
    // Otherwise the cursor's slot is used, so the ring forgets old handles as new ones come in.
    for (size_t i = 0; i < kRingSize; ++i)
        if (g_ring[i].item == itemHandle && g_ring[i].list != nullptr) slot = i;
    g_ring[slot] = RingEntry{number, itemHandle, list};
    // Moves on even when an existing slot was updated.
    g_ringCursor = (g_ringCursor + 1) % kRingSize;
}

ELVAST_C void SetDialogItem(DialogPtr dialog, int16_t number, int16_t type, Handle handle, const Rect* rect) {
    if (dialog == nullptr || rect == nullptr) return;
    DialogItemRecord* item = FindItem(AsDialog(dialog)->items, number);
    if (item == nullptr) return;
    const int16_t before = item->type;
    const Rect place = item->rect;
    item->type = type;
    item->rect = *rect;
    if ((type & ~kItemDisabled) == kUserItem) {
        // Only a user item takes the handle; for other types the argument is ignored and data
        // stays.
        item->data = handle;
        item->userProc = handle;
    }
    const win32::Hwnd child = win32::GetDlgItem(GetMacWindowPtrHwnd(dialog), number);
    if (child == 0) return;
    // The exclusive or leaves the disabled bit set only when old and new type differ in it, so the
    // window is not touched without need.
    if (((before ^ type) & kItemDisabled) != 0) win32::EnableWindow(child, (type & kItemDisabled) == 0);
    // An unchanged rectangle causes no move and no repaint.
    if (std::memcmp(&place, rect, sizeof place) != 0)
        win32::MoveWindow(child, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                          true);
}

namespace {

// The text item of a handle from the ring, with its child window; null when the handle is not there
// or the item has no text.
DialogItemRecord* RingTextItem(Handle handle, win32::Hwnd* child) {
    for (const RingEntry& entry : g_ring) {
        // Null is refused because icon, picture and user items may be noted with a null handle.
        if (entry.list == nullptr || entry.item != handle || handle == nullptr) continue;
        DialogItemRecord* item = FindItem(entry.list, entry.number);
        // The ring can be out of date, so the item must still hold this very handle and still be a
        // text type.
        if (item == nullptr || !HasText(item->type & ~kItemDisabled) || item->data != handle) return nullptr;
        *child = win32::GetDlgItem(GetMacWindowPtrHwnd(item->dialog), entry.number);
        return item;
    }
    return nullptr;
}

} // namespace

ELVAST_C void GetDialogItemText(Handle handle, uint8_t* text) {
    win32::Hwnd child = 0;
    DialogItemRecord* item = RingTextItem(handle, &child);
    if (item == nullptr || text == nullptr) return;
    char buffer[256] = {};
    // Reads at most 255 characters and the NUL, which is what the stored form can hold.
    const int32_t n = child != 0 ? win32::GetWindowTextA(child, buffer, sizeof buffer) : 0;
    uint8_t* stored = reinterpret_cast<uint8_t*>(*handle);
    // What the user typed is first put into the item's handle, then copied out. Without a child
    // window the stored text is given as it is.
    if (child != 0) {
        // Appending adds to what is there, so the old text is cut to length 0 first.
        stored[0] = 0;
        elvast::toolbox::AppendBytes(stored, 255, buffer, n);
    }
    elvast::toolbox::CopyString(text, stored);
}

ELVAST_C int32_t SetDialogItemText(Handle handle, const uint8_t* text) {
    win32::Hwnd child = 0;
    DialogItemRecord* item = RingTextItem(handle, &child);
    if (item == nullptr || text == nullptr) return 0;
    // The handle is updated even without a child window. The result is 1 only when the window took
    // the text as well.
    elvast::toolbox::CopyString(reinterpret_cast<uint8_t*>(*handle), text);
    return child != 0 && win32::SetWindowTextA(child, elvast::toolbox::PascalText(text).c_str()) ? 1 : 0;
}

ELVAST_C void SelectDialogItemText(DialogPtr dialog, int16_t number, int16_t start, int16_t end) {
    const win32::Hwnd child = win32::GetDlgItem(GetMacWindowPtrHwnd(dialog), number);
    if (child == 0) return;
    // SetFocus sends its messages before it returns, so the flag has to be up before the call.
    insideSetFocus = 1;
    win32::SetFocus(child);
    // An end of 32767 means the end of the text, for which Win32 takes -1: start 0 and end 32767
    // select everything.
    win32::SendMessageA(child, win32::kEmSetSel, static_cast<win32::WParam>(start), end == 32767 ? -1 : end);
    insideSetFocus = 0;
}

ELVAST_C void DrawDialog(DialogPtr dialog) {
    const win32::Hwnd window = GetMacWindowPtrHwnd(dialog);
    if (window == 0) return;
    win32::InvalidateRect(window, nullptr, true);
    // Paints at once; after InvalidateRect alone the drawing would wait for the message loop.
    win32::UpdateWindow(window);
}

ELVAST_C void CloseDialog(DialogPtr dialog) {
    if (dialog == nullptr) return;
    DialogRecord* d = AsDialog(dialog);
    Handle list = d->items;
    // The list is taken out of the record first, so closing the window record works on a dialog
    // without items.
    d->items = nullptr;
    // Entries for this list are cleared before it is freed, so a text call with an old handle
    // finds nothing and does not read freed memory.
    for (RingEntry& entry : g_ring)
        if (entry.list == list) entry = RingEntry{};
    elvast::toolbox::CloseWindowRecord(dialog);
    // Comes after the window record is closed because user item windows hold pointers into the
    // list.
    FreeItemList(list);
}

ELVAST_C void DisposeDialog(DialogPtr dialog) {
    if (dialog == nullptr) return;
    // The current port must not point into the record that is about to be freed.
    if (qd.thePort == &dialog->port) qd.thePort = nullptr;
    CloseDialog(dialog);
    // Frees the record itself, so it has to come from NewDialog's own allocation; a dialog in
    // caller storage is ended with CloseDialog.
    DisposePtr(reinterpret_cast<Ptr>(dialog));
}

namespace {

constexpr int32_t kAlertTemplate = 10001;
constexpr uint32_t kMbIconError = 0x10;

// One alert item as the "ALRT" data holds it.
struct AlertItem {
    std::string className;
    std::string text;
    uint16_t icon = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    uint32_t style = 0;
};

struct AlertData {
    // Shown as the text of items with the class name "useritem".
    int16_t number = 0;
    int16_t width = 0;
    int16_t height = 0;
    std::vector<AlertItem> items;
};

// Reads the alert description; false when it is short or an item runs past the data.
bool ReadAlert(const std::vector<uint8_t>& bytes, AlertData& alert) {
    using elvast::toolbox::Field16;
    // The head is 10 bytes: the number, two bytes that are not read, width, height and item count.
    if (bytes.size() < 10) return false;
    alert.number = Field16(bytes.data());
    alert.width = Field16(bytes.data() + 4);
    alert.height = Field16(bytes.data() + 6);
    const int16_t count = Field16(bytes.data() + 8);
    size_t at = 10;
    // Reads a NUL-terminated text at the current place and moves past the NUL. It fails when no
    // NUL is left in the data, so a text never runs beyond the end.
    const auto text = [&](std::string& out) {
        const void* end = at < bytes.size() ? std::memchr(bytes.data() + at, 0, bytes.size() - at) : nullptr;
        if (end == nullptr) return false;
        const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - (bytes.data() + at));
        out.assign(reinterpret_cast<const char*>(bytes.data() + at), length);
        at += length + 1;
        return true;
    };
    // A count of zero or below leaves the list empty and still succeeds.
    for (int16_t i = 0; i < count; ++i) {
        AlertItem item;
        // The order matters: both texts move the position forward, and only then can the 14 fixed
        // bytes after them be measured.
        if (!text(item.className) || !text(item.text) || at + 14 > bytes.size()) return false;
        const uint8_t* p = bytes.data() + at;
        item.icon = static_cast<uint16_t>(Field16(p));
        item.x = Field16(p + 2);
        item.y = Field16(p + 4);
        item.width = Field16(p + 6);
        item.height = Field16(p + 8);
        item.style = static_cast<uint32_t>(elvast::toolbox::Field32(p + 10));
        at += 14;
        alert.items.push_back(std::move(item));
    }
    return true;
}

// Sizes and places the box and makes its items; false when the description cannot be read.
bool BuildAlert(win32::Hwnd box, const std::vector<uint8_t>& bytes) {
    AlertData alert;
    if (!ReadAlert(bytes, alert)) return false;
    // The data gives the inner size, so frame and caption are added: an inner width of 300 with a
    // frame of 3 makes 306.
    const int32_t width = alert.width + 2 * win32::GetSystemMetrics(win32::kSmCxDlgFrame);
    const int32_t height = alert.height + win32::GetSystemMetrics(win32::kSmCyCaption) +
                           2 * win32::GetSystemMetrics(win32::kSmCyDlgFrame) + 3;
    const int32_t left = (win32::GetSystemMetrics(win32::kSmCxScreen) - width) / 2;
    // A third of the free height stays above the box: on a screen 768 high, a box of 168 leaves
    // 600 and starts at 200.
    const int32_t top = (win32::GetSystemMetrics(win32::kSmCyScreen) - height) / 3;
    win32::SetWindowPos(box, 0, left, top, width, height, win32::kSwpNoZOrder);
    const win32::HBrush font = win32::GetStockObject(win32::kDefaultGuiFont);
    for (size_t i = 0; i < alert.items.size(); ++i) {
        AlertItem& item = alert.items[i];
        std::string className = item.className;
        std::string text = elvast::toolbox::ParamSubstituted(item.text);
        int32_t itemHeight = item.height;
        // Only the child style is added, so whether an item is visible depends on the style in its
        // data.
        uint32_t style = item.style | win32::kWsChild;
        const bool button = strcasecmp(className.c_str(), "button") == 0;
        if (button) {
            style |= win32::kWsTabStop;
            itemHeight = std::max(itemHeight, 23);
        }
        // This class name is replaced by a static text that shows the alert's number, at least 14
        // high.
        if (strcasecmp(className.c_str(), "useritem") == 0) {
            className = "static";
            text = std::to_string(alert.number);
            itemHeight = std::max(itemHeight, 14);
        }
        // Items are numbered from 1 in the order of the data, and the number of the one chosen
        // becomes Alert's result.
        const win32::Hwnd child =
            win32::CreateWindowExA(0, className.c_str(), text.c_str(), style, item.x, item.y, item.width,
                                   itemHeight, box, static_cast<win32::HMenu>(i + 1), hResInst, nullptr);
        if (child == 0) continue;
        if (font != 0) win32::SendMessageA(child, win32::kWmSetFont, font, 0);
        // The null instance makes this one of the icons Win32 itself provides.
        if (item.icon != 0)
            win32::SendMessageA(child, win32::kStmSetIcon,
                                win32::LoadIconA(nullptr, win32::MakeIntResourceA(item.icon)), 0);
        // The low four bits of a button style tell its kind; the rest are flags and are masked off
        // before comparing.
        if (button && (item.style & 0x0F) == win32::kBsDefPushButton) win32::SetFocus(child);
    }
    return true;
}

intptr_t AlertProc(win32::Hwnd box, uint32_t message, win32::WParam wParam, win32::LParam lParam) {
    if (message == win32::kWmInitDialog) {
        // This is the address of Alert's copy, which lives until the box has ended.
        const auto* bytes = reinterpret_cast<const std::vector<uint8_t>*>(lParam);
        const win32::Hwnd owner = EMUL_GetModalOwner();
        char caption[129] = {};
        if (owner != 0 && win32::GetWindowTextA(owner, caption, sizeof caption) > 0)
            win32::SetWindowTextA(box, caption);
        // Ending with 0 makes Alert show its error message.
        if (bytes == nullptr || !BuildAlert(box, *bytes)) win32::EndDialog(box, 0);
        return 1;
    }
    if (message == win32::kWmCommand) {
        // Any command closes the box, with the ID of the child it came from as the result.
        win32::EndDialog(box, static_cast<intptr_t>(wParam & 0xFFFF));
        return 1;
    }
    return 0;
}

} // namespace

ELVAST_C int16_t Alert(int16_t alertID, void*) {
    // The box runs its own message loop, during which the current port can change, so it is put
    // back afterwards.
    GrafPtr saved = qd.thePort;
    const win32::Hwnd owner = EMUL_GetModalOwner();
    intptr_t result = 0;
    const win32::HRSRC found =
        win32::FindResourceA(hResInst, win32::MakeIntResourceA(static_cast<uint16_t>(alertID)), "ALRT");
    if (found != nullptr) {
        const auto* data = static_cast<const uint8_t*>(win32::LoadResource(hResInst, found));
        // Data that cannot be loaded gives an empty copy, which ReadAlert rejects, and so ends in
        // the same error message.
        const std::vector<uint8_t> copy(
            data, data + (data != nullptr ? win32::SizeofResource(hResInst, found) : 0));
        // Returns only after the box has ended. The template supplies the bare box; AlertProc
        // fills it from the copy.
        result = win32::DialogBoxParamA(hResInst, win32::MakeIntResourceA(kAlertTemplate), owner, AlertProc,
                                        reinterpret_cast<win32::LParam>(&copy));
    }
    // 0 stands for a missing or unreadable description and -1 for a box that could not be made.
    // The same value is then returned, while a chosen item gives 1 or more.
    if (result == 0 || result == -1)
        win32::MessageBoxA(owner, "Tondrel cannot load alert resource.", nullptr,
                           win32::kMbOk | kMbIconError);
    _SetPort(saved);
    // The main window ends up enabled whichever window owned the box.
    win32::EnableWindow(hWndMain, true);
    return static_cast<int16_t>(result);
}

ELVAST_C int16_t StopAlert(int16_t alertID, void* filter) {
    // The icon is not chosen by this call; it comes from the items in the resource, as with Alert.
    return Alert(alertID, filter);
}

ELVAST_C int16_t CautionAlert(int16_t alertID, void* filter) {
    return Alert(alertID, filter);
}
