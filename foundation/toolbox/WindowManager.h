// The Window Manager's calls over the Win32 window of each window record: showing, ordering,
// moving, sizing and zooming, the update region and its Win32 counterpart, titles, bounds and regions,
// finding the window under a point, and the 'WIND' resource. "Global" points are client points of
// hWndMain. Calls that need the Win32 window do nothing (or answer 0) while the port has none. Main
// thread only.
#pragma once

#include "foundation/toolbox/WindowRecords.h"

// Reads 'WIND' (bounds, procID, visible, goAwayFlag, refCon, a NUL-terminated title, little-endian)
// and makes the window; null when the resource is missing, shorter than its 18 fixed bytes or has
// no terminator for its title. Titles are cut to 254 characters.
ELVAST_C WindowPtr GetNewCWindow(int16_t id, void* storage, WindowPtr behind);
ELVAST_C WindowPtr GetNewWindow(int16_t id, void* storage, WindowPtr behind);

ELVAST_C void SetWTitle(WindowPtr window, const uint8_t* title);
// The Win32 window's text (at most 254 characters) when there is a Win32 window, else the kept title.
ELVAST_C void GetWTitle(WindowPtr window, uint8_t* title);
// Shows without activating (an iconic window is restored first); sets visible.
ELVAST_C void _ShowWindow(WindowPtr window);
ELVAST_C void HideWindow(WindowPtr window);
ELVAST_C void ShowHide(WindowPtr window, Boolean show);
// Sets hilited; a true flag also activates and focuses the Win32 window.
ELVAST_C void HiliteWindow(WindowPtr window, Boolean hilite);
// BringToFront, shown when hidden, focused and hilited.
ELVAST_C void SelectWindow(WindowPtr window);
// To the head of the window list (the Win32 order is not touched); nothing for an unlisted window.
ELVAST_C void BringToFront(WindowPtr window);
// Right after behind in the list and in the Win32 order; nothing when the two are the same or either
// is not listed.
ELVAST_C void SendBehind(WindowPtr window, WindowPtr behind);
ELVAST_C WindowPtr FrontWindow();
ELVAST_C WindowPtr LMGetWindowList();
// Structure and content regions from the Win32 window's outer and client rectangles (global).
ELVAST_C void AdjustStrucRgn(WindowPtr window);
// AdjustStrucRgn, then the pixel map's bounds put local (0, 0) at the content's top-left.
ELVAST_C void AdjustWindow(WindowPtr window);
// Places the client area's top-left at (h, v), keeping the frame offset; converted from hWndMain's
// client to the screen when the global mode is off and the port is main-window-relative.
ELVAST_C void _MoveWindow(WindowPtr window, int16_t h, int16_t v, Boolean front);
// The client size becomes width x height (the frame kept around it); the port rectangle then follows
// the client size obtained.
ELVAST_C void SizeWindow(WindowPtr window, int16_t width, int16_t height, Boolean update);
// A maximised Win32 window is restored first; then the user state (part code 7) or the standard
// state (any other code) of dataHandle gives size and place.
ELVAST_C void ZoomWindow(WindowPtr window, int16_t partCode, Boolean front);
// The pending event's message when gTheEvent is a size change (sub-kind 5) of this window, else 0.
ELVAST_C int32_t GrowWindow(WindowPtr window, Point start, const Rect* limits);
// Draws the system size grip at the window's bottom-right corner into the current port.
ELVAST_C void DrawGrowIcon(WindowPtr window);
// Regions and rectangles given in global coordinates, moved by minus the port rectangle's top-left,
// added to (or taken out of) updateRgn and the Win32 update region. 0.
ELVAST_C OSErr InvalWindowRgn(WindowPtr window, RgnHandle region);
ELVAST_C OSErr InvalWindowRect(WindowPtr window, const Rect* rect);
ELVAST_C OSErr ValidWindowRgn(WindowPtr window, RgnHandle region);
ELVAST_C OSErr ValidWindowRect(WindowPtr window, const Rect* rect);
// visRgn limited to updateRgn (moved back to global), updateRgn emptied, windowPic 1; EndUpdate gives
// windowPic 0 and visRgn the port rectangle.
ELVAST_C void BeginUpdate(WindowPtr window);
ELVAST_C void EndUpdate(WindowPtr window);
ELVAST_C int32_t GetWRefCon(WindowPtr window);
ELVAST_C void SetWRefCon(WindowPtr window, int32_t refCon);
// Region codes 32 structure, 33 content, 34 update (only for GetWindowRegion). -50 for a null output
// or an invalid window, -4 for another code, else 0.
ELVAST_C OSErr GetWindowBounds(WindowPtr window, uint16_t regionCode, Rect* bounds);
ELVAST_C OSErr GetWindowRegion(WindowPtr window, uint16_t regionCode, RgnHandle region);
ELVAST_C OSErr GetWindowAttributes(WindowPtr window, uint32_t* attributes);
ELVAST_C Boolean IsWindowUpdatePending(WindowPtr window);
// The part code of a global point and the window there: 0 outside hWndMDIClient (window untouched)
// or in the main window's own client area, 3 in a window's content or scroll bars, 4 elsewhere on it.
ELVAST_C int16_t MacFindWindow(Point point, WindowPtr* window);
// WM_SETREDRAW with the flag's low byte; turning drawing on also repaints the frame (WM_NCPAINT).
ELVAST_C void SetRedraw(WindowPtr window, Boolean redraw);
// Updates the active MDI child (WM_MDIGETACTIVE of hWndMDIClient) and every MDI child after it in
// the Win32 order, then the MDI client twice; the first visible window of those children, or 0.
ELVAST_C win32::Hwnd EMUL_UpdateMDIClient();
ELVAST_C int32_t EMUL_FlashRgn(RgnHandle region); // does nothing: 0
// The Window Manager port: the record standing for the whole main window.
ELVAST_C void GetCWMgrPort(GrafPtr* port);
ELVAST_C int32_t DragGrayRgn(RgnHandle region, Point start, const Rect* limit, const Rect* slop, int16_t axis,
                             void* action);                             // 0
ELVAST_C Boolean TrackBox(WindowPtr window, Point point, int16_t part); // 0
ELVAST_C Boolean TrackGoAway(WindowPtr window, Point point);            // 1
ELVAST_C void DragWindow(WindowPtr window, Point start, const Rect* bounds);
ELVAST_C void InitWindows();
ELVAST_C void CalcVisBehind(WindowPtr start, RgnHandle clobbered);
ELVAST_C void ClipAbove(WindowPtr window);
ELVAST_C void PaintOne(WindowPtr window, RgnHandle clobbered);
