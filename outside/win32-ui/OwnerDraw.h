// Owner-drawn controls of the user-interface stand-in: the measure and draw records a control sends
// its parent (WM_MEASUREITEM, WM_DRAWITEM), and the drawing calls owners use in them: rectangle
// fills, the focus rectangle and text placed in a rectangle.
#pragma once

#include <cstdint>

#include "outside/gdi/Brushes.h"
#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/Windows.h"

namespace win32 {

// Sent to the parent, wParam the control's identifier and lParam the record: an owner-drawn combo
// box (kCbsOwnerDrawFixed) asks once, when it is created, for the size of its items; it asks for the
// item in its selection field to be drawn each time it paints (itemID kNoItem when nothing is
// selected), into its own memory device context.
inline constexpr uint32_t kWmDrawItem = 0x002B;
inline constexpr uint32_t kWmMeasureItem = 0x002C;
// Combo box styles: an owner-drawn list of one item height, keeping the texts of its items.
inline constexpr uint32_t kCbsDropDownList = 0x0003;
inline constexpr uint32_t kCbsOwnerDrawFixed = 0x0010;
inline constexpr uint32_t kCbsHasStrings = 0x0200;
// The item height the owner answered (wParam 0: the list's items); kCbErr for a box not owner-drawn.
inline constexpr uint32_t kCbGetItemHeight = 0x0154;

inline constexpr uint32_t kOdtComboBox = 3;
inline constexpr uint32_t kOdaDrawEntire = 1;
inline constexpr uint32_t kOdaSelect = 2;
inline constexpr uint32_t kOdaFocus = 4;
inline constexpr uint32_t kOdsSelected = 0x0001;
inline constexpr uint32_t kOdsFocus = 0x0010;
inline constexpr uint32_t kOdsComboBoxEdit = 0x1000; // the item of the selection field
inline constexpr uint32_t kNoItem = 0xFFFFFFFF;

struct MeasureItemStruct {
    uint32_t ctlType = 0;
    uint32_t ctlID = 0;
    uint32_t itemID = 0;
    uint32_t itemWidth = 0;  // pixels, set by the owner
    uint32_t itemHeight = 0; // pixels, set by the owner (the stand-in's default: 16)
    uintptr_t itemData = 0;
};

struct DrawItemStruct {
    uint32_t ctlType = 0;
    uint32_t ctlID = 0;
    uint32_t itemID = 0; // kNoItem: none
    uint32_t itemAction = 0;
    uint32_t itemState = 0;
    Hwnd hwndItem = 0;
    gdi::HDC hDC = nullptr;
    Rect rcItem;            // in the dc's coordinates
    uintptr_t itemData = 0; // the item's value (kCbSetItemData)
};

// Paints the rectangle (right and bottom edges excluded) with the brush; false for a bad dc, brush
// or rectangle.
bool FillRect(gdi::HDC dc, const Rect* rect, gdi::HBRUSH brush);
// Paints the rectangle's one-pixel border (inside it) with the brush; an empty rectangle paints
// nothing. False for a bad dc, brush or rectangle.
bool FrameRect(gdi::HDC dc, const Rect* rect, gdi::HBRUSH brush);
// Moves the rectangle by (dx, dy); false for a null rectangle.
bool OffsetRect(Rect* rect, int32_t dx, int32_t dy);
// Inverts the rectangle's one-pixel border on the dots of a checkerboard anchored at the device
// origin (pixels whose x + y is even), so that a second call takes it away; false for a bad dc.
bool DrawFocusRect(gdi::HDC dc, const Rect* rect);

// Formats of DrawTextA. Without kDtSingleLine text is still drawn on one line; "&" prefixes are
// always drawn as they are (kDtNoPrefix).
inline constexpr uint32_t kDtLeft = 0x0000;
inline constexpr uint32_t kDtCenter = 0x0001;
inline constexpr uint32_t kDtRight = 0x0002;
inline constexpr uint32_t kDtVCenter = 0x0004;
inline constexpr uint32_t kDtBottom = 0x0008;
inline constexpr uint32_t kDtWordBreak = 0x0010;
inline constexpr uint32_t kDtSingleLine = 0x0020;
inline constexpr uint32_t kDtExpandTabs = 0x0040; // accepted; tabs are drawn as they are
inline constexpr uint32_t kDtNoPrefix = 0x0800;
// Draws count bytes of text (-1: up to its NUL) in the dc's font and text colour, placed in the
// rectangle by the format and cut to it; answers the text's height in pixels, 0 for a bad dc,
// rectangle or text. With kDtWordBreak (and without kDtSingleLine) the text is laid out from the
// rectangle's top in lines: a new line at each CR LF, CR or LF, and where a line would be wider than
// the rectangle after the last space that fits (a word wider than the rectangle stands alone); each
// line is placed by the horizontal format, one font height (the dc's text metrics) below the one
// before, and the answer is the lines' height.
int32_t DrawTextA(gdi::HDC dc, const char* text, int32_t count, const Rect* rect, uint32_t format);

} // namespace win32
