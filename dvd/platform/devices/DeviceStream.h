// A block device (recorder or tape drive) seen as a file-like stream, so that the copy machinery
// can write a disc image to it.
#pragma once

#include "dvd/platform/base/streams/rt_stream.h"

#include <cstdint>

class TesmarMessage;

namespace block_device {
class device;
}

// What the user is asked once when the drive's controller refuses a large transfer (-51000 'DVer').
extern const TesmarMessage kDeviceStreamReducedBufferMessage;

// Result of a transfer the device's controller refuses as too large.
inline constexpr int32_t kDeviceStreamBufferTooBig = -9980;
// Result for a device whose block length is not positive.
inline constexpr int32_t kDeviceStreamBadBlockLength = -9990;

// Byte positions map to logical blocks (position / block length) and every transfer is cut to
// whole blocks; the bytes after the last whole block are neither read nor written. Device
// failures come back as their result codes, never as exceptions. When the controller refuses a
// write as too large the user is asked once (OK/Cancel); on OK the stream finds a size the
// controller accepts by halving (down to 4,096 bytes) and writes in pieces of that size until it
// is destroyed. The device is not owned. One thread at a time.
class device_rt_stream : public file_rt_stream {
public:
    explicit device_rt_stream(block_device::device* device) noexcept;
    ~device_rt_stream() override;

    // Reads the whole blocks of n bytes at pos; got counts them.
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override;
    // Writes the whole blocks of n bytes at pos; written counts them.
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    // Capacity times block length.
    int32_t GetSize(int64_t* size) override;
    // No effect.
    int32_t SetSize(int64_t size) override;
    // The device's block length: a pipeline feeding the stream pads its last block to it. 0 when
    // the device cannot tell (its transfers then fail with the device's code).
    int64_t GetBlockSize() override;
    int32_t GetChannelFlag() override;

    // The piece size writes are cut to, in bytes; 0 while transfers are not reduced.
    int32_t GetReducedSize() const noexcept { return reducedSize_; }

private:
    // The device's block length, or a failure code (never 0 or negative on success).
    int32_t BlockLength(int32_t* length);
    // One device write at pos; 0 or the failure's code.
    int32_t DeviceWrite(int64_t pos, const uint8_t* buf, int32_t bytes, int32_t blockLength);

    block_device::device* device_;
    int32_t reducedSize_ = 0;
};
