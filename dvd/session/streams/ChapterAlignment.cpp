// Keeping a movie's stored cut times on GOP starts of its MPEG video.
#include "dvd/session/streams/ChapterAlignment.h"

#include <cmath>
#include <memory>
#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCStreamInfo.h"
#include "dvd/model/RootLookup.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/AuthoringMessages.h"
#include "dvd/vocabulary/StreamSessionMessages.h"

namespace ChapterAlignment {

namespace {

// Moves stored times to places where the MPEG video can be cut. The alignment functions open a
// segment's stream through a session-file manager, seek to a stream time and take the position the
// manager then reports as the aligned time. Movie times are converted to stream times before the
// seek and back after it. Aligning writes the results into the editors and raises when a seek
// fails; snapping only hands back a time and answers false for a failed seek.
const TesmarMessage& kAlignEndOfStream = StreamSessionMessages::kStreamSessionMessages[15]; // -19901
const TesmarMessage& kAlignPGCNotValid = AuthoringMessages::kMenuLinkStyleErrors[2];        // -37002

// An out point this close to the stream's end (or past it) goes to the end.
constexpr double kEndSlack = 0.4;

// The segment's stream opened through a manager over the project; a manager left without a stream
// raises ('KVer', 1).
std::unique_ptr<BasicSessionFileMgr> OpenSegmentStream(SegmentEditor& segment, DREditor& root) {
    StreamRefEditor reference = segment.GetStreamRef();
    auto manager = std::make_unique<BasicSessionFileMgr>(root, reference.GetSFRef(), reference.GetStreamID());
    // Checked here so that callers can seek and read the duration without testing for an empty
    // stream again.
    if (manager->GetStream().IsEmpty()) ThrowKVErr(1);
    return manager;
}

// The start of the GOP holding stream time `seconds`; -19901 when the seek fails.
double GOPStartAt(BasicSessionFileMgr& manager, double seconds) {
    // The finite test comes first, so a NaN or infinite time never reaches the seek and raises the
    // same error as a failed one.
    if (!std::isfinite(seconds) || !manager.SeekToTimeEx(seconds, nullptr))
        ThrowTesmarMessage(kAlignEndOfStream);
    // The seek leaves the manager at the place it reached, not at the requested time, so the
    // current time is the result.
    return manager.GetCurrentTime();
}

// The first segment whose span [start, start + play) holds the time; unbound when none does.
SegmentEditor SegmentHolding(TrackEditor& track, double time) {
    const uint32_t count = track.GetSegmentCount();
    for (uint32_t i = 0; i < count; ++i) {
        SegmentEditor segment = track.GetSegmentAt(i);
        const double start = segment.GetPgcRelativeStartTime();
        // The span is half-open: with segments 0 to 10 and 10 to 20, time 10 belongs to the
        // second. A NaN time fails both comparisons and matches no segment.
        if (start <= time && time < start + segment.GetPgcRelativePlayTime()) return segment;
    }
    return SegmentEditor();
}

} // namespace

void AlignEntryPointsToGOPs(PGCEditor& movie) {
    DREditor& root = GetDREditor(movie);
    const uint32_t tracks = movie.CountTracksOfType(1);
    for (uint32_t t = 0; t < tracks; ++t) {
        TrackEditor track = movie.GetTrackOfType(1, t);
        const uint32_t points = movie.GetEntryPointCount();
        for (uint32_t i = 0; i < points; ++i) {
            EntryPointEditor point = movie.GetEntryPointAt(i);
            const double time = point.GetPgcRelativeTime();
            SegmentEditor segment = SegmentHolding(track, time);
            if (!segment.IsValid()) continue;
            // Opened anew for each point, because neighbouring points can lie in segments that
            // play different streams.
            const std::unique_ptr<BasicSessionFileMgr> manager = OpenSegmentStream(segment, root);
            const double esStart = segment.GetEsRelativeStart();
            const double start = segment.GetPgcRelativeStartTime();
            // Movie time becomes stream time by way of the offset into the segment. With the
            // segment at 100 s playing from stream time 10 s, a point at 103.2 s seeks to 13.2 s;
            // a GOP start at 13.0 s gives 103.0 s back on the movie's time line.
            const double gop = GOPStartAt(*manager, esStart + (time - start));
            point.SetPgcRelativeTime(gop - esStart + start);
        }
    }
}

// Only the in point and the play time are written; the segment's start on the movie's time line
// stays as it is.
void AlignSegmentToGOPs(SegmentEditor& segment, DREditor& root) {
    const std::unique_ptr<BasicSessionFileMgr> opened = OpenSegmentStream(segment, root);
    BasicSessionFileMgr& manager = *opened;
    const double in = segment.GetEsRelativeStart();
    // Taken from the old in point before that is overwritten; otherwise the out point would shift
    // along with the in point.
    const double out = in + segment.GetPgcRelativePlayTime();
    const double alignedIn = GOPStartAt(manager, in);
    segment.SetEsRelativeStart(alignedIn);
    const double duration = manager.GetStream().GetDuration();
    double play = duration - alignedIn;
    // With the in point aligned to 2.0 s and the out point at 7.3 s, a 7.6 s stream leaves 0.3 s,
    // so play runs to the end, 5.6 s. A 20 s stream seeks instead, and a GOP start at 7.0 s gives
    // 5.0 s.
    if (duration > out && duration - out > kEndSlack) play = GOPStartAt(manager, out) - alignedIn;
    segment.SetPgcRelativePlayTime(play);
}

double GetFrameRate(DREditor& root) {
    return PGCStreamInfo::FrameRateFor(root.GetOverview().GetIsNTSC());
}

double GetMinimumMovieLength(PGCEditor& movie) {
    // Validity is tested first, so an unbound editor is never asked for its type.
    if (!movie.IsValid() || !movie.IsTitle() || movie.IsSlideshow()) ThrowTesmarMessage(kAlignPGCNotValid);
    return PGCStreamInfo::MinimumSegmentDurationFor(GetDREditor(movie).GetOverview().GetIsNTSC());
}

bool SnapToLegalTime(BasicSessionFileMgr& manager, double rate, double time, double& snapped) {
    if (manager.GetStream().IsEmpty() || !std::isfinite(time)) return false;
    if (manager.GetStream().IsDataAvailable()) {
        if (!manager.SeekToTimeEx(time, nullptr)) return false;
        snapped = manager.GetCurrentTime();
        return true;
    }
    // Rounds to the nearest frame number and back to seconds: 1.03 s at 25 frames per second is
    // 25.75 frames, so frame 26, or 1.04 s.
    snapped = std::floor(rate * time + 0.5) / rate;
    return true;
}

bool SnapSegmentTime(SegmentEditor& segment, DREditor& root, double time, double& snapped) {
    StreamRefEditor reference = segment.GetStreamRef();
    const std::string name = reference.GetSFRef();
    // Answered before a manager is built, since opening an entry can raise.
    if (name.empty()) return false;
    BasicSessionFileMgr manager(root, name, reference.GetStreamID());
    return SnapToLegalTime(manager, GetFrameRate(root), time, snapped);
}

bool FindLegalCutTime(PGCEditor& movie, double time, double& legal) {
    if (movie.CountTracksOfType(1) == 0) return false;
    SegmentEditor first = movie.GetTrackOfType(1, 0).GetStreamArray().GetFirstByStartTime();
    if (!first.IsValid()) return false;
    double snapped = 0.0;
    if (!SnapSegmentTime(first, GetDREditor(movie), time, snapped)) return false;
    const double end = first.GetStreamDuration();
    // The strict comparison lets the snapped time win a tie. For 9.8 s, snapped to 9.5 s with the
    // end at 10 s, the end is nearer and is chosen.
    legal = std::fabs(end - time) < std::fabs(snapped - time) ? end : snapped;
    return true;
}

bool IsEntryPointSelectedOrEnd(EntryPointArray& entryPoints, uint32_t index) {
    if (index >= entryPoints.GetCount()) return true;
    return entryPoints.GetAt(index).GetSelected();
}

} // namespace ChapterAlignment
