// Tests of the windowed bit reader over a byte stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "dvd/platform/base/streams/BitReader.h"
#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"

namespace {

// A plain unpacker: bit k of the data, most significant bit of each byte first.
uint32_t BitsAt(const std::vector<uint8_t>& data, uint64_t bit, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bit) v = (v << 1) | ((data[bit / 8] >> (7 - bit % 8)) & 1u);
    return v;
}

std::vector<uint8_t> Random(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    std::mt19937 gen(seed);
    for (auto& b : v) b = static_cast<uint8_t>(gen());
    return v;
}

TEST(BitReaderTest, FirstByteStartReadsTheByteAtTheReadPosition) {
    MemoryStream s({0x00, 0x00, 0x01, 0xB3, 0x2D});
    StreamBitReader r(&s, StreamBitReader::Start::kFirstByte);
    EXPECT_EQ(r.GetBitsLeft(), 8);
    EXPECT_EQ(r.GetPosition(), 0);
    EXPECT_EQ(r.PeekBits(32), 0x000001B3u);
    EXPECT_EQ(r.GetBits(32), 0x000001B3u);
    EXPECT_EQ(r.GetBits(8), 0x2Du);
    // The old start is kept: the first bits come from the second byte.
    StreamBitReader old(&s, StreamBitReader::Start::kSecondByte);
    EXPECT_EQ(old.GetBitsLeft(), 0);
    EXPECT_EQ(old.GetBits(24), 0x0001B3u);
}

TEST(BitReaderTest, BitsOfA5And0F) {
    // The first byte is used up at the start; AlignToByte moves to the untouched second one.
    MemoryStream s({0x00, 0xA5, 0x0F, 0x00, 0x00, 0x00});
    StreamBitReader r(&s);
    r.AlignToByte();
    EXPECT_EQ(r.GetBitsLeft(), 8);
    EXPECT_EQ(r.GetBits(4), 0xAu);
    EXPECT_EQ(r.GetBits(8), 0x50u);
    EXPECT_EQ(r.GetBitsLeft(), 4);
    EXPECT_EQ(r.GetPosition(), 2);
}

TEST(BitReaderTest, ANewReaderStartsWithTheSecondByte) {
    MemoryStream s({0x12, 0xA5, 0x0F, 0x00, 0x00});
    StreamBitReader r(&s);
    EXPECT_EQ(r.GetBitsLeft(), 0);
    EXPECT_EQ(r.PeekBits(8), 0xA5u);
    EXPECT_EQ(r.GetBits(4), 0xAu);
    EXPECT_EQ(r.GetPosition(), 1);
    EXPECT_EQ(r.GetBitsLeft(), 4);
}

TEST(BitReaderTest, AlignToByteWithAnUntouchedByteDoesNothing) {
    MemoryStream s({0x00, 0x80, 0x00, 0x00, 0x00});
    StreamBitReader r(&s);
    r.AlignToByte();
    r.AlignToByte();
    EXPECT_EQ(r.GetPosition(), 1);
    EXPECT_EQ(r.GetBits(1), 1u);
    r.AlignToByte();
    EXPECT_EQ(r.GetPosition(), 2);
    EXPECT_EQ(r.GetBitsLeft(), 8);
}

TEST(BitReaderTest, SeekKeepsTheBitCount) {
    MemoryStream s({0x00, 0xFF, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x00});
    StreamBitReader r(&s);
    r.AlignToByte();
    (void)r.GetBits(4);
    r.Seek(4);
    EXPECT_EQ(r.GetPosition(), 4);
    EXPECT_EQ(r.GetBitsLeft(), 4);
    EXPECT_EQ(r.GetBits(4), 0xCu); // the low half of 0x3C
}

TEST(BitReaderTest, LittleEndianPeekTakesTheFourBytesReversed) {
    MemoryStream s({0x00, 0x01, 0x02, 0x03, 0x04});
    StreamBitReader r(&s);
    r.AlignToByte();
    EXPECT_EQ(r.PeekBitsLE(32), 0x04030201u);
    EXPECT_EQ(r.PeekBitsLE(8), 0x04u);
    EXPECT_EQ(r.GetBitsLE(4), 0x0u);
    EXPECT_EQ(r.GetBitsLeft(), 4);
}

// 200 KB bit by bit, across three window refills, against the plain unpacker.
TEST(BitReaderTest, BitByBitAcrossRefillsMatchesAPlainUnpacker) {
    const auto data = Random(200 * 1024, 7);
    MemoryStream s(data);
    StreamBitReader r(&s);
    uint64_t mismatches = 0;
    for (uint64_t bit = 8; bit < data.size() * 8; ++bit) mismatches += r.GetBits(1) != BitsAt(data, bit, 1);
    EXPECT_EQ(mismatches, 0u);
    // The last byte is used up: the reader stays on it with no bits left.
    EXPECT_EQ(r.GetPosition(), static_cast<int64_t>(data.size()) - 1);
    EXPECT_EQ(r.GetBitsLeft(), 0);
    EXPECT_EQ(r.GetLoadResult(), kStreamOK);
}

// Fields of 1 to 32 bits (as many as the bit count allows) across refills.
TEST(BitReaderTest, FieldsOfRandomWidthsMatchAPlainUnpacker) {
    const auto data = Random(200 * 1024, 8);
    MemoryStream s(data);
    StreamBitReader r(&s);
    std::mt19937 gen(9);
    uint64_t bit = 8;
    uint64_t mismatches = 0;
    while (bit + 40 < data.size() * 8) {
        const int most = std::min(32, r.GetBitsLeft() + 24);
        const int n = 1 + static_cast<int>(gen() % static_cast<uint32_t>(most));
        mismatches += r.GetBits(n) != BitsAt(data, bit, n);
        bit += static_cast<uint64_t>(n);
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(BitReaderTest, StartsAtTheSourcesReadPosition) {
    const auto data = Random(1000, 10);
    MemoryStream s(data);
    ASSERT_EQ(s.SetReadPos(500), kStreamOK);
    StreamBitReader r(&s);
    r.AlignToByte();
    EXPECT_EQ(r.GetPosition(), 501);
    EXPECT_EQ(r.GetBits(16), BitsAt(data, 501 * 8, 16));
    EXPECT_EQ(r.GetEndPosition(), 1000);
    EXPECT_EQ(s.GetReadPos(), 500); // the source's positions are not moved
}

// A stream that claims far more data than it has: its reads end short.
class ShortStream : public MemoryStream {
public:
    using MemoryStream::MemoryStream;
    int64_t GetReadRemaining() override { return 1 << 20; }
};

// Reading far past the end of a short stream stays inside the window (checked by the address
// sanitizer) and never asks the source for bytes outside the reader's window.
TEST(BitReaderTest, ReadingPastTheEndOfAShortStreamStaysInsideTheWindow) {
    for (size_t size : {0u, 1u, 3u, 5u}) {
        MemoryStream s(Random(size, 11));
        StreamBitReader r(&s);
        for (int i = 0; i < 100000; ++i) (void)r.GetBits(1 + i % 24);
        r.AlignToByte();
        for (const auto& t : s.Log()) EXPECT_LE(t.n, static_cast<uint32_t>(StreamBitReader::kWindowBytes));
    }
    ShortStream lying(Random(10, 12));
    StreamBitReader r(&lying);
    for (int i = 0; i < 200000; ++i) (void)r.GetBits(24);
    r.Seek(5);
    for (int i = 0; i < 1000; ++i) (void)r.PeekBits(32);
    SUCCEED();
}

TEST(BitReaderTest, ANullSourceGivesAReaderOverNothing) {
    StreamBitReader r(nullptr);
    EXPECT_EQ(r.GetLoadResult(), kStreamFailed);
    EXPECT_EQ(r.GetBits(8), 0u);
    r.Seek(100);
    EXPECT_EQ(r.GetBits(32), 0u);
}

TEST(BitReaderTest, WidthsOutsideOneToThirtyTwoAreCut) {
    MemoryStream s({0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    StreamBitReader r(&s);
    r.AlignToByte();
    EXPECT_EQ(r.PeekBits(0), 0u);
    EXPECT_EQ(r.PeekBits(-3), 0u);
    EXPECT_EQ(r.PeekBits(40), 0xFFFFFFFFu);
    EXPECT_EQ(r.PeekBitsLE(99), 0xFFFFFFFFu);
}

// Reading on from a position at the end of the 64-bit range stops the position there instead of
// wrapping it: over a stream with no bytes there and over one that answers zeros at any position
// (which also fills the window there), past a refill of the window.
TEST(BitReaderTest, PositionsNearTheLargestOffsetStopThere) {
    constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
    MemoryStream empty(Random(16, 13));
    null_rt_stream zeros;
    for (rt_stream* source : {static_cast<rt_stream*>(&empty), static_cast<rt_stream*>(&zeros)}) {
        for (const int64_t start : {kLargest - 70000, kLargest - 3, kLargest}) {
            SCOPED_TRACE(start);
            StreamBitReader r(source);
            r.Seek(start);
            EXPECT_EQ(r.GetPosition(), start);
            for (int i = 0; i < 20000; ++i) (void)r.GetBits(32);
            EXPECT_EQ(r.GetPosition(), kLargest);
            (void)r.GetBitsLE(12);
            r.AlignToByte();
            EXPECT_EQ(r.GetPosition(), kLargest);
            EXPECT_LE(r.GetEndPosition(), kLargest);
        }
    }
    // Where the zeros stream has bytes, the bits read there are its zeros.
    StreamBitReader r(&zeros);
    r.Seek(kLargest - 70000);
    r.AlignToByte();
    EXPECT_EQ(r.GetBits(32), 0u);
}

} // namespace
