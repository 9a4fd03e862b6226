// The Drag Manager over OLE drag and drop: drag references with items and flavours, tracking and
// receive handlers per window (the window becomes an OLE drop target), drag outlines, and files
// dropped from other programs as items with one 'hfs ' flavour each. Main thread only: the drag loop
// calls the handlers on the thread that started it.
#pragma once

#include "foundation/toolbox/Regions.h"
#include "foundation/toolbox/Types.h"

#include <cstddef>

struct DragObject; // a reference-counted drag; also the OLE data object of its own drag loop
typedef DragObject* DragRef;
typedef uint32_t DragItemRef;
typedef OSType FlavorType;
typedef uint32_t FlavorFlags;
typedef uint32_t DragAttributes;
struct WindowRecord;
typedef WindowRecord* WindowPtr;

// Tracking handler messages, in the order a drag meets a window.
inline constexpr int16_t kDragTrackingEnterHandler = 1;
inline constexpr int16_t kDragTrackingEnterWindow = 2;
inline constexpr int16_t kDragTrackingInWindow = 3;
inline constexpr int16_t kDragTrackingLeaveWindow = 4;
inline constexpr int16_t kDragTrackingLeaveHandler = 5;
// Drawing procedure messages.
inline constexpr int16_t kDragRegionBegin = 1;
inline constexpr int16_t kDragRegionDraw = 2;
inline constexpr int16_t kDragRegionHide = 3;
inline constexpr int16_t kDragRegionIdle = 4;
inline constexpr int16_t kDragRegionEnd = 5;
// Attribute bits.
inline constexpr DragAttributes kDragHasLeftSenderWindow = 1;
inline constexpr DragAttributes kDragInsideSenderApplication = 2;
inline constexpr DragAttributes kDragInsideSenderWindow = 4;
// Results.
inline constexpr OSErr kBadDragItemErr = -1851;
inline constexpr OSErr kBadDragFlavorErr = -1852;
inline constexpr OSErr kDuplicateFlavorErr = -1853;
inline constexpr OSErr kCantGetFlavorErr = -1854;
inline constexpr OSErr kDuplicateHandlerErr = -1855;
inline constexpr OSErr kHandlerNotFoundErr = -1856;
inline constexpr OSErr kUserCanceledErr = -128;

// The 'hfs ' flavour of a dropped file: 276 bytes, the file type (a four-character code as a 32-bit
// value in memory order) at 0, the creator (0) at 4, the Finder flags (0, 16 bits) at 8, the file's
// FSSpec at 10, zeros after it.
inline constexpr FlavorType kFlavorTypeHFS = 0x68667320; // 'hfs '
inline constexpr size_t kHFSFlavorSize = 276;
inline constexpr size_t kHFSFlavorSpecOffset = 10;

typedef OSErr (*DragTrackingHandler)(int16_t message, WindowPtr window, void* refCon, DragRef drag);
typedef OSErr (*DragReceiveHandler)(WindowPtr window, void* refCon, DragRef drag);
// Show region and origin, hide region and origin (null regions where the message has none).
typedef OSErr (*DragDrawingProcPtr)(int16_t message, RgnHandle showRegion, Point showOrigin,
                                    RgnHandle hideRegion, Point hideOrigin, void* refCon, DragRef drag);

// A new drag (one reference, the caller's) whose source window is the Win32 window under the
// cursor; -108 without memory.
ELVAST_C OSErr NewDrag(DragRef* drag);
// Drops the caller's reference; the drag lives on while a drop receiver still holds it.
ELVAST_C OSErr DisposeDrag(DragRef drag);
// Adds the item when new and the flavour with a copy of the data (in task memory); -1853 when the item
// has that type already, -108 when the copy cannot be made.
ELVAST_C OSErr AddDragItemFlavor(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size,
                                 FlavorFlags flags);
ELVAST_C OSErr CountDragItems(DragRef drag, uint16_t* count);
// The reference of the index-th item (from 1); -1851 outside 1 ... count.
ELVAST_C OSErr GetDragItemReferenceNumber(DragRef drag, uint16_t index, DragItemRef* item);
ELVAST_C OSErr CountDragItemFlavors(DragRef drag, DragItemRef item, uint16_t* count);
ELVAST_C OSErr GetFlavorType(DragRef drag, DragItemRef item, uint16_t index, FlavorType* type);
// Copies min(*size, data size - offset) bytes from the offset; when fewer than asked, *size becomes
// the bytes given. -1851 no such item, -1852 no such flavour, -1854 no data beyond the offset, -108
// without the task allocator.
ELVAST_C OSErr GetFlavorData(DragRef drag, DragItemRef item, FlavorType type, void* buffer, Size* size,
                             uint32_t offset);
ELVAST_C OSErr GetDragAttributes(DragRef drag, DragAttributes* attributes);
ELVAST_C OSErr SetDragDrawingProc(DragRef drag, DragDrawingProcPtr procedure, void* refCon);
ELVAST_C OSErr SetDragMouse(DragRef drag, Point pinned);
// Either output may be null. Points are relative to hWndMain's client area.
ELVAST_C OSErr GetDragMouse(DragRef drag, Point* mouse, Point* pinned);
// Runs the system's drag loop with the drag as its data object and copy as the only effect, from the
// event's point with the region as the drag region (moved with the mouse while the outline is drawn).
// 0 dropped, -128 cancelled (or the loop failed unexpectedly), -108 without memory, -50 other failures.
ELVAST_C OSErr TrackDrag(DragRef drag, const EventRecord* event, RgnHandle region);
// Paints the drag region, when there is one, in XOR gray on the Window Manager port.
ELVAST_C OSErr RefreshDrag(DragRef drag);
// Installs the window's handler of that kind, making its drop receiver and registering its Win32
// window as a drop target on the first: -1855 for a second handler of the kind (or a window
// registered elsewhere), -108 without memory, -50 for other failures (a window without a Win32
// window among them).
ELVAST_C OSErr InstallTrackingHandler(DragTrackingHandler handler, WindowPtr window, void* refCon);
ELVAST_C OSErr InstallReceiveHandler(DragReceiveHandler handler, WindowPtr window, void* refCon);
// -1856 when none is installed; the handler argument is not compared. The last handler's removal
// revokes the window as a drop target and frees its receiver.
ELVAST_C OSErr RemoveTrackingHandler(DragTrackingHandler handler, WindowPtr window);
ELVAST_C OSErr RemoveReceiveHandler(DragReceiveHandler handler, WindowPtr window);
// No drawing; 0.
ELVAST_C OSErr ShowDragHilite(DragRef drag, RgnHandle region, Boolean inside);
ELVAST_C OSErr DragPreScroll(DragRef drag, int16_t dh, int16_t dv);
ELVAST_C OSErr HideDragHilite(DragRef drag);
ELVAST_C OSErr DragPostScroll(DragRef drag);
ELVAST_C OSErr UpdateDragHilite(DragRef drag, RgnHandle region);
