// The render segment list and the pass-through test of a segment's content.
#include "media/player/RenderSegments.h"

#include "media/player/Rounding.h"
#include "outside/host/PlayRecords.h"

#include <cmath>
#include <iterator>

namespace delvar {

// Holds the timeline as stored segments and answers for a time whether its segment needs
// rendering. Content is judged once, on adding: a walk down nested pairs must end at one plain DV
// clip that matches the timeline, or at nothing, to pass. Adding removes overlapped segments whole
// instead of trimming them, so stored segments do not overlap and a lookup has a single neighbour
// to test.
template <class Data> void RTSegmentList<Data>::Add(int64_t start, int64_t end, const Data& data) {
    // With [0, 100) and [100, 200) stored, adding [50, 120) finds 100 here, steps back to 0
    // because that segment ends after 50, and removes both; times 0 to 49 then have no segment.
    auto candidate = segments_.lower_bound(start);
    if (candidate == segments_.end() || candidate->first > start) {
        if (candidate != segments_.begin()) {
            auto before = std::prev(candidate);
            if (before->second.end > start) candidate = before;
        }
    }
    if (candidate != segments_.end() && candidate->first < end) {
        auto last = candidate;
        while (last != segments_.end() && last->first < end) ++last;
        segments_.erase(candidate, last);
    }
    segments_.emplace(start, data);
}

template <class Data> const Data* RTSegmentList<Data>::Find(int64_t time) const {
    auto after = segments_.upper_bound(time);
    if (after == segments_.begin()) return nullptr;
    const Data& segment = std::prev(after)->second;
    return time < segment.end ? &segment : nullptr;
}

// The template's bodies are in this .cpp, so a list of another data type needs its own line here
// to link.
template class RTSegmentList<RTSegmentData>;

namespace {

bool AspectMatches(const host::PlaySegmentNode& clip, const TimelineFormat& timeline) {
    if (timeline.aspectDenominator == 0) return clip.aspectDenominator == 0;
    // For a timeline of 648/720 a clip with denominator 10 must have numerator 9; with 11 the
    // quotient 9.9 rounds to 10.
    return int64_t(clip.aspectNumerator) ==
           RoundedQuotient(int64_t(clip.aspectDenominator) * timeline.aspectNumerator,
                           timeline.aspectDenominator);
}

double Rate(int32_t numerator, int32_t denominator) {
    return double(numerator) / double(denominator);
}

} // namespace

bool ClipPassesThrough(const host::PlaySegmentNode& clip, const TimelineFormat& timeline) {
    constexpr int32_t kRenderingFlags = 0x1F6;
    if ((clip.flags & kRenderingFlags) != 0) return false;
    if (clip.speed != 1.0) return false;
    if (clip.fileType != host::kClipFileTypeAvi || clip.subtype != host::kClipSubtypeDvsd) return false;
    // A timeline of 29.97 takes a clip of 30; with one of 25 the difference of 4.97 is too large.
    const double difference = Rate(timeline.rateNumerator, timeline.rateDenominator) -
                              Rate(clip.rateNumerator, clip.rateDenominator);
    // A rate of 0/0 is not a number and fails the comparison: such a clip is rendered.
    if (!(std::fabs(difference) <= 2.0)) return false;
    return AspectMatches(clip, timeline);
}

bool PairPassesThrough(const host::PlaySegmentNode& pair, const TimelineFormat& timeline) {
    const host::PlaySegmentNode* node = &pair;
    for (int32_t depth = 0; depth < kMaxSegmentPairDepth; ++depth) {
        if (node->first != nullptr && node->second != nullptr) return false;
        const host::PlaySegmentNode* child = node->first != nullptr ? node->first : node->second;
        // An empty pair passes, as null content does in IsPassThrough.
        if (child == nullptr) return true;
        if (child->kind == host::kSegmentNodeClip) return ClipPassesThrough(*child, timeline);
        if (child->kind != host::kSegmentNodePair) return false;
        node = child;
    }
    return false;
}

bool IsPassThrough(const host::PlaySegmentNode* content, const TimelineFormat& timeline) {
    if (content == nullptr) return true;
    if (content->kind == host::kSegmentNodeClip) return ClipPassesThrough(*content, timeline);
    if (content->kind == host::kSegmentNodePair) return PairPassesThrough(*content, timeline);
    return false;
}

int32_t AddRenderSegment(RTSegmentList<RTSegmentData>& list, const host::PlaySegmentRec& record,
                         const TimelineFormat& timeline) {
    const int32_t needsRender = IsPassThrough(record.content, timeline) ? 0 : 1;
    list.Add(record.start, record.end, RTSegmentData{record.start, record.end, needsRender});
    return kSegmentAnswerOk;
}

int32_t GetRenderSegment(const RTSegmentList<RTSegmentData>& list, host::PlaySegmentQueryRec& query) {
    const RTSegmentData* segment = list.Find(query.time);
    if (segment == nullptr) return kSegmentAnswerNone;
    query.start = segment->start;
    query.end = segment->end;
    query.needsRender = segment->needsRender;
    query.zero = 0;
    return kSegmentAnswerOk;
}

} // namespace delvar
