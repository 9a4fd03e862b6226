// Pictures for the camera-view tests: host buffers whose pixels tell where they came from, and the
// host render of a whole frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "outside/host/Ivrane.h"

namespace cameratest {

inline constexpr double kDegree = std::numbers::pi / 180;

struct BufferDeleter {
    void operator()(host::Vrpix* pixels) const { host::vrpixDispose(pixels); }
};
using Buffer = std::unique_ptr<host::Vrpix, BufferDeleter>;

// A buffer filled from pixel(x, y) (0xAARRGGBB, y counted from the top).
inline Buffer MakeBuffer(int32_t width, int32_t height,
                         const std::function<uint32_t(int32_t, int32_t)>& pixel) {
    Buffer buffer(host::vrpixNew(width, height));
    if (!buffer) return buffer;
    uint8_t* base = host::vrpixGetPixels(buffer.get());
    const int32_t rowBytes = host::vrpixGetRowbytes(buffer.get());
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t value = pixel(x, y);
            uint8_t* at = base + size_t(height - 1 - y) * size_t(rowBytes) + size_t(x) * 4;
            for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
        }
    return buffer;
}

// Blue holds the column and green the row (both below 256), red 0x40, alpha opaque: a sampled pixel
// tells the source position it was read from.
inline uint32_t Coordinates(int32_t x, int32_t y) {
    return 0xFF400000u | uint32_t(y) << 8 | uint32_t(x);
}

// The rows of a buffer top first, as ffmpeg and ImageMagick take raw pictures.
inline std::vector<uint8_t> TopDown(host::Vrpix* pixels) {
    const host::Rect bounds = host::vrpixGetBounds(pixels);
    const int32_t width = bounds.right - bounds.left;
    const int32_t height = bounds.bottom - bounds.top;
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    const uint8_t* base = host::vrpixGetPixels(pixels);
    const int32_t rowBytes = host::vrpixGetRowbytes(pixels);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(bytes.data() + size_t(y) * size_t(width) * 4,
                    base + size_t(height - 1 - y) * size_t(rowBytes), size_t(width) * 4);
    return bytes;
}

// What a shell command printed (its error output too) and whether it exited 0.
struct ToolRun {
    std::string output;
    bool succeeded = false;
};
inline ToolRun RunTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
    run.succeeded = pclose(pipe) == 0;
    return run;
}

} // namespace cameratest
