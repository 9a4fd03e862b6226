// Project files and folders: the version gate, both tree formats, creation and its clean-up, the
// temporary copy of a read-only project, the frame cache settings and the folder getters.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <latch>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/streams/SessionHooks.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace project_files_test {

using filespectest::RaisedBy;

// Drive T: with the working folder T:\work; the session hooks of each test are put back after it.
class ProjectFilesTest : public streamobj::FilesTest {
protected:
    // The base fixture is set up first. Then a hook set with only the upgrade service filled in
    // replaces the installed one, so a test that needs another service installs its own set.
    void SetUp() override {
        FilesTest::SetUp();
        SessionHooks hooks;
        hooks.upgradeProject = [this](DREditor& root) {
            // The number is noted before it is overwritten, so a test can check which version the
            // hook was given.
            upgraded.push_back(root.GetVersionNumber());
            root.SetVersionNumber(12);
        };
        // Installing returns the set that was in force, which is kept for the tear-down.
        saved_ = InstallSessionHooks(hooks);
    }
    // The installed hook holds a pointer to this fixture, so the earlier hooks must be back before
    // the fixture goes.
    void TearDown() override {
        InstallSessionHooks(saved_);
        FilesTest::TearDown();
    }

    // A project file holding the tree text in binary form.
    void WriteBinaryProject(const std::string& drivePath, const std::string& text) {
        // A failed ASSERT leaves only this helper, not the calling test: with a text that does not
        // parse no file is written, and the test goes on without it.
        NodePtr tree = roottest::ParseTree(text);
        ASSERT_TRUE(tree);
        std::ostringstream out(std::ios::binary);
        WriteAVTreeBinaryShared(out, *tree);
        WriteBytes(drivePath, out.str());
    }
    // Opens the file into a fresh tree; "no error" or what was raised.
    std::string OpenInto(NodePtr& tree, const std::string& drivePath, const std::string& temp = "") {
        // The caller's handle gets a new tree outside the guarded call, so nothing of an earlier
        // open is left in it and it can still be looked at after a refusal.
        tree = NodePtr(new AVTree(InternName("DR")));
        return RaisedBy([&] {
            ProjectFile::Open(*tree->AsMultiNode(), FileSpec(drivePath),
                              temp.empty() ? FileSpec() : FileSpec(temp), AVUndoAccessor());
        });
    }
    // Takes away the write permission on the host file. Call it after the file has been written,
    // since the later open is to find it read-only.
    void MakeReadOnly(const std::string& drivePath) const {
        ASSERT_EQ(chmod(HostOf(drivePath).c_str(), 0444), 0);
    }

    // The versions the fixture's upgrade hook was called with, in call order. It stays empty while
    // a test has its own hooks installed.
    std::vector<uint32_t> upgraded;

private:
    SessionHooks saved_;
};

TEST_F(ProjectFilesTest, VersionGateOpensOneToTwelveAndUpgradesOlderOnes) {
    // The rows sit on both sides of each limit: 0 and 13 are just outside, 1 and 12 are the ends
    // of the range, and 11 is the last version that is converted.
    const struct {
        uint32_t version;
        const char* outcome;
        bool upgrade;
    } rows[] = {{0, "KV_X DVer -45000", false},
                {1, "no error", true},
                {11, "no error", true},
                {12, "no error", false},
                {13, "KV_X DVer -45000", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        // One fixture serves the whole loop. Without this, row 11 would compare {1, 11} with {11}.
        upgraded.clear();
        // The overview field travels with the version, so an accepted file also shows that its
        // content arrives in the caller's tree, after a conversion too.
        WriteBinaryProject(File("v.dr"), "DR = { VersionNumber = " + std::to_string(row.version) +
                                             " overview = { selectionFocus = 7 } }");
        NodePtr tree;
        EXPECT_EQ(OpenInto(tree, File("v.dr")), row.outcome);
        DREditor root(tree->AsMultiNode(), AVUndoAccessor());
        if (std::string(row.outcome) == "no error") {
            EXPECT_EQ(root.GetVersionNumber(), 12u);
            EXPECT_EQ(root.GetOverview().GetSelectionFocus(), 7u);
            EXPECT_EQ(root.GetProjectFile().GetPath(), File("v.dr"));
            EXPECT_FALSE(root.IsTemporaryCopy());
        } else {
            // A refused file leaves the caller's tree as it was: empty.
            EXPECT_EQ(tree->AsMultiNode()->ChildCount(), 0u);
        }
        // Comparing the whole list checks the number of calls as well: version 11 must give
        // exactly {11}, while 12 and the refused 0 and 13 must give an empty list.
        EXPECT_EQ(upgraded, row.upgrade ? std::vector<uint32_t>{row.version} : std::vector<uint32_t>{});
    }
}

TEST_F(ProjectFilesTest, RefusedVersionCarriesTheContextText) {
    WriteBinaryProject(File("v.dr"), "DR = { VersionNumber = 13 }");
    // The error is caught by hand because the outcome text used elsewhere gives only the domain
    // and code of a KV_X, not its context.
    try {
        // The temporary NodePtr lives until the end of the full expression, so the tree exists for
        // as long as the call runs.
        ProjectFile::Open(*NodePtr(new AVTree(InternName("DR")))->AsMultiNode(), FileSpec(File("v.dr")),
                          FileSpec(), AVUndoAccessor());
        FAIL() << "opened";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -45000);
        EXPECT_EQ(error.GetContext(), "Unrecognized Dravel version");
    }
}

TEST_F(ProjectFilesTest, OlderVersionWithoutUpgradeServiceIsRefused) {
    // An empty set replaces the fixture's hooks. The returned set can be dropped, as the tear-down
    // restores the one saved before the test.
    InstallSessionHooks(SessionHooks());
    WriteBinaryProject(File("v.dr"), "DR = { VersionNumber = 5 }");
    NodePtr tree;
    // Version 5 is inside the accepted range, so the refusal is not the version gate's -45000 but
    // an error of another domain, KVer.
    EXPECT_EQ(OpenInto(tree, File("v.dr")), "KV_X KVer 1");
}

TEST_F(ProjectFilesTest, TreeTextFileOpensLikeABinaryOne) {
    // Open is given no hint of the format, and the extension is the same as for binary projects,
    // so the content alone has to tell the two apart.
    WriteBytes(File("t.dr"), "DR = { VersionNumber = 12 overview = { selectionFocus = 9 } }\n");
    NodePtr tree;
    ASSERT_EQ(OpenInto(tree, File("t.dr")), "no error");
    EXPECT_EQ(DREditor(tree->AsMultiNode(), AVUndoAccessor()).GetOverview().GetSelectionFocus(), 9u);
    EXPECT_TRUE(Exists(File("Cache"))); // the frame cache was attached beside the file
}

TEST_F(ProjectFilesTest, DamagedOrMissingFilesAreInvalidProjects) {
    NodePtr good = roottest::ParseTree("DR = { VersionNumber = 12 overview = { selectionFocus = 7 } }");
    // The binary form is built here and not by the fixture's helper because the test needs the
    // bytes themselves, to cut them in half.
    std::ostringstream out(std::ios::binary);
    WriteAVTreeBinaryShared(out, *good);
    const std::string binary = out.str();
    const struct {
        const char* name;
        std::string bytes;
    } rows[] = {{"garbage", std::string("\x13\x57\xA0\xFF garbage { = } ]] \x01", 22)},
                {"cut", binary.substr(0, binary.size() / 2)},
                {"empty", ""},
                {"open brace", "DR = { VersionNumber = 12 "}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes(File("bad.dr"), row.bytes);
        NodePtr tree;
        const std::string outcome = OpenInto(tree, File("bad.dr"));
        // Either refusal will do. Bytes that cannot be read as a project give -45013, and -45000
        // is the code of the version gate. What matters is that the open fails and the tree stays
        // empty.
        EXPECT_TRUE(outcome == "KV_X DVer -45013" || outcome == "KV_X DVer -45000") << outcome;
        EXPECT_EQ(tree->AsMultiNode()->ChildCount(), 0u);
    }
    NodePtr tree;
    EXPECT_EQ(OpenInto(tree, File("absent.dr")), "KV_X DVer -45013");
}

TEST_F(ProjectFilesTest, WrongFieldsAreRefusedWithTheCallersTreeUntouched) {
    // The -3 is a number, so it is refused with the version gate's code -45000. A string in the
    // field, or a root that is a plain value, is an invalid project, -45013.
    const struct {
        const char* text;
        const char* outcome;
    } rows[] = {{"DR = { VersionNumber = \"twelve\" }", "KV_X DVer -45013"},
                {"DR = { VersionNumber = -3 }", "KV_X DVer -45000"},
                {"DR = 7", "KV_X DVer -45013"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        WriteBytes(File("w.dr"), row.text);
        NodePtr tree;
        EXPECT_EQ(OpenInto(tree, File("w.dr")), row.outcome);
        EXPECT_EQ(tree->AsMultiNode()->ChildCount(), 0u);
    }
}

// A conversion that meets a field of the wrong kind (the tree's bad cast, a standard exception) fails
// with the engine's invalid-project error naming the file and the cause, and the caller's tree is as
// it was; an engine error of the conversion passes unchanged.
TEST_F(ProjectFilesTest, AFailedConversionIsTheEnginesErrorNamingTheFile) {
    WriteBinaryProject(File("old.dr"), "DR = { VersionNumber = 5 }");
    // Starts from the installed set and swaps one service, so the others stay as they are. The
    // file's version 5 is what makes Open call it.
    SessionHooks hooks = GetSessionHooks();
    hooks.upgradeProject = [](DREditor&) { throw TreeBadCast("int_storage_class"); };
    (void)InstallSessionHooks(hooks);
    NodePtr tree;
    EXPECT_EQ(OpenInto(tree, File("old.dr")), "KV_X DVer -45013");
    EXPECT_EQ(tree->AsMultiNode()->ChildCount(), 0u);
    std::string text;
    try {
        // Opened a second time without the helper, because the message text is needed and not just
        // the code. The first refusal left the tree empty, so it can be used again.
        ProjectFile::Open(*tree->AsMultiNode(), FileSpec(File("old.dr")), FileSpec(), AVUndoAccessor());
    } catch (const KV_X& error) {
        text = error.what();
    }
    EXPECT_NE(text.find(File("old.dr")), std::string::npos) << text;
    EXPECT_NE(text.find("int_storage_class"), std::string::npos) << text;
    // An error that is already the engine's own must keep its code: -45001 has to come out, not
    // the -45013 that wraps a foreign exception.
    hooks.upgradeProject = [](DREditor&) { throw KV_X(kDomainDVD, -45001); };
    (void)InstallSessionHooks(hooks);
    EXPECT_EQ(OpenInto(tree, File("old.dr")), "KV_X DVer -45001");
}

TEST_F(ProjectFilesTest, CreateWritesVersionTwelveAndTheCacheSettings) {
    NodePtr tree(new AVTree(InternName("DR")));
    ProjectFile::Create(*tree->AsMultiNode(), FileSpec(File("new.dr")), FileSpec(File("tmp")),
                        AVUndoAccessor());
    DREditor root(tree->AsMultiNode(), AVUndoAccessor());
    EXPECT_EQ(root.GetVersionNumber(), 12u);
    // The folder passed as the third argument is stored in the project as its temp folder.
    EXPECT_EQ(root.GetTempFolder().GetPath(), File("tmp"));
    EXPECT_TRUE(Exists(File("Cache")));
    // The cache table of a new project.
    const std::string cache = roottest::TreeText(*roottest::NodeAt(tree, {"Cache"}));
    // Each setting is searched for as a piece of the text, so the order of the fields does not
    // matter, but their spelling and spacing do.
    for (const char* row :
         {"FileExtension = \"bmp\"", "Creator = 825373492", "Type = 1198421867", "MinDiskSize = 80000000",
          "MaxDiskSize = 100000000", "MinRamSize = 8000000", "MaxRamSize = 10000000", "Initialized = true"})
        EXPECT_NE(cache.find(row), std::string::npos) << row << "\n" << cache;
    // The file holds the tree: opened again it is version 12 with the same cache.
    NodePtr again;
    ASSERT_EQ(OpenInto(again, File("new.dr")), "no error");
    // Comparing the full text of both trees would also show a field that Create set in memory
    // without writing it to the file.
    EXPECT_EQ(roottest::TreeText(*again), roottest::TreeText(*tree));
}

TEST_F(ProjectFilesTest, CreateOverAnExistingFileLeavesItUntouched) {
    WriteBytes(File("old.dr"), "precious");
    NodePtr tree(new AVTree(InternName("DR")));
    EXPECT_EQ(RaisedBy([&] {
                  ProjectFile::Create(*tree->AsMultiNode(), FileSpec(File("old.dr")), FileSpec(),
                                      AVUndoAccessor());
              }),
              "FileError -45007 [" + File("old.dr") + "]");
    // The content is compared, not just the file's presence: a create that truncated the file
    // before refusing would fail here.
    EXPECT_EQ(ReadBytes(File("old.dr")), "precious");
    EXPECT_FALSE(Exists(File("Cache")));
}

TEST_F(ProjectFilesTest, FailedCreateLeavesNoFileAndNoCache) {
    // A drive too small for the project tree: the write fails after the file and cache were made.
    win32::DriveConfig small = Config();
    // The other settings are copied from the normal drive, so the 16 bytes of room are what makes
    // this create fail.
    small.capacityBytes = 16;
    MapExtraDrive('U', small, "small");
    NodePtr tree(new AVTree(InternName("DR")));
    const std::string outcome = RaisedBy([&] {
        ProjectFile::Create(*tree->AsMultiNode(), FileSpec("U:\\p.dr"), FileSpec(), AVUndoAccessor());
    });
    // Only the failure is checked, not its code, as the test is about what is left behind.
    EXPECT_NE(outcome, "no error");
    EXPECT_FALSE(std::filesystem::exists(top_ / "small" / "p.dr"));
    EXPECT_FALSE(std::filesystem::exists(top_ / "small" / "Cache"));
}

TEST_F(ProjectFilesTest, SaveThenOpenGivesTheSameTree) {
    NodePtr tree(new AVTree(InternName("DR")));
    ProjectFile::Create(*tree->AsMultiNode(), FileSpec(File("p.dr")), FileSpec(), AVUndoAccessor());
    DREditor root(tree->AsMultiNode(), AVUndoAccessor());
    root.GetOverview().SetStyleName("Saved");
    PGCEditor pgc = root.AppendPGC();
    pgc.SetUserName("Movie");
    ProjectFile::Save(root);
    NodePtr again;
    ASSERT_EQ(OpenInto(again, File("p.dr")), "no error");
    EXPECT_EQ(roottest::TreeText(*again), roottest::TreeText(*tree));
    // A shorter tree replaces the longer one completely.
    root.GetPGCArray().EraseChildAt(0);
    // Saving less over more is the case where a save that did not truncate the file would leave
    // old bytes behind the new tree.
    ProjectFile::Save(root);
    ASSERT_EQ(OpenInto(again, File("p.dr")), "no error");
    EXPECT_EQ(roottest::TreeText(*again), roottest::TreeText(*tree));
    // An editor bound to no tree has nothing to save, and that counts as success, not as an error.
    DREditor unbound;
    EXPECT_EQ(RaisedBy([&] { ProjectFile::Save(unbound); }), "no error");
}

TEST_F(ProjectFilesTest, ReadOnlyFileOpensAsTemporaryCopyInAnEmptiedFolder) {
    std::filesystem::create_directories(Host() / "work" / "show");
    WriteBinaryProject(File("show/p.dr"), "DR = { VersionNumber = 12 }");
    MakeReadOnly(File("show/p.dr"));
    // A folder of that name left from an earlier session.
    const std::string base = File("base");
    // The temporary copy's folder is named after the folder that holds the project file, here
    // "show". A file and a subfolder are planted in it, since emptying has to remove both kinds.
    std::filesystem::create_directories(Host() / "work/base/SS0/0000Tesmar/show/Sources");
    WriteBytes(File("base/SS0/0000Tesmar/show/stale.txt"), "old");
    NodePtr tree;
    ASSERT_EQ(OpenInto(tree, File("show/p.dr"), base), "no error");
    DREditor root(tree->AsMultiNode(), AVUndoAccessor());
    EXPECT_TRUE(root.IsTemporaryCopy());
    // With the base T:\work\base, the project T:\work\show\p.dr gets the project folder
    // T:\work\base\SS0\0000Tesmar\show.
    EXPECT_EQ(root.GetProjectFolder().GetPath(), File("base\\SS0\\0000Tesmar\\show"));
    EXPECT_FALSE(Exists(File("base/SS0/0000Tesmar/show/stale.txt")));
    EXPECT_FALSE(Exists(File("base/SS0/0000Tesmar/show/Sources")));
    EXPECT_TRUE(Exists(File("base/SS0/0000Tesmar/show/Cache")));
    // The cache goes to the copy's folder, and the read-only project's own folder gets nothing
    // new.
    EXPECT_FALSE(Exists(File("show/Cache")));
    // A writable file is no temporary copy.
    WriteBinaryProject(File("w.dr"), "DR = { VersionNumber = 12 }");
    // The same base folder is passed again, so the file's permission is the only thing that
    // decides whether a copy is made.
    ASSERT_EQ(OpenInto(tree, File("w.dr"), base), "no error");
    EXPECT_FALSE(DREditor(tree->AsMultiNode(), AVUndoAccessor()).IsTemporaryCopy());
}

TEST_F(ProjectFilesTest, ReadOnlyFileInAVolumeRootGetsAFreshFolderAndEmptiesNothing) {
    WriteBinaryProject("T:\\root.dr", "DR = { VersionNumber = 12 }");
    MakeReadOnly("T:\\root.dr");
    // What emptying by the root's (empty) name would reach: the engine folder itself.
    std::filesystem::create_directories(Host() / "work/base/SS0/0000Tesmar/Project");
    WriteBytes(File("base/SS0/0000Tesmar/keep.txt"), "other project");
    WriteBytes(File("base/SS0/0000Tesmar/Project/keep.txt"), "other project");
    NodePtr tree;
    ASSERT_EQ(OpenInto(tree, "T:\\root.dr", File("base")), "no error");
    DREditor root(tree->AsMultiNode(), AVUndoAccessor());
    EXPECT_TRUE(root.IsTemporaryCopy());
    // A volume root has no folder name to take over, so "Project" is used. That name is taken
    // here, and the copy gets Project_1 instead of emptying the folder it found.
    EXPECT_EQ(root.GetProjectFolder().GetPath(), File("base\\SS0\\0000Tesmar\\Project_1"));
    EXPECT_TRUE(Exists(File("base/SS0/0000Tesmar/keep.txt")));
    EXPECT_TRUE(Exists(File("base/SS0/0000Tesmar/Project/keep.txt")));
}

TEST_F(ProjectFilesTest, FolderGettersCreateWhatTheyReturn) {
    NodePtr tree(new AVTree(InternName("DR")));
    DREditor root(tree->AsMultiNode(), AVUndoAccessor());
    // Neither this folder nor the temp folder below exists yet, so each getter has to make the
    // missing parents along with its own folder.
    root.SetProjectFile(FileSpec(File("deep/er/p.dr")));
    root.SetTempFolder(FileSpec(File("t/emp")));
    // The first four getters work below the project file's folder, the last two below the temp
    // folder.
    const struct {
        FileSpec (*getter)(DREditor&);
        const char* path;
    } rows[] = {
        {&ProjectFolders::Menus, "deep/er/Sources/Menus"}, {&ProjectFolders::Video, "deep/er/Sources/Video"},
        {&ProjectFolders::Cache, "deep/er/Cache"},         {&ProjectFolders::Jacket, "deep/er/JACKET_P"},
        {&ProjectFolders::Transcodes, "t/emp/Transcodes"}, {&ProjectFolders::TempBuilds, "t/emp/TempBuilds"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        std::string expected = File(row.path);
        EXPECT_EQ(row.getter(root).GetPath(), expected);
        EXPECT_TRUE(std::filesystem::is_directory(HostOf(expected)));
    }
    // A stored project folder wins over the file's folder.
    root.SetProjectFolder(FileSpec(File("elsewhere")));
    // The file is still in deep\er, yet the result lies below "elsewhere", so the stored folder is
    // asked first.
    EXPECT_EQ(ProjectFolders::Sources(root).GetPath(), File("elsewhere\\Sources"));
}

TEST_F(ProjectFilesTest, EngineTempFolderFallsBackToTheSystemTemporaryFolder) {
    // What the engine makes in the system temporary folder goes with the test's folder.
    const outsidetool::TemporaryRoot root(Host() / "tmproot");
    // Read only after the temporary root above is in place, so the path is the one the engine will
    // get during this test.
    const std::string system = GetTempFolderSpec().GetPath();
    const std::string expected = GetTempFolderSpec().GetChild("SS0").GetChild("0000Tesmar").GetPath();
    EXPECT_EQ(EngineTempFolder::Get(FileSpec()).GetPath(), expected);
    // A base folder that does not exist is treated like none given: the result is the system
    // folder's path.
    EXPECT_EQ(EngineTempFolder::Get(FileSpec(File("missing"))).GetPath(), expected);
    // The last character is left off so that a closing separator does not spoil the search.
    EXPECT_NE(expected.find(system.substr(0, system.size() - 1)), std::string::npos);
    EXPECT_EQ(EngineTempFolder::Get(FileSpec(Folder())).GetPath(), File("SS0\\0000Tesmar"));
}

// Engines in several processes reach the same folders of the system temporary folder at once.
// Threads stand in for them here: each round they make the same missing folders together, and
// one that finds a folder another made between its look and its make takes it as made.
TEST_F(ProjectFilesTest, FoldersMadeByAnotherEngineAtTheSameMomentCountAsMade) {
    // Whether two threads collide depends on timing, so the race is run 60 times to give it a fair
    // chance to happen.
    constexpr int kRounds = 60;
    constexpr int kMakers = 4;
    std::atomic<int> failures{0};
    std::string firstFailure;
    std::mutex failureMutex;
    for (int round = 0; round < kRounds; ++round) {
        // Each round needs a base of its own, because folders made in one round would no longer be
        // missing in the next.
        const std::string base = File("race" + std::to_string(round));
        // The base must exist beforehand, or EngineTempFolder::Get would fall back to the system
        // temporary folder and the check below would look in the wrong place.
        std::filesystem::create_directories(HostOf(base));
        // Holds the threads until the last of the four has arrived, then lets them go together. A
        // latch cannot be reset, so each round makes a new one.
        std::latch start(kMakers);
        std::vector<std::thread> makers;
        for (int m = 0; m < kMakers; ++m) {
            makers.emplace_back([&] {
                start.arrive_and_wait();
                // An exception that left the thread function would end the whole test program, so
                // it is caught here and reported after the join.
                try {
                    (void)EngineTempFolder::Get(FileSpec(base)); // each folder below a folder that exists
                    CreateFolderTree(base + "\\deep\\er\\est");  // every missing folder of a path
                    FileSpec(base + "\\above\\the\\file").CreateFolderTree(); // the folders above
                } catch (const std::exception& error) {
                    std::lock_guard lock(failureMutex);
                    // fetch_add returns the count before the addition, so only the first failure
                    // sees 0 and stores its text. The lock keeps that write from overlapping
                    // another thread's.
                    if (failures.fetch_add(1) == 0) firstFailure = error.what();
                }
            });
        }
        // The threads hold references to this round's base and latch, so they must finish before
        // the round ends. Joining also means the checks below see finished work.
        for (std::thread& maker : makers) maker.join();
        EXPECT_TRUE(Exists(base + "\\SS0\\0000Tesmar"));
        EXPECT_TRUE(Exists(base + "\\deep\\er\\est"));
        EXPECT_TRUE(Exists(base + "\\above\\the"));
        // The last part of the path is taken as a file name, so only the folders above it are
        // made.
        EXPECT_FALSE(Exists(base + "\\above\\the\\file"));
    }
    EXPECT_EQ(failures.load(), 0) << firstFailure;
}

TEST_F(ProjectFilesTest, ReleaseRunsTheDecoderThenTheTranscoderRelease) {
    std::vector<std::string> calls;
    SessionHooks hooks;
    hooks.releaseDecoderFactories = [&] { calls.push_back("decoders"); };
    hooks.releaseTranscoders = [&] {
        calls.push_back("transcoders");
        return -101; // not looked at
    };
    // These hooks refer to the local list, so the empty set installed further down also takes them
    // out of use before the list goes.
    InstallSessionHooks(hooks);
    ReleaseEngineServices();
    // The order is part of the check: decoder factories go first, transcoders second.
    EXPECT_EQ(calls, (std::vector<std::string>{"decoders", "transcoders"}));
    InstallSessionHooks(SessionHooks());
    ReleaseEngineServices(); // nothing installed: nothing to release
}

} // namespace project_files_test
