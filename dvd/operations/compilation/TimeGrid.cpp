// Time grid of access-unit times and the picture field counter.
#include "dvd/operations/compilation/TimeGrid.h"

#include <algorithm>
#include <limits>

#include "dvd/tree/diagnostics/KV_X.h"

namespace {

const char kAddGridPointError[] = "TimeGrid::AddGridPoint -- Time not on field boundary.";
const char kAddGridPointFillError[] = "TimeGrid::AddGridPointFill -- Time not on field boundary.";

// Indexes are 32-bit: a grid never holds more points than they can number.
void CheckGridRoom(uint32_t total, uint64_t added) {
    // Added in 64 bits so that the sum cannot wrap before it is compared.
    if (uint64_t(total) + added > std::numeric_limits<uint32_t>::max())
        ThrowDVDErrMsg(-1, "TimeGrid -- too many grid points.");
}

} // namespace

bool TimeGrid::Run::IsOnGrid(int64_t step, int64_t time) const {
    // Needed because a time whole steps before the start would pass the test below: start 100,
    // step 10 and time 90 give k = -1, which lands exactly on 90.
    if (time < start) return false;
    const int64_t k = (time - start) / step;
    return k < int64_t(count) && start + k * step == time;
}

bool TimeGrid::Run::EndsBefore(int64_t step, int64_t time) const {
    return End(step) < time;
}

// Never shrinks the run, and drops a remainder: start 0, step 10 and time 35 give 4 points. Only
// the count changes, not the prefix table of a grid.
void TimeGrid::Run::ExtendTo(int64_t step, int64_t time) {
    const int64_t wanted = (time - start) / step + 1;
    if (wanted > int64_t(count)) count = uint32_t(wanted);
}

TimeGrid::TimeGrid(int64_t step) : step_(step) {
    if (step <= 0) ThrowDVDErrMsg(-1, "TimeGrid -- the step must be positive.");
}

size_t TimeGrid::FindRunIndex(int64_t time) const {
    // The binary search needs ascending run ends. Once a run has outgrown its neighbour, only the
    // walk below is sure to find the first match.
    if (endsAscending_) {
        const auto it = std::partition_point(runs_.begin(), runs_.end(),
                                             [&](const Run& r) { return r.End(step_) < time; });
        return size_t(it - runs_.begin());
    }
    for (size_t i = 0; i < runs_.size(); ++i)
        if (runs_[i].End(step_) >= time) return i;
    return runs_.size();
}

const TimeGrid::Run* TimeGrid::FindRun(int64_t time, uint32_t& prefix) const {
    const size_t i = FindRunIndex(time);
    if (i == runs_.size()) {
        prefix = total_;
        return nullptr;
    }
    prefix = before_[i];
    return &runs_[i];
}

// Growing a run in the middle raises the indexes of the points in later runs, so indexes handed
// out for them earlier no longer fit. The order flag, once cleared, stays cleared.
void TimeGrid::GrowRun(size_t i, uint32_t newCount) {
    Run& run = runs_[i];
    if (newCount <= run.count) return;
    const uint32_t added = newCount - run.count;
    CheckGridRoom(total_, added);
    run.count = newCount;
    total_ += added;
    for (size_t j = i + 1; j < runs_.size(); ++j) before_[j] += added;
    if (i + 1 < runs_.size() && run.End(step_) >= runs_[i + 1].End(step_)) endsAscending_ = false;
}

// The time must lie past the end of each existing run, which keeps the run ends ascending.
void TimeGrid::AppendRun(int64_t time) {
    CheckGridRoom(total_, 1);
    runs_.push_back(Run{1, time});
    before_.push_back(total_);
    total_ += 1;
}

uint32_t TimeGrid::AddInRun(size_t i, int64_t time, const char* message) {
    const Run& run = runs_[i];
    // A time in the gap before a run finds that run, and is refused here.
    if (time < run.start) ThrowDVDErrMsg(-1, message);
    const int64_t k = (time - run.start) / step_;
    if (run.start + k * step_ != time) ThrowDVDErrMsg(-1, message);
    // The found run ends at or after the time, so k is at most its count.
    GrowRun(i, uint32_t(k + 1));
    // A time already stored adds nothing and gets its old index. With points 0, 10 and 20, time 20
    // answers 2, and time 30 adds a point and answers 3.
    return before_[i] + uint32_t(k);
}

uint32_t TimeGrid::AddGridPoint(int64_t time) {
    const size_t i = FindRunIndex(time);
    if (i == runs_.size()) {
        AppendRun(time);
        return total_ - 1;
    }
    return AddInRun(i, time, kAddGridPointError);
}

uint32_t TimeGrid::AddGridPointFill(int64_t time) {
    if (runs_.empty()) {
        AppendRun(time);
        return 0;
    }
    const size_t i = FindRunIndex(time);
    if (i < runs_.size()) return AddInRun(i, time, kAddGridPointFillError);

    // Past every run: fill the last run with the points that lie before the time.
    const size_t last = runs_.size() - 1;
    const int64_t start = runs_[last].start;
    const uint32_t prefix = before_[last];
    const int64_t whole = (time - start) / step_; // at least the run's count: the time lies past its end
    // Stops here before the cast below could cut the value; the grid already holds a point, so
    // this check is sure to throw.
    if (whole >= int64_t(std::numeric_limits<uint32_t>::max())) CheckGridRoom(total_, uint64_t(whole));
    const uint32_t filled = std::max(runs_[last].count, uint32_t(whole));
    // With points 0, 10, 20 and step 10, time 45 gives whole = 4: the run grows to 0 to 30 and 45
    // starts a run at index 4. Time 50 gives 5 and becomes the run's sixth point, index 5.
    if (start + int64_t(filled) * step_ < time) {
        // Off the run's grid: the time starts a run of its own.
        GrowRun(last, filled);
        AppendRun(time);
        return prefix + filled;
    }
    // The time is the run's next point.
    GrowRun(last, filled + 1);
    return prefix + filled;
}

uint32_t TimeGrid::GetIndex(int64_t time) const {
    const size_t i = FindRunIndex(time);
    // The grid must hold a point, since total_ - 1 wraps on an empty one.
    if (i == runs_.size()) return total_ - 1;
    const Run& run = runs_[i];
    if (time <= run.start) return before_[i];
    // The clamp matters for a time exactly at the run's end: with 3 points from 0 and step 10,
    // time 30 gives k = 3, cut to 2.
    const int64_t k = std::min<int64_t>((time - run.start) / step_, int64_t(run.count) - 1);
    return before_[i] + uint32_t(k);
}

int64_t TimeGrid::GetTime(uint32_t index) const {
    if (runs_.empty()) ThrowDVDErrMsg(-1, "TimeGrid::GetTime -- empty grid.");
    if (index >= total_) {
        const Run& last = runs_.back();
        return last.start + (int64_t(last.count) + int64_t(index - total_)) * step_;
    }
    if (runs_.size() == 1) return runs_[0].start + int64_t(index) * step_;
    // The last run whose first point is at or before the index.
    const size_t j = size_t(std::upper_bound(before_.begin(), before_.end(), index) - before_.begin()) - 1;
    return runs_[j].start + int64_t(index - before_[j]) * step_;
}

void PictureFieldCounter::Init(bool progressiveSequence) {
    progressive_ = progressiveSequence;
    Clear();
}

int PictureFieldCounter::FieldsOf(uint32_t pictureType, uint32_t pictureStructure, bool topFieldFirst,
                                  bool repeatFirstField) {
    const bool isB = pictureType == 3;
    const bool isFrame = pictureStructure == 3;
    int fields = 0;
    if (progressive_) {
        if (isB)
            fields = !repeatFirstField ? 2 : (topFieldFirst ? 6 : 4);
        else
            fields = (seen_ && lastRepeat_) ? (lastTopFirst_ ? 6 : 4) : 2;
    } else if (!seen_) {
        // With nothing remembered, a picture's type and repeat flag play no part, even for a B
        // picture.
        fields = pictureStructure == 1 ? 1 : 2;
    } else if (isB) {
        fields = isFrame ? (repeatFirstField ? 3 : 2) : 1;
    } else if (isFrame) {
        fields = lastRepeat_ ? 3 : 2;
    } else {
        // A bottom field after a frame with repeat_first_field carries the repeated field's period.
        fields = (pictureStructure != 1 && lastStructure_ == 3 && lastRepeat_) ? 2 : 1;
    }
    // Must follow the count, which still needs the previous picture's flags. B pictures are not
    // remembered, so those between two P pictures leave the second one's count alone.
    if (pictureType == 1 || pictureType == 2) {
        lastStructure_ = uint16_t(pictureStructure);
        lastRepeat_ = repeatFirstField;
        lastTopFirst_ = topFieldFirst;
        seen_ = true;
    }
    return fields;
}
