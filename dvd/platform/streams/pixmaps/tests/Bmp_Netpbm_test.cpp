// Outside check of BMP files: netpbm's bmptopnm and ImageMagick decode the files we write to the pixels we
// wrote, and files made by ppmtobmp load with the pixels they were made from. A missing tool fails the test.
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/platform/streams/pixmaps/tests/BmpTestFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bmptest::BmpFolder;

// A plain (text) PPM: width, height, maximum 255, then red, green, blue per pixel, top row first.
struct Ppm {
    int width = 0;
    int height = 0;
    std::vector<int> samples;
};

bool ParsePlainPpm(const std::string& text, Ppm& out) {
    std::istringstream in(text);
    std::string magic;
    int maximum = 0;
    in >> magic >> out.width >> out.height >> maximum;
    if (magic != "P3" || maximum != 255) return false;
    out.samples.clear();
    int value;
    while (in >> value) out.samples.push_back(value);
    return out.samples.size() == size_t(out.width) * size_t(out.height) * 3;
}

// The pixmap's picture row for a netpbm row (netpbm rows run top to bottom).
uint16_t MemoryRow(const WinPIPixmap& pixmap, int pictureRow) {
    return uint16_t(pixmap.IsTopDown() ? pictureRow : pixmap.GetHeight() - 1 - pictureRow);
}

// An outside decoder: the tools it needs, and the command that prints a BMP file (single-quoted path
// appended) as a plain PPM.
struct Decoder {
    const char* name;
    std::vector<const char*> tools;
    const char* command;
    const char* after;
};

const Decoder kDecoders[] = {
    {"netpbm", {"bmptopnm", "ppmtoppm"}, "bmptopnm ", " 2>/dev/null | ppmtoppm -plain"},
    {"ImageMagick", {"convert"}, "/usr/bin/convert ", " -compress none ppm:- 2>/dev/null"},
};

TEST_F(BmpFolder, OutsideDecodersReadWhatWeWrite) {
    for (const Decoder& decoder : kDecoders) {
        SCOPED_TRACE(decoder.name);
        for (const char* tool : decoder.tools)
            ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is not installed";
        for (int32_t depth : {1, 4, 8, 16, 24, 32}) {
            for (int32_t height : {3, -3}) {
                SCOPED_TRACE(::testing::Message() << "depth " << depth << " height " << height);
                WinPIPixmap pixmap(7, height, depth);
                bmptest::FillPattern(pixmap);
                ASSERT_TRUE(pixmap.SaveBMP("P:\\ours.bmp"));
                const std::string text =
                    outsidetool::Run(std::string(decoder.command) + "'" + (Host() / "ours.bmp").string() +
                                     "'" + decoder.after);
                Ppm ppm;
                ASSERT_TRUE(ParsePlainPpm(text, ppm)) << text.substr(0, 200);
                ASSERT_EQ(ppm.width, 7);
                ASSERT_EQ(ppm.height, 3);
                for (int y = 0; y < 3; ++y) {
                    for (int x = 0; x < 7; ++x) {
                        uint8_t r, g, b;
                        pixmap.GetPixelRGB(MemoryRow(pixmap, y), uint16_t(x), r, g, b);
                        const int* rgb = &ppm.samples[size_t(y * 7 + x) * 3];
                        if (depth == 16) {
                            // The decoders widen 5-bit channels to the full range; ours shift them by 3.
                            EXPECT_EQ(rgb[0] >> 3, r >> 3) << x << ',' << y;
                            EXPECT_EQ(rgb[1] >> 3, g >> 3) << x << ',' << y;
                            EXPECT_EQ(rgb[2] >> 3, b >> 3) << x << ',' << y;
                        } else {
                            EXPECT_EQ(rgb[0], r) << x << ',' << y;
                            EXPECT_EQ(rgb[1], g) << x << ',' << y;
                            EXPECT_EQ(rgb[2], b) << x << ',' << y;
                        }
                    }
                }
            }
        }
    }
}

TEST_F(BmpFolder, WeLoadWhatNetpbmWrites) {
    ASSERT_TRUE(outsidetool::InUsrBin("ppmtobmp")) << "netpbm is not installed";
    const int width = 5, height = 3;
    std::ostringstream ppm;
    ppm << "P3\n" << width << ' ' << height << "\n255\n";
    std::vector<int> samples;
    for (int i = 0; i < width * height; ++i) {
        // Six colours, so that 4 and 8-bit tables can hold them all.
        const int colour = i % 6;
        const int rgb[3] = {colour * 40 + 10, 250 - colour * 30, (colour * 77) % 256};
        for (int c : rgb) {
            samples.push_back(c);
            ppm << c << ' ';
        }
        ppm << '\n';
    }
    std::ofstream(Host() / "in.ppm") << ppm.str();
    for (int bits : {4, 8, 24}) {
        SCOPED_TRACE(bits);
        const std::string command = "ppmtobmp -bpp=" + std::to_string(bits) + " '" +
                                    (Host() / "in.ppm").string() + "' > '" +
                                    (Host() / "theirs.bmp").string() + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        WinPIPixmap pixmap;
        ASSERT_TRUE(pixmap.LoadBMP("P:\\theirs.bmp"));
        ASSERT_EQ(pixmap.GetWidth(), width);
        ASSERT_EQ(pixmap.GetHeight(), height);
        EXPECT_EQ(pixmap.GetDepth(), bits);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t r, g, b;
                pixmap.GetPixelRGB(MemoryRow(pixmap, y), uint16_t(x), r, g, b);
                const int* rgb = &samples[size_t(y * width + x) * 3];
                EXPECT_EQ(r, rgb[0]) << x << ',' << y;
                EXPECT_EQ(g, rgb[1]) << x << ',' << y;
                EXPECT_EQ(b, rgb[2]) << x << ',' << y;
            }
        }
    }
}

} // namespace
