// Media platform stand-in: generic texts for media result codes.
#include "outside/win32/MediaErrors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace win32 {

uint32_t AMGetErrorTextA(int32_t result, char* buffer, uint32_t size) noexcept {
    if (buffer == nullptr || size == 0) return 0;
    char text[32];
    std::snprintf(text, sizeof text, "Media error 0x%08X", static_cast<unsigned>(result));
    const size_t n = std::min<size_t>(std::strlen(text), size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<uint32_t>(n);
}

} // namespace win32
