// Test helper of the layer libraries: ImageMagick's straight-alpha over as the outside judge of
// theirs, and the distance of two pixels in premultiplied terms.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

// Runs ImageMagick (/usr/bin/convert, as the tests call it; a missing one fails the call) over raw
// BGRA rows: each top pixel over its bottom pixel. `tag` and the process id keep the files of callers
// apart.
inline std::vector<uint32_t> ImageMagickOver(const std::vector<uint32_t>& top,
                                             const std::vector<uint32_t>& bottom, const std::string& tag) {
    const std::string dir = ::testing::TempDir() + std::to_string(getpid()) + "_";
    const std::string topFile = dir + tag + "_top.bgra", bottomFile = dir + tag + "_bottom.bgra",
                      outFile = dir + tag + "_out.bgra";
    auto write = [](const std::string& path, const std::vector<uint32_t>& pixels) {
        std::ofstream file(path, std::ios::binary);
        for (uint32_t p : pixels) {
            const char bytes[4] = {char(p & 0xFF), char(p >> 8 & 0xFF), char(p >> 16 & 0xFF), char(p >> 24)};
            file.write(bytes, 4);
        }
    };
    write(topFile, top);
    write(bottomFile, bottom);
    const std::string size = std::to_string(top.size()) + "x1";
    const std::string command = "/usr/bin/convert -size " + size + " -depth 8 bgra:" + bottomFile +
                                " bgra:" + topFile + " -compose Over -composite -depth 8 bgra:" + outFile;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file(outFile, std::ios::binary);
    std::vector<uint32_t> out;
    unsigned char bytes[4];
    while (file.read(reinterpret_cast<char*>(bytes), 4))
        out.push_back(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                      uint32_t(bytes[3]) << 24);
    // The files are scratch: leave nothing behind in the shared temporary folder.
    std::remove(topFile.c_str());
    std::remove(bottomFile.c_str());
    std::remove(outFile.c_str());
    return out;
}

// Largest difference of the alphas and of the premultiplied channels of two pixels.
inline double PremultipliedDistance(uint32_t a, uint32_t b) {
    const double aa = a >> 24, ba = b >> 24;
    double worst = std::abs(aa - ba);
    for (int shift = 0; shift < 24; shift += 8)
        worst =
            std::max(worst, std::abs(((a >> shift) & 0xFF) * aa / 255 - ((b >> shift) & 0xFF) * ba / 255));
    return worst;
}
