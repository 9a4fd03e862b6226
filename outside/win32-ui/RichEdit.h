// The rich-text edit control of the user-interface stand-in ("RichEdit20A", also registered as the
// older "RichEdit"): its text with a character format per byte, a selection, the format new text
// takes, a background colour, a text limit and mode, streaming in and out (plain text or a subset of
// rich text) and formatting a range of its text onto a device context, measuring or drawing.
// The in-process modules "RichEd20" and "RichEd32" are entered at load, so that loading either by
// name succeeds; both classes exist whether or not they are loaded.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/Windows.h"

namespace win32 {

inline constexpr char kRichEditClass[] = "RichEdit20A";
inline constexpr char kRichEdit1Class[] = "RichEdit";

// A character format: which fields the mask names, the effects, the height in twips and the colour.
// The face name is taken and kept but text is drawn in the configuration's default face.
struct CharFormatA {
    uint32_t size = 0; // bytes of the record, set by the caller
    uint32_t mask = 0;
    uint32_t effects = 0;
    int32_t height = 0; // twips (1/1440 inch)
    int32_t offset = 0; // not used
    uint32_t textColor = 0;
    uint8_t charSet = 0;
    uint8_t pitchAndFamily = 0;
    char faceName[32] = {};
};
inline constexpr uint32_t kCfmBold = 0x00000001;
inline constexpr uint32_t kCfmItalic = 0x00000002;
inline constexpr uint32_t kCfmUnderline = 0x00000004;
inline constexpr uint32_t kCfmStrikeOut = 0x00000008;
inline constexpr uint32_t kCfmFace = 0x20000000;
inline constexpr uint32_t kCfmColor = 0x40000000;
inline constexpr uint32_t kCfmSize = 0x80000000;
inline constexpr uint32_t kCfeBold = 0x00000001;
inline constexpr uint32_t kCfeItalic = 0x00000002;
inline constexpr uint32_t kCfeUnderline = 0x00000004;
inline constexpr uint32_t kCfeStrikeOut = 0x00000008;
inline constexpr uint32_t kCfeAutoColor = 0x40000000; // the colour is the system's window text colour
inline constexpr WParam kScfDefault = 0;
inline constexpr WParam kScfSelection = 1;
inline constexpr WParam kScfAll = 4; // every character and the default format
// The format a new control starts with: nothing set, 10 points, the automatic colour.
inline constexpr int32_t kRichDefaultHeight = 200;

// kEmSetSel (Windows.h): wParam start, lParam end (-1: the end).
inline constexpr uint32_t kEmGetRect = 0x00B2;       // lParam: Rect to fill with the formatting rectangle
inline constexpr uint32_t kEmSetRect = 0x00B3;       // lParam: the formatting rectangle (kept only)
inline constexpr uint32_t kEmReplaceSel = 0x00C2;    // lParam: the text, in the selection's format
inline constexpr uint32_t kEmExLimitText = 0x0435;   // lParam: most characters (0: 65536); the
                                                     // text already there stays
inline constexpr uint32_t kEmFormatRange = 0x0439;   // below
inline constexpr uint32_t kEmGetCharFormat = 0x043A; // wParam: kScfDefault or kScfSelection, lParam: record
inline constexpr uint32_t kEmSetBkgndColor = 0x0443; // wParam 0: lParam 0x00BBGGRR, else the system's
                                                     // window colour; answers the colour before
inline constexpr uint32_t kEmSetCharFormat = 0x0444; // wParam: kScf..., lParam: record
inline constexpr uint32_t kEmStreamIn = 0x0449;      // below
inline constexpr uint32_t kEmStreamOut = 0x044A;
inline constexpr uint32_t kEmSetTextMode = 0x0459; // wParam: the mode; 0, or 1 when text is there
inline constexpr uint32_t kEmGetTextMode = 0x045A;
inline constexpr uint32_t kTmRichText = 0x0002;
inline constexpr uint32_t kTmMultiLevelUndo = 0x0008;
inline constexpr uint32_t kTmMultiCodePage = 0x0020;

// Streaming: wParam the format (kSfText or kSfRtf, with kSffPlainRtf and kSffSelection), lParam an
// EditStream. In, the callback is asked for up to `count` bytes at a time until it gives 0 or fails;
// the text read replaces the selection (kSffSelection) or all text, cut to the text limit, and the
// answer is the number of characters read in. Out, the callback is offered the text in pieces; one
// that takes fewer bytes than offered, or answers nonzero, stops the stream (`error` then holds the
// answer, or 1), and the answer is the bytes it took. Rich text in carries: \rtf1, \fsN, \colortbl
// with \redN \greenN \blueN entries, \cfN, \b, \i, \ul (\ulnone), \strike, \plain, \par, \tab,
// \'hh, \\ \{ \} and groups; other control words are skipped, other destinations ({\* ...},
// \fonttbl, \stylesheet, \info, \pict) dropped. A text that does not begin with "{\rtf" is read as
// plain text; a group left open ends with the text. Out, rich text is written in the same subset.
inline constexpr WParam kSfText = 0x0001;
inline constexpr WParam kSfRtf = 0x0002;
inline constexpr WParam kSffPlainRtf = 0x4000;
inline constexpr WParam kSffSelection = 0x8000;
using EditStreamCallback = uint32_t (*)(uintptr_t cookie, uint8_t* buffer, int32_t count, int32_t* done);
struct EditStream {
    uintptr_t cookie = 0;
    uint32_t error = 0;
    EditStreamCallback callback = nullptr;
};

// EM_FORMATRANGE: wParam nonzero draws, 0 measures only; lParam a FormatRange (null: forget the
// layout cache, answer 0). The characters from min to max (-1: the end) are laid out in `rect`
// (twips; the dc's pixels per inch and mapping take them to device pixels) in lines broken at
// spaces (a word wider than a line at characters), each line as high as its tallest font, the
// fonts sized by their twips through the same mapping. Drawing fills each line's band across the
// rectangle with the control's background colour and draws the characters in their colours over it
// (one bit per pixel, as the GDI stand-in draws text). The answer is the index after the last
// character whose line fits in the rectangle's height.
struct CharRange {
    int32_t min = 0;
    int32_t max = 0;
};
struct FormatRange {
    gdi::HDC dc = nullptr;
    gdi::HDC targetDc = nullptr; // measuring device; the drawing dc measures here
    Rect rect;                   // twips
    Rect page;                   // twips; not used
    CharRange range;
};

// The control's window procedure (registered with the system classes).
LResult RichEditProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam);

// For tests: the control's text as runs of equal boldness, in order, its background colour, and the
// runs with every field of their format (height in twips, colour 0x00BBGGRR with the automatic
// colour as the system's window text colour).
std::vector<std::pair<std::string, bool>> RichEditRuns(Hwnd window);
uint32_t RichEditBackground(Hwnd window);
struct RichRun {
    std::string text;
    bool bold = false, italic = false, underline = false, strikeOut = false;
    int32_t height = kRichDefaultHeight;
    uint32_t colour = 0;
    bool operator==(const RichRun&) const = default;
};
std::vector<RichRun> RichEditFormattedRuns(Hwnd window);
// The text limit, mode and formatting rectangle of the control.
struct RichSettings {
    uint32_t limit = 0;
    uint32_t mode = 0;
    Rect rect;
};
RichSettings RichEditSettings(Hwnd window);

} // namespace win32
