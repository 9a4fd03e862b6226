// Tests of the copy routines, the whole-file helpers and versioned copies over drive T:.
#include "dvd/files/FileCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/platform/base/system/CancelException.h"
#include "dvd/platform/base/system/tests/FolderListing.h"
#include "dvd/platform/io/Status.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

namespace {

using filespectest::RaisedBy;

// Records every progress report; CheckCancel throws on call number `cancelAt` (0: never).
class RecordingStatus : public TesmarStatus {
public:
    void SetProgress(int64_t progress) override {
        reports.push_back(progress);
        TesmarStatus::SetProgress(progress);
    }
    void CheckCancel() override {
        if (++checks == cancelAt) throw CancelException();
    }

    std::vector<int64_t> reports;
    int checks = 0;
    int cancelAt = 0;
};

// `size` bytes of a pattern that does not repeat at any power of two.
std::string Pattern(size_t size, unsigned seed = 7) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed + i / 251) & 0xFF);
    return bytes;
}

class FileCopyTest : public filespectest::FileSpecDrive {
protected:
    // The bytes of a host file below the drive's folder, read outside the engine.
    std::string HostBytes(const std::string& relative) const {
        std::ifstream in(Host() / relative, std::ios::binary);
        if (!in) return "<missing>";
        return std::string(streamrest::ReadRest(in));
    }
    bool HostExists(const std::string& relative) const { return std::filesystem::exists(Host() / relative); }

    // Byte comparison of source and destination host files.
    void ExpectSameBytes(const std::string& source, const std::string& destination) const {
        const std::string a = HostBytes(source);
        const std::string b = HostBytes(destination);
        ASSERT_NE(b, "<missing>") << destination;
        EXPECT_EQ(a.size(), b.size()) << destination;
        EXPECT_TRUE(a == b) << source << " and " << destination << " differ";
    }
};

struct ChunkCase {
    size_t size;
    std::vector<int64_t> reports; // progress after each read of a 1024-byte buffer
};

TEST_F(FileCopyTest, CopyFileReadsUntilAShortReadAndTheBytesMatch) {
    const ChunkCase cases[] = {
        {0, {0}}, // one read of 0 bytes
        {1, {1}},
        {1023, {1023}},
        {1024, {1024, 1024}}, // an exact multiple ends after one extra read of 0 bytes
        {2048, {1024, 2048, 2048}},
        {2500, {1024, 2048, 2500}},
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string name = "src" + std::to_string(c.size) + ".bin";
        MakeHostFile(name, Pattern(c.size));
        uint8_t buffer[1024];
        RecordingStatus status;
        CopyFile(FileSpec("T:\\" + name), FileSpec("T:\\copy" + name), buffer, sizeof buffer, true, &status);
        EXPECT_EQ(status.reports, c.reports);
        EXPECT_EQ(status.GetTotal(), static_cast<int64_t>(c.size));
        ExpectSameBytes(name, "copy" + name);
    }
}

// The host's kernel copies a file of the local volumes: WriteFile carries only the part short of a whole
// buffer (and the entry information carried over), the status hears of each buffer's worth as it
// would of the reads, and the copy is the source.
TEST_F(FileCopyTest, CopyFileLeavesTheBytesToTheKernelAndReportsEachBuffer) {
    const size_t size = (size_t{5} << 20) + 700;
    MakeHostFile("large.bin", Pattern(size));
    uint8_t buffer[65536];
    RecordingStatus status;
    const uint64_t before = win32::WriteFileCallsForTesting().bytes;
    CopyFile(FileSpec("T:\\large.bin"), FileSpec("T:\\copy.bin"), buffer, sizeof buffer, true, &status);
    EXPECT_LT(win32::WriteFileCallsForTesting().bytes - before, sizeof buffer);
    ASSERT_EQ(status.reports.size(), 81u); // 80 whole buffers, then the short read of 700 bytes
    for (size_t i = 0; i < 80; ++i) EXPECT_EQ(status.reports[i], int64_t(i + 1) * 65536);
    EXPECT_EQ(status.reports.back(), int64_t(size));
    ExpectSameBytes("large.bin", "copy.bin");
}

// Where the host cannot copy between the two files (another file system, one without the copy, an
// older kernel), from the start or after part of the file, the buffer moves the rest: the copy is the
// source and the status hears of the same buffers as on the kernel's road. A kernel that fails in the
// middle (the disk, the device) fails the copy with the file error naming the destination, both
// channels closed.
TEST_F(FileCopyTest, WhatTheKernelCannotCopyTheBufferMovesAndWhatFailsIsTheCopysError) {
    struct Case {
        int error;
        uint64_t after;
        const char* raised;
    };
    const Case cases[] = {
        {EXDEV, 0, "no error"},
        {EOPNOTSUPP, 0, "no error"},
        {ENOSYS, 0, "no error"},
        {EXDEV, (uint64_t{2} << 20) + 100, "no error"}, // the buffer goes on from the last whole one
        {ENOSPC, uint64_t{1} << 20, "FileError -16006 [T:\\copy.bin]"}, // no free blocks, as a write says
        {EIO, 4096, "FileError 1117 [T:\\copy.bin]"}, // the device's error, as a write gives it
    };
    const size_t size = (size_t{5} << 20) + 700;
    MakeHostFile("large.bin", Pattern(size));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.error << " after " << c.after);
        win32::SetKernelCopyFailureForTesting(c.error, c.after);
        uint8_t buffer[65536];
        RecordingStatus status;
        const uint64_t before = win32::WriteFileCallsForTesting().bytes;
        const std::string raised = RaisedBy([&] {
            CopyFile(FileSpec("T:\\large.bin"), FileSpec("T:\\copy.bin"), buffer, sizeof buffer, true,
                     &status);
        });
        win32::SetKernelCopyFailureForTesting(0, 0);
        EXPECT_EQ(raised, c.raised);
        if (raised == "no error") {
            EXPECT_GE(win32::WriteFileCallsForTesting().bytes - before,
                      size - c.after / sizeof buffer * sizeof buffer);
            ASSERT_EQ(status.reports.size(), 81u);
            for (size_t i = 0; i < 80; ++i) EXPECT_EQ(status.reports[i], int64_t(i + 1) * 65536);
            EXPECT_EQ(status.reports.back(), int64_t(size));
            ExpectSameBytes("large.bin", "copy.bin");
        }
        EXPECT_EQ(FileSpec("T:\\copy.bin").Remove(), 0);
    }
}

TEST_F(FileCopyTest, CopyFileTruncatesALongerDestination) {
    MakeHostFile("src.bin", Pattern(300));
    MakeHostFile("dst.bin", Pattern(5000, 3));
    CopyFile(FileSpec("T:\\src.bin"), FileSpec("T:\\dst.bin"), nullptr, 0, false, nullptr);
    ExpectSameBytes("src.bin", "dst.bin");
}

TEST_F(FileCopyTest, CopyFileSetsTotalAndTheSourcePathCutTo80InTheMiddle) {
    const std::string folder = "a-rather-long-folder-name-for-the-status-line\\and-one-more-level-below-it";
    const std::string path = "T:\\" + folder + "\\source-file.bin"; // 92 characters
    ASSERT_EQ(path.size(), 92u);
    MakeHostFile("a-rather-long-folder-name-for-the-status-line/and-one-more-level-below-it/source-file.bin",
                 Pattern(3000));
    MakeFile("T:\\a-rather-long-folder-name-for-the-status-line\\and-one-more-level-below-it\\source-file.bin"
             ":Afp_Resource",
             Pattern(700, 9));
    // An existing destination with a longer resource part of its own is replaced whole.
    MakeFile("T:\\copy.bin", "old data");
    MakeFile("T:\\copy.bin:Afp_Resource", Pattern(900, 1));
    RecordingStatus status;
    CopyFileWithStatus(FileSpec(path), FileSpec("T:\\copy.bin"), &status);

    EXPECT_EQ(status.GetTotal(), 3000 + 700); // data + resource: drive T: keeps resource parts
    // The first 37 characters, " ... ", the last 38.
    EXPECT_EQ(status.GetMessageText(),
              "T:\\a-rather-long-folder-name-for-the- ... ne-more-level-below-it\\source-file.bin");
    EXPECT_EQ(status.GetMessageText().size(), 80u);
    EXPECT_EQ(status.GetProgress(), 3700);
    ExpectSameBytes(
        "a-rather-long-folder-name-for-the-status-line/and-one-more-level-below-it/source-file.bin",
        "copy.bin");
    EXPECT_EQ(ReadAll("T:\\copy.bin:Afp_Resource"), Pattern(700, 9));
}

TEST_F(FileCopyTest, AResourcePartReachesADestinationWithoutOne) {
    MakeHostFile("src.bin", Pattern(100));
    MakeFile("T:\\src.bin:Afp_Resource", Pattern(50, 5));
    EXPECT_EQ(
        RaisedBy([&] { CopyFileWithStatus(FileSpec("T:\\src.bin"), FileSpec("T:\\dst.bin"), nullptr); }),
        "no error");
    ExpectSameBytes("src.bin", "dst.bin");
    EXPECT_EQ(ReadAll("T:\\dst.bin:Afp_Resource"), Pattern(50, 5));
}

TEST_F(FileCopyTest, AStatusWithTotalAndMessageKeepsThem) {
    MakeHostFile("src.bin", Pattern(100));
    RecordingStatus status;
    status.SetTotal(5000);
    status.SetMessageText("Copying");
    CopyFileWithStatus(FileSpec("T:\\src.bin"), FileSpec("T:\\dst.bin"), &status);
    EXPECT_EQ(status.GetTotal(), 5000);
    EXPECT_EQ(status.GetMessageText(), "Copying");
    EXPECT_EQ(status.GetProgress(), 100);
}

TEST_F(FileCopyTest, TheResourcePartIsCopiedOnlyWhenBothVolumesKeepOne) {
    MapFatDrive('F');
    MakeHostFile("src.bin", Pattern(2000));
    MakeFile("T:\\src.bin:Afp_Resource", Pattern(500, 5));
    ASSERT_FALSE(FileSpec("F:\\").VolumeSupports(0x100));

    RecordingStatus toFat;
    CopyFileWithStatus(FileSpec("T:\\src.bin"), FileSpec("F:\\dst.bin"), &toFat);
    EXPECT_EQ(toFat.GetTotal(), 2000);
    EXPECT_EQ(toFat.GetProgress(), 2000);
    EXPECT_TRUE(HostBytes("../fatF/dst.bin") == Pattern(2000));

    RecordingStatus fromFat;
    CopyFileWithStatus(FileSpec("F:\\dst.bin"), FileSpec("T:\\back.bin"), &fromFat);
    EXPECT_EQ(fromFat.GetTotal(), 2000);
    ExpectSameBytes("src.bin", "back.bin");
    EXPECT_NE(ReadAll("T:\\back.bin:Afp_Resource").substr(0, 6), Pattern(500, 5).substr(0, 6));
}

TEST_F(FileCopyTest, TooLittleSpaceFailsForTheDestinationBeforeAnyByteMoves) {
    win32::DriveConfig small = Config();
    small.capacityBytes = 8192;
    MapExtraDrive('S', small, "small");
    MakeHostFile("big.bin", Pattern(20000));
    RecordingStatus status;
    EXPECT_EQ(
        RaisedBy([&] { CopyFileWithStatus(FileSpec("T:\\big.bin"), FileSpec("S:\\big.bin"), &status); }),
        "FileError -16037 [S:\\big.bin]");
    EXPECT_TRUE(status.reports.empty());
    EXPECT_EQ(std::filesystem::file_size(top_ / "small" / "big.bin"), 0u);

    // Without the check the copy runs into the full disk itself.
    uint8_t buffer[1024];
    EXPECT_NE(RaisedBy([&] {
                  CopyFile(FileSpec("T:\\big.bin"), FileSpec("S:\\big2.bin"), buffer, sizeof buffer, false,
                           nullptr);
              }),
              "no error");
}

TEST_F(FileCopyTest, CopyingAFileOntoItselfUnderAnotherNameFailsAndKeepsItsBytes) {
    const std::string bytes = Pattern(3000);
    MakeHostFile("src.bin", bytes);
    std::filesystem::create_hard_link(Host() / "src.bin", Host() / "link.bin");
    win32::DriveConfig same = Config(); // a second drive over the same folder
    ASSERT_TRUE(win32::MapDrive('U', same));
    const char* const destinations[] = {"T:\\src.bin", "T:\\SRC.BIN", "U:\\src.bin", "T:\\link.bin"};
    for (const char* destination : destinations) {
        RecordingStatus status;
        EXPECT_EQ(
            RaisedBy([&] { CopyFileWithStatus(FileSpec("T:\\src.bin"), FileSpec(destination), &status); }),
            "FileError -16022 [" + FileSpec(destination).GetPath() + "]")
            << destination;
        EXPECT_TRUE(HostBytes("src.bin") == bytes) << destination;
        EXPECT_TRUE(status.reports.empty()) << destination;
    }
    // Neither file was left open.
    EXPECT_EQ(FileSpec("T:\\link.bin").Remove(), 0);
    EXPECT_EQ(FileSpec("T:\\src.bin").Remove(), 0);
}

TEST_F(FileCopyTest, ADestinationHeldOpenElsewhereIsStillCopiedOnto) {
    MakeHostFile("src.bin", Pattern(3000));
    MakeHostFile("dst.bin", "older and longer than nothing");
    // Held for writing, shared: the copy's channels and its date update share with it.
    const win32::Handle held = win32::CreateFileA("T:\\dst.bin", win32::kGenericWrite,
                                                  win32::kFileShareRead | win32::kFileShareWrite, nullptr,
                                                  win32::kOpenExisting, 0, nullptr);
    ASSERT_NE(held, win32::kInvalidHandleValue);
    EXPECT_EQ(
        RaisedBy([&] { CopyFileWithStatus(FileSpec("T:\\src.bin"), FileSpec("T:\\dst.bin"), nullptr); }),
        "no error");
    win32::CloseHandle(held);
    ExpectSameBytes("src.bin", "dst.bin");
}

TEST_F(FileCopyTest, EntryInformationIsCarriedOverAndReadOnlyCleared) {
    MakeHostFile("src.bin", Pattern(64));
    FileSpec source("T:\\src.bin");
    source.SetModifiedDate(123456789);
    source.SetAttributes(0x20 | 0x01); // read-only, hidden
    ASSERT_TRUE(source.VolumeSupports(0x1000));

    const FileSpec destination("T:\\dst.bin");
    CopyFileWithStatus(source, destination, nullptr);
    EXPECT_EQ(destination.GetAttributes() & 0x21u, 0x01u);
    EXPECT_EQ(destination.GetModifiedDate(), 123456789);
    EXPECT_EQ(source.GetAttributes() & 0x20u, 0x20u);
    ExpectSameBytes("src.bin", "dst.bin");
}

TEST_F(FileCopyTest, ACancelEndsTheCopyWithBothChannelsClosed) {
    MakeHostFile("src.bin", Pattern(5000));
    uint8_t buffer[1024];
    RecordingStatus status;
    status.cancelAt = 2;
    FileSpec source("T:\\src.bin");
    FileSpec destination("T:\\dst.bin");
    EXPECT_EQ(RaisedBy([&] { CopyFile(source, destination, buffer, sizeof buffer, true, &status); }),
              "other: Operation cancelled by user");
    EXPECT_EQ(status.reports, (std::vector<int64_t>{1024, 2048}));
    // The first chunk was written, the destination's length was set to the source's.
    EXPECT_EQ(HostBytes("dst.bin").substr(0, 1024), Pattern(5000).substr(0, 1024));
    // Neither file is open any more: an open channel would refuse the removal.
    EXPECT_EQ(destination.Remove(), 0);
    EXPECT_EQ(source.Remove(), 0);
}

TEST_F(FileCopyTest, CopyFolderSharesOneStatusOverTheTree) {
    MakeHostFile("tree/a.bin", Pattern(1500, 1));
    MakeHostFile("tree/sub/b.bin", Pattern(2500, 2));
    MakeHostFile("tree/sub/deeper/c.bin", Pattern(10, 3));
    std::filesystem::create_directories(Host() / "tree" / "empty");
    MakeHostFile("out/sub/b.bin", Pattern(9000, 4)); // an existing destination file is replaced

    RecordingStatus status;
    CopyFolderWithStatus(FileSpec("T:\\tree"), FileSpec("T:\\out"), &status);
    EXPECT_EQ(status.GetTotal(), 4010);
    EXPECT_EQ(status.GetProgress(), 4010);
    EXPECT_EQ(status.GetMessageText().substr(0, 8), "T:\\tree\\");
    ExpectSameBytes("tree/a.bin", "out/a.bin");
    ExpectSameBytes("tree/sub/b.bin", "out/sub/b.bin");
    ExpectSameBytes("tree/sub/deeper/c.bin", "out/sub/deeper/c.bin");
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "out" / "empty"));
}

TEST_F(FileCopyTest, CopyFromCopiesAFileOrAFolderTree) {
    MakeHostFile("one.bin", Pattern(70000)); // more than one 64 KiB chunk
    MakeHostFile("tree/x.bin", Pattern(33, 8));
    FileSpec file("T:\\one-copy.bin");
    file.CopyFrom(FileSpec("T:\\one.bin"));
    ExpectSameBytes("one.bin", "one-copy.bin");
    FileSpec folder("T:\\tree-copy");
    folder.CopyFrom(FileSpec("T:\\tree"));
    ExpectSameBytes("tree/x.bin", "tree-copy/x.bin");
}

TEST_F(FileCopyTest, GetBinaryFileDataReadsTheWholeFile) {
    MakeHostFile("data.bin", Pattern(4321));
    MakeHostFile("empty.bin", "");
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 77;
    GetBinaryFileData(FileSpec("T:\\data.bin"), data, size);
    ASSERT_EQ(size, 4321u);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(data.get()), size) == Pattern(4321));

    GetBinaryFileData(FileSpec("T:\\empty.bin"), data, size);
    EXPECT_EQ(size, 0u);
    EXPECT_NE(data, nullptr);

    EXPECT_EQ(RaisedBy([&] { GetBinaryFileData(FileSpec("T:\\missing.bin"), data, size); }),
              "FileError -16019 [T:\\missing.bin]");
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
}

TEST_F(FileCopyTest, GetBinaryFileDataRefusesFilesOf2GiBAndMore) {
    // Sparse host files: nothing of them is written or read.
    for (const uint64_t length : {uint64_t{1} << 31, (uint64_t{1} << 32) + 5}) {
        SCOPED_TRACE(length);
        MakeHostFile("huge.bin", "");
        std::filesystem::resize_file(Host() / "huge.bin", length);
        std::unique_ptr<uint8_t[]> data(new uint8_t[1]);
        uint32_t size = 1;
        try {
            GetBinaryFileData(FileSpec("T:\\huge.bin"), data, size);
            ADD_FAILURE() << "no error";
        } catch (const std::range_error& error) {
            EXPECT_STREQ(error.what(), "GetBinaryFileData: File too big!");
        }
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
    }
}

TEST_F(FileCopyTest, WriteFileDataWritesFromTheStartAndKeepsTheLength) {
    MakeHostFile("data.bin", "0123456789");
    WriteFileData(FileSpec("T:\\data.bin"), "abc", 3);
    EXPECT_EQ(HostBytes("data.bin"), "abc3456789");
    EXPECT_EQ(RaisedBy([] { WriteFileData(FileSpec("T:\\missing.bin"), "abc", 3); }),
              "FileError -16019 [T:\\missing.bin]");
}

// The bytes become the file's whole content on both kinds of local volume, through pieces of the
// copy chunk size, and the temporary file is gone afterwards.
TEST_F(FileCopyTest, ReplaceFileDataReplacesOrCreatesTheWholeFile) {
    MapFatDrive('F');
    const std::string big = Pattern(200000, 3);
    const struct {
        const char* path;
        std::filesystem::path host;
    } rows[] = {
        {"T:\\r\\prefs.cfg", Host() / "r"},
        {"F:\\r\\prefs.cfg", top_ / "fatF" / "r"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        std::filesystem::create_directories(row.host);
        ReplaceFileData(FileSpec(row.path), "first", 5); // made when missing
        EXPECT_EQ(ReadAll(row.path), "first");
        ReplaceFileData(FileSpec(row.path), big.data(), uint32_t(big.size()));
        std::ifstream in(row.host / "prefs.cfg", std::ios::binary);
        EXPECT_TRUE(std::string(streamrest::ReadRest(in)) == big);
        ReplaceFileData(FileSpec(row.path), "", 0); // shorter, down to nothing
        EXPECT_EQ(std::filesystem::file_size(row.host / "prefs.cfg"), 0u);
        EXPECT_EQ(testfolders::SortedNamesIn(row.host), std::vector<std::string>{"prefs.cfg"});
    }
    // A temporary file that a writer which died left behind is written over and goes.
    const FileSpec target("T:\\r\\prefs.cfg");
    MakeHostFile("r/" + ReplacementSibling(target).GetName(), "left by a crash, longer than the new bytes");
    ReplaceFileData(target, "new", 3);
    EXPECT_EQ(HostBytes("r/prefs.cfg"), "new");
    EXPECT_EQ(testfolders::SortedNamesIn(Host() / "r"), std::vector<std::string>{"prefs.cfg"});
}

// A replacement that cannot be made leaves the file as it was and no temporary file beside it.
TEST_F(FileCopyTest, ReplaceFileDataThatFailsChangesNothing) {
    win32::DriveConfig small = Config();
    small.capacityBytes = 16;
    MapExtraDrive('S', small, "small");
    MakeHostFile("r/prefs.cfg", "old bytes");
    MakeHostFile("r/locked.cfg", "old bytes");
    ASSERT_TRUE(win32::SetFileAttributesA("T:\\r\\locked.cfg", win32::kFileAttributeReadonly));
    MakeHostFile("r/folder.cfg/inside", "kept");
    std::filesystem::create_directory(top_ / "small" / "r");
    std::ofstream(top_ / "small" / "r" / "prefs.cfg", std::ios::binary) << "old bytes";
    const std::string longer(64, 'x');
    const struct {
        const char* what;
        const char* path;
        const char* raised; // "@" stands for the temporary file's path
    } rows[] = {
        {"a full drive", "S:\\r\\prefs.cfg", "KV_X MFer -16006"}, // the write of the temporary file
        {"a read-only file", "T:\\r\\locked.cfg", "FileError -16000 [T:\\r\\locked.cfg]"},
        {"a folder", "T:\\r\\folder.cfg", "FileError -16000 [T:\\r\\folder.cfg]"},
        {"a missing folder", "T:\\missing\\prefs.cfg", "FileError -16019 [@]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const FileSpec target(row.path);
        std::string expected = row.raised;
        if (const size_t at = expected.find('@'); at != std::string::npos)
            expected.replace(at, 1, ReplacementSibling(target).GetStoredPath());
        EXPECT_EQ(RaisedBy([&] { ReplaceFileData(target, longer.data(), uint32_t(longer.size())); }),
                  expected);
    }
    EXPECT_EQ(testfolders::SortedNamesIn(Host() / "r"),
              (std::vector<std::string>{"folder.cfg", "locked.cfg", "prefs.cfg"}));
    EXPECT_EQ(testfolders::SortedNamesIn(Host() / "r" / "folder.cfg"), std::vector<std::string>{"inside"});
    EXPECT_EQ(HostBytes("r/locked.cfg"), "old bytes");
    EXPECT_EQ(testfolders::SortedNamesIn(top_ / "small" / "r"), std::vector<std::string>{"prefs.cfg"});
    std::ifstream small_in(top_ / "small" / "r" / "prefs.cfg", std::ios::binary);
    EXPECT_EQ(std::string(streamrest::ReadRest(small_in)), "old bytes");
    EXPECT_FALSE(HostExists("missing"));

    // Held open by another opener, whatever it shares: the platform does not replace it.
    const win32::Handle held =
        win32::CreateFileA("T:\\r\\prefs.cfg", win32::kGenericRead,
                           win32::kFileShareRead | win32::kFileShareWrite | win32::kFileShareDelete, nullptr,
                           win32::kOpenExisting, 0, nullptr);
    ASSERT_NE(held, win32::kInvalidHandleValue);
    EXPECT_EQ(RaisedBy([&] { ReplaceFileData(FileSpec("T:\\r\\prefs.cfg"), "new", 3); }),
              "FileError -16000 [T:\\r\\prefs.cfg]");
    win32::CloseHandle(held);
    EXPECT_EQ(HostBytes("r/prefs.cfg"), "old bytes");
    EXPECT_EQ(testfolders::SortedNamesIn(Host() / "r"),
              (std::vector<std::string>{"folder.cfg", "locked.cfg", "prefs.cfg"}));
    ASSERT_TRUE(win32::SetFileAttributesA("T:\\r\\locked.cfg", 0));
}

TEST_F(FileCopyTest, MoveFileOverNeedsTwoSetSpecsAndOneVolume) {
    MakeHostFile("a.bin", "a");
    MapFatDrive('F');
    std::ofstream(top_ / "fatF" / "b.bin", std::ios::binary) << "b";
    EXPECT_EQ(RaisedBy([] { MoveFileOver(FileSpec(), FileSpec("T:\\a.bin")); }), "KV_X DVer -16071");
    EXPECT_EQ(RaisedBy([] { MoveFileOver(FileSpec("T:\\a.bin"), FileSpec()); }), "KV_X DVer -16071");
    EXPECT_EQ(RaisedBy([] { MoveFileOver(FileSpec("T:\\a.bin"), FileSpec("F:\\b.bin")); }),
              "FileError 17 [F:\\b.bin]");
    EXPECT_EQ(HostBytes("a.bin"), "a");
    // Flag 1 alone, as MoveTo passes it, still refuses an existing target.
    MakeHostFile("c.bin", "c");
    EXPECT_EQ(RaisedBy([] { FileSpec("T:\\a.bin").MoveTo(FileSpec("T:\\c.bin")); }),
              "FileError -16027 [T:\\c.bin]");
    EXPECT_EQ(RaisedBy([] { MoveFileOver(FileSpec("T:\\a.bin"), FileSpec("T:\\c.bin")); }), "no error");
    EXPECT_EQ(HostBytes("c.bin"), "a");
    EXPECT_FALSE(HostExists("a.bin"));
}

TEST(VersionedCopyPath, ShortensLongNamesTo31Characters) {
    const struct {
        const char* path;
        int32_t version;
        const char* expected;
    } cases[] = {
        {"C:\\f\\abcdefghijklmnopqrstuvwxyz1234.mpg", 2, "C:\\f\\abcdefghijklmnopqrstuvwx.mpg.v2"},
        // No period: the characters just before ".v" go.
        {"C:\\f\\abcdefghijklmnopqrstuvwxyz123456", 2, "C:\\f\\abcdefghijklmnopqrstuvwxyz12.v2"},
        // The last period at or before position X (here 2 and X = 5): as without a period.
        {"C:\\ab.cdefghijklmnopqrstuvwxyz12345", 10, "C:\\ab.cdefghijklmnopqrstuvwxyz.v10"},
        // 31 characters stay; the version is a signed 16-bit number.
        {"C:\\f\\abcdefghijklmnopqrstuvw.mpg", 2, "C:\\f\\abcdefghijklmnopqrstuvw.mpg.v2"},
        {"C:\\f\\a.mpg", -3, "C:\\f\\a.mpg.v-3"},
        {"C:\\f\\a.mpg", 70000, "C:\\f\\a.mpg.v4464"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionedCopyPath(c.path, c.version), c.expected) << c.path;
        const std::string name = VersionedCopyPath(c.path, c.version);
        EXPECT_LE(name.size() - name.rfind('\\') - 1, 31u) << c.path;
    }
}

TEST_F(FileCopyTest, SaveVersionedCopyCopiesToTheShortenedName) {
    MakeHostFile("f/abcdefghijklmnopqrstuvwxyz1234.mpg", Pattern(999));
    MakeHostFile("f/abcdefghijklmnopqrstuvwxyz123456", Pattern(99, 2));
    RecordingStatus status;
    SaveVersionedCopy("T:\\f\\abcdefghijklmnopqrstuvwxyz1234.mpg", 2, &status);
    ExpectSameBytes("f/abcdefghijklmnopqrstuvwxyz1234.mpg", "f/abcdefghijklmnopqrstuvwx.mpg.v2");
    EXPECT_EQ(status.GetProgress(), 999);
    SaveVersionedCopy("T:\\f\\abcdefghijklmnopqrstuvwxyz123456", 2, nullptr);
    ExpectSameBytes("f/abcdefghijklmnopqrstuvwxyz123456", "f/abcdefghijklmnopqrstuvwxyz12.v2");
}

TEST_F(FileCopyTest, CopyForkRefusesAnEmptyBuffer) {
    MakeHostFile("src.bin", Pattern(10));
    MakeHostFile("dst.bin", "");
    uint8_t buffer[4];
    const FileSpec source("T:\\src.bin");
    const FileSpec destination("T:\\dst.bin");
    EXPECT_EQ(RaisedBy([&] {
                  CopyFork(source.GetHandle(), destination.GetHandle(), buffer, 0, 0x201, 0x202, nullptr);
              }),
              "FileError -16071 [T:\\src.bin]");
    CopyFork(source.GetHandle(), destination.GetHandle(), buffer, sizeof buffer, 0x201, 0x202, nullptr);
    ExpectSameBytes("src.bin", "dst.bin");
}

} // namespace
