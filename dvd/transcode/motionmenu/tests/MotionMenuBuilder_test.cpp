// The motion-menu builder over the real transcoder plug-in: a whole build from Step to a file that
// ffmpeg decodes strictly, a rebuild after Invalidate, a cancel, and the errors of a missing plug-in
// and an unwritable folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "dvd/model/DREditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/mpeg/MPEGMapBuilder.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/transcode/motionmenu/MotionMenuBuilder.h"
#include "dvd/transcode/pipes/EncoderFilter.h"
#include "dvd/transcode/pipes/TranscoderRegistry.h"
#include "dvd/transcode/tests/DshowTestSupport.h"

using MotionMenu::MotionItemInfo;
using MotionMenu::MotionMenuBuilder;

namespace {

// The moving background of the menus of these tests.
MotionItemInfo Background() {
    MotionItemInfo item;
    item.name = "background";
    item.width = 720;
    item.height = 576;
    item.end = 10.0;
    item.source = FileSpec("T:\\media\\moving.mpg");
    return item;
}

class MotionBuilder : public dshowtest::GraphDrive {
protected:
    void SetUp() override {
        GraphDrive::SetUp();
        for (const char* tool : {"ffmpeg", "ffprobe"})
            ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is missing (scripts/packages.txt)";
        std::filesystem::create_directories(Host() / "app" / "TranscoderPlugins");
        std::filesystem::copy_file(PLUGIN_CORVANEMPEGVIDEO, Host() / "app" / "TranscoderPlugins" / "mpv.dll");
        std::filesystem::create_directories(Host() / "Menus");
        manager_ = std::make_unique<TesmarCompositor::CompositorMgr>();
        manager_->Initialize();
        // 0.6 s of 25 fps video: shorter than the menu, so it loops.
        Make("moving.mpg", "-f lavfi -i testsrc=size=96x64:rate=25:duration=0.6",
             "-c:v mpeg2video -q:v 3 -f vob");
    }
    void TearDown() override {
        builder_.reset();
        manager_.reset();
        (void)DestroyTranscoderRegistry();
        GraphDrive::TearDown();
    }
    // A builder with a current one-second PAL menu named "P" of the session file "SF".
    MotionMenuBuilder& Prepared() {
        builder_ = std::make_unique<MotionMenuBuilder>();
        builder_->project.ntsc = false;
        builder_->project.meanBitRate = 3000000;
        builder_->project.menusFolder = FileSpec("T:\\Menus");
        builder_->project.sessionFileName = "SF";
        builder_->Select(PGCEditor(), MenuCore::MenuEditor());
        builder_->current->SetMenuName("P");
        builder_->current->frameWidth = 720;
        builder_->current->frameHeight = 576;
        builder_->current->motionDuration = 1.0;
        builder_->current->motionItems = {Background()};
        return *builder_;
    }
    // A builder with the project's menu current, moved by the same background.
    MotionMenuBuilder& Selected(const PGCEditor& pgc, const MenuCore::MenuEditor& menu) {
        builder_ = std::make_unique<MotionMenuBuilder>();
        builder_->Select(pgc, menu);
        builder_->current->motionItems = {Background()};
        return *builder_;
    }
    // Steps as the driver does (yielding between steps so the graphs can deliver) until the
    // condition holds or 30 s pass.
    template <class Until> static void StepUntil(MotionMenuBuilder& builder, Until until) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!until() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            builder.Step();
        }
    }
    // Steps until done; the standard output of the steps.
    std::string RunToDone(MotionMenuBuilder& builder) {
        testing::internal::CaptureStdout();
        StepUntil(builder, [&] { return builder.IsDone(); });
        return testing::internal::GetCapturedStdout();
    }

    std::unique_ptr<TesmarCompositor::CompositorMgr> manager_;
    std::unique_ptr<MotionMenuBuilder> builder_;
};

TEST_F(MotionBuilder, BuildsTheMenuFileThatFfmpegDecodes) {
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    MakeHostFile("Menus/Video_P_SF.mpg", "an older file");
    MotionMenuBuilder& builder = Prepared();
    EXPECT_TRUE(builder.IsPaused());
    EXPECT_FALSE(builder.IsEncoding());
    testing::internal::CaptureStdout();
    builder.Step();
    const std::string first = testing::internal::GetCapturedStdout();
    EXPECT_NE(first.find("Start Building Motion Menu\n"), std::string::npos);
    EXPECT_TRUE(builder.IsEncoding());
    EXPECT_EQ(builder.current->frameRate, 25.0);
    EXPECT_EQ(builder.totalFrames, 25u);
    EXPECT_EQ(builder.encoder->params.Find(1)->Get(), 3000000);
    const std::string out = RunToDone(builder);
    ASSERT_TRUE(builder.IsDone());
    EXPECT_NE(out.find("Motion Menu Frame: 1 Pending: "), std::string::npos);
    EXPECT_NE(out.find("Finished Building Motion Menu\n"), std::string::npos);
    EXPECT_EQ(builder.framesDone, 25u);
    EXPECT_DOUBLE_EQ(builder.GetProgress(), 0.0); // no bound menu to report on
    EXPECT_FALSE(builder.encoder);
    EXPECT_FALSE(builder.fileStream);

    const std::string made = (Host() / "Menus" / "Video_P_SF.mpg").string();
    EXPECT_EQ(std::filesystem::file_size(made), uint64_t(builder.writtenLength));
    int status = -1;
    const std::string errors =
        outsidetool::Run("ffmpeg -nostdin -v error -err_detect crccheck+bitstream+explode "
                         "-xerror -threads 1 -i '" +
                             made + "' -f null - 2>&1",
                         &status);
    EXPECT_EQ(status, 0) << errors;
    const std::string frames = outsidetool::Run("ffprobe -v error -count_frames -show_entries "
                                                "stream=nb_read_frames,width,height -of default=nw=1 '" +
                                                made + "' 2>&1");
    EXPECT_NE(frames.find("nb_read_frames=25"), std::string::npos) << frames;
    EXPECT_NE(frames.find("width=720"), std::string::npos) << frames;
}

using streamobj::MapSummary;

TEST_F(MotionBuilder, TheMapRecordedWhileWritingIsTheMapOfTheFinishedFile) {
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    streamobj::Summary recorded;
    MotionMenuBuilder& builder = Prepared();
    builder.project.session = recorded.editor;
    builder.project.ntsc = true;
    builder.current->frameHeight = 480;
    testing::internal::CaptureStdout();
    builder.Step();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(builder.current->frameRate, 29.970029970029973);
    EXPECT_EQ(builder.totalFrames, 29u);
    RunToDone(builder);
    ASSERT_TRUE(builder.IsDone());
    streamobj::Summary direct;
    MPEGMapBuilder parser(direct.editor);
    parser.ParseFile(builder.written, Tickler());
    ASSERT_GT(direct.editor.GetStreamFileCount(), 0u);
    EXPECT_EQ(MapSummary(recorded.editor), MapSummary(direct.editor));
}

TEST_F(MotionBuilder, MpegOnePresetsOnlyForProjectTypeTwo) {
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    struct Row {
        int32_t type;
        bool ntsc;
        int32_t width;
        int32_t height;
    };
    const Row rows[] = {{2, true, 352, 240}, {2, false, 352, 288}, {0, true, 720, 480}, {1, false, 720, 576}};
    for (const Row& row : rows) {
        MotionMenuBuilder builder;
        builder.project.projectType = row.type;
        builder.project.ntsc = row.ntsc;
        builder.project.meanBitRate = 2500000;
        ASSERT_TRUE(builder.SetupEncoder());
        EXPECT_EQ(builder.encoder->params.Find(4)->Get(), row.width) << row.type;
        EXPECT_EQ(builder.encoder->params.Find(5)->Get(), row.height) << row.type;
        EXPECT_EQ(builder.encoder->params.Find(1)->Get(), 2500000) << row.type;
    }
}

TEST_F(MotionBuilder, InvalidateRestartsAtFrameZeroAndACancelAbortsWithoutDelay) {
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    MotionMenuBuilder& builder = Prepared();
    testing::internal::CaptureStdout();
    builder.Step();
    StepUntil(builder, [&] { return builder.framesDone >= 3; });
    testing::internal::GetCapturedStdout();
    ASSERT_GE(builder.framesDone, 3u);
    builder.Invalidate("p"); // the name ignoring case
    EXPECT_TRUE(builder.current->rebuildRequested);
    testing::internal::CaptureStdout();
    builder.Step();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Building Motion Menu Aborted!\nDelay before rebuilding Motion Menu: 15\n");
    EXPECT_FALSE(builder.IsEncoding());
    EXPECT_FALSE(builder.current->prepared);
    testing::internal::CaptureStdout();
    builder.Step();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(builder.framesDone, 0u);
    EXPECT_TRUE(builder.IsEncoding());

    // The driver's cancel: StopCurrent aborts without the delay line and forgets the compositor.
    testing::internal::CaptureStdout();
    builder.StopCurrent();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Building Motion Menu Aborted!\n");
    EXPECT_EQ(builder.current, nullptr);
    EXPECT_TRUE(builder.compositors.empty());
    EXPECT_EQ(pipestest::Raised([&] { builder.IsDone(); }), "KV_X KVer 1");
    EXPECT_EQ(pipestest::Raised([&] { builder.FindCompositor(1); }), "KV_X KVer 1");
}

// A PAL project T:\p.dr with the one-second menu of the session file "SF", played by the PGC "P".
struct MenuProject {
    MenuProject() {
        roottest::EnsurePrototypes();
        tree = roottest::ParseTree("DR = { PGC = [ P = { domain = \"VMGM\" } ]; sessionFiles = { SF = { "
                                   "SFType = 1; session = { CurrentVersion = 6 }; menu = { } } } }");
        root = DREditor(tree->AsMultiNode(), AVUndoAccessor());
        root.BindSchema(10);
        root.SetProjectFile(FileSpec("T:\\p.dr"));
        root.GetOverview().SetIsNTSC(false);
        root.GetTranscodeParams().SetMeanBitrate(3000000);
        root.GetTranscodeParams().SetSrcHDim(720);
        root.GetTranscodeParams().SetSrcVDim(576);
        pgc = root.GetPGCByName("P");
        root.GetSessionFileByName("SF").GetMenu(menu);
        menu.SetMotionDuration(1.0);
    }
    // Stream files of the live menu's session.
    uint32_t StreamCount() { return BasicSessionFileMgr(root, "SF").GetStreamCount(); }

    NodePtr tree;
    DREditor root;
    PGCEditor pgc;
    MenuCore::MenuEditor menu;
};

TEST_F(MotionBuilder, AFinishedBuildWritesTheSessionOfTheLiveMenuAndLiveEditsDoNotReachIt) {
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    MenuProject p;
    MotionMenuBuilder& builder = Selected(p.pgc, p.menu);
    testing::internal::CaptureStdout();
    builder.Step();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(builder.IsEncoding());
    // Named and placed by the project, not by the caller's record.
    EXPECT_EQ(builder.OutputPath().GetPath(), "T:\\Sources\\Menus\\Video_P_SF.mpg");
    EXPECT_EQ(builder.totalFrames, 25u);
    // Edits of the live menu after the load: the build renders its own copy.
    p.menu.SetMotionDuration(7.0);
    p.menu.SetCompiled(true);
    EXPECT_DOUBLE_EQ(builder.current->GetMenu().GetMotionDuration(), 1.0);
    EXPECT_FALSE(builder.current->GetMenu().GetCompiled());
    EXPECT_FALSE(builder.current->GetMenu().IsSameNode(p.menu));
    EXPECT_EQ(p.StreamCount(), 0u);
    p.menu.SetCompiled(false);
    RunToDone(builder);
    ASSERT_TRUE(builder.IsDone());
    EXPECT_EQ(builder.framesDone, 25u);
    EXPECT_TRUE(std::filesystem::exists(Host() / "Sources" / "Menus" / "Video_P_SF.mpg"));

    // The live menu: its session holds the map of the video, the subpicture and the highlight; the
    // motion duration is the video's; it is compiled.
    EXPECT_TRUE(p.menu.GetCompiled());
    EXPECT_NEAR(p.menu.GetMotionDuration(), 1.0, 0.05);
    BasicSessionFileMgr mgr(p.root, "SF");
    ASSERT_EQ(mgr.GetStreamCount(), 3u);
    DVDStream stream;
    mgr.OpenStreamByIndex(0, stream);
    EXPECT_NEAR(stream.GetDuration(), 1.0, 0.05);
    mgr.OpenStreamByIndex(1, stream);
    EXPECT_EQ(stream.GetName(), "SPU_P_SF.spu");
    mgr.OpenStreamByIndex(2, stream);
    EXPECT_EQ(stream.GetName(), "HLI_P_SF.hli");
    Stream::SessionFileEditor session;
    p.root.GetSessionFileByName("SF").GetSession(session);
    EXPECT_TRUE(session.GetSessionFileRef().IsEmpty());
}

TEST_F(MotionBuilder, ACancelledOrFailedBuildLeavesTheLiveMenuAsItWas) {
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    {
        MenuProject p;
        MotionMenuBuilder& builder = Selected(p.pgc, p.menu);
        testing::internal::CaptureStdout();
        builder.Step();
        StepUntil(builder, [&] { return builder.framesDone >= 3; });
        builder.StopCurrent();
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(p.menu.GetCompiled());
        EXPECT_DOUBLE_EQ(p.menu.GetMotionDuration(), 1.0);
        EXPECT_EQ(p.StreamCount(), 0u);
    }
    {
        // A "Menus" folder that cannot be written (a file stands in its place): the file stream's
        // error for a path it cannot reach, no file, and the menu is left as it was.
        MenuProject p;
        std::filesystem::remove_all(Host() / "Sources" / "Menus");
        MakeHostFile("Sources/Menus", "not a folder");
        MotionMenuBuilder& builder = Selected(p.pgc, p.menu);
        const std::string raised = pipestest::Raised([&] { builder.Step(); });
        EXPECT_EQ(raised, "KV_X DVer -16019");
        EXPECT_FALSE(builder.IsDone());
        builder.StopCurrent();
        EXPECT_FALSE(p.menu.GetCompiled());
        EXPECT_EQ(p.StreamCount(), 0u);
        EXPECT_TRUE(std::filesystem::is_regular_file(Host() / "Sources" / "Menus"));
    }
}

TEST_F(MotionBuilder, ErrorsOfTheBuild) {
    {
        // No plug-in registry.
        MotionMenuBuilder& builder = Prepared();
        EXPECT_EQ(pipestest::Raised([&] { builder.Step(); }), "KV_X KVer 1");
    }
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    {
        // A folder that cannot be written: the file layer's error.
        MotionMenuBuilder& builder = Prepared();
        builder.project.menusFolder = FileSpec("T:\\NoSuchFolder");
        EXPECT_EQ(pipestest::Raised([&] { builder.Step(); }).rfind("KV_X ", 0), 0u);
        EXPECT_FALSE(std::filesystem::exists(Host() / "NoSuchFolder" / "Video_P_SF.mpg"));
    }
    {
        // A menu without length fails its load.
        MotionMenuBuilder& builder = Prepared();
        builder.current->motionDuration = 0.0;
        EXPECT_EQ(pipestest::Raised([&] { builder.Step(); }), "KV_X DVer -19004");
    }
}

} // namespace

namespace {

TEST(MotionBuilderProject, TheMenusProjectGivesStandardTypeAndBitRate) {
    roottest::EnsurePrototypes();
    // Each row: the project's standard, type and bit rate.
    const struct {
        bool ntsc;
        eProjectType type;
        uint32_t meanBitRate;
    } rows[] = {{true, eProjectType(2), 1150000}, {false, eProjectType(0), 6000000}};
    for (const auto& row : rows) {
        roottest::Project p;
        p.editor.BindSchema(8);
        p.editor.GetOverview().SetIsNTSC(row.ntsc);
        p.editor.SetProjectType(row.type);
        p.editor.GetTranscodeParams().SetMeanBitrate(row.meanBitRate);
        MotionMenuBuilder builder;
        builder.project.ntsc = !row.ntsc;
        builder.project.projectType = 7;
        builder.Select(p.editor.AppendPGC(), MenuCore::MenuEditor());
        builder.ReadProjectSettings();
        EXPECT_EQ(builder.project.ntsc, row.ntsc);
        EXPECT_EQ(builder.project.projectType, int32_t(row.type));
        EXPECT_EQ(builder.project.meanBitRate, row.meanBitRate);
    }
    // A menu outside any project keeps what the caller gave; no menu at all is engine error 1.
    MotionMenuBuilder loose;
    loose.project.meanBitRate = 123;
    loose.Select(PGCEditor(), MenuCore::MenuEditor());
    loose.ReadProjectSettings();
    EXPECT_EQ(loose.project.meanBitRate, 123u);
    loose.StopCurrent();
    EXPECT_EQ(roottest::Outcome([&] { loose.ReadProjectSettings(); }), "KV_X KVer 1");
}

} // namespace
