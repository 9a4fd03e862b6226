// Tests of the sector framing streams: padding, stripping, checked headers and split transfers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/SectorStreams.h"
#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/streams/tests/StreamTestBytes.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace {

using streamtest::Concat;
using streamtest::RandomBytes;
using ::testing::ElementsAreArray;

// The printed text is compared whole, so a missing newline, an extra word or a second copy of the
// line fails the test as surely as no line at all.
constexpr char kInvalidHeaderLine[] =
    "sector_pad_check_rt_stream::handle_incoming_header - Header is invalid\n";

// Copies v[from, from + n). There is no range check, so from + n must not exceed v.size(); going
// past it would form iterators outside the vector.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, size_t from, size_t n) {
    return std::vector<uint8_t>(v.begin() + static_cast<ptrdiff_t>(from),
                                v.begin() + static_cast<ptrdiff_t>(from + n));
}

std::vector<uint8_t> Zeros(size_t n) {
    return std::vector<uint8_t>(n, 0);
}

// Sector layout H/P/T: payloads framed by zero headers and trailers, written out by hand.
std::vector<uint8_t> Framed(const std::vector<uint8_t>& payload, size_t h, size_t p, size_t t,
                            const std::vector<uint8_t>& header = {},
                            const std::vector<uint8_t>& trailer = {}) {
    // The result is built without the streams under test, so it can serve as an independent
    // reference. An empty payload gives no bytes, not even a header, and p must be above zero or
    // the loop would never advance.
    std::vector<uint8_t> out;
    for (size_t at = 0; at < payload.size(); at += p) {
        // An empty vector stands for "h zeros". A header that is given goes in at its own length,
        // and h is then not used.
        const auto head = header.empty() ? Zeros(h) : header;
        out.insert(out.end(), head.begin(), head.end());
        const size_t n = std::min(p, payload.size() - at);
        out.insert(out.end(), payload.begin() + static_cast<ptrdiff_t>(at),
                   payload.begin() + static_cast<ptrdiff_t>(at + n));
        const auto tail = trailer.empty() ? Zeros(t) : trailer;
        // The trailer follows only a full payload, because a short last sector is still open. With
        // h = 2, p = 8, t = 1, ten payload bytes become 2 + 8 + 1 + 2 + 2 = 15 bytes, while eight
        // become 11 and end with the trailer and no new header.
        if (n == p) out.insert(out.end(), tail.begin(), tail.end());
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Pad stream

TEST(SectorPadTest, WritingTwoPayloadsSendsTwoWholeSectors) {
    MemoryStream inner;
    sector_pad_rt_stream pad(&inner, 12, 2048, 4);
    const auto payload = RandomBytes(4096);
    uint32_t written = 0;
    ASSERT_EQ(pad.Write(payload.data(), 4096, &written), kStreamOK);
    EXPECT_EQ(written, 4096u);
    // Each sector is 12 + 2048 + 4 = 2064 bytes, so two make 4128. The second trailer must already
    // be there when Write returns, although no third sector has begun.
    const auto expected = Concat(
        {Zeros(12), Slice(payload, 0, 2048), Zeros(4), Zeros(12), Slice(payload, 2048, 2048), Zeros(4)});
    ASSERT_EQ(inner.Data().size(), 4128u);
    EXPECT_TRUE(inner.Data() == expected);
    // The pad counts payload bytes only, while the inner stream counts the framing too: 4096
    // against 4128 for the same data.
    EXPECT_EQ(pad.GetWritePos(), 4096);
    EXPECT_EQ(inner.GetWritePos(), 4128);
    EXPECT_EQ(pad.GetError(), kStreamOK);
}

// `pos` is a position in payload bytes as the pad's caller sees it, and `inner` is the place in
// the framed stream where that must put the inner stream.
struct PositionCase {
    int64_t pos;
    int64_t inner;
};

class SectorPadPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(SectorPadPositionTest, SetReadPosPlacesTheInnerStream) {
    MemoryStream inner;
    sector_pad_rt_stream pad(&inner, 12, 2048, 4);
    ASSERT_EQ(pad.SetReadPos(GetParam().pos), kStreamOK);
    EXPECT_EQ(inner.GetReadPos(), GetParam().inner);
    EXPECT_EQ(pad.GetReadPos(), GetParam().pos);
    // The write position follows the same mapping as the read position and is set separately, so
    // both directions are held to one table of cases.
    ASSERT_EQ(pad.SetWritePos(GetParam().pos), kStreamOK);
    EXPECT_EQ(inner.GetWritePos(), GetParam().inner);
    EXPECT_EQ(pad.GetWritePos(), GetParam().pos);
}

// Position 100 lies behind the first header, at 112. A position on a sector boundary stays in
// front of the next header: 2048 gives 2064, not 2076, so the coming transfer still deals with
// that header. One byte further, 2049 gives 2064 + 12 + 1 = 2077.
INSTANTIATE_TEST_SUITE_P(Positions, SectorPadPositionTest,
                         ::testing::Values(PositionCase{0, 0}, PositionCase{100, 112},
                                           PositionCase{2047, 2059}, PositionCase{2048, 2064},
                                           PositionCase{2049, 2077}, PositionCase{4096, 4128}));

TEST(SectorPadTest, ReadingFromAPositionSkipsHeadersAndTrailers) {
    const auto payload = RandomBytes(3 * 2048);
    MemoryStream inner(Framed(payload, 12, 2048, 4));
    sector_pad_rt_stream pad(&inner, 12, 2048, 4);
    std::vector<uint8_t> out(3000);
    uint32_t got = 0;
    // The range takes 1948 bytes from the first payload and 1052 from the second, so the read must
    // step over one trailer and one header in between. ReadAt on the pad also leaves the read
    // position behind the range, at 3100, and the Read below depends on that.
    ASSERT_EQ(pad.ReadAt(100, out.data(), 3000, &got), kStreamOK);
    EXPECT_EQ(got, 3000u);
    EXPECT_TRUE(out == Slice(payload, 100, 3000));
    EXPECT_EQ(pad.GetReadPos(), 3100);
    // The rest, to the end of the data: a short count, not an error.
    std::vector<uint8_t> rest(10000);
    ASSERT_EQ(pad.Read(rest.data(), 10000, &got), kStreamOK);
    // Of the 6144 payload bytes 3100 are used up, which leaves 3044.
    EXPECT_EQ(got, 3 * 2048u - 3100);
    EXPECT_TRUE(Slice(rest, 0, got) == Slice(payload, 3100, got));
}

// The first write stops inside a payload, 5 of 8 bytes in. The reset must forget that place as
// well as the positions; otherwise the second write would go on with payload bytes and put no
// header in front of them.
TEST(SectorPadTest, ResetPositionsStartsFramingAgainAtZero) {
    MemoryStream inner;
    sector_pad_rt_stream pad(&inner, 2, 8, 1);
    const auto payload = RandomBytes(5);
    uint32_t written = 0;
    ASSERT_EQ(pad.Write(payload.data(), 5, &written), kStreamOK);
    pad.ResetPositions();
    EXPECT_EQ(pad.GetWritePos(), 0);
    // Only the stored bytes are dropped here. The inner position has to come back to 0 through the
    // pad's reset, or the second write would not land at the start of the emptied stream.
    inner.Data().clear();
    ASSERT_EQ(pad.Write(payload.data(), 5, &written), kStreamOK);
    EXPECT_TRUE(inner.Data() == Concat({Zeros(2), payload}));
}

TEST(SectorPadTest, AFailingInnerWriteIsAnswered) {
    MemoryStream inner;
    inner.FailWritesAt(30, -777);
    sector_pad_rt_stream pad(&inner, 4, 16, 2);
    const auto payload = RandomBytes(64);
    uint32_t written = 0;
    // The count is in payload bytes, so the caller learns how much of its own data was stored: 16
    // from the first sector and 4 from the second, although the inner stream took 30 bytes with
    // the framing.
    EXPECT_EQ(pad.Write(payload.data(), 64, &written), -777);
    // Sector 1 (22 bytes) went through, then 4 header bytes and 4 payload bytes of sector 2.
    EXPECT_EQ(written, 20u);
    EXPECT_EQ(pad.GetError(), -777);
}

// ---------------------------------------------------------------------------------------------
// Checked pad stream

struct HeaderCase {
    // The name becomes part of the gtest name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<uint8_t> fileHeader; // the header bytes stored in the file
    // Header size given to the stream. It can be larger than fileHeader, which makes a file that
    // ends inside its header.
    int32_t h;
    // The bytes the header must begin with. They may be fewer than h, and then the rest of the
    // header is free, or more than h, and then no comparison takes place.
    std::vector<uint8_t> expected;
    int32_t result;
    bool printed;
};

class SectorPadCheckTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(SectorPadCheckTest, IncomingHeader) {
    const HeaderCase& c = GetParam();
    // The payload is appended only behind a complete header. Appending it to a short one would
    // fill the missing header bytes with payload and hide the truncated case.
    const auto payload = RandomBytes(8);
    // A file that ends inside the header holds nothing more.
    const bool whole = c.fileHeader.size() >= static_cast<size_t>(c.h);
    MemoryStream inner(whole ? Concat({c.fileHeader, payload}) : c.fileHeader);
    sector_pad_check_rt_stream pad(&inner, c.h, 8, 0, c.expected.data(),
                                   static_cast<uint32_t>(c.expected.size()));
    // The buffer and the count start with values the stream would not leave by chance, so an
    // untouched buffer and a count set to 0 can both be recognised below.
    std::vector<uint8_t> out(8, 0xEE);
    uint32_t got = 99;
    debugcapture::Start();
    const int32_t rc = pad.Read(out.data(), 8, &got);
    // The captured text is taken right after the Read, before any expectation runs, so it covers
    // that one call.
    const std::string printed = debugcapture::Take();
    EXPECT_EQ(rc, c.result);
    EXPECT_EQ(pad.GetError(), c.result);
    EXPECT_EQ(printed, c.printed ? kInvalidHeaderLine : "");
    // The result alone does not tell the cases apart: a file that ends inside its header also
    // answers kStreamOK, but with a count of 0 like any read at the end of the data.
    if (c.result == kStreamOK && whole) {
        EXPECT_EQ(got, 8u);
        EXPECT_TRUE(out == payload);
    } else {
        // Nothing of the sector's payload is read past a bad or missing header.
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(out, std::vector<uint8_t>(8, 0xEE));
        // This is an upper bound and not an exact place, since a file with two bytes cannot bring
        // the position to a header size of 6.
        EXPECT_LE(inner.GetReadPos(), static_cast<int64_t>(c.h));
    }
}

// "Matching" shows that bytes behind the expected four, here 0x44 and 0x55, are not compared. In
// "HeaderShorterThanExpected" three 0x09 bytes differ from the expected start and still pass,
// because three bytes cannot be held against four. "FileEndsInsideHeader" passes for a similar
// reason: an incomplete header is the end of the data, not a wrong header.
INSTANTIATE_TEST_SUITE_P(
    Headers, SectorPadCheckTest,
    ::testing::Values(
        HeaderCase{
            "Matching", {0x00, 0x00, 0x01, 0xBA, 0x44, 0x55}, 6, {0x00, 0x00, 0x01, 0xBA}, kStreamOK, false},
        HeaderCase{"FirstByteDiffers",
                   {0x01, 0x00, 0x01, 0xBA, 0, 0},
                   6,
                   {0x00, 0x00, 0x01, 0xBA},
                   kStreamFailed,
                   true},
        HeaderCase{"LastExpectedByteDiffers",
                   {0x00, 0x00, 0x01, 0xBB, 0, 0},
                   6,
                   {0x00, 0x00, 0x01, 0xBA},
                   kStreamFailed,
                   true},
        HeaderCase{
            "HeaderShorterThanExpected", {0x09, 0x09, 0x09}, 3, {0x00, 0x00, 0x01, 0xBA}, kStreamOK, false},
        HeaderCase{"FileEndsInsideHeader", {0x07, 0x07}, 6, {0x00, 0x00, 0x01, 0xBA}, kStreamOK, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Copying must run the same header check as reading. The header 0xFF 0xFF fails against two zeros
// before any payload moves, so the destination stays empty and the preset count of 99 becomes 0.
TEST(SectorPadCheckTest, CopyToChecksToo) {
    MemoryStream inner(Concat({{0xFF, 0xFF}, RandomBytes(4)}));
    const uint8_t expected[] = {0x00, 0x00};
    sector_pad_check_rt_stream pad(&inner, 2, 4, 0, expected, 2);
    MemoryStream dst;
    uint32_t copied = 99;
    debugcapture::Start();
    EXPECT_EQ(pad.CopyTo(&dst, 4, &copied), kStreamFailed);
    EXPECT_EQ(debugcapture::Take(), kInvalidHeaderLine);
    EXPECT_EQ(copied, 0u);
    EXPECT_TRUE(dst.Data().empty());
}

// ---------------------------------------------------------------------------------------------
// Strip streams

TEST(SectorStripTest, ReadingAWholeSectorGivesTemplateAndPayload) {
    // The strip stream works the other way round from the pad: the inner stream holds bare
    // payloads and the caller sees whole sectors, with headers and trailers made up during the
    // read.
    const auto payload = RandomBytes(2048);
    const std::vector<uint8_t> header = {'N', 'A', 'V', 'P', 'K', 'T'};
    // The second split ends its first read in the middle of the six header bytes. The next read
    // must go on at template byte 3 and then run into the payload. Each split gets a new file and
    // stripper, so no position carries over.
    for (const auto& splits : {std::vector<uint32_t>{2054}, std::vector<uint32_t>{3, 2051}}) {
        CountedPtr<rt_stream> file(new MemoryStream(payload));
        sector_stripper_rt_stream strip(file, header.data(), 6, 2048, nullptr, 0);
        std::vector<uint8_t> out(2054);
        uint32_t at = 0;
        for (uint32_t n : splits) {
            uint32_t got = 0;
            ASSERT_EQ(strip.Read(out.data() + at, n, &got), kStreamOK);
            EXPECT_EQ(got, n);
            at += got;
        }
        EXPECT_TRUE(out == Concat({header, payload})) << splits.size() << " pieces";
        EXPECT_EQ(strip.GetReadPos(), 2054);
    }
}

TEST(SectorStripTest, WithoutTemplatesHeadersAndTrailersAreZeros) {
    const auto payload = RandomBytes(10);
    MemoryStream inner(payload);
    sector_strip_rt_stream strip(&inner, 3, 10, 2);
    // The 0xEE fill shows that the stream really writes the 3 header and 2 trailer zeros instead
    // of skipping over that part of the buffer.
    std::vector<uint8_t> out(15, 0xEE);
    uint32_t got = 0;
    ASSERT_EQ(strip.Read(out.data(), 15, &got), kStreamOK);
    EXPECT_EQ(got, 15u);
    EXPECT_TRUE(out == Concat({Zeros(3), payload, Zeros(2)}));
}

TEST(SectorStripTest, WritingAWholeSectorPassesOnlyThePayload) {
    MemoryStream inner;
    sector_strip_rt_stream strip(&inner, 6, 2048, 0);
    const auto sector = RandomBytes(2054);
    uint32_t written = 0;
    ASSERT_EQ(strip.Write(sector.data(), 2054, &written), kStreamOK);
    // Header bytes count as written although they are thrown away; the caller handed over 2054
    // bytes and must not offer the first six again. Their content is random and is not checked.
    EXPECT_EQ(written, 2054u);
    EXPECT_TRUE(inner.Data() == Slice(sector, 6, 2048));
    EXPECT_EQ(strip.GetWritePos(), 2054);
    EXPECT_EQ(inner.GetWritePos(), 2048);
}

TEST(SectorStripTest, APendingTrailerIsNotSkippedByAskingThePosition) {
    const auto payload = RandomBytes(4);
    CountedPtr<rt_stream> file(new MemoryStream(payload));
    const uint8_t header[] = {0xA1, 0xA2};
    const uint8_t trailer[] = {0xB1, 0xB2, 0xB3};
    sector_stripper_rt_stream strip(file, header, 2, 4, trailer, 3);
    std::vector<uint8_t> out(9);
    uint32_t got = 0;
    // Six bytes end exactly behind the payload, with the three trailer bytes still to come. Asking
    // for the position must answer 6 and change nothing; if it moved on to the next sector, the
    // following read would lose the trailer.
    ASSERT_EQ(strip.Read(out.data(), 6, &got), kStreamOK);
    EXPECT_EQ(strip.GetReadPos(), 6);
    ASSERT_EQ(strip.Read(out.data() + 6, 3, &got), kStreamOK);
    EXPECT_EQ(got, 3u);
    EXPECT_TRUE(out == Concat({{0xA1, 0xA2}, payload, {0xB1, 0xB2, 0xB3}}));
}

TEST(SectorStripTest, PositionsInsideAHeaderMapToThePayloadStart) {
    const auto payload = RandomBytes(20);
    MemoryStream inner(payload);
    sector_strip_rt_stream strip(&inner, 6, 10, 2); // F = 18
    // 21 is one sector plus 3 header bytes. The inner stream has no header bytes, so it goes to
    // the start of the second payload, at 10, and the read gives the 3 header bytes left and then
    // that payload.
    ASSERT_EQ(strip.SetReadPos(18 + 3), kStreamOK);
    EXPECT_EQ(inner.GetReadPos(), 10);
    std::vector<uint8_t> out(13);
    uint32_t got = 0;
    ASSERT_EQ(strip.Read(out.data(), 13, &got), kStreamOK);
    EXPECT_TRUE(out == Concat({Zeros(3), Slice(payload, 10, 10)}));
    // Inside a trailer: the end of the payload.
    ASSERT_EQ(strip.SetReadPos(17), kStreamOK);
    // Outer positions 17 and 21 both put the inner stream at 10. The inner position alone
    // therefore cannot tell where the outer view stands, and the strip stream has to remember its
    // place in the frame.
    EXPECT_EQ(inner.GetReadPos(), 10);
}

TEST(SectorStripTest, TheStripperHoldsItsInnerStreamUntilDestroyed) {
    CountedPtr<rt_stream> file(new MemoryStream(RandomBytes(4)));
    {
        sector_stripper_rt_stream strip(file, nullptr, 1, 4, nullptr, 0);
        // One reference is the test's own and the other belongs to the stripper, which gives it
        // back in its destructor.
        EXPECT_EQ(file.UseCount(), 2);
    }
    EXPECT_EQ(file.UseCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Both variants

TEST(SectorFramingTest, WithoutHeaderAndTrailerDataPassesUnchanged) {
    // 5000 bytes cross the payload boundaries at 2048 and 4096, where framing of size zero must
    // add and remove nothing. The length is no multiple of 2048, so the last sector stays open.
    const auto data = RandomBytes(5000);
    {
        MemoryStream inner;
        sector_pad_rt_stream pad(&inner, 0, 2048, 0);
        uint32_t n = 0;
        ASSERT_EQ(pad.Write(data.data(), 5000, &n), kStreamOK);
        EXPECT_TRUE(inner.Data() == data);
        std::vector<uint8_t> out(5000);
        ASSERT_EQ(pad.ReadAt(0, out.data(), 5000, &n), kStreamOK);
        EXPECT_TRUE(out == data);
    }
    {
        MemoryStream inner;
        sector_strip_rt_stream strip(&inner, 0, 2048, 0);
        uint32_t n = 0;
        ASSERT_EQ(strip.Write(data.data(), 5000, &n), kStreamOK);
        EXPECT_TRUE(inner.Data() == data);
        std::vector<uint8_t> out(5000);
        ASSERT_EQ(strip.ReadAt(0, out.data(), 5000, &n), kStreamOK);
        EXPECT_TRUE(out == data);
    }
}

TEST(SectorFramingTest, UnusableSizesFailEveryTransfer) {
    MemoryStream inner(RandomBytes(100));
    // The sets are an empty sector, a negative header, a negative trailer and a sum beyond
    // int32_t: INT32_MAX + 10 would overflow if the sector size were added up in 32 bits.
    for (auto [h, p, t] :
         {std::tuple{0, 0, 0}, std::tuple{-1, 10, 0}, std::tuple{2, 10, -3}, std::tuple{INT32_MAX, 10, 0}}) {
        sector_pad_rt_stream pad(&inner, h, p, t);
        sector_strip_rt_stream strip(&inner, h, p, t);
        uint8_t buf[16];
        uint32_t n = 99;
        EXPECT_EQ(pad.Read(buf, 16, &n), kStreamFailed);
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(strip.Write(buf, 16, &n), kStreamFailed);
        EXPECT_EQ(n, 0u);
        // Positions pass through without dividing by the unusable sizes.
        EXPECT_EQ(pad.SetReadPos(50), kStreamOK);
        EXPECT_EQ(pad.GetReadPos(), 50);
        EXPECT_EQ(strip.SkipRead(5), kStreamOK);
    }
}

TEST(SectorFramingTest, UnboundedSizesStayUnbounded) {
    null_rt_stream sink;
    sector_pad_rt_stream pad(&sink, 12, 2048, 4);
    sector_strip_rt_stream strip(&sink, 12, 2048, 4);
    // The unbounded size is a marker, not an amount. Scaling it from sectors to payloads like an
    // ordinary size would turn it into a large but finite number.
    EXPECT_EQ(pad.GetMaxSize(), kStreamUnbounded);
    EXPECT_EQ(strip.GetMaxSize(), kStreamUnbounded);
    MemoryStream file(RandomBytes(2064 * 3));
    sector_pad_rt_stream framed(&file, 12, 2048, 4);
    // A real size is converted: 6192 framed bytes are three sectors and hold 6144 payload bytes.
    EXPECT_EQ(framed.GetReadRemaining(), 2048 * 3);
}

// The same bytes whichever operation moves them and however one transfer is cut into pieces.
enum class Op { kWrite, kCopyFrom, kRead, kCopyTo };

// `pad` selects the pad stream, false the strip stream; h, p and t are the header, payload and
// trailer sizes given to either one.
struct SplitCase {
    const char* name;
    bool pad;
    Op op;
    int32_t h, p, t;
};

// Gives pieces of 1 to `most` bytes that add up to exactly `total`, with the last one cut to fit.
// `most` must not be 0, as it is a divisor. The generator moves on with each call, so successive
// splits differ but repeat from run to run.
std::vector<uint32_t> RandomSplit(uint32_t total, std::mt19937* gen, uint32_t most) {
    std::vector<uint32_t> pieces;
    while (total > 0) {
        const uint32_t n = std::min(total, 1 + static_cast<uint32_t>((*gen)() % most));
        pieces.push_back(n);
        total -= n;
    }
    return pieces;
}

// Runs one transfer of `total` bytes of the outer view in the given pieces; answers the bytes
// that ended up on the far side (the inner stream for writes, the caller for reads).
std::vector<uint8_t> SplitTransfer(const SplitCase& c, const std::vector<uint8_t>& source,
                                   const std::vector<uint32_t>& pieces) {
    // For writes the source lies on the caller's side and the inner stream starts empty; for reads
    // it is the reverse.
    const bool writing = c.op == Op::kWrite || c.op == Op::kCopyFrom;
    MemoryStream inner(writing ? std::vector<uint8_t>{} : source);
    std::unique_ptr<sector_rt_stream> s;
    if (c.pad)
        s = std::make_unique<sector_pad_rt_stream>(&inner, c.h, c.p, c.t);
    else
        s = std::make_unique<sector_strip_rt_stream>(&inner, c.h, c.p, c.t);
    MemoryStream caller(writing ? source : std::vector<uint8_t>{});
    std::vector<uint8_t> out;
    for (uint32_t n : pieces) {
        uint32_t moved = 0;
        int32_t rc = kStreamOK;
        switch (c.op) {
        case Op::kWrite: {
            // For plain writes the caller stream serves as a cursor only: its read position says
            // where the next piece starts and moves on by the count the stream reported.
            const int64_t at = caller.GetReadPos();
            rc = s->Write(source.data() + at, n, &moved);
            EXPECT_EQ(caller.SkipRead(moved), kStreamOK);
            break;
        }
        case Op::kCopyFrom:
            rc = s->CopyFrom(&caller, n, &moved);
            break;
        case Op::kRead: {
            std::vector<uint8_t> buf(n);
            rc = s->Read(buf.data(), n, &moved);
            out.insert(out.end(), buf.begin(), buf.begin() + moved);
            break;
        }
        case Op::kCopyTo:
            rc = s->CopyTo(&caller, n, &moved);
            break;
        }
        // These are EXPECT checks because gtest's ASSERT macros return without a value and cannot
        // be used in a function that answers a vector.
        EXPECT_EQ(rc, kStreamOK);
        EXPECT_EQ(moved, n);
    }
    if (c.op == Op::kCopyTo) return caller.Data();
    return writing ? inner.Data() : out;
}

class SectorSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SectorSplitTest, RandomPiecesGiveTheSameBytesAsOneTransfer) {
    const SplitCase& c = GetParam();
    const int32_t f = c.h + c.p + c.t;
    const bool writing = c.op == Op::kWrite || c.op == Op::kCopyFrom;
    // Outer view: payloads for the pad, whole sectors for the strip. Seven whole sectors.
    const uint32_t sectors = 7;
    // With 12/200/4 the pad sees 7 * 200 = 1400 bytes outside and 7 * 216 = 1512 inside. With
    // 6/200/3 the strip sees 7 * 209 = 1463 outside and 1400 inside.
    const uint32_t outer = sectors * static_cast<uint32_t>(c.pad ? c.p : f);
    const uint32_t innerBytes = sectors * static_cast<uint32_t>(c.pad ? f : c.p);
    // The source has the size of the side it enters: the outer view for writes, the inner stream
    // for reads.
    const auto source = RandomBytes(writing ? outer : innerBytes, 42);
    const auto whole = SplitTransfer(c, source, {outer});
    // The one-shot transfer against the layout written out by hand.
    if (c.pad == writing) {
        // Pad write / strip read: payloads framed by zero headers and trailers.
        EXPECT_TRUE(whole == Framed(source, c.h, c.p, c.t));
    } else {
        // Pad read / strip write: only the payloads remain.
        std::vector<uint8_t> payloads;
        // Takes the payload out of each frame: for the pad's second sector that is bytes 228 to
        // 427 of the source, 216 + 12 onwards.
        for (uint32_t s = 0; s < sectors; ++s)
            payloads.insert(payloads.end(), source.begin() + s * f + c.h, source.begin() + s * f + c.h + c.p);
        EXPECT_TRUE(whole == payloads);
    }
    std::mt19937 gen(2024);
    // Pieces of one byte stop at every possible place in a frame. The limit f + 3 lets a single
    // piece cover more than one frame, and 1000 lets it run across several.
    for (uint32_t most : {1u, 7u, static_cast<uint32_t>(f) + 3u, 1000u}) {
        const auto pieces = RandomSplit(outer, &gen, most);
        EXPECT_TRUE(SplitTransfer(c, source, pieces) == whole) << "pieces up to " << most;
    }
}

INSTANTIATE_TEST_SUITE_P(Splits, SectorSplitTest,
                         ::testing::Values(SplitCase{"PadWrite", true, Op::kWrite, 12, 200, 4},
                                           SplitCase{"PadCopyFrom", true, Op::kCopyFrom, 12, 200, 4},
                                           SplitCase{"PadRead", true, Op::kRead, 12, 200, 4},
                                           SplitCase{"PadCopyTo", true, Op::kCopyTo, 12, 200, 4},
                                           SplitCase{"StripWrite", false, Op::kWrite, 6, 200, 3},
                                           SplitCase{"StripCopyFrom", false, Op::kCopyFrom, 6, 200, 3},
                                           SplitCase{"StripRead", false, Op::kRead, 6, 200, 3},
                                           SplitCase{"StripCopyTo", false, Op::kCopyTo, 6, 200, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
