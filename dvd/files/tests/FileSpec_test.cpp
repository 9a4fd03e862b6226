// Tests of FileSpec on drive T:: lookups, names, comparison, moves, folders, finder codes, bad paths.
#include "dvd/files/FileSpec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dvd/files/FileError.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/files/tests/FileSpecTestDrive.h"

namespace {

using filespectest::FileSpecDrive;
using filespectest::RaisedBy;

// The parameter is a reference to exactly five chars, so only a four-letter literal with its
// terminator compiles. The first letter lands in the highest byte: Code("MPEG") is 0x4D504547.
constexpr uint32_t Code(const char (&text)[5]) {
    return FourCharCode(text);
}

// ---- Lookups and existence --------------------------------------------------------------------

TEST_F(FileSpecDrive, AMissingFileGivesASetSpecThatSeesItsFileOnceCreated) {
    // Being set and existing are separate states: a spec for a file that is not there yet still
    // holds an entry and its path, and only Exists answers false.
    FileSpec spec("T:\\new.txt");
    EXPECT_TRUE(spec.IsSet());
    EXPECT_FALSE(spec.Exists());
    EXPECT_EQ(spec.GetPath(), "T:\\new.txt");
    EXPECT_EQ(spec.GetStoredPath(), "T:\\new.txt");

    // The checks below use the same spec without another SetPath, so the entry it already holds
    // has to notice the new file.
    spec.CreateFile();
    EXPECT_TRUE(spec.Exists());
    EXPECT_TRUE(spec.IsFile());
    EXPECT_EQ(spec.GetSize(), 0u);
}

// A spec made before somebody else created its file finds the file by looking its path up again.
TEST_F(FileSpecDrive, ExistsLooksThePathUpAgainWhenTheEntrySaysNo) {
    FileSpec spec("T:\\later.txt");
    ASSERT_FALSE(spec.Exists());
    MakeFile("T:\\later.txt", "12345");
    EXPECT_TRUE(spec.Exists());
    EXPECT_EQ(spec.GetSize(), 5u);
}

// Relative texts leave the spec unset without raising, while the network path and the doubled
// separator raise. One trailing separator is accepted and dropped, so "T:\dir\" is stored as
// "T:\dir".
TEST_F(FileSpecDrive, LookupOfEachKindOfText) {
    MakeHostFile("dir/a.txt", "a");
    const struct {
        const char* text;
        const char* raised; // "no error" or the error
        bool set;
        bool exists;
        const char* stored;
    } cases[] = {
        {"", "no error", false, false, ""},
        {"relative\\x.txt", "no error", false, false, ""},
        {"x.txt", "no error", false, false, ""},
        {"T:\\dir\\a.txt", "no error", true, true, "T:\\dir\\a.txt"},
        {"T:\\dir\\missing.txt", "no error", true, false, "T:\\dir\\missing.txt"},
        {"T:\\dir\\", "no error", true, true, "T:\\dir"},
        {"\\\\server\\share\\x.txt", "FileError -16074 []", false, false, ""},
        {"T:\\dir\\\\a.txt", "FileError -16071 []", false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new spec for each row, so that no entry or stored text of an earlier row can satisfy
        // the checks.
        FileSpec spec;
        // RaisedBy turns the outcome into text: "no error", or the kind of error, its number and a
        // path in brackets. The checks after it run in both cases and so also fix the state a
        // failed SetPath leaves: unset, with an empty stored text.
        EXPECT_EQ(RaisedBy([&] { spec.SetPath(c.text); }), c.raised);
        EXPECT_EQ(spec.IsSet(), c.set);
        EXPECT_EQ(spec.Exists(), c.exists);
        EXPECT_EQ(spec.GetStoredPath(), c.stored);
        EXPECT_EQ(spec.GetPath(), c.stored);
    }
}

TEST_F(FileSpecDrive, AnEmptyTextClearsOnlyTheStoredText) {
    MakeHostFile("a.txt", "a");
    FileSpec spec("T:\\a.txt");
    // The stored text and the entry are held apart. GetStoredPath answers the text, now empty,
    // while GetPath and Exists still answer from the entry found before; use ClearFileSpec to make
    // a spec unset.
    spec.SetPath("");
    EXPECT_EQ(spec.GetStoredPath(), "");
    EXPECT_EQ(spec.GetPath(), "T:\\a.txt");
    EXPECT_TRUE(spec.Exists());
}

TEST_F(FileSpecDrive, UnsetSpecsAreEmptyAndEqual) {
    const FileSpec a;
    // A relative text gives no entry, so this spec has to behave exactly like the default one.
    const FileSpec b("relative.txt");
    EXPECT_FALSE(a.IsSet());
    EXPECT_FALSE(a.IsValid());
    EXPECT_FALSE(a.Exists());
    EXPECT_EQ(a.GetPath(), "");
    EXPECT_EQ(a.GetName(), "");
    EXPECT_EQ(a.GetVolumeName(), "");
    EXPECT_EQ(a.GetPathW(), u"");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    // Two unset specs get the same rank as two equal paths, which keeps Compare in step with
    // operator==.
    EXPECT_EQ(a.Compare(b), 3);
    EXPECT_FALSE(a.VolumeSupports(0x80));
    EXPECT_EQ(a.GetVolumeFeatures(), 0u);
    EXPECT_EQ(a.GetAliasData(), "");
}

TEST_F(FileSpecDrive, CopiesShareTheEntry) {
    FileSpec original("T:\\shared.txt");
    const FileSpec copy(original);
    FileSpec assigned;
    assigned = original;
    // The file is created through one spec after the copies were taken. They see it because all
    // three hold the same entry object, which the pointer comparisons below confirm.
    original.CreateFile();
    EXPECT_EQ(copy.GetHandle().get(), original.GetHandle().get());
    EXPECT_EQ(assigned.GetHandle().get(), original.GetHandle().get());
    EXPECT_TRUE(copy.Exists());
    EXPECT_EQ(copy.GetStoredPath(), "T:\\shared.txt");

    // Clearing lets go of the entry for this one spec only; the entry lives on for the others that
    // hold it.
    ClearFileSpec(assigned);
    EXPECT_FALSE(assigned.IsSet());
    EXPECT_TRUE(copy.IsSet());
}

// ---- Names, parts and siblings ----------------------------------------------------------------

TEST_F(FileSpecDrive, NamesAndPartsOfAPath) {
    // Two dots in the name show where it is split: the extension is what follows the last dot,
    // "mpg", and the base name keeps the first one, "movie.final".
    MakeHostFile("dir/movie.final.mpg", "m");
    const FileSpec spec("T:\\dir\\movie.final.mpg");
    EXPECT_EQ(spec.GetPathString(), "T:\\dir\\movie.final.mpg");
    EXPECT_EQ(spec.GetPathW(), u"T:\\dir\\movie.final.mpg");
    // The parent path as text ends in a separator, but the path of the spec from GetParent below
    // does not. Code that appends a name must know which of the two it has.
    EXPECT_EQ(spec.GetParentPath(), "T:\\dir\\");
    EXPECT_EQ(spec.GetParentPathW(), u"T:\\dir\\");
    EXPECT_EQ(spec.GetName(), "movie.final.mpg");
    EXPECT_EQ(spec.GetNameW(), u"movie.final.mpg");
    EXPECT_EQ(spec.GetExtension(), "mpg");
    EXPECT_EQ(spec.GetExtensionW(), u"mpg");
    EXPECT_EQ(spec.GetBaseName(), "movie.final");
    EXPECT_EQ(spec.GetBaseNameW(), u"movie.final");
    EXPECT_EQ(spec.GetVolumeName(), "T:");
    EXPECT_EQ(spec.GetRootNameW(), u"T:");
    EXPECT_FALSE(spec.IsVolumeRoot());
    EXPECT_EQ(spec.GetParent().GetPath(), "T:\\dir");
    EXPECT_TRUE(spec.GetParent().IsFolder());
    EXPECT_TRUE(FileSpec("T:\\").IsVolumeRoot());
}

// Two naming schemes are covered: a new extension (movie.mpg gives movie.lnk) and a suffix that
// takes the place of the extension (movie.mpg gives movie_ses). The test creates neither the
// folder nor the movie, so the names come from the path alone.
TEST_F(FileSpecDrive, SiblingsCarryTheirSuffixes) {
    const FileSpec spec("T:\\v\\movie.mpg");
    const struct {
        FileSpec (FileSpec::*sibling)() const;
        const char* path;
    } cases[] = {
        {&FileSpec::GetLnkSibling, "T:\\v\\movie.lnk"},
        {&FileSpec::GetSesSibling, "T:\\v\\movie.ses"},
        {&FileSpec::GetSesDataSibling, "T:\\v\\movie_ses"},
        {&FileSpec::GetVcdSesSibling, "T:\\v\\movie_vcd_ses"},
        {&FileSpec::GetSvcdSesSibling, "T:\\v\\movie_svcd_ses"},
        {&FileSpec::GetPsdSesSibling, "T:\\v\\movie_psd_ses"},
        {&FileSpec::GetM2vSibling, "T:\\v\\movie.m2v"},
        {&FileSpec::GetMpegSibling, "T:\\v\\movie.mpeg"},
        {&FileSpec::GetAbsSibling, "T:\\v\\movie.abs"},
        {&FileSpec::GetBinSibling, "T:\\v\\movie.bin"},
        {&FileSpec::GetWavSibling, "T:\\v\\movie.wav"},
        {&FileSpec::GetAc3Sibling, "T:\\v\\movie.ac3"},
    };
    // The parentheses around spec.*c.sibling are needed, because a call binds tighter than the
    // member pointer operator.
    for (const auto& c : cases) EXPECT_EQ((spec.*c.sibling)().GetPath(), c.path);
}

TEST_F(FileSpecDrive, CompareRanksPathThenFolderThenVolume) {
    // U: has to be mapped before its spec is made. A drive that is not there gives an unset spec,
    // and the rank 0 below would then not come from comparing two volumes.
    MapExtraDrive('U', Config(), "u");
    const FileSpec a("T:\\d\\a.txt");
    // The ranks run from 3 for the same path through 2 for the same folder and 1 for the same
    // volume to 0 for different volumes.
    EXPECT_EQ(a.Compare(FileSpec("T:\\d\\a.txt")), 3);
    EXPECT_EQ(a.Compare(FileSpec("T:\\d\\b.txt")), 2);
    EXPECT_EQ(a.Compare(FileSpec("T:\\e\\a.txt")), 1);
    EXPECT_EQ(a.Compare(FileSpec("U:\\d\\a.txt")), 0);
    // Byte for byte: the entry keeps the spelling it was given.
    EXPECT_NE(a, FileSpec("T:\\d\\A.txt"));
}

// ---- Kind, sizes, attributes, comment -------------------------------------------------------

TEST_F(FileSpecDrive, SizesAttributesAndAccess) {
    MakeHostFile("dir/ten.bin", "0123456789");
    FileSpec file("T:\\dir\\ten.bin");
    const FileSpec folder("T:\\dir");
    EXPECT_TRUE(file.IsFile());
    EXPECT_TRUE(folder.IsFolder());
    EXPECT_EQ(file.GetSize(), 10u);
    // Size belongs to files and entry count to folders. Asking the wrong kind raises, with a
    // different number for each, and the error names the path asked about.
    EXPECT_EQ(RaisedBy([&] { folder.GetSize(); }), "FileError -16062 [T:\\dir]");
    EXPECT_EQ(folder.GetEntryCount(), 1);
    EXPECT_EQ(RaisedBy([&] { file.GetEntryCount(); }), "FileError -16039 [T:\\dir\\ten.bin]");

    // Setting a smaller size cuts the file, here from 10 bytes to 4.
    file.SetSize(4);
    EXPECT_EQ(file.GetSize(), 4u);
    EXPECT_EQ(file.GetAccess(), 448u);
    EXPECT_FALSE(file.IsReadOnly());
    // On this entry the attribute 0x20 takes write access away: GetAccess falls from 448 to 320, a
    // difference of the single bit 128, and IsReadOnly follows.
    file.SetAttributes(0x20);
    EXPECT_EQ(file.GetAttributes() & 0x20u, 0x20u);
    EXPECT_EQ(file.GetAccess(), 320u);
    EXPECT_TRUE(file.IsReadOnly());
    // This is the value accepted above plus the bit 0x10000. The extra bit makes the call raise
    // instead of being ignored.
    EXPECT_EQ(RaisedBy([&] { file.SetAttributes(0x10020); }), "FileError -16071 [T:\\dir\\ten.bin]");
    file.SetAttributes(0);
    EXPECT_FALSE(file.IsReadOnly());

    // Setting a comment raises nothing even though it is not kept, so a caller learns of the loss
    // only by reading it back.
    file.SetComment("kept nowhere");
    EXPECT_EQ(file.GetComment(), "");
    EXPECT_FALSE(file.IsOnRemovableVolume());
    EXPECT_FALSE(file.IsOnRemoteVolume());
}

TEST_F(FileSpecDrive, DatesPassThrough) {
    MakeHostFile("d.txt", "d");
    FileSpec file("T:\\d.txt");
    // The value must come back as the same number, 31536000, with no offset or rounding added on
    // the way to the file and back.
    file.SetModifiedDate(86400 * 365);
    EXPECT_EQ(file.GetModifiedDate(), 86400 * 365);
    file.SetCreationDate(3600);
    EXPECT_EQ(file.GetCreationDate(), 3600);
}

TEST_F(FileSpecDrive, VolumeFreeSpaceIsBlocksTimesBlockSize) {
    // A copy of the configuration is changed and given to a drive of its own, so the capacity of
    // T: stays as it was.
    win32::DriveConfig config = Config();
    config.capacityBytes = 1 << 20;
    MapExtraDrive('V', config, "v");
    // Nothing has been written to V:, so the free space equals the whole capacity of 1048576
    // bytes.
    EXPECT_EQ(FileSpec("V:\\").GetVolumeFreeSpace(), uint64_t{1} << 20);
}

// ---- Finder codes ---------------------------------------------------------------------------

TEST_F(FileSpecDrive, TypeAndCreatorAreUnknownWithoutFinderInformation) {
    // The fixture's FAT drive lacks the volume feature 0x80, which T: has, and that feature
    // decides whether the codes can be stored.
    MapFatDrive('F');
    MakeFile("F:\\f.txt", "f");
    FileSpec file("F:\\f.txt");
    ASSERT_TRUE(file.Exists());
    EXPECT_FALSE(file.VolumeSupports(0x80));
    // Starting from 0 shows that GetTypeCreator really writes its "unknown" value, four question
    // marks, rather than leaving the arguments alone.
    uint32_t type = 0;
    uint32_t creator = 0;
    file.GetTypeCreator(type, creator);
    EXPECT_EQ(type, Code("????"));
    EXPECT_EQ(creator, Code("????"));
    // On such a volume setting the codes answers false and does not raise, so callers have to look
    // at the result.
    EXPECT_FALSE(file.SetTypeCreator(Code("MPEG"), Code("TVOD")));
}

TEST_F(FileSpecDrive, TypeAndCreatorAreStoredBigEndianInTheFinderRecord) {
    MakeHostFile("m.mpg", "m");
    FileSpec file("T:\\m.mpg");
    // Without this feature SetTypeCreator stores nothing, so the test stops here rather than
    // examine a record that was never written.
    ASSERT_TRUE(file.VolumeSupports(0x80));
    EXPECT_TRUE(file.SetTypeCreator(Code("MPEG"), Code("TVOD")));
    uint8_t record[32] = {};
    file.GetFinderInfo(record);
    // The type fills bytes 0 to 3 and the creator bytes 4 to 7, each with its highest byte first,
    // so the record reads as text whatever the byte order of the machine. Only these 8 of the 32
    // bytes are compared.
    const uint8_t expected[8] = {'M', 'P', 'E', 'G', 'T', 'V', 'O', 'D'};
    EXPECT_EQ(std::memcmp(record, expected, 8), 0);
    uint32_t type = 0;
    uint32_t creator = 0;
    file.GetTypeCreator(type, creator);
    EXPECT_EQ(type, 0x4D504547u);
    EXPECT_EQ(creator, 0x54564F44u);
}

// ---- Creating, removing, moving -----------------------------------------------------------------

TEST_F(FileSpecDrive, RemoveReportsAMissingFileWithoutThrowing) {
    MakeHostFile("gone.txt", "g");
    FileSpec file("T:\\gone.txt");
    EXPECT_EQ(file.Remove(), 0);
    EXPECT_FALSE(std::filesystem::exists(Host() / "gone.txt"));
    // The same spec is used again, so its entry must know that the file has gone. A file that
    // never existed gives the same number.
    EXPECT_EQ(file.Remove(), -16019);
    EXPECT_EQ(FileSpec("T:\\never.txt").Remove(), -16019);
}

TEST_F(FileSpecDrive, MoveToAnUnsetSpecIsAnEngineErrorNotAFileError) {
    MakeHostFile("a.txt", "a");
    FileSpec file("T:\\a.txt");
    // An unset spec on either side is refused with KV_X and no path, unlike a failed move between
    // two set specs, which raises a FileError.
    EXPECT_EQ(RaisedBy([&] { file.MoveTo(FileSpec()); }), "KV_X DVer -16071");
    EXPECT_EQ(RaisedBy([&] { FileSpec().MoveTo(file); }), "KV_X DVer -16071");
}

TEST_F(FileSpecDrive, MoveToRenamesIntoAnotherFolder) {
    MakeHostFile("a.txt", "payload");
    // This file is here so that the folder T:\sub exists; MoveTo makes no missing folders, as the
    // last check shows.
    MakeHostFile("sub/keep.txt", "k");
    FileSpec file("T:\\a.txt");
    const FileSpec target("T:\\sub\\b.txt");
    ASSERT_FALSE(target.Exists());
    file.MoveTo(target);
    // The target is looked up through a new spec, so the answer does not depend on what the older
    // one remembers.
    EXPECT_TRUE(FileSpec("T:\\sub\\b.txt").Exists());
    EXPECT_EQ(ReadAll("T:\\sub\\b.txt"), "payload");
    EXPECT_FALSE(std::filesystem::exists(Host() / "a.txt"));
    // Into a folder that is not there: a FileError naming the target.
    EXPECT_EQ(RaisedBy([&] { FileSpec("T:\\sub\\b.txt").MoveTo(FileSpec("T:\\none\\c.txt")); }).substr(0, 10),
              "FileError ");
}

TEST_F(FileSpecDrive, CreateFolderTreeMakesTheFoldersAboveOnly) {
    FileSpec file("T:\\x\\y\\z\\file.txt");
    // The last part of the path is taken as the file's name and left alone; x, y and z are all
    // created in one call.
    file.CreateFolderTree();
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "x" / "y" / "z"));
    EXPECT_FALSE(std::filesystem::exists(Host() / "x" / "y" / "z" / "file.txt"));
    file.CreateFile();
    EXPECT_TRUE(file.Exists());
    // Nothing to do for an entry that exists.
    file.CreateFolderTree();
    // A drive that is not there gives an unset spec: nothing to create above it, and the file
    // itself cannot be made.
    FileSpec elsewhere("Q:\\a\\b.txt");
    EXPECT_FALSE(elsewhere.IsSet());
    EXPECT_EQ(RaisedBy([&] { elsewhere.CreateFolderTree(); }), "no error");
    // Only the kind of error is compared, by its first 10 characters; the number and path are left
    // open.
    EXPECT_EQ(RaisedBy([&] { elsewhere.CreateFile(); }).substr(0, 10), "FileError ");
}

TEST_F(FileSpecDrive, AliasesPointBackToTheirTarget) {
    MakeHostFile("target.txt", "t");
    FileSpec target("T:\\target.txt");
    const FileSpec place("T:\\target.lnk");
    target.CreateAlias(place);
    // The alias is looked up anew after its creation instead of through the spec that was passed
    // in.
    const FileSpec alias("T:\\target.lnk");
    ASSERT_TRUE(alias.Exists());
    EXPECT_TRUE(alias.IsAlias());
    EXPECT_FALSE(target.IsAlias());
    EXPECT_EQ(alias.ResolveAlias().GetPath(), "T:\\target.txt");
    // The brackets name the target, not the place, since an unset place has no path to report.
    EXPECT_EQ(RaisedBy([&] { target.CreateAlias(FileSpec()); }), "FileError -16033 [T:\\target.txt]");
}

// ---- Folders ------------------------------------------------------------------------------------

TEST_F(FileSpecDrive, ListingAFolderOf130EntriesTakesBatchesOf64_64And2) {
    for (int i = 0; i < 130; ++i) MakeHostFile("many/f" + std::to_string(i) + ".txt", "x");
    const FileSpec folder("T:\\many");
    std::vector<int32_t> batches;
    std::set<std::string> names;
    std::vector<FileSpec> entries;
    int32_t cursor = 0;
    int32_t count = 0;
    do {
        // The count goes both ways: it asks for up to 64 entries and comes back as the number
        // delivered, so it is set again in each round. The cursor carries the position and must be
        // left untouched between calls.
        count = 64;
        folder.GetEntries(entries, cursor, count);
        batches.push_back(count);
        // Each call replaces the contents of the vector. If it appended, the second round would
        // hold 128 entries against a count of 64.
        ASSERT_EQ(entries.size(), static_cast<size_t>(count));
        for (const FileSpec& entry : entries) names.insert(entry.GetName());
    } while (count == 64);
    EXPECT_EQ(batches, (std::vector<int32_t>{64, 64, 2}));
    // 130 different names from 130 delivered entries mean that no entry was repeated or lost where
    // one batch meets the next.
    EXPECT_EQ(names.size(), 130u);
    EXPECT_EQ(names.count("f129.txt"), 1u);
}

TEST_F(FileSpecDrive, ListingSomethingThatIsNotAFolder) {
    MakeHostFile("plain.txt", "p");
    std::vector<FileSpec> entries;
    int32_t cursor = 0;
    int32_t count = 64;
    // A file, a missing path and an unset spec are told apart: the file has its own number, and
    // the other two share one but differ in the path between the brackets.
    EXPECT_EQ(RaisedBy([&] { FileSpec("T:\\plain.txt").GetEntries(entries, cursor, count); }),
              "FileError -16039 [T:\\plain.txt]");
    EXPECT_EQ(RaisedBy([&] { FileSpec("T:\\nothing").GetEntries(entries, cursor, count); }),
              "FileError -16019 [T:\\nothing]");
    EXPECT_EQ(RaisedBy([&] { FileSpec().GetEntries(entries, cursor, count); }), "FileError -16019 []");
}

// A batch size far beyond the folder's size costs nothing up front and still ends the loop.
TEST_F(FileSpecDrive, AHugeBatchSizeGivesWhatThereIs) {
    for (int i = 0; i < 3; ++i) MakeHostFile("three/f" + std::to_string(i), "x");
    std::vector<FileSpec> entries;
    int32_t cursor = 0;
    int32_t count = INT32_MAX;
    FileSpec("T:\\three").GetEntries(entries, cursor, count);
    // The count is lowered to what was found, so a loop that continues while the count equals the
    // request ends after this one call.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(entries.size(), 3u);
}

TEST_F(FileSpecDrive, FolderIteratorWalksEveryEntryOnce) {
    for (int i = 0; i < 20; ++i) MakeHostFile("it/e" + std::to_string(i), "x");
    FolderIterator iterator(FileSpec("T:\\it"));
    std::set<std::string> names;
    FileSpec entry;
    for (bool more = iterator.First(entry); more; more = iterator.Next(entry)) {
        // The insertion reports false for a name already in the set, so a repeated entry fails at
        // once, not only in the total below.
        EXPECT_TRUE(names.insert(entry.GetName()).second);
    }
    EXPECT_EQ(names.size(), 20u);
    // Asking again after the end keeps answering false instead of starting over.
    EXPECT_FALSE(iterator.Next(entry));
    std::filesystem::create_directories(Host() / "empty");
    FolderIterator none(FileSpec("T:\\empty"));
    EXPECT_FALSE(none.First(entry));
}

TEST_F(FileSpecDrive, AutoUpdateScopeSwitchesOnlyWhatItSwitchedOn) {
    std::filesystem::create_directories(Host() / "d");
    const FileSpec folder("T:\\d");
    EXPECT_FALSE(folder.GetHandle().getAutoUpdate());
    {
        const AutoUpdateScope outer(folder);
        EXPECT_TRUE(folder.GetHandle().getAutoUpdate());
        { const AutoUpdateScope inner(folder); }
        // The inner scope found auto-update already on, so its end must leave it on. Were it to
        // switch off regardless, the outer scope would lose the setting halfway through.
        EXPECT_TRUE(folder.GetHandle().getAutoUpdate());
    }
    EXPECT_FALSE(folder.GetHandle().getAutoUpdate());
    FileSpec unset;
    EXPECT_EQ(RaisedBy([&] { unset.SetAutoUpdate(true); }), "KV_X MFer -16033");
}

TEST_F(FileSpecDrive, FindInTreeLooksAtChildrenBeforeGrandchildren) {
    MakeHostFile("tree/a/deep/target.txt", "deep");
    MakeHostFile("tree/b/target.txt", "shallow");
    MakeHostFile("tree/c/other.txt", "o");
    const FileSpec root("T:\\tree");
    EXPECT_EQ(root.FindInTree("other.txt").GetPath(), "T:\\tree\\c\\other.txt");
    const FileSpec found = root.FindInTree("target.txt");
    // Depth first: the first sub-folder listed is searched whole before the next one.
    ASSERT_TRUE(found.Exists());
    // Two files match, one below tree\a\deep and one in tree\b. Which is met first depends on the
    // order in which the sub-folders are listed, so only the name is compared.
    EXPECT_EQ(found.GetName(), "target.txt");
    // Folders match by name as well as files.
    EXPECT_EQ(root.FindInTree("c").GetPath(), "T:\\tree\\c");
    // No match gives an unset spec and no error, whereas a start that is not a folder raises.
    EXPECT_FALSE(root.FindInTree("absent.txt").IsSet());
    EXPECT_EQ(RaisedBy([&] { FileSpec("T:\\tree\\c\\other.txt").FindInTree("x"); }),
              "FileError -16039 [T:\\tree\\c\\other.txt]");
}

TEST_F(FileSpecDrive, GetChildReachesDeeperWithARelativePath) {
    MakeHostFile("p/q/r.txt", "r");
    const FileSpec folder("T:\\p");
    EXPECT_TRUE(folder.GetChild("q").IsFolder());
    EXPECT_TRUE(folder.GetChild("q\\r.txt").Exists());
    // Unlike FindInTree, GetChild gives a set spec for a name that is not there, so it can serve
    // to create the file; test Exists, not IsSet.
    const FileSpec missing = folder.GetChild("none.txt");
    EXPECT_TRUE(missing.IsSet());
    EXPECT_FALSE(missing.Exists());
}

TEST_F(FileSpecDrive, RemoveTreeRemovesEverythingBelow) {
    // 70 files are more than one batch of 64, the size used in the listing test, so a removal that
    // stopped after a single such batch would leave some behind.
    for (int i = 0; i < 70; ++i) MakeHostFile("rm/f" + std::to_string(i), "x");
    MakeHostFile("rm/sub/deeper/x.txt", "x");
    MakeHostFile("rm/sub/y.txt", "y");
    FileSpec folder("T:\\rm");
    EXPECT_EQ(folder.RemoveTree(), 0);
    EXPECT_FALSE(std::filesystem::exists(Host() / "rm"));
    // A tree that is already gone counts as success, whereas Remove answers -16019 for a missing
    // file.
    EXPECT_EQ(folder.RemoveTree(), 0);
    MakeHostFile("single.txt", "s");
    EXPECT_EQ(FileSpec("T:\\single.txt").RemoveTree(), 0);
    EXPECT_FALSE(std::filesystem::exists(Host() / "single.txt"));
}

TEST_F(FileSpecDrive, TotalSizeOfAFolder) {
    MakeHostFile("sz/a.bin", std::string(100, 'a'));
    MakeHostFile("sz/b.bin", std::string(23, 'b'));
    MakeHostFile("sz/sub/c.bin", std::string(1000, 'c'));
    MakeHostFile("flat/a.bin", std::string(7, 'a'));
    MakeHostFile("flat/b.bin", std::string(8, 'b'));
    // The total takes in the sub-folder: 100 + 23 + 1000 = 1123.
    EXPECT_EQ(FileSpec("T:\\sz").GetTotalSize(true), 1123u);
    // Without recursion a sub-folder is not skipped: it raises the same number as GetSize on a
    // folder and names the sub-folder. Only a flat folder gives a total this way, here 7 + 8 = 15.
    EXPECT_EQ(RaisedBy([] { FileSpec("T:\\sz").GetTotalSize(false); }), "FileError -16062 [T:\\sz\\sub]");
    EXPECT_EQ(FileSpec("T:\\flat").GetTotalSize(false), 15u);
    EXPECT_EQ(FileSpec("T:\\sz\\a.bin").GetTotalSize(false), 100u);
}

// ---- Bad input -----------------------------------------------------------------------------------

// Path texts as projects may hold them: each gives a spec (set or not) or a FileError, nothing
// else, and the file specification answers its queries.
TEST_F(FileSpecDrive, AnyPathTextGivesASpecOrAFileError) {
    // The text with a zero byte is given its length of 11, because a plain literal would end at
    // that byte. The long texts try one oversized name as well as an oversized path.
    std::vector<std::string> texts = {
        "",
        "\\",
        "\\\\",
        ":",
        "T:",
        "T:\\",
        "T:\\\\",
        "T:x",
        "T:\\a:b",
        "T:\\con",
        "T:\\a\\..\\b",
        "T:\\.\\x",
        "T:\\*",
        "T:\\?.txt",
        "t:\\lower.txt",
        "1:\\digit",
        "\x80:\\high",
        "T:\\\xff\xfe",
        "T:\\ends.\\",
        std::string("T:\\nul\0byte", 11),
        std::string(5000, 'a'),
        "T:\\" + std::string(300, 'n'),
        "T:\\" + std::string(600, 'x') + "\\y",
    };
    std::string deep = "T:";
    // 60 levels of "\d" make a text of only 122 characters, so this one tries depth rather than
    // length.
    for (int i = 0; i < 60; ++i) deep += "\\d";
    texts.push_back(deep);
    // The seed is fixed and the engine's sequence is laid down by the C++ standard, so each run
    // tries the same 200 texts and a failure can be repeated.
    std::mt19937 random(20240611u);
    for (int i = 0; i < 200; ++i) {
        // Every second text begins at the drive, so that its random part is looked at as names on
        // T:; the others are random from the first character. Lengths run from 0 to 39, so empty
        // tails occur too.
        std::string text = i % 2 == 0 ? "T:\\" : "";
        const int length = static_cast<int>(random() % 40);
        for (int j = 0; j < length; ++j) {
            const char pool[] = {'\\', ':', '.', 'a', 'Z', '*', '?', '"', '<', '|', ' ', '\x01', '\xE9'};
            // The pool is a char array without a terminator, so its sizeof is exactly the number
            // of characters to choose from.
            text += pool[random() % sizeof pool];
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        // The trace is cut to 80 characters, since one of the texts is 5000 long.
        SCOPED_TRACE(text.substr(0, 80));
        FileSpec spec;
        // The queries run inside the same guarded call, so an error raised by any of them counts
        // just like one from SetPath.
        const std::string raised = RaisedBy([&] {
            spec.SetPath(text);
            (void)spec.Exists();
            (void)spec.GetPathNoThrow();
            (void)spec.GetStoredPath();
        });
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with "FileError ". A KV_X error fails the test.
        EXPECT_TRUE(raised == "no error" || raised.rfind("FileError ", 0) == 0) << raised;
    }
}

} // namespace
