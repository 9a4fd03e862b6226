// Media platform stand-in: the text of a media result code.
#pragma once

#include <cstdint>

namespace win32 {

// Writes a generic text naming the result, "Media error 0x8004025F" for 0x8004025F, cut to
// size - 1 characters, and answers the count written; 0 for a null buffer or size 0.
uint32_t AMGetErrorTextA(int32_t result, char* buffer, uint32_t size) noexcept;

} // namespace win32
