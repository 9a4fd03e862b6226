// Capability codes of the video codec, capability lists checked against their size, and the input
// properties' audio chunk.
#include "outside/encoder-framework/Capabilities.h"

#include <cstring>

namespace Tondrel {

std::optional<uint32_t> VideoCodecCapability(uint32_t encoderCode) {
    constexpr struct {
        uint32_t encoder;
        uint32_t codec;
    } kRows[] = {{kCapsVideoInputs, kCodecCapsInputs},
                 {kCapsColourSpaces, kCodecCapsColourSpaces},
                 {kCapsFrameRate, kCodecCapsFrameRate},
                 {kCapsFrameSize, kCodecCapsFrameSize}};
    for (const auto& row : kRows) {
        if (row.encoder == encoderCode) return row.codec;
    }
    return std::nullopt;
}

VResult CheckCapabilityList(const void* buffer, uint32_t size, uint32_t entryWords) {
    if (buffer == nullptr) return kVErrNullPointer;
    if (size < 4) return kVErrOutOfRange;
    uint32_t count = 0;
    std::memcpy(&count, buffer, 4);
    if (count == kCapsAny) return kVOk;
    if (entryWords == 0) return count == 0 ? kVOk : kVErrOutOfRange;
    // Counted in 64 bits: a count near 2^32 must not wrap to a small size.
    const uint64_t needed = 4 + uint64_t(count) * entryWords * 4;
    return needed <= size ? kVOk : kVErrOutOfRange;
}

uint32_t CInputProps::GetAudioChunkSize() const {
    if (chunkFrames_ != 0) return chunkFrames_;
    return frequency_ >= 10 ? frequency_ / 10 : 1;
}

} // namespace Tondrel
