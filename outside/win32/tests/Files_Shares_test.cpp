// Tests of the file stand-in's network shares, drive strings, completion-routine writes, alertable
// sleeps, executable test and network connections.
#include "Files_TestDrive.h"

#include "base/StreamRest.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Network.h"
#include "outside/win32/Sync.h"
#include "outside/win32/Threads.h"
#include "outside/win32/files/FileErrors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace win32::filetest {
namespace {

using FilesShares = TestDrive;

TEST_F(FilesShares, MappedSharesReachTheirFolders) {
    DriveConfig share = Config();
    // The share gets a host folder of its own and takes its other settings from the test drive.
    share.hostFolder = (top_ / "share").string();
    std::filesystem::create_directory(top_ / "share");
    ASSERT_TRUE(MapShare("\\\\Server\\Share", share));
    MakeFile("\\\\server\\share\\a.txt", "on the share");
    EXPECT_TRUE(std::filesystem::exists(top_ / "share" / "a.txt"));
    // The share was mapped as "\\Server\Share"; server, share and file names are all matched
    // without regard to case.
    EXPECT_EQ(GetFileAttributesA("\\\\SERVER\\SHARE\\A.TXT"), kFileAttributeArchive);
    EXPECT_NE(GetFileAttributesA("\\\\server\\share"), kInvalidFileAttributes) << "the share's root";
    EXPECT_TRUE(CreateDirectoryA("\\\\server\\share\\sub", nullptr));
    FindDataA found;
    const Handle search = FindFirstFileA("\\\\server\\share\\*", &found);
    ASSERT_NE(search, kInvalidHandleValue);
    EXPECT_STREQ(found.fileName, "a.txt") << "a root lists no dot entries";
    FindClose(search);
    uint64_t total = 0;
    EXPECT_TRUE(GetDiskFreeSpaceExA("\\\\server\\share\\", nullptr, &total, nullptr));
    EXPECT_GT(total, 0u);
    char full[kMaxPath];
    EXPECT_GT(GetFullPathNameA("\\\\server\\share\\sub\\..\\a.txt", kMaxPath, full, nullptr), 0u);
    EXPECT_STREQ(full, "\\\\Server\\Share\\a.txt") << "the share as it was mapped";
    // One bit stands for each letter from A: C is bit 2 and T is bit 19.
    EXPECT_EQ(GetLogicalDrives(), (1u << ('C' - 'A')) | (1u << ('T' - 'A'))) << "shares are no drives";

    // Bad forms, unmapped shares, a moved mapping.
    for (const char* bad : {"\\\\server", "\\\\server\\", "\\\\\\share", "\\\\a\\b\\c", "server\\share"})
        EXPECT_FALSE(MapShare(bad, share)) << bad;
    EXPECT_EQ(GetFileAttributesA("\\\\other\\share\\a.txt"), kInvalidFileAttributes);
    EXPECT_EQ(GetLastError(), kErrorBadNetPath);
    // Unmapping ignores case as well. The second call finds nothing to remove, and the path then
    // fails with the same error as a share that was never mapped.
    EXPECT_TRUE(UnmapShare("\\\\server\\SHARE"));
    EXPECT_FALSE(UnmapShare("\\\\server\\share"));
    EXPECT_EQ(GetFileAttributesA("\\\\server\\share\\a.txt"), kInvalidFileAttributes);
    EXPECT_EQ(GetLastError(), kErrorBadNetPath);
}

TEST_F(FilesShares, DriveStringsListTheMappedRoots) {
    // Q is mapped after T yet listed before it: the roots come in letter order.
    ASSERT_TRUE(MapDrive('Q', Config()));
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    // Three roots of four units each, with their terminators, make 12. The extra null that ends
    // the list is written but not counted.
    EXPECT_EQ(GetLogicalDriveStringsA(sizeof buffer, buffer), 12u);
    EXPECT_EQ(std::string(buffer, 13), std::string("C:\\\0Q:\\\0T:\\\0\0", 13));
    std::memset(buffer, 'x', sizeof buffer);
    // A buffer of 12 is one short, and here the answer does count the closing null.
    EXPECT_EQ(GetLogicalDriveStringsA(12, buffer), 13u) << "the size needed";
    EXPECT_EQ(buffer[0], 'x') << "nothing written";
    EXPECT_EQ(GetLogicalDriveStringsA(0, nullptr), 13u);
}

// Collects what the completion routine reports; it is global because the routine is a plain
// function with no state of its own.
std::string g_completions;
// Appends error, byte count and offset, so two bytes written at offset 2 without error read
// "0:2@2;".
void RecordCompletion(uint32_t error, uint32_t count, Overlapped* overlapped) {
    g_completions +=
        std::to_string(error) + ":" + std::to_string(count) + "@" + std::to_string(overlapped->offset) + ";";
}

TEST_F(FilesShares, WriteFileExCompletesOnTheCallersAlertableWait) {
    MakeHostFile("w.bin", "0123456789");
    const Handle file = CreateFileA("T:\\w.bin", kGenericRead | kGenericWrite, 0, nullptr, kOpenExisting,
                                    kFileFlagOverlapped, nullptr);
    ASSERT_NE(file, kInvalidHandleValue);
    // The caller must see the same order whether the write completes at once or later.
    for (const OverlappedCompletion mode :
         {OverlappedCompletion::Immediate, OverlappedCompletion::Deferred}) {
        g_completions.clear();
        SetOverlappedCompletion(mode);
        // The routine reads this record, so it must outlive the alertable sleep that runs the
        // routine.
        Overlapped record;
        record.offset = 2;
        ASSERT_TRUE(WriteFileEx(file, "ab", 2, &record, RecordCompletion));
        EXPECT_EQ(g_completions, "") << "never before an alertable wait";
        // With an infinite wait only the completion can end the sleep; a lost one would hang the
        // test.
        EXPECT_EQ(SleepEx(kInfinite, true), kWaitIoCompletion);
        EXPECT_EQ(g_completions, "0:2@2;");
    }
    // The routine of another thread's write runs on that thread, not here.
    g_completions.clear();
    Overlapped record;
    // The thread is joined before g_completions is read, so the two threads never touch it at the
    // same time.
    std::thread([&] {
        ASSERT_TRUE(WriteFileEx(file, "z", 1, &record, RecordCompletion));
        EXPECT_EQ(SleepEx(kInfinite, true), kWaitIoCompletion);
    }).join();
    EXPECT_EQ(g_completions, "0:1@0;");
    g_completions.clear();
    // Nothing is queued for this thread, so the sleep runs its full time and answers 0.
    EXPECT_EQ(SleepEx(10, true), 0u);
    EXPECT_EQ(g_completions, "");
    SetOverlappedCompletion(OverlappedCompletion::Immediate);
    // A short write reports its count.
    SetShortOverlappedWritesForTesting(1);
    Overlapped shortRecord;
    // With the limit at one byte only "c" is written, yet the call succeeds and the routine gets
    // error 0 with count 1.
    ASSERT_TRUE(WriteFileEx(file, "cd", 2, &shortRecord, RecordCompletion));
    SetShortOverlappedWritesForTesting(0);
    // A timeout of 0 still runs a completion that is already waiting.
    EXPECT_EQ(SleepEx(0, true), kWaitIoCompletion);
    EXPECT_EQ(g_completions, "0:1@0;");
    // Refused at once, no routine: no record, no routine, a handle without overlapped I/O.
    EXPECT_FALSE(WriteFileEx(file, "x", 1, nullptr, RecordCompletion));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    EXPECT_FALSE(WriteFileEx(file, "x", 1, &record, nullptr));
    MakeHostFile("plain.bin", "");
    const Handle plain = CreateFileA("T:\\plain.bin", kGenericWrite, 0, nullptr, kOpenExisting, 0, nullptr);
    ASSERT_NE(plain, kInvalidHandleValue);
    EXPECT_FALSE(WriteFileEx(plain, "x", 1, &record, RecordCompletion));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    EXPECT_TRUE(CloseHandle(plain));
    EXPECT_FALSE(WriteFileEx(kInvalidHandleValue, "x", 1, &record, RecordCompletion));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    // None of the refused calls left a completion behind.
    EXPECT_EQ(SleepEx(0, true), 0u);
    EXPECT_TRUE(CloseHandle(file));
    std::ifstream in(Host() / "w.bin", std::ios::binary);
    // Both loop passes put "ab" at offset 2, the thread put "z" at 0, and the short write replaced
    // that with "c".
    EXPECT_EQ(std::string(streamrest::ReadRest(in)), "c1ab456789");
}

TEST_F(FilesShares, ProgramFilesAreKnownByTheirHeaders) {
    std::string program(0x80, '\0');
    program[0] = 'M';
    program[1] = 'Z';
    // The four bytes at 0x3C hold the offset of the PE header, low byte first; the other three are
    // already zero.
    program[0x3C] = 0x40;
    // The length is given because the signature holds null characters, at which a plain literal
    // would end.
    program.replace(0x40, 4, std::string("PE\0\0", 4));
    MakeHostFile("prog.dat", program);
    std::string dos = program;
    // The "MZ" start stays, but the signature now begins "PX".
    dos[0x41] = 'X';
    MakeHostFile("dos.exe", dos);
    std::string far = program;
    // The offset becomes 0x7F0000F0, far beyond the 0x80 bytes of the file.
    far[0x3C] = char(0xF0);
    far[0x3F] = 0x7F;
    MakeHostFile("far.exe", far);
    // Two bytes end long before the offset field at 0x3C.
    MakeHostFile("short.exe", "MZ");
    // Starts at a value that is not the expected type, so the check proves the call wrote it.
    uint32_t type = 99;
    EXPECT_TRUE(GetBinaryTypeA("T:\\prog.dat", &type)) << "the name does not count";
    EXPECT_EQ(type, kScs32BitBinary);
    for (const char* other : {"T:\\dos.exe", "T:\\far.exe", "T:\\short.exe"}) {
        EXPECT_FALSE(GetBinaryTypeA(other, &type)) << other;
        EXPECT_EQ(GetLastError(), kErrorBadExeFormat);
    }
    EXPECT_FALSE(GetBinaryTypeA("T:\\missing.exe", &type));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

TEST_F(FilesShares, NetworkConnectionsAreNotSupported) {
    NetResourceA resource;
    resource.localName = "D:";
    resource.remoteName = "\\\\server\\share";
    // The error is both the return value and the last error, and no drive D: appears.
    EXPECT_EQ(WNetAddConnection2A(&resource, nullptr, nullptr, 0), kErrorNotSupported);
    EXPECT_EQ(GetLastError(), kErrorNotSupported);
    EXPECT_EQ(GetLogicalDrives() & (1u << ('D' - 'A')), 0u);
    EXPECT_EQ(WNetCancelConnection2A("D:", 0, true), kErrorNotSupported);
}

} // namespace
} // namespace win32::filetest
