// Ivrane's window services over the user-interface and GDI stand-ins.
#include "outside/host/IvraneWindows.h"

#include <array>
#include <mutex>

#include "outside/win32-ui/ColourDialog.h"
#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32/Resources.h"

namespace host {

namespace {

// Gives the host one lazily made main window and builds the other services on it: placing dialogs,
// running the system colour picker and opening modal templates. Those three go through GetMainWnd,
// so whichever reaches it first creates the window. Measuring an item and stretching a pixel
// buffer into a device context work without it. Refusals come back as return values: false, 0 or
// -1.
constexpr char kMainWindowClass[] = "Ivrane Host Main Window";

win32::LResult MainWindowProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                              win32::LParam lParam) {
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

win32::Hwnd GetMainWnd() {
    // The initialiser runs once, even when several threads make the first call together. A failed
    // creation is kept too: the 0 stays the answer and no later call tries again.
    static const win32::Hwnd mainWindow = [] {
        win32::WndClassA windowClass;
        windowClass.windowProc = MainWindowProc;
        windowClass.className = kMainWindowClass;
        win32::RegisterClassA(&windowClass);
        return win32::CreateWindowExA(0, kMainWindowClass, "", win32::kWsPopup | win32::kWsVisible, 0, 0,
                                      1024, 768, 0, 0, nullptr, nullptr);
    }();
    return mainWindow;
}

void center_wnd_higher(win32::Hwnd window) {
    win32::Rect own;
    if (!win32::GetWindowRect(window, &own)) return;
    win32::Rect around;
    const win32::Hwnd main = GetMainWnd();
    // Without a main window, or a rectangle for it, the work area becomes the frame to centre in.
    if (main == 0 || !win32::GetWindowRect(main, &around))
        win32::SystemParametersInfoA(win32::kSpiGetWorkArea, 0, &around, 0);
    // A 300 x 200 dialog over a main window at 0, 0 of 1024 x 768 lands at x = (1024 - 300) / 2 =
    // 362 and y = (768 - 200) / 3 = 189. A dialog larger than the frame has negative free space
    // and starts outside its left or top edge.
    const int32_t x = around.left + ((around.right - around.left) - (own.right - own.left)) / 2;
    const int32_t y = around.top + ((around.bottom - around.top) - (own.bottom - own.top)) / 3;
    win32::SetWindowPos(window, 0, x, y, 0, 0,
                        win32::kSwpNoSize | win32::kSwpNoZOrder | win32::kSwpNoActivate);
}

bool GetDlgItemRect(win32::Hwnd dialog, int32_t id, win32::Rect* rect) {
    if (rect == nullptr) return false;
    *rect = win32::Rect{};
    const win32::Hwnd item = win32::GetDlgItem(dialog, id);
    // A child's window rectangle is kept relative to its parent's client area.
    return item != 0 && win32::GetWindowRect(item, rect);
}

int16_t mqColorPicker(const char*, const uint32_t* current, uint32_t* chosen) {
    if (current == nullptr || chosen == nullptr) return 0;
    static std::mutex lock;
    static std::array<uint32_t, 16> customColours{};
    win32::ChooseColour record;
    record.owner = GetMainWnd();
    record.result = *current;
    record.flags = win32::kCcRgbInit | win32::kCcFullOpen;
    // The lock is held for as long as the picker is open, because the dialog works directly on the
    // shared custom colours. A second caller waits here until the first picker closes.
    std::lock_guard<std::mutex> hold(lock);
    record.customColours = customColours.data();
    if (!win32::ChooseColorA(&record)) {
        *chosen = *current;
        return 0;
    }
    *chosen = record.result & 0x00FFFFFF;
    return 1;
}

int32_t vrpixToScreen(Vrpix* pixels, gdi::HDC dc, const Rect* bounds, const win32::Rect* target) {
    if (pixels == nullptr || dc == nullptr || bounds == nullptr || target == nullptr) return -1;
    const Rect whole = vrpixGetBounds(pixels);
    const int32_t width = bounds->right - bounds->left;
    const int32_t height = bounds->bottom - bounds->top;
    // The source part must lie wholly inside the buffer. It is refused rather than clipped, since
    // clipping would change the scale to the target.
    if (width <= 0 || height <= 0 || target->right <= target->left || target->bottom <= target->top ||
        bounds->left < whole.left || bounds->top < whole.top || bounds->right > whole.right ||
        bounds->bottom > whole.bottom)
        return -1;
    gdi::BitmapInfoHeader header;
    header.size = 40;
    header.width = whole.right - whole.left;
    header.height = whole.bottom - whole.top; // bottom-up, as the buffer keeps its rows
    header.planes = 1;
    header.bitCount = 32;
    // The source rectangle's y counts from the buffer's first row in memory, the picture's bottom.
    const int32_t ySource = header.height - bounds->bottom;
    // With a 480-row buffer and bounds from row 0 to 120, ySource is 480 - 120 = 360, which
    // selects the top quarter of the picture.
    const int32_t lines =
        gdi::StretchDIBits(dc, target->left, target->top, target->right - target->left,
                           target->bottom - target->top, bounds->left, ySource, width, height,
                           vrpixGetPixels(pixels), &header, gdi::kDibRgbColors, gdi::kSrcCopy);
    return lines > 0 ? 0 : -1;
}

intptr_t zdmModalDialog(win32::HInstance module, int32_t dialogId, win32::DlgProc procedure,
                        win32::LParam value) {
    // A numeric resource id travels as a pointer value of 16 bits, so higher bits are dropped:
    // 65637 would name template 101.
    const char* name = win32::MakeIntResourceA(uint16_t(dialogId));
    // Owning the dialog by the last active popup puts a nested dialog over the one already open;
    // with no popup the owner is the main window itself.
    return win32::DialogBoxParamA(module, name, win32::GetLastActivePopup(GetMainWnd()), procedure, value);
}

} // namespace host
