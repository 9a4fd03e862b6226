// The check of a picture an outside tool extracted from a subpicture unit: the PNG, read back as a
// plain PPM, shows each pixel code of the source pixmap as one colour of its own, and four colours in
// all.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"

namespace spupicture {

inline void ExpectCodesAsColours(const std::string& png, WinPIPixmap& pixmap, int width, int height) {
    std::istringstream ppm(
        outsidetool::Run("/usr/bin/convert '" + png + "' -alpha off -compress none ppm:-"));
    std::string magic;
    int w = 0, h = 0, maximum = 0;
    ppm >> magic >> w >> h >> maximum;
    ASSERT_EQ(magic, "P3");
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    std::map<uint8_t, std::tuple<int, int, int>> colourOf;
    std::map<std::tuple<int, int, int>, uint8_t> codeOf;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            int r = -1, g = -1, b = -1;
            ppm >> r >> g >> b;
            const auto colour = std::make_tuple(r, g, b);
            const uint8_t code = pixmap.GetRowAddress(uint16_t(y))[x];
            colourOf.emplace(code, colour);
            codeOf.emplace(colour, code);
            EXPECT_EQ(colourOf[code], colour) << "x " << x << " y " << y;
            EXPECT_EQ(codeOf[colour], code) << "x " << x << " y " << y;
        }
    }
    EXPECT_EQ(colourOf.size(), 4u);
    EXPECT_EQ(codeOf.size(), 4u);
}

} // namespace spupicture
