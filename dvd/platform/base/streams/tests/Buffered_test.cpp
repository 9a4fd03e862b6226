// Tests of the buffered stream: transfer sizes seen by the inner stream, flushing, errors, and
// seeded random runs compared with a plain byte vector.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/streams/tests/StreamTestBytes.h"

namespace {

using streamtest::RandomBytes;

// Keeps the write entries of the log in the order they were made, so a test can check the sizes
// and offsets of what left the ring without reads getting in between.
std::vector<MemoryStream::Transfer> Writes(const MemoryStream& m) {
    std::vector<MemoryStream::Transfer> out;
    for (const auto& t : m.Log())
        if (t.write) out.push_back(t);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Read side

TEST(BufferedReadTest, FirstFillEndsOnAGranuleBoundary) {
    // The ring of 131,072 bytes works in granules of half its size, 65,536. Starting at 100, the
    // first fill takes 130,972 bytes and so ends at 100 + 130,972 = 131,072, a multiple of the
    // granule; later fills can then start aligned.
    MemoryStream file(RandomBytes(300000));
    buffered_rt_stream b(&file, 131072, 0);
    ASSERT_EQ(b.SetReadPos(100), kStreamOK);
    // SetReadPos alone has to cause the transfer: no Read has been made yet when the log is
    // examined.
    ASSERT_FALSE(file.Log().empty());
    EXPECT_EQ(file.Log()[0].pos, 100);
    EXPECT_EQ(file.Log()[0].n, 130972u); // 131,072 + (131,172 AND -65,536) - 131,172
    EXPECT_EQ(b.GetReadPos(), 100);
    EXPECT_EQ(b.GetReadRemaining(), 300000 - 100);

    uint8_t byte = 0;
    uint32_t got = 0;
    file.ClearLog();
    ASSERT_EQ(b.Read(&byte, 1, &got), kStreamOK);
    EXPECT_EQ(byte, file.Data()[100]);
    EXPECT_TRUE(file.Log().empty()); // served from the ring
}

TEST(BufferedReadTest, LaterFillsAreWholeGranules) {
    // Six reads of 5,000 bytes use 30,000 of the 300,000, so no fill comes near the end of the
    // data, where a transfer could not end on a multiple of 4,096.
    MemoryStream file(RandomBytes(300000));
    buffered_rt_stream b(&file, 8192, 0);
    std::vector<uint8_t> buf(5000);
    uint32_t got = 0;
    for (int i = 0; i < 6; ++i) ASSERT_EQ(b.Read(buf.data(), 5000, &got), kStreamOK);
    for (const auto& t : file.Log()) {
        EXPECT_EQ(t.pos % 4096, 0) << t.pos;
        EXPECT_EQ((t.pos + t.n) % 4096, 0u) << t.pos;
    }
}

TEST(BufferedReadTest, SeekingBackBeforeTheRingRefillsFromThere) {
    MemoryStream file(RandomBytes(50000));
    buffered_rt_stream b(&file, 4096, 0);
    std::vector<uint8_t> buf(3000);
    uint32_t got = 0;
    // After this the ring holds bytes around 20,000 to 23,000, and position 100 lies well before
    // them. The seek must therefore fetch again, starting at exactly 100 and not at a granule
    // boundary below it.
    ASSERT_EQ(b.SetReadPos(20000), kStreamOK);
    ASSERT_EQ(b.Read(buf.data(), 3000, &got), kStreamOK);
    file.ClearLog();
    ASSERT_EQ(b.SetReadPos(100), kStreamOK);
    ASSERT_FALSE(file.Log().empty());
    EXPECT_EQ(file.Log()[0].pos, 100);
    ASSERT_EQ(b.Read(buf.data(), 3000, &got), kStreamOK);
    EXPECT_EQ(got, 3000u);
    EXPECT_TRUE(std::equal(buf.begin(), buf.end(), file.Data().begin() + 100));
}

TEST(BufferedReadTest, EndOfDataEndsShortWithoutError) {
    MemoryStream file(RandomBytes(1000));
    // With a ring of 256 bytes the one read of 2,000 needs several fills before it meets the end.
    // A short count with kStreamOK is how the end shows; a second read there gives 0 bytes, still
    // without an error, and the position stays at 1,000.
    buffered_rt_stream b(&file, 256, 0);
    std::vector<uint8_t> buf(2000);
    uint32_t got = 0;
    EXPECT_EQ(b.Read(buf.data(), 2000, &got), kStreamOK);
    EXPECT_EQ(got, 1000u);
    EXPECT_EQ(b.Read(buf.data(), 10, &got), kStreamOK);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(b.GetReadPos(), 1000);
}

TEST(BufferedReadTest, InnerErrorsComeBackUnchanged) {
    MemoryStream file(RandomBytes(10000));
    // The read of 5,000 starts well before the failing offset, so the caller may get bytes and an
    // error from the same call. Only an upper limit is checked for the count, as no byte from
    // 3,000 on can have been delivered.
    file.FailReadsAt(3000, -16053);
    buffered_rt_stream b(&file, 2048, 0);
    std::vector<uint8_t> buf(5000);
    uint32_t got = 0;
    EXPECT_EQ(b.Read(buf.data(), 5000, &got), -16053);
    EXPECT_LE(got, 3000u);
}

// In-place reads against plain reads over the same inner bytes: ring sizes whose blocks lie whole in
// the ring and sizes where blocks cross the ring's end, a short last block, an empty read, no read ring
// and an inner stream failing part way. Every call gives the same bytes, count, code and read position
// as Read, and the ring is read in place where it holds the whole block.
struct InPlaceCase {
    const char* name;
    size_t size;       // inner bytes
    int32_t ringBytes; // read ring, 0: none
    uint32_t block;    // bytes asked per call
    int64_t failAt;    // inner reads from here fail, -1: never
    bool inPlace;      // some call answers ring memory
    bool copied;       // some call with bytes answers the scratch buffer (a short last block is copied)
};

// The flags follow from sizes. With a ring of 100,000 the second block would span 65,536 to
// 131,072, so it wraps and is copied. Blocks of 333 in a ring of 2,048 wrap at the seventh, 1,998
// to 2,331. A block of 20,000 can never lie whole in 8,192 bytes. In the failure case six blocks
// of 16,384 reach 98,304 and the seventh runs into the failure at 100,000. Empty reads set neither
// flag.
const InPlaceCase kInPlaceCases[] = {
    {"blocks of half the ring", 300000, 131072, 65536, -1, true, true},
    {"blocks crossing the ring's end", 300000, 100000, 65536, -1, true, true},
    {"short last block", 70000, 131072, 65536, -1, true, true},
    {"block larger than the ring", 50000, 8192, 20000, -1, false, true},
    {"odd small blocks", 5000, 2048, 333, -1, true, true},
    {"empty reads", 1000, 256, 0, -1, false, false},
    {"no read ring", 10000, 0, 4096, -1, false, true},
    {"inner failure", 300000, 65536, 16384, 100000, true, true},
};

TEST(BufferedReadTest, InPlaceReadsGiveWhatReadGives) {
    for (const InPlaceCase& c : kInPlaceCases) {
        SCOPED_TRACE(c.name);
        // Each stream gets its own inner stream with equal bytes. Sharing one would let the fills
        // of the first stream move the read position of the second.
        MemoryStream plainFile(RandomBytes(c.size));
        MemoryStream placeFile(plainFile.Data());
        if (c.failAt >= 0) {
            plainFile.FailReadsAt(c.failAt, -16053);
            placeFile.FailReadsAt(c.failAt, -16053);
        }
        buffered_rt_stream plain(&plainFile, c.ringBytes, 0);
        buffered_rt_stream place(&placeFile, c.ringBytes, 0);
        std::vector<uint8_t> plainBlock(c.block);
        std::vector<uint8_t> scratch(c.block);
        bool sawInPlace = false;
        bool sawCopy = false;
        // Forty calls are more than the data of any case with a nonzero block needs, at most 19
        // for 300,000 bytes in blocks of 16,384. The calls after the end or the failure are
        // compared too, so both ways of reading must also agree on what a repeated call answers.
        for (int call = 0; call < 40; ++call) {
            uint32_t plainGot = 0;
            const int32_t plainRc = plain.Read(plainBlock.data(), c.block, &plainGot);
            uint32_t got = 0;
            const uint8_t* data = nullptr;
            const int32_t rc = place.ReadInPlace(c.block, scratch.data(), &data, &got);
            ASSERT_EQ(rc, plainRc) << "call " << call;
            ASSERT_EQ(got, plainGot) << "call " << call;
            ASSERT_EQ(place.GetReadPos(), plain.GetReadPos()) << "call " << call;
            ASSERT_EQ(place.GetReadRemaining(), plain.GetReadRemaining()) << "call " << call;
            // `data` points either into the ring or at `scratch`; the comparison does not care
            // which, as the bytes must be the same both ways.
            ASSERT_TRUE(std::equal(data, data + got, plainBlock.begin())) << "call " << call;
            // The conditional yields one of the two flags itself, which is then set. Calls without
            // bytes are left out, because their pointer says nothing about where bytes were
            // delivered.
            if (got > 0) (data == scratch.data() ? sawCopy : sawInPlace) = true;
        }
        // Both flags are compared exactly, so a stream that gave correct bytes but always copied
        // them would not pass the cases that expect ring memory.
        EXPECT_EQ(sawInPlace, c.inPlace);
        EXPECT_EQ(sawCopy, c.copied);
    }
}

TEST(BufferedReadTest, DropReadCacheStartsAFreshRing) {
    MemoryStream file(RandomBytes(10000));
    buffered_rt_stream b(&file, 1024, 0);
    std::vector<uint8_t> buf(100);
    uint32_t got = 0;
    // This read leaves more of the file in the ring than the 100 bytes taken. Dropping the ring
    // must discard those bytes but keep the read position, so the next fill starts at 100 and not
    // where the first fill ended.
    ASSERT_EQ(b.Read(buf.data(), 100, &got), kStreamOK);
    EXPECT_EQ(b.DropReadCache(), kStreamOK);
    file.ClearLog();
    ASSERT_EQ(b.Read(buf.data(), 100, &got), kStreamOK);
    EXPECT_TRUE(std::equal(buf.begin(), buf.end(), file.Data().begin() + 100));
    ASSERT_FALSE(file.Log().empty());
    EXPECT_EQ(file.Log()[0].pos, 100);
}

TEST(BufferedReadTest, WithoutReadRingReadsGoStraightThrough) {
    MemoryStream file(RandomBytes(100));
    // With both ring sizes 0 nothing is held back: the inner stream's own read position moves with
    // each call, from 0 to 10 by the read and on to 15 by the skip. The kind is also the one of
    // the inner stream.
    buffered_rt_stream b(&file, 0, 0);
    EXPECT_EQ(b.GetKind(), kStreamKindFileLike);
    std::vector<uint8_t> buf(10);
    uint32_t got = 0;
    ASSERT_EQ(b.Read(buf.data(), 10, &got), kStreamOK);
    EXPECT_EQ(file.GetReadPos(), 10);
    EXPECT_EQ(b.GetReadPos(), 10);
    ASSERT_EQ(b.SkipRead(5), kStreamOK);
    EXPECT_EQ(file.GetReadPos(), 15);

    // With no inner stream a read fails instead of looking like the end of the data. The count is
    // still set: `got` held 10 from the read before and must come back as 0.
    buffered_rt_stream none(nullptr, 0, 0);
    EXPECT_EQ(none.Read(buf.data(), 10, &got), kStreamFailed);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(none.GetReadPos(), 0);
    EXPECT_EQ(none.GetKind(), kStreamKindOther);
}

// ---------------------------------------------------------------------------------------------
// Write side

TEST(BufferedWriteTest, OnlyWholeGranulesLeaveDuringWrite) {
    const std::vector<uint8_t> data = RandomBytes(70000);
    MemoryStream file;
    {
        // The inner block ends the stream's life before the file is examined, since its destructor
        // sends what the ring still holds.
        buffered_rt_stream b(&file, 0, 65536);
        uint32_t written = 0;
        ASSERT_EQ(b.Write(data.data(), 70000, &written), kStreamOK);
        EXPECT_EQ(written, 70000u);
        // A ring of 65,536 has granules of 32,768. Of 70,000 bytes two granules, 65,536, leave
        // during the write and 4,464 stay in the ring.
        EXPECT_EQ(file.Data().size(), 65536u);
        EXPECT_EQ(b.GetWritePos(), 70000);
        // The bytes still waiting in the ring are taken off the maximum size, here the 4,464 not
        // yet sent.
        EXPECT_EQ(b.GetMaxSize(), kStreamUnbounded - 4464);
    }
    // The rest leaves at destruction.
    EXPECT_EQ(file.Data(), data);
    const auto writes = Writes(file);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.back().pos, 65536);
    EXPECT_EQ(writes.back().n, 4464u);
}

// Whole granules need not pass through the ring: they reach the inner stream as one transfer, still
// on granule boundaries, once the partial granule before them is complete.
TEST(BufferedWriteTest, LongWritesSendTheirWholeGranulesInOneTransfer) {
    // One row is two writes and the transfers they must cause, including the one at destruction.
    struct Case {
        uint32_t first;  // bytes written before the long write
        uint32_t second; // the long write
        std::vector<MemoryStream::Transfer> writes;
    };
    // Granules are 32,768 bytes. 300,000 holds nine of them, 294,912, and leaves 5,088. After
    // 1,000 bytes, 31,768 of the 200,000 complete the first granule; the other 168,232 hold five
    // granules, 163,840, and leave 4,392. With 40,000 only 8,232 follow the first granule, and the
    // total of 41,000 fits in the ring, so it leaves as one transfer.
    const Case cases[] = {
        {0, 300000, {{true, 0, 294912}, {true, 294912, 5088}}},
        {1000, 200000, {{true, 0, 32768}, {true, 32768, 163840}, {true, 196608, 4392}}},
        {1000, 40000, {{true, 0, 41000}}}, // too short to leave a whole granule behind the first
    };
    for (const Case& c : cases) {
        // Both writes take their bytes from one array, one behind the other, so the finished file
        // must equal that array.
        const std::vector<uint8_t> data = RandomBytes(c.first + c.second);
        MemoryStream file;
        {
            buffered_rt_stream b(&file, 0, 65536);
            uint32_t written = 0;
            ASSERT_EQ(b.Write(data.data(), c.first, &written), kStreamOK);
            ASSERT_EQ(b.Write(data.data() + c.first, c.second, &written), kStreamOK);
            EXPECT_EQ(written, c.second);
            EXPECT_EQ(b.GetWritePos(), int64_t{c.first} + c.second);
        }
        EXPECT_EQ(file.Data(), data) << c.first;
        const auto writes = Writes(file);
        // The counts must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(writes.size(), c.writes.size()) << c.first << " " << c.second;
        for (size_t i = 0; i < writes.size(); ++i) {
            EXPECT_EQ(writes[i].pos, c.writes[i].pos) << i;
            EXPECT_EQ(writes[i].n, c.writes[i].n) << i;
        }
    }
}

// A long write that the inner stream refuses part of answers its code at once, with the bytes
// it took counted; the rest is not in the ring.
TEST(BufferedWriteTest, ARefusedLongWriteAnswersTheInnerCode) {
    const std::vector<uint8_t> data = RandomBytes(100000);
    MemoryStream file;
    // The inner stream takes bytes up to offset 40,000 and answers the code for the rest. That
    // offset lies inside the whole granules of the long write (three of 32,768, or 98,304), so the
    // refusal comes back from Write itself and not from a later flush.
    file.FailWritesAt(40000, -16037);
    uint32_t written = 0;
    {
        buffered_rt_stream b(&file, 0, 65536);
        EXPECT_EQ(b.Write(data.data(), 100000, &written), -16037);
        EXPECT_EQ(b.GetWritePos(), 40000);
    }
    EXPECT_EQ(written, 40000u);
    // Checked after the stream is gone: had the refused bytes been put in the ring, its destructor
    // would have had something more to send.
    EXPECT_EQ(file.Data(), std::vector<uint8_t>(data.begin(), data.begin() + 40000));
}

TEST(BufferedWriteTest, FlushSendsTheRest) {
    const std::vector<uint8_t> data = RandomBytes(70000);
    MemoryStream file;
    buffered_rt_stream b(&file, 0, 65536);
    uint32_t written = 0;
    ASSERT_EQ(b.Write(data.data(), 70000, &written), kStreamOK);
    // The write sent 65,536 bytes as two whole granules in one transfer. Flush also sends the
    // incomplete granule, and a flush with an empty ring makes no transfer, so the count of writes
    // stays at two.
    ASSERT_EQ(b.Flush(), kStreamOK);
    EXPECT_EQ(file.Data(), data);
    EXPECT_EQ(Writes(file).back().n, 4464u);
    EXPECT_EQ(b.Flush(), kStreamOK); // nothing left
    EXPECT_EQ(Writes(file).size(), 2u);
}

TEST(BufferedWriteTest, FailedFlushKeepsTheBytesAndThePosition) {
    MemoryStream file;
    file.FailWritesAt(0, -16037);
    buffered_rt_stream b(&file, 0, 1024);
    const std::vector<uint8_t> data = RandomBytes(300);
    uint32_t written = 0;
    // The write succeeds although the inner stream refuses everything, because 300 bytes fit in
    // the ring and nothing has to leave yet. The refusal is first seen by Flush.
    ASSERT_EQ(b.Write(data.data(), 300, &written), kStreamOK);
    EXPECT_EQ(b.Flush(), -16037);
    // The position counts the bytes kept in the ring: none sent plus 300 waiting. A failed flush
    // must not lose them, or the retry below would have nothing to send.
    EXPECT_EQ(b.GetWritePos(), 300);
    // Moves the failing offset out of reach, so that the same bytes can now go out.
    file.FailWritesAt(INT64_MAX, 0);
    EXPECT_EQ(b.Flush(), kStreamOK);
    EXPECT_EQ(file.Data(), data);
}

TEST(BufferedWriteTest, DestructorKeepsItsFlushErrorAndResetReportsIt) {
    MemoryStream file;
    file.FailWritesAt(10, -16037);
    buffered_rt_stream b(&file, 0, 1024);
    const std::vector<uint8_t> data = RandomBytes(300);
    uint32_t written = 0;
    ASSERT_EQ(b.Write(data.data(), 300, &written), kStreamOK);
    // Nothing has been sent yet, so there is no error to report. ResetPositions then tries to
    // empty the ring, is refused at offset 10, and keeps the code for GetError. The position goes
    // to 0 all the same.
    EXPECT_EQ(b.GetError(), kStreamOK);
    b.ResetPositions();
    EXPECT_EQ(b.GetError(), -16037);
    EXPECT_EQ(b.GetWritePos(), 0);
}

TEST(BufferedWriteTest, MovingTheWritePositionBackIntoUnsentBytesLandsThere) {
    MemoryStream file;
    {
        buffered_rt_stream b(&file, 0, 1024);
        const uint8_t first[6] = {1, 2, 3, 4, 5, 6};
        const uint8_t patch[2] = {9, 9};
        uint32_t written = 0;
        ASSERT_EQ(b.Write(first, 6, &written), kStreamOK);
        // Position 2 is still in the ring, so the patch replaces bytes there: 3 and 4 become 9 and
        // 9 and the position is 4. The skip steps over the 5 without changing it, and the last
        // write turns the 6 into 9.
        ASSERT_EQ(b.SetWritePos(2), kStreamOK);
        ASSERT_EQ(b.Write(patch, 2, &written), kStreamOK);
        EXPECT_EQ(b.GetWritePos(), 4);
        ASSERT_EQ(b.SkipWrite(1), kStreamOK);
        ASSERT_EQ(b.Write(patch, 1, &written), kStreamOK);
        EXPECT_EQ(b.GetWritePos(), 6);
    }
    EXPECT_THAT(file.Data(), ::testing::ElementsAre(1, 2, 9, 9, 5, 9));
}

TEST(BufferedWriteTest, CopyFromAnExhaustedSourceEndsWithZero) {
    MemoryStream src(RandomBytes(5000));
    MemoryStream file;
    buffered_rt_stream b(&file, 0, 2048);
    uint32_t copied = 0;
    // The request is far larger than the source. Running out of source bytes ends the copy with
    // kStreamOK, and only the count, 5,000 of 100,000, tells the caller. The flush afterwards is
    // needed before comparing, as the tail may still be in the ring.
    EXPECT_EQ(b.CopyFrom(&src, 100000, &copied), kStreamOK);
    EXPECT_EQ(copied, 5000u);
    ASSERT_EQ(b.Flush(), kStreamOK);
    EXPECT_EQ(file.Data(), src.Data());
}

// A writer that fills offered memory and then commits it (as the encoder filters do) leaves its bytes
// in order, with no gaps; a skip not preceded by an offer still skips.
TEST(BufferedWriteTest, AWriteSpanIsCommittedBySkipWrite) {
    MemoryStream file;
    {
        buffered_rt_stream b(&file, 0, 16);
        for (uint8_t value = 1; value <= 5; ++value) {
            // In and out: the size asked for goes in, the size offered comes back. The offer may
            // be smaller than 6, and the test needs no more than the 3 bytes it fills.
            uint32_t n = 6; // the third offer flushes first
            void* p = nullptr;
            ASSERT_EQ(b.GetWriteSpan(&n, &p), kStreamOK);
            ASSERT_NE(p, nullptr);
            ASSERT_GE(n, 3u);
            EXPECT_EQ(b.GetWritePos(), int64_t(value - 1) * 3); // offering does not move
            std::memset(p, value, 3);
            // Here the skip makes the 3 filled bytes part of the stream. It must commit only what
            // was filled, not the whole offer, so that the next offer starts directly behind them.
            ASSERT_EQ(b.SkipWrite(3), kStreamOK);
        }
        EXPECT_EQ(b.GetWritePos(), 15);
        // The last offer was used up by its commit, so this skip only moves the position, from 15
        // to 17. The byte written next lands at 17 and the file ends up 18 bytes long; what the
        // gap holds is not checked.
        ASSERT_EQ(b.SkipWrite(2), kStreamOK); // no offer: a gap
        const uint8_t last = 9;
        uint32_t written = 0;
        ASSERT_EQ(b.Write(&last, 1, &written), kStreamOK);
    }
    ASSERT_EQ(file.Data().size(), 18u);
    EXPECT_THAT(std::vector<uint8_t>(file.Data().begin(), file.Data().begin() + 15),
                ::testing::ElementsAre(1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5));
    EXPECT_EQ(file.Data()[17], 9);
}

TEST(BufferedWriteTest, WriteRegionsAdvanceThePositionForTheCallerToFill) {
    MemoryStream file;
    buffered_rt_stream b(&file, 0, 16);
    uint32_t n = 10;
    void* p1;
    void* p2;
    uint32_t l1, l2;
    // Unlike GetWriteSpan, this call moves the write position at once by the granted count. No
    // later commit follows, so the caller has to fill both parts before anything sends them.
    ASSERT_EQ(b.GetWriteRegions(&n, &p1, &l1, &p2, &l2), kStreamOK);
    EXPECT_EQ(n, 10u);
    // The granted bytes may lie in two parts where the ring wraps. Together the two lengths make
    // up n.
    std::memset(p1, 7, l1);
    std::memset(p2, 7, l2);
    EXPECT_EQ(b.GetWritePos(), 10);
    n = 10; // more than the 6 free: flushes first
    ASSERT_EQ(b.GetWriteRegions(&n, &p1, &l1, &p2, &l2), kStreamOK);
    // The second request sent the first ten bytes to make room, which is why they had to be filled
    // before it was made.
    EXPECT_EQ(file.Data().size(), 10u);
    EXPECT_EQ(n, 10u);
    std::memset(p1, 8, l1);
    std::memset(p2, 8, l2);
    ASSERT_EQ(b.Flush(), kStreamOK);
    std::vector<uint8_t> want(10, 7);
    want.resize(20, 8);
    EXPECT_EQ(file.Data(), want);
}

TEST(BufferedStreamTest, SharedInnerStreamLivesAsLongAsTheBufferedStream) {
    // The stream shares ownership through the counted pointer: one reference in `holder`, one in
    // the buffered stream. `file` is a plain pointer that owns nothing and is valid only while one
    // of the two remains.
    CountedPtr<rt_stream> holder(new MemoryStream);
    auto* file = static_cast<MemoryStream*>(holder.Get());
    {
        buffered_rt_stream b(holder, 0, 64);
        EXPECT_EQ(holder.UseCount(), 2);
        // From here the buffered stream holds the only reference, so the inner stream must stay
        // alive for the destructor's flush.
        holder.Release();
        const uint8_t bytes[3] = {1, 2, 3};
        uint32_t written = 0;
        ASSERT_EQ(b.Write(bytes, 3, &written), kStreamOK);
        // Three bytes are less than a granule of the 64-byte ring, so they wait there until
        // destruction.
        EXPECT_EQ(file->Data().size(), 0u);
    }
    // The destructor flushed into the stream and then dropped the last reference; nothing here
    // may touch `file` any more (AddressSanitizer checks that it was freed exactly once).
}

TEST(BufferedStreamTest, ExternalRingServesAsTheWriteRing) {
    // The ring is created by the caller and declared first, so it outlives the stream that uses
    // it. The bytes written show up as readable in this very object, which proves that no ring of
    // the stream's own took them.
    ring_rt_stream ring(64);
    buffered_rt_stream b(nullptr, 0, 64, &ring);
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    uint32_t written = 0;
    ASSERT_EQ(b.Write(bytes, 5, &written), kStreamOK);
    EXPECT_EQ(written, 5u);
    EXPECT_EQ(ring.GetReadRemaining(), 5);
    EXPECT_EQ(b.GetKind(), kStreamKindOther);
}

// ---------------------------------------------------------------------------------------------
// Reading back through a stream with both rings

// A file of 20,000 bytes behind a read ring of 4,096 (granule 2,048) and a write ring of 1,024.
// `prime` reads one byte there first, so that the read ring holds the bytes around it (a read
// ring primed at 1,000 holds [1,000, 4,096); at 19,000 it meets the end of the data).
struct ReadBackCase {
    // Also used as the name of the generated test, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* what;
    int64_t prime;
    int64_t writeAt;
    uint32_t writeCount;
    int64_t readAt; // -1: go on reading at the read position the priming left
    uint32_t readCount;
};

// GoogleTest finds this by the argument's type and prints the case by name; otherwise it would
// show the raw bytes of the struct.
void PrintTo(const ReadBackCase& c, std::ostream* os) {
    *os << c.what;
}

// Shared by the tests that write through the ring and those that write past it. ExpectReadBack is
// void because the ASSERT macros need to return without a value; a failed one ends the helper
// only, and the calling test goes on.
class BufferedReadBackTest : public ::testing::TestWithParam<ReadBackCase> {
protected:
    // Reads what the case asks for, by Read and by ReadAt, and checks both against `model`.
    static void ExpectReadBack(buffered_rt_stream& b, const ReadBackCase& c,
                               const std::vector<uint8_t>& model) {
        // The priming read took one byte, so going on without a seek means reading from prime + 1,
        // for example 1,001 after priming at 1,000.
        const int64_t from = c.readAt >= 0 ? c.readAt : c.prime + 1;
        // Reads stop at the end of the model, which may have grown by the write. Writing 150 bytes
        // at 19,950 makes it 20,100 long, so asking for 400 at 19,900 must give 200.
        const uint32_t want = static_cast<uint32_t>(
            std::clamp<int64_t>(static_cast<int64_t>(model.size()) - from, 0, c.readCount));
        std::vector<uint8_t> buf(c.readCount);
        uint32_t got = 0;
        // When the case goes on at the current position, no seek is made: a seek could itself
        // refresh the ring and hide old bytes that a plain read would return.
        if (c.readAt >= 0) {
            ASSERT_EQ(b.SetReadPos(c.readAt), kStreamOK);
        }
        ASSERT_EQ(b.Read(buf.data(), c.readCount, &got), kStreamOK);
        ASSERT_EQ(got, want);
        EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + got, model.begin() + from)) << "Read";
        // Cleared so that bytes left by Read cannot pass for the result of ReadAt.
        std::fill(buf.begin(), buf.end(), 0);
        ASSERT_EQ(b.ReadAt(from, buf.data(), c.readCount, &got), kStreamOK);
        ASSERT_EQ(got, want);
        EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + got, model.begin() + from)) << "ReadAt";
    }
};

TEST_P(BufferedReadBackTest, WriteThenReadSeesTheNewBytes) {
    const ReadBackCase c = GetParam();
    std::vector<uint8_t> model = RandomBytes(20000, 21);
    MemoryStream file(model);
    buffered_rt_stream b(&file, 4096, 1024);
    uint8_t byte = 0;
    uint32_t got = 0;
    // Fills the read ring with the old bytes before anything is written. Without this step the
    // later read would fetch from the file afresh and could not show whether the ring is kept up
    // to date.
    ASSERT_EQ(b.SetReadPos(c.prime), kStreamOK);
    ASSERT_EQ(b.Read(&byte, 1, &got), kStreamOK);
    ASSERT_EQ(got, 1u);

    const std::vector<uint8_t> bytes = RandomBytes(c.writeCount, 22);
    uint32_t written = 0;
    ASSERT_EQ(b.SetWritePos(c.writeAt), kStreamOK);
    ASSERT_EQ(b.Write(bytes.data(), c.writeCount, &written), kStreamOK);
    ASSERT_EQ(written, c.writeCount);
    const auto writeEnd = static_cast<size_t>(c.writeAt) + c.writeCount;
    // Writes that reach past the old end make the file longer, and the model has to follow before
    // the bytes are copied in.
    if (model.size() < writeEnd) model.resize(writeEnd);
    std::copy(bytes.begin(), bytes.end(), model.begin() + c.writeAt);

    // The read comes before the flush on purpose: new bytes may still be in the write ring and old
    // ones in the read ring, and the reader must get the new ones in both cases.
    ExpectReadBack(b, c, model);
    ASSERT_EQ(b.Flush(), kStreamOK);
    EXPECT_EQ(file.Data(), model);
}

// WriteAt goes straight to the inner stream; the read ring must not hide it either.
TEST_P(BufferedReadBackTest, WriteAtThenReadSeesTheNewBytes) {
    const ReadBackCase c = GetParam();
    std::vector<uint8_t> model = RandomBytes(20000, 23);
    MemoryStream file(model);
    buffered_rt_stream b(&file, 4096, 1024);
    uint8_t byte = 0;
    uint32_t got = 0;
    ASSERT_EQ(b.SetReadPos(c.prime), kStreamOK);
    ASSERT_EQ(b.Read(&byte, 1, &got), kStreamOK);

    const std::vector<uint8_t> bytes = RandomBytes(c.writeCount, 24);
    uint32_t written = 0;
    // No write position is set and no flush follows, as the bytes do not wait in the write ring.
    // What could still hold old data is the read ring primed above.
    ASSERT_EQ(b.WriteAt(c.writeAt, bytes.data(), c.writeCount, &written), kStreamOK);
    ASSERT_EQ(written, c.writeCount);
    const auto writeEnd = static_cast<size_t>(c.writeAt) + c.writeCount;
    if (model.size() < writeEnd) model.resize(writeEnd);
    std::copy(bytes.begin(), bytes.end(), model.begin() + c.writeAt);

    ExpectReadBack(b, c, model);
}

// Each case places the write differently against the primed ring [1,000, 4,096): [1,500, 1,600)
// lies inside, [4,000, 4,200) crosses its end, [900, 1,100) its start, and [500, 5,500) covers it
// all. The two cases without a seek write ahead of or exactly at the read position 1,001. The last
// two reach past or begin at offset 20,000, which the ring has already seen as the end of the
// data.
INSTANTIATE_TEST_SUITE_P(
    Ranges, BufferedReadBackTest,
    ::testing::Values(ReadBackCase{"InsideTheReadRing", 1000, 1500, 100, 1400, 300},
                      ReadBackCase{"AcrossTheRingsEnd", 1000, 4000, 200, 3900, 400},
                      ReadBackCase{"AcrossTheRingsStart", 1000, 900, 200, 800, 400},
                      ReadBackCase{"OverTheWholeRing", 1000, 500, 5000, 0, 6000},
                      ReadBackCase{"AheadOfTheReadPosition", 1000, 1100, 50, -1, 300},
                      ReadBackCase{"AtTheReadPosition", 1000, 1001, 10, -1, 20},
                      ReadBackCase{"PastTheKnownEndOfTheData", 19000, 19950, 150, 19900, 400},
                      ReadBackCase{"AfterTheEndOfTheData", 19000, 20000, 100, 19990, 200}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(BufferedStreamTest, ReadingWithoutReadRingSeesUnsentBytes) {
    MemoryStream file(RandomBytes(100, 25));
    buffered_rt_stream b(&file, 0, 1024);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    uint32_t n = 0;
    ASSERT_EQ(b.SetWritePos(10), kStreamOK);
    ASSERT_EQ(b.Write(bytes, 4, &n), kStreamOK);
    // The read covers 8 to 15 and the unsent bytes 10 to 13, so they must appear at indexes 2 to 5
    // of the buffer. ReadAt at 11 then has to find the second and third of them.
    ASSERT_EQ(b.SetReadPos(8), kStreamOK);
    uint8_t buf[8] = {};
    ASSERT_EQ(b.Read(buf, 8, &n), kStreamOK);
    ASSERT_EQ(n, 8u);
    EXPECT_THAT(std::vector<uint8_t>(buf + 2, buf + 6), ::testing::ElementsAre(1, 2, 3, 4));
    ASSERT_EQ(b.ReadAt(11, buf, 2, &n), kStreamOK);
    EXPECT_THAT(std::vector<uint8_t>(buf, buf + 2), ::testing::ElementsAre(2, 3));
}

// ---------------------------------------------------------------------------------------------
// Seeded random runs against a byte vector

struct RandomCase {
    int32_t ringSize;
    // Seeds the generator that picks the operations and their sizes, so a failing run can be
    // repeated with the same standard library; the distributions may give other numbers with
    // another one.
    uint32_t seed;
};

class BufferedRandomTest : public ::testing::TestWithParam<RandomCase> {};

TEST_P(BufferedRandomTest, WritesMatchAByteVector) {
    const RandomCase c = GetParam();
    std::mt19937 rng(c.seed);
    // Both limits are included, so pick(0, 9) gives ten values. The ranges of `op` below act as
    // weights: four of ten steps are plain writes, two use write regions and the others take one
    // each.
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    std::vector<uint8_t> model;
    int64_t pos = 0;
    // Does to the model what a write does to the stream: grows it, with zeros in any gap, stores
    // the bytes and moves the position. The copy is left out for n = 0, where the source pointer
    // may be null.
    auto put = [&](const uint8_t* bytes, size_t n) {
        if (model.size() < pos + n) model.resize(pos + n);
        if (n) std::memcpy(model.data() + pos, bytes, n);
        pos += static_cast<int64_t>(n);
    };
    MemoryStream file;
    {
        buffered_rt_stream b(&file, 0, c.ringSize);
        for (int step = 0; step < 1500; ++step) {
            const int op = static_cast<int>(pick(0, 9));
            if (op <= 3) {
                // Up to three times the ring, so that writes that fit in the ring, fill it and
                // exceed it all occur.
                const std::vector<uint8_t> bytes = RandomBytes(pick(0, 3 * c.ringSize), rng());
                uint32_t written = 0;
                ASSERT_EQ(b.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), &written), kStreamOK);
                ASSERT_EQ(written, bytes.size());
                put(bytes.data(), bytes.size());
            } else if (op == 4) {
                // May go up to 40 bytes past the end, which leaves gaps when a write follows.
                const int64_t to = pick(0, static_cast<int64_t>(model.size()) + 40);
                ASSERT_EQ(b.SetWritePos(to), kStreamOK);
                pos = to;
            } else if (op == 5) {
                // A backward skip is limited to the current position, so the position never
                // becomes negative.
                const int64_t by = pick(-std::min<int64_t>(pos, 50), 50);
                ASSERT_EQ(b.SkipWrite(by), kStreamOK);
                pos += by;
            } else if (op == 6) {
                const uint32_t n = static_cast<uint32_t>(pick(0, 2 * c.ringSize));
                uint32_t written = 0;
                ASSERT_EQ(b.WriteZeros(n, &written), kStreamOK);
                ASSERT_EQ(written, n);
                const std::vector<uint8_t> zeros(n, 0);
                put(zeros.data(), n);
            } else if (op == 7) {
                ASSERT_EQ(b.Flush(), kStreamOK);
            } else {
                // May ask for more than the ring holds. The call writes the granted count back to
                // n, so the bytes are made only after it and must match that count, not the
                // request.
                uint32_t n = static_cast<uint32_t>(pick(0, c.ringSize + 10));
                void* p1;
                void* p2;
                uint32_t l1, l2;
                ASSERT_EQ(b.GetWriteRegions(&n, &p1, &l1, &p2, &l2), kStreamOK);
                ASSERT_EQ(l1 + l2, n);
                const std::vector<uint8_t> bytes = RandomBytes(n, rng());
                if (l1) std::memcpy(p1, bytes.data(), l1);
                if (l2) std::memcpy(p2, bytes.data() + l1, l2);
                put(bytes.data(), n);
            }
            // Checked after each step, so a wrong position is reported at the operation that
            // caused it and not by a byte difference at the end.
            ASSERT_EQ(b.GetWritePos(), pos) << "step " << step << " op " << op;
        }
    }
    // Bytes skipped over and never written read as zero in both.
    file.Data().resize(std::max(file.Data().size(), model.size()));
    // The lengths can differ, as an empty write past the end grows the model but need not grow the
    // file. Both are brought to the longer length before they are compared.
    model.resize(file.Data().size());
    EXPECT_EQ(file.Data(), model);
}

TEST_P(BufferedRandomTest, ReadsMatchAByteVector) {
    const RandomCase c = GetParam();
    std::mt19937 rng(c.seed);
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    // From one byte to forty times the ring, so that some runs meet the end of the data early and
    // others refill many times.
    const std::vector<uint8_t> model = RandomBytes(static_cast<size_t>(pick(1, 40 * c.ringSize)), c.seed);
    const int64_t size = static_cast<int64_t>(model.size());
    MemoryStream file(model);
    buffered_rt_stream b(&file, c.ringSize, 0);
    int64_t pos = 0;
    // Returns early for n = 0, since the position may then lie past the end, where no iterator
    // into the model may be formed, and region pointers need not be usable.
    auto expectAt = [&](int64_t at, const uint8_t* bytes, uint32_t n) {
        if (n == 0) return;
        ASSERT_LE(at + n, size);
        ASSERT_TRUE(std::equal(bytes, bytes + n, model.begin() + at)) << "at " << at;
    };
    // The count a read must deliver at a position: the bytes left, at most n and never below 0. At
    // size + 20 the difference is -20, which gives 0.
    auto available = [&](int64_t at, uint32_t n) {
        return static_cast<uint32_t>(std::clamp<int64_t>(size - at, 0, n));
    };
    for (int step = 0; step < 1500; ++step) {
        const int op = static_cast<int>(pick(0, 9));
        if (op <= 3) {
            const uint32_t n = static_cast<uint32_t>(pick(0, 3 * c.ringSize));
            std::vector<uint8_t> buf(n);
            uint32_t got = 0;
            ASSERT_EQ(b.Read(buf.data(), n, &got), kStreamOK);
            ASSERT_EQ(got, available(pos, n)) << "step " << step;
            expectAt(pos, buf.data(), got);
            pos += got;
        } else if (op == 4) {
            // Positions past the end are allowed; reads from there must give 0 bytes and no error.
            pos = pick(0, size + 20);
            ASSERT_EQ(b.SetReadPos(pos), kStreamOK);
        } else if (op == 5) {
            // Two ring sizes either way, so skips land inside the ring as well as before and
            // behind it.
            const int64_t by = pick(-std::min<int64_t>(pos, 2 * c.ringSize), 2 * c.ringSize);
            ASSERT_EQ(b.SkipRead(by), kStreamOK);
            pos += by;
        } else if (op == 6) {
            // ReadAt takes its own position and must leave the stream's alone; `pos` is not
            // changed here, and the check at the end of the step would show a move.
            const int64_t at = pick(0, size);
            const uint32_t n = static_cast<uint32_t>(pick(0, 2 * c.ringSize));
            std::vector<uint8_t> buf(n);
            uint32_t got = 0;
            ASSERT_EQ(b.ReadAt(at, buf.data(), n, &got), kStreamOK);
            ASSERT_EQ(got, available(at, n));
            expectAt(at, buf.data(), got);
        } else if (op == 7) {
            uint32_t n = static_cast<uint32_t>(pick(0, c.ringSize + 10));
            void* p1;
            void* p2;
            uint32_t l1, l2;
            ASSERT_EQ(b.GetReadRegions(&n, &p1, &l1, &p2, &l2), kStreamOK);
            ASSERT_EQ(l1 + l2, n);
            // The call may grant less than was asked, so only the upper limit is checked: n must
            // not go beyond the data left. UINT32_MAX stands for no limit by request.
            ASSERT_LE(n, available(pos, UINT32_MAX));
            expectAt(pos, static_cast<uint8_t*>(p1), l1);
            expectAt(pos + l1, static_cast<uint8_t*>(p2), l2);
            // Getting read regions does not move the position, so the reader takes what it wants
            // with SkipRead. Taking only part checks that the rest is delivered again.
            const uint32_t take = static_cast<uint32_t>(pick(0, n));
            ASSERT_EQ(b.SkipRead(take), kStreamOK);
            pos += take;
        } else if (op == 8) {
            const uint32_t n = static_cast<uint32_t>(pick(0, 3 * c.ringSize));
            // A new target for each copy, so its whole content must be exactly the bytes copied in
            // this step.
            MemoryStream dst;
            uint32_t copied = 0;
            ASSERT_EQ(b.CopyTo(&dst, n, &copied), kStreamOK);
            ASSERT_EQ(copied, available(pos, n));
            ASSERT_EQ(dst.Data().size(), copied);
            expectAt(pos, dst.Data().data(), copied);
            pos += copied;
        } else if (pos <= size) {
            // Asked only up to the end of the data, because past it size - pos would be negative.
            ASSERT_EQ(b.GetReadRemaining(), size - pos);
        }
        ASSERT_EQ(b.GetReadPos(), pos) << "step " << step << " op " << op;
    }
}

// Reads and writes mixed on one stream with both rings: every read sees the bytes written before
// it. The write position moves only within the data, so that no read meets a gap not yet written.
TEST_P(BufferedRandomTest, MixedReadsAndWritesMatchAByteVector) {
    const RandomCase c = GetParam();
    std::mt19937 rng(c.seed);
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    std::vector<uint8_t> model = RandomBytes(static_cast<size_t>(pick(1, 20 * c.ringSize)), c.seed);
    MemoryStream file(model);
    int64_t readPos = 0;
    int64_t writePos = 0;
    // A function and not a constant, because writes make the model longer during the run.
    auto size = [&] { return static_cast<int64_t>(model.size()); };
    // Takes the position as an argument, unlike the write-only run, since WriteAt stores bytes
    // without moving the write position.
    auto put = [&](int64_t at, const uint8_t* bytes, size_t n) {
        if (model.size() < static_cast<size_t>(at) + n) model.resize(static_cast<size_t>(at) + n);
        if (n) std::memcpy(model.data() + at, bytes, n);
    };
    auto expectAt = [&](int64_t at, const uint8_t* bytes, uint32_t n) {
        if (n == 0) return;
        ASSERT_LE(at + n, size());
        ASSERT_TRUE(std::equal(bytes, bytes + n, model.begin() + at)) << "at " << at;
    };
    auto available = [&](int64_t at, uint32_t n) {
        return static_cast<uint32_t>(std::clamp<int64_t>(size() - at, 0, n));
    };
    {
        // Write ring half the read ring's size, as the usual file streams have it.
        buffered_rt_stream b(&file, c.ringSize, std::max<int32_t>(2, c.ringSize / 2));
        for (int step = 0; step < 1500; ++step) {
            const int op = static_cast<int>(pick(0, 11));
            if (op <= 1) {
                const std::vector<uint8_t> bytes = RandomBytes(pick(0, 2 * c.ringSize), rng());
                uint32_t written = 0;
                ASSERT_EQ(b.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), &written), kStreamOK);
                ASSERT_EQ(written, bytes.size());
                put(writePos, bytes.data(), bytes.size());
                writePos += static_cast<int64_t>(bytes.size());
            } else if (op == 2) {
                // At most the current size, which allows appending but leaves no gap.
                writePos = pick(0, size());
                ASSERT_EQ(b.SetWritePos(writePos), kStreamOK);
            } else if (op == 3) {
                const uint32_t n = static_cast<uint32_t>(pick(0, c.ringSize));
                uint32_t written = 0;
                ASSERT_EQ(b.WriteZeros(n, &written), kStreamOK);
                const std::vector<uint8_t> zeros(n, 0);
                put(writePos, zeros.data(), n);
                writePos += n;
            } else if (op == 4) {
                uint32_t n = static_cast<uint32_t>(pick(0, c.ringSize));
                void* p1;
                void* p2;
                uint32_t l1, l2;
                ASSERT_EQ(b.GetWriteRegions(&n, &p1, &l1, &p2, &l2), kStreamOK);
                // The regions are filled before the next call on the stream, as the position has
                // already passed them and a later read or flush would use their bytes.
                const std::vector<uint8_t> bytes = RandomBytes(n, rng());
                if (l1) std::memcpy(p1, bytes.data(), l1);
                if (l2) std::memcpy(p2, bytes.data() + l1, l2);
                put(writePos, bytes.data(), n);
                writePos += n;
            } else if (op == 5) {
                // WriteAt bypasses the write ring, so the ring is emptied first to keep the order.
                ASSERT_EQ(b.Flush(), kStreamOK);
                // `writePos` stays as it was: a write at a given position must not move the
                // stream's own, which the check at the end of the step confirms.
                const int64_t at = pick(0, size());
                const std::vector<uint8_t> bytes = RandomBytes(pick(0, c.ringSize), rng());
                uint32_t written = 0;
                ASSERT_EQ(b.WriteAt(at, bytes.data(), static_cast<uint32_t>(bytes.size()), &written),
                          kStreamOK);
                put(at, bytes.data(), bytes.size());
            } else if (op <= 7) {
                const uint32_t n = static_cast<uint32_t>(pick(0, 2 * c.ringSize));
                std::vector<uint8_t> buf(n);
                uint32_t got = 0;
                ASSERT_EQ(b.Read(buf.data(), n, &got), kStreamOK);
                ASSERT_EQ(got, available(readPos, n)) << "step " << step;
                expectAt(readPos, buf.data(), got);
                readPos += got;
            } else if (op == 8) {
                readPos = pick(0, size());
                ASSERT_EQ(b.SetReadPos(readPos), kStreamOK);
            } else if (op == 9) {
                const int64_t at = pick(0, size());
                const uint32_t n = static_cast<uint32_t>(pick(0, 2 * c.ringSize));
                std::vector<uint8_t> buf(n);
                uint32_t got = 0;
                ASSERT_EQ(b.ReadAt(at, buf.data(), n, &got), kStreamOK);
                ASSERT_EQ(got, available(at, n));
                expectAt(at, buf.data(), got);
            } else if (op == 10) {
                uint32_t n = static_cast<uint32_t>(pick(0, c.ringSize + 10));
                void* p1;
                void* p2;
                uint32_t l1, l2;
                // Nothing is skipped afterwards, so the bytes offered here must come again in the
                // next read.
                ASSERT_EQ(b.GetReadRegions(&n, &p1, &l1, &p2, &l2), kStreamOK);
                ASSERT_LE(n, available(readPos, UINT32_MAX));
                expectAt(readPos, static_cast<uint8_t*>(p1), l1);
                expectAt(readPos + l1, static_cast<uint8_t*>(p2), l2);
            } else {
                ASSERT_EQ(b.Flush(), kStreamOK);
            }
            // The two positions are independent, so both are checked after each step: a read that
            // empties the write ring, or a write that refreshes the read ring, must move neither
            // by mistake.
            ASSERT_EQ(b.GetReadPos(), readPos) << "step " << step << " op " << op;
            ASSERT_EQ(b.GetWritePos(), writePos) << "step " << step << " op " << op;
        }
    }
    // The destructor has sent the rest by now. No lengths are evened out here, as this run writes
    // no gaps, so file and model must agree in size too.
    EXPECT_EQ(file.Data(), model);
}

// From a ring of 2 bytes, where nearly every operation wraps or refills, to one of 4,096; 1,000 is
// a size that is no power of two. The mixed run gives the smallest case a write ring of 2 as well,
// not 1. Names come from the ring size, so each size may appear only once.
INSTANTIATE_TEST_SUITE_P(Sizes, BufferedRandomTest,
                         ::testing::Values(RandomCase{2, 11}, RandomCase{16, 12}, RandomCase{64, 13},
                                           RandomCase{1000, 14}, RandomCase{4096, 15}),
                         [](const auto& info) { return "Ring" + std::to_string(info.param.ringSize); });

} // namespace
