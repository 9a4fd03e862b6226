// The record half of the Window Manager: window records (a colour port followed by the window
// fields), their making, the window list and their closing. The Win32 window is the client's: it
// makes it, stores its handle in the pixel map and links it (SetHwndMacWindowPtr). Main thread only.
#pragma once

#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/Ports.h"

#include <cstddef>

// The window record in the Toolbox's field order with natural alignment; handles and pointers are
// pointer-wide here. The port's windowReserved word is the not-in-list word (1: not in the window
// list) and its reserved4 the main-window-relative flag.
struct WindowRecord {
    GrafPort port;
    int16_t windowKind; // 8 for windows made here, 2 for dialogs
    uint8_t visible;
    uint8_t hilited;
    uint8_t goAwayFlag;
    uint8_t spareFlag;
    RgnHandle strucRgn;  // the Win32 window's outer rectangle, global coordinates
    RgnHandle contRgn;   // its client rectangle, global coordinates
    RgnHandle updateRgn; // waiting for an update, relative to the port rectangle's top-left
    int32_t windowDefProc;
    Handle dataHandle;  // two Rects: the user and the standard zoom state
    Handle titleHandle; // 256 bytes: the title, length-prefixed
    int16_t titleWidth;
    Handle controlList;
    WindowRecord* nextWindow;
    int32_t windowPic; // 1 between BeginUpdate and EndUpdate
    int32_t refCon;
    Handle auxiliary; // disposed with the window when set
    void* dropReceiver;
};
static_assert(offsetof(WindowRecord, windowKind) == sizeof(GrafPort) &&
                  offsetof(WindowRecord, strucRgn) == sizeof(GrafPort) + 8 &&
                  offsetof(WindowRecord, windowDefProc) == sizeof(GrafPort) + 32 &&
                  offsetof(WindowRecord, nextWindow) == sizeof(GrafPort) + 72 &&
                  offsetof(WindowRecord, dropReceiver) == sizeof(GrafPort) + 96 &&
                  sizeof(WindowRecord) == sizeof(GrafPort) + 104,
              "the 64-bit layout");

inline constexpr int16_t kUserWindowKind = 8;

// Makes a window record in storage (cleared first) or, for null storage, in a new pointer block: the
// colour port at bounds (global coordinates), structure and content regions at bounds (in minimal
// creation mode the shared regions, also for the update region), a pixel map of the screen depth
// with the window flags and no Win32 window yet, the zoom handle and the title. Window kinds 0 to 16
// of procID join the front of the window list; others stay out of it. behind is not used. Null when
// a part cannot be made (what was made is released), with either storage.
ELVAST_C WindowPtr NewCWindow(void* storage, const Rect* bounds, const uint8_t* title, Boolean visible,
                              int16_t procID, WindowPtr behind, Boolean goAwayFlag, int32_t refCon);
ELVAST_C WindowPtr NewWindow(void* storage, const Rect* bounds, const uint8_t* title, Boolean visible,
                             int16_t procID, WindowPtr behind, Boolean goAwayFlag, int32_t refCon);
// Closes the window (see elvast::toolbox::CloseWindowRecord) and frees its storage with DisposePtr;
// the current port becomes null first when it is this window. Null does nothing.
ELVAST_C void DisposeWindow(WindowPtr window);

namespace elvast::toolbox {

// Takes the window out of the window list; an empty list or a window not in it stays as it is.
void UnlinkWindow(WindowPtr window);
bool IsListedWindow(WindowPtr window);

// Takes the window out of the list, disposes its regions (shared ones excepted), clears the window
// property of its Win32 window and sends it WM_CLOSE (not to hWndMain or the desktop), closes its port
// and disposes its zoom, title and auxiliary handles and its control records.
void CloseWindowRecord(WindowPtr window);

} // namespace elvast::toolbox
