// Tests of BASE_DIR_ENTRY: guards, write-through setters, paths, copyInfo, default answers and dump.
#include "dvd/files/api/fsapi/BaseDirEntry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/tests/FsTestObjects.h"
#include "dvd/files/api/fsapi/tests/FsTestOutput.h"

namespace {

using fstest::kTestType;
using fstest::Live;
using fstest::Node;
using fstest::Output;
using fstest::Stamped;
using fstest::TestEntry;
using fstest::TestVolume;

// Builds the exact text expected for an operation that has no implementation. The line number,
// date and time are written as "#", so a caller must pass captured output through Stamped before
// comparing it with this. With "remove" and "VT_UDF" the line starts with Operation: "remove" and
// ends with "not implemented for VT_UDF!!" and a newline.
std::string NotImplementedLine(const std::string& operation, const char* typeName) {
    return "Operation: \"" + operation +
           "\", File: \"api\\fsapi\\base\\base_dir_ent\", Line: \"#\", Date: \"#\" Time: \"#\" "
           "not implemented for " +
           typeName + "!!\n";
}

// The report that follows NotImplementedLine in the output. The tests join the two strings, so
// both the order and the trailing newline count.
const std::string kNotImplementedReport = "EXCEPTION: Not Implemented File err -16063\n";

// A volume "C:" with root directory 0 and the tree C:\ { a.txt, docs\ { b.txt } }.
class FsDirEntryTest : public testing::Test {
protected:
    // makeEntries belongs to the object behind TheTestFileSystem, not to the fixture, so a value
    // set by one test would carry over to the next. It is switched on here before any handle asks
    // for an entry.
    void SetUp() override {
        fstest::TheTestFileSystem().makeEntries = true;
        volume_ = new TestVolume(kTestType, "C:", 0);
        // This is the fixture's own reference, given back in TearDown. It keeps the volume alive
        // while entries come and go, and it is included in the reference counts that the tests
        // expect.
        volume_->addReference();
        // The root must be marked as a folder, because isRoot answers false for a file even when
        // its identifier equals the volume's root.
        root_.folder = true;
        file_ = root_.add("a.txt", false, 11);
        docs_ = root_.add("docs", true, 12);
        inner_ = docs_->add("b.txt", false, 21);
    }
    void TearDown() override {
        // The entries go first because they hold references to the volume. Left to the member's
        // destructor, they would still be alive when the counts below are checked.
        entries_.clear();
        FsReleaseObject(volume_);
        EXPECT_EQ(Live().entries, 0);
        EXPECT_EQ(Live().volumes, 0);
    }
    // Makes an entry through the registered test flavour and ties it to a node and the fixture's
    // volume. The cast relies on that flavour making TestEntry objects for kTestType. The returned
    // pointer is borrowed: the handle stored in entries_ keeps the entry alive until TearDown, so
    // a test must not delete it.
    TestEntry* EntryOn(Node* node) {
        FsHandle handle(kTestType);
        auto* entry = static_cast<TestEntry*>(handle.get());
        entry->standFor(node, volume_);
        entries_.push_back(handle);
        return entry;
    }
    // Gives an entry with neither node nor volume, the state in which the guard answers -16041. It
    // is held by entries_ in the same way as the result of EntryOn.
    TestEntry* BareEntry() {
        FsHandle handle(kTestType);
        entries_.push_back(handle);
        return static_cast<TestEntry*>(handle.get());
    }

    TestVolume* volume_ = nullptr;
    // Owns the nodes below it. The three pointers that follow point into this tree and must not be
    // deleted.
    Node root_;
    Node* file_ = nullptr;
    Node* docs_ = nullptr;
    Node* inner_ = nullptr;
    // One handle for each entry handed out by the two helpers. The path test compares its size
    // with the number of live entries to find temporary entries that were left behind.
    std::vector<FsHandle> entries_;
};

// Runs a wide set of calls on an entry without a volume. The out variables start with values other
// than those expected, 7, true and "x", so that a call which returns early without clearing them
// would be noticed.
TEST_F(FsDirEntryTest, EntryWithoutVolumeAnswersNotInitialized) {
    TestEntry* entry = BareEntry();
    char text[8];
    char16_t wide[8];
    bool flag = true;
    int32_t number = 7;
    uint32_t word = 7;
    uint16_t attributes = 7;
    uint64_t size = 7;
    std::string alias = "x";
    // The lambdas share the variables above, and a failure is reported by position in this list,
    // counted from 0.
    const std::vector<std::function<int32_t()>> calls = {
        [&] { return entry->checkInit(); },
        [&] { return entry->getName(text, 8); },
        [&] { return entry->getNameW(wide, 8); },
        [&] { return entry->getPath(8, text); },
        [&] { return entry->getPathW(8, wide); },
        [&] { return entry->isDirectory(&flag); },
        [&] { return entry->isRoot(&flag); },
        [&] { return entry->getDirID(&number); },
        [&] { return entry->getCreationDate(&number); },
        [&] { return entry->setCreationDate(1); },
        [&] { return entry->GetAccess(&word); },
        [&] { return entry->getAttributes(&attributes); },
        [&] { return entry->setAttributes(0); },
        [&] { return entry->getFinderInfo(nullptr, nullptr); },
        [&] { return entry->remove(); },
        [&] { return entry->getLogicalSize(&size); },
        [&] { return entry->getEntryCount(&word); },
        [&] { return entry->createFile(0u); },
        [&] { return entry->getAlias(&alias); },
        [&] { return entry->exists(&flag); },
        [&] { return entry->getAttributeFlags(&flag, &flag, &flag); },
    };
    const std::string output = Output([&] {
        for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i](), -16041) << "call " << i;
    });
    EXPECT_NE(output.find("EXCEPTION: not initialized File err -16041\n"), std::string::npos);
    // The code is also stored in the entry, so it can be read after the call that failed.
    EXPECT_EQ(entry->getRetval(), -16041);
    // refresh answers 0 even without a volume, unlike the calls in the list.
    EXPECT_EQ(entry->refresh(), 0);
    // Out arguments set first.
    EXPECT_EQ(number, 0);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(attributes, 0u);
    EXPECT_FALSE(flag);
    EXPECT_EQ(alias, "");
    // A folder answers "Not a file" before the guard.
    entry->setFolder(true);
    // The entry still has no volume, yet the answer is -16062 and not -16041, which shows that the
    // folder check runs before the guard.
    Output([&] { EXPECT_EQ(entry->getRsrcLogicalSize(&size), -16062); });
}

// Each date setter writes first and changes its cached value after the write has succeeded. Every
// row is driven through one failing and one successful write with the same new value, 99, so the
// cache must stay at its old value first and then change.
TEST_F(FsDirEntryTest, WriteThroughSettersKeepTheOldValueWhenTheWriteFails) {
    TestEntry* entry = EntryOn(file_);
    // Three different dates, so a setter that touched the wrong field would show up in the cached
    // values.
    entry->setDates(10, 20, 30);
    struct Row {
        std::function<int32_t(int32_t)> set;
        std::function<int32_t()> cached;
    };
    const Row rows[] = {
        {[&](int32_t d) { return entry->setCreationDate(d); }, [&] { return entry->cachedCreationDate(); }},
        {[&](int32_t d) { return entry->setModifiedDate(d); }, [&] { return entry->cachedModifiedDate(); }},
        {[&](int32_t d) { return entry->setBackupDate(d); }, [&] { return entry->cachedBackupDate(); }},
    };
    for (const Row& row : rows) {
        const int32_t before = row.cached();
        // With this switch off, the entry's write answers -16063, the code for an operation that
        // is not implemented.
        entry->writeSucceeds = false;
        Output([&] { EXPECT_EQ(row.set(99), -16063); });
        EXPECT_EQ(row.cached(), before);
        entry->writeSucceeds = true;
        EXPECT_EQ(row.set(99), 0);
        EXPECT_EQ(row.cached(), 99);
    }
    // Three setters with two attempts each make 6 writes. The failed attempts count too, since
    // they did reach the write.
    EXPECT_EQ(entry->writeInfoCalls, 6);
}

// The settable bits are 0x01, 0x04 and 0x20, together 0x25. A word with another bit, such as 0x02
// or 0x40, is refused before anything is written, even when writing would succeed.
TEST_F(FsDirEntryTest, SetAttributesRefusesBitsOutsideTheSettableOnes) {
    struct Row {
        uint16_t word;
        bool writeSucceeds;
        int32_t result;
        // The attribute word after the call. Each row starts from 0x01, so 0x01 here means that
        // nothing was changed.
        uint16_t stored;
        // Separates the two ways of getting -16063: 1 means the write was tried and failed, 0
        // means the word was refused beforehand.
        int writes;
    };
    const Row rows[] = {
        {0x25, false, -16063, 0x01, 1}, // base writeInfo: fails and changes nothing
        {0x02, false, -16063, 0x01, 0}, // not implemented, without writing
        {0x40, true, -16063, 0x01, 0},  {0x25, true, 0, 0x25, 1}, {0x00, true, 0, 0x00, 1},
    };
    for (const Row& row : rows) {
        // A new entry for each row, so that writeInfoCalls starts from zero.
        TestEntry* entry = EntryOn(file_);
        entry->setAttributeWord(0x01);
        entry->writeSucceeds = row.writeSucceeds;
        Output([&] { EXPECT_EQ(entry->setAttributes(row.word), row.result) << row.word; });
        EXPECT_EQ(entry->attributeWord(), row.stored) << row.word;
        EXPECT_EQ(entry->writeInfoCalls, row.writes) << row.word;
    }
}

TEST_F(FsDirEntryTest, NotImplementedLineNamesTheOperationTheSourceAndTheType) {
    TestEntry* entry = EntryOn(file_);
    const std::string output = Output([&] { EXPECT_EQ(entry->setAttributes(0x02), -16063); });
    EXPECT_EQ(Stamped(output), NotImplementedLine("setAttributes", "VT_UDF") + kNotImplementedReport);

    uint64_t size = 0;
    struct Row {
        const char* operation;
        std::function<int32_t()> call;
    };
    // The operations that check for a folder first are called on this entry, because a file would
    // answer -16039 and not reach the report. The calls qualified with BASE_DIR_ENTRY:: bypass the
    // overrides of TestEntry and reach the base versions.
    BASE_DIR_ENTRY* folder = EntryOn(docs_);
    // The first column is the operation name expected in the report, with its exact spelling, for
    // example the lower-case "lookupw". createDirectory and createFile are called here in their
    // short forms, which report even on a file; the four-argument forms answer -16039 for a file,
    // as the next test shows.
    const Row rows[] = {
        {"remove", [&] { return entry->remove(); }},
        {"getMediaByteLocation", [&] { return entry->getMediaByteLocation(&size); }},
        {"getRsrcLogicalSize", [&] { return entry->getRsrcLogicalSize(&size); }},
        {"setLogicalSize", [&] { return entry->setLogicalSize(1); }},
        {"createDirectory", [&] { return entry->createDirectory("n"); }},
        {"createFile", [&] { return entry->createFile(0u); }},
        {"createAliasFile", [&] { return entry->createAliasFile(nullptr); }},
        {"getEntries",
         [&] {
             int32_t count = 1;
             BASE_DIR_ENTRY* const none[1] = {nullptr};
             return folder->BASE_DIR_ENTRY::getEntries(0, &count, none);
         }},
        {"lookup", [&] { return folder->BASE_DIR_ENTRY::lookup("x", nullptr, 0); }},
        {"lookupw", [&] { return folder->lookupw(u"x", nullptr); }},
        {"getEAEntries", [&] { return entry->getEAEntries(0, nullptr, nullptr); }},
        {"getURL",
         [&] {
             std::string url;
             return entry->getURL(&url);
         }},
        {"isAlias",
         [&] {
             bool alias = true;
             return entry->isAlias(&alias);
         }},
        {"resolveAlias",
         [&] {
             // Starts as a valid pointer so that the check below proves resolveAlias clears its
             // out argument even though it fails.
             BASE_DIR_ENTRY* target = entry;
             const int32_t rc = entry->resolveAlias(&target);
             EXPECT_EQ(target, nullptr);
             return rc;
         }},
    };
    for (const Row& row : rows) {
        const std::string line = Output([&] { EXPECT_EQ(row.call(), -16063) << row.operation; });
        EXPECT_EQ(Stamped(line), NotImplementedLine(row.operation, "VT_UDF") + kNotImplementedReport);
    }

    // Quiet suppresses the printed report but neither the result nor the stored code.
    entry->setQuiet(true);
    EXPECT_EQ(Output([&] { EXPECT_EQ(entry->remove(), -16063); }), "");
    EXPECT_EQ(entry->getRetval(), -16063);
}

// Operations that need a folder answer -16039 for a file, and those that need a file answer -16062
// for a folder. Both entries have a volume, so the guard for -16041 plays no part here.
TEST_F(FsDirEntryTest, FolderOnlyAndFileOnlyOperations) {
    TestEntry* file = EntryOn(file_);
    TestEntry* folder = EntryOn(docs_);
    // Starts at 9 so that the 0 expected after the refused getEntryCount shows that the argument
    // was cleared.
    uint32_t count = 9;
    uint64_t size = 0;
    Output([&] {
        EXPECT_EQ(file->getEntryCount(&count), -16039);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(file->getFileCount(&count), -16039);
        EXPECT_EQ(file->BASE_DIR_ENTRY::lookup("x", nullptr, 0), -16039);
        EXPECT_EQ(file->BASE_DIR_ENTRY::moveEntry("x", nullptr, nullptr, "y", 0), -16039);
        EXPECT_EQ(file->createDirectory("x", 0, nullptr, 0), -16039);
        EXPECT_EQ(file->createFile("x", 0u, nullptr, 0), -16039);
        EXPECT_EQ(folder->getLogicalSize(&size), -16062);
        EXPECT_EQ(folder->getRsrcLogicalSize(&size), -16062);
        EXPECT_EQ(folder->getEAEntries(0, nullptr, nullptr), -16062);
    });
    // The first number is the count of entries, the second the count of files. They differ so that
    // a mix-up would show.
    folder->setCounts(4, 3);
    EXPECT_EQ(folder->getEntryCount(&count), 0);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(folder->getFileCount(&count), 0);
    EXPECT_EQ(count, 3u);
}

TEST_F(FsDirEntryTest, LogicalSizeCombinesTheWordsAndRefreshesWhenAsked) {
    TestEntry* file = EntryOn(file_);
    // The high word is 2 and the low word 0x80000001, giving 2 * 2^32 + 0x80000001 = 0x280000001.
    // The top bit of the low word is set on purpose: widening it as a signed number would spoil
    // the high half.
    file->setSizeWords(0x2, 0x80000001u);
    uint64_t size = 0;
    EXPECT_EQ(file->getLogicalSize(&size), 0);
    EXPECT_EQ(size, 0x280000001ull);
    EXPECT_EQ(file->refreshCalls, 0);
    // With auto-update on, reading the size refreshes the entry first, so the call count goes from
    // 0 to 1.
    file->setAutoUpdateFlag(true);
    EXPECT_EQ(file->getLogicalSize(&size), 0);
    EXPECT_EQ(file->refreshCalls, 1);
}

// Access rights are available when the volume has the file access feature or when the entry is a
// folder. The test goes through a file without the feature, the same file with it, and a folder
// without it.
TEST_F(FsDirEntryTest, AccessNeedsTheFeatureOrAFolder) {
    TestEntry* file = EntryOn(file_);
    file->setAccessWord(0700);
    uint32_t access = 5;
    // Stored quietly: no report.
    EXPECT_EQ(Output([&] { EXPECT_EQ(file->GetAccess(&access), -16039); }), "");
    EXPECT_EQ(access, 0u);
    // The refusal printed nothing, but its code can still be read from the entry.
    EXPECT_EQ(file->getRetval(), -16039);
    // The setter's refusal is reported.
    EXPECT_EQ(Output([&] { EXPECT_EQ(file->setAccess(0500), -16039); }),
              "EXCEPTION: Not a directory File err -16039\n");
    Output([&] { EXPECT_EQ(file->setUserAndGroupID(1, 2), -16039); });
    // The refused setters stopped at the check and did not reach the write.
    EXPECT_EQ(file->writeAccessCalls, 0);

    // The feature is switched on after the entry was tied to the volume, and the entry sees it at
    // once, so the volume is asked at the time of the call.
    volume_->setFeatures(kVolumeFeatureFileAccess);
    EXPECT_EQ(file->GetAccess(&access), 0);
    EXPECT_EQ(access, 0700u);
    EXPECT_EQ(file->setAccess(0500), 0);
    EXPECT_EQ(file->accessWord(), 0500u);
    file->writeSucceeds = false;
    Output([&] { EXPECT_EQ(file->setAccess(0444), -16063); });
    // The failed write of 0444 leaves the cached word at 0500, the same rule as for the dates.
    EXPECT_EQ(file->accessWord(), 0500u);
    Output([&] { EXPECT_EQ(file->setUserAndGroupID(1, 2), -16063); });

    // The feature is off again, so being a folder is all that lets the next calls through.
    volume_->setFeatures(0);
    TestEntry* folder = EntryOn(docs_);
    folder->setAccessWord(0750);
    EXPECT_EQ(folder->GetAccess(&access), 0);
    EXPECT_EQ(access, 0750u);
    EXPECT_EQ(folder->setUserAndGroupID(1, 2), 0);
}

// The three flags come from bits 0x100, 0x080 and 0x040, in the order of the arguments. 0x1C0 is
// their sum and sets all three, while 0x025, made of the settable attribute bits, sets none.
TEST_F(FsDirEntryTest, PermissionFlagsReadBitsOfTheAttributeWord) {
    TestEntry* file = EntryOn(file_);
    struct Row {
        uint16_t word;
        bool first, second, third;
    };
    for (const Row& row :
         {Row{0x100, true, false, false}, Row{0x080, false, true, false}, Row{0x040, false, false, true},
          Row{0x1C0, true, true, true}, Row{0x025, false, false, false}}) {
        file->setAttributeWord(row.word);
        // Starting from true shows that each flag is written even when its bit is clear.
        bool first = true, second = true, third = true;
        EXPECT_EQ(file->getPermissionFlags(&first, &second, &third), 0);
        EXPECT_EQ(first, row.first) << row.word;
        EXPECT_EQ(second, row.second) << row.word;
        EXPECT_EQ(third, row.third) << row.word;
    }
}

TEST_F(FsDirEntryTest, IsRootComparesTheFolderIdentifierWithTheVolumesRoot) {
    bool root = false;
    EXPECT_EQ(EntryOn(&root_)->isRoot(&root), 0);
    EXPECT_TRUE(root);
    EXPECT_EQ(EntryOn(docs_)->isRoot(&root), 0);
    EXPECT_FALSE(root);
    Node fileWithRootID;
    fileWithRootID.name = "x";
    // The same identifier as the volume's root directory, so the missing folder mark is all that
    // makes the answer false.
    fileWithRootID.dirID = 0;
    EXPECT_EQ(EntryOn(&fileWithRootID)->isRoot(&root), 0);
    EXPECT_FALSE(root); // a file never is
}

TEST_F(FsDirEntryTest, FullPathsJoinTheVolumeNameAndTheFolders) {
    struct Row {
        Node* node;
        uint32_t capacity;
        std::string path;
    };
    // The capacity includes the terminating null. The longest path has 13 characters, so 14 holds
    // it whole, 13 drops the last letter, 5 leaves "C:\d" and 1 leaves room for the null alone.
    // Cutting is not an error: the result is 0 in every row.
    const Row rows[] = {
        {&root_, 64, "C:"},
        {file_, 64, "C:\\a.txt"},
        {docs_, 64, "C:\\docs"},
        {inner_, 64, "C:\\docs\\b.txt"},
        {inner_, 5, "C:\\d"},
        {inner_, 1, ""},
        {inner_, 14, "C:\\docs\\b.txt"},
        {inner_, 13, "C:\\docs\\b.tx"},
    };
    for (const Row& row : rows) {
        TestEntry* entry = EntryOn(row.node);
        // Filled with stars so that a missing terminator shows: the comparison would then run on
        // into the stars.
        std::string buffer(row.capacity, '*');
        EXPECT_EQ(entry->getPath(row.capacity, buffer.data()), 0);
        EXPECT_EQ(std::string(buffer.c_str()), row.path) << row.capacity;
        std::u16string wide(row.capacity, u'*');
        EXPECT_EQ(entry->getPathW(row.capacity, wide.data()), 0);
        // Widening character by character is enough here because the expected paths are plain
        // ASCII.
        EXPECT_EQ(std::u16string(wide.c_str()), std::u16string(row.path.begin(), row.path.end()));
    }
    uint32_t length = 0;
    EXPECT_EQ(EntryOn(inner_)->getPathLength(&length), 0);
    // The length leaves out the terminator, so a caller needs a buffer of length + 1, here 14.
    EXPECT_EQ(length, 13u);
    EXPECT_EQ(EntryOn(inner_)->getPathLengthW(&length), 0);
    EXPECT_EQ(length, 13u);
    EXPECT_EQ(Live().entries, static_cast<int>(entries_.size())); // the walk's parents are gone
}

TEST_F(FsDirEntryTest, PathsOfMoreThanThirtyTwoLevelsAreRefused) {
    Node* node = &root_;
    // Builds a chain of 33 nested folders below the root and leaves node on the deepest one.
    for (int level = 0; level < 33; ++level) node = node->add("f", true, 100 + level);
    char path[256];
    Output([&] { EXPECT_EQ(EntryOn(node)->getPath(256, path), -16021); });
    // A refused path leaves an empty string in the buffer, not a partial path.
    EXPECT_STREQ(path, "");
    EXPECT_EQ(EntryOn(node->parent)->getPath(256, path), 0); // 32 names: still fine
    // "C:" takes 2 characters and each of the 32 levels adds "\f", another 2, so the path has 66.
    EXPECT_EQ(std::string(path).size(), 2u + 32u * 2u);
}

// A capacity of zero or a null buffer gives -16071 in the name and path getters. This differs from
// a buffer that is too small, which gets a cut text and the result 0.
TEST_F(FsDirEntryTest, BadBuffersGiveParameterErrors) {
    TestEntry* entry = EntryOn(file_);
    char text[4] = "abc";
    Output([&] {
        EXPECT_EQ(entry->getPath(0, text), -16071);
        EXPECT_EQ(entry->getName(text, 0), -16071);
        EXPECT_EQ(entry->getPath(4, nullptr), -16071);
        EXPECT_EQ(entry->getNameW(nullptr, 4), -16071);
    });
    // With a capacity of 0 not even a terminator may be written, so the old text must survive.
    EXPECT_STREQ(text, "abc");
}

TEST_F(FsDirEntryTest, NamesAreCutToTheCapacityAndConvertedFromTheAnsiCodePage) {
    TestEntry* entry = EntryOn(file_);
    entry->setName("caf\xE9.txt"); // e acute in code page 1252
    // Room for four characters and the null, so the name is cut right after the accented letter.
    char narrow[5];
    EXPECT_EQ(entry->getName(narrow, 5), 0);
    EXPECT_STREQ(narrow, "caf\xE9");
    char16_t wide[32];
    // The single byte 0xE9 becomes the one unit U+00E9, so the wide name has as many characters as
    // the narrow one.
    EXPECT_EQ(entry->getNameW(wide, 32), 0);
    EXPECT_EQ(std::u16string(wide), u"caf\u00E9.txt");
    // The capacity counts wide units, not bytes: 3 leaves two letters and the null.
    EXPECT_EQ(entry->getNameW(wide, 3), 0);
    EXPECT_EQ(std::u16string(wide), u"ca");
}

TEST_F(FsDirEntryTest, FinderInformationNeedsTheVolumeFeature) {
    TestEntry* entry = EntryOn(file_);
    uint8_t finder[32] = {};
    uint8_t extended[16] = {};
    const std::string output = Output([&] { EXPECT_EQ(entry->getFinderInfo(finder, extended), -16063); });
    EXPECT_EQ(Stamped(output), NotImplementedLine("getFinderInfo", "VT_UDF") + kNotImplementedReport);
    Output([&] { EXPECT_EQ(entry->setFinderInfo(finder, extended), -16063); });

    volume_->setFeatures(kVolumeFeatureFinderInfo);
    uint8_t newFinder[32];
    uint8_t newExtended[16];
    // The new bytes run from 1 to 32 and from 0xA0 to 0xAF. None is zero, so they cannot be
    // confused with the zeros stored before.
    for (int i = 0; i < 32; ++i) newFinder[i] = static_cast<uint8_t>(i + 1);
    for (int i = 0; i < 16; ++i) newExtended[i] = static_cast<uint8_t>(0xA0 + i);
    // The feature is now present, so the -16063 below comes from the failed write and not from the
    // feature check.
    entry->writeSucceeds = false;
    Output([&] { EXPECT_EQ(entry->setFinderInfo(newFinder, newExtended), -16063); });
    EXPECT_EQ(entry->getFinderInfo(finder, extended), 0);
    EXPECT_EQ(finder[0], 0);
    EXPECT_EQ(extended[15], 0);
    entry->writeSucceeds = true;
    // A null pointer leaves that part as it was: the 32 bytes are replaced while the extended
    // bytes stay zero.
    EXPECT_EQ(entry->setFinderInfo(newFinder, nullptr), 0);
    EXPECT_EQ(entry->getFinderInfo(finder, extended), 0);
    EXPECT_EQ(0, std::memcmp(finder, newFinder, 32));
    EXPECT_EQ(extended[0], 0);
    // The getter accepts null for a part the caller does not want, even for both at once.
    EXPECT_EQ(entry->getFinderInfo(nullptr, nullptr), 0);
}

// Source and target lie on the same volume, which has the Finder information feature, so all three
// groups are copied. The test then goes through the failures: a null source, a source without a
// volume, and an attribute word that cannot be set.
TEST_F(FsDirEntryTest, CopyInfoTakesDatesFinderInformationAndAttributes) {
    volume_->setFeatures(kVolumeFeatureFinderInfo);
    TestEntry* source = EntryOn(file_);
    TestEntry* target = EntryOn(inner_);
    source->setDates(1000, 2000, 3000);
    source->setAttributeWord(0x21);
    uint8_t finder[32];
    uint8_t extended[16];
    for (int i = 0; i < 32; ++i) finder[i] = static_cast<uint8_t>(0x40 + i);
    for (int i = 0; i < 16; ++i) extended[i] = static_cast<uint8_t>(0x90 + i);
    source->setFinderBytes(finder, extended);

    EXPECT_EQ(target->copyInfo(source), 0);
    EXPECT_EQ(target->cachedCreationDate(), 1000);
    EXPECT_EQ(target->cachedModifiedDate(), 2000);
    EXPECT_EQ(target->cachedBackupDate(), 3000);
    EXPECT_EQ(target->attributeWord(), 0x21);
    EXPECT_EQ(target->writeInfoCalls, 1); // only through setAttributes
    uint8_t copied[32];
    uint8_t copiedExtended[16];
    EXPECT_EQ(target->getFinderInfo(copied, copiedExtended), 0);
    EXPECT_EQ(0, std::memcmp(copied, finder, 32));
    EXPECT_EQ(0, std::memcmp(copiedExtended, extended, 16));

    Output([&] { EXPECT_EQ(target->copyInfo(nullptr), -16071); });
    TestEntry* bare = BareEntry();
    Output([&] { EXPECT_EQ(target->copyInfo(bare), -16041); });
    // Attributes the base cannot write end the copy with the write's failure.
    source->setAttributeWord(0x02);
    Output([&] { EXPECT_EQ(target->copyInfo(source), -16063); });
}

TEST_F(FsDirEntryTest, CopyInfoSkipsFinderInformationUnlessBothVolumesKeepIt) {
    TestEntry* source = EntryOn(file_);
    // Created without a reference of its own, so the one taken by SetVolume is the sole one and
    // the volume goes away together with the target entry.
    auto* other = new TestVolume(kTestType, "D:", kVolumeFeatureFinderInfo);
    TestEntry* target = BareEntry();
    target->SetVolume(other);
    uint8_t finder[32];
    uint8_t extended[16] = {};
    for (int i = 0; i < 32; ++i) finder[i] = 0x77;
    source->setFinderBytes(finder, extended);
    // Leaving out the Finder information is not a failure. The source holds 0x77 in each of its 32
    // bytes, and the target must still read 0 afterwards.
    EXPECT_EQ(target->copyInfo(source), 0);
    uint8_t copied[32];
    EXPECT_EQ(target->getFinderInfo(copied, nullptr), 0);
    EXPECT_EQ(copied[0], 0);
}

TEST_F(FsDirEntryTest, SetVolumeCountsTheVolume) {
    auto* other = new TestVolume(kTestType, "D:");
    TestEntry* entry = BareEntry();
    entry->SetVolume(other);
    // Setting the same volume again must not add a reference: the count stays at 1.
    entry->SetVolume(other);
    EXPECT_EQ(other->getReferenceCount(), 1);
    entry->SetVolume(volume_);
    EXPECT_EQ(Live().volumes, 1); // "D:" went with its last reference
    entry->SetVolume(nullptr);
    EXPECT_EQ(volume_->getReferenceCount(), 1);
}

TEST_F(FsDirEntryTest, OpenClearsTheGrantedModeFirst) {
    TestEntry* entry = BareEntry();
    uint32_t granted = 5;
    // An arbitrary non-null pointer that is not dereferenced. It is there so that the test can see
    // open reset the channel argument to null.
    BASE_FILE_CHANNEL* channel = reinterpret_cast<BASE_FILE_CHANNEL*>(&granted);
    // The out arguments are cleared even though the guard then refuses the call, so a caller does
    // not see an old mode or channel after a failure.
    Output([&] { EXPECT_EQ(entry->open(1, &channel, &granted), -16041); });
    EXPECT_EQ(granted, 0u);
    EXPECT_EQ(channel, nullptr);
}

TEST_F(FsDirEntryTest, SparseAnswers) {
    TestEntry* entry = EntryOn(file_);
    EXPECT_FALSE(entry->flavourFlag());
    EXPECT_EQ(entry->spareOperationA(1), 0);
    EXPECT_EQ(entry->spareOperationB(1), 0);
    BASE_VOLUME* volume = nullptr;
    EXPECT_EQ(entry->getVolume(&volume), 0);
    EXPECT_EQ(volume, volume_);
    EXPECT_EQ(entry->getVolumePtr(), volume_);
    // One reference belongs to the fixture and one to the entry. Neither getVolume nor
    // getVolumePtr adds one, so their callers must not release the pointer.
    EXPECT_EQ(volume_->getReferenceCount(), 2);
    int32_t dirID = 0;
    EXPECT_EQ(entry->getDirID(&dirID), 0);
    EXPECT_EQ(dirID, 11);
    bool exists = false;
    EXPECT_EQ(entry->exists(&exists), 0);
    EXPECT_TRUE(exists);
    BASE_DIR_ENTRY* parent = BareEntry();
    // The base version reports success without touching the entry passed in, which is why that
    // entry still fails its guard on the next line.
    EXPECT_EQ(entry->BASE_DIR_ENTRY::getParent(parent), 0);
    Output([&] { EXPECT_EQ(parent->checkInit(), -16041); }); // the base fills nothing
}

TEST_F(FsDirEntryTest, DumpPrintsTheEntryAndOptionallyItsVolume) {
    TestEntry* entry = EntryOn(file_);
    entry->setAutoUpdateFlag(true);
    std::string output = Output([&] { EXPECT_EQ(entry->dump(2, false), 0); });
    // The indent of 2 applies to the heading, and the fields stand three columns further in. The
    // accessor count is 1 because the handle in entries_ is the one holder of the entry.
    const std::string entryLines = "  BASE_DIR_ENTRY\n"
                                   "     retval:             0x00000000\n"
                                   "     OSRetval:           0x00000000\n"
                                   "     Volume Type:        VT_UDF\n"
                                   "     fautoUpdate:        true\n"
                                   "     fnoAccessors:       0x00000001\n";
    EXPECT_EQ(output, entryLines);

    // The volume's block is appended with its heading at column 8, that is 2 + 6, and its fields
    // at 11. Its accessor count of 2 stands for the fixture and the entry.
    output = Output([&] { EXPECT_EQ(entry->dump(2, true), 0); });
    EXPECT_EQ(output, entryLines + "        BASE_VOLUME\n"
                                   "           retval:             0x00000000\n"
                                   "           OSRetval:           0x00000000\n"
                                   "           Volume Type:        VT_UDF\n"
                                   "           autoUpdate:         true\n"
                                   "           fnoAccessors:       0x00000002\n"
                                   "           mounted:            false\n"
                                   "           root_dirid:         0x00000000\n"
                                   "           root_parid:         0xffffffff\n"
                                   "           Volume Features:    0x00000000\n");

    // The guard also covers dump: an entry without a volume prints no part of its block.
    output = Output([&] { EXPECT_EQ(BareEntry()->dump(0, true), -16041); });
    EXPECT_EQ(output.find("BASE_DIR_ENTRY"), std::string::npos);
}

TEST_F(FsDirEntryTest, DumpIndentStopsAt263Spaces) {
    TestEntry* entry = EntryOn(file_);
    const std::string output = Output([&] { EXPECT_EQ(entry->dump(1000, false), 0); });
    // The requested 1000 is cut to 263 spaces, so the 264th character is the first letter of the
    // heading.
    EXPECT_EQ(output.substr(0, 264), std::string(263, ' ') + "B");
    // A negative indent counts as none, and the heading starts at the first column.
    EXPECT_EQ(Output([&] { entry->dump(-5, false); }).substr(0, 14), "BASE_DIR_ENTRY");
}

} // namespace
