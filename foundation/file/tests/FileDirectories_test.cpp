// Tests of directories, volumes and dates over a temporary folder mapped as T:: roots and parents,
// item counts and items by index and name, the desktop's housekeeping files, volume counts and
// file records, free space clamped on drives of chosen capacity, item dates and the 9-byte date
// record, also through the shared library's exports.
#include "FileItemsFixture.h"

#include "foundation/file/FileDirectories.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/file/FileTypeMap.h"
#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/OSUtilities.h"

#include "outside/win32/files/Drives.h"

#include <gmock/gmock.h>

#include <dlfcn.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace ef = elvast::file;
using ::testing::HasSubstr;

// Adds drives of chosen size to the T: drive of the base fixture. Mapped letters outlive a test
// unless they are removed, so MapSized notes each one and TearDown unmaps them. Most tests then
// compare three things: the result code, the output value, and the reports with their code and
// text.
class DirectoriesTest : public filetest::ItemsTest {
protected:
    void TearDown() override {
        // The extra letters go first, while the folder they are mapped to, which lies inside the
        // base fixture's folder, is still in that fixture's care.
        for (char letter : mapped_) win32::UnmapDrive(letter);
        ItemsTest::TearDown();
    }
    // Maps a letter to a new folder below T:'s host folder with the given capacity (0: the host's).
    void MapSized(char letter, uint64_t capacity) {
        const std::string folder = (folder_ / std::string(1, letter)).string();
        std::filesystem::create_directories(folder);
        win32::DriveConfig drive;
        drive.hostFolder = folder;
        drive.capacityBytes = capacity;
        // A failed assertion leaves only this helper, not the calling test. The letter is then not
        // noted, so TearDown does not try to unmap it.
        ASSERT_TRUE(win32::MapDrive(letter, drive));
        mapped_.push_back(letter);
    }
    static ef::DateSpec Bytes(std::array<uint8_t, 9> bytes) {
        ef::DateSpec spec{};
        std::memcpy(spec.bytes, bytes.data(), 9);
        return spec;
    }
    std::vector<char> mapped_;
};

TEST_F(DirectoriesTest, RootsFollowTheId2RuleAndHaveNoParent) {
    Folder("dir");
    Handle dir = Spec("T:\\dir");
    ASSERT_NE(dir, nullptr);
    // 2 is neither of the two possible answers, so a call that wrote nothing would be noticed. The
    // same trick is used for the housekeeping flags further down.
    Boolean root = 2;
    EXPECT_EQ(ef::InqIsRoot(dir, &root), 0);
    EXPECT_EQ(root, 0);
    Handle parent = nullptr;
    ASSERT_EQ(ef::ParentDir(dir, nullptr, &parent), 0);
    Keep(parent);
    EXPECT_EQ(Name(parent), "T:");
    // The root of a drive carries parent id 2, and that is what marks it as a root in the next
    // check.
    EXPECT_EQ(Record(parent).parentId, 2);
    EXPECT_EQ(Record(parent).volume, Record(dir).volume);
    EXPECT_EQ(ef::InqIsRoot(parent, &root), 0);
    EXPECT_EQ(root, 1);
    EXPECT_TRUE(Reports().empty());

    // A non-null value that must not survive: on failure the output handle is set to null.
    Handle above = reinterpret_cast<Handle>(1);
    EXPECT_EQ(ef::ParentDir(parent, nullptr, &above), 777);
    EXPECT_EQ(above, nullptr);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x3000B);
    EXPECT_EQ(Reports()[0].text, "illegal search for parent directory of root.");

    // The root test is for directories only.
    Touch("dir/a.txt");
    // The report about the root's parent is still in the list and would spoil the count of one
    // below.
    ClearReports();
    EXPECT_EQ(ef::InqIsRoot(Spec("T:\\dir\\a.txt"), &root), 770);
    EXPECT_EQ(root, 0);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x3002A);
    EXPECT_EQ(Reports()[0].text, "test for root allowed on directory only.");
}

TEST_F(DirectoriesTest, VolumeHandlesAreRootsToo) {
    // Parent id 1 is the level of the volumes: a volume's own file record and that of the path
    // T:\ are roots, though the catalogue's ids never reach 2 for them.
    Handle volume = nullptr;
    int16_t count = 0;
    ASSERT_EQ(ef::VolCount(&count), 0);
    // Volumes are numbered from 1. The loop stops at T:, and each candidate is kept, including
    // those with another name, because every call makes a new record.
    for (int32_t index = 1; index <= count && volume == nullptr; ++index) {
        Handle candidate = nullptr;
        ASSERT_EQ(ef::InqVolSpec(index, &candidate), 0);
        Keep(candidate);
        if (Name(candidate) == "T:") volume = candidate;
    }
    ASSERT_NE(volume, nullptr);
    for (Handle root : {volume, Spec("T:\\")}) {
        ASSERT_NE(root, nullptr);
        // Cleared on each pass, since each root must give exactly one report of its own.
        ClearReports();
        Boolean flag = 0;
        EXPECT_EQ(ef::InqIsRoot(root, &flag), 0);
        EXPECT_EQ(flag, 1);
        Handle above = nullptr;
        EXPECT_EQ(ef::ParentDir(root, nullptr, &above), 777);
        EXPECT_EQ(above, nullptr);
        ASSERT_EQ(Reports().size(), 1u);
        EXPECT_EQ(Reports()[0].text, "illegal search for parent directory of root.");
    }
}

TEST_F(DirectoriesTest, ParentOfAMissingItemComesFromTheCatalogue) {
    Folder("media/sub");
    // The file was never created, but its folder exists. That is enough, as the parent is found
    // through the directory id in the record.
    Handle missing = Spec("T:\\media\\sub\\gone.avi");
    ASSERT_NE(missing, nullptr);
    Handle parent = nullptr;
    ASSERT_EQ(ef::ParentDir(missing, nullptr, &parent), 0);
    Keep(parent);
    EXPECT_EQ(Name(parent), "sub");
    EXPECT_EQ(Record(parent).parentId, GetDirectoryID("T:\\media"));
    // Climbing in place: the handle is replaced by its parent's; at the root it stays.
    Handle climbing = nullptr;
    // Not given to Keep yet: ParentDirReplace puts another handle in its place, and the fixture
    // would be left with the old one. It is kept once the climb is over.
    ASSERT_EQ(ef::ParentDir(missing, nullptr, &climbing), 0);
    ASSERT_EQ(ef::ParentDirReplace(&climbing), 0);
    EXPECT_EQ(Name(climbing), "media");
    ASSERT_EQ(ef::ParentDirReplace(&climbing), 0);
    EXPECT_EQ(Name(climbing), "T:");
    // At the root the replacement fails with 777 and must leave the handle as it was, so the
    // caller still owns a usable record.
    const Handle atRoot = climbing;
    EXPECT_EQ(ef::ParentDirReplace(&climbing), 777);
    EXPECT_EQ(climbing, atRoot);
    Keep(climbing);
    // A parent directory that the catalogue does not know.
    uint8_t name[] = "\x05"
                     "x.avi";
    // The name is a length byte of 5 followed by five characters. The volume is a real one and
    // only the directory id is unknown, so the -120 below can come from nothing but the id. New
    // accepts such a location, and the miss shows when the parent is asked for.
    FILEp_FlatLoc location{};
    location.kind = kFILELocDirAndName;
    location.vRefNum = Record(missing).volume;
    location.parID = 999;
    location.name = name;
    Handle stray = nullptr;
    ASSERT_EQ(ef::New(&location, nullptr, &stray), 0);
    Keep(stray);
    ClearReports();
    EXPECT_EQ(ef::ParentDir(stray, nullptr, &parent), -120);
    EXPECT_EQ(parent, nullptr);
    // Only the last report is examined here, so the test does not fix how many come before it.
    ASSERT_FALSE(Reports().empty());
    EXPECT_EQ(Reports().back().code, 0x3000B);
    EXPECT_THAT(Reports().back().text, HasSubstr("getting directory info for \"x.avi\""));
}

TEST_F(DirectoriesTest, ItemCountIsForDirectoriesAndIsCached) {
    Touch("dir/a.txt");
    Touch("dir/b.txt");
    Folder("dir/sub");
    Handle dir = Spec("T:\\dir");
    // Two files and one subfolder make 3, so folders count as items. The first call also stores
    // the number in the record.
    int32_t count = -1;
    EXPECT_EQ(ef::DirFileCount(dir, &count), 0);
    EXPECT_EQ(count, 3);
    // Added after the count was stored. The answer of 3 below shows that the folder is not looked
    // at again, so code that needs a fresh number has to ask through a new record or reset the
    // stored count.
    Touch("dir/c.txt");
    EXPECT_EQ(ef::DirFileCount(dir, &count), 0);
    EXPECT_EQ(count, 3); // the record keeps its count
    EXPECT_TRUE(Reports().empty());
    count = -1;
    EXPECT_EQ(ef::DirFileCount(Spec("T:\\dir\\a.txt"), &count), 770);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x3000D);
    EXPECT_EQ(Reports()[0].text, "file count allowed on directory only.");
    // A null file record is answered with 2, as in the other calls of this group that the tests
    // try with null.
    EXPECT_EQ(ef::DirFileCount(nullptr, &count), 2);
}

TEST_F(DirectoriesTest, ItemsByIndexStayWithinOneToCount) {
    Touch("dir/a.txt");
    Touch("dir/b.txt");
    Handle dir = Spec("T:\\dir");
    // The folder has two items, so these values lie just below 1, well below it, and just above
    // the count.
    for (int32_t index : {0, -1, 3}) {
        ClearReports();
        Boolean housekeeping = 2;
        Handle item = reinterpret_cast<Handle>(1);
        EXPECT_EQ(ef::DirInqFileSpec(dir, index, &housekeeping, nullptr, &item), 778) << index;
        EXPECT_EQ(item, nullptr) << index;
        EXPECT_EQ(housekeeping, 0) << index;
        ASSERT_EQ(Reports().size(), 1u) << index;
        EXPECT_EQ(Reports()[0].code, 0x3000E) << index;
        EXPECT_EQ(Reports()[0].text, "item index out of range.") << index;
    }
    std::vector<std::string> names;
    for (int32_t index = 1; index <= 2; ++index) {
        Handle item = nullptr;
        // The housekeeping flag is optional: null is passed for it here and a variable in the loop
        // above.
        ASSERT_EQ(ef::DirInqFileSpec(dir, index, nullptr, nullptr, &item), 0) << index;
        Keep(item);
        names.push_back(Name(item));
        EXPECT_EQ(Record(item).parentId, Record(dir).directoryId);
    }
    // Compared without regard to order, because the order in which a folder lists its items is not
    // fixed.
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("a.txt", "b.txt"));
    ClearReports();
    // A file in the place of the directory gives 770, ahead of any question about the index.
    EXPECT_EQ(ef::DirInqFileSpec(Spec("T:\\dir\\a.txt"), 1, nullptr, nullptr, &dir), 770);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "indexing allowed on directory only.");
}

TEST_F(DirectoriesTest, CatalogueFailuresNameTheDirectoryAndTheIndex) {
    Touch("dir/a.txt");
    Touch("dir/b.txt");
    Handle dir = Spec("T:\\dir");
    int32_t count = 0;
    // Makes sure the count is stored before the test changes it. With 5 stored and two items
    // present, index 3 passes the range check and only fails in the catalogue, with -43. An index
    // above the stored count would give 778.
    ASSERT_EQ(ef::DirFileCount(dir, &count), 0);
    // A count cached before items went away: the catalogue has no third item.
    Record(dir).itemCount = 5;
    Handle item = reinterpret_cast<Handle>(1);
    EXPECT_EQ(ef::DirInqFileSpec(dir, 3, nullptr, nullptr, &item), -43);
    EXPECT_EQ(item, nullptr);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x3000E);
    EXPECT_THAT(Reports()[0].text, HasSubstr("getting directory info for file #3 in \"dir\""));
    // The catalogue's indexes are 16-bit: a larger one would name the directory itself.
    ClearReports();
    // The stored count is raised so that it does not stop index 32768. The refusal then comes from
    // the 16-bit limit: the largest signed 16-bit value is 32767, and 32768 would read as -32768.
    Record(dir).itemCount = 40000;
    EXPECT_EQ(ef::DirInqFileSpec(dir, 32768, nullptr, nullptr, &item), 778);
    EXPECT_EQ(Reports().back().text, "item index out of range.");
    // A directory id the catalogue never handed out.
    ClearReports();
    // -1 stands for a count not yet known, so the next call has to ask the catalogue. With a
    // stored count it would answer from the record and never meet the wrong directory id.
    Record(dir).itemCount = -1;
    Record(dir).directoryId = 999;
    count = -1;
    EXPECT_EQ(ef::DirFileCount(dir, &count), -120);
    // A failed count gives 0 and not the -1 set before the call.
    EXPECT_EQ(count, 0);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x3002C);
    EXPECT_THAT(Reports()[0].text, HasSubstr("getting number of files in directory \"dir\""));
}

TEST_F(DirectoriesTest, HousekeepingFilesAreFlaggedByTheirExactNames) {
    // The rows show two rules: ".DS_Store" matches in any mix of upper and lower case, while
    // "Icon?" has to match exactly. Both compare the whole name, so "x.DS_Store" and "Icon" are
    // not flagged.
    struct Row {
        const char* name;
        Boolean flagged;
    };
    const Row rows[] = {
        {".DS_Store", 1}, {".ds_store", 1}, {".Ds_StOrE", 1}, {"Icon?", 1},
        {"ICON?", 0},     {"icon?", 0},     {"Icon", 0},      {"x.DS_Store", 0},
    };
    int folder = 0;
    for (const Row& row : rows) {
        // One item a folder, so the index names it whatever order the folder lists in.
        const std::string relative = "f" + std::to_string(folder++);
        Touch(relative + "/" + row.name);
        Handle dir = Spec("T:\\" + relative);
        ASSERT_NE(dir, nullptr) << row.name;
        Boolean housekeeping = 2;
        Handle item = nullptr;
        ASSERT_EQ(ef::DirInqFileSpec(dir, 1, &housekeeping, nullptr, &item), 0) << row.name;
        Keep(item);
        // Confirms that index 1 really is the file just made, so the flag checked next belongs to
        // this row.
        EXPECT_EQ(Name(item), row.name);
        EXPECT_EQ(housekeeping, row.flagged) << row.name;
    }
}

TEST_F(DirectoriesTest, IndexedItemsComeWithTheirCachedFacts) {
    Touch("dir/clip.avi", 1234);
    Handle dir = Spec("T:\\dir");
    Handle item = nullptr;
    ASSERT_EQ(ef::DirInqFileSpec(dir, 1, nullptr, nullptr, &item), 0);
    Keep(item);
    // Without an entry in the extension map the type is 0. The size of 1234 comes along with the
    // item, so no separate query is needed.
    EXPECT_EQ(Record(item).fileType, 0);
    EXPECT_EQ(Record(item).dataSize, 1234);
    EXPECT_EQ(Record(item).resourceSize, 0);
    // The extension map has its say over the catalogue's type.
    ASSERT_EQ(ef::AddExtensionMap(".avi", 0x56665720, 0x56465731), 0);
    // A new record is asked for after the map entry was added, and it carries the type and creator
    // of that entry.
    Handle mapped = nullptr;
    ASSERT_EQ(ef::DirInqFileSpec(dir, 1, nullptr, nullptr, &mapped), 0);
    Keep(mapped);
    EXPECT_EQ(Record(mapped).fileType, 0x56665720);
    EXPECT_EQ(Record(mapped).creator, 0x56465731);
    // A folder item: type -2, its own id, sizes unknown.
    Folder("outer/inner");
    Handle outer = Spec("T:\\outer");
    Handle inner = nullptr;
    ASSERT_EQ(ef::DirInqFileSpec(outer, 1, nullptr, nullptr, &inner), 0);
    Keep(inner);
    EXPECT_EQ(Record(inner).fileType, -2);
    // For a folder the directory id is its own and not that of the folder it lies in. This is what
    // allows its items to be listed from the same record.
    EXPECT_EQ(Record(inner).directoryId, GetDirectoryID("T:\\outer\\inner"));
    EXPECT_EQ(Record(inner).dataSize, -1);
    EXPECT_EQ(Record(inner).resourceSize, -1);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(DirectoriesTest, ItemsByNameNeedNotExist) {
    Folder("dir");
    Touch("dir/a.txt");
    Handle dir = Spec("T:\\dir");
    Handle item = nullptr;
    // The record is put together from the directory's id and the given name. Whether the file
    // exists is a separate question, asked with InqExist below.
    ASSERT_EQ(ef::DirInqFileSpecByName(dir, "later.mov", nullptr, &item), 0);
    Keep(item);
    EXPECT_EQ(Name(item), "later.mov");
    EXPECT_EQ(Record(item).parentId, GetDirectoryID("T:\\dir"));
    // Starts at 1, so the expected 0 has to be written by the call.
    Boolean exists = 1;
    EXPECT_EQ(ef::InqExist(item, &exists), 0);
    EXPECT_EQ(exists, 0);
    // A name longer than a record holds is cut to 255 bytes.
    ASSERT_EQ(ef::DirInqFileSpecByName(dir, std::string(300, 'n').c_str(), nullptr, &item), 0);
    Keep(item);
    EXPECT_EQ(Name(item), std::string(255, 'n'));
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(ef::DirInqFileSpecByName(Spec("T:\\dir\\a.txt"), "x", nullptr, &item), 770);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(Reports().back().text, "indexing allowed on directory only.");
}

TEST_F(DirectoriesTest, VolumesAreCountedUntilTheFirstNoSuchVolume) {
    int16_t count = -1;
    EXPECT_EQ(ef::VolCount(&count), 0);
    // The system gives the drives as a mask with one bit for each letter, starting with A: in bit
    // 0, so the number of set bits is the number of volumes. With C: and T: alone the mask would
    // be 0x80004, which has two bits set.
    EXPECT_EQ(count, std::popcount(win32::GetLogicalDrives()));
    // The count is taken again after a drive is added, to show that it follows the system and is
    // not stored like the item count of a directory.
    MapSized('M', 0);
    EXPECT_EQ(ef::VolCount(&count), 0);
    EXPECT_EQ(count, std::popcount(win32::GetLogicalDrives()));
    // Every counted index gives a volume file record: parent id 1, the drive's name.
    std::vector<std::string> names;
    for (int32_t index = 1; index <= count; ++index) {
        Handle volume = nullptr;
        ASSERT_EQ(ef::InqVolSpec(index, &volume), 0) << index;
        Keep(volume);
        EXPECT_EQ(Record(volume).parentId, 1);
        names.push_back(Name(volume));
    }
    EXPECT_THAT(names, ::testing::Contains("T:"));
    EXPECT_THAT(names, ::testing::Contains("M:"));
    EXPECT_TRUE(Reports().empty());
    Handle volume = reinterpret_cast<Handle>(1);
    // One past the last volume is a valid index in form, so it reaches the volume query and comes
    // back as -35. The values in the loop below are refused beforehand with 778.
    EXPECT_EQ(ef::InqVolSpec(count + 1, &volume), -35);
    EXPECT_EQ(volume, nullptr);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x3005A);
    EXPECT_THAT(Reports()[0].text, HasSubstr("getting volume info"));
    for (int32_t index : {0, -3, 40000}) { // 40000 would read as a negative 16-bit index
        ClearReports();
        EXPECT_EQ(ef::InqVolSpec(index, &volume), 778);
        ASSERT_EQ(Reports().size(), 1u);
        EXPECT_EQ(Reports()[0].code, 0x3005A);
        EXPECT_EQ(Reports()[0].text, "index out of range.");
    }
}

TEST_F(DirectoriesTest, FreeSpaceIsClampedToTheLargest32BitCount) {
    struct Row {
        char letter;
        uint64_t capacity;
        int32_t bytes;     // the emulated volume query's answer
        int32_t kilobytes; // the system query's answer
    };
    constexpr uint64_t kMegabyte = 1024 * 1024;
    // K: has 5368709120 kilobytes, too many even for the kilobyte count, so both answers are held
    // at 2147483647. L: fits in both: 3145728 bytes are 3072 kilobytes. N: has 2147487744 bytes,
    // just over the limit, but its 2097156 kilobytes fit.
    const Row rows[] = {
        {'K', 5 * kMegabyte * kMegabyte, 2147483647, 2147483647}, // 5 TB
        {'L', 3 * kMegabyte, 3 * 1048576, 3072},
        {'N', 2048 * kMegabyte + 4096, 2147483647, 2097156}, // just above 2 GB
    };
    for (const Row& row : rows) {
        MapSized(row.letter, row.capacity);
        const std::string drive = std::string(1, row.letter) + ":";
        // The record is made for a folder below the root, so the query has to find the volume from
        // an item on it.
        std::filesystem::create_directories(folder_ / std::string(1, row.letter) / "d");
        Handle spec = Spec(drive + "\\d");
        ASSERT_NE(spec, nullptr) << drive;
        int32_t bytes = 0;
        EXPECT_EQ(ef::InqVolSpaceAvailable(spec, &bytes), 0) << drive;
        EXPECT_EQ(bytes, row.bytes) << drive;
        int32_t kilobytes = 0;
        EXPECT_EQ(ef::InqVolKBAvailable(spec, &kilobytes), 0) << drive;
        EXPECT_EQ(kilobytes, row.kilobytes) << drive;
        // The unclamped size comes as two 32-bit words, the low one first. For K: they are 0 and
        // 1280, since 1280 times 2 to the power of 32 is 5 TB. The high word is widened before the
        // shift, because shifting a 32-bit value by 32 is undefined.
        uint32_t words[2] = {0, 0};
        EXPECT_EQ(ef::InqVolSpacePlusAvailable(spec, words), 0) << drive;
        EXPECT_EQ(uint64_t(words[1]) << 32 | words[0], row.capacity) << drive; // nothing used yet
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(DirectoriesTest, FreeSpaceOfAnUnknownVolumeIsReported) {
    Handle spec = Spec("T:\\a.txt");
    ASSERT_NE(spec, nullptr);
    Record(spec).volume = 300; // never handed out
    int32_t bytes = 7;
    EXPECT_EQ(ef::InqVolSpaceAvailable(spec, &bytes), -35);
    // On failure this query leaves the output alone, whereas the kilobyte query on an unreachable
    // share sets it to 0. Callers should rely on the result code.
    EXPECT_EQ(bytes, 7);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x30047);
    EXPECT_THAT(Reports()[0].text, HasSubstr("finding free space on volume"));
    EXPECT_EQ(ef::InqVolSpaceAvailable(nullptr, &bytes), 2);
    EXPECT_EQ(ef::InqVolKBAvailable(nullptr, &bytes), 2);
}

TEST_F(DirectoriesTest, SharesAreMeasuredDirectlyOrReportedWhenNoConnectionCanBeMade) {
    const std::string folder = (folder_ / "share").string();
    std::filesystem::create_directories(folder);
    win32::DriveConfig drive;
    drive.hostFolder = folder;
    drive.capacityBytes = 3 * 1024 * 1024;
    ASSERT_TRUE(win32::MapShare("\\\\srv\\media", drive));
    // The record names a file that was never created. Measuring the share does not depend on it.
    Handle onShare = Spec("\\\\srv\\media\\clip.avi");
    ASSERT_NE(onShare, nullptr);
    int32_t kilobytes = 0;
    EXPECT_EQ(ef::InqVolKBAvailable(onShare, &kilobytes), 0);
    EXPECT_EQ(kilobytes, 3072);
    // The record stays in use after the share is gone, so the next query starts from a path that
    // was valid when the record was made.
    EXPECT_TRUE(win32::UnmapShare("\\\\srv\\media"));
    // Unmapped, the system cannot measure the share and no drive connection can be made here.
    // The system's bad network path (53), which the emulation passes on unconverted, is answered as
    // the package's not found.
    EXPECT_EQ(ef::InqVolKBAvailable(onShare, &kilobytes), ef::kFileNotFound);
    EXPECT_EQ(kilobytes, 0);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x30063);
    EXPECT_THAT(Reports()[0].text, HasSubstr("finding free space on volume"));
}

TEST_F(DirectoriesTest, SystemErrorsBecomePlatformCodes) {
    // Several system errors share one platform code: 2 and 3 both become -43, 39 and 112 both -34.
    // Errors without a counterpart, such as 5, 53 and 183, pass through unchanged. 0x10002 shows
    // that all 32 bits are compared, since its low half alone is 2 and would give -43.
    const std::pair<uint32_t, int32_t> rows[] = {
        {0, -32000}, {2, -43},   {3, -43},  {8, -108},  {14, -108},         {19, -44}, {32, -47},
        {33, -54},   {38, -39},  {39, -34}, {112, -34}, {52, -48},          {80, -48}, {1001, -149},
        {1117, -36}, {183, 183}, {5, 5},    {53, 53},   {0x10002, 0x10002},
    };
    for (const auto& [error, code] : rows) EXPECT_EQ(ef::PlatformCodeOfSystemError(error), code) << error;
}

TEST_F(DirectoriesTest, ItemDatesComeFromTheCatalogueAndCannotBeSet) {
    Touch("a.txt");
    Handle file = Spec("T:\\a.txt");
    ef::DateValue now = 0;
    // Read after the file was made, so the file's date should be at or just before this value.
    ASSERT_EQ(ef::GetDateValueTime(&now), 0);
    ef::DateValue modified = 0;
    ef::DateValue created = 0;
    EXPECT_EQ(ef::InqModDate(file, &modified), 0);
    EXPECT_EQ(ef::InqCreatDate(file, &created), 0);
    // The dates may lie one second after the clock reading, and the modification date up to five
    // seconds before it, which leaves room for rounding and slow runs. The 5 is added on the left
    // because the values are unsigned and a subtraction could wrap.
    EXPECT_LE(modified, now + 1);
    EXPECT_GE(modified + 5, now);
    EXPECT_LE(created, now + 1);
    EXPECT_TRUE(Reports().empty());

    // Setting a date is refused with 5 and a report. The date read afterwards must be the same as
    // before.
    EXPECT_EQ(ef::SetModDate(file, 12345), 5);
    EXPECT_EQ(ef::SetCreatDate(file, 12345), 5);
    ef::DateValue after = 0;
    EXPECT_EQ(ef::InqModDate(file, &after), 0);
    EXPECT_EQ(after, modified);
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_EQ(Reports()[0].code, 0x30027);
    EXPECT_EQ(Reports()[0].text, "unimplemented function \"FILE_SetModDate\".");
    EXPECT_EQ(Reports()[1].code, 0x30025);
    EXPECT_EQ(Reports()[1].text, "unimplemented function \"FILE_SetCreatDate\".");
    // The null check comes first: the answer is 2 and not the 5 that a real record gets.
    EXPECT_EQ(ef::SetModDate(nullptr, 0), 2);

    ClearReports();
    Handle missing = Spec("T:\\gone.txt");
    EXPECT_EQ(ef::InqModDate(missing, &after), -43);
    EXPECT_EQ(ef::InqCreatDate(missing, &after), -43);
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_EQ(Reports()[0].code, 0x30028);
    EXPECT_THAT(Reports()[0].text, HasSubstr("finding file/dir info for file \"gone.txt\""));
    EXPECT_EQ(Reports()[1].code, 0x30026);
}

TEST_F(DirectoriesTest, DateRecordsHoldTheirFieldsAtFixedOffsets) {
    struct Row {
        ef::DateValue value;
        std::array<uint8_t, 9>
            bytes; // second, minute, hour, day, month, 0, year low, high, weekday (0 Sunday)
    };
    // The year is stored low byte first: 0xEA and 0x07 make 0x07EA, which is 2026. The rows cover
    // the first and the last value that 32 bits can hold, an ordinary date, and the last second of
    // a leap day in a century year.
    const Row rows[] = {
        {0, {0, 0, 0, 1, 1, 0, 0x70, 0x07, 5}},               // Friday 1 January 1904, 00:00:00
        {3880580645u, {5, 4, 3, 20, 12, 0, 0xEA, 0x07, 0}},   // Sunday 20 December 2026, 03:04:05
        {3034713599u, {59, 59, 23, 29, 2, 0, 0xD0, 0x07, 2}}, // Tuesday 29 February 2000, 23:59:59
        {0xFFFFFFFFu, {15, 28, 6, 6, 2, 0, 0xF8, 0x07, 1}},   // Monday 6 February 2040, 06:28:15
    };
    for (const Row& row : rows) {
        ef::DateSpec spec{};
        // Filled with a pattern so that the byte expected to be 0, the one after the month, is
        // seen to be written and not left over.
        std::memset(spec.bytes, 0xAA, sizeof spec.bytes);
        EXPECT_EQ(ef::DateValue2DateSpec(row.value, &spec), 0);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(spec.bytes[i], row.bytes[i]) << row.value << " byte " << i;
        // Starts at 1 because the first row expects 0.
        ef::DateValue back = 1;
        EXPECT_EQ(ef::DateSpec2DateValue(&spec, &back), 0);
        EXPECT_EQ(back, row.value);
    }
    // Read back, the bytes are signed: second 0xFF is one second before the minute.
    const ef::DateSpec signedSecond = Bytes({0xFF, 1, 0, 1, 1, 0, 0x70, 0x07, 0});
    // Minute 1 less one second gives 59. The weekday byte says Sunday although 1 January 1904 was
    // a Friday, so the conversion does not look at it.
    ef::DateValue value = 0;
    EXPECT_EQ(ef::DateSpec2DateValue(&signedSecond, &value), 0);
    EXPECT_EQ(value, 59u);
    EXPECT_EQ(ef::DateSpec2DateValue(nullptr, &value), 3);
    EXPECT_EQ(ef::DateValue2DateSpec(0, nullptr), 3);
}

TEST_F(DirectoriesTest, CurrentTimeInBothFormsAgreesWithTheClock) {
    // The clock is read before and after, and both forms must lie between the two readings. They
    // are not compared with each other, because a second may pass between the two calls.
    uint32_t before = 0;
    GetDateTime(&before);
    ef::DateSpec spec{};
    ef::DateValue value = 0;
    ASSERT_EQ(ef::GetDateSpecTime(&spec), 0);
    ASSERT_EQ(ef::GetDateValueTime(&value), 0);
    uint32_t after = 0;
    GetDateTime(&after);
    EXPECT_GE(value, before);
    EXPECT_LE(value, after);
    ef::DateValue fromSpec = 0;
    ASSERT_EQ(ef::DateSpec2DateValue(&spec, &fromSpec), 0);
    EXPECT_GE(fromSpec, before);
    EXPECT_LE(fromSpec, after);
    DateTimeRec date{};
    SecondsToDate(fromSpec, &date);
    // The toolbox counts weekdays from 1 for Sunday and the record from 0, hence the difference of
    // one.
    EXPECT_EQ(spec.bytes[ef::kDateDayOfWeek], date.dayOfWeek - 1);
}

// The record as a client of the shared library sees it: 9 bytes written by the exported calls.
TEST(DateRecordExportsTest, NineBytesCrossTheLibraryBoundary) {
    // The library is loaded at run time and its functions are looked up by name, so the test goes
    // through the exports and not through code linked into the test program. RTLD_NOW brings
    // unresolved symbols to light here and not at the first call.
    void* library = dlopen(ELVAST_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // A looked-up symbol carries no type, so the compiler cannot check these signatures against
    // the library. They have to be kept in step with the exports by hand.
    auto toSpec =
        reinterpret_cast<int32_t (*)(uint32_t, ef::DateSpec*)>(dlsym(library, "FILE_DateValue2DateSpec"));
    auto toValue = reinterpret_cast<int32_t (*)(const ef::DateSpec*, uint32_t*)>(
        dlsym(library, "FILE_DateSpec2DateValue"));
    ASSERT_NE(toSpec, nullptr);
    ASSERT_NE(toValue, nullptr);
    uint8_t bytes[10];
    std::memset(bytes, 0xAA, sizeof bytes);
    ef::DateSpec spec{};
    // Fills the record with the pattern, so that every byte compared below must have been written
    // by the library.
    std::memcpy(spec.bytes, bytes, sizeof spec.bytes);
    EXPECT_EQ(toSpec(3880580645u, &spec), 0);
    std::memcpy(bytes, spec.bytes, sizeof spec.bytes);
    const uint8_t expected[10] = {5, 4,    3,    20, 12,
                                  0, 0xEA, 0x07, 0,  0xAA}; // a Sunday; the tenth byte untouched
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0);
    uint32_t value = 0;
    EXPECT_EQ(toValue(&spec, &value), 0);
    EXPECT_EQ(value, 3880580645u);
    // Comes last, because the two function pointers are invalid once the library is unloaded.
    EXPECT_EQ(dlclose(library), 0);
}

} // namespace
