// The clipboard of the user-interface stand-in: one process-wide clipboard of global memory blocks by
// format, opened by one caller at a time, with registered format names.
#pragma once

#include "outside/win32-ui/Windows.h"
#include "outside/win32/GlobalMemory.h"

#include <cstdint>

namespace win32 {

inline constexpr uint32_t kCfText = 1;

// Opens the clipboard for the caller (owner 0: none); false while it is open already or while a
// test holds it shut.
bool OpenClipboard(Hwnd owner);
bool CloseClipboard();
// Frees every block; false when the clipboard is not open (or a test made it refuse).
bool EmptyClipboard();
// The clipboard takes the block over under the format (freeing one it held there); null when the
// clipboard is not open or the block is none.
HGlobal SetClipboardData(uint32_t format, HGlobal block);
// The block of the format, still the clipboard's; null when it is not open or has none.
HGlobal GetClipboardData(uint32_t format);
// The format number of a name (compared without letter case): the same on every call, from 0xC000
// up; 0 for a null or empty name.
uint32_t RegisterClipboardFormatA(const char* name);
// For tests: OpenClipboard fails while `shut`; EmptyClipboard fails while `refuseEmpty`; every
// block is freed and the clipboard closed by Reset.
void ShutClipboardForTesting(bool shut);
void RefuseEmptyClipboardForTesting(bool refuse);
void ResetClipboardForTesting();

} // namespace win32
