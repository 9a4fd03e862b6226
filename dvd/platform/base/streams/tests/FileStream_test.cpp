// Tests of the file streams on drive T:: open flags, finder codes, async wrap, removal, iostreams,
// read-ahead.
#include "dvd/platform/io/FileStreams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/files/api/fsapi/WinDirEntry.h"
#include "dvd/files/api/fsapi/tests/WinBackEndTest.h"
#include "dvd/files/tests/TestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Makes repeatable bytes in which a wrong offset shows. The product alone would repeat every 256
// bytes; the added i / 251 shifts it, so byte 0 is 0 while byte 256 is (1792 + 1) & 0xFF = 1.
std::string TextPattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Waits (bounded) until the stream has no transfer pending; false if it never gets there.
bool NothingPending(universal_file_rt_stream& stream) {
    // At most 100,000 rounds of at least 100 microseconds, so a transfer that never completes
    // fails the test after ten seconds or somewhat more and does not hang it.
    for (int i = 0; i < 100000; ++i) {
        if (stream.GetPendingCount() == 0) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

class FileStreamDrive : public wintest::WinBackEnd {
protected:
    void TearDown() override {
        // Takes back the timing a test may have installed, so that its artificial clock does not
        // carry over into the next test.
        SetRemoveFileTiming(nullptr);
        WinBackEnd::TearDown();
    }

    // Reads the file from the host folder behind drive T, past the streams under test, and in
    // binary so that no line ends are converted.
    std::string HostContent(const std::string& relative) const {
        std::ifstream in(Host() / relative, std::ios::binary);
        return std::string(streamrest::ReadRest(in));
    }
};

// ---- Opening ------------------------------------------------------------------------------------

TEST_F(FileStreamDrive, OpenFlagsChooseAccessTruncationAndStartPositions) {
    // Read down the rows, 8 gives reading, 16 gives writing, and 32 on top empties the file. With
    // 0x01 the write position starts at the end; with 0x02 both positions do, so the first read
    // gets nothing. Adding 4 changes none of the results here.
    const struct {
        int32_t flags;
        int64_t size;         // after opening
        const char* readBack; // the first 3 bytes read at the read position; "-" when reading fails
        bool writes;          // Write of "AB" succeeds
        const char* content;  // the file afterwards
    } cases[] = {
        {8, 10, "012", false, "0123456789"},
        {16, 10, "-", true, "AB23456789"},
        {24, 10, "012", true, "AB23456789"},
        {28, 10, "012", true, "AB23456789"},
        {48, 0, "-", true, "AB"},
        {52, 0, "-", true, "AB"},
        {56, 0, "", true, "AB"},
        {24 | 0x01, 10, "012", true, "0123456789AB"},
        {24 | 0x02, 10, "", true, "0123456789AB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        MakeHostFile("f.bin", "0123456789");
        {
            // The stream lives in a block of its own so that it is closed before the host file is
            // read back.
            universal_file_rt_stream stream("T:\\f.bin", c.flags);
            int64_t size = -1;
            EXPECT_EQ(stream.GetSize(&size), 0);
            EXPECT_EQ(size, c.size);
            EXPECT_EQ(stream.GetKind(), kStreamKindFileLike);
            EXPECT_EQ(stream.GetChannelFlag(), 1);
            char buffer[3] = {};
            uint32_t got = 0;
            // Reading comes first on purpose: with flags 24 the following "AB" still lands at
            // offset 0, which shows that reading three bytes did not move the write position.
            const int32_t read = stream.Read(buffer, 3, &got);
            // Keeps a refused read ("-") apart from a successful read at the end of the file (an
            // empty text).
            EXPECT_EQ(read == 0 ? std::string(buffer, got) : std::string("-"), c.readBack);
            uint32_t written = 0;
            const int32_t wrote = stream.Write("AB", 2, &written);
            EXPECT_EQ(wrote == 0, c.writes) << wrote;
            EXPECT_EQ(written, c.writes ? 2u : 0u);
            if (!c.writes) {
                // A refused write leaves the same code behind in the stream as it returned.
                EXPECT_EQ(stream.GetError(), wrote);
            }
        }
        EXPECT_EQ(HostContent("f.bin"), c.content);
    }
}

// Each stream is opened and closed at once without a transfer, so it is the opening itself that
// creates the file, even with flag 8, which gives no write access.
TEST_F(FileStreamDrive, AMissingFileIsCreatedWhateverTheFlags) {
    { universal_file_rt_stream writer("T:\\w.bin", 16); }
    EXPECT_TRUE(std::filesystem::exists(Host() / "w.bin"));
    { universal_file_rt_stream reader("T:\\r.bin", 8); }
    EXPECT_TRUE(std::filesystem::exists(Host() / "r.bin"));
    FileSpec spec("T:\\s.bin");
    { universal_file_rt_stream fromSpec(&spec, 48); }
    EXPECT_TRUE(spec.Exists());
}

TEST_F(FileStreamDrive, AFailedOpenThrowsTheLayersCodeInTheDvdDomain) {
    // The path form ignores that the file cannot be created and throws the open's failure.
    EXPECT_EQ(testsupport::RaisedBy([] { universal_file_rt_stream("T:\\nofolder\\x.bin", 8); }),
              "KV_X DVer -16019");
    // The file specification form throws the creation's failure.
    FileSpec spec("T:\\nofolder\\y.bin");
    EXPECT_EQ(testsupport::RaisedBy([&] { universal_file_rt_stream(&spec, 8); }), "KV_X DVer -16019");
    EXPECT_EQ(testsupport::RaisedBy([] { universal_file_rt_stream(static_cast<FileSpec*>(nullptr), 8); }),
              "KV_X DVer -16071");
    // A text without a drive names no entry at all.
    EXPECT_EQ(testsupport::RaisedBy([] { universal_file_rt_stream("relative.bin", 8); }), "KV_X DVer -16033");
    // A null path ends in the same code as a text that names no entry, while a null file
    // specification above has a code of its own.
    EXPECT_EQ(testsupport::RaisedBy([] { universal_file_rt_stream(static_cast<const char*>(nullptr), 8); }),
              "KV_X DVer -16033");
    // Texts the layer refuses.
    EXPECT_EQ(testsupport::RaisedBy([] { universal_file_rt_stream("\\\\host\\share\\x.bin", 8); }),
              "FileError -16074 []");
    // An open mode with bits the layer does not know.
    MakeHostFile("m.bin", "m");
    EXPECT_EQ(testsupport::RaisedBy([] { universal_file_rt_stream("T:\\m.bin", 8, false, 0x800); }),
              "KV_X DVer -16071");
    // The failed attempts to create files must not have created the missing folder on the way.
    EXPECT_FALSE(std::filesystem::exists(Host() / "nofolder"));
}

// ---- Finder codes ---------------------------------------------------------------------------------

TEST_F(FileStreamDrive, FinderCodesAreStoredSecondArgumentFirstBigEndian) {
    MakeHostFile("f.mpg", "m");
    {
        universal_file_rt_stream stream("T:\\f.mpg", 24);
        // Type and creator are written by this call; the block then closes the stream, so the
        // record below is read through a separate file specification.
        EXPECT_EQ(stream.SetFinderCodes(FourCharCode("TVOD"), FourCharCode("MPEG")), 0);
    }
    uint8_t record[32] = {};
    FileSpec("T:\\f.mpg").GetFinderInfo(record);
    const uint8_t expected[8] = {'M', 'P', 'E', 'G', 'T', 'V', 'O', 'D'};
    EXPECT_EQ(std::memcmp(record, expected, 8), 0);
    // The 24 bytes after the two codes must stay zero, so the call fills nothing else in the
    // 32-byte record.
    EXPECT_EQ(std::vector<uint8_t>(record + 8, record + 32), std::vector<uint8_t>(24, 0));
}

TEST_F(FileStreamDrive, FinderCodesAreSkippedWithoutFinderInformation) {
    win32::DriveConfig config = Config();
    config.fileSystemName = "FAT32";
    // This flag alone describes a volume that keeps the case of names and announces no further
    // abilities, so there is no place for the codes.
    config.fileSystemFlags = win32::kFileCasePreservedNames;
    MapExtraDrive('F', config, "fat");
    MakeFile("F:\\f.mpg", "m");
    universal_file_rt_stream stream("F:\\f.mpg", 24);
    // Skipping the codes counts as success, so a caller can set them without asking what kind of
    // volume it is on.
    EXPECT_EQ(stream.SetFinderCodes(FourCharCode("TVOD"), FourCharCode("MPEG")), 0);
    uint32_t type = 0;
    uint32_t creator = 0;
    FileSpec("F:\\f.mpg").GetTypeCreator(type, creator);
    EXPECT_EQ(type, FourCharCode("????"));
}

// ---- Asynchronous transfers -------------------------------------------------------------------

// Overlapped transfers completed on another thread; 0x10000 asks the NT volume for them.
class AsyncFileStream : public FileStreamDrive {
protected:
    void SetUp() override {
        FileStreamDrive::SetUp();
        // Completions come later and from another thread, so after a transfer call a test has to
        // wait before it looks at the buffer or the file.
        win32::SetOverlappedCompletion(win32::OverlappedCompletion::Deferred);
        MakeHostFile("ring.bin", TextPattern(1000));
    }
    static constexpr int32_t kOverlapped = 0x10000;
};

// Positions are taken modulo the wrap size, as in a ring. Both 950 and 2950 map to offset 950: the
// first 50 bytes come from there up to 1000, the other 50 from offset 0.
TEST_F(AsyncFileStream, AReadAcrossTheWrapSizeIsSplitInTwo) {
    const std::string file = TextPattern(1000);
    universal_file_rt_stream stream("T:\\ring.bin", 24, true, kOverlapped);
    EXPECT_EQ(stream.GetWrapSize(), 0);
    stream.SetWrapSize(1000);
    EXPECT_EQ(stream.GetWrapSize(), 1000);
    for (const int64_t pos : {int64_t{950}, int64_t{2950}}) {
        SCOPED_TRACE(pos);
        std::string buffer(100, '\0');
        uint32_t got = 0;
        EXPECT_EQ(stream.ReadAt(pos, buffer.data(), 100, &got), 0);
        // The count already covers both halves when the call returns, although the bytes may still
        // be on their way.
        EXPECT_EQ(got, 100u);
        // An assertion, because the buffer may not be looked at, or go out of scope, while a
        // transfer can still write into it.
        ASSERT_TRUE(NothingPending(stream));
        EXPECT_EQ(buffer.substr(0, 50), file.substr(950, 50));
        EXPECT_EQ(buffer.substr(50), file.substr(0, 50));
    }
    // Inside the wrap size: one transfer.
    std::string buffer(100, '\0');
    uint32_t got = 0;
    EXPECT_EQ(stream.ReadAt(1100, buffer.data(), 100, &got), 0);
    ASSERT_TRUE(NothingPending(stream));
    EXPECT_EQ(buffer, file.substr(100, 100));
}

TEST_F(AsyncFileStream, AWriteAcrossTheWrapSizeIsSplitInTwo) {
    {
        universal_file_rt_stream stream("T:\\ring.bin", 24, true, kOverlapped);
        stream.SetWrapSize(1000);
        const std::string bytes(100, '\xEE');
        uint32_t written = 0;
        EXPECT_EQ(stream.WriteAt(1950, bytes.data(), 100, &written), 0);
        EXPECT_EQ(written, 100u);
        // The wait must happen inside the block: bytes is declared after the stream and so
        // destroyed before it, while a pending write may still need it.
        EXPECT_TRUE(NothingPending(stream));
        EXPECT_EQ(stream.GetPendingCount(), 0);
    }
    std::string expected = TextPattern(1000);
    // Position 1950 maps to 950, so the last 50 bytes of the file are replaced first and then the
    // first 50; the file keeps its length of 1000.
    expected.replace(950, 50, std::string(50, '\xEE'));
    expected.replace(0, 50, std::string(50, '\xEE'));
    EXPECT_EQ(HostContent("ring.bin"), expected);
}

// Destruction waits for transfers still pending.
TEST_F(AsyncFileStream, DestructionWaitsForPendingTransfers) {
    // Declared outside the block so that the bytes outlive the stream, whose destructor still has
    // writes from them to finish.
    const std::string bytes(200, 'w');
    {
        universal_file_rt_stream stream("T:\\ring.bin", 24, true, kOverlapped);
        uint32_t written = 0;
        EXPECT_EQ(stream.WriteAt(10, bytes.data(), 200, &written), 0);
        // Goes to offset 0, since the WriteAt before it did not move the write position. The two
        // ranges, 0 to 199 and 10 to 209, overlap with equal bytes, so it does not matter which
        // write ends first.
        EXPECT_EQ(stream.Write(bytes.data(), 200, &written), 0);
    }
    // 10 + 200 bytes of 'w' cover offsets 0 to 209, the union of both writes.
    EXPECT_EQ(HostContent("ring.bin").substr(0, 210), bytes.substr(0, 10) + bytes);
}

// Transfers that end without a completion call leave nothing counted.
TEST_F(AsyncFileStream, TransfersWithoutACompletionAreNotLeftPending) {
    universal_file_rt_stream overlapped("T:\\ring.bin", 24, true, kOverlapped);
    char buffer[16] = {};
    uint32_t got = 0;
    // The file is 1000 bytes long, so there is nothing to transfer. The call still succeeds, and
    // the count of pending transfers must be back at 0 without any waiting, or destruction would
    // wait for a completion that does not come.
    EXPECT_EQ(overlapped.ReadAt(1000, buffer, 16, &got), 0); // at the end of the file
    EXPECT_EQ(overlapped.GetPendingCount(), 0);
    EXPECT_EQ(overlapped.ReadAt(5000, buffer, 16, &got), 0);
    EXPECT_EQ(overlapped.GetPendingCount(), 0);

    // A channel without overlapped transfers ignores the completion record.
    universal_file_rt_stream plain("T:\\ring.bin", 24, true);
    EXPECT_EQ(plain.ReadAt(0, buffer, 16, &got), 0);
    EXPECT_EQ(plain.GetPendingCount(), 0);
    // The bytes are compared without waiting, as this read was finished when the call returned.
    EXPECT_EQ(std::string(buffer, 16), TextPattern(16));
}

TEST_F(AsyncFileStream, CompletionRecordsAreCopied) {
    universal_file_rt_stream stream("T:\\ring.bin", 24, true, kOverlapped);
    CompletionRecord own;
    // The record's own address serves as a value that is easy to recognise in the copy.
    own.context = &own;
    own.reserved = 7;
    own.callback = [](CompletionRecord*) -> int32_t { return 0; };
    EXPECT_NE(stream.SetCompletion(&own), nullptr);
    CompletionRecord copy;
    // Fills a separate record, so that the three fields are compared with what the stream holds
    // and not with the caller's record.
    stream.GetCompletion(&copy);
    EXPECT_EQ(copy.context, &own);
    EXPECT_EQ(copy.reserved, 7u);
    EXPECT_EQ(copy.callback, own.callback);
    stream.SetPendingCount(0);

    // The plain stream has none of these controls.
    universal_file_rt_stream plain("T:\\ring.bin", 24);
    // Without the third constructor argument the setting is ignored, and the wrap size and the
    // pending count both read as 0.
    plain.SetWrapSize(1000);
    EXPECT_EQ(plain.GetWrapSize(), 0);
    EXPECT_EQ(plain.GetPendingCount(), 0);
}

// ---- Removing the file --------------------------------------------------------------------------

TEST_F(FileStreamDrive, RemoveFileClosesAndDeletes) {
    MakeHostFile("del.bin", "delete me");
    // The object stays in use after its file is gone; the checks below fix what each call answers
    // in that state.
    universal_file_rt_stream stream("T:\\del.bin", 24);
    EXPECT_EQ(stream.RemoveFile(), 0);
    EXPECT_FALSE(std::filesystem::exists(Host() / "del.bin"));
    char buffer[4];
    uint32_t got = 9;
    // Reading after removal looks like the end of a file, success with no bytes, while setting or
    // skipping a position answers -1.
    EXPECT_EQ(stream.Read(buffer, 4, &got), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(stream.SetReadPos(0), -1);
    EXPECT_EQ(stream.SkipWrite(1), -1);
    EXPECT_EQ(stream.GetKind(), kStreamKindOther);
    EXPECT_EQ(stream.GetReadRemaining(), 0);
    EXPECT_EQ(stream.GetPendingCount(), 0);
    EXPECT_EQ(stream.SetCompletion(nullptr), nullptr);
    // The second removal finds no file and returns the same code as the write that follows;
    // neither call may crash on the closed stream.
    EXPECT_EQ(stream.RemoveFile(), -16019);
    uint32_t written = 5;
    EXPECT_EQ(stream.Write("x", 1, &written), -16019);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(stream.GetError(), -16019);
}

// An entry whose removal answers "File in use" a given number of times.
class BusyEntry : public NTFS_DIR_ENTRY {
public:
    // Counts the refused attempts as well as the final one. Once busyFor has run down to 0, the
    // real removal takes over and deletes the host file.
    int32_t remove() override {
        ++attempts;
        if (busyFor > 0) {
            --busyFor;
            return kFsFileInUse;
        }
        return NTFS_DIR_ENTRY::remove();
    }
    int attempts = 0;
    int busyFor = 0;
};

// A clock that moves on one second at every reading, and a pause that only counts.
int64_t gNow = 0;
int gPauses = 0;
// Advances before it returns, in milliseconds, so five seconds of retrying pass in a handful of
// readings without any real waiting.
int64_t OneSecondPerReading() {
    return gNow += 1000;
}
void CountPause() {
    ++gPauses;
}
// The clock comes first, the pause second. It is handed over by address, and as a global it
// outlives each test that installs it.
const RemoveFileTiming kFastTiming{&OneSecondPerReading, &CountPause};

TEST_F(FileStreamDrive, RemoveFileRetriesForFiveSecondsWhileTheFileIsInUse) {
    MakeHostFile("busy.bin", "b");
    FsHandle found;
    // The entry found here is not the one removed; it supplies the volume pointer that each
    // BusyEntry needs for its init.
    ASSERT_EQ(QSE_SERVER(0).lookup("T:\\busy.bin", found, 1), 0);
    SetRemoveFileTiming(&kFastTiming);

    const struct {
        int busyFor;
        int32_t result;
        int attempts;
        bool gone;
    } cases[] = {
        {100, kFsFileInUse, 5, false}, // gives up after 5 seconds
        {2, 0, 3, true},               // free again on the third attempt
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.busyFor);
        // Made anew for each case, so that both start with an existing file whatever the case
        // before left behind.
        MakeHostFile("busy.bin", "b");
        // Passed on to the file handle inside spec and not deleted here. The raw pointer is used
        // again for the attempt count, so spec has to live until the end of the loop body.
        auto* entry = new BusyEntry();
        ASSERT_EQ(entry->init(u"T:\\busy.bin", found.get()->getVolumePtr(), true), 0);
        entry->busyFor = c.busyFor;
        FileSpec spec{FsHandle(0, entry)};
        universal_file_rt_stream stream(&spec, 24);
        // The pauses are counted per case. The clock is not set back: the second case starts at a
        // later time and still gets its three attempts.
        gPauses = 0;
        EXPECT_EQ(stream.RemoveFile(), c.result);
        EXPECT_EQ(entry->attempts, c.attempts);
        // A pause lies between two attempts and none follows the last one, so five attempts make
        // four pauses and three make two.
        EXPECT_EQ(gPauses, c.attempts - 1);
        EXPECT_EQ(stream.GetError(), c.result);
        EXPECT_EQ(std::filesystem::exists(Host() / "busy.bin"), !c.gone);
    }
}

// ---- Standard iostreams -------------------------------------------------------------------------

TEST(IosStream, ReadsAtPositionsAndReportsWhatLayBeforeTheEnd) {
    std::istringstream in("abcdefghij");
    ios_rt_stream stream(&in, nullptr);
    EXPECT_EQ(stream.GetKind(), kStreamKindFileLike);
    int64_t size = 0;
    EXPECT_EQ(stream.GetSize(&size), 0);
    EXPECT_EQ(size, 10);
    // The order matters too: after the short read at 7 has met the end of the text, the read at 9
    // must work again, although a standard stream refuses reads until its end state is cleared.
    const struct {
        int64_t pos;
        uint32_t n;
        int32_t result;
        const char* bytes;
    } cases[] = {
        {2, 4, 0, "cdef"}, {0, 10, 0, "abcdefghij"}, {7, 10, 0, "hij"}, {9, 1, 0, "j"}, {10, 4, 0, ""},
        {6, 0, 0, ""},     {-1, 4, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        char buffer[16] = {};
        // Set to 99 so that the rejected position -1 must store a 0 itself; otherwise the text
        // built from the count would run past the 16-byte buffer.
        uint32_t got = 99;
        EXPECT_EQ(stream.ReadAt(c.pos, buffer, c.n, &got), c.result);
        EXPECT_EQ(std::string(buffer, got), c.bytes);
    }
    char buffer[16];
    // Without a place for the count a short read can't be told from a full one, so the same
    // situation that gave success above now returns a code.
    EXPECT_EQ(stream.ReadAt(8, buffer, 4, nullptr), kStreamNoMoreData);
    // Sequential reads through the base.
    EXPECT_EQ(stream.SetReadPos(4), 0);
    uint32_t got = 0;
    EXPECT_EQ(stream.Read(buffer, 3, &got), 0);
    EXPECT_EQ(std::string(buffer, got), "efg");
    // Three bytes read from position 4 leave the position at 7, and the text is 10 bytes long.
    EXPECT_EQ(stream.GetReadRemaining(), 3);
    EXPECT_EQ(stream.SetSize(0), -1);
    EXPECT_EQ(stream.GetChannelFlag(), 0);
}

TEST(IosStream, WritesAtPositions) {
    std::ostringstream out;
    ios_rt_stream stream(nullptr, &out);
    uint32_t written = 0;
    EXPECT_EQ(stream.WriteAt(0, "hello", 5, &written), 0);
    EXPECT_EQ(written, 5u);
    // Leaves the write position at 0, so the following Write starts at the beginning: "hello"
    // becomes "heLLo" and then "HELLo".
    EXPECT_EQ(stream.WriteAt(2, "LL", 2, &written), 0);
    EXPECT_EQ(stream.Write("HE", 2, &written), 0);
    EXPECT_EQ(out.str(), "HELLo");
    EXPECT_EQ(stream.Flush(), 0);
    int64_t size = 0;
    // A stream with output alone can tell no size and read nothing; both calls fail.
    EXPECT_EQ(stream.GetSize(&size), -1);
    char buffer[4];
    uint32_t got = 0;
    EXPECT_EQ(stream.ReadAt(0, buffer, 4, &got), -1);

    std::ostringstream broken;
    // Puts the output into the failed state beforehand, so that writing and flushing have an error
    // to pass on.
    broken.setstate(std::ios::badbit);
    ios_rt_stream failing(nullptr, &broken);
    EXPECT_EQ(failing.WriteAt(0, "x", 1, &written), -1);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(failing.Flush(), -1);
    ios_rt_stream none(nullptr, nullptr);
    EXPECT_EQ(none.WriteAt(0, "x", 1, &written), -1);
    // With no output there is nothing to flush, which counts as success, whereas writing to it
    // fails.
    EXPECT_EQ(none.Flush(), 0);
}

// ---- Read-ahead stream --------------------------------------------------------------------------

class BufferedFileStream : public FileStreamDrive {
protected:
    void SetUp() override {
        FileStreamDrive::SetUp();
        MakeHostFile("big.bin", TextPattern(kSize));
    }
    // Larger than the ring, so one fill does not reach the end of the file and the tests can tell
    // from the source's position where a fill began.
    static constexpr int64_t kSize = 300000;
};

TEST_F(BufferedFileStream, SequentialReadsDeliverTheWholeFile) {
    universal_file_rt_stream file("T:\\big.bin", 8);
    buffered_file_stream stream(&file);
    EXPECT_EQ(stream.GetError(), 0);
    std::string all;
    char buffer[7000];
    uint32_t got = 0;
    // A short count marks the end: 300,000 bytes are 42 full buffers of 7000 and a last one of
    // 6000, which is still appended before the loop stops.
    do {
        EXPECT_EQ(stream.Read(buffer, sizeof buffer, &got), 0);
        all.append(buffer, got);
    } while (got == sizeof buffer);
    EXPECT_EQ(all, TextPattern(kSize));
}

TEST_F(BufferedFileStream, APositionBeforeTheWindowRefillsFromThere) {
    const std::string file = TextPattern(kSize);
    universal_file_rt_stream source("T:\\big.bin", 8);
    // Must come before the read-ahead stream is built, because its constructor already fills the
    // ring from this position.
    ASSERT_EQ(source.SetReadPos(1000), 0);
    buffered_file_stream stream(&source);
    // The ring was filled from the file's read position.
    EXPECT_EQ(source.GetReadPos(), 1000 + buffered_file_stream::kRingSize);

    char buffer[100];
    uint32_t got = 0;
    EXPECT_EQ(stream.ReadAt(200000, buffer, 100, &got), 0);
    EXPECT_EQ(std::string(buffer, got), file.substr(200000, 100));
    EXPECT_EQ(stream.ReadAt(10, buffer, 100, &got), 0);
    EXPECT_EQ(std::string(buffer, got), file.substr(10, 100));
    // The source's position shows the refill: it began at exactly the requested byte 10 and took
    // one full ring.
    EXPECT_EQ(source.GetReadPos(), 10 + buffered_file_stream::kRingSize);
    // Forward within the window: no refill.
    EXPECT_EQ(stream.ReadAt(5000, buffer, 100, &got), 0);
    EXPECT_EQ(std::string(buffer, got), file.substr(5000, 100));
    // The position has not moved since the last request, so these bytes came out of the ring.
    EXPECT_EQ(source.GetReadPos(), 10 + buffered_file_stream::kRingSize);
}

// Counts the fills the read-ahead stream asks of its file.
class CountingFileStream : public universal_file_rt_stream {
public:
    using universal_file_rt_stream::universal_file_rt_stream;
    // The read-ahead stream fills its ring through this virtual call on its source, so counting
    // here counts the fills; the copying itself is left to the base.
    int32_t CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) override {
        ++fills;
        return universal_file_rt_stream::CopyTo(dst, n, copied);
    }
    int fills = 0;
};

TEST_F(BufferedFileStream, AFileInsideTheRingIsAskedForItsEndOnceAndStillReadWhenItGrew) {
    const std::string first = TextPattern(1000);
    MakeHostFile("small.bin", first);
    CountingFileStream source("T:\\small.bin", 8);
    buffered_file_stream stream(&source);
    ASSERT_EQ(stream.GetError(), 0);
    std::string all;
    char buffer[10];
    uint32_t got = 0;
    // A hundred requests of 10 bytes that end exactly at the file's last byte; if each asked the
    // file for its end again, the fill count below would be far higher.
    for (int64_t pos = 0; pos < 1000; pos += 10) {
        ASSERT_EQ(stream.ReadAt(pos, buffer, sizeof buffer, &got), 0);
        all.append(buffer, got);
    }
    EXPECT_EQ(all, first);
    // The construction's fill, and one refill that met the end; not one per request.
    EXPECT_EQ(source.fills, 2);

    // Bytes appended since are delivered to the request that needs them.
    std::ofstream(Host() / "small.bin", std::ios::binary | std::ios::app) << "tail";
    // The file now has 1004 bytes. Of the 10 asked for from 998, two are left from the old content
    // and four are new, so six are delivered even though the end was met before.
    ASSERT_EQ(stream.ReadAt(998, buffer, sizeof buffer, &got), 0);
    EXPECT_EQ(std::string(buffer, got), first.substr(998) + "tail");
    ASSERT_EQ(stream.ReadAt(1004, buffer, sizeof buffer, &got), 0);
    EXPECT_EQ(got, 0u);
}

TEST_F(BufferedFileStream, ReadingPastTheEndGivesAShortCount) {
    universal_file_rt_stream source("T:\\big.bin", 8);
    buffered_file_stream stream(&source);
    char buffer[100];
    uint32_t got = 0;
    // Just 10 bytes lie between this position and the end, and the short count comes with a
    // success code.
    EXPECT_EQ(stream.ReadAt(kSize - 10, buffer, 100, &got), 0);
    EXPECT_EQ(std::string(buffer, got), TextPattern(kSize).substr(kSize - 10));
    EXPECT_EQ(stream.ReadAt(kSize + 5, buffer, 100, &got), 0);
    EXPECT_EQ(got, 0u);
    uint32_t written = 1;
    // The stream is for reading alone: a write fails, and its count is set from 1 to 0.
    EXPECT_EQ(stream.WriteAt(0, buffer, 1, &written), -1);
    EXPECT_EQ(written, 0u);
    int64_t size = 1;
    EXPECT_EQ(stream.GetSize(&size), -1);
    EXPECT_EQ(stream.SetSize(0), -1);
    // With no size to subtract the position from, the remaining amount is reported as 0 even
    // though the source has bytes left to read.
    EXPECT_EQ(stream.GetReadRemaining(), 0);
}

} // namespace
