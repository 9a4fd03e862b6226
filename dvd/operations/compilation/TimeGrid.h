// Compact storage of access-unit times as runs of equally spaced grid points, and the count of field
// periods that each MPEG video picture occupies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Times of one stream's access units as runs of points that share one step. Indexes number the points
// of all runs consecutively from 0. Times and the step are signed 64-bit tick counts (the caller's time
// base: 27 MHz for video, 1/1,323,000,000 s for audio). A time between grid points is a planning
// error: the adding operations throw KV_X 'DVer' -1 and leave the grid as it was.
class TimeGrid {
public:
    struct Run {
        uint32_t count = 0; // points of the run, at least 1
        int64_t start = 0;  // time of the first point

        // time >= start, and time is one of the run's points.
        bool IsOnGrid(int64_t step, int64_t time) const;
        // The run's end (one step past its last point) lies before the time.
        bool EndsBefore(int64_t step, int64_t time) const;
        // count := max(count, (time - start) / step + 1).
        void ExtendTo(int64_t step, int64_t time);
        int64_t End(int64_t step) const { return start + int64_t(count) * step; }
    };

    // step must be positive; the grid starts without runs.
    explicit TimeGrid(int64_t step);

    int64_t Step() const { return step_; }
    const std::vector<Run>& Runs() const { return runs_; }
    // Number of points of all runs.
    uint32_t Total() const { return total_; }

    // The first run whose end is at or after the time, and the number of points before it in prefix;
    // null (prefix = Total()) when the time lies beyond every run.
    const Run* FindRun(int64_t time, uint32_t& prefix) const;
    // Records one access unit at the time and answers its index. A time past every run starts a new
    // run; a time inside the found run must be on its grid (one step past its last point extends it);
    // otherwise throws "TimeGrid::AddGridPoint -- Time not on field boundary.".
    uint32_t AddGridPoint(int64_t time);
    // As AddGridPoint, but a time past every run first extends the last run by the points it can take
    // before the time; the time then becomes that run's next point when it lies on its grid, else it
    // starts a new run. Off-grid times inside a run throw "TimeGrid::AddGridPointFill -- Time not on
    // field boundary.".
    uint32_t AddGridPointFill(int64_t time);
    // The found run's point at or before the time, clamped to the run; the run's first point for a time
    // at or before its start; the last point (Total() - 1) for a time past every run.
    uint32_t GetIndex(int64_t time) const;
    // The time of a point; an index past the last point is extrapolated from the last run. Throws KV_X
    // 'DVer' -1 "TimeGrid::GetTime -- empty grid." on a grid without points.
    int64_t GetTime(uint32_t index) const;

private:
    // Index of the run FindRun answers, or runs_.size().
    size_t FindRunIndex(int64_t time) const;
    // Adds points to run i (count := newCount, never smaller) and keeps the prefix table and the order
    // flag up to date.
    void GrowRun(size_t i, uint32_t newCount);
    void AppendRun(int64_t time);
    uint32_t AddInRun(size_t i, int64_t time, const char* message);

    int64_t step_;
    std::vector<Run> runs_;
    std::vector<uint32_t> before_; // points before each run
    uint32_t total_ = 0;
    // Run ends strictly ascending (always, unless a run grew past the next run's end); lets FindRun
    // search by halves instead of walking.
    bool endsAscending_ = true;
};

// Turns the coding flags of successive MPEG video pictures into the number of field periods each
// picture occupies; one counter per pass over a video stream, fed in decoding order.
//
// Pictures are described by their coding type (1 I, 2 P, 3 B) and their picture structure (1 top field,
// 2 bottom field, 3 frame picture). A B picture is charged its own display length; an I or P picture
// the display length of the previous I or P picture, which the counter remembers.
class PictureFieldCounter {
public:
    // Stores the progressive-sequence flag and forgets the previous I or P picture.
    void Init(bool progressiveSequence);
    // Forgets the previous I or P picture.
    void Clear() { seen_ = false; }
    // Field periods of the picture, 1 to 6; an I or P picture is remembered afterwards.
    int FieldsOf(uint32_t pictureType, uint32_t pictureStructure, bool topFieldFirst, bool repeatFirstField);

private:
    bool progressive_ = false;
    bool seen_ = false;
    uint16_t lastStructure_ = 0;
    bool lastRepeat_ = false;
    bool lastTopFirst_ = false;
};
