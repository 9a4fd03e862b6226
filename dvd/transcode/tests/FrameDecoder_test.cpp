// The frame decoder object: full pictures converted to top-down blue-green-red pixmaps with the table
// conversion, thumbnails from the DC values of intra blocks, refusals, and the round trip with the still
// encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "dvd/platform/base/pixmaps/ColourConversion.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/transcode/M2VFrameDecoder.h"
#include "dvd/transcode/mpeg2dec/ThumbnailTables.h"
#include "dvd/transcode/tests/DecodeTestSupport.h"
#include "dvd/transcode/tests/StillTestSupport.h"

namespace framedecoder_test {

using decodetest::DecodeTest;

// The conversion as the design gives it, from the numbers 1.164, 2.017, 0.392, 1.596 and 0.813.
void ExpectedBgr(int32_t y, int32_t cb, int32_t cr, uint8_t out[3]) {
    // The cast drops the fraction, so the formula alone stops short of full white: y 235 gives 219
    // * 1.164 = 254.916, stored as 254, and 255 comes from the y > 235 branch. At the low end 16
    // and 15 both give 0.
    const int32_t l = y > 235 ? 255 : (y < 16 ? 0 : int32_t((y - 16) * 1.164));
    auto terms = [](int32_t c, double a, double b, int32_t& first, int32_t& second) {
        // Chroma above 240 skips the formula and makes both terms 255. With y 126 (l = 128) and cb
        // 241, blue is 383 and clamps to 255, green is 128 - 255 and clamps to 0, and red stays
        // 128.
        if (c > 240) {
            first = second = 255;
        } else if (c < 16) {
            // Below 16 both terms are 0, the same as for neutral 128, so the result jumps at the
            // limit: cb 15 leaves blue at l, while cb 16 takes 225 off it.
            first = second = 0;
        } else {
            // The cast cuts negative products towards zero: cb 90 gives -38 * 2.017 = -76.646,
            // stored as -76. Rounding down would give -77 and put the expected blue one step off.
            first = int32_t((c - 128) * a);
            second = int32_t((c - 128) * b);
        }
    };
    int32_t cbBlue, cbGreen, crRed, crGreen;
    terms(cb, 2.017, 0.392, cbBlue, cbGreen);
    terms(cr, 1.596, 0.813, crRed, crGreen);
    // Clamping waits until all terms are summed. For y 81, cb 90, cr 240 green is 75 + 14 - 91 =
    // -2, which must become 0; a bare cast to uint8_t would wrap it to 254.
    auto clamp = [](int32_t v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); };
    out[0] = clamp(l + cbBlue);
    out[1] = clamp(l - cbGreen - crGreen);
    out[2] = clamp(l + crRed);
}

// The typed-in results are checked against both ExpectedBgr and ConvertPictureToPixmap. This ties
// the helper to fixed numbers, so the tests below can use it as the reference for other samples.
TEST(FrameDecoderConversion, TableConversionOfEdgeValues) {
    // The rows with y 126 put one chroma value just outside 16 to 240, with l at 128 so that a
    // change in either direction shows. The last two rows use both chroma terms: y 81, cb 90, cr
    // 240 gives red 75 + 178 = 253.
    const struct {
        uint8_t y, cb, cr, blue, green, red;
    } rows[] = {
        {235, 128, 128, 254, 254, 254}, {236, 128, 128, 255, 255, 255}, {16, 128, 128, 0, 0, 0},
        {15, 128, 128, 0, 0, 0},        {126, 241, 128, 255, 0, 128},   {126, 128, 241, 128, 0, 255},
        {126, 15, 128, 128, 128, 128},  {126, 128, 15, 128, 128, 128},  {81, 90, 240, 0, 0, 253},
        {145, 54, 34, 1, 255, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.y) + " " + std::to_string(row.cb) + " " + std::to_string(row.cr));
        // 16 x 2 picture of one value: luma stride 16, chroma stride 8.
        std::vector<uint8_t> luma(32, row.y), cb(8, row.cb), cr(8, row.cr);
        // A positive height makes a bottom-up pixmap, but both rows hold one colour, so this test
        // does not depend on the row order.
        WinPIPixmap pixmap(16, 2, 24);
        ConvertPictureToPixmap(luma.data(), cb.data(), cr.data(), 16, 2, &pixmap);
        uint8_t expected[3];
        ExpectedBgr(row.y, row.cb, row.cr, expected);
        EXPECT_EQ(expected[0], row.blue);
        EXPECT_EQ(expected[1], row.green);
        EXPECT_EQ(expected[2], row.red);
        // The last pixel of the second row is the one read: it shows that the conversion ran to
        // the end of both rows and used the last of the 8 chroma samples.
        const uint8_t* pixel = pixmap.GetRowAddress(1) + 3 * 15;
        EXPECT_EQ(pixel[0], row.blue);
        EXPECT_EQ(pixel[1], row.green);
        EXPECT_EQ(pixel[2], row.red);
    }
}

// Every pixel of pictures of odd and even widths (a last chroma sample shared by one pixel or two,
// rows shorter and longer than a stride of 16), of both depths and row orders, is the design's
// conversion of its samples; the planes run through every luma value and the chroma values on both
// sides of 16 and 240, so that every clamp, low and high, is met.
TEST(FrameDecoderConversion, EveryPixelOfEveryWidthAndDepthIsTheDesignsConversion) {
    // Six lines make three chroma rows, each shared by two lines.
    const int32_t height = 6;
    for (const int32_t width : {1, 2, 3, 15, 16, 17, 33}) {
        for (const int32_t depth : {24, 32}) {
            for (const int32_t rows : {height, -height}) {
                SCOPED_TRACE(std::to_string(width) + " wide, " + std::to_string(depth) + " bits, " +
                             (rows < 0 ? "top-down" : "bottom-up"));
                // The converter is given the width but no stride, so the planes must have the row
                // length it assumes: the width rounded up to a multiple of 16, and half of that
                // for chroma. Width 16 gives 16 and 8, width 17 gives 32 and 16.
                const int32_t lumaStride = (width + 15) / 16 * 16, chromaStride = lumaStride / 2;
                std::vector<uint8_t> luma(size_t(lumaStride) * height), cb(size_t(chromaStride) * height / 2),
                    cr(cb.size());
                // 41 is odd, so 256 samples in a row take 256 different values before the pattern
                // repeats. Adding the width gives each width another starting value.
                for (size_t i = 0; i < luma.size(); ++i) luma[i] = uint8_t(i * 41 + width);
                const uint8_t chroma[] = {0, 15, 16, 17, 90, 127, 128, 129, 200, 239, 240, 241, 255};
                for (size_t i = 0; i < cb.size(); ++i) {
                    cb[i] = chroma[i % std::size(chroma)];
                    // Steps of 5 through the 13 values meet each one once before repeating, in
                    // another order than the steps of 1 used for cb. A conversion that swapped the
                    // two planes would therefore show.
                    cr[i] = chroma[(i * 5 + 3) % std::size(chroma)];
                }
                WinPIPixmap pixmap(width, rows, depth);
                ConvertPictureToPixmap(luma.data(), cb.data(), cr.data(), width, height, &pixmap);
                ASSERT_TRUE(pixmap.IsTopDown());
                for (int32_t line = 0; line < height; ++line)
                    for (int32_t x = 0; x < width; ++x) {
                        uint8_t expected[3];
                        const size_t c = size_t(line / 2) * chromaStride + x / 2;
                        ExpectedBgr(luma[size_t(line) * lumaStride + x], cb[c], cr[c], expected);
                        // Asking the pixmap for the row address keeps the check free of
                        // assumptions about the byte length of a row.
                        const uint8_t* pixel = pixmap.GetRowAddress(uint16_t(line)) + depth / 8 * x;
                        ASSERT_EQ(pixel[0], expected[0]) << line << "," << x;
                        ASSERT_EQ(pixel[1], expected[1]) << line << "," << x;
                        ASSERT_EQ(pixel[2], expected[2]) << line << "," << x;
                        // At 32 bits the fourth byte has to be 0 as well.
                        if (depth == 32) ASSERT_EQ(pixel[3], 0) << line << "," << x;
                    }
            }
        }
    }
}

// Adds a one-call decode to DecodeTest, whose Make and FfmpegPlanes supply the encoded bytes and
// the reference planes.
class FrameDecoder : public DecodeTest {
protected:
    // Decodes the stream's first picture into a new pixmap of the depth; bottomUp makes it bottom-up.
    int32_t Decode(const std::string& bytes, WinPIPixmap& pixmap, M2VFrameDecoder& decoder) {
        MemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        // The stream and the position are set first because this overload of DecodeFrame takes
        // only the pixmap. The decoder belongs to the caller, who can still read errorText after a
        // failure.
        decoder.SetStream(&stream);
        EXPECT_EQ(decoder.SetStartPosition(0), 0);
        return decoder.DecodeFrame(&pixmap);
    }
};

TEST_F(FrameDecoder, BottomUpPixmapComesOutTopDownInBlueGreenRed) {
    // Two flat colour bands, the upper one 240 lines (block-flat: ffmpeg's planes are exact) at 720 x 480.
    const std::string bytes = Make(
        "bands.m2v", 720, 480, 1,
        "-vf drawbox=x=0:y=0:w=720:h=240:color=0xC08020:t=fill -c:v mpeg2video -q:v 2", "color=c=0x204080");
    const std::string planes = FfmpegPlanes("bands.m2v");
    // The planes follow each other as full-size luma, then Cb and Cr at a quarter of the size
    // each: 345600 + 86400 + 86400 bytes.
    ASSERT_EQ(planes.size(), size_t(720 * 480 * 3 / 2));
    for (const int32_t depth : {24, 32}) {
        SCOPED_TRACE(depth);
        WinPIPixmap pixmap(720, 480, depth);
        ASSERT_FALSE(pixmap.IsTopDown());
        M2VFrameDecoder decoder;
        ASSERT_EQ(Decode(bytes, pixmap, decoder), 0) << decoder.errorText.get();
        EXPECT_STREQ(decoder.errorText.get(), "");
        EXPECT_TRUE(pixmap.IsTopDown());
        const int32_t bytesPerPixel = depth / 8;
        // The first and the last line must differ in luma, or a picture written upside down would
        // pass the checks below.
        ASSERT_NE(planes[0], planes[size_t(479) * 720]);
        for (const int32_t line : {0, 100, 239, 240, 300, 479}) {
            for (const int32_t x : {0, 359, 719}) {
                uint8_t expected[3];
                // Cb starts after the 720 * 480 luma bytes and Cr at 5/4 of that, byte 432000.
                // Chroma rows are 360 bytes long, so x 719 reads the last sample, 359.
                ExpectedBgr(uint8_t(planes[size_t(line) * 720 + x]),
                            uint8_t(planes[720 * 480 + size_t(line / 2) * 360 + x / 2]),
                            uint8_t(planes[720 * 480 * 5 / 4 + size_t(line / 2) * 360 + x / 2]), expected);
                const uint8_t* pixel = pixmap.GetRowAddress(uint16_t(line)) + bytesPerPixel * x;
                // Comparing the three bytes as one string reports a wrong pixel once, with all its
                // channels.
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(pixel), 3),
                          std::string(reinterpret_cast<const char*>(expected), 3))
                    << line << "," << x;
                if (depth == 32) {
                    EXPECT_EQ(pixel[3], 0);
                }
            }
        }
        // The decode state is shared by the whole process, so a successful decode has to release
        // its frame stores too.
        EXPECT_EQ(GetDecodeState().backwardFrame[0], nullptr);
    }
}

TEST_F(FrameDecoder, FailuresAnswerMinusOneWithTheTextAndReleaseTheStores) {
    const std::string bytes = Make("small.m2v", 176, 144, 1, "-c:v mpeg2video");
    // An empty text marks the row that must succeed. The transport row puts 0x47, the sync byte of
    // transport stream packets, before a valid stream; 176 x 143 is one line short; 200 x 150
    // shows that a larger pixmap is accepted.
    const struct {
        const char* name;
        std::string stream;
        int32_t width, height, depth;
        const char* text;
    } rows[] = {
        {"transport", std::string("\x47", 1) + bytes, 176, 144, 24,
         "Decoder currently does not parse transport streams\n"},
        {"pixmap too small", bytes, 176, 143, 24, "Pixmap is smaller than the picture."},
        {"pixmap of 8 bits", bytes, 176, 144, 8, "Pixmap is not 24 or 32 bits per pixel."},
        {"pixmap of 16 bits", bytes, 176, 144, 16, "Pixmap is not 24 or 32 bits per pixel."},
        {"fits", bytes, 200, 150, 24, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WinPIPixmap pixmap(row.width, row.height, row.depth);
        M2VFrameDecoder decoder;
        const int32_t result = Decode(row.stream, pixmap, decoder);
        EXPECT_EQ(result, row.text[0] == '\0' ? 0 : -1);
        EXPECT_STREQ(decoder.errorText.get(), row.text);
        EXPECT_EQ(GetDecodeState().backwardFrame[0], nullptr);
        EXPECT_EQ(GetDecodeState().clip, nullptr);
        // Setting a new start position clears the text of the failed decode, so an old message
        // cannot be read as the result of the next one.
        EXPECT_EQ(decoder.SetStartPosition(5), 0);
        EXPECT_STREQ(decoder.errorText.get(), "");
    }
}

// The thumbnail's luma samples are the means of the 8 x 8 blocks of ffmpeg's decode, within 1.
void ExpectBlockMeans(const std::string& planes, int32_t width, int32_t columns, int32_t rows, int32_t offset,
                      int32_t shift) {
    // Blocks out of tolerance are counted and checked once at the end, so a bad decode gives one
    // failure with a count instead of thousands.
    int32_t off = 0;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            int32_t sum = 0;
            for (int32_t j = 0; j < 8; ++j)
                for (int32_t i = 0; i < 8; ++i) sum += uint8_t(planes[size_t(8 * r + j) * width + 8 * c + i]);
            // The offset and shift bring a stored DC value to the 0 to 255 scale. A stored 0
            // becomes 128 for each pair used: 128 >> 0, 512 >> 2 and 1024 >> 3.
            const int32_t ours = (ThumbnailLumaDC().at(uint32_t(r), uint32_t(c)) + offset) >> shift;
            // Adding 32 rounds the mean of the 64 samples to the nearest integer: a sum of 8096
            // (126.5) gives 127.
            off += std::abs(ours - (sum + 32) / 64) > 1;
        }
    EXPECT_EQ(off, 0);
}

TEST_F(FrameDecoder, ThumbnailsAreAnEighthOfTheFrameMadeOfBlockMeans) {
    const struct {
        const char* name;
        int32_t width, height;
        const char* options;
        int32_t offset, shift;
    } rows[] = {
        {"ntsc.m2v", 720, 480, "-c:v mpeg2video -g 15 -bf 2", 128, 0},
        {"pal.m2v", 720, 576, "-c:v mpeg2video -g 15 -bf 2", 128, 0},
        {"dc10.m2v", 720, 576, "-c:v mpeg2video -dc 10", 512, 2},
        {"vcd.m1v", 352, 240, "-c:v mpeg1video", 1024, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string bytes = Make(row.name, row.width, row.height, 1, row.options);
        const int32_t columns = row.width / 8, lines = row.height / 8;
        WinPIPixmap pixmap(columns, lines, 24);
        MemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        M2VFrameDecoder decoder;
        // Starting at -1 makes a call that leaves the sum unwritten fail the comparison at the
        // end.
        int32_t lumaSum = -1;
        ASSERT_EQ(decoder.DecodeThumbnail(&pixmap, &lumaSum, &stream, 0), 0) << decoder.errorText.get();
        ExpectBlockMeans(FfmpegPlanes(row.name), row.width, columns, lines, row.offset, row.shift);
        // Pixels: the YCbCr conversion of the scaled DC values, bottom-up rows counted from the bottom.
        int32_t expectedSum = 0;
        for (int32_t r = 0; r < lines; ++r)
            for (int32_t c = 0; c < columns; ++c) {
                const int16_t y =
                    int16_t((ThumbnailLumaDC().at(uint32_t(r), uint32_t(c)) + row.offset) >> row.shift);
                // One chroma block covers 16 x 16 pixels, so it serves two thumbnail rows and two
                // columns; hence r / 2 and c / 2.
                const int16_t cb =
                    int16_t((ThumbnailCbDC().at(uint32_t(r / 2), uint32_t(c / 2)) + row.offset) >> row.shift);
                const int16_t cr =
                    int16_t((ThumbnailCrDC().at(uint32_t(r / 2), uint32_t(c / 2)) + row.offset) >> row.shift);
                // The reported sum is taken over the scaled luma values, before the conversion to
                // colours.
                expectedSum += y;
                const uint16_t memoryRow = uint16_t(lines - 1 - r);
                ASSERT_EQ(*pixmap.GetRedPointer(memoryRow, uint16_t(c)), YCrToRed(y, cr));
                ASSERT_EQ(*pixmap.GetGreenPointer(memoryRow, uint16_t(c)), YCbCrToGreen(y, cb, cr));
                ASSERT_EQ(*pixmap.GetBluePointer(memoryRow, uint16_t(c)), YCbToBlue(y, cb));
            }
        EXPECT_EQ(lumaSum, expectedSum);
    }
}

TEST_F(FrameDecoder, FieldPictureThumbnailInterpolatesOddRowsAndCopiesTheLast) {
    decodetest::BitWriter w;
    w.Sequence(720, 480, true, 0);
    w.Gop();
    // Structures 1 and 2 are the top and the bottom field. Each has 240 lines, which is 15 rows of
    // 45 macroblocks.
    for (int32_t structure : {1, 2}) {
        w.Picture(1, structure);
        for (int32_t row = 0; row < 15; ++row)
            w.IntraSlice(row, 45, [&](int32_t i, int32_t v[3]) {
                // The values change with the row and the macroblock, so a misplaced block is
                // noticed.
                v[0] = 30 + 6 * row + (i % 9);
                v[1] = 100 + row;
                v[2] = 160 - 2 * (i % 7);
            });
    }
    const std::string bytes = w.Bytes();
    // The negative height makes the pixmap top-down, so the row numbers below are picture rows.
    WinPIPixmap pixmap(90, -60, 24);
    MemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    M2VFrameDecoder decoder;
    ASSERT_EQ(decoder.DecodeThumbnail(&pixmap, nullptr, &stream, 0), 0) << decoder.errorText.get();
    for (int32_t t = 0; t < 30; ++t)
        for (int32_t c = 0; c < 90; ++c) {
            const int16_t y = int16_t(ThumbnailLumaDC().at(uint32_t(t), uint32_t(c)) + 128);
            // A macroblock holds 2 x 2 luma blocks of one value, hence t / 2 and c / 2. For t 5
            // and c 21 that is 30 + 6 * 2 + 10 % 9 = 43. One field gives 30 rows, which go to the
            // even rows of the pixmap.
            ASSERT_EQ(y, 30 + 6 * (t / 2) + ((c / 2) % 9));
            ASSERT_EQ(*pixmap.GetRedPointer(uint16_t(2 * t), uint16_t(c)),
                      YCrToRed(y, int16_t(160 - 2 * ((c / 2) % 7))));
        }
    for (int32_t j = 1; j <= 57; j += 2)
        for (int32_t c = 0; c < 90; ++c) {
            auto p = [&](int32_t row, int32_t col) {
                // At the left and right edges the missing diagonal neighbour is replaced by the
                // edge column itself.
                col = col < 0 ? 0 : (col > 89 ? 89 : col);
                return int32_t(*pixmap.GetGreenPointer(uint16_t(row), uint16_t(col)));
            };
            // The two vertical neighbours weigh 1/4 each and the four diagonal ones 1/8 each. Both
            // divisions truncate separately, so they must not be merged: six neighbours of 101
            // give 202 / 4 + 404 / 8 = 50 + 50 = 100.
            const int32_t expected =
                (p(j - 1, c) + p(j + 1, c)) / 4 +
                (p(j - 1, c - 1) + p(j - 1, c + 1) + p(j + 1, c - 1) + p(j + 1, c + 1)) / 8;
            ASSERT_EQ(p(j, c), expected) << j << "," << c;
        }
    // Row 59 has no row below it to interpolate with, so it repeats row 58.
    for (int32_t c = 0; c < 90; ++c)
        EXPECT_EQ(*pixmap.GetBluePointer(59, uint16_t(c)), *pixmap.GetBluePointer(58, uint16_t(c)));
}

TEST_F(FrameDecoder, ThumbnailLimitsAndStaleValues) {
    // Beyond 1280 x 720 the DC tables refuse.
    const std::string hd = Make("hd.m2v", 1920, 1080, 1, "-c:v mpeg2video");
    {
        // 240 x 135 is exactly an eighth of 1920 x 1080, so the pixmap size cannot be the cause of
        // the refusal.
        WinPIPixmap pixmap(240, 135, 24);
        MemoryStream stream(std::vector<uint8_t>(hd.begin(), hd.end()));
        M2VFrameDecoder decoder;
        EXPECT_EQ(decoder.DecodeThumbnail(&pixmap, nullptr, &stream, 0), -1);
        EXPECT_STREQ(decoder.errorText.get(), "Out of range exception occurred");
        // The mode flag sits in the shared decode state; left on after a failure, it would carry
        // over into the next decode.
        EXPECT_FALSE(GetDecodeState().thumbnailMode);
    }
    // A bright 720 x 576 picture, then a cut one: rows the cut picture never reached hold DC 0 (mid-grey),
    // not the bright picture's values, also below the 480 lines of an NTSC picture.
    const std::string bright = Make("bright.m2v", 720, 576, 1, "-c:v mpeg2video", "color=c=white");
    const std::string dark = Make("dark.m2v", 720, 576, 1, "-c:v mpeg2video -q:v 2");
    // Slice start codes count macroblock rows from 1, so cutting at code 5 keeps four rows, or
    // eight rows of 8 x 8 blocks. The length 4 is needed because the pattern starts with zero
    // bytes.
    const size_t cut = dark.find(std::string("\x00\x00\x01\x05", 4));
    ASSERT_NE(cut, std::string::npos);
    // The order matters: the bright picture fills the shared DC tables before the cut one is
    // decoded, and the cut one must still answer 0.
    for (const std::string& bytes : {bright, dark.substr(0, cut)}) {
        WinPIPixmap pixmap(90, 72, 24);
        MemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        M2VFrameDecoder decoder;
        ASSERT_EQ(decoder.DecodeThumbnail(&pixmap, nullptr, &stream, 0), 0) << decoder.errorText.get();
    }
    for (uint32_t r = 8; r < 72; ++r)
        for (uint32_t c = 0; c < 90; ++c) ASSERT_EQ(ThumbnailLumaDC().at(r, c), 0) << r << "," << c;
    // A thumbnail pixmap too small.
    WinPIPixmap small(89, 72, 24);
    MemoryStream stream(std::vector<uint8_t>(bright.begin(), bright.end()));
    M2VFrameDecoder decoder;
    // 89 columns are one less than 720 / 8; the height of 72 is right, so the width alone is
    // refused.
    EXPECT_EQ(decoder.DecodeThumbnail(&small, nullptr, &stream, 0), -1);
    EXPECT_STREQ(decoder.errorText.get(), "Pixmap is smaller than the thumbnail.");
}

// The still encoder's pictures decode to their own colours within its quantisation.
class StillRoundTrip : public stilltest::StillTest {};

TEST_F(StillRoundTrip, EncodedStillsDecodeToTheirSource) {
    for (const int32_t mpeg2 : {1, 0}) {
        SCOPED_TRACE(mpeg2);
        stilltest::StillMode mode;
        mode.mpeg2 = mpeg2;
        mode.width = 352;
        mode.height = 240;
        std::string bgra(size_t(352) * 240 * 4, '\0');
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t x = 0; x < 352; ++x) {
                char* p = &bgra[(size_t(y) * 352 + x) * 4];
                // Blue runs from 40 to 215, green from 60 to 179 and red from 200 down to 53. The
                // slopes are gentle and stay away from 0 and 255, which keeps losses from shared
                // chroma and clamping small.
                p[0] = char(40 + x / 2);
                p[1] = char(60 + y / 2);
                p[2] = char(200 - (x + y) / 4);
            }
        auto picture = stilltest::PictureFromBgra(352, 240, bgra);
        ASSERT_EQ(Encode(mode, picture.get(), "still.m2v"), 0);
        const std::string bytes = Bytes("still.m2v");
        MemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        WinPIPixmap decoded(352, -240, 24);
        M2VFrameDecoder decoder;
        ASSERT_EQ(decoder.DecodeFrame(&decoded, &stream, 0), 0) << decoder.errorText.get();
        double total = 0;
        int32_t worst = 0;
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t x = 0; x < 352; ++x)
                for (int32_t k = 0; k < 3; ++k) {
                    // The decoded pixels are 3 bytes apart and the source pixels 4, both in blue,
                    // green, red order. The cast to uint8_t keeps source values above 127 from
                    // being read as negative.
                    const int32_t d = std::abs(int32_t(decoded.GetRowAddress(uint16_t(y))[3 * x + k]) -
                                               int32_t(uint8_t(bgra[(size_t(y) * 352 + x) * 4 + k])));
                    total += d;
                    worst = std::max(worst, d);
                }
        // The mean catches a general colour shift and the worst value a local fault that the mean
        // would hide: one 8 x 8 block off by 100 in all channels adds only 19200 / 253440, about
        // 0.08.
        EXPECT_LT(total / (352.0 * 240 * 3), 3.0);
        EXPECT_LT(worst, 24);
    }
}

} // namespace framedecoder_test
