// Video and audio access-unit planners of (S)VCD tracks over the project's session files.
#include "dvd/vcd/plan/SVCDAUPlanners.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/planning/AUList.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/VideoAccessUnit.h"
#include "dvd/streams/mpeg/BitExtractor.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// One field in 27 MHz ticks: 27000000 x 1001 / 60000 = 450450 for NTSC and 27000000 / 50 = 540000
// for PAL. Every video time below is snapped to a multiple of one of them.
constexpr int64_t kAUPlanNTSCField = 450450;
constexpr int64_t kAUPlanPALField = 540000;
constexpr uint32_t kAUPlanStillClass = 0x20009;
constexpr uint32_t kAUPlanMPEGAudioClass = 0x30003;
constexpr uint32_t kAUPlanMPEGAudioClass2 = 0x30008;
constexpr int32_t kAUPlanProjectVCD = 2;

// One source segment's stream, positioned at the segment's start in the stream.
struct OpenedSegment {
    SVCDSegmentStream opened;
    DVDStream* stream = nullptr;
    Stream::StreamInfoEditor info;
};

// Seeking before the return makes the stream's current access unit the segment's first picture or
// audio frame, which the planners read next. The raw stream pointer is usable only while the
// manager inside the same object lives.
OpenedSegment OpenSegment(const DREditor& project, SegmentEditor& segment) {
    OpenedSegment opened;
    opened.opened = OpenSVCDSegmentStream(project, segment);
    opened.stream = opened.opened.stream;
    opened.info = opened.stream->GetStreamInfo();
    opened.stream->SeekToTime(segment.GetEsRelativeStart());
    return opened;
}

// TV system 1 selects the PAL period; any other value falls to NTSC.
int64_t FieldPeriodOf(const Stream::StreamInfoEditor& info) {
    return static_cast<uint32_t>(info.GetTVSystem()) == 1 ? kAUPlanPALField : kAUPlanNTSCField;
}

// One frame of play time in seconds (0.04 s or 1001/30000 s).
double FrameSeconds(int64_t fieldPeriod) {
    return fieldPeriod == kAUPlanPALField ? 0.04 : 1001.0 / 30000.0;
}

// Makes the video list, registers it under the next list index and flags it from the project and
// the segment's first picture.
VideoAUList& StartVideoList(AUListRegistry& lists, uint32_t& listIndex, DREditor& project,
                            int64_t fieldPeriod, const VideoAccessUnit* first) {
    VideoAUList& list =
        AUListAs<VideoAUList>(lists.Register(std::make_unique<VideoAUList>(fieldPeriod), listIndex));
    // The caller's index moves on here, so the next list it plans goes under the next number.
    ++listIndex;
    if (static_cast<int32_t>(project.GetProjectType()) == kAUPlanProjectVCD) list.SetVCD(true);
    if (first != nullptr) {
        // Structures 0 and 1 settle the field order by themselves, while 2 takes it from the
        // picture's own flag. Any other value, or no picture at all, leaves the list's setting as
        // it was.
        if (first->pictureStructure == 0)
            list.SetTopFieldFirst(true);
        else if (first->pictureStructure == 1)
            list.SetTopFieldFirst(false);
        else if (first->pictureStructure == 2)
            list.SetTopFieldFirst(first->topFieldFirst != 0);
    }
    return list;
}

// What a walk over a segment's pictures covered: the durations of its pictures up to the one that
// reached the length (a still picture stream counts none), and whether one reached it.
struct PictureWalk {
    int64_t elapsed = 0;
    bool reachedLength = false;
};

// Walks a segment's pictures from the stream's position: each goes into the list at `start` plus
// its time in the segment, and its own bytes into the "EStream". Stops after a still picture
// stream's first picture, once the pictures last `length`, or at the end of the stream.
PictureWalk WalkPictures(OpenedSegment& opened, VideoAUList& list, EStreamEditor& estream, double esStart,
                         int64_t start, int64_t length, int64_t period) {
    const bool mpeg2 = static_cast<uint32_t>(opened.info.GetCompression()) == 1;
    const bool still = opened.stream->GetStreamClassType() == kAUPlanStillClass;
    PictureWalk walk;
    // Counting continues from what the element already holds.
    uint32_t bytes = estream.GetStreamBytes();
    for (;;) {
        const VideoAccessUnit* au = opened.stream->GetCurrentAccessUnit();
        if (au == nullptr) break;
        VideoAURecord record;
        // The time within the segment is snapped, then added to `start`, which the callers pass on
        // the same grid. In PAL, a picture 0.04 s after `esStart` lands at start + 1080000, two
        // fields on.
        record.pts = start + SnapToFieldGrid(au->presentationTime - esStart, period);
        record.duration = SnapToFieldGrid(au->duration, period);
        record.size = au->size;
        // Only the planned size grows by the scan information. The "EStream" count below takes the
        // picture's own size, since these bytes do not come from the source.
        if (au->codingType == 1 && mpeg2) record.size += kSVCDScanInfoBytes;
        record.pictureType = au->codingType;
        record.pictureStructure = PictureStructureFromAccessor(au->pictureStructure);
        record.topFieldFirst = au->topFieldFirst;
        record.repeatFirstField = au->repeatFirstField;
        record.gopStart = au->hasGOPHeader;
        record.sequenceEnd = au->sequenceEndFollows;
        bytes += au->size; // a count wider than the field keeps its low bits
        estream.SetStreamBytes(bytes);
        list.AddAU(record);
        // Leaving before the duration is counted keeps `elapsed` at 0 and `reachedLength` false,
        // which tells both callers to use the segment's length instead.
        if (still) break;
        walk.elapsed += record.duration;
        // Tested after the picture is added, so a segment gives at least one picture when the
        // stream has one, and the last picture may run past `length`.
        if (walk.elapsed >= length) {
            walk.reachedLength = true;
            break;
        }
        if (!opened.stream->NextAccessUnit()) break;
    }
    return walk;
}

} // namespace

// Defined here rather than in the header because the header only forward-declares
// BasicSessionFileMgr, and destroying the unique_ptr needs the complete type.
SVCDSegmentStream::SVCDSegmentStream() = default;
SVCDSegmentStream::SVCDSegmentStream(SVCDSegmentStream&&) noexcept = default;
SVCDSegmentStream& SVCDSegmentStream::operator=(SVCDSegmentStream&&) noexcept = default;
SVCDSegmentStream::~SVCDSegmentStream() = default;

SVCDSegmentStream OpenSVCDSegmentStream(const DREditor& project, SegmentEditor& segment) {
    SVCDSegmentStream opened;
    StreamRefEditor reference = segment.GetStreamRef();
    opened.manager = std::make_unique<BasicSessionFileMgr>(project, reference.GetSFRef());
    opened.manager->OpenStream(reference.GetStreamID());
    opened.stream = &opened.manager->GetStream();
    if (opened.stream->IsEmpty()) ThrowKVErr(1);
    return opened;
}

// Adding half a period before flooring rounds to the nearest multiple. One NTSC frame, 1001/30000
// s, is 900900 ticks; plus 225225 it floors back to 900900, exactly two fields.
int64_t SnapToFieldGrid(double seconds, int64_t period) {
    const int64_t ticks = std::llround(seconds * 27000000.0);
    return FloorToMultiple64(ticks + period / 2, period);
}

// One second is 1323000000 ticks; with half a frame added it floors to 38 frames, or 1313280000
// ticks.
int64_t SnapToAudioFrames(double seconds) {
    const int64_t ticks = std::llround(seconds * double(kSVCDAudioTicksPerSecond));
    return FloorToMultiple64(ticks + kSVCDAudioFrameTicks / 2, kSVCDAudioFrameTicks);
}

uint32_t SVCDTrackAudioCount(PGCEditor& pgc, const SVCDTrackEditor& track, bool svcd) {
    if (track.GetAudioDescription() == 0) return 0;
    const uint32_t limit = std::min<uint32_t>(pgc.CountTracksOfType(2), svcd && !track.GetIsSPItem() ? 2 : 1);
    // Counting stops at the first audio track without segments, so the result always describes
    // indexes 0 to count - 1 without holes.
    uint32_t count = 0;
    while (count < limit && pgc.GetTrackOfType(2, count).GetSegmentCount() > 0) ++count;
    return count;
}

// At 224000 bit/s the quotient is 731, so a stored size of 700 becomes 731 and 740 becomes 732.
// The 64-bit product keeps large bit rates from wrapping.
uint32_t ClampMP2FrameSize(uint32_t size, uint32_t bitRate) {
    const uint32_t low = uint32_t(uint64_t(bitRate) * 144 / 44100);
    if (size < low) return low;
    if (size > low + 1) return low + 1;
    return size;
}

void SVCDVideoAUPlanner::PlanMotion(AUListRegistry& lists, uint32_t& listIndex, TrackEditor& videoTrack,
                                    AVTrackEditor& avTrack, uint32_t segmentLimit) {
    const uint32_t segments = videoTrack.GetSegmentCount();
    if (segments == 0) return;
    VideoAUList* list = nullptr;
    const uint32_t n = (segmentLimit != 0 && segmentLimit < segments) ? segmentLimit : segments;
    int64_t total = 0;
    for (uint32_t s = 0; s < n; ++s) {
        // Appended before the segment is opened, so the element remains if opening throws.
        EStreamEditor estream = avTrack.AppendEStream();
        SegmentEditor segment = videoTrack.GetSegmentAt(s);
        OpenedSegment opened = OpenSegment(project_, segment);
        const int64_t period = FieldPeriodOf(opened.info);
        // Only the first segment creates the list and sets its period and field order; later
        // segments just add pictures.
        if (list == nullptr)
            list = &StartVideoList(lists, listIndex, project_, period, opened.stream->GetCurrentAccessUnit());
        const int64_t frame = 2 * period;
        const int64_t start = SnapToFieldGrid(segment.GetPgcRelativeStartTime(), period);
        int64_t length = SnapToFieldGrid(segment.GetPgcRelativePlayTime(), period);
        // A zero length becomes exactly one frame, so it also meets the test below and may be
        // stretched like a slide.
        if (length == 0) {
            segment.SetPgcRelativePlayTime(FrameSeconds(period));
            length = frame;
        }
        // Uses the track's full segment count, not the limit, so the last planned segment still
        // ends where an unplanned successor starts. PAL slides starting at 5 s and 8 s give
        // 216000000 - 135000000 = 81000000 ticks.
        if (length == frame && segments > 1) {
            if (s + 1 < segments) {
                length =
                    SnapToFieldGrid(videoTrack.GetSegmentAt(s + 1).GetPgcRelativeStartTime(), period) - start;
            } else {
                PGCEditor* pgc = videoTrack.GetParentPGC();
                length = SnapToFieldGrid(pgc->GetUserPlayTime(), period) - start;
            }
        }
        const PictureWalk walk =
            WalkPictures(opened, *list, estream, segment.GetEsRelativeStart(), start, length, period);
        // Pictures that reached the length count with their real durations, which may exceed it. A
        // still, or a stream that ended early, counts as the whole planned length.
        total += walk.reachedLength ? walk.elapsed : length;
    }
    // The multiplex planner takes this total as the track's end for its progress and half-second
    // scan points.
    list->SetTotalDuration(total);
}

void SVCDVideoAUPlanner::PlanStill(AUListRegistry& lists, uint32_t& listIndex, TrackEditor& videoTrack,
                                   AVTrackEditor& avTrack, uint32_t segmentIndex) {
    // Checked before a list is registered, so `listIndex` stays unchanged.
    if (segmentIndex >= videoTrack.GetSegmentCount()) return;
    SegmentEditor segment = videoTrack.GetSegmentAt(segmentIndex);
    OpenedSegment opened = OpenSegment(project_, segment);
    const int64_t period = FieldPeriodOf(opened.info);
    VideoAUList& list =
        StartVideoList(lists, listIndex, project_, period, opened.stream->GetCurrentAccessUnit());
    EStreamEditor estream = avTrack.AppendEStream();
    int64_t length = SnapToFieldGrid(segment.GetPgcRelativePlayTime(), period);
    if (length == 0) {
        segment.SetPgcRelativePlayTime(FrameSeconds(period));
        length = 2 * period;
    }
    const int64_t elapsed =
        WalkPictures(opened, list, estream, segment.GetEsRelativeStart(), 0, length, period).elapsed;
    // Unlike in PlanMotion, a stream that ends early counts only the pictures it gave; the length
    // is used when nothing was counted, as for a still picture stream.
    list.SetTotalDuration(elapsed > 0 ? elapsed : length);
}

void SVCDAudioPlanner::Plan(AUListRegistry& lists, uint32_t& listIndex, TrackEditor& audioTrack,
                            AVTrackEditor& avTrack) {
    const uint32_t segments = audioTrack.GetSegmentCount();
    MP2AUList44K* list = nullptr;
    int64_t base = 0;
    for (uint32_t s = 0; s < segments; ++s) {
        EStreamEditor estream = avTrack.AppendEStream();
        SegmentEditor segment = audioTrack.GetSegmentAt(s);
        OpenedSegment opened = OpenSegment(project_, segment);
        const uint32_t classType = opened.stream->GetStreamClassType();
        // Frames of earlier segments stay in the list. If the first segment fails this test, no
        // list is registered and `listIndex` does not move.
        if (classType != kAUPlanMPEGAudioClass && classType != kAUPlanMPEGAudioClass2) return;
        const uint32_t bitRate = opened.info.GetBitRate();
        if (list == nullptr) {
            list = &AUListAs<MP2AUList44K>(lists.Register(std::make_unique<MP2AUList44K>(), listIndex));
            ++listIndex;
        }
        const int64_t length = SnapToAudioFrames(segment.GetPgcRelativePlayTime());
        int64_t offset = 0;
        uint32_t bytes = estream.GetStreamBytes();
        while (offset < length) {
            const VideoAccessUnit* au = opened.stream->GetCurrentAccessUnit();
            if (au == nullptr) break;
            // The source count takes the stored size, while the list gets the clamped one.
            bytes += au->size;
            estream.SetStreamBytes(bytes);
            list->AddAU(uint16_t(ClampMP2FrameSize(au->size, bitRate)), base + offset);
            // Each frame advances the clock by one fixed step, whatever time the source gives it.
            // The multiplex planner relies on this spacing when it derives a frame's time from its
            // index.
            offset += kSVCDAudioFrameTicks;
            if (!opened.stream->NextAccessUnit()) break;
        }
        // Advances by the frames actually planned, not by `length`, so a segment that runs out
        // early leaves no gap before the next.
        base += offset;
    }
}
