// List box state per window under one lock, kept until the window's last message.
#include "outside/win32-ui/ListBox.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace win32 {

namespace {

// Keeps the texts and the single selection of each list box window and answers the list messages
// from them. ListBoxProc routes messages: the list range goes to ListMessage, everything else to
// the default procedure. A window's state appears with its first list message and is erased at its
// last message. The selection is an index or -1, and inserts and deletes shift it so that it stays
// on the same entry.
struct ListState {
    std::vector<std::string> items;
    int32_t selection = -1;
};

struct ListTable {
    std::mutex lock;
    std::map<Hwnd, ListState> lists;
};

ListTable& Lists() {
    static ListTable table;
    return table;
}

LResult ListMessage(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    ListTable& t = Lists();
    std::lock_guard<std::mutex> hold(t.lock);
    ListState& list = t.lists[window];
    const auto count = static_cast<int32_t>(list.items.size());
    const auto index = static_cast<int32_t>(wParam);
    switch (message) {
    case kLbAddString:
    case kLbInsertString: {
        const char* text = reinterpret_cast<const char*>(lParam);
        // With three entries, an insert at -1 or 3 appends, while one at 5 is refused by the next
        // line. Adding ignores wParam.
        const int32_t at = message == kLbAddString || index < 0 || index > count ? count : index;
        if (message == kLbInsertString && index > count) return kLbErr;
        list.items.insert(list.items.begin() + at, text != nullptr ? text : "");
        // With entry 2 selected, an insert at 1 moves the selection to 3. No selection (-1) is
        // never shifted, since the position is at least 0.
        if (list.selection >= at) ++list.selection;
        return at;
    }
    case kLbDeleteString:
        if (index < 0 || index >= count) return kLbErr;
        list.items.erase(list.items.begin() + index);
        if (list.selection == index)
            list.selection = -1;
        else if (list.selection > index)
            --list.selection;
        return count - 1;
    case kLbResetContent:
        list.items.clear();
        list.selection = -1;
        return 0;
    case kLbSetCurSel:
        // An index out of range clears the selection and answers kLbErr, so -1 serves to deselect.
        list.selection = index >= 0 && index < count ? index : -1;
        return list.selection == -1 ? kLbErr : list.selection;
    case kLbGetCurSel:
        return list.selection == -1 ? kLbErr : list.selection;
    case kLbGetText: {
        if (index < 0 || index >= count || lParam == 0) return kLbErr;
        const std::string& text = list.items[size_t(index)];
        // Copies the terminator too, with no limit on size: the caller's buffer needs the
        // kLbGetTextLen answer plus one byte.
        std::copy_n(text.c_str(), text.size() + 1, reinterpret_cast<char*>(lParam));
        return static_cast<LResult>(text.size());
    }
    case kLbGetTextLen:
        return index >= 0 && index < count ? static_cast<LResult>(list.items[size_t(index)].size()) : kLbErr;
    case kLbGetCount:
        return count;
    default:
        return 0;
    }
}

} // namespace

LResult ListBoxProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    // Messages inside this range that ListMessage has no case for answer 0 and do not reach the
    // default procedure.
    if (message >= kLbAddString && message <= kLbGetCount)
        return ListMessage(window, message, wParam, lParam);
    if (message == kWmNcDestroy) {
        ListTable& t = Lists();
        std::lock_guard<std::mutex> hold(t.lock);
        t.lists.erase(window);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool ClickListBoxEntry(Hwnd list, int32_t index) {
    if (SendMessageA(list, kLbGetCount, 0, 0) <= index || index < 0) return false;
    SendMessageA(list, kLbSetCurSel, WParam(index), 0);
    // Setting the selection by message notifies nobody, so the click tells the parent itself, and
    // only when the list's style asks for it. The control id goes in the low 16 bits of wParam and
    // the notification code above them.
    if ((GetWindowLongPtrA(list, kGwlStyle) & kLbsNotify) != 0) {
        const auto id = static_cast<uint32_t>(GetDlgCtrlID(list));
        SendMessageA(GetParent(list), kWmCommand, (id & 0xFFFF) | (WParam(kLbnSelChange) << 16),
                     LParam(list));
    }
    return true;
}

} // namespace win32
