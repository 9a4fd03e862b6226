// Window records: making them over a colour port, the window list, and closing them.
#include "foundation/toolbox/WindowRecords.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/WindowManager.h"

#include <cstring>

namespace {

// Two 8-byte rectangles, user state then standard state, as ZoomWindow reads them.
constexpr Size kZoomStateBytes = 16;
// A length byte and up to 255 characters, the longest length-prefixed text.
constexpr Size kTitleBytes = 256;
constexpr int16_t kLastListedProcID = 16;

using elvast::toolbox::SharedRegion;
using elvast::toolbox::SharedRegionOf;

bool IsShared(RgnHandle region) {
    // The null test comes first because a shared region may itself be null, and an empty field
    // would then compare equal to it.
    return region != nullptr && (region == SharedRegionOf(SharedRegion::Structure) ||
                                 region == SharedRegionOf(SharedRegion::Content) ||
                                 region == SharedRegionOf(SharedRegion::Update));
}

// A new region, or the shared one while minimal creation mode borrows them.
RgnHandle WindowRegion(SharedRegion which) {
    // A borrowed region is the same handle in each record that borrows it, so setting it through
    // one window changes it for the others. If no shared region exists, a new one is made even in
    // minimal creation mode.
    RgnHandle shared = SharedRegionOf(which);
    return elvast::toolbox::MinimalCreationActive() && shared != nullptr ? shared : NewRgn();
}

void DisposeUnlessShared(RgnHandle& region) {
    if (region != nullptr && !IsShared(region)) DisposeRgn(region);
    // The field is cleared through the reference even when the region was only borrowed, so a
    // second release finds nothing to do.
    region = nullptr;
}

// Releases the record's own parts after a failure, before or after its port was opened.
void ReleaseParts(WindowRecord& record, bool portOpened) {
    // Fields still null are skipped, so this works at whatever step creation stopped, provided the
    // record was zeroed at the start.
    DisposeUnlessShared(record.updateRgn);
    if (record.titleHandle != nullptr) DisposeHandle(record.titleHandle);
    if (record.dataHandle != nullptr) DisposeHandle(record.dataHandle);
    record.titleHandle = nullptr;
    record.dataHandle = nullptr;
    DisposeUnlessShared(record.strucRgn);
    DisposeUnlessShared(record.contRgn);
    if (portOpened) CloseCPort(&record.port);
}

} // namespace

WindowPtr NewCWindow(void* storage, const Rect* bounds, const uint8_t* title, Boolean visible, int16_t procID,
                     WindowPtr, Boolean goAwayFlag, int32_t refCon) {
    if (bounds == nullptr) return nullptr;
    WindowRecord* record = storage != nullptr ? static_cast<WindowRecord*>(storage)
                                              : reinterpret_cast<WindowRecord*>(NewPtr(sizeof(WindowRecord)));
    if (record == nullptr) return nullptr;
    // Zeroing must come before anything can fail, since ReleaseParts takes each non-null field for
    // something to release.
    std::memset(static_cast<void*>(record), 0, sizeof(WindowRecord));
    // Whatever failed, no window is answered: caller storage holding a half-made record would be
    // taken for a window.
    const auto fail = [&](bool portOpened) -> WindowPtr {
        ReleaseParts(*record, portOpened);
        // Only a block allocated here is freed; caller storage stays with the caller.
        if (storage == nullptr) DisposePtr(reinterpret_cast<Ptr>(record));
        return nullptr;
    };
    record->windowKind = kUserWindowKind;
    record->strucRgn = WindowRegion(SharedRegion::Structure);
    record->contRgn = WindowRegion(SharedRegion::Content);
    if (record->strucRgn == nullptr || record->contRgn == nullptr) return fail(false);
    RectRgn(record->strucRgn, bounds);
    RectRgn(record->contRgn, bounds);
    record->windowDefProc = procID;
    record->visible = visible;
    record->goAwayFlag = goAwayFlag;
    record->refCon = refCon;

    OpenCPort(&record->port);
    if (QDError() != 0 || record->port.colour.portPixMap == nullptr) return fail(false);
    record->port.notAWindow = 0;
    PixMap& map = **record->port.colour.portPixMap;
    const int32_t width = int32_t(bounds->right) - bounds->left;
    const int32_t height = int32_t(bounds->bottom) - bounds->top;
    // Bits are rounded up to whole bytes and then to a multiple of 4. A width of 101 at 8 bits
    // gives 101 bytes and a row of 104; at 24 bits it gives 303 and 304.
    const int32_t rowBytes = ((width * gbits_per_pixel + 7) / 8 + 3) & ~3;
    map.window = 0;
    map.pixelSize = gbits_per_pixel;
    map.cmpSize = gbits_per_pixel;
    map.bounds = Rect{int16_t(-bounds->top), int16_t(-bounds->left), int16_t(-bounds->top + height),
                      int16_t(-bounds->left + width)};
    if (!elvast::toolbox::SetPixRowBytes(map, rowBytes, true)) return fail(true);
    record->port.portRect = *bounds;
    RectRgn(record->port.visRgn, &record->port.portRect);

    record->dataHandle = NewHandleClear(kZoomStateBytes);
    record->titleHandle = NewHandleClear(kTitleBytes);
    record->updateRgn = WindowRegion(SharedRegion::Update);
    if (record->dataHandle == nullptr || record->titleHandle == nullptr || record->updateRgn == nullptr)
        return fail(true);
    // The length byte is copied too, at most 256 bytes in all, which just fits the handle.
    if (title != nullptr) std::memcpy(*record->titleHandle, title, size_t(title[0]) + 1);

    // Procedure IDs 0 to 16 enter the list at its head; the behind argument is not used. Others
    // stay unlisted, so BringToFront and SendBehind ignore them.
    if (procID >= 0 && procID <= kLastListedProcID) {
        // Linking a record that is already the head to itself would make a loop that the list
        // walks could not leave.
        if (gFrontWindow != record) {
            record->nextWindow = gFrontWindow;
            gFrontWindow = record;
        }
        record->port.windowReserved = 0;
    } else {
        record->port.windowReserved = 1;
    }
    AdjustStrucRgn(record); // structure and content follow a Win32 window once the client gives it one
    return record;
}

WindowPtr NewWindow(void* storage, const Rect* bounds, const uint8_t* title, Boolean visible, int16_t procID,
                    WindowPtr behind, Boolean goAwayFlag, int32_t refCon) {
    return NewCWindow(storage, bounds, title, visible, procID, behind, goAwayFlag, refCon);
}

void DisposeWindow(WindowPtr window) {
    if (window == nullptr) return;
    // The current port must not go on pointing into a record that is about to be freed.
    if (qd.thePort == &window->port) qd.thePort = nullptr;
    elvast::toolbox::CloseWindowRecord(window);
    // This frees the record's block, so it suits records NewCWindow allocated. CloseWindowRecord
    // releases the parts and leaves the block alone.
    DisposePtr(reinterpret_cast<Ptr>(window));
}

namespace elvast::toolbox {

void UnlinkWindow(WindowPtr window) {
    // The walk holds the address of the link and not of the record, so removing the head needs no
    // special case. A window that is not listed is left unchanged.
    for (WindowPtr* link = &gFrontWindow; *link != nullptr; link = &(*link)->nextWindow) {
        if (*link == window) {
            *link = window->nextWindow;
            window->nextWindow = nullptr;
            return;
        }
    }
}

bool IsListedWindow(WindowPtr window) {
    // The argument is only compared and not read through, so null or a pointer to a closed record
    // is simply answered false.
    for (WindowPtr w = gFrontWindow; w != nullptr; w = w->nextWindow)
        if (w == window) return true;
    return false;
}

void CloseWindowRecord(WindowPtr window) {
    if (window == nullptr) return;
    // Taken off the list first, so that code run by the close message below no longer meets the
    // record there.
    UnlinkWindow(window);
    DisposeUnlessShared(window->updateRgn);
    DisposeUnlessShared(window->strucRgn);
    DisposeUnlessShared(window->contRgn);
    // The Win32 window is the client's: it is unlinked from the record and asked to close.
    const win32::Hwnd hwnd = GetMacWindowPtrHwnd(window);
    // The main window and the system's desktop window can be attached to a record too, but must
    // outlive it, so they are not asked to close.
    if (hwnd != 0 && hwnd != hWndMain && hwnd != win32::GetDesktopWindow()) {
        // The link back to the record goes before the message is sent. Sending runs the window's
        // handler at once, and it must not find a record whose regions are already gone.
        ClearHwndMacWindowPtr(hwnd);
        win32::SendMessageA(hwnd, win32::kWmClose, 0, 0);
    }
    // The port lets go of the window's dc and forgets it before closing.
    if (window->port.colour.portPixMap != nullptr && *window->port.colour.portPixMap != nullptr) {
        PixMap& map = **window->port.colour.portPixMap;
        // Only a dc borrowed from a window is handed back here; one the map owns is left as it is.
        if (map.dc != nullptr && !map.ownsDC && map.window != 0) {
            win32::ReleaseDC(map.window, map.dc);
            map.dc = nullptr;
        }
        map.window = 0;
    }
    CloseCPort(&window->port);
    if (window->dataHandle != nullptr) DisposeHandle(window->dataHandle);
    if (window->titleHandle != nullptr) DisposeHandle(window->titleHandle);
    if (window->auxiliary != nullptr) DisposeHandle(window->auxiliary);
    window->dataHandle = nullptr;
    window->titleHandle = nullptr;
    window->auxiliary = nullptr;
    // Control records: each begins with the next control's handle; their child windows go with the
    // parent window.
    for (Handle control = window->controlList; control != nullptr;) {
        // The next handle is read before the current control is disposed of, since it lies inside
        // that control's data. An empty handle ends the chain.
        Handle next = *control != nullptr ? *reinterpret_cast<Handle*>(*control) : nullptr;
        DisposeHandle(control);
        control = next;
    }
    window->controlList = nullptr;
}

} // namespace elvast::toolbox
