// TextEdit over edit controls: each record owns a Win32 child window ("JM_Edit" to edit, "JM_Static"
// to display) in the current port's window, and the text and selection are copied between the two
// on request. The record holds one CR per line break, the window CR LF pairs. Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

#include "outside/win32-ui/Windows.h"

#include <cstddef>

struct GrafPort;

typedef Boolean (*WordBreakProcPtr)(Ptr text, int16_t charPos);
typedef Boolean (*TEClickLoopProcPtr)();
typedef int32_t (*TEHookProcPtr)();

// The bytes the text handle holds, its terminator included; texts keep at most one byte less.
inline constexpr int32_t kTETextCapacity = 0x7FFF;
inline constexpr int16_t kTELineStartCount = 16001;
// The control ID of every TextEdit window.
inline constexpr int32_t kTEControlId = 999;

// The Toolbox's TextEdit record, then the window and the frame kind of this library, in field order
// with natural alignment (pointers are 8 bytes here: 32152 bytes, 32112 on the 32-bit platform).
struct TERec {
    Rect destRect; // local coordinates
    Rect viewRect;
    Rect selRect; // empty
    int16_t lineHeight;
    int16_t fontAscent;
    Point selPoint;
    int16_t selStart; // the record's offsets (a CR counts one)
    int16_t selEnd;
    int16_t active;
    WordBreakProcPtr wordBreak;
    TEClickLoopProcPtr clickLoop;
    int32_t clickTime;
    int16_t clickLoc;
    int32_t caretTime;
    int16_t caretState;
    int16_t just; // -1 right, 1 centre, otherwise left
    int16_t teLength;
    Handle hText; // kTETextCapacity bytes, NUL-terminated
    Handle hDispText;
    int16_t clikStuff;
    int16_t crOnly;
    int16_t txFont;
    int16_t txFace;
    int16_t txMode;
    int16_t txSize;
    GrafPort* inPort;
    TEHookProcPtr highHook;
    TEHookProcPtr caretHook;
    int16_t nLines;                        // 1 + the CRs of the text last read back from the window
    int16_t lineStarts[kTELineStartCount]; // the first is 0, the rest are not kept up to date
    win32::Hwnd window;                    // 0 when none
    // Set by the record's owner, never by the library: which keys the window hands to its parent
    // and how TEUpdate frames it (see TEUpdate).
    int16_t frameKind;
};
static_assert(offsetof(TERec, selStart) == 32 && offsetof(TERec, wordBreak) == 40 &&
                  offsetof(TERec, teLength) == 72 && offsetof(TERec, hText) == 80 &&
                  offsetof(TERec, inPort) == 112 && offsetof(TERec, nLines) == 136 &&
                  offsetof(TERec, lineStarts) == 138 && offsetof(TERec, window) == 32140 &&
                  offsetof(TERec, frameKind) == 32144 && sizeof(TERec) == 32152,
              "the 64-bit layout");
typedef TERec* TEPtr;
typedef TEPtr* TEHandle;

// A new record in a relocatable handle, its window made in the window of the current port's pixel
// map at the destination's top-left and the view's size (less the port rectangle's top-left), not
// visible until TEUpdate. TENew makes a "JM_Edit" field: multi-line with a vertical scroll bar for a
// view more than 22 pixels tall (style 0x402100C4), else one line. TENewStatic makes a plain
// "JM_Static" child. Null, with nothing left allocated, when the record, its text or its window
// cannot be made. Both leave the port's font selected.
ELVAST_C TEHandle TENew(const Rect* destRect, const Rect* viewRect);
ELVAST_C TEHandle TENewStatic(const Rect* destRect, const Rect* viewRect);
// Destroys the window and frees the text and the record; null is ignored.
ELVAST_C void TEDispose(TEHandle record);
ELVAST_C void TEActivate(TEHandle record); // a visible "JM_Edit" window is enabled too
ELVAST_C void TEDeactivate(TEHandle record);
// Text length = the window's text read into the text handle as it is (CR LF pairs kept); nothing
// else changes. The key is not used.
ELVAST_C void TEKey(int16_t key, TEHandle record);
// WM_COPY, WM_CUT, WM_PASTE to the window, when there is one.
ELVAST_C void TECopy(TEHandle record);
ELVAST_C void TECut(TEHandle record);
ELVAST_C void TEPaste(TEHandle record);
// The text into the record (at most 32766 bytes kept, cut before a double-byte character that would
// be split) and, with each lone CR or LF made a CR LF pair, into the window. The line count waits
// for the next read-back.
ELVAST_C void TESetText(const void* text, int32_t length, TEHandle record);
// Reads the record back from the window and answers the text handle (null for a null record).
ELVAST_C Handle TEGetText(TEHandle record);
// Draws the text wrapped at word ends in the box of the current port: right-aligned for -1, centred
// for 1, else left-aligned.
ELVAST_C void TETextBox(const void* text, int32_t length, const Rect* box, int16_t justification);
// Only for a "JM_Static" window: its alignment becomes right (-1), centre (1) or left, and the record
// keeps the argument; an alignment the window has already changes nothing.
ELVAST_C void TESetAlignment(int16_t justification, TEHandle record);
// The height of the lines from start to end (at most the field's line count): lines x character
// height + (lines - 1) x external leading of the window's font; 0 without a window or for no lines.
ELVAST_C int32_t TEGetHeight(int32_t endLine, int32_t startLine, TEHandle record);
// Frames the window by its kind (see the source), places it on the intersection of the view and
// destination rectangles and shows it. The update rectangle is not used.
ELVAST_C void TEUpdate(const void* update, TEHandle record);
// Selects record offsets start to end; in a "JM_Edit" window, after reading the record back, the
// offsets are kept within the text and raised by the CRs before them (the window's offsets count CR LF
// as two), and the record keeps those raised offsets.
ELVAST_C void TESetSelect(int32_t start, int32_t end, TEHandle record);

// Stubs: nothing done, fixed results, reported through StubError.
ELVAST_C void TEClick(Point point, Boolean extend, TEHandle record);
ELVAST_C void TEGetStyle(int16_t offset, void* style, int16_t* lineHeight, int16_t* fontAscent,
                         TEHandle record);
ELVAST_C void TEDelete(TEHandle record);
ELVAST_C void TEInsert(const void* text, int32_t length, TEHandle record);
ELVAST_C Boolean TEContinuousStyle(int16_t* mode, void* style, TEHandle record);
ELVAST_C int16_t TEGetOffset(Point point, TEHandle record);
ELVAST_C Point TEGetPoint(int16_t offset, TEHandle record);
// Nothing done, nothing reported.
ELVAST_C void TESetClickLoop(TEClickLoopProcPtr procedure, TEHandle record);
ELVAST_C void TEAutoView(Boolean automatic, TEHandle record);
ELVAST_C void TEInit();
ELVAST_C void TEIdle(TEHandle record);
ELVAST_C void TECalText(TEHandle record);
ELVAST_C OSErr TEFromScrap();
ELVAST_C OSErr TEToScrap();

namespace elvast::toolbox {

// Whether an edit field takes typed Return and Tab: a record of frame kind 8; without a record, a
// rectangle more than 22 pixels tall (the Dialog Manager's test for its edit items).
bool IsMultiLineEdit(TEHandle record, const Rect* rect);

} // namespace elvast::toolbox
