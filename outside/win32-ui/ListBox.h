// The list box control of the user-interface stand-in ("listbox"): texts in order, one selection,
// and the selection-change notification to its parent when the user picks an entry.
#pragma once

#include <cstdint>

#include "outside/win32-ui/Windows.h"

namespace win32 {

inline constexpr char kListBoxClass[] = "listbox";
inline constexpr uint32_t kLbsNotify = 0x0001; // the parent hears of the user's picks

inline constexpr uint32_t kLbAddString = 0x0180;    // lParam: the text; answers its index
inline constexpr uint32_t kLbInsertString = 0x0181; // wParam: index (-1: the end); answers the index
inline constexpr uint32_t kLbDeleteString = 0x0182; // wParam: index; answers the count left or kLbErr
inline constexpr uint32_t kLbResetContent = 0x0184;
inline constexpr uint32_t kLbSetCurSel = 0x0186; // wParam: index; -1 or out of range clears, kLbErr
inline constexpr uint32_t kLbGetCurSel = 0x0188; // answers the selection or kLbErr
inline constexpr uint32_t kLbGetText = 0x0189;   // wParam: index, lParam: buffer (whole text and NUL)
inline constexpr uint32_t kLbGetTextLen = 0x018A;
inline constexpr uint32_t kLbGetCount = 0x018B;
inline constexpr LResult kLbErr = -1;
inline constexpr uint16_t kLbnSelChange = 1;

// Notifications a parent gives back to the control that sent them arrive as the message plus this
// base (WM_COMMAND as kOcmCommand, wParam and lParam as sent).
inline constexpr uint32_t kOcmBase = 0x2000;
inline constexpr uint32_t kOcmCommand = kOcmBase + kWmCommand;

// The procedure of the class (registered from the start).
LResult ListBoxProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam);

// ---- For tests: the user clicks entry index, which becomes the selection; a list of kLbsNotify
// then sends WM_COMMAND (its id, kLbnSelChange) to its parent. False for no list box or index.
bool ClickListBoxEntry(Hwnd list, int32_t index);

} // namespace win32
