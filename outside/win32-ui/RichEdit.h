// The rich-text edit control of the user-interface stand-in ("RichEdit20A"): its text with a bold
// flag per byte, a selection, the format new text takes and a background colour, without a screen.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "outside/win32-ui/Windows.h"

namespace win32 {

inline constexpr char kRichEditClass[] = "RichEdit20A";

// A character format: which effects the mask names, and those effects. Only bold is kept.
struct CharFormatA {
    uint32_t size = 0; // bytes of the record, set by the caller
    uint32_t mask = 0;
    uint32_t effects = 0;
};
inline constexpr uint32_t kCfmBold = 0x00000001;
inline constexpr uint32_t kCfeBold = 0x00000001;
inline constexpr WParam kScfDefault = 0;
inline constexpr WParam kScfSelection = 1;

// kEmSetSel (Windows.h): wParam start, lParam end (-1: the end).
inline constexpr uint32_t kEmReplaceSel = 0x00C2;    // lParam: the text, in the selection's format
inline constexpr uint32_t kEmGetCharFormat = 0x043A; // wParam: kScfDefault or kScfSelection, lParam: record
inline constexpr uint32_t kEmSetBkgndColor = 0x0443; // lParam: 0x00BBGGRR; answers the colour before
inline constexpr uint32_t kEmSetCharFormat = 0x0444; // wParam: kScfDefault or kScfSelection, lParam: record

// The control's window procedure (registered with the system classes).
LResult RichEditProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam);

// For tests: the control's text as runs of equal boldness, in order, and its background colour.
std::vector<std::pair<std::string, bool>> RichEditRuns(Hwnd window);
uint32_t RichEditBackground(Hwnd window);

} // namespace win32
