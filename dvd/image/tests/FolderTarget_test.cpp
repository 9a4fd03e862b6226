// The folder target on drive T:: the image cut into the volume's files along the directory tree,
// attributes applied at the end, bad trees refused, and the volume folder removed within the target.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/image/targets/RealTimeTarget.h"
#include "dvd/image/tests/ImageTree.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace {

constexpr int32_t kFolderRing = 2621440;
constexpr int64_t kSector = 2048;

using imagetest::EntryRow;
using imagetest::ImageTree;

std::vector<uint8_t> FolderImageBytes(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 29 + i / 2048 + 1);
    return bytes;
}

class FolderTargetTest : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        std::filesystem::create_directories(Host() / "out");
        folder_ = FileSpec("T:\\out");
    }

    std::vector<uint8_t> OutBytes(const std::string& relative) const {
        std::ifstream in(Host() / "out" / relative, std::ios::binary);
        return std::vector<uint8_t>(streamrest::ReadRest(in));
    }

    // Runs a whole image of transferBytes through a folder target over the tree.
    void Build(ImageTree& tree, int64_t transferBytes) {
        FolderTarget target(Image::ImageSink(), folder_, tree.Root(), nullptr, kFolderRing);
        target.BeginImage(transferBytes, 0, int32_t(kSector));
        target.Preroll(0, 0);
        image_ = FolderImageBytes(size_t(transferBytes));
        uint32_t written = 0;
        for (size_t at = 0; at < image_.size(); at += 10000) {
            const uint32_t n = uint32_t(std::min<size_t>(10000, image_.size() - at));
            ASSERT_EQ(target.GetStream()->Write(image_.data() + at, n, &written), 0);
        }
        target.EndImage();
    }

    // The image bytes of a file placed at the extent.
    std::vector<uint8_t> Slice(uint32_t extent, uint64_t size) const {
        const auto from = image_.begin() + int64_t(extent) * kSector;
        return std::vector<uint8_t>(from, from + int64_t(size));
    }

    size_t CountRegularFiles() const {
        size_t n = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Host() / "out"))
            n += entry.is_regular_file() ? 1 : 0;
        return n;
    }

    FileSpec folder_;
    std::vector<uint8_t> image_;
};

struct MapCase {
    const char* name;
    std::vector<EntryRow> rows;
    int64_t transferBytes;
};

TEST_F(FolderTargetTest, EveryFileGetsItsBytesOfTheImageOnce) {
    const MapCase cases[] = {
        // The first file at sector 0 and the last ending exactly at the image's end: no gap at either end.
        {"no gaps", {{1, "A.BIN", false, 0, 2, 4000}, {1, "B.BIN", false, 2, 1, 2048}}, 3 * kSector},
        // Structures before, between and after the files; a folder that holds a file and an empty one.
        {"gaps",
         {{1, "AUDIO_TS", true, 0, 0, 0},
          {1, "VIDEO_TS", true, 0, 0, 0},
          {2, "VIDEO_TS.IFO", false, 7, 2, 3000},
          {2, "VTS_01_1.VOB", false, 9, 1, 2048},
          {1, "README.TXT", false, 5, 1, 100}},
         12 * kSector},
        // Empty files share the extent of a file, before or after it, also across folders.
        {"empty files",
         {{1, "E1", false, 3, 0, 0},
          {1, "SUB", true, 0, 0, 0},
          {2, "E2", false, 3, 0, 0},
          {2, "F", false, 3, 3, 5000},
          {1, "G", false, 6, 1, 1},
          // After the file of its extent (as genisoimage places them), and at an extent past the image.
          {1, "H", false, 6, 0, 0},
          {1, "Z", false, 99, 0, 0}},
         8 * kSector},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Host() / "out");
        std::filesystem::create_directories(Host() / "out");
        ImageTree tree(c.rows);
        ASSERT_NO_FATAL_FAILURE(Build(tree, c.transferBytes));
        size_t files = 0;
        std::vector<std::string> parents(4);
        for (const EntryRow& row : c.rows) {
            const std::string path = parents[size_t(row.level - 1)] + row.name;
            parents[size_t(row.level)] = path + "/";
            if (row.folder) {
                EXPECT_TRUE(std::filesystem::is_directory(Host() / "out" / path)) << path;
                continue;
            }
            ++files;
            EXPECT_EQ(OutBytes(path), Slice(row.extent, row.rawSize)) << path;
        }
        EXPECT_EQ(CountRegularFiles(), files);
    }
}

TEST_F(FolderTargetTest, TreesThatWouldLeaveTheFolderOrOverlapAreRefusedNamingTheEntry) {
    struct BadCase {
        std::vector<EntryRow> rows;
        int64_t transferBytes;
        const char* raised;
    };
    const BadCase cases[] = {
        {{{1, "..", false, 1, 1, 10}}, 4 * kSector, "FileError -19024 [T:\\out\\..]"},
        {{{1, ".", true, 0, 0, 0}}, 4 * kSector, "FileError -19024 [T:\\out\\.]"},
        {{{1, "", false, 1, 1, 10}}, 4 * kSector, "FileError -19024 [T:\\out\\]"},
        {{{1, "..\\evil", false, 1, 1, 10}}, 4 * kSector, "FileError -19024 [T:\\out\\..\\evil]"},
        {{{1, "a/b", false, 1, 1, 10}}, 4 * kSector, "FileError -19024 [T:\\out\\a/b]"},
        {{{1, "C:x", false, 1, 1, 10}}, 4 * kSector, "FileError -19024 [T:\\out\\C:x]"},
        {{{1, "D", true, 0, 0, 0}, {2, "..", true, 0, 0, 0}},
         4 * kSector,
         "FileError -19024 [T:\\out\\D\\..]"},
        // B starts inside A.
        {{{1, "A", false, 1, 2, 4096}, {1, "B", false, 2, 1, 10}},
         4 * kSector,
         "FileError -19024 [T:\\out\\B]"},
        // A runs past the image.
        {{{1, "A", false, 2, 2, 4097}}, 4 * kSector, "FileError -19024 [T:\\out\\A]"},
        {{{1, "A", false, 5, 1, 1}}, 4 * kSector, "FileError -19024 [T:\\out\\A]"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.raised);
        ImageTree tree(c.rows);
        FolderTarget target(Image::ImageSink(), folder_, tree.Root(), nullptr, kFolderRing);
        EXPECT_EQ(filespectest::RaisedBy([&] { target.BeginImage(c.transferBytes, 0, int32_t(kSector)); }),
                  c.raised);
        // Nothing was created beside the target's folder.
        size_t outside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(Host()))
            outside += entry.path().filename() != "out";
        EXPECT_EQ(outside, 0u);
        EXPECT_TRUE(std::filesystem::is_empty(Host() / "out")); // nor inside it
    }
}

TEST_F(FolderTargetTest, HiddenFlagsAndDatesComeOnlyWithEndImage) {
    const uint32_t kDate = 700000000; // seconds from 2000: 2022
    ImageTree tree(
        {{1, "HIDDEN", true, 0, 0, 0}, {2, "A.BIN", false, 1, 1, 2000}, {1, "B.BIN", false, 2, 1, 10}});
    tree.Entry(0).SetHidden(true);
    tree.Entry(1).SetHidden(true);
    tree.Entry(1).SetModifiedDate(kDate);
    tree.Entry(2).SetModifiedDate(kDate + 60);

    FolderTarget target(Image::ImageSink(), folder_, tree.Root(), nullptr, kFolderRing);
    target.BeginImage(3 * kSector, 0, int32_t(kSector));
    target.Preroll(0, 0);
    image_ = FolderImageBytes(3 * kSector);
    uint32_t written = 0;
    ASSERT_EQ(target.GetStream()->Write(image_.data(), uint32_t(image_.size()), &written), 0);
    EXPECT_EQ(FileSpec("T:\\out\\HIDDEN").GetAttributes() & 1u, 0u);
    EXPECT_NE(FileSpec("T:\\out\\HIDDEN\\A.BIN").GetModifiedDate(), int32_t(kDate));
    target.EndImage();

    EXPECT_EQ(FileSpec("T:\\out\\HIDDEN").GetAttributes() & 1u, 1u);
    EXPECT_EQ(FileSpec("T:\\out\\HIDDEN\\A.BIN").GetAttributes() & 1u, 1u);
    EXPECT_EQ(FileSpec("T:\\out\\HIDDEN\\A.BIN").GetModifiedDate(), int32_t(kDate));
    EXPECT_EQ(FileSpec("T:\\out\\B.BIN").GetAttributes() & 1u, 0u);
    EXPECT_EQ(FileSpec("T:\\out\\B.BIN").GetModifiedDate(), int32_t(kDate + 60));
    EXPECT_EQ(OutBytes("HIDDEN/A.BIN"), Slice(1, 2000));
}

TEST_F(FolderTargetTest, FinderInformationIsWrittenWhereTheVolumeKeepsIt) {
    std::string record(32, '\0');
    for (size_t i = 0; i < record.size(); ++i) record[i] = char(i * 7 + 1);
    ImageTree tree({{1, "STORED.BIN", false, 0, 1, 10}, {1, "PLAIN.BIN", false, 1, 1, 10}});
    tree.Entry(0).SetAVFinderInfo(record);
    ASSERT_TRUE(folder_.VolumeSupports(0x80));
    FolderTarget target(Image::ImageSink(), folder_, tree.Root(), nullptr, kFolderRing);
    target.BeginImage(2 * kSector, 0, int32_t(kSector));
    target.Preroll(0, 0);
    // Type, creator and flags: the part of the record the drive keeps, from the files' making on.
    uint8_t stored[32];
    FileSpec("T:\\out\\STORED.BIN").GetFinderInfo(stored);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored), 16), record.substr(0, 16));
    uint32_t type = 0, creator = 0;
    FileSpec("T:\\out\\STORED.BIN").GetTypeCreator(type, creator);
    EXPECT_EQ(type, 0x01080F16u);
    FileSpec("T:\\out\\PLAIN.BIN").GetTypeCreator(type, creator);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(creator, 0u);
    target.Abort();

    // A volume without finder information gets the files all the same.
    MapFatDrive('F');
    std::filesystem::create_directories(top_ / "fatF" / "out");
    FolderTarget onFat(Image::ImageSink(), FileSpec("F:\\out"), tree.Root(), nullptr, kFolderRing);
    onFat.BeginImage(2 * kSector, 0, int32_t(kSector));
    EXPECT_EQ(std::filesystem::file_size(top_ / "fatF" / "out" / "STORED.BIN"), 10u);
    onFat.Preroll(0, 0);
    EXPECT_EQ(std::filesystem::file_size(top_ / "fatF" / "out" / "PLAIN.BIN"), 10u);
    onFat.Abort();
}

TEST_F(FolderTargetTest, AfterAbortTheFilesAreRemoved) {
    const uint32_t kDate = 700000000;
    ImageTree tree({{1, "A.BIN", false, 1, 2, 3000}, {1, "B.BIN", false, 3, 1, 2048}});
    tree.Entry(0).SetHidden(true);
    tree.Entry(0).SetModifiedDate(kDate);
    {
        FolderTarget target(Image::ImageSink(), folder_, tree.Root(), nullptr, kFolderRing);
        target.BeginImage(4 * kSector, 0, int32_t(kSector));
        target.Preroll(0, 0);
        EXPECT_EQ(std::filesystem::file_size(Host() / "out" / "A.BIN"), 3000u);
        target.Abort();
    }
    // A file of its full length, or an empty one, would pass for a written one (the imager copies such
    // a folder): none is left; the folder stays.
    EXPECT_FALSE(std::filesystem::exists(Host() / "out" / "A.BIN"));
    EXPECT_FALSE(std::filesystem::exists(Host() / "out" / "B.BIN"));
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "out"));
}

// A build that fails before its end, or whose target goes away without EndImage, removes what it made.
TEST_F(FolderTargetTest, ABuildThatDoesNotEndRemovesItsFiles) {
    ImageTree tree({{1, "A.BIN", false, 1, 2, 3000}});
    {
        FolderTarget target(Image::ImageSink(), folder_, tree.Root(), nullptr, kFolderRing);
        target.BeginImage(3 * kSector, 0, int32_t(kSector));
        target.Preroll(0, 0);
        uint32_t written = 0;
        const std::vector<uint8_t> some(kSector, 0x5A);
        ASSERT_EQ(target.GetStream()->Write(some.data(), kSector, &written), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(Host() / "out" / "A.BIN"));
}

// Names that differ only in letter case are one file on a volume that ignores case: the second is
// refused before anything is made, never merged into the first.
TEST_F(FolderTargetTest, NamesDifferingOnlyInCaseAreRefusedBeforeAnythingIsMade) {
    struct CaseRow {
        const char* what;
        std::vector<EntryRow> rows;
        std::string second;
    };
    const CaseRow rows[] = {
        {"two files",
         {{1, "README.txt", false, 1, 1, 100}, {1, "Readme.TXT", false, 2, 1, 200}},
         "Readme.TXT"},
        {"a file and a folder", {{1, "Data", true, 0, 0, 0}, {1, "DATA", false, 2, 1, 200}}, "DATA"},
        // Letters beyond ASCII fold as the platform's names do: A and a with diaeresis, the OE ligature.
        {"accented letters",
         {{1, "\xC4rger.txt", false, 1, 1, 100}, {1, "\xE4RGER.TXT", false, 2, 1, 200}},
         "\xE4RGER.TXT"},
        {"a ligature in a folder's name",
         {{1, "\x8Cuvres", true, 0, 0, 0}, {1, "\x9CUVRES", true, 0, 0, 0}},
         "\x9CUVRES"},
    };
    for (const CaseRow& row : rows) {
        SCOPED_TRACE(row.what);
        ImageTree tree(row.rows);
        FolderTarget target(Image::ImageSink(), folder_, tree.Root(), nullptr, kFolderRing);
        const std::string raised =
            filespectest::RaisedBy([&] { target.BeginImage(3 * kSector, 0, int32_t(kSector)); });
        EXPECT_NE(raised.find("-27310"), std::string::npos) << raised;
        EXPECT_NE(raised.find(row.second), std::string::npos) << raised;
        EXPECT_EQ(CountRegularFiles(), 0u);
    }
}

TEST_F(FolderTargetTest, ADateThatCannotBeSetPrintsHuhAndTheBuildSucceeds) {
    const uint32_t kDate = 700000000;
    ImageTree tree({{1, "LOCKED.BIN", false, 0, 1, 100}, {1, "NEXT.BIN", false, 1, 1, 100}});
    tree.Entry(0).SetModifiedDate(kDate);
    tree.Entry(1).SetModifiedDate(kDate);
    FolderTarget target(Image::ImageSink(), folder_, tree.Root(), nullptr, kFolderRing);
    target.BeginImage(2 * kSector, 0, int32_t(kSector));
    // Read-only on the host: the date needs the file opened for writing, the open file is written anyway.
    ASSERT_EQ(chmod((Host() / "out" / "LOCKED.BIN").c_str(), 0444), 0);
    target.Preroll(0, 0);
    image_ = FolderImageBytes(2 * kSector);
    uint32_t written = 0;
    ASSERT_EQ(target.GetStream()->Write(image_.data(), uint32_t(image_.size()), &written), 0);
    debugcapture::Start();
    EXPECT_NO_THROW(target.EndImage());
    const std::string printed = debugcapture::Take();
    EXPECT_EQ(printed.find("huh\n"), printed.rfind("huh\n")); // once
    EXPECT_NE(printed.find("huh\n"), std::string::npos) << printed;
    EXPECT_EQ(OutBytes("LOCKED.BIN"), Slice(0, 100));
    EXPECT_EQ(FileSpec("T:\\out\\NEXT.BIN").GetModifiedDate(), int32_t(kDate)); // the next entry was handled
}

TEST_F(FolderTargetTest, AFolderGoneBeforeTheEndFailsTheEndInTheRootAndPrintsHuhBelowIt) {
    struct GoneCase {
        const char* removed; // below the target's folder, on the host
        size_t huhLines;
        const char* raised;
    };
    const GoneCase cases[] = {
        {"TOP", 0, "FileError -19024 [T:\\out\\TOP]"},
        {"TOP/MID", 1, "no error"},
    };
    for (const GoneCase& c : cases) {
        SCOPED_TRACE(c.removed);
        std::filesystem::remove_all(Host() / "out");
        std::filesystem::create_directories(Host() / "out");
        ImageTree tree({{1, "TOP", true, 0, 0, 0}, {2, "MID", true, 0, 0, 0}, {1, "F.BIN", false, 0, 1, 10}});
        FolderTarget target(Image::ImageSink(), folder_, tree.Root(), nullptr, kFolderRing);
        target.BeginImage(kSector, 0, int32_t(kSector));
        target.Preroll(0, 0);
        std::filesystem::remove_all(Host() / "out" / c.removed);
        debugcapture::Start();
        EXPECT_EQ(filespectest::RaisedBy([&] { target.EndImage(); }), c.raised);
        // The engine's exception lines go to standard output too; only the "huh" lines count.
        const std::string printed = debugcapture::Take();
        size_t huhLines = 0;
        for (size_t at = printed.find("huh\n"); at != std::string::npos; at = printed.find("huh\n", at + 1))
            ++huhLines;
        EXPECT_EQ(huhLines, c.huhLines) << printed;
    }
}

TEST_F(FolderTargetTest, RemoveVolumeFolderNeverReachesAboveTheTargetsFolder) {
    MakeHostFile("keep.txt", "beside the target's folder");
    struct RemoveCase {
        const char* rootName;
        std::vector<EntryRow> rows;
        const char* removed; // relative to the drive
        const char* kept;
    };
    const RemoveCase cases[] = {
        // A file directly in the root: the folder above the target's folder must stay.
        {"", {{1, "A.BIN", false, 0, 1, 10}}, "out", "keep.txt"},
        {"", {{1, "VIDEO_TS", true, 0, 0, 0}, {2, "V.IFO", false, 0, 1, 10}}, "out", "keep.txt"},
        {"DISC", {{1, "A.BIN", false, 0, 1, 10}}, "out/DISC", "out"},
        {"DISC",
         {{1, "D1", true, 0, 0, 0}, {2, "D2", true, 0, 0, 0}, {3, "F", false, 0, 1, 10}},
         "out/DISC",
         "out"},
    };
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE(c.removed);
        std::filesystem::create_directories(Host() / "out");
        ImageTree tree(c.rows, c.rootName);
        ASSERT_NO_FATAL_FAILURE(Build(tree, kSector));
        FolderTarget target(Image::ImageSink(), folder_, tree.Root(), nullptr, kFolderRing);
        target.BeginImage(kSector, 0, int32_t(kSector));
        target.Preroll(0, 0);
        target.Abort();
        target.RemoveVolumeFolder();
        EXPECT_FALSE(std::filesystem::exists(Host() / c.removed));
        EXPECT_TRUE(std::filesystem::exists(Host() / c.kept));
        EXPECT_TRUE(std::filesystem::exists(Host() / "keep.txt"));
    }
}

TEST_F(FolderTargetTest, AnUnsetFolderOrUnboundTreeIsRefused) {
    ImageTree tree({});
    EXPECT_EQ(filespectest::RaisedBy(
                  [&] { FolderTarget t(Image::ImageSink(), FileSpec(), tree.Root(), nullptr, kFolderRing); }),
              "KV_X KVer 1");
    EXPECT_EQ(filespectest::RaisedBy([&] {
                  FolderTarget t(Image::ImageSink(), folder_, Image::DirEntry(), nullptr, kFolderRing);
              }),
              "KV_X KVer 1");
}

} // namespace
