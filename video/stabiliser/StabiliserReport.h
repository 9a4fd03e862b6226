// The stabiliser engine's memory between renders: recency caches of feature points, patches and pair
// motions, the counters and timers, the lists of failed pairs and cuts, and copies of the settings and
// video description. It travels as a binary stream through the frame source's state storage, and can
// be printed as a short report.
#pragma once

#include "outside/vxl/vsl/vsl_binary_io.h"
#include "video/stabiliser/StabiliserSettings.h"
#include "video/stabiliser/zkl/FeaturePoints.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace stabiliser {

// A bounded recency cache: entries from the most recently used to the least, by key.
template <class Key, class Value> class StabiliserCache {
public:
    using Entry = std::pair<Key, Value>;

    // A capacity below the count drops the least recently used entries beyond it.
    void SetCapacity(size_t capacity) {
        capacity_ = capacity;
        while (entries_.size() > capacity_) {
            index_.erase(entries_.back().first);
            entries_.pop_back();
        }
    }
    size_t Capacity() const { return capacity_; }
    size_t Count() const { return entries_.size(); }
    bool Full() const { return entries_.size() >= capacity_; }
    bool Contains(const Key& key) const { return index_.count(key) != 0; }
    // The value, moved to the most-recent end; null when absent.
    Value* Get(const Key& key) {
        const auto found = index_.find(key);
        if (found == index_.end()) return nullptr;
        entries_.splice(entries_.begin(), entries_, found->second);
        return &entries_.front().second;
    }
    // At the most-recent end, after removing the least recently used entry when full. A cache of
    // capacity 0 keeps nothing; a key already present is replaced.
    void Insert(const Key& key, Value value) {
        if (const auto found = index_.find(key); found != index_.end()) {
            entries_.erase(found->second);
            index_.erase(found);
        }
        if (capacity_ == 0) return;
        while (Full()) {
            index_.erase(entries_.back().first);
            entries_.pop_back();
        }
        entries_.emplace_front(key, std::move(value));
        index_[key] = entries_.begin();
    }
    void Clear() {
        entries_.clear();
        index_.clear();
    }
    // Drops every entry whose key and value drop(key, value) answers true for.
    template <class Drop> void EraseIf(Drop drop) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (drop(it->first, it->second)) {
                index_.erase(it->first);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // From the least recently used to the most (the order a reader re-inserts them in).
    template <class Visit> void ForEachOldestFirst(Visit visit) const {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) visit(it->first, it->second);
    }

private:
    std::list<Entry> entries_;
    std::map<Key, typename std::list<Entry>::iterator> index_;
    size_t capacity_ = 0;
};

using PairMotion = std::array<float, 4>; // a, b, tx, ty

// The bounds of a pair motion that can describe the camera between neighbouring frames: its scale
// sqrt(a^2 + b^2) within 1/2 .. 2 and each translation within 4 (four frame widths), all finite.
inline constexpr float kLeastPairScale = 0.5f;
inline constexpr float kMostPairScale = 2.0f;
inline constexpr float kMostPairTranslation = 4.0f;
bool PlausibleMotion(const PairMotion& motion);
// The most features a stored points or patches set may hold (the engine's features per frame).
inline constexpr uint32_t kMostStoredFeatures = 500;

// A frame's look on a grid of 8 x 8 cells: the mean grey (0.299 R + 0.587 G + 0.114 B) of each cell,
// rows from the top. The cells cut the frame at the same fractions of its width and height whatever its
// size, so the frame shown at half size (a preview) looks the same within a few levels.
inline constexpr int32_t kThumbnailSide = 8;
using StabiliserThumbnail = std::array<uint8_t, size_t(kThumbnailSide) * kThumbnailSide>;
// Two looks of one frame whose cells differ by no more than this on average (grey levels); another
// picture differs by far more.
inline constexpr int32_t kThumbnailTolerance = 8;
bool SameLook(const StabiliserThumbnail& a, const StabiliserThumbnail& b);

struct StabiliserSeenFrame {
    int32_t frame = 0;
    StabiliserThumbnail cells{};
    bool operator==(const StabiliserSeenFrame&) const = default;
};
// The most frames whose look a state keeps.
inline constexpr size_t kMostSeenFrames = 16;

// What tells the clip a state was made from: the frame range and the time base it counts in, and the
// look of the frames the engine saw last (the current frames of renders and the frames it tracked).
// Nothing in it depends on the frame size, so one state serves every preview size of the clip.
struct StabiliserClipIdentity {
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    int32_t timeStep = 0;
    uint32_t timeScale = 0;
    std::vector<StabiliserSeenFrame> seen; // the most recently seen first; frames distinct

    // The same range and time base (the looks aside).
    bool SameTimeline(const StabiliserClipIdentity& other) const {
        return firstFrame == other.firstFrame && lastFrame == other.lastFrame && timeStep == other.timeStep &&
               timeScale == other.timeScale;
    }
    // The look kept of the frame, or null.
    const StabiliserThumbnail* LookOf(int32_t frame) const;
    // Keeps the frame's look as the most recent, dropping the least recent beyond kMostSeenFrames.
    void Remember(int32_t frame, const StabiliserThumbnail& cells);
    bool operator==(const StabiliserClipIdentity&) const = default;
};

struct StabiliserReport {
    StabiliserReport();

    StabiliserClipIdentity clip;
    StabiliserCache<int64_t, std::unique_ptr<zkl_feature_points>> points; // by frame id
    StabiliserCache<int64_t, std::unique_ptr<zkl_feature_patches>> patches;
    StabiliserCache<int64_t, PairMotion> pairs;
    bool fresh = true;
    StabiliserVideoDescription video;
    StabiliserSettings settings;
    int32_t framesProcessed = 0;
    int32_t cropConstraintCount = 0;
    int32_t processingTime = 0; // milliseconds
    int32_t getFrameTime = 0;
    int32_t minifyTime = 0;
    bool reportFlag = false;       // nothing sets it; it is kept and stored
    std::vector<int64_t> failures; // frame ids
    std::vector<int64_t> cuts;
};

// The most pair motions a stored state may keep (the engine's frame count never exceeds it).
inline constexpr uint32_t kMostStoredPairs = 1000;
// The bytes reserved for a state of `pairs` cached pair motions.
inline size_t StateSize(size_t pairs) {
    return 20 * pairs + 64008;
}

// The stream opens, after its header, with the clip identity: short 2 (version), the first frame, last
// frame and time step as ints, the time scale as an unsigned int, the count of seen frames as an int,
// then per seen frame (most recent first) its number as an int and its 64 cells as raw bytes; the fields
// of the report follow in their table's order.
void WriteReport(vsl_b_ostream& os, const StabiliserReport& report);
// Reads into report (its caches emptied first). A stream that runs out keeps what was read; one that
// opens without a clip identity of version 2 (or with more than kMostSeenFrames seen frames), or holds a
// points or patches capacity other than 2, a pair capacity above kMostStoredPairs or an unknown
// fixed-vector version fails, and the report is then left as a fresh one. false when the stream failed.
// Stored values that no analysis gives are read and dropped, as if never stored: a pair motion that is not
// PlausibleMotion, an absent points or patches set (a null pointer), a points set with a coordinate that is
// not finite, a points or patches set of more than kMostStoredFeatures, a second look of one frame, and a
// negative counter or time (read as 0). The capacities read are the stored ones: the engine sizes its
// caches from the clip, never from them.
bool ReadReport(vsl_b_istream& is, StabiliserReport& report);

// The short human-readable report.
void WriteReportText(std::ostream& out, const StabiliserReport& report);

} // namespace stabiliser
