// Abstract base of the engine's stream encoders.
#include "dvd/transcode/StreamEncoder.h"

StreamEncoder::~StreamEncoder() = default;

int32_t StreamEncoder::ReportProgress(int32_t done, int32_t total, StreamEncoder& encoder) {
    if (encoder.progress_ == nullptr) return 0;
    return encoder.progress_(int64_t(done), int64_t(total), encoder.userData_);
}
