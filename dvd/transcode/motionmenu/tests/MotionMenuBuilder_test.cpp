// The motion-menu builder over the real transcoder plug-in: a whole build from Step to a file that
// ffmpeg decodes strictly, the render wait driving it, a rebuild after Invalidate, a cancel, and the
// errors of a missing plug-in and an unwritable folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/operations/tests/MotionSourceProject.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/compositor/CompositorMgr.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/mpeg/MPEGMapBuilder.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/transcode/motionmenu/MotionMenuBuilder.h"
#include "dvd/transcode/pipes/EncoderFilter.h"
#include "dvd/transcode/pipes/TranscoderRegistry.h"
#include "dvd/transcode/tests/DshowTestSupport.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "outside/win32/Process.h"
#include "outside/win32/Threads.h"

using MotionMenu::MotionMenuBuilder;

namespace {

class MotionBuilder : public dshowtest::GraphDrive {
protected:
    void SetUp() override {
        GraphDrive::SetUp();
        for (const char* tool : {"ffmpeg", "ffprobe"})
            ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is missing (scripts/packages.txt)";
        std::filesystem::create_directories(Host() / "app" / "TranscoderPlugins");
        std::filesystem::copy_file(PLUGIN_CORVANEMPEGVIDEO, Host() / "app" / "TranscoderPlugins" / "mpv.dll");
        manager_ = std::make_unique<TesmarCompositor::CompositorMgr>();
        manager_->Initialize();
        // 0.6 s of 25 fps video: shorter than the menu, so it loops.
        Make("moving.mpg", "-f lavfi -i testsrc=size=96x64:rate=25:duration=0.6",
             "-c:v mpeg2video -q:v 3 -f vob");
    }
    void TearDown() override {
        builder_.reset();
        menuProject_.reset();
        manager_.reset();
        (void)DestroyTranscoderRegistry();
        GraphDrive::TearDown();
    }
    // A builder with a current menu of the session file "SF" played by the PGC "P" (PAL unless
    // asked) of the project T:\p.dr: the menu has the items given and lasts `seconds`; the project
    // has the chains given and the media session V.
    MotionMenuBuilder& PreparedMenu(const std::string& items, const std::string& chains, bool ntsc,
                                    double seconds) {
        builder_.reset();
        const std::string text =
            "DR = { sessionFiles = { SF = { SFType = 1; session = { CurrentVersion = 6 }; "
            "menu = { motionDuration = " +
            std::to_string(seconds) + "; MenuItems = [ " + items +
            " ]; }; }; V = { SFType = 0; }; }; PGC = [ P = { domain = \"VMGM\" }" + chains + " ]; }";
        menuProject_ = std::make_unique<motionsource::TextProject>(text, 720, ntsc ? 480 : 576, "T:\\p.dr");
        EXPECT_TRUE(menuProject_->root) << text;
        menuProject_->editor.GetOverview().SetIsNTSC(ntsc);
        menuProject_->editor.GetTranscodeParams().SetMeanBitrate(3000000);
        builder_ = std::make_unique<MotionMenuBuilder>();
        builder_->Select(menuProject_->editor.GetPGCByName("P"), LiveMenu());
        return *builder_;
    }
    // A one-second menu whose background moves with stream 1 of V: T:\media\moving.mpg.
    MotionMenuBuilder& Prepared(bool ntsc = false) {
        PreparedMenu(motionsource::Item("Bg", 0, 0, 1, 1, motionsource::MovingImage("V", 1)), "", ntsc, 1.0);
        EXPECT_TRUE(menuProject_->AddStream("V", 1, 0x10001, 10.0, {"T:\\media\\moving.mpg"}));
        return *builder_;
    }
    // The project's own menu, which the build must leave alone until it has finished.
    MenuCore::MenuEditor LiveMenu() { return menuProject_->Menu("SF"); }
    // Stream files of the live menu's session.
    uint32_t LiveStreamCount() { return BasicSessionFileMgr(menuProject_->editor, "SF").GetStreamCount(); }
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
        debugcapture::Start();
        StepUntil(builder, [&] { return builder.IsDone(); });
        return debugcapture::Take();
    }

    // The builder's own lines of the standard output: without the map parser's sequence-header
    // lines, which come whenever the parser reaches the written data (at the latest as the chain
    // is deleted).
    static std::string BuilderLines(const std::string& out) {
        std::string kept;
        size_t from = 0;
        while (from < out.size()) {
            size_t to = out.find('\n', from);
            to = to == std::string::npos ? out.size() : to + 1;
            const std::string line = out.substr(from, to - from);
            if (line.find(" Sequence Header ") == std::string::npos) kept += line;
            from = to;
        }
        return kept;
    }

    std::unique_ptr<TesmarCompositor::CompositorMgr> manager_;
    std::unique_ptr<motionsource::TextProject> menuProject_;
    std::unique_ptr<MotionMenuBuilder> builder_;
};

TEST_F(MotionBuilder, BuildsTheMenuFileThatFfmpegDecodes) {
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    MakeHostFile("Sources/Menus/Video_P_SF.mpg", "an older file");
    MotionMenuBuilder& builder = Prepared();
    EXPECT_TRUE(builder.IsPaused());
    EXPECT_FALSE(builder.IsEncoding());
    debugcapture::Start();
    builder.Step();
    const std::string first = debugcapture::Take();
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
    EXPECT_DOUBLE_EQ(builder.GetProgress(), 1.0); // every frame of the menu is done
    EXPECT_FALSE(builder.encoder);
    EXPECT_FALSE(builder.fileStream);

    const std::string made = (Host() / "Sources" / "Menus" / "Video_P_SF.mpg").string();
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

TEST_F(MotionBuilder, TheRenderWaitBuildsAMenuOverATwoSecondClipAndPausesTheBuilderAgain) {
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    Make("two.mpg", "-f lavfi -i testsrc=size=96x64:rate=25:duration=2",
         "-c:v mpeg2video -q:v 3 -g 12 -f vob");
    // A text item over the moving background: the menu has to be composited, not played as the clip.
    MotionMenuBuilder& builder =
        PreparedMenu(motionsource::Item("Bg", 0, 0, 1, 1, motionsource::MovingImage("V", 1)) + ", " +
                         motionsource::Item("T", 0.1, 0.1, 0.4, 0.3, "TextLayer = { On = true; };"),
                     "", false, 2.0);
    ASSERT_TRUE(menuProject_->AddStream("V", 1, 0x10001, 2.0, {"T:\\media\\two.mpg"}));
    PGCEditor pgc = menuProject_->editor.GetPGCByName("P");
    pgc.InsertEntryPointAtTime(0.0);
    pgc.InsertTrackOfType(1, true).AppendSegment();
    MenuCore::MenuEditor menu = LiveMenu();
    MotionMenu::BuilderRenderer renderer(builder);
    ASSERT_TRUE(builder.IsPaused());
    RenderMotionMenuAndWait(pgc, menu, 100.0, renderer);
    EXPECT_TRUE(menu.GetCompiled());
    EXPECT_EQ(builder.current, nullptr);
    EXPECT_EQ(builder.pauseCount, 1);
    EXPECT_EQ(win32::GetPriorityClass(), win32::kNormalPriorityClass);
    EXPECT_EQ(win32::GetCurrentThreadPriority(), win32::kThreadPriorityNormal);
    SegmentEditor segment = pgc.GetVideoTrack().GetSegmentAt(0);
    EXPECT_EQ(segment.GetStreamName(), "MotionMenu");
    EXPECT_NEAR(segment.GetPgcRelativePlayTime(), 2.0, 1e-6);
    const std::string made = (Host() / "Sources" / "Menus" / "Video_P_SF.mpg").string();
    const std::string frames = outsidetool::Run("ffprobe -v error -count_frames -show_entries "
                                                "stream=nb_read_frames -of default=nw=1 '" +
                                                made + "' 2>&1");
    EXPECT_NE(frames.find("nb_read_frames=50"), std::string::npos) << frames;
}

// BT.601 studio-range luma of a 24-bit picture (blue, green, red bytes), top row first whichever
// way the rows lie in memory.
std::vector<double> LumaOf(WinPIPixmap* picture) {
    PixLock held(picture);
    std::vector<double> luma;
    const int32_t height = picture->GetHeight();
    for (int32_t y = 0; y < height; ++y) {
        const int32_t memoryRow = picture->IsTopDown() ? y : height - 1 - y;
        const uint8_t* row = picture->GetRowPointer(uint16_t(memoryRow));
        for (int32_t x = 0; x < picture->GetWidth(); ++x) {
            const uint8_t* p = row + 3 * x;
            luma.push_back(16.0 + (65.481 * p[2] + 128.553 * p[1] + 24.966 * p[0]) / 255.0);
        }
    }
    return luma;
}

double PsnrOf(const std::vector<double>& a, const std::vector<uint8_t>& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    const double mse = sum / double(a.size());
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

TEST_F(MotionBuilder, TwoMovingButtonsOverAMovingBackgroundMatchTheirCompositeAfterDecoding) {
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    // A one-second menu: one second of background, and less for the buttons (they loop).
    Make("bg.mpg", "-f lavfi -i testsrc2=size=176x144:rate=25:duration=1", "-c:v mpeg2video -q:v 2 -f vob");
    Make("a.mpg", "-f lavfi -i testsrc=size=96x64:rate=25:duration=0.6", "-c:v mpeg2video -q:v 2 -f vob");
    Make("b.mpg", "-f lavfi -i rgbtestsrc=size=96x64:rate=25:duration=0.6", "-c:v mpeg2video -q:v 2 -f vob");
    using motionsource::Item;
    using motionsource::Link;
    using motionsource::MovingThumb;
    const std::string items = Item("Bg", 0, 0, 1, 1, motionsource::MovingImage("V", 1)) + ", " +
                              Item("A", 0.1, 0.2, 0.4, 0.5, MovingThumb(0.0) + Link("Ca", "")) + ", " +
                              Item("B", 0.55, 0.5, 0.9, 0.85, MovingThumb(0.0) + Link("Cb", ""));
    const std::string chains = ", " + motionsource::Chain("Ca", "V", 2, 0.0, 0.6, 0.0) + ", " +
                               motionsource::Chain("Cb", "V", 3, 0.0, 0.6, 0.0);
    MotionMenuBuilder& builder = PreparedMenu(items, chains, false, 1.0);
    EXPECT_TRUE(menuProject_->AddStream("V", 1, 0x10001, 1.0, {WinOf("bg.mpg")}));
    EXPECT_TRUE(menuProject_->AddStream("V", 2, 0x10001, 0.6, {WinOf("a.mpg")}));
    EXPECT_TRUE(menuProject_->AddStream("V", 3, 0x10001, 0.6, {WinOf("b.mpg")}));
    debugcapture::Start();
    builder.Step();
    debugcapture::Take();
    ASSERT_TRUE(builder.IsEncoding());
    ASSERT_EQ(builder.current->inputs.size(), 3u);
    RunToDone(builder);
    ASSERT_TRUE(builder.IsDone());
    const std::string made = (Host() / "Sources" / "Menus" / "Video_P_SF.mpg").string();

    // One ffmpeg run decodes the whole menu strictly (to nothing) and writes frame 20 (the buttons have
    // looped) as the decoder gives it, whose luma plane is compared below.
    constexpr int32_t kFrame = 20;
    const std::string raw = (Host() / "frame.yuv").string();
    int status = -1;
    const std::string errors = outsidetool::Run(
        "ffmpeg -nostdin -v error -y -err_detect crccheck+bitstream+explode -xerror -threads 1 -i '" + made +
            "' -f null - -vf 'select=eq(n\\," + std::to_string(kFrame) +
            ")' -frames:v 1 -f rawvideo -pix_fmt yuv420p '" + raw + "' 2>&1",
        &status);
    EXPECT_EQ(status, 0) << errors;
    const std::string frames = outsidetool::Run(
        "ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of default=nw=1 '" + made +
        "' 2>&1");
    EXPECT_NE(frames.find("nb_read_frames=25"), std::string::npos) << frames;
    ASSERT_EQ(status, 0);
    std::ifstream in(raw, std::ios::binary);
    std::vector<uint8_t> decoded(streamrest::ReadRest(in));
    ASSERT_EQ(decoded.size(), 720u * 576u * 3u / 2u);
    decoded.resize(720u * 576u);

    // The same frame composed again by a compositor of the same menu.
    MotionMenu::MotionMenuCompositor compositor(99);
    compositor.SetMenu(LiveMenu(), menuProject_->editor.GetPGCByName("P"), false, true);
    compositor.motionDuration = 1.0;
    compositor.Load();
    compositor.SetFrameRate(25.0);
    TesmarPipes::FrameQueue queue;
    compositor.output.queue = &queue;
    compositor.Start();
    debugcapture::Start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (int32_t(queue.size()) <= kFrame && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        compositor.Process(OpenTickler(), 1);
    }
    debugcapture::Take();
    ASSERT_GT(int32_t(queue.size()), kFrame);
    PluginEncoderPUBitmap* composed = nullptr;
    for (PluginEncoderPUBitmap* frame : queue)
        if (frame->frameNumber == kFrame) composed = frame;
    ASSERT_NE(composed, nullptr);
    ASSERT_EQ(composed->pixmap->GetWidth(), 720);
    ASSERT_EQ(composed->pixmap->GetHeight(), 576);
    const double psnr = PsnrOf(LumaOf(composed->pixmap), decoded);
    EXPECT_GE(psnr, 30.0);
    compositor.Stop();
    pipestest::DeleteFrames(queue);
}

using streamobj::MapSummary;

TEST_F(MotionBuilder, TheMapRecordedWhileWritingIsTheMapOfTheFinishedFile) {
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    MotionMenuBuilder& builder = Prepared(true);
    debugcapture::Start();
    builder.Step();
    debugcapture::Take();
    EXPECT_EQ(builder.current->frameRate, 29.970029970029973);
    EXPECT_EQ(builder.totalFrames, 29u);
    RunToDone(builder);
    ASSERT_TRUE(builder.IsDone());
    streamobj::Summary direct;
    MPEGMapBuilder parser(direct.editor);
    parser.ParseFile(builder.written, Tickler());
    ASSERT_GT(direct.editor.GetStreamFileCount(), 0u);
    // The recorded map reaches the live menu's session, ahead of its subpicture and highlight.
    Stream::SessionFileEditor recorded;
    menuProject_->editor.GetSessionFileByName("SF").GetSession(recorded);
    std::vector<std::string> recordedMap = MapSummary(recorded);
    ASSERT_GE(recordedMap.size(), size_t(direct.editor.GetStreamFileCount()));
    recordedMap.resize(direct.editor.GetStreamFileCount());
    EXPECT_EQ(recordedMap, MapSummary(direct.editor));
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
    debugcapture::Start();
    builder.Step();
    StepUntil(builder, [&] { return builder.framesDone >= 3; });
    debugcapture::Take();
    ASSERT_GE(builder.framesDone, 3u);
    builder.Invalidate("p"); // the name ignoring case
    EXPECT_TRUE(builder.current->rebuildRequested);
    debugcapture::Start();
    builder.Step();
    EXPECT_EQ(BuilderLines(debugcapture::Take()),
              "Building Motion Menu Aborted!\nDelay before rebuilding Motion Menu: 15\n");
    EXPECT_FALSE(builder.IsEncoding());
    EXPECT_FALSE(builder.current->prepared);
    debugcapture::Start();
    builder.Step();
    debugcapture::Take();
    EXPECT_EQ(builder.framesDone, 0u);
    EXPECT_TRUE(builder.IsEncoding());

    // The driver's cancel: StopCurrent aborts without the delay line and forgets the compositor.
    debugcapture::Start();
    builder.StopCurrent();
    EXPECT_EQ(BuilderLines(debugcapture::Take()), "Building Motion Menu Aborted!\n");
    EXPECT_EQ(builder.current, nullptr);
    EXPECT_TRUE(builder.compositors.empty());
    EXPECT_EQ(pipestest::Raised([&] { builder.IsDone(); }), "KV_X KVer 1");
    EXPECT_EQ(pipestest::Raised([&] { builder.FindCompositor(1); }), "KV_X KVer 1");
}

TEST_F(MotionBuilder, AFinishedBuildWritesTheSessionOfTheLiveMenuAndLiveEditsDoNotReachIt) {
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    MotionMenuBuilder& builder = Prepared();
    MenuCore::MenuEditor live = LiveMenu();
    debugcapture::Start();
    builder.Step();
    debugcapture::Take();
    ASSERT_TRUE(builder.IsEncoding());
    // Named and placed by the project, not by the caller's record.
    EXPECT_EQ(builder.OutputPath().GetPath(), "T:\\Sources\\Menus\\Video_P_SF.mpg");
    EXPECT_EQ(builder.totalFrames, 25u);
    // Edits of the live menu after the load: the build renders its own copy.
    live.SetMotionDuration(7.0);
    live.SetCompiled(true);
    EXPECT_DOUBLE_EQ(builder.current->GetMenu().GetMotionDuration(), 1.0);
    EXPECT_FALSE(builder.current->GetMenu().GetCompiled());
    EXPECT_FALSE(builder.current->GetMenu().IsSameNode(live));
    EXPECT_EQ(LiveStreamCount(), 0u);
    live.SetCompiled(false);
    RunToDone(builder);
    ASSERT_TRUE(builder.IsDone());
    EXPECT_EQ(builder.framesDone, 25u);
    EXPECT_TRUE(std::filesystem::exists(Host() / "Sources" / "Menus" / "Video_P_SF.mpg"));

    // The live menu: its session holds the map of the video, the subpicture and the highlight; the
    // motion duration is the video's; it is compiled.
    EXPECT_TRUE(live.GetCompiled());
    EXPECT_NEAR(live.GetMotionDuration(), 1.0, 0.05);
    BasicSessionFileMgr mgr(menuProject_->editor, "SF");
    ASSERT_EQ(mgr.GetStreamCount(), 3u);
    DVDStream stream;
    mgr.OpenStreamByIndex(0, stream);
    EXPECT_NEAR(stream.GetDuration(), 1.0, 0.05);
    mgr.OpenStreamByIndex(1, stream);
    EXPECT_EQ(stream.GetName(), "SPU_P_SF.spu");
    mgr.OpenStreamByIndex(2, stream);
    EXPECT_EQ(stream.GetName(), "HLI_P_SF.hli");
    Stream::SessionFileEditor session;
    menuProject_->editor.GetSessionFileByName("SF").GetSession(session);
    EXPECT_TRUE(session.GetSessionFileRef().IsEmpty());
}

TEST_F(MotionBuilder, ACancelledOrFailedBuildLeavesTheLiveMenuAsItWas) {
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    {
        MotionMenuBuilder& builder = Prepared();
        MenuCore::MenuEditor live = LiveMenu();
        debugcapture::Start();
        builder.Step();
        StepUntil(builder, [&] { return builder.framesDone >= 3; });
        builder.StopCurrent();
        debugcapture::Take();
        EXPECT_FALSE(live.GetCompiled());
        EXPECT_DOUBLE_EQ(live.GetMotionDuration(), 1.0);
        EXPECT_EQ(LiveStreamCount(), 0u);
    }
    {
        // A "Menus" folder that cannot be written (a file stands in its place): the file stream's
        // error for a path it cannot reach, no file, and the menu is left as it was.
        std::filesystem::remove_all(Host() / "Sources" / "Menus");
        MakeHostFile("Sources/Menus", "not a folder");
        MotionMenuBuilder& builder = Prepared();
        MenuCore::MenuEditor live = LiveMenu();
        const std::string raised = pipestest::Raised([&] { builder.Step(); });
        EXPECT_EQ(raised, "KV_X DVer -16019");
        EXPECT_FALSE(builder.IsDone());
        builder.StopCurrent();
        EXPECT_FALSE(live.GetCompiled());
        EXPECT_EQ(LiveStreamCount(), 0u);
        EXPECT_TRUE(std::filesystem::is_regular_file(Host() / "Sources" / "Menus"));
    }
}

// The output name is made of the project's PGC and session-file names: a name that would place or
// replace the file outside the project's "Menus" folder is refused before anything is removed or
// written, and the menu stays not compiled.
TEST_F(MotionBuilder, NamesThatLeaveTheMenusFolderAreRefused) {
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    struct Case {
        const char* pgc;
        const char* sessionFile;
        const char* raised;
    };
    const Case cases[] = {
        {"x\\..\\..\\..\\x", "SF", "FileError -16071 [T:\\Sources\\Menus\\Video_x\\..\\..\\..\\x_SF.mpg]"},
        {"a/b", "SF", "FileError -16071 [T:\\Sources\\Menus\\Video_a/b_SF.mpg]"},
        {"C:x", "SF", "FileError -16071 [T:\\Sources\\Menus\\Video_C:x_SF.mpg]"},
        {"P", "..\\..\\..\\y", "FileError -16071 [T:\\Sources\\Menus\\Video_P_..\\..\\..\\y.mpg]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raised);
        // The files the refused names point at (T:\\x_SF.mpg and T:\\y.mpg): they must stay as they were.
        MakeHostFile("x_SF.mpg", "kept");
        MakeHostFile("y.mpg", "kept");
        MotionMenuBuilder& builder = Prepared();
        MenuCore::MenuEditor live = LiveMenu();
        menuProject_->editor.GetPGCByName("P").GetNode()->Rename(c.pgc);
        menuProject_->editor.GetSessionFileByName("SF").GetNode()->Rename(c.sessionFile);
        EXPECT_EQ(pipestest::Raised([&] { builder.Step(); }), c.raised);
        EXPECT_FALSE(builder.IsDone());
        builder.StopCurrent();
        EXPECT_FALSE(live.GetCompiled());
        for (const char* kept : {"x_SF.mpg", "y.mpg"}) {
            std::ifstream in(Host() / kept);
            EXPECT_EQ(std::string(streamrest::ReadRest(in)), "kept") << kept;
        }
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Host()))
            if (entry.path().extension() == ".mpg" && entry.path().filename() != "moving.mpg" &&
                entry.path().filename() != "x_SF.mpg" && entry.path().filename() != "y.mpg")
                written.push_back(entry.path().string());
        EXPECT_TRUE(written.empty()) << written.front();
    }
}

// A drive that fills up as the last bytes of the menu's file are written: the build fails with the
// file's error and the menu is not marked compiled over a cut-off file.
TEST_F(MotionBuilder, AFileThatCannotBeWrittenToItsEndIsNotAFinishedMenu) {
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    // A first build gives the size of the file (the build is the same each time).
    RunToDone(Prepared());
    const std::filesystem::path made = Host() / "Sources" / "Menus" / "Video_P_SF.mpg";
    const uint64_t size = std::filesystem::file_size(made);
    uint64_t used = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Host()))
        if (entry.is_regular_file()) used += entry.file_size();
    // The next build removes the file first; the drive then has room for all of it but its last byte.
    win32::DriveConfig full = Config();
    full.capacityBytes = used - 1;
    ASSERT_TRUE(win32::MapDrive('T', full));
    MotionMenuBuilder& builder = Prepared();
    MenuCore::MenuEditor live = LiveMenu();
    debugcapture::Start();
    const std::string raised =
        pipestest::Raised([&] { StepUntil(builder, [&] { return builder.IsDone(); }); });
    debugcapture::Take();
    EXPECT_EQ(raised, "KV_X MFer -16006");
    EXPECT_LT(std::filesystem::file_size(made), size);
    EXPECT_FALSE(builder.IsDone());
    EXPECT_FALSE(live.GetCompiled());
    EXPECT_EQ(LiveStreamCount(), 0u);
    EXPECT_EQ(pipestest::Raised([&] { builder.StopCurrent(); }), "no error");
    EXPECT_FALSE(live.GetCompiled());
}

// A drive that fills up while the menu is encoded: the step fails with the write's error, and the
// abandoned build is cleaned up by StopCurrent, after which the menu can be selected again.
TEST_F(MotionBuilder, AStopAfterAFailedWriteCleansUp) {
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    MotionMenuBuilder& builder = Prepared();
    MenuCore::MenuEditor live = LiveMenu();
    uint64_t used = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Host()))
        if (entry.is_regular_file()) used += entry.file_size();
    win32::DriveConfig full = Config();
    full.capacityBytes = used + 4096;
    ASSERT_TRUE(win32::MapDrive('T', full));
    debugcapture::Start();
    const std::string raised =
        pipestest::Raised([&] { StepUntil(builder, [&] { return builder.IsDone(); }); });
    const std::string stopRaised = pipestest::Raised([&] { builder.StopCurrent(); });
    debugcapture::Take();
    EXPECT_EQ(raised, "KV_X DVer -16006");
    EXPECT_EQ(stopRaised, "no error");
    EXPECT_EQ(builder.current, nullptr);
    EXPECT_EQ(builder.encoder, nullptr);
    EXPECT_FALSE(live.GetCompiled());
    // With room on the drive again the same menu builds.
    ASSERT_TRUE(win32::MapDrive('T', Config()));
    builder.Select(menuProject_->editor.GetPGCByName("P"), live);
    RunToDone(builder);
    EXPECT_TRUE(live.GetCompiled());
}

TEST_F(MotionBuilder, ErrorsOfTheBuild) {
    {
        // No plug-in registry.
        MotionMenuBuilder& builder = Prepared();
        EXPECT_EQ(pipestest::Raised([&] { builder.Step(); }), "KV_X KVer 1");
    }
    ASSERT_EQ(CreateTranscoderRegistry(), 0);
    {
        // A project whose "Menus" folder cannot be made (a file stands in place of "Sources"): the
        // file layer's error for the folder, and no file.
        std::filesystem::remove_all(Host() / "Sources");
        MakeHostFile("Sources", "not a folder");
        MotionMenuBuilder& builder = Prepared();
        EXPECT_EQ(pipestest::Raised([&] { builder.Step(); }), "FileError -16019 [T:\\Sources\\Menus]");
        EXPECT_TRUE(std::filesystem::is_regular_file(Host() / "Sources"));
        std::filesystem::remove(Host() / "Sources");
    }
    {
        // A menu without length fails its load.
        MotionMenuBuilder& builder = Prepared();
        LiveMenu().SetMotionDuration(0.0);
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
    EXPECT_EQ(testsupport::Raised([&] { loose.ReadProjectSettings(); }), "KV_X KVer 1");
}

} // namespace
