// The offscreen picture buffer behind a GWorldPtr, shared by the stand-in's movie and picture code.
#pragma once

#include "outside/quicktime/Movies.h"

#include <cstdint>
#include <vector>

namespace qt {

// Rows top first, `rowBytes` apart (padded to 4 bytes), `bytesPerPixel` 3 ('24BG') or 4 ('BGRA').
// `external` is the caller's memory of NewGWorldFromPtr (then `pixels` stays empty). `window` is the
// window of a port association (0 for offscreen buffers).
struct GWorldRecord {
    std::vector<uint8_t> pixels;
    uint8_t* external = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    int32_t bytesPerPixel = 3;
    // The pixel format the buffer was made with ('24BG', 'BGRA' or 32 for A, R, G, B).
    OSType format = k24BGRPixelFormat;
    bool locked = false;
    uint32_t window = 0;
    // The buffer's pixel map record (GetGWorldPixMap), made on first request.
    Handle pixMap = nullptr;

    GWorldRecord() = default;
    GWorldRecord(const GWorldRecord&) = delete;
    GWorldRecord& operator=(const GWorldRecord&) = delete;
    ~GWorldRecord();

    uint8_t* Base() { return external != nullptr ? external : pixels.data(); }
};

// The buffer whose pixel map record (GetGWorldPixMap) the handle is; null for any other handle.
GWorldRecord* WorldOfPixMap(Handle pixMap);

// Sizes a window's port to its window's client area (zero-filled when the size changes); nothing for
// other buffers. Defined with the port associations.
void FitWindowPort(GWorldRecord& world);

} // namespace qt
