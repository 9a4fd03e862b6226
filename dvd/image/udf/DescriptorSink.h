// The writer through which the image builder puts every UDF descriptor into the image stream, keeping
// the block and byte position that tag locations are taken from.
#pragma once

#include <cstdint>

class rt_stream;
class TaggedDescriptor;

// Answer of `WriteDescriptor` for a descriptor slot longer than one 2048-byte logical block.
inline constexpr int32_t kSinkDescriptorTooLong = -16025;

// Writes descriptors and zero runs one after another into a stream (not owned) and counts where they
// land: the block relative to a base (the partition's first sector inside the partition, 0 in the
// volume area) and the byte offset inside that block. The stream must already stand at the sector
// base + current block, byte offset 0; the sink never seeks. Results are 0, the stream's own code,
// a descriptor status (1, 90, ...) or kSinkDescriptorTooLong.
class DescriptorSink {
public:
    static constexpr uint32_t kBlockBytes = 2048;

    DescriptorSink() = default;

    // Binds the stream and sets the position to `currentBlock` (relative to `baseBlock`), offset 0.
    void Start(rt_stream* stream, uint32_t baseBlock, uint32_t currentBlock);

    // Serialises the descriptor into `length` zero-filled bytes (its tag location = the current
    // block), writes them and advances by `length`, across block ends as needed. A length above 2048
    // answers kSinkDescriptorTooLong and a descriptor that cannot be written (status not 0, or longer
    // than `length`) answers its status; nothing is written then and the position stays.
    [[nodiscard]] int32_t WriteDescriptor(TaggedDescriptor& descriptor, uint32_t length);
    // Writes n zero bytes and advances by n.
    [[nodiscard]] int32_t WriteZeros(uint64_t n);
    // Zeros up to the next block boundary (nothing when the offset is 0).
    [[nodiscard]] int32_t PadToBlock();

    rt_stream* Stream() const { return stream_; }
    uint32_t BaseBlock() const { return base_; }
    uint32_t CurrentBlock() const { return block_; }
    uint32_t ByteOffset() const { return offset_; }

private:
    [[nodiscard]] int32_t WriteBytes(const uint8_t* bytes, uint32_t n);
    void Advance(uint64_t n);

    rt_stream* stream_ = nullptr;
    uint32_t base_ = 0;
    uint32_t block_ = 0;
    uint32_t offset_ = 0;
};
