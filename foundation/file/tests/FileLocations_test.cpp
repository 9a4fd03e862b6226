// Tests of file records over the File Manager: paths parsed into volume, parent and name, full
// paths and volume names, platform references, existence without reports, comparison, types, and
// unique names made beside real files of a temporary folder mapped as T:, and the file of an open
// resource file.
#include "FileTestSupport.h"

#include "foundation/file/FileNames.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/frame/Strings.h"
#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/ResourceManager.h"

#include "outside/win32/CodePages.h"
#include "outside/win32/files/Drives.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace ef = elvast::file;

// Tests name items by path through Spec, which makes a record but no file; Touch puts a file on
// the drive where a test needs one. Records from Spec are disposed of at the end, while a handle
// got straight from ef::New is the test's own to dispose of.
class FileLocationTest : public filetest::MappedDriveTest {
protected:
    void TearDown() override {
        // Records go first, while the mapped drive is still there. The result is dropped, so a
        // failing disposal does not fail the test.
        for (Handle spec : made_) static_cast<void>(ef::Dispose(spec));
        MappedDriveTest::TearDown();
    }
    // Makes a file (relative to T:\, '/' separated) with some bytes.
    void Touch(const std::string& relative) const {
        // Parent folders are made first because ofstream does not create them.
        std::filesystem::create_directories((folder_ / relative).parent_path());
        std::ofstream(folder_ / relative, std::ios::binary) << "x";
    }
    // A file record of a path, disposed of after the test; null when FILE_New fails.
    Handle Spec(const std::string& path, int32_t* result = nullptr) {
        FILEp_FlatLoc location{};
        location.kind = kFILELocPath;
        std::vector<char> text(path.begin(), path.end());
        // The terminator also gives an empty path one byte to point at. The buffer lives only for
        // this call, so the location must not be used after it.
        text.push_back('\0');
        location.path = text.data();
        Handle spec = nullptr;
        const int32_t made = ef::New(&location, nullptr, &spec);
        // Stored before the null check, so a refused path still hands its code to the test.
        if (result != nullptr) *result = made;
        if (spec != nullptr) made_.push_back(spec);
        return spec;
    }
    // The handle points to a pointer to the record, hence the two dereferences.
    static const FILEp_SpecRec& Record(Handle spec) { return *reinterpret_cast<FILEp_SpecRec*>(*spec); }
    static std::string Name(Handle spec) {
        // The name is a length byte followed by its text, without a terminator: "a.txt" is 5 and
        // then five bytes.
        return std::string(reinterpret_cast<const char*>(Record(spec).name + 1), Record(spec).name[0]);
    }
    static std::string FullPathOf(Handle spec) {
        // Starts empty because a failed InqName does not stop the test, and the buffer is still
        // turned into a string.
        char path[260] = "";
        EXPECT_EQ(ef::InqName(spec, ef::kFullPath, path), 0);
        return path;
    }
    std::vector<Handle> made_;
};

// The rows cover both outcomes of New, and the test makes none of the items itself. A trailing
// backslash names the directory: "T:\dir\" gives the name "dir" with T: as parent.
TEST_F(FileLocationTest, PathsParseIntoVolumeParentAndName) {
    struct Row {
        const char* path;
        int32_t result;
        const char* name;   // or the message of a refused path
        const char* parent; // the directory whose id is the parent id; null: 1
    };
    const Row rows[] = {
        {"T:\\", 0, "T:", nullptr},
        {"T:\\dir\\", 0, "dir", "T:"},
        {"T:\\dir\\a.txt", 0, "a.txt", "T:\\dir"},
        {"\\\\srv\\share\\a.avi", 0, "a.avi", "\\\\srv\\share"},
        {"\\\\server", 773, "invalid file location (volume name must be followed by a colon).", nullptr},
        {"\\\\srv\\share", 773, "invalid file location (volume name must be followed by a colon).", nullptr},
        {"T:", 773, "invalid file location (volume name must be followed by a colon).", nullptr},
        {"", 773, "invalid file location specification (must include name).", nullptr},
    };
    for (const Row& row : rows) {
        ClearReports();
        // Neither 0 nor 773, so a result that was not written shows up.
        int32_t result = -1;
        Handle spec = Spec(row.path, &result);
        EXPECT_EQ(result, row.result) << row.path;
        if (row.result != 0) {
            EXPECT_EQ(spec, nullptr) << row.path;
            // Asserted, not expected, because the next line indexes the first report. Reports are
            // cleared for each row, so the count belongs to this path alone.
            ASSERT_EQ(Reports().size(), 1u) << row.path;
            EXPECT_EQ(Reports()[0].text, row.name) << row.path;
            continue;
        }
        ASSERT_NE(spec, nullptr) << row.path;
        EXPECT_EQ(Name(spec), row.name) << row.path;
        EXPECT_EQ(Record(spec).parentId, row.parent == nullptr ? 1 : GetDirectoryID(row.parent)) << row.path;
        EXPECT_TRUE(Reports().empty()) << row.path;
    }
}

// Names and paths have separate limits, 255 bytes and 259 characters, and the lengths are chosen
// to reach each one alone. The first path is 3 + 256 = 259 characters, so only its name is too
// long.
TEST_F(FileLocationTest, OverlongPathsAndNamesAreRefusedNeverCut) {
    int32_t result = 0;
    // A name of 256 bytes, one more than a name holds.
    EXPECT_EQ(Spec("T:\\" + std::string(256, 'x'), &result), nullptr);
    EXPECT_EQ(result, 773);
    EXPECT_EQ(Reports().back().text, "File name is too long. Make file name shorter.");
    // A path of 259 characters is taken whole; one of 260 or more is refused, never cut to a path of
    // another item (the file without its extension, or the folder it lies in).
    const std::string folder = "T:\\d\\";
    // The folder takes 5 characters and the extension 4, which leaves 250 for the base. The name
    // is then 254 bytes, within its own limit.
    const std::string fits = folder + std::string(259 - folder.size() - 4, 'y') + ".txt";
    Handle spec = Spec(fits, &result);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(Name(spec), fits.substr(folder.size()));
    EXPECT_EQ(Record(spec).volume, Record(Spec("T:\\")).volume);
    // At 260 the name is 251 + 4 = 255 bytes and still fits, so that refusal comes from the path
    // length. From 261 on the name is too long as well.
    for (const size_t length : {260u, 261u, 300u, 5000u}) {
        ClearReports();
        const std::string path = folder + std::string(length - folder.size() - 4, 'q') + ".txt";
        EXPECT_EQ(Spec(path, &result), nullptr) << length;
        EXPECT_EQ(result, 773) << length;
        ASSERT_EQ(Reports().size(), 1u) << length;
        EXPECT_EQ(Reports()[0].text, "File name is too long. Make file name shorter.");
    }
}

TEST_F(FileLocationTest, FullPathAndVolumeName) {
    Touch("dir/a.txt");
    Handle spec = Spec("T:\\dir\\a.txt");
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(FullPathOf(spec), "T:\\dir\\a.txt");
    char volume[260] = "";
    EXPECT_EQ(ef::InqName(spec, ef::kVolumeName, volume), 0);
    EXPECT_EQ(std::string(volume), "T:");
    // A name too long for the emulation's location record still gets its path from the catalogue.
    const std::string longName(200, 'l');
    // The path has 7 + 200 = 207 characters, within the path limit and the buffer of FullPathOf.
    // The file itself is not made.
    Handle longSpec = Spec("T:\\dir\\" + longName);
    ASSERT_NE(longSpec, nullptr);
    EXPECT_EQ(FullPathOf(longSpec), "T:\\dir\\" + longName);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FileLocationTest, AVolumeRootsPathIsItsName) {
    // T:\ names the volume text T: with parent id 1, the level of the volumes.
    Handle root = Spec("T:\\");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(FullPathOf(root), "T:");
    // Starts at 0 so that the 1 below proves the flag was written.
    Boolean exists = 0;
    EXPECT_EQ(ef::InqExist(root, &exists), 0);
    EXPECT_EQ(exists, 1);
    int32_t type = 0;
    EXPECT_EQ(ef::InqFileType(root, &type, nullptr), 0);
    // Directories give the same type, -2, so a volume root counts as one.
    EXPECT_EQ(type, -2);
    EXPECT_EQ(FullPathOf(Spec("T:\\dir\\")), "T:\\dir");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FileLocationTest, PlatformReferencesOfFilesAndDirectories) {
    Touch("dir/a.txt");
    Handle file = Spec("T:\\dir\\a.txt");
    Handle directory = Spec("T:\\dir\\");
    // An arbitrary start value that shows whether the call wrote anything.
    int32_t id = 77;
    EXPECT_EQ(ef::InqPlatDepRef(file, 4, &id), 0);
    EXPECT_EQ(id, 77); // nothing written for a file
    EXPECT_EQ(ef::InqPlatDepRef(directory, 4, &id), 0);
    EXPECT_EQ(id, GetDirectoryID("T:\\dir"));
    FSSpec reference{};
    // The reference still carries parent id and name, which is what a caller needs to create the
    // file.
    Handle missing = Spec("T:\\dir\\still-to-make.txt");
    EXPECT_EQ(ef::InqPlatDepRef(missing, 6, &reference), 0); // not found is no failure here
    // The unary plus yields a temporary value, so EXPECT_EQ binds its reference to that and not to
    // the field inside the structure.
    EXPECT_EQ(+reference.parID, GetDirectoryID("T:\\dir"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reference.name + 1), reference.name[0]),
              "still-to-make.txt");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FileLocationTest, ExistenceWithAFlagIsAskedQuietly) {
    Touch("here.txt");
    // Neither 0 nor 1, so the check that follows also proves the flag was written.
    Boolean exists = 9;
    EXPECT_EQ(ef::InqExist(Spec("T:\\missing.txt"), &exists), 0);
    EXPECT_EQ(exists, 0);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(ef::InqExist(Spec("T:\\here.txt"), &exists), 0);
    EXPECT_EQ(exists, 1);
    // Without a flag there is nowhere to put the answer, so a missing file becomes an error with a
    // report.
    EXPECT_EQ(ef::InqExist(Spec("T:\\missing.txt"), nullptr), -43);
    ASSERT_EQ(Reports().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(Reports()[0].text.rfind("finding file/dir info for file \"missing.txt\"", 0), 0u)
        << Reports()[0].text;
    EXPECT_EQ(Reports()[0].code, 0x3001E);
    FILEp_FlatLoc location{};
    location.kind = kFILELocPath;
    char path[] = "T:\\here.txt";
    location.path = path;
    EXPECT_EQ(ef::InqLocExist(&location, &exists), 0);
    EXPECT_EQ(exists, 1);
    // New refuses this path with 773 and a report; the existence query turns that into result 0
    // and "does not exist".
    char refused[] = "\\\\server";
    location.path = refused;
    // The call without a flag left a report, which would fail the emptiness check below.
    ClearReports();
    EXPECT_EQ(ef::InqLocExist(&location, &exists), 0);
    EXPECT_EQ(exists, 0);
    EXPECT_TRUE(Reports().empty());
    char name[260] = "";
    // The location still points at the refused path and is set back before it is used again.
    location.path = path;
    EXPECT_EQ(ef::InqNameFromLoc(&location, ef::kFullPath, name), 0);
    EXPECT_STREQ(name, "T:\\here.txt");
}

TEST_F(FileLocationTest, ComparisonCountsLetterCaseAndTypesComeFromTheFileSystem) {
    Touch("A.TXT");
    Touch("dir/b.txt");
    Boolean equal = 9;
    // Only A.TXT was made, yet both records can be compared, because a record does not need its
    // file.
    EXPECT_EQ(ef::Compare(Spec("T:\\A.TXT"), Spec("T:\\a.txt"), &equal), 0);
    EXPECT_EQ(equal, 0);
    EXPECT_EQ(ef::Compare(Spec("T:\\dir\\b.txt"), Spec("T:\\dir\\b.txt"), &equal), 0);
    EXPECT_EQ(equal, 1);
    // Start at 1 so that the zeros expected for a plain file must have been written.
    int32_t type = 1, creator = 1;
    EXPECT_EQ(ef::InqFileType(Spec("T:\\dir\\"), &type, &creator), 0);
    EXPECT_EQ(type, -2);
    EXPECT_EQ(ef::InqFileType(Spec("T:\\dir\\b.txt"), &type, &creator), 0);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(creator, 0);
}

TEST_F(FileLocationTest, OpenResourceFileThatIsNotOpenIsReported) {
    FILEp_FlatLoc location{};
    location.kind = kFILELocResFile;
    // This test opens no resource file, so the number 5 refers to none. New fails and leaves the
    // handle null, so there is nothing to dispose of.
    location.resRefNum = 5;
    Handle spec = nullptr;
    EXPECT_EQ(ef::New(&location, nullptr, &spec), -51);
    EXPECT_EQ(spec, nullptr);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text.rfind("getting file info for", 0), 0u) << Reports()[0].text;
}

// Handed to EnsureUnique as its untyped user pointer and filled by the two callbacks below, which
// cast it back. A test using these callbacks must pass exactly this type.
struct UniqueCalls {
    std::vector<std::string> asked;
    std::vector<int32_t> rooms;
    bool alwaysTaken = false;
};

// Notes each name it is asked about, in order. The answer goes out through the flag; the returned
// 0 only says that the call did not fail.
int32_t TakenByCaller(void* user, Handle spec, Boolean* exists) {
    auto* calls = static_cast<UniqueCalls*>(user);
    const FILEp_SpecRec& record = *reinterpret_cast<FILEp_SpecRec*>(*spec);
    calls->asked.emplace_back(reinterpret_cast<const char*>(record.name + 1), record.name[0]);
    *exists = calls->alwaysTaken ? 1 : 0;
    return 0;
}

// Records the room offered for the base name and leaves the text buffer as it is, so the proposed
// base stays "clip".
int32_t NoteRoom(void* user, Handle, int32_t room, char*) {
    static_cast<UniqueCalls*>(user)->rooms.push_back(room);
    return 0;
}

TEST_F(FileLocationTest, UniqueNamesCountUpPastTakenFiles) {
    Touch("clip.avi");
    Touch("clip_1.avi");
    Handle spec = Spec("T:\\clip.avi");
    UniqueCalls calls;
    Boolean changed = 0;
    // The disk rules out clip.avi and clip_1.avi. For clip_2.avi the disk has no file, so the
    // caller is asked, says it is free, and the search ends.
    EXPECT_EQ(ef::EnsureUnique(spec, &calls, TakenByCaller, NoteRoom, &changed), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Name(spec), "clip_2.avi");
    EXPECT_EQ(calls.asked, std::vector<std::string>{"clip_2.avi"}); // asked only of names the disk lacks
    // One entry for each new name tried: 255 bytes less 2 for "_1" or "_2" and 4 for ".avi" leaves
    // 249 for the base.
    EXPECT_EQ(calls.rooms, (std::vector<int32_t>{255 - 2 - 4, 255 - 2 - 4}));
    EXPECT_EQ(Record(spec).fileType, -1); // the new name's facts are not known yet
    EXPECT_EQ(FullPathOf(spec), "T:\\clip_2.avi");
    // A free name stays.
    Handle free = Spec("T:\\free.avi");
    // All three caller arguments may be null; then the disk alone decides. The flag still holds 1
    // from the call above, so the 0 below was written by this one.
    EXPECT_EQ(ef::EnsureUnique(free, nullptr, nullptr, nullptr, &changed), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Name(free), "free.avi");
    EXPECT_TRUE(Reports().empty());
}

// No clip files are made, so the caller's refusals alone drive the search to its limit. On giving
// up, the record keeps the last name tried and the changed flag is set despite the error.
TEST_F(FileLocationTest, UniqueNamesGiveUpWhenEveryNameIsTaken) {
    Handle spec = Spec("T:\\clip.avi");
    UniqueCalls calls;
    calls.alwaysTaken = true;
    Boolean changed = 0;
    EXPECT_EQ(ef::EnsureUnique(spec, &calls, TakenByCaller, nullptr, &changed), 792);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(calls.asked.size(), 100001u); // the first name and 100,000 new ones
    EXPECT_EQ(Name(spec), "clip_100000.avi");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "file \"clip_100000.avi\" aleady exists.");
}

// In code page 932 a character may take two bytes, so shortening a base by bytes can split one.
// The names made here are given to iconv, which rejects a split character.
TEST_F(FileLocationTest, UniqueNamesOfLongDoubleByteNamesStayWholeForIconv) {
    ASSERT_TRUE(win32::SetAnsiCodePage(932));
    // A fixed seed gives the same names on each run, so a failing index can be repeated.
    std::mt19937 random(1220);
    // The first, second and fourth characters have 0x5C, the backslash, as their second byte in
    // code page 932, which a bytewise path parser would take for a separator. The single-byte
    // letter shifts the pairs between odd and even positions.
    static const char16_t pool[] = {u'\u30BD', u'\u8868', u'\u3042', u'\u80FD', u'a'};
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) {
        std::u16string wide;
        const size_t characters = 120 + static_cast<size_t>(i % 8);
        for (size_t c = 0; c < characters; ++c) wide.push_back(pool[random() % 5]);
        // At most 127 characters of two bytes, 254 in all, so the buffer is ample. The text is
        // used by its returned length, not by a terminator.
        char bytes[600];
        const int32_t length = win32::WideCharToMultiByte(932, wide.data(), static_cast<int32_t>(wide.size()),
                                                          bytes, sizeof bytes);
        std::string base(bytes, static_cast<size_t>(length));
        // With ".avi" a base of 250 gives 254 bytes, which fits, but adding "_1" would make 256,
        // one over the limit. The cut itself may split a character, so the loop below trims the
        // end until the starting name is whole.
        if (base.size() > 250) base.resize(250);
        while (!base.empty() && U_CharByte(base.c_str(), int16_t(base.size() - 1)) < 0) base.pop_back();
        Handle spec = Spec("T:\\" + base + ".avi");
        ASSERT_NE(spec, nullptr) << i;
        UniqueCalls calls;
        calls.alwaysTaken = false;
        Boolean changed = 0;
        // The caller takes the first name: the new one must cut the base to make room for "_1".
        auto takeFirst = [](void* user, Handle, Boolean* exists) -> int32_t {
            // Only the first question is answered with "taken", so one rename is enough. The user
            // pointer here is a plain counter, not a UniqueCalls.
            auto* asked = static_cast<int*>(user);
            *exists = (*asked)++ == 0 ? 1 : 0;
            return 0;
        };
        int asked = 0;
        ASSERT_EQ(ef::EnsureUnique(spec, &asked, takeFirst, nullptr, &changed), 0);
        EXPECT_EQ(changed, 1);
        EXPECT_LE(Name(spec).size(), 255u);
        names.push_back(Name(spec));
    }
    const std::filesystem::path list = folder_ / "names.txt";
    {
        // The inner block closes the file, and so flushes it, before iconv reads it.
        std::ofstream file(list, std::ios::binary);
        for (const std::string& name : names) file << name << '\n';
    }
    // iconv exits with a non-zero status on an invalid byte sequence. Only its output is
    // discarded, so its error text still appears.
    const std::string command = "iconv -f CP932 -t UTF-8 '" + list.string() + "' > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << "iconv refused a name (or is missing)";
}

TEST_F(FileLocationTest, AnOpenResourceFileNamesItsFileAndStaysOpenAfterDisposal) {
    Touch("res/strings.txt");
    ASSERT_EQ(InitResources(), 0);
    // The length byte 0x12 is 18: 7 for "T:\res\" and 11 for "strings.txt". It must be changed
    // along with the path.
    uint8_t path[] = "\x12T:\\res\\strings.txt";
    const int16_t file = OpenResFile(path);
    ASSERT_GE(file, 1000) << ResError();
    FILEp_FlatLoc location{};
    location.kind = kFILELocResFile;
    location.resRefNum = file;
    Handle spec = nullptr;
    // Made without Spec, so TearDown does not know this record and the test disposes of it below.
    ASSERT_EQ(ef::New(&location, nullptr, &spec), 0);
    EXPECT_EQ(Name(spec), "strings.txt");
    EXPECT_EQ(Record(spec).parentId, GetDirectoryID("T:\\res"));
    EXPECT_EQ(Record(spec).resourceRef, file);
    // The record takes over the file as already open, with one open counted, although the package
    // did not open it.
    EXPECT_EQ(Record(spec).resourceOpens, 1);
    EXPECT_EQ(Record(spec).resourcePermission, 1);
    EXPECT_EQ(Record(spec).resourceOrigin, 2);
    int16_t reference = 0;
    EXPECT_EQ(ef::InqPlatDepRef(spec, 3, &reference), 0);
    EXPECT_EQ(reference, file);
    EXPECT_EQ(FullPathOf(spec), "T:\\res\\strings.txt");
    EXPECT_EQ(ef::Dispose(spec), 0);
    // Selecting a file that was closed would set an error, so the 0 read next shows that disposal
    // left it open. The test then closes it itself, before the resource emulation shuts down.
    UseResFile(file); // opened outside the package: still open
    EXPECT_EQ(ResError(), 0);
    CloseResFile(file);
    EMUL_ShutdownResources();
    EXPECT_TRUE(Reports().empty());
}
} // namespace
