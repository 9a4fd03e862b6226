// Test helper: the box of drawn pixels of a layout as ImageMagick reports it, an outside judge of where
// the document library drew.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "title/document/Restrel.h"

namespace document_test {

// Writes the 32-bit B, G, R, A pixels (rows of width × 4 bytes) as a PNG in folder and answers the trim
// box ImageMagick's convert reports for it, "WxH+X+Y", after the options (a crop, a fuzz) when given.
inline std::string TrimBoxOfPixels(const std::vector<uint8_t>& bytes, int32_t width, int32_t height,
                                   const std::filesystem::path& folder, const std::string& name,
                                   const std::string& options = "") {
    const std::filesystem::path raw = folder / (name + ".raw"), png = folder / (name + ".png");
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string make = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                             " -depth 8 bgra:" + raw.string() + " " + png.string();
    EXPECT_EQ(std::system(make.c_str()), 0) << "ImageMagick's convert (imagemagick) is needed";
    std::string text;
    const std::string read =
        "convert " + png.string() + (options.empty() ? "" : " " + options) + " -format %@ info: 2>/dev/null";
    if (FILE* pipe = popen(read.c_str(), "r")) {
        char buffer[128];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// Draws the layout's objects (flag 2: no background) into a layer of the size, writes it as a PNG in
// folder and answers the trim box ImageMagick's convert reports for it, "WxH+X+Y".
inline std::string DrawnTrimBox(LDLayout layout, int32_t width, int32_t height,
                                const std::filesystem::path& folder, const std::string& name) {
    PLLayer layer = PLCreateLayer(width, height);
    EXPECT_NE(layer, nullptr);
    EXPECT_EQ(LDRenderLayoutRect(layout, 0, 0, width, height, 2, layer), 1);
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 4);
    LayerAccess access;
    if (PLBeginLayerAccess(&access, layer)) {
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(&bytes[size_t(y) * size_t(width) * 4], access.address + ptrdiff_t(y) * access.stride,
                        size_t(width) * 4);
        PLEndLayerAccess(&access);
    }
    PLReleaseLayer(layer);
    return TrimBoxOfPixels(bytes, width, height, folder, name);
}

} // namespace document_test
