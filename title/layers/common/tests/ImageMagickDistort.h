// Test helper of the layer libraries: ImageMagick's four-corner distort of raw BGRA pixels and the
// PSNR over the interior both pictures cover, the outside judge of the four-corner maps.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <stdlib.h>

#include "base/StreamRest.h"

// A smooth opaque w × h picture (B, G, R, A bytes) whose detail shows misplaced samples: a sine across,
// a cosine down and a ramp.
inline std::vector<uint8_t> SmoothTestPicture(int w, int h) {
    std::vector<uint8_t> bytes;
    for (int v = 0; v < h; ++v)
        for (int u = 0; u < w; ++u)
            bytes.insert(bytes.end(),
                         {uint8_t((u * 4 + v * 3) & 0xFF), uint8_t(127.5 + 127 * std::cos(v * 0.17)),
                          uint8_t(127.5 + 127 * std::sin(u * 0.21)), 255});
    return bytes;
}

// The w × h picture (B, G, R, A bytes) run through /usr/bin/convert with `operation` (its options
// between the input and the output) onto a dw × dh canvas; empty when the tool is missing, fails or
// answers another size. Its scratch folder is removed on return.
inline std::vector<uint8_t> ImageMagickConvert(const std::vector<uint8_t>& bgra, int w, int h, int dw, int dh,
                                               const std::string& operation) {
    std::string pattern = (std::filesystem::temp_directory_path() / "layers-distort-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    const std::filesystem::path folder = pattern;
    std::ofstream(folder / "src.bgra", std::ios::binary)
        .write(reinterpret_cast<const char*>(bgra.data()), std::streamsize(bgra.size()));
    const std::string command = "/usr/bin/convert -size " + std::to_string(w) + "x" + std::to_string(h) +
                                " -depth 8 bgra:" + (folder / "src.bgra").string() + " " + operation +
                                " bgra:" + (folder / "out.bgra").string() + " 2>&1";
    std::vector<uint8_t> result;
    if (std::system(command.c_str()) == 0) {
        std::ifstream judged(folder / "out.bgra", std::ios::binary);
        result = streamrest::ReadRest(judged);
        if (result.size() != size_t(dw) * size_t(dh) * 4) result.clear();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}

// The w × h picture with its corners (0, 0), (w, 0), (w, h), (0, h) sent to x[i], y[i] by -distort
// `method` (Perspective, BilinearForward) onto a transparent dw × dh canvas.
inline std::vector<uint8_t> ImageMagickDistort(const std::vector<uint8_t>& bgra, int w, int h, int dw, int dh,
                                               const std::string& method, const double* x, const double* y) {
    std::string points;
    const double u[4] = {0, double(w), double(w), 0}, v[4] = {0, 0, double(h), double(h)};
    for (int i = 0; i < 4; ++i)
        points += std::to_string(u[i]) + "," + std::to_string(v[i]) + " " + std::to_string(x[i]) + "," +
                  std::to_string(y[i]) + " ";
    return ImageMagickConvert(bgra, w, h, dw, dh,
                              "-virtual-pixel transparent -define distort:viewport=" + std::to_string(dw) +
                                  "x" + std::to_string(dh) + "+0+0 -distort " + method + " '" + points + "'");
}

// The picture turned clockwise (y down) by `degrees` about its point (cx, cy), which lands on (x, y) of a
// transparent dw × dh canvas, resampled by the cubic B-spline (-filter Cubic, b 1, c 0).
inline std::vector<uint8_t> ImageMagickTurn(const std::vector<uint8_t>& bgra, int w, int h, int dw, int dh,
                                            double degrees, double cx, double cy, double x, double y) {
    return ImageMagickConvert(
        bgra, w, h, dw, dh,
        "-virtual-pixel transparent -filter Cubic -define filter:b=1 -define filter:c=0 "
        "-define distort:viewport=" +
            std::to_string(dw) + "x" + std::to_string(dh) + "+0+0 +distort SRT '" + std::to_string(cx) + "," +
            std::to_string(cy) + " 1 " + std::to_string(degrees) + " " + std::to_string(x) + "," +
            std::to_string(y) + "'");
}

// PSNR in dB of the colour bytes of ours (0xAARRGGBB) against theirs (B, G, R, A) over the pixels where
// both, and every neighbour, are opaque; 0 when fewer than 100 such pixels.
inline double InteriorPsnr(const std::vector<uint32_t>& ours, const std::vector<uint8_t>& theirs, int w,
                           int h) {
    auto opaqueAround = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const size_t i = size_t((y + dy) * w + x + dx);
                if (ours[i] >> 24 != 255 || theirs[4 * i + 3] != 255) return false;
            }
        return true;
    };
    double squared = 0;
    int count = 0;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            if (!opaqueAround(x, y)) continue;
            const size_t i = size_t(y * w + x);
            for (int k = 0; k < 3; ++k) {
                const double d = double(ours[i] >> (8 * k) & 0xFF) - double(theirs[4 * i + size_t(k)]);
                squared += d * d;
            }
            ++count;
        }
    if (count < 100) return 0;
    const double mse = squared / (3.0 * count);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}
