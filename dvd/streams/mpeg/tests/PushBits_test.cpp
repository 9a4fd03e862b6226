// Tests of the bit extractor and the shared numeric helpers of the MPEG parsers: field reads, clamping,
// running out of bits (an empty range included), MPEG time stamps and rounding down to a multiple.
#include "dvd/streams/mpeg/BitExtractor.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using PushBytes = std::vector<uint8_t>;

// Turns the outcome of a read into text, so one comparison checks both that it threw and what the
// message says. Another exception type isn't caught here: it leaves the helper and fails the test.
std::string ThrownText(const std::function<void()>& read) {
    try {
        read();
    } catch (const BitExtractor::no_more_bits_error& e) {
        return e.what();
    }
    return "nothing thrown";
}

TEST(PushBits, FieldsAreReadMostSignificantBitFirst) {
    const PushBytes data = {0xA5, 0x3C, 0xF0, 0x0F, 0x81};
    BitExtractor bits(data.data(), data.data() + data.size());
    EXPECT_EQ(bits.Available(), 40u);
    EXPECT_EQ(bits.GetBits(1), 1u);     // 1
    EXPECT_EQ(bits.GetBits(3), 2u);     // 010
    EXPECT_EQ(bits.PeekBits(8), 0x53u); // 0101 0011, not moving
    EXPECT_EQ(bits.GetBits(0), 0u);
    // Starts at bit 4 like the peek above and begins with the same 0x53, so neither the peek nor
    // the zero-bit read moved the position. The 12 bits span two bytes: 5 from 0xA5, then 3C.
    EXPECT_EQ(bits.GetBits(12), 0x53Cu);
    EXPECT_EQ(bits.Available(), 24u);
    EXPECT_EQ(bits.GetBits(24), 0xF00F81u);
    EXPECT_EQ(bits.Available(), 0u);
}

TEST(PushBits, ThirtyThreeBitsReadThirtyTwo) {
    const PushBytes data = {0x12, 0x34, 0x56, 0x78, 0x9A};
    BitExtractor bits(data.data(), data.data() + data.size());
    EXPECT_EQ(bits.PeekBits(33), 0x12345678u);
    EXPECT_EQ(bits.GetBits(33), 0x12345678u);
    // The cap applies to the movement too: 40 - 32 leaves 8 bits. Had 33 been consumed, 7 would
    // remain and the next 8-bit read would throw.
    EXPECT_EQ(bits.Available(), 8u);
    EXPECT_EQ(bits.GetBits(8), 0x9Au);
}

TEST(PushBits, ReadingPastTheEndThrowsAndLeavesTheExtractorWhereItWas) {
    const PushBytes data = {0xC3, 0x81};
    BitExtractor bits(data.data(), data.data() + data.size());
    // Leaves 13 of 16 bits, so 14 is the smallest request that must fail.
    bits.GetBits(3);
    EXPECT_EQ(ThrownText([&] { bits.GetBits(14); }), "BitExtractor : insufficient data.");
    EXPECT_EQ(ThrownText([&] { bits.PeekBits(14); }), "BitExtractor : insufficient data.");
    uint8_t out[2] = {0xEE, 0xEE};
    EXPECT_EQ(ThrownText([&] { bits.CopyBits(14, out); }), "BitExtractor : insufficient data.");
    EXPECT_EQ(out[0], 0xEE); // nothing written
    EXPECT_EQ(bits.Available(), 13u);
    // 0xC381 without its top three bits 110 is 0 0011 1000 0001, so the failed reads above
    // consumed nothing.
    EXPECT_EQ(bits.GetBits(13), 0x0381u);
}

TEST(PushBits, EmptyRangeHasNoBitsAndEveryReadThrows) {
    const PushBytes data = {0x00, 0x00, 0x01, 0xB7};
    // What a dispatcher builds after the 4 bytes of a unit that has nothing more.
    BitExtractor bits(data.data() + 4, data.data() + 4);
    EXPECT_EQ(bits.Available(), 0u);
    uint8_t out = 0x5A;
    EXPECT_THROW(bits.GetBits(1), BitExtractor::no_more_bits_error);
    EXPECT_THROW(bits.GetBits(32), BitExtractor::no_more_bits_error);
    EXPECT_THROW(bits.PeekBits(8), BitExtractor::no_more_bits_error);
    EXPECT_THROW(bits.CopyBits(1, &out), BitExtractor::no_more_bits_error);
    EXPECT_THROW(ReadTimeStamp(bits), BitExtractor::no_more_bits_error);
    EXPECT_EQ(out, 0x5A);
    EXPECT_EQ(bits.GetBits(0), 0u); // reading no bits reads nothing
    EXPECT_EQ(bits.Available(), 0u);

    // The end lies two bytes before the start. This must count as empty, not as a negative
    // difference wrapped to a huge unsigned bit count.
    BitExtractor reversed(data.data() + 3, data.data() + 1);
    EXPECT_EQ(reversed.Available(), 0u);
    EXPECT_THROW(reversed.GetBits(1), BitExtractor::no_more_bits_error);
    BitExtractor null(nullptr, nullptr);
    EXPECT_THROW(null.GetBits(1), BitExtractor::no_more_bits_error);
}

TEST(PushBits, CopyBitsLeftAlignsTheLastPartialByte) {
    const PushBytes data = {0xAB, 0xCD, 0xEF};
    struct Case {
        uint32_t skip;
        uint64_t count;
        PushBytes expected;
    };
    const Case cases[] = {
        {0, 0, {}},
        {0, 24, {0xAB, 0xCD, 0xEF}},
        {4, 12, {0xBC, 0xD0}},       // B C D
        {4, 20, {0xBC, 0xDE, 0xF0}}, // B C D E F
        {1, 7, {0x56}},              // 0101011 left-aligned
        {9, 11, {0x9B, 0xC0}},       // 1001101 1110
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "skip " << c.skip << " count " << c.count);
        BitExtractor bits(data.data(), data.data() + data.size());
        bits.GetBits(c.skip);
        // One byte per started group of 8 bits, so 11 bits need 2. The 0xFF fill shows that unused
        // low bits of the last byte are written as zeros, not left alone.
        PushBytes out(c.expected.size(), 0xFF);
        // For the zero-bit case the vector is empty and data() may be null, so a count of 0 must
        // not touch the destination.
        bits.CopyBits(c.count, out.data());
        EXPECT_EQ(out, c.expected);
        // The position moves by the exact bit count, not by whole bytes: 24 - 9 - 11 leaves 4.
        EXPECT_EQ(bits.Available(), 24u - c.skip - c.count);
    }
}

TEST(PushBits, TimeStampsReadAsPackAndPacketHeadersCodeThem) {
    struct Case {
        PushBytes bytes;
        uint64_t expected;
    };
    // Each stamp takes 40 bits: a 4-bit prefix, then 3, 15 and 15 value bits, each group followed
    // by a marker bit. With every value bit set the result is 2^33 - 1. For 90000 the groups give
    // 2 * 32768 + 24464.
    const Case cases[] = {
        {{0x21, 0x00, 0x01, 0x00, 0x01}, 0},
        {{0x2F, 0xFF, 0xFF, 0xFF, 0xFF}, 8589934591ull},
        // 90000 (1 s) with PTS prefix 0010 and markers set: bits 32-30 0, 29-15 2, 14-0 24464.
        {{0x21, 0x00, 0x05, 0xBF, 0x21}, 90000},
        // Markers are not checked: all clear gives the same value.
        {{0x20, 0x00, 0x04, 0xBF, 0x20}, 90000},
    };
    for (const Case& c : cases) {
        BitExtractor bits(c.bytes.data(), c.bytes.data() + c.bytes.size());
        EXPECT_EQ(ReadTimeStamp(bits), c.expected);
        EXPECT_EQ(bits.Available(), 0u);
    }
    const PushBytes shortStamp = {0x21, 0x00, 0x01, 0x00};
    BitExtractor bits(shortStamp.data(), shortStamp.data() + shortStamp.size());
    EXPECT_THROW(ReadTimeStamp(bits), BitExtractor::no_more_bits_error);
    // The stamp is read whole or not at all. Taking its fields one by one would have used up 24
    // bits before the last 15 failed.
    EXPECT_EQ(bits.Available(), 32u);
}

TEST(PushBits, BigEndianReadersAdvanceTheCursor) {
    const PushBytes data = {0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF};
    const uint8_t* cursor = data.data();
    EXPECT_EQ(GetBigEndian16(cursor), 0x1234u);
    EXPECT_EQ(GetBigEndian32(cursor), 0x89ABCDEFu);
    // The cursor is advanced in the caller's variable, by 2 and then 4 bytes, and ends one past
    // the last byte.
    EXPECT_EQ(cursor, data.data() + 6);
}

TEST(PushBits, FloorToMultipleRoundsDownAlsoBelowZero) {
    struct Case {
        int64_t a, b, expected;
    };
    // Integer division in C++ truncates toward zero, so -11 / 10 alone would lead to -10 instead
    // of -20, while an exact -10 must stay put. INT64_MIN + 8 is the lowest multiple of 10 that
    // fits, so INT64_MIN + 9 still has an answer.
    const Case cases[] = {
        {-1, 10, -10},
        {25, 10, 20},
        {30, 10, 30},
        {0, 10, 0},
        {-10, 10, -10},
        {-11, 10, -20},
        {7, 1, 7},
        {450449 + 225225, 450450, 450450},
        {INT64_MAX, 2, INT64_MAX - 1},
        {INT64_MIN, 2, INT64_MIN},
        {INT64_MIN + 9, 10, INT64_MIN + 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloorToMultiple64(c.a, c.b), c.expected) << c.a << " " << c.b;
    }
    // The divisor must be positive. Zero and negative values raise a different exception type than
    // a result that doesn't fit in 64 bits.
    EXPECT_THROW(FloorToMultiple64(5, 0), std::invalid_argument);
    EXPECT_THROW(FloorToMultiple64(5, -10), std::invalid_argument);
    // The multiple below INT64_MIN does not exist.
    EXPECT_THROW(FloorToMultiple64(INT64_MIN, 10), std::out_of_range);
}

} // namespace
