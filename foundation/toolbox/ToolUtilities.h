// Tool utilities: indexed strings and patterns, pictures from bitmaps and device-independent
// bitmaps, icons from Win32 bitmaps, the PackBits run-length coder, bit tests, 16.16 fixed point and
// the rectangle and point arithmetic of QuickDraw. Main thread only.
#pragma once

#include "foundation/toolbox/FixedPoint.h"
#include "foundation/toolbox/Types.h"

typedef Handle PicHandle;

// The list's index-th text (from 1) of 'STR#' listID, length-prefixed; empty when there is none. A
// list is turned into length-prefixed texts in place when first read, and kept in a cache of ten.
ELVAST_C void GetIndString(uint8_t* text, int16_t listID, int16_t index);
ELVAST_C Handle GetString(int16_t id);
ELVAST_C void GetIndPattern(uint8_t* pattern, int16_t listID, int16_t index);
ELVAST_C Handle GetPattern(int16_t id);
ELVAST_C PicHandle GetPicture(int16_t id);
// Draws a bitmap picture ("_BTMP_") or a device-independent one unscaled at the destination's
// top-left in the current port; nothing for other data or data shorter than its header, table and
// rows need.
ELVAST_C void DrawPicture(PicHandle picture, const Rect* destination);
ELVAST_C void KillPicture(PicHandle picture);
ELVAST_C OSErr GetPictInfo(PicHandle picture, void* info, int16_t verb, int16_t colours, int16_t method,
                           int16_t version);
ELVAST_C Handle GetIcon(int16_t iconID);
ELVAST_C PicHandle OpenPicture(const Rect* frame);
ELVAST_C void ClosePicture();
ELVAST_C Handle GetCIcon(int16_t iconID);
ELVAST_C void PlotCIcon(const Rect* rect, Handle icon);
ELVAST_C void DisposeCIcon(Handle icon);

// Packs count bytes in pieces of 127; both pointers advance; answers the new destination. The
// destination needs count + (count + 126) / 127 bytes at most.
ELVAST_C Ptr PackBits(Ptr* source, Ptr* destination, int16_t count);
// Unpacks exactly count bytes; the source advances past what was read.
ELVAST_C void UnpackBits(Ptr* source, Ptr* destination, int16_t count);

ELVAST_C Boolean BitTst(const void* bytes, int32_t bit);
ELVAST_C int16_t LoWord(int32_t value);
ELVAST_C int16_t HiWord(int32_t value);
ELVAST_C Fixed FixMul(Fixed a, Fixed b);
ELVAST_C Fixed FixRatio(int16_t numerator, int16_t denominator);

ELVAST_C void MacSetRect(Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom);
ELVAST_C void MacOffsetRect(Rect* rect, int16_t dh, int16_t dv);
ELVAST_C void MacInsetRect(Rect* rect, int16_t dh, int16_t dv);
ELVAST_C Boolean SectRect(const Rect* a, const Rect* b, Rect* result);
ELVAST_C void MacUnionRect(const Rect* a, const Rect* b, Rect* result);
ELVAST_C Boolean MacPtInRect(Point point, const Rect* rect);
ELVAST_C Boolean EmptyRect(const Rect* rect);
ELVAST_C Boolean MacEqualRect(const Rect* a, const Rect* b);
ELVAST_C Boolean EqualPt(Point a, Point b);
ELVAST_C void SetPt(Point* point, int16_t h, int16_t v);
ELVAST_C void AddPt(Point source, Point* destination);
ELVAST_C void SubPt(Point source, Point* destination);
ELVAST_C Point DeltaPoint(Point a, Point b);
// Degrees clockwise from straight up (1 to 360) of the point around the rectangle's centre.
ELVAST_C void PtToAngle(const Rect* rect, Point point, int16_t* angle);
