// What the motion-menu renderer reads of a project's encoding, the motion set-up of a menu's program
// chain from its video track, its end action and loop, and one motion menu rendered while the calling
// thread waits.
#pragma once

#include <cstdint>
#include <string>

class DREditor;
class PGCEditor;
class SegmentEditor;
class Tickler;
class TrackEditor;
namespace MenuCore {
class MenuEditor;
}

// The picture size of the project's MPEG encoding parameters ("SRCHDIM" and "SRCVDIM"): the frame
// size of every motion menu the project renders. Reading a project without encoding parameters
// creates them with their defaults; editor errors of an unbound project pass through.
void GetProjectFrameSize(DREditor& project, uint32_t& width, uint32_t& height);
// The name the motion-menu compositor knows the same reading by.
inline void GetEncodeFrameSize(DREditor& project, uint32_t& width, uint32_t& height) {
    GetProjectFrameSize(project, width, height);
}

namespace MotionMenu {
// Seconds a loop of `loop` seconds plays from the segment's stream: when it is shorter than the rest of
// the video, cut between two groups of pictures (at the start of the group a seek reaches), at the
// last such cut at or before the loop's end, so that the loop ends with a whole group of pictures (a
// loop shorter than the first group takes the cut after it); `loop` itself when it reaches the
// video's end, or when the stream is no video whose data can be read.
double LoopPlayTime(PGCEditor& pgc, SegmentEditor& segment, double loop);

// A moving menu (background or thumbnails in motion): segment 0 of the chain's video track becomes
// the motion-menu segment (stream name "MotionMenu", class 0x10003, start 0, play time the menu's
// motion duration cut at a group of pictures, LoopPlayTime), the chain ends plainly (end action 2), loops to
// its first entry point (when it has one), plays for the motion duration, and its first audio track, when it
// has a segment, is aligned to that segment (AlignAudioToVideoSegment). A still menu with `keepStatic` on a
// chain that does not move holds at its end (end action 0) and loses the commands of its first entry point.
// Pending change notifications of the project are then delivered. Editor and stream errors pass through.
void SetupFromTrack(PGCEditor& pgc, MenuCore::MenuEditor& menu, bool keepStatic);

// What the render wait and the invalidation ask of the motion-menu renderer; the engine's renderer
// is EngineRenderer, tests give their own. Calls come on the waiting thread.
class Renderer {
public:
    virtual ~Renderer() = default;
    // A new job for the chain's menu; a running one is stopped first.
    virtual void Select(const PGCEditor& pgc, const MenuCore::MenuEditor& menu) = 0;
    virtual void StopCurrent() = 0;
    // One step of the current job; errors of the job leave it.
    virtual void Step() = 0;
    virtual bool IsDone() = 0;
    virtual bool IsBuilding() = 0;
    // The job's progress tickler was cancelled.
    virtual bool IsCancelled() = 0;
    // Frames done / frames of the job, 0 before it knows its frames.
    virtual double GetProgress() = 0;
    virtual bool IsPaused() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // The job of the chain of that name is built again / dropped (stopped when it runs).
    virtual void Invalidate(const std::string& chainName) = 0;
    virtual void Forget(const std::string& chainName) = 0;
    // The progress and cancel of the jobs of a render pass go to the tickler (which must outlive
    // its use); null ends the pass and takes the tickler back.
    virtual void SetTickler(Tickler* tickler) = 0;
};
class MotionMenuBuilder;
// The Renderer calls on a motion-menu builder, which must outlive this object.
class BuilderRenderer final : public Renderer {
public:
    explicit BuilderRenderer(MotionMenuBuilder& builder) : builder_(builder) {}
    void Select(const PGCEditor& pgc, const MenuCore::MenuEditor& menu) override;
    void StopCurrent() override;
    void Step() override;
    bool IsDone() override;
    bool IsBuilding() override;
    bool IsCancelled() override;
    double GetProgress() override;
    bool IsPaused() override;
    void Pause() override;
    void Resume() override;
    void Invalidate(const std::string& chainName) override;
    void Forget(const std::string& chainName) override;
    void SetTickler(Tickler* tickler) override;

private:
    MotionMenuBuilder& builder_;
};
// The engine's motion-menu builder (MotionMenuBuilder::Instance) behind the Renderer calls.
Renderer& EngineRenderer();
} // namespace MotionMenu

// When the support file "MotionMenu.ini" is found and the chain is a menu: the menu of the chain
// turns its motion thumbnails on, moves for the background video's duration capped at 30 s (15 s
// without background video) and is set up from its track (keep-static: whether the chain moved
// before). Answers whether the chain is a motion menu afterwards (also without the file).
bool SetupMotionMenuFromIni(PGCEditor& pgc);
// Seconds of the stream the background item of the chain's menu shows; 0 when that is no video
// stream or the menu has no background stream. Session-file errors pass through.
double GetBackgroundVideoDuration(PGCEditor& pgc);
// Any item after the background item shows its image, text or thumbnail layer.
bool MenuHasLayeredItems(MenuCore::MenuEditor& menu);
// For a menu with a moving background: with layered items the chain's video segment plays the
// menu's own composited stream (its session file, stream 1); without, it plays the background
// clip itself (session file, stream id and class of the background's stream; a loop shorter than
// the clip cut by LoopPlayTime, the first audio segment aligned to it) and the menu is marked
// compiled, as nothing needs rendering. Other menus are left alone.
void PointMotionMenuSegment(PGCEditor& pgc, MenuCore::MenuEditor& menu);
// The first segment of the audio track is cut to the span the first video segment plays, on audio
// access units inside it (and on the audio's own length). When no such span is left, or a seek in
// the audio fails, the track is selected alone and loses its segments (the track stays). KV_X
// 'DVer': -37002 for an unbound chain, -43003 (bare code) unless the track is a bound audio track,
// -37019 when either segment is missing or names no session file, -43001 / -43004 when the video /
// audio stream is not in its session file.
void AlignAudioToVideoSegment(PGCEditor& pgc, TrackEditor& audio);
// A menu chain's rendered motion is dropped: the renderer rebuilds the chain's job and the menu is
// marked not compiled; with `onlyWhenIdle`, nothing happens while the renderer builds. A bound chain
// that is no menu is forgotten by the renderer (its job stopped when it runs); an unbound one, which
// has no name, changes nothing.
void InvalidateMenu(PGCEditor& pgc, bool onlyWhenIdle);
void InvalidateMenu(PGCEditor& pgc, bool onlyWhenIdle, MotionMenu::Renderer& renderer);
// Renders the menu's motion unless PointMotionMenuSegment finds nothing to render: a job for the
// chain, released from one pause of the renderer, stepped every 10 ms while the process runs at high
// priority class and the thread at highest priority, until it is done, its tickler is cancelled or
// its progress reaches `limit` (a fraction; the build passes 100, which is never reached). On every
// way out (errors of a step included) the job is stopped, both priorities are restored and the
// renderer is paused again.
void RenderMotionMenuAndWait(PGCEditor& pgc, MenuCore::MenuEditor& menu, double limit);
void RenderMotionMenuAndWait(PGCEditor& pgc, MenuCore::MenuEditor& menu, double limit,
                             MotionMenu::Renderer& renderer);

// What a chain does when its media end: kEndHold (0) an endless still on the entry point at the
// end of its tracks, kEndRunOn (1) extra play time past its media, kEndPlain (2) no hold (the kinds
// of PGCTiming). In one undo action (93): kind 0 sets the hold unless the chain already holds;
// kind 1 clears another kind's hold and runs the chain `extraSeconds` past its media (setting the
// same time twice gives the time of once); kind 2 clears the hold. Other kinds change nothing.
void SetMenuEndAction(PGCEditor& pgc, uint32_t kind, double extraSeconds);
// The chain's kind; `extraSeconds` the seconds past its media for kind 1, else 0.
uint32_t GetMenuEndAction(PGCEditor& pgc, double& extraSeconds);
// The cell commands of the chain's first entry point become one link to the chain and that entry
// point (command type 3, specific command 2147483647): the menu loops. One undo action (95).
void SetMenuLoopCommand(PGCEditor& pgc);
// The cell commands of the chain's first entry point are emptied, in one undo action (96).
void ClearFirstEntryCellCommands(PGCEditor& pgc);
