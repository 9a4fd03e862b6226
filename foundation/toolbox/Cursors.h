// Cursors: Toolbox cursor handles whose data is a Win32 cursor, made from system cursors, 'CURS'
// resources, Win32 cursor resources or the animated cursor file, cached by cursor ID while graphics
// run. Main thread only.
#pragma once

#include "foundation/toolbox/Types.h"

ELVAST_C int32_t gAnimCursor; // 1 at start; 0 turns the animated cursor (ID 1029) off
ELVAST_C Point gCursorPos;    // kept for clients; the library neither reads nor writes it

// A handle whose data is the Win32 cursor (or, when a 'CURS' resource cannot be converted, that
// resource's handle, uncached); null when there is no such cursor.
ELVAST_C Handle MacGetCursor(int16_t cursorID);
ELVAST_C Handle GetCCursor(int16_t cursorID);
// Shows the Win32 cursor the data starts with unless it is already the current one; nothing for null.
ELVAST_C void MacSetCursor(const void* cursor);
ELVAST_C void InitCursor();
ELVAST_C void HideCursor();
ELVAST_C void _ShowCursor();
// The folder, below the executable's, of "render.ANI" (at most 199 characters kept; empty means
// "Required").
ELVAST_C void EMUL_SetAnimatedCursorDirectory(const char* folder);
ELVAST_C void DisposCCursor(Handle cursor);

namespace elvast::toolbox {

// Clears every cache entry holding the handle (DetachResource's step); nothing is destroyed.
void ForgetCursor(Handle cursor);
// Destroys the Win32 cursor of every cached handle and disposes the handles (the graphics shut-down).
void ShutdownCursors();

} // namespace elvast::toolbox
