// Tests of the Huffman coder stream: table bytes, the built-in table, word packing and the
// keystream, decoding errors, and a golden coded file read back by an independent decoder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/formats/HuffmanStream.h"
#include "dvd/tree/tests/TreeTestSupport.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using treetest::kKeystreamSeed;
using treetest::NextKey;

// Reads the big-endian 32-bit word number index, counted in words and not bytes: 41 42 43 44 at
// index 0 gives 0x41424344. There is no bounds check, so the callers assert the body size first.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t index) {
    const uint8_t* p = bytes.data() + 4 * index;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

std::vector<uint8_t> BytesOf(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Codes the bytes with the built-in table into a fresh memory stream: table, body, flush.
std::vector<uint8_t> EncodeBuiltIn(const std::vector<uint8_t>& data, bool withTable = true) {
    MemoryStream file;
    huffman_rt_stream coder(&file);
    // LoadCodeTable at index 0 then replaces the identity code with the 256 built-in entries.
    coder.SetIdentityCode();
    coder.LoadCodeTable(BuiltInHuffmanTable(), 0);
    if (withTable) {
        // The helper returns a value, so it has to use EXPECT: the ASSERT macros return from the
        // function without a value and compile only in void functions.
        EXPECT_EQ(coder.WriteCodeTable(), kStreamOK);
    }
    uint32_t written = 0;
    EXPECT_EQ(coder.Write(data.data(), static_cast<uint32_t>(data.size()), &written), kStreamOK);
    EXPECT_EQ(written, data.size());
    // Short data stays in the coder's buffer until here; without the flush the last words, and the
    // zero-padded end of a partly filled one, would be absent from the file.
    EXPECT_EQ(coder.Flush(), kStreamOK);
    return file.Data();
}

// Expects the table at the stream's read position and the body right after it. The caller has to
// supply n because the coded form holds no length, and the padding of the last word would decode
// as further bytes.
std::vector<uint8_t> Decode(rt_stream* next, size_t n) {
    huffman_rt_stream coder(next);
    EXPECT_EQ(coder.ReadCodeTable(), kStreamOK);
    std::vector<uint8_t> out(n);
    uint32_t got = 0;
    EXPECT_EQ(coder.Read(out.data(), static_cast<uint32_t>(n), &got), kStreamOK);
    EXPECT_EQ(got, n);
    return out;
}

// A kind-2 stream that hands out at most `step` bytes per Read from a memory stream.
class Trickle : public rt_stream {
public:
    Trickle(MemoryStream* file, uint32_t step) : file_(file), step_(step) {}
    int32_t GetError() override { return 0; }
    int32_t Read(void* buf, uint32_t n, uint32_t* got) override {
        // A short count here does not mean the end of the data. With a step of 1 or 5 the coder
        // gets its 4-byte words in pieces and has to keep asking until they are whole.
        return file_->Read(buf, std::min(n, step_), got);
    }

private:
    // Borrowed, so the memory stream has to outlive this object.
    MemoryStream* file_;
    uint32_t step_;
};

// Records the size of every Write and accepts everything.
class WriteSizes : public rt_stream {
public:
    // One entry per Write call, which shows how the coder groups its output; bytes holds the same
    // output joined together.
    std::vector<uint32_t> sizes;
    std::vector<uint8_t> bytes;
    int32_t GetError() override { return 0; }
    int32_t Write(const void* buf, uint32_t n, uint32_t* written) override {
        sizes.push_back(n);
        const auto* p = static_cast<const uint8_t*>(buf);
        bytes.insert(bytes.end(), p, p + n);
        *written = n;
        return kStreamOK;
    }
};

// ---------------------------------------------------------------------------------------------
// The built-in table

TEST(HuffmanTableTest, BuiltInTableIsACompletePrefixCode) {
    const HuffmanCode* t = BuiltInHuffmanTable();
    // Sums the share of the code space that each code takes: a 1-bit code adds 2^31, a 4-bit code
    // 2^28. A total of exactly 2^32 means the lengths use up the whole space, with no gap and no
    // excess.
    uint64_t kraft = 0; // in units of 2^-32
    std::map<uint32_t, int> lengths;
    for (int b = 0; b < 256; ++b) {
        // Has to stop the test and not just record a failure: a length of 0 would make the 32-bit
        // shift below a shift by 32, which is undefined.
        ASSERT_GE(t[b].length, 1u);
        ASSERT_LE(t[b].length, 13u);
        // The bits below the code have to be zero. For length 4 the inverted mask is 0x0FFFFFFF,
        // so 0xA0000000 passes and 0xA0000001 would not.
        EXPECT_EQ(t[b].code & ~(~uint32_t{0} << (32 - t[b].length)), 0u) << b; // left-aligned
        kraft += uint64_t{1} << (32 - t[b].length);
        ++lengths[t[b].length];
    }
    EXPECT_EQ(kraft, uint64_t{1} << 32);
    // The counts add up to 256 codes. In units of 2^-13 they sum to 8192: 4096 from the 1-bit
    // code, 512 from the 4-bit one, down to 2 from the two 13-bit ones.
    EXPECT_EQ(lengths, (std::map<uint32_t, int>{{1, 1},
                                                {4, 1},
                                                {5, 1},
                                                {6, 5},
                                                {7, 16},
                                                {8, 7},
                                                {9, 38},
                                                {10, 47},
                                                {11, 89},
                                                {12, 49},
                                                {13, 2}}));
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            if (a == b) continue;
            // Comparing over the shorter of the two lengths catches a prefix in either direction,
            // and a duplicate when the lengths are equal. The sum above cannot show this, because
            // overlapping codes can have the same lengths.
            const uint32_t l = std::min(t[a].length, t[b].length);
            const uint32_t mask = ~uint32_t{0} << (32 - l);
            ASSERT_NE(t[a].code & mask, t[b].code & mask) << a << " is a prefix of " << b;
        }
    }
}

TEST(HuffmanTableTest, BuiltInTableHasTheFixedCodes) {
    const HuffmanCode* t = BuiltInHuffmanTable();
    // Spells a code from bit 31 downward, since codes are left-aligned in memory: 0xA0000000 with
    // length 4 gives "1010".
    auto bits = [&](int b) {
        std::string s;
        for (uint32_t i = 0; i < t[b].length; ++i) s += ((t[b].code >> (31 - i)) & 1) ? '1' : '0';
        return s;
    };
    EXPECT_EQ(bits(0x00), "0");
    EXPECT_EQ(bits(0x01), "1010");
    EXPECT_EQ(bits(0x30), "11010");
    EXPECT_EQ(bits(0xF6), "1110101010000");
    EXPECT_EQ(bits(0xFE), "1110101010001");
    // These five bytes are the whole group of 6-bit codes counted in the previous test.
    for (int b : {0x02, 0x16, 0x17, 0x18, 0xB5}) EXPECT_EQ(t[b].length, 6u) << b;
}

// ---------------------------------------------------------------------------------------------
// Table bytes

TEST(HuffmanTableBytesTest, IdentityTableIsLengthThenOneByte) {
    MemoryStream file;
    huffman_rt_stream coder(&file);
    coder.SetIdentityCode();
    ASSERT_EQ(coder.WriteCodeTable(), kStreamOK);
    // 256 entries of one length byte and one code byte.
    ASSERT_EQ(file.Data().size(), 512u);
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(file.Data()[2 * b], 8);
        EXPECT_EQ(file.Data()[2 * b + 1], b);
    }
}

TEST(HuffmanTableBytesTest, BuiltInTableBytes) {
    // With no data, the write and the flush add no body word, so the result is the table alone: 62
    // + 675 = 737 bytes.
    const std::vector<uint8_t> bytes = EncodeBuiltIn({}, true);
    // Byte 0: length 1, code 0; byte 1: length 4, 1010; byte 2: length 6, one byte.
    EXPECT_THAT(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5),
                ElementsAre(0x01, 0x00, 0x04, 0x0A, 0x06));
    // 31 codes of at most 8 bits take two bytes each, the 225 longer ones three.
    EXPECT_EQ(bytes.size(), 31u * 2 + 225u * 3);
    // Byte 0xFE is the last but one entry: length 13, 1110101010001 as two bytes (the 7-bit code
    // of 0xFF takes the last two bytes).
    const size_t fe = bytes.size() - 2 - 3;
    // In the file a code is right-aligned in as few bytes as hold it, high byte first. The 13 bits
    // split into 11101 (0x1D) and 01010001 (0x51), after the length byte 0x0D.
    EXPECT_THAT(std::vector<uint8_t>(bytes.begin() + fe, bytes.begin() + fe + 3),
                ElementsAre(0x0D, 0x1D, 0x51));
}

TEST(HuffmanTableBytesTest, LongCodesUseUpToFourBytes) {
    // Loaded at index 253: 32 bits; 9 bits 100000000; 17 bits given with stray low bits set.
    const HuffmanCode entries[3] = {{0xDEADBEEF, 32}, {0x80000000, 9}, {0xFFFFFFFF, 17}};
    MemoryStream file;
    huffman_rt_stream coder(&file);
    // The three entries fill the indices 253 to 255. The entries before them keep the identity
    // code that a new coder starts with, hence the 253 * 2 bytes expected below.
    coder.LoadCodeTable(entries, 253);
    ASSERT_EQ(coder.WriteCodeTable(), kStreamOK);
    const std::vector<uint8_t>& d = file.Data();
    ASSERT_EQ(d.size(), 253u * 2 + 12u);
    EXPECT_THAT(std::vector<uint8_t>(d.end() - 12, d.end()), ElementsAre(0x20, 0xDE, 0xAD, 0xBE, 0xEF, // L 32
                                                                         0x09, 0x01, 0x00,             // L 9
                                                                         0x11, 0x01, 0xFF, 0xFF));     // L 17
}

TEST(HuffmanTableBytesTest, TableRoundTrips) {
    const std::vector<uint8_t> table = EncodeBuiltIn({}, true);
    MemoryStream file(table);
    huffman_rt_stream coder(&file);
    // Starts from a different table, so the bytes written at the end can only match if
    // ReadCodeTable really took over what it read.
    coder.SetIdentityCode();
    ASSERT_EQ(coder.ReadCodeTable(), kStreamOK);
    // Reading does not move the write position, which still stands at 0. Without this step the
    // second table would overwrite the first and the file would not double in size.
    ASSERT_EQ(file.SetWritePos(static_cast<int64_t>(table.size())), kStreamOK);
    ASSERT_EQ(coder.WriteCodeTable(), kStreamOK);
    ASSERT_EQ(file.Data().size(), 2 * table.size());
    EXPECT_EQ(std::vector<uint8_t>(file.Data().begin() + table.size(), file.Data().end()), table);
}

struct BadTableCase {
    const char* name;
    std::vector<uint8_t> bytes; // what the stream holds
    int64_t failAt;             // a read error at this byte, or -1
    int32_t expected;
};

class HuffmanBadTableTest : public ::testing::TestWithParam<BadTableCase> {};

TEST_P(HuffmanBadTableTest, Rejected) {
    const BadTableCase& c = GetParam();
    MemoryStream file(c.bytes);
    // The stream's own error code has to come back unchanged, not turned into kStreamFailed.
    if (c.failAt >= 0) file.FailReadsAt(c.failAt, -16053);
    huffman_rt_stream coder(&file);
    EXPECT_EQ(coder.ReadCodeTable(), c.expected);
}

// Entry b lies at offset 2 * b, with its length at the even offset and its code at the odd one.
// The bad-table cases rely on this: offset 20 is the length of byte 10, offset 510 that of byte
// 255.
std::vector<uint8_t> IdentityTableBytes() {
    std::vector<uint8_t> v;
    for (int b = 0; b < 256; ++b) {
        v.push_back(8);
        v.push_back(static_cast<uint8_t>(b));
    }
    return v;
}

// Takes the vector by value and changes that copy. The index is not checked, so it has to lie
// inside the vector.
std::vector<uint8_t> WithByte(std::vector<uint8_t> v, size_t at, uint8_t value) {
    v[at] = value;
    return v;
}

// Lengths from 1 to 32 are valid, so 0 and 33 sit just outside the range, and Length255 puts the
// bad value in the last entry. Data that ends inside an entry gives kStreamNoMoreData instead. The
// case names become test names, so they have to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Tables, HuffmanBadTableTest,
    ::testing::Values(BadTableCase{"Empty", {}, -1, kStreamNoMoreData},
                      BadTableCase{"CutInsideACode", {8}, -1, kStreamNoMoreData},
                      BadTableCase{"CutAfterTheFirstEntries", {8, 0, 8, 1, 8}, -1, kStreamNoMoreData},
                      BadTableCase{"LengthZero", WithByte(IdentityTableBytes(), 20, 0), -1, kStreamFailed},
                      BadTableCase{"Length33", WithByte(IdentityTableBytes(), 0, 33), -1, kStreamFailed},
                      BadTableCase{"Length255", WithByte(IdentityTableBytes(), 510, 255), -1, kStreamFailed},
                      BadTableCase{"ReadError", IdentityTableBytes(), 100, -16053}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HuffmanTableBytesTest, FailedReadLeavesTheTableAlone) {
    // Offset 400 is the length of entry 200. The 200 good entries before it would already have
    // replaced part of the loaded table if the coder stored entries while still reading them.
    MemoryStream file(WithByte(IdentityTableBytes(), 400, 40));
    huffman_rt_stream coder(&file);
    coder.LoadCodeTable(BuiltInHuffmanTable(), 0);
    ASSERT_EQ(coder.ReadCodeTable(), kStreamFailed);
    ASSERT_EQ(coder.WriteCodeTable(), kStreamOK); // over the old bytes, from position 0
    // The 737 bytes of the built-in table cover the 512 old bytes completely, so the whole file
    // can be compared.
    EXPECT_EQ(file.Data(), EncodeBuiltIn({}));
}

// ---------------------------------------------------------------------------------------------
// Words and keystream

TEST(HuffmanWriteTest, IdentityCodeGivesTheDataWordByWordScrambled) {
    WriteSizes out;
    huffman_rt_stream coder(&out);
    coder.SetIdentityCode();
    const std::vector<uint8_t> data = BytesOf("ABCDEFGH");
    uint32_t written = 0;
    ASSERT_EQ(coder.Write(data.data(), 8, &written), kStreamOK);
    EXPECT_TRUE(out.sizes.empty()); // nothing leaves before the buffer is full or flushed
    ASSERT_EQ(coder.Flush(), kStreamOK);
    ASSERT_EQ(out.bytes.size(), 8u);
    // The key is added to the packed word modulo 2^32. The first word gets the seed itself and the
    // next word the state one step later.
    EXPECT_EQ(Word(out.bytes, 0), 0x41424344u + kKeystreamSeed);
    EXPECT_EQ(Word(out.bytes, 1), 0x45464748u + NextKey(kKeystreamSeed));
    EXPECT_EQ(coder.GetBitCount(), 64u);
}

TEST(HuffmanWriteTest, SingleZeroByteGivesOneAllZeroWord) {
    // Byte 0 is the single bit 0 and the other 31 bits are zero padding, so only the key is left
    // in the word.
    const std::vector<uint8_t> body = EncodeBuiltIn({0}, false);
    ASSERT_EQ(body.size(), 4u);
    EXPECT_EQ(Word(body, 0) - kKeystreamSeed, 0u);
}

TEST(HuffmanWriteTest, ThirtyThreeOneBitCodesFillOneWordAndStartASecond) {
    // Exactly 32 bits make one word: the flush must not add an empty second one.
    EXPECT_EQ(EncodeBuiltIn(std::vector<uint8_t>(32, 0), false).size(), 4u);
    const std::vector<uint8_t> body = EncodeBuiltIn(std::vector<uint8_t>(33, 0), false);
    ASSERT_EQ(body.size(), 8u);
    EXPECT_EQ(Word(body, 0) - kKeystreamSeed, 0u);
    EXPECT_EQ(Word(body, 1) - NextKey(kKeystreamSeed), 0u);
}

TEST(HuffmanWriteTest, CodesSpanWordBoundaries) {
    // Byte 1 is 1010, byte 0 is 0 and byte 0x30 is 11010: the last code starts at bit 30.
    const std::vector<uint8_t> data = {1, 1, 1, 1, 1, 1, 1, 0, 0, 0x30};
    const std::vector<uint8_t> body = EncodeBuiltIn(data, false);
    // 28 + 2 + 5 = 35 bits, so the code of 0x30 is split 2 and 3 across the two words.
    ASSERT_EQ(body.size(), 8u);
    // 1010 x7, 0, 0, then 11 | 010 padded with zeros.
    EXPECT_EQ(Word(body, 0) - kKeystreamSeed, 0xAAAAAAA3u);
    EXPECT_EQ(Word(body, 1) - NextKey(kKeystreamSeed), 0x40000000u);
}

TEST(HuffmanWriteTest, TwoHundredFiftySixWordsPerTransfer) {
    WriteSizes out;
    huffman_rt_stream coder(&out);
    std::vector<uint8_t> data(257 * 4, 0x5A);
    uint32_t written = 0;
    // With the identity code 1024 bytes are exactly 256 words. The full buffer goes out inside
    // Write, without a flush.
    ASSERT_EQ(coder.Write(data.data(), 256 * 4, &written), kStreamOK);
    EXPECT_THAT(out.sizes, ElementsAre(1024u));
    ASSERT_EQ(coder.Write(data.data(), 4, &written), kStreamOK);
    // Word 257 waits in the buffer; the flush below then sends just its 4 bytes and not a full
    // block.
    EXPECT_THAT(out.sizes, ElementsAre(1024u));
    ASSERT_EQ(coder.Flush(), kStreamOK);
    EXPECT_THAT(out.sizes, ElementsAre(1024u, 4u));
    // The keystream runs on across transfers: word 256 uses the state after 256 steps.
    uint32_t key = kKeystreamSeed;
    for (int i = 0; i < 256; ++i) key = NextKey(key);
    EXPECT_EQ(Word(out.bytes, 256), 0x5A5A5A5Au + key);
}

TEST(HuffmanWriteTest, FailingNextStreamRaisesItsError) {
    MemoryStream file;
    file.FailWritesAt(0, -16037);
    huffman_rt_stream coder(&file);
    const std::vector<uint8_t> data(8, 1);
    uint32_t written = 0;
    // The two words fit in the buffer, so the failing stream is not reached yet and Write
    // succeeds. The error comes up at the flush, as an exception and not as a return value.
    ASSERT_EQ(coder.Write(data.data(), 8, &written), kStreamOK);
    try {
        (void)coder.Flush();
        FAIL() << "no exception";
    } catch (const KV_X& e) {
        EXPECT_EQ(e.GetDomain(), kDomainTesmar);
        EXPECT_EQ(e.GetError(), -16037);
    }
}

TEST(HuffmanReadTest, WordDecodesOnlyWithItsOwnKeystreamState) {
    const std::vector<uint8_t> data = BytesOf("0123456789abcdef");
    MemoryStream good(EncodeBuiltIn(data, true));
    EXPECT_EQ(Decode(&good, data.size()), data);

    // Drop the first body word: the rest is offset by the wrong states.
    std::vector<uint8_t> cut = EncodeBuiltIn(data, true);
    // Coding no data gives the table alone, and so the offset at which the body starts.
    const size_t tableSize = EncodeBuiltIn({}, true).size();
    cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(tableSize),
              cut.begin() + static_cast<std::ptrdiff_t>(tableSize) + 4);
    cut.insert(cut.end(), 64, 0); // enough words that decoding runs on
    MemoryStream bad(cut);
    huffman_rt_stream coder(&bad);
    ASSERT_EQ(coder.ReadCodeTable(), kStreamOK);
    std::vector<uint8_t> out(data.size());
    uint32_t got = 0;
    ASSERT_EQ(coder.Read(out.data(), static_cast<uint32_t>(out.size()), &got), kStreamOK);
    // Each remaining word is now decoded with the key of the word before it. If the key did not
    // depend on the position, the second half of the text could turn up again once the decoder
    // fell back into step with the codes.
    EXPECT_EQ(std::search(out.begin(), out.end(), data.begin() + 8, data.end()), out.end());
}

TEST(HuffmanReadTest, RoundTripInOddPiecesAndShortReads) {
    std::mt19937 rng(7);
    // Mean (1 - 0.05) / 0.05 = 19, so small byte values dominate and the built-in table makes the
    // data shorter, even with the table's own bytes included. The cast wraps the rare values above
    // 255.
    std::geometric_distribution<int> skew(0.05);
    std::vector<uint8_t> data(60000);
    for (auto& b : data) b = static_cast<uint8_t>(skew(rng));
    const std::vector<uint8_t> coded = EncodeBuiltIn(data, true);
    EXPECT_LT(coded.size(), data.size());
    // Pieces of 1 and 7 bytes end in the middle of coded words, so the coder has to keep its
    // unread bits and key from one Read to the next. 4096 bytes ask for a long run in a single
    // call.
    for (uint32_t piece : {1u, 7u, 4096u}) {
        for (uint32_t step : {1u, 5u, 1024u}) {
            MemoryStream file(coded);
            Trickle next(&file, step);
            huffman_rt_stream coder(&next);
            ASSERT_EQ(coder.ReadCodeTable(), kStreamOK);
            std::vector<uint8_t> out;
            std::vector<uint8_t> buf(piece);
            while (out.size() < data.size()) {
                // The last piece is cut to what is left, for example 3 bytes with pieces of 7, so
                // that the loop does not decode padding or run into the end of the stream.
                const uint32_t want =
                    static_cast<uint32_t>(std::min<size_t>(piece, data.size() - out.size()));
                uint32_t got = 0;
                ASSERT_EQ(coder.Read(buf.data(), want, &got), kStreamOK);
                // Read has to fill the whole request even though the stream below hands out less
                // at a time.
                ASSERT_EQ(got, want);
                out.insert(out.end(), buf.begin(), buf.begin() + got);
            }
            ASSERT_EQ(out, data) << "piece " << piece << " step " << step;
        }
    }
}

TEST(HuffmanReadTest, CodesOf32BitsRoundTrip) {
    // Bytes 0-23: 0, 10, 110, ... (1 to 24 bits); under 1^24 the other 232 bytes: 24 codes of
    // 31 bits and 208 of 32 bits fill the remaining 8-bit subtree exactly.
    std::vector<HuffmanCode> t(256);
    // Code k is k ones and a zero: k = 3 gives 0xE0000000 with length 4, which is 1110. k = 0 is
    // handled apart because a shift by 32 is undefined.
    for (uint32_t k = 0; k < 24; ++k) t[k] = {k == 0 ? 0 : ~uint32_t{0} << (32 - k), k + 1};
    const uint32_t prefix = 0xFFFFFF00u;
    uint32_t slot = 0; // in units of 2^-32 under the prefix
    // The 31-bit codes come first and take two slots each, so they start at even slots 0 to 46 and
    // their lowest bit is free. The 32-bit codes then take slots 48 to 255, one each.
    for (uint32_t b = 24; b < 256; ++b) {
        const uint32_t length = b < 48 ? 31 : 32;
        t[b] = {prefix | slot, length};
        slot += length == 31 ? 2 : 1;
    }
    // 24 * 2 + 208 = 256: the subtree is full, which a complete code needs.
    ASSERT_EQ(slot, 256u);
    std::vector<uint8_t> data(3000);
    std::mt19937 rng(3);
    // Evenly spread bytes mean that about nine in ten get a code of 31 or 32 bits, so codes cross
    // word boundaries almost throughout.
    for (auto& b : data) b = static_cast<uint8_t>(rng());
    MemoryStream file;
    {
        huffman_rt_stream writer(&file);
        writer.LoadCodeTable(t.data(), 0);
        ASSERT_EQ(writer.WriteCodeTable(), kStreamOK);
        uint32_t written = 0;
        ASSERT_EQ(writer.Write(data.data(), 3000, &written), kStreamOK);
        ASSERT_EQ(writer.Flush(), kStreamOK);
    }
    EXPECT_EQ(Decode(&file, data.size()), data);
}

struct BadCodeCase {
    const char* name;
    std::vector<std::pair<int, HuffmanCode>> changes; // on top of the identity code
};

class HuffmanBadCodeTest : public ::testing::TestWithParam<BadCodeCase> {};

TEST_P(HuffmanBadCodeTest, FirstReadRaises) {
    std::vector<HuffmanCode> t(256);
    // The identity code, left-aligned: byte 0x41 is 0x41000000 with length 8.
    for (uint32_t b = 0; b < 256; ++b) t[b] = {b << 24, 8};
    for (const auto& [index, code] : GetParam().changes) t[index] = code;
    // 64 body bytes are plenty for one decoded byte, so the exception comes from the code and not
    // from the end of the data.
    MemoryStream file(std::vector<uint8_t>(64, 0));
    huffman_rt_stream coder(&file);
    // Loading a broken table raises nothing; the code is checked when the first Read needs it for
    // decoding.
    coder.LoadCodeTable(t.data(), 0);
    uint8_t b = 0;
    uint32_t got = 0;
    try {
        (void)coder.Read(&b, 1, &got);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Code has an error state.");
    }
}

// Duplicate gives byte 7 the code of byte 8, which also leaves 00000111 unused. PrefixOfAnother
// shortens byte 0 to 0000000, the start of byte 1's 00000001.
INSTANTIATE_TEST_SUITE_P(Codes, HuffmanBadCodeTest,
                         ::testing::Values(
                             // 11111111 becomes 111111110: 111111111 has no code.
                             BadCodeCase{"Incomplete", {{255, {0xFF000000, 9}}}},
                             BadCodeCase{"Duplicate", {{7, {0x08000000, 8}}}},
                             BadCodeCase{"PrefixOfAnother", {{0, {0x00000000, 7}}}},
                             BadCodeCase{"AllTheSame",
                                         [] {
                                             // 256 codes of 32 zero bits: no bit tells them apart
                                             // at any depth.
                                             std::vector<std::pair<int, HuffmanCode>> v;
                                             for (int b = 0; b < 256; ++b) v.push_back({b, {0, 32}});
                                             return v;
                                         }()},
                             BadCodeCase{"LengthZero", {{9, {0, 0}}}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ShortBodyCase {
    const char* name;
    size_t keep;    // body bytes kept
    int64_t failAt; // read error at this body byte, or -1
    int32_t expected;
};

class HuffmanShortBodyTest : public ::testing::TestWithParam<ShortBodyCase> {};

TEST_P(HuffmanShortBodyTest, RaisesInTheEngineCoreDomain) {
    const ShortBodyCase& c = GetParam();
    const std::vector<uint8_t> data = BytesOf("The quick brown fox jumps over the lazy dog");
    const size_t tableSize = EncodeBuiltIn({}, true).size();
    std::vector<uint8_t> coded = EncodeBuiltIn(data, true);
    // Keeps the full table and cuts the body, so that ReadCodeTable succeeds and the failure falls
    // into Read.
    coded.resize(tableSize + c.keep);
    MemoryStream file(coded);
    if (c.failAt >= 0) file.FailReadsAt(static_cast<int64_t>(tableSize) + c.failAt, -16053);
    huffman_rt_stream coder(&file);
    // Has to succeed even when the first body byte is unreadable, so ReadCodeTable must not read
    // ahead past the table.
    ASSERT_EQ(coder.ReadCodeTable(), kStreamOK);
    std::vector<uint8_t> out(data.size());
    uint32_t got = 0;
    try {
        (void)coder.Read(out.data(), static_cast<uint32_t>(out.size()), &got);
        FAIL() << "no exception";
    } catch (const KV_X& e) {
        // While decoding, running out of data is an exception carrying the stream's code, not a
        // short count; ReadCodeTable returns the same codes instead.
        EXPECT_EQ(e.GetDomain(), kDomainTesmar);
        EXPECT_EQ(e.GetError(), c.expected);
    }
}

// ThreeBytes ends inside a word, while TwoWords ends on a word boundary but holds too few bits for
// the 43 bytes asked for.
INSTANTIATE_TEST_SUITE_P(Bodies, HuffmanShortBodyTest,
                         ::testing::Values(ShortBodyCase{"NoBody", 0, -1, kStreamNoMoreData},
                                           ShortBodyCase{"ThreeBytes", 3, -1, kStreamNoMoreData},
                                           ShortBodyCase{"TwoWords", 8, -1, kStreamNoMoreData},
                                           ShortBodyCase{"ReadError", 40, 0, -16053}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HuffmanStreamTest, PositionsAreNotSupported) {
    MemoryStream file;
    huffman_rt_stream coder(&file);
    // Decoding at a place depends on the bits and key steps before it, so the coder works strictly
    // in sequence. The refused calls leave GetError at kStreamOK.
    EXPECT_EQ(coder.SetReadPos(0), kStreamFailed);
    EXPECT_EQ(coder.SkipRead(4), kStreamFailed);
    uint8_t b = 0;
    uint32_t n = 0;
    EXPECT_EQ(coder.ReadAt(0, &b, 1, &n), kStreamFailed);
    EXPECT_EQ(coder.WriteAt(0, &b, 1, &n), kStreamFailed);
    EXPECT_EQ(coder.GetError(), kStreamOK);
    EXPECT_EQ(coder.GetKind(), kStreamKindOther);
}

TEST(HuffmanStreamTest, SharedNextStreamIsReleasedWithTheCoder) {
    CountedPtr<rt_stream> holder(new MemoryStream);
    {
        // Given a CountedPtr, the coder holds a share of its own. The other tests pass plain
        // pointers to streams on the stack, which the coder must not delete.
        huffman_rt_stream coder(holder);
        EXPECT_EQ(holder.UseCount(), 2);
    }
    EXPECT_EQ(holder.UseCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Golden file: the built-in table followed by a coded body, written by a separate tool.

const std::vector<uint8_t>& GoldenPlain() {
    // Built once on first use, so the returned reference stays valid between calls.
    static const std::vector<uint8_t> plain = [] {
        std::vector<uint8_t> v = BytesOf("Corvane binary tree, coded.\n");
        // Each byte value appears at least once, so the golden body exercises all 256 codes. The
        // text is 28 + 256 = 284 bytes long.
        for (int b = 0; b < 256; ++b) v.push_back(static_cast<uint8_t>(b));
        return v;
    }();
    return plain;
}

std::vector<uint8_t> GoldenFile() {
    // Binary mode keeps the bytes as they are; text mode on Windows would alter line-end bytes.
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) +
                         "/dvd/tree/formats/tests/data/huffman_builtin_table_and_body.bin",
                     std::ios::binary);
    EXPECT_TRUE(in.good());
    return std::vector<uint8_t>(streamrest::ReadRest(in));
}

TEST(HuffmanGoldenTest, WriterReproducesTheGoldenFile) {
    // Compares the whole file, including the table layout, the key sequence and the zero padding
    // of the last word.
    EXPECT_EQ(EncodeBuiltIn(GoldenPlain(), true), GoldenFile());
}

TEST(HuffmanGoldenTest, ReaderDecodesTheGoldenFile) {
    MemoryStream file(GoldenFile());
    EXPECT_EQ(Decode(&file, GoldenPlain().size()), GoldenPlain());
}

// Reads the golden file bit by bit with nothing but the format's definition.
TEST(HuffmanGoldenTest, IndependentDecoderReadsTheGoldenFile) {
    const std::vector<uint8_t> file = GoldenFile();
    size_t at = 0;
    // The length is part of the key because a right-aligned value alone is ambiguous: 1010 and
    // 01010 are both 10.
    std::map<std::pair<uint32_t, uint32_t>, uint8_t> codes; // (length, value) -> byte
    for (int b = 0; b < 256; ++b) {
        ASSERT_LT(at, file.size());
        const uint32_t length = file[at++];
        uint32_t value = 0;
        // The length rounds up to whole bytes: 13 bits take 2, and 0x1D, 0x51 become 0x1D51.
        for (uint32_t i = 0; i < (length + 7) / 8; ++i) value = (value << 8) | file[at++];
        codes[{length, value}] = static_cast<uint8_t>(b);
    }
    // Two equal codes would share one map entry and leave fewer than 256.
    ASSERT_EQ(codes.size(), 256u);
    ASSERT_EQ((file.size() - at) % 4, 0u);
    std::vector<uint8_t> out;
    // length and value live outside the word loop, so a code begun at the end of one word goes on
    // in the next.
    uint32_t key = kKeystreamSeed, length = 0, value = 0;
    for (; at < file.size(); at += 4) {
        // Unsigned subtraction undoes the key addition modulo 2^32. The key then moves one step
        // per word, whatever the number of codes in it.
        const uint32_t word = ((uint32_t(file[at]) << 24) | (uint32_t(file[at + 1]) << 16) |
                               (uint32_t(file[at + 2]) << 8) | file[at + 3]) -
                              key;
        key = NextKey(key);
        for (int bit = 31; bit >= 0; --bit) {
            value = (value << 1) | ((word >> bit) & 1);
            ++length;
            // 13 is the longest built-in code, so a decoder out of step with the data stops here
            // and does not collect bits without end.
            ASSERT_LE(length, 13u);
            const auto it = codes.find({length, value});
            // The first match is the right one, as no code is the start of a longer one.
            if (it != codes.end()) {
                out.push_back(it->second);
                length = value = 0;
            }
        }
    }
    // Has to stop the test when too little was decoded, since the ranges below would run past the
    // end of out.
    ASSERT_GE(out.size(), GoldenPlain().size());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + GoldenPlain().size()), GoldenPlain());
    // The padding of the last word decodes as byte 0 (code 0).
    EXPECT_EQ(std::count(out.begin() + GoldenPlain().size(), out.end(), 0),
              static_cast<std::ptrdiff_t>(out.size() - GoldenPlain().size()));
}

} // namespace
