// The still encoder's streams stay the same bit for bit: a table of pictures, modes and qualities whose
// stream fingerprints were taken from the plain encoder, and the quantiser's reciprocal divisions checked
// against true division over every numerator and divisor they can meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "dvd/transcode/mpeg2enc/StillEncodeCore.h"
#include "dvd/transcode/mpeg2enc/StillTables.h"
#include "dvd/transcode/tests/StillTestSupport.h"

namespace stillkept_test {

using stilltest::StillMode;

// A white top-down 32-bit picture with each pixel's blue, green, red, alpha bytes then given to `paint`.
template <typename Paint> std::unique_ptr<WinPIPixmap> Painted(int32_t width, int32_t height, Paint paint) {
    auto picture = stilltest::SolidPicture(width, height, 255, 255, 255);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) paint(x, y, picture->GetRowAddress(uint16_t(y)) + 4 * x);
    return picture;
}

// Ramps, a checkerboard and thin bright columns, as the benchmark's still.
std::unique_ptr<WinPIPixmap> PatternPicture(int32_t width, int32_t height) {
    return Painted(width, height, [width, height](int32_t x, int32_t y, uint8_t* bgra) {
        bgra[0] = uint8_t(x * 255 / width);
        bgra[1] = uint8_t(y * 255 / height);
        bgra[2] = uint8_t(((x / 12 + y / 12) % 2) * 180 + (x % 97 < 3 ? 60 : 0));
    });
}

// Saturated blue and red stripes of two pixels on white: the chroma filters overshoot and clip.
std::unique_ptr<WinPIPixmap> StripePicture(int32_t width, int32_t height) {
    return Painted(width, height, [](int32_t x, int32_t y, uint8_t* bgra) {
        const int32_t band = (x + y / 3) % 11;
        if (band < 2) bgra[1] = bgra[2] = 0;              // blue
        if (band >= 5 && band < 7) bgra[0] = bgra[1] = 0; // red
    });
}

uint64_t Fingerprint(const std::string& bytes) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char byte : bytes) hash = (hash ^ uint8_t(byte)) * 0x100000001B3ull;
    return hash;
}

class StillStreamsKept : public stilltest::StillTest {};

TEST_F(StillStreamsKept, EveryStreamIsTheSameBitForBit) {
    enum Kind { kPattern, kNoise, kStripes };
    const struct {
        Kind kind;
        StillMode mode;
        size_t size;
        uint64_t fingerprint;
    } rows[] = {
        {kPattern, {0, 1, 720, 576, 0, false, 1}, 226879, 0x3D580771A1FE28C1ull},
        {kPattern, {0, 1, 720, 576, 0, false, 9}, 65821, 0xA2F74C98CDB5EC7Cull},
        {kPattern, {0, 1, 720, 576, 1, false, 31}, 24797, 0x75F3CD97180CE2D4ull},
        {kNoise, {1, 1, 720, 480, 0, false, 1}, 601108, 0x38E7E8B10C478183ull},
        {kNoise, {1, 1, 704, 480, 0, true, 4}, 266885, 0x33E5F605F13F8CF1ull},
        {kNoise, {1, 0, 352, 240, 0, false, 1}, 146235, 0x49A1C88CD3A755FEull},
        {kNoise, {0, 0, 352, 288, 0, false, 16}, 25727, 0x0305894ECCCC2BBCull},
        {kStripes, {0, 1, 704, 576, 0, true, 2}, 534796, 0xFC87C1E72BDCE0F8ull},
        {kStripes, {1, 0, 352, 240, 0, false, 1}, 148861, 0xB7553AAF861C3AABull},
        {kPattern, {1, 0, 352, 240, 0, false, 5}, 20005, 0x31980C537EBFE6C9ull},
    };
    int32_t n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(n);
        std::unique_ptr<WinPIPixmap> picture =
            row.kind == kPattern ? PatternPicture(row.mode.width, row.mode.height)
            : row.kind == kNoise ? stilltest::NoisePicture(row.mode.width, row.mode.height, uint32_t(84 + n))
                                 : StripePicture(row.mode.width, row.mode.height);
        const std::string name = "kept" + std::to_string(n++) + ".m2v";
        ASSERT_EQ(Encode(row.mode, picture.get(), name), 0);
        const std::string bytes = Bytes(name);
        EXPECT_EQ(bytes.size(), row.size);
        EXPECT_EQ(Fingerprint(bytes), row.fingerprint);
    }
}

// Every divisor up to 255, against every numerator up to the bound: the multiply gives the true quotient
// each time.
TEST(StillReciprocalDivision, EqualsTrueDivisionOverTheWholeRange) {
    int64_t wrong = 0;
    for (uint32_t d = 1; d <= 255; ++d) {
        const double reciprocal = stilldivide::Reciprocal(d);
        uint32_t quotient = 0, remainder = 0;
        for (uint32_t n = 0; n <= stilldivide::kMaxNumerator; ++n) {
            wrong += stilldivide::Divide(n, reciprocal) != quotient;
            if (++remainder == d) remainder = 0, ++quotient;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The quantiser's one division per coefficient, (32 |F| + w/2 + w (3q + 2) / 4) / (2q w), for every weight
// of the default matrix, every scale q and every |F| up to 32768, against the two integer divisions of its
// definition.
TEST(StillReciprocalDivision, OneDivisionEqualsTheQuantisersTwoOverEveryLevel) {
    int64_t wrong = 0;
    uint32_t largest = 0;
    for (const uint8_t weight : kDefaultIntraMatrix)
        for (uint32_t q = 2; q <= 62; q += 2) {
            const uint32_t w = weight, rounding = (3 * q + 2) / 4;
            const double reciprocal = stilldivide::Reciprocal(2 * q * w);
            ASSERT_LE(2 * q * w, stilldivide::kMaxDivisor);
            for (uint32_t magnitude = 0; magnitude <= 32768; ++magnitude) {
                const uint32_t numerator = 32 * magnitude + w / 2 + w * rounding;
                largest = std::max(largest, numerator);
                const uint32_t twoSteps = ((32 * magnitude + w / 2) / w + rounding) / (2 * q);
                wrong += stilldivide::Divide(numerator, reciprocal) != twoSteps;
            }
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(largest, stilldivide::kMaxNumerator);
}

} // namespace stillkept_test
