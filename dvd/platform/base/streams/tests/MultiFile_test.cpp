// Tests of the segmented stream: files read as one on drive T:, planned write files, ranges, bad input.
#include "dvd/platform/io/MultiFileStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"

namespace {

// Bytes of file number `seed`, different at every offset and between files.
std::string PatternText(size_t size, int seed) {
    // The i / 251 term keeps the bytes from repeating every 256 positions: with seed 1, byte 0 is
    // 31 and byte 256 is 32. Data read from an offset wrong by 256 therefore still fails a
    // comparison.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251 + seed * 31) & 0xFF);
    return bytes;
}

// Works on three host files that the streams open through drive T:. Joined in the order a, b, c
// they cover positions 0 to 999, 1000 to 2999 and 3000 to 3499, and the numbers in the read tests
// follow from these borders.
class MultiFile : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        // The base class goes first, because the files below are made through its MakeHostFile.
        FileSpecDrive::SetUp();
        a_ = PatternText(1000, 1);
        b_ = PatternText(2000, 2);
        c_ = PatternText(500, 3);
        MakeHostFile("a.bin", a_);
        MakeHostFile("b.bin", b_);
        MakeHostFile("c.bin", c_);
    }

    // a.bin, b.bin and c.bin whole, in read mode.
    void AddThree(multi_rt_stream& stream) {
        // The order of the calls fixes the position of each file in the joined stream. A failed
        // ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_EQ(stream.AddFile("T:\\a.bin", 0), 0);
        ASSERT_EQ(stream.AddFile("T:\\b.bin", 0), 0);
        ASSERT_EQ(stream.AddFile("T:\\c.bin", 0), 0);
    }

    // Reads the host file directly, past the stream under test, so a test sees what really reached
    // the file. Binary mode keeps line ends unchanged.
    std::string HostContent(const std::string& relative) const {
        std::ifstream in(Host() / relative, std::ios::binary);
        return std::string(streamrest::ReadRest(in));
    }

    std::string a_, b_, c_;
};

// ---- Read mode ----------------------------------------------------------------------------------

TEST_F(MultiFile, ReadAcrossFilesLeavesTheSecondFileCurrent) {
    multi_rt_stream stream(false);
    AddThree(stream);
    EXPECT_EQ(stream.GetTotalSize(), 3500);
    EXPECT_EQ(stream.GetReadRemaining(), 3500);

    // From 500 the read takes the last 500 bytes of a.bin and the first 1000 of b.bin.
    ASSERT_EQ(stream.SetReadPos(500), 0);
    std::string got(1500, '\0');
    uint32_t count = 0;
    EXPECT_EQ(stream.Read(got.data(), 1500, &count), 0);
    EXPECT_EQ(count, 1500u);
    EXPECT_EQ(got, a_.substr(500) + b_.substr(0, 1000));
    EXPECT_EQ(stream.GetReadPos(), 2000);
    // 1,000 of b.bin's 2,000 bytes are left: b.bin is current, not c.bin.
    EXPECT_EQ(stream.GetSegmentRemaining(), 1000);

    // On into the third file.
    std::string rest(1500, '\0');
    // The read ends exactly at the total of 3500 and still answers 0: the no-more-data code is for
    // requests that could not be met in full.
    EXPECT_EQ(stream.Read(rest.data(), 1500, &count), 0);
    EXPECT_EQ(rest, b_.substr(1000) + c_.substr(0, 500));
}

TEST_F(MultiFile, OversizeReadIsCutToTheTotalAndReportsNoMoreData) {
    multi_rt_stream stream(false);
    AddThree(stream);
    std::string got(4000, '\0');
    uint32_t count = 0;
    EXPECT_EQ(stream.Read(got.data(), 4000, &count), kStreamNoMoreData);
    EXPECT_EQ(count, 3500u);
    EXPECT_EQ(got.substr(0, 3500), a_ + b_ + c_);
    // Nothing is left: a further read moves nothing.
    EXPECT_EQ(stream.Read(got.data(), 1, &count), kStreamNoMoreData);
    EXPECT_EQ(count, 0u);
}

TEST_F(MultiFile, SeekPastTheEndFailsAndStopsAtTheEnd) {
    multi_rt_stream stream(false);
    AddThree(stream);
    // The total itself already counts as past the end for a seek, unlike a read that stops there.
    // The position still moves to 3500, so the error does not mean that nothing changed.
    EXPECT_EQ(stream.Seek(3500), kStreamNoMoreData);
    EXPECT_EQ(stream.GetReadPos(), 3500);
    // With no segment current, the result is the status code and not a byte count, so callers must
    // check for it before using the value as a length.
    EXPECT_EQ(stream.GetSegmentRemaining(), kStreamNoMoreData);
    // Back inside: the segment holding the position becomes current.
    EXPECT_EQ(stream.Seek(3499), 0);
    EXPECT_EQ(stream.GetSegmentRemaining(), 1);
    char last = 0;
    uint32_t count = 0;
    EXPECT_EQ(stream.Read(&last, 1, &count), 0);
    EXPECT_EQ(last, c_.back());
}

TEST_F(MultiFile, SeekAndReadAtLandInTheRightFile) {
    // The positions sit on both sides of each border. A position on a border belongs to the file
    // that starts there: 1000 has all 2000 bytes of b.bin ahead of it.
    const struct {
        int64_t pos;
        int64_t segmentRemaining;
    } cases[] = {
        {0, 1000}, {999, 1}, {1000, 2000}, {2999, 1}, {3000, 500},
    };
    multi_rt_stream stream(false);
    AddThree(stream);
    const std::string all = a_ + b_ + c_;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(stream.Seek(c.pos), 0);
        EXPECT_EQ(stream.GetSegmentRemaining(), c.segmentRemaining);
        char byte = 0;
        uint32_t count = 0;
        EXPECT_EQ(stream.ReadAt(c.pos, &byte, 1, &count), 0);
        EXPECT_EQ(byte, all[static_cast<size_t>(c.pos)]);
        // ReadAt moves the shared read position, so a plain Read afterwards would go on behind the
        // byte just read.
        EXPECT_EQ(stream.GetReadPos(), c.pos + 1);
    }
}

TEST_F(MultiFile, GetErrorAnswersTheLastErrorOnce) {
    multi_rt_stream stream(false);
    AddThree(stream);
    EXPECT_EQ(stream.SetReadPos(5000), kStreamNoMoreData);
    EXPECT_EQ(stream.GetError(), kStreamNoMoreData);
    // The first call handed out the stored code and reset it, so a caller that needs the code
    // twice must keep it.
    EXPECT_EQ(stream.GetError(), 0);
}

TEST_F(MultiFile, SkipWalksTheSegmentsWithoutReading) {
    multi_rt_stream stream(false);
    AddThree(stream);
    // 1200 uses up the 1000 bytes of a.bin and 200 of b.bin, which leaves 1800 there.
    EXPECT_EQ(stream.SkipRead(1200), 0);
    EXPECT_EQ(stream.GetReadPos(), 1200);
    EXPECT_EQ(stream.GetSegmentRemaining(), 1800);
    char byte = 0;
    uint32_t count = 0;
    EXPECT_EQ(stream.Read(&byte, 1, &count), 0);
    EXPECT_EQ(byte, b_[200]);
    // The position is 1201 after the one-byte read, so only 2299 of the 5000 bytes can be skipped.
    // The skip goes as far as it can and then reports the end.
    EXPECT_EQ(stream.Skip(5000), kStreamNoMoreData);
    EXPECT_EQ(stream.GetReadPos(), 3500);
}

TEST_F(MultiFile, AddFileCutsTheEndToTheFile) {
    // The end is passed by pointer and comes back as the end really used. It is written even when
    // the segment is refused: a start of 1200 answers -1 and still returns the file size 1000.
    const struct {
        int64_t start;
        int64_t end; // asked
        int32_t result;
        int64_t endUsed; // *end afterwards
        int64_t total;
    } cases[] = {
        {0, 1500, 0, 1000, 1000}, // beyond the file: cut to its size
        {0, 0, 0, 1000, 1000},    // 0: to the end
        {200, 600, 0, 600, 400},  // inside the file: as asked
        {1000, 0, 0, 1000, 0},    // start at the end: an empty segment
        {1200, 0, -1, 1000, 0},   // start beyond the (truncated) file
        {-5, 0, -1, 1000, 0},     // negative start
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // A new stream for each case, so the total is the length of this one segment, for example
        // 600 - 200 = 400.
        multi_rt_stream stream(false);
        int64_t end = c.end;
        EXPECT_EQ(stream.AddFile("T:\\a.bin", c.start, &end), c.result);
        EXPECT_EQ(end, c.endUsed);
        EXPECT_EQ(stream.GetTotalSize(), c.total);
    }
}

TEST_F(MultiFile, MissingFileIsAnErrorAndIsNotCreated) {
    multi_rt_stream stream(false);
    EXPECT_EQ(stream.AddFile("T:\\missing.bin", 0), -16019);
    // Opening for reading must leave the folder as it was, whereas a planned file in write mode is
    // created.
    EXPECT_FALSE(std::filesystem::exists(Host() / "missing.bin"));
    EXPECT_EQ(stream.AddFile("T:\\nofolder\\x.bin", 0), -16019);
    EXPECT_EQ(stream.AddFile(nullptr, 0), -1);
    // None of the failed calls left a segment behind.
    EXPECT_EQ(stream.GetTotalSize(), 0);
}

TEST_F(MultiFile, NegativePositionsAreRefused) {
    multi_rt_stream stream(false);
    AddThree(stream);
    // Starts away from 0, so that a refused call that moved or reset the position would show.
    ASSERT_EQ(stream.Seek(700), 0);
    EXPECT_EQ(stream.Seek(-1), -1);
    EXPECT_EQ(stream.SetReadPos(-500), -1);
    uint32_t count = 0;
    char byte = 0;
    EXPECT_EQ(stream.ReadAt(-1, &byte, 1, &count), -1);
    EXPECT_EQ(count, 0u);
    // Nothing moved.
    EXPECT_EQ(stream.GetReadPos(), 700);
    EXPECT_EQ(stream.Read(&byte, 1, &count), 0);
    EXPECT_EQ(byte, a_[700]);
}

TEST_F(MultiFile, AppendRangeKeepsTheFilesAfterTheSourceIsGone) {
    multi_rt_stream target(false);
    {
        // The source is destroyed at the end of this block, before the target is read, so the
        // target must keep the files open by itself.
        multi_rt_stream source(false);
        AddThree(source);
        // The range runs from 500 up to but not including 3200: 500 bytes of a.bin, all 2000 of
        // b.bin and 200 of c.bin, together 2700.
        EXPECT_EQ(target.AppendRange(&source, 500, 3200), 0);
    }
    EXPECT_EQ(target.GetTotalSize(), 2700);
    std::string got(2700, '\0');
    uint32_t count = 0;
    EXPECT_EQ(target.Read(got.data(), 2700, &count), 0);
    EXPECT_EQ(count, 2700u);
    EXPECT_EQ(got, (a_ + b_ + c_).substr(500, 2700));
}

TEST_F(MultiFile, AppendRangeOfItselfDoublesTheContent) {
    multi_rt_stream stream(false);
    ASSERT_EQ(stream.AddFile("T:\\c.bin", 0), 0);
    // Source and target share one segment list, which grows during the call. The range must be
    // taken from the content before the call, giving 500 + 500 bytes.
    EXPECT_EQ(stream.AppendRange(&stream, 0, 500), 0);
    std::string got(1000, '\0');
    uint32_t count = 0;
    EXPECT_EQ(stream.Read(got.data(), 1000, &count), 0);
    EXPECT_EQ(got, c_ + c_);
}

// ---- Write mode ---------------------------------------------------------------------------------

TEST_F(MultiFile, NamedSegmentIsExtendedToItsPlannedSizeWhenLeft) {
    multi_rt_stream stream(true);
    // In write mode the end is the planned size of a file that does not exist yet, so it is not
    // cut to a file size as in read mode.
    int64_t end = 4096;
    ASSERT_EQ(stream.AddFile("T:\\one.vob", 0, &end), 0);
    end = 100;
    ASSERT_EQ(stream.AddFile("T:\\two.vob", 0, &end), 0);
    EXPECT_EQ(stream.GetMaxSize(), 4196);

    const std::string data = PatternText(100, 4);
    uint32_t written = 0;
    ASSERT_EQ(stream.Write(data.data(), 100, &written), 0);
    // Read while the stream still has the file open: the file holds just the 100 bytes written and
    // is not yet at its planned size.
    EXPECT_EQ(HostContent("one.vob"), data);
    // Leaving the segment fills the file with zeros from 100 to 4096, which are the 3996 bytes
    // expected below.
    ASSERT_EQ(stream.NextSegment(), 0);
    EXPECT_EQ(HostContent("one.vob"), data + std::string(3996, '\0'));
    // The next file is created on reaching it.
    EXPECT_TRUE(std::filesystem::exists(Host() / "two.vob"));
    ASSERT_EQ(stream.Write(data.data(), 100, &written), 0);
    EXPECT_EQ(HostContent("two.vob"), data);
    // The position counts the first segment at its planned size, 4096 + 100, although only 200
    // bytes were passed to Write.
    EXPECT_EQ(stream.GetWritePos(), 4196);
}

TEST_F(MultiFile, WritesSplitBetweenFilesAndADiscardingStream) {
    // Declared before the multi stream, so it is destroyed after the stream that refers to it. It
    // serves two segments, one before and one after the file.
    null_rt_stream discard;
    multi_rt_stream stream(true);
    ASSERT_EQ(stream.AddStream(&discard, 0, 300), 0);
    int64_t end = 250;
    ASSERT_EQ(stream.AddFile("T:\\v.vob", 0, &end), 0);
    ASSERT_EQ(stream.AddStream(&discard, 300, 400), 0);

    const std::string data = PatternText(700, 5);
    uint32_t written = 0;
    // The segments hold 300 + 250 + 100 = 650 bytes, so the last 50 of the 700 find no room. The
    // count tells how much was taken.
    EXPECT_EQ(stream.Write(data.data(), 700, &written), kStreamNoMoreData);
    EXPECT_EQ(written, 650u);
    // The file receives bytes 300 to 549 of the data, as the first 300 went to the discarding
    // stream.
    EXPECT_EQ(HostContent("v.vob"), data.substr(300, 250));
}

TEST_F(MultiFile, FirstPlannedFileIsOpenedByTheFirstWrite) {
    multi_rt_stream stream(true);
    int64_t end = 10;
    ASSERT_EQ(stream.AddFile("T:\\first.vob", 0, &end), 0);
    uint32_t written = 0;
    EXPECT_EQ(stream.Write("0123456789", 10, &written), 0);
    EXPECT_EQ(HostContent("first.vob"), "0123456789");
}

TEST_F(MultiFile, PlannedFileThatCannotBeCreatedFailsTheWrite) {
    multi_rt_stream stream(true);
    int64_t end = 10;
    // Adding succeeds although the folder is missing, because the file is created only when
    // writing reaches it. Callers learn of a bad path from Write, not from AddFile.
    ASSERT_EQ(stream.AddFile("T:\\nofolder\\x.vob", 0, &end), 0);
    uint32_t written = 0;
    EXPECT_EQ(stream.Write("0123456789", 10, &written), -16019);
    EXPECT_EQ(written, 0u);
}

TEST_F(MultiFile, WritePositionMovesBackButNotForward) {
    MemoryStream memory;
    multi_rt_stream stream(true);
    ASSERT_EQ(stream.AddStream(&memory, 0, 100), 0);
    uint32_t written = 0;
    ASSERT_EQ(stream.Write(PatternText(50, 6).data(), 50, &written), 0);
    // Going back to 10 and writing two bytes overwrites positions 10 and 11 and leaves the
    // position at 12.
    EXPECT_EQ(stream.SetWritePos(10), 0);
    EXPECT_EQ(stream.Write("xy", 2, &written), 0);
    EXPECT_EQ(memory.Data()[10], 'x');
    // Both forward moves are refused. 80 lies beyond the 50 bytes written, but the skip from 12 to
    // 17 would stay within them and fails as well. The position remains 12.
    EXPECT_EQ(stream.SetWritePos(80), -1);
    EXPECT_EQ(stream.SkipWrite(5), -1);
    EXPECT_EQ(stream.GetWritePos(), 12);
}

// ---- Both modes ---------------------------------------------------------------------------------

TEST(MultiStream, OperationsOfTheOtherModeAnswerFailure) {
    MemoryStream memory(std::vector<uint8_t>(64, 1));
    multi_rt_stream reader(false);
    multi_rt_stream writer(true);
    ASSERT_EQ(reader.AddStream(&memory, 0, 64), 0);
    ASSERT_EQ(writer.AddStream(&memory, 0, 64), 0);
    char buf[8] = {};
    // Not 0 at the start, so the check below proves that the refused write clears the count.
    uint32_t count = 99;
    EXPECT_EQ(reader.Write(buf, 8, &count), -1);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(reader.WriteZeros(8, &count), -1);
    EXPECT_EQ(reader.SetWritePos(0), -1);
    // Asking for the position of the other mode is no error: it answers 0, where the calls that
    // would move or transfer answer -1.
    EXPECT_EQ(reader.GetWritePos(), 0);
    EXPECT_EQ(writer.Read(buf, 8, &count), -1);
    EXPECT_EQ(writer.SetReadPos(0), -1);
    EXPECT_EQ(writer.SkipRead(1), -1);
    EXPECT_EQ(writer.Skip(1), -1);
    EXPECT_EQ(reader.GetKind(), kStreamKindOther);
}

TEST(MultiStream, BadSegmentsAreRefused) {
    MemoryStream memory;
    multi_rt_stream reader(false);
    multi_rt_stream writer(true);
    EXPECT_EQ(reader.AddStream(&memory, 10, 5), -1);
    EXPECT_EQ(reader.AddStream(nullptr, 0, 5), -1);
    // A name does not replace the stream in read mode. In write mode a null stream with a name is
    // accepted as a planned file, and only one without a name is refused.
    EXPECT_EQ(reader.AddSegment(nullptr, 0, 5, "T:\\x.bin"), -1);
    EXPECT_EQ(writer.AddStream(nullptr, 0, 5), -1);
    EXPECT_EQ(reader.AppendRange(nullptr, 0, 5), -1);
    EXPECT_EQ(reader.GetTotalSize(), 0);
    uint32_t count = 0;
    char byte = 0;
    // A stream without segments behaves like one read to its end.
    EXPECT_EQ(reader.Read(&byte, 1, &count), kStreamNoMoreData);
    EXPECT_EQ(reader.GetSegmentRemaining(), kStreamNoMoreData);
    EXPECT_EQ(reader.NextSegment(), kStreamNoMoreData);
}

// Segments may reach the end of the 64-bit range, but one that would carry the total length past it
// is refused and leaves the stream as it was.
TEST(MultiStream, SegmentsPastTheLargestTotalLengthAreRefused) {
    constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
    null_rt_stream zeros;
    multi_rt_stream reader(false);
    ASSERT_EQ(reader.AddStream(&zeros, 0, 10), 0);
    // 10 + kLargest would overflow the total, so the segment is refused.
    EXPECT_EQ(reader.AddStream(&zeros, 0, kLargest), -1);
    // The length is kLargest - 9, and with the 10 bytes present the total would be one too large.
    // Starting at 10 instead, as below, fits exactly.
    EXPECT_EQ(reader.AddNamedSegment(&zeros, 9, kLargest, "T:\\x.bin"), -1);
    EXPECT_EQ(reader.GetTotalSize(), 10);
    ASSERT_EQ(reader.AddStream(&zeros, 10, kLargest), 0); // exactly the largest total
    EXPECT_EQ(reader.GetTotalSize(), kLargest);
    EXPECT_EQ(reader.AddStream(&zeros, 0, 1), -1);
    EXPECT_EQ(reader.AppendRange(&reader, 0, kLargest), -1);
    EXPECT_EQ(reader.GetTotalSize(), kLargest);

    // Reading up to the end of such a stream stops at the largest position.
    ASSERT_EQ(reader.Seek(kLargest - 5), 0);
    std::vector<uint8_t> buf(16, 0xEE);
    uint32_t count = 0;
    // Position plus 16 would pass the largest int64_t, so the read has to be limited by the 5
    // bytes remaining and not by a computed end.
    EXPECT_EQ(reader.Read(buf.data(), 16, &count), kStreamNoMoreData);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(reader.GetReadPos(), kLargest);
    EXPECT_EQ(reader.GetReadRemaining(), 0);

    multi_rt_stream writer(true);
    // Planned sizes count towards the total before anything is written, so this one segment uses
    // up the whole range and both additions after it fail.
    ASSERT_EQ(writer.AddSegment(nullptr, 0, kLargest, "T:\\planned.bin"), 0);
    EXPECT_EQ(writer.AddSegment(nullptr, 0, kLargest, "T:\\second.bin"), -1);
    int64_t end = kLargest;
    EXPECT_EQ(writer.AddFile("T:\\third.bin", 1, &end), -1);
    EXPECT_EQ(writer.GetTotalSize(), kLargest);
}

TEST(MultiStream, SegmentErrorsPassThroughWithTheCountReached) {
    MemoryStream first(std::vector<uint8_t>(100, 1));
    MemoryStream second(std::vector<uint8_t>(100, 2));
    // The second stream delivers 30 bytes and then answers the code, so the joined read ends at
    // 100 + 30 = 130.
    second.FailReadsAt(30, -16000);
    multi_rt_stream stream(false);
    ASSERT_EQ(stream.AddStream(&first, 0, 100), 0);
    ASSERT_EQ(stream.AddStream(&second, 0, 100), 0);
    std::vector<uint8_t> buf(200);
    uint32_t count = 0;
    EXPECT_EQ(stream.Read(buf.data(), 200, &count), -16000);
    EXPECT_EQ(count, 130u);
    EXPECT_EQ(stream.GetError(), -16000);
    // The position moves over the bytes delivered despite the error, in step with the count.
    EXPECT_EQ(stream.GetReadPos(), 130);
}

// Counts DropReadCache calls.
class CacheStream : public MemoryStream {
public:
    using MemoryStream::MemoryStream;
    // Only counts the calls, since the memory stream has no cache to drop.
    int32_t DropReadCache() override {
        ++drops;
        return 0;
    }
    int drops = 0;
};

// On leaving a segment, the stream looks at the two segments that follow and keeps the cache if
// either uses the same stream. In the order a, b, a, a, the first and third segments keep the
// cache of a, while b and the last a drop theirs.
TEST(MultiStream, ReadCacheIsDroppedOnlyWhenTheNextTwoSegmentsDoNotUseTheStream) {
    CacheStream a(std::vector<uint8_t>(100, 1));
    CacheStream b(std::vector<uint8_t>(100, 2));
    multi_rt_stream stream(false);
    ASSERT_EQ(stream.AddStream(&a, 0, 10), 0);  // leaving a: a comes back two segments on
    ASSERT_EQ(stream.AddStream(&b, 0, 10), 0);  // leaving b: not used by the next two
    ASSERT_EQ(stream.AddStream(&a, 10, 20), 0); // leaving a: the next is a
    ASSERT_EQ(stream.AddStream(&a, 20, 30), 0); // leaving the last: dropped
    std::vector<uint8_t> buf(40);
    uint32_t count = 0;
    // All 40 bytes are read in one call. Reaching the end also counts as leaving the last segment,
    // which gives the single drop of a.
    ASSERT_EQ(stream.Read(buf.data(), 40, &count), 0);
    EXPECT_EQ(a.drops, 1);
    EXPECT_EQ(b.drops, 1);
}

TEST(MultiStream, ClearAndResetPositions) {
    MemoryStream memory(std::vector<uint8_t>{'a', 'b', 'c', 'd'});
    multi_rt_stream stream(false);
    // The segment covers bytes 1 to 3, so position 0 of the joined stream is 'b' and not 'a'.
    ASSERT_EQ(stream.AddStream(&memory, 1, 4), 0);
    char buf[3] = {};
    uint32_t count = 0;
    ASSERT_EQ(stream.Read(buf, 3, &count), 0);
    // Only the position goes back to 0. The segment stays, so the next read delivers 'b' again,
    // while Clear below removes the segments too.
    stream.ResetPositions();
    EXPECT_EQ(stream.GetReadPos(), 0);
    ASSERT_EQ(stream.Read(buf, 1, &count), 0);
    EXPECT_EQ(buf[0], 'b');
    EXPECT_EQ(stream.Clear(), 0);
    EXPECT_EQ(stream.GetTotalSize(), 0);
    EXPECT_EQ(stream.GetReadPos(), 0);
}

} // namespace
