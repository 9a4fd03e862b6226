// Cursor stand-in: the wait cursor that long lookups show. There is no screen, so nothing is drawn.
#pragma once

namespace win32 {

using HCursor = const void*;

// The system's wait cursor: a fixed non-null handle.
HCursor LoadWaitCursor() noexcept;

// Makes `cursor` the current one and answers the previous (null at start). Any thread.
HCursor SetCursor(HCursor cursor) noexcept;

} // namespace win32
