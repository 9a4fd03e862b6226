// Conversions between times, frame numbers and byte offsets of equal-frame streams.
#include "dvd/platform/base/streams/FrameTimeBase.h"

#include <cmath>
#include <limits>

namespace {

// The frame number of x frames after frame 0, rounded as asked; frame stays as it is for an
// unknown rounding. Not-a-number and infinities (a zero divisor) give frame 0; negative frames
// become 0 and frames beyond the 32-bit range the largest one.
void RoundToFrame(double x, int32_t rounding, int32_t* frame) {
    double rounded;
    switch (rounding) {
    case kFrameRoundNearest:
        rounded = std::floor(x + 0.5);
        break;
    case kFrameRoundUp:
        rounded = std::ceil(x);
        break;
    case kFrameRoundDown:
        rounded = std::floor(x);
        break;
    default:
        rounded = static_cast<double>(*frame);
        break;
    }
    if (!std::isfinite(rounded) || rounded < 0.0) {
        *frame = 0;
    } else if (rounded > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        *frame = std::numeric_limits<int32_t>::max();
    } else {
        *frame = static_cast<int32_t>(rounded);
    }
}

} // namespace

time_stream::~time_stream() = default;

frame_time_stream::~frame_time_stream() = default;

void frame_time_stream::FrameToTime(double* time, const int32_t* frame) {
    *time = static_cast<double>(*frame) * frameDuration_ + startTime_;
}

void frame_time_stream::TimeToFrame(int32_t* frame, double* time, int32_t rounding) {
    if (frameDuration_ == 0.0) {
        *frame = 0;
    } else {
        RoundToFrame((*time - startTime_) / frameDuration_, rounding, frame);
    }
    FrameToTime(time, frame);
}

void frame_time_stream::FrameToOffset(int64_t* offset, const int32_t* frame) {
    const auto v = static_cast<__int128>(*frame) * frameBytes_ + baseOffset_;
    *offset = v > std::numeric_limits<int64_t>::max()   ? std::numeric_limits<int64_t>::max()
              : v < std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::min()
                                                        : static_cast<int64_t>(v);
}

void frame_time_stream::OffsetToFrame(int32_t* frame, int64_t* offset, int32_t rounding) {
    if (frameBytes_ == 0) {
        *frame = 0;
    } else {
        const auto distance = static_cast<__int128>(*offset) - baseOffset_;
        RoundToFrame(static_cast<double>(distance) / static_cast<double>(frameBytes_), rounding, frame);
    }
    FrameToOffset(offset, frame);
}

void frame_time_stream::TimeToOffset(int64_t* offset, double* time, int32_t rounding) {
    int32_t frame = 0;
    TimeToFrame(&frame, time, rounding);
    FrameToOffset(offset, &frame);
}

void frame_time_stream::OffsetToTime(double* time, int64_t* offset, int32_t rounding) {
    int32_t frame = 0;
    OffsetToFrame(&frame, offset, rounding);
    FrameToTime(time, &frame);
}
