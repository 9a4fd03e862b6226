// The session-file manager installed as the stream loader of the build preparation sweeps.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dvd/model/BuildHooks.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCStreamInfo.h"
#include "dvd/sessions/SessionFileBuildHook.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/tree/formats/TreeText.h"

namespace {

// Installs the manager's loader for one test and puts the hooks installed before back.
class BuildHookTest : public mgrtest::SessionMgrTest {
protected:
    void SetUp() override {
        SessionMgrTest::SetUp();
        saved_ = GetBuildHooks();
        InstallSessionFileMgrBuildHook();
    }
    void TearDown() override {
        InstallBuildHooks(saved_);
        SessionMgrTest::TearDown();
    }

    // Title set V whose title search pointers name P0 (no video track), then Psrc, whose one video
    // segment plays stream `streamID` of session file "Asf"; the project file is T:\proj\p.dvp.
    void MakeTitleSetProject(uint32_t streamID) {
        std::istringstream text(
            "DR = { PGC = [ P0 = { domain = \"VTS\"; vtsIDReference = \"V\"; track = [ Atrk = { trackType = "
            "\"AUDIO\" } ] },\n"
            "  Psrc = { domain = \"VTS\"; vtsIDReference = \"V\"; track = [ Vtrk = { trackType = \"VIDEO\"; "
            "Stream = [ Aseg = { pgcRelativeStartTime = 0.0; pgcRelativePlayTime = 5.0; streamRef = { SFRef "
            "= "
            "\"Asf\"; StreamID = " +
            std::to_string(streamID) +
            " } } ] } ] } ];\n"
            "  VTS = [ V = { VTS_PGCI_SRP = [ s0 = { bpIDReference = \"P0\" }, s1 = { bpIDReference = "
            "\"Psrc\" } "
            "] } ] }");
        tree_ = NodePtr(ParseAVTreeText(text));
        ASSERT_TRUE(tree_);
        root = DREditor(tree_->AsMultiNode(), AVUndoAccessor());
        root.BindSchema(10);
        root.SetProjectFile(FileSpec("T:\\proj\\p.dvp"));
    }

    // Stream 4 of "Asf": MPEG-map video of that system and aspect ratio.
    void AddVideoStream(uint32_t tvSystem, uint32_t aspectRatio) {
        SFEditor entry = root.GetSessionFilesSet().FindOrAdd("Asf");
        Stream::StreamFileEditor file;
        entry.AddStreamFile(4, file);
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        info.SetStreamClassType(static_cast<Stream::eStreamClassType>(0x10003));
        info.SetTVSystem(static_cast<eVideoFormatType>(tvSystem));
        info.SetAspectRatio(static_cast<eAspectRatioType>(aspectRatio));
    }

    DREditor root;

private:
    BuildHooks saved_;
    NodePtr tree_;
};

TEST_F(BuildHookTest, TheSweepsReadTheVideoOfAStreamThroughTheManager) {
    struct Row {
        uint32_t tvSystem;
        uint32_t aspect;
        bool isNTSC;
        bool not16x9;
    };
    const Row rows[] = {{2, 2, true, false}, {1, 1, false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tvSystem);
        MakeTitleSetProject(4);
        AddVideoStream(row.tvSystem, row.aspect);
        PGCEditor pgc = root.GetPGCByName("Psrc");
        bool isNTSC = !row.isNTSC;
        bool not16x9 = !row.not16x9;
        EXPECT_TRUE(PGCStreamInfo::GetPGCVideoAttributes(pgc, isNTSC, not16x9));
        EXPECT_EQ(isNTSC, row.isNTSC);
        EXPECT_EQ(not16x9, row.not16x9);
        // The loader's manager is gone; its session stays cached for the next stage.
        SessionFileMgrCache* cache = root.GetSessionFileMgrCache();
        ASSERT_NE(cache, nullptr);
        ASSERT_NE(cache->Find("Asf"), nullptr);
        EXPECT_EQ(cache->Find("Asf")->usageCount, 0);
    }
}

TEST_F(BuildHookTest, AStreamThatIsNotThereIsAFailedLoad) {
    MakeTitleSetProject(9);
    AddVideoStream(2, 2);
    EXPECT_EQ(testsupport::Raised([&] { LoadStreamVideoFacts(root, "Asf", 9); }), "KV_X DVer -19803");
    EXPECT_EQ(testsupport::Raised([&] { LoadStreamVideoFacts(root, "Zsf", 4); }), "KV_X DVer -19803");
    // The sweeps log the failed load and give up the search.
    PGCEditor pgc = root.GetPGCByName("Psrc");
    bool isNTSC = false;
    bool not16x9 = false;
    EXPECT_FALSE(PGCStreamInfo::GetPGCVideoAttributes(pgc, isNTSC, not16x9));
    // Without a stream the manager has no current stream: no facts.
    EXPECT_FALSE(LoadStreamVideoFacts(root, "Asf", 0).has_value());
}

TEST_F(BuildHookTest, InstallingKeepsTheOtherHooks) {
    BuildHooks hooks;
    hooks.addPGC = [](DREditor& project) { return project.AppendPGC(); };
    InstallBuildHooks(hooks);
    InstallSessionFileMgrBuildHook();
    EXPECT_TRUE(GetBuildHooks().addPGC);
    EXPECT_TRUE(GetBuildHooks().loadStreamVideo);
    EXPECT_FALSE(GetBuildHooks().placePGC);
}

} // namespace
