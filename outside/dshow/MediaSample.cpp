// Media samples of the video graph stand-in: the sample over memory.
#include "outside/dshow/MediaSample.h"

#include <cstddef>

namespace dshow {

MediaSample::~MediaSample() = default;

MemoryMediaSample::MemoryMediaSample(int32_t size) : buffer_(size > 0 ? size_t(size) : 0) {}

MemoryMediaSample::~MemoryMediaSample() = default;

int32_t MemoryMediaSample::GetPointer(uint8_t** buffer) {
    if (!buffer) return kErrorPointer;
    *buffer = buffer_.data();
    return kOk;
}

int32_t MemoryMediaSample::GetSize() {
    return int32_t(buffer_.size());
}

int32_t MemoryMediaSample::SetActualDataLength(int32_t length) {
    if (length < 0 || size_t(length) > buffer_.size()) return kErrorBufferOverflow;
    actualLength_ = length;
    return kOk;
}

int32_t MemoryMediaSample::GetActualDataLength() {
    return actualLength_;
}

} // namespace dshow
