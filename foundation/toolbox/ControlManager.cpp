// The Control Manager over Win32 child windows of the owner window's Win32 window.
#include "foundation/toolbox/ControlManager.h"

#include "foundation/toolbox/FontManager.h"
#include "foundation/toolbox/LittleEndian.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/TextUtilities.h"

#include "outside/win32-ui/Windows.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

using elvast::toolbox::ControlKind;
using elvast::toolbox::KindOf;

constexpr OSType kCntlType = 0x434E544C; // 'CNTL'
constexpr size_t kCntlFixedBytes = 24;   // fields up to the title's characters
constexpr int32_t kScrollBarProcID = 16;
constexpr uint8_t kInactive = 255;

ControlPtr Record(ControlHandle control) {
    return control != nullptr ? *control : nullptr;
}

bool IsButtonKind(ControlKind kind) {
    return kind == ControlKind::Push || kind == ControlKind::Check || kind == ControlKind::Radio;
}

// Redraws the window at once: all of it invalid with erasing, then painted.
void RedrawNow(win32::Hwnd window) {
    win32::InvalidateRect(window, nullptr, true);
    win32::UpdateWindow(window);
}

// A scroll bar with a child window: active while its range is not empty, and drawn again.
void RefreshScrollBar(ControlHandle control) {
    ControlPtr c = Record(control);
    if (c == nullptr || c->window == 0 || KindOf(c->contrlDefProc) != ControlKind::ScrollBar) return;
    HiliteControl(control, c->contrlMin < c->contrlMax ? 0 : kInactive);
    RedrawNow(c->window);
}

} // namespace

elvast::toolbox::ControlKind elvast::toolbox::KindOf(int32_t procID) {
    switch (procID & ~8) {
    case 0:
    case 368:
        return ControlKind::Push;
    case 1:
    case 369:
        return ControlKind::Check;
    case 2:
    case 370:
        return ControlKind::Radio;
    case 16:
        return ControlKind::ScrollBar;
    default:
        return ControlKind::None;
    }
}

void elvast::toolbox::MakeScrollBarWindow(ControlHandle control) {
    ControlPtr c = Record(control);
    if (c == nullptr || c->window != 0 || c->contrlDefProc != kScrollBarProcID) return;
    const win32::Hwnd parent = GetMacWindowPtrHwnd(c->contrlOwner);
    if (parent == 0) return;
    const int32_t width = std::abs(int32_t(c->contrlRect.right) - c->contrlRect.left);
    const int32_t height = std::abs(int32_t(c->contrlRect.bottom) - c->contrlRect.top);
    const uint32_t style =
        win32::kWsChild | win32::kWsVisible | (height >= width ? win32::kSbsVert : win32::kSbsHorz);
    c->window = win32::CreateWindowExA(
        0, "JM_ScrollBar", nullptr, style, c->contrlRect.left, c->contrlRect.top, width, height, parent,
        static_cast<win32::HMenu>(static_cast<uint32_t>(c->contrlRfCon)), hExeInst, nullptr);
}

ELVAST_C ControlHandle NewControl(WindowPtr owner, const Rect* bounds, const uint8_t* title, Boolean visible,
                                  int16_t value, int16_t min, int16_t max, int16_t procID, int32_t refCon) {
    if (bounds == nullptr) return nullptr;
    ControlHandle control = reinterpret_cast<ControlHandle>(NewHandleClear(sizeof(ControlRecord)));
    if (control == nullptr || *control == nullptr) return nullptr;
    ControlPtr c = *control;
    c->contrlOwner = owner;
    c->contrlRect = *bounds;
    c->contrlVis = visible;
    c->contrlValue = value;
    c->contrlMin = min;
    c->contrlMax = max;
    c->contrlRfCon = refCon;
    c->contrlDefProc = procID;
    elvast::toolbox::CopyString(c->contrlTitle, title);
    const ControlKind kind = KindOf(procID);
    if (kind == ControlKind::Check || kind == ControlKind::Radio) {
        c->contrlRect.left = int16_t(c->contrlRect.left + 2);
        c->contrlRect.right = int16_t(c->contrlRect.right + 2);
        c->contrlRect.top = int16_t(c->contrlRect.top + 1);
        c->contrlRect.bottom = int16_t(c->contrlRect.bottom + 1);
    }
    if (owner == nullptr) return control;
    c->nextControl = reinterpret_cast<ControlHandle>(owner->controlList);
    owner->controlList = reinterpret_cast<Handle>(control);
    const win32::Hwnd parent = GetMacWindowPtrHwnd(owner);
    if (!IsButtonKind(kind) || parent == 0) return control;
    uint32_t style = win32::kWsChild | win32::kWsVisible;
    uint32_t id = static_cast<uint32_t>(refCon);
    if (kind == ControlKind::Push) {
        style |= win32::kWsTabStop | win32::kBsPushButton;
        id = 1;
    } else if (kind == ControlKind::Check) {
        style |= win32::kWsTabStop | win32::kBsCheckBox;
    } else {
        style |= win32::kBsRadioButton;
    }
    const Rect& r = c->contrlRect;
    c->window = win32::CreateWindowExA(0, elvast::toolbox::ButtonClassName(),
                                       elvast::toolbox::PascalText(c->contrlTitle).c_str(), style, r.left,
                                       r.top, r.right - r.left, r.bottom - r.top, parent,
                                       static_cast<win32::HMenu>(id), hExeInst, nullptr);
    gdi::HFONT font = nullptr;
    if (c->window != 0 && elvast::toolbox::ApplicationFont(&font) == 0 && font != nullptr)
        win32::SendMessageA(c->window, win32::kWmSetFont, reinterpret_cast<win32::WParam>(font), 0);
    return control;
}

ELVAST_C ControlHandle GetNewControl(int16_t id, WindowPtr owner) {
    Handle resource = GetResource(kCntlType, id);
    if (resource == nullptr || *resource == nullptr) return nullptr;
    const size_t size = static_cast<size_t>(std::max<Size>(GetHandleSize(resource), 0));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*resource);
    if (size < kCntlFixedBytes - 1) return nullptr;
    const Rect bounds{elvast::toolbox::Field16(bytes), elvast::toolbox::Field16(bytes + 2),
                      elvast::toolbox::Field16(bytes + 4), elvast::toolbox::Field16(bytes + 6)};
    const int16_t value = elvast::toolbox::Field16(bytes + 8);
    const Boolean visible = elvast::toolbox::Field16(bytes + 10) != 0;
    const int16_t max = elvast::toolbox::Field16(bytes + 12);
    const int16_t min = elvast::toolbox::Field16(bytes + 14);
    const int16_t procID = elvast::toolbox::Field16(bytes + 16);
    const int32_t refCon =
        static_cast<int32_t>(uint32_t(uint16_t(elvast::toolbox::Field16(bytes + 18))) << 16 |
                             uint16_t(elvast::toolbox::Field16(bytes + 20)));
    uint8_t title[256] = {};
    if (bytes[22] != 0) {
        // The characters stop at their terminator, which must lie within the resource.
        const void* end = size > kCntlFixedBytes
                              ? std::memchr(bytes + kCntlFixedBytes, 0, size - kCntlFixedBytes)
                              : nullptr;
        if (end == nullptr) return nullptr;
        const size_t length =
            static_cast<size_t>(static_cast<const uint8_t*>(end) - (bytes + kCntlFixedBytes));
        elvast::toolbox::AppendBytes(title, bytes[22], bytes + kCntlFixedBytes, static_cast<int32_t>(length));
    }
    return NewControl(owner, &bounds, title, visible, value, min, max, procID, refCon);
}

ELVAST_C void DisposeControl(ControlHandle control) {
    ControlPtr c = Record(control);
    if (c == nullptr) return;
    if (c->contrlOwner != nullptr) {
        for (Handle* link = &c->contrlOwner->controlList; *link != nullptr;) {
            ControlHandle at = reinterpret_cast<ControlHandle>(*link);
            if (at == control) {
                *link = reinterpret_cast<Handle>(c->nextControl);
                break;
            }
            link = reinterpret_cast<Handle*>(&(*at)->nextControl);
        }
    }
    if (c->window != 0) win32::DestroyWindow(c->window);
    DisposeHandle(reinterpret_cast<Handle>(control));
}

ELVAST_C void MoveControl(ControlHandle control, int16_t h, int16_t v) {
    ControlPtr c = Record(control);
    if (c == nullptr || c->window == 0) return;
    const ControlKind kind = KindOf(c->contrlDefProc);
    const bool shifted = kind == ControlKind::Check || kind == ControlKind::Radio;
    win32::SetWindowPos(c->window, 0, h + (shifted ? 2 : 0), v + (shifted ? 1 : 0), 0, 0,
                        win32::kSwpNoSize | win32::kSwpNoZOrder | win32::kSwpNoRedraw |
                            win32::kSwpNoActivate);
}

ELVAST_C void SizeControl(ControlHandle control, int16_t width, int16_t height) {
    ControlPtr c = Record(control);
    if (c == nullptr) return;
    elvast::toolbox::MakeScrollBarWindow(control);
    if (c->window == 0) return;
    win32::SetWindowPos(c->window, 0, 0, 0, width, height,
                        win32::kSwpNoMove | win32::kSwpNoZOrder | win32::kSwpNoRedraw |
                            win32::kSwpNoActivate);
}

ELVAST_C void SetControlTitle(ControlHandle control, const uint8_t* title) {
    ControlPtr c = Record(control);
    if (c == nullptr) return;
    elvast::toolbox::CopyString(c->contrlTitle, title);
    if (c->window != 0) win32::SetWindowTextA(c->window, elvast::toolbox::PascalText(c->contrlTitle).c_str());
}

ELVAST_C void GetControlTitle(ControlHandle control, uint8_t* title) {
    if (title == nullptr) return;
    ControlPtr c = Record(control);
    if (c == nullptr)
        title[0] = 0;
    else
        elvast::toolbox::CopyString(title, c->contrlTitle);
}

ELVAST_C void HiliteControl(ControlHandle control, int16_t state) {
    ControlPtr c = Record(control);
    if (c == nullptr || c->window == 0 || state < 0 || state > 255) return;
    win32::EnableWindow(c->window, state != kInactive);
    c->contrlHilite = static_cast<uint8_t>(state);
}

ELVAST_C void SetControlValue(ControlHandle control, int16_t value) {
    ControlPtr c = Record(control);
    if (c == nullptr) return;
    if (value < c->contrlMin) value = c->contrlMin;
    if (value > c->contrlMax) value = c->contrlMax;
    c->contrlValue = value;
    if (c->window == 0) return;
    const ControlKind kind = KindOf(c->contrlDefProc);
    if (kind == ControlKind::ScrollBar)
        win32::SetScrollPos(c->window, win32::kSbCtl, value, c->contrlHilite == 0);
    else if (IsButtonKind(kind))
        win32::SendMessageA(c->window, win32::kBmSetCheck,
                            value != 0 ? win32::kBstChecked : win32::kBstUnchecked, 0);
    RefreshScrollBar(control);
}

ELVAST_C int16_t GetControlValue(ControlHandle control) {
    ControlPtr c = Record(control);
    if (c == nullptr) return 0;
    if (c->window != 0 && IsButtonKind(KindOf(c->contrlDefProc)))
        win32::SendMessageA(c->window, win32::kBmSetCheck,
                            c->contrlValue != 0 ? win32::kBstChecked : win32::kBstUnchecked, 0);
    return c->contrlValue;
}

namespace {

// Stores one end of the range and, for a scroll bar with a child window, sets that end of its Win32
// range keeping the other.
void SetRangeEnd(ControlHandle control, int16_t value, bool minimum) {
    ControlPtr c = Record(control);
    if (c == nullptr) return;
    (minimum ? c->contrlMin : c->contrlMax) = value;
    if (c->window == 0 || KindOf(c->contrlDefProc) != ControlKind::ScrollBar) return;
    int32_t low = 0;
    int32_t high = 0;
    win32::GetScrollRange(c->window, win32::kSbCtl, &low, &high);
    win32::SetScrollRange(c->window, win32::kSbCtl, minimum ? value : low, minimum ? high : value, false);
    RefreshScrollBar(control);
}

// The stored end for a scroll bar with a child window (applied to its Win32 range again), else 0.
int16_t RangeEnd(ControlHandle control, bool minimum) {
    ControlPtr c = Record(control);
    if (c == nullptr || c->window == 0 || KindOf(c->contrlDefProc) != ControlKind::ScrollBar) return 0;
    int32_t low = 0;
    int32_t high = 0;
    win32::GetScrollRange(c->window, win32::kSbCtl, &low, &high);
    win32::SetScrollRange(c->window, win32::kSbCtl, minimum ? c->contrlMin : low,
                          minimum ? high : c->contrlMax, false);
    return minimum ? c->contrlMin : c->contrlMax;
}

} // namespace

ELVAST_C void SetControlMinimum(ControlHandle control, int16_t minimum) {
    SetRangeEnd(control, minimum, true);
}

ELVAST_C void SetControlMaximum(ControlHandle control, int16_t maximum) {
    SetRangeEnd(control, maximum, false);
}

ELVAST_C int16_t GetControlMinimum(ControlHandle control) {
    return RangeEnd(control, true);
}

ELVAST_C int16_t GetControlMaximum(ControlHandle control) {
    return RangeEnd(control, false);
}

ELVAST_C void ShowControl(ControlHandle control) {
    ControlPtr c = Record(control);
    if (c == nullptr) return;
    c->contrlVis = 1;
    if (c->window == 0) return;
    win32::ShowWindow(c->window, win32::kSwShow);
    RedrawNow(c->window);
}

ELVAST_C void HideControl(ControlHandle control) {
    ControlPtr c = Record(control);
    if (c == nullptr) return;
    c->contrlVis = 0;
    if (c->window == 0) return;
    char className[64] = {};
    win32::GetClassNameA(c->window, className, sizeof className);
    if (strcasecmp(className, "JM_ScrollBar") != 0) win32::ShowWindow(c->window, win32::kSwHide);
}

ELVAST_C int16_t TestControl(ControlHandle control, Point) {
    ControlPtr c = Record(control);
    return c != nullptr ? c->partCode : 0;
}

ELVAST_C int16_t TrackControl(ControlHandle control, Point, ControlActionProcPtr action) {
    ControlPtr c = Record(control);
    if (c == nullptr || c->contrlHilite != 0) return 0;
    if (action != nullptr && action != reinterpret_cast<ControlActionProcPtr>(-1)) {
        action(control, c->partCode);
        return c->partCode;
    }
    if (c->window != 0) {
        const ControlKind kind = KindOf(c->contrlDefProc);
        if (kind == ControlKind::Check || kind == ControlKind::Radio) {
            const win32::LResult state = win32::SendMessageA(c->window, win32::kBmGetCheck, 0, 0);
            if (state == 0 || state == 1) c->contrlValue = static_cast<int16_t>(state);
        } else if (kind == ControlKind::ScrollBar) {
            c->contrlValue = static_cast<int16_t>(win32::GetScrollPos(c->window, win32::kSbCtl));
        }
    }
    if (c->contrlAction != nullptr) c->contrlAction(control, c->partCode);
    return c->partCode;
}

ELVAST_C void Draw1Control(ControlHandle control) {
    ControlPtr c = Record(control);
    if (c != nullptr && c->window != 0 && win32::IsWindowVisible(c->window)) RedrawNow(c->window);
}

ELVAST_C int32_t GetControlReference(ControlHandle control) {
    ControlPtr c = Record(control);
    return c != nullptr ? c->contrlRfCon : 0;
}

ELVAST_C void SetControlReference(ControlHandle control, int32_t refCon) {
    if (ControlPtr c = Record(control)) c->contrlRfCon = refCon;
}

ELVAST_C void SetControlAction(ControlHandle control, ControlActionProcPtr action) {
    if (ControlPtr c = Record(control)) c->contrlAction = action;
}

ELVAST_C Rect* GetControlBounds(ControlHandle control, Rect* bounds) {
    ControlPtr c = Record(control);
    if (c != nullptr && bounds != nullptr) *bounds = c->contrlRect;
    return bounds;
}

ELVAST_C Boolean IsControlVisible(ControlHandle control) {
    ControlPtr c = Record(control);
    return c != nullptr && c->contrlVis != 0;
}

ELVAST_C OSErr SetControlVisibility(ControlHandle control, Boolean visible, Boolean) {
    if (ControlPtr c = Record(control)) c->contrlVis = visible;
    return 0;
}
