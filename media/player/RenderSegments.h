// The player's render segment list: how the host cut the timeline into segments, and for each whether
// it must be rendered or plays as it is (one DV clip of an AVI file at normal speed, with the
// timeline's frame rate and pixel aspect ratio).
#pragma once

#include <cstdint>
#include <map>

namespace host {
struct PlaySegmentNode;
struct PlaySegmentRec;
struct PlaySegmentQueryRec;
} // namespace host

namespace delvar {

// Answers of the segment selectors.
inline constexpr int32_t kSegmentAnswerOk = 0;
inline constexpr int32_t kSegmentAnswerNone = 11;

// A pair deeper than this in the host's content description is not followed further and is taken
// to need rendering, so that a cyclic or runaway tree ends the walk.
inline constexpr int32_t kMaxSegmentPairDepth = 64;

struct RTSegmentData {
    int64_t start = 0; // ticks, the same value as the key
    int64_t end = 0;   // ticks, exclusive
    int32_t needsRender = 1;
};

// The timeline's frame rate and pixel aspect ratio, from the setup record.
struct TimelineFormat {
    int32_t rateNumerator = 30000;
    int32_t rateDenominator = 1001;
    int32_t aspectNumerator = 648;
    int32_t aspectDenominator = 720;
};

// Segments ordered by start. Only the host's thread touches the list.
template <class Data> class RTSegmentList final {
public:
    virtual void RemoveAll() { segments_.clear(); }

    // Removes every segment overlapping [start, end) (a candidate just before start counts when it
    // reaches past start), then inserts `data` under start unless a segment with that start remains.
    void Add(int64_t start, int64_t end, const Data& data);
    // The segment with the greatest start not above `time`, when `time` lies before its end; else null.
    const Data* Find(int64_t time) const;
    const std::map<int64_t, Data>& Segments() const { return segments_; }

private:
    std::map<int64_t, Data> segments_;
};

// Whether the content plays without rendering; null content does.
bool IsPassThrough(const host::PlaySegmentNode* content, const TimelineFormat& timeline);
bool ClipPassesThrough(const host::PlaySegmentNode& clip, const TimelineFormat& timeline);
bool PairPassesThrough(const host::PlaySegmentNode& pair, const TimelineFormat& timeline);

// Adding a segment (answers 0 always) and asking for the segment of a time (0, or 11 when none
// holds it; the query record is filled only on 0).
int32_t AddRenderSegment(RTSegmentList<RTSegmentData>& list, const host::PlaySegmentRec& record,
                         const TimelineFormat& timeline);
int32_t GetRenderSegment(const RTSegmentList<RTSegmentData>& list, host::PlaySegmentQueryRec& query);

} // namespace delvar
