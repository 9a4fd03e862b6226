// Cursor stand-in: the wait cursor that long lookups show. There is no screen, so nothing is drawn.
#pragma once

#include <cstdint>

namespace win32 {

using HCursor = const void*;

// The system's wait cursor: a fixed non-null handle.
HCursor LoadWaitCursor() noexcept;

// Makes `cursor` the current one and answers the previous (null at start). Any thread.
HCursor SetCursor(HCursor cursor) noexcept;
// The current cursor (null at start).
HCursor GetCursor() noexcept;
// How often SetCursor was called, for tests.
uint32_t SetCursorCallsForTesting() noexcept;

} // namespace win32
