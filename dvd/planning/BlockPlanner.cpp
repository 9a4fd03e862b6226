// The block planner's first half: program chains into programs and cells, tracks cut at the cells into
// per-stream pieces snapped to field and audio frame boundaries.
#include "dvd/planning/BlockPlanner.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "dvd/build/NavNodes.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCStreamInfo.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TTEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/operations/compilation/PGCError.h"
#include "dvd/planning/TimeRanges.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/VideoAccessUnit.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr double kBlockPlannerTicksPerSecond = 27000000.0;
// One field of 60000/1001 per second is exactly 27,000,000 x 1001 / 60000 = 450,450 ticks, so
// field positions stay whole numbers and no drift builds up over a long chain.
constexpr int64_t kBlockPlannerNTSCField = 450450;
// 27,000,000 / 50 ticks.
constexpr int64_t kBlockPlannerPALField = 540000;
// Audio of a seamless cell boundary is cut this much before the video boundary (0.12 s).
constexpr int64_t kBlockPlannerSeamlessAudioLead = 3240000;
constexpr int32_t kBlockPlannerUnknownClass = -19023;

constexpr int32_t kBlockPlannerVideoClass = 0x10001;
constexpr int32_t kBlockPlannerSPUClass = 0x40000;
constexpr int32_t kBlockPlannerMultiSPUClass = 0x40001;

// Track type codes of the project's tracks.
constexpr int32_t kBlockPlannerVideoTrack = 1;
constexpr int32_t kBlockPlannerHiliteTrack = 4;

// The high half of the MPEG video stream classes (still pictures have no groups to keep whole).
constexpr uint32_t kBlockPlannerMPEGVideoFamily = 1;
// Seconds within which a group's start and a time are the same instant (well below a field).
constexpr double kBlockPlannerSameTime = 0.0001;

// round(x) as the planner does it: x + 0.5 truncated toward zero.
int64_t BlockPlannerTicks(double seconds) {
    return static_cast<int64_t>(seconds * kBlockPlannerTicksPerSecond + 0.5);
}

// Division in C++ truncates toward zero, so the quotient is lowered by one when the signs differ
// and something is left over. Without this, times just below zero would snap the wrong way:
// -300,000 on a 450,450 grid becomes -74,775 after the half period is added, and must give -1, not
// 0.
int64_t BlockPlannerFloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

bool BlockPlannerSpansEqual(const TimeRange& a, const TimeRange& b) {
    return a.start == b.start && a.end == b.end && a.startIncluded == b.startIncluded &&
           a.endIncluded == b.endIncluded;
}

// A span with its start included and its end excluded.
TimeRange BlockPlannerSpan(int64_t start, int64_t end) {
    return TimeRange{start, end, true, false};
}

// The multiple of the period at or above `ticks`, taking a hundredth of a period above a multiple as
// rounding of it.
int64_t CeilToFrames(int64_t ticks, int64_t period) {
    if (period <= 0) return ticks;
    const int64_t whole = ticks / period;
    // With a period of 864,000 the allowance is 8,640: 872,640 ticks still count as one frame,
    // 872,641 as two.
    return (ticks - whole * period > period / 100 ? whole + 1 : whole) * period;
}

} // namespace

int64_t NearestMultiple(int64_t ticks, int64_t period) {
    return BlockPlannerFloorDiv(ticks + period / 2, period) * period;
}

int64_t SnapToGrid(double seconds, int64_t period) {
    return NearestMultiple(BlockPlannerTicks(seconds), period);
}

// The shift of the start assumes that the span begins where the previous one ended before it was
// extended. With a period of 864,000, [0, 2,000,000) leaves remainder 272,000 and grows by 592,000
// to 2,592,000, three frames. The next span, [2,000,000, 4,000,000), then starts at 2,592,000,
// leaves 544,000 and ends at 4,320,000, two frames. The remainder is taken after the start has
// moved and before the end does, as the next call needs that value.
void AudioFrameAligner::Align(TimeRange& span) {
    if (count > 0 && remainder != 0) span.start += period - remainder;
    remainder = (span.end - span.start) % period;
    if (remainder != 0) span.end += period - remainder;
    ++count;
}

int32_t BlockPlanner::StreamKindOfClass(int32_t streamClass) {
    switch (streamClass >> 16) {
    case 1:
    case 2:
        return kStreamVideo;
    case 3:
        return kStreamAudio;
    case 4:
        return kStreamSPU;
    case 5:
        return kStreamNAV;
    default:
        ThrowDVDErr(kBlockPlannerUnknownClass);
    }
}

// Classes with a frame length of their own must be matched before the family, since family 3 as a
// whole falls back to the linear PCM unit. In time the units are 24 ms (648,000), 32 ms (864,000)
// and about 10.67 ms (288,000).
int64_t BlockPlanner::UnitPeriodOfClass(int32_t streamClass, int64_t fieldPeriod) {
    switch (streamClass) {
    case 0x30003: // MPEG audio
    case 0x30008:
        return 648000;
    case 0x30004: // AC-3
    case 0x30009:
        return 864000;
    case 0x30005: // DTS
    case 0x3000A:
        return 288000;
    default:
        break;
    }
    switch (streamClass >> 16) {
    case 3: // linear PCM: 1/600 s
        return 45000;
    case 1:
    case 2:
    case 4:
    case 5:
        return fieldPeriod;
    default:
        ThrowDVDErr(kBlockPlannerUnknownClass);
    }
}

// The root and the collection are kept by pointer for the private methods, so both must stay alive
// during the run. Every chain of every unit has to be cut before the VOBs are assigned, because
// that step works on the finished cells. The audio aligners and the progress value are not reset
// here, which is why an instance serves a single run.
void BlockPlanner::Run(DREditor& root, DomainContent& domain, VOBSNode& /*blocks*/,
                       BlockPlanCollection& collection, const Tickler& tickler) {
    root_ = &root;
    collection_ = &collection;
    tickler_ = tickler;
    for (CLUNode& unit : domain.nav.LUs()) PlanProgramChains(unit);
    AssignVOBsAndBlocks(collection);
    BuildPlacementSummary(collection);
    tickler_.Tickle(1.0);
}

void BlockPlanner::PlanProgramChains(CLUNode& unit) {
    for (CPGCNode& node : unit.PGCs()) {
        PGCEditor pgc = root_->GetPGCByName(node.Ref);
        collection_->PGCs.emplace_back();
        collection_->PGCs.back().name = pgc.GetName();
        const int64_t fieldPeriod =
            PGCStreamInfo::IsNTSC(pgc) ? kBlockPlannerNTSCField : kBlockPlannerPALField;
        // Only a chain of domain type 4 takes its angle count from the title it refers to; any
        // other chain has one angle.
        uint32_t angles = 1;
        if (pgc.GetDomainType() == 4)
            angles =
                root_->GetVTSByName(pgc.GetVtsIDReference()).GetTTByName(pgc.GetTtIDReference()).GetAGL_Ns();
        collection_->PGCs.back().angleCount = angles;
        try {
            // The reference to the last plan stays valid through the call because nothing in it
            // adds to the collection's chains.
            PlanProgramChain(pgc, collection_->PGCs.back(), node, fieldPeriod);
        } catch (const pgc_error& error) {
            // Lower levels don't know which chain they work for, so the field period and the
            // chain's names are added here and the error is thrown again with its message and code
            // unchanged. Other exception types pass through as they are. The chain's partly filled
            // plan stays in the collection.
            PGCInfo info = error.Info();
            info.SetTimeKind(static_cast<uint64_t>(fieldPeriod));
            info.reference = pgc.GetName();
            info.name = pgc.GetUserName();
            throw pgc_error(error.what(), error.GetError(), info);
        }
    }
}

// Works in passes that depend on each other: cell start times first, then programs and cells with
// their durations, then the seamless links, and last the cutting of tracks, which reads both
// durations and links. A chain without entries leaves its plan without programs.
void BlockPlanner::PlanProgramChain(PGCEditor& pgc, PGCPlan& plan, CPGCNode& node, int64_t fieldPeriod) {
    EntryPointArray entries = pgc.GetEntryPointArray();
    const uint32_t count = entries.GetChildCount();
    if (count == 0) return;
    // Where each entry's cell starts (27 MHz, on the field grid), the chain's end after the last.
    std::vector<int64_t> cellStarts;
    cellStarts.reserve(count + 1);
    double previous = -1.0;
    for (uint32_t i = 0; i < count; ++i) {
        const double asked = entries.GetAt(i).GetPgcRelativeTime();
        double at = CellStartOnVideo(pgc, asked);
        // Two entries inside one group of pictures: the later keeps its own time.
        if (i > 0 && !(at > previous)) at = asked;
        previous = at;
        cellStarts.push_back(SnapToGrid(at, fieldPeriod));
    }
    // This extra element lets the last cell get its duration by the same subtraction as the
    // others. As durations are differences of snapped times, rounding errors don't add up along
    // the chain.
    cellStarts.push_back(SnapToGrid(PGCStreamInfo::GetPGCDuration(pgc), fieldPeriod));

    // First walk: one program per program entry, one cell per entry of its range.
    std::vector<std::pair<uint32_t, uint32_t>> ranges; // 1-based first and last entry of each program
    for (uint32_t i = 0; i < count; ++i) {
        EntryPointEditor entry = entries.GetAt(i);
        if (!entry.IsProgramEntry()) continue;
        plan.programs.emplace_back();
        ProgramPlan& program = plan.programs.back();
        program.label = entry.GetDisplayName();
        CPGNode& pg = node.AppendPG();
        pg.PGRef = entry.GetName();
        pg.IsPtt = entry.GetIsPTT() ? 1 : 0;
        uint32_t first = 0;
        uint32_t last = 0;
        entries.GetProgramCells(static_cast<uint32_t>(entry.GetProgramNumber()), first, last);
        // Pushed once per program, so that the index into the ranges equals the index into the
        // plan's programs.
        ranges.emplace_back(first, last);
        // Entry numbers are 1-based, and a first entry of 0 yields no cells. The bound on the
        // count keeps the lookup of the cell's end inside the start times. For a range of 3 to 5,
        // the first cell lasts from element 2 to element 3.
        for (uint32_t k = first; k >= 1 && k <= last && k <= count; ++k) {
            EntryPointEditor cellEntry = entries.GetAt(k - 1);
            program.cells.emplace_back();
            CellPlan& cell = program.cells.back().cell;
            cell.duration = cellStarts[k] - cellStarts[k - 1];
            cell.name = cellEntry.GetName();
            cell.angleCount = plan.angleCount;
            cell.seamless = cellEntry.GetSeamlessFlag() ? 1 : 0;
            cell.nextSeamless = 0;
        }
    }

    // Seamless links: each cell learns whether the cell after it joins it seamlessly.
    uint8_t following = 0;
    bool last = true;
    for (auto program = plan.programs.rbegin(); program != plan.programs.rend(); ++program) {
        for (auto cell = program->cells.rbegin(); cell != program->cells.rend(); ++cell) {
            cell->cell.nextSeamless = last ? 0 : following;
            following = cell->cell.seamless;
            last = false;
        }
    }

    // Second walk: every track cut at every cell, video first, then audio, subpicture, highlight.
    for (std::size_t p = 0; p < plan.programs.size(); ++p) {
        ProgramPlan& program = plan.programs[p];
        for (std::size_t c = 0; c < program.cells.size(); ++c) {
            // Cells must be visited in play order here, since the audio aligners carry a remainder
            // from one cell to the next.
            const int64_t cellStart = cellStarts[ranges[p].first - 1 + c];
            for (int32_t type = kBlockPlannerVideoTrack; type <= kBlockPlannerHiliteTrack; ++type)
                CutTracksAtCell(pgc, cellStart, program.cells[c].cell, type, fieldPeriod);
        }
    }
}

double BlockPlanner::CellStartOnVideo(PGCEditor& pgc, double seconds) {
    TrackEditor video;
    if (!pgc.FindTrackOfType(kBlockPlannerVideoTrack, video)) return seconds;
    const uint32_t segments = video.GetSegmentCount();
    for (uint32_t i = 0; i < segments; ++i) {
        SegmentEditor segment = video.GetSegmentAt(i);
        const double start = segment.GetPgcRelativeStartTime();
        // Both comparisons are strict, so a time exactly on a segment's start matches no segment
        // and comes back unchanged.
        if (!(seconds > start && seconds < start + segment.GetPgcRelativePlayTime())) continue;
        if ((static_cast<uint32_t>(segment.GetStreamClassType()) >> 16) != kBlockPlannerMPEGVideoFamily)
            return seconds;
        const double esStart = segment.GetEsRelativeStart();
        // Chain time is mapped to stream time and back. If a segment starts at 10 s in the chain
        // and 4 s in its stream, 12.3 s becomes 6.3 s; a group starting at 6.0 s then moves the
        // cell to 12.0 s.
        const double inStream = esStart + (seconds - start);
        try {
            StreamRefEditor ref = segment.GetStreamRef();
            BasicSessionFileMgr manager(*root_, ref.GetSFRef(), ref.GetStreamID());
            if (!manager.SeekToTimeEx(inStream, nullptr)) return seconds;
            const VideoAccessUnit* group = manager.GetCurrentGOP();
            // The seek lands on the nearest group; the cell starts with the group that holds the time.
            if (group != nullptr && group->presentationTime > inStream + kBlockPlannerSameTime &&
                manager.PrevGOP())
                group = manager.GetCurrentGOP();
            if (group == nullptr || group->presentationTime > inStream + kBlockPlannerSameTime)
                return seconds;
            const double at = start + (group->presentationTime - esStart);
            // A segment may begin in the middle of a group, whose start then lies at or before the
            // segment's own. Moving there would leave the segment, so the asked time is kept.
            return at > start ? at : seconds;
        } catch (const std::exception&) {
            return seconds;
        }
    }
    return seconds;
}

void BlockPlanner::CutTracksAtCell(PGCEditor& pgc, int64_t cellStart, CellPlan& cell, int32_t trackType,
                                   int64_t fieldPeriod) {
    const uint32_t tracks = pgc.GetTrackCount();
    for (uint32_t i = 0; i < tracks; ++i) {
        TrackEditor track = pgc.GetTrackAt(i);
        if (track.GetTrackTypeCode() != trackType) continue;
        CutTrack(pgc, track, cell, cellStart, cell.duration, fieldPeriod);
    }
}

// Recomputes the positions of the track's segments from the first one for each cell, because an
// audio segment's start can depend on the rounded end of the one before. Kind and unit come from
// the first segment and apply to the whole track.
void BlockPlanner::CutTrack(PGCEditor& pgc, TrackEditor& track, CellPlan& cell, int64_t cellStart,
                            int64_t cellDuration, int64_t fieldPeriod) {
    const uint32_t segments = track.GetSegmentCount();
    if (segments == 0) return;
    const int32_t firstClass = static_cast<int32_t>(track.GetFirstSegment().GetStreamClassType());
    const int32_t kind = StreamKindOfClass(firstClass);
    const int64_t chainEnd = SnapToGrid(PGCStreamInfo::GetPGCDuration(pgc), fieldPeriod);
    const int64_t unit = UnitPeriodOfClass(firstClass, fieldPeriod);
    TrackEditor hilite;
    if (kind == kStreamSPU) pgc.FindTrackOfType(kBlockPlannerHiliteTrack, hilite);
    const std::string pgcName = pgc.GetName();
    const std::string trackName = track.GetName();
    const int32_t sequence = static_cast<int32_t>(track.GetLogicalSequence());

    int64_t previousEnd = 0;
    for (uint32_t i = 0; i < segments; ++i) {
        SegmentEditor segment = track.GetSegmentAt(i);
        const int32_t streamClass = static_cast<int32_t>(segment.GetStreamClassType());
        const int32_t segmentKind = StreamKindOfClass(streamClass);
        const int64_t s = BlockPlannerTicks(segment.GetPgcRelativeStartTime());
        // Audio keeps its exact start unless the previous segment was rounded up past it. With a
        // unit of 864,000, a segment of 3,100,000 ticks from 0 becomes four frames, so a neighbour
        // asked to start at 3,100,000 starts at 3,456,000.
        int64_t start = 0;
        if (kind == kStreamAudio)
            start = (i > 0 && s < previousEnd) ? previousEnd : s;
        else
            start = NearestMultiple(s, unit);
        // Sound that plays to the chain's end (cut there with the video before a build)
        // keeps the frame in which the pictures stop whole; elsewhere its length is the nearest whole
        // number of frames.
        const int64_t played = BlockPlannerTicks(segment.GetPgcRelativePlayTime());
        const bool toChainEnd = kind == kStreamAudio && start + played + unit / 100 >= chainEnd;
        // For a chain of six NTSC fields, 2,702,700 ticks, sound of that length with a unit of
        // 864,000 gets four frames at the chain's end; the nearest count would be three and would
        // stop short of the pictures.
        const int64_t length = toChainEnd ? CeilToFrames(played, unit) : NearestMultiple(played, unit);
        const int64_t end = start + length;
        // Has to be set before the skip of empty pieces below, as segments outside this cell still
        // push later ones along.
        previousEnd = end;

        TimeRange cellSpan = BlockPlannerSpan(cellStart, cellStart + cellDuration);
        if (kind == kStreamAudio) {
            // The preceding cell's end is moved by the same amount through its next-seamless flag,
            // so the two audio spans still meet without gap or overlap.
            if (cell.seamless) cellSpan.start = cellStart - kBlockPlannerSeamlessAudioLead;
            if (cell.nextSeamless) cellSpan.end = cellStart + cellDuration - kBlockPlannerSeamlessAudioLead;
        }
        const TimeRange segmentSpan = BlockPlannerSpan(start, end);
        TimeRange piece;
        IntersectTimeRanges(&piece, cellSpan, segmentSpan);
        if (IsTimeRangeEmpty(piece)) continue;

        if (kind == kStreamAudio) {
            // The entry outlives this call, so the track's piece in the next cell continues from
            // the remainder left here. Empty pieces never get this far and can't disturb it. The
            // aligned span is what the offsets, length and cut kind below are taken from.
            AudioFrameAligner& aligner = aligners_[pgcName + trackName];
            aligner.period = unit;
            aligner.Align(piece);
        }

        SegmentPiece made;
        if (kind == kStreamSPU && hilite.IsValid()) {
            const double at = static_cast<double>(start) / kBlockPlannerTicksPerSecond;
            // The match is made on the segment's start, not the piece's, so each piece cut from
            // such a segment carries the flag. The start is compared again because a found segment
            // need not begin at that time.
            SegmentEditor found = hilite.FindSegmentByTime(at, 0.0, PGCEditor::kTimeTolerance);
            if (found.IsValid() &&
                std::fabs(found.GetPgcRelativeStartTime() - at) < PGCEditor::kTimeTolerance)
                made.highlightAtStart = 1;
        }
        made.PGCName = pgcName;
        made.trackName = trackName;
        made.segmentName = segment.GetName();
        StreamRefEditor ref = segment.GetStreamRef();
        made.SFRef = ref.GetSFRef();
        made.streamID = ref.GetStreamID();
        made.streamName = segment.GetStreamName();
        // Moves into the stream by as much as the piece starts after its segment, including any
        // shift from the audio alignment.
        made.esStart = BlockPlannerTicks(segment.GetEsRelativeStart()) + (piece.start - start);
        // Negative when the audio of a seamless cell starts ahead of the video boundary.
        made.offsetInCell = piece.start - cellStart;
        made.length = piece.end - piece.start;
        // 0 means the piece is the whole segment, 1 that only its start differs, 2 that only its
        // end differs, and 3 that both do.
        if (BlockPlannerSpansEqual(piece, segmentSpan))
            made.cutKind = 0;
        else if (piece.start == segmentSpan.start)
            made.cutKind = 2;
        else if (piece.end == segmentSpan.end)
            made.cutKind = 1;
        else
            made.cutKind = 3;
        if (kind == kStreamVideo) {
            for (int32_t field = 1; field <= 2; ++field) {
                FileRef captions = segment.GetLine21Field(field);
                if (captions.IsEmpty()) continue;
                FileSpec resolved;
                captions.ResolveFrom(resolved, root_->GetProjectFile(), GetDefaultResolveFlags(), nullptr);
                if (field == 1) {
                    made.line21Field1 = 1;
                    made.line21Start1 = segment.GetLine21_Offset_field1();
                    made.line21Path1 = resolved.GetPath();
                } else {
                    made.line21Field2 = 1;
                    made.line21Start2 = segment.GetLine21_Offset_field2();
                    made.line21Path2 = resolved.GetPath();
                }
            }
        }

        StreamPieceKey key;
        // Both subpicture classes share one key class, and the decode type keeps pieces of the
        // same sequence number apart.
        if (streamClass == kBlockPlannerSPUClass || streamClass == kBlockPlannerMultiSPUClass) {
            made.esStart = 0;
            key = StreamPieceKey{kBlockPlannerSPUClass, sequence, track.GetDecodeTypeCode(),
                                 pgc.GetTrackArray().CountSubpictureDecodeTypes()};
        } else {
            // Video and still classes are folded into one, so a track mixing them stays in one
            // list. Audio keeps its own class, so a change of format within a track opens another
            // list.
            key = StreamPieceKey{segmentKind == kStreamVideo ? kBlockPlannerVideoClass : streamClass,
                                 sequence, 3, 0};
        }
        cell.pieces[key].push_back(std::move(made));

        // The number of pieces isn't known ahead, so each takes a hundredth of what remains: 0.01,
        // then 0.0199, and so on. The value approaches 1.0, which is reported when the run ends.
        progress_ = std::min(progress_ + (1.0 - progress_) * 0.01, 1.0);
        tickler_.Tickle(progress_);
    }
}
