// Tests of the byte-stream defaults, the filter and file-like bases, the offset, null and tee
// streams, and the counted holder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "dvd/platform/base/streams/BufferList.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/streams/tests/StreamTestBytes.h"

namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::Return;

using streamtest::Iota;

// A kind-2 stream whose Write takes at most `limit` bytes per call (everything by default) and
// records the count of each call; a write after `failAfter` calls answers `failCode`.
class WriteRecorder : public rt_stream {
public:
    // Holds the count each call asked for, not the count it took, and includes calls that fail.
    std::vector<uint32_t> writes;
    uint32_t limit = UINT32_MAX;
    // Number of calls that succeed before the failures start: 0 would fail the first call, 1 the
    // second.
    size_t failAfter = SIZE_MAX;
    int32_t failCode = 0;

    // This stays 0 even after a failed Write, so an error code that reaches a test can only have
    // come from Write's return value.
    int32_t GetError() override { return 0; }
    int32_t Write(const void*, uint32_t n, uint32_t* written) override {
        writes.push_back(n);
        *written = std::min(n, limit);
        // The call is already in the list here, so the size is the number of this call and the
        // comparison lets exactly `failAfter` calls pass.
        if (writes.size() > failAfter) {
            *written = 0;
            return failCode;
        }
        return kStreamOK;
    }
};

// ---------------------------------------------------------------------------------------------
// WriteZeros

TEST(WriteZerosTest, SplitsIntoBlocksOf16384) {
    WriteRecorder s;
    uint32_t written = 99;
    EXPECT_EQ(s.WriteZeros(40000, &written), kStreamOK);
    EXPECT_EQ(written, 40000u);
    // 40000 is two blocks of 16384 and a rest of 7232.
    EXPECT_THAT(s.writes, ElementsAre(16384u, 16384u, 7232u));
}

// With nothing to write there is no call on the stream at all, but the count is still set,
// replacing the 99.
TEST(WriteZerosTest, ZeroBytesWritesNothing) {
    WriteRecorder s;
    uint32_t written = 99;
    EXPECT_EQ(s.WriteZeros(0, &written), kStreamOK);
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(s.writes.empty());
}

TEST(WriteZerosTest, StopsAtAWriteThatTakesNothing) {
    WriteRecorder s;
    // Each call succeeds and takes nothing. WriteZeros has to treat that as the end, because
    // trying again would never get further; hence one call, kStreamOK and a count of 0.
    s.limit = 0;
    uint32_t written = 99;
    EXPECT_EQ(s.WriteZeros(40000, &written), kStreamOK);
    EXPECT_EQ(written, 0u);
    EXPECT_THAT(s.writes, ElementsAre(16384u));
}

// The stream's error reaches the caller instead of showing only as a short count.
TEST(WriteZerosTest, AnswersTheFailingWritesCode) {
    WriteRecorder s;
    // The first block is stored and the second call fails with nothing taken. The count keeps the
    // first block's 16384 beside the error, and no third block is tried.
    s.failAfter = 1;
    s.failCode = -16037;
    uint32_t written = 0;
    EXPECT_EQ(s.WriteZeros(40000, &written), -16037);
    EXPECT_EQ(written, 16384u);
    EXPECT_THAT(s.writes, ElementsAre(16384u, 16384u));
}

TEST(WriteZerosTest, FileLikeStreamFullDiskKeepsCountOfStoredBytes) {
    MemoryStream m;
    m.FailWritesAt(20000, -16037);
    uint32_t written = 0;
    EXPECT_EQ(m.WriteZeros(40000, &written), -16037);
    EXPECT_EQ(written, 20000u);        // 16,384 + the 3,616 that the second write stored
    EXPECT_EQ(m.GetWritePos(), 16384); // the failed Write did not move the position
    EXPECT_EQ(m.Data().size(), 20000u);
}

// ---------------------------------------------------------------------------------------------
// Defaults and gather/scatter

TEST(StreamDefaultsTest, BaseAnswersUnsupportedAndSetsCounts) {
    // The calls that move data or positions answer kStreamFailed, and those with a count set it to
    // 0, so a caller that looks only at the count sees no data. Flush and DropReadCache have
    // nothing to do in the base and succeed.
    WriteRecorder s; // only GetError and Write overridden
    uint8_t buf[4];
    uint32_t count = 77;
    EXPECT_EQ(s.Read(buf, 4, &count), kStreamFailed);
    EXPECT_EQ(count, 0u);
    count = 77;
    EXPECT_EQ(s.ReadAt(0, buf, 4, &count), kStreamFailed);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(s.SetReadPos(1), kStreamFailed);
    EXPECT_EQ(s.SkipWrite(1), kStreamFailed);
    EXPECT_EQ(s.GetReadPos(), 0);
    EXPECT_EQ(s.GetMaxSize(), 0);
    EXPECT_EQ(s.GetKind(), kStreamKindOther);
    EXPECT_EQ(s.Flush(), kStreamOK);
    EXPECT_EQ(s.DropReadCache(), kStreamOK);
    EXPECT_EQ(s.GetBlockSize(), 0);
    // Both outputs start with values that are neither 0 nor null, so the checks below show that
    // the failing call really clears them.
    void* p = &s;
    uint32_t n = 5;
    EXPECT_EQ(s.GetReadSpan(&n, &p), kStreamFailed);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(p, nullptr);
}

// The entries lie one behind the other in the stream: 5, then 5 + 10 = 15, then 15 + 20 = 35. The
// last byte of the third entry is therefore number 35 + 29 = 64.
TEST(GatherScatterTest, ReadAtVAdvancesByEachEntrysLength) {
    MemoryStream m(Iota(100));
    std::vector<uint8_t> a(10), b(20), c(30);
    BufferList list;
    list.Add(a.data(), 10);
    list.Add(b.data(), 20);
    list.Add(c.data(), 30);
    uint32_t count = 99;
    EXPECT_EQ(m.ReadAtV(5, &list, &count), kStreamOK);
    EXPECT_EQ(count, 0u); // not summed
    ASSERT_EQ(m.Log().size(), 3u);
    EXPECT_EQ(m.Log()[0].pos, 5);
    EXPECT_EQ(m.Log()[1].pos, 15);
    EXPECT_EQ(m.Log()[2].pos, 35);
    EXPECT_EQ(a[0], 5);
    EXPECT_EQ(b[0], 15);
    EXPECT_EQ(c[29], 64);
    // The positions were given with the call, so the stream's own read position has not moved.
    EXPECT_EQ(m.GetReadPos(), 0);
}

TEST(GatherScatterTest, FirstFailureEndsTheLoop) {
    MemoryStream m;
    // The first entry fills bytes 0 to 9. The second would run to 29 and meets the failure at 25,
    // so its call is logged, its code is answered and the third entry is not tried. The position
    // stays at 10, behind the last entry that succeeded.
    m.FailWritesAt(25, -16054);
    std::vector<uint8_t> a(10, 1), b(20, 2), c(30, 3);
    BufferList list;
    list.Add(a.data(), 10);
    list.Add(b.data(), 20);
    list.Add(c.data(), 30);
    uint32_t count = 99;
    EXPECT_EQ(m.WriteV(&list, &count), -16054);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(m.Log().size(), 2u);
    EXPECT_EQ(m.GetWritePos(), 10);

    // The stream would still fail at byte 25, but an empty list makes no write that could meet it.
    BufferList empty;
    EXPECT_EQ(m.WriteAtV(0, &empty, &count), kStreamOK);
}

TEST(GatherScatterTest, WriteAtVAndReadVKeepOrder) {
    MemoryStream m;
    const std::vector<uint8_t> a{1, 2, 3}, b{4, 5};
    BufferList out;
    out.Add(static_cast<const void*>(a.data()), 3);
    out.Add(static_cast<const void*>(b.data()), 2);
    uint32_t count = 0;
    EXPECT_EQ(m.WriteAtV(2, &out, &count), kStreamOK);
    // Writing at 2 into an empty stream leaves a gap, which reads as two zeros.
    EXPECT_THAT(m.Data(), ElementsAre(0, 0, 1, 2, 3, 4, 5));
    // The reading list is cut 4 + 3 where the writing list was 3 + 2, so the first buffer spans
    // the gap and part of the first entry. Only the order of the bytes has to survive, not the
    // borders between entries.
    std::vector<uint8_t> x(4), y(3);
    BufferList in;
    in.Add(x.data(), 4);
    in.Add(y.data(), 3);
    EXPECT_EQ(m.ReadV(&in, &count), kStreamOK);
    EXPECT_THAT(x, ElementsAre(0, 0, 1, 2));
    EXPECT_THAT(y, ElementsAre(3, 4, 5));
    EXPECT_EQ(m.GetReadPos(), 7);
}

// ---------------------------------------------------------------------------------------------
// file_rt_stream

TEST(FileStreamTest, FailedReadStillAdvancesByTheCountReported) {
    MemoryStream m(Iota(100));
    m.FailReadsAt(30, -16053);
    std::vector<uint8_t> buf(50);
    uint32_t got = 0;
    EXPECT_EQ(m.Read(buf.data(), 50, &got), -16053);
    EXPECT_EQ(got, 30u);
    // The 30 bytes before the failure were delivered, so the next Read must start behind them and
    // not deliver them twice.
    EXPECT_EQ(m.GetReadPos(), 30);
    EXPECT_EQ(m.GetError(), -16053);
}

TEST(FileStreamTest, FailedWriteLeavesThePositionUnchanged) {
    MemoryStream m;
    m.FailWritesAt(30, -16037);
    std::vector<uint8_t> buf(50, 7);
    uint32_t written = 0;
    EXPECT_EQ(m.Write(buf.data(), 50, &written), -16037);
    // Writes differ from reads here: after an error the position stays at the start of the failed
    // write, so a repeated write covers the same range again. The 20 bytes below end before the
    // failing byte 30 and go through.
    EXPECT_EQ(m.GetWritePos(), 0);
    EXPECT_EQ(m.Write(buf.data(), 20, &written), kStreamOK);
    EXPECT_EQ(m.GetWritePos(), 20);
}

TEST(FileStreamTest, PositionsSizesAndKind) {
    MemoryStream m(Iota(10));
    EXPECT_EQ(m.GetKind(), kStreamKindFileLike);
    EXPECT_EQ(m.GetMaxSize(), kStreamUnbounded);
    EXPECT_EQ(m.GetReadRemaining(), 10);
    EXPECT_EQ(m.SkipRead(4), kStreamOK);
    EXPECT_EQ(m.GetReadRemaining(), 6);
    // Skipping makes no range check, and a position below zero is accepted.
    EXPECT_EQ(m.SkipWrite(-3), kStreamOK);
    EXPECT_EQ(m.GetWritePos(), -3);
    m.ResetPositions();
    EXPECT_EQ(m.GetReadPos(), 0);
    EXPECT_EQ(m.GetWritePos(), 0);
    EXPECT_EQ(m.GetChannelFlag(), 0);
}

// Reports itself as not file-like and mocks both copy directions, so a test can see which side of
// a copy is asked to do the work.
class MockKind2Stream : public rt_stream {
public:
    MOCK_METHOD(int32_t, GetError, (), (override));
    MOCK_METHOD(int32_t, GetKind, (), (override));
    MOCK_METHOD(int32_t, CopyFrom, (rt_stream*, uint32_t, uint32_t*), (override));
    MOCK_METHOD(int32_t, CopyTo, (rt_stream*, uint32_t, uint32_t*), (override));
};

TEST(FileStreamTest, CopyToAKind2StreamRunsThatStreamsCopyFrom) {
    MemoryStream m(Iota(100));
    MockKind2Stream dst;
    EXPECT_CALL(dst, GetKind()).WillRepeatedly(Return(kStreamKindOther));
    // The file-like stream hands the whole copy to the other side, with itself as the source and
    // the count unchanged, and passes the answer back as it is. The empty log below shows that it
    // read nothing itself.
    EXPECT_CALL(dst, CopyFrom(&m, 60u, _)).WillOnce(Return(-16072));
    uint32_t copied = 0;
    EXPECT_EQ(m.CopyTo(&dst, 60, &copied), -16072);
    EXPECT_TRUE(m.Log().empty());
}

TEST(FileStreamTest, CopyFromAKind2StreamRunsThatStreamsCopyTo) {
    MemoryStream m;
    MockKind2Stream src;
    EXPECT_CALL(src, GetKind()).WillRepeatedly(Return(kStreamKindOther));
    // The same hand-over in the other direction: a file-like destination asks the source to copy
    // into it.
    EXPECT_CALL(src, CopyTo(&m, 60u, _)).WillOnce(Return(kStreamOK));
    uint32_t copied = 0;
    EXPECT_EQ(m.CopyFrom(&src, 60, &copied), kStreamOK);
}

TEST(FileStreamTest, CopyToAFileInto4096ByteChunks) {
    MemoryStream src(Iota(10000));
    MemoryStream dst;
    uint32_t copied = 0;
    EXPECT_EQ(src.CopyTo(&dst, 10000, &copied), kStreamOK);
    EXPECT_EQ(copied, 10000u);
    EXPECT_EQ(dst.Data(), src.Data());
    // The chunks are 4096, 4096 and 1808 bytes. The copy ends when the count is reached, without a
    // further read to look for the end of the source.
    ASSERT_EQ(src.Log().size(), 3u);
    EXPECT_EQ(src.Log()[0].n, 4096u);
    EXPECT_EQ(src.Log()[2].n, 10000u - 8192u);
    EXPECT_EQ(src.GetReadPos(), 10000);
}

TEST(FileStreamTest, CopyToStopsAtTheEndOfTheSource) {
    MemoryStream src(Iota(5000));
    MemoryStream dst;
    uint32_t copied = 0;
    // Running out of source bytes is not an error; the caller sees it only in the smaller count.
    EXPECT_EQ(src.CopyTo(&dst, 20000, &copied), kStreamOK);
    EXPECT_EQ(copied, 5000u);
}

TEST(FileStreamTest, CopyWritesWhatWasReadBeforeReportingTheReadError) {
    MemoryStream src(Iota(200));
    src.FailReadsAt(5000, -16053);
    // The growth to 8000 bytes puts the failure at 5000 inside the data. The second chunk starts
    // at 4096, gets 904 bytes and then the error; those 904 must still reach the destination,
    // which makes 5000.
    src.Data().resize(8000);
    MemoryStream dst;
    uint32_t copied = 0;
    EXPECT_EQ(src.CopyTo(&dst, 8000, &copied), -16053);
    EXPECT_EQ(copied, 5000u);
    EXPECT_EQ(dst.Data().size(), 5000u);

    MemoryStream src2(Iota(200));
    src2.FailReadsAt(150, -16053);
    MemoryStream dst2;
    // CopyFrom keeps the same order when the failure falls into its first chunk: 150 bytes are
    // stored, then the read's code is answered.
    EXPECT_EQ(dst2.CopyFrom(&src2, 200, &copied), -16053);
    EXPECT_EQ(copied, 150u);
    EXPECT_EQ(dst2.Data().size(), 150u);
}

TEST(FileStreamTest, CopyFromEndsWithZeroWhenTheSourceIsExhausted) {
    MemoryStream src(Iota(100));
    MemoryStream dst;
    uint32_t copied = 0;
    EXPECT_EQ(dst.CopyFrom(&src, 5000, &copied), kStreamOK);
    EXPECT_EQ(copied, 100u);
    EXPECT_EQ(dst.Data(), src.Data());
}

// ---------------------------------------------------------------------------------------------
// filter_rt_stream

class FlushCountingStream : public MemoryStream {
public:
    // Flush counts its calls and answers an unusual code, so a forwarded call would show in the
    // counter as well as in the result.
    int flushes = 0;
    int32_t Flush() override {
        ++flushes;
        return -5;
    }
};

TEST(FilterStreamTest, ForwardsKindErrorAndTransfersButNotFlush) {
    FlushCountingStream file;
    filter_rt_stream f(&file);
    EXPECT_EQ(f.GetKind(), kStreamKindFileLike);
    EXPECT_EQ(f.Flush(), kStreamOK);
    EXPECT_EQ(file.flushes, 0);

    const uint8_t bytes[3] = {9, 8, 7};
    uint32_t n = 0;
    EXPECT_EQ(f.Write(bytes, 3, &n), kStreamOK);
    // The filter keeps no position of its own; after the write both streams stand at 3.
    EXPECT_EQ(file.GetWritePos(), 3);
    EXPECT_EQ(f.GetWritePos(), 3);
    // Setting a position of -1 succeeds and does no harm by itself; the ReadAt that follows is
    // what fails, and its error is the one GetError passes on from the file.
    EXPECT_EQ(f.SetReadPos(-1), kStreamOK);
    EXPECT_EQ(f.ReadAt(-1, nullptr, 0, &n), kStreamFailed);
    EXPECT_EQ(f.GetError(), kStreamFailed); // the file's last error

    uint32_t want = 1;
    void* p1;
    void* p2;
    uint32_t l1, l2;
    EXPECT_EQ(f.GetReadRegions(&want, &p1, &l1, &p2, &l2), kStreamFailed);
    EXPECT_EQ(f.GetBlockSize(), 0);
}

TEST(FilterStreamTest, WriteZerosGoesThroughTheFiltersOwnWrite) {
    class Doubling : public filter_rt_stream {
    public:
        using filter_rt_stream::filter_rt_stream;
        // Counts the calls and passes each one on once, unchanged.
        int calls = 0;
        int32_t Write(const void* buf, uint32_t n, uint32_t* written) override {
            ++calls;
            return filter_rt_stream::Write(buf, n, written);
        }
    };
    MemoryStream file;
    Doubling f(&file);
    uint32_t written = 0;
    EXPECT_EQ(f.WriteZeros(20000, &written), kStreamOK);
    // 20000 bytes are blocks of 16384 and 3616, both sent through the override. If the filter
    // handed WriteZeros straight to its inner stream, the count would be 0, and a filter that
    // changes or counts bytes would miss the zeros.
    EXPECT_EQ(f.calls, 2);
    EXPECT_EQ(file.Data().size(), 20000u);
}

// A null inner stream is allowed: transfers fail with a count of 0, while GetError stays kStreamOK
// because there is no stream that could hold an error.
TEST(FilterStreamTest, WithoutInnerStreamAnswersFailure) {
    filter_rt_stream f(nullptr);
    uint32_t n = 5;
    uint8_t b = 0;
    EXPECT_EQ(f.Read(&b, 1, &n), kStreamFailed);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(f.GetKind(), kStreamKindOther);
    EXPECT_EQ(f.GetError(), kStreamOK);
}

// ---------------------------------------------------------------------------------------------
// offset, null and tee

TEST(OffsetStreamTest, PositionsAreShiftedByTheOffset) {
    MemoryStream file(Iota(200));
    offset_rt_stream o(&file, 100);
    // Creating the offset stream does not move the file. The file stands at 0, which is 100 bytes
    // before this view begins, so the position reads -100 until it is set.
    EXPECT_EQ(o.GetReadPos(), -100);
    EXPECT_EQ(o.GetWritePos(), -100);
    EXPECT_EQ(o.SetReadPos(5), kStreamOK);
    EXPECT_EQ(file.GetReadPos(), 105);
    EXPECT_EQ(o.GetReadPos(), 5);
    uint8_t b = 0;
    uint32_t got = 0;
    // Position 0 of the view is byte 100 of the file. ReadAt leaves the position set above alone,
    // so the Read that follows still finds byte 105.
    EXPECT_EQ(o.ReadAt(0, &b, 1, &got), kStreamOK);
    EXPECT_EQ(b, 100);
    // Read acts on the inner stream's own position.
    EXPECT_EQ(o.Read(&b, 1, &got), kStreamOK);
    EXPECT_EQ(b, 105);
    EXPECT_EQ(o.SetWritePos(1), kStreamOK);
    EXPECT_EQ(file.GetWritePos(), 101);

    std::vector<uint8_t> a(2), c(3);
    BufferList list;
    list.Add(a.data(), 2);
    list.Add(c.data(), 3);
    uint32_t count = 0;
    // The offset is added once to the start, 10 + 100 = 110, and the second entry continues at
    // 112.
    EXPECT_EQ(o.ReadAtV(10, &list, &count), kStreamOK);
    EXPECT_THAT(a, ElementsAre(110, 111));
    EXPECT_THAT(c, ElementsAre(112, 113, 114));
}

TEST(NullStreamTest, DiscardsWritesAndReadsZeros) {
    null_rt_stream s;
    std::vector<uint8_t> buf(100, 0xAA);
    uint32_t n = 0;
    EXPECT_EQ(s.Write(buf.data(), 100, &n), kStreamOK);
    EXPECT_EQ(n, 100u);
    EXPECT_EQ(s.GetWritePos(), 100);
    EXPECT_EQ(s.Read(buf.data(), 100, &n), kStreamOK);
    EXPECT_EQ(n, 100u);
    // The buffer held 0xAA, so the zeros were written by Read and are not leftovers.
    EXPECT_EQ(buf, std::vector<uint8_t>(100, 0));
    int64_t size = 0;
    EXPECT_EQ(s.GetSize(&size), kStreamOK);
    EXPECT_EQ(size, kStreamUnbounded);
    EXPECT_EQ(s.SetSize(5), kStreamOK);
    EXPECT_EQ(s.GetKind(), kStreamKindFileLike);
    EXPECT_EQ(s.GetChannelFlag(), 0);
}

// The file takes all 25 bytes and the ring only the 10 it has room for, so the answer is 10, the
// amount that reached both. Sizes follow the same rule of the smaller value, while the write
// position is the first stream's.
TEST(TeeStreamTest, ReportsTheSmallerCount) {
    MemoryStream first;
    ring_rt_stream second(10);
    tee_rt_stream tee(&first, &second);
    const std::vector<uint8_t> bytes = Iota(25);
    uint32_t written = 0;
    EXPECT_EQ(tee.Write(bytes.data(), 25, &written), kStreamOK);
    EXPECT_EQ(written, 10u);
    EXPECT_EQ(first.Data().size(), 25u);
    EXPECT_EQ(tee.GetMaxSize(), 0);        // the full ring
    EXPECT_EQ(tee.GetReadRemaining(), 10); // the ring's 10 against the file's 25
    EXPECT_EQ(tee.GetWritePos(), 25);
    EXPECT_EQ(tee.GetKind(), kStreamKindOther);
    EXPECT_EQ(tee.SetReadPos(0), kStreamFailed);

    // The reset reaches both streams; for the ring it also drops the 10 bytes that were waiting.
    tee.ResetPositions();
    EXPECT_EQ(first.GetWritePos(), 0);
    EXPECT_EQ(second.GetReadRemaining(), 0);
}

// A ring in front that takes part of a write: the second stream gets only those bytes, so the rest
// offered again later reaches it once; reading and copying come from the ring.
TEST(TeeStreamTest, SecondGetsWhatTheFirstTookAndCopiesComeFromTheFirst) {
    ring_rt_stream first(10);
    MemoryStream second;
    tee_rt_stream tee(&first, &second);
    const std::vector<uint8_t> bytes = Iota(25);
    uint32_t written = 0;
    EXPECT_EQ(tee.Write(bytes.data(), 25, &written), kStreamOK);
    EXPECT_EQ(written, 10u);
    EXPECT_EQ(second.Data(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10));
    MemoryStream out;
    uint32_t copied = 0;
    // Copying out empties the ring and makes room for 10 more bytes. Of the 15 offered next it
    // takes 10, and the second stream then holds the first 20 bytes, each of them once and in
    // order.
    EXPECT_EQ(tee.CopyTo(&out, 100, &copied), kStreamOK);
    EXPECT_EQ(copied, 10u);
    EXPECT_EQ(tee.Write(bytes.data() + 10, 15, &written), kStreamOK);
    EXPECT_EQ(written, 10u);
    EXPECT_EQ(second.Data(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20));
}

TEST(TeeStreamTest, StopsAtTheFirstFailureAndPrefersTheFirstError) {
    MemoryStream first, second;
    // The first stream stores 4 bytes and fails, and the second is then not written at all, not
    // even with those 4 bytes.
    first.FailWritesAt(4, -16037);
    tee_rt_stream tee(&first, &second);
    const std::vector<uint8_t> bytes = Iota(10);
    uint32_t written = 0;
    EXPECT_EQ(tee.Write(bytes.data(), 10, &written), -16037);
    EXPECT_EQ(written, 4u);
    EXPECT_TRUE(second.Data().empty());
    EXPECT_EQ(tee.GetError(), -16037);

    MemoryStream ok, bad;
    bad.FailWritesAt(0, -16054);
    tee_rt_stream tee2(&ok, &bad);
    EXPECT_EQ(tee2.Write(bytes.data(), 10, &written), -16054);
    // The first stream took all 10 bytes before the second failed with none, so the smaller count
    // is 0. The first has no error of its own, which is why GetError below answers the second's
    // code.
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(tee2.GetError(), -16054);
    uint8_t b = 0;
    EXPECT_EQ(tee2.Read(&b, 1, &written), kStreamOK); // from the first stream
    EXPECT_EQ(b, 0);
}

// ---------------------------------------------------------------------------------------------
// CountedPtr

struct Tracked {
    // The counter lies outside the object, so it can be read after the object is gone; it has to
    // outlive every holder.
    explicit Tracked(int* deaths) : deaths_(deaths) {}
    virtual ~Tracked() { ++*deaths_; }
    int* deaths_;
};

TEST(CountedPtrTest, LastReferenceDeletesTheObject) {
    int deaths = 0;
    CountedPtr<Tracked> a(new Tracked(&deaths));
    EXPECT_EQ(a.UseCount(), 1);
    {
        CountedPtr<Tracked> b = a;
        EXPECT_EQ(a.UseCount(), 2);
        EXPECT_EQ(b.Get(), a.Get());
    }
    EXPECT_EQ(a.UseCount(), 1);
    EXPECT_EQ(deaths, 0);
    // Releasing `a` gives up its own reference and leaves it empty. The object lives on through
    // `c` and is deleted only when that lets go too.
    CountedPtr<Tracked> c = a;
    a.Release();
    EXPECT_FALSE(a);
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(deaths, 0);
    c.Release();
    EXPECT_EQ(deaths, 1);
    c.Release(); // releasing an empty handle does nothing
    EXPECT_EQ(deaths, 1);
}

TEST(CountedPtrTest, NullGivesTheEmptyHolderAndAssignmentMovesReferences) {
    CountedPtr<Tracked> empty(nullptr);
    EXPECT_FALSE(empty);
    // An empty holder has no object to count and answers 0, not 1.
    EXPECT_EQ(empty.UseCount(), 0);

    int d1 = 0, d2 = 0;
    CountedPtr<Tracked> a(new Tracked(&d1));
    CountedPtr<Tracked> b(new Tracked(&d2));
    a = b; // drops the only reference on the first object
    EXPECT_EQ(d1, 1);
    EXPECT_EQ(b.UseCount(), 2);
    // The assignment has the same holder on both sides and must come out even, with neither a lost
    // nor an extra reference.
    const auto& same = a;
    a = same; // self-assignment
    EXPECT_EQ(b.UseCount(), 2);
    // Moving hands the reference over, so the count stays at 2 where a copy would make it 3.
    CountedPtr<Tracked> moved = std::move(a);
    EXPECT_EQ(b.UseCount(), 2);
    moved = empty;
    // `moved` has just given up its reference, so this drops the last one. That the object dies
    // here also shows that `a` kept nothing after the move.
    b = CountedPtr<Tracked>();
    EXPECT_EQ(d2, 1);
}

TEST(CountedPtrTest, SharesAStreamThroughItsVirtualDestructor) {
    int deaths = 0;
    struct DyingStream : null_rt_stream {
        explicit DyingStream(int* d) : d_(d) {}
        ~DyingStream() override { ++*d_; }
        int* d_;
    };
    // The holder knows the object only as rt_stream. The counter in the derived destructor goes up
    // only if deletion through the base runs that destructor, which needs the base's to be
    // virtual.
    CountedPtr<rt_stream> holder(new DyingStream(&deaths));
    CountedPtr<rt_stream> other = holder;
    holder.Release();
    EXPECT_EQ(other->GetKind(), kStreamKindFileLike);
    other.Release();
    EXPECT_EQ(deaths, 1);
}

} // namespace
