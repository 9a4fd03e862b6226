// Tests of the Windows file stand-in's drive table, volume calls, device control and system texts.
#include "outside/win32/files/DeviceControl.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/tests/Files_TestDrive.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace win32::filetest {
namespace {

using FilesDrives = TestDrive;
using FilesDeviceControl = TestDrive;

// The fixture has T mapped before the test starts, and C is present too, so the expected masks
// hold both letters beside the D mapped here.
TEST_F(FilesDrives, TheTableAnswersLettersAndTypes) {
    DriveConfig cd = Config();
    cd.driveType = kDriveCdrom;
    cd.mediumPresent = false;
    ASSERT_TRUE(MapDrive('d', cd));
    EXPECT_FALSE(MapDrive('1', cd));
    DriveConfig relative = Config();
    relative.hostFolder = "relative/folder";
    EXPECT_FALSE(MapDrive('R', relative));
    // Bit n stands for the n-th letter counted from A at 0: C is bit 2, D bit 3, T bit 19. D shows
    // up although it was mapped as 'd', and the refused '1' and 'R' add no bit.
    EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3) | (1u << 19));
    struct Row {
        const char* root;
        uint32_t type;
    };
    // A root counts with or without its closing backslash. Text after the backslash or a missing
    // colon gives the same answer as an unmapped letter, kDriveNoRootDir, and a null root is
    // accepted.
    const Row rows[] = {{"T:\\", kDriveFixed},     {"t:", kDriveFixed},        {"D:\\", kDriveCdrom},
                        {"Q:\\", kDriveNoRootDir}, {"T:\\x", kDriveNoRootDir}, {"T", kDriveNoRootDir},
                        {nullptr, kDriveFixed}};
    for (const Row& row : rows)
        EXPECT_EQ(GetDriveTypeA(row.root), row.type) << (row.root ? row.root : "null");
    EXPECT_TRUE(UnmapDrive('D'));
    // The first call took the letter out of the table, so the second finds nothing to remove and
    // returns false.
    EXPECT_FALSE(UnmapDrive('D'));
    // The reset drops T as well, which the fixture had mapped; C alone is left and a null root
    // still answers.
    ResetDrives();
    EXPECT_EQ(GetLogicalDrives(), 1u << 2);
    EXPECT_EQ(GetDriveTypeA(nullptr), kDriveFixed);
}

TEST_F(FilesDrives, VolumeInformation) {
    char label[32];
    char name[32];
    uint32_t serial = 0, longest = 0, flags = 0;
    ASSERT_TRUE(
        GetVolumeInformationA("T:\\", label, sizeof label, &serial, &longest, &flags, name, sizeof name));
    EXPECT_STREQ(label, "TESTVOL");
    EXPECT_STREQ(name, "NTFS");
    EXPECT_EQ(serial, Config().serialNumber);
    EXPECT_EQ(longest, 255u);
    EXPECT_EQ(flags, Config().fileSystemFlags);
    // Each output is optional: null pointers with size 0 still succeed.
    EXPECT_TRUE(GetVolumeInformationA("T:\\", nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0));

    DriveConfig empty = Config();
    empty.driveType = kDriveCdrom;
    empty.mediumPresent = false;
    ASSERT_TRUE(MapDrive('D', empty));
    struct Row {
        const char* root;
        uint32_t labelSize;
        uint32_t error;
    };
    // This call is stricter than GetDriveTypeA: "T:" without the backslash is an invalid name
    // here. The last row is one byte short, since "TESTVOL" has 7 characters and needs 8 with its
    // terminator.
    const Row rows[] = {{"D:\\", sizeof label, kErrorNotReady},
                        {"Q:\\", sizeof label, kErrorPathNotFound},
                        {"T:", sizeof label, kErrorInvalidName},
                        {"T:\\x", sizeof label, kErrorInvalidName},
                        {"T:\\", 7, kErrorBadLength}};
    for (const Row& row : rows) {
        EXPECT_FALSE(
            GetVolumeInformationA(row.root, label, row.labelSize, nullptr, nullptr, nullptr, nullptr, 0));
        EXPECT_EQ(GetLastError(), row.error) << row.root;
    }
}

TEST_F(FilesDrives, FreeSpaceOfTheHostAndTheSystemFolder) {
    uint64_t freeBytes = 0, total = 0;
    ASSERT_TRUE(GetDiskFreeSpaceExA("T:\\", &freeBytes, &total, nullptr));
    // The figures come from the host's disk, so just their relation can be checked, not exact
    // values.
    EXPECT_GT(total, 0u);
    EXPECT_LE(freeBytes, total);
    // The path may name a folder below the root, but that folder has to exist.
    EXPECT_FALSE(GetDiskFreeSpaceExA("T:\\missing\\", &freeBytes, &total, nullptr));
    EXPECT_EQ(GetLastError(), kErrorPathNotFound);
    // A volume that does not report its sizes.
    DriveConfig silent = Config();
    // A drive with unknown sizes fails both free-space calls instead of answering with zeros.
    silent.sizesKnown = false;
    ASSERT_TRUE(MapDrive('S', silent));
    EXPECT_FALSE(GetDiskFreeSpaceExA("S:\\", &freeBytes, &total, nullptr));
    EXPECT_EQ(GetLastError(), kErrorNotSupported);
    uint32_t clusters = 0;
    EXPECT_FALSE(GetDiskFreeSpaceA("S:\\", nullptr, nullptr, &clusters, nullptr));
    EXPECT_TRUE(UnmapDrive('S'));
    char system[64];
    // On success the result is the length without the terminator: 3 for "C:\", 7 for "WINDOWS", 1
    // for the backslash and 8 for "system32" make 19.
    EXPECT_EQ(GetSystemDirectoryA(system, sizeof system), 19u);
    EXPECT_STREQ(system, "C:\\WINDOWS\\system32");
    // With 19 bytes the terminator does not fit, so the result turns into the size needed, 19 + 1
    // = 20. A caller tells the cases apart by comparing the result with its buffer size.
    EXPECT_EQ(GetSystemDirectoryA(system, 19), 20u);
}

TEST_F(FilesDeviceControl, LockUnlockAndDismountAreRecorded) {
    // The log outlives single calls and is compared entry by entry below, so it has to start
    // empty.
    ClearDeviceControlLog();
    const Handle volume = CreateFileA("\\\\.\\t:", kGenericRead, kFileShareRead | kFileShareWrite, nullptr,
                                      kOpenExisting, 0, nullptr);
    ASSERT_NE(volume, kInvalidHandleValue);
    // This handle shares nothing while the first is open for reading, yet it must open: the log
    // expected below holds two calls made through it.
    const Handle other =
        CreateFileA("\\\\.\\T:", kGenericRead | kGenericWrite, 0, nullptr, kOpenExisting, 0, nullptr);
    // Starting at 99 shows that a successful call really writes 0 here.
    uint32_t returned = 99;
    EXPECT_TRUE(DeviceIoControl(volume, kFsctlLockVolume, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(returned, 0u);
    // While locked, another handle cannot lock and files cannot be opened.
    EXPECT_FALSE(DeviceIoControl(other, kFsctlLockVolume, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(CreateFileA("T:\\f", kGenericWrite, 0, nullptr, kCreateNew, 0, nullptr), kInvalidHandleValue);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    // The lock belongs to the handle that took it; through another handle the volume counts as not
    // locked.
    EXPECT_FALSE(DeviceIoControl(other, kFsctlUnlockVolume, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(GetLastError(), kErrorNotLocked);
    // Dismounting keeps the lock, so the unlock after it still succeeds.
    EXPECT_TRUE(DeviceIoControl(volume, kFsctlDismountVolume, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_TRUE(DeviceIoControl(volume, kFsctlUnlockVolume, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_FALSE(DeviceIoControl(volume, 0x12345, nullptr, 0, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(GetLastError(), kErrorInvalidFunction);

    const std::vector<DeviceControlCall> log = GetDeviceControlLog();
    // Refused calls are logged like successful ones, in call order, with the error the caller saw
    // or 0. The letter is 'T' even for the handle opened as "t:", and the access is that of the
    // handle used.
    const DeviceControlCall expected[] = {
        {'T', kGenericRead, kFsctlLockVolume, true, 0},
        {'T', kGenericRead | kGenericWrite, kFsctlLockVolume, false, kErrorAccessDenied},
        {'T', kGenericRead | kGenericWrite, kFsctlUnlockVolume, false, kErrorNotLocked},
        {'T', kGenericRead, kFsctlDismountVolume, true, 0},
        {'T', kGenericRead, kFsctlUnlockVolume, true, 0},
        {'T', kGenericRead, 0x12345, false, kErrorInvalidFunction},
    };
    // The loop indexes expected by the log's length, so a mismatch has to end the test here.
    ASSERT_EQ(log.size(), std::size(expected));
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].driveLetter, expected[i].driveLetter) << i;
        EXPECT_EQ(log[i].access, expected[i].access) << i;
        EXPECT_EQ(log[i].controlCode, expected[i].controlCode) << i;
        EXPECT_EQ(log[i].succeeded, expected[i].succeeded) << i;
        EXPECT_EQ(log[i].error, expected[i].error) << i;
    }
    CloseHandle(other);
    CloseHandle(volume);
}

TEST_F(FilesDeviceControl, OpenFilesKeepTheVolumeFromLockingAndClosingUnlocks) {
    MakeFile("T:\\f", "x");
    const Handle file =
        CreateFileA("T:\\f", kGenericRead, kFileShareRead, nullptr, kOpenExisting, 0, nullptr);
    const Handle volume =
        CreateFileA("\\\\.\\T:", kGenericRead, kFileShareRead, nullptr, kOpenExisting, 0, nullptr);
    // One open file on the drive is enough to refuse the lock, even a file opened just for
    // reading. The byte count pointer may be null.
    EXPECT_FALSE(DeviceIoControl(volume, kFsctlLockVolume, nullptr, 0, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    CloseHandle(file);
    EXPECT_TRUE(DeviceIoControl(volume, kFsctlLockVolume, nullptr, 0, nullptr, 0, nullptr, nullptr));
    CloseHandle(volume); // gives the lock up
    const Handle again = CreateFileA("T:\\f", kGenericRead, 0, nullptr, kOpenExisting, 0, nullptr);
    EXPECT_NE(again, kInvalidHandleValue);
    // Volume codes work on volume handles; a handle of a file on the same drive gets
    // kErrorInvalidFunction.
    EXPECT_FALSE(DeviceIoControl(again, kFsctlLockVolume, nullptr, 0, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), kErrorInvalidFunction);
    CloseHandle(again);
    // Opening an unmapped letter as a volume reports kErrorFileNotFound, where
    // GetVolumeInformationA reports kErrorPathNotFound for it.
    EXPECT_EQ(CreateFileA("\\\\.\\Q:", kGenericRead, 0, nullptr, kOpenExisting, 0, nullptr),
              kInvalidHandleValue);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

TEST(FilesErrors, ErrnoTranslation) {
    struct Row {
        int errnoValue;
        uint32_t error;
    };
    // Several errno values may share one result, as EACCES and EPERM do. The last two rows pin the
    // fallback: 0 and the untranslated EPROTO both give 31.
    const Row rows[] = {
        {ENOENT, 2},   {ENOTDIR, 3}, {EACCES, 5}, {EPERM, 5},          {EEXIST, 183}, {ENOTEMPTY, 145},
        {ENOSPC, 112}, {EXDEV, 17},  {EROFS, 19}, {ENAMETOOLONG, 206}, {EBADF, 6},    {EINVAL, 87},
        {EMFILE, 4},   {EIO, 1117},  {0, 31},     {EPROTO, 31},
    };
    for (const Row& row : rows) EXPECT_EQ(ErrorFromErrno(row.errnoValue), row.error) << row.errnoValue;
}

TEST(FilesErrors, SystemMessageTexts) {
    char buffer[128];
    const uint32_t length = FormatMessageA(kFormatMessageFromSystem | kFormatMessageIgnoreInserts, nullptr,
                                           kErrorNoMoreFiles, 0, buffer, sizeof buffer, nullptr);
    // The check below steps back two characters from the end, so a shorter text has to stop the
    // test first.
    ASSERT_GT(length, 2u);
    EXPECT_EQ(length, std::strlen(buffer));
    EXPECT_STREQ(buffer + length - 2, "\r\n");
    EXPECT_EQ(FormatMessageA(kFormatMessageFromSystem, nullptr, 4242, 0, buffer, sizeof buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), kErrorMrMidNotFound);
    // A text that does not fit in 4 bytes is not cut short: the call fails with 0.
    EXPECT_EQ(FormatMessageA(kFormatMessageFromSystem, nullptr, kErrorNoMoreFiles, 0, buffer, 4, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), kErrorInsufficientBuffer);
    // Without kFormatMessageFromSystem no source for the text is named, and the call is refused.
    EXPECT_EQ(FormatMessageA(0, nullptr, kErrorNoMoreFiles, 0, buffer, sizeof buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
}

} // namespace
} // namespace win32::filetest
