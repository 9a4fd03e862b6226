// The stand-in's built-in Motion JPEG compressor: its driver function, installed under 'MJPG'.
#pragma once

#include "outside/vfw/Compressors.h"

#include <cstdint>

namespace vfw {

inline constexpr uint32_t kMjpegHandler = 0x47504A4D; // 'MJPG', first character lowest
intptr_t MjpegDriver(uintptr_t value, HIC instance, uint32_t message, intptr_t first, intptr_t second);

} // namespace vfw
