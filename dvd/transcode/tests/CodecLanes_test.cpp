// The codecs' 128-bit lane copies against their 256-bit ones: the same input through both, forced in turn,
// must give the same bits (the transforms alone, and whole still encodes whose every step has lanes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "dvd/transcode/CodecTables.h"
#include "dvd/transcode/mpeg2dec/DecodeCore.h"
#include "dvd/transcode/mpeg2enc/StillEncodeCore.h"
#include "dvd/transcode/tests/StillTestSupport.h"

namespace codeclanes_test {

using codectables::ForceLanes;
using codectables::LaneChoice;

// Forces each choice in turn and puts the processor's choice back at the end, also on a failed assertion.
class CodecLanes : public stilltest::StillTest {
protected:
    void TearDown() override {
        ForceLanes(LaneChoice::kProcessor);
        StillTest::TearDown();
    }
    // Runs `work` narrow, then wide; both results are returned for comparison.
    template <typename Work> auto BothWays(Work work) {
        EXPECT_TRUE(ForceLanes(LaneChoice::kNarrow));
        EXPECT_FALSE(codectables::WideLanes());
        auto narrow = work();
        EXPECT_TRUE(ForceLanes(LaneChoice::kWide)) << "the processor has no 256-bit lanes";
        EXPECT_TRUE(codectables::WideLanes());
        auto wide = work();
        return std::make_pair(narrow, wide);
    }
};

// Seeded blocks of each shape: noise over the whole range, flat, an edge, sparse large levels.
std::vector<int16_t> SeededBlocks(int32_t count, int32_t low, int32_t high) {
    std::mt19937 random(8484);
    std::uniform_int_distribution<int32_t> value(low, high), position(0, 63);
    std::vector<int16_t> blocks(size_t(count) * 64, 0);
    for (int32_t n = 0; n < count; ++n) {
        int16_t* block = blocks.data() + size_t(n) * 64;
        const int32_t base = value(random), other = value(random);
        for (int32_t i = 0; i < 64; ++i) {
            if (n % 4 == 0) block[i] = int16_t(value(random));
            if (n % 4 == 1) block[i] = int16_t(base);
            if (n % 4 == 2) block[i] = int16_t((i % 8) < 3 ? base : other);
        }
        if (n % 4 == 3)
            for (int32_t k = 0; k < 5; ++k) block[position(random)] = int16_t(value(random));
    }
    return blocks;
}

TEST_F(CodecLanes, ForwardTransformGivesTheSameBitsBothWays) {
    const std::vector<int16_t> input = SeededBlocks(20000, -128, 127);
    const auto [narrow, wide] = BothWays([&input] {
        std::vector<int16_t> blocks = input;
        for (size_t at = 0; at < blocks.size(); at += 64) ForwardDct8x8(blocks.data() + at);
        return blocks;
    });
    EXPECT_NE(narrow, input);
    EXPECT_TRUE(narrow == wide);
}

TEST_F(CodecLanes, InverseTransformGivesTheSameBitsBothWays) {
    InitDecoderTables();
    const std::vector<int16_t> input = SeededBlocks(20000, -2048, 2047);
    const auto [narrow, wide] = BothWays([&input] {
        std::vector<int16_t> blocks = input;
        for (size_t at = 0; at < blocks.size(); at += 64) InverseDct8x8(blocks.data() + at);
        return blocks;
    });
    ReleaseDecoderFrames();
    EXPECT_NE(narrow, input);
    EXPECT_TRUE(narrow == wide);
}

// Noise and a saturated pattern, MPEG-2 and MPEG-1: the stills are byte for byte the same.
TEST_F(CodecLanes, StillEncodesGiveTheSameStreamBothWays) {
    const struct {
        stilltest::StillMode mode;
        bool noise;
    } rows[] = {{{0, 1, 720, 576, 0, false, 1}, true},
                {{1, 0, 352, 240, 0, false, 3}, true},
                {{1, 1, 704, 480, 0, true, 1}, false}};
    int32_t n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(n);
        const auto picture = row.noise
                                 ? stilltest::NoisePicture(row.mode.width, row.mode.height, 840 + n)
                                 : stilltest::SolidPicture(row.mode.width, row.mode.height, 250, 10, 40);
        if (!row.noise)
            for (int32_t y = 0; y < row.mode.height; ++y)
                for (int32_t x = 0; x < row.mode.width; x += 5)
                    picture->GetRowAddress(uint16_t(y))[4 * x] = 255;
        const std::string name = "lanes" + std::to_string(n++) + ".m2v";
        const auto [narrow, wide] = BothWays([&] {
            EXPECT_EQ(Encode(row.mode, picture.get(), name), 0);
            return Bytes(name);
        });
        EXPECT_GT(narrow.size(), 1000u);
        EXPECT_TRUE(narrow == wide);
    }
}

} // namespace codeclanes_test
