// Tests of the Windows file stand-in's attributes, times and named streams.
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/FileTimes.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/tests/Files_TestDrive.h"
#include "outside/win32/tests/ForeignFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <time.h>
#include <vector>

namespace win32::filetest {
namespace {

using FilesAttributes = TestDrive;
using FilesTimes = TestDrive;
using FilesStreams = TestDrive;

// Exercises the file calls on drive T:, which stands on the host folder Host(), and compares their
// answers with what the host folder and the stream store really hold. File times pass through At
// and ValueOf as 64-bit counts of 100 nanoseconds, mostly as offsets from k2000. Streams live in
// the store, in one folder per file named by device and inode, so several tests stat the host file
// and build that name themselves. The last error is read straight after the call that failed,
// before another call can replace it.
constexpr uint64_t k2000 = 125911584000000000; // 2000-01-01 00:00:00 UTC as a file time

// The first cast keeps the low 32 bits and the shift brings down the high ones: 0x100000002 gives
// low 2 and high 1.
FileTime At(uint64_t value) {
    return FileTime{static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)};
}
// The high half is widened first, because shifting a 32-bit value by 32 is undefined.
uint64_t ValueOf(const FileTime& time) {
    return (uint64_t{time.highDateTime} << 32) | time.lowDateTime;
}

// Gives the first match only, so callers pass an exact name. A failed search is recorded without
// ending the test, and the caller then gets the record as it was initialised.
FindDataA Find(const char* path) {
    FindDataA found;
    const Handle search = FindFirstFileA(path, &found);
    EXPECT_NE(search, kInvalidHandleValue) << path << " error " << GetLastError();
    if (search != kInvalidHandleValue) FindClose(search);
    return found;
}

TEST_F(FilesAttributes, BitsAreStoredAndReadBack) {
    MakeFile("T:\\f", "x");
    ASSERT_TRUE(CreateDirectoryA("T:\\d", nullptr));
    EXPECT_EQ(GetFileAttributesA("T:\\f"), kFileAttributeArchive);
    EXPECT_EQ(GetFileAttributesA("T:\\d"), kFileAttributeDirectory);
    struct Row {
        uint32_t set;
        uint32_t file;
        uint32_t folder;
    };
    // The folder column is the file column plus the folder bit 0x10: hidden 0x2 and archive 0x20
    // give 0x22 for the file and 0x32 for the folder. Normal stands for a file with no other bit,
    // so a folder never shows it.
    const Row rows[] = {
        {kFileAttributeHidden | kFileAttributeSystem, 0x6, 0x16},
        {kFileAttributeHidden | kFileAttributeArchive, 0x22, 0x32},
        {kFileAttributeNormal, kFileAttributeNormal, kFileAttributeDirectory},
        {kFileAttributeDirectory | kFileAttributeHidden, 0x2, 0x12}, // the folder bit is not settable
        {0x40 | kFileAttributeSystem, 0x4, 0x14},                    // unknown bits are ignored
        {0, kFileAttributeNormal, kFileAttributeDirectory},
    };
    // The rows run on the same file and folder without a reset, so a bit left over from an earlier
    // row would show up in the next one.
    for (const Row& row : rows) {
        ASSERT_TRUE(SetFileAttributesA("T:\\f", row.set));
        ASSERT_TRUE(SetFileAttributesA("T:\\d", row.set));
        EXPECT_EQ(GetFileAttributesA("T:\\f"), row.file) << row.set;
        EXPECT_EQ(GetFileAttributesA("T:\\d"), row.folder) << row.set;
    }
}

TEST_F(FilesAttributes, ReadOnlyIsEnforcedEvenForTheSuperUser) {
    MakeFile("T:\\f", "data");
    ASSERT_TRUE(SetFileAttributesA("T:\\f", kFileAttributeReadonly));
    EXPECT_EQ(GetFileAttributesA("T:\\f"), kFileAttributeReadonly); // the set replaces every bit
    struct stat st;
    ASSERT_EQ(stat((Host() / "f").c_str(), &st), 0);
    // The mask covers the write bits of owner, group and others: the attribute also reaches the
    // host's mode.
    EXPECT_EQ(st.st_mode & 0222, 0u);

    // The host lets the super user write whatever the mode says, so this refusal has to come from
    // the attribute and not from the host's open.
    EXPECT_EQ(CreateFileA("T:\\f", kGenericWrite, 0, nullptr, kOpenExisting, 0, nullptr),
              kInvalidHandleValue);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    // Asks only to read, but creating always would empty the existing file, so the attribute must
    // block it too. The content check below shows that nothing was cut.
    EXPECT_EQ(CreateFileA("T:\\f", kGenericRead, 0, nullptr, kCreateAlways, 0, nullptr), kInvalidHandleValue);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_FALSE(DeleteFileA("T:\\f"));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_EQ(ReadAll("T:\\f"), "data");

    // Setting the archive bit alone drops read-only, after which opening for writing and deleting
    // work again.
    ASSERT_TRUE(SetFileAttributesA("T:\\f", kFileAttributeArchive));
    const Handle file = CreateFileA("T:\\f", kGenericWrite, 0, nullptr, kOpenExisting, 0, nullptr);
    ASSERT_NE(file, kInvalidHandleValue);
    CloseHandle(file);
    EXPECT_TRUE(DeleteFileA("T:\\f"));
}

TEST_F(FilesAttributes, NewFilesTakeTheAttributesOfTheirFlags) {
    const Handle file = CreateFileA("T:\\h", kGenericWrite, 0, nullptr, kCreateNew,
                                    kFileAttributeHidden | kFileAttributeReadonly, nullptr);
    ASSERT_NE(file, kInvalidHandleValue);
    uint32_t written = 0;
    EXPECT_TRUE(WriteFile(file, "ab", 2, &written, nullptr)); // the creating handle still writes
    CloseHandle(file);
    // Exactly the two bits asked for; the archive bit is not added to them.
    EXPECT_EQ(GetFileAttributesA("T:\\h"), kFileAttributeHidden | kFileAttributeReadonly);
}

TEST_F(FilesAttributes, FoldersCannotBeOpened) {
    ASSERT_TRUE(CreateDirectoryA("T:\\d", nullptr));
    // Sharing is wide open here, so the refusal can only be due to the path being a folder.
    for (const uint32_t access : {kGenericWrite, kGenericRead}) {
        EXPECT_EQ(CreateFileA("T:\\d", access, kFileShareRead | kFileShareWrite, nullptr, kOpenExisting, 0,
                              nullptr),
                  kInvalidHandleValue);
        EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    }
    EXPECT_EQ(CreateFileA("T:\\", kGenericRead, 0, nullptr, kOpenExisting, 0, nullptr), kInvalidHandleValue);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
}

TEST_F(FilesTimes, SetTimesReadBackThroughSearches) {
    MakeFile("T:\\f", "x");
    const Handle file =
        CreateFileA("T:\\f", kGenericWrite, kFileShareWrite, nullptr, kOpenExisting, 0, nullptr);
    ASSERT_NE(file, kInvalidHandleValue);
    // 1234567 units are 0.1234567 seconds, so the last digit survives only if the time is kept to
    // the full 100 nanoseconds. Linux has no call that sets a file's birth time, so this one must
    // be stored apart from it.
    const FileTime creation = At(k2000 + 1234567);
    // 10'000'000 units make a second, so this is one hour past k2000; the write time below is two
    // hours and 10 microseconds past it.
    const FileTime access = At(k2000 + 10'000'000ull * 3600);
    const FileTime write = At(k2000 + 10'000'000ull * 7200 + 100);
    ASSERT_TRUE(SetFileTime(file, &creation, &access, &write));
    CloseHandle(file);
    const FindDataA found = Find("T:\\f");
    EXPECT_EQ(ValueOf(found.creationTime), ValueOf(creation));
    EXPECT_EQ(ValueOf(found.lastAccessTime), ValueOf(access));
    EXPECT_EQ(ValueOf(found.lastWriteTime), ValueOf(write));

    // One time at a time; null and 0 leave the others.
    const Handle again = CreateFileA("T:\\f", kGenericWrite, 0, nullptr, kOpenExisting, 0, nullptr);
    const FileTime zero;
    const FileTime later = At(k2000 + 50'000'000);
    // The creation time is left out by null and the access time by a zero value; only the write
    // time moves, to five seconds past k2000.
    ASSERT_TRUE(SetFileTime(again, nullptr, &zero, &later));
    CloseHandle(again);
    const FindDataA after = Find("T:\\f");
    EXPECT_EQ(ValueOf(after.creationTime), ValueOf(creation));
    EXPECT_EQ(ValueOf(after.lastAccessTime), ValueOf(access));
    EXPECT_EQ(ValueOf(after.lastWriteTime), ValueOf(later));
}

TEST_F(FilesTimes, OpenFilesAnswerTheTimesSet) {
    MakeFile("T:\\f", "x");
    const Handle writer = CreateFileA("T:\\f", kGenericWrite, 0, nullptr, kOpenExisting, 0, nullptr);
    ASSERT_NE(writer, kInvalidHandleValue);
    const FileTime creation = At(k2000 + 7654321);
    const FileTime access = At(k2000 + 10'000'000ull * 60);
    const FileTime write = At(k2000 + 10'000'000ull * 120);
    ASSERT_TRUE(SetFileTime(writer, &creation, &access, &write));
    CloseHandle(writer);
    const Handle reader =
        CreateFileA("T:\\f", kGenericRead, kFileShareRead, nullptr, kOpenExisting, 0, nullptr);
    ASSERT_NE(reader, kInvalidHandleValue);
    FileTime times[3];
    // The outputs come in the order creation, last access, last write.
    ASSERT_TRUE(GetFileTime(reader, &times[0], &times[1], &times[2]));
    EXPECT_EQ(ValueOf(times[0]), ValueOf(creation));
    EXPECT_EQ(ValueOf(times[1]), ValueOf(access));
    EXPECT_EQ(ValueOf(times[2]), ValueOf(write));
    // Each output may be left out, even all three at once.
    EXPECT_TRUE(GetFileTime(reader, nullptr, nullptr, nullptr));
    CloseHandle(reader);
    // Times are answered for open handles only, so the closed one is refused although the file is
    // still there.
    EXPECT_FALSE(GetFileTime(reader, &times[0], nullptr, nullptr));
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
}

TEST_F(FilesTimes, ReadsKeepTheLastAccessTime) {
    MakeFile("T:\\f", "content");
    const Handle writer = CreateFileA("T:\\f", kGenericWrite, 0, nullptr, kOpenExisting, 0, nullptr);
    const FileTime backup = At(k2000);
    // An access time far older than the write time is the case in which a relatime mount would
    // renew it at the next read.
    ASSERT_TRUE(SetFileTime(writer, nullptr, &backup, nullptr));
    CloseHandle(writer);
    EXPECT_EQ(ReadAll("T:\\f"), "content");
    // ReadAll has opened and read the file in between, so an unchanged value means that the read
    // either left the time alone or put it back.
    EXPECT_EQ(ValueOf(Find("T:\\f").lastAccessTime), k2000);
}

TEST_F(FilesTimes, SettingTimesNeedsWriteAccess) {
    MakeFile("T:\\f", "");
    const Handle reader = CreateFileA("T:\\f", kGenericRead, 0, nullptr, kOpenExisting, 0, nullptr);
    const FileTime time = At(k2000);
    // The handle was opened for reading only, and changing a time counts as writing.
    EXPECT_FALSE(SetFileTime(reader, nullptr, nullptr, &time));
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    CloseHandle(reader);
}

TEST(FilesTimeConversions, SplitAndJoin) {
    struct Row {
        uint64_t value;
        SystemTime time; // year, month, dayOfWeek, day, hour, minute, second, ms
    };
    // Weekdays count from Sunday as 0. In the fourth row 59 days after 1 January is 29 February,
    // 3723 seconds are 1:02:03 and 4'560'000 units are 456 ms; Saturday 6 plus 59 days, modulo 7,
    // gives Tuesday 2. The last row is one unit short of 366 days, the final moment of the leap
    // year.
    const Row rows[] = {
        {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
        {116444736000000000, {1970, 1, 4, 1, 0, 0, 0, 0}},
        {k2000, {2000, 1, 6, 1, 0, 0, 0, 0}},
        {k2000 + 10'000'000ull * (59 * 86400 + 3723) + 4'560'000, {2000, 2, 2, 29, 1, 2, 3, 456}},
        {k2000 + 10'000'000ull * 86400 * 366 - 1, {2000, 12, 0, 31, 23, 59, 59, 999}},
    };
    for (const Row& row : rows) {
        SystemTime split;
        const FileTime value = At(row.value);
        ASSERT_TRUE(FileTimeToSystemTime(&value, &split)) << row.value;
        EXPECT_EQ(split.year, row.time.year);
        EXPECT_EQ(split.month, row.time.month);
        EXPECT_EQ(split.dayOfWeek, row.time.dayOfWeek) << row.value;
        EXPECT_EQ(split.day, row.time.day);
        EXPECT_EQ(split.hour, row.time.hour);
        EXPECT_EQ(split.minute, row.time.minute);
        EXPECT_EQ(split.second, row.time.second);
        EXPECT_EQ(split.milliseconds, row.time.milliseconds);
        FileTime joined;
        ASSERT_TRUE(SystemTimeToFileTime(&row.time, &joined));
        // The last row ends in 9999 units below the millisecond, so its joined value is 9999
        // lower.
        EXPECT_EQ(ValueOf(joined), row.value - row.value % 10'000); // below a millisecond is dropped
    }
    // In turn: a year before the 1601 start, 29 February in 2100 (divisible by 100 but not by 400,
    // so no leap year), month 13, hour 24 and millisecond 1000.
    const SystemTime bad[] = {
        {1600, 12, 0, 31, 0, 0, 0, 0}, {2100, 2, 0, 29, 0, 0, 0, 0},   {2000, 13, 0, 1, 0, 0, 0, 0},
        {2000, 1, 0, 1, 24, 0, 0, 0},  {2000, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const SystemTime& time : bad) {
        FileTime joined;
        EXPECT_FALSE(SystemTimeToFileTime(&time, &joined));
        EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    }
    // The top bit is set, so the value would be negative as a signed 64-bit number; such times are
    // refused.
    const FileTime tooLate = At(0x8000000000000000u);
    SystemTime split;
    EXPECT_FALSE(FileTimeToSystemTime(&tooLate, &split));
}

TEST(FilesTimeConversions, LocalTimeUsesTheZoneOffset) {
    const char* saved = std::getenv("TZ");
    // Copied before setenv, which may invalidate the text that getenv pointed to. Later the old
    // pointer is only compared with null.
    const std::string savedZone = saved != nullptr ? saved : "";
    setenv("TZ", "UTC-2", 1); // two hours east of UTC
    tzset();
    const FileTime utc = At(k2000);
    FileTime local;
    // A failure here must not end the test, because the zone still has to be restored below.
    EXPECT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    EXPECT_EQ(ValueOf(local), k2000 + 2 * 3600 * 10'000'000ull);
    // An unset TZ means the system's own zone and an empty one means UTC, so a variable that was
    // not set has to be removed again, not set to nothing.
    if (saved != nullptr) {
        setenv("TZ", savedZone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(FilesStreams, StreamsAreKeptOutsideTheFolderAndFollowTheFile) {
    MakeFile("T:\\f.txt", "data");
    MakeFile("T:\\f.txt:Afp_AfpInfo", std::string(32, 'i'));
    EXPECT_EQ(ReadAll("T:\\f.txt"), "data");
    // Both the file name and the stream name match without regard to case.
    EXPECT_EQ(ReadAll("T:\\F.TXT:afp_afpinfo"), std::string(32, 'i'));
    // The type suffix :$DATA names the same stream as the path without it.
    EXPECT_EQ(ReadAll("T:\\f.txt:Afp_AfpInfo:$DATA"), std::string(32, 'i'));

    // A search for a stream path answers file and stream name together, with the stream's size and
    // not the 4 bytes of the file.
    const FindDataA stream = Find("T:\\f.txt:Afp_AfpInfo");
    EXPECT_STREQ(stream.fileName, "f.txt:Afp_AfpInfo");
    EXPECT_EQ(stream.fileSizeLow, 32u);
    EXPECT_EQ(GetFileAttributesA("T:\\f.txt:Afp_AfpInfo"), kFileAttributeArchive);

    // Unlisted: the folder holds the file alone, on the host and in searches.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(Host()), std::filesystem::directory_iterator()), 1);
    FindDataA found;
    const Handle search = FindFirstFileA("T:\\*", &found);
    ASSERT_NE(search, kInvalidHandleValue);
    // The drive's root lists no dot entries, so the first match is already the file.
    EXPECT_STREQ(found.fileName, "f.txt");
    EXPECT_FALSE(FindNextFileA(search, &found));
    FindClose(search);

    // Kept on rename, removed on delete.
    ASSERT_TRUE(MoveFileExA("T:\\f.txt", "T:\\g.txt", 0));
    // The key is made of device and inode, which a rename within one file system keeps.
    EXPECT_EQ(ReadAll("T:\\g.txt:Afp_AfpInfo"), std::string(32, 'i'));
    ASSERT_TRUE(DeleteFileA("T:\\g.txt"));
    // The emptied key folder has to go as well, not just the stream inside it.
    EXPECT_TRUE(std::filesystem::is_empty(StreamStore()));
}

// A process that ends leaves in the store the streams of its files that are still where they were (and
// of those it moved through the file calls), and none of those the host deleted or moved behind its back.
TEST_F(FilesStreams, AProcessThatEndsTakesTheStreamsOfItsGoneFilesAway) {
    const std::filesystem::path folder = Host() / "run";
    std::filesystem::create_directory(folder);
    // The probe runs as a process of its own, because the clean-up under test happens when a
    // process ends. The variable points it at this test's store, and the quotes keep paths with
    // spaces whole.
    const std::string command = "CORVANE_WIN32_STREAMS='" + StreamStore().string() + "' '" +
                                std::string(STREAM_STORE_PROBE) + "' '" + folder.string() + "'";
    // A nonzero status means the probe itself failed, and the store would then tell nothing.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The key folders are named by the device and inode of their files, in hexadecimal.
    const auto key = [](const std::filesystem::path& file) {
        struct stat st {};
        // EXPECT and not ASSERT, since a failed ASSERT returns without a value and this lambda
        // returns a string.
        EXPECT_EQ(lstat(file.c_str(), &st), 0) << file;
        char name[64];
        // Device 0x801 and inode 0x1a2b give "801-1a2b". The casts fit the arguments to %llx
        // whatever width the two types have.
        std::snprintf(name, sizeof name, "%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino));
        return std::string(name);
    };
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(StreamStore()))
        kept.push_back(entry.path().filename().string());
    // Folder iteration has no fixed order and inode numbers follow no name order, so both lists
    // are sorted before they are compared.
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> expected = {key(folder / "kept.txt"), key(folder / "renamed-now.txt")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
    // The file moved on the host is itself untouched; only its streams are gone from the store.
    EXPECT_TRUE(std::filesystem::exists(folder / "host-moved-now.txt"));
}

// A program's own removal of a tree it made takes the streams of its files with them; a link in the
// tree goes, its target and the target's streams stay.
TEST_F(FilesStreams, ATreeRemovedWithItsStreamsLeavesNoneInTheStore) {
    ASSERT_TRUE(CreateDirectoryA("T:\\tree", nullptr));
    ASSERT_TRUE(CreateDirectoryA("T:\\tree\\deep", nullptr));
    // Three files with one stream each make three key folders, of which only that of outside.txt
    // may remain after the removal.
    for (const char* name : {"T:\\tree\\a.txt", "T:\\tree\\deep\\b.txt", "T:\\outside.txt"}) {
        MakeFile(name, "data");
        MakeFile((std::string(name) + ":Afp_AfpInfo").c_str(), "info");
    }
    // Following this link would take away the streams of outside.txt, which lies beyond the tree.
    std::filesystem::create_symlink(Host() / "outside.txt", Host() / "tree" / "deep" / "link.txt");
    EXPECT_TRUE(RemoveHostTree((Host() / "tree").string()));
    EXPECT_FALSE(std::filesystem::exists(Host() / "tree"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(StreamStore()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_EQ(ReadAll("T:\\outside.txt:Afp_AfpInfo"), "info");
    // A tree that does not exist counts as removed.
    EXPECT_TRUE(RemoveHostTree((Host() / "nothing-there").string()));
}

TEST_F(FilesStreams, MissingStreamsAndDrivesWithoutStreams) {
    MakeFile("T:\\f", "");
    EXPECT_EQ(CreateFileA("T:\\f:Afp_Resource", kGenericRead, 0, nullptr, kOpenExisting, 0, nullptr),
              kInvalidHandleValue);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    FindDataA found;
    EXPECT_EQ(FindFirstFileA("T:\\f:Afp_Resource", &found), kInvalidHandleValue);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    // Making a stream does not make its file: without the file the call fails, even though it asks
    // to create.
    EXPECT_EQ(CreateFileA("T:\\missing:s", kGenericWrite, 0, nullptr, kCreateNew, 0, nullptr),
              kInvalidHandleValue);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);

    // Starts from the drive's present settings and sets the flags afresh, leaving out support for
    // named streams. The colon then makes the name invalid, a different error from that of a
    // missing stream.
    DriveConfig fat = Config();
    fat.fileSystemName = "FAT32";
    fat.fileSystemFlags = kFileCasePreservedNames | kFileUnicodeOnDisk;
    ASSERT_TRUE(MapDrive('T', fat));
    EXPECT_EQ(CreateFileA("T:\\f:Afp_AfpInfo", kGenericWrite, 0, nullptr, kCreateNew, 0, nullptr),
              kInvalidHandleValue);
    EXPECT_EQ(GetLastError(), kErrorInvalidName);
}

TEST_F(FilesStreams, DeletingAStreamLeavesTheFile) {
    MakeFile("T:\\f", "data");
    MakeFile("T:\\f:s", "stream");
    // Shares reading but not deletion, so while this handle is open neither the stream nor its
    // file can be deleted.
    const Handle open =
        CreateFileA("T:\\f:s", kGenericRead, kFileShareRead, nullptr, kOpenExisting, 0, nullptr);
    EXPECT_FALSE(DeleteFileA("T:\\f:s"));
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
    EXPECT_FALSE(DeleteFileA("T:\\f")); // an open stream keeps its file
    EXPECT_EQ(GetLastError(), kErrorSharingViolation);
    CloseHandle(open);
    ASSERT_TRUE(DeleteFileA("T:\\f:s"));
    // The stream is gone while its file, checked next, keeps its data.
    EXPECT_EQ(GetFileAttributesA("T:\\f:s"), kInvalidFileAttributes);
    EXPECT_EQ(ReadAll("T:\\f"), "data");
}

TEST_F(FilesStreams, StoreThatIsALinkOrNotPrivateIsRefused) {
    MakeFile("T:\\f", "data");
    struct stat file {};
    ASSERT_EQ(stat((Host() / "f").c_str(), &file), 0);
    char key[64];
    std::snprintf(key, sizeof key, "%llx-%llx", static_cast<unsigned long long>(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    // Elsewhere, a folder of ours already holding a stream "s" for the file.
    const std::filesystem::path elsewhere = top_ / "elsewhere";
    std::filesystem::create_directories(elsewhere / key);
    // This folder is private by itself, so the first store can be refused only because it is
    // reached through a link.
    std::filesystem::permissions(elsewhere, std::filesystem::perms::owner_all);
    // If the link were followed, reading the stream would answer this text instead of an error.
    std::ofstream(elsewhere / key / "s") << "planted";
    std::filesystem::create_directory_symlink(elsewhere, top_ / "link");
    const std::filesystem::path open = top_ / "open";
    std::filesystem::create_directory(open);
    // The bits add up to mode 0775. Group write access is what makes the folder unfit as a store.
    std::filesystem::permissions(open, std::filesystem::perms::owner_all | std::filesystem::perms::group_all |
                                           std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
    const std::filesystem::path stores[] = {top_ / "link", open, win32test::ForeignFolder(top_)};
    for (const std::filesystem::path& store : stores) {
        SetStreamStoreFolder(store.string());
        // ReadAll turns a failed open into a text holding the error code, so one comparison covers
        // both the failure and its reason.
        EXPECT_EQ(ReadAll("T:\\f:s"), "<error " + std::to_string(kErrorAccessDenied) + ">") << store;
        EXPECT_EQ(CreateFileA("T:\\f:t", kGenericWrite, 0, nullptr, kCreateNew, 0, nullptr),
                  kInvalidHandleValue)
            << store;
        EXPECT_EQ(GetLastError(), kErrorAccessDenied) << store;
        // A refused store affects streams only; the file's own data stays readable.
        EXPECT_EQ(ReadAll("T:\\f"), "data") << store;
    }
    // Nothing was made through the link, and the refused folders were left as they were.
    EXPECT_FALSE(std::filesystem::exists(elsewhere / key / "t"));
    // Refusing must not quietly tighten the folder's mode: the read bit for others set above is
    // still there.
    EXPECT_EQ(std::filesystem::status(open).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::others_read);
}

TEST_F(FilesStreams, MissingStoreAndKeyFoldersAreMadePrivate) {
    const std::filesystem::path store = top_ / "fresh";
    SetStreamStoreFolder(store.string());
    MakeFile("T:\\f", "data");
    MakeFile("T:\\f:s", "stream");
    EXPECT_EQ(ReadAll("T:\\f:s"), "stream");
    struct stat st {};
    ASSERT_EQ(lstat(store.c_str(), &st), 0);
    // The mask also takes in the set-id and sticky bits, so the mode must be 0700 and nothing
    // more.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    for (const auto& entry : std::filesystem::directory_iterator(store)) {
        ASSERT_EQ(lstat(entry.path().c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // The folder of each file is held to the same mode as the store around it.
        EXPECT_EQ(st.st_mode & 07777, 0700u) << entry.path();
    }
}

TEST_F(FilesStreams, StoreLeftByAnEarlierFileOfTheInodeIsNotRead) {
    MakeFile("T:\\old", "old data");
    MakeFile("T:\\old:s", "old stream");
    std::vector<std::filesystem::path> keys;
    for (const auto& entry : std::filesystem::directory_iterator(StreamStore())) keys.push_back(entry.path());
    // Only one file has a stream so far, so the single entry must be the old file's key folder.
    ASSERT_EQ(keys.size(), 1u);
    // The old file goes away behind the stand-in's back and a new file gets its inode: shown by
    // giving the old key folder the new file's key.
    MakeFile("T:\\new", "new data");
    struct stat file {};
    ASSERT_EQ(stat((Host() / "new").c_str(), &file), 0);
    char key[64];
    std::snprintf(key, sizeof key, "%llx-%llx", static_cast<unsigned long long>(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    // From here on the folder's name fits the new file while its content still stems from the old
    // one.
    std::filesystem::rename(keys[0], StreamStore() / key);

    // The name alone does not decide: the folder also records which file it was made for, and that
    // record does not fit the new file.
    EXPECT_EQ(ReadAll("T:\\new:s"), "<error " + std::to_string(kErrorFileNotFound) + ">");
    // The stale stream is removed and not merely passed over, so it cannot come back later.
    EXPECT_FALSE(std::filesystem::exists(StreamStore() / key / "s"));
    MakeFile("T:\\new:s", "new stream");
    EXPECT_EQ(ReadAll("T:\\new:s"), "new stream");
    // The same happens when the stale folder is first met by a write.
    MakeFile("T:\\other", "");
    ASSERT_EQ(stat((Host() / "other").c_str(), &file), 0);
    char otherKey[64];
    std::snprintf(otherKey, sizeof otherKey, "%llx-%llx", static_cast<unsigned long long>(file.st_dev),
                  static_cast<unsigned long long>(file.st_ino));
    // The folder now belongs to T:\new, since the write above went into it, and under this name it
    // is stale once more, this time for T:\other.
    std::filesystem::rename(StreamStore() / key, StreamStore() / otherKey);
    // Opens another stream, "t", and never names "s"; the old stream must vanish all the same.
    const Handle opened = CreateFileA("T:\\other:t", kGenericWrite, 0, nullptr, kOpenAlways, 0, nullptr);
    ASSERT_NE(opened, kInvalidHandleValue);
    CloseHandle(opened);
    EXPECT_FALSE(std::filesystem::exists(StreamStore() / otherKey / "s"));
    EXPECT_EQ(ReadAll("T:\\other:s"), "<error " + std::to_string(kErrorFileNotFound) + ">");
}

TEST_F(FilesStreams, StoreFoldersWithoutAnIdentityAreStillRead) {
    MakeFile("T:\\f", "data");
    MakeFile("T:\\f:s", "stream");
    // Takes away the record by which a folder is matched to its file. With nothing to compare, the
    // folder is accepted by its name, and its streams must not be dropped as stale.
    for (const auto& entry : std::filesystem::directory_iterator(StreamStore()))
        std::filesystem::remove(entry.path() / ":identity");
    EXPECT_EQ(ReadAll("T:\\f:s"), "stream");
}

} // namespace
} // namespace win32::filetest
