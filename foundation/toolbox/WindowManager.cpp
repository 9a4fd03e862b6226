// The Window Manager's calls over the Win32 windows of window records. The window stand-in places a
// window relative to its parent's client area (the screen for a top-level window), so outer
// rectangles are mapped to the screen through the parent's client origin.
#include "foundation/toolbox/WindowManager.h"

#include "foundation/toolbox/LittleEndian.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/Regions.h"
#include "foundation/toolbox/ResourceManager.h"
#include "foundation/toolbox/TextUtilities.h"

#include "outside/gdi/Brushes.h"
#include "outside/gdi/Regions.h"
#include "outside/win32-ui/Windows.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr OSType kWindType = 0x57494E44; // 'WIND'
// Four 16-bit bounds words (8 bytes), procID, visible and goAway (6) and the 32-bit refCon (4)
// make 18; the title starts right after them.
constexpr size_t kWindFixedBytes = 18;
// With the length byte in front, 254 characters fit a 256-byte title record, and 254 plus a NUL
// fit the 255-byte buffer of GetWTitle.
constexpr int32_t kTitleLimit = 254;
constexpr OSErr kParamErr = -50;
constexpr OSErr kUnknownRegion = -4;
constexpr uint16_t kStructureRegion = 32;
constexpr uint16_t kContentRegion = 33;
constexpr uint16_t kUpdateRegion = 34;

win32::Hwnd Win(WindowPtr window) {
    return GetMacWindowPtrHwnd(window);
}

// Stricter than a non-zero handle: the system is asked whether the handle still names a window, so
// a record whose Win32 window was destroyed is turned away too.
bool Live(WindowPtr window) {
    return win32::IsWindow(Win(window));
}

// The outer rectangle on the screen.
bool OuterOnScreen(win32::Hwnd window, win32::Rect& outer) {
    // Both edges of each axis get the same shift, so the size is kept: with the parent's client
    // origin at x 100, a child from 20 to 220 becomes 120 to 320. On false the rectangle may be
    // unset or still relative to the parent and must not be used.
    if (!win32::GetWindowRect(window, &outer)) return false;
    const win32::Hwnd parent = win32::GetParent(window);
    win32::Point origin;
    if (parent != 0 && !win32::ClientToScreen(parent, &origin)) return false;
    outer.left += origin.x;
    outer.right += origin.x;
    outer.top += origin.y;
    outer.bottom += origin.y;
    return true;
}

// A screen rectangle in global (hWndMain client) coordinates, as a Toolbox rectangle.
Rect GlobalOf(const win32::Rect& screen) {
    win32::Point origin;
    win32::ClientToScreen(hWndMain, &origin);
    // The Toolbox rectangle runs top, left, bottom, right, so the members are crossed over here.
    // With the main client origin at (100, 60), a screen left of 130 and top of 90 both become 30.
    return Rect{int16_t(screen.top - origin.y), int16_t(screen.left - origin.x),
                int16_t(screen.bottom - origin.y), int16_t(screen.right - origin.x)};
}

// A client rectangle starts at (0, 0) of its own window, so here the shift comes from the window's
// own client origin and not from its parent's. The rectangle is usable only when the answer is
// true.
bool ClientOnScreen(win32::Hwnd window, win32::Rect& client) {
    win32::Point origin;
    if (!win32::GetClientRect(window, &client) || !win32::ClientToScreen(window, &origin)) return false;
    client.left += origin.x;
    client.right += origin.x;
    client.top += origin.y;
    client.bottom += origin.y;
    return true;
}

using elvast::toolbox::IsListedWindow;
using elvast::toolbox::UnlinkWindow;

// Invalidation and validation on a colour port with a Win32 window: the region moved into port
// coordinates joins (or leaves) updateRgn and the Win32 update region.
void ChangeUpdate(WindowPtr window, RgnHandle region, const Rect* rect, bool invalidate) {
    const win32::Hwnd hwnd = Win(window);
    // One of region and rect is expected; when both are given the region wins, and when neither
    // is, nothing changes.
    if (hwnd == 0 || (region == nullptr && rect == nullptr)) return;
    RgnHandle copy = NewRgn();
    if (copy == nullptr) return;
    if (region != nullptr)
        MacCopyRgn(region, copy);
    else
        RectRgn(copy, rect);
    // Only the copy is moved, so the caller's region keeps its global coordinates. With a port
    // rectangle at left 40, top 20, a rectangle at left 50, top 30 lands at (10, 10). BeginUpdate
    // adds the same offset back, so the two must stay in step.
    MacOffsetRgn(copy, int16_t(-window->port.portRect.left), int16_t(-window->port.portRect.top));
    if (invalidate) {
        // The last argument leaves the background unerased. Win32 copies the region's area and
        // does not take the handle over, which is why the copy can be disposed of below.
        win32::InvalidateRgn(hwnd, (*copy)->systemRegion, false);
        // Both sides are kept: the Win32 region brings the paint message, while BeginUpdate and
        // IsWindowUpdatePending read updateRgn. Changing one alone would let them disagree.
        MacUnionRgn(window->updateRgn, copy, window->updateRgn);
    } else {
        win32::ValidateRgn(hwnd, (*copy)->systemRegion);
        // The order of operands matters: this is updateRgn minus the copy, written back to
        // updateRgn.
        DiffRgn(window->updateRgn, copy, window->updateRgn);
    }
    DisposeRgn(copy);
}

// The window under a screen point: the Win32 window there climbed to the child of hWndMDIClient or
// hWndMain, or the first listed live, visible, enabled window holding the point.
WindowPtr WindowAtPoint(const win32::Point& screen) {
    win32::Hwnd at = win32::WindowFromPoint(screen);
    // The climb stops at the window directly under the MDI client or the main window, so a button
    // inside an MDI child ends at that child. The limit of 64 steps bounds the walk.
    for (int depth = 0; at != 0 && depth < 64; ++depth) {
        const win32::Hwnd parent = win32::GetParent(at);
        if (parent == hWndMDIClient || parent == hWndMain || parent == 0) break;
        at = parent;
    }
    if (at != 0) {
        WindowPtr candidate = GetHwndMacWindowPtr(at);
        // An MDI child counts only when its record is in the window list; for a window elsewhere
        // having a record is enough. Otherwise the search goes on in the list below.
        if (candidate != nullptr && (win32::GetParent(at) != hWndMDIClient || IsListedWindow(candidate)))
            return candidate;
    }
    // The list runs from front to back, so the first match is the frontmost record. Right and
    // bottom edges are exclusive: a window from 100 to 300 holds x 299 but not x 300.
    for (WindowPtr w = gFrontWindow; w != nullptr; w = w->nextWindow) {
        const win32::Hwnd hwnd = Win(w);
        win32::Rect outer;
        if (win32::IsWindow(hwnd) && win32::IsWindowVisible(hwnd) && win32::IsWindowEnabled(hwnd) &&
            OuterOnScreen(hwnd, outer) && screen.x >= outer.left && screen.x < outer.right &&
            screen.y >= outer.top && screen.y < outer.bottom)
            return w;
    }
    // The desktop record is the fallback, and MacFindWindow compares against it to recognise a
    // point that hit no other window.
    return gDesktopWindow;
}

} // namespace

ELVAST_C WindowPtr GetNewCWindow(int16_t id, void* storage, WindowPtr behind) {
    Handle resource = GetResource(kWindType, id);
    if (resource == nullptr || *resource == nullptr) return nullptr;
    // A negative size is raised to 0 first; converted directly to size_t it would become huge and
    // pass the length test below.
    const size_t size = static_cast<size_t>(std::max<Size>(GetHandleSize(resource), 0));
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*resource);
    // A resource of exactly 18 bytes is refused as well, since even an empty title needs its
    // terminator.
    if (size <= kWindFixedBytes) return nullptr;
    const void* end = std::memchr(bytes + kWindFixedBytes, 0, size - kWindFixedBytes);
    if (end == nullptr) return nullptr; // the title runs past the resource
    // The words are stored in the order top, left, bottom, right, the order of the Toolbox
    // rectangle. Like the title below, they are copied to a local, so NewCWindow gets no pointer
    // into the resource.
    const Rect bounds{elvast::toolbox::Field16(bytes), elvast::toolbox::Field16(bytes + 2),
                      elvast::toolbox::Field16(bytes + 4), elvast::toolbox::Field16(bytes + 6)};
    const int16_t procID = elvast::toolbox::Field16(bytes + 8);
    const Boolean visible = elvast::toolbox::Field16(bytes + 10) != 0;
    const Boolean goAway = elvast::toolbox::Field16(bytes + 12) != 0;
    const int32_t refCon = elvast::toolbox::Field32(bytes + 14);
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - (bytes + kWindFixedBytes));
    uint8_t title[256] = {};
    elvast::toolbox::AppendBytes(title, kTitleLimit, bytes + kWindFixedBytes, static_cast<int32_t>(length));
    return NewCWindow(storage, &bounds, title, visible, procID, behind, goAway, refCon);
}

ELVAST_C WindowPtr GetNewWindow(int16_t id, void* storage, WindowPtr behind) {
    return GetNewCWindow(id, storage, behind);
}

ELVAST_C void SetWTitle(WindowPtr window, const uint8_t* title) {
    if (window == nullptr || title == nullptr) return;
    if (const win32::Hwnd hwnd = Win(window); hwnd != 0) {
        win32::SetWindowTextA(hwnd, elvast::toolbox::PascalText(title).c_str());
    }
    // The kept title is written even when the Win32 window took the text, so GetWTitle still has
    // an answer once that window is gone. NewCWindow makes this handle 256 bytes long, enough for
    // the length byte and 255 characters.
    if (window->titleHandle != nullptr && *window->titleHandle != nullptr)
        elvast::toolbox::CopyString(reinterpret_cast<uint8_t*>(*window->titleHandle), title);
}

ELVAST_C void GetWTitle(WindowPtr window, uint8_t* title) {
    if (title == nullptr) return;
    // Emptied first, so that each early exit leaves a valid empty title and AppendBytes starts
    // from length 0.
    title[0] = 0;
    if (window == nullptr) return;
    if (Live(window)) {
        char text[kTitleLimit + 1] = {};
        // The size passed counts the NUL, so at most 254 characters arrive, and the count returned
        // leaves the NUL out.
        const int32_t n = win32::GetWindowTextA(Win(window), text, sizeof text);
        elvast::toolbox::AppendBytes(title, kTitleLimit, text, n);
    } else if (window->titleHandle != nullptr && *window->titleHandle != nullptr) {
        elvast::toolbox::CopyString(title, reinterpret_cast<const uint8_t*>(*window->titleHandle));
    }
}

ELVAST_C void _ShowWindow(WindowPtr window) {
    if (!Live(window)) return;
    const win32::Hwnd hwnd = Win(window);
    if (win32::IsIconic(hwnd)) win32::ShowWindow(hwnd, win32::kSwRestore);
    win32::ShowWindow(hwnd, win32::kSwShowNoActivate);
    // The flag changes only together with a live Win32 window; a record without one keeps its
    // value. SelectWindow reads it to decide whether showing is needed.
    window->visible = 1;
}

ELVAST_C void HideWindow(WindowPtr window) {
    if (!Live(window)) return;
    win32::ShowWindow(Win(window), win32::kSwHide);
    window->visible = 0;
}

ELVAST_C void ShowHide(WindowPtr window, Boolean show) {
    // Only the low byte of the flag decides; bits above it are ignored.
    if ((show & 0xFF) != 0)
        _ShowWindow(window);
    else
        HideWindow(window);
}

ELVAST_C void HiliteWindow(WindowPtr window, Boolean hilite) {
    if (window == nullptr) return;
    // The flag is stored even without a Win32 window. Clearing it does not deactivate anything or
    // move the focus.
    window->hilited = hilite;
    if (hilite && Live(window)) {
        win32::SetActiveWindow(Win(window));
        win32::SetFocus(Win(window));
    }
}

ELVAST_C void SelectWindow(WindowPtr window) {
    if (window == nullptr) return;
    BringToFront(window);
    // Shown before it is focused, so that the focus goes to a visible window. The list order was
    // changed just before, and stays changed even when there is no live Win32 window to show.
    if (!window->visible) _ShowWindow(window);
    if (Live(window)) win32::SetFocus(Win(window));
    window->hilited = 1;
}

ELVAST_C void BringToFront(WindowPtr window) {
    // The list test keeps out windows that NewCWindow left unlisted; without it this call would
    // enter them into the list.
    if (window == nullptr || gFrontWindow == window || !IsListedWindow(window)) return;
    // Unlinking comes first because it joins the neighbours and clears nextWindow. From the list
    // A, B, C, bringing C forward gives A, B and then C, A, B.
    UnlinkWindow(window);
    window->nextWindow = gFrontWindow;
    gFrontWindow = window;
}

ELVAST_C void SendBehind(WindowPtr window, WindowPtr behind) {
    if (window == nullptr || behind == nullptr || window == behind || !IsListedWindow(window) ||
        !IsListedWindow(behind))
        return;
    // The window must leave the list before behind->nextWindow is read. If it already followed
    // behind, that link would point to the window itself and the list would become a loop. From A,
    // B, C, sending A behind B gives B, C and then B, A, C.
    UnlinkWindow(window);
    window->nextWindow = behind->nextWindow;
    behind->nextWindow = window;
    // The second argument is the window that comes before this one in the Win32 order; the zero
    // position and size are ignored because of the flags.
    if (Live(window) && Live(behind))
        win32::SetWindowPos(Win(window), Win(behind), 0, 0, 0, 0,
                            win32::kSwpNoMove | win32::kSwpNoSize | win32::kSwpNoActivate);
}

ELVAST_C WindowPtr FrontWindow() {
    return gFrontWindow;
}

ELVAST_C WindowPtr LMGetWindowList() {
    return gFrontWindow;
}

ELVAST_C void AdjustStrucRgn(WindowPtr window) {
    if (window == nullptr) return;
    const win32::Hwnd hwnd = Win(window);
    win32::Rect outer;
    win32::Rect client;
    // Both rectangles are obtained before either region is written, so a failure leaves the two
    // regions as they were. A new record thus keeps the bounds given to NewCWindow until it has a
    // Win32 window.
    if (hwnd == 0 || !OuterOnScreen(hwnd, outer) || !ClientOnScreen(hwnd, client)) return;
    const Rect structure = GlobalOf(outer);
    const Rect content = GlobalOf(client);
    RectRgn(window->strucRgn, &structure);
    RectRgn(window->contRgn, &content);
}

ELVAST_C void AdjustWindow(WindowPtr window) {
    if (window == nullptr) return;
    AdjustStrucRgn(window);
    if (window->port.colour.portPixMap == nullptr || *window->port.colour.portPixMap == nullptr) return;
    Rect content;
    GetRegionBounds(window->contRgn, &content);
    PixMap& map = **window->port.colour.portPixMap;
    // The size is kept while the origin is negated. Content of top 40, left 30, bottom 240, right
    // 330 gives top -40, left -30, bottom 240 - 80 = 160 and right 330 - 60 = 270, still 200 high
    // and 300 wide. NewCWindow sets up its bounds by the same rule.
    map.bounds = Rect{int16_t(-content.top), int16_t(-content.left),
                      int16_t(content.bottom - 2 * content.top), int16_t(content.right - 2 * content.left)};
}

// The last flag is ignored: the move leaves the stacking order and the activation alone, whatever
// ZoomWindow passes on.
ELVAST_C void _MoveWindow(WindowPtr window, int16_t h, int16_t v, Boolean) {
    if (!Live(window)) return;
    const win32::Hwnd hwnd = Win(window);
    win32::Rect outer;
    win32::Point client;
    if (!OuterOnScreen(hwnd, outer) || !win32::ClientToScreen(hwnd, &client)) return;
    win32::Point at{h, v};
    if (GetGlobalMode() == 0 && window->port.reserved4 == 1) win32::ClientToScreen(hWndMain, &at);
    // Outer minus client origin is the frame's offset, usually negative. With the outer left at
    // 100, the client at 108 and a target of 300, the window is placed at 292 so that its client
    // area starts at 300.
    win32::SetWindowPos(hwnd, 0, at.x + outer.left - client.x, at.y + outer.top - client.y, 0, 0,
                        win32::kSwpNoSize | win32::kSwpNoZOrder | win32::kSwpNoActivate);
    // The position changed, so the regions and the pixel map's bounds are read again from the
    // window.
    AdjustWindow(window);
}

ELVAST_C void SizeWindow(WindowPtr window, int16_t width, int16_t height, Boolean update) {
    if (window == nullptr) return;
    Rect& port = window->port.portRect;
    // Set before the Win32 calls, so a record without a Win32 window still takes the requested
    // size.
    port.right = int16_t(port.left + width);
    port.bottom = int16_t(port.top + height);
    const win32::Hwnd hwnd = Win(window);
    win32::Rect outer;
    win32::Rect client;
    if (hwnd == 0 || !win32::GetWindowRect(hwnd, &outer) || !win32::GetClientRect(hwnd, &client)) return;
    // What the frame adds to the client size; a client rectangle starts at 0, so its right edge is
    // its width. An outer width of 316 around a client width of 300 gives 16, and a request for
    // 400 then asks for 416. Only differences are used, so the outer rectangle needs no mapping to
    // the screen.
    const int32_t dx = (outer.right - outer.left) - client.right;
    const int32_t dy = (outer.bottom - outer.top) - client.bottom;
    uint32_t flags = win32::kSwpNoMove | win32::kSwpNoZOrder | win32::kSwpNoActivate;
    if ((update & 0xFF) == 0) flags |= win32::kSwpNoRedraw;
    win32::SetWindowPos(hwnd, 0, 0, 0, width + dx, height + dy, flags);
    // The system may limit the size asked for, for instance to a minimum, so the real client size
    // is read back.
    if (win32::GetClientRect(hwnd, &client)) {
        port.right = int16_t(port.left + client.right);
        port.bottom = int16_t(port.top + client.bottom);
    }
    AdjustWindow(window);
}

ELVAST_C void ZoomWindow(WindowPtr window, int16_t partCode, Boolean front) {
    if (!Live(window) || window->dataHandle == nullptr || *window->dataHandle == nullptr) return;
    const win32::Hwnd hwnd = Win(window);
    if (win32::IsZoomed(hwnd)) win32::ShowWindow(hwnd, win32::kSwRestore);
    Rect state;
    // The handle holds two 8-byte rectangles, the user state at offset 0 and the standard state at
    // offset 8. The chosen one is copied out before the window is sized and moved.
    std::memcpy(&state, *window->dataHandle + (partCode == 7 ? 0 : sizeof(Rect)), sizeof state);
    SizeWindow(window, int16_t(state.right - state.left), int16_t(state.bottom - state.top), 1);
    _MoveWindow(window, state.left, state.top, front);
}

ELVAST_C int32_t GrowWindow(WindowPtr window, Point, const Rect*) {
    // No mouse tracking happens here; the size is taken from the event already received. The test
    // for 0 keeps an event without a window from matching a record that has none.
    const win32::Hwnd hwnd = Win(window);
    return hwnd != 0 && gTheEvent.subKind == 5 && gTheEvent.window == hwnd
               ? static_cast<int32_t>(gTheEvent.message)
               : 0;
}

ELVAST_C void DrawGrowIcon(WindowPtr window) {
    GrafPtr current = qd.thePort;
    if (window == nullptr || current == nullptr || current->clipRgn == nullptr) return;
    const gdi::HDC target = elvast::toolbox::PortDc(*current);
    if (target == nullptr) return;
    Rect clip;
    GetRegionBounds(current->clipRgn, &clip);
    const Rect& port = window->port.portRect;
    // The grip's side is the clip's width, kept within the window so that a wide-open clip does not ask
    // for a bitmap of the whole coordinate plane.
    const int32_t side = std::min(
        {int32_t(clip.right) - clip.left, int32_t(port.right) - port.left, int32_t(port.bottom) - port.top});
    // An empty clip or an empty port rectangle gives a side of 0 or less, and nothing is drawn.
    if (side <= 0) return;
    gdi::HDC memory = gdi::CreateCompatibleDC(target);
    gdi::HBITMAP bitmap = memory != nullptr ? gdi::CreateCompatibleBitmap(target, side, side) : nullptr;
    if (bitmap != nullptr) {
        // The bitmap that came with the memory dc is kept and selected back below, because a
        // bitmap still selected into a dc cannot be deleted.
        const gdi::HGDIOBJ before = gdi::SelectObject(memory, bitmap);
        gdi::PatBlt(memory, 0, 0, side, side, gdi::kWhiteness);
        const win32::Rect grip{0, 0, side, side};
        win32::DrawFrameControl(memory, &grip, win32::kDfcScroll, win32::kDfcsScrollSizeGrip);
        gdi::BitBlt(target, port.right - side, port.bottom - side, side, side, memory, 0, 0, gdi::kSrcCopy);
        gdi::SelectObject(memory, before);
        gdi::DeleteObject(bitmap);
    }
    if (memory != nullptr) gdi::DeleteDC(memory);
}

ELVAST_C OSErr InvalWindowRgn(WindowPtr window, RgnHandle region) {
    ChangeUpdate(window, region, nullptr, true);
    return 0;
}

ELVAST_C OSErr InvalWindowRect(WindowPtr window, const Rect* rect) {
    ChangeUpdate(window, nullptr, rect, true);
    return 0;
}

ELVAST_C OSErr ValidWindowRgn(WindowPtr window, RgnHandle region) {
    ChangeUpdate(window, region, nullptr, false);
    return 0;
}

ELVAST_C OSErr ValidWindowRect(WindowPtr window, const Rect* rect) {
    ChangeUpdate(window, nullptr, rect, false);
    return 0;
}

ELVAST_C void BeginUpdate(WindowPtr window) {
    if (Win(window) == 0) return;
    // updateRgn is kept relative to the port rectangle's corner, while visRgn is global, so it is
    // moved back before the two are intersected. Moving it in place does no harm, as it is emptied
    // right after.
    MacOffsetRgn(window->updateRgn, window->port.portRect.left, window->port.portRect.top);
    SectRgn(window->port.visRgn, window->updateRgn, window->port.visRgn);
    // Emptied before drawing starts, so that anything invalidated during the update is collected
    // for the next one.
    SetEmptyRgn(window->updateRgn);
    window->windowPic = 1;
}

ELVAST_C void EndUpdate(WindowPtr window) {
    if (Win(window) == 0) return;
    window->windowPic = 0;
    // visRgn is rebuilt from the port rectangle and not from a saved copy, so one EndUpdate undoes
    // the narrowing of however many BeginUpdate calls came before.
    RectRgn(window->port.visRgn, &window->port.portRect);
}

ELVAST_C int32_t GetWRefCon(WindowPtr window) {
    return window != nullptr ? window->refCon : 0;
}

ELVAST_C void SetWRefCon(WindowPtr window, int32_t refCon) {
    if (window != nullptr) window->refCon = refCon;
}

ELVAST_C OSErr GetWindowBounds(WindowPtr window, uint16_t regionCode, Rect* bounds) {
    // The answer comes from the kept regions, so it is as recent as the last AdjustStrucRgn; the
    // Win32 window is not asked.
    if (bounds == nullptr || !IsValidWindowPtr(window)) return kParamErr;
    if (regionCode == kStructureRegion)
        GetRegionBounds(window->strucRgn, bounds);
    else if (regionCode == kContentRegion)
        GetRegionBounds(window->contRgn, bounds);
    else
        return kUnknownRegion;
    return 0;
}

ELVAST_C OSErr GetWindowRegion(WindowPtr window, uint16_t regionCode, RgnHandle region) {
    if (region == nullptr || !IsValidWindowPtr(window)) return kParamErr;
    // The area is copied into the caller's region, which stays the caller's to dispose of.
    if (regionCode == kStructureRegion)
        MacCopyRgn(window->strucRgn, region);
    else if (regionCode == kContentRegion)
        MacCopyRgn(window->contRgn, region);
    else if (regionCode == kUpdateRegion)
        MacCopyRgn(window->updateRgn, region);
    else
        return kUnknownRegion;
    return 0;
}

ELVAST_C OSErr GetWindowAttributes(WindowPtr window, uint32_t* attributes) {
    if (attributes == nullptr || !IsValidWindowPtr(window)) return kParamErr;
    *attributes = 0;
    return 0;
}

ELVAST_C Boolean IsWindowUpdatePending(WindowPtr window) {
    // Only the record's own region is looked at, so the answer turns false as soon as BeginUpdate
    // has emptied it.
    return IsValidWindowPtr(window) && window->updateRgn != nullptr && !EmptyRgn(window->updateRgn);
}

ELVAST_C int16_t MacFindWindow(Point point, WindowPtr* window) {
    win32::Point screen{point.h, point.v};
    win32::ClientToScreen(hWndMain, &screen);
    win32::Rect mdi;
    if (!OuterOnScreen(hWndMDIClient, mdi) || screen.x < mdi.left || screen.x >= mdi.right ||
        screen.y < mdi.top || screen.y >= mdi.bottom)
        return 0;
    WindowPtr found = WindowAtPoint(screen);
    if (window != nullptr) *window = found;
    // The desktop record stands for a miss. Inside the main client area that is part 0, with the
    // output already set to the desktop record; elsewhere the hit test below decides.
    if (found == gDesktopWindow) {
        win32::Rect main;
        if (ClientOnScreen(hWndMain, main) && screen.x >= main.left && screen.x < main.right &&
            screen.y >= main.top && screen.y < main.bottom)
            return 0;
    }
    // The hit-test message takes x in the low word and y in the high word. The masks stop a
    // negative coordinate from spilling into the other half: (300, -5) packs to 0xFFFB012C.
    const win32::LParam at = static_cast<win32::LParam>((static_cast<uint32_t>(screen.x) & 0xFFFF) |
                                                        (static_cast<uint32_t>(screen.y & 0xFFFF) << 16));
    // The default procedure is called directly, so the window's own handling of the message does
    // not run.
    const win32::LResult hit = win32::DefWindowProcA(Win(found), win32::kWmNcHitTest, 0, at);
    return hit == win32::kHtClient || hit == win32::kHtHScroll || hit == win32::kHtVScroll ? 3 : 4;
}

ELVAST_C void SetRedraw(WindowPtr window, Boolean redraw) {
    const win32::Hwnd hwnd = Win(window);
    if (hwnd == 0) return;
    win32::SendMessageA(hwnd, win32::kWmSetRedraw, redraw & 0xFF, 0);
    if ((redraw & 0xFF) == 0) return;
    win32::Rect outer;
    if (!win32::GetWindowRect(hwnd, &outer)) return;
    gdi::HRGN frame = gdi::CreateRectRgn(outer.left, outer.top, outer.right, outer.bottom);
    if (frame == nullptr) return;
    // Sending returns only after the frame has been painted, so the region can be deleted
    // afterwards. The client area is not invalidated here.
    win32::SendMessageA(hwnd, win32::kWmNcPaint, reinterpret_cast<win32::WParam>(frame), 0);
    gdi::DeleteObject(frame);
}

ELVAST_C win32::Hwnd EMUL_UpdateMDIClient() {
    win32::Hwnd firstVisible = 0;
    win32::Hwnd child =
        static_cast<win32::Hwnd>(win32::SendMessageA(hWndMDIClient, win32::kWmMdiGetActive, 0, 0));
    // The limit ends the walk even if the sibling chain changes while the windows paint.
    for (int count = 0; child != 0 && count < 4096; ++count) {
        win32::UpdateWindow(child);
        if (firstVisible == 0 && win32::IsWindowVisible(child)) firstVisible = child;
        child = win32::GetWindow(child, win32::kGwHwndNext);
    }
    win32::UpdateWindow(hWndMDIClient);
    // UpdateWindow paints only when there is something to update, so the second call does work
    // only if an update region remains or has arisen since the first.
    win32::UpdateWindow(hWndMDIClient);
    return firstVisible;
}

ELVAST_C int32_t EMUL_FlashRgn(RgnHandle) {
    return 0;
}

ELVAST_C void GetCWMgrPort(GrafPtr* port) {
    // The port lies inside the desktop record and belongs to it; the caller must not dispose of
    // it.
    if (port != nullptr) *port = gDesktopWindow != nullptr ? &gDesktopWindow->port : nullptr;
}

ELVAST_C int32_t DragGrayRgn(RgnHandle, Point, const Rect*, const Rect*, int16_t, void*) {
    return 0;
}
