// Tests of the circular-buffer stream.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/streams/tests/StreamTestBytes.h"

namespace {

using ::testing::ElementsAre;

using streamtest::Iota;

// A ring of the given capacity whose write position is w and read position r, holding at each
// position p the byte value p (r must not lie more than one capacity behind w).
struct RingAt {
    // WriteAt leaves the positions alone, so the bytes are laid down first and both positions set
    // afterwards. With capacity 10 and w 12, positions 2 to 11 are written, and 10 and 11 land at
    // offsets 0 and 1.
    RingAt(int32_t capacity, int64_t w, int64_t r) : ring(capacity) {
        // Only the last capacity bytes can be held; anything older would be overwritten by the
        // later positions.
        for (int64_t p = std::max<int64_t>(0, w - capacity); p < w; ++p) {
            const uint8_t b = static_cast<uint8_t>(p);
            uint32_t n = 0;
            EXPECT_EQ(ring.WriteAt(p, &b, 1, &n), kStreamOK);
        }
        EXPECT_EQ(ring.SetWritePos(w), kStreamOK);
        EXPECT_EQ(ring.SetReadPos(r), kStreamOK);
    }
    // Finds the start of the ring's buffer by asking for no bytes: the second piece always starts
    // at offset 0, even when its length is 0. Tests subtract it to turn pointers into offsets.
    uint8_t* Base() {
        uint32_t n = 0;
        void* p1;
        void* p2;
        uint32_t l1, l2;
        EXPECT_EQ(ring.GetReadRegionsAt(0, &n, &p1, &l1, &p2, &l2), kStreamOK);
        return static_cast<uint8_t*>(p2);
    }
    ring_rt_stream ring;
};

struct RegionCase {
    const char* name;
    int32_t capacity;
    uint32_t written, read;
    int slot; // 20 GetWriteRegions, 23 GetReadRegions, 22 GetReadRegionsAt, 19 GetWriteRegionsAt
    // Used by slots 19 and 22 only; the other two start from the ring's own write or read
    // position.
    int64_t pos;
    uint32_t ask;
    // The expected results: n is the granted total and equals len1 + len2, and offset1 is counted
    // from the start of the buffer.
    uint32_t n, offset1, len1, len2;
};

class RingRegionsTest : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RingRegionsTest, Pieces) {
    const RegionCase& c = GetParam();
    RingAt r(c.capacity, c.written, c.read);
    uint32_t n = c.ask;
    void* p1 = nullptr;
    void* p2 = nullptr;
    // Primed with 99, a length no case expects, so a call that fails to set one of them is
    // noticed.
    uint32_t l1 = 99, l2 = 99;
    // A slot number missing from the switch leaves this value and fails the first check.
    int32_t rc = kStreamFailed;
    switch (c.slot) {
    case 19:
        rc = r.ring.GetWriteRegionsAt(c.pos, &n, &p1, &l1, &p2, &l2);
        break;
    case 20:
        rc = r.ring.GetWriteRegions(&n, &p1, &l1, &p2, &l2);
        break;
    case 22:
        rc = r.ring.GetReadRegionsAt(c.pos, &n, &p1, &l1, &p2, &l2);
        break;
    case 23:
        rc = r.ring.GetReadRegions(&n, &p1, &l1, &p2, &l2);
        break;
    }
    EXPECT_EQ(rc, kStreamOK);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(static_cast<uint8_t*>(p1) - r.Base(), c.offset1);
    // Holds for cases with an empty second piece too, and it is what Base depends on.
    EXPECT_EQ(p2, r.Base());
    EXPECT_EQ(l1, c.len1);
    EXPECT_EQ(l2, c.len2);
}

// Position -3 in a ring of 10 stands for offset 7, so 4 bytes split into 3 up to the buffer end
// and 1 at its start. A request for 50 from offset 4 is first cut to 10 and then split 6 + 4.
INSTANTIATE_TEST_SUITE_P(Rings, RingRegionsTest,
                         ::testing::Values(
                             // 10-byte ring, 8 written, 5 read: free 7 from write offset 8 -> 2 + 5.
                             RegionCase{"WriteRegionsWrap", 10, 8, 5, 20, 0, 7, 7, 8, 2, 5},
                             RegionCase{"WriteRegionsClampedToFree", 10, 8, 5, 20, 0, 9, 7, 8, 2, 5},
                             RegionCase{"ReadRegionsClampedToData", 10, 8, 5, 23, 0, 9, 3, 5, 3, 0},
                             // Offset 2 for 9 bytes gives 8 + 1, whatever the read offset.
                             RegionCase{"ReadRegionsAtIgnoresPositions", 10, 8, 5, 22, 12, 9, 9, 2, 8, 1},
                             RegionCase{"WriteRegionsAtIsTheSame", 10, 0, 0, 19, 2, 9, 9, 2, 8, 1},
                             RegionCase{"NegativePositionWraps", 10, 0, 0, 22, -3, 4, 4, 7, 3, 1},
                             // Never more than the buffer, so a second piece cannot run past it.
                             RegionCase{"ClampedToCapacity", 10, 0, 0, 22, 4, 50, 10, 4, 6, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RingTest, ShortReadAndFullWriteAnswerZero) {
    RingAt r(10, 3, 0);
    std::vector<uint8_t> buf(4, 0xEE);
    uint32_t got = 0;
    // A short read is not a failure: the status is OK and the count tells that 3 of 4 bytes came.
    // The fourth byte of buf keeps its 0xEE.
    EXPECT_EQ(r.ring.Read(buf.data(), 4, &got), kStreamOK);
    EXPECT_EQ(got, 3u);
    EXPECT_THAT(buf, ElementsAre(0, 1, 2, 0xEE));

    RingAt full(10, 10, 0);
    // Primed with 7 to show that a full ring sets the count to 0 and does not leave it alone.
    uint32_t written = 7;
    EXPECT_EQ(full.ring.Write(buf.data(), 4, &written), kStreamOK);
    EXPECT_EQ(written, 0u);
    // GetMaxSize follows the free space, 0 here, and not the capacity.
    EXPECT_EQ(full.ring.GetMaxSize(), 0);
    EXPECT_EQ(full.ring.GetReadRemaining(), 10);
}

TEST(RingTest, DataSurvivesWrapAround) {
    ring_rt_stream ring(7);
    std::vector<uint8_t> out;
    uint8_t next = 0;
    for (int round = 0; round < 20; ++round) {
        // Sizes go round from 1 to 6, so each chunk fits the 7-byte ring, which is emptied every
        // round. The 20 rounds move 3 * 21 + 1 + 2 = 66 bytes, which wraps the ring nine times and
        // still fits the uint8_t counter.
        std::vector<uint8_t> in(static_cast<size_t>(round % 6) + 1);
        for (auto& b : in) b = next++;
        uint32_t n = 0;
        ASSERT_EQ(ring.Write(in.data(), static_cast<uint32_t>(in.size()), &n), kStreamOK);
        ASSERT_EQ(n, in.size());
        std::vector<uint8_t> got(in.size());
        ASSERT_EQ(ring.Read(got.data(), static_cast<uint32_t>(got.size()), &n), kStreamOK);
        out.insert(out.end(), got.begin(), got.begin() + n);
    }
    ASSERT_EQ(out.size(), next);
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], static_cast<uint8_t>(i));
    EXPECT_EQ(ring.GetWritePos(), next);
    EXPECT_EQ(ring.GetReadPos(), next);
}

// Rings of a few megabytes (their memory taken in whole huge pages) hold exactly the capacity asked
// for: a ring filled to the brim wraps at that capacity and gives every byte back in order.
TEST(RingTest, LargeRingsHoldTheirCapacityExactly) {
    // One byte below 2 MiB, exactly 2 MiB, and 5 bytes above 3 MiB: capacities on and off a round
    // size, where a capacity rounded up would show.
    for (const int32_t capacity : {(2 << 20) - 1, 2 << 20, (3 << 20) + 5}) {
        ring_rt_stream ring(capacity);
        ASSERT_EQ(ring.GetError(), kStreamOK) << capacity;
        EXPECT_EQ(ring.GetCapacity(), capacity);
        const std::vector<uint8_t> in = Iota(static_cast<size_t>(capacity) + 1000, 7);
        uint32_t n = 0;
        // Writing and reading 1000 bytes first moves both offsets to 1000, so the filling write
        // below must wrap to use the whole buffer.
        ASSERT_EQ(ring.Write(in.data(), 1000, &n), kStreamOK);
        std::vector<uint8_t> out(in.size());
        ASSERT_EQ(ring.Read(out.data(), 1000, &n), kStreamOK);
        ASSERT_EQ(ring.Write(in.data() + 1000, static_cast<uint32_t>(capacity) + 1, &n), kStreamOK);
        EXPECT_EQ(n, static_cast<uint32_t>(capacity)) << capacity; // full: the last byte waits
        EXPECT_EQ(ring.GetFreeSpace(), 0);
        uint32_t got = 0;
        ASSERT_EQ(ring.Read(out.data() + 1000, static_cast<uint32_t>(capacity), &got), kStreamOK);
        EXPECT_EQ(got, static_cast<uint32_t>(capacity));
        out.resize(static_cast<size_t>(capacity) + 1000);
        EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin())) << capacity;
    }
}

TEST(RingTest, CopyFromAnExhaustedSourceAnswersNoMoreData) {
    ring_rt_stream ring(16);
    MemoryStream empty;
    // Primed with 5 to show that the count is reset to 0 even when nothing could be copied.
    uint32_t copied = 5;
    EXPECT_EQ(ring.CopyFrom(&empty, 8, &copied), kStreamNoMoreData);
    EXPECT_EQ(copied, 0u);
    // Asking for 0 bytes is met at once, so even an exhausted source answers OK.
    EXPECT_EQ(ring.CopyFrom(&empty, 0, &copied), kStreamOK);
}

TEST(RingTest, CopyFromFillsBothPiecesFromTheSource) {
    RingAt r(10, 7, 7); // empty, write offset 7
    MemoryStream src(Iota(20, 100));
    uint32_t copied = 0;
    EXPECT_EQ(r.ring.CopyFrom(&src, 8, &copied), kStreamOK);
    EXPECT_EQ(copied, 8u);
    // From offset 7 there are 3 bytes to the buffer end, so 8 bytes take two reads of the source,
    // 3 and 5, each straight into its piece.
    ASSERT_EQ(src.Log().size(), 2u);
    EXPECT_EQ(src.Log()[0].n, 3u);
    EXPECT_EQ(src.Log()[1].n, 5u);
    std::vector<uint8_t> got(8);
    uint32_t n = 0;
    EXPECT_EQ(r.ring.Read(got.data(), 8, &n), kStreamOK);
    EXPECT_THAT(got, ElementsAre(100, 101, 102, 103, 104, 105, 106, 107));
}

TEST(RingTest, CopyFromAShortSourceCountsWhatArrived) {
    ring_rt_stream ring(10);
    MemoryStream src(Iota(4));
    uint32_t copied = 0;
    // Having got some bytes, a source that runs dry counts as success; only a copy that gets none
    // reports the end of data.
    EXPECT_EQ(ring.CopyFrom(&src, 10, &copied), kStreamOK);
    EXPECT_EQ(copied, 4u);
    EXPECT_EQ(ring.GetReadRemaining(), 4);
}

TEST(RingTest, CopyFromKeepsTheSourcesError) {
    RingAt r(10, 7, 7);
    MemoryStream src(Iota(20));
    // The first piece takes source bytes 0 to 2, so the read for the second piece starts at
    // position 3 and meets the error.
    src.FailReadsAt(3, -16053);
    uint32_t copied = 0;
    EXPECT_EQ(r.ring.CopyFrom(&src, 8, &copied), -16053);
    EXPECT_EQ(copied, 3u); // only the first piece arrived
    EXPECT_EQ(r.ring.GetError(), -16053);
    // The bytes that came before the error are committed and can still be read.
    EXPECT_EQ(r.ring.GetReadRemaining(), 3);
}

TEST(RingTest, CopyToPumpsIntoAnyDestination) {
    RingAt r(10, 12, 5); // data 5..11 at offsets 5..9, 0..1
    MemoryStream dst;
    uint32_t copied = 0;
    // The request of 100 is cut to the 7 unread bytes, 12 - 5.
    EXPECT_EQ(r.ring.CopyTo(&dst, 100, &copied), kStreamOK);
    EXPECT_EQ(copied, 7u);
    EXPECT_THAT(dst.Data(), ElementsAre(5, 6, 7, 8, 9, 10, 11));
    // One write for offsets 5 to 9 and one for offsets 0 and 1.
    EXPECT_EQ(dst.Log().size(), 2u);
    EXPECT_EQ(r.ring.GetReadRemaining(), 0);
}

TEST(RingTest, CopyToADestinationThatTakesLessKeepsTheRest) {
    RingAt r(10, 12, 5);
    ring_rt_stream small(3);
    uint32_t copied = 0;
    EXPECT_EQ(r.ring.CopyTo(&small, 100, &copied), kStreamOK);
    // The read position moves by what the destination took, from 5 to 8, and not by what was
    // offered, so the 4 bytes left are not lost.
    EXPECT_EQ(copied, 3u);
    EXPECT_EQ(r.ring.GetReadRemaining(), 4);
    EXPECT_EQ(r.ring.GetReadPos(), 8);

    MemoryStream failing;
    // A destination that fails at once consumes nothing: the count is 0, the 4 bytes stay
    // readable, and the error is stored in the source ring as well.
    failing.FailWritesAt(0, -16054);
    EXPECT_EQ(r.ring.CopyTo(&failing, 100, &copied), -16054);
    EXPECT_EQ(copied, 0u);
    EXPECT_EQ(r.ring.GetError(), -16054);
    EXPECT_EQ(r.ring.GetReadRemaining(), 4);
}

TEST(RingTest, ReadAtAndWriteAtLeavePositions) {
    RingAt r(10, 12, 5);
    std::vector<uint8_t> buf(4);
    uint32_t got = 0;
    EXPECT_EQ(r.ring.ReadAt(9, buf.data(), 4, &got), kStreamOK);
    EXPECT_EQ(got, 3u); // up to the write position 12
    EXPECT_THAT(buf, ElementsAre(9, 10, 11, 0));
    const uint8_t patch[2] = {0xAA, 0xBB};
    // Positions 10 and 11 are already written, so this replaces unread bytes in place, at offsets
    // 0 and 1 of the buffer.
    EXPECT_EQ(r.ring.WriteAt(10, patch, 2, &got), kStreamOK);
    EXPECT_EQ(got, 2u);
    EXPECT_EQ(r.ring.GetReadPos(), 5);
    EXPECT_EQ(r.ring.GetWritePos(), 12);
    std::vector<uint8_t> all(7);
    EXPECT_EQ(r.ring.Read(all.data(), 7, &got), kStreamOK);
    // The ordinary read still starts at 5, past the earlier ReadAt, and sees the patched bytes in
    // their places.
    EXPECT_THAT(all, ElementsAre(5, 6, 7, 8, 9, 0xAA, 0xBB));
}

// A read far behind the write position gets at most one capacity and stays inside the buffer.
TEST(RingTest, ReadAtFarBehindStaysInsideTheBuffer) {
    RingAt r(10, 40, 40);
    std::vector<uint8_t> buf(50);
    // Position 0 lies 40 bytes behind the write position, but only 10 of them can still be in the
    // buffer, so the count is cut to the capacity.
    uint32_t got = 0;
    EXPECT_EQ(r.ring.ReadAt(0, buf.data(), 50, &got), kStreamOK);
    EXPECT_EQ(got, 10u);
    std::vector<uint8_t> big(50, 1);
    // WriteAt has the same limit; taking all 50 bytes would run over the buffer several times.
    EXPECT_EQ(r.ring.WriteAt(3, big.data(), 50, &got), kStreamOK);
    EXPECT_EQ(got, 10u);
}

TEST(RingTest, SpansStopAtTheBufferEnd) {
    RingAt r(10, 12, 5);
    uint32_t n = 10;
    void* p = nullptr;
    EXPECT_EQ(r.ring.GetReadSpan(&n, &p), kStreamOK);
    // Seven bytes are unread, but only offsets 5 to 9 lie in one run; the other two need a second
    // call after the read position has moved.
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(static_cast<uint8_t*>(p) - r.Base(), 5);
    n = 10;
    EXPECT_EQ(r.ring.GetWriteSpan(&n, &p), kStreamOK);
    // Fetching the read span above did not consume anything, or more than 10 - 7 = 3 bytes would
    // be free.
    EXPECT_EQ(n, 3u); // free space 3 from write offset 2
    EXPECT_EQ(static_cast<uint8_t*>(p) - r.Base(), 2);
}

TEST(RingTest, WriteZerosAndReset) {
    RingAt r(8, 6, 6);
    uint32_t written = 0;
    // The ring is empty with its offset at 6, so the request is cut from 20 to 8 and the zeros
    // cover 2 bytes at the end and 6 at the start, over the values RingAt left there.
    EXPECT_EQ(r.ring.WriteZeros(20, &written), kStreamOK);
    EXPECT_EQ(written, 8u);
    std::vector<uint8_t> buf(8, 1);
    uint32_t got = 0;
    EXPECT_EQ(r.ring.Read(buf.data(), 8, &got), kStreamOK);
    EXPECT_EQ(buf, std::vector<uint8_t>(8, 0));
    r.ring.SetError(-7);
    // Both positions return to 0, but the stored error stays; a caller that wants it gone must
    // clear it separately.
    r.ring.ResetPositions();
    EXPECT_EQ(r.ring.GetReadPos(), 0);
    EXPECT_EQ(r.ring.GetWritePos(), 0);
    EXPECT_EQ(r.ring.GetError(), -7);
    EXPECT_EQ(r.ring.GetKind(), kStreamKindOther);
}

TEST(RingTest, PositionsSetIndependently) {
    // The setters do not check one position against the other. The unread count is held between 0
    // and the capacity instead: 25 - 22 gives 3, 25 - 0 is cut to 10, and a read position of 30
    // beyond 25 gives 0.
    ring_rt_stream ring(10);
    EXPECT_EQ(ring.SetWritePos(25), kStreamOK);
    EXPECT_EQ(ring.SetReadPos(22), kStreamOK);
    EXPECT_EQ(ring.GetReadRemaining(), 3);
    EXPECT_EQ(ring.SetReadPos(0), kStreamOK);
    EXPECT_EQ(ring.GetReadRemaining(), 10); // at most the capacity
    EXPECT_EQ(ring.SetReadPos(30), kStreamOK);
    EXPECT_EQ(ring.GetReadRemaining(), 0);
    EXPECT_EQ(ring.GetMaxSize(), 10);
}

TEST(RingTest, RingWithoutMemoryAcceptsAndDeliversNothing) {
    // Null memory makes the ring report capacity 0, whatever size was passed with it, so later
    // calls find no room.
    ring_rt_stream none(nullptr, 100);
    EXPECT_EQ(none.GetError(), kStreamOutOfMemory);
    EXPECT_EQ(none.GetCapacity(), 0);
    ring_rt_stream zero(0);
    EXPECT_EQ(zero.GetError(), kStreamFailed);
    // Despite the stored error the calls answer OK and set the count to 0. Code that looks only at
    // the status of Write or Read would not notice such a ring.
    for (ring_rt_stream* r : {&none, &zero}) {
        uint8_t b = 1;
        uint32_t n = 9;
        EXPECT_EQ(r->Write(&b, 1, &n), kStreamOK);
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(r->Read(&b, 1, &n), kStreamOK);
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(r->SkipWrite(5), kStreamOK);
        EXPECT_EQ(r->ReadAt(0, &b, 1, &n), kStreamOK);
        EXPECT_EQ(n, 0u);
    }
}

TEST(RingTest, CallerMemoryIsUsedAndNotOwned) {
    std::vector<uint8_t> memory(16, 0);
    {
        // The vector outlives the ring, which writes straight into it. The bytes are checked after
        // the ring is gone, and the vector still frees its own memory.
        ring_rt_stream ring(memory.data(), 16);
        const uint8_t bytes[3] = {4, 5, 6};
        uint32_t n = 0;
        EXPECT_EQ(ring.Write(bytes, 3, &n), kStreamOK);
    }
    EXPECT_THAT(std::vector<uint8_t>(memory.begin(), memory.begin() + 3), ElementsAre(4, 5, 6));
}

TEST(RingTest, FileCopyIntoARingIsPumpedByTheRing) {
    MemoryStream file(Iota(100));
    ring_rt_stream ring(64);
    uint32_t copied = 0;
    EXPECT_EQ(file.CopyTo(&ring, 100, &copied), kStreamOK);
    // The copy stops at the ring's 64 free bytes, and the file's read position moves by those 64
    // and not by the 100 asked for.
    EXPECT_EQ(copied, 64u);
    ASSERT_EQ(file.Log().size(), 1u); // one read straight into the ring, no 4 KB loop
    EXPECT_EQ(file.Log()[0].n, 64u);
    EXPECT_EQ(file.GetReadPos(), 64);
}

// One producer and one consumer on the two sides of a ring, as the threaded pipeline uses it:
// every byte arrives once and in order.
TEST(RingTest, OneProducerAndOneConsumerShareARing) {
    ring_rt_stream ring(1000);
    constexpr uint32_t kTotal = 200000;
    std::thread producer([&] {
        uint32_t sent = 0;
        uint8_t chunk[333];
        while (sent < kTotal) {
            // Chunk sizes vary from 1 to 333, so they never exceed the array and meet the end of
            // the 1000-byte ring at changing offsets. The last chunk is cut to what is left of
            // kTotal.
            const uint32_t n = std::min<uint32_t>(kTotal - sent, 1 + sent % 333);
            // Each value follows from the byte's place in the whole stream, so the consumer can
            // check it without shared data. Adjacent bytes differ by 7 modulo 256, which makes a
            // lost or repeated byte show up.
            for (uint32_t i = 0; i < n; ++i) chunk[i] = static_cast<uint8_t>((sent + i) * 7);
            uint32_t done = 0;
            // A write may take only part of the chunk, so the rest is offered again from done on.
            // A count of 0 means the ring is full, and yielding lets the consumer make room.
            while (done < n) {
                uint32_t w = 0;
                ASSERT_EQ(ring.Write(chunk + done, n - done, &w), kStreamOK);
                done += w;
                if (w == 0) std::this_thread::yield();
            }
            sent += n;
        }
    });
    uint32_t received = 0;
    // Mismatches are gathered in one flag and checked once at the end, which keeps 200,000 single
    // checks out of the reading loop.
    bool inOrder = true;
    uint8_t buf[500];
    while (received < kTotal) {
        uint32_t got = 0;
        ASSERT_EQ(ring.Read(buf, sizeof buf, &got), kStreamOK);
        for (uint32_t i = 0; i < got; ++i)
            inOrder = inOrder && buf[i] == static_cast<uint8_t>((received + i) * 7);
        received += got;
        // An empty ring is no end of data here, only a producer that is behind; the loop ends by
        // the count of bytes received.
        if (got == 0) std::this_thread::yield();
    }
    // The thread uses the ring and kTotal of this scope, so it has to finish before they go away.
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(ring.GetReadPos(), kTotal);
}

} // namespace
