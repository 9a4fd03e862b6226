// The motion-menu frame size: the picture size of the project's MPEG encoding parameters; the
// motion-menu set-up of a menu chain over an ffmpeg clip ("MotionMenu.ini", the background clip,
// audio cut on the access units ffprobe lists), and the render wait over a scripted renderer.
#include "dvd/operations/engine/MenuBuildSteps.h"
#include "dvd/operations/media/MotionItemSource.h"
#include "dvd/operations/media/MotionMenuSetup.h"
#include "dvd/operations/streams/Tickler.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/tests/GOPClipSupport.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/Process.h"
#include "outside/win32/Threads.h"

namespace {

TEST(MotionMenuSetup, FrameSizeIsThePictureSizeOfTheEncoding) {
    roottest::EnsurePrototypes();
    // A fresh project: the encoding's defaults, an NTSC full picture.
    roottest::Project fresh;
    fresh.editor.BindSchema(8);
    uint32_t width = 1;
    uint32_t height = 1;
    GetProjectFrameSize(fresh.editor, width, height);
    EXPECT_EQ(width, 720u);
    EXPECT_EQ(height, 480u);

    const struct { uint32_t width, height; } rows[] = {{720, 576}, {352, 288}, {0, 0}, {0xFFFFFFFFu, 64}};
    for (const auto& row : rows) {
        roottest::Project p;
        p.editor.BindSchema(8);
        TranscodeParamsEditor params = p.editor.GetTranscodeParams();
        params.SetSrcHDim(row.width);
        params.SetSrcVDim(row.height);
        GetProjectFrameSize(p.editor, width, height);
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
    }
}

TEST(MotionMenuSetup, AnUnboundProjectIsTheEditorsError) {
    DREditor unbound;
    uint32_t width = 0;
    uint32_t height = 0;
    EXPECT_EQ(roottest::Outcome([&] { GetProjectFrameSize(unbound, width, height); }),
              "Use of invalid editor : DravelCore::DREditorBase");
}

// A menu chain "P" with a video track of one segment, and the 12.5-second menu of the session file
// "SF", whose background moves or not.
struct MenuChain {
    explicit MenuChain(bool moving) {
        roottest::EnsurePrototypes();
        tree = roottest::ReadProject(
            std::string("DR = { PGC = [ P = { domain = \"VMGM\" } ]; sessionFiles = { SF = "
                        "{ SFType = 1; menu = { MenuItems = [ Bg = { ImageLayer = { On = "
                        "true; IsMotion = ") +
            (moving ? "true" : "false") + " } } ] } } } }");
        root = DREditor(tree->AsMultiNode(), AVUndoAccessor());
        pgc = root.GetPGCByName("P");
        root.GetSessionFileByName("SF").GetMenu(menu);
        menu.SetMotionDuration(12.5);
        pgc.InsertEntryPointAtTime(0.0);
        segment = pgc.InsertTrackOfType(1, true).AppendSegment();
        segment.SetStreamName("Background");
        segment.SetPgcRelativeStartTime(3.0);
        segment.SetPgcRelativePlayTime(4.0);
    }
    NodePtr tree;
    DREditor root;
    PGCEditor pgc;
    MenuCore::MenuEditor menu;
    SegmentEditor segment;
};

TEST(MotionMenuSetup, AMovingMenuPlaysItsOwnVideoInSegmentZero) {
    MenuChain moving(true);
    ASSERT_TRUE(moving.menu.IsMotionMenu());
    MotionMenu::SetupFromTrack(moving.pgc, moving.menu, false);
    EXPECT_EQ(moving.segment.GetStreamName(), "MotionMenu");
    EXPECT_EQ(uint32_t(moving.segment.GetStreamClassType()), 0x10003u);
    EXPECT_EQ(moving.segment.GetPgcRelativeStartTime(), 0.0);
    EXPECT_EQ(moving.segment.GetPgcRelativePlayTime(), 12.5);

    // A still menu keeps its segment.
    MenuChain still(false);
    MotionMenu::SetupFromTrack(still.pgc, still.menu, true);
    EXPECT_EQ(still.segment.GetStreamName(), "Background");
    EXPECT_EQ(still.segment.GetPgcRelativeStartTime(), 3.0);
    EXPECT_EQ(still.segment.GetPgcRelativePlayTime(), 4.0);
}

} // namespace

namespace motion_chain_test {

// A menu chain on drive T: playing the ffmpeg-made 5 s clip (GOPs of 0.5 s) in its video track, with
// the menu of entry "Menu" (background item only) behind its highlight track; "MotionMenu.ini" and
// the host program in T:\app.
class MotionChainTest : public gopclip::MovieTest {
protected:
    void SetUp() override {
        MovieTest::SetUp();
        MakeHostFile("app/prog.exe", "program");
        win32::SetHostProgramPathForTesting("T:\\app\\prog.exe");
        movie.SetDomainType(2);
        MakeClip();
        project->AddSegment(video, clip.id, 0.0, clip.duration);
        SFEditor entry = project->editor.GetSessionFilesSet().AddNew();
        entry.SetSFType(static_cast<DravelCore::SFType>(1));
        menuName = entry.GetName();
        entry.GetMenu(menu);
        menu.AddBackgroundItem();
        movie.InsertTrackOfType(4, true).AppendSegment().GetStreamRef().SetSFRef(menuName);
    }
    void TearDown() override {
        menu = MenuCore::MenuEditor();
        win32::SetHostProgramPathForTesting("");
        MovieTest::TearDown();
    }
    // The background item shows stream `id` of the clip's entry, moving or not.
    void Background(uint32_t id, bool moving) {
        MenuCore::ImageLayerEditor layer;
        menu.GetMenuItem(0).GetImageLayer(layer);
        layer.SetOn(true);
        layer.SetIsMotion(moving);
        StreamRefEditor stream;
        layer.GetStream(stream);
        stream.SetSFRef(project->sfName);
        stream.SetStreamID(id);
    }
    // `seconds` of a 440 Hz tone as MPEG-1 Layer II at 44.1 kHz in a program stream, imported into
    // an entry of its own (another file than the clip's); ffprobe's packet times from the first in
    // `units`. The stream's unique id.
    uint32_t Tone(const std::string& name, double seconds) {
        toneEntry = project->editor.GetSessionFilesSet().AddNew().GetName();
        gopclip::Tone tone = gopclip::ImportTone(*project, (Host() / "proj" / name).string(),
                                                 "T:\\proj\\" + name, seconds, toneEntry);
        units = tone.units;
        return tone.id;
    }
    // A segment of the tone `id` in entry `entry` at the chain's start.
    void AddToneSegment(TrackEditor& track, const std::string& entry, uint32_t id, double play) {
        SegmentEditor segment = project->AddSegment(track, id, 0.0, play);
        segment.GetStreamRef().SetSFRef(entry);
    }
    double FirstUnitFrom(double seconds) const {
        for (double t : units)
            if (t >= seconds - 1e-9) return t;
        return -1.0;
    }
    double LastUnitUpTo(double seconds) const {
        double found = -1.0;
        for (double t : units)
            if (t <= seconds + 1e-9) found = t;
        return found;
    }
    // The chain's only audio track, new and empty.
    TrackEditor FreshAudioTrack() {
        TrackArray tracks = movie.GetTrackArray();
        for (uint32_t i = tracks.GetCount(); i-- > 0;)
            if (tracks.GetAt(i).GetTrackTypeCode() == 2) tracks.Erase(i);
        return movie.InsertTrackOfType(2, true);
    }
    double StreamDuration(const std::string& entry, uint32_t id) {
        BasicSessionFileMgr manager(project->editor, entry, id);
        return manager.GetStream().GetDuration();
    }

    MenuCore::MenuEditor menu;
    std::string menuName;
    std::string toneEntry; // of the last Tone
    std::vector<double> units;
};

TEST_F(MotionChainTest, TheIniFileGivesThirtySecondsAtMostAndFifteenWithoutBackgroundVideo) {
    project->AddStream({.id = 7, .classType = 0x10001, .tvSystem = 2, .duration = 45.0, .partFile = ""});
    project->AddStream({.id = 8, .classType = 0x20001, .tvSystem = 2, .duration = 45.0, .partFile = ""});
    // Without the file nothing changes; the answer is whether the chain moves.
    Background(7, true);
    menu.SetMotionDuration(4.0);
    EXPECT_DOUBLE_EQ(GetBackgroundVideoDuration(movie), 45.0);
    EXPECT_FALSE(SetupMotionMenuFromIni(movie)); // its segment plays no motion class yet
    EXPECT_DOUBLE_EQ(menu.GetMotionDuration(), 4.0);
    EXPECT_NE(video.GetSegmentAt(0).GetStreamName(), "MotionMenu");
    MakeHostFile("app/MotionMenu.ini", "[MotionMenu]\n");
    const struct {
        uint32_t background;
        double expected;
    } rows[] = {{7, 30.0}, {8, 15.0}, {clip.id, clip.duration}}; // 8: a still, no video
    for (const auto& row : rows) {
        SCOPED_TRACE(row.background);
        Background(row.background, true);
        EXPECT_TRUE(SetupMotionMenuFromIni(movie));
        EXPECT_DOUBLE_EQ(menu.GetMotionDuration(), row.expected);
        SegmentEditor segment = video.GetSegmentAt(0);
        EXPECT_EQ(segment.GetStreamName(), "MotionMenu");
        EXPECT_DOUBLE_EQ(segment.GetPgcRelativePlayTime(), row.expected);
        double extra = -1.0;
        EXPECT_EQ(GetMenuEndAction(movie, extra), 2u);
        CommandArray loop = movie.GetEntryPointAt(0).GetCellCommandArray();
        ASSERT_EQ(loop.GetCount(), 1u);
        EXPECT_EQ(loop.GetAt(0).GetComponents().GetSpecificCommand(), 2147483647u);
    }
}

TEST_F(MotionChainTest, ABackgroundOnlyMenuPlaysItsClipAndIsNotRendered) {
    Background(clip.id, true);
    StreamRefEditor reference = video.GetSegmentAt(0).GetStreamRef();
    reference.SetSFRef(menuName);
    reference.SetStreamID(1);
    video.GetSegmentAt(0).SetStreamClassType(static_cast<Stream::eStreamClassType>(0x10003));
    EXPECT_FALSE(MenuHasLayeredItems(menu));
    PointMotionMenuSegment(movie, menu);
    EXPECT_EQ(reference.GetSFRef(), project->sfName);
    EXPECT_EQ(reference.GetStreamID(), clip.id);
    BasicSessionFileMgr manager(project->editor, project->sfName, clip.id);
    EXPECT_EQ(uint32_t(video.GetSegmentAt(0).GetStreamClassType()), manager.GetStream().GetStreamClassType());
    EXPECT_TRUE(menu.GetCompiled());

    // With a text item the menu's own composited stream plays, and the menu is still to render.
    menu.SetCompiled(false);
    MenuCore::MenuItemEditor text = menu.AddMenuItem(PixelRect{}, false);
    MenuCore::TextLayerEditor layer;
    text.GetTextLayer(layer).SetOn(true);
    EXPECT_TRUE(MenuHasLayeredItems(menu));
    PointMotionMenuSegment(movie, menu);
    EXPECT_EQ(reference.GetSFRef(), menuName);
    EXPECT_EQ(reference.GetStreamID(), 1u);
    EXPECT_FALSE(menu.GetCompiled());
}

TEST_F(MotionChainTest, AudioIsCutToTheVideoSpanOnItsAccessUnits) {
    const uint32_t shortTone = Tone("short.mpg", 3.0);
    ASSERT_NE(shortTone, 0u);
    const std::string shortEntry = toneEntry;
    const double shortLength = StreamDuration(shortEntry, shortTone);
    const std::vector<double> shortUnits = units;
    const uint32_t longTone = Tone("long.mpg", 8.0);
    ASSERT_NE(longTone, 0u);
    const std::string longEntry = toneEntry;
    const std::vector<double> longUnits = units;
    // A title takes the clearing of the selected movie: it needs its title set.
    movie.SetVtsIDReference(project->editor.AppendVTS().GetName());
    const struct {
        bool longAudio;
        double esStart, play; // of the video segment
        double in, out;       // expected; in > out: the track is emptied
    } rows[] = {
        // Audio shorter than the video: it ends at its own length.
        {false, 0.0, 5.0, 0.0, shortLength},
        // Inside the audio: the first access unit from 1 s, the last one up to 3.5 s (ffprobe).
        {true, 1.0, 2.5, -1.0, -1.0},
        // The video plays past the audio's end: nothing is left.
        {false, 4.0, 1.0, 1.0, 0.0},
    };
    for (int domain : {2, 4}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::to_string(domain) + " " + std::to_string(row.esStart));
            movie.SetDomainType(domain);
            units = row.longAudio ? longUnits : shortUnits;
            double in = row.in;
            double out = row.out;
            if (in < 0.0) {
                in = FirstUnitFrom(row.esStart);
                out = LastUnitUpTo(row.esStart + row.play);
            }
            SegmentEditor picture = video.GetSegmentAt(0);
            picture.SetEsRelativeStart(row.esStart);
            picture.SetPgcRelativePlayTime(row.play);
            TrackEditor audio = FreshAudioTrack();
            AddToneSegment(audio, row.longAudio ? longEntry : shortEntry,
                           row.longAudio ? longTone : shortTone, 8.0);
            AlignAudioToVideoSegment(movie, audio);
            if (in > out) {
                EXPECT_EQ(audio.GetSegmentCount(), 0u);
                EXPECT_TRUE(audio.GetOverview().GetSelected());
                EXPECT_FALSE(video.GetOverview().GetSelected());
                continue;
            }
            ASSERT_EQ(audio.GetSegmentCount(), 1u);
            SegmentEditor sound = audio.GetSegmentAt(0);
            EXPECT_NEAR(sound.GetEsRelativeStart(), in, 2e-5); // ffprobe prints 90 kHz ticks in microseconds
            EXPECT_NEAR(sound.GetPgcRelativePlayTime(), out - in, 4e-5);
            EXPECT_NEAR(sound.GetPgcRelativeStartTime(), in - row.esStart, 2e-5);
        }
    }
}

TEST_F(MotionChainTest, AlignmentErrorsNameWhatIsMissing) {
    const uint32_t tone = Tone("tone.mpg", 2.0);
    ASSERT_NE(tone, 0u);
    TrackEditor audio = movie.InsertTrackOfType(2, true);
    PGCEditor unbound;
    EXPECT_EQ(mgrtest::Outcome([&] { AlignAudioToVideoSegment(unbound, audio); }), "KV_X DVer -37002");
    EXPECT_EQ(mgrtest::Outcome([&] { AlignAudioToVideoSegment(movie, video); }), "KV_X DVer -43003");
    EXPECT_EQ(mgrtest::Outcome([&] { AlignAudioToVideoSegment(movie, audio); }), "KV_X DVer -37019");
    AddToneSegment(audio, toneEntry, 99, 2.0);
    EXPECT_EQ(mgrtest::Outcome([&] { AlignAudioToVideoSegment(movie, audio); }), "KV_X DVer -43004");
    audio.GetSegmentAt(0).GetStreamRef().SetStreamID(tone);
    video.GetSegmentAt(0).GetStreamRef().SetStreamID(99);
    EXPECT_EQ(mgrtest::Outcome([&] { AlignAudioToVideoSegment(movie, audio); }), "KV_X DVer -43001");
}

// A renderer whose job ends as a row says; it records what the wait did.
class ScriptedRenderer final : public MotionMenu::Renderer {
public:
    enum class End { Done, Cancel, Limit, Throw };
    explicit ScriptedRenderer(End end) : end_(end) {}

    void Select(const PGCEditor& pgc, const MenuCore::MenuEditor&) override {
        selected = pgc.GetName();
        selections.push_back(selected);
    }
    void StopCurrent() override { ++stops; }
    void Step() override {
        stepTimes.push_back(std::chrono::steady_clock::now());
        stepClass = win32::GetPriorityClass();
        stepThread = win32::GetCurrentThreadPriority();
        if (end_ == End::Throw && stepTimes.size() == 3) throw KV_X(kDomainDVD, -19024);
    }
    bool IsDone() override { return end_ == End::Done && stepTimes.size() == 4; }
    bool IsBuilding() override { return building; }
    bool IsCancelled() override { return end_ == End::Cancel && stepTimes.size() == 2; }
    double GetProgress() override { return double(stepTimes.size()) / 10.0; }
    bool IsPaused() override { return pauses != 0; }
    void Pause() override { ++pauses; }
    void Resume() override { --pauses; }
    void Invalidate(const std::string& name) override { invalidated.push_back(name); }
    void Forget(const std::string& name) override { forgotten.push_back(name); }
    void SetTickler(Tickler* tickler) override { ticklers.push_back(tickler != nullptr); }

    std::string selected;
    int stops = 0;
    int pauses = 1;
    bool building = false;
    uint32_t stepClass = 0;
    int32_t stepThread = 0;
    std::vector<std::chrono::steady_clock::time_point> stepTimes;
    std::vector<std::string> invalidated, forgotten, selections;
    std::vector<bool> ticklers;

private:
    End end_;
};

TEST_F(MotionChainTest, TheRenderWaitRestoresBothPrioritiesOnEveryWayOut) {
    using End = ScriptedRenderer::End;
    const struct {
        End end;
        size_t steps;
        bool throws;
    } rows[] = {
        {End::Done, 4, false}, {End::Cancel, 2, false}, {End::Limit, 5, false}, {End::Throw, 3, true}};
    Background(clip.id, true);
    MenuCore::TextLayerEditor text;
    menu.AddMenuItem(PixelRect{}, false).GetTextLayer(text).SetOn(true);
    ASSERT_TRUE(win32::SetCurrentThreadPriority(win32::kThreadPriorityBelowNormal));
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.end));
        ScriptedRenderer renderer(row.end);
        const std::string outcome =
            mgrtest::Outcome([&] { RenderMotionMenuAndWait(movie, menu, 0.5, renderer); });
        EXPECT_EQ(outcome, row.throws ? "KV_X DVer -19024" : "no error");
        EXPECT_EQ(renderer.selected, movie.GetName());
        ASSERT_EQ(renderer.stepTimes.size(), row.steps);
        for (size_t i = 1; i < renderer.stepTimes.size(); ++i)
            EXPECT_GE(renderer.stepTimes[i] - renderer.stepTimes[i - 1], std::chrono::milliseconds(10));
        EXPECT_EQ(renderer.stepClass, win32::kHighPriorityClass);
        EXPECT_EQ(renderer.stepThread, win32::kThreadPriorityHighest);
        EXPECT_EQ(win32::GetPriorityClass(), win32::kNormalPriorityClass);
        EXPECT_EQ(win32::GetCurrentThreadPriority(), win32::kThreadPriorityBelowNormal);
        EXPECT_EQ(renderer.stops, 1);
        EXPECT_EQ(renderer.pauses, 1);
    }
    EXPECT_TRUE(win32::SetCurrentThreadPriority(win32::kThreadPriorityNormal));

    // A menu with nothing to render is never given to the renderer.
    menu.GetMenuItems().Erase(1);
    ScriptedRenderer idle(End::Done);
    RenderMotionMenuAndWait(movie, menu, 100.0, idle);
    EXPECT_TRUE(menu.GetCompiled());
    EXPECT_EQ(idle.selected, "");
    EXPECT_EQ(idle.pauses, 1);
}

TEST_F(MotionChainTest, InvalidatingAMenuWaitsForAnIdleRendererWhenAsked) {
    menu.SetCompiled(true);
    ScriptedRenderer renderer(ScriptedRenderer::End::Done);
    renderer.building = true;
    InvalidateMenu(movie, true, renderer);
    EXPECT_TRUE(renderer.invalidated.empty());
    EXPECT_TRUE(menu.GetCompiled());
    InvalidateMenu(movie, false, renderer);
    EXPECT_EQ(renderer.invalidated, std::vector<std::string>{movie.GetName()});
    EXPECT_FALSE(menu.GetCompiled());
    movie.SetDomainType(4);
    InvalidateMenu(movie, true, renderer);
    EXPECT_EQ(renderer.forgotten, std::vector<std::string>{movie.GetName()});
    PGCEditor unbound;
    InvalidateMenu(unbound, false, renderer);
    EXPECT_EQ(renderer.forgotten.size(), 1u);
}

TEST_F(MotionChainTest, TheRenderPassTakesEachUncompiledMotionMenuInOrderUntilACancel) {
    using End = ScriptedRenderer::End;
    Background(clip.id, true);
    MenuCore::TextLayerEditor text;
    menu.AddMenuItem(PixelRect{}, false).GetTextLayer(text).SetOn(true);
    // The chain plays the menu's own moving stream.
    StreamRefEditor reference = video.GetSegmentAt(0).GetStreamRef();
    reference.SetSFRef(menuName);
    reference.SetStreamID(1);
    video.GetSegmentAt(0).SetStreamClassType(static_cast<Stream::eStreamClassType>(0x10003));
    // A second chain playing the same menu.
    PGCEditor second;
    project->editor.AddPGC(second);
    second.AssignTree(movie.GetNode());
    std::vector<PGCEditor> chains;
    CollectMotionMenuPGCs(project->editor, chains);
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_TRUE(chains[0].IsSameNode(movie));
    const struct {
        End end;
        std::vector<std::string> selections;
    } rows[] = {
        {End::Done, {movie.GetName(), second.GetName()}},
        {End::Cancel, {movie.GetName()}}, // the later menu stays for the next build
    };
    for (const auto& row : rows) {
        ScriptedRenderer renderer(row.end);
        RenderMotionMenus(project->editor, Tickler(), renderer);
        EXPECT_EQ(renderer.selections, row.selections);
        // The pass's reporter is given first and taken back at its end.
        EXPECT_EQ(renderer.ticklers, (std::vector<bool>{true, false}));
    }
    // Compiled menus are not rendered again.
    menu.SetCompiled(true);
    ScriptedRenderer none(End::Done);
    RenderMotionMenus(project->editor, Tickler(), none);
    EXPECT_TRUE(none.selections.empty());
    DREditor unbound;
    EXPECT_EQ(mgrtest::Outcome([&] { RenderMotionMenus(unbound, Tickler(), none); }), "KV_X DVer -19001");
}

} // namespace motion_chain_test
