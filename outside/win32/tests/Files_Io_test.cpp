// Tests of the Windows file stand-in's reads and writes: pointer, size, overlapped I/O, full drives.
#include "outside/win32/Threads.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"
#include "outside/win32/tests/FileSizeLimit.h"
#include "outside/win32/tests/Files_TestDrive.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <ios>
#include <string>

namespace win32::filetest {
namespace {

using FilesIo = TestDrive;
using FilesOverlapped = TestDrive;
using FilesCapacity = TestDrive;
using FilesGrowth = TestDrive;

class OpenFile {
public:
    OpenFile(const char* path, uint32_t access, uint32_t flags = 0)
        : handle_(CreateFileA(path, access, kFileShareRead | kFileShareWrite, nullptr, kOpenAlways, flags,
                              nullptr)) {}
    ~OpenFile() {
        if (handle_ != kInvalidHandleValue) CloseHandle(handle_);
    }
    Handle get() const { return handle_; }

private:
    Handle handle_;
};

TEST_F(FilesIo, SequentialReadsAndWritesMoveThePointer) {
    OpenFile file("T:\\f", kGenericRead | kGenericWrite);
    ASSERT_NE(file.get(), kInvalidHandleValue);
    uint32_t count = 0;
    ASSERT_TRUE(WriteFile(file.get(), "0123456789", 10, &count, nullptr));
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(SetFilePointer(file.get(), 0, nullptr, kFileCurrent), 10u);
    ASSERT_EQ(SetFilePointer(file.get(), 4, nullptr, kFileBegin), 4u);
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(file.get(), buffer, 3, &count, nullptr));
    EXPECT_EQ(std::string(buffer, count), "456");
    ASSERT_TRUE(ReadFile(file.get(), buffer, 16, &count, nullptr));
    EXPECT_EQ(std::string(buffer, count), "789");
    ASSERT_TRUE(ReadFile(file.get(), buffer, 16, &count, nullptr)); // the end: success, no bytes
    EXPECT_EQ(count, 0u);
}

TEST_F(FilesIo, WriteFileCallsAreCountedWithTheLatestLength) {
    OpenFile file("T:\\f", kGenericRead | kGenericWrite);
    const WriteFileCalls before = WriteFileCallsForTesting();
    uint32_t count = 0;
    ASSERT_TRUE(WriteFile(file.get(), "0123456789", 10, &count, nullptr));
    ASSERT_TRUE(WriteFile(file.get(), "abc", 3, &count, nullptr));
    EXPECT_FALSE(WriteFile(kInvalidHandleValue, "x", 1, &count, nullptr)); // failed calls count too
    const WriteFileCalls after = WriteFileCallsForTesting();
    EXPECT_EQ(after.count, before.count + 3);
    EXPECT_EQ(after.lastLength, 1u);
    EXPECT_EQ(after.bytes, before.bytes + 14);
}

TEST_F(FilesIo, FilePointerMoves) {
    OpenFile file("T:\\f", kGenericRead | kGenericWrite);
    uint32_t count = 0;
    ASSERT_TRUE(WriteFile(file.get(), "0123456789", 10, &count, nullptr));
    struct Row {
        int32_t low;
        bool withHigh;
        int32_t high;
        uint32_t origin;
        uint32_t result;
        int32_t highAfter;
        uint32_t error;
    };
    const Row rows[] = {
        {3, false, 0, kFileBegin, 3, 0, 0},
        {2, false, 0, kFileCurrent, 5, 0, 0},
        {-1, false, 0, kFileEnd, 9, 0, 0},
        {0, true, 1, kFileBegin, 0, 1, 0},              // 4 GiB
        {-2, true, -1, kFileCurrent, 0xFFFFFFFE, 0, 0}, // 4 GiB - 2
        {-1, false, 0, kFileBegin, kInvalidSetFilePointer, 0, kErrorNegativeSeek},
        {0, false, 0, 3, kInvalidSetFilePointer, 0, kErrorInvalidParameter},
    };
    for (const Row& row : rows) {
        int32_t high = row.high;
        SetLastError(0);
        EXPECT_EQ(SetFilePointer(file.get(), row.low, row.withHigh ? &high : nullptr, row.origin),
                  row.result);
        if (row.withHigh) {
            EXPECT_EQ(high, row.highAfter);
        }
        EXPECT_EQ(GetLastError(), row.error);
    }
    int64_t position = 0;
    EXPECT_TRUE(SetFilePointerEx(file.get(), 0, &position, kFileCurrent));
    EXPECT_EQ(position, 0xFFFFFFFELL); // failed moves left the pointer alone
}

TEST_F(FilesIo, EndOfFileAndSize) {
    OpenFile file("T:\\f", kGenericRead | kGenericWrite);
    uint32_t count = 0;
    ASSERT_TRUE(WriteFile(file.get(), "0123456789", 10, &count, nullptr));
    ASSERT_EQ(SetFilePointer(file.get(), 4, nullptr, kFileBegin), 4u);
    ASSERT_TRUE(SetEndOfFile(file.get()));
    uint32_t high = 99;
    EXPECT_EQ(GetFileSize(file.get(), &high), 4u);
    EXPECT_EQ(high, 0u);
    int32_t far = 1;
    ASSERT_EQ(SetFilePointer(file.get(), 16, &far, kFileBegin), 16u);
    ASSERT_TRUE(SetEndOfFile(file.get())); // sparse on the host
    EXPECT_EQ(GetFileSize(file.get(), &high), 16u);
    EXPECT_EQ(high, 1u);
    EXPECT_TRUE(FlushFileBuffers(file.get()));
}

// An end set where the file ends already changes nothing, its last-write time included, as on the
// platform; an end anywhere else moves that time.
TEST_F(FilesIo, AnEndWhereTheFileEndsChangesNothing) {
    MakeFile("T:\\f", "0123456789");
    const std::string host = (Host() / "f").string();
    const struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), old, 0), 0);
    const auto modified = [&host] {
        struct stat st = {};
        EXPECT_EQ(stat(host.c_str(), &st), 0);
        return st.st_mtime;
    };
    OpenFile file("T:\\f", kGenericRead | kGenericWrite);
    ASSERT_EQ(SetFilePointer(file.get(), 10, nullptr, kFileBegin), 10u);
    ASSERT_TRUE(SetEndOfFile(file.get()));
    EXPECT_EQ(GetFileSize(file.get(), nullptr), 10u);
    EXPECT_EQ(modified(), time_t(1'000'000'000));
    ASSERT_EQ(SetFilePointer(file.get(), 0, nullptr, kFileBegin), 0u);
    ASSERT_TRUE(SetEndOfFile(file.get()));
    EXPECT_EQ(GetFileSize(file.get(), nullptr), 0u);
    EXPECT_NE(modified(), time_t(1'000'000'000));
    // An empty file made empty again is left alone too.
    ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), old, 0), 0);
    ASSERT_TRUE(SetEndOfFile(file.get()));
    EXPECT_EQ(GetFileSize(file.get(), nullptr), 0u);
    EXPECT_EQ(modified(), time_t(1'000'000'000));
}

TEST_F(FilesIo, AccessIsChecked) {
    MakeFile("T:\\f", "data");
    OpenFile reader("T:\\f", kGenericRead);
    uint32_t count = 0;
    char buffer[4];
    EXPECT_FALSE(WriteFile(reader.get(), "x", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_FALSE(SetEndOfFile(reader.get()));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_FALSE(FlushFileBuffers(reader.get()));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    const Handle writer =
        CreateFileA("T:\\f", kGenericWrite, kFileShareRead, nullptr, kOpenExisting, 0, nullptr);
    EXPECT_FALSE(ReadFile(writer, buffer, 4, &count, nullptr));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    CloseHandle(writer);
}

TEST_F(FilesIo, ClosedAndBadHandlesAreRefused) {
    MakeFile("T:\\f", "data");
    const Handle file = CreateFileA("T:\\f", kGenericRead, 0, nullptr, kOpenExisting, 0, nullptr);
    ASSERT_TRUE(CloseHandle(file));
    uint32_t count = 0;
    char buffer[4];
    const Handle bad[] = {file, nullptr, kInvalidHandleValue, reinterpret_cast<Handle>(0x12345)};
    for (const Handle handle : bad) {
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(handle));
        EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
        EXPECT_FALSE(ReadFile(handle, buffer, 4, &count, nullptr));
        EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
        EXPECT_EQ(GetFileSize(handle, nullptr), kInvalidFileSize);
        EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    }
}

TEST_F(FilesOverlapped, ImmediateCompletionSetsTheEventButNotAtTheEnd) {
    MakeFile("T:\\f", "0123456789");
    OpenFile file("T:\\f", kGenericRead, kFileFlagOverlapped);
    const Handle event = CreateEvent(false, false);
    Overlapped overlapped;
    overlapped.offset = 6;
    overlapped.event = event;
    char buffer[16] = {};
    uint32_t count = 0;
    ASSERT_TRUE(ReadFile(file.get(), buffer, 16, &count, &overlapped));
    EXPECT_EQ(std::string(buffer, count), "6789");
    EXPECT_EQ(WaitForSingleObject(event, 0), kWaitObject0);
    uint32_t transferred = 0;
    EXPECT_TRUE(GetOverlappedResult(file.get(), &overlapped, &transferred, true));
    EXPECT_EQ(transferred, 4u);

    overlapped.offset = 10;
    EXPECT_FALSE(ReadFile(file.get(), buffer, 16, &count, &overlapped));
    EXPECT_EQ(GetLastError(), kErrorHandleEof);
    EXPECT_EQ(WaitForSingleObject(event, 0), kWaitTimeout);
    EXPECT_FALSE(GetOverlappedResult(file.get(), &overlapped, &transferred, false));
    EXPECT_EQ(GetLastError(), kErrorHandleEof);
    EXPECT_EQ(transferred, 0u);

    // The record is needed on such a handle; the file pointer does not matter.
    EXPECT_FALSE(ReadFile(file.get(), buffer, 4, &count, nullptr));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    CloseHandle(event);
}

TEST_F(FilesOverlapped, DeferredCompletionAnswersPendingAndCompletesElsewhere) {
    MakeFile("T:\\f", "0123456789");
    OpenFile file("T:\\f", kGenericRead | kGenericWrite, kFileFlagOverlapped);
    SetOverlappedCompletion(OverlappedCompletion::Deferred);
    const Handle event = CreateEvent(false, false);
    Overlapped overlapped;
    overlapped.offset = 2;
    overlapped.event = event;
    char buffer[4] = {};
    EXPECT_FALSE(ReadFile(file.get(), buffer, 4, nullptr, &overlapped));
    EXPECT_EQ(GetLastError(), kErrorIoPending);
    EXPECT_EQ(WaitForSingleObject(event, kInfinite), kWaitObject0);
    uint32_t transferred = 0;
    EXPECT_TRUE(GetOverlappedResult(file.get(), &overlapped, &transferred, false));
    EXPECT_EQ(std::string(buffer, transferred), "2345");

    Overlapped write;
    write.offset = 10;
    EXPECT_FALSE(WriteFile(file.get(), "AB", 2, nullptr, &write));
    EXPECT_EQ(GetLastError(), kErrorIoPending);
    EXPECT_TRUE(GetOverlappedResult(file.get(), &write, &transferred, true)); // no event: waits all the same
    EXPECT_EQ(transferred, 2u);

    Overlapped atEnd;
    atEnd.offset = 12;
    atEnd.event = event;
    EXPECT_FALSE(ReadFile(file.get(), buffer, 4, nullptr, &atEnd));
    EXPECT_EQ(GetLastError(), kErrorIoPending);
    EXPECT_FALSE(GetOverlappedResult(file.get(), &atEnd, &transferred, true));
    EXPECT_EQ(GetLastError(), kErrorHandleEof);
    CloseHandle(event);
    char all[16] = {};
    Overlapped whole;
    SetOverlappedCompletion(OverlappedCompletion::Immediate);
    ASSERT_TRUE(ReadFile(file.get(), all, sizeof all, nullptr, &whole));
    EXPECT_STREQ(all, "0123456789AB");
}

TEST_F(FilesOverlapped, HeldCompletionsStayPendingUntilReleased) {
    MakeFile("T:\\f", "0123456789");
    OpenFile file("T:\\f", kGenericRead, kFileFlagOverlapped);
    SetOverlappedCompletion(OverlappedCompletion::Held);
    Overlapped overlapped;
    char buffer[4] = {};
    EXPECT_FALSE(ReadFile(file.get(), buffer, 4, nullptr, &overlapped));
    EXPECT_EQ(GetLastError(), kErrorIoPending);
    uint32_t transferred = 99;
    EXPECT_FALSE(GetOverlappedResult(file.get(), &overlapped, &transferred, false));
    EXPECT_EQ(GetLastError(), kErrorIoIncomplete);
    SetOverlappedCompletion(OverlappedCompletion::Immediate);
    EXPECT_TRUE(GetOverlappedResult(file.get(), &overlapped, &transferred, true));
    EXPECT_EQ(std::string(buffer, transferred), "0123");
}

TEST_F(FilesOverlapped, ARecordOnAPlainHandleCompletesAtOnce) {
    MakeFile("T:\\f", "0123456789");
    OpenFile file("T:\\f", kGenericRead);
    const Handle event = CreateEvent(true, false);
    Overlapped overlapped;
    overlapped.offset = 8;
    overlapped.event = event;
    char buffer[8] = {};
    uint32_t count = 0;
    ASSERT_TRUE(ReadFile(file.get(), buffer, 8, &count, &overlapped));
    EXPECT_EQ(std::string(buffer, count), "89");
    EXPECT_EQ(WaitForSingleObject(event, 0), kWaitObject0);
    EXPECT_EQ(SetFilePointer(file.get(), 0, nullptr, kFileCurrent), 10u);
    CloseHandle(event);
}

TEST_F(FilesCapacity, WritesStopAtTheDriveCapacity) {
    DriveConfig small = Config();
    small.capacityBytes = 4096;
    small.bytesPerSector = 2048;
    ASSERT_TRUE(MapDrive('T', small));
    MakeFile("T:\\a", std::string(1000, 'a'));
    uint64_t freeBytes = 0, total = 0, totalFree = 0;
    ASSERT_TRUE(GetDiskFreeSpaceExA("T:\\", &freeBytes, &total, &totalFree));
    EXPECT_EQ(total, 4096u);
    EXPECT_EQ(freeBytes, 3096u);
    EXPECT_EQ(totalFree, 3096u);
    uint32_t sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    ASSERT_TRUE(
        GetDiskFreeSpaceA("T:\\", &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters));
    EXPECT_EQ(bytesPerSector, 2048u);
    EXPECT_EQ(sectorsPerCluster, 2u);
    EXPECT_EQ(totalClusters, 1u);

    OpenFile file("T:\\b", kGenericWrite);
    const std::string big(3097, 'b');
    uint32_t count = 0;
    EXPECT_FALSE(WriteFile(file.get(), big.data(), static_cast<uint32_t>(big.size()), &count, nullptr));
    EXPECT_EQ(GetLastError(), kErrorDiskFull);
    EXPECT_TRUE(WriteFile(file.get(), big.data(), 3096, &count, nullptr));
    EXPECT_EQ(SetFilePointer(file.get(), 1, nullptr, kFileCurrent), 3097u);
    EXPECT_FALSE(SetEndOfFile(file.get()));
    EXPECT_EQ(GetLastError(), kErrorDiskFull);
}

// Bytes that differ from piece to piece: each 4-byte word holds its own offset, mixed.
std::string Pattern(size_t bytes) {
    std::string out(bytes, '\0');
    for (size_t at = 0; at < bytes; at += 4) {
        const uint32_t word = static_cast<uint32_t>(at) * 2654435761u;
        std::memcpy(out.data() + at, &word, std::min<size_t>(4, bytes - at));
    }
    return out;
}

// Writes bytes [from, to) of content at the handle's pointer in 64 KiB pieces, as the engine writes
// its titles and archives.
void AppendPieces(Handle file, const std::string& content, size_t from, size_t to) {
    constexpr size_t kPiece = 64 * 1024;
    for (size_t at = from; at < to; at += kPiece) {
        const auto length = static_cast<uint32_t>(std::min(kPiece, to - at));
        uint32_t count = 0;
        ASSERT_TRUE(WriteFile(file, content.data() + at, length, &count, nullptr)) << at;
        ASSERT_EQ(count, length);
    }
}

struct HostState {
    uint64_t size = 0;
    uint64_t allocated = 0; // bytes of blocks the host file holds
    time_t modified = 0;
};

HostState StateOf(const std::string& host) {
    struct stat st = {};
    EXPECT_EQ(stat(host.c_str(), &st), 0) << host;
    return HostState{uint64_t(st.st_size), uint64_t(st.st_blocks) * 512, st.st_mtime};
}

// The bytes of blocks a file of size bytes holds when every one of its bytes was written, with room
// for the file system's own blocks of its extent tree; far below the megabytes reserved ahead.
uint64_t WrittenBlocks(const std::string& host, uint64_t size) {
    struct stat st = {};
    EXPECT_EQ(stat(host.c_str(), &st), 0) << host;
    const auto block = uint64_t(st.st_blksize);
    return (size + block - 1) / block * block + 16 * block;
}

std::string HostBytes(const std::string& host) {
    std::ifstream in(host, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// A file that grows by appended pieces holds space ahead of its writes while open, never shows it
// in its size, and after the close holds no block past those written, its bytes and the last-write
// time its writer set intact.
TEST_F(FilesGrowth, AppendedPiecesKeepSizeBytesAndTimesAndGiveBackTheRestAtClose) {
    const std::string content = Pattern(6 * 1024 * 1024 + 1234);
    const std::string host = (Host() / "title.vob").string();
    const Handle file =
        CreateFileA("T:\\title.vob", kGenericWrite, 0, nullptr, kCreateAlways, kFileAttributeNormal, nullptr);
    ASSERT_NE(file, kInvalidHandleValue);
    AppendPieces(file, content, 0, 5 * 1024 * 1024);
    const HostState open = StateOf(host);
    EXPECT_EQ(open.size, 5u * 1024 * 1024);
    EXPECT_GT(open.allocated, WrittenBlocks(host, open.size)); // reserved past the end
    AppendPieces(file, content, 5 * 1024 * 1024, content.size());
    EXPECT_EQ(GetFileSize(file, nullptr), content.size());
    const FileTime stamp = {0x2AC18000, 0x01D5A1B6}; // a time the writer sets before it closes
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &stamp));
    const time_t stamped = StateOf(host).modified;
    ASSERT_TRUE(CloseHandle(file));
    const HostState closed = StateOf(host);
    EXPECT_EQ(closed.size, content.size());
    EXPECT_LE(closed.allocated, WrittenBlocks(host, content.size()));
    EXPECT_EQ(closed.modified, stamped);
    EXPECT_TRUE(HostBytes(host) == content);
}

// An end set after reserved writes: a shorter end gives back everything past it, an end where the
// file ends gives back the reserve and keeps the last-write time, and writes after either still
// append whole.
TEST_F(FilesGrowth, EndsSetAfterReservedWritesKeepBytesAndGiveBackTheReserve) {
    const std::string content = Pattern(9 * 1024 * 1024);
    const std::string host = (Host() / "archive").string();
    const Handle file = CreateFileA("T:\\archive", kGenericRead | kGenericWrite, 0, nullptr, kCreateAlways,
                                    kFileAttributeNormal, nullptr);
    ASSERT_NE(file, kInvalidHandleValue);
    AppendPieces(file, content, 0, 6 * 1024 * 1024);
    const uint32_t cut = 4 * 1024 * 1024 + 100;
    ASSERT_EQ(SetFilePointer(file, int32_t(cut), nullptr, kFileBegin), cut);
    ASSERT_TRUE(SetEndOfFile(file));
    HostState state = StateOf(host);
    EXPECT_EQ(state.size, cut);
    EXPECT_LE(state.allocated, WrittenBlocks(host, cut));

    AppendPieces(file, content, cut, 7 * 1024 * 1024);
    EXPECT_GT(StateOf(host).allocated, WrittenBlocks(host, 7 * 1024 * 1024));
    const struct timespec old[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), old, 0), 0);
    ASSERT_TRUE(SetEndOfFile(file)); // where the file ends
    state = StateOf(host);
    EXPECT_EQ(state.size, 7u * 1024 * 1024);
    EXPECT_LE(state.allocated, WrittenBlocks(host, state.size));
    EXPECT_EQ(state.modified, time_t(1'000'000'000));

    AppendPieces(file, content, 7 * 1024 * 1024, content.size());
    ASSERT_TRUE(CloseHandle(file));
    state = StateOf(host);
    EXPECT_EQ(state.size, content.size());
    EXPECT_LE(state.allocated, WrittenBlocks(host, content.size()));
    EXPECT_TRUE(HostBytes(host) == content);
}

// Two handles appending in turn to one file: the first to close leaves the other's bytes alone, and
// the last to close gives back what both reserved.
TEST_F(FilesGrowth, HandlesAppendingInTurnKeepEveryByte) {
    const std::string content = Pattern(9 * 1024 * 1024 + 17);
    const std::string host = (Host() / "shared").string();
    const Handle first = CreateFileA("T:\\shared", kGenericWrite, kFileShareWrite, nullptr, kCreateAlways,
                                     kFileAttributeNormal, nullptr);
    ASSERT_NE(first, kInvalidHandleValue);
    AppendPieces(first, content, 0, 4 * 1024 * 1024 + 65536);
    const Handle second = CreateFileA("T:\\shared", kGenericWrite, kFileShareWrite, nullptr, kOpenExisting,
                                      kFileAttributeNormal, nullptr);
    ASSERT_NE(second, kInvalidHandleValue);
    ASSERT_EQ(SetFilePointer(second, 4 * 1024 * 1024 + 65536, nullptr, kFileBegin), 4u * 1024 * 1024 + 65536);
    AppendPieces(second, content, 4 * 1024 * 1024 + 65536, 7 * 1024 * 1024);
    ASSERT_EQ(SetFilePointer(first, 7 * 1024 * 1024, nullptr, kFileBegin), 7u * 1024 * 1024);
    AppendPieces(first, content, 7 * 1024 * 1024, 8 * 1024 * 1024);
    ASSERT_TRUE(CloseHandle(first));
    ASSERT_EQ(SetFilePointer(second, 8 * 1024 * 1024, nullptr, kFileBegin), 8u * 1024 * 1024);
    AppendPieces(second, content, 8 * 1024 * 1024, content.size());
    ASSERT_TRUE(CloseHandle(second));
    const HostState state = StateOf(host);
    EXPECT_EQ(state.size, content.size());
    EXPECT_LE(state.allocated, WrittenBlocks(host, content.size()));
    EXPECT_TRUE(HostBytes(host) == content);
}

class FilesKernelCopy : public TestDrive {
protected:
    void TearDown() override {
        SetKernelCopyFailureForTesting(0, 0);
        TestDrive::TearDown();
    }
    // A host file of the drive's folder with the content, opened through the stand-in.
    Handle OpenWith(const char* path, const std::string& relative, const std::string& content,
                    uint32_t access) {
        MakeHostFile(relative, content);
        return CreateFileA(path, access, kFileShareRead, nullptr, kOpenExisting, kFileAttributeNormal,
                           nullptr);
    }
};

// The kernel copies a range between two open files at their offsets, ranges at offsets and lengths of
// whole blocks (a clone where the file system shares extents) and of odd ones alike: exactly those
// bytes arrive, what lay before them stays, the file grows where the range ends past its end, neither
// file pointer moves and no byte goes through WriteFile.
TEST_F(FilesKernelCopy, RangesArriveAtTheirOffsetsWithoutWriteFile) {
    struct Case {
        uint64_t from, to, bytes;
    };
    const Case cases[] = {
        {0, 0, 3 * 1024 * 1024},                   // whole blocks from the start
        {8192, 4096 * 300, 2 * 1024 * 1024 + 100}, // whole-block offsets, a tail of 100 bytes
        {17, 2048 * 3, 1024 * 1024 + 5},           // a sector offset, the source at an odd one
        {5, 9, 1},                                 // one byte
    };
    const std::string source = Pattern(4 * 1024 * 1024);
    const std::string earlier(2048 * 3 + 4096 * 300, 'e');
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.to << " " << c.bytes);
        const Handle from = OpenWith("T:\\source", "source", source, kGenericRead);
        const Handle to = OpenWith("T:\\copy", "copy", earlier.substr(0, c.to), kGenericWrite);
        ASSERT_NE(from, kInvalidHandleValue);
        ASSERT_NE(to, kInvalidHandleValue);
        const WriteFileCalls before = WriteFileCallsForTesting();
        FileRangeCopy moved;
        ASSERT_TRUE(CopyFileRange(from, c.from, to, c.to, c.bytes, &moved)) << GetLastError();
        EXPECT_EQ(WriteFileCallsForTesting().count, before.count);
        EXPECT_EQ(moved.copied, c.bytes);
        EXPECT_LE(moved.cloned, moved.copied);
        EXPECT_EQ(moved.cloned % 2048, 0u);
        EXPECT_EQ(SetFilePointer(from, 0, nullptr, kFileCurrent), 0u);
        EXPECT_EQ(SetFilePointer(to, 0, nullptr, kFileCurrent), 0u);
        CloseHandle(to);
        CloseHandle(from);
        EXPECT_TRUE(HostBytes((Host() / "copy").string()) ==
                    earlier.substr(0, c.to) + source.substr(c.from, c.bytes));
    }
}

// A source that ends inside the range gives what it holds, and says so.
TEST_F(FilesKernelCopy, ASourceThatEndsFirstGivesWhatItHolds) {
    const std::string source = Pattern(100000);
    const Handle from = OpenWith("T:\\source", "source", source, kGenericRead);
    const Handle to = OpenWith("T:\\copy", "copy", "", kGenericWrite);
    FileRangeCopy moved;
    ASSERT_TRUE(CopyFileRange(from, 40000, to, 0, 1 << 20, &moved)) << GetLastError();
    EXPECT_EQ(moved.copied, 60000u);
    CloseHandle(to);
    CloseHandle(from);
    EXPECT_TRUE(HostBytes((Host() / "copy").string()) == source.substr(40000));
}

// What a write of the range would refuse is refused before anything moves, with a write's errors: a
// drive's capacity, the process's file-size limit (no signal ends the process), and handles without
// the access or of no file.
TEST_F(FilesKernelCopy, RefusalsComeBeforeAnyByteMoves) {
    const std::string source = Pattern(64 * 1024);
    const Handle from = OpenWith("T:\\source", "source", source, kGenericRead);
    const Handle readOnly = OpenWith("T:\\other", "other", "x", kGenericRead);
    const Handle to = OpenWith("T:\\copy", "copy", "", kGenericWrite);
    ASSERT_NE(to, kInvalidHandleValue);
    EXPECT_FALSE(CopyFileRange(from, 0, readOnly, 0, 10, nullptr));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_FALSE(CopyFileRange(to, 0, from, 0, 10, nullptr)); // neither reads `to` nor writes `from`
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_FALSE(CopyFileRange(kInvalidHandleValue, 0, to, 0, 10, nullptr));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    {
        const win32_test::FileSizeLimit limit(8192);
        EXPECT_FALSE(CopyFileRange(from, 0, to, 0, source.size(), nullptr));
        EXPECT_EQ(GetLastError(), kErrorFileTooLarge);
    }
    CloseHandle(to);
    CloseHandle(readOnly);
    // A drive's capacity holds for the files opened on it since.
    DriveConfig small = Config();
    small.capacityBytes = source.size() + 1000; // the source and "x" leave 999 bytes
    ASSERT_TRUE(MapDrive('T', small));
    const Handle full =
        CreateFileA("T:\\copy", kGenericWrite, 0, nullptr, kOpenExisting, kFileAttributeNormal, nullptr);
    ASSERT_NE(full, kInvalidHandleValue);
    EXPECT_FALSE(CopyFileRange(from, 0, full, 0, source.size(), nullptr));
    EXPECT_EQ(GetLastError(), kErrorDiskFull);
    EXPECT_EQ(std::filesystem::file_size(Host() / "copy"), 0u);
    EXPECT_TRUE(CopyFileRange(from, 0, full, 0, 999, nullptr)) << GetLastError();
    CloseHandle(full);
    CloseHandle(from);
    EXPECT_TRUE(HostBytes((Host() / "copy").string()) == source.substr(0, 999));
}

// CopyFileA leaves the bytes to the kernel: the copy is the file, and WriteFile carries none of it.
TEST_F(FilesKernelCopy, CopyFileGoesThroughTheKernel) {
    const std::string source = Pattern(5 * 1024 * 1024 + 3);
    MakeHostFile("source", source);
    MakeHostFile("copy", "earlier and longer than nothing");
    const WriteFileCalls before = WriteFileCallsForTesting();
    ASSERT_TRUE(CopyFileA("T:\\source", "T:\\copy", false)) << GetLastError();
    EXPECT_EQ(WriteFileCallsForTesting().count, before.count);
    EXPECT_TRUE(HostBytes((Host() / "copy").string()) == source);
    EXPECT_FALSE(CopyFileA("T:\\source", "T:\\copy", true));
    EXPECT_EQ(GetLastError(), kErrorFileExists);
}

// What the host kernel answers when it cannot copy between two files, or fails in the middle, reaches
// the caller as a write's error would: a refusal is kErrorNotSupported with nothing moved, a failure
// its own error with what arrived before it counted; CopyFileA then moves the bytes through its buffer
// on a refusal, and gives the failure otherwise.
TEST_F(FilesKernelCopy, TheKernelsRefusalsAndFailuresReachTheCaller) {
    struct Case {
        int error;
        uint64_t after;
        uint32_t expected;
    };
    const Case cases[] = {
        {EXDEV, 0, kErrorNotSupported},      // another file system
        {EOPNOTSUPP, 0, kErrorNotSupported}, // a file system without the copy
        {ENOSYS, 0, kErrorNotSupported},     // an older kernel
        {ENOSPC, 1 << 20, kErrorDiskFull},   // the disk filled after a megabyte
        {EIO, 4096, kErrorIoDevice},         // the device failed
    };
    const std::string source = Pattern(3 * 1024 * 1024 + 17);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        SetKernelCopyFailureForTesting(c.error, c.after);
        const Handle from = OpenWith("T:\\source", "source", source, kGenericRead);
        const Handle to = OpenWith("T:\\copy", "copy", "", kGenericWrite);
        FileRangeCopy moved;
        EXPECT_FALSE(CopyFileRange(from, 0, to, 0, source.size(), &moved));
        EXPECT_EQ(GetLastError(), c.expected);
        EXPECT_EQ(moved.copied, c.after);
        EXPECT_EQ(moved.cloned, 0u);
        CloseHandle(to);
        CloseHandle(from);
        EXPECT_TRUE(HostBytes((Host() / "copy").string()) == source.substr(0, c.after));

        const WriteFileCalls before = WriteFileCallsForTesting();
        const bool copied = CopyFileA("T:\\source", "T:\\copy", false);
        EXPECT_EQ(copied, c.expected == kErrorNotSupported);
        if (copied) {
            EXPECT_GE(WriteFileCallsForTesting().bytes - before.bytes, source.size());
            EXPECT_TRUE(HostBytes((Host() / "copy").string()) == source);
        } else {
            EXPECT_EQ(GetLastError(), c.expected);
        }
    }
}

} // namespace
} // namespace win32::filetest
