// The offscreen picture buffer behind a GWorldPtr, shared by the stand-in's movie and picture code.
#pragma once

#include "outside/quicktime/Movies.h"

#include <cstdint>
#include <vector>

namespace qt {

// Rows top first, `rowBytes` apart (padded to 4 bytes), `bytesPerPixel` 3 ('24BG') or 4 ('BGRA').
struct GWorldRecord {
    std::vector<uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    int32_t bytesPerPixel = 3;
    bool locked = false;
};

} // namespace qt
