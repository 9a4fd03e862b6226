// Legal chapter positions of a movie's video: snaps a time to one and steps to the next or previous
// one, moving from segment to segment.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"

class BasicSessionFileMgr;

// A chapter point must lie where a player can start decoding: on the start of a GOP of the movie's
// video (or, when stepping by fields, on the field grid), not on a segment's end, not less than
// 0.4 s after another entry point, and not in the first or last 0.4 s of a segment that does not
// continue its neighbour. Times are seconds on the movie's time line; two times closer than half
// a field period count as equal.
//
// The walker owns copies of the editors and its own stream cursor; it reads the project and never
// edits it. Errors: KV_X ('DVer', -1) "Video stream not found." when a segment's session file
// gives no stream and "Unknown type of video format." for a TV system that is neither PAL nor
// NTSC; a stream that cannot be opened makes Seek answer false. One thread at a time.
class ChapterPositionWalker {
public:
    // Step modes: fields, GOP starts, frames (two fields). Directions of Seek: 0 or kForward,
    // kBackward.
    enum : int32_t { kStepFields = 1, kStepGOPs = 2, kStepFrames = 3 };
    enum : int32_t { kForward = 1, kBackward = 2 };
    // Positions closer than this after an entry point or a cut that does not continue its stream
    // are no chapter positions.
    static constexpr double kMinimumDistance = 0.4;

    // Over the PGC's video track, at time 0 in field stepping. A movie without video segments is
    // taken as NTSC.
    explicit ChapterPositionWalker(PGCEditor& pgc);
    ChapterPositionWalker(const ChapterPositionWalker&) = delete;
    ChapterPositionWalker& operator=(const ChapterPositionWalker&) = delete;
    ~ChapterPositionWalker();

    double GetTime() const noexcept { return time_; }
    int32_t GetStepMode() const noexcept { return stepMode_; }
    bool IsNTSC() const noexcept { return ntsc_; }
    // 0 when |a - b| < 0.5 / rate, else 1 when a > b and -1 when a < b.
    static int32_t CompareTimes(double a, double b, double rate);

    // Stands on the legal position for `time`: a mode other than 0 becomes the step mode. GOP mode
    // snaps to the GOP a stream seek reaches and, when that is no chapter position, steps on
    // (forward first for directions 0 and 1, backward first for 2); field modes snap to the grid of
    // fields (mode 1) or frames (mode 3), a time half-way going to the later point. Then, with
    // direction 1, a time asked after the position takes one step forward, and with direction 2 one
    // before it one step back. False when no segment holds the time or its stream cannot be opened.
    bool Seek(double time, int32_t direction, int32_t mode);
    // To the next legal position; false, the time unchanged, at the end of the movie or when no
    // further position exists.
    bool Next();
    // To the previous legal position; false at time 0 or when no earlier position exists.
    bool Previous();

    // The current segment becomes the one holding `time` (start at or before it, end after it).
    bool FindSegmentAt(double time);
    bool IsChapterPosition(double time);
    // Some entry point lies less than 0.4 s (and more than the tolerance) before the time.
    bool IsNearEntryPoint(double time);

private:
    void DetectVideoFormat();
    double Tolerance() const noexcept { return 0.5 / fieldRate_; }
    int32_t Compare(double a, double b) const { return CompareTimes(a, b, fieldRate_); }
    // The segment at `index` becomes current with its start and end.
    void SetSegment(uint32_t index);
    // A new cursor over the current segment's stream; the session-file manager's errors pass.
    std::unique_ptr<BasicSessionFileMgr> NewCursor();
    // The cursor becomes the walker's, with the no-source flag and the offset of the current
    // segment; "Video stream not found." when it holds no stream.
    void AdoptCursor(std::unique_ptr<BasicSessionFileMgr> cursor);
    // One GOP step of the cursor within or across segments; false when none is left.
    bool StepGOP(bool forward);
    // Steps 4 and 5 of a step: fall through illegal positions and those near an entry point.
    bool Settle(bool forward, double before);
    bool Step(bool forward);
    // Next or Previous: a step that ends where it began answers false.
    bool Moved(bool forward);

    DREditor root_;
    PGCEditor pgc_;
    int32_t stepMode_ = kStepFields;
    bool formatKnown_ = false;
    bool ntsc_ = true;
    double fieldPeriod_ = 1001.0 / 60000.0;
    double fieldRate_ = 60000.0 / 1001.0;
    double endTime_ = 0.0;
    TrackEditor track_;
    SegmentEditor segment_;
    uint32_t segmentIndex_ = 0;
    bool noSource_ = false;
    double time_ = 0.0;
    std::unique_ptr<BasicSessionFileMgr> cursor_;
    double offset_ = 0.0;
    double segmentStart_ = 0.0;
    double segmentEnd_ = 0.0;
    // Nesting of the steps that fall through illegal positions; bounded so that a stream whose GOPs
    // never give a legal position ends the walk instead of the stack.
    uint32_t depth_ = 0;
};
