// The least (S)VCD track generator: numbered sectors.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/SVCDTrackGenerator.h"

namespace {

// Draws numbered sectors through one reused buffer. A chunk holds whole sectors only, each marked
// with its index, and its count falls to 0 once they run out: 5000 bytes take 4648 of 3 x 2324,
// then 2324, then 0. Bytes past the count keep their old value, and a buffer below one sector, or
// a negative size, yields 0.
TEST(SVCDAuthoring, GeneratorYieldsWholeNumberedSectors) {
    SVCDTrackGenerator generator(3, 5000);
    EXPECT_EQ(generator.GetBufferSize(), 5000u);
    std::vector<uint8_t> buf(5000, 0xEE);
    uint32_t got = 1;
    generator.NextChunk(buf.data(), 5000, &got); // two sectors fit, a third does not
    ASSERT_EQ(got, 2u * 2324u);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[2323], 0);
    EXPECT_EQ(buf[2324], 1);
    EXPECT_EQ(buf[4647], 1);
    EXPECT_EQ(buf[4648], 0xEE);
    generator.NextChunk(buf.data(), 5000, &got);
    EXPECT_EQ(got, 2324u);
    EXPECT_EQ(buf[0], 2);
    generator.NextChunk(buf.data(), 5000, &got);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(generator.GetPosition(), 2324);
}

TEST(SVCDAuthoring, WideSectorsAndTooSmallBuffers) {
    SVCDTrackGenerator generator(2, 2336, true);
    std::vector<uint8_t> buf(2336);
    // Starts non-zero so that the 0 must come from the call.
    uint32_t got = 7;
    generator.NextChunk(buf.data(), 2335, &got);
    EXPECT_EQ(got, 0u);
    generator.NextChunk(buf.data(), -1, &got);
    EXPECT_EQ(got, 0u);
    generator.NextChunk(buf.data(), 2336, &got);
    EXPECT_EQ(got, 2336u);
}

} // namespace
