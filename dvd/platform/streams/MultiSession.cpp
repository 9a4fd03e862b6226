// Several session files as consecutive windows on one timeline: byte counts and seeking by time.
#include "dvd/platform/streams/MultiSession.h"

#include <new>

#include "dvd/planning/TimeRanges.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/VideoAccessUnit.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// A window longer than this (1.2 s) must yield some bytes.
constexpr int64_t kLongestSilentWindow = 32400000;
// The byte-count flag the accessor passes to the streams.
constexpr bool kWholeUnits = true;

// Both operands become doubles before the division, so fractions of a second survive: 40500000
// ticks give 1.5, not 1.
double ToSeconds(int64_t ticks) {
    return static_cast<double>(ticks) / static_cast<double>(kMultiSessionTicksPerSecond);
}

} // namespace

MultiSessionFileAccessor::~MultiSessionFileAccessor() = default;

int32_t MultiSessionFileAccessor::AddSession(const BasicSessionFileMgr& manager, int64_t position,
                                             int64_t start, int64_t length) {
    // Only the last window is compared, because windows are appended in timeline order. A start
    // equal to the previous end is accepted, so windows can touch, and gaps are allowed too.
    if (!entries_.empty()) {
        const Entry& last = entries_.back();
        if (last.start + last.length > start) return SetError(kMultiSessionOverlap);
    }
    try {
        entries_.push_back(Entry{manager, position, start, length});
    } catch (const std::bad_alloc&) {
        return SetError(kMultiSessionNotStored);
    }
    if (start + length > end_) end_ = start + length;
    return error_;
}

int32_t MultiSessionFileAccessor::GetError() const {
    return error_;
}

int64_t MultiSessionFileAccessor::GetEnd() const {
    return end_;
}

bool MultiSessionFileAccessor::SeekTime(int64_t time) {
    // The argument is evaluated first, so GetError still reports the code after the exception has
    // been caught.
    if (entries_.empty()) ThrowDVDErr(SetError(kMultiSessionNoEntries));
    if (time < 0 || time > end_) ThrowDVDErr(SetError(kMultiSessionSeekOutside));
    // The search runs from the back to find the latest window that has started by `time`. The
    // index is signed so that it can reach -1 when none has. A time in a gap falls to the window
    // before it.
    int32_t index = static_cast<int32_t>(entries_.size()) - 1;
    while (index >= 0 && entries_[static_cast<size_t>(index)].start > time) --index;
    if (index < 0) ThrowDVDErr(SetError(kMultiSessionBeforeFirst));

    Entry& entry = entries_[static_cast<size_t>(index)];
    // Moves the time from the timeline into the file. With start 27000000 and position 54000000,
    // time 40500000 becomes 67500000 ticks, or 2.5 s. On failure current_ keeps its old window.
    if (!entry.manager.SeekToTimeEx(ToSeconds(time + entry.position - entry.start), nullptr)) {
        SetError(kMultiSessionEndOfStream);
        return false;
    }
    current_ = index;
    return true;
}

VideoAccessUnit MultiSessionFileAccessor::CurrentPosition() {
    // current_ is 0 from construction, so this test also covers an accessor without entries.
    if (current_ < 0 || static_cast<size_t>(current_) >= entries_.size()) return VideoAccessUnit{};
    const VideoAccessUnit* group = entries_[static_cast<size_t>(current_)].manager.GetCurrentGOP();
    return group != nullptr ? *group : VideoAccessUnit{};
}

int64_t MultiSessionFileAccessor::TotalSize() {
    return SizeBetween(0, end_);
}

int64_t MultiSessionFileAccessor::SizeBetween(int64_t t0, int64_t t1) {
    int64_t total = 0;
    // The end is exclusive, so a query that stops where the next one begins does not count the
    // boundary twice.
    const TimeRange query{t0, t1, true, false};
    for (Entry& entry : entries_) {
        DVDStream& stream = entry.manager.GetStream();
        if (stream.IsEmpty() || stream.IsProxy()) continue;
        TimeRange part;
        IntersectTimeRanges(&part, query, TimeRange{entry.start, entry.start + entry.length, true, false});
        if (IsTimeRangeEmpty(part)) continue;
        // The same mapping as in SeekTime, applied to both ends of the clipped part.
        const int64_t shift = entry.position - entry.start;
        const auto bytes = static_cast<int64_t>(
            stream.GetSizeBetween(ToSeconds(part.start + shift), ToSeconds(part.end + shift), kWholeUnits));
        if (bytes == 0 && part.end - part.start > kLongestSilentWindow) SetError(kMultiSessionEmptyWindow);
        total += bytes;
    }
    return total;
}

MultiSessionFileAccessor& MultiSessionFileAccessor::operator=(const MultiSessionFileAccessor& other) {
    if (this == &other) return *this;
    entries_ = other.entries_;
    error_ = other.error_;
    end_ = other.end_;
    current_ = other.current_;
    return *this;
}

int32_t MultiSessionFileAccessor::SetError(int32_t code) {
    error_ = code;
    return code;
}
