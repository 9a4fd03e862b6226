// What the motion-menu renderer reads of a project's encoding, the motion-menu segment of a menu's
// program chain with its end action, loop and audio, and the render wait.
#include "dvd/operations/media/MotionMenuSetup.h"

#include <algorithm>
#include <string>

#include "dvd/files/SupportFiles.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/operations/media/MovieLookup.h"
#include "dvd/operations/media/TrackContent.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/streams/ChapterAlignment.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/session/streams/PGCTiming.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/transcode/motionmenu/MotionMenuBuilder.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/AuthoringMessages.h"
#include "outside/win32/Process.h"
#include "outside/win32/Threads.h"

namespace {

// Stream class of the motion-menu segment: the menu's own composited motion video.
constexpr uint32_t kMotionMenuClass = 0x10003;
enum : uint32_t { kUndoMenuEndAction = 93, kUndoMenuLoop = 95, kUndoClearEntryCells = 96 };
constexpr int32_t kSetupAudioTrack = 2;
// The menu's own composited motion stream in its session file.
constexpr uint32_t kComposedMotionStream = 1;
// Motion durations "MotionMenu.ini" gives: without background video, and the most a background gives.
constexpr double kIniDurationWithoutVideo = 15.0;
constexpr double kIniLongestDuration = 30.0;
// The wait between two steps of a render job.
constexpr uint32_t kRenderPollMs = 10;

const TesmarMessage& kSetupPGCNotValid = AuthoringMessages::kMenuLinkStyleErrors[2];       // -37002
const TesmarMessage& kSetupInvalidStreamRef = AuthoringMessages::kMenuLinkStyleErrors[19]; // -37019
const TesmarMessage& kSetupVideoStreamRequired = AuthoringMessages::kAuthoringErrors[2];   // -43001
const TesmarMessage& kSetupAudioTrackRequired = AuthoringMessages::kAuthoringErrors[4];    // -43003
const TesmarMessage& kSetupAudioStreamRequired = AuthoringMessages::kAuthoringErrors[5];   // -43004
// The session layer's code for a stream id its session file does not hold.
constexpr int32_t kSetupStreamDoesNotExist = -19803;

void EmptyCommands(CommandArray commands) {
    while (commands.GetCount() != 0) commands.Erase(commands.GetCount() - 1);
}

// The stream the segment names, opened through a manager; -37019 when the segment is missing or
// names no session file or stream, `missing` when the session file does not hold that stream.
BasicSessionFileMgr OpenNamedStream(DREditor& root, SegmentEditor& segment, const TesmarMessage& missing) {
    if (!segment.IsValid()) ThrowTesmarMessage(kSetupInvalidStreamRef);
    StreamRefEditor reference = segment.GetStreamRef();
    const std::string name = reference.GetSFRef();
    const uint32_t id = reference.GetStreamID();
    if (name.empty() || id == 0) ThrowTesmarMessage(kSetupInvalidStreamRef);
    BasicSessionFileMgr manager(root, name);
    try {
        manager.OpenStream(id);
    } catch (const KV_X& error) {
        if (error.GetError() != kSetupStreamDoesNotExist) throw;
    }
    if (manager.GetStream().IsEmpty()) ThrowTesmarMessage(missing);
    return manager;
}

// The first segment of the track; unbound without one.
SegmentEditor FirstSegmentOf(TrackEditor track) {
    if (!track.IsValid() || track.GetSegmentCount() == 0) return SegmentEditor();
    return track.GetFirstSegment();
}

// The process at high priority class and the calling thread at highest priority while it lives;
// both values of before come back when it goes, however the wait ends.
class RaisedPriorities {
public:
    RaisedPriorities() : class_(win32::GetPriorityClass()), thread_(win32::GetCurrentThreadPriority()) {
        (void)win32::SetPriorityClass(win32::kHighPriorityClass);
        (void)win32::SetCurrentThreadPriority(win32::kThreadPriorityHighest);
    }
    ~RaisedPriorities() {
        (void)win32::SetPriorityClass(class_);
        (void)win32::SetCurrentThreadPriority(thread_);
    }
    RaisedPriorities(const RaisedPriorities&) = delete;
    RaisedPriorities& operator=(const RaisedPriorities&) = delete;

private:
    uint32_t class_;
    int32_t thread_;
};

// Gives the renderer back the pause the wait released, however the wait ends.
class PauseAgain {
public:
    PauseAgain(MotionMenu::Renderer& renderer, bool released) : renderer_(renderer), released_(released) {}
    ~PauseAgain() {
        if (!released_) return;
        try {
            renderer_.Pause();
        } catch (...) {
            // A renderer without a job pauses without failing; nothing may leave a destructor.
        }
    }
    PauseAgain(const PauseAgain&) = delete;
    PauseAgain& operator=(const PauseAgain&) = delete;

private:
    MotionMenu::Renderer& renderer_;
    bool released_;
};

} // namespace

double MotionMenu::LoopPlayTime(PGCEditor& pgc, SegmentEditor& segment, double loop) {
    DREditor& root = GetDREditor(pgc);
    const StreamRefEditor reference = segment.GetStreamRef();
    if (reference.GetSFRef().empty()) return loop;
    BasicSessionFileMgr manager(root, reference.GetSFRef(), reference.GetStreamID());
    DVDStream& stream = manager.GetStream();
    if (stream.IsEmpty() || !stream.IsVideo() || !stream.IsDataAvailable()) return loop;
    const double start = segment.GetEsRelativeStart();
    // The whole video (or more) plays to the video's own end.
    if (!(loop < stream.GetDuration() - start)) return loop;
    // A seek lands on a group of pictures; its start is a cut between two groups. The one at or before
    // the loop's end, unless that is the video's start (a loop shorter than the first group).
    const double end = start + loop;
    if (!manager.SeekToTimeEx(end, nullptr)) return loop;
    double cut = manager.GetCurrentTime();
    if (cut > end && manager.PrevGOP() && manager.GetCurrentTime() > start) cut = manager.GetCurrentTime();
    return cut > start ? cut - start : loop;
}

void GetProjectFrameSize(DREditor& project, uint32_t& width, uint32_t& height) {
    TranscodeParamsEditor params = project.GetTranscodeParams();
    width = params.GetSrcHDim();
    height = params.GetSrcVDim();
}

void MotionMenu::SetupFromTrack(PGCEditor& pgc, MenuCore::MenuEditor& menu, bool keepStatic) {
    if (menu.IsMotionMenu()) {
        TrackEditor track = pgc.GetVideoTrack();
        if (track.IsValid() && track.GetSegmentCount() != 0) {
            SegmentEditor segment = track.GetSegmentAt(0);
            // Read from the segment's own stream, before it names the motion menu's.
            const double playTime = LoopPlayTime(pgc, segment, menu.GetMotionDuration());
            segment.SetStreamName("MotionMenu");
            segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(kMotionMenuClass));
            segment.SetPgcRelativeStartTime(0.0);
            segment.SetPgcRelativePlayTime(playTime);
        }
        SetMenuEndAction(pgc, PGCTiming::kEndPlain, 0.0);
        // A chain without entry points has nothing to loop to.
        if (pgc.GetEntryPointCount() != 0) SetMenuLoopCommand(pgc);
        // A menu plays as long as its overlays last.
        PGCTiming::ExtendOverlays(pgc, menu.GetMotionDuration());
        // An audio track without a segment has nothing to align (and would fail the alignment).
        TrackEditor audio = pgc.GetAudioTrack();
        if (audio.IsValid() && audio.GetSegmentCount() != 0) AlignAudioToVideoSegment(pgc, audio);
    } else if (keepStatic && !pgc.IsMotionMenu()) {
        SetMenuEndAction(pgc, PGCTiming::kEndHold, 0.0);
        ClearFirstEntryCellCommands(pgc);
    }
    GetDREditor(pgc).NotifySubtree();
}

namespace MotionMenu {

void BuilderRenderer::Select(const PGCEditor& pgc, const MenuCore::MenuEditor& menu) {
    builder_.Select(pgc, menu);
}
void BuilderRenderer::StopCurrent() {
    builder_.StopCurrent();
}
void BuilderRenderer::Step() {
    builder_.Step();
}
bool BuilderRenderer::IsDone() {
    return builder_.IsDone();
}
bool BuilderRenderer::IsBuilding() {
    return builder_.IsBuilding();
}
bool BuilderRenderer::IsCancelled() {
    return builder_.IsCancelled();
}
double BuilderRenderer::GetProgress() {
    return builder_.GetProgress();
}
bool BuilderRenderer::IsPaused() {
    return builder_.IsPaused();
}
void BuilderRenderer::Pause() {
    builder_.Pause();
}
void BuilderRenderer::Resume() {
    builder_.Resume();
}
void BuilderRenderer::Invalidate(const std::string& chainName) {
    builder_.Invalidate(chainName);
}
void BuilderRenderer::Forget(const std::string& chainName) {
    builder_.Forget(chainName);
}
void BuilderRenderer::SetTickler(Tickler* tickler) {
    builder_.progress = tickler;
}

Renderer& EngineRenderer() {
    static BuilderRenderer renderer(MotionMenuBuilder::Instance());
    return renderer;
}

} // namespace MotionMenu

bool SetupMotionMenuFromIni(PGCEditor& pgc) {
    if (pgc.IsValid() && pgc.IsMenu() && SupportFileExists("MotionMenu.ini")) {
        MenuCore::MenuEditor menu;
        MenuPGC::GetMenu(pgc, menu);
        if (menu.IsValid()) {
            menu.SetMotionThumbs(true);
            const double background = GetBackgroundVideoDuration(pgc);
            menu.SetMotionDuration(background == 0.0 ? kIniDurationWithoutVideo
                                                     : std::min(background, kIniLongestDuration));
            MotionMenu::SetupFromTrack(pgc, menu, pgc.IsMotionMenu());
        }
    }
    return pgc.IsValid() && pgc.IsMotionMenu();
}

double GetBackgroundVideoDuration(PGCEditor& pgc) {
    std::string sessionFile;
    uint32_t id = 0;
    if (!MenuPGC::GetBackgroundStreamRef(pgc, sessionFile, id)) return 0.0;
    BasicSessionFileMgr manager(GetDREditor(pgc), sessionFile, id);
    DVDStream& stream = manager.GetStream();
    return !stream.IsEmpty() && stream.IsVideo() ? stream.GetDuration() : 0.0;
}

bool MenuHasLayeredItems(MenuCore::MenuEditor& menu) {
    const uint32_t count = menu.GetMenuItemCount();
    for (uint32_t i = 1; i < count; ++i) {
        const MenuCore::MenuItemEditor item = menu.GetMenuItem(i);
        if (item.IsImageLayerOn() || item.IsTextLayerOn() || item.IsThumbLayerOn()) return true;
    }
    return false;
}

void PointMotionMenuSegment(PGCEditor& pgc, MenuCore::MenuEditor& menu) {
    if (!menu.IsBackgroundMotion()) return;
    SegmentEditor segment = pgc.GetVideoTrack().GetSegmentAt(0);
    StreamRefEditor reference = segment.GetStreamRef();
    if (MenuHasLayeredItems(menu)) {
        const std::string own = menu.GetParentEditor().GetName();
        if (reference.GetSFRef() != own) {
            reference.SetSFRef(own);
            reference.SetStreamID(kComposedMotionStream);
        }
        return;
    }
    MenuCore::ImageLayerEditor layer;
    StreamRefEditor background;
    menu.GetMenuItem(0).GetImageLayer(layer).GetStream(background);
    const std::string clip = background.GetSFRef();
    if (reference.GetSFRef() != clip) {
        BasicSessionFileMgr manager(GetDREditor(pgc), clip, background.GetStreamID());
        reference.SetSFRef(clip);
        reference.SetStreamID(background.GetStreamID());
        segment.SetStreamClassType(
            static_cast<Stream::eStreamClassType>(manager.GetStream().GetStreamClassType()));
    }
    // The clip plays as it is: a loop shorter than it ends with a whole group of pictures, and the
    // menu's sound is cut to match.
    const double asked = segment.GetPgcRelativePlayTime();
    const double played = MotionMenu::LoopPlayTime(pgc, segment, asked);
    if (played != asked) {
        segment.SetPgcRelativePlayTime(played);
        TrackEditor audio = pgc.GetAudioTrack();
        if (audio.IsValid() && audio.GetSegmentCount() != 0) AlignAudioToVideoSegment(pgc, audio);
    }
    menu.SetCompiled(true);
}

void AlignAudioToVideoSegment(PGCEditor& pgc, TrackEditor& audio) {
    if (!pgc.IsValid()) ThrowTesmarMessage(kSetupPGCNotValid);
    if (!audio.IsValid() || audio.GetTrackTypeCode() != kSetupAudioTrack)
        throw KV_X(kSetupAudioTrackRequired.GetDomain(), kSetupAudioTrackRequired.GetCode());
    DREditor& root = GetDREditor(pgc);
    SegmentEditor videoSegment = FirstSegmentOf(pgc.GetVideoTrack());
    SegmentEditor audioSegment = FirstSegmentOf(audio);
    BasicSessionFileMgr video = OpenNamedStream(root, videoSegment, kSetupVideoStreamRequired);
    BasicSessionFileMgr sound = OpenNamedStream(root, audioSegment, kSetupAudioStreamRequired);
    double v = videoSegment.GetEsRelativeStart();
    double w = v + videoSegment.GetPgcRelativePlayTime();
    if (videoSegment.GetStreamRef().GetSFRef() == audioSegment.GetStreamRef().GetSFRef()) {
        // One file: the audio's stream times run from its own start.
        const double offset = sound.GetStream().GetStartTime() - video.GetStream().GetStartTime();
        v -= offset;
        w -= offset;
    }
    const double duration = sound.GetStream().GetDuration();
    const bool hasData = sound.GetStream().IsDataAvailable();
    bool found = true;
    double in = std::clamp(v, 0.0, std::max(duration, 0.0));
    if (hasData) {
        found = sound.SeekToTimeEx(in, nullptr);
        if (found && sound.GetCurrentTime() < in) (void)sound.NextGOP();
        if (found) in = sound.GetCurrentTime();
    }
    double out = std::max(w, 0.0);
    if (out > duration) {
        out = duration;
    } else if (found && hasData) {
        found = sound.SeekToTimeEx(out, nullptr);
        // Back one access unit at a time; the stream's first one ends the walk.
        while (found && sound.GetCurrentTime() > out && sound.PrevGOP()) {
        }
        if (found) out = sound.GetCurrentTime();
    }
    if (!found || !(in < out)) {
        SelectTrack(root, pgc, audio, true, false);
        // The clearing acts on the selected movie: a menu's track is emptied here.
        if (pgc.IsTitle())
            TrackContent::ClearSelectedTracks(root, false);
        else
            audio.RemoveAllSegments();
        return;
    }
    audioSegment.SetEsRelativeStart(in);
    audioSegment.SetPgcRelativePlayTime(out - in);
    audioSegment.SetPgcRelativeStartTime(in - v);
}

void InvalidateMenu(PGCEditor& pgc, bool onlyWhenIdle) {
    InvalidateMenu(pgc, onlyWhenIdle, MotionMenu::EngineRenderer());
}

void InvalidateMenu(PGCEditor& pgc, bool onlyWhenIdle, MotionMenu::Renderer& renderer) {
    if (!pgc.IsValid()) return;
    if (!pgc.IsMenu()) {
        renderer.Forget(pgc.GetName());
        return;
    }
    if (onlyWhenIdle && renderer.IsBuilding()) return;
    renderer.Invalidate(pgc.GetName());
    MenuCore::MenuEditor menu;
    MenuPGC::GetMenu(pgc, menu);
    if (menu.IsValid()) menu.SetCompiled(false);
}

void RenderMotionMenuAndWait(PGCEditor& pgc, MenuCore::MenuEditor& menu, double limit) {
    RenderMotionMenuAndWait(pgc, menu, limit, MotionMenu::EngineRenderer());
}

void RenderMotionMenuAndWait(PGCEditor& pgc, MenuCore::MenuEditor& menu, double limit,
                             MotionMenu::Renderer& renderer) {
    PointMotionMenuSegment(pgc, menu);
    if (menu.GetCompiled()) return;
    renderer.Select(pgc, menu);
    const bool released = renderer.IsPaused();
    if (released) renderer.Resume();
    // Declared first, so that the renderer pauses after the priorities are back.
    const PauseAgain pauseAgain(renderer, released);
    const RaisedPriorities raised;
    try {
        while (!renderer.IsDone()) {
            if (renderer.IsCancelled() || !(renderer.GetProgress() < limit)) break;
            (void)win32::SwitchToThread();
            win32::Sleep(kRenderPollMs);
            renderer.Step();
        }
    } catch (...) {
        try {
            renderer.StopCurrent();
        } catch (...) {
            // The step's error is the one that goes on.
        }
        throw;
    }
    renderer.StopCurrent();
}

void SetMenuEndAction(PGCEditor& pgc, uint32_t kind, double extraSeconds) {
    AVUndo::Action action(GetDREditor(pgc), kUndoMenuEndAction);
    const uint32_t current = PGCTiming::GetEndMode(pgc);
    if (kind == PGCTiming::kEndHold) {
        if (current != PGCTiming::kEndHold) {
            PGCTiming::ClearEnd(pgc);
            PGCTiming::SetHoldAtEnd(pgc);
        }
    } else if (kind == PGCTiming::kEndRunOn) {
        if (current != PGCTiming::kEndRunOn) PGCTiming::ClearEnd(pgc);
        PGCTiming::SetExtraTime(pgc, extraSeconds);
    } else if (kind == PGCTiming::kEndPlain) {
        PGCTiming::ClearEnd(pgc);
    }
    action.Commit();
}

uint32_t GetMenuEndAction(PGCEditor& pgc, double& extraSeconds) {
    const uint32_t kind = PGCTiming::GetEndMode(pgc);
    extraSeconds = kind == PGCTiming::kEndRunOn ? PGCTiming::GetExtraTime(pgc) : 0.0;
    return kind;
}

void SetMenuLoopCommand(PGCEditor& pgc) {
    AVUndo::Action action(GetDREditor(pgc), kUndoMenuLoop);
    EntryPointEditor first = pgc.GetEntryPointAt(0);
    CommandArray cells = first.GetCellCommandArray();
    EmptyCommands(cells);
    CommandEditor link = cells.Append();
    CommandLinks::SetJumpAnywhere(link, pgc.GetName(), first.GetName());
    action.Commit();
}

void ClearFirstEntryCellCommands(PGCEditor& pgc) {
    AVUndo::Action action(GetDREditor(pgc), kUndoClearEntryCells);
    EmptyCommands(pgc.GetEntryPointAt(0).GetCellCommandArray());
    action.Commit();
}
