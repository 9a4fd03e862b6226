// Multi-monitor queries that also work where the system lacks the multi-monitor calls (one monitor,
// handle 0x12340042), the 24 replaceable texts of the emulation, the running Windows version.
// Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

#include "outside/win32-ui/Monitors.h"

// The only monitor handle the fallbacks hand out and accept.
inline constexpr win32::HMonitor kSingleMonitorHandle = 0x12340042;

ELVAST_C int32_t EMUL_GetSystemMetrics(int32_t index);
ELVAST_C win32::HMonitor EMUL_MonitorFromPoint(win32::Point point, uint32_t flags);
ELVAST_C win32::HMonitor EMUL_MonitorFromRect(const win32::Rect* rect, uint32_t flags);
ELVAST_C win32::HMonitor EMUL_MonitorFromWindow(win32::Hwnd window, uint32_t flags);
// cbSize is first set to 40 unless it is 72.
ELVAST_C Boolean EMUL_GetMonitorInfo(win32::HMonitor monitor, win32::MonitorInfoExA* info);
ELVAST_C Boolean EMUL_EnumDisplayMonitors(gdi::HDC dc, const win32::Rect* clip,
                                          win32::MonitorEnumProc callback, win32::LParam data);
// The virtual screen as a Toolbox rectangle.
ELVAST_C void EMUL_GetGrayRect(Rect* rect);

// Index 0..23: stores the pointer (the caller keeps the text alive); -50 for another index.
ELVAST_C OSErr EMUL_SetStringConstant(int32_t index, const char* text);
// Saves the 24 pointers; -50 when they were saved before (also after EMUL_StringDeath).
ELVAST_C OSErr EMUL_StringBirth();
// Restores the saved pointers (the saved copy stays); -50 when nothing was saved.
ELVAST_C OSErr EMUL_StringDeath();
// String id of hResInst's table into the buffer, or the default text (at most size - 1 characters).
// The result is the count LoadString gave: 0 when the default was taken.
ELVAST_C int32_t EMUL_LoadWinString(uint32_t id, char* buffer, int32_t size, const char* defaultText);

// 0 Windows 95, 1 98, 2 Me, 3 NT 3.x or older, 4 NT 4, 5 2000, 6 XP; -1 anything else.
ELVAST_C int16_t EMUL_GetOSVersion();
// Whether the running system is at least the one of the code (0..6).
ELVAST_C Boolean EMUL_IsAtLeastOSVersion(int16_t code);

namespace elvast::toolbox {

// The entry's text; an index outside 0..23 reads entry 0.
const char* StringConstant(int32_t index);
// The number after the entry's last "=" (decimal, 0x hex or 0 octal); 0 without "=".
int32_t StringConstantNumber(int32_t index);
// Tests only: the multi-monitor entries are looked up again on the next call.
void ResetMonitorEntriesForTesting();

} // namespace elvast::toolbox
