// Default chain names and the end timing of program chains.
#include "dvd/session/streams/PGCTiming.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCStreamInfo.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/AuthoringMessages.h"

namespace {

// Picks default chain names and reads or changes how a chain ends. Titles run on through their
// user play time, menus through subpicture and highlight segments, and a hold is a still on an
// entry point. The setters write these values and the getters derive the end mode and extra time
// from them again, so no separate mode is stored.
constexpr int32_t kTimingSubpictureTrack = 3;
constexpr int32_t kTimingHiliteTrack = 4;

// -43002 'DVer' "Wrong PGC Type" of the authoring messages.
const TesmarMessage& WrongPGCTypeMessage() {
    return AuthoringMessages::kAuthoringErrors[3];
}

// The last entry point whose time is at or before `end`; unbound when none.
EntryPointEditor LastEntryPointUpTo(PGCEditor& pgc, double end) {
    // The lower bound is open, so an entry point at any earlier time qualifies.
    return pgc.GetLastEntryPointInRange(-std::numeric_limits<double>::infinity(), end);
}

void RequireFiniteSeconds(double seconds) {
    if (!std::isfinite(seconds))
        ThrowDVDErrMsg(-1, "Program chain end time is not a finite number of seconds.");
}

} // namespace

namespace PGCNames {

std::string MakeDefaultName(DREditor& root, PGCEditor& pgc) {
    if (pgc.IsFirstPlay()) ThrowTesmarMessage(WrongPGCTypeMessage());
    const bool menu = pgc.IsMenu();
    PGCArray pgcs = root.GetPGCArray();
    const std::string prefix = menu ? "Menu " : "Movie ";
    // At most one step per taken name: the loop ends, mostly at once (the number starts at the count
    // of chains of that kind). The count and the names come from the list's kept index, so that
    // naming a new chain does not walk the others.
    for (uint64_t n = menu ? pgcs.CountMenuPGCs() : pgcs.CountTitlePGCs();; ++n) {
        // With three menus the first try is "Menu 3"; if a menu bears that name, "Menu 4" follows.
        std::string candidate = prefix + std::to_string(n);
        if (!pgcs.HasUserName(menu, NarrowToWide(candidate))) return candidate;
    }
}

} // namespace PGCNames

namespace DROverview {

double FrameDuration(DREditor& root) {
    return PGCStreamInfo::FrameDurationFor(root.GetOverview().GetIsNTSC());
}

} // namespace DROverview

namespace PGCTiming {

double MinimumPlayTime(DREditor& root) {
    return PGCStreamInfo::MinimumSegmentDurationFor(root.GetOverview().GetIsNTSC());
}

double MinimumPlayTimeOf(const EditorBase& editor) {
    return MinimumPlayTime(GetDREditor(editor));
}

double ContentEnd(PGCEditor& pgc) {
    return std::max(pgc.GetVideoEndTime(), pgc.GetAudioEndTime());
}

double GetExtraTime(PGCEditor& pgc) {
    double reach = 0.0;
    if (pgc.IsTitle())
        reach = pgc.GetUserPlayTime();
    else if (pgc.IsMenu())
        reach = pgc.GetSubpictureEndTime();
    else
        return 0.0;
    const double content = ContentEnd(pgc);
    // A title with play time 65 and content ending at 60 gives 5; with play time 50 it gives 0.
    return reach > content ? reach - content : 0.0;
}

uint32_t GetEndMode(PGCEditor& pgc) {
    // The minimum play time counts as part of the bound because ExtendOverlays may stretch an
    // overlay to it. With 0.2 s of content at 0.04 s per frame, an overlay ending at 0.4 s is not
    // a run-on.
    const double bound = std::max(MinimumPlayTimeOf(pgc), ContentEnd(pgc));
    // Running on is tested before the still, so a chain with both reports kEndRunOn.
    if (pgc.IsTitle() && pgc.GetUserPlayTime() > bound) return kEndRunOn;
    if (pgc.IsMenu() && pgc.GetSubpictureEndTime() > bound) return kEndRunOn;
    const EntryPointEditor last = LastEntryPointUpTo(pgc, pgc.GetTracksEndTime());
    return last.IsValid() && last.GetStillTime() == kEndlessStill ? kEndHold : kEndPlain;
}

void SetHoldAtEnd(PGCEditor& pgc) {
    TrackEditor video = pgc.GetVideoTrack();
    const double end = video.IsValid() ? video.GetEndTime() : 0.0;
    EntryPointEditor last = LastEntryPointUpTo(pgc, end);
    if (last.IsValid()) last.SetStillTime(kEndlessStill);
}

void ClearEnd(PGCEditor& pgc) {
    pgc.SetUserPlayTime(0.0);
    // Overlays are trimmed before the tracks' end is read below, since a long overlay would
    // otherwise move the point up to which the entry point is sought.
    ExtendOverlays(pgc, ContentEnd(pgc));
    EntryPointEditor last = LastEntryPointUpTo(pgc, pgc.GetTracksEndTime());
    if (last.IsValid()) last.SetStillTime(0);
}

void SetExtraTime(PGCEditor& pgc, double seconds) {
    // Checked before any write, so a refused value leaves the chain untouched.
    RequireFiniteSeconds(seconds);
    if (pgc.IsTitle())
        pgc.SetUserPlayTime(std::max(pgc.GetTracksEndTime() + seconds, MinimumPlayTimeOf(pgc)));
    else if (pgc.IsMenu())
        ExtendOverlays(pgc, ContentEnd(pgc) + seconds);
}

void ExtendOverlays(PGCEditor& pgc, double end) {
    RequireFiniteSeconds(end);
    const double minimum = MinimumPlayTimeOf(pgc);
    for (const int32_t type : {kTimingSubpictureTrack, kTimingHiliteTrack}) {
        const uint32_t count = pgc.CountTracksOfType(type);
        for (uint32_t n = 0; n < count; ++n) {
            TrackEditor track = pgc.GetTrackOfType(type, n);
            // An empty track has no last segment to resize.
            if (track.GetSegmentCount() == 0) continue;
            SegmentEditor last = track.GetLastSegment();
            const double play = last.GetPgcRelativePlayTime();
            // A last segment starting at 10 and playing 5 gets delta 3 for an end of 18, so it
            // plays 8. For an end of 10.1 the result would be 0.1, which is raised to the minimum
            // and so ends past `end`.
            const double delta = end - (last.GetPgcRelativeStartTime() + play);
            // A segment already ending at `end` is not written, even when it is shorter than the
            // minimum.
            if (delta != 0.0) last.SetPgcRelativePlayTime(std::max(play + delta, minimum));
        }
    }
}

} // namespace PGCTiming
