// Conversions between video fields, seconds and 27 MHz ticks shared by the video streams.
#include "dvd/streams/VideoAccessUnit.h"

#include <cmath>

#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// The NTSC field, 1001/60000 s, as the double every stream uses.
constexpr double kUnitNTSCFieldSeconds = 0.01668333333333333;
constexpr double kUnitPALFieldSeconds = 0.02;
// 2^63: field counts at or beyond it do not fit the result.
constexpr double kUnitFieldCountLimit = 9223372036854775808.0;

} // namespace

double FieldDuration(uint32_t videoFormat) noexcept {
    switch (videoFormat) {
    case kVideoFormatNTSC:
        return kUnitNTSCFieldSeconds;
    case kVideoFormatPAL:
        return kUnitPALFieldSeconds;
    default:
        return 0.0;
    }
}

double FieldsToSeconds(int64_t count, uint32_t videoFormat) noexcept {
    return static_cast<double>(count) * FieldDuration(videoFormat);
}

int64_t SecondsToFields(double seconds, uint32_t videoFormat) noexcept {
    const double field = FieldDuration(videoFormat);
    if (field == 0.0) return 0;
    const double fields = std::round(seconds / field);
    if (!(std::fabs(fields) < kUnitFieldCountLimit)) return 0;
    return static_cast<int64_t>(fields);
}

double TicksToSeconds(int64_t ticks) noexcept {
    return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
}

uint32_t VideoFormatOfTVSystem(int64_t tvSystem) {
    constexpr int32_t kUnitBadVideoFormat = -19007;
    if (tvSystem == 1) return kVideoFormatPAL;
    if (tvSystem == 2) return kVideoFormatNTSC;
    ThrowDVDErrMsg(kUnitBadVideoFormat, "MPEGVideoStream does not have proper video op format");
}
