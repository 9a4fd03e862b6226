// The DVD data-frame scrambler against a key stream of the test's own: the register written as a bit
// sequence b[t] = b[t-15] XOR b[t-11] (the polynomial x^15 + x^4 + 1), each key byte the eight
// latest bits.
#include "dvd/image/targets/DataFrameScrambler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Key stream of `bytes` bytes for the preset's low 15 bits.
std::vector<uint8_t> ReferenceKeyStream(uint32_t preset, size_t bytes) {
    // bits[k] is b[k - 15]: the preset's bit i is b[-1 - i].
    std::vector<uint8_t> bits(15 + bytes * 8);
    for (int i = 0; i < 15; ++i) bits[size_t(14 - i)] = uint8_t((preset >> i) & 1);
    for (size_t t = 15; t < bits.size(); ++t) bits[t] = bits[t - 15] ^ bits[t - 11];
    std::vector<uint8_t> key(bytes);
    for (size_t j = 0; j < bytes; ++j) {
        // Byte j is taken before the register moves on: its bit i is b[8j - 1 - i].
        uint8_t byte = 0;
        for (int i = 0; i < 8; ++i) byte |= uint8_t(bits[15 + 8 * j - 1 - size_t(i)] << i);
        key[j] = byte;
    }
    return key;
}

TEST(DataFrameScrambler, Preset1XorsOneThenZero) {
    std::vector<uint8_t> frame(kScrambledFrameBytes, 0xFF);
    ScrambleDataFrame(0x0001, frame.data());
    EXPECT_EQ(frame[0], 0xFE); // XOR 0x01
    EXPECT_EQ(frame[1], 0xFF); // XOR 0x00: the register is 0x0100 after eight shifts
}

// Zeros give the key stream itself, for presets of the data-frame table, the top of the range, and
// presets with bits above the register's 15.
TEST(DataFrameScrambler, ZerosScrambleToTheKeyStream) {
    for (const uint32_t preset : {0x0001u, 0x5500u, 0x0002u, 0x7FFFu, 0x4000u, 0x8001u, 0xFFFF5500u}) {
        std::vector<uint8_t> frame(kScrambledFrameBytes, 0);
        ScrambleDataFrame(preset, frame.data());
        EXPECT_EQ(frame, ReferenceKeyStream(preset & 0x7FFF, kScrambledFrameBytes)) << std::hex << preset;
        ScrambleDataFrame(preset, frame.data());
        EXPECT_EQ(frame, std::vector<uint8_t>(kScrambledFrameBytes, 0)) << std::hex << preset;
    }
}

TEST(DataFrameScrambler, TwiceRestoresAnyData) {
    std::mt19937 random(20261218);
    std::vector<uint8_t> data(kScrambledFrameBytes);
    for (uint8_t& byte : data) byte = uint8_t(random());
    std::vector<uint8_t> frame = data;
    ScrambleDataFrame(0x2A5F, frame.data());
    const std::vector<uint8_t> key = ReferenceKeyStream(0x2A5F, kScrambledFrameBytes);
    for (size_t i = 0; i < frame.size(); ++i) ASSERT_EQ(frame[i], uint8_t(data[i] ^ key[i])) << i;
    ScrambleDataFrame(0x2A5F, frame.data());
    EXPECT_EQ(frame, data);
}

// The reference's register is of maximal length: its state comes back after 32,767 shifts and not
// before, so 2048 bytes (16,384 shifts) never repeat the key.
TEST(DataFrameScrambler, ReferenceRegisterHasFullPeriod) {
    const std::vector<uint8_t> key = ReferenceKeyStream(0x0001, 32767 / 8 + 4);
    // Bytes 0-1 are state bits 0-15 of shift 0; the same bits of shift 32,767 start at bit 32,767.
    std::vector<uint8_t> bits;
    for (uint8_t byte : key)
        for (int i = 7; i >= 0; --i) bits.push_back(uint8_t((byte >> i) & 1));
    std::vector<uint8_t> start(bits.begin(), bits.begin() + 15);
    int period = 0;
    for (size_t at = 1; at + 15 <= bits.size(); ++at) {
        if (std::equal(start.begin(), start.end(), bits.begin() + std::ptrdiff_t(at))) {
            period = int(at);
            break;
        }
    }
    EXPECT_EQ(period, 32767);
}

} // namespace
