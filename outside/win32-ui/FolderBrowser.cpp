// The shell's folder browser of the user-interface stand-in.
#include "outside/win32-ui/FolderBrowser.h"

#include <cstring>
#include <deque>
#include <mutex>

namespace win32 {

// Plays a folder browser from a script: one call opens a real window, lets the caller's callback
// act on it, then closes it and applies the oldest queued answer. Queue, call record, open window
// and count of live items share one state behind one mutex. That mutex is not recursive, so it is
// released while the window is made, called back and destroyed. Answers must be queued before the
// browser is shown, since an empty queue reads as a cancel. A returned item carries its path until
// SHFree deletes it.
struct ItemIdList {
    std::string path;
    bool readable = true;
};

namespace {

constexpr char kBrowserClass[] = "corvane folder browser";

struct BrowserState {
    std::mutex lock;
    std::deque<FolderBrowserAnswer> answers;
    std::vector<FolderBrowserCall> calls;
    Hwnd window = 0; // the open browser's window, 0 when none is open
    int32_t live = 0;
};

BrowserState& SharedBrowserState() {
    static BrowserState state;
    return state;
}

// Passes the selection message on to SendBrowserMessage, so a callback that sends it to the window
// is recorded just like one that calls that function directly.
LResult BrowserWindowProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    if (message == kBffmSetSelectionA) return SendBrowserMessage(window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

Hwnd MakeBrowserWindow(const char* title) {
    // The static initialiser registers the class on the first call only, even when several threads
    // arrive together.
    static const bool registered = [] {
        WndClassA windowClass;
        windowClass.windowProc = BrowserWindowProc;
        windowClass.className = kBrowserClass;
        return RegisterClassA(&windowClass) != 0;
    }();
    (void)registered;
    return CreateWindowExA(0, kBrowserClass, title, kWsVisible, kBrowserPlace.left, kBrowserPlace.top,
                           kBrowserPlace.right - kBrowserPlace.left, kBrowserPlace.bottom - kBrowserPlace.top,
                           0, 0, nullptr, nullptr);
}

} // namespace

ItemIdList* SHBrowseForFolderA(const BrowseInfo* info) {
    if (info == nullptr) return nullptr;
    BrowserState& state = SharedBrowserState();
    size_t index = 0;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        // Remembers this call's slot, because the place is filled in only after the lock has been
        // released and taken again.
        index = state.calls.size();
        FolderBrowserCall call;
        call.owner = info->owner;
        call.desktopRoot = info->root == nullptr;
        if (info->title != nullptr) call.title = info->title;
        call.flags = info->flags;
        call.hasCallback = info->callback != nullptr;
        state.calls.push_back(call);
    }
    // Without the lock: making the window and the callback send messages back to the browser.
    const Hwnd window = MakeBrowserWindow(info->title);
    {
        std::lock_guard<std::mutex> hold(state.lock);
        state.window = window;
    }
    // Runs before the place is read, so a callback that moves the window has its move recorded.
    if (info->callback != nullptr) info->callback(window, kBffmInitialized, 0, info->data);
    Rect place{};
    GetWindowRect(window, &place);
    DestroyWindow(window);

    std::lock_guard<std::mutex> hold(state.lock);
    state.window = 0;
    // The callback may have reset the record meanwhile; the check then drops the place instead of
    // writing past the end.
    if (index < state.calls.size()) state.calls[index].place = place;
    FolderBrowserAnswer answer;
    if (!state.answers.empty()) {
        answer = state.answers.front();
        state.answers.pop_front();
    }
    if (answer.kind == FolderBrowserAnswer::Kind::Cancel) return nullptr;
    // The caller owns the item from here and the live count includes it until SHFree. An
    // unreadable choice still yields an item, but SHGetPathFromIDListA refuses it.
    auto* item = new ItemIdList{answer.path, answer.kind == FolderBrowserAnswer::Kind::Choose};
    ++state.live;
    if (info->displayName != nullptr) {
        std::string name = answer.path;
        // One trailing backslash goes first, so "C:\Games\Saves\" gives "Saves". "C:\" becomes
        // "C:" and stays so, having no backslash left to cut at.
        if (name.size() > 1 && name.back() == '\\') name.pop_back();
        const size_t slash = name.rfind('\\');
        if (slash != std::string::npos && slash + 1 < name.size()) name.erase(0, slash + 1);
        // Leaves room for the terminator: a name of 260 or more bytes is cut to 259.
        if (name.size() >= kShellMaxPath) name.resize(kShellMaxPath - 1);
        std::memcpy(info->displayName, name.c_str(), name.size() + 1);
    }
    return item;
}

bool SHGetPathFromIDListA(const ItemIdList* item, char* path) {
    if (path == nullptr) return false;
    // Emptied before the checks, so a failed call leaves "" and not the buffer's old text.
    path[0] = '\0';
    // The longest path that passes has 259 bytes, which fills the buffer exactly with its
    // terminator.
    if (item == nullptr || !item->readable || item->path.size() >= kShellMaxPath) return false;
    std::memcpy(path, item->path.c_str(), item->path.size() + 1);
    return true;
}

void SHFree(ItemIdList* item) {
    if (item == nullptr) return;
    BrowserState& state = SharedBrowserState();
    {
        std::lock_guard<std::mutex> hold(state.lock);
        --state.live;
    }
    delete item;
}

// Takes the state's lock itself, so it must not be called with that lock held. A window other than
// the open one is ignored, as is a selection whose wParam is 0.
intptr_t SendBrowserMessage(Hwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    BrowserState& state = SharedBrowserState();
    std::lock_guard<std::mutex> hold(state.lock);
    if (window == 0 || window != state.window || state.calls.empty()) return 0;
    if (message == kBffmSetSelectionA && wParam != 0) {
        const char* text = reinterpret_cast<const char*>(lParam);
        state.calls.back().selections.push_back(text != nullptr ? text : "");
    }
    return 0;
}

FolderBrowserAnswer FolderBrowserAnswer::Choose(const std::string& path) {
    return FolderBrowserAnswer{Kind::Choose, path};
}

FolderBrowserAnswer FolderBrowserAnswer::ChooseUnreadable() {
    return FolderBrowserAnswer{Kind::ChooseUnreadable, ""};
}

FolderBrowserAnswer FolderBrowserAnswer::Cancel() {
    return FolderBrowserAnswer();
}

void QueueFolderBrowserAnswer(const FolderBrowserAnswer& answer) {
    BrowserState& state = SharedBrowserState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.answers.push_back(answer);
}

std::vector<FolderBrowserCall> FolderBrowserCalls() {
    BrowserState& state = SharedBrowserState();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.calls;
}

int32_t LiveItemIdLists() {
    BrowserState& state = SharedBrowserState();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.live;
}

// Clears script and record only. The live count stays, so items still held are counted until they
// are freed.
void ResetFolderBrowser() {
    BrowserState& state = SharedBrowserState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.answers.clear();
    state.calls.clear();
}

} // namespace win32
