// The byte stream through which the recording-module target hands track data to the module's
// writer: bytes collected into the writer's own buffers and sent as whole blocks.
#pragma once

#include <cstdint>

#include "dvd/platform/base/streams/rt_stream.h"

struct ICdxCDWriter;

// Write fills buffers that the writer lends (BufferGet, blocksWanted blocks of blockSize bytes, or
// fewer when the writer grants fewer); a full buffer is sent (BufferWrite) and given back
// (BufferRelease). Flush sends a partly filled buffer with the unused tail of its last block zeroed.
// Failures are raised: no buffer granted (or a block size or count that makes none) KV_X 'KVer' 1,
// a refused write or release KV_X 'DVer' 13, a failed module call com::_com_error. The writer is not
// owned and must outlive the stream; one thread at a time.
class Ostrel_rt_stream : public rt_stream {
public:
    Ostrel_rt_stream(ICdxCDWriter* writer, int32_t blocksWanted, int32_t blockSize) noexcept;
    // Gives a buffer still held back to the writer (unsent).
    ~Ostrel_rt_stream() override;

    int32_t GetError() override;
    int32_t Write(const void* buf, uint32_t n, uint32_t* written) override;
    // Reads up to n bytes of src (its Read) into the writer's buffers; a source read that fails or
    // delivers fewer bytes than asked ends the copy and its result is answered (0 otherwise). The
    // count is the bytes taken.
    int32_t CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) override;
    int32_t Flush() override;

    // Bytes accepted so far.
    uint64_t GetTotal() const noexcept { return total_; }

private:
    void TakeBuffer();
    void SendBuffer();

    ICdxCDWriter* writer_;
    int32_t blocksWanted_;
    int32_t blocksGot_ = 0;
    int32_t blockSize_;
    uint8_t* bufferStart_ = nullptr;
    uint8_t* bufferPos_ = nullptr;
    int32_t bufferBytes_ = 0;
    uint64_t total_ = 0;
    int32_t lastError_ = 0; // result of the last source read of CopyFrom
};
