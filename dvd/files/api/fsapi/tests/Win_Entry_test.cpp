// Tests of the local Windows directory entries: lookup, names, enumeration, creation, moves, removal,
// attributes, dates, open.
#include "dvd/files/api/fsapi/WinDirEntry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dvd/files/api/fsapi/BaseFileChannel.h"
#include "dvd/files/api/fsapi/WinFileChannel.h"
#include "dvd/files/api/fsapi/tests/FsTestObjects.h"
#include "dvd/files/api/fsapi/tests/FsTestOutput.h"
#include "dvd/files/api/fsapi/tests/WinBackEndTest.h"
#include "dvd/platform/base/system/DateEpoch.h"

namespace {

using fstest::Output;

// Makes an entry stand for T:\a.bin on the volume, as the servers do.
int32_t WinEntryTestInit(WIN98_DIR_ENTRY& entry, BASE_VOLUME* volume) {
    // The third argument marks the entry as existing, so init answers kFsNoError here. The
    // InitWith helpers pass false for the same argument and get kFsFileNotFound.
    return entry.init("T:\\a.bin", volume, true);
}
int32_t WinEntryTestInit(NTFS_DIR_ENTRY& entry, BASE_VOLUME* volume) {
    // The overloads share one name, so a typed test can call it for either entry class. This one
    // passes a 16-bit literal because the wide entry's init takes char16_t text.
    return entry.init(u"T:\\a.bin", volume, true);
}

// Fixture that runs each test once per twin in wintest::Twins. The twin supplies the entry class,
// the volume class and the kWindows9x switch the tests use where the two back ends differ. Members
// of the base are reached through this-> because the base depends on the template parameter.
template <class Twin> class WinEntry : public wintest::WinTwin<Twin> {
protected:
    using Entry = typename Twin::Entry;

    // The entry of an existing path; fails the test when it is not there.
    FsHandle Existing(const char* path) {
        int32_t rc = -1;
        FsHandle entry = this->Lookup(path, &rc);
        // EXPECT is used rather than ASSERT because a function returning a value cannot use the
        // ASSERT macros. A failed lookup is therefore recorded and the handle still goes back to
        // the caller, which carries on with it.
        EXPECT_EQ(rc, kFsNoError) << path;
        EXPECT_FALSE(entry.empty()) << path;
        return entry;
    }

    // The paths of one getEntries call on `folder` for `wanted` entries from `start`; the call's
    // result in *result.
    std::vector<std::string> Batch(FsHandle& folder, int32_t start, int32_t wanted,
                                   int32_t* result = nullptr) {
        // Two parallel lists: made owns the entries, array lends their raw pointers to getEntries.
        // made has to outlive the loop that reads the paths, since array owns nothing.
        std::vector<std::unique_ptr<Entry>> made;
        std::vector<BASE_DIR_ENTRY*> array;
        for (int32_t i = 0; i < wanted; ++i) {
            made.push_back(std::make_unique<Entry>());
            array.push_back(made.back().get());
        }
        // count goes in as the room in the array and comes back as the number of entries filled.
        // Asking for 30 in a folder of 25 gives 25 paths.
        int32_t count = wanted;
        const int32_t rc = folder.get()->getEntries(start, &count, array.data());
        if (result != nullptr) *result = rc;
        // After a failure count may still hold the wanted number, so it is cleared. Otherwise the
        // loop below would ask entries that were never filled for their paths.
        if (rc != kFsNoError) count = 0;
        std::vector<std::string> paths;
        for (int32_t i = 0; i < count; ++i) {
            char path[1024] = {};
            EXPECT_EQ(array[static_cast<std::size_t>(i)]->getPath(sizeof path, path), kFsNoError);
            paths.push_back(path);
        }
        return paths;
    }

    // Asks Windows directly instead of the entry, so a test can check what setAttributes really
    // stored and not just that the entry agrees with itself.
    uint32_t WindowsAttributes(const char* path) { return win32::GetFileAttributesA(path); }
};
TYPED_TEST_SUITE(WinEntry, wintest::Twins, wintest::TwinNames);

TYPED_TEST(WinEntry, LookupTakesAbsoluteNamesAsTheyAreAndOthersInsideTheFolder) {
    this->MakeHostFile("dir/x.txt", "x");
    this->MakeHostFile("x.txt", "root x");
    FsHandle folder = this->Existing("T:\\dir");

    FsHandle child;
    EXPECT_EQ(folder.lookup("x.txt", child, 0), kFsNoError);
    EXPECT_EQ(this->PathOf(child), "T:\\dir\\x.txt");
    EXPECT_EQ(folder.lookup("T:\\x.txt", child, 0), kFsNoError);
    EXPECT_EQ(this->PathOf(child), "T:\\x.txt");

    // A missing name fills the entry as missing; createFile on it makes the file.
    EXPECT_EQ(folder.lookup("new.txt", child, 0), kFsFileNotFound);
    // The handle holds the full path although the lookup failed, and the createFile call below
    // relies on that, as it is given no name.
    EXPECT_EQ(this->PathOf(child), "T:\\dir\\new.txt");
    bool exists = true;
    EXPECT_EQ(child.exists(&exists), kFsNoError);
    EXPECT_FALSE(exists);
    EXPECT_EQ(child.createFile(0x180), kFsNoError);
    EXPECT_EQ(child.exists(&exists), kFsNoError);
    EXPECT_TRUE(exists);
    EXPECT_TRUE(std::filesystem::exists(this->Host() / "dir" / "new.txt"));
    // The entry now stands for a file that is there, so the same call a second time must refuse
    // and not make the file anew.
    EXPECT_EQ(child.createFile(0x180), kFsNameExists);

    // An empty or null name fills nothing.
    typename TestFixture::Entry untouched;
    EXPECT_EQ(folder.get()->lookup("", &untouched, 0), kFsFileNotFound);
    EXPECT_EQ(folder.get()->lookup(nullptr, &untouched, 0), kFsFileNotFound);
    // A volume pointer that is still null shows that neither call began to fill the entry.
    EXPECT_EQ(untouched.getVolumePtr(), nullptr);
    // A folder fills only entries of its own back end. The name x.txt does exist in the folder, so
    // the error can come only from the class of the target.
    fstest::TestEntry otherClass;
    EXPECT_EQ(folder.get()->lookup("x.txt", &otherClass, 0), kFsParameterError);
}

TYPED_TEST(WinEntry, RootsAndParents) {
    this->MakeHostFile("dir/x.txt", "x");
    struct Row {
        const char* path;
        bool root;
        const char* parent;
    };
    // The parent of a root is the root itself, so a caller walking upwards must stop on isRoot and
    // not wait for an empty parent.
    const Row rows[] = {
        {"T:", true, "T:"},
        {"T:\\", true, "T:"},
        {"T:\\dir", false, "T:"},
        {"T:\\dir\\x.txt", false, "T:\\dir"},
    };
    for (const Row& row : rows) {
        FsHandle entry = this->Existing(row.path);
        // Starts as the opposite of the expected answer, so a call that succeeds without writing
        // its result fails the check.
        bool root = !row.root;
        EXPECT_EQ(entry.isRoot(&root), kFsNoError);
        EXPECT_EQ(root, row.root) << row.path;
        FsHandle parent;
        EXPECT_EQ(entry.getParent(parent), kFsNoError) << row.path; // a sibling of the same type
        ASSERT_FALSE(parent.empty());
        EXPECT_EQ(this->PathOf(parent), row.parent) << row.path;
    }
    // The full path keeps no trailing backslash; a root is the letter and the colon.
    FsHandle entry = this->Existing("T:\\dir\\");
    EXPECT_EQ(this->PathOf(entry), "T:\\dir");
    uint32_t length = 0;
    EXPECT_EQ(entry.get()->getPathLength(&length), kFsNoError);
    // T:\dir has six characters, so the length of 7 counts the terminating zero. A buffer of
    // exactly this size holds the whole path.
    EXPECT_EQ(length, 7u);
    // Five bytes hold four characters and the zero. getPath cuts the path and still reports
    // success, unlike getName, which refuses a buffer that is too small.
    char cut[5];
    EXPECT_EQ(entry.getPath(sizeof cut, cut), kFsNoError);
    EXPECT_STREQ(cut, "T:\\d");
}

// The 8-bit entry makes paths absolute; the wide one keeps them as given. Both drop one trailing
// backslash and keep a root as the letter and the colon.
int32_t InitWith(WIN98_DIR_ENTRY& entry, const char* path, BASE_VOLUME* volume) {
    // With false the entry is not marked as existing, so init reports kFsFileNotFound even though
    // it has taken the path.
    return entry.init(path, volume, false);
}
int32_t InitWith(NTFS_DIR_ENTRY& entry, const char* path, BASE_VOLUME* volume) {
    const std::string narrow = path;
    // Widens byte by byte without any code page, which is right for ASCII only. Paths handed to
    // this helper must stay ASCII.
    return entry.init(std::u16string(narrow.begin(), narrow.end()).c_str(), volume, false);
}

TYPED_TEST(WinEntry, InitFoldsParentStepsOnlyIn8Bit) {
    struct Row {
        const char* path;
        const char* win98;
        const char* nt;
    };
    // In the first row the 8-bit entry folds a\.. away and leaves T:\b, while the wide one loses
    // just the last backslash. In the last row the 8-bit entry also raises the drive letter and
    // turns the slash into a backslash, and the wide one changes nothing.
    const Row rows[] = {
        {"T:\\a\\..\\b\\", "T:\\b", "T:\\a\\..\\b"},
        {"T:\\a\\.\\b", "T:\\a\\b", "T:\\a\\.\\b"},
        {"T:\\", "T:", "T:"},
        {"T:", "T:", "T:"},
        {"t:\\x/y", "T:\\x\\y", "t:\\x/y"},
    };
    auto* volume = new typename TypeParam::Volume('T');
    // The test holds its own reference while the entries of the rows come and go. Without it, the
    // volume could be deleted along with the last entry using it, while the next row still needs
    // it.
    volume->addReference();
    for (const Row& row : rows) {
        FsHandle handle(0, new typename TestFixture::Entry());
        auto* entry = this->Of(handle);
        // kFsFileNotFound is the expected result and not a failed init: the path is set all the
        // same, as the next check shows.
        EXPECT_EQ(InitWith(*entry, row.path, volume), kFsFileNotFound) << row.path; // not marked as existing
        EXPECT_EQ(this->PathOf(handle), TypeParam::kWindows9x ? row.win98 : row.nt) << row.path;
    }
    FsReleaseObject(volume);
}

TYPED_TEST(WinEntry, NamesFitTheBufferOrGiveNameTooLong) {
    this->MakeHostFile("abc.txt", "a");
    this->MakeHostFile("MiXed.TXT", "m");
    FsHandle file = this->Existing("T:\\abc.txt");
    char name[16];
    // The name has seven characters and getName wants two more than that, so 9 is the smallest
    // size it accepts. A size of 8 is refused although the text and its zero would fit.
    EXPECT_EQ(file.getName(name, 9), kFsNoError);
    EXPECT_STREQ(name, "abc.txt");
    // A known filling makes any write visible: if the refused call stored even an empty string,
    // name[0] would no longer be 'x'.
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(file.getName(name, 8), kFsNameTooLong); // lengths of name and extension plus 2
    EXPECT_EQ(name[0], 'x');                          // nothing written
    EXPECT_EQ(file.get()->getRetval(), kFsNoError);   // returned, not stored

    FsHandle root = this->Existing("T:");
    // A root has an empty name, and the same rule of two extra characters makes 2 the smallest
    // size that works.
    EXPECT_EQ(root.getName(name, 2), kFsNoError);
    EXPECT_STREQ(name, "");

    // The wide name is the one stored on disk when the volume keeps Unicode names.
    FsHandle mixed = this->Existing("T:\\mixed.txt");
    EXPECT_EQ(mixed.getName(name, sizeof name), kFsNoError);
    // The 8-bit name comes from the path that was looked up, so it keeps the caller's lower case
    // and not the case on disk.
    EXPECT_STREQ(name, "mixed.txt");
    char16_t wide[16];
    // MiXed.TXT has nine characters, and with the two extra ones the limit is 11. Sizes here count
    // 16-bit units and not bytes.
    EXPECT_EQ(mixed.getNameW(wide, 11), kFsNoError);
    EXPECT_EQ(std::u16string(wide), u"MiXed.TXT");
    EXPECT_EQ(mixed.getNameW(wide, 10), kFsNameTooLong);

    win32::DriveConfig config = this->Config();
    // Replaces the whole set of flags, which leaves the drive without the one for Unicode names.
    config.fileSystemFlags = win32::kFileCasePreservedNames;
    ASSERT_TRUE(win32::MapDrive('T', config));
    // Volumes the server holds from the earlier lookups were made under the old mapping. They are
    // let go so that the lookup below meets the new flags.
    BASE_LOCAL_SERVER().releaseVolumes();
    FsHandle plain = this->Existing("T:\\mixed.txt");
    int32_t rc = -1;
    // Without Unicode names getNameW prints a notice but still succeeds, and it falls back to the
    // name as looked up: mixed.txt, not MiXed.TXT.
    EXPECT_EQ(Output([&] { rc = plain.getNameW(wide, 16); }), "System does not support Unicode File Names\n");
    EXPECT_EQ(rc, kFsNoError);
    EXPECT_EQ(std::u16string(wide), u"mixed.txt");
}

TYPED_TEST(WinEntry, EntriesInHeldBatchesMatchOneBatch) {
    std::vector<std::string> expected;
    for (int i = 0; i < 25; ++i) {
        // Two digits keep the order of creation equal to the order of names, f00 to f24. With one
        // digit f10 would sort before f2 and the expected list would not match a listing in name
        // order.
        const std::string name = std::string("f") + char('0' + i / 10) + char('0' + i % 10);
        this->MakeHostFile("dir/" + name, "");
        expected.push_back("T:\\dir\\" + name);
    }
    FsHandle folder = this->Existing("T:\\dir");
    int32_t rc = -1;
    // Wants more than the 25 entries there are, so one call has to reach the end of the folder and
    // return a short count with success.
    const std::vector<std::string> all = this->Batch(folder, 0, 30, &rc);
    EXPECT_EQ(rc, kFsNoError);
    EXPECT_EQ(all, expected);

    {
        // The hold lasts for this block. While it lasts, a batch that starts where the last one
        // ended can go on with the same search, so the two batches of ten must join without a gap
        // or a repeat.
        FsEnumerationHold hold(folder);
        std::vector<std::string> joined = this->Batch(folder, 0, 10);
        const std::vector<std::string> second = this->Batch(folder, 10, 10);
        joined.insert(joined.end(), second.begin(), second.end());
        EXPECT_EQ(joined, std::vector<std::string>(expected.begin(), expected.begin() + 20));
        // Asking for the start again searches afresh.
        EXPECT_EQ(this->Batch(folder, 0, 3),
                  std::vector<std::string>(expected.begin(), expected.begin() + 3));
        // A batch that does not follow the last one too.
        EXPECT_EQ(this->Batch(folder, 7, 2),
                  std::vector<std::string>(expected.begin() + 7, expected.begin() + 9));
        // The batch before started at 7 and took 2, so 9 is exactly its end. This checks that
        // going on still works after a search was begun in the middle of the folder.
        EXPECT_EQ(this->Batch(folder, 9, 2),
                  std::vector<std::string>(expected.begin() + 9, expected.begin() + 11));
    }
    // The hold has gone with its block, and its end must have cleared the mark on the folder
    // entry.
    EXPECT_FALSE(folder.get()->getEnumerationHold());

    // One at a time through the handle, with and without the hold.
    for (const bool held : {false, true}) {
        // The pointer makes the hold optional and keeps it until the end of this round of the
        // loop, so it covers all the calls below and not just the first.
        std::unique_ptr<FsEnumerationHold> hold;
        if (held) hold = std::make_unique<FsEnumerationHold>(folder);
        std::vector<std::string> seen;
        int32_t index = 0;
        for (;;) {
            // New handles for each pass, so that a short last batch leaves no entries of the pass
            // before in the array.
            FsHandle handles[7];
            int32_t count = 7;
            // The call moves index forward itself; the loop never writes it. With 25 entries the
            // batches start at 0, 7, 14 and 21, and the last returns 4.
            ASSERT_EQ(folder.getEntries(&index, &count, handles), kFsNoError);
            for (int32_t i = 0; i < count; ++i) seen.push_back(this->PathOf(handles[i]));
            // A short batch marks the end. Were the number of entries a multiple of 7, one more
            // call would return none, with success, and stop the loop here.
            if (count < 7) break;
        }
        EXPECT_EQ(seen, expected) << held;
    }

    // Past the end: nothing and success.
    EXPECT_TRUE(this->Batch(folder, 30, 5, &rc).empty());
    EXPECT_EQ(rc, kFsNoError);
    this->MakeHostFile("three/a", "");
    this->MakeHostFile("three/b", "");
    this->MakeHostFile("three/c", "");
    FsHandle three = this->Existing("T:\\three");
    // The start lies beyond the three entries, so the search runs out while still skipping. That
    // is an empty success and not an error.
    EXPECT_TRUE(this->Batch(three, 5, 10, &rc).empty());
    EXPECT_EQ(rc, kFsNoError);
    int32_t count = 2;
    // The count asks for two entries but there is no array to put them in. The call must refuse
    // before it touches the array.
    EXPECT_EQ(three.get()->getEntries(0, &count, nullptr), kFsParameterError);

    FsHandle file = this->Existing("T:\\three\\a");
    // The path is empty because Batch clears the count on an error; the result code is what tells
    // this case from an empty folder.
    EXPECT_TRUE(this->Batch(file, 0, 1, &rc).empty());
    EXPECT_EQ(rc, kFsNotADirectory);
}

TYPED_TEST(WinEntry, CountsOfAFolder) {
    this->MakeHostFile("dir/a.txt", "");
    this->MakeHostFile("dir/b.txt", "");
    this->MakeHostFile("dir/c.txt", "");
    this->MakeHostFile("dir/sub1/x", "");
    std::filesystem::create_directories(this->Host() / "dir" / "sub2");
    std::filesystem::create_directories(this->Host() / "empty");
    FsHandle folder = this->Existing("T:\\dir");
    uint32_t count = 0;
    EXPECT_EQ(folder.getEntryCount(&count), kFsNoError);
    // Three files and two folders make 5. The file inside sub1 is not counted, as the count does
    // not go down into subfolders, and neither are the "." and ".." entries of a Windows search.
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(folder.getFileCount(&count), kFsNoError);
    // Folders are left out here, so 5 entries become 3 files.
    EXPECT_EQ(count, 3u);
    FsHandle empty = this->Existing("T:\\empty");
    EXPECT_EQ(empty.getEntryCount(&count), kFsNoError);
    EXPECT_EQ(count, 0u);
    FsHandle root = this->Existing("T:");
    EXPECT_EQ(root.getEntryCount(&count), kFsNoError);
    EXPECT_EQ(count, 2u);
    FsHandle file = this->Existing("T:\\dir\\a.txt");
    EXPECT_EQ(file.getEntryCount(&count), kFsNotADirectory);
    EXPECT_EQ(file.getFileCount(&count), kFsNotADirectory);
}

TYPED_TEST(WinEntry, CreateInAFolderAndAtTheEntrysOwnPath) {
    this->MakeHostFile("dir/file.txt", "f");
    FsHandle folder = this->Existing("T:\\dir");
    typename TestFixture::Entry child;
    // The raw entry is used because its create calls take a name and an entry to fill, whereas the
    // handle's forms below work on the handle's own path.
    BASE_DIR_ENTRY* self = folder.get();
    EXPECT_EQ(self->createDirectory("sub", 0, &child, 0), kFsNoError);
    EXPECT_TRUE(std::filesystem::is_directory(this->Host() / "dir" / "sub"));
    char path[64] = {};
    EXPECT_EQ(child.getPath(sizeof path, path), kFsNoError);
    EXPECT_STREQ(path, "T:\\dir\\sub");
    // An existing folder is reported and not quietly accepted, so a caller that only wants the
    // folder to be there must treat kFsNameExists as success.
    EXPECT_EQ(self->createDirectory("sub", 0, &child, 0), kFsNameExists);
    EXPECT_EQ(self->createDirectory("", 0, &child, 0), kFsParameterError);
    EXPECT_EQ(self->createDirectory(nullptr, 0, &child, 0), kFsParameterError);

    EXPECT_EQ(self->createFile("new.bin", 0x6, &child, 0), kFsNoError);
    EXPECT_EQ(std::filesystem::file_size(this->Host() / "dir" / "new.bin"), 0u);
    EXPECT_EQ(self->createFile("new.bin", 0x6, &child, 0), kFsNameExists);
    EXPECT_EQ(self->createFile(nullptr, 0x6, &child, 0), kFsParameterError);

    FsHandle file = this->Existing("T:\\dir\\file.txt");
    // Creation needs a folder to work in. A file entry is turned down with kFsNotADirectory for
    // both kinds of child.
    EXPECT_EQ(file.get()->createDirectory("x", 0, &child, 0), kFsNotADirectory);
    EXPECT_EQ(file.get()->createFile("x", 0, &child, 0), kFsNotADirectory);

    // The one-argument form makes the folder at the entry's own path.
    int32_t rc = 0;
    // A lookup that finds nothing still gives a handle with a path, and that is the way to create
    // something at a path of one's own.
    FsHandle made = this->Lookup("T:\\made", &rc);
    EXPECT_EQ(rc, kFsFileNotFound);
    EXPECT_EQ(made.createDirectory("ignored"), kFsNoError);
    EXPECT_TRUE(std::filesystem::is_directory(this->Host() / "made"));
    bool exists = false;
    // The entry must have updated its own mark when it made the folder, since no new lookup
    // happens in between.
    EXPECT_EQ(made.exists(&exists), kFsNoError);
    EXPECT_TRUE(exists);
    bool directory = false;
    EXPECT_EQ(made.isDirectory(&directory), kFsNoError);
    EXPECT_TRUE(directory);
}

TYPED_TEST(WinEntry, MoveAndRename) {
    this->MakeHostFile("a/x.txt", "x");
    this->MakeHostFile("a/z.txt", "z");
    this->MakeHostFile("b/taken.txt", "t");
    {
        // A plain rename: the folder entry asked then stands for the renamed entry.
        FsHandle a = this->Existing("T:\\a");
        // The arguments in use are the source's name inside this folder, the target folder and the
        // new name. With a null target folder the file stays where it is and only its name
        // changes.
        EXPECT_EQ(a.get()->moveEntry("x.txt", nullptr, nullptr, "y.txt", 0), kFsNoError);
        EXPECT_EQ(this->PathOf(a), "T:\\a\\y.txt");
        EXPECT_TRUE(std::filesystem::exists(this->Host() / "a" / "y.txt"));
    }
    // Looked up again because the earlier entry for the folder now stands for y.txt and can no
    // longer serve as a folder.
    FsHandle a = this->Existing("T:\\a");
    FsHandle b = this->Existing("T:\\b");
    // With a target folder and a null new name the file keeps its name. It is the target entry
    // that then stands for the moved file, while the source entry goes on standing for its folder.
    EXPECT_EQ(a.get()->moveEntry("y.txt", nullptr, b.get(), nullptr, 0), kFsNoError);
    EXPECT_EQ(this->PathOf(b), "T:\\b\\y.txt");
    EXPECT_TRUE(std::filesystem::exists(this->Host() / "b" / "y.txt"));

    // b has become the entry of y.txt, so the folder has to be looked up afresh before it can be
    // the source of another move.
    b = this->Existing("T:\\b");
    int32_t rc = 0;
    const std::string output =
        Output([&] { rc = b.get()->moveEntry("y.txt", nullptr, nullptr, "taken.txt", 0); });
    // The target name is taken by another file, so the move must fail and not replace it. Windows
    // reports this error, and it is printed on its way to the caller.
    EXPECT_EQ(rc, kFsNameExists);
    EXPECT_NE(output.find("Last_to_MOFS_Error: moveEntry"), std::string::npos) << output;

    // A source name and a non-empty new name are required. These refusals must leave z.txt in
    // place, because the move through the handle at the end needs it.
    EXPECT_EQ(a.get()->moveEntry(nullptr, nullptr, nullptr, "q", 0), kFsParameterError);
    EXPECT_EQ(a.get()->moveEntry("z.txt", nullptr, nullptr, "", 0), kFsParameterError);
    fstest::TestEntry otherClass;
    EXPECT_EQ(a.get()->moveEntry("z.txt", nullptr, &otherClass, nullptr, 0), kFsParameterError);

    // Through the client handle: the handle keeps its old entry.
    FsHandle z = this->Existing("T:\\a\\z.txt");
    // The handle's form names the source by the handle's own path, so it takes just a target
    // folder and a new name. A null target folder again means a rename in place.
    EXPECT_EQ(z.moveEntry(nullptr, "w.txt", 0), kFsNoError);
    EXPECT_TRUE(std::filesystem::exists(this->Host() / "a" / "w.txt"));
    EXPECT_FALSE(std::filesystem::exists(this->Host() / "a" / "z.txt"));
}

TYPED_TEST(WinEntry, RemoveClearsExistsOnlyWhenTheEntryIsGone) {
    this->MakeHostFile("dir/a.txt", "a");
    this->MakeHostFile("full/b.txt", "b");
    this->MakeHostFile("locked.txt", "l");
    this->MakeHostFile("vanishing.txt", "v");
    std::filesystem::create_directories(this->Host() / "empty");
    struct Row {
        const char* path;
        int32_t result;
        bool existsAfter;
    };
    // The attribute is set through Windows and not through an entry, so the test of removal does
    // not depend on setAttributes. Windows refuses to delete a read-only file.
    ASSERT_TRUE(win32::SetFileAttributesA("T:\\locked.txt", win32::kFileAttributeReadonly));
    const Row rows[] = {
        {"T:\\dir\\a.txt", kFsNoError, false},
        {"T:\\empty", kFsNoError, false},
        {"T:\\full", kFsDirectoryNotEmpty, true},
        {"T:\\locked.txt", kFsAccessDenied, true},
    };
    for (const Row& row : rows) {
        FsHandle entry = this->Existing(row.path);
        int32_t rc = 0;
        // Output also catches the message a failed removal may print and keeps it out of the test
        // log. The text itself is not checked here.
        Output([&] { rc = entry.remove(); });
        EXPECT_EQ(rc, row.result) << row.path;
        // Starts with the wrong answer, so the check fails unless exists really writes its result.
        bool exists = !row.existsAfter;
        EXPECT_EQ(entry.exists(&exists), kFsNoError);
        EXPECT_EQ(exists, row.existsAfter) << row.path;
    }
    // Already gone behind the entry's back: not found, and no longer marked as existing.
    FsHandle vanishing = this->Existing("T:\\vanishing.txt");
    std::filesystem::remove(this->Host() / "vanishing.txt");
    // The file was there at the lookup, so the entry still believes in it and finds out only now.
    // Unlike the failed move above, this case must print nothing.
    EXPECT_EQ(Output([&] { EXPECT_EQ(vanishing.remove(), kFsFileNotFound); }), "");
    bool exists = true;
    EXPECT_EQ(vanishing.exists(&exists), kFsNoError);
    EXPECT_FALSE(exists);
    EXPECT_TRUE(std::filesystem::exists(this->Host() / "locked.txt"));
}

TYPED_TEST(WinEntry, AttributesMapToWindowsBits) {
    this->MakeHostFile("a.txt", "a");
    FsHandle file = this->Existing("T:\\a.txt");
    // The value combines three flags, 0x20, 0x04 and 0x01, which become the read-only, hidden and
    // system bits on the Windows side.
    EXPECT_EQ(file.setAttributes(0x25), kFsNoError);
    const uint32_t windows = this->WindowsAttributes("T:\\a.txt");
    // The mask keeps the three low Windows bits, read-only 1, hidden 2 and system 4, so others
    // such as the archive bit cannot disturb the comparison.
    EXPECT_EQ(windows & 0x7u,
              win32::kFileAttributeReadonly | win32::kFileAttributeHidden | win32::kFileAttributeSystem);
    uint16_t attributes = 0;
    EXPECT_EQ(file.getAttributes(&attributes), kFsNoError);
    EXPECT_EQ(attributes, 0x25);
    bool system = false;
    bool hidden = false;
    bool readOnly = false;
    EXPECT_EQ(file.getAttributeFlags(&system, &hidden, &readOnly), kFsNoError);
    EXPECT_TRUE(system && hidden && readOnly);
    uint32_t access = 0;
    EXPECT_EQ(file.GetAccess(&access), kFsNoError);
    // Being read-only takes 128 off the access value: 448 for the plain file below, 320 here.
    EXPECT_EQ(access, 320u);

    // Other Windows attributes stay.
    ASSERT_TRUE(
        win32::SetFileAttributesA("T:\\a.txt", win32::kFileAttributeArchive | win32::kFileAttributeHidden));
    // Only the three mapped bits are replaced. The Windows value goes from archive and hidden,
    // 0x22, to archive and read-only, 0x21: hidden is cleared because it is not asked for, and
    // archive survives.
    EXPECT_EQ(file.setAttributes(0x20), kFsNoError);
    EXPECT_EQ(this->WindowsAttributes("T:\\a.txt") & 0x27u,
              win32::kFileAttributeArchive | win32::kFileAttributeReadonly);
    EXPECT_EQ(file.setAttributes(0), kFsNoError);
    EXPECT_EQ(file.GetAccess(&access), kFsNoError);
    EXPECT_EQ(access, 448u);

    int32_t rc = 0;
    // A flag with no Windows counterpart is refused as a whole and the refusal is printed. The
    // attributes stay at the 0 set just before.
    const std::string output = Output([&] { rc = file.setAttributes(0x40); });
    EXPECT_EQ(rc, kFsNotImplemented);
    EXPECT_NE(output.find("Operation: \"setAttributes\""), std::string::npos) << output;
    EXPECT_EQ(file.getAttributes(&attributes), kFsNoError);
    EXPECT_EQ(attributes, 0);
    EXPECT_EQ(file.get()->setAccess(0), kFsNoError); // changes nothing
    EXPECT_EQ(file.GetAccess(&access), kFsNoError);
    EXPECT_EQ(access, 448u);
}

TYPED_TEST(WinEntry, DatesRoundTripInSummerTime) {
    // Sets a zone one hour ahead of UTC in winter and two in summer, so a conversion using the
    // wrong half of the year would be an hour out.
    const wintest::TimeZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    this->MakeHostFile("a.txt", "a");
    this->MakeHostFile("b.txt", "b");
    std::filesystem::create_directories(this->Host() / "dir");
    FsHandle file = this->Existing("T:\\a.txt");
    // 2006-07-15 and 2006-01-15 around noon: one in summer time, one in winter time.
    const int32_t summer = 206'280'000;
    const int32_t winter = 190'555'000;
    // The three dates differ by a minute each, so a setter that wrote the wrong field would show.
    // Winter comes last and leaves its creation date, winter + 60, on the file for the copy
    // checked further down.
    for (const int32_t date : {summer, winter}) {
        int32_t read = 0;
        EXPECT_EQ(file.setModifiedDate(date), kFsNoError);
        EXPECT_EQ(file.getModifiedDate(&read), kFsNoError);
        EXPECT_EQ(read, date);
        EXPECT_EQ(file.setCreationDate(date + 60), kFsNoError);
        EXPECT_EQ(file.getCreationDate(&read), kFsNoError);
        EXPECT_EQ(read, date + 60);
        EXPECT_EQ(file.setBackupDate(date + 120), kFsNoError);
        EXPECT_EQ(file.getBackupDate(&read), kFsNoError);
        EXPECT_EQ(read, date + 120);
    }
    // The instant on disk is the epoch plus the date.
    ASSERT_EQ(file.setModifiedDate(summer), kFsNoError);
    struct stat st = {};
    // Reads the time through the host's stat. A wrong shift made in the setter and undone in the
    // getter would pass the round trip above but not this.
    ASSERT_EQ(stat((this->Host() / "a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, DateEpoch() + summer);

    // copyInfo carries dates and attributes across, and Finder information between volumes that
    // keep it (NTFS drives of the NT back end).
    ASSERT_EQ(file.setAttributes(kFsAttributeHidden), kFsNoError);
    uint8_t finder[kFinderInfoBytes] = {};
    // The first 16 bytes become 0xA0 to 0xAF, a pattern that no zeroed buffer can match.
    for (uint8_t i = 0; i < 16; ++i) finder[i] = static_cast<uint8_t>(0xA0 + i);
    ASSERT_EQ(file.setFinderInfo(finder, nullptr), kFsNoError);
    FsHandle copy = this->Existing("T:\\b.txt");
    EXPECT_EQ(copy.copyInfo(file), kFsNoError);
    uint8_t copied[kFinderInfoBytes] = {};
    EXPECT_EQ(copy.getFinderInfo(copied, nullptr), kFsNoError);
    // Setting and getting Finder information succeed on both twins, so the result codes cannot
    // tell them apart. Only the bytes show that the 8-bit twin did not carry them across.
    EXPECT_EQ(std::memcmp(copied, finder, 16) == 0, !TypeParam::kWindows9x);
    int32_t read = 0;
    EXPECT_EQ(copy.getModifiedDate(&read), kFsNoError);
    EXPECT_EQ(read, summer);
    EXPECT_EQ(copy.getCreationDate(&read), kFsNoError);
    // The creation date was last written in the winter round of the loop. Setting the modified
    // date to summer afterwards must not have touched it.
    EXPECT_EQ(read, winter + 60);
    uint16_t attributes = 0;
    EXPECT_EQ(copy.getAttributes(&attributes), kFsNoError);
    EXPECT_EQ(attributes, kFsAttributeHidden);
    EXPECT_EQ(copy.get()->copyInfo(nullptr), kFsParameterError);

    // A folder cannot be opened for writing its times.
    FsHandle folder = this->Existing("T:\\dir");
    Output([&] { EXPECT_EQ(folder.setModifiedDate(summer), kFsAccessDenied); });
}

TYPED_TEST(WinEntry, SetDatesLeavesTheBackupDate) {
    this->MakeHostFile("a.txt", "a");
    FsHandle file = this->Existing("T:\\a.txt");
    auto* entry = this->Of(file);
    ASSERT_EQ(file.setBackupDate(5000), kFsNoError);
    // The first argument is the creation date and the second the modified date. The third, 3000,
    // turns up in none of the dates read back.
    EXPECT_EQ(entry->setDates(1000, 2000, 3000), kFsNoError);
    int32_t date = 0;
    EXPECT_EQ(file.getCreationDate(&date), kFsNoError);
    EXPECT_EQ(date, 1000);
    EXPECT_EQ(file.getModifiedDate(&date), kFsNoError);
    EXPECT_EQ(date, 2000);
    EXPECT_EQ(file.getBackupDate(&date), kFsNoError);
    EXPECT_EQ(date, 5000);
}

TYPED_TEST(WinEntry, SizesAndOpen) {
    this->MakeHostFile("hello.txt", "hello");
    std::filesystem::create_directories(this->Host() / "dir");
    FsHandle file = this->Existing("T:\\hello.txt");
    uint64_t size = 0;
    EXPECT_EQ(file.getLogicalSize(&size), kFsNoError);
    EXPECT_EQ(size, 5u);
    FsHandle folder = this->Existing("T:\\dir");
    // A folder has no logical size, and the error differs from the one for a path where nothing
    // exists, so callers can tell the two apart.
    EXPECT_EQ(folder.getLogicalSize(&size), kFsNotAFile);
    int32_t rc = 0;
    FsHandle missing = this->Lookup("T:\\missing", &rc);
    EXPECT_EQ(missing.getLogicalSize(&size), kFsFileNotFound);

    BASE_DIR_ENTRY* entry = file.get();
    BASE_FILE_CHANNEL* channel = nullptr;
    // Starts at 99 so that the 0 found after the refused open proves the call wrote it.
    uint32_t granted = 99;
    EXPECT_EQ(entry->open(0, &channel, &granted), kFsAccessDenied);
    EXPECT_EQ(granted, 0u);
    EXPECT_EQ(entry->open(0x4000, &channel, &granted), kFsParameterError);
    EXPECT_EQ(entry->open(kWinOpenRead, nullptr, &granted), kFsParameterError);
    EXPECT_EQ(missing.get()->open(kWinOpenRead, &channel, &granted), kFsFileNotFound);
    // None of the refused opens above may leave a channel behind, or the caller would have one to
    // release after an error.
    EXPECT_EQ(channel, nullptr);

    FsChannelHandle reader;
    // mode is the request on the way in and the access granted on the way out.
    uint32_t mode = kWinOpenRead | kWinOpenAsync;
    ASSERT_EQ(file.open(&mode, reader), kFsNoError);
    EXPECT_EQ(mode, kWinOpenRead | kWinOpenAsync);
    auto* windowsChannel = dynamic_cast<WIN_FILE_CHANNEL*>(reader.get());
    ASSERT_NE(windowsChannel, nullptr);
    // Both twins accept the asynchronous flag and report it as granted, but only the NT twin
    // really opens the file for overlapped use.
    EXPECT_EQ(windowsChannel->overlappedMode(), !TypeParam::kWindows9x);
    char bytes[8] = {};
    uint32_t count = 0;
    // The buffer is larger than the file. Reaching the end early is a success, and count gives the
    // 5 bytes that were read.
    EXPECT_EQ(reader.read(bytes, sizeof bytes, &count, 0, nullptr), kFsNoError);
    EXPECT_EQ(std::string(bytes, count), "hello");
    // The reader must be closed first: while it is open, an open without sharing would itself meet
    // a sharing violation.
    reader.reset();

    // An open without sharing keeps others out (a sharing violation passes through as 32).
    FsChannelHandle exclusive;
    mode = kWinOpenReadExclusive;
    ASSERT_EQ(file.open(&mode, exclusive), kFsNoError);
    Output([&] { EXPECT_EQ(entry->open(kWinOpenRead, &channel, nullptr), 32); });
    // Gives up the exclusive hold before the size of the same file is changed through the entry.
    exclusive.reset();

    EXPECT_EQ(file.setLogicalSize(100), kFsNoError);
    EXPECT_EQ(std::filesystem::file_size(this->Host() / "hello.txt"), 100u);
}

TYPED_TEST(WinEntry, SetLogicalSizeLeavesAnUncountedEntryAlive) {
    this->MakeHostFile("a.bin", "abcdef");
    auto* volume = new typename TypeParam::Volume('T');
    volume->addReference();
    {
        // An entry on the stack that has no counted owner. If setting the size took a reference
        // and dropped it in the ordinary way, the count would fall back to 0 and the entry would
        // be deleted though it was never allocated. The inner block ends the entry before the
        // volume is released.
        typename TestFixture::Entry entry; // held by nobody
        ASSERT_EQ(WinEntryTestInit(entry, volume), kFsNoError);
        EXPECT_EQ(entry.setLogicalSize(2), kFsNoError);
        // The count is back where it began, and the queries that follow show that the entry can
        // still be used.
        EXPECT_EQ(entry.getReferenceCount(), 0);
        uint64_t size = 0;
        EXPECT_EQ(entry.getLogicalSize(&size), kFsNoError);
        EXPECT_EQ(size, 2u);
    }
    FsReleaseObject(volume);
}

TYPED_TEST(WinEntry, AnyBytesInNamesReadFromDisk) {
    const std::string longName(200, 'n');
    // Bytes that are no valid UTF-8, a space, a letter outside ASCII, and a name of 200
    // characters. Each file holds two bytes, which is the size looked for below.
    const std::string names[] = {"\xff\xfe.bin", "sp ace.txt", "\xc3\xbcml.txt", longName};
    for (const std::string& name : names) this->MakeHostFile("odd/" + name, "12");
    FsHandle folder = this->Existing("T:\\odd");
    int32_t rc = -1;
    const std::vector<std::string> paths = this->Batch(folder, 0, 10, &rc);
    EXPECT_EQ(rc, kFsNoError);
    // The 8-bit searches leave out a name the code page cannot show (bytes that are no UTF-8 among
    // them), which no 8-bit path could name; the 16-bit ones list it.
    const size_t listed = TypeParam::kWindows9x ? 3 : 4;
    ASSERT_EQ(paths.size(), listed);
    std::vector<FsHandle> entries(listed);
    int32_t index = 0;
    // Room for exactly as many as the batch above found, so a listing through the handle that
    // differs in number shows up here.
    int32_t count = int32_t(listed);
    ASSERT_EQ(folder.getEntries(&index, &count, entries.data()), kFsNoError);
    ASSERT_EQ(count, int32_t(listed));
    for (FsHandle& entry : entries) {
        char name[256] = {};
        char16_t wide[256] = {};
        EXPECT_EQ(entry.getName(name, sizeof name), kFsNoError);
        EXPECT_NE(name[0], '\0');
        EXPECT_EQ(entry.getNameW(wide, 256), kFsNoError);
        uint64_t size = 0;
        const int32_t sizeResult = entry.getLogicalSize(&size);
        // Every entry an 8-bit search lists can be named; the 16-bit listing's 8-bit name of one the code
        // page cannot show comes back with '?', which names nothing.
        if (TypeParam::kWindows9x)
            EXPECT_EQ(sizeResult, kFsNoError);
        else
            EXPECT_TRUE(sizeResult == kFsNoError || sizeResult == kFsFileNotFound) << sizeResult;
        // The size means something only after a success; for a name that could not be found again
        // there is nothing to compare.
        if (sizeResult == kFsNoError) {
            EXPECT_EQ(size, 2u);
        }
    }
}

TYPED_TEST(WinEntry, OverlongNamesAndDeepPathsAreRefused) {
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += "/d";
    std::filesystem::create_directories(this->Host().string() + deep);
    std::string windowsPath = "T:";
    for (int i = 0; i < 40; ++i) windowsPath += "\\d";
    FsHandle bottom = this->Existing(windowsPath.c_str());
    EXPECT_EQ(this->PathOf(bottom), windowsPath);
    // The path has 82 characters, 2 for the drive and 2 for each of 40 levels, so 512 units are
    // ample. The refusal comes from the depth and not from the buffer.
    char16_t wide[512];
    EXPECT_EQ(bottom.getPathW(512, wide), kFsNameTooLong); // more than 32 levels below the root

    FsHandle folder = this->Existing("T:");
    typename TestFixture::Entry child;
    const std::string name300(300, 'a');
    const std::string name1100(1100, 'a');
    const int32_t rc300 = folder.get()->lookup(name300.c_str(), &child, 0);
    // Both twins refuse 300 characters, but at different points. The 8-bit path no longer fits its
    // buffer, while the wide twin gets as far as Windows, whose own error comes back, so just the
    // failure is checked.
    if (TypeParam::kWindows9x) {
        EXPECT_EQ(rc300, kFsNameTooLong); // the 260-byte path buffer
    } else {
        EXPECT_NE(rc300, kFsNoError); // too long for one name of the drive, reported by Windows
    }
    // 1100 characters are too many for the wide twin's path as well, so from here both give the
    // same error.
    EXPECT_EQ(folder.get()->lookup(name1100.c_str(), &child, 0), kFsNameTooLong);
}

TYPED_TEST(WinEntry, DumpShowsTheFullPath) {
    this->MakeHostFile("x.txt", "x");
    FsHandle file = this->Existing("T:\\x.txt");
    // The base class prints its part first and the entry class adds its own at the end. The checks
    // below therefore look at the start and the end and leave the middle open.
    const std::string dump = Output([&] { EXPECT_EQ(file.get()->dump(1, false), kFsNoError); });
    const std::string expected =
        std::string(TypeParam::kWindows9x ? " WIN98_DIR_ENTRY\n" : " NTFS_DIR_ENTRY\n") +
        "    mFullPath: T:\\x.txt\n";
    // Has to come before the substr call: with a shorter dump the unsigned subtraction would wrap
    // round and substr would throw.
    ASSERT_GE(dump.size(), expected.size());
    EXPECT_EQ(dump.substr(dump.size() - expected.size()), expected);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the dump begins with the base class's heading.
    EXPECT_EQ(dump.rfind(" BASE_DIR_ENTRY\n", 0), 0u);
}

TYPED_TEST(WinEntry, EntryWithoutAVolumeAnswersNotInitialized) {
    // Built without init, so it has neither a volume nor a path. Queries that need them must
    // answer with an error and not follow a null pointer.
    typename TestFixture::Entry entry;
    entry.setQuiet(true);
    bool flag = false;
    uint64_t size = 0;
    EXPECT_EQ(entry.isRoot(&flag), kFsNotInitialized);
    EXPECT_EQ(entry.isDirectory(&flag), kFsNotInitialized);
    EXPECT_EQ(entry.getLogicalSize(&size), kFsNotInitialized);
    EXPECT_EQ(entry.remove(), kFsNotInitialized);
    // The type belongs to the entry class and not to a volume, so it is known even here.
    EXPECT_EQ(entry.getVolumeType(), TypeParam::kVolumeType);
}

} // namespace

namespace {

// Every answer of the read-only queries of one entry, result codes included, as text.
std::string WinEntryAnswers(FsHandle& entry) {
    bool folder = false;
    bool link = false;
    uint16_t attributes = 0;
    uint32_t access = 0;
    int32_t created = 0;
    int32_t modified = 0;
    int32_t backup = 0;
    uint64_t size = 0;
    // Zeroed, so the loop over the units below ends at once if getNameW fails without writing.
    char16_t wide[300] = {};
    std::string answers;
    const auto add = [&answers](int32_t rc, uint64_t value) {
        answers += std::to_string(rc) + ":" + std::to_string(value) + " ";
    };
    add(entry.isDirectory(&folder), folder);
    add(entry.isLink(&link), link);
    add(entry.getAttributes(&attributes), attributes);
    add(entry.GetAccess(&access), access);
    add(entry.getCreationDate(&created), static_cast<uint32_t>(created));
    add(entry.getModifiedDate(&modified), static_cast<uint32_t>(modified));
    add(entry.getBackupDate(&backup), static_cast<uint32_t>(backup));
    add(entry.getLogicalSize(&size), size);
    add(entry.getNameW(wide, 300), 0);
    // The name is written as the numbers of its 16-bit units, so a difference in case, or a
    // character the console cannot show, is still visible when two answers are compared.
    for (const char16_t* unit = wide; *unit != u'\0'; ++unit) answers += std::to_string(*unit) + ",";
    return answers;
}

} // namespace

TYPED_TEST(WinEntry, ListedEntriesAnswerAsLookedUpOnesAndSeeTheirOwnChanges) {
    // A file, a hidden read-only file, a sparse file of 5 GiB, a folder, links to a folder and to
    // a file, a name whose case only the disk keeps.
    this->MakeHostFile("list/Plain.TXT", "12345");
    this->MakeHostFile("list/Locked.bin", "x");
    this->MakeHostFile("list/Huge.dat", "");
    // 5 GiB and 7 bytes do not fit in 32 bits. A size that lost its high half would read as 1 GiB
    // and 7 bytes, 1,073,741,831 instead of 5,368,709,127.
    std::filesystem::resize_file(this->Host() / "list/Huge.dat", (uint64_t(5) << 30) + 7);
    this->MakeHostFile("list/Sub/inner.txt", "in");
    this->MakeHostFile("list/MiXeD cAsE.txt", "m");
    std::filesystem::create_directory_symlink(this->Host() / "list/Sub", this->Host() / "list/ToSub");
    std::filesystem::create_symlink(this->Host() / "list/Plain.TXT", this->Host() / "list/ToPlain");
    {
        FsHandle locked = this->Existing("T:\\list\\Locked.bin");
        ASSERT_EQ(locked.setAttributes(kFsAttributeHidden | kFsAttributeLocked), kFsNoError);
        FsHandle plain = this->Existing("T:\\list\\Plain.TXT");
        ASSERT_EQ(plain.setCreationDate(86400 * 100), kFsNoError);
        ASSERT_EQ(plain.setModifiedDate(86400 * 200 + 17), kFsNoError);
    }
    // Two days old, so that a child made later moves its time.
    std::filesystem::last_write_time(this->Host() / "list/Sub",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));

    FsHandle folder = this->Existing("T:\\list");
    std::vector<FsHandle> listed(10);
    int32_t index = 0;
    int32_t count = 10;
    ASSERT_EQ(folder.getEntries(&index, &count, listed.data()), kFsNoError);
    // Five files and folders and two links make 7. The links are listed as entries of their own,
    // and what lies inside Sub is not listed.
    ASSERT_EQ(count, 7);
    // Drops the three handles that were never filled, since the loops below ask each handle for
    // its path.
    listed.resize(7);
    for (FsHandle& entry : listed) {
        const std::string path = this->PathOf(entry);
        FsHandle fresh = this->Existing(path.c_str());
        // A listed entry may answer from what the listing already found, while the fresh one comes
        // from a lookup of its own. Both must give the same text, result codes included.
        EXPECT_EQ(WinEntryAnswers(entry), WinEntryAnswers(fresh)) << path;
    }

    // Changes made through a listed entry show in its own answers.
    const auto named = [&](const std::string& name) -> FsHandle& {
        // Returns a reference into the vector, so listed must not be resized from here on while
        // such references are in use.
        for (FsHandle& entry : listed)
            if (this->PathOf(entry) == "T:\\list\\" + name) return entry;
        ADD_FAILURE() << name;
        // ADD_FAILURE records the problem but does not stop the test, so a valid reference still
        // has to be returned.
        return listed.front();
    };
    FsHandle& plain = named("Plain.TXT");
    // From here on, what the listing found is out of date for this entry. Each change must make it
    // ask again, or the size would still read 5.
    ASSERT_EQ(plain.setLogicalSize(9), kFsNoError);
    ASSERT_EQ(plain.setAttributes(kFsAttributeSystem), kFsNoError);
    ASSERT_EQ(plain.setModifiedDate(86400 * 300), kFsNoError);
    uint16_t attributes = 0;
    int32_t modified = 0;
    uint64_t size = 0;
    EXPECT_EQ(plain.getAttributes(&attributes), kFsNoError);
    EXPECT_EQ(attributes, kFsAttributeSystem);
    EXPECT_EQ(plain.getModifiedDate(&modified), kFsNoError);
    EXPECT_EQ(modified, 86400 * 300);
    EXPECT_EQ(plain.getLogicalSize(&size), kFsNoError);
    EXPECT_EQ(size, 9u);
    // A channel opened through the entry writes after the listing.
    FsHandle& mixed = named("MiXeD cAsE.txt");
    {
        FsChannelHandle channel;
        uint32_t mode = kWinOpenRead | kWinOpenWrite;
        ASSERT_EQ(mixed.open(&mode, channel), kFsNoError);
        ASSERT_EQ(channel.setEof(1000), kFsNoError);
        // The channel is closed before the size is asked for. The entry has to notice a change
        // made through a channel it opened, although none of its own setters was called.
        ASSERT_EQ(channel.close(), kFsNoError);
    }
    EXPECT_EQ(mixed.getLogicalSize(&size), kFsNoError);
    EXPECT_EQ(size, 1000u);
    // A child made in a listed folder moves the folder's last-write time.
    FsHandle& sub = named("Sub");
    typename TestFixture::Entry made;
    ASSERT_EQ(sub.get()->createFile("new.txt", 0x6, &made, 0), kFsNoError);
    FsHandle subFresh = this->Existing("T:\\list\\Sub");
    // Sub was set two days back before the listing, so an entry still answering from the listing
    // would give the old modified date and differ from the fresh one.
    EXPECT_EQ(WinEntryAnswers(sub), WinEntryAnswers(subFresh));
    // A removed entry is gone for its own queries.
    FsHandle& huge = named("Huge.dat");
    ASSERT_EQ(huge.remove(), kFsNoError);
    // The size known from the listing must not be handed out for a file that no longer exists.
    EXPECT_EQ(huge.getLogicalSize(&size), kFsFileNotFound);
}

// Entries looked up under a lookup snapshot, through the server and through a folder's lookup,
// answer every read-only query as entries looked up without one do, from their one search, until
// the snapshot ends; other threads, and the entry's own changes, ask Windows again at once.
TYPED_TEST(WinEntry, LookupsUnderASnapshotAnswerFromTheirSearchWhileItLasts) {
    this->MakeHostFile("snap/Data.bin", "12345");
    this->MakeHostFile("snap/Sub/inner.txt", "in");
    std::filesystem::create_symlink(this->Host() / "snap/Data.bin", this->Host() / "snap/ToData");
    const std::vector<std::string> paths = {"T:\\",          "T:\\snap",         "T:\\snap\\Data.bin",
                                            "T:\\snap\\Sub", "T:\\snap\\ToData", "T:\\SNAP\\data.BIN"};
    // The answers taken before any snapshot is opened serve as the measure for those taken under
    // it. The last path names the same file as the third in another case, so a search must report
    // its name as a plain lookup does.
    std::vector<std::string> plain;
    for (const std::string& path : paths) {
        FsHandle entry = this->Existing(path.c_str());
        plain.push_back(WinEntryAnswers(entry));
    }
    FsHandle folder = this->Existing("T:\\snap");
    // Declared outside the block so that these two entries outlive the snapshot they are looked up
    // under and can be asked again after it.
    FsHandle data;
    FsHandle inner;
    {
        const FsLookupSnapshot snapshot;
        const FsLookupSnapshot nested; // only the outermost counts
        for (size_t i = 0; i < paths.size(); ++i) {
            FsHandle entry = this->Existing(paths[i].c_str());
            EXPECT_EQ(WinEntryAnswers(entry), plain[i]) << paths[i];
        }
        // A name missing and a name with wildcards are not found, as without a snapshot.
        int32_t rc = 0;
        this->Lookup("T:\\snap\\none.txt", &rc);
        EXPECT_EQ(rc, kFsFileNotFound);
        FsHandle starred;
        // A Windows search would take the star as a wildcard and find Data.bin. The lookup must
        // refuse the name before using a search to answer it.
        EXPECT_EQ(folder.lookup("D*.bin", starred, 0), kFsFileNotFound);

        data = this->Existing("T:\\snap\\Data.bin");
        ASSERT_EQ(folder.lookup("Sub\\inner.txt", inner, 0), kFsNoError);
        // Changed behind the entries' backs: they keep what their lookup found ...
        this->MakeHostFile("snap/Data.bin", "123456789");
        this->MakeHostFile("snap/Sub/inner.txt", "inner");
        uint64_t size = 0;
        EXPECT_EQ(data.getLogicalSize(&size), kFsNoError);
        EXPECT_EQ(size, 5u);
        EXPECT_EQ(inner.getLogicalSize(&size), kFsNoError);
        EXPECT_EQ(size, 2u);
        // ... but not for another thread, which has no snapshot open.
        std::thread other([&] {
            uint64_t seen = 0;
            EXPECT_EQ(data.getLogicalSize(&seen), kFsNoError);
            EXPECT_EQ(seen, 9u);
        });
        // Joined before going on, because the thread uses data by reference and the entry must not
        // be asked by two threads at once.
        other.join();
        // A change through the entry itself shows at once.
        ASSERT_EQ(inner.setLogicalSize(3), kFsNoError);
        EXPECT_EQ(inner.getLogicalSize(&size), kFsNoError);
        EXPECT_EQ(size, 3u);
    }
    // After the snapshot every query asks again.
    uint64_t size = 0;
    // The block has ended and nothing has touched this entry since, so the end of the snapshot
    // alone must make it drop the 5 it remembered.
    EXPECT_EQ(data.getLogicalSize(&size), kFsNoError);
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(inner.getLogicalSize(&size), kFsNoError);
    EXPECT_EQ(size, 3u);
    // With no snapshot open on this thread the current one is 0, so the nested object has not left
    // one behind either.
    EXPECT_EQ(FsLookupSnapshot::Current(), 0u);
}

// A modification time read as an API date is the date epoch's distance to the calendar time of the
// time's local fields, as the C library's mktime finds it with the summer-time flag left to the
// zone: every half hour around both changes of a summer-time year (the hour repeated in autumn
// included), and times far from any change.
TYPED_TEST(WinEntry, ModifiedDatesAroundChangesOfTheZoneOffset) {
    const wintest::TimeZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    this->MakeHostFile("dated.txt", "d");
    const std::string host = (this->Host() / "dated.txt").string();
    // 2006-03-26 01:00 UTC and 2006-10-29 01:00 UTC: the offset changes.
    std::vector<std::time_t> moments = {0, 190'555'000 + 946'684'800, 2'000'000'000};
    // Seventeen moments around each change, from four hours before to four hours after in steps of
    // 1800 seconds. The extra 7 seconds keep them off the exact instant of the change.
    for (const std::time_t change : {std::time_t(1'143'334'800), std::time_t(1'162'083'600)})
        for (int half = -8; half <= 8; ++half) moments.push_back(change + half * 1800 + 7);
    for (const std::time_t moment : moments) {
        SCOPED_TRACE(moment);
        // The two members are the access time and the modification time, in that order; both get
        // the same moment.
        const struct timespec times[2] = {{moment, 0}, {moment, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, 0), 0);
        std::tm fields{};
        ASSERT_NE(localtime_r(&moment, &fields), nullptr);
        // With -1 mktime works out for itself whether summer time applies. In the hour that autumn
        // repeats, the same fields belong to two instants, so its result can lie an hour away from
        // moment, and the entry must make the same choice.
        fields.tm_isdst = -1;
        const int64_t expected = SecondsSinceDateEpoch(std::mktime(&fields));
        // Looked up anew for each moment, after the file has been stamped, so no answer from the
        // moment before can be reused.
        FsHandle file = this->Existing("T:\\dated.txt");
        int32_t date = 0;
        EXPECT_EQ(file.getModifiedDate(&date), kFsNoError);
        // Moment 0 lies in 1970, before the date epoch, so negative dates have to come through
        // correctly too.
        EXPECT_EQ(date, expected);
    }
}
