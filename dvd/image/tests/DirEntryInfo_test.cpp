// Directory-entry companions: full paths, the search by source path, finder bytes, cached fork
// locations, volume parameters, the archive test of the first source folder and the non-negative pair.
#include "dvd/image/DirEntryInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageEnums.h"
#include "dvd/schemas/image/VolumeParams.h"
#include "dvd/tree/AVTree.h"

namespace {

// An image directory tree as its own document: the root folder "Untitled".
class EntryInfoTree : public ::testing::Test {
protected:
    // Prototypes are registered before any test adds entries. The top entry gets its name here
    // because every path expected below it starts with "Untitled".
    void SetUp() override {
        Image::RegisterDirEntryPrototypes();
        top.SetName("Untitled");
        top.SetIsDirectory(true);
    }
    // Appends a last entry to the folder and returns an editor on that same node, so a later
    // change through the result is seen by a search from the top. An empty source leaves the entry
    // with an empty pathname.
    static Image::DirEntry Add(Image::DirEntry& folder, const std::string& name, bool isFolder,
                               const std::string& source = "") {
        Image::DirEntry entry = folder.GetEntries().AppendNew();
        entry.SetName(name);
        entry.SetIsDirectory(isFolder);
        entry.SetPathname(source);
        return entry;
    }
    static std::string NameOf(const Image::DirEntry& entry) {
        std::string name;
        entry.GetName(&name);
        return name;
    }

    // Must stay declared before the editor below: members are initialized in declaration order,
    // and that editor's locator is taken from this pointer.
    NodePtr root{new AVTree(InternName("DirEntry"))};
    Image::DirEntry top{EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr}};
};

TEST_F(EntryInfoTree, FullPathJoinsTheNamesFromTheTop) {
    Image::DirEntry a = Add(top, "VIDEO_TS", true);
    Image::DirEntry b = Add(a, "SUB", true);
    Image::DirEntry c = Add(b, "VTS_01_1.VOB", false);
    EXPECT_EQ(Image::GetFullPath(top), "Untitled");
    EXPECT_EQ(Image::GetFullPath(a), "Untitled\\VIDEO_TS");
    // Two levels below an entry of an "entries" array: three names joined.
    EXPECT_EQ(Image::GetFullPath(c), "Untitled\\VIDEO_TS\\SUB\\VTS_01_1.VOB");
    // Opens the same entry through its locator as the companion type; both types have to give the
    // same path.
    const Image::DirEntryInfo info(c.GetLocator());
    EXPECT_EQ(Image::GetFullPath(info), Image::GetFullPath(c));
}

TEST_F(EntryInfoTree, FullPathOfAnEntryOutsideAnEntriesArrayIsItsName) {
    // This entry is the root of a second tree, so there is no parent whose name could be put in
    // front of its own.
    const NodePtr other(new AVTree(InternName("DirEntry")));
    Image::DirEntry loose(
        EditorLocator{other->AsMultiNode(), other->AsMultiNode(), AVUndoAccessor(), nullptr});
    loose.SetName("alone.txt");
    EXPECT_EQ(Image::GetFullPath(loose), "alone.txt");
}

TEST_F(EntryInfoTree, SearchByPathnameIsDepthFirstInArrayOrder) {
    Image::DirEntry first = Add(top, "A", true);
    Image::DirEntry deep = Add(first, "A1", true);
    // Both x.mpg entries carry the same source path, so only the search order decides which is
    // found. Going down A, then A1, reaches this one before B is looked at, although it lies one
    // level deeper than the copy in B.
    Image::DirEntry inFirst = Add(deep, "x.mpg", false, "T:\\src\\x.mpg");
    Image::DirEntry second = Add(top, "B", true);
    Image::DirEntry inSecond = Add(second, "x.mpg", false, "T:\\src\\x.mpg");
    Image::DirEntry onlySecond = Add(second, "y.mpg", false, "T:\\src\\y.mpg");

    // The first sub-folder, with its own sub-folder, is searched completely before the second.
    EXPECT_TRUE(Image::FindByPathname(top, "T:\\src\\x.mpg").IsSameNode(inFirst));
    // The two candidates have equal names and pathnames, so the check compares nodes, not
    // contents.
    EXPECT_FALSE(Image::FindByPathname(top, "T:\\src\\x.mpg").IsSameNode(inSecond));
    EXPECT_TRUE(Image::FindByPathname(top, "T:\\src\\y.mpg").IsSameNode(onlySecond));
    // Exact, case-sensitive comparison.
    EXPECT_FALSE(Image::FindByPathname(top, "t:\\SRC\\y.mpg").IsValid());
    EXPECT_FALSE(Image::FindByPathname(top, "T:\\src\\none").IsValid());
    // A folder whose "pathname" matches is an answer too.
    second.SetPathname("T:\\folder");
    EXPECT_TRUE(Image::FindByPathname(top, "T:\\folder").IsSameNode(second));
    // No sub-entries, or not a folder: empty.
    Image::DirEntry empty = Add(top, "E", true);
    EXPECT_FALSE(Image::FindByPathname(empty, "T:\\src\\x.mpg").IsValid());
    // Here the start is a file whose own pathname equals the text searched for. The empty result
    // shows that the start entry itself is not offered as an answer.
    EXPECT_FALSE(Image::FindByPathname(inFirst, "T:\\src\\x.mpg").IsValid());
    // The found entry knows its place: its path goes through its parents.
    EXPECT_EQ(Image::GetFullPath(Image::FindByPathname(top, "T:\\src\\y.mpg")), "Untitled\\B\\y.mpg");
}

TEST_F(EntryInfoTree, SearchThroughAVeryDeepChainDoesNotRecurse) {
    Image::DirEntry folder = top;
    // Each pass moves the local editor one level down while the top stays where it was. The leaf
    // ends up under 10000 nested folders, a depth at which a search calling itself for each level
    // could run out of stack.
    for (int i = 0; i < 10000; ++i) folder = Add(folder, "d", true);
    Image::DirEntry leaf = Add(folder, "leaf", false, "T:\\leaf");
    EXPECT_TRUE(Image::FindByPathname(top, "T:\\leaf").IsSameNode(leaf));
}

TEST_F(EntryInfoTree, FinderBytesRoundTrip) {
    Image::DirEntry file = Add(top, "f", false);
    uint8_t zeros[32] = {};
    Image::SetFinderInfoBytes(file, zeros);
    // The comparison includes the length: 32 zero bytes must be stored as 32 characters. Treating
    // them as a C string would store an empty text.
    EXPECT_EQ(file.GetAVFinderInfo(), std::string(32, '\0'));
    uint8_t back[32];
    // Filled with a non-zero value first, so that a read which writes nothing cannot pass for 32
    // zeros.
    std::fill(std::begin(back), std::end(back), uint8_t{0xEE});
    Image::GetFinderInfoBytes(file, back);
    EXPECT_TRUE(std::equal(std::begin(back), std::end(back), std::begin(zeros)));

    uint8_t bytes[32];
    // Gives 1, 8, 15 and so on up to 218: all different and within a byte, so a swapped or shifted
    // byte would show.
    for (int i = 0; i < 32; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    bytes[3] = 0; // a zero inside stays
    Image::SetFinderInfoBytes(file, bytes);
    Image::GetFinderInfoBytes(file, back);
    EXPECT_TRUE(std::equal(std::begin(back), std::end(back), std::begin(bytes)));

    // A shorter text is completed with zeros; a longer one gives its first 32 bytes.
    file.SetAVFinderInfo("TEXTabcd");
    // The buffer still holds the earlier pattern, which is not zero from byte 8 on, so the zeros
    // checked there must have been written by this call.
    Image::GetFinderInfoBytes(file, back);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back), 8), "TEXTabcd");
    EXPECT_TRUE(std::all_of(back + 8, back + 32, [](uint8_t b) { return b == 0; }));
    // Eight characters more than the caller's array can hold; the read has to stop at 32.
    file.SetAVFinderInfo(std::string(40, 'z'));
    Image::GetFinderInfoBytes(file, back);
    EXPECT_TRUE(std::all_of(std::begin(back), std::end(back), [](uint8_t b) { return b == 'z'; }));
}

TEST_F(EntryInfoTree, CachedForkLocations) {
    Image::DirEntry file = Add(top, "f", false);
    EXPECT_FALSE(Image::HasDataForkLocation(file));
    EXPECT_FALSE(Image::HasResourceForkLocation(file));
    // The low 32 bits of this value are all zero, so a check that cut the location to 32 bits
    // would wrongly report none.
    file.SetDataForkCachedLocation(uint64_t{1} << 40);
    EXPECT_TRUE(Image::HasDataForkLocation(file));
    EXPECT_FALSE(Image::HasResourceForkLocation(file));
    file.SetResourceForkCachedLocation(1);
    EXPECT_TRUE(Image::HasResourceForkLocation(file));
}

TEST_F(EntryInfoTree, VolumeParamsAreTheEntrysChild) {
    Image::VolumeParams params;
    Image::GetVolumeParams(top, params);
    ASSERT_TRUE(params.IsValid());
    params.SetApplicationId(u"APP");
    Image::VolumeParams again;
    Image::GetVolumeParams(top, again);
    // The second request has to reach the node the first one gave. A fresh node for each call
    // would lose the application id set in between.
    EXPECT_TRUE(again.IsSameNode(params));
    EXPECT_EQ(again.GetApplicationId(), u"APP");
}

TEST(ClampedPairs, NegativeMembersBecomeZero) {
    struct Row {
        int32_t a, b, first, second;
    };
    // INT32_MIN has no positive counterpart in 32 bits, so this row would expose clamping done by
    // negation. Each member is clamped alone: {-5, 7} gives {0, 7}, with the 7 untouched.
    const Row rows[] = {{-5, 7, 0, 7}, {7, -5, 7, 0}, {0, 0, 0, 0}, {INT32_MIN, INT32_MAX, 0, INT32_MAX}};
    for (const Row& row : rows) {
        const ClampedPair pair({row.a, row.b});
        EXPECT_EQ(pair.first, row.first) << row.a;
        EXPECT_EQ(pair.second, row.second) << row.b;
    }
}

TEST(FirstFolderArchive, TrueOnlyForIncludeAs2) {
    roottest::EnsurePrototypes();
    // A new project is parsed for each value, so the check before the folder is set up never sees
    // the folder of an earlier pass.
    for (const uint32_t value : {0u, 1u, 2u}) {
        const NodePtr root = roottest::ParseTree("DR = { }");
        ASSERT_TRUE(root);
        DREditor project(root->AsMultiNode(), AVUndoAccessor());
        // No source folder yet: false.
        EXPECT_FALSE(Image::IsFirstFolderIncludeAs2(project));
        Image::ImageScript script = project.GetImageScript();
        Image::ImageSource source;
        script.GetSource(source);
        Image::FileDescriptor first;
        source.GetAuthoringScriptFolder(first);
        first.SetIncludeAs(static_cast<Image::as_inclusions>(value));
        // For 0 and 1 the answer stays false although the folder's value has now been set, so
        // having a folder is not enough: the value has to be 2.
        EXPECT_EQ(Image::IsFirstFolderIncludeAs2(project), value == 2) << value;
    }
}

} // namespace
