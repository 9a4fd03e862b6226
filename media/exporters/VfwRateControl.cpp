// Key frames, budgets and the quality search of the AVI exporter's data-rate control.
#include "media/exporters/VfwRateControl.h"

#include <algorithm>

namespace exporters {

namespace {

// More compressions of one frame than a bisection of 0 to 10,000 needs: a guard against a compressor
// whose sizes do not follow its quality.
constexpr int32_t kMostCompressions = 20;

} // namespace

VfwRateControl::VfwRateControl(uint32_t targetBytes, int32_t keyInterval, int32_t quality,
                               bool qualityControl, bool keepsDataRate)
    : target_(targetBytes), interval_(std::max(keyInterval, 1)),
      quality_(std::clamp(quality, 0, kHighestQuality)),
      search_(targetBytes > 0 && qualityControl && !keepsDataRate) {}

VfwRateControl::Outcome VfwRateControl::Compress(bool askKey, const CompressAt& compress) {
    Outcome outcome;
    const bool key =
        frames_ == 0 || askKey || (interval_ > 1 && lastKey_ >= 0 && frames_ - lastKey_ >= interval_);
    outcome.forcedKey = key;

    // The budget: the target and the carry; with sparse key frames a key frame may take two targets and
    // each delta frame gives back its share of that.
    int64_t budget = 0;
    if (target_ == 0) {
        budget = kNoSizeLimit;
    } else if (interval_ < 3) {
        budget = int64_t(target_) + carry_;
    } else {
        budget = key ? 2 * int64_t(target_) : int64_t(target_) + carry_ - (int64_t(target_) / interval_ - 1);
    }
    budget = std::max<int64_t>(budget, 0);
    outcome.budget = uint32_t(std::min<int64_t>(budget, UINT32_MAX));

    int32_t q = quality_;
    CompressedFrame frame = compress(q, key, outcome.budget);
    outcome.compressions = 1;
    if (frame.error != 0) {
        outcome.frame = frame;
        return outcome;
    }
    if (search_) {
        int32_t lower = 0;
        int32_t upper = kHighestQuality;
        // The first try and its one retry at the last frame's quality are accepted as soon as they fit.
        bool firstTry = true;
        bool retried = false;
        while (outcome.compressions < kMostCompressions) {
            if (frame.size > outcome.budget) {
                if (upper - lower <= 1) break;
                if (firstTry && !retried && lastQuality_ != q) {
                    retried = true;
                    q = lastQuality_;
                } else {
                    firstTry = false;
                    upper = q;
                    q = (lower + upper) / 2;
                }
            } else {
                lower = q;
                const uint32_t spare = outcome.budget - frame.size;
                const uint32_t close = outcome.budget < 4104 ? outcome.budget / 8 : 512;
                if (firstTry || upper - q < 11 || spare <= close) break;
                q = (lower + upper) / 2;
            }
            frame = compress(q, key, outcome.budget);
            ++outcome.compressions;
            if (frame.error != 0) {
                outcome.frame = frame;
                return outcome;
            }
        }
    }
    outcome.frame = frame;
    outcome.quality = q;

    // The carry went into this budget; a delta frame leaves what it did not use, within [0, 2 x target].
    carry_ = 0;
    if (frame.key)
        lastKey_ = frames_;
    else if (target_ > 0)
        carry_ = uint32_t(std::clamp<int64_t>(budget - int64_t(frame.size), 0, 2 * int64_t(target_)));
    lastQuality_ = q;
    ++frames_;
    return outcome;
}

} // namespace exporters
