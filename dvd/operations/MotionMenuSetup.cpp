// What the motion-menu renderer reads of a project's encoding, and the motion-menu segment of a
// menu's program chain.
#include "dvd/operations/MotionMenuSetup.h"

#include <string>

#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/CommandLinks.h"
#include "dvd/session/PGCTiming.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace {

// Stream class of the motion-menu segment: the menu's own composited motion video.
constexpr uint32_t kMotionMenuClass = 0x10003;
// The numbers identify the undo actions opened below, one per kind of edit.
enum : uint32_t { kUndoMenuEndAction = 93, kUndoMenuLoop = 95, kUndoClearEntryCells = 96 };

// Erases from the back, so no remaining command changes its index. The count is read anew on each
// pass, and an empty list is left alone.
void EmptyCommands(CommandArray commands) {
    while (commands.GetCount() != 0) commands.Erase(commands.GetCount() - 1);
}

} // namespace

void GetEncodeFrameSize(DREditor& project, uint32_t& width, uint32_t& height) {
    TranscodeParamsEditor params = project.GetTranscodeParams();
    width = params.GetSrcHDim();
    height = params.GetSrcVDim();
}

// The last parameter is ignored: the menu itself is asked whether it moves. The track is checked
// before segment 0 is fetched, so a chain without video is never edited.
void MotionMenu::SetupFromTrack(PGCEditor& pgc, MenuCore::MenuEditor& menu, bool) {
    if (!menu.IsMotionMenu()) return;
    TrackEditor track = pgc.GetVideoTrack();
    if (!track.IsValid() || track.GetSegmentCount() == 0) return;
    SegmentEditor segment = track.GetSegmentAt(0);
    segment.SetStreamName("MotionMenu");
    segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(kMotionMenuClass));
    segment.SetPgcRelativeStartTime(0.0);
    segment.SetPgcRelativePlayTime(menu.GetMotionDuration());
}

// All edits lie between the opening of the action and its commit, so an error thrown on the way
// skips the commit.
void SetMenuEndAction(PGCEditor& pgc, uint32_t kind, double extraSeconds) {
    AVUndo::Action action(GetDREditor(pgc), kUndoMenuEndAction);
    const uint32_t current = PGCTiming::GetEndMode(pgc);
    if (kind == PGCTiming::kEndHold) {
        // A chain that already holds is not edited again. Any other end is cleared first, so the
        // hold does not come on top of it.
        if (current != PGCTiming::kEndHold) {
            PGCTiming::ClearEnd(pgc);
            PGCTiming::SetHoldAtEnd(pgc);
        }
    } else if (kind == PGCTiming::kEndRunOn) {
        // A chain that already runs on keeps its end and only has its time set anew: going from 2
        // to 5 seconds gives 5, not 7.
        if (current != PGCTiming::kEndRunOn) PGCTiming::ClearEnd(pgc);
        PGCTiming::SetExtraTime(pgc, extraSeconds);
    } else if (kind == PGCTiming::kEndPlain) {
        PGCTiming::ClearEnd(pgc);
    }
    action.Commit();
}

uint32_t GetMenuEndAction(PGCEditor& pgc, double& extraSeconds) {
    const uint32_t kind = PGCTiming::GetEndMode(pgc);
    // Written for every kind, so the caller never sees a stale value.
    extraSeconds = kind == PGCTiming::kEndRunOn ? PGCTiming::GetExtraTime(pgc) : 0.0;
    return kind;
}

void SetMenuLoopCommand(PGCEditor& pgc) {
    AVUndo::Action action(GetDREditor(pgc), kUndoMenuLoop);
    EntryPointEditor first = pgc.GetEntryPointAt(0);
    CommandArray cells = first.GetCellCommandArray();
    // The old commands must go before the append, or they would stay in front of the link.
    EmptyCommands(cells);
    CommandEditor link = cells.Append();
    // The link is made from the names the chain and the entry point have at this moment.
    CommandLinks::SetJumpAnywhere(link, pgc.GetName(), first.GetName());
    action.Commit();
}

void ClearFirstEntryCellCommands(PGCEditor& pgc) {
    AVUndo::Action action(GetDREditor(pgc), kUndoClearEntryCells);
    EmptyCommands(pgc.GetEntryPointAt(0).GetCellCommandArray());
    action.Commit();
}
