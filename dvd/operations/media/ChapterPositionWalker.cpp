// Legal chapter positions of a movie's video.
#include "dvd/operations/media/ChapterPositionWalker.h"

#include <cmath>
#include <exception>
#include <utility>

#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/RootLookup.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Snaps a movie time to a place where a chapter may start and walks from there to its neighbours.
// Seek picks a starting position; Next and Previous go through Moved to Step, which either adds a
// fixed field or frame period or, in GOP mode, lets StepGOP move the stream cursor and Settle
// judge the landing. Settle calls Step again, so a GOP walk is recursive. Movie time is stream
// time plus offset_, and segment_, cursor_ and offset_ have to describe the same segment whenever
// the cursor is used.
constexpr uint32_t kWalkerMaxDepth = 4096;

// The offset of a segment's stream on the movie's time line: "pgcRelativeStartTime" -
// "esRelativeStart".
double StreamOffsetOf(const SegmentEditor& segment) {
    // Stream seconds plus this offset give movie seconds: a segment at 100 s that plays its stream
    // from 20 s has offset 80, so movie time 105 is stream time 25.
    return segment.GetPgcRelativeStartTime() - segment.GetEsRelativeStart();
}

} // namespace

ChapterPositionWalker::ChapterPositionWalker(PGCEditor& pgc)
    : root_(GetDREditor(pgc)), pgc_(pgc), track_(pgc.GetVideoTrack()) {
    if (track_.IsValid() && track_.GetSegmentCount() != 0) {
        SetSegment(0);
        DetectVideoFormat();
        endTime_ = track_.GetEndTime();
    } else {
        formatKnown_ = true;
    }
}

ChapterPositionWalker::~ChapterPositionWalker() = default;

int32_t ChapterPositionWalker::CompareTimes(double a, double b, double rate) {
    // At 50 fields a second the tolerance is 0.01 s, so 10.004 equals 10.0 while 10.02 is greater.
    if (std::fabs(a - b) < 0.5 / rate) return 0;
    return a > b ? 1 : -1;
}

void ChapterPositionWalker::DetectVideoFormat() {
    std::unique_ptr<BasicSessionFileMgr> cursor;
    try {
        // Only opening the stream is covered by the try; an empty stream or an unknown TV system
        // further down throws out of the constructor.
        cursor = NewCursor();
    } catch (const std::exception&) {
        formatKnown_ = true; // NTSC assumed
        return;
    }
    AdoptCursor(std::move(cursor));
    const int64_t system = static_cast<int64_t>(cursor_->GetStream().GetStreamInfo().GetTVSystem());
    if (system != 1 && system != 2) ThrowDVDErrMsg(-1, "Unknown type of video format.");
    ntsc_ = system == 2;
    fieldPeriod_ = ntsc_ ? 1001.0 / 60000.0 : 0.02;
    fieldRate_ = ntsc_ ? 60000.0 / 1001.0 : 50.0;
    formatKnown_ = true;
}

// Leaves cursor_ and offset_ as they were, so AdoptCursor has to follow before the stream is read
// for the new segment.
void ChapterPositionWalker::SetSegment(uint32_t index) {
    segmentIndex_ = index;
    segment_ = track_.GetSegmentAt(index);
    segmentStart_ = segment_.GetPgcRelativeStartTime();
    segmentEnd_ = segmentStart_ + segment_.GetPgcRelativePlayTime();
}

std::unique_ptr<BasicSessionFileMgr> ChapterPositionWalker::NewCursor() {
    StreamRefEditor reference = segment_.GetStreamRef();
    return std::make_unique<BasicSessionFileMgr>(root_, reference.GetSFRef(), reference.GetStreamID());
}

void ChapterPositionWalker::AdoptCursor(std::unique_ptr<BasicSessionFileMgr> cursor) {
    if (cursor->GetStream().IsEmpty()) ThrowDVDErrMsg(-1, "Video stream not found.");
    noSource_ = !cursor->GetStream().HasSourceFile();
    offset_ = StreamOffsetOf(segment_);
    cursor_ = std::move(cursor);
}

bool ChapterPositionWalker::FindSegmentAt(double time) {
    if (!track_.IsValid()) return false;
    const uint32_t count = track_.GetSegmentCount();
    for (uint32_t i = 0; i < count; ++i) {
        SegmentEditor segment = track_.GetSegmentAt(i);
        const double start = segment.GetPgcRelativeStartTime();
        const double end = start + segment.GetPgcRelativePlayTime();
        // Segments are taken in time order. With segments 0 to 10 and 10 to 20, time 10 skips the
        // first and selects the second, and time 20 finds none; a time in a gap stops at the next
        // later segment.
        if (Compare(end, time) <= 0) continue; // ends at or before the time
        if (Compare(start, time) > 0) return false;
        SetSegment(i);
        return true;
    }
    return false;
}

// Measures against the current segment's bounds, so that segment has to be set first. At a cut the
// shared time is legal as the later segment's start but not as the earlier one's end.
bool ChapterPositionWalker::IsChapterPosition(double time) {
    if (time == 0.0) return true;
    if (Compare(time, segmentStart_) == 0) return true;
    if (Compare(time, segmentEnd_) == 0) return false;
    if (segmentIndex_ == 0) {
        if (time - segmentStart_ < kMinimumDistance) return false;
    } else {
        const SegmentEditor previous = track_.GetSegmentAt(segmentIndex_ - 1);
        if (Compare(StreamOffsetOf(previous), segmentStart_) != 0 && time - segmentStart_ < kMinimumDistance)
            return false;
    }
    if (segmentIndex_ + 1 < track_.GetSegmentCount()) {
        const double nextStart = track_.GetSegmentAt(segmentIndex_ + 1).GetPgcRelativeStartTime();
        if (Compare(nextStart, segmentEnd_) != 0 && nextStart - time < kMinimumDistance) return false;
    }
    return true;
}

bool ChapterPositionWalker::IsNearEntryPoint(double time) {
    const double tolerance = Tolerance();
    const uint32_t count = pgc_.GetEntryPointCount();
    for (uint32_t i = 0; i < count; ++i) {
        const double at = pgc_.GetEntryPointAt(i).GetPgcRelativeTime();
        // Relies on entry points in time order. At 50 fields a second one at 10.0 rules out times
        // between 10.01 and 10.39; its own time stays outside, so a walk can stand on an existing
        // entry point.
        if (at > time) break;
        if (at + tolerance < time && time < at + kMinimumDistance - tolerance) return true;
    }
    return false;
}

bool ChapterPositionWalker::Seek(double time, int32_t direction, int32_t mode) {
    if (mode != 0) stepMode_ = mode;
    if (!std::isfinite(time)) return false;
    if (stepMode_ == kStepGOPs) {
        if (!FindSegmentAt(time)) return false;
        // Dropped before the new one is opened: if opening fails, GOP steps find no cursor and
        // answer false.
        cursor_.reset();
        std::unique_ptr<BasicSessionFileMgr> cursor;
        try {
            cursor = NewCursor();
        } catch (const std::exception&) {
            return false;
        }
        AdoptCursor(std::move(cursor));
        if (!noSource_) {
            if (!cursor_->SeekToTimeEx(time - offset_, nullptr)) return false;
            time_ = cursor_->GetCurrentTime() + offset_;
            if (!IsChapterPosition(time_)) {
                const bool forward = direction != kBackward;
                if (!Step(forward)) (void)Step(!forward);
            }
        }
    } else if (!noSource_) {
        const double rate = stepMode_ == kStepFrames ? fieldRate_ / 2.0 : fieldRate_;
        // Rounds to the nearest grid point: at 50 fields a second 1.013 becomes field 51, which is
        // 1.02 s.
        time_ = std::floor(time * rate + 0.5) / rate;
    }
    if (noSource_) {
        time_ = time;
        return true;
    }
    // This threshold is a hundredth of the usual tolerance, so even a part of a field counts:
    // 1.005 snaps back to 1.0 and, with the forward direction, then steps to 1.02.
    if (std::fabs(time - time_) >= 0.5 / (fieldRate_ * 100.0)) {
        if (time > time_ && direction == kForward)
            (void)Next();
        else if (time < time_ && direction == kBackward)
            (void)Previous();
    }
    return true;
}

bool ChapterPositionWalker::Next() {
    return Moved(true);
}

bool ChapterPositionWalker::Previous() {
    return Moved(false);
}

bool ChapterPositionWalker::Moved(bool forward) {
    // A step that falls through illegal positions can come back to where it began: that is no move,
    // and answering true would keep a caller that steps until it finds a position walking in place.
    const double before = time_;
    return Step(forward) && Compare(time_, before) != 0;
}

bool ChapterPositionWalker::Step(bool forward) {
    if (forward ? Compare(time_, endTime_) >= 0 : Compare(time_, 0.0) == 0) return false;
    if (stepMode_ != kStepGOPs) {
        const double step = (stepMode_ == kStepFrames ? 2.0 : 1.0) / fieldRate_;
        const double time = forward ? time_ + step : time_ - step;
        if (forward ? Compare(time, endTime_) > 0 : Compare(time, 0.0) < 0) return false;
        time_ = time;
        return true;
    }
    if (!cursor_) return false;
    const double before = time_;
    if (!StepGOP(forward)) return false;
    return Settle(forward, before);
}

bool ChapterPositionWalker::StepGOP(bool forward) {
    // NextGOP and PrevGOP move relative to the cursor, so it is first put back on time_.
    if (!cursor_->SeekToTimeEx(time_ - offset_, nullptr)) return false;
    if (forward) {
        if (Compare(time_ + cursor_->GetFrameDuration(), segmentEnd_) < 0) {
            // A stream that has no further GOP although its segment goes on ends the walk.
            if (!cursor_->NextGOP()) return false;
            time_ = cursor_->GetCurrentTime() + offset_;
            return true;
        }
        if (segmentIndex_ + 1 >= track_.GetSegmentCount()) return false;
        SetSegment(segmentIndex_ + 1);
        AdoptCursor(NewCursor());
        (void)cursor_->SeekToTimeEx(segmentStart_ - offset_, nullptr);
        // Lands on the segment's start itself, whatever GOP the seek reached, because that start
        // is a legal position.
        time_ = segmentStart_;
        return true;
    }
    if (Compare(cursor_->GetCurrentTime() + offset_, segmentStart_) == 0) {
        if (segmentIndex_ == 0) return false;
        SetSegment(segmentIndex_ - 1);
        AdoptCursor(NewCursor());
        if (!cursor_->SeekToTimeEx(segmentEnd_ - offset_, nullptr)) return false;
    } else if (!cursor_->PrevGOP()) {
        return false;
    }
    time_ = cursor_->GetCurrentTime() + offset_;
    return true;
}

bool ChapterPositionWalker::Settle(bool forward, double before) {
    if (depth_ >= kWalkerMaxDepth) return false;
    ++depth_;
    struct Leave {
        uint32_t& depth;
        // Runs on each return and also when a deeper step throws, so depth_ is balanced again for
        // the next walk.
        ~Leave() { --depth; }
    } leave{depth_};
    if (!IsChapterPosition(time_)) {
        if (Compare(time_, before) == 0) return false;
        return Step(forward) || Step(!forward);
    }
    if (IsNearEntryPoint(time_)) return Step(forward);
    return true;
}
