// Modal dialogs over the stand-in's windows: a table of running dialogs under one lock (their
// procedures, results and end requests), the dialog class, and the scripted presses.
#include "outside/win32-ui/Dialogs.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outside/win32-ui/Monitors.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Resources.h"

namespace win32 {

namespace {

constexpr char kDialogClass[] = "#32770";

struct RunningRecord {
    DlgProc procedure = nullptr;
    intptr_t result = 0;
    bool ended = false;
    int32_t defaultId = 1; // kIdOk
};

struct Click {
    int32_t id;
    std::string whenText;
    bool typing = false;            // whenText is the text to type
    std::function<bool(Hwnd)> step; // a test's step, run when the loop is idle
};

struct DialogState {
    std::mutex lock;
    std::map<Hwnd, RunningRecord> running;
    std::vector<Hwnd> order;
    std::deque<Click> script;
};

DialogState& Dialogs() {
    static DialogState state;
    return state;
}

DlgProc ProcedureOf(Hwnd dialog) {
    DialogState& d = Dialogs();
    std::lock_guard<std::mutex> hold(d.lock);
    const auto found = d.running.find(dialog);
    return found != d.running.end() ? found->second.procedure : nullptr;
}

LResult DialogWindowProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
    if (const DlgProc procedure = ProcedureOf(dialog)) {
        const intptr_t handled = procedure(dialog, message, wParam, lParam);
        if (message == kWmNcDestroy) {
            // A destroyed dialog (a modeless one ends so) leaves the table.
            DialogState& d = Dialogs();
            std::lock_guard<std::mutex> hold(d.lock);
            d.running.erase(dialog);
            std::erase(d.order, dialog);
        }
        if (handled != 0)
            return message >= kWmUser ? static_cast<LResult>(GetWindowLongPtrA(dialog, kDwlpMsgResult))
                                      : handled;
    }
    if (message == kDmGetDefId || message == kDmSetDefId) {
        DialogState& d = Dialogs();
        std::lock_guard<std::mutex> hold(d.lock);
        const auto found = d.running.find(dialog);
        if (found == d.running.end()) return 0;
        if (message == kDmSetDefId) {
            found->second.defaultId = static_cast<int32_t>(static_cast<uint16_t>(wParam));
            return 1;
        }
        return static_cast<LResult>(static_cast<uint16_t>(found->second.defaultId)) | LResult{kDcHasDefId}
                                                                                          << 16;
    }
    return DefWindowProcA(dialog, message, wParam, lParam);
}

void RegisterDialogClass() {
    static const bool registered = [] {
        WndClassA dialogClass;
        dialogClass.windowProc = DialogWindowProc;
        dialogClass.className = kDialogClass;
        dialogClass.windowExtra = 48;
        return RegisterClassA(&dialogClass) != 0;
    }();
    (void)registered;
}

// Runs the script's first entry when it is a step and the loop is idle; true when it was a step
// (done or to be tried again).
bool RunStep(Hwnd dialog, bool idle) {
    std::function<bool(Hwnd)> step;
    {
        DialogState& d = Dialogs();
        std::lock_guard<std::mutex> hold(d.lock);
        if (d.script.empty() || !d.script.front().step) return false;
        if (!idle) return true;
        step = std::move(d.script.front().step);
        d.script.pop_front();
    }
    if (!step(dialog)) {
        DialogState& d = Dialogs();
        std::lock_guard<std::mutex> hold(d.lock);
        d.script.push_front(Click{0, {}, false, std::move(step)});
    }
    return true;
}

// The first scripted press whose control this dialog has, made when its text is as awaited.
void RunScript(Hwnd dialog, bool idle) {
    if (RunStep(dialog, idle)) return;
    Hwnd control = 0;
    bool typing = false;
    std::string typed;
    {
        DialogState& d = Dialogs();
        std::lock_guard<std::mutex> hold(d.lock);
        if (d.script.empty()) return;
        const Click& next = d.script.front();
        control = GetDlgItem(dialog, next.id);
        if (control == 0 || (!next.typing && !next.whenText.empty() && WindowText(control) != next.whenText))
            return;
        typing = next.typing;
        typed = next.whenText;
        d.script.pop_front();
    }
    if (!typing) {
        SendMessageA(control, kBmClick, 0, 0);
        return;
    }
    // Typing stops before the character that would pass the limit.
    const size_t limit = static_cast<size_t>(SendMessageA(control, kEmGetLimitText, 0, 0));
    size_t kept = 0;
    while (kept < typed.size()) {
        const size_t width =
            IsDBCSLeadByte(static_cast<uint8_t>(typed[kept])) && kept + 1 < typed.size() ? 2 : 1;
        if (kept + width > limit) break;
        kept += width;
    }
    typed.resize(kept);
    SetWindowTextA(control, typed.c_str());
    // Typed text changes the edit as the user's keys would: its parent hears of it.
    SendMessageA(dialog, kWmCommand,
                 static_cast<WParam>(static_cast<uint16_t>(GetDlgCtrlID(control))) | WParam{kEnChange} << 16,
                 static_cast<LParam>(control));
}

bool Ended(Hwnd dialog, intptr_t* result) {
    DialogState& d = Dialogs();
    std::lock_guard<std::mutex> hold(d.lock);
    const RunningRecord& record = d.running[dialog];
    *result = record.result;
    return record.ended;
}

} // namespace

namespace {
std::atomic<int32_t> g_baseUnitX{6};
std::atomic<int32_t> g_baseUnitY{13};
} // namespace

int32_t GetDialogBaseUnits() {
    return (g_baseUnitY.load() << 16) | (g_baseUnitX.load() & 0xFFFF);
}

void SetDialogBaseUnitsForTesting(int32_t x, int32_t y) {
    g_baseUnitX = x > 0 ? x : 6;
    g_baseUnitY = y > 0 ? y : 13;
}

bool MapDialogRect(Hwnd, Rect* rect) {
    if (!rect) return false;
    const int32_t x = g_baseUnitX.load();
    const int32_t y = g_baseUnitY.load();
    rect->left = rect->left * x / 4;
    rect->right = rect->right * x / 4;
    rect->top = rect->top * y / 8;
    rect->bottom = rect->bottom * y / 8;
    return true;
}

namespace {

// Makes a dialog from the template (centred over the owner's rectangle, or the primary work area
// without one), enters it in the running table with its procedure and sends WM_INITDIALOG; 0 when
// the template or procedure is missing or the window cannot be made.
Hwnd MakeDialog(HInstance instance, const DialogTemplate* dialogTemplate, Hwnd owner, DlgProc procedure,
                LParam init) {
    if (!dialogTemplate || !procedure || (dialogTemplate->itemCount != 0 && !dialogTemplate->items)) return 0;
    RegisterDialogClass();
    Rect size{0, 0, dialogTemplate->cx, dialogTemplate->cy};
    MapDialogRect(0, &size);
    Rect around;
    if (owner == 0 || !GetWindowRect(owner, &around)) SystemParametersInfoA(kSpiGetWorkArea, 0, &around, 0);
    const int32_t x = around.left + (around.right - around.left - size.right) / 2;
    const int32_t y = around.top + (around.bottom - around.top - size.bottom) / 2;
    // The template gives the client area; the window grows by its frame and caption around it.
    // A child dialog (a page inside the owner) sits in the owner's client area at its origin, without
    // a caption of its own.
    const bool child = (dialogTemplate->style & kWsChild) != 0;
    const uint32_t style = child ? dialogTemplate->style : dialogTemplate->style | kWsCaption;
    Rect outer = size;
    AdjustWindowRectEx(&outer, style, false, 0);
    const Hwnd dialog = CreateWindowExA(0, kDialogClass, dialogTemplate->caption, style, child ? 0 : x,
                                        child ? 0 : y, outer.right - outer.left, outer.bottom - outer.top,
                                        child ? owner : 0, 0, instance, nullptr);
    if (dialog == 0) return 0;
    for (size_t i = 0; i < dialogTemplate->itemCount; ++i) {
        const DialogItem& item = dialogTemplate->items[i];
        Rect place{item.x, item.y, item.x + item.cx, item.y + item.cy};
        MapDialogRect(dialog, &place);
        CreateWindowExA(0, item.className ? item.className : "static", item.text,
                        item.style | kWsChild | kWsVisible, place.left, place.top, place.right - place.left,
                        place.bottom - place.top, dialog, static_cast<HMenu>(static_cast<uint32_t>(item.id)),
                        instance, nullptr);
    }
    {
        DialogState& d = Dialogs();
        std::lock_guard<std::mutex> hold(d.lock);
        d.running[dialog] = RunningRecord{procedure, 0, false, 1};
        d.order.push_back(dialog);
    }
    SendMessageA(dialog, kWmInitDialog, 0, init);
    return dialog;
}

} // namespace

intptr_t DialogBoxIndirectParamA(HInstance instance, const DialogTemplate* dialogTemplate, Hwnd owner,
                                 DlgProc procedure, LParam init) {
    const Hwnd dialog = MakeDialog(instance, dialogTemplate, owner, procedure, init);
    if (dialog == 0) return -1;
    intptr_t result = 0;
    while (!Ended(dialog, &result)) {
        Msg message;
        bool any = false;
        while (PeekMessageA(&message, 0, 0, 0, kPmRemove)) {
            any = true;
            DispatchMessageA(&message);
            if (Ended(dialog, &result)) break;
        }
        if (Ended(dialog, &result)) break;
        RunScript(dialog, !any);
        if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    DestroyWindow(dialog);
    DialogState& d = Dialogs();
    std::lock_guard<std::mutex> hold(d.lock);
    d.running.erase(dialog);
    std::erase(d.order, dialog);
    return result;
}

Hwnd CreateDialogIndirectParamA(HInstance instance, const DialogTemplate* dialogTemplate, Hwnd owner,
                                DlgProc procedure, LParam init) {
    return MakeDialog(instance, dialogTemplate, owner, procedure, init);
}

namespace {

// Reads the binary template of a dialog resource: style, extended style, item count, place and size,
// the menu, class and caption fields, the font (with DS_SETFONT), then each item on a 4-byte boundary
// (style, extended style, place and size, identifier, class as an ordinal of the system classes or a
// name, caption as a text or an ordinal, and the size of its creation data, which is skipped). False
// when the bytes end before what they declare.
} // namespace

bool ParseDialogTemplate(const void* data, size_t size, ParsedDialogTemplate& parsed) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr) return false;
    size_t at = 0;
    bool ok = true;
    const auto u16 = [&]() -> uint16_t {
        if (at + 2 > size) {
            ok = false;
            return 0;
        }
        const uint16_t value = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
        at += 2;
        return value;
    };
    const auto u32 = [&]() { return uint32_t{u16()} | uint32_t{u16()} << 16; };
    const auto text = [&]() {
        std::u16string wide;
        while (ok) {
            const uint16_t unit = u16();
            if (unit == 0) break;
            wide.push_back(static_cast<char16_t>(unit));
        }
        std::string narrow(wide.size() * 2 + 1, '\0');
        if (wide.empty()) return std::string();
        narrow.resize(static_cast<size_t>(
            WideCharToMultiByte(kCodePageAnsi, wide.data(), static_cast<int32_t>(wide.size()), narrow.data(),
                                static_cast<int32_t>(narrow.size()))));
        return narrow;
    };
    // A field that is absent (0), an ordinal (0xFFFF and a number) or a text; ordinals answer "#n".
    const auto field = [&]() -> std::string {
        if (at + 2 <= size && bytes[at] == 0xFF && bytes[at + 1] == 0xFF) {
            u16();
            return "#" + std::to_string(u16());
        }
        return text();
    };
    DialogTemplate& dialog = parsed.dialog;
    dialog.style = u32();
    u32();
    const uint16_t count = u16();
    u16();
    u16();
    dialog.cx = static_cast<int16_t>(u16());
    dialog.cy = static_cast<int16_t>(u16());
    field(); // menu
    field(); // class
    dialog.caption = parsed.texts.emplace_back(text()).c_str();
    if (dialog.style & kDsSetFont) {
        u16();
        text();
    }
    static const std::map<std::string, const char*> kSystemClasses = {
        {"#128", "button"},  {"#129", "edit"},      {"#130", "static"},
        {"#131", "listbox"}, {"#132", "scrollbar"}, {"#133", "combobox"}};
    for (uint16_t i = 0; i < count && ok; ++i) {
        at = (at + 3) & ~size_t{3};
        DialogItem item;
        item.style = u32();
        u32();
        item.x = static_cast<int16_t>(u16());
        item.y = static_cast<int16_t>(u16());
        item.cx = static_cast<int16_t>(u16());
        item.cy = static_cast<int16_t>(u16());
        item.id = static_cast<int16_t>(u16());
        const std::string className = field();
        const auto system = kSystemClasses.find(className);
        item.className =
            system != kSystemClasses.end() ? system->second : parsed.texts.emplace_back(className).c_str();
        const std::string caption = field();
        item.text = caption.empty() ? nullptr : parsed.texts.emplace_back(caption).c_str();
        at += u16(); // creation data
        if (at > size) ok = false;
        parsed.items.push_back(item);
    }
    if (!ok) return false;
    dialog.items = parsed.items.data();
    dialog.itemCount = parsed.items.size();
    return true;
}

namespace {

// The instance's dialog template resource (type 5), parsed; false when it is missing or short.
bool TemplateOfResource(HInstance instance, const char* templateName, ParsedDialogTemplate& parsed) {
    const HRSRC found = FindResourceA(instance, templateName, MakeIntResourceA(5));
    const auto* bytes = static_cast<const uint8_t*>(LoadResource(instance, found));
    return bytes != nullptr && ParseDialogTemplate(bytes, SizeofResource(instance, found), parsed);
}

} // namespace

intptr_t DialogBoxParamA(HInstance instance, const char* templateName, Hwnd owner, DlgProc procedure,
                         LParam init) {
    ParsedDialogTemplate parsed;
    if (!TemplateOfResource(instance, templateName, parsed)) return -1;
    return DialogBoxIndirectParamA(instance, &parsed.dialog, owner, procedure, init);
}

Hwnd CreateDialogParamA(HInstance instance, const char* templateName, Hwnd owner, DlgProc procedure,
                        LParam init) {
    ParsedDialogTemplate parsed;
    if (!TemplateOfResource(instance, templateName, parsed)) return 0;
    return CreateDialogIndirectParamA(instance, &parsed.dialog, owner, procedure, init);
}

void PressDialogEnter(Hwnd dialog) {
    const auto id = static_cast<int32_t>(static_cast<uint16_t>(SendMessageA(dialog, kDmGetDefId, 0, 0)));
    SendMessageA(dialog, kWmCommand, static_cast<WParam>(static_cast<uint16_t>(id)),
                 static_cast<LParam>(GetDlgItem(dialog, id)));
}

bool EndDialog(Hwnd dialog, intptr_t result) {
    {
        DialogState& d = Dialogs();
        std::lock_guard<std::mutex> hold(d.lock);
        const auto found = d.running.find(dialog);
        if (found == d.running.end()) return false;
        found->second.result = result;
        found->second.ended = true;
    }
    PostMessageA(dialog, kWmNull, 0, 0); // wakes the loop
    return true;
}

void QueueDialogClick(int32_t id, const std::string& whenText) {
    DialogState& d = Dialogs();
    std::lock_guard<std::mutex> hold(d.lock);
    d.script.push_back(Click{id, whenText, false, {}});
}

void QueueDialogStep(std::function<bool(Hwnd dialog)> step) {
    DialogState& d = Dialogs();
    std::lock_guard<std::mutex> hold(d.lock);
    d.script.push_back(Click{0, {}, false, std::move(step)});
}

void QueueDialogTyping(int32_t id, const std::string& text) {
    DialogState& d = Dialogs();
    std::lock_guard<std::mutex> hold(d.lock);
    d.script.push_back(Click{id, text, true, {}});
}

Hwnd RunningDialog() {
    DialogState& d = Dialogs();
    std::lock_guard<std::mutex> hold(d.lock);
    return d.order.empty() ? 0 : d.order.back();
}

void ResetDialogScript() {
    DialogState& d = Dialogs();
    std::lock_guard<std::mutex> hold(d.lock);
    d.script.clear();
}

} // namespace win32
