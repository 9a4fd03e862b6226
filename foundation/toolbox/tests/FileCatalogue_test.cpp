// Tests of the File Manager's catalogue and volume calls: directories by id, entries by index through
// the two-second search cache, names, entry counts and dates; volumes by index, path and number,
// their sizes in 16-bit block counts against the host's own figures, and the drive that is not ready.
#include "FileManagerFixture.h"

#include "foundation/toolbox/Errors.h"
#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/OSUtilities.h"

#include "outside/win32/Clock.h"
#include "outside/win32/LastError.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <ctime>
#include <string>

namespace {

using filemanagertest::FileManagerTest;
using filemanagertest::FromPascal;
using filemanagertest::Str255;

// Sets a host file's modification time to a Unix time.
void SetModified(const std::filesystem::path& path, time_t when) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = when;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The Toolbox seconds of a Unix time, through the local calendar.
uint32_t LocalSeconds(time_t when) {
    struct tm local {};
    localtime_r(&when, &local);
    const DateTimeRec date{int16_t(local.tm_year + 1900),
                           int16_t(local.tm_mon + 1),
                           int16_t(local.tm_mday),
                           int16_t(local.tm_hour),
                           int16_t(local.tm_min),
                           int16_t(local.tm_sec),
                           0};
    uint32_t seconds = 0;
    DateToSeconds(&date, &seconds);
    return seconds;
}

class CatalogueTest : public FileManagerTest {
protected:
    // Registers the volume of path and asks for it by number, with sizes, into block.
    static OSErr VolumeOfPath(const std::string& path, HParamBlockRec* block) {
        *block = HParamBlockRec{};
        Str255 name(path);
        block->volumeParam.ioNamePtr = name.get();
        block->volumeParam.ioVolIndex = -1;
        EXPECT_EQ(PBHGetVInfoSync(block), 0) << path;
        block->volumeParam.ioNamePtr = nullptr;
        block->volumeParam.ioVolIndex = 0;
        return PBHGetVInfoSync(block);
    }
    // The catalogue answer for an index of a directory: the name, or "" with the result.
    std::string Indexed(int32_t directory, int16_t index, OSErr* result = nullptr) const {
        CInfoPBRec block{};
        uint8_t name[256] = {};
        block.hFileInfo.ioNamePtr = name;
        block.hFileInfo.ioDirID = directory;
        block.hFileInfo.ioFDirIndex = index;
        const OSErr answer = PBGetCatInfoSync(&block);
        EXPECT_EQ(answer, block.hFileInfo.ioResult);
        if (result != nullptr) *result = answer;
        return answer == 0 ? FromPascal(name) : std::string();
    }
};

TEST_F(CatalogueTest, DirectoriesByIdCountEntriesAndTakeTheNewestDate) {
    Write("cat/b.txt", "bbbb");
    Write("cat/a.txt", "aa");
    std::filesystem::create_directory(folder_ / "cat" / "inner");
    SetModified(folder_ / "cat" / "a.txt", 1262304000); // 2010-01-01
    SetModified(folder_ / "cat" / "b.txt", 1420070400); // 2015-01-01, the newest
    SetModified(folder_ / "cat" / "inner", 1293840000);
    SetModified(folder_ / "cat", 978307200); // 2001-01-01
    const int32_t folder = GetDirectoryID("P:\\cat");

    CInfoPBRec block{};
    uint8_t name[256] = {};
    block.dirInfo.ioNamePtr = name;
    block.dirInfo.ioDrDirID = folder;
    block.dirInfo.ioFDirIndex = -1;
    EXPECT_EQ(PBGetCatInfoSync(&block), 0);
    EXPECT_EQ(FromPascal(name), "cat");
    EXPECT_EQ(+block.dirInfo.ioFlAttrib, 0x10);
    EXPECT_EQ(+block.dirInfo.ioDrDirID, folder);
    EXPECT_EQ(+block.dirInfo.ioDrParID, GetDirectoryID("P:"));
    EXPECT_EQ(+block.dirInfo.ioDrNmFls, 3) << "\".\" and \"..\" are not counted";
    EXPECT_EQ(+block.dirInfo.ioDrMdDat, LocalSeconds(1420070400)) << "the newest entry's date";

    // A named file: parent, size and dates; a name with a trailing backslash is the directory.
    block = CInfoPBRec{};
    Str255 file("b.txt");
    block.hFileInfo.ioNamePtr = file.get();
    block.hFileInfo.ioDirID = folder;
    block.hFileInfo.ioFlFndrInfo.fdType = 0x41414141;
    EXPECT_EQ(PBGetCatInfoSync(&block), 0);
    EXPECT_EQ(+block.hFileInfo.ioFlAttrib, 0);
    EXPECT_EQ(+block.hFileInfo.ioDirID, 0);
    EXPECT_EQ(+block.hFileInfo.ioFlParID, folder);
    EXPECT_EQ(+block.hFileInfo.ioFlLgLen, 4);
    EXPECT_EQ(+block.hFileInfo.ioFlPyLen, 4);
    EXPECT_EQ(+block.hFileInfo.ioFlFndrInfo.fdType, 0u);
    EXPECT_EQ(+block.hFileInfo.ioFlMdDat, LocalSeconds(1420070400));
    block = CInfoPBRec{};
    Str255 path("P:\\cat\\inner\\");
    block.hFileInfo.ioNamePtr = path.get();
    EXPECT_EQ(PBGetCatInfoSync(&block), 0);
    EXPECT_EQ(FromPascal(path.get()), "inner");
    EXPECT_EQ(+block.dirInfo.ioFlAttrib, 0x10);
    EXPECT_EQ(+block.dirInfo.ioDrDirID, GetDirectoryID("P:\\cat\\inner"));
    EXPECT_EQ(+block.dirInfo.ioDrNmFls, 0);
    EXPECT_EQ(+block.dirInfo.ioDrMdDat, LocalSeconds(1293840000));

    // Index -1 with no id: the current directory.
    ASSERT_TRUE(win32::SetCurrentDirectoryA("P:\\cat"));
    block = CInfoPBRec{};
    block.dirInfo.ioFDirIndex = -1;
    EXPECT_EQ(PBGetCatInfoSync(&block), 0);
    EXPECT_EQ(+block.dirInfo.ioDrDirID, folder);
    ASSERT_TRUE(win32::SetCurrentDirectoryA("C:\\"));
}

TEST_F(CatalogueTest, MissingTargetsAnswerTheirCodes) {
    Write("one/only.txt", "");
    const int32_t folder = GetDirectoryID("P:\\");
    const int32_t one = GetDirectoryID("P:\\one");
    struct Row {
        int16_t index;
        int32_t directory;
        const char* name;
        OSErr result;
    };
    const Row rows[] = {
        {0, folder, "missing.txt", -43}, {0, folder, "no\\such\\path.txt", -43},
        {0, 999, "x.txt", -120},         {-1, 999, nullptr, -120},
        {1, 999, nullptr, -43},          {1, one, nullptr, 0},
        {2, one, nullptr, -43},          {0, 0, "P:\\missing\\x", -43},
        {0, folder, "bad|name", 0}, // an invalid name is reported as a missing file's entry
    };
    for (const Row& row : rows) {
        CInfoPBRec block{};
        Str255 name(row.name != nullptr ? row.name : "");
        block.hFileInfo.ioNamePtr = name.get();
        block.hFileInfo.ioDirID = row.directory;
        block.hFileInfo.ioFDirIndex = row.index;
        EXPECT_EQ(PBGetCatInfoSync(&block), row.result) << row.index << " " << (row.name ? row.name : "");
    }
}

TEST_F(CatalogueTest, IndexedEntriesSkipDotsAndUseTheCacheForTwoSeconds) {
    Write("list/b", "");
    Write("list/d", "");
    Write("list/f", "");
    const int32_t folder = GetDirectoryID("P:\\list\\");
    EXPECT_EQ(Indexed(folder, 1), "b");
    EXPECT_EQ(Indexed(folder, 2), "d");
    // A file that sorts first: the cached search (index n after n - 1, within 2000 ms) does not see it.
    Write("list/a", "");
    EXPECT_EQ(Indexed(folder, 3), "f");
    OSErr result = 0;
    EXPECT_EQ(Indexed(folder, 4, &result), "");
    EXPECT_EQ(result, -43) << "the search is exhausted";
    // Out of order or later: a new search.
    EXPECT_EQ(Indexed(folder, 1), "a");
    EXPECT_EQ(Indexed(folder, 3), "d");
    Write("list/c", "");
    win32::SetClockOffsetForTesting(1500);
    EXPECT_EQ(Indexed(folder, 4), "f") << "1.5 s later: still the cached search";
    win32::SetClockOffsetForTesting(1500 + 2000);
    EXPECT_EQ(Indexed(folder, 5), "f") << "2 s after that: a new search, which sees c";
    win32::SetClockOffsetForTesting(0);
    EXPECT_EQ(Indexed(folder, 2), "b");
    EXPECT_EQ(EMUL_ClearIndexedFileNameCache(), 0);
    EXPECT_EQ(EMUL_ClearIndexedFileNameCache(), 0) << "nothing to close";
    EXPECT_EQ(Indexed(folder, 3), "c") << "after the cache was cleared";
    // A root lists no dot entries either.
    const int32_t root = GetDirectoryID("Q:");
    Write("q/only", "");
    EXPECT_EQ(Indexed(root, 1), "only");
}

TEST_F(CatalogueTest, EntryCountsStopAt65535) {
    std::filesystem::create_directories(folder_ / "crowd");
    const std::string base = (folder_ / "crowd").string() + "/";
    for (int i = 0; i < 65536; ++i) {
        const int fd = ::open((base + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0) << i;
        ::close(fd);
    }
    CInfoPBRec block{};
    block.dirInfo.ioDrDirID = GetDirectoryID("P:\\crowd");
    block.dirInfo.ioFDirIndex = -1;
    EXPECT_EQ(PBGetCatInfoSync(&block), 0);
    EXPECT_EQ(+block.dirInfo.ioDrNmFls, 65535);
}

TEST_F(CatalogueTest, VolumesByIndexPathAndNumber) {
    // Mapped now: C:, P:, Q: in letter order.
    const char* const roots[] = {"C:", "P:", "Q:"};
    for (int16_t index = 1; index <= 3; ++index) {
        HParamBlockRec block{};
        uint8_t name[256] = {};
        block.volumeParam.ioNamePtr = name;
        block.volumeParam.ioVolIndex = index;
        block.volumeParam.ioVAlBlkSiz = 77;
        EXPECT_EQ(PBHGetVInfoSync(&block), 0);
        EXPECT_EQ(FromPascal(name), roots[index - 1]);
        EXPECT_EQ(+block.volumeParam.ioVRefNum, index) << "registered in this order";
        EXPECT_EQ(+block.volumeParam.ioVAlBlkSiz, 0u) << "sizes only by number";
    }
    HParamBlockRec block{};
    block.volumeParam.ioVolIndex = 4;
    EXPECT_EQ(PBHGetVInfoSync(&block), -35);
    block = HParamBlockRec{};
    block.volumeParam.ioVRefNum = 9;
    EXPECT_EQ(PBHGetVInfoSync(&block), -35) << "a number never handed out";
    // By number: the name is emptied and then the root.
    block = HParamBlockRec{};
    uint8_t name[256] = {3, 'x', 'y', 'z'};
    block.volumeParam.ioNamePtr = name;
    block.volumeParam.ioVRefNum = 2;
    EXPECT_EQ(PBHGetVInfoSync(&block), 0);
    EXPECT_EQ(FromPascal(name), "P:");
}

// Volume sizes of a drive of a given capacity (empty): block counts and block size.
struct SizeRow {
    uint64_t capacity;
    uint16_t blocks;
    uint32_t blockSize;
};

TEST_F(CatalogueTest, VolumeSizesAreHalvedIntoSixteenBitCounts) {
    const SizeRow rows[] = {
        {100ull << 20, 25600, 4096},     // fits at once
        {65535ull * 4096, 65535, 4096},  // the largest count kept
        {65536ull * 4096, 32768, 8192},  // one halving
        {1ull << 30, 32768, 32768},      // three
        {1ull << 44, 32768, 1u << 29},   // clusters of four sectors first, then fifteen halvings
        {1ull << 62, 32768, 0x7FFFFFFF}, // a block size past 31 bits is cut
        {4095, 0, 4096},                 // less than one block
    };
    std::filesystem::create_directories(folder_ / "sized");
    for (const SizeRow& row : rows) {
        SCOPED_TRACE(row.capacity);
        win32::DriveConfig drive;
        drive.hostFolder = (folder_ / "sized").string();
        drive.capacityBytes = row.capacity;
        ASSERT_TRUE(win32::MapDrive('S', drive));
        HParamBlockRec block;
        EXPECT_EQ(VolumeOfPath("S:\\", &block), 0);
        EXPECT_EQ(+block.volumeParam.ioVNmAlBlks, row.blocks);
        EXPECT_EQ(+block.volumeParam.ioVFrBlk, row.blocks);
        EXPECT_EQ(+block.volumeParam.ioVAlBlkSiz, row.blockSize);
        EXPECT_EQ(+block.volumeParam.ioVAtrb, 0);
        ASSERT_TRUE(win32::UnmapDrive('S'));
    }
}

TEST_F(CatalogueTest, FreeBlocksAgreeWithTheHostWithinOneBlock) {
    // P: is the temporary folder itself, sized by the host's file system.
    HParamBlockRec block;
    struct statvfs before {};
    ASSERT_EQ(statvfs(folder_.c_str(), &before), 0);
    ASSERT_EQ(VolumeOfPath("P:\\", &block), 0);
    struct statvfs after {};
    ASSERT_EQ(statvfs(folder_.c_str(), &after), 0);
    const double blockSize = block.volumeParam.ioVAlBlkSiz;
    const double ours = double(block.volumeParam.ioVFrBlk) * blockSize;
    const double hostBefore = double(before.f_bavail) * double(before.f_frsize);
    const double hostAfter = double(after.f_bavail) * double(after.f_frsize);
    // Other programs write to the same disk meanwhile: the answer lies between the two figures
    // taken around it, give or take one block.
    EXPECT_GE(ours, std::min(hostBefore, hostAfter) - blockSize);
    EXPECT_LE(ours, std::max(hostBefore, hostAfter) + blockSize);
    EXPECT_GT(block.volumeParam.ioVNmAlBlks, 0);
    EXPECT_GE(block.volumeParam.ioVNmAlBlks, block.volumeParam.ioVFrBlk);
}

TEST_F(CatalogueTest, ADriveNotReadyAndSharesWithoutAConnection) {
    std::filesystem::create_directories(folder_ / "cd");
    win32::DriveConfig drive;
    drive.hostFolder = (folder_ / "cd").string();
    drive.driveType = win32::kDriveCdrom;
    drive.mediumPresent = false;
    ASSERT_TRUE(win32::MapDrive('R', drive));
    HParamBlockRec block;
    EXPECT_EQ(VolumeOfPath("R:\\", &block), 0) << "not ready reads as no error";
    EXPECT_EQ(+block.volumeParam.ioVNmAlBlks, 0);
    EXPECT_EQ(+block.volumeParam.ioVAlBlkSiz, 0u);
    ASSERT_TRUE(win32::UnmapDrive('R'));

    // A mapped share is measured like a drive.
    EXPECT_EQ(VolumeOfPath("\\\\srv\\share\\x", &block), 0);
    EXPECT_GT(block.volumeParam.ioVAlBlkSiz, 0u);
    // A share the system cannot reach: the drive connection is not supported either.
    EXPECT_EQ(VolumeOfPath("\\\\far\\away\\x", &block), EMUL_ConvertError(win32::kErrorNotSupported));
    EXPECT_EQ(+block.volumeParam.ioVAlBlkSiz, 0u);
    EXPECT_EQ(win32::GetLogicalDrives() & (1u << ('D' - 'A')), 0u) << "no drive left connected";
}

} // namespace
