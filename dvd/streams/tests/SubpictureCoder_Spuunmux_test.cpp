// Outside check of the subpicture coder: a coded picture with a hand-written display-control sequence,
// wrapped in one program-stream pack, is read back by spuunmux (dvdauthor) with its time and pixels.
#include "dvd/streams/subpicture/SubpictureCoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/streams/tests/SpuPictureCheck.h"
#include "dvd/streams/tests/WavTestTools.h"

namespace {

using wavtest::ReadBytes;
using wavtest::WriteBytes;

void SpuPutBig16(std::vector<uint8_t>& bytes, uint32_t value) {
    bytes.push_back(uint8_t(value >> 8));
    bytes.push_back(uint8_t(value));
}

// A subpicture unit: size, offset of the display-control sequence, the coded lines, one zero byte,
// then one sequence (delay 0, pointing at itself as the last) of SET_COLOR, SET_CONTR, SET_DSPXA, SET_DAREA,
// STA_DSP and CMD_END.
std::vector<uint8_t> SpuUnit(const std::vector<uint8_t>& coded, uint32_t bottomOffset, uint32_t x, uint32_t y,
                             uint32_t width, uint32_t height) {
    // spuunmux stops decoding one nibble before the control sequence, so a code in the last nibble of
    // the pixel data would be lost to it: one zero byte keeps the sequence clear of the pixels.
    const uint32_t sequence = 4 + uint32_t(coded.size()) + 1;
    std::vector<uint8_t> commands = {0x03, 0x32, 0x10, // SET_COLOR: palette entries 3, 2, 1, 0
                                     0x04, 0xFF, 0xFF, // SET_CONTR: every pixel code opaque
                                     0x06};            // SET_DSPXA: top and bottom field offsets
    SpuPutBig16(commands, 4);
    SpuPutBig16(commands, 4 + bottomOffset);
    const uint32_t x2 = x + width - 1;
    const uint32_t y2 = y + height - 1;
    commands.insert(commands.end(), {0x05, // SET_DAREA: 2 reserved and 10 bits each of x1, x2, y1, y2
                                     uint8_t(x >> 4), uint8_t((x & 15) << 4 | x2 >> 8), uint8_t(x2),
                                     uint8_t(y >> 4), uint8_t((y & 15) << 4 | y2 >> 8), uint8_t(y2)});
    commands.insert(commands.end(), {0x01, 0xFF}); // STA_DSP, CMD_END
    std::vector<uint8_t> unit;
    SpuPutBig16(unit, sequence + 4 + uint32_t(commands.size()));
    SpuPutBig16(unit, sequence);
    unit.insert(unit.end(), coded.begin(), coded.end());
    unit.push_back(0);
    SpuPutBig16(unit, 0);
    SpuPutBig16(unit, sequence);
    unit.insert(unit.end(), commands.begin(), commands.end());
    return unit;
}

// One MPEG-2 pack holding one PES packet of private stream 1 with the PTS and substream 0x20.
std::vector<uint8_t> SpuPack(const std::vector<uint8_t>& unit, uint64_t pts) {
    std::vector<uint8_t> pack = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04,
                                 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
    const uint32_t length = 3 + 5 + 1 + uint32_t(unit.size());
    pack.insert(pack.end(), {0x00, 0x00, 0x01, 0xBD});
    SpuPutBig16(pack, length);
    pack.insert(pack.end(), {0x81, 0x80, 0x05});
    pack.insert(pack.end(), {uint8_t(0x21 | ((pts >> 29) & 0x0E)), uint8_t(pts >> 22),
                             uint8_t((pts >> 14) | 1), uint8_t(pts >> 7), uint8_t((pts << 1) | 1)});
    pack.push_back(0x20);
    pack.insert(pack.end(), unit.begin(), unit.end());
    return pack;
}

using SpuunmuxCheck = wavtest::ToolFolder;

TEST_F(SpuunmuxCheck, SpuunmuxReadsTheTimeAndThePixels) {
    ASSERT_TRUE(outsidetool::InUsrBin("spuunmux")) << "spuunmux (dvdauthor) is not installed";
    ASSERT_TRUE(outsidetool::InUsrBin("convert")) << "ImageMagick is not installed";
    const int32_t width = 23;
    const int32_t height = 9;
    std::mt19937 random(140);
    WinPIPixmap pixmap(width, -height, 8);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixmap.GetRowAddress(uint16_t(y))[x] = uint8_t(x < 6 ? y % 4 : random() % 4); // runs and noise
    std::vector<uint8_t> buffer(kMaxSubpictureUnitSize);
    uint32_t size = 0;
    std::vector<uint32_t> table;
    EncodeSubpicturePixels(&pixmap, 0, 0, 0, 0, buffer.data(), uint32_t(buffer.size()), size, table);
    buffer.resize(size);

    WriteBytes(File("unit.mpg"), SpuPack(SpuUnit(buffer, table[1], 100, 60, width, height), 90000));
    Make("spuunmux", "-o out unit.mpg");

    const std::vector<uint8_t> xml = ReadBytes(File("out.xml"));
    const std::string text(xml.begin(), xml.end());
    EXPECT_NE(text.find("image=\"out00000.png\""), std::string::npos) << text;
    EXPECT_NE(text.find("start=\"00:00:01.00\""), std::string::npos) << text;
    EXPECT_NE(text.find("xoffset=\"100\""), std::string::npos) << text;
    EXPECT_NE(text.find("yoffset=\"60\""), std::string::npos) << text;

    spupicture::ExpectCodesAsColours(File("out00000.png").string(), pixmap, width, height);
}

} // namespace
