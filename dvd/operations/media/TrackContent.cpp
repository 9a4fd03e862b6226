// Filling a movie's tracks with whole streams and editing its chapter points.
#include "dvd/operations/media/TrackContent.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/StreamAttributeEditors.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/operations/media/ChapterPositionWalker.h"
#include "dvd/operations/media/MovieLookup.h"
#include "dvd/platform/base/system/MovieTime.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/ErrorText.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "dvd/vocabulary/AuthoringMessages.h"

namespace TrackContent {

namespace {

constexpr uint32_t kUndoClearSelectedTracks = 17;
// Track type codes ("trackType").
enum : int32_t { kTrackVideo = 1, kTrackAudio = 2, kTrackSubpicture = 3, kTrackHighlight = 4 };
// The entry-point kind of a program entry ("PGENTRY").
constexpr int32_t kProgramEntry = 2;

const TesmarMessage& kChapterPointRange = AuthoringMessages::kAuthoringErrors[10];   // -43009
const TesmarMessage& kNoLegalChapterTime = AuthoringMessages::kAuthoringErrors[12];  // -43011
const TesmarMessage& kMostChaptersReached = AuthoringMessages::kAuthoringErrors[19]; // -43018

// How an error names the movie: its user name, then its node name.
std::string MovieSubject(PGCEditor& pgc) {
    return "movie \"" + pgc.GetUserName() + "\" (" + pgc.GetName() + ")";
}

std::string SecondsText(double seconds) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(3) << seconds;
    return text.str();
}

bool SameChapterTime(double a, double b) {
    return FuzzyTime(a, kChapterTimeTolerance).Overlaps(FuzzyTime(b, kChapterTimeTolerance));
}

double TrackLength(TrackEditor& track) {
    double length = 0.0;
    const uint32_t count = track.GetSegmentCount();
    for (uint32_t i = 0; i < count; ++i) length += track.GetSegmentAt(i).GetPgcRelativePlayTime();
    return length;
}

void AddStreamSegment(TrackEditor& track, SFEditor& sessionFile, DVDStream& stream, double start) {
    SegmentEditor segment = track.AppendSegment();
    StreamRefEditor reference = segment.GetStreamRef();
    reference.SetSFRef(sessionFile.GetName());
    reference.SetStreamID(stream.GetUniqueID());
    segment.SetStreamName(stream.GetName());
    segment.SetStreamClassType(static_cast<Stream::eStreamClassType>(stream.GetStreamClassType()));
    segment.SetPgcRelativeStartTime(start);
    const double duration = stream.GetDuration();
    segment.SetPgcRelativePlayTime(duration);
    segment.SetStreamDuration(duration);
}

void DeleteAllChapterPoints(PGCEditor& pgc) {
    DeleteChapterPointsInRange(pgc, 0.0, std::numeric_limits<double>::infinity());
}

// The entry point standing at the position (the one nearest it, when its time is the position's);
// unbound when none stands there.
EntryPointEditor EntryPointAt(PGCEditor& pgc, double position) {
    if (pgc.GetEntryPointCount() == 0) return EntryPointEditor();
    EntryPointEditor nearest = pgc.GetNearestEntryPoint(position);
    if (nearest.IsValid() && SameChapterTime(nearest.GetPgcRelativeTime(), position)) return nearest;
    return EntryPointEditor();
}

// No entry point stands at the position, or the one that does may be replaced.
bool IsUsable(PGCEditor& pgc, double position, const EntryPointEditor& replaceable) {
    const EntryPointEditor there = EntryPointAt(pgc, position);
    return !there.IsValid() || (replaceable.IsValid() && there.GetName() == replaceable.GetName());
}

} // namespace

void ReplaceTrackContent(TrackEditor& track, SFEditor& sessionFile, DVDStream& stream) {
    track.RemoveAllSegments();
    if (track.GetTrackTypeCode() == kTrackVideo) {
        PGCEditor* pgc = track.GetParentPGC(); // the parent's cached editor, not ours to delete
        if (pgc != nullptr) DeleteAllChapterPoints(*pgc);
    }
    AddStreamSegment(track, sessionFile, stream, 0.0);
}

void AppendStreamToTrack(TrackEditor& track, SFEditor& sessionFile, DVDStream& stream) {
    AddStreamSegment(track, sessionFile, stream, TrackLength(track));
}

void ClearSelectedTracks(DREditor& root, bool eraseTracks) {
    PGCEditor movie;
    GetSelectedMovie(root, movie);
    if (!movie.IsValid()) return;
    AVUndo::Action action(root, kUndoClearSelectedTracks);
    TrackArray tracks = movie.GetTrackArray();
    bool attributesChanged = false;
    for (uint32_t i = 0; i < tracks.GetCount(); ++i) {
        TrackEditor track = tracks.GetAt(i);
        if (!track.GetOverview().GetSelected()) continue;
        const int32_t type = track.GetTrackTypeCode();
        if (type == kTrackVideo) DeleteAllChapterPoints(movie);
        if (type == kTrackAudio || type == kTrackSubpicture) attributesChanged = true;
        track.RemoveAllSegments();
    }
    if (eraseTracks) tracks.EraseSelected();
    if (attributesChanged) {
        VTSEditor vts = root.GetVTSByName(movie.GetVtsIDReference());
        if (vts.IsValid()) {
            StreamAttributesEditor attributes = vts.GetTitleStreamAttributes();
            attributes.GetAudio().ResizeStreams(movie.CountTracksOfType(kTrackAudio));
            attributes.GetSubpicture().ResizeStreams(movie.CountTracksOfType(kTrackSubpicture));
        }
    }
    tracks.RenumberLogicalSequences();
    action.Commit();
}

void FitMenuToAudio(PGCEditor& pgc, TrackEditor& audio) {
    if (!pgc.IsMenu()) return;
    SegmentEditor last = audio.GetLastSegment();
    if (!last.IsValid()) return;
    const double seconds = last.GetPgcRelativePlayTime();
    for (const int32_t type : {kTrackHighlight, kTrackSubpicture}) {
        TrackEditor track;
        if (!pgc.FindTrackOfType(type, track) || track.GetSegmentCount() == 0) continue;
        track.GetFirstSegment().SetPgcRelativePlayTime(seconds);
    }
}

void SetTrackStreamLanguage(TrackEditor& track, StreamAttributesEditor& attributes, uint32_t type,
                            uint32_t specificCode, uint32_t codeExtension) {
    AudioSPUAttributeEditor list;
    const int32_t kind = track.GetTrackTypeCode();
    if (kind == kTrackAudio) list = attributes.GetAudio();
    if (kind == kTrackSubpicture) list = attributes.GetSubpicture();
    list.SetStreamAttributes(track.GetLogicalSequence() - 1, type, specificCode, codeExtension);
}

bool HasEntryPointAt(PGCEditor& pgc, double time) {
    const uint32_t count = pgc.GetEntryPointCount();
    for (uint32_t i = 0; i < count; ++i)
        if (SameChapterTime(pgc.GetEntryPointAt(i).GetPgcRelativeTime(), time)) return true;
    return false;
}

void RequireChapterRoom(PGCEditor& pgc) {
    // The title's first program starts its first chapter, whatever its entry point says.
    uint32_t chapters = 0;
    const uint32_t count = pgc.GetEntryPointCount();
    for (uint32_t i = 0; i < count; ++i) chapters += i == 0 || pgc.GetEntryPointAt(i).GetIsPTT() ? 1 : 0;
    if (chapters >= kMostChapters)
        ThrowTesmarMessageAbout(kMostChaptersReached,
                                MovieSubject(pgc) + " already has " + std::to_string(chapters) + " chapters");
}

void AddChapterPoint(PGCEditor& pgc, double time) {
    // A chapter at the movie's start, on another entry point or at or past the end of its video would
    // be a program of no video, which the build could only refuse without saying which.
    const auto refuse = [&](const TesmarMessage& record, const char* why) {
        ThrowTesmarMessageAbout(record,
                                MovieSubject(pgc) + ", chapter at " + SecondsText(time) + " s " + why);
    };
    if (!(time > kChapterTimeTolerance)) refuse(kChapterPointRange, "is not after the movie's start");
    TrackEditor video = pgc.GetVideoTrack();
    if (video.IsValid() && video.GetSegmentCount() != 0 &&
        !(time < video.GetEndTime() - kChapterTimeTolerance))
        refuse(kChapterPointRange, "is not before the end of its video");
    if (HasEntryPointAt(pgc, time)) refuse(kNoLegalChapterTime, "is where an entry point already is");
    RequireChapterRoom(pgc);
    EntryPointEditor point = pgc.InsertEntryPointAtTime(time);
    point.SetPointKind(kProgramEntry);
    point.SetUserSeamlessFlag(true);
    point.SetIsPTT(true);
}

void MoveChapterPoint(PGCEditor& pgc, EntryPointEditor& entryPoint, double time) {
    entryPoint.SetPgcRelativeTime(time);
    (void)pgc.GetEntryPointArray().Resort(entryPoint);
}

bool FindFreeChapterPosition(PGCEditor& pgc, double time, double& out, const EntryPointEditor& replaceable) {
    ChapterPositionWalker forward(pgc);
    ChapterPositionWalker backward(pgc);
    if (!forward.Seek(time, 0, ChapterPositionWalker::kStepGOPs) ||
        !backward.Seek(time, 0, ChapterPositionWalker::kStepGOPs))
        return false;
    out = forward.GetTime();
    if (IsUsable(pgc, out, replaceable)) return true;
    for (;;) {
        const bool forwardMoved = forward.Next();
        const bool backwardMoved = backward.Previous();
        if (!forwardMoved && !backwardMoved) return false;
        const bool forwardUsable = forwardMoved && IsUsable(pgc, forward.GetTime(), replaceable);
        const bool backwardUsable = backwardMoved && IsUsable(pgc, backward.GetTime(), replaceable);
        if (forwardUsable && backwardUsable) {
            const double after = std::fabs(forward.GetTime() - time);
            const double before = std::fabs(backward.GetTime() - time);
            out = after - before < kChapterTimeTolerance ? forward.GetTime() : backward.GetTime();
            return true;
        }
        if (forwardUsable || backwardUsable) {
            out = forwardUsable ? forward.GetTime() : backward.GetTime();
            return true;
        }
    }
}

uint32_t MarkChapterPointsInRange(PGCEditor& pgc, double from, double to) {
    uint32_t marked = 0;
    const uint32_t count = pgc.GetEntryPointCount();
    for (uint32_t i = 1; i < count; ++i) {
        EntryPointEditor point = pgc.GetEntryPointAt(i);
        const double t = point.GetPgcRelativeTime();
        if (from <= t && t < to) {
            point.SetSelected(true);
            ++marked;
        }
    }
    return marked;
}

bool MarkChapterPointAt(PGCEditor& pgc, double time) {
    const uint32_t count = pgc.GetEntryPointCount();
    for (uint32_t i = 1; i < count; ++i) {
        EntryPointEditor point = pgc.GetEntryPointAt(i);
        if (point.GetPgcRelativeTime() == time) {
            point.SetSelected(true);
            return true;
        }
    }
    return false;
}

void DeleteChapterPointsInRange(PGCEditor& pgc, double from, double to) {
    EntryPointArray points = pgc.GetEntryPointArray();
    std::vector<uint32_t> doomed;
    for (uint32_t i = 1; i < points.GetCount(); ++i) {
        const double t = points.GetAt(i).GetPgcRelativeTime();
        if (from <= t && t < to) doomed.push_back(i);
    }
    // Last first, so that the indexes still to erase stay where they were.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) points.Erase(*it);
}

} // namespace TrackContent
