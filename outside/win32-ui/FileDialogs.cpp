// Common open and save dialogs of the user-interface stand-in.
#include "outside/win32-ui/FileDialogs.h"

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace win32 {
namespace {

// Longest filter text read from a record; a list without its closing empty text stops here.
constexpr size_t kMaxFilterBytes = 65536;

// State that the dialogs share with the functions that script and inspect them; lock guards the
// other three fields. Answers are taken from the front, one for each dialog that passes the record
// checks. Calls grows by one for each dialog shown with a non-null record, and lastError holds the
// outcome of the latest dialog to finish, 0 after a choice or a plain cancel.
struct FileDialogState {
    std::mutex lock;
    std::deque<FileDialogAnswer> answers;
    std::vector<FileDialogCall> calls;
    uint32_t lastError = 0;
};

// A function-local static is built at first use, and only once even when threads race to it, so
// callers need no set-up order.
FileDialogState& SharedDialogState() {
    static FileDialogState state;
    return state;
}

// Has its own lock, apart from the dialog state's, as RunHook searches it while the dialog state
// is unlocked. The keys pair the instance with the id or name, so the same id under two instances
// names two templates.
struct TemplateRegistry {
    std::mutex lock;
    std::map<std::pair<HInstance, uint32_t>, ChildDialogTemplate> templates;
    std::map<std::pair<HInstance, std::string>, ChildDialogTemplate> named;
};

TemplateRegistry& Templates() {
    static TemplateRegistry registry;
    return registry;
}

// The stand-in's file dialog window: its own controls at fixed places, the template below them.
constexpr char kFileDialogClass[] = "corvane file dialog";
// Edges, not sizes: the window is 560 wide and 400 high. The template starts at 392, just below
// the lowest own control, whose bottom edge is at 383.
constexpr Rect kDialogPlace = {100, 80, 660, 480};
constexpr int32_t kTemplateTop = 392;
constexpr struct {
    int32_t id;
    const char* className;
    Rect rect;
} kDialogControls[] = {
    {kFileDialogOk, "button", {470, 330, 545, 353}},
    {kFileDialogCancel, "button", {470, 360, 545, 383}},
    {kFileDialogTypeLabel, "static", {10, 363, 95, 380}},
    {kFileDialogTypeList, "combobox", {100, 360, 440, 382}},
};

// Window messages never reach the record's hook from here; RunHook calls the hook directly for
// each scripted message.
LResult FileDialogWindowProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The static's initializer makes the registration run once per process, also with several threads.
// A failed registration is not tried again.
void RegisterFileDialogClass() {
    static const bool registered = [] {
        WndClassA windowClass;
        windowClass.windowProc = FileDialogWindowProc;
        windowClass.className = kFileDialogClass;
        return RegisterClassA(&windowClass) != 0;
    }();
    (void)registered;
}

// For a child window the menu argument carries the control's identifier, which is what GetDlgItem
// later finds it by. The rectangle holds edges, so {470, 330, 545, 353} becomes a control 75 wide
// and 23 high.
Hwnd MakeControl(Hwnd parent, int32_t id, const char* className, const char* text, const Rect& rect) {
    return CreateWindowExA(0, className, text, kWsChild | kWsVisible, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent, static_cast<HMenu>(id),
                           nullptr, nullptr);
}

// Shows the dialog to the hook: the dialog window and its controls, the template's child window
// (when enabled and registered) with its controls, WM_INITDIALOG with the record, the scripted
// messages; then records what the hook left and destroys the windows.
void RunHook(OpenFileName* record, const std::vector<HookMessage>& messages, FileDialogCall* call) {
    RegisterFileDialogClass();
    const Hwnd dialog = CreateWindowExA(0, kFileDialogClass, record->title, kWsVisible, kDialogPlace.left,
                                        kDialogPlace.top, kDialogPlace.right - kDialogPlace.left,
                                        kDialogPlace.bottom - kDialogPlace.top, 0, 0, nullptr, nullptr);
    // Without a window the hook is never called and call keeps its initial values; RunDialog still
    // goes on to apply the queued answer.
    if (dialog == 0) return;
    for (const auto& control : kDialogControls)
        MakeControl(dialog, control.id, control.className, "", control.rect);
    // Holds a copy of the registered template, so the registry's lock is released before the hook
    // runs and the hook may register templates itself.
    std::optional<ChildDialogTemplate> child;
    if ((record->flags & kOfnEnableTemplate) != 0) {
        TemplateRegistry& registry = Templates();
        std::lock_guard<std::mutex> hold(registry.lock);
        // A name takes precedence over the id, which is looked up only when the name is null. A
        // template that isn't registered leaves child empty, the same as when the flag is off.
        if (record->templateName != nullptr) {
            const auto found = registry.named.find({record->instance, std::string(record->templateName)});
            if (found != registry.named.end()) child = found->second;
        } else {
            const auto found = registry.templates.find({record->instance, record->templateId});
            if (found != registry.templates.end()) child = found->second;
        }
    }
    // The window the hook is called with. It is the template's child window when there is a
    // template, an empty child of size 0 × 0 for an Explorer-style dialog without one, and
    // otherwise the dialog itself.
    Hwnd target = dialog;
    if (!child && (record->flags & kOfnExplorer) != 0) {
        target = CreateWindowExA(0, kFileDialogClass, "", kWsChild | kWsVisible, 0, kTemplateTop, 0, 0,
                                 dialog, 0, record->instance, nullptr);
    } else if (child) {
        target = CreateWindowExA(0, kFileDialogClass, "", kWsChild | kWsVisible, 0, kTemplateTop,
                                 child->width, child->height, dialog, 0, record->instance, nullptr);
        for (const TemplateControl& control : child->controls)
            MakeControl(target, control.id, control.className.c_str(), control.text.c_str(), control.rect);
    }
    // Sent once the controls exist, so the hook can fill them here. Its answer is ignored, as for
    // the messages below.
    record->hook(target, kWmInitDialog, 0, reinterpret_cast<intptr_t>(record));
    for (const HookMessage& message : messages) {
        switch (message.kind) {
        case HookMessage::Kind::Select: {
            // Setting the selection by message sends no notification of its own, so the hook is
            // told separately, after the change, and reads the new selection. The control id goes
            // in the low word and the code in the high word: control 5 with code 1 gives 0x10005.
            const Hwnd list = GetDlgItem(target, message.control);
            SendMessageA(list, kCbSetCurSel, static_cast<WParam>(message.value), 0);
            record->hook(target, kWmCommand, uintptr_t(message.control) | uintptr_t(kCbnSelChange) << 16,
                         list);
            break;
        }
        case HookMessage::Kind::Click:
            record->hook(target, kWmCommand, uintptr_t(message.control) | uintptr_t(kBnClicked) << 16,
                         GetDlgItem(target, message.control));
            break;
        // Resizes the outer dialog window in place; target keeps its size. The hook gets the width
        // in the low word and the height in the high word, so 800 × 600 arrives as 0x02580320.
        case HookMessage::Kind::Size: {
            Rect place;
            GetWindowRect(dialog, &place);
            MoveWindow(dialog, place.left, place.top, message.value, message.height, true);
            record->hook(target, kWmSize, 0, intptr_t(message.value) | intptr_t(message.height) << 16);
            break;
        }
        // The header names the outer dialog although the hook is called with target. The
        // notification lives on this stack frame, so the pointer is good only during the call.
        case HookMessage::Kind::InitDone: {
            OfNotify notify;
            notify.header = NmHdr{dialog, 0, kCdnInitDone};
            notify.record = record;
            record->hook(target, kWmNotify, 0, reinterpret_cast<intptr_t>(&notify));
            break;
        }
        case HookMessage::Kind::Redraw:
            record->hook(target, kWmSetRedraw, WParam(message.value), 0);
            break;
        }
    }
    // Read after the last message and before the windows are destroyed, so whatever the hook
    // moved, filled or selected is what gets recorded.
    GetWindowRect(dialog, &call->dialogRect);
    if (child) {
        GetWindowRect(target, &call->templateRect);
        for (const TemplateControl& control : child->controls) {
            FileDialogCall::Control seen;
            seen.id = control.id;
            const Hwnd window = GetDlgItem(target, control.id);
            GetWindowRect(window, &seen.rect);
            const auto count = SendMessageA(window, kCbGetCount, 0, 0);
            // The class name must be exactly "combobox" in lower case for items and selection to
            // be recorded; the count answered by other controls is ignored.
            for (LResult i = 0; control.className == "combobox" && i < count; ++i) {
                // One byte more than the text is reserved for the closing zero, then dropped: a
                // text of 4 bytes is read into 5 and cut back to 4.
                std::string text(size_t(SendMessageA(window, kCbGetLbTextLen, WParam(i), 0)) + 1, '\0');
                SendMessageA(window, kCbGetLbText, WParam(i), reinterpret_cast<LParam>(text.data()));
                text.resize(text.size() - 1);
                seen.items.push_back(text);
            }
            if (control.className == "combobox")
                seen.selection = int32_t(SendMessageA(window, kCbGetCurSel, 0, 0));
            call->templateControls.push_back(seen);
        }
    }
    DestroyWindow(dialog);
}

// Pairs up to the empty display text that closes the list (its zero byte included).
std::string ReadFilter(const char* filter) {
    std::string bytes;
    size_t at = 0;
    while (at < kMaxFilterBytes) {
        // An empty display text ends the list, an empty pattern does not. "Text", "*.txt" and the
        // closing empty text give 5 + 6 + 1 = 12 bytes. The search is capped at what is left of
        // the limit; a text cut off there still gets a zero byte, so the result can be one byte
        // over the limit.
        const size_t display = strnlen(filter + at, kMaxFilterBytes - at);
        bytes.append(filter + at, display).push_back('\0');
        at += display + 1;
        if (display == 0 || at >= kMaxFilterBytes) break;
        const size_t pattern = strnlen(filter + at, kMaxFilterBytes - at);
        bytes.append(filter + at, pattern).push_back('\0');
        at += pattern + 1;
    }
    return bytes;
}

bool RunDialog(OpenFileName* record, bool save) {
    FileDialogState& state = SharedDialogState();
    // Held for the whole dialog except while the hook runs. A null record is turned down before
    // anything is recorded and leaves the queued answers alone.
    std::unique_lock<std::mutex> hold(state.lock);
    if (record == nullptr) {
        state.lastError = kCdErrInitialization;
        return false;
    }
    FileDialogCall call;
    call.save = save;
    call.structSize = record->structSize;
    call.owner = record->owner;
    call.instance = record->instance;
    call.custData = record->custData;
    call.templateId = record->templateId;
    if (record->templateName != nullptr) call.templateName = record->templateName;
    call.hasFilter = record->filter != nullptr;
    if (call.hasFilter) call.filterBytes = ReadFilter(record->filter);
    call.filterIndex = record->filterIndex;
    call.maxFile = record->maxFile;
    // Bounded by maxFile, so a buffer without a zero byte is not read past its end.
    if (record->file != nullptr)
        call.initialFile.assign(record->file, strnlen(record->file, record->maxFile));
    call.hasInitialDir = record->initialDir != nullptr;
    if (call.hasInitialDir) call.initialDir = record->initialDir;
    if (record->title != nullptr) call.title = record->title;
    call.flags = record->flags;
    call.hasDefExt = record->defExt != nullptr;
    if (call.hasDefExt) call.defExt = record->defExt;
    call.hook = record->hook;
    // Recorded before the record is checked, so rejected calls are listed too. They return before
    // an answer is taken, which stays queued for the next dialog.
    state.calls.push_back(call);

    if (record->structSize != kOpenFileNameSize && record->structSize != kOpenFileNameSizeVer400) {
        state.lastError = kCdErrStructSize;
        return false;
    }
    if (record->file == nullptr || record->maxFile == 0) {
        state.lastError = kCdErrInitialization;
        return false;
    }
    // With nothing queued the answer stays as constructed, the same as Cancel() gives.
    FileDialogAnswer answer;
    if (!state.answers.empty()) {
        answer = state.answers.front();
        state.answers.pop_front();
    }
    if (record->hook != nullptr && (record->flags & kOfnEnableHook) != 0) {
        // The hook runs without the lock: it may show other dialogs and message boxes.
        const size_t index = state.calls.size() - 1;
        // The call is remembered by index because a dialog shown by the hook appends to calls,
        // which may move its elements. RunHook fills a local result for the same reason, copied in
        // once the lock is held again.
        hold.unlock();
        FileDialogCall seen;
        RunHook(record, answer.hookMessages, &seen);
        hold.lock();
        state.calls[index].dialogRect = seen.dialogRect;
        state.calls[index].templateRect = seen.templateRect;
        state.calls[index].templateControls = std::move(seen.templateControls);
    }
    switch (answer.kind) {
    case FileDialogAnswer::Kind::Cancel:
        // The text needs room for its zero byte: 5 bytes need a maxFile of at least 6, otherwise
        // the buffer is left as it was. The error of 0 is what tells the caller this was a cancel
        // and not a failure.
        if (!answer.bytes.empty() && answer.bytes.size() < record->maxFile)
            std::memcpy(record->file, answer.bytes.c_str(), answer.bytes.size() + 1);
        state.lastError = 0;
        return false;
    case FileDialogAnswer::Kind::Fail:
        state.lastError = answer.error;
        return false;
    case FileDialogAnswer::Kind::Choose:
        break;
    }
    // The bytes of a chosen answer already include their closing zeros, so an exact fit is
    // accepted: "C:\a.txt" is 9 bytes with its zero and fits a maxFile of 9. When it does not fit,
    // the buffer is not touched.
    if (answer.bytes.size() > record->maxFile) {
        state.lastError = kFnErrBufferTooSmall;
        return false;
    }
    std::memcpy(record->file, answer.bytes.data(), answer.bytes.size());
    record->fileOffset = answer.fileOffset;
    state.lastError = 0;
    return true;
}

} // namespace

bool GetOpenFileNameA(OpenFileName* record) {
    return RunDialog(record, false);
}

bool GetSaveFileNameA(OpenFileName* record) {
    return RunDialog(record, true);
}

// The error is one value for the process, not one per thread, and reading it does not clear it.
uint32_t CommDlgExtendedError() {
    FileDialogState& state = SharedDialogState();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.lastError;
}

// The offset points just past the last backslash: "C:\a\b.txt" gives 5, the place of "b.txt". A
// path without a backslash gives 0.
FileDialogAnswer FileDialogAnswer::ChooseFile(const std::string& path) {
    FileDialogAnswer answer;
    answer.kind = Kind::Choose;
    answer.bytes = path;
    answer.bytes.push_back('\0');
    const size_t slash = path.rfind('\\');
    answer.fileOffset = static_cast<uint16_t>(slash == std::string::npos ? 0 : slash + 1);
    return answer;
}

// Builds the multiple-selection form: folder, names, then one more zero to close the list. "C:\a"
// with "x" and "y" makes 5 + 2 + 2 + 1 = 10 bytes and an offset of 5, where the first name starts.
FileDialogAnswer FileDialogAnswer::ChooseFiles(const std::string& folder,
                                               const std::vector<std::string>& names) {
    FileDialogAnswer answer;
    answer.kind = Kind::Choose;
    answer.bytes = folder;
    answer.bytes.push_back('\0');
    for (const std::string& name : names) {
        answer.bytes += name;
        answer.bytes.push_back('\0');
    }
    answer.bytes.push_back('\0');
    answer.fileOffset = static_cast<uint16_t>(folder.size() + 1);
    return answer;
}

FileDialogAnswer FileDialogAnswer::Cancel() {
    return FileDialogAnswer();
}

// Keeps the default kind, so it ends as Cancel() does, but RunDialog first writes text to the
// record's file buffer if it fits.
FileDialogAnswer FileDialogAnswer::CancelLeaving(const std::string& text) {
    FileDialogAnswer answer;
    answer.bytes = text;
    return answer;
}

// The buffer is left alone and error becomes what CommDlgExtendedError answers; an error of 0
// would look like a cancel to the caller.
FileDialogAnswer FileDialogAnswer::Fail(uint32_t error) {
    FileDialogAnswer answer;
    answer.kind = Kind::Fail;
    answer.error = error;
    return answer;
}

// Registering the same instance and id again replaces the template; a dialog already showing keeps
// its own copy.
void RegisterDialogTemplate(HInstance instance, uint32_t id, const ChildDialogTemplate& dialogTemplate) {
    TemplateRegistry& registry = Templates();
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.templates[{instance, id}] = dialogTemplate;
}

// A null name is stored as an empty one. A record with a null templateName does not find it, as
// that record is looked up by id.
void RegisterDialogTemplate(HInstance instance, const char* name, const ChildDialogTemplate& dialogTemplate) {
    TemplateRegistry& registry = Templates();
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.named[{instance, std::string(name != nullptr ? name : "")}] = dialogTemplate;
}

void QueueFileDialogAnswer(const FileDialogAnswer& answer) {
    FileDialogState& state = SharedDialogState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.answers.push_back(answer);
}

// Returns a copy. A dialog whose hook is still running is already listed, but its rectangles and
// controls are filled in only after the hook is done.
std::vector<FileDialogCall> FileDialogCalls() {
    FileDialogState& state = SharedDialogState();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.calls;
}

// Registered templates stay, since they live in the other registry.
void ResetFileDialogs() {
    FileDialogState& state = SharedDialogState();
    std::lock_guard<std::mutex> hold(state.lock);
    state.answers.clear();
    state.calls.clear();
    state.lastError = 0;
}

} // namespace win32
