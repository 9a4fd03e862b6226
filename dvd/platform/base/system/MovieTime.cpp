// Comparisons of times with tolerances, and the seconds and tick arithmetic of movie time.
#include "dvd/platform/base/system/MovieTime.h"

#include "dvd/platform/base/system/HasVideoRate.h"

#include <cmath>
#include <limits>

bool FuzzyTime::Overlaps(const FuzzyTime& other) const {
    const double a = other.value_;
    const double b = value_;
    if (a > b) return b + tolerance_ >= a - other.tolerance_;
    return b - tolerance_ <= a + other.tolerance_;
}

bool FuzzyTime::IsLess(const FuzzyTime& other) const {
    return value_ < other.value_ && !Overlaps(other);
}

namespace {

constexpr double kPalTick = 0.02;
constexpr double kNtscTick = 1.001 / 60.0;

int32_t ClampToTicks(double ticks) {
    if (std::isnan(ticks)) return 0;
    if (ticks <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (ticks >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(ticks);
}

} // namespace

MovieSeconds::MovieSeconds(int32_t flag) {
    if (flag == 0) SetTicksAndFormat(0, kVideoRateNTSC, 0);
}

MovieSeconds::MovieSeconds(double seconds, int32_t videoRate) {
    SetTime(seconds, videoRate, 0);
}

MovieSeconds::MovieSeconds(double seconds, HasVideoRate& rateSource) {
    const int32_t rate = rateSource.IsPALRate() ? kVideoRatePAL : kVideoRateNTSC;
    const auto mode = static_cast<int32_t>(rateSource.GetTCMode());
    SetTime(seconds, rate, mode);
}

void MovieSeconds::SetRate(int32_t videoRate) {
    videoRate_ = videoRate;
    tickDuration_ = videoRate == kVideoRatePAL ? kPalTick : kNtscTick;
    valid_ = true;
}

int32_t MovieSeconds::SetTime(double seconds, int32_t videoRate, int32_t tcMode) {
    SetRate(videoRate);
    SetSeconds(seconds);
    tcMode_ = tcMode;
    return ticks_;
}

void MovieSeconds::SetTicksAndFormat(int32_t ticks, int32_t videoRate, int32_t tcMode) {
    SetRate(videoRate);
    ticks_ = ticks;
    tcMode_ = tcMode;
}

int32_t MovieSeconds::SetSeconds(double seconds) {
    ticks_ = tickDuration_ == 0.0 ? 0 : ClampToTicks(std::floor(seconds / tickDuration_ + 0.5));
    return ticks_;
}

double MovieSeconds::GetSeconds() const {
    return double(ticks_) * tickDuration_;
}

void MovieSeconds::AddTicks(int32_t ticks) {
    ticks_ = ClampToTicks(double(ticks_) + double(ticks));
}
