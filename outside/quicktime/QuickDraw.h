// QuickTime stand-in: the QuickDraw calls beside the ports of WindowPorts.h: rectangles, rectangular
// regions, the current graphics port and device, colour tables, copying pixels between buffers, and
// recorded pictures.
#pragma once

#include "outside/quicktime/Movies.h"
#include "outside/quicktime/WindowPorts.h"

#include <cstdint>

namespace qt {

// Rectangles: empty when bottom <= top or right <= left; moved by a horizontal and vertical distance;
// set from left, top, right and bottom (QuickDraw's argument order).
bool EmptyRect(const Rect* rect);
void OffsetRect(Rect* rect, int16_t dh, int16_t dv);
void SetRect(Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom);

// A region is a handle of its record, little-endian as in memory: its size (10 for a rectangle) at byte
// 0 and its bounding box (top, left, bottom, right) at byte 2. RectRgn makes the region the rectangle
// (an empty rectangle gives the empty region, box all 0).
inline constexpr int32_t kRectRegionBytes = 10;
using RgnHandle = Handle;
void RectRgn(RgnHandle region, const Rect* rect);

// A point of the current port to screen coordinates: the port's window's client origin added (ports of
// no window lie at the origin).
void LocalToGlobal(Point* point);

// The current port as QuickDraw's graphics-port calls know it: the same as the GWorld calls' port.
using GrafPtr = GWorldPtr;
void GetPort(GrafPtr* port);
void MacSetPort(GrafPtr port);
// Closes a colour port the caller opened in its own memory: the buffers here need no closing, so the
// port is only no longer current.
void CloseCPort(GrafPtr port);

// Graphics devices: one main device of 32-bit direct colour, which every buffer draws through. Its
// attributes are bits 0..31 set or cleared by SetDeviceAttribute.
struct GDeviceRecord {
    int16_t pixelSize = 32;
    uint32_t attributes = 0;
};
using GDHandle = GDeviceRecord*;
GDHandle GetMainDevice();
GDHandle GetGWorldDevice(GWorldPtr world);
// The current device (null: the main one) and its attributes.
void SetGDevice(GDHandle device);
GDHandle GetGDeviceForTesting();
void SetDeviceAttribute(GDHandle device, int16_t attribute, bool value);

// Colour tables are handles holding the table as a movie file does: 32-bit seed, 16-bit flags, 16-bit
// entry count less one, then per entry a 16-bit value and 16-bit red, green and blue, all big-endian.
// The buffers here are all direct colour, so a changed table changes nothing drawn.
using CTabHandle = Handle;
void CTabChanged(CTabHandle table);

// Copies the source rectangle of one buffer into the destination rectangle of another (scaled nearest
// pixel first, clipped to both buffers and to the mask region's box when there is one). Both buffers
// must have the same pixel size ('24BG', or 32-bit 'BGRA' and ARGB, copied byte for byte); any other
// pair copies nothing. Transfer modes are all taken as srcCopy (0), the one mode a direct-colour copy
// needs. The result goes to QDError.
inline constexpr int16_t srcCopy = 0;
void CopyBits(GWorldPtr source, GWorldPtr destination, const Rect* sourceRect, const Rect* destinationRect,
              int16_t mode, RgnHandle mask);
OSErr QDError();

// Recording QuickDraw drawing into a picture: nothing here draws through QuickDraw into a picture, so
// OpenPicture answers null (QDError noMemForPictPlaybackErr) and ClosePicture does nothing.
inline constexpr OSErr noMemForPictPlaybackErr = -145;
PicHandle OpenPicture(const Rect* frame);
void ClosePicture();

} // namespace qt
