// Tests of the client handles, the enumeration hold and the two registries.
#include "dvd/files/api/fsapi/FsHandle.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/files/api/fsapi/FsAsyncRequest.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/files/api/fsapi/tests/FsTestObjects.h"
#include "dvd/files/api/fsapi/tests/FsTestOutput.h"
#include "outside/win32/Version.h"

namespace {

using fstest::kTestType;
using fstest::Live;
using fstest::Node;
using fstest::OpeningEntry;
using fstest::Output;
using fstest::TestChannel;
using fstest::TestEntry;
using fstest::TestVolume;

// A volume "C:" (root directory 0) with the tree C:\ { a.txt, docs\ { b.txt, c.txt, d\ } }.
class FsHandleTest : public testing::Test {
protected:
    // Switches entry creation back on, since some tests here turn it off in the shared test file
    // system, and builds the tree. The volume carries the Finder information feature, which the
    // feature tests look for.
    void SetUp() override {
        fstest::TheTestFileSystem().makeEntries = true;
        volume_ = new TestVolume(kTestType, "C:", kVolumeFeatureFinderInfo);
        // The fixture's own reference. It keeps the volume alive between handles and counts as 1
        // in the expected values.
        volume_->addReference();
        root_.name = "";
        root_.folder = true;
        root_.dirID = 0;
        root_.add("a.txt", false, 11);
        docs_ = root_.add("docs", true, 12);
        docs_->add("b.txt", false, 21);
        docs_->add("c.txt", false, 22);
        docs_->add("d", true, 23);
    }
    void TearDown() override {
        // The handles are locals of the test bodies and are gone by now, so this gives back the
        // last reference. The counts below then catch an entry, volume or channel that was not
        // released.
        FsReleaseObject(volume_);
        EXPECT_EQ(Live().entries, 0);
        EXPECT_EQ(Live().volumes, 0);
        EXPECT_EQ(Live().channels, 0);
    }
    // A handle on a new entry standing for the node.
    FsHandle HandleOn(Node* node) {
        // The flavour registered for kTestType makes TestEntry objects, which the cast depends on.
        // The entry belongs to the returned handle and dies with its last copy, so a pointer taken
        // from a temporary handle must not be kept.
        FsHandle handle(kTestType);
        static_cast<TestEntry*>(handle.get())->standFor(node, volume_);
        return handle;
    }

    TestVolume* volume_ = nullptr;
    // Children are reached by position in the order they were added: a.txt is 0 and docs is 1
    // here, while in docs b.txt is 0, c.txt is 1 and d is 2.
    Node root_;
    Node* docs_ = nullptr;
};

// An empty handle answers -16033 from each of these calls without printing, because there is no
// entry that could keep or report the code.
TEST_F(FsHandleTest, HandleOfTypeZeroIsEmptyAndEveryForwarderAnswersOutOfMemorySilently) {
    FsHandle empty(0);
    EXPECT_TRUE(empty.empty());
    // A handle with an entry, needed because copyInfo is tried in both directions: an empty handle
    // on either side must give the same answer.
    FsHandle other(kTestType);
    FsChannelHandle* channel = nullptr;
    uint32_t mode = 1;
    FsChannelHandle channelOut;
    char text[16];
    char16_t wide[16];
    bool flag = false;
    int32_t date = 0;
    uint32_t word = 0;
    uint16_t attributes = 0;
    uint64_t size = 0;
    std::string alias;
    QSE_VOLUME volume;
    FsHandle out;
    int32_t index = 0;
    int32_t count = 3;
    FsHandle array[3];
    // A new forwarder should get a line here. The position in the list, counted from 0, identifies
    // the call when a check fails.
    const std::vector<std::function<int32_t()>> calls = {
        [&] { return empty.checkInit(); },
        [&] { return empty.getVolume(volume); },
        [&] { return empty.getName(text, 16); },
        [&] { return empty.getNameW(wide, 16); },
        [&] { return empty.getPath(16, text); },
        [&] { return empty.getPathW(16, wide); },
        [&] { return empty.isDirectory(&flag); },
        [&] { return empty.isRoot(&flag); },
        [&] { return empty.getParent(out); },
        [&] { return empty.getCreationDate(&date); },
        [&] { return empty.setCreationDate(1); },
        [&] { return empty.getModifiedDate(&date); },
        [&] { return empty.setModifiedDate(1); },
        [&] { return empty.getBackupDate(&date); },
        [&] { return empty.setBackupDate(1); },
        [&] { return empty.GetAccess(&word); },
        [&] { return empty.getAttributes(&attributes); },
        [&] { return empty.setAttributes(1); },
        [&] { return empty.getAttributeFlags(&flag, &flag, &flag); },
        [&] { return empty.getFinderInfo(nullptr, nullptr); },
        [&] { return empty.setFinderInfo(nullptr, nullptr); },
        [&] { return empty.remove(); },
        [&] { return empty.getMediaByteLocation(&size); },
        [&] { return empty.getLogicalSize(&size); },
        [&] { return empty.getRsrcLogicalSize(&size); },
        [&] { return empty.setLogicalSize(5); },
        [&] { return empty.open(1, &channel, nullptr); },
        [&] { return empty.open(&mode, channelOut); },
        [&] { return empty.createDirectory("x"); },
        [&] { return empty.createFile(0); },
        [&] { return empty.createAliasFile(other); },
        [&] { return empty.exists(&flag); },
        [&] { return empty.moveEntry(nullptr, "y", 1); },
        [&] { return empty.lookup("x", out, 1); },
        [&] { return empty.copyInfo(other); },
        [&] { return other.copyInfo(empty); },
        [&] { return empty.getEntries(&index, &count, array); },
        [&] { return empty.getEntryCount(&word); },
        [&] { return empty.getFileCount(&word); },
        [&] { return empty.getAlias(&alias); },
        [&] { return empty.isAlias(&flag); },
        [&] { return empty.resolveAlias(out); },
    };
    const std::string output = Output([&] {
        for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i](), -16033) << "call " << i;
    });
    EXPECT_EQ(output, "");
    EXPECT_EQ(empty.getVolumeType(), 0);
    // Even a mask with all bits set finds no feature on an empty handle.
    EXPECT_FALSE(empty.hasVolumeFeature(0xFFFFFFFF));
    EXPECT_EQ(empty.getVolumeFeatures(), 0u);
    EXPECT_EQ(count, 3); // untouched: the empty check comes first
    EXPECT_EQ(channel, nullptr);
}

// Construction, copying and assignment each add one reference to the same entry, which gives 3 for
// three handles. Giving up a handle takes one away, and the entry is destroyed with the last.
TEST_F(FsHandleTest, CopiesShareTheEntryWhichIsDestroyedOnce) {
    {
        FsHandle first(kTestType);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first.get()->getReferenceCount(), 1);
        EXPECT_EQ(first.getVolumeType(), kTestType);
        FsHandle second(first);
        FsHandle third;
        third = second;
        EXPECT_EQ(first.get(), third.get());
        EXPECT_EQ(first.get()->getReferenceCount(), 3);
        EXPECT_EQ(Live().entries, 1);
        // Empties this handle alone; the other two still share the entry.
        second.reset();
        EXPECT_TRUE(second.empty());
        EXPECT_EQ(first.get()->getReferenceCount(), 2);
    }
    EXPECT_EQ(Live().entries, 0);
}

TEST_F(FsHandleTest, AssignKeepsTheSameEntryAndDropsAnOldOne) {
    FsHandle handle(kTestType);
    BASE_DIR_ENTRY* first = handle.get();
    // Assigning the entry already held must change nothing. A plain release before the new
    // reference would destroy the entry, whose count is 1.
    handle.assign(first);
    EXPECT_EQ(first->getReferenceCount(), 1);
    FsHandle other(kTestType);
    handle.assign(other);
    EXPECT_EQ(Live().entries, 1); // the first entry had no other holder
    EXPECT_EQ(handle.get(), other.get());
    // With an entry passed in, the type 0 does not matter: the handle adds its own reference. The
    // holders are then other, handle and wrapped, which makes 3.
    FsHandle wrapped(0, other.get());
    EXPECT_EQ(other.get()->getReferenceCount(), 3);
}

TEST_F(FsHandleTest, NoFlavourOrNoEntryGivesAnEmptyHandle) {
    // Type 3 is a valid index with no flavour registered, while -1 and 20 lie outside the range 0
    // to 19. Each gives an empty handle and no exception.
    EXPECT_TRUE(FsHandle(3).empty());
    EXPECT_TRUE(FsHandle(-1).empty());
    EXPECT_TRUE(FsHandle(20).empty());
    // Now the flavour exists but makes no entry, which also ends in an empty handle.
    fstest::TheTestFileSystem().makeEntries = false;
    EXPECT_TRUE(FsHandle(kTestType).empty());
}

TEST_F(FsHandleTest, CheckInitIsQuietForTheCallAndRestoresTheFlag) {
    FsHandle bare(kTestType);
    EXPECT_EQ(Output([&] { EXPECT_EQ(bare.checkInit(), -16041); }), "");
    // checkInit silences the entry for the length of the call and then puts the old setting back,
    // here off. The lines below try the other case, a flag that was already on and must stay on.
    EXPECT_FALSE(bare.get()->isQuiet());
    bare.get()->setQuiet(true);
    bare.checkInit();
    EXPECT_TRUE(bare.get()->isQuiet());
    EXPECT_EQ(HandleOn(&root_).checkInit(), 0);
}

TEST_F(FsHandleTest, VolumeFeaturesAndVolumeHandle) {
    FsHandle handle = HandleOn(&root_);
    EXPECT_EQ(handle.getVolumeFeatures(), kVolumeFeatureFinderInfo);
    // One matching bit is enough: 0x81 is accepted although its bit 0x01 is not among the volume's
    // features, as the next line shows.
    EXPECT_TRUE(handle.hasVolumeFeature(0x81));
    EXPECT_FALSE(handle.hasVolumeFeature(0x01));
    QSE_VOLUME volume;
    EXPECT_EQ(handle.getVolume(volume), 0);
    // The volume handle refers to the same object and not to a copy.
    EXPECT_EQ(volume.get(), volume_);
    char name[8];
    EXPECT_EQ(volume.getName(name, 8), 0);
    EXPECT_STREQ(name, "C:");
}

TEST_F(FsHandleTest, GetEntriesWithNothingWantedLeavesTheIndex) {
    FsHandle folder = HandleOn(docs_);
    FsHandle entries[2];
    // Zero and a negative number both mean that nothing is wanted. The count comes back as 0, even
    // from -4, and the start index stays at 5.
    for (const int32_t wanted : {0, -4}) {
        int32_t index = 5;
        int32_t count = wanted;
        EXPECT_EQ(folder.getEntries(&index, &count, entries), 0);
        EXPECT_EQ(index, 5);
        EXPECT_EQ(count, 0);
    }
    // The entry itself was not asked at all.
    EXPECT_TRUE(static_cast<TestEntry*>(folder.get())->batchSizes.empty());
}

TEST_F(FsHandleTest, GetEntriesAdvancesTheIndexPerAttemptAndAsksOneAtATime) {
    FsHandle folder = HandleOn(docs_);
    auto* entry = static_cast<TestEntry*>(folder.get());
    FsHandle entries[5];

    struct Row {
        int32_t startIndex;
        int32_t wanted;
        int32_t count;    // entries filled
        int32_t endIndex; // one step per attempt, the empty attempt included
        std::vector<std::string> names;
    };
    // In the first row the attempts at 0, 1 and 2 fill entries and the one at 3 finds nothing, so
    // the count is 3 and the index 4. In the second row the wanted number is reached at index 2,
    // so there is no empty attempt and the index ends at 3.
    const Row rows[] = {
        {0, 5, 3, 4, {"b.txt", "c.txt", "d"}},
        {1, 2, 2, 3, {"c.txt", "d"}},
        {2, 1, 1, 3, {"d"}},
        {3, 4, 0, 4, {}},
        {9, 1, 0, 10, {}},
    };
    for (const Row& row : rows) {
        // The same entry serves all rows, so its record of calls must be emptied before each one.
        entry->batchSizes.clear();
        int32_t index = row.startIndex;
        int32_t count = row.wanted;
        // Running out of entries is not an error. A caller sees the end by a count smaller than
        // the number it asked for.
        EXPECT_EQ(folder.getEntries(&index, &count, entries), 0);
        EXPECT_EQ(count, row.count) << "from " << row.startIndex;
        EXPECT_EQ(index, row.endIndex) << "from " << row.startIndex;
        for (int32_t i = 0; i < count; ++i) {
            char name[32];
            ASSERT_EQ(entries[i].getName(name, 32), 0);
            EXPECT_EQ(name, row.names[static_cast<std::size_t>(i)]);
        }
        // The entry's three-argument slot is the batch form, asked for one entry per attempt.
        EXPECT_EQ(entry->batchSizes,
                  std::vector<int32_t>(static_cast<std::size_t>(row.endIndex - row.startIndex), 1));
    }
}

TEST_F(FsHandleTest, GetEntriesStopsOnAFailureOrWithoutNewEntries) {
    FsHandle folder = HandleOn(docs_);
    // The attempt at index 0 succeeds and the one at index 1 fails with -16016. The entry already
    // filled is kept and counted, and the index has moved past the failed position to 2.
    static_cast<TestEntry*>(folder.get())->failEntriesAt = 1;
    FsHandle entries[3];
    int32_t index = 0;
    int32_t count = 3;
    Output([&] { EXPECT_EQ(folder.getEntries(&index, &count, entries), -16016); });
    EXPECT_EQ(count, 1);
    EXPECT_EQ(index, 2);

    // The folder handle already exists; what fails now is making the new entry to be filled. This
    // happens before the index is advanced, so it stays at 0, unlike after a failed read.
    fstest::TheTestFileSystem().makeEntries = false;
    index = 0;
    count = 3;
    EXPECT_EQ(folder.getEntries(&index, &count, entries), -16033);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(count, 0);

    fstest::TheTestFileSystem().makeEntries = true;
    FsHandle file = HandleOn(root_.children[0].get());
    index = 0;
    count = 1;
    Output([&] { EXPECT_EQ(file.getEntries(&index, &count, entries), -16039); });
}

TEST_F(FsHandleTest, ParentAndLookupAreAssignedAlsoOnFailure) {
    FsHandle file = HandleOn(docs_->children[0].get());
    FsHandle parent;
    // The handle passed in was empty and receives a new entry for the parent, which the path below
    // proves to be usable.
    EXPECT_EQ(file.getParent(parent), 0);
    char path[64];
    EXPECT_EQ(parent.getPath(64, path), 0);
    EXPECT_STREQ(path, "C:\\docs");

    FsHandle child;
    EXPECT_EQ(parent.lookup("c.txt", child, 1), 0);
    EXPECT_EQ(child.getPath(64, path), 0);
    EXPECT_STREQ(path, "C:\\docs\\c.txt");

    FsHandle missing;
    EXPECT_EQ(parent.lookup("nope", missing, 1), -16019);
    // The failed lookup still replaced the empty handle. A caller must therefore go by the result
    // code, not by whether the handle is empty.
    ASSERT_FALSE(missing.empty());
    EXPECT_EQ(missing.checkInit(), -16041); // a fresh entry that names nothing yet
}

// A handle moves its entry by asking the parent folder to move the child of that name. The test
// entry records the request, and the checks read this record.
TEST_F(FsHandleTest, MoveEntryAsksTheParentWithTheChildsName) {
    FsHandle file = HandleOn(docs_->children[1].get());
    FsHandle destination = HandleOn(&root_);
    // The record is shared by all test entries, so values from an earlier move must be cleared
    // first.
    TestEntry::LastMove() = {};
    EXPECT_EQ(file.moveEntry(&destination, "renamed.txt", 1), 0);
    const TestEntry::MoveCall& call = TestEntry::LastMove();
    EXPECT_EQ(call.childName, "c.txt");
    EXPECT_EQ(call.destination, destination.get());
    EXPECT_EQ(call.newName, "renamed.txt");
    EXPECT_EQ(call.flags, 1u);
    EXPECT_NE(call.moved, nullptr); // a new empty entry of the same type to fill
    // The request went to the parent's entry and not to the file's own.
    EXPECT_NE(call.folder, file.get());
    // The handle keeps its old entry.
    char name[32];
    EXPECT_EQ(file.getName(name, 32), 0);
    EXPECT_STREQ(name, "c.txt");

    EXPECT_EQ(file.moveEntry(nullptr, "other.txt", 0), 0);
    // A null destination is passed on to the parent as it is and not refused.
    EXPECT_EQ(TestEntry::LastMove().destination, nullptr);

    FsHandle bare(kTestType);
    // An entry without a volume cannot find its parent, so the move ends with the guard's code.
    Output([&] { EXPECT_EQ(bare.moveEntry(nullptr, "x", 0), -16041); });
}

TEST_F(FsHandleTest, OpenWrapsTheChannelAndReportsTheGrantedMode) {
    auto* entry = new OpeningEntry;
    entry->standFor(docs_->children[0].get(), volume_);
    // The type 0 is ignored because an entry is passed in. The handle holds the sole reference, so
    // there is nothing to delete here.
    FsHandle file(0, entry);

    FsChannelHandle* channel = nullptr;
    uint32_t granted = 0;
    EXPECT_EQ(file.open(0x3, &channel, &granted), 0);
    ASSERT_NE(channel, nullptr);
    // The test entry grants the requested 0x3 plus 0x1000. The granted mode is reported apart from
    // the channel's own flags, which stay at 0x3 below.
    EXPECT_EQ(granted, 0x1003u);
    uint32_t flags = 0;
    EXPECT_EQ(channel->getOpenFlags(&flags), 0);
    EXPECT_EQ(flags, 0x3u);
    // The new channel handle is the one holder, so no reference is left over from opening.
    EXPECT_EQ(channel->get()->getReferenceCount(), 1);
    // This form of open hands the caller a handle object made with new. Deleting it releases the
    // channel, as the live count shows.
    delete channel;
    EXPECT_EQ(Live().channels, 0);

    EXPECT_EQ(file.open(0x1, nullptr, nullptr), -16071);

    // In this form one variable carries the request in and the granted mode out: 0x4001 becomes
    // 0x5001.
    uint32_t mode = 0x4001;
    FsChannelHandle second;
    EXPECT_EQ(file.open(&mode, second), 0);
    EXPECT_EQ(mode, 0x5001u);
    EXPECT_FALSE(second.empty());
    bool open = false;
    EXPECT_EQ(second.get()->isOpen(&open), 0);
    EXPECT_TRUE(open);
}

TEST_F(FsHandleTest, ResolveAliasHandsOverTheCallersReference) {
    FsHandle target = HandleOn(&root_);
    auto* alias = new OpeningEntry;
    alias->standFor(root_.children[0].get(), volume_);
    alias->aliasTarget = target.get();
    FsHandle aliasHandle(0, alias);
    FsHandle resolved;
    EXPECT_EQ(aliasHandle.resolveAlias(resolved), 0);
    EXPECT_EQ(resolved.get(), target.get());
    // One reference is held by target and one by resolved. The entry returns its target already
    // counted for the caller and the handle takes that reference over; adding another would give 3
    // and keep the entry alive for good.
    EXPECT_EQ(target.get()->getReferenceCount(), 2);
}

TEST_F(FsHandleTest, CopyInfoNeedsBothHandles) {
    FsHandle source = HandleOn(root_.children[0].get());
    FsHandle destination = HandleOn(docs_->children[0].get());
    // Three different dates, so that the 200 read back below can come from the modified date
    // alone.
    static_cast<TestEntry*>(source.get())->setDates(100, 200, 300);
    EXPECT_EQ(destination.copyInfo(source), 0);
    int32_t date = 0;
    EXPECT_EQ(destination.getModifiedDate(&date), 0);
    EXPECT_EQ(date, 200);
}

TEST_F(FsHandleTest, AttributeFlagsInOrderSystemHiddenReadOnly) {
    FsHandle file = HandleOn(root_.children[0].get());
    struct Row {
        uint16_t word;
        bool system, hidden, readOnly;
    };
    // Bit 0x04 means system, 0x01 hidden and 0x20 read-only. 0x25 holds all three, and 0xDA is
    // every other bit of the low byte, which must set none of them.
    for (const Row& row :
         {Row{0x00, false, false, false}, Row{0x04, true, false, false}, Row{0x01, false, true, false},
          Row{0x20, false, false, true}, Row{0x25, true, true, true}, Row{0xDA, false, false, false}}) {
        static_cast<TestEntry*>(file.get())->setAttributeWord(row.word);
        bool system = true, hidden = true, readOnly = true;
        EXPECT_EQ(file.getAttributeFlags(&system, &hidden, &readOnly), 0);
        EXPECT_EQ(system, row.system) << row.word;
        EXPECT_EQ(hidden, row.hidden) << row.word;
        EXPECT_EQ(readOnly, row.readOnly) << row.word;
    }
}

// The hold sets the entry's flag and takes a reference for its lifetime. It remembers whether it
// set the flag itself, so an inner hold does not end an outer one.
TEST_F(FsHandleTest, EnumerationHoldClearsOnlyWhatItSet) {
    FsHandle folder = HandleOn(docs_);
    BASE_DIR_ENTRY* entry = folder.get();
    {
        FsEnumerationHold hold(folder);
        EXPECT_TRUE(entry->getEnumerationHold());
        EXPECT_EQ(entry->getReferenceCount(), 2);
    }
    EXPECT_FALSE(entry->getEnumerationHold());
    // The flag is already set when the next hold starts, so that hold must leave it set at its
    // end.
    entry->setEnumerationHold(true);
    { FsEnumerationHold hold(entry); }
    EXPECT_TRUE(entry->getEnumerationHold());
    { FsEnumerationHold nothing(static_cast<BASE_DIR_ENTRY*>(nullptr)); }
    // Each hold has given its reference back, and the one on a null entry did nothing.
    EXPECT_EQ(entry->getReferenceCount(), 1);
}

TEST_F(FsHandleTest, AutoUpdateSwitchAndCounts) {
    FsHandle folder = HandleOn(docs_);
    EXPECT_FALSE(folder.getAutoUpdate());
    folder.setAutoUpdate(true);
    EXPECT_TRUE(folder.getAutoUpdate());
    // An empty handle ignores the setting and reads back as off, without failing.
    FsHandle().setAutoUpdate(true);
    EXPECT_FALSE(FsHandle().getAutoUpdate());
    static_cast<TestEntry*>(folder.get())->setCounts(3, 2);
    uint32_t count = 0;
    EXPECT_EQ(folder.getEntryCount(&count), 0);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(folder.getFileCount(&count), 0);
    EXPECT_EQ(count, 2u);
}

// ---- FsChannelHandle

TEST_F(FsHandleTest, EmptyChannelHandleAnswersOutOfMemorySilently) {
    // The same rule as for entry handles: with no channel behind it, each call answers -16033 and
    // prints nothing.
    FsChannelHandle empty;
    uint32_t word = 0;
    int64_t position = 0;
    uint64_t length = 0;
    char buffer[4];
    bool flag = false;
    const std::vector<std::function<int32_t()>> calls = {
        [&] { return empty.getOpenFlags(&word); },
        [&] { return empty.setPos(&position, 0); },
        [&] { return empty.getPos(&length); },
        [&] { return empty.setEof(4); },
        [&] { return empty.getEof(&length); },
        [&] { return empty.read(buffer, 4, &word, 0, nullptr); },
        [&] { return empty.write(buffer, 4, 0, nullptr); },
        [&] { return empty.close(); },
        [&] { return empty.flush(); },
        [&] { return empty.purge(); },
        [&] { return empty.spareSetting(1); },
        [&] { return empty.spareQuery(&flag); },
        [&] { return empty.getOpenState(&word); },
    };
    const std::string output = Output([&] {
        for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i](), -16033) << "call " << i;
    });
    EXPECT_EQ(output, "");
    EXPECT_FALSE(empty.hasVolumeFeature(0xFFFFFFFF));
    EXPECT_EQ(empty.getVolumeFeatures(), 0u);
}

TEST_F(FsHandleTest, ChannelHandleCountsAndForwards) {
    {
        // The channel takes a reference to its volume, and the handle takes the first reference to
        // the channel. Copies of the handle add to the channel's count and not to the volume's.
        FsChannelHandle first(new TestChannel(volume_, 0x1));
        FsChannelHandle copy(first);
        FsChannelHandle assigned;
        assigned = copy;
        EXPECT_EQ(first.get()->getReferenceCount(), 3);
        EXPECT_TRUE(first.hasVolumeFeature(kVolumeFeatureFinderInfo));
        EXPECT_EQ(first.getVolumeFeatures(), kVolumeFeatureFinderInfo);
        bool flag = true;
        EXPECT_EQ(first.spareSetting(1), 0);
        EXPECT_EQ(first.spareQuery(&flag), 0);
        EXPECT_FALSE(flag);
        uint32_t state = 9;
        EXPECT_EQ(first.getOpenState(&state), 0);
        EXPECT_EQ(state, 0u);
        char buffer[8];
        uint32_t count = 0;
        EXPECT_EQ(first.read(buffer, 8, &count, 0, nullptr), 0);
        EXPECT_EQ(count, 8u);
        EXPECT_EQ(volume_->getReferenceCount(), 2); // the fixture's and the channel's
    }
    // The last of the three handles destroyed the channel, which in turn gave back its reference
    // to the volume.
    EXPECT_EQ(Live().channels, 0);
    EXPECT_EQ(volume_->getReferenceCount(), 1);
}

TEST(FsAsyncRequestTest, CallbackAndContextArePointerSized) {
    FsAsyncRequest request;
    // Checked when compiling: a narrower field would cut off addresses on a 64-bit build.
    static_assert(sizeof(request.callback) == sizeof(void*));
    static_assert(sizeof(request.context) == sizeof(void*));
    int marker = 0;
    request.context = &marker;
    // A lambda without captures, so that it can be stored as a plain function. Anything the
    // callback needs has to travel through context.
    request.callback = [](FsAsyncRequest* self) -> int32_t {
        *static_cast<int*>(self->context) = 1;
        return 0;
    };
    request.callback(&request);
    EXPECT_EQ(marker, 1);
    // The callback was called directly and no transfer was started, so the pending state and the
    // byte count are still at their initial zero.
    EXPECT_EQ(request.pending.load(), 0);
    EXPECT_EQ(request.bytes, 0u);
}

// ---- QSE_VOLUME

TEST_F(FsHandleTest, VolumeHandleFromAFlavourThatOpensNothingIsEmpty) {
    // The flavour exists but has no volume to open, while type 3 below has no flavour at all. Both
    // leave the handle empty and throw nothing.
    QSE_VOLUME none(kTestType, nullptr);
    EXPECT_TRUE(none.empty());
    QSE_VOLUME noFlavour(3, nullptr);
    EXPECT_TRUE(noFlavour.empty());
    char name[8];
    int32_t flag = 0;
    uint32_t a = 0, b = 0, c = 0, d = 0;
    FsHandle root;
    const std::string output = Output([&] {
        EXPECT_EQ(none.mount(), -16033);
        // This query returns a bool, so an empty handle answers false and not a code.
        EXPECT_FALSE(none.checkAttrib(1));
        EXPECT_EQ(none.getName(name, 8), -16033);
        EXPECT_EQ(none.isRemote(&flag), -16033);
        EXPECT_EQ(none.isRemovable(&flag), -16033);
        EXPECT_EQ(none.getCapacity(&a, &b, &c, &d), -16033);
        EXPECT_EQ(none.GetPartitionStart(&a), -16033);
        EXPECT_EQ(none.unmount(), -16033);
        EXPECT_EQ(none.lockVolume(), -16033);
        EXPECT_EQ(none.unlockVolume(), -16033);
        EXPECT_EQ(none.getRootDir(root), -16033);
    });
    EXPECT_EQ(output, "");
}

TEST_F(FsHandleTest, VolumeHandleHoldsTheOpenedVolume) {
    auto* opened = new TestVolume(kTestType, "DISC");
    fstest::TheTestFileSystem().openedVolume = opened;
    {
        QSE_VOLUME volume(kTestType, nullptr);
        // Cleared at once because the setting is shared by all tests. It comes before the ASSERT,
        // which would leave the test early and let a pointer to this volume reach later ones.
        fstest::TheTestFileSystem().openedVolume = nullptr;
        ASSERT_EQ(volume.get(), opened);
        QSE_VOLUME copy = volume;
        // The volume was created without a reference, so the two handles account for the whole
        // count and destroy it when the block ends.
        EXPECT_EQ(opened->getReferenceCount(), 2);
        int32_t removable = 5;
        EXPECT_EQ(volume.isRemovable(&removable), 0);
        EXPECT_EQ(removable, 0);
        FsHandle root;
        Output([&] { EXPECT_EQ(volume.getRootDir(root), -16063); }); // the base has no entries
        // As with lookup on entries, the handle receives an entry even though the call failed.
        EXPECT_FALSE(root.empty());
    }
    EXPECT_EQ(Live().volumes, 1); // only the fixture's volume is left
}

// ---- Registries and QSE_SERVER

TEST(FsRegistryTest, IndexRangesAndOutOfRangeTexts) {
    // Called for its effect, not its result: the check further down expects the test flavour to be
    // registered under kTestType.
    fstest::TheTestFileSystem();
    // Valid file system types run from 0 to 19. Outside that range registering throws, while
    // finding just answers null, so a lookup needs no check of its own. The server registry below
    // works the same way with 0 to 10.
    for (const int32_t type : {-1, 20, 100}) {
        try {
            registerFileSystem(type, nullptr);
            ADD_FAILURE() << "no exception for type " << type;
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "indexing FileSystems");
        }
        EXPECT_EQ(findFileSystem(type), nullptr);
    }
    for (const int32_t type : {-1, 11, 64}) {
        try {
            registerServerFactory(type, nullptr);
            ADD_FAILURE() << "no exception for type " << type;
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "indexing Servers");
        }
        EXPECT_EQ(createServer(type), nullptr);
    }
    EXPECT_EQ(findFileSystem(kTestType), &fstest::TheTestFileSystem());
    EXPECT_EQ(findFileSystem(0), nullptr);
    EXPECT_EQ(createServer(1), nullptr);
    // Registering null at the last valid index does not throw and leaves the entry empty.
    registerFileSystem(19, nullptr);
    EXPECT_EQ(findFileSystem(19), nullptr);
}

// Calls per server type, with room for the valid types 0 to 10. The numbers grow over the whole
// run, so a test has to compare with the value it saw at its start.
int gFactoryCalls[11] = {};

// A factory is a plain function without arguments, so the type is fixed through the template
// parameter. Each type thus gets its own function and its own counter.
template <int Type> BASE_SERVER* CountingFactory() {
    ++gFactoryCalls[Type];
    return new fstest::TestLocalServer(Type);
}

TEST(QseServerTest, DefaultTypeAsksFactoryFourOnNtAndTenOtherwise) {
    registerServerFactory(4, &CountingFactory<4>);
    registerServerFactory(10, &CountingFactory<10>);
    struct Row {
        bool windows9x;
        int factory;
    };
    for (const Row& row : {Row{false, 4}, Row{true, 10}}) {
        // Makes the library believe it runs on the other Windows family, so both choices can be
        // tested on one machine.
        win32::SetWindows9xForTesting(row.windows9x);
        const int before4 = gFactoryCalls[4];
        const int before10 = gFactoryCalls[10];
        {
            // Type 0 leaves the choice to the platform: factory 4 on NT and factory 10 on Windows
            // 9x.
            QSE_SERVER server(0);
            ASSERT_FALSE(server.empty());
            EXPECT_EQ(server.get()->getServerType(), row.factory);
            EXPECT_EQ(server.get()->getReferenceCount(), 1);
            QSE_SERVER second(0);
            EXPECT_NE(second.get(), server.get()); // a new server object for every handle
            QSE_SERVER copy(server);
            EXPECT_EQ(server.get()->getReferenceCount(), 2);
        }
        // Two handles were made from a type and each called the factory once. The copied handle
        // shares its server, so the chosen factory counts 2 and the other 0.
        EXPECT_EQ(gFactoryCalls[4] - before4, row.factory == 4 ? 2 : 0);
        EXPECT_EQ(gFactoryCalls[10] - before10, row.factory == 10 ? 2 : 0);
    }
    // The platform setting is global and must be put back for the tests that follow.
    win32::SetWindows9xForTesting(false);
    EXPECT_EQ(fstest::Live().servers, 0);
    BASE_LOCAL_SERVER().releaseVolumes();
}

TEST(QseServerTest, EmptyServerHandleAnswersOutOfMemory) {
    // A null factory makes type 7 valid but unable to create a server, which is how the handle
    // ends up empty.
    registerServerFactory(7, nullptr);
    QSE_SERVER server(7);
    EXPECT_TRUE(server.empty());
    FsHandle entry;
    QSE_VOLUME volume;
    const std::string output = Output([&] {
        EXPECT_EQ(server.lookup("C:\\x", entry, 1), -16033);
        EXPECT_EQ(server.lookupw(u"C:\\x", entry), -16033);
        EXPECT_EQ(server.lookupVolumeByName(volume, "C:\\x", false, false), -16033);
        EXPECT_EQ(server.resolveAlias(entry, "x", 0), -16033);
        EXPECT_EQ(server.releaseVolumes(), -16033);
    });
    EXPECT_EQ(output, "");
}

// The local back ends plug in through installLocalFileSystems: the platform's flavour and the
// server factories it chooses between.
fstest::TestFileSystem gNtFlavour;
// A second flavour object, so that the check by address can tell which of the two was installed.
fstest::TestFileSystem gWin98Flavour;
int gNtServers = 0;
int gWin98Servers = 0;
// Both server factories make a server of type 4, so the type cannot show which of them ran. The
// counters do.
BASE_SERVER* MakeNtServer() {
    ++gNtServers;
    return new fstest::TestLocalServer(4);
}
BASE_SERVER* MakeWin98Server() {
    ++gWin98Servers;
    return new fstest::TestLocalServer(4);
}

TEST(FsRegistryTest, LocalBackEndsPlugIntoThePlatformEntries) {
    win32::SetWindows9xForTesting(false);
    LocalFileSystems local;
    local.ntFileSystem = &gNtFlavour;
    local.ntServerFactory = &MakeNtServer;
    local.win98FileSystem = &gWin98Flavour;
    local.win98ServerFactory = &MakeWin98Server;
    installLocalFileSystems(local);
    // With the platform set to NT, the NT flavour is installed under type 14.
    EXPECT_EQ(findFileSystem(14), &gNtFlavour);

    // Entry 0 stays the platform factory, which picks by the running platform at each call.
    const int nt = gNtServers;
    const int win98 = gWin98Servers;
    // createServer returns a plain pointer that belongs to the caller, so the test deletes it
    // itself.
    BASE_SERVER* server = createServer(0);
    ASSERT_NE(server, nullptr);
    delete server;
    // The platform changes without installing the back ends again. The next call must still reach
    // the other factory, which proves that the choice is not fixed at installation.
    win32::SetWindows9xForTesting(true);
    server = createServer(0);
    ASSERT_NE(server, nullptr);
    delete server;
    win32::SetWindows9xForTesting(false);
    EXPECT_EQ(gNtServers - nt, 1);
    EXPECT_EQ(gWin98Servers - win98, 1);
    BASE_LOCAL_SERVER().releaseVolumes();
}

} // namespace
