// The emulation's shared frame: exported globals, window links by property, the five emulation
// window classes with their procedures, the modal owner stack.
#include "foundation/toolbox/Frame.h"

#include "outside/gdi/Pens.h"

#include <cstdio>
#include <cstring>

// The globals take their C linkage and visibility from their declarations in the header.
win32::Hwnd hWndMain = 0;
win32::Hwnd hWndMDIClient = 0;
win32::HInstance hExeInst = nullptr;
win32::HInstance hResInst = nullptr;
win32::HMenu hMenuMain = 0;
EventRecord gTheEvent = {};
WindowPtr gFrontWindow = nullptr;
WindowPtr gDesktopWindow = nullptr;
uint32_t gMenuSelect = 0;
Boolean gTrackingPopup = 0;
Boolean gWinNT3 = 0;
int16_t gbits_per_pixel = 0;
gdi::HPALETTE gworld_palette = nullptr;
gdi::HPALETTE gcurrent_palette = nullptr;
Boolean insideSetFocus = 0;
Boolean G_useSecondButton = 0;
Boolean gCreate_DIB_B = 0;
int32_t JM_BUTTON_EXTRA_OFFSET = 0;
int32_t JM_COMBOBOX_EXTRA_OFFSET = 0;
int32_t JM_EDIT_EXTRA_OFFSET = 0;
int32_t JM_STATIC_EXTRA_OFFSET = 0;
int32_t JM_SCROLLBAR_EXTRA_OFFSET = 0;

namespace {

constexpr const char* kWindowPtrProperty = "Jostrum WindowPtr";
constexpr const char* kZdmDlgRefProperty = "Tondrel ZDM DlgRef";
constexpr int32_t kModalLimit = 32;

char g_buttonClass[64] = "JM_Button";
win32::Hwnd g_modalStack[kModalLimit + 1] = {}; // entries 1..32; entry 0 is never used
int32_t g_modalDepth = 0;

win32::WndProc g_systemComboBoxProc = nullptr;
win32::WndProc g_systemButtonProc = nullptr;
win32::WndProc g_systemScrollBarProc = nullptr;

win32::LResult JmComboBoxProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                              win32::LParam lParam) {
    if (message == win32::kWmCtlColorListBox) {
        const auto* width =
            reinterpret_cast<const int16_t*>(win32::GetWindowLongPtrA(window, JM_COMBOBOX_EXTRA_OFFSET));
        const auto list = static_cast<win32::Hwnd>(lParam);
        win32::Rect place;
        if (width != nullptr && *width != 0 && win32::GetWindowRect(list, &place))
            win32::MoveWindow(list, place.left, place.top, *width, place.bottom - place.top, true);
    }
    return win32::CallWindowProcA(g_systemComboBoxProc, window, message, wParam, lParam);
}

void NotifyParent(win32::Hwnd window, uint32_t code) {
    win32::NmHdr header;
    header.from = window;
    header.id = 0;
    header.code = code;
    win32::SendMessageA(win32::GetParent(window), win32::kWmNotify, 0,
                        static_cast<win32::LParam>(reinterpret_cast<intptr_t>(&header)));
}

win32::LResult JmButtonProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                            win32::LParam lParam) {
    elvast::toolbox::NotifyFocusChange(window, message, wParam);
    switch (message) {
    case win32::kWmKeyDown:
    case win32::kWmChar:
        win32::PostMessageA(win32::GetParent(window), message, wParam, lParam);
        break;
    default:
        break;
    }
    return win32::CallWindowProcA(g_systemButtonProc, window, message, wParam, lParam);
}

// A one-pixel black frame just inside the client rectangle. The stand-in's drawing is immediate,
// so there is no batch to flush afterwards.
void DrawBlackFrame(win32::Hwnd window) {
    win32::Rect client;
    if (!win32::GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return;
    const gdi::HDC dc = win32::GetDC(window);
    if (dc == nullptr) return;
    const gdi::HPEN pen = gdi::CreatePen(0, 1, 0x000000);
    const gdi::HPEN previous = gdi::SelectObject(dc, pen);
    const int32_t right = client.right - 1;
    const int32_t bottom = client.bottom - 1;
    gdi::MoveToEx(dc, 0, 0, nullptr);
    gdi::LineTo(dc, right, 0);
    gdi::LineTo(dc, right, bottom);
    gdi::LineTo(dc, 0, bottom);
    gdi::LineTo(dc, 0, -1); // LineTo leaves its end point out: one beyond the corner
    gdi::SelectObject(dc, previous);
    gdi::DeleteObject(pen);
    win32::ReleaseDC(window, dc);
}

win32::LResult JmScrollBarProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                               win32::LParam lParam) {
    if (message == win32::kWmPaint) win32::InvalidateRect(window, nullptr, false);
    const win32::LResult result =
        win32::CallWindowProcA(g_systemScrollBarProc, window, message, wParam, lParam);
    if (message == win32::kWmPaint || message == win32::kSbmSetPos || message == win32::kWmLButtonDown) {
        DrawBlackFrame(window);
        if (message != win32::kSbmSetPos) win32::ValidateRect(window, nullptr);
    }
    return result;
}

} // namespace

void elvast::toolbox::NotifyFocusChange(win32::Hwnd window, uint32_t message, win32::WParam wParam) {
    if (message == win32::kWmSetFocus) NotifyParent(window, win32::kNmSetFocus);
    if (message != win32::kWmKillFocus) return;
    const auto next = static_cast<win32::Hwnd>(wParam); // the window receiving the focus
    if (next != 0 && win32::IsWindow(next) && win32::GetParent(next) == win32::GetParent(window))
        NotifyParent(window, win32::kNmKillFocus);
}

ELVAST_C WindowPtr GetHwndMacWindowPtr(win32::Hwnd window) {
    return reinterpret_cast<WindowPtr>(win32::GetPropA(window, kWindowPtrProperty));
}

void elvast::toolbox::ClearHwndMacWindowPtr(win32::Hwnd window) {
    win32::RemovePropA(window, kWindowPtrProperty);
}

ELVAST_C Boolean SetHwndMacWindowPtr(win32::Hwnd window, WindowPtr windowPtr) {
    return win32::SetPropA(window, kWindowPtrProperty, reinterpret_cast<intptr_t>(windowPtr)) ? 1 : 0;
}

ELVAST_C void* GetHwndZdmDlgRef(win32::Hwnd window) {
    return reinterpret_cast<void*>(win32::GetPropA(window, kZdmDlgRefProperty));
}

ELVAST_C void SetHwndZdmDlgRef(win32::Hwnd window, void* reference) {
    win32::SetPropA(window, kZdmDlgRefProperty, reinterpret_cast<intptr_t>(reference));
}

ELVAST_C void* StripAddress(void* address) {
    return address;
}

ELVAST_C WindowPtr GetWindowFromPort(void* port) __attribute__((alias("StripAddress")));
ELVAST_C void* NewIOCompletionUPP(void* procedure) __attribute__((alias("StripAddress")));

ELVAST_C uint16_t RegisterEMULClasses() {
    struct EmulationClass {
        const char* system;
        const char* name;
        int32_t* offset;
        win32::WndProc procedure; // null: the system procedure stays
        win32::WndProc* saved;
    };
    const EmulationClass classes[] = {
        {"combobox", "JM_ComboBox", &JM_COMBOBOX_EXTRA_OFFSET, JmComboBoxProc, &g_systemComboBoxProc},
        {"edit", "JM_Edit", &JM_EDIT_EXTRA_OFFSET, nullptr, nullptr},
        {"static", "JM_Static", &JM_STATIC_EXTRA_OFFSET, nullptr, nullptr},
        {"button", "JM_Button", &JM_BUTTON_EXTRA_OFFSET, JmButtonProc, &g_systemButtonProc},
        {"scrollbar", "JM_ScrollBar", &JM_SCROLLBAR_EXTRA_OFFSET, JmScrollBarProc, &g_systemScrollBarProc},
    };
    uint16_t atom = 0;
    bool failed = false;
    for (const EmulationClass& emulation : classes) {
        win32::WndClassA record;
        if (!win32::GetClassInfoA(hExeInst, emulation.system, &record)) {
            failed = true;
            continue;
        }
        *emulation.offset = record.windowExtra;
        record.windowExtra += static_cast<int32_t>(sizeof(void*));
        if (emulation.procedure != nullptr) {
            *emulation.saved = record.windowProc;
            record.windowProc = emulation.procedure;
        }
        record.className = emulation.name;
        record.instance = hExeInst;
        atom = win32::RegisterClassA(&record);
        failed = failed || atom == 0;
    }
    return failed ? 0 : atom;
}

ELVAST_C void SetButtonClass(const char* className) {
    std::snprintf(g_buttonClass, sizeof g_buttonClass, "%s", className != nullptr ? className : "");
}

const char* elvast::toolbox::ButtonClassName() {
    return g_buttonClass;
}

int32_t elvast::toolbox::ModalDepth() {
    return g_modalDepth;
}

ELVAST_C win32::Hwnd EMUL_GetModalOwner() {
    if (g_modalDepth > 0 && win32::IsWindow(g_modalStack[g_modalDepth])) return g_modalStack[g_modalDepth];
    return hWndMain;
}

ELVAST_C int32_t EMUL_PushModalHwnd(win32::Hwnd window) {
    if (g_modalDepth < kModalLimit) g_modalStack[++g_modalDepth] = window;
    return g_modalDepth;
}

ELVAST_C win32::Hwnd EMUL_PopModalHwnd() {
    if (g_modalDepth < 1) return 0;
    const win32::Hwnd top = g_modalStack[g_modalDepth];
    g_modalStack[g_modalDepth--] = 0;
    return top;
}

namespace {
elvast::toolbox::StubObserver g_stubObserver = nullptr;
} // namespace

void elvast::toolbox::SetStubObserver(StubObserver observer) {
    g_stubObserver = observer;
}

void elvast::toolbox::ReportStub(const char* module, const char* call, const char* note) {
    if (g_stubObserver != nullptr) g_stubObserver(module, call, note);
}

ELVAST_C void StubError(const char* module, const char* call) {
    elvast::toolbox::ReportStub(module, call, nullptr);
}
