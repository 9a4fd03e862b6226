// The test host's pictures as FFmpeg's raw B, G, R input: what the exporter's files are judged against.
#pragma once

#include "outside/host/TestHost.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

namespace exporters::testing {

// The test host's pictures of frames [0, frames) as B, G, R top-down rows.
inline std::string HostPictures(int32_t frames, int32_t width, int32_t height) {
    std::string pictures;
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                uint8_t bgra[4];
                host::TestPixel(f, x, y, bgra);
                pictures.append(reinterpret_cast<const char*>(bgra), 3);
            }
    return pictures;
}

// Writes the pictures to the file for ffmpeg's rawvideo input; the path.
inline std::string WriteRaw(const std::string& path, const std::string& pictures) {
    std::ofstream(path, std::ios::binary).write(pictures.data(), std::streamsize(pictures.size()));
    return path;
}

// The peak signal-to-noise ratio of decoded B, G, R bytes against the pictures (0 for sizes that differ).
inline double Psnr(const std::string& decoded, const std::string& pictures) {
    if (decoded.size() != pictures.size() || pictures.empty()) return 0;
    double squares = 0;
    for (size_t n = 0; n < pictures.size(); ++n) {
        const double d = double(uint8_t(decoded[n])) - double(uint8_t(pictures[n]));
        squares += d * d;
    }
    return 10 * std::log10(255.0 * 255.0 / std::max(squares / double(pictures.size()), 1e-9));
}

} // namespace exporters::testing
