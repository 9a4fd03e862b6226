// The still encoding core: the stream's headers and slices read back bit by bit, the quantiser switch,
// black pictures, coded sizes, chroma filters, transform, quantiser and the range checks of the writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "dvd/platform/base/system/SimpleException.h"
#include "dvd/transcode/MallocDog.h"
#include "dvd/transcode/mpeg2enc/StillEncodeCore.h"
#include "dvd/transcode/tests/PlainDct.h"
#include "dvd/transcode/tests/StillTestSupport.h"

namespace stillcore_test {

using stilltest::DumpStill;
using stilltest::SolidPicture;
using stilltest::StillMode;

// Header lines of a 720 x 480 NTSC MPEG-2 still with the default intra weights, written from the
// sequence, extension, group and picture syntax.
std::string NtscHeaders(int32_t aspect, int32_t displayWidth, int32_t progressive) {
    // Builds the text that DumpStill must return for the headers. The flag goes into the sequence
    // extension as it is and into top_field_first inverted, so a progressive still expects 1 there
    // and 0 here. The fixed numbers hang together: bit_rate_value 22500 counts units of 400 bits a
    // second, which gives the 9e6 in the vbv_delay sum below, and the 16047.52 of that sum is cut
    // off, not rounded.
    const std::string p = std::to_string(progressive);
    return "sequence_header size=720x480 aspect=" + std::to_string(aspect) +
           " frame_rate=4 bit_rate_value=22500 marker=1 vbv=112 constrained=0 load_intra=1\n"
           "intra_weights 8 16 16 19 16 19 22 22 22 22 22 22 26 24 26 27 27 27 26 26 26 26 27 27 27 29 29 29 "
           "34 34 34 29 29 29 27 27 29 29 32 32 34 34 37 38 37 35 35 34 35 38 38 40 40 40 48 48 46 46 56 56 "
           "58 "
           "69 69 83\n"
           "load_non_intra=0\n"
           "sequence_extension profile_level=0x48 progressive=" +
           p +
           " chroma=1 size_ext=0/0 bit_rate_ext=0 marker=1 vbv_ext=0 low_delay=0 frame_rate_ext=0/0\n"
           "display_extension video_format=2 colour_description=1 6/6/6 display=" +
           std::to_string(displayWidth) +
           " marker=1 480\n"
           "gop drop=0 time=0:0 marker=1 :0:0 closed=1 broken=0\n"
           // 110 bytes precede the picture's fields: 112 x 14336 / 9e6 x 90000 - 880 / 100 = 16047.52.
           "picture temporal_reference=0 type=1 vbv_delay=16047 extra=0\n"
           "picture_coding_extension f_codes=15/15/15/15 dc_precision=0 structure=3 top_field_first=" +
           std::to_string(1 - progressive) +
           " frame_pred_frame_dct=1 concealment=0 q_scale_type=0 intra_vlc=0 alternate_scan=0 "
           "repeat_first_field=0 chroma_420_type=1 progressive_frame=1 composite=0\n";
}

// Slice lines: `rows` slices of `columns` macroblocks, the first at quantiser code 1 with the switch to
// `quality` on its first macroblock, the others at `quality`.
std::string Slices(int32_t rows, int32_t columns, int32_t quality) {
    // Slices(2, 11, 7) gives "slice 1 q=1 extra=0 macroblocks=11 quant@0=7" and "slice 2 q=7
    // extra=0 macroblocks=11", a line each. Rows count from 1, as slice start codes do.
    std::string text;
    for (int32_t r = 1; r <= rows; ++r) {
        text += "slice " + std::to_string(r) + " q=" + std::to_string(r == 1 ? 1 : quality) +
                " extra=0 macroblocks=" + std::to_string(columns);
        // At quality 1 the first slice already starts at the wanted code, so no switch may appear
        // in the dump.
        if (r == 1 && quality != 1) text += " quant@0=" + std::to_string(quality);
        text += "\n";
    }
    return text;
}

// Tests on this fixture go through Encode and judge the finished file; StillCoreSteps further down
// calls the single steps instead.
class StillCore : public stilltest::StillTest {};

// Compares the whole dump, so an additional, absent or reordered header fails as well as a wrong
// field. 720 x 480 makes 45 macroblocks by 30 slices.
TEST_F(StillCore, NtscMpeg2StillReadsBackHeaderByHeader) {
    auto picture = SolidPicture(720, 480, 0, 0, 0);
    ASSERT_EQ(Encode(StillMode(), picture.get(), "s.m2v"), 0);
    EXPECT_EQ(DumpStill(Bytes("s.m2v")), NtscHeaders(2, 720, 0) + Slices(30, 45, 1) + "sequence_end\n");

    // The wide still differs in four fields only: aspect code 3, a display width of 540 (720 x
    // 3/4, the 4:3 part of a 16:9 picture), the progressive flag and the top_field_first that
    // follows from it.
    StillMode wide;
    wide.wide = 1;
    wide.progressive = true;
    ASSERT_EQ(Encode(wide, picture.get(), "w.m2v"), 0);
    EXPECT_EQ(DumpStill(Bytes("w.m2v")), NtscHeaders(3, 540, 1) + Slices(30, 45, 1) + "sequence_end\n");
}

// Noise gives the blocks plenty of coefficients, so a quantiser code written at the wrong place
// would throw the reading of the later bits out of step. The picture is progressive to keep its
// 144 lines at 9 slices; interlaced MPEG-2 would round them up to 160.
TEST_F(StillCore, QualitySevenSwitchesOnlyTheFirstMacroblock) {
    auto picture = stilltest::NoisePicture(176, 144, 7);
    StillMode mode;
    mode.ntsc = 0;
    mode.width = 176;
    mode.height = 144;
    mode.progressive = true;
    mode.quality = 7;
    ASSERT_EQ(Encode(mode, picture.get(), "q7.m2v"), 0);
    const std::string dump = DumpStill(Bytes("q7.m2v"));
    // The slices and the end code are searched as one piece, so nothing may stand between them;
    // the headers before them are left to the test above.
    EXPECT_NE(dump.find(Slices(9, 11, 7) + "sequence_end\n"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("BAD"), std::string::npos);

    mode.quality = 1;
    ASSERT_EQ(Encode(mode, picture.get(), "q1.m2v"), 0);
    const std::string fine = DumpStill(Bytes("q1.m2v"));
    EXPECT_NE(fine.find(Slices(9, 11, 1) + "sequence_end\n"), std::string::npos);
    // With quality 1 no macroblock anywhere may carry a quantiser switch.
    EXPECT_EQ(fine.find("quant@"), std::string::npos);
}

// Black luma 16 is -112 around the middle value 128; the transform makes that -896 and the DC step
// of 8 brings it back to -112. MPEG-2 chroma 129 gives +1 in the same way. Only the first block of
// each component shows its value, because the prediction starts at 128 and then carries on: blocks
// 1 to 3 and the next macroblock's block 0 differ by 0.
TEST_F(StillCore, BlackIsLuma16AndChroma129WithOnlyDcCoefficients) {
    auto black = SolidPicture(720, 480, 0, 0, 0);
    ASSERT_EQ(Encode(StillMode(), black.get(), "b2.m2v"), 0);
    const std::string dump = DumpStill(Bytes("b2.m2v"), 2);
    EXPECT_NE(dump.find("slice 1 q=1 extra=0 macroblocks=45\n"
                        "  mb 0 block 0 dc_diff=-112 eob\n"
                        "  mb 0 block 1 dc_diff=0 eob\n"
                        "  mb 0 block 2 dc_diff=0 eob\n"
                        "  mb 0 block 3 dc_diff=0 eob\n"
                        "  mb 0 block 4 dc_diff=1 eob\n"
                        "  mb 0 block 5 dc_diff=1 eob\n"
                        "  mb 1 block 0 dc_diff=0 eob\n"),
              std::string::npos)
        << dump;

    // MPEG-1 has no extension headers, and its chroma filter keeps black at exactly 128, so blocks
    // 4 and 5 expect a difference of 0 where MPEG-2 has 1.
    StillMode mpeg1;
    mpeg1.mpeg2 = 0;
    mpeg1.width = 352;
    mpeg1.height = 240;
    ASSERT_EQ(Encode(mpeg1, SolidPicture(352, 240, 0, 0, 0).get(), "b1.m1v"), 0);
    // Block lines are expected for macroblock 0 of slice 1 only. The tail takes Slices for 15 rows
    // and cuts off as many characters as its first line has, which leaves slices 2 to 15; slice 1
    // is written out above with its blocks.
    EXPECT_EQ(
        DumpStill(Bytes("b1.m1v"), 1),
        "sequence_header size=352x240 aspect=12 frame_rate=4 bit_rate_value=12500 marker=1 vbv=1023 "
        "constrained=0 load_intra=1\n"
        "intra_weights 8 16 16 19 16 19 22 22 22 22 22 22 26 24 26 27 27 27 26 26 26 26 27 27 27 29 29 29 "
        "34 34 34 29 29 29 27 27 29 29 32 32 34 34 37 38 37 35 35 34 35 38 38 40 40 40 48 48 46 46 56 56 58 "
        "69 69 83\n"
        "load_non_intra=0\n"
        "gop drop=0 time=0:0 marker=1 :0:0 closed=1 broken=0\n"
        "picture temporal_reference=0 type=1 vbv_delay=65535 extra=0\n"
        "slice 1 q=1 extra=0 macroblocks=22\n"
        "  mb 0 block 0 dc_diff=-112 eob\n"
        "  mb 0 block 1 dc_diff=0 eob\n"
        "  mb 0 block 2 dc_diff=0 eob\n"
        "  mb 0 block 3 dc_diff=0 eob\n"
        "  mb 0 block 4 dc_diff=0 eob\n"
        "  mb 0 block 5 dc_diff=0 eob\n" +
            Slices(15, 22, 1).substr(Slices(1, 22, 1).size()) + "sequence_end\n");
}

// An interlaced MPEG-2 frame needs whole macroblock rows in each of its two fields, so the coded
// height is a multiple of 32: 240 becomes 256, or 16 slices. The header keeps the real 240 lines.
TEST_F(StillCore, InterlacedMpeg2Of240LinesIsCodedAs256) {
    StillMode mode;
    mode.width = 352;
    mode.height = 240;
    auto picture = SolidPicture(352, 240, 200, 30, 90);
    ASSERT_EQ(Encode(mode, picture.get(), "i.m2v"), 0);
    const std::string dump = DumpStill(Bytes("i.m2v"));
    // rfind from position 0 matches only at the very start, so the sequence header has to be the
    // first thing in the file.
    EXPECT_EQ(dump.rfind("sequence_header size=352x240 ", 0), 0u) << dump;
    EXPECT_NE(dump.find(Slices(16, 22, 1) + "sequence_end\n"), std::string::npos) << dump;

    // The same mode with progressive set needs only a multiple of 16, and 240 is one already: 15
    // slices.
    mode.progressive = true;
    ASSERT_EQ(Encode(mode, picture.get(), "p.m2v"), 0);
    EXPECT_NE(DumpStill(Bytes("p.m2v")).find(Slices(15, 22, 1) + "sequence_end\n"), std::string::npos);
}

// The core's steps run by hand on the process-wide record, as the frame encoder runs them.
class StillCoreSteps : public stilltest::StillTest {
protected:
    // Leaves the record ready for the chroma filters: mode set, planes filled, borders extended.
    // The inner block must close before InitStillEncode, or the encoder's destructor would free
    // the planes the test is about to use. The mode survives the encoder because it is kept in the
    // process-wide record. A test may call Prepare repeatedly; the next encoder's destructor then
    // frees the planes of the round before.
    void Prepare(int32_t mpeg2, int32_t width, int32_t height, WinPIPixmap* picture) {
        {
            // (An encoder object frees the picture-input planes when it dies.)
            M2VFrameEncoder encoder;
            ASSERT_EQ(encoder.SetMode(1, mpeg2, width, height, 0, 0, false), 0);
        }
        ResetStillParameters();
        InitStillEncode();
        ReadPixmapPicture(picture);
        ExtendPictureBorders();
    }
    // Frees the planes of the last Prepare, which no encoder object is left to free, and only then
    // lets the base class clean up.
    void TearDown() override {
        ReleasePictureInputPlanes();
        StillTest::TearDown();
    }
    // As a member it is built before SetUp and destroyed after TearDown, so the planes are already
    // released when its destructor runs.
    MallocDog dog_;
};

TEST_F(StillCoreSteps, BordersRepeatTheLastLineDownToTheCodedHeight) {
    auto picture = SolidPicture(352, 240, 0, 0, 0);
    // Only the last source line gets the ramp, so an extension that copied another line would
    // yield flat black. The value wraps at 256: column 351 holds 95.
    for (int32_t x = 0; x < 352; ++x) picture->GetRowAddress(239)[4 * x + 1] = uint8_t(x); // green ramp
    Prepare(1, 352, 240, picture.get());
    const StillEncodeState& s = GetStillEncodeState();
    ASSERT_EQ(s.codedHeight, 256);
    ASSERT_EQ(s.codedWidth, 352);
    for (int32_t y = 240; y < 256; ++y)
        for (int32_t x = 0; x < 352; x += 37)
            EXPECT_EQ(s.planes[0][y * 352 + x], s.planes[0][239 * 352 + x]) << y << " " << x;
    // Proves that the ramp reached the luma plane: green 95 gives luma 64, against 16 on the black
    // line above. Without this check the loop would also pass on a wholly black picture.
    EXPECT_NE(s.planes[0][239 * 352 + 351], s.planes[0][238 * 352 + 351]);
}

// Flat pictures reduce each chroma filter to the sum of its taps divided by 512. For a chroma of
// 128, the sum 514 gives (514 x 128 + 256) >> 9 = 129, while 512 gives 128 back.
TEST_F(StillCoreSteps, ColourConversionAndChromaFiltersOfFlatPictures) {
    const struct {
        int32_t mpeg2;
        uint8_t red, green, blue;
        int32_t luma, chroma420Cb, chroma420Cr;
    } rows[] = {
        {1, 0, 0, 0, 16, 129, 129},        // the co-sited taps add up to 514
        {0, 0, 0, 0, 16, 128, 128},        // the between-samples taps to 512
        {1, 255, 255, 255, 234, 129, 129}, // 255 x 219 / 256 + 16.5
        {0, 255, 0, 0, 81, 90, 240},       // red: Y 76.245, Cb -43.12, Cr 127.5 before scaling
    };
    for (const auto& row : rows) {
        auto picture = SolidPicture(352, 288, row.red, row.green, row.blue);
        Prepare(row.mpeg2, 352, 240, picture.get());
        // The order matters: the second step works on the half-width planes that the first one
        // writes, and the final chroma planes are read after both.
        ConvertChroma444To422();
        ConvertChroma422To420();
        const StillEncodeState& s = GetStillEncodeState();
        // In a flat picture all positions inside the planes hold the same value, so the indices
        // 1000 and 500 have no special meaning.
        EXPECT_EQ(s.planes[0][1000], row.luma);
        EXPECT_EQ(s.planes[1][500], row.chroma420Cb) << int(row.red);
        EXPECT_EQ(s.planes[2][500], row.chroma420Cr) << int(row.red);
    }
}

// Every one of the 2^24 colours, 345,600 to a picture: each sample is the double formula's own, also where
// a sample lies exactly on a whole number before truncation (the rounding of the formula then decides it).
TEST_F(StillCoreSteps, ColourConversionEqualsTheDoubleFormulaOnEveryColour) {
    // Takes 49 pictures, since 2^24 / 345,600 is 48.5. In the last one the mask wraps the count
    // round to colour 0, so that picture is full too and some colours are tested twice.
    const int32_t width = 720, height = 480, pixels = width * height;
    int64_t wrong = 0;
    for (int32_t first = 0; first < (1 << 24); first += pixels) {
        std::string bgra(size_t(pixels) * 4, '\0');
        for (int32_t at = 0; at < pixels; ++at) {
            const int32_t colour = (first + at) & 0xFFFFFF;
            bgra[4 * at] = char(colour & 0xFF);
            bgra[4 * at + 1] = char(colour >> 8 & 0xFF);
            bgra[4 * at + 2] = char(colour >> 16);
        }
        auto picture = stilltest::PictureFromBgra(width, height, bgra);
        Prepare(1, width, height, picture.get());
        const StillEncodeState& s = GetStillEncodeState();
        for (int32_t at = 0; at < pixels; ++at) {
            // The bytes are read back as unsigned; a plain char may be signed and would turn 0xFF
            // into -1.
            const auto* pixel = reinterpret_cast<const uint8_t*>(bgra.data()) + 4 * at;
            const double blue = pixel[0], green = pixel[1], red = pixel[2];
            // Keep the order of these operations. An equal formula on paper, say with one factor
            // worked out beforehand, can round differently in the last bit and so land on the
            // other side of a whole number.
            const double yy = 0.299 * red + 0.587 * green + 0.114 * blue;
            const double u = (blue - yy) * 0.5 / (1.0 - 0.114);
            const double v = (red - yy) * 0.5 / (1.0 - 0.299);
            // The planes are codedWidth samples wide, so the source position is split into line
            // and column first.
            const int64_t sample = int64_t(at / width) * s.codedWidth + at % width;
            // Mismatches are counted, not reported singly: there are some 50 million comparisons,
            // and one fault could print a message for each of them.
            wrong += s.planes[0][sample] != uint8_t(int32_t(yy * 219.0 / 256.0 + 16.5));
            wrong += s.cbFull[sample] != uint8_t(int32_t(u * 224.0 / 256.0 + 128.5));
            wrong += s.crFull[sample] != uint8_t(int32_t(v * 224.0 / 256.0 + 128.5));
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(StillCoreSteps, HorizontalFilterWeighsNeighboursAndClampsAtTheEdges) {
    // One bright column (x = 10) on black: the co-sited filter puts 256 on x/2 = 5, 159 on the
    // neighbours' outputs and -52 and 22 further out.
    auto picture = SolidPicture(352, 240, 0, 0, 0);
    Prepare(1, 352, 240, picture.get());
    StillEncodeState& s = GetStillEncodeState();
    // Writes the full-width Cb plane directly, since the colour conversion yields only 16 to 240
    // and could never supply the zeros wanted here.
    for (int32_t y = 0; y < s.codedHeight; ++y) {
        for (int32_t x = 0; x < s.codedWidth; ++x) s.cbFull[y * s.codedWidth + x] = 0;
        // Column 11 lies between the even columns 10 and 12, so outputs 5 and 6 both take it with
        // weight 159: (159 x 200 + 256) >> 9 = 62.
        s.cbFull[y * s.codedWidth + 11] = 200;
        s.cbFull[y * s.codedWidth] = 100; // at the left edge
    }
    ConvertChroma444To422();
    const uint8_t* half = s.cbHalf;
    // Output i/2 reads s[i-5..i+5]; x = 11 is i+1 for i = 10 (159), i-1 for i = 12 (159), i+3 for
    // i = 8 (-52 -> clipped 0), i+5 for i = 6 (22).
    EXPECT_EQ(half[5], (159 * 200 + 256) >> 9);
    EXPECT_EQ(half[6], (159 * 200 + 256) >> 9);
    // The sum here is -52 x 200 + 256, below zero, and must be clipped; stored as it is, it would
    // wrap to a large byte.
    EXPECT_EQ(half[4], 0);
    EXPECT_EQ(half[3], (22 * 200 + 256) >> 9);
    // At x = 0 the indices -1, -3 and -5 read sample 0 again: 256 + 159 - 52 + 22 = 385 times 100.
    EXPECT_EQ(half[0], (385 * 100 + 256) >> 9);
}

// The transform of the MPEG definition: F(u, v) = C(u) C(v) / 4 sum f(x, y) cos((2x+1)u pi/16)
// cos((2y+1)v pi/16), C(0) = 1/sqrt 2.
double ReferenceDct(const int16_t* block, int32_t u, int32_t v) {
    // x runs with u along a line and y with v down the lines, matching the index y * 8 + x. A flat
    // block of -112 sums to -7168, and times 1/2 and 1/4 that is -896.
    double sum = 0;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            sum += block[y * 8 + x] * std::cos((2 * x + 1) * u * M_PI / 16) *
                   std::cos((2 * y + 1) * v * M_PI / 16);
    return sum * (u == 0 ? M_SQRT1_2 : 1) * (v == 0 ? M_SQRT1_2 : 1) / 4;
}

TEST_F(StillCoreSteps, TransformMatchesTheDefinitionOnRandomBlocks) {
    auto picture = SolidPicture(96, 64, 0, 0, 0);
    Prepare(1, 96, 64, picture.get());
    std::mt19937 random(11);
    for (int32_t round = 0; round < 20; ++round) {
        int16_t block[64];
        int16_t input[64];
        // ForwardDct8x8 overwrites its argument, so the samples are kept a second time for the
        // reference.
        for (int32_t i = 0; i < 64; ++i) input[i] = block[i] = int16_t(int32_t(random() % 256) - 128);
        ForwardDct8x8(block);
        for (int32_t v = 0; v < 8; ++v)
            for (int32_t u = 0; u < 8; ++u)
                EXPECT_NEAR(block[v * 8 + u], ReferenceDct(input, u, v), 0.5 + 1e-6) << u << "," << v;
    }
    int16_t flat[64];
    std::fill(std::begin(flat), std::end(flat), int16_t(-112));
    ForwardDct8x8(flat);
    EXPECT_EQ(flat[0], -896);
    for (int32_t i = 1; i < 64; ++i) EXPECT_EQ(flat[i], 0);
}

// The encoder's transform gives the plain transform's every bit on seeded blocks: noise over the
// whole sample range, flat blocks, edges and small ripples.
TEST(StillCoreTransform, EqualsThePlainTransformBitForBit) {
    std::mt19937 random(84);
    std::uniform_int_distribution<int32_t> sample(-128, 127), ripple(-3, 3);
    int32_t mismatches = 0;
    for (int32_t n = 0; n < 40000; ++n) {
        int16_t block[64];
        // The kinds take turns, 10,000 blocks each. Both values are drawn for each block, whether
        // its kind uses them or not.
        const int32_t base = sample(random), other = sample(random), kind = n % 4;
        for (int32_t i = 0; i < 64; ++i) {
            if (kind == 0) block[i] = int16_t(sample(random));
            if (kind == 1) block[i] = int16_t(base);
            // Puts a vertical edge between columns 2 and 3, off the middle of the block, so the
            // two halves are not symmetrical.
            if (kind == 2) block[i] = int16_t((i % 8) < 3 ? base : other);
            if (kind == 3) block[i] = int16_t(std::clamp(base + ripple(random), -128, 127));
        }
        int16_t plain[64];
        std::copy(block, block + 64, plain);
        ForwardDct8x8(block);
        plaindct::ForwardDct(plain);
        // Counts a block once, however many of its coefficients differ.
        mismatches += !std::equal(block, block + 64, plain);
    }
    EXPECT_EQ(mismatches, 0);
}

// The DC is divided by 8 whatever q is, as the row with q = 62 shows. q is twice the quantiser
// code, so 2 and 62 are the ends of the range, codes 1 and 31. The last row needs more than 16
// bits on the way: 32 x 30000 is 960,000, and the result 15,000 is clipped to 2047.
TEST_F(StillCoreSteps, QuantiserRoundsDcHalvesAwayAndScalesAcByWeightAndQuality) {
    auto picture = SolidPicture(96, 64, 0, 0, 0);
    Prepare(1, 96, 64, picture.get());
    const struct {
        int16_t dc, ac1, ac63;
        int32_t q;
        int16_t dcOut, ac1Out, ac63Out;
    } rows[] = {
        // ac1: weight 16; ac63: weight 83. (32 |F| + w/2) / w, then (y + (3q + 2) / 4) / 2q.
        {-896, 100, 1000, 2, -112, 50, 97},    // 200 -> 202 / 4; 386 -> 388 / 4
        {12, -100, -1000, 2, 2, -50, -97},     // 12 / 8 = 1.5 rounds away to 2
        {-12, 3, 0, 2, -2, 2, 0},              // 6 -> 8 / 4
        {4, 100, 1000, 62, 1, 1, 3},           // 200 -> 247 / 124; 386 -> 433 / 124
        {3, 30000, -30000, 2, 0, 2047, -2047}, // clipped
    };
    for (const auto& row : rows) {
        int16_t block[64] = {};
        block[0] = row.dc;
        block[1] = row.ac1;
        block[63] = row.ac63;
        QuantiseIntraBlock(block, row.q);
        EXPECT_EQ(block[0], row.dcOut) << row.dc;
        EXPECT_EQ(block[1], row.ac1Out) << row.ac1;
        EXPECT_EQ(block[63], row.ac63Out) << row.ac63;
    }
    // The switch is set by hand on the record, without a new Prepare: the same quantiser then
    // clips at 255, the largest MPEG-1 level.
    GetStillEncodeState().mpeg1 = true;
    int16_t block[64] = {};
    block[1] = 30000;
    QuantiseIntraBlock(block, 2);
    EXPECT_EQ(block[1], 255);
}

// What PutIntraBlock raises for the block, or "no error".
std::string PutOutcome(bool mpeg1, int16_t dc, int32_t predictor, int32_t position, int16_t level) {
    // Sets up one block with a DC and a single AC level. The level is stored last, so position
    // must be 1 or more, or it would replace the DC. The writer needs an open output, and a
    // temporary file serves as one that is thrown away.
    StillEncodeState& s = GetStillEncodeState();
    s.mpeg1 = mpeg1;
    std::FILE* sink = std::tmpfile();
    s.output = sink;
    int16_t block[64] = {};
    block[0] = dc;
    block[position] = level;
    std::string outcome = "no error";
    try {
        PutIntraBlock(block, predictor, true);
    } catch (const simple_exception& error) {
        // Joins message and source name with a bar, so one comparison checks both. Other exception
        // types are not caught and fail the test.
        outcome = std::string(error.what()) + "|" + error.GetFile();
    }
    // The record outlives this call, so it must let go of the file before the file is closed.
    s.output = nullptr;
    std::fclose(sink);
    return outcome;
}

TEST_F(StillCoreSteps, WriterRefusesValuesBeyondTheSyntax) {
    auto picture = SolidPicture(96, 64, 0, 0, 0);
    Prepare(1, 96, 64, picture.get());
    EXPECT_EQ(PutOutcome(false, 2047, 0, 1, 1), "no error");
    EXPECT_EQ(PutOutcome(false, 2048, 0, 1, 1),
              "DC value out of range (2048)\n|SWVideoCodec\\mpeg2enc\\putvlc");
    // The limit applies to the difference from the predictor, not to the DC: -100 alone would fit,
    // but -100 - 2000 is -2100.
    EXPECT_EQ(PutOutcome(false, -100, 2000, 1, 1),
              "DC value out of range (-2100)\n|SWVideoCodec\\mpeg2enc\\putvlc");
    EXPECT_EQ(PutOutcome(true, 255, 0, 1, 1), "no error");
    EXPECT_EQ(PutOutcome(true, 256, 0, 1, 1), "DC value out of range (256)\n|SWVideoCodec\\mpeg2enc\\putvlc");
    // Position 63 is last in the scan, so 62 zeros come before it, which is the run in the
    // message. The level range is symmetrical: -2048 is refused although 12 bits could hold it.
    EXPECT_EQ(PutOutcome(false, 0, 0, 63, 2047), "no error");
    EXPECT_EQ(PutOutcome(false, 0, 0, 63, -2048),
              "AC value out of range (run=62, signed_level=-2048)\n|SWVideoCodec\\mpeg2enc\\putvlc");
    EXPECT_EQ(PutOutcome(true, 0, 0, 1, -255), "no error");
    EXPECT_EQ(PutOutcome(true, 0, 0, 1, 256),
              "AC value out of range (run=0, signed_level=256)\n|SWVideoCodec\\mpeg2enc\\putvlc");
}

TEST_F(StillCoreSteps, BitWriterPacksMostSignificantFirstAndPadsWithZeros) {
    auto picture = SolidPicture(96, 64, 0, 0, 0);
    Prepare(1, 96, 64, picture.get());
    StillEncodeState& s = GetStillEncodeState();
    std::FILE* sink = std::tmpfile();
    s.output = sink;
    WriteBits(0b101, 3);
    // The count must start from 0 after Prepare, even if earlier tests in the same process have
    // written bits.
    EXPECT_EQ(BitsWritten(), 3u);
    WriteBits(0x1FF, 9);
    EXPECT_EQ(BitsWritten(), 12u);
    PadToByte();
    // The second call stands on a byte boundary already and must add nothing; the count stays at
    // 16.
    PadToByte();
    EXPECT_EQ(BitsWritten(), 16u);
    // A full 32-bit value is the edge case for the shifts in the writer.
    WriteBits(0xDEADBEEF, 32);
    s.output = nullptr;
    // rewind also flushes the stream, which C requires between writing to a file and reading from
    // it.
    std::rewind(sink);
    unsigned char bytes[6] = {};
    ASSERT_EQ(std::fread(bytes, 1, 6, sink), 6u);
    std::fclose(sink);
    EXPECT_EQ(bytes[0], 0xBF); // 101 11111
    EXPECT_EQ(bytes[1], 0xF0); // 1111 then padding
    EXPECT_EQ(bytes[2], 0xDE);
    EXPECT_EQ(bytes[5], 0xEF);
}

} // namespace stillcore_test
