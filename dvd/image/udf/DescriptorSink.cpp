// The UDF descriptor writer of the image builder: descriptors and zero runs in stream order.
#include "dvd/image/udf/DescriptorSink.h"

#include <algorithm>
#include <array>
#include <span>

#include "dvd/image/udf/UdfDescriptors.h"
#include "dvd/platform/base/streams/rt_stream.h"

// Serialises descriptors and runs of zeros into a stream while counting which block and byte the
// next write falls on. Start sets that position without touching the stream; WriteDescriptor and
// PadToBlock then go through the two byte writers, which report what was written to Advance. A
// descriptor's tag therefore carries the block where its first byte lands.
void DescriptorSink::Start(rt_stream* stream, uint32_t baseBlock, uint32_t currentBlock) {
    stream_ = stream;
    base_ = baseBlock;
    block_ = currentBlock;
    offset_ = 0;
}

int32_t DescriptorSink::WriteDescriptor(TaggedDescriptor& descriptor, uint32_t length) {
    if (length > kBlockBytes) return kSinkDescriptorTooLong;
    std::array<uint8_t, kBlockBytes> bytes{};
    descriptor.Write(std::span<uint8_t>(bytes.data(), length), block_);
    if (const int32_t status = descriptor.GetStatus(); status != 0) return status;
    return WriteBytes(bytes.data(), length);
}

int32_t DescriptorSink::WriteZeros(uint64_t n) {
    if (stream_ == nullptr) return kStreamFailed;
    while (n > 0) {
        // Pieces of at most 1 GiB keep the count within 32 bits: 2.5 GiB goes out as 1, 1 and 0.5
        // GiB.
        const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(n, 1u << 30));
        uint32_t written = 0;
        const int32_t code = stream_->WriteZeros(piece, &written);
        // Counted before the checks, so the position includes the bytes of a failed or short
        // write.
        Advance(written);
        if (code != 0) return code;
        if (written != piece) return kStreamFailed;
        n -= piece;
    }
    return 0;
}

int32_t DescriptorSink::PadToBlock() {
    return offset_ == 0 ? 0 : WriteZeros(kBlockBytes - offset_);
}

int32_t DescriptorSink::WriteBytes(const uint8_t* bytes, uint32_t n) {
    if (stream_ == nullptr) return kStreamFailed;
    uint32_t written = 0;
    const int32_t code = stream_->Write(bytes, n, &written);
    Advance(written);
    if (code != 0) return code;
    return written == n ? 0 : kStreamFailed;
}

void DescriptorSink::Advance(uint64_t n) {
    // Offset 2000 plus 100 bytes makes 2100: one block further, offset 52.
    const uint64_t at = uint64_t{offset_} + n;
    block_ += static_cast<uint32_t>(at / kBlockBytes);
    offset_ = static_cast<uint32_t>(at % kBlockBytes);
}
