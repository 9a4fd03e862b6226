// Shared helpers of the still encoder tests: pictures, one encode through the frame encoder, and a bit
// reader that dumps a still stream to text from the syntax and code tables of the MPEG video standards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/transcode/M2VFrameEncoder.h"

namespace stilltest {

// A top-down 32-bit picture of the size, every pixel (red, green, blue).
inline std::unique_ptr<WinPIPixmap> SolidPicture(int32_t width, int32_t height, uint8_t red, uint8_t green,
                                                 uint8_t blue) {
    // The negative height asks for a top-down pixmap, so row 0 is the top line of the picture.
    auto picture = std::make_unique<WinPIPixmap>(width, -height, 32);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = picture->GetRowAddress(uint16_t(y));
        for (int32_t x = 0; x < width; ++x) {
            // Bytes lie in memory as blue, green, red, alpha, while the parameters come red first.
            row[4 * x] = blue;
            row[4 * x + 1] = green;
            row[4 * x + 2] = red;
            row[4 * x + 3] = 255;
        }
    }
    return picture;
}

// A top-down 32-bit picture from rows of blue, green, red, alpha bytes.
inline std::unique_ptr<WinPIPixmap> PictureFromBgra(int32_t width, int32_t height, const std::string& bgra) {
    auto picture = std::make_unique<WinPIPixmap>(width, -height, 32);
    // `bgra` must hold at least width * height * 4 bytes, with no padding between rows; its size
    // is not checked. Copying row by row through GetRowAddress keeps this independent of how the
    // pixmap spaces its own rows.
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(bgra.data() + size_t(y) * width * 4, size_t(width) * 4,
                    picture->GetRowAddress(uint16_t(y)));
    return picture;
}

// Uniform noise from the seed.
inline std::unique_ptr<WinPIPixmap> NoisePicture(int32_t width, int32_t height, uint32_t seed) {
    // The C++ standard fixes the output sequence of mt19937, and the bytes are taken straight from
    // it, not through a distribution whose results vary between libraries. The same seed and size
    // therefore give the same picture everywhere, which stream fingerprints depend on.
    std::mt19937 random(seed);
    std::string bgra(size_t(width) * height * 4, '\0');
    // One draw per byte, alpha included, so changing the number of draws changes the whole picture
    // for a given seed.
    for (char& byte : bgra) byte = char(random() & 0xFF);
    return PictureFromBgra(width, height, bgra);
}

// What one still encode asks for.
struct StillMode {
    // Tests fill this struct by position, as in {0, 1, 720, 576, 0, false, 1}, so reordering
    // fields silently changes what they encode. The tables pair 1 here with heights 480 and 240,
    // and 0 with 576 and 288.
    int32_t ntsc = 1;
    int32_t mpeg2 = 1;
    int32_t width = 720;
    int32_t height = 480;
    int32_t wide = 0;
    bool progressive = false;
    int8_t quality = 1;
};

// Drive T: with the folder T:\work; the quality is 1 at the start of every test.
class StillTest : public streamobj::FilesTest {
protected:
    void SetUp() override {
        // The base fixture is set up first. If the assertion below fails, the test body does not
        // run, so no test starts with an unknown quality.
        FilesTest::SetUp();
        M2VFrameEncoder encoder;
        ASSERT_EQ(encoder.SetQuality(1), 0);
    }
    // Encodes the picture into T:\work\<name>; the encoder's result and text in `text`.
    int32_t Encode(const StillMode& mode, WinPIPixmap* picture, const std::string& name,
                   std::string* text = nullptr) {
        // Each call uses a new encoder, so two encodes in one test share no encoder object.
        // Quality, mode and output file are all set before EncodeFrame. A setter that fails is
        // reported but does not stop the encode; the caller judges the returned result.
        M2VFrameEncoder encoder;
        EXPECT_EQ(encoder.SetQuality(mode.quality), 0);
        EXPECT_EQ(
            encoder.SetMode(mode.ntsc, mode.mpeg2, mode.width, mode.height, mode.wide, 0, mode.progressive),
            0);
        EXPECT_EQ(encoder.SetOutputFile(File(name)), 0);
        const int32_t result = encoder.EncodeFrame(picture);
        // Copied while the local encoder still exists; the caller's string must not point into it.
        if (text) *text = encoder.errorText.get();
        return result;
    }
    // Meant for after Encode has returned, when its local encoder has already been destroyed.
    std::string Bytes(const std::string& name) const { return ReadBytes(File(name)); }
};

// ---- The stream dumper.

// Codes in the standard's bit-string notation (sign bit left out): dct_dc_size_luminance and
// dct_dc_size_chrominance for sizes 0..11, and DCT coefficients table zero with run and level.
inline const char* const kLumaDcSizeCodes[12] = {"100",     "00",       "01",        "101",
                                                 "110",     "1110",     "11110",     "111110",
                                                 "1111110", "11111110", "111111110", "111111111"};
// The index is the size, that is, the number of differential bits that follow the code. The same
// string means different sizes in the two tables: "00" is size 1 for luma but size 0 for chroma,
// so the reader must know the component first.
inline const char* const kChromaDcSizeCodes[12] = {"00",       "01",        "10",         "110",
                                                   "1110",     "11110",     "111110",     "1111110",
                                                   "11111110", "111111110", "1111111110", "1111111111"};
// `run` counts the zero coefficients before this one and `level` is a magnitude. A separate sign
// bit follows the code in the stream: "0100" then 1 is run 0, level -2.
struct CoefficientCode {
    const char* bits;
    int32_t run;
    int32_t level;
};
// clang-format off
inline const CoefficientCode kTableZero[] = {
    {"11", 0, 1}, {"011", 1, 1}, {"0100", 0, 2}, {"0101", 2, 1}, {"00101", 0, 3}, {"00111", 3, 1},
    {"00110", 4, 1}, {"000110", 1, 2}, {"000111", 5, 1}, {"000101", 6, 1}, {"000100", 7, 1},
    {"0000110", 0, 4}, {"0000100", 2, 2}, {"0000111", 8, 1}, {"0000101", 9, 1},
    {"00100110", 0, 5}, {"00100001", 0, 6}, {"00100101", 1, 3}, {"00100100", 3, 2}, {"00100111", 10, 1},
    {"00100011", 11, 1}, {"00100010", 12, 1}, {"00100000", 13, 1},
    {"0000001010", 0, 7}, {"0000001100", 1, 4}, {"0000001011", 2, 3}, {"0000001111", 4, 2},
    {"0000001001", 5, 2}, {"0000001110", 14, 1}, {"0000001101", 15, 1}, {"0000001000", 16, 1},
    {"000000011101", 0, 8}, {"000000011000", 0, 9}, {"000000010011", 0, 10}, {"000000010000", 0, 11},
    {"000000011011", 1, 5}, {"000000010100", 2, 4}, {"000000011100", 3, 3}, {"000000010010", 4, 3},
    {"000000011110", 6, 2}, {"000000010101", 7, 2}, {"000000010001", 8, 2}, {"000000011111", 17, 1},
    {"000000011010", 18, 1}, {"000000011001", 19, 1}, {"000000010111", 20, 1}, {"000000010110", 21, 1},
    {"0000000011010", 0, 12}, {"0000000011001", 0, 13}, {"0000000011000", 0, 14}, {"0000000010111", 0, 15},
    {"0000000010110", 1, 6}, {"0000000010101", 1, 7}, {"0000000010100", 2, 5}, {"0000000010011", 3, 4},
    {"0000000010010", 5, 3}, {"0000000010001", 9, 2}, {"0000000010000", 10, 2}, {"0000000011111", 22, 1},
    {"0000000011110", 23, 1}, {"0000000011101", 24, 1}, {"0000000011100", 25, 1}, {"0000000011011", 26, 1},
    {"00000000011111", 0, 16}, {"00000000011110", 0, 17}, {"00000000011101", 0, 18}, {"00000000011100", 0, 19},
    {"00000000011011", 0, 20}, {"00000000011010", 0, 21}, {"00000000011001", 0, 22}, {"00000000011000", 0, 23},
    {"00000000010111", 0, 24}, {"00000000010110", 0, 25}, {"00000000010101", 0, 26}, {"00000000010100", 0, 27},
    {"00000000010011", 0, 28}, {"00000000010010", 0, 29}, {"00000000010001", 0, 30}, {"00000000010000", 0, 31},
    {"000000000011000", 0, 32}, {"000000000010111", 0, 33}, {"000000000010110", 0, 34}, {"000000000010101", 0, 35},
    {"000000000010100", 0, 36}, {"000000000010011", 0, 37}, {"000000000010010", 0, 38}, {"000000000010001", 0, 39},
    {"000000000010000", 0, 40}, {"000000000011111", 1, 8}, {"000000000011110", 1, 9}, {"000000000011101", 1, 10},
    {"000000000011100", 1, 11}, {"000000000011011", 1, 12}, {"000000000011010", 1, 13}, {"000000000011001", 1, 14},
    {"0000000000010011", 1, 15}, {"0000000000010010", 1, 16}, {"0000000000010001", 1, 17}, {"0000000000010000", 1, 18},
    {"0000000000010100", 6, 3}, {"0000000000011010", 11, 2}, {"0000000000011001", 12, 2}, {"0000000000011000", 13, 2},
    {"0000000000010111", 14, 2}, {"0000000000010110", 15, 2}, {"0000000000010101", 16, 2}, {"0000000000011111", 27, 1},
    {"0000000000011110", 28, 1}, {"0000000000011101", 29, 1}, {"0000000000011100", 30, 1}, {"0000000000011011", 31, 1},
};
// clang-format on

// Reads bits most significant first; reading past the end gives zero bits and sets `overrun`.
class StillBits {
public:
    // Only a reference to the string is kept, so the string must outlive the reader; never pass a
    // temporary.
    explicit StillBits(const std::string& bytes) : bytes_(bytes) {}
    // Takes up to 32 bits; with more, the earliest ones are shifted out of the result. From the
    // start of a byte 0xB3, Get(4) gives binary 1011, which is 11, and the next Get(4) gives 3.
    // The position moves on even past the end.
    uint32_t Get(int32_t n) {
        uint32_t value = 0;
        for (int32_t i = 0; i < n; ++i) {
            uint32_t bit = 0;
            if (position_ / 8 < bytes_.size())
                bit = (uint8_t(bytes_[position_ / 8]) >> (7 - position_ % 8)) & 1u;
            else
                overrun = true;
            value = (value << 1) | bit;
            ++position_;
        }
        return value;
    }
    uint32_t Peek(int32_t n) {
        const size_t saved = position_;
        // Restored together with the position, so looking ahead near the end of the stream does
        // not count as an overrun.
        const bool savedOverrun = overrun;
        const uint32_t value = Get(n);
        position_ = saved;
        overrun = savedOverrun;
        return value;
    }
    // Skips to the next byte-aligned 00 00 01 and reads the 32-bit code; false at the end. The zero bits
    // skipped before it are counted in `padding`, anything else in `garbage`.
    bool NextStartCode(uint32_t& code) {
        // Rounds up to a whole byte: bit 13 becomes 16, while 16 stays 16.
        position_ = (position_ + 7) / 8 * 8;
        // The bound demands a fourth byte, the code value itself, so the Get(32) below cannot
        // overrun. Adding to `at`, not subtracting from the unsigned size, keeps strings shorter
        // than four bytes from wrapping.
        for (size_t at = position_ / 8; at + 3 < bytes_.size(); ++at) {
            if (bytes_[at] == 0 && bytes_[at + 1] == 0 && bytes_[at + 2] == 1) {
                position_ = at * 8;
                code = Get(32);
                return true;
            }
            // Zero bytes may legally fill the space before a start code, so only nonzero bytes
            // count here, one per byte.
            if (bytes_[at] != 0) ++garbage;
        }
        return false;
    }
    // Uses >= because Get can carry the position beyond the last bit.
    bool AtEnd() const { return position_ >= bytes_.size() * 8; }
    // Once set, it stays set for the life of the reader.
    bool overrun = false;
    int32_t garbage = 0;

private:
    const std::string& bytes_;
    size_t position_ = 0;
};

// Values as coded, before any dequantising. A DC size of 0 carries no bits and leaves the
// differential at 0; the coefficients follow in scan order, without the DC.
struct DecodedBlock {
    int32_t dcDifferential = 0;
    std::vector<std::pair<int32_t, int32_t>> coefficients; // (run, signed level)
};

// Reads a variable-length code of the table; -1 when none matches within 16 bits.
inline int32_t ReadCode(StillBits& bits, const std::map<std::string, int32_t>& codes) {
    // Adds one bit at a time and stops at the first match, which is right only because the codes
    // are prefix-free. Sixteen bits is the longest code in the tables. On failure those bits are
    // already consumed, so the caller cannot retry from the same place.
    std::string read;
    while (read.size() < 16) {
        read += char('0' + bits.Get(1));
        const auto found = codes.find(read);
        if (found != codes.end()) return found->second;
    }
    return -1;
}

inline const std::map<std::string, int32_t>& DcSizeCodes(bool luma) {
    // Built once, on the first call. Chroma is entry 0 and luma entry 1, and the index in the
    // return statement relies on that order.
    static const std::map<std::string, int32_t> tables[2] = {[] {
                                                                 std::map<std::string, int32_t> table;
                                                                 for (int32_t i = 0; i < 12; ++i)
                                                                     table[kChromaDcSizeCodes[i]] = i;
                                                                 return table;
                                                             }(),
                                                             [] {
                                                                 std::map<std::string, int32_t> table;
                                                                 for (int32_t i = 0; i < 12; ++i)
                                                                     table[kLumaDcSizeCodes[i]] = i;
                                                                 return table;
                                                             }()};
    return tables[luma ? 1 : 0];
}

// Index into kTableZero; kEndOfBlockIndex and kEscapeIndex for those two codes.
inline constexpr int32_t kEndOfBlockIndex = 1000;
// Both markers lie far above the last index of kTableZero, so they cannot be mistaken for a row;
// test for them before indexing the table.
inline constexpr int32_t kEscapeIndex = 1001;
inline const std::map<std::string, int32_t>& CoefficientCodes() {
    static const std::map<std::string, int32_t> table = [] {
        std::map<std::string, int32_t> built;
        for (size_t i = 0; i < std::size(kTableZero); ++i) built[kTableZero[i].bits] = int32_t(i);
        // End of block and escape join the same map so that one ReadCode call can tell all three
        // cases apart.
        built["10"] = kEndOfBlockIndex;
        built["000001"] = kEscapeIndex;
        return built;
    }();
    return table;
}

// One intra block; false on a code that is not in the tables.
inline bool ReadIntraBlock(StillBits& bits, bool luma, bool mpeg1, DecodedBlock& block) {
    // The size code gives the length of the differential that follows. Size 0 must skip the next
    // step, whose shift by size - 1 would be negative.
    const int32_t size = ReadCode(bits, DcSizeCodes(luma));
    if (size < 0) return false;
    if (size > 0) {
        const int32_t raw = int32_t(bits.Get(size));
        // A leading 1 bit means a positive value, a leading 0 a negative one. With size 3, raw 5
        // (101) stays 5, while raw 2 (010) becomes 2 - 8 + 1 = -5.
        block.dcDifferential = (raw >> (size - 1)) != 0 ? raw : raw - (1 << size) + 1;
    }
    // Starts at 1 because the DC holds position 0. The loop also ends on a truncated stream: past
    // the end only zero bits arrive, and no coefficient code is all zeros, so ReadCode gives -1.
    for (int32_t position = 1;;) {
        const int32_t index = ReadCode(bits, CoefficientCodes());
        if (index < 0) return false;
        if (index == kEndOfBlockIndex) return true;
        int32_t run = 0;
        int32_t level = 0;
        if (index == kEscapeIndex) {
            run = int32_t(bits.Get(6));
            if (!mpeg1) {
                // Twelve bits in two's complement: 4095 becomes -1.
                level = int32_t(bits.Get(12));
                if (level >= 2048) level -= 4096;
            } else {
                // Levels from -127 to 127 fit one byte; 0 and 0x80 announce a second byte for
                // larger magnitudes. Bytes 0x00 0xC8 give 200, 0x80 0x38 give 56 - 256 = -200, and
                // 0xFF alone gives -1. The 0x80 test must precede the general negative case, which
                // would also accept it.
                level = int32_t(bits.Get(8));
                if (level == 0)
                    level = int32_t(bits.Get(8));
                else if (level == 0x80)
                    level = int32_t(bits.Get(8)) - 256;
                else if (level > 127)
                    level -= 256;
            }
        } else {
            run = kTableZero[index].run;
            level = bits.Get(1) ? -kTableZero[index].level : kTableZero[index].level;
        }
        block.coefficients.emplace_back(run, level);
        // Moves to the slot after this coefficient. Run 62 from position 1 fills slot 63 and gives
        // 64, a full block that still needs its end-of-block code; anything beyond is an error.
        position += run + 1;
        if (position > 64) return false;
    }
}

// The stream as text, one line per header, slice and (for the first `blockLines` macroblocks of the
// picture) block. `mpeg1` selects the MPEG-1 escape form (the stream also says so by lacking extensions).
inline std::string DumpStill(const std::string& bytes, int32_t blockLines = 0) {
    std::ostringstream out;
    // Each branch below reads its fields in stream order, so a Get moved, dropped or given another
    // width garbles the rest of that header. The next NextStartCode aligns and searches again,
    // which confines the damage to one unit.
    StillBits bits(bytes);
    // Assumed until the first extension start code. It decides how escapes are read, so extensions
    // must come before the slices, as they do in MPEG-2.
    bool mpeg1 = true;
    // Runs on across slices and is not reset at a picture header, so `blockLines` counts from the
    // start of the stream.
    int32_t macroblockIndex = 0;
    uint32_t code = 0;
    while (bits.NextStartCode(code)) {
        if (code == 0x1B3) {
            out << "sequence_header size=" << bits.Get(12);
            out << "x" << bits.Get(12);
            out << " aspect=" << bits.Get(4);
            out << " frame_rate=" << bits.Get(4);
            out << " bit_rate_value=" << bits.Get(18);
            out << " marker=" << bits.Get(1);
            out << " vbv=" << bits.Get(10);
            out << " constrained=" << bits.Get(1);
            // Kept in a variable because it also decides whether 64 weights follow.
            const uint32_t load = bits.Get(1);
            out << " load_intra=" << load << "\n";
            if (load) {
                out << "intra_weights";
                // Printed as transmitted, which the standard defines as zigzag order, not row by
                // row.
                for (int32_t i = 0; i < 64; ++i) out << " " << bits.Get(8);
                out << "\n";
            }
            out << "load_non_intra=" << bits.Get(1) << "\n";
        } else if (code == 0x1B5) {
            mpeg1 = false;
            // These four bits select the layout of the rest; an id not handled here prints only
            // its number.
            const uint32_t id = bits.Get(4);
            if (id == 1) {
                // std::hex stays in force on the stream, so std::dec must follow or later numbers
                // would print in hexadecimal.
                out << "sequence_extension profile_level=0x" << std::hex << bits.Get(8) << std::dec;
                out << " progressive=" << bits.Get(1);
                out << " chroma=" << bits.Get(2);
                out << " size_ext=" << bits.Get(2);
                out << "/" << bits.Get(2);
                out << " bit_rate_ext=" << bits.Get(12);
                out << " marker=" << bits.Get(1);
                out << " vbv_ext=" << bits.Get(8);
                out << " low_delay=" << bits.Get(1);
                out << " frame_rate_ext=" << bits.Get(2);
                out << "/" << bits.Get(5) << "\n";
            } else if (id == 2) {
                out << "display_extension video_format=" << bits.Get(3);
                const uint32_t colour = bits.Get(1);
                out << " colour_description=" << colour;
                if (colour) {
                    out << " " << bits.Get(8);
                    out << "/" << bits.Get(8);
                    out << "/" << bits.Get(8);
                }
                out << " display=" << bits.Get(14);
                // The marker bit lies between the two 14-bit display dimensions.
                out << " marker=" << bits.Get(1);
                out << " " << bits.Get(14) << "\n";
            } else if (id == 8) {
                out << "picture_coding_extension f_codes=" << bits.Get(4);
                for (int32_t i = 0; i < 3; ++i) out << "/" << bits.Get(4);
                out << " dc_precision=" << bits.Get(2);
                out << " structure=" << bits.Get(2);
                out << " top_field_first=" << bits.Get(1);
                out << " frame_pred_frame_dct=" << bits.Get(1);
                out << " concealment=" << bits.Get(1);
                out << " q_scale_type=" << bits.Get(1);
                out << " intra_vlc=" << bits.Get(1);
                out << " alternate_scan=" << bits.Get(1);
                out << " repeat_first_field=" << bits.Get(1);
                out << " chroma_420_type=" << bits.Get(1);
                out << " progressive_frame=" << bits.Get(1);
                out << " composite=" << bits.Get(1) << "\n";
            } else {
                out << "extension " << id << "\n";
            }
        } else if (code == 0x1B8) {
            out << "gop drop=" << bits.Get(1);
            out << " time=" << bits.Get(5);
            out << ":" << bits.Get(6);
            // The marker bit splits the time code between minutes and seconds.
            out << " marker=" << bits.Get(1);
            out << " :" << bits.Get(6);
            out << ":" << bits.Get(6);
            out << " closed=" << bits.Get(1);
            out << " broken=" << bits.Get(1) << "\n";
        } else if (code == 0x100) {
            out << "picture temporal_reference=" << bits.Get(10);
            out << " type=" << bits.Get(3);
            out << " vbv_delay=" << bits.Get(16);
            out << " extra=" << bits.Get(1) << "\n";
        } else if (code >= 0x101 && code <= 0x1AF) {
            // Start codes 0x101 to 0x1AF carry the slice's macroblock row, counted from 1.
            out << "slice " << (code - 0x100) << " q=" << bits.Get(5);
            out << " extra=" << bits.Get(1);
            int32_t count = 0;
            std::string quants;
            // Held back because the slice line must come first, and its macroblock count is known
            // only after the blocks are read.
            std::ostringstream blockText;
            bool bad = false;
            int32_t predictors[3] = {0, 0, 0};
            // A start code begins with 23 zero bits, a pattern no macroblock can start with, so it
            // marks the end of the slice. Peek leaves the bits in place for NextStartCode.
            while (!bad && bits.Peek(23) != 0 && !bits.AtEnd()) {
                // The single bit 1 is the code for increment 1; a stream that skips macroblocks is
                // reported as BAD.
                if (bits.Get(1) != 1) bad = true; // address increment 1
                // Intra types: 1 is plain, 01 is followed by a new five-bit quantiser scale, 00 is
                // an error. So " quant@3=8" says that the slice's fourth macroblock switches to
                // scale code 8. No dct_type bit is read, which fits only pictures with
                // frame_pred_frame_dct set.
                uint32_t type = bits.Get(1);
                if (type == 0 && bits.Get(1) == 1) {
                    quants += " quant@" + std::to_string(count) + "=" + std::to_string(bits.Get(5));
                } else if (type == 0) {
                    bad = true;
                }
                // In 4:2:0, blocks 0 to 3 are luma and 4 and 5 the two chroma blocks. The first
                // bad block ends the macroblock and then the slice, since the bit position can no
                // longer be relied on.
                for (int32_t b = 0; !bad && b < 6; ++b) {
                    DecodedBlock block;
                    if (!ReadIntraBlock(bits, b < 4, mpeg1, block)) bad = true;
                    const int32_t component = b < 4 ? 0 : b - 3;
                    predictors[component] += block.dcDifferential;
                    if (macroblockIndex < blockLines) {
                        blockText << "  mb " << macroblockIndex << " block " << b
                                  << " dc_diff=" << block.dcDifferential;
                        for (const auto& [run, level] : block.coefficients)
                            blockText << " (" << run << "," << level << ")";
                        blockText << " eob\n";
                    }
                }
                // A macroblock that fails is counted too, so a BAD slice's count includes the one
                // where reading stopped.
                ++count;
                ++macroblockIndex;
            }
            out << " macroblocks=" << count << quants << (bad ? " BAD" : "") << "\n" << blockText.str();
        } else if (code == 0x1B7) {
            out << "sequence_end\n";
        } else {
            // The unit's content is not parsed; its nonzero bytes turn up in the garbage count
            // during the next search.
            out << "start_code " << std::hex << code << std::dec << "\n";
        }
    }
    // Printed only when bytes were skipped, so the line's absence means that every nonzero byte
    // passed over while searching was accounted for.
    if (bits.garbage != 0) out << "garbage " << bits.garbage << "\n";
    return out.str();
}

} // namespace stilltest
