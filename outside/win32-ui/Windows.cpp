// Windows of the user-interface stand-in: class and window tables under one lock, messages queued per
// thread, paints into a memory device context per window. No procedure is called under the lock.
#include "outside/win32-ui/Windows.h"

#include "outside/win32-ui/ClassLocks.h"
#include "outside/win32-ui/Clipboard.h"
#include "outside/win32-ui/Icons.h"
#include "outside/win32-ui/OwnerDraw.h"

#include "outside/gdi/Brushes.h"
#include "outside/gdi/GdiFonts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "outside/gdi/Pens.h"
#include "outside/gdi/Regions.h"
#include "outside/win32-ui/Cursors.h"
#include "outside/win32-ui/Input.h"
#include "outside/win32-ui/ListBox.h"
#include "outside/win32-ui/Menus.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/RichEdit.h"
#include "outside/win32-ui/StatusBar.h"
#include "outside/win32-ui/Timers.h"
#include "outside/win32/Clock.h"
#include "outside/win32/LastError.h"

namespace win32 {

namespace {

// A registered class. record.className and record.menuName point into name and menuName of the
// same object, so the object must stay where it was built: copying or moving it would leave those
// pointers aimed at the old strings. Living as a node of a std::map gives it a fixed address until
// the class is erased.
struct ClassRecord {
    WndClassA record;
    std::string name;
    std::string menuName;
    uint16_t atom = 0;
};

// Everything kept for one window, whatever its class; a control's procedure uses just the fields
// it needs. rect is in screen coordinates for a top-level window and relative to the parent's
// client area for one with a parent (ClientOrigin adds them up). The record owns dc, surface and
// update, which DestroyWindow frees through ReleaseSurface and ForgetUpdate before erasing it.
// Pointers to a record hold only while the tables' lock is held, as another thread may destroy the
// window.
struct WindowRecord {
    WndProc proc = nullptr;
    Hwnd parent = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    Rect rect;
    bool visible = false;
    intptr_t userData = 0;
    // Together with update this has three states: false means nothing to paint, whatever update
    // holds; true with a null update means the whole client area; true with a region means that
    // region.
    bool needsPaint = false;
    bool needsErase = false;
    std::thread::id thread;
    gdi::HDC dc = nullptr;
    bool screen = false;      // the desktop window: its dc is a screen dc of the GDI stand-in
    bool classLocked = false; // a top-level window counted in its class's lock (ClassLocks.h)
    gdi::HBITMAP surface = nullptr;
    gdi::HBITMAP previous = nullptr;
    int32_t surfaceWidth = 0;
    int32_t surfaceHeight = 0;
    std::vector<uint8_t> extra;            // the class's window-extra bytes
    std::map<std::string, intptr_t> props; // by lower-case name
    WParam scrollPosition = 0;             // "scrollbar": SBM_SETPOS
    std::string text;                      // WM_SETTEXT, WM_GETTEXT
    int32_t id = 0;                        // a child's control identifier (its menu argument)
    int32_t rangeLow = 0;                  // progress bar: range, position and step
    int32_t rangeHigh = 100;
    int32_t position = 0;
    int32_t stepSize = 10;
    WParam checkState = kBstUnchecked; // "button": BM_SETCHECK, BM_GETCHECK
    bool pushed = false;               // "button": BM_SETSTATE, BM_GETSTATE
    uint32_t textLimit = 30000;        // "edit": EM_LIMITTEXT, bytes
    struct ComboItem {
        std::string text;
        intptr_t data = 0;
    };
    std::vector<ComboItem> comboItems; // "combobox"
    int32_t selection = -1;
    Hwnd buddy = 0; // up-down: rangeLow, rangeHigh and position hold its range and position
    uint32_t base = 10;
    bool ownerDrawn = false;    // a combo box of kCbsOwnerDrawFixed: its owner measures and draws items
    uint32_t itemHeight = 0;    // what the owner answered to WM_MEASUREITEM
    gdi::HRGN update = nullptr; // the update region in client coordinates; null: the whole client area
    int32_t scrollLow = 0;      // "scrollbar": the range of scrollPosition, once SBM_SETRANGE set one
    int32_t scrollHigh = 100;
    bool scrollRangeSet = false;
    int32_t selStart = 0; // "edit": the selection
    int32_t selEnd = 0;
    std::vector<int32_t> tabStops; // "edit": EM_SETTABSTOPS
    uintptr_t font = 0;            // WM_SETFONT
    HIcon icon = 0;                // "static" and the classes over it: STM_SETICON
    std::string className;         // as created
    bool iconic = false;
    bool zoomed = false;
};

// A message sent to a window of another thread, waiting for that thread to take it.
struct SentMessage {
    Msg message;
    // result and done are written by the receiving thread and read by the sender, both under the
    // tables' lock; result counts only once done is true.
    LResult result = 0;
    bool done = false;
};

// The whole state of the windows, one object per process. lock is a plain std::mutex, so code that
// holds it must not call a function that takes it again, such as IsWindow or SendMessageA, but
// works on the Tables reference with Find.
struct Tables {
    std::mutex lock;
    // Messages sent across threads, by the receiving thread; senders wait on `delivered`.
    std::map<std::thread::id, std::deque<std::shared_ptr<SentMessage>>> sent;
    std::condition_variable delivered;
    std::map<std::string, ClassRecord> classes; // by lower-case name
    uint16_t nextAtom = 0xC000;
    // Ordered by handle, and handles only grow, so a walk over the map meets windows in creation
    // order; GetDlgItem and the radio groups of BM_CLICK lean on this.
    std::map<Hwnd, WindowRecord> windows;
    Hwnd nextHandle = 0x10000;
    std::map<std::thread::id, std::deque<Msg>> queues;
    std::map<std::thread::id, uint32_t> arrived; // queue status kinds posted since GetQueueStatus
    std::condition_variable posted;              // a message was posted (WaitMessage)
    Hwnd focus = 0;                              // the window with the keyboard focus
    Hwnd active = 0;
    std::vector<Hwnd> order; // every window, front first
    Hwnd desktop = 0;
    DcCalls dcCalls;
    std::map<uintptr_t, char> cursors; // the tokens LoadCursorA hands out, by name
};

// The last message PeekMessageA gave this thread (GetMessageTime, GetMessagePos).
thread_local Msg tLastMessage;

LResult SystemControlProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam);
LResult TrackbarProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam);
bool ClientOrigin(Tables& t, Hwnd window, Point& origin);
Point ParentOrigin(Tables& t, const WindowRecord& w);

std::string Lower(const char* text);

// The system control classes, with this stand-in's window-extra sizes.
void RegisterSystemClasses(Tables& t) {
    static const struct {
        const char* name;
        int32_t extra;
    } kSystemClasses[] = {{"button", 8},       {"combobox", 16},     {"edit", 24},
                          {"static", 16},      {"scrollbar", 0},     {kProgressClass, 0},
                          {kUpDownClass, 0},   {kRichEditClass, 0},  {kRichEdit1Class, 0},
                          {kListBoxClass, 16}, {kStatusBarClass, 0}, {kTrackbarClass, 0}};
    for (const auto& system : kSystemClasses) {
        // The table is filled through the reference passed in, as State() is still running its
        // static initialisation here and calling it again would re-enter that. c refers to the
        // map's own entry, so the className pointer set below aims at a string that stays there.
        ClassRecord& c = t.classes[Lower(system.name)];
        c.name = system.name;
        c.record.windowProc = c.name == kRichEditClass || c.name == kRichEdit1Class ? RichEditProc
                              : c.name == kListBoxClass                             ? ListBoxProc
                              : c.name == kStatusBarClass                           ? StatusBarProc
                              : c.name == kTrackbarClass                            ? TrackbarProc
                                                                                    : SystemControlProc;
        c.record.windowExtra = system.extra;
        c.record.className = c.name.c_str();
        c.atom = t.nextAtom++;
    }
}

// The queue status kind of a posted message.
uint32_t QueueKind(uint32_t message) {
    if (message >= kWmKeyDown && message <= 0x0109) return kQsKey;
    if (message == kWmMouseMove || message == 0x00A0) return kQsMouseMove;
    if ((message >= kWmLButtonDown && message <= 0x0209) ||
        (message >= kWmNcLButtonDown && message <= 0x00A9))
        return kQsMouseButton;
    return kQsPostMessage;
}

// The tables are built on first use. The second static runs RegisterSystemClasses once, and the
// language makes other threads wait until both statics are ready, so no caller sees tables without
// the system classes.
Tables& State() {
    static Tables tables;
    static const bool registered = (RegisterSystemClasses(tables), true);
    (void)registered;
    return tables;
}

std::string Lower(const char* text) {
    std::string name(text);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

WindowRecord* Find(Tables& t, Hwnd window) {
    const auto found = t.windows.find(window);
    return found == t.windows.end() ? nullptr : &found->second;
}

int32_t Width(const Rect& r) {
    return std::max(0, r.right - r.left);
}
int32_t Height(const Rect& r) {
    return std::max(0, r.bottom - r.top);
}

// The frame widths the style gives on each side (left, top, right, bottom), scroll bars included.
Rect FrameOf(uint32_t style) {
    // Growing an empty rectangle by the frame leaves the frame widths in it, left and top
    // negative: a 3-wide border gives (-3, -3, 3, 3), turned into insets of 3 on each side. Scroll
    // bars are added by hand because AdjustWindowRectEx leaves them out.
    Rect frame;
    AdjustWindowRectEx(&frame, style, false, 0);
    Rect insets{-frame.left, -frame.top, frame.right, frame.bottom};
    if (style & kWsVScroll) insets.right += kScrollBarSize;
    if (style & kWsHScroll) insets.bottom += kScrollBarSize;
    return insets;
}

// The client area in the window's own coordinates (its outer top-left at (0, 0)).
Rect ClientArea(const WindowRecord& w) {
    const Rect insets = FrameOf(w.style);
    const int32_t width = Width(w.rect);
    const int32_t height = Height(w.rect);
    // A window smaller than its own frame gets an empty client area rather than an inverted one:
    // at width 10 with insets of 8 left and 8 right, left is 8 and the right edge is max(8, 10 -
    // 8) = 8.
    const int32_t left = std::min(insets.left, width);
    const int32_t top = std::min(insets.top, height);
    return Rect{left, top, std::max(left, width - insets.right), std::max(top, height - insets.bottom)};
}

// The client area's size as a rectangle from (0, 0).
Rect ClientRectOf(const WindowRecord& w) {
    const Rect area = ClientArea(w);
    return Rect{0, 0, Width(area), Height(area)};
}

void ForgetUpdate(WindowRecord& w) {
    if (w.update) gdi::DeleteObject(w.update);
    w.update = nullptr;
    w.needsPaint = false;
}

// Adds (or with subtract, takes out) a client-coordinate region to the update region; the result is
// cut to the client area.
void ChangeUpdate(WindowRecord& w, gdi::HRGN region, bool subtract) {
    const Rect client = ClientRectOf(w);
    gdi::HRGN whole = gdi::CreateRectRgn(client.left, client.top, client.right, client.bottom);
    if (!whole) return;
    // A null update is first spelled out as a region: the whole client area if a paint was
    // pending, else empty. Without that copy, taking a part out of a fully invalid window would
    // start from nothing and lose the rest. For a client area of 100 by 50, wholly invalid,
    // subtracting (0, 0, 100, 20) leaves (0, 20, 100, 50).
    if (!w.update) {
        w.update = gdi::CreateRectRgn(0, 0, 0, 0);
        if (w.update && w.needsPaint) gdi::CombineRgn(w.update, whole, nullptr, gdi::kRgnCopy);
    }
    if (!w.update) {
        gdi::DeleteObject(whole);
        return;
    }
    // A null region stands for the whole client area. The cut to the client area comes last, so
    // that what was added outside it does not keep needsPaint true.
    gdi::CombineRgn(w.update, w.update, region ? region : whole, subtract ? gdi::kRgnDiff : gdi::kRgnOr);
    gdi::CombineRgn(w.update, w.update, whole, gdi::kRgnAnd);
    gdi::DeleteObject(whole);
    Rect box;
    // When all has been taken out, the empty region stays in update and only needsPaint turns
    // false; readers therefore ask needsPaint first.
    w.needsPaint = gdi::GetRgnBox(w.update, reinterpret_cast<gdi::Rect*>(&box)) != gdi::kNullRegion;
}

// Cuts a kept update region to the (new) client area.
void CutUpdateToClient(WindowRecord& w) {
    // Adding an empty region changes nothing itself; ChangeUpdate is called for its final cut
    // against the current client rectangle, so w.rect must already hold the new size.
    gdi::HRGN none = gdi::CreateRectRgn(0, 0, 0, 0);
    if (!none) return;
    ChangeUpdate(w, none, false);
    gdi::DeleteObject(none);
}

// The update region's box in client coordinates (zeros when nothing needs painting).
Rect UpdateBox(const WindowRecord& w) {
    if (!w.needsPaint) return Rect{};
    if (!w.update) return ClientRectOf(w);
    Rect box;
    gdi::GetRgnBox(w.update, reinterpret_cast<gdi::Rect*>(&box));
    return box;
}

// Marks the whole client area as needing paint.
void InvalidateAll(WindowRecord& w) {
    // A null update together with needsPaint means everything, so no region has to be built, and
    // the area follows a later change of size by itself.
    if (w.update) gdi::DeleteObject(w.update);
    w.update = nullptr;
    w.needsPaint = true;
}

void PutLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t GetLE64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void PutLE64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The 8 window-extra bytes at index, or null with kErrorInvalidIndex when they do not all fit.
uint8_t* ExtraSlot(WindowRecord& w, int32_t index) {
    // The negative test comes before the cast to size_t, where -1 would turn into a huge number.
    // With the 24 extra bytes of an "edit", indexes 0 to 16 are accepted and 17 is refused, as 17
    // + 8 is 25. Unaligned indexes are allowed, since the values are moved byte by byte.
    if (index < 0 || static_cast<size_t>(index) + 8 > w.extra.size()) {
        SetLastError(kErrorInvalidIndex);
        return nullptr;
    }
    return w.extra.data() + index;
}

// Makes the window's memory dc fit its client size: a top-down 32-bit DIB section, or the stock
// bitmap for an empty client area; the desktop window's screen dc makes the screen that size.
void FitSurface(WindowRecord& w) {
    // The dc is made on first use and then kept until the window is destroyed, so repeated GetDC
    // and BeginPaint calls answer the same handle while the bitmap in it may change. Needs the
    // tables' lock.
    if (!w.dc) w.dc = w.screen ? gdi::CreateScreenDC() : gdi::CreateCompatibleDC(nullptr);
    if (!w.dc) return;
    const Rect client = ClientRectOf(w);
    const int32_t width = client.right;
    const int32_t height = client.bottom;
    // The desktop window paints the one screen that "DISPLAY" dcs show as well.
    if (w.screen) {
        if (width > 0 && height > 0) gdi::FitScreen(width, height);
        return;
    }
    if (w.surface && width == w.surfaceWidth && height == w.surfaceHeight) return;
    if (w.surface) {
        // GDI does not delete a bitmap that is selected into a dc, so the earlier bitmap is put
        // back first.
        gdi::SelectObject(w.dc, w.previous);
        gdi::DeleteObject(w.surface);
        w.surface = nullptr;
    }
    w.surfaceWidth = width;
    w.surfaceHeight = height;
    if (width == 0 || height == 0) return;
    std::array<uint8_t, 40> header{};
    // The 40 bytes are a BITMAPINFOHEADER, beginning with its own size, the width and the height.
    // The height is negative for a top-down bitmap, so a client height of 100 is stored as
    // 0xFFFFFF9C.
    PutLE32(&header[0], 40);
    PutLE32(&header[4], static_cast<uint32_t>(width));
    PutLE32(&header[8], static_cast<uint32_t>(-height));
    header[12] = 1;  // planes
    header[14] = 32; // bits per pixel; compression 0 (BI_RGB)
    w.surface = gdi::CreateDIBSection(nullptr, header.data(), 0, nullptr, nullptr, 0);
    if (w.surface) w.previous = gdi::SelectObject(w.dc, w.surface);
}

void ReleaseSurface(WindowRecord& w) {
    if (w.surface) {
        gdi::SelectObject(w.dc, w.previous);
        gdi::DeleteObject(w.surface);
    }
    if (w.dc) gdi::DeleteDC(w.dc);
    w.dc = nullptr;
    w.surface = nullptr;
}

WndProc ProcOf(Hwnd window) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const WindowRecord* w = Find(t, window);
    return w ? w->proc : nullptr;
}

} // namespace

Hwnd GetForegroundWindow() noexcept {
    return 0;
}

Hwnd GetTopWindow(Hwnd) noexcept {
    return 0;
}

uint16_t RegisterClassA(const WndClassA* windowClass) {
    if (!windowClass || !windowClass->className || !windowClass->windowProc) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const std::string key = Lower(windowClass->className);
    // Names are compared in lower case, so "Edit" collides with the system class "edit" and is
    // refused.
    if (t.classes.count(key)) {
        SetLastError(kErrorClassAlreadyExists);
        return 0;
    }
    ClassRecord& c = t.classes[key];
    // The struct copy brings the caller's string pointers along, so both are pointed at the
    // record's own copies below; the caller may then free or reuse its strings. A null menu name
    // stays null rather than becoming an empty string.
    c.record = *windowClass;
    c.name = windowClass->className;
    c.menuName = windowClass->menuName ? windowClass->menuName : "";
    c.record.className = c.name.c_str();
    c.record.menuName = windowClass->menuName ? c.menuName.c_str() : nullptr;
    c.atom = t.nextAtom++;
    return c.atom;
}

// Windows that already exist keep working, as CreateWindowExA copied the procedure and the class
// name into their records. The answer is false for a name that is not registered.
bool UnregisterClassA(const char* className, HInstance) {
    if (!className) return false;
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.classes.erase(Lower(className)) > 0;
}

// The strings in the answered record belong to the class table and last only until the class is
// unregistered.
bool GetClassInfoA(HInstance, const char* className, WndClassA* windowClass) {
    if (!className || !windowClass) return false;
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const auto found = t.classes.find(Lower(className));
    if (found == t.classes.end()) return false;
    *windowClass = found->second.record;
    return true;
}

HIcon LoadIconA(HInstance instance, const char* name) {
    // Only numbered names (at most 0xFFFF as a pointer) can be system icons.
    const auto number = reinterpret_cast<uintptr_t>(name);
    if (instance != nullptr || number > 0xFFFF) return 0;
    return LoadImageA(nullptr, number, kImageIcon, 32, 32, kLrShared);
}

HBrush GetStockObject(int32_t index) {
    if (index == kDefaultGuiFont) return reinterpret_cast<HBrush>(gdi::GetDefaultGuiFont());
    return reinterpret_cast<HBrush>(gdi::GetStockBrush(index));
}

bool AdjustWindowRectEx(Rect* rect, uint32_t style, bool, uint32_t) {
    if (!rect) return false;
    int32_t frame = 0;
    // Only the first matching frame counts, tried from the thick one down, so a window with
    // several of these bits gets one frame width rather than their sum.
    if (style & kWsThickFrame)
        frame = kThickFrameWidth;
    else if (style & kWsDlgFrame)
        frame = kDlgFrameWidth;
    else if (style & kWsBorder)
        frame = kBorderWidth;
    rect->left -= frame;
    rect->top -= frame;
    rect->right += frame;
    rect->bottom += frame;
    // kWsCaption is a combination of two bits, border and dialog frame, so all of it must be
    // present; testing for any bit would give a caption to a window with only a border.
    if ((style & kWsCaption) == kWsCaption) rect->top -= kCaptionHeight;
    return true;
}

// Works in three steps: the record is entered under the lock, the creation messages go out with
// the lock released, and a top-level window is then counted in its class lock. The handle is
// already valid while WM_NCCREATE and WM_CREATE run, so their handlers can use it.
Hwnd CreateWindowExA(uint32_t exStyle, const char* className, const char* windowName, uint32_t style,
                     int32_t x, int32_t y, int32_t width, int32_t height, Hwnd parent, HMenu menu,
                     HInstance instance, void* param) {
    if (!className) {
        SetLastError(kErrorCannotFindWndClass);
        return 0;
    }
    Tables& t = State();
    Hwnd handle = 0;
    CreateStructA create;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        const auto found = t.classes.find(Lower(className));
        if (found == t.classes.end()) {
            SetLastError(kErrorCannotFindWndClass);
            return 0;
        }
        if (parent != 0 && !Find(t, parent)) {
            SetLastError(kErrorInvalidWindowHandle);
            return 0;
        }
        // Handles start at 0x10000 and go up by 4 per window, so the first two are 0x10000 and
        // 0x10004 unless the desktop window took a number in between. The counter does not go back
        // when a window is destroyed.
        handle = t.nextHandle;
        t.nextHandle += 4;
        WindowRecord& w = t.windows[handle];
        w.proc = found->second.record.windowProc;
        w.parent = parent;
        w.style = style;
        w.rect = Rect{x, y, x + std::max(0, width), y + std::max(0, height)};
        w.visible = (style & kWsVisible) != 0;
        w.needsPaint = w.visible;
        w.needsErase = w.visible;
        w.thread = std::this_thread::get_id();
        // The extra bytes start as zeros, so GetWindowLongPtrA reads 0 from a slot that was not
        // written yet; a negative count gives none.
        w.extra.assign(static_cast<size_t>(std::max(0, found->second.record.windowExtra)), 0);
        w.text = windowName ? windowName : "";
        w.exStyle = exStyle;
        w.className = found->second.name;
        w.id = (style & kWsChild) ? static_cast<int32_t>(menu) : 0;
        w.iconic = (style & kWsMinimize) != 0;
        w.zoomed = (style & kWsMaximize) != 0;
        t.order.insert(t.order.begin(), handle);
        create = CreateStructA{param, instance, menu,  parent,     height,    width,
                               y,     x,        style, windowName, className, exStyle};
    }
    const LParam created = static_cast<LParam>(reinterpret_cast<intptr_t>(&create));
    // WM_NCCREATE refuses with 0 and WM_CREATE with -1; the second is sent only if the first was
    // accepted. create lives on this stack frame, so a procedure must not keep its address past
    // the message. On refusal DestroyWindow also sends WM_DESTROY and WM_NCDESTROY, and drops no
    // class lock because classLocked is still false.
    if (SendMessageA(handle, kWmNcCreate, 0, created) == 0 ||
        SendMessageA(handle, kWmCreate, 0, created) == -1) {
        DestroyWindow(handle);
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    // A top-level window's menu argument is its menu, whose items it lays out.
    if (!(style & kWsChild) && menu != 0) SetMenu(handle, menu);
    if (parent == 0 && !(style & kWsChild)) {
        // The class lock is taken before classLocked is set, and DestroyWindow drops it only for a
        // window with the flag, so each drop answers a hold.
        detail::HoldClassLock(Lower(className));
        Tables& t = State();
        std::lock_guard<std::mutex> guard(t.lock);
        if (WindowRecord* w = Find(t, handle)) w->classLocked = true;
    }
    return handle;
}

// Children go first, then this window hears WM_DESTROY and WM_NCDESTROY while its record still
// exists, and only then is the record removed. The lock is released around the messages, so the
// record is looked up anew afterwards; if a procedure destroyed the window meanwhile, the rest
// ends quietly with true. The desktop window is refused.
bool DestroyWindow(Hwnd window) {
    std::vector<Hwnd> children;
    {
        Tables& t = State();
        std::lock_guard<std::mutex> guard(t.lock);
        if (!Find(t, window) || window == t.desktop) {
            SetLastError(kErrorInvalidWindowHandle);
            return false;
        }
        for (const auto& [handle, record] : t.windows)
            if (record.parent == window) children.push_back(handle);
    }
    for (const Hwnd child : children) DestroyWindow(child);
    SendMessageA(window, kWmDestroy, 0, 0);
    SendMessageA(window, kWmNcDestroy, 0, 0);
    std::string lockedClass;
    {
        Tables& t = State();
        std::lock_guard<std::mutex> guard(t.lock);
        WindowRecord* w = Find(t, window);
        if (w && w->parent == 0 && !(w->style & kWsChild) && !w->screen && w->classLocked)
            lockedClass = Lower(w->className.c_str());
    }
    if (!lockedClass.empty()) detail::DropClassLock(lockedClass);
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    WindowRecord* w = Find(t, window);
    if (!w) return true;
    ReleaseSurface(*w);
    ForgetUpdate(*w);
    t.windows.erase(window);
    t.order.erase(std::remove(t.order.begin(), t.order.end(), window), t.order.end());
    if (t.active == window) t.active = 0;
    // Posted messages for the window are removed, so none reaches a message loop after the handle
    // has gone. The focus is left as it is, since SlotWindow and SetFocus treat a handle without a
    // record as no focus.
    for (auto& [thread, queue] : t.queues)
        queue.erase(
            std::remove_if(queue.begin(), queue.end(), [&](const Msg& m) { return m.window == window; }),
            queue.end());
    return true;
}

bool IsWindow(Hwnd window) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    return Find(t, window) != nullptr;
}

namespace {

// Points a window slot of the tables (the focus, the active window) at the window (0: none) and answers
// the window it held while that is still a window; a handle that is no window answers 0 with the last
// error and changes nothing.
Hwnd ExchangeSlot(Hwnd Tables::*slot, Hwnd window) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const Hwnd before = Find(t, t.*slot) ? t.*slot : 0;
    if (window != 0 && !Find(t, window)) {
        SetLastError(kErrorInvalidWindowHandle);
        return 0;
    }
    t.*slot = window;
    return before;
}

Hwnd SlotWindow(Hwnd Tables::*slot) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    return Find(t, t.*slot) ? t.*slot : 0;
}

} // namespace

// The handle is stored between the two messages, so inside WM_SETFOCUS GetFocus already answers
// the new window. A window of 0 takes the focus away and sends only WM_KILLFOCUS. An answer of 0
// means either that no window had the focus or, with the last error set, that the handle was bad.
Hwnd SetFocus(Hwnd window) {
    Tables& t = State();
    Hwnd before = 0;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        if (window != 0 && !Find(t, window)) {
            SetLastError(kErrorInvalidWindowHandle);
            return 0;
        }
        before = Find(t, t.focus) ? t.focus : 0;
        if (before == window) return before; // no change, no messages
    }
    // The losing window hears of it while it still holds the focus; the messages are sent with the
    // tables unlocked, so their procedures may call back in.
    if (before != 0) SendMessageA(before, kWmKillFocus, static_cast<WParam>(window), 0);
    {
        std::lock_guard<std::mutex> guard(t.lock);
        if (window != 0 && !Find(t, window)) return before; // destroyed by the kill-focus handler
        t.focus = window;
    }
    if (window != 0) SendMessageA(window, kWmSetFocus, static_cast<WParam>(before), 0);
    return before;
}

Hwnd GetFocus() {
    return SlotWindow(&Tables::focus);
}

Hwnd GetParent(Hwnd window) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const WindowRecord* w = Find(t, window);
    return w ? w->parent : 0;
}

Hwnd SetParent(Hwnd window, Hwnd parent) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    WindowRecord* w = Find(t, window);
    if (!w || (parent != 0 && !Find(t, parent))) {
        SetLastError(kErrorInvalidWindowHandle);
        return 0;
    }
    // The walks up the parents (visibility, destruction) must end: no window becomes its own ancestor.
    for (Hwnd above = parent; above != 0;) {
        if (above == window) {
            SetLastError(kErrorInvalidParameter);
            return 0;
        }
        const WindowRecord* next = Find(t, above);
        above = next ? next->parent : 0;
    }
    const Hwnd before = w->parent;
    w->parent = parent;
    return before;
}

bool IsWindowVisible(Hwnd window) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    // Parents are made before their children, so the walk ends.
    for (const WindowRecord* w = Find(t, window); w; w = w->parent ? Find(t, w->parent) : nullptr)
        if (!w->visible) return false;
    return Find(t, window) != nullptr;
}

// The state lives in the kWsDisabled bit of style, so it also changes when the style is written
// through SetWindowLongPtrA. The answer is whether the window was disabled before, not whether the
// call worked: enabling an enabled window answers false.
bool EnableWindow(Hwnd window, bool enable) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    WindowRecord* w = Find(t, window);
    if (!w) return false;
    const bool wasDisabled = (w->style & kWsDisabled) != 0;
    if (enable)
        w->style &= ~kWsDisabled;
    else
        w->style |= kWsDisabled;
    return wasDisabled;
}

bool IsWindowEnabled(Hwnd window) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const WindowRecord* w = Find(t, window);
    return w && (w->style & kWsDisabled) == 0;
}

// Answers whether the window was visible before. No message is sent, and a paint is marked only on
// the step from hidden to visible; showing a window that is visible already leaves its update
// region alone.
bool ShowWindow(Hwnd window, int32_t command) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    WindowRecord* w = Find(t, window);
    if (!w) return false;
    const bool was = w->visible;
    w->visible = command != kSwHide;
    if (w->visible && !was) {
        InvalidateAll(*w);
        w->needsErase = true;
    }
    // Each of these three commands leaves at most one of iconic and zoomed set; other commands
    // leave both as they were.
    if (command == kSwMinimize) w->iconic = true, w->zoomed = false;
    if (command == kSwMaximize) w->zoomed = true, w->iconic = false;
    if (command == kSwRestore) w->iconic = w->zoomed = false;
    if (w->visible)
        w->style |= kWsVisible;
    else
        w->style &= ~kWsVisible;
    return was;
}

bool MoveWindow(Hwnd window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint) {
    WindowPos placed;
    {
        Tables& t = State();
        std::lock_guard<std::mutex> guard(t.lock);
        WindowRecord* w = Find(t, window);
        if (!w) {
            SetLastError(kErrorInvalidWindowHandle);
            return false;
        }
        w->rect = Rect{x, y, x + std::max(0, width), y + std::max(0, height)};
        if (repaint) {
            InvalidateAll(*w);
            w->needsErase = true;
        } else if (w->update) {
            CutUpdateToClient(*w);
        }
        placed = WindowPos{window, 0, x, y, std::max(0, width), std::max(0, height), 0};
    }
    SendMessageA(window, kWmWindowPosChanged, 0, static_cast<LParam>(reinterpret_cast<intptr_t>(&placed)));
    return true;
}

bool GetWindowRect(Hwnd window, Rect* rect) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const WindowRecord* w = Find(t, window);
    if (!w || !rect) return false;
    *rect = w->rect;
    return true;
}

bool GetClientRect(Hwnd window, Rect* rect) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const WindowRecord* w = Find(t, window);
    if (!w || !rect) return false;
    *rect = ClientRectOf(*w);
    return true;
}

bool SetWindowPos(Hwnd window, Hwnd insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                  uint32_t flags) {
    WindowPos placed;
    {
        Tables& t = State();
        std::lock_guard<std::mutex> guard(t.lock);
        WindowRecord* w = Find(t, window);
        const bool special =
            insertAfter == kHwndTop || insertAfter == kHwndBottom || insertAfter == kHwndTopmost;
        // Everything is checked before anything changes. insertAfter matters only when the z-order
        // is to change; then it must be one of the special values or an existing window.
        if (!w || (!(flags & kSwpNoZOrder) && !special && !Find(t, insertAfter))) {
            SetLastError(kErrorInvalidWindowHandle);
            return false;
        }
        // The window is taken out before it is put back, so it appears once in order. Placing it
        // after itself is left out, as after the removal there would be no place to find.
        if (!(flags & kSwpNoZOrder) && insertAfter != window) {
            t.order.erase(std::remove(t.order.begin(), t.order.end(), window), t.order.end());
            if (insertAfter == kHwndTop || insertAfter == kHwndTopmost)
                t.order.insert(t.order.begin(), window);
            else if (insertAfter == kHwndBottom)
                t.order.push_back(window);
            else
                t.order.insert(std::find(t.order.begin(), t.order.end(), insertAfter) + 1, window);
        }
        // Resolves the flags to one full rectangle: with kSwpNoMove the stored corner is kept,
        // with kSwpNoSize the stored size. The WindowPos sent below carries these resolved values
        // rather than the arguments.
        const int32_t left = (flags & kSwpNoMove) ? w->rect.left : x;
        const int32_t top = (flags & kSwpNoMove) ? w->rect.top : y;
        const int32_t width = (flags & kSwpNoSize) ? Width(w->rect) : std::max(0, cx);
        const int32_t height = (flags & kSwpNoSize) ? Height(w->rect) : std::max(0, cy);
        const bool changed = left != w->rect.left || top != w->rect.top || width != Width(w->rect) ||
                             height != Height(w->rect);
        w->rect = Rect{left, top, left + width, top + height};
        if (changed && !(flags & kSwpNoRedraw)) {
            InvalidateAll(*w);
            w->needsErase = true;
        }
        if (!(flags & kSwpNoActivate) && !(w->style & kWsChild)) t.active = window;
        placed = WindowPos{window, insertAfter, left, top, width, height, flags};
    }
    SendMessageA(window, kWmWindowPosChanged, 0, static_cast<LParam>(reinterpret_cast<intptr_t>(&placed)));
    return true;
}

Hwnd GetWindow(Hwnd window, uint32_t command) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const WindowRecord* w = Find(t, window);
    if (!w) return 0;
    // The command decides whose children are listed: kGwChild lists those of window, the others
    // list the siblings of window, itself included. The list follows the z-order, so next means
    // further back. With kGwChild the window is not in its own list, and the front child is
    // answered.
    const Hwnd parent = command == kGwChild ? window : w->parent;
    std::vector<Hwnd> siblings;
    for (const Hwnd h : t.order)
        if (const WindowRecord* s = Find(t, h); s && s->parent == parent && h != t.desktop)
            siblings.push_back(h);
    if (siblings.empty()) return 0;
    const auto at = std::find(siblings.begin(), siblings.end(), window);
    switch (command) {
    case kGwHwndFirst:
    case kGwChild:
        return siblings.front();
    case kGwHwndLast:
        return siblings.back();
    case kGwHwndNext:
        return at != siblings.end() && at + 1 != siblings.end() ? *(at + 1) : 0;
    case kGwHwndPrev:
        return at != siblings.end() && at != siblings.begin() ? *(at - 1) : 0;
    default:
        return 0;
    }
}

bool IsIconic(Hwnd window) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const WindowRecord* w = Find(t, window);
    return w && w->iconic;
}

bool IsZoomed(Hwnd window) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const WindowRecord* w = Find(t, window);
    return w && w->zoomed;
}

Hwnd SetActiveWindow(Hwnd window) {
    return ExchangeSlot(&Tables::active, window);
}

Hwnd GetActiveWindow() {
    return SlotWindow(&Tables::active);
}

intptr_t SetWindowLongPtrA(Hwnd window, int32_t index, intptr_t value) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    WindowRecord* w = Find(t, window);
    if (!w) {
        SetLastError(kErrorInvalidWindowHandle);
        return 0;
    }
    // A null procedure is not accepted: with value 0 the call runs on to the kGwlUserData test and
    // ends with kErrorInvalidParameter. The answer is the earlier procedure, which a subclass can
    // hand to CallWindowProcA.
    if (index == kGwlpWndProc && value != 0) {
        const intptr_t before = reinterpret_cast<intptr_t>(w->proc);
        w->proc = reinterpret_cast<WndProc>(value);
        return before;
    }
    if (index >= 0) {
        uint8_t* slot = ExtraSlot(*w, index);
        if (!slot) return 0;
        // Each branch reads the old value before writing. An old value of 0 looks like a failure,
        // and the last error is not cleared on success, so a caller that must tell them apart
        // clears it first.
        const intptr_t before = static_cast<intptr_t>(GetLE64(slot));
        PutLE64(slot, static_cast<uint64_t>(value));
        return before;
    }
    if (index == kGwlStyle) {
        const intptr_t before = static_cast<intptr_t>(w->style);
        w->style = static_cast<uint32_t>(value);
        return before;
    }
    if (index == kGwlExStyle) {
        const intptr_t before = static_cast<intptr_t>(w->exStyle);
        w->exStyle = static_cast<uint32_t>(value);
        return before;
    }
    if (index != kGwlUserData) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    const intptr_t before = w->userData;
    w->userData = value;
    return before;
}

intptr_t GetWindowLongPtrA(Hwnd window, int32_t index) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    WindowRecord* w = Find(t, window);
    if (!w) {
        SetLastError(kErrorInvalidWindowHandle);
        return 0;
    }
    if (index >= 0) {
        const uint8_t* slot = ExtraSlot(*w, index);
        return slot ? static_cast<intptr_t>(GetLE64(slot)) : 0;
    }
    if (index == kGwlUserData) return w->userData;
    if (index == kGwlpWndProc) return reinterpret_cast<intptr_t>(w->proc);
    if (index == kGwlStyle) return static_cast<intptr_t>(w->style);
    if (index == kGwlExStyle) return static_cast<intptr_t>(w->exStyle);
    SetLastError(kErrorInvalidParameter);
    return 0;
}

LResult CallWindowProcA(WndProc procedure, Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

// Runs the messages other threads sent to this thread's windows, oldest first, and wakes their
// senders.
void DeliverSentMessages() {
    Tables& t = State();
    for (;;) {
        std::shared_ptr<SentMessage> next;
        {
            std::lock_guard<std::mutex> guard(t.lock);
            const auto queue = t.sent.find(std::this_thread::get_id());
            if (queue == t.sent.end() || queue->second.empty()) return;
            // Taken off the queue before it runs, so that a procedure which looks for messages
            // itself does not run the same one again.
            next = queue->second.front();
            queue->second.pop_front();
        }
        const Msg& m = next->message;
        // The procedure is looked up only now, as the window may have been destroyed or subclassed
        // since the message was queued; with no window the result is 0. It runs without the lock,
        // which it needs for its own calls.
        const WndProc proc = ProcOf(m.window);
        const LResult result = proc ? proc(m.window, m.message, m.wParam, m.lParam) : 0;
        std::lock_guard<std::mutex> guard(t.lock);
        next->result = result;
        // The sender tests done under this same lock, so the wake-up cannot slip in between its
        // test and its wait. All senders share one condition variable; each looks at its own flag
        // and waits on if it is not set.
        next->done = true;
        t.delivered.notify_all();
    }
}

// A window of the calling thread gets a direct procedure call, past any queue; only a window of
// another thread goes through sent. An unknown window answers 0.
LResult SendMessageA(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    Tables& t = State();
    {
        std::unique_lock<std::mutex> guard(t.lock);
        const WindowRecord* w = Find(t, window);
        if (w && w->thread != std::this_thread::get_id()) {
            // As on the platform: the owner's thread runs the procedure when its message loop next
            // looks for messages; the sender waits, and gives up when the window goes meanwhile.
            auto sent = std::make_shared<SentMessage>();
            sent->message = Msg{window, message, wParam, lParam, timeGetTime(), Point{}};
            std::deque<std::shared_ptr<SentMessage>>& queue = t.sent[w->thread];
            queue.push_back(sent);
            while (!sent->done) {
                // wait_for releases the lock so that the receiver can take the message. The 5 ms
                // limit matters because DestroyWindow does not notify delivered: the loop must
                // wake by itself to see that the window has gone.
                t.delivered.wait_for(guard, std::chrono::milliseconds(5));
                if (!sent->done && !Find(t, window)) {
                    // The entry is taken back so that it is not run later. If the receiver has it
                    // already, the erase finds nothing, and the shared pointer keeps the object
                    // alive until the receiver has written its result.
                    std::erase(queue, sent);
                    return 0;
                }
            }
            return sent->result;
        }
    }
    const WndProc proc = ProcOf(window);
    return proc ? proc(window, message, wParam, lParam) : 0;
}

bool PostMessageA(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const WindowRecord* w = Find(t, window);
    if (!w) {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    Point cursor;
    GetCursorPos(&cursor);
    // The message goes to the queue of the thread that made the window, whichever thread posts it.
    // Time and cursor position are those of the posting, and GetMessageTime and GetMessagePos
    // report them once the message is taken.
    t.queues[w->thread].push_back(Msg{window, message, wParam, lParam, timeGetTime(), cursor});
    t.arrived[w->thread] |= QueueKind(message);
    t.posted.notify_all();
    return true;
}

void PostQuitMessage(int32_t exitCode) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    Point cursor;
    GetCursorPos(&cursor);
    const std::thread::id self = std::this_thread::get_id();
    // The message has no window, so a PeekMessageA call for one particular window passes it by.
    // The exit code goes through uint32_t: -1 arrives as 0xFFFFFFFF and is not sign-extended.
    t.queues[self].push_back(
        Msg{0, kWmQuit, static_cast<WParam>(static_cast<uint32_t>(exitCode)), 0, timeGetTime(), cursor});
    t.arrived[self] |= QueueKind(kWmQuit);
    t.posted.notify_all();
}

bool GetMessageA(Msg* message, Hwnd window, uint32_t filterMin, uint32_t filterMax) {
    if (!message) return false;
    while (!PeekMessageA(message, window, filterMin, filterMax, kPmRemove)) WaitMessage();
    return message->message != kWmQuit;
}

Hwnd FindWindowA(const char* className, const char* windowName) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    for (const auto& [handle, w] : t.windows) {
        // Only top-level windows are looked at, oldest first by handle and not by z-order. A null
        // class or window name matches anything; class names are compared without regard to case,
        // window names exactly.
        if (w.parent != 0 || w.screen || (w.style & kWsChild) != 0) continue;
        if (className && Lower(w.className.c_str()) != Lower(className)) continue;
        if (windowName && w.text != windowName) continue;
        return handle;
    }
    // A window of the class in another process of the user (the name is not known there).
    if (className && !windowName && detail::ClassLockHeldElsewhere(Lower(className)))
        return detail::kOtherProcessWindow;
    return 0;
}

Hwnd FindWindowExA(Hwnd parent, Hwnd childAfter, const char* className, const char* windowName) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    // With childAfter 0 the search starts at the first sibling; otherwise windows are skipped up
    // to and including childAfter. If childAfter is not a child of parent, the search does not
    // start and the answer is 0.
    bool past = childAfter == 0;
    for (const Hwnd h : t.order) {
        const WindowRecord* w = Find(t, h);
        if (!w || w->parent != parent || h == t.desktop) continue;
        if (!past) {
            past = h == childAfter;
            continue;
        }
        if (className && Lower(w->className.c_str()) != Lower(className)) continue;
        if (windowName && w->text != windowName) continue;
        return h;
    }
    return 0;
}

bool TranslateMessage(const Msg*) {
    return false;
}

bool WaitMessage() {
    Tables& t = State();
    std::unique_lock<std::mutex> guard(t.lock);
    const std::thread::id self = std::this_thread::get_id();
    const auto ready = [&] {
        if (!t.queues[self].empty()) return true;
        for (const auto& [handle, w] : t.windows)
            if (w.thread == self && w.needsPaint) return true;
        return false;
    };
    // Paint needs arise without a post: look again now and then.
    while (!ready()) t.posted.wait_for(guard, std::chrono::milliseconds(20));
    return true;
}

bool IsDialogMessageA(Hwnd dialog, Msg* message) {
    if (!message || message->message < kWmKeyDown || message->message > 0x0109) return false;
    bool inside = false;
    {
        Tables& t = State();
        std::lock_guard<std::mutex> guard(t.lock);
        Hwnd at = message->window;
        // Climbs from the message's window towards the top to see whether dialog is that window or
        // one of its ancestors; the depth limit ends the walk after 64 steps.
        for (int depth = 0; at != 0 && depth < 64 && !inside; ++depth) {
            inside = at == dialog;
            const WindowRecord* w = Find(t, at);
            at = w ? w->parent : 0;
        }
    }
    if (!inside) return false;
    // Enter and Escape become a click on the buttons with identifiers 1 (IDOK) and 2 (IDCANCEL),
    // whether or not such buttons exist. Other keyboard messages are dispatched below, and in both
    // cases true tells the caller not to dispatch the message a second time.
    if (message->message == kWmKeyDown && (message->wParam == 0x0D || message->wParam == 0x1B)) {
        const WParam id = message->wParam == 0x0D ? 1 : 2;
        SendMessageA(dialog, kWmCommand, id | (WParam{kBnClicked} << 16), 0);
        return true;
    }
    DispatchMessageA(message);
    return true;
}

// The high word holds the kinds waiting now, the low word those that arrived since the last query
// for them. With a key message still queued, a first call for kQsKey has the bit in both halves
// and a second call only in the high one. A pending paint shows just in the high word, because no
// post recorded it in arrived.
uint32_t GetQueueStatus(uint32_t flags) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const std::thread::id self = std::this_thread::get_id();
    uint32_t now = 0;
    for (const Msg& m : t.queues[self]) now |= QueueKind(m.message);
    for (const auto& [handle, w] : t.windows)
        if (w.thread == self && w.needsPaint) now |= kQsPaint;
    uint32_t& arrived = t.arrived[self];
    const uint32_t fresh = arrived & flags;
    arrived &= ~flags;
    return ((now & flags) << 16) | fresh;
}

bool PeekMessageA(Msg* message, Hwnd window, uint32_t filterMin, uint32_t filterMax, uint32_t remove) {
    if (!message) return false;
    // Messages from other threads run first, outside the lock and whatever the filter, so a thread
    // that keeps peeking also answers its senders. After them come posted messages, due timers and
    // then paints, and the first match is answered.
    DeliverSentMessages();
    const auto inRange = [&](uint32_t m) {
        return (filterMin == 0 && filterMax == 0) || (m >= filterMin && m <= filterMax);
    };
    Tables& t = State();
    // Held through the timer look-up as well. That is why the test passed to TakeDueTimer uses
    // Find and not IsWindow, which would try to take the same mutex again.
    std::lock_guard<std::mutex> guard(t.lock);
    const std::thread::id self = std::this_thread::get_id();
    std::deque<Msg>& queue = t.queues[self];
    const auto posted = std::find_if(queue.begin(), queue.end(), [&](const Msg& m) {
        return (window == 0 || m.window == window) && inRange(m.message);
    });
    if (posted != queue.end()) {
        *message = *posted;
        if (remove & kPmRemove) queue.erase(posted);
        tLastMessage = *message;
        return true;
    }
    // Timers come after posted messages; the timer table's lock never takes this one.
    if (inRange(kWmTimer) &&
        TakeDueTimer(
            self, window, [&](Hwnd timerWindow) { return Find(t, timerWindow) != nullptr; }, message)) {
        if (remove & kPmRemove) tLastMessage = *message;
        return true;
    }
    if (!inRange(kWmPaint)) return false;
    // A paint is made up from needsPaint and not taken from a queue, so it comes back on later
    // calls until BeginPaint or a validation clears the flag; kPmRemove makes no difference to it.
    for (const auto& [handle, w] : t.windows) {
        if (w.thread == self && w.needsPaint && (window == 0 || handle == window)) {
            *message = Msg{handle, kWmPaint, 0, 0, timeGetTime(), Point{}};
            tLastMessage = *message;
            return true;
        }
    }
    return false;
}

uint32_t GetMessageTime() {
    return tLastMessage.time;
}

uint32_t GetMessagePos() {
    return (static_cast<uint32_t>(tLastMessage.pt.x) & 0xFFFF) |
           (static_cast<uint32_t>(tLastMessage.pt.y) << 16);
}

LResult DispatchMessageA(const Msg* message) {
    return message ? SendMessageA(message->window, message->message, message->wParam, message->lParam) : 0;
}

LResult DefWindowProcA(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
    case kWmSetText:
    case kWmGetText:
    case kWmGetTextLength: {
        Tables& t = State();
        std::lock_guard<std::mutex> guard(t.lock);
        WindowRecord* w = Find(t, window);
        if (!w) return 0;
        if (message == kWmSetText) {
            const char* text = reinterpret_cast<const char*>(lParam);
            w->text = text ? text : "";
            return 1;
        }
        if (message == kWmGetTextLength) return static_cast<LResult>(w->text.size());
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return 0;
        // wParam counts the terminating zero: for the text "Timer" and a size of 4, 3 characters
        // and the zero are written and 3 is answered. A size of 0 was turned away above, since
        // size - 1 would wrap.
        const size_t copied = std::min<size_t>(w->text.size(), static_cast<size_t>(wParam) - 1);
        std::copy_n(w->text.data(), copied, buffer);
        buffer[copied] = '\0';
        return static_cast<LResult>(copied);
    }
    case kWmNcCreate:
        return 1;
    case kWmSetFont:
    case kWmGetFont: {
        Tables& t = State();
        std::lock_guard<std::mutex> guard(t.lock);
        WindowRecord* w = Find(t, window);
        if (!w) return 0;
        if (message == kWmGetFont) return static_cast<LResult>(w->font);
        w->font = static_cast<uintptr_t>(wParam);
        if (lParam != 0) InvalidateAll(*w);
        return 0;
    }
    case kWmNcHitTest: {
        Tables& t = State();
        std::lock_guard<std::mutex> guard(t.lock);
        const WindowRecord* w = Find(t, window);
        if (!w) return kHtNoWhere;
        const Point base = ParentOrigin(t, *w);
        // lParam carries screen coordinates as signed 16-bit halves, so 0xFFF6 means -10, as on a
        // monitor left of the first. Subtracting the parent's client origin and the window's own
        // corner gives coordinates with the outer corner at (0, 0), the system that ClientArea
        // uses.
        const int32_t x = static_cast<int16_t>(lParam & 0xFFFF) - base.x - w->rect.left;
        const int32_t y = static_cast<int16_t>((lParam >> 16) & 0xFFFF) - base.y - w->rect.top;
        if (x < 0 || y < 0 || x >= Width(w->rect) || y >= Height(w->rect)) return kHtNoWhere;
        const Rect area = ClientArea(*w);
        if (x >= area.left && x < area.right && y >= area.top && y < area.bottom) return kHtClient;
        // The scroll bars lie just outside the client area, inside the right and bottom insets;
        // the square where both would meet belongs to neither and ends as kHtBorder.
        if ((w->style & kWsVScroll) && x >= area.right && x < area.right + kScrollBarSize && y >= area.top &&
            y < area.bottom)
            return kHtVScroll;
        if ((w->style & kWsHScroll) && y >= area.bottom && y < area.bottom + kScrollBarSize &&
            x >= area.left && x < area.right)
            return kHtHScroll;
        const Rect insets = FrameOf(w->style & ~(kWsVScroll | kWsHScroll));
        if ((w->style & kWsCaption) == kWsCaption && y >= insets.top - kCaptionHeight && y < insets.top &&
            x >= insets.left && x < Width(w->rect) - insets.right)
            return kHtCaption;
        return kHtBorder;
    }
    case kWmPaint: {
        // The empty pair of calls clears the update region; a window that ignores WM_PAINT would
        // otherwise be handed the message again and again.
        PaintStruct paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case kWmEraseBkgnd:
        return 1;
    default:
        return 0;
    }
}

bool InvalidateRect(Hwnd window, const Rect* rect, bool erase) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    WindowRecord* w = Find(t, window);
    if (!w) return false;
    if (rect == nullptr) {
        InvalidateAll(*w);
    } else {
        gdi::HRGN region = gdi::CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
        if (!region) return false;
        ChangeUpdate(*w, region, false);
        gdi::DeleteObject(region);
    }
    w->needsErase = w->needsErase || erase;
    return true;
}

bool ValidateRect(Hwnd window, const Rect* rect) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    WindowRecord* w = Find(t, window);
    if (!w) return false;
    if (rect == nullptr) {
        ForgetUpdate(*w);
    } else if (w->needsPaint) {
        gdi::HRGN region = gdi::CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
        if (!region) return false;
        ChangeUpdate(*w, region, true);
        gdi::DeleteObject(region);
    }
    // With nothing left to paint, a pending erase is dropped along with the paint; after a partial
    // validation it stays due.
    if (!w->needsPaint) w->needsErase = false;
    return true;
}

bool InvalidateRgn(Hwnd window, gdi::HRGN region, bool erase) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    WindowRecord* w = Find(t, window);
    if (!w) return false;
    if (region == nullptr)
        InvalidateAll(*w);
    else
        ChangeUpdate(*w, region, false);
    w->needsErase = w->needsErase || erase;
    return true;
}

bool ValidateRgn(Hwnd window, gdi::HRGN region) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    WindowRecord* w = Find(t, window);
    if (!w) return false;
    if (region == nullptr)
        ForgetUpdate(*w);
    else if (w->needsPaint)
        ChangeUpdate(*w, region, true);
    if (!w->needsPaint) w->needsErase = false;
    return true;
}

bool GetUpdateRect(Hwnd window, Rect* rect, bool) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const WindowRecord* w = Find(t, window);
    const bool needs = w && w->needsPaint;
    if (rect) *rect = needs ? UpdateBox(*w) : Rect{};
    return needs;
}

int32_t GetUpdateRgn(Hwnd window, gdi::HRGN region, bool) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const WindowRecord* w = Find(t, window);
    if (!w || !region) return 0;
    // A complexity code is answered: 0 for failure, kNullRegion for nothing to paint,
    // kSimpleRegion for the whole client area, which has no stored region, and otherwise what
    // CombineRgn says of the copy.
    if (!w->needsPaint) return gdi::SetRectRgn(region, 0, 0, 0, 0) ? gdi::kNullRegion : 0;
    if (w->update) return gdi::CombineRgn(region, w->update, nullptr, gdi::kRgnCopy);
    const Rect client = ClientRectOf(*w);
    return gdi::SetRectRgn(region, client.left, client.top, client.right, client.bottom) ? gdi::kSimpleRegion
                                                                                         : 0;
}

bool UpdateWindow(Hwnd window) {
    Rect ignored;
    if (!IsWindow(window)) return false;
    if (GetUpdateRect(window, &ignored, false)) SendMessageA(window, kWmPaint, 0, 0);
    return true;
}

gdi::HDC BeginPaint(Hwnd window, PaintStruct* paint) {
    bool erase = false;
    {
        Tables& t = State();
        std::lock_guard<std::mutex> guard(t.lock);
        WindowRecord* w = Find(t, window);
        if (!w) return nullptr;
        erase = w->needsErase;
        // The flag is cleared before WM_ERASEBKGND goes out, so a nested BeginPaint in the handler
        // does not ask for the erase again. The message needs the lock released, which is why the
        // record is looked up a second time below.
        w->needsErase = false;
    }
    const bool erased = erase && SendMessageA(window, kWmEraseBkgnd, 0, 0) != 0;
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    WindowRecord* w = Find(t, window);
    if (!w) return nullptr;
    // The box is read before ForgetUpdate wipes it, and the surface is fitted after the erase
    // handler, which may have resized the window. From here on the area counts as painted; what
    // the paint code itself invalidates is kept for the next WM_PAINT.
    const Rect box = UpdateBox(*w);
    ForgetUpdate(*w);
    FitSurface(*w);
    if (paint) {
        paint->dc = w->dc;
        paint->erase = erase && !erased;
        paint->paint = box.right > box.left ? box : ClientRectOf(*w);
    }
    return w->dc;
}

bool EndPaint(Hwnd window, const PaintStruct*) {
    return IsWindow(window);
}

bool SetPropA(Hwnd window, const char* name, intptr_t data) {
    if (!name) return false;
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    WindowRecord* w = Find(t, window);
    if (!w) {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    w->props[Lower(name)] = data;
    return true;
}

intptr_t GetPropA(Hwnd window, const char* name) {
    if (!name) return 0;
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const WindowRecord* w = Find(t, window);
    if (!w) return 0;
    const auto found = w->props.find(Lower(name));
    return found == w->props.end() ? 0 : found->second;
}

intptr_t RemovePropA(Hwnd window, const char* name) {
    if (!name) return 0;
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    WindowRecord* w = Find(t, window);
    if (!w) return 0;
    const auto found = w->props.find(Lower(name));
    if (found == w->props.end()) return 0;
    const intptr_t value = found->second;
    w->props.erase(found);
    return value;
}

gdi::HDC GetDC(Hwnd window) {
    // GetDesktopWindow takes the lock itself, so it is called before this function does.
    if (window == 0) window = GetDesktopWindow();
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    ++t.dcCalls.gets;
    WindowRecord* w = Find(t, window);
    if (!w) return nullptr;
    FitSurface(*w);
    return w->dc;
}

int32_t ReleaseDC(Hwnd window, gdi::HDC dc) {
    if (window == 0) window = GetDesktopWindow();
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    ++t.dcCalls.releases;
    const WindowRecord* w = Find(t, window);
    // The dc stays with the window; releasing only checks that it is the right one and counts the
    // call.
    return w && dc && w->dc == dc ? 1 : 0;
}

Hwnd GetDesktopWindow() {
    const int32_t width = GetSystemMetrics(kSmCxScreen);
    const int32_t height = GetSystemMetrics(kSmCyScreen);
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    // The desktop window is made on first use, without creation messages and without an entry in
    // order, and belongs to the thread that asked first. Its rectangle is set anew on each call,
    // so it follows a changed screen size.
    if (t.desktop == 0) {
        t.desktop = t.nextHandle++;
        WindowRecord& w = t.windows[t.desktop];
        w.screen = true;
        w.proc = DefWindowProcA;
        w.style = kWsVisible;
        w.visible = true;
        w.thread = std::this_thread::get_id();
    }
    t.windows[t.desktop].rect = Rect{0, 0, width, height};
    return t.desktop;
}

gdi::HDC GetWindowDC(Hwnd window) {
    return GetDC(window);
}

namespace {

// The client origin on the screen, or false for a handle that is no window (under the lock).
bool ClientOrigin(Tables& t, Hwnd window, Point& origin) {
    origin = Point{};
    const WindowRecord* w = Find(t, window);
    if (!w) return false;
    for (int depth = 0; w && depth < 1024; ++depth) {
        const Rect area = ClientArea(*w);
        // Each level adds the window's corner and then the offset of its client area. A parent at
        // (100, 100) with insets of 4 left and 24 above, holding a frameless child at (10, 10),
        // gives (114, 134) for the child.
        origin.x += w->rect.left + area.left;
        origin.y += w->rect.top + area.top;
        w = w->parent != 0 ? Find(t, w->parent) : nullptr;
    }
    return true;
}

// The origin on the screen of the client area of the window's parent (the screen's for a top-level
// window), under the lock.
Point ParentOrigin(Tables& t, const WindowRecord& w) {
    Point origin;
    if (w.parent != 0) ClientOrigin(t, w.parent, origin);
    return origin;
}

// The front visible window among the children of parent (0: top-level windows) whose outer rectangle
// holds the screen point, then the same among its children; 0 for none. Under the lock.
Hwnd WindowAt(Tables& t, Hwnd parent, Point point, int depth) {
    for (const Hwnd h : t.order) {
        const WindowRecord* w = Find(t, h);
        if (!w || w->parent != parent || !w->visible || h == t.desktop) continue;
        // rect counts from the parent's client origin, so the screen point is moved there before
        // the comparison. Right and bottom edges lie outside: a window from 0 to 10 holds x = 9
        // but not x = 10.
        const Point base = ParentOrigin(t, *w);
        const int32_t x = point.x - base.x;
        const int32_t y = point.y - base.y;
        if (x < w->rect.left || x >= w->rect.right || y < w->rect.top || y >= w->rect.bottom) continue;
        const Hwnd inner = depth < 64 ? WindowAt(t, h, point, depth + 1) : 0;
        return inner != 0 ? inner : h;
    }
    return 0;
}

} // namespace

Hwnd WindowFromPoint(Point point) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    return WindowAt(t, 0, point, 0);
}

bool ClientToScreen(Hwnd window, Point* point) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    Point origin;
    if (!point || !ClientOrigin(t, window, origin)) return false;
    point->x += origin.x;
    point->y += origin.y;
    return true;
}

bool ScreenToClient(Hwnd window, Point* point) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    Point origin;
    if (!point || !ClientOrigin(t, window, origin)) return false;
    point->x -= origin.x;
    point->y -= origin.y;
    return true;
}

bool IntersectRect(Rect* out, const Rect* a, const Rect* b) {
    if (out == nullptr || a == nullptr || b == nullptr) return false;
    // Takes the larger of the near edges and the smaller of the far ones: (0, 0, 10, 10) and (5,
    // 5, 20, 20) give (5, 5, 10, 10). Rectangles that only touch have no area in common, and out
    // then becomes empty. out may be one of the inputs, as both is complete before it is written.
    const Rect both{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                    std::min(a->bottom, b->bottom)};
    const bool any = both.left < both.right && both.top < both.bottom;
    *out = any ? both : Rect{};
    return any;
}

HCursor LoadCursorA(HInstance instance, uintptr_t name) {
    if (instance != nullptr) return LoadModuleCursor(instance, name);
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    // The address of the mapped char is the cursor handle. Map nodes do not move, so one name
    // keeps answering the same handle and two names differ.
    return &t.cursors[name];
}

DcCalls DcCallsForTesting() {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.dcCalls;
}

void ResetDcCallsForTesting() {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    t.dcCalls = DcCalls{};
}

namespace {

LResult ProgressProc(WindowRecord& w, uint32_t message, WParam wParam, LParam lParam) {
    // An inverted range is treated as the single value rangeLow, because std::clamp needs its
    // lower limit not above the upper one. The int64_t argument keeps position plus step from
    // overflowing.
    const auto clamp = [&](int64_t value) {
        return static_cast<int32_t>(
            std::clamp<int64_t>(value, w.rangeLow, std::max(w.rangeLow, w.rangeHigh)));
    };
    const int32_t before = w.position;
    switch (message) {
    case kPbmSetRange: {
        const LResult old = (w.rangeLow & 0xFFFF) | (static_cast<LResult>(w.rangeHigh & 0xFFFF) << 16);
        w.rangeLow = static_cast<int16_t>(lParam & 0xFFFF);
        w.rangeHigh = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
        w.position = clamp(w.position);
        return old;
    }
    case kPbmSetPos:
        w.position = clamp(static_cast<int32_t>(wParam));
        return before;
    case kPbmDeltaPos:
        w.position = clamp(int64_t{w.position} + static_cast<int32_t>(wParam));
        return before;
    case kPbmSetStep: {
        const int32_t old = w.stepSize;
        w.stepSize = static_cast<int32_t>(wParam);
        return old;
    }
    case kPbmStepIt: {
        // Past the end the bar starts over from the low end.
        int64_t next = int64_t{w.position} + w.stepSize;
        // With range 0 to 100, position 95 and step 10, next is 105 and the bar goes on at 0 +
        // (105 - 100) % 100 = 5. The max keeps an empty range from dividing by 0; a negative step
        // stops at the low end.
        if (next > w.rangeHigh)
            next = w.rangeLow + (next - w.rangeHigh) % std::max(1, w.rangeHigh - w.rangeLow);
        w.position = clamp(next);
        return before;
    }
    case kPbmGetRange:
        return wParam ? w.rangeLow : w.rangeHigh;
    default: // kPbmGetPos
        return w.position;
    }
}

// Runs step on the window's record under the tables' lock; false for a handle that is no window.
template <typename Step> bool UnderLock(Hwnd window, Step step) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    WindowRecord* w = Find(t, window);
    if (!w) return false;
    // step runs with the lock held, so it may change the record and the tables but must not send
    // messages or call anything that takes the lock. Callers copy out what they need and act on it
    // after the return.
    step(t, *w);
    return true;
}

// The trackbar messages over the window's range and position (rangeLow, rangeHigh, position).
LResult TrackbarProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    if (message < kTbmGetPos || message > kTbmSetRangeMax)
        return DefWindowProcA(window, message, wParam, lParam);
    LResult answer = 0;
    UnderLock(window, [&](Tables&, WindowRecord& w) {
        // Unlike the progress bar's clamp, a range with its ends swapped is accepted and covers
        // the values between them. The ends can be out of order for a moment anyway, when minimum
        // and maximum are set one after the other.
        const auto pullIn = [&](int64_t value) {
            return static_cast<int32_t>(std::clamp<int64_t>(value, std::min(w.rangeLow, w.rangeHigh),
                                                            std::max(w.rangeLow, w.rangeHigh)));
        };
        const int32_t value = static_cast<int32_t>(lParam);
        switch (message) {
        case kTbmGetPos:
            answer = w.position;
            return;
        case kTbmGetRangeMin:
            answer = w.rangeLow;
            return;
        case kTbmGetRangeMax:
            answer = w.rangeHigh;
            return;
        case kTbmSetPos:
            w.position = pullIn(value);
            return;
        case kTbmSetRange:
            w.rangeLow = static_cast<int16_t>(lParam & 0xFFFF);
            w.rangeHigh = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
            break;
        case kTbmSetRangeMin:
            w.rangeLow = value;
            break;
        case kTbmSetRangeMax:
            w.rangeHigh = value;
            break;
        default:
            return;
        }
        // Reached only by the three range messages, which leave the switch by break; the position
        // is pulled into the new range. With a minimum of 0 and position 80, a new maximum of 50
        // moves it to 50.
        w.position = pullIn(w.position);
    });
    return answer;
}

// The up-down messages over the window's range and position, under the tables' lock.
LResult UpDownProc(WindowRecord& w, uint32_t message, WParam wParam, LParam lParam) {
    const auto pullIn = [&](int64_t value) {
        const int32_t low = std::min(w.rangeLow, w.rangeHigh);
        const int32_t high = std::max(w.rangeLow, w.rangeHigh);
        return static_cast<int32_t>(std::clamp<int64_t>(value, low, high));
    };
    switch (message) {
    case kUdmSetBuddy: {
        const Hwnd before = w.buddy;
        w.buddy = static_cast<Hwnd>(wParam);
        return before;
    }
    case kUdmSetBase: {
        if (wParam != 10 && wParam != 16) return 0;
        const uint32_t before = w.base;
        w.base = static_cast<uint32_t>(wParam);
        return before;
    }
    case kUdmSetRange32:
        w.rangeLow = static_cast<int32_t>(wParam);
        w.rangeHigh = static_cast<int32_t>(lParam);
        w.position = pullIn(w.position);
        return 0;
    case kUdmSetPos32: {
        const int32_t before = w.position;
        w.position = pullIn(static_cast<int32_t>(lParam));
        return before;
    }
    case kUdmGetPos32:
        return w.position;
    default:
        return 0;
    }
}

// The combo box messages over the window's items, under the tables' lock. Index arguments are
// checked before use: a bad one answers kCbErr.
LResult ComboProc(WindowRecord& w, uint32_t message, WParam wParam, LParam lParam) {
    auto& items = w.comboItems;
    // wParam is narrowed to 32 signed bits first, so an index passed as -1 is seen as -1 and not
    // as a huge number. valid covers access to an existing item; insertion may also name the place
    // just past the end.
    const auto index = static_cast<int64_t>(static_cast<int32_t>(wParam));
    const bool valid = index >= 0 && index < static_cast<int64_t>(items.size());
    const char* text = reinterpret_cast<const char*>(static_cast<intptr_t>(lParam));
    switch (message) {
    case kCbAddString:
        items.push_back({text ? text : "", 0});
        return static_cast<LResult>(items.size() - 1);
    case kCbInsertString: {
        if (index > static_cast<int64_t>(items.size())) return kCbErr;
        const size_t at = index < 0 ? items.size() : static_cast<size_t>(index);
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), {text ? text : "", 0});
        // The choice stays on the same item: with item 2 chosen, inserting at 1 makes it item 3,
        // while inserting at 3 leaves it at 2.
        if (w.selection >= static_cast<int32_t>(at)) ++w.selection;
        return static_cast<LResult>(at);
    }
    case kCbDeleteString:
        if (!valid) return kCbErr;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
        // Deleting the chosen item leaves no choice; deleting one before it moves the index down
        // by one so that it names the same item.
        if (w.selection == index)
            w.selection = -1;
        else if (w.selection > index)
            --w.selection;
        return static_cast<LResult>(items.size());
    case kCbGetCount:
        return static_cast<LResult>(items.size());
    case kCbGetCurSel:
        return w.selection;
    case kCbGetLbText:
        if (!valid || lParam == 0) return kCbErr;
        // No size comes with this message, so the buffer must hold the item's length, as
        // kCbGetLbTextLen gives it, plus the terminating zero.
        std::copy(items[index].text.begin(), items[index].text.end(),
                  reinterpret_cast<char*>(static_cast<intptr_t>(lParam)));
        reinterpret_cast<char*>(static_cast<intptr_t>(lParam))[items[index].text.size()] = '\0';
        return static_cast<LResult>(items[index].text.size());
    case kCbGetLbTextLen:
        return valid ? static_cast<LResult>(items[index].text.size()) : kCbErr;
    case kCbResetContent:
        items.clear();
        w.selection = -1;
        return 0;
    case kCbSetCurSel:
        w.selection = valid ? static_cast<int32_t>(index) : -1;
        return valid ? index : kCbErr;
    case kCbGetItemData:
        return valid ? items[index].data : kCbErr;
    case kCbSetItemData:
        if (!valid) return kCbErr;
        items[index].data = static_cast<intptr_t>(lParam);
        return 0;
    default:
        return 0;
    }
}

// The item height a combo box offers its owner to change.
constexpr uint32_t kDefaultItemHeight = 16;

// An owner-drawn combo box asks its parent for the item size once, when it is created.
void MeasureOwnerDrawnItems(Hwnd window, const CreateStructA& create) {
    if (create.className == nullptr || Lower(create.className) != "combobox" ||
        (create.style & kCbsOwnerDrawFixed) == 0)
        return;
    // The parent is asked while this window's WM_CREATE is still running, so the height is known
    // before CreateWindowExA returns. Without a parent, or if the parent does not touch the
    // struct, the height stays kDefaultItemHeight.
    MeasureItemStruct measure;
    measure.ctlType = kOdtComboBox;
    measure.ctlID = static_cast<uint32_t>(static_cast<uintptr_t>(create.menu));
    measure.itemHeight = kDefaultItemHeight;
    if (create.parent != 0)
        SendMessageA(create.parent, kWmMeasureItem, measure.ctlID,
                     static_cast<LParam>(reinterpret_cast<intptr_t>(&measure)));
    UnderLock(window, [&](Tables&, WindowRecord& w) {
        w.ownerDrawn = true;
        w.itemHeight = measure.itemHeight;
    });
}

// Painting an owner-drawn combo box: its parent draws the selected item (selected and focused
// while the box has the focus) over the whole client area.
LResult PaintOwnerDrawnCombo(Hwnd window) {
    DrawItemStruct draw;
    Hwnd parent = 0;
    const bool found = UnderLock(window, [&](Tables& t, WindowRecord& w) {
        parent = w.parent;
        draw.ctlType = kOdtComboBox;
        draw.ctlID = static_cast<uint32_t>(w.id);
        draw.hwndItem = window;
        const bool chosen = w.selection >= 0 && w.selection < static_cast<int32_t>(w.comboItems.size());
        draw.itemID = chosen ? static_cast<uint32_t>(w.selection) : kNoItem;
        draw.itemData = chosen ? static_cast<uintptr_t>(w.comboItems[size_t(w.selection)].data) : 0;
        draw.itemAction = kOdaDrawEntire;
        draw.itemState = kOdsComboBoxEdit | (t.focus == window ? kOdsSelected | kOdsFocus : 0);
    });
    if (!found) return 0;
    PaintStruct paint;
    draw.hDC = BeginPaint(window, &paint);
    GetClientRect(window, &draw.rcItem);
    if (parent != 0 && draw.hDC != nullptr)
        SendMessageA(parent, kWmDrawItem, draw.ctlID, static_cast<LParam>(reinterpret_cast<intptr_t>(&draw)));
    EndPaint(window, &paint);
    return 0;
}

// WM_COPY, WM_CUT and WM_PASTE of an edit over the process clipboard. The window's lock is never
// held while the clipboard's is taken.
LResult EditClipboard(Hwnd window, uint32_t message) {
    // Works in three stages: the text and selection are copied out under the tables' lock, the
    // clipboard is opened, used and closed, and then the new text is stored. With "hello world"
    // and the first five characters selected, a cut leaves " world" with the caret at 0; pasting
    // "bye" there instead gives "bye world" with the caret at 3.
    std::string text;
    int32_t start = 0;
    int32_t end = 0;
    if (!UnderLock(window, [&](Tables&, WindowRecord& w) {
            text = w.text;
            // The text may have been shortened since the selection was set, by WM_SETTEXT for one,
            // so both ends are pulled into it and end is kept at or after start.
            start = std::clamp(w.selStart, 0, static_cast<int32_t>(text.size()));
            end = std::clamp(w.selEnd, start, static_cast<int32_t>(text.size()));
        }))
        return 0;
    if (!OpenClipboard(window)) return 0;
    std::string replacement;
    bool change = message == kWmCut && end > start;
    if (message == kWmPaste) {
        const HGlobal block = GetClipboardData(kCfText);
        const char* bytes = block != nullptr ? static_cast<const char*>(GlobalLock(block)) : nullptr;
        if (bytes != nullptr) {
            const size_t size = GlobalSize(block);
            // The block may be larger than its string or lack a terminating zero, so the length is
            // searched within GlobalSize bytes only.
            replacement.assign(bytes, strnlen(bytes, size));
            GlobalUnlock(block);
            change = true;
        }
    } else if (end > start) {
        const size_t count = static_cast<size_t>(end - start);
        const HGlobal block = GlobalAlloc(kGmemMoveable, count + 1);
        char* bytes = block != nullptr ? static_cast<char*>(GlobalLock(block)) : nullptr;
        if (bytes != nullptr) {
            std::memcpy(bytes, text.data() + start, count);
            bytes[count] = '\0';
            GlobalUnlock(block);
            EmptyClipboard();
            // A successful SetClipboardData hands the block to the clipboard, which owns it from
            // then on; a refused block is still ours and is freed here.
            if (SetClipboardData(kCfText, block) == nullptr) GlobalFree(block);
        } else if (block != nullptr) {
            GlobalFree(block);
            change = false;
        } else {
            change = false;
        }
    }
    CloseClipboard();
    if (!change) return 0;
    UnderLock(window, [&](Tables&, WindowRecord& w) {
        w.text =
            text.substr(0, static_cast<size_t>(start)) + replacement + text.substr(static_cast<size_t>(end));
        w.selStart = w.selEnd = start + static_cast<int32_t>(replacement.size());
    });
    return 0;
}

// The one procedure behind buttons, combo boxes, edits, statics, scroll bars, progress bars and
// up-downs. Apart from focus changes and creation it goes by the message number and not by the
// class, so each branch takes its own group of messages, and what none of them answers ends in
// DefWindowProcA.
LResult SystemControlProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    if (message == kWmSetFocus || message == kWmKillFocus) {
        // Room for 7 characters and the zero is enough: longer class names are cut, "combobox" to
        // "combobo", and still differ from "edit". After the parent has been told, the focus
        // message itself goes on to the default handling.
        char className[8] = {};
        GetClassNameA(window, className, sizeof className);
        if (Lower(className) == "edit") {
            const WParam code = message == kWmSetFocus ? kEnSetFocus : kEnKillFocus;
            SendMessageA(GetParent(window), kWmCommand,
                         static_cast<WParam>(static_cast<uint16_t>(GetDlgCtrlID(window))) | code << 16,
                         static_cast<LParam>(window));
        }
    }
    if (message == kWmCreate && lParam != 0)
        MeasureOwnerDrawnItems(window,
                               *reinterpret_cast<const CreateStructA*>(static_cast<intptr_t>(lParam)));
    if (message == kWmPaint || message == kCbGetItemHeight) {
        bool ownerDrawn = false;
        uint32_t height = 0;
        UnderLock(window, [&](Tables&, WindowRecord& w) {
            ownerDrawn = w.ownerDrawn;
            height = w.itemHeight;
        });
        if (message == kCbGetItemHeight) return ownerDrawn ? static_cast<LResult>(height) : kCbErr;
        if (ownerDrawn) return PaintOwnerDrawnCombo(window);
    }
    if ((message >= kSbmSetPos && message <= kSbmGetRange) ||
        (message >= kPbmSetRange && message <= kPbmGetPos)) {
        Tables& t = State();
        std::lock_guard<std::mutex> guard(t.lock);
        WindowRecord* w = Find(t, window);
        if (!w) return 0;
        if (message >= kPbmSetRange) return ProgressProc(*w, message, wParam, lParam);
        // The position is kept as 32 bits inside a WParam and read back through int32_t: -5 is
        // stored as 0xFFFFFFFB and comes out as -5.
        const LResult before = static_cast<LResult>(static_cast<int32_t>(w->scrollPosition));
        const auto clamp = [&](int64_t position) {
            // Until a range has been set, positions are taken as they come; the defaults 0 and 100
            // are reported by kSbmGetRange but not enforced.
            if (!w->scrollRangeSet) {
                w->scrollPosition =
                    static_cast<WParam>(static_cast<uint32_t>(static_cast<int32_t>(position)));
                return;
            }
            w->scrollPosition = static_cast<WParam>(static_cast<uint32_t>(
                static_cast<int32_t>(std::clamp<int64_t>(position, std::min(w->scrollLow, w->scrollHigh),
                                                         std::max(w->scrollLow, w->scrollHigh)))));
        };
        switch (message) {
        case kSbmSetPos:
            clamp(static_cast<int32_t>(wParam));
            return before;
        case kSbmGetPos:
            return before;
        case kSbmSetRange:
            w->scrollLow = static_cast<int32_t>(wParam);
            w->scrollHigh = static_cast<int32_t>(lParam);
            w->scrollRangeSet = true;
            // The old position may lie outside the new range, so it is pulled in at once; the
            // answer is still the position before that.
            clamp(static_cast<int32_t>(w->scrollPosition));
            return before;
        default: // kSbmGetRange
            if (int32_t* low = reinterpret_cast<int32_t*>(wParam)) *low = w->scrollLow;
            if (int32_t* high = reinterpret_cast<int32_t*>(lParam)) *high = w->scrollHigh;
            return 0;
        }
    }
    if (message == kStmSetIcon || message == kStmGetIcon) {
        LResult before = 0;
        UnderLock(window, [&](Tables&, WindowRecord& w) {
            before = static_cast<LResult>(w.icon);
            if (message == kStmSetIcon) w.icon = static_cast<HIcon>(wParam);
        });
        return before;
    }
    if (message >= kUdmSetBuddy && message <= kUdmGetPos32) {
        Hwnd buddy = 0;
        LResult answer = 0;
        int32_t position = 0;
        UnderLock(window, [&](Tables&, WindowRecord& w) {
            answer = UpDownProc(w, message, wParam, lParam);
            // Only these two messages can change the position, so only they pass it on to the
            // buddy; otherwise buddy stays 0 and no text is sent.
            if (message == kUdmSetPos32 || message == kUdmSetRange32) buddy = w.buddy;
            position = w.position;
        });
        // The buddy's text is set outside the lock: it is a message to another window.
        if (buddy != 0) SetWindowTextA(buddy, std::to_string(position).c_str());
        return answer;
    }
    const bool combo = message >= kCbAddString && message <= kCbSetItemData;
    if (combo || message == kEmLimitText || message == kEmGetLimitText || message == kBmGetCheck ||
        message == kBmSetCheck || message == kBmGetState || message == kBmSetState || message == kEmSetSel ||
        message == kEmGetSel) {
        Tables& t = State();
        std::lock_guard<std::mutex> guard(t.lock);
        WindowRecord* w = Find(t, window);
        if (!w) return 0;
        if (combo) return ComboProc(*w, message, wParam, lParam);
        switch (message) {
        case kEmGetLimitText:
            return static_cast<LResult>(w->textLimit);
        case kEmSetSel: {
            const int32_t length = static_cast<int32_t>(w->text.size());
            const int32_t start = static_cast<int32_t>(wParam);
            const int32_t end = static_cast<int32_t>(lParam);
            // A start of -1 drops the selection and leaves the caret at its end. Otherwise a
            // negative or too large end means the end of the text, so 0 and -1 select all of it.
            if (start == -1) {
                w->selStart = w->selEnd;
                return 1;
            }
            w->selStart = std::clamp(start, 0, length);
            w->selEnd = end < 0 || end > length ? length : end;
            // Start 5 and end 2 are stored as 2 and 5, which keeps selStart at or before selEnd
            // for EM_GETSEL and EditClipboard.
            if (w->selEnd < w->selStart) std::swap(w->selStart, w->selEnd);
            return 1;
        }
        case kEmGetSel:
            if (int32_t* start = reinterpret_cast<int32_t*>(wParam)) *start = w->selStart;
            if (int32_t* end = reinterpret_cast<int32_t*>(lParam)) *end = w->selEnd;
            return static_cast<LResult>((uint32_t(w->selStart) & 0xFFFF) | (uint32_t(w->selEnd) << 16));
        case kEmLimitText:
            w->textLimit = wParam == 0 ? 30000 : static_cast<uint32_t>(wParam);
            return 0;
        case kBmGetCheck:
            return static_cast<LResult>(w->checkState);
        case kBmGetState:
            return static_cast<LResult>(w->checkState) | (w->pushed ? kBstPushed : 0);
        case kBmSetState:
            w->pushed = wParam != 0;
            return 0;
        default:
            w->checkState = wParam;
            return 0;
        }
    }
    if (message == kWmCopy || message == kWmCut || message == kWmPaste) return EditClipboard(window, message);
    if (message == kEmGetLineCount || message == kEmSetTabStops) {
        Tables& t = State();
        std::lock_guard<std::mutex> guard(t.lock);
        WindowRecord* w = Find(t, window);
        if (!w) return 0;
        if (message == kEmSetTabStops) {
            const auto* stops = reinterpret_cast<const int32_t*>(lParam);
            const size_t count = stops != nullptr ? static_cast<size_t>(static_cast<uint32_t>(wParam)) : 0;
            w->tabStops.assign(stops, stops + count);
            return 1;
        }
        // A single-line edit has one line whatever its text holds. Otherwise each pair of carriage
        // return and line feed adds a line: "a", a pair, "b" and another pair make three lines,
        // the last one empty.
        if ((w->style & kEsMultiline) == 0) return 1;
        size_t breaks = 0;
        for (size_t at = w->text.find("\r\n"); at != std::string::npos; at = w->text.find("\r\n", at + 2))
            ++breaks;
        return static_cast<LResult>(1 + breaks);
    }
    if (message == kBmClick) {
        // A click tells the parent: WM_COMMAND with the identifier and BN_CLICKED; an auto check
        // box flips its state first, so the parent reads the new one.
        Hwnd parent = 0;
        int32_t id = 0;
        const bool found = UnderLock(window, [&](Tables& t, WindowRecord& w) {
            // The low four bits of a button's style hold its type, a number and not separate
            // flags, so they are compared as a whole.
            if ((w.style & 0x0F) == kBsAutoCheckBox)
                w.checkState = w.checkState == kBstChecked ? kBstUnchecked : kBstChecked;
            if ((w.style & 0x0F) == kBsAutoRadioButton) {
                // The radios of its group: the parent's children in creation order (handles grow)
                // from the last one with kWsGroup at or before it up to the next one with kWsGroup.
                const Hwnd self = window;
                // For radios A, B, C and D made in that order, with kWsGroup on A and C, a click
                // on B gives groupStart = A and the second loop stops at C, so only A and B are
                // cleared before B is checked. If no sibling up to the button has kWsGroup,
                // groupStart stays 0 and the group begins at the first sibling.
                Hwnd groupStart = 0;
                for (const auto& [handle, sibling] : t.windows) {
                    if (sibling.parent != w.parent) continue;
                    if (handle > self) break;
                    if ((sibling.style & kWsGroup) != 0) groupStart = handle;
                }
                for (auto& [handle, sibling] : t.windows) {
                    if (sibling.parent != w.parent || handle < groupStart) continue;
                    if (handle > self && (sibling.style & kWsGroup) != 0) break;
                    if ((sibling.style & 0x0F) == kBsAutoRadioButton) sibling.checkState = kBstUnchecked;
                }
                w.checkState = kBstChecked;
            }
            parent = w.parent;
            id = w.id;
        });
        if (!found) return 0;
        if (parent != 0)
            SendMessageA(parent, kWmCommand,
                         static_cast<WParam>(static_cast<uint16_t>(id)) | (WParam{kBnClicked} << 16),
                         static_cast<LParam>(window));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int32_t GetDlgCtrlID(Hwnd window) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const WindowRecord* w = Find(t, window);
    return w ? w->id : 0;
}

Hwnd GetDlgItem(Hwnd dialog, int32_t id) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    // Only direct children with kWsChild count, and if an identifier occurs twice the one created
    // first is found. A dialog of 0 matches nothing, so top-level windows are not mistaken for its
    // items.
    for (const auto& [handle, record] : t.windows)
        if (dialog != 0 && record.parent == dialog && record.id == id && (record.style & kWsChild))
            return handle;
    SetLastError(kErrorControlIdNotFound);
    return 0;
}

bool SetWindowTextA(Hwnd window, const char* text) {
    if (!IsWindow(window)) {
        SetLastError(kErrorInvalidWindowHandle);
        return false;
    }
    return SendMessageA(window, kWmSetText, 0, static_cast<LParam>(reinterpret_cast<intptr_t>(text))) != 0;
}

int32_t GetWindowTextA(Hwnd window, char* buffer, int32_t size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    return static_cast<int32_t>(SendMessageA(window, kWmGetText, static_cast<WParam>(size),
                                             static_cast<LParam>(reinterpret_cast<intptr_t>(buffer))));
}

std::vector<int32_t> EditTabStops(Hwnd window) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const WindowRecord* w = Find(t, window);
    return w ? w->tabStops : std::vector<int32_t>();
}

std::string WindowText(Hwnd window) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const WindowRecord* w = Find(t, window);
    return w ? w->text : std::string();
}

bool SetDlgItemTextA(Hwnd dialog, int32_t id, const char* text) {
    const Hwnd item = GetDlgItem(dialog, id);
    return item != 0 && SetWindowTextA(item, text);
}

LResult SendDlgItemMessageA(Hwnd dialog, int32_t id, uint32_t message, WParam wParam, LParam lParam) {
    const Hwnd item = GetDlgItem(dialog, id);
    return item != 0 ? SendMessageA(item, message, wParam, lParam) : 0;
}

bool DrawFrameControl(gdi::HDC dc, const Rect* rect, uint32_t type, uint32_t state) {
    if (!dc || !rect || type != kDfcScroll || (state & kDfcsScrollSizeGrip) == 0) return false;
    const int32_t side = std::min(Width(*rect), Height(*rect));
    if (side <= 0) return true;
    gdi::HPEN light = gdi::CreatePen(gdi::kPsSolid, 1, 0xFFFFFF);
    gdi::HPEN dark = gdi::CreatePen(gdi::kPsSolid, 1, 0xA0A0A0);
    if (!light || !dark) {
        if (light) gdi::DeleteObject(light);
        if (dark) gdi::DeleteObject(dark);
        return false;
    }
    const gdi::HPEN before = gdi::SelectObject(dc, light);
    // Each pair: a highlight line and two shadow lines below it, from the bottom edge up to the right edge.
    for (int32_t step = side - 1; step > 0; step -= 4) {
        for (int32_t k = 0; k < 3 && step - k > 0; ++k) {
            gdi::SelectObject(dc, k == 0 ? light : dark);
            gdi::MoveToEx(dc, rect->right - 1, rect->bottom - 1 - (step - k), nullptr);
            gdi::LineTo(dc, rect->right - 1 - (step - k), rect->bottom - 1);
        }
    }
    gdi::SelectObject(dc, before);
    gdi::DeleteObject(light);
    gdi::DeleteObject(dark);
    return true;
}

int32_t SetScrollPos(Hwnd window, int32_t bar, int32_t position, bool redraw) {
    if (bar != kSbCtl) return 0;
    const LResult before =
        SendMessageA(window, kSbmSetPos, static_cast<WParam>(static_cast<uint32_t>(position)), 0);
    if (redraw) InvalidateRect(window, nullptr, true);
    return static_cast<int32_t>(before);
}

int32_t GetScrollPos(Hwnd window, int32_t bar) {
    return bar == kSbCtl ? static_cast<int32_t>(SendMessageA(window, kSbmGetPos, 0, 0)) : 0;
}

bool SetScrollRange(Hwnd window, int32_t bar, int32_t low, int32_t high, bool redraw) {
    if (bar != kSbCtl || !IsWindow(window)) return false;
    SendMessageA(window, kSbmSetRange, static_cast<WParam>(static_cast<uint32_t>(low)), high);
    if (redraw) InvalidateRect(window, nullptr, true);
    return true;
}

bool GetScrollRange(Hwnd window, int32_t bar, int32_t* low, int32_t* high) {
    if (bar != kSbCtl || !IsWindow(window)) return false;
    SendMessageA(window, kSbmGetRange, reinterpret_cast<WParam>(low), reinterpret_cast<LParam>(high));
    return true;
}

int32_t SetScrollInfo(Hwnd window, int32_t bar, const ScrollInfo* info, bool redraw) {
    if (info == nullptr || bar != kSbCtl || !IsWindow(window)) return 0;
    // The range goes first because the position is pulled into whatever range is set: going from
    // 0..10 to 0..50 with position 30, the other order would stop at 10. Both calls skip the
    // redraw, so that one invalidation at the end does for all.
    if (info->mask & kSifRange) SetScrollRange(window, bar, info->min, info->max, false);
    if (info->mask & kSifPos) SetScrollPos(window, bar, info->pos, false);
    if (redraw) InvalidateRect(window, nullptr, true);
    return GetScrollPos(window, bar);
}

bool GetScrollInfo(Hwnd window, int32_t bar, ScrollInfo* info) {
    if (info == nullptr || bar != kSbCtl || !IsWindow(window)) return false;
    if (info->mask & kSifRange) GetScrollRange(window, bar, &info->min, &info->max);
    // No page size is kept, so 0 is reported; fields whose bits are missing from mask are left as
    // the caller had them.
    if (info->mask & kSifPage) info->page = 0;
    if (info->mask & kSifPos) info->pos = GetScrollPos(window, bar);
    if (info->mask & kSifTrackPos) info->trackPos = GetScrollPos(window, bar);
    return true;
}

int32_t GetClassNameA(Hwnd window, char* buffer, int32_t size) {
    Tables& t = State();
    std::lock_guard<std::mutex> guard(t.lock);
    const WindowRecord* w = Find(t, window);
    if (!w || !buffer || size <= 0) return 0;
    const size_t copied = std::min<size_t>(w->className.size(), static_cast<size_t>(size) - 1);
    std::copy_n(w->className.data(), copied, buffer);
    buffer[copied] = '\0';
    return static_cast<int32_t>(copied);
}

bool MoveTrackbarForTesting(Hwnd trackbar, int32_t position) {
    bool trackbarClass = false;
    if (!UnderLock(trackbar,
                   [&](Tables&, WindowRecord& w) {
                       trackbarClass = Lower(w.className.c_str()) == Lower(kTrackbarClass);
                   }) ||
        !trackbarClass)
        return false;
    // The position is read back because the trackbar pulls it into its range: asked for 150 in a
    // range of 0 to 100, it reports 100 to the parent. The parent gets kTbThumbTrack with the
    // position in the high word and then kTbEndTrack, as at the end of a drag.
    SendMessageA(trackbar, kTbmSetPos, 1, position);
    const int32_t now = static_cast<int32_t>(SendMessageA(trackbar, kTbmGetPos, 0, 0));
    const Hwnd parent = GetParent(trackbar);
    const LParam from = static_cast<LParam>(trackbar);
    SendMessageA(parent, kWmHScroll, kTbThumbTrack | static_cast<WParam>(static_cast<uint16_t>(now)) << 16,
                 from);
    SendMessageA(parent, kWmHScroll, kTbEndTrack, from);
    return true;
}

Hwnd GetLastActivePopup(Hwnd window) {
    return IsWindow(window) ? window : 0;
}

} // namespace win32
