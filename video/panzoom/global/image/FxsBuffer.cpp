// Allocation and release of image buffers by the padding rule.
#include "video/panzoom/global/image/FxsBuffer.h"

#include <atomic>
#include <cstdlib>

namespace morvith {

namespace {

// Sizes, allocates and frees image pixel memory with malloc and free, deriving bits and stride
// from the format where the record leaves them 0. This flag, atomic so that threads may share it,
// makes AllocateBuffer fail on demand.
std::atomic<bool> g_failAllocations{false};

} // namespace

uint32_t FormatBits(uint32_t format) {
    static constexpr uint32_t kBits[] = {16, 32, 32, 24, 8};
    return format < 5 ? kBits[format] : 0;
}

int64_t PaddedStride(int64_t width, uint32_t bitsPerPixel) {
    // Adding 3 and dropping the remainder rounds up to 4: 5 pixels at 24 bits give 18, less 2, so
    // 16.
    const int64_t bytes = width * static_cast<int64_t>(bitsPerPixel / 8) + 3;
    return bytes - (bytes & 3);
}

bool AllocateBuffer(FXSBuffer* buffer, uint32_t size) {
    if (buffer == nullptr) return false;
    int64_t bytes = size;
    uint32_t bits = buffer->bitsPerPixel;
    int64_t stride = buffer->stride;
    if (stride < 0) return false;
    if (size == 0) {
        if (buffer->width == 0 && buffer->height == 0) return false;
        if (stride == 0) {
            if (bits == 0) bits = FormatBits(buffer->format);
            if (bits == 0) return false;
            stride = PaddedStride(buffer->width, bits);
        }
        bytes = static_cast<int64_t>(buffer->height) * stride;
    }
    if (bytes <= 0 || bytes > kMaxBufferBytes || g_failAllocations.load()) return false;
    auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
    if (block == nullptr) return false;
    // Written only once the block exists, so a failure leaves the record as it was.
    buffer->bitsPerPixel = bits;
    buffer->stride = static_cast<int32_t>(stride);
    buffer->pixels = block;
    return true;
}

void ReleaseBuffer(FXSBuffer* buffer) {
    if (buffer == nullptr || buffer->pixels == nullptr) return;
    uint8_t* block = buffer->pixels;
    // With stride -16 and 3 rows the block begins 32 bytes below `pixels`, and free accepts only
    // that address.
    if (buffer->stride < 0 && buffer->height > 0)
        block = RowAt(buffer->pixels, buffer->stride, buffer->height - 1);
    std::free(block);
    buffer->pixels = nullptr;
}

void SetAllocationFailureForTesting(bool fail) {
    g_failAllocations.store(fail);
}

} // namespace morvith
