// The stand-in's built-in Cinepak compressor: its driver function, installed under 'cvid'.
#pragma once

#include "outside/vfw/Compressors.h"

#include <cstdint>

namespace vfw {

inline constexpr uint32_t kCinepakHandler = 0x64697663; // 'cvid', first character lowest
intptr_t CinepakDriver(uintptr_t value, HIC instance, uint32_t message, intptr_t first, intptr_t second);

} // namespace vfw
