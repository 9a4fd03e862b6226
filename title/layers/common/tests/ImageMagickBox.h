// Test helper of the layer libraries: ImageMagick's box-filter resize of raw BGRA pixels, the outside
// judge of the area scalers.
#pragma once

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

// Resizes width × height pixels (0xAARRGGBB) to newWidth × newHeight with /usr/bin/convert
// -filter Box; empty when the tool is missing or fails. Its scratch folder is removed on return.
inline std::vector<uint32_t> ImageMagickBoxResize(const std::vector<uint32_t>& pixels, int width, int height,
                                                  int newWidth, int newHeight) {
    std::string pattern = (std::filesystem::temp_directory_path() / "layers-box-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    const std::filesystem::path folder = pattern;
    std::vector<uint8_t> bytes;
    for (uint32_t p : pixels)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(p >> shift)); // B, G, R, A
    const std::filesystem::path in = folder / "in.bgra";
    const std::filesystem::path out = folder / "out.bgra";
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string command = "/usr/bin/convert -size " + std::to_string(width) + "x" +
                                std::to_string(height) + " -depth 8 bgra:" + in.string() +
                                " -filter Box -resize " + std::to_string(newWidth) + "x" +
                                std::to_string(newHeight) + "! bgra:" + out.string() + " 2>&1";
    std::vector<uint32_t> result;
    if (std::system(command.c_str()) == 0) {
        std::ifstream judged(out, std::ios::binary);
        const std::vector<uint8_t> reference(streamrest::ReadRest(judged));
        if (reference.size() == size_t(newWidth) * size_t(newHeight) * 4)
            for (size_t i = 0; i < reference.size(); i += 4)
                result.push_back(uint32_t(reference[i]) | uint32_t(reference[i + 1]) << 8 |
                                 uint32_t(reference[i + 2]) << 16 | uint32_t(reference[i + 3]) << 24);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
