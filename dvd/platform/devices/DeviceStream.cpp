// The block-device stream: whole-block transfers and the reduced write size.
#include "dvd/platform/devices/DeviceStream.h"

#include "dvd/operations/io/SimpleAlert.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"

#include <algorithm>
#include <exception>

const TesmarMessage kDeviceStreamReducedBufferMessage(
    -51000, kDomainDVD,
    "The DVD or CD device controller software on your system does not support writing large blocks of "
    "data. We recommend that you update your driver to the latest version to get improved performance. "
    "Click \"OK\" to proceed using a reduced buffer size.");

namespace {

// The reduced size is not halved below this many bytes.
constexpr int32_t kSmallestReducedSize = 8192;

// A failure raised with code 0 must not read as success.
int32_t CodeOfDeviceError(const KV_X& error) {
    const int32_t code = error.GetError();
    return code != 0 ? code : kStreamFailed;
}

// Bytes of n that make whole blocks, at most the largest whole-block count an int32 carries.
int32_t WholeBlockBytes(uint32_t n, int32_t blockLength) {
    const uint32_t limited = std::min<uint32_t>(n, INT32_MAX);
    return static_cast<int32_t>(limited - limited % uint32_t(blockLength));
}

// The block address of pos, or false when it has none (negative, or beyond 32 bits).
bool StreamBlockAddress(int64_t pos, int32_t blockLength, uint32_t* lba) {
    if (pos < 0 || pos / blockLength > int64_t(UINT32_MAX)) return false;
    *lba = static_cast<uint32_t>(pos / blockLength);
    return true;
}

} // namespace

device_rt_stream::device_rt_stream(block_device::device* device) noexcept : device_(device) {}

device_rt_stream::~device_rt_stream() {
    device_ = nullptr;
}

int32_t device_rt_stream::BlockLength(int32_t* length) {
    *length = 0;
    if (device_ == nullptr) return kStreamFailed;
    try {
        *length = device_->GetBlockLength();
    } catch (const KV_X& error) {
        return CodeOfDeviceError(error);
    } catch (const std::exception&) {
        return kStreamFailed;
    }
    return *length > 0 ? kStreamOK : kDeviceStreamBadBlockLength;
}

int32_t device_rt_stream::ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) {
    *got = 0;
    int32_t blockLength = 0;
    lastError_ = BlockLength(&blockLength);
    if (lastError_ != kStreamOK) return lastError_;
    const int32_t whole = WholeBlockBytes(n, blockLength);
    if (whole == 0) return lastError_ = kStreamOK;
    uint32_t lba = 0;
    if (!StreamBlockAddress(pos, blockLength, &lba)) return lastError_ = kStreamFailed;
    try {
        device_->Read(whole, buf, lba);
    } catch (const KV_X& error) {
        return lastError_ = CodeOfDeviceError(error);
    } catch (const std::exception&) {
        return lastError_ = kStreamFailed;
    }
    *got = uint32_t(whole);
    return lastError_ = kStreamOK;
}

int32_t device_rt_stream::DeviceWrite(int64_t pos, const uint8_t* buf, int32_t bytes, int32_t blockLength) {
    uint32_t lba = 0;
    if (!StreamBlockAddress(pos, blockLength, &lba)) return kStreamFailed;
    try {
        device_->Write(bytes, buf, lba);
    } catch (const KV_X& error) {
        return CodeOfDeviceError(error);
    } catch (const std::exception&) {
        return kStreamFailed;
    }
    return kStreamOK;
}

int32_t device_rt_stream::WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) {
    *written = 0;
    int32_t blockLength = 0;
    lastError_ = BlockLength(&blockLength);
    if (lastError_ != kStreamOK) return lastError_;
    const int32_t whole = WholeBlockBytes(n, blockLength);
    if (whole == 0) return lastError_ = kStreamOK;

    const uint8_t* bytes = static_cast<const uint8_t*>(buf);
    int32_t left = whole;
    if (reducedSize_ == 0) {
        int32_t rc = DeviceWrite(pos, bytes, whole, blockLength);
        if (rc == kStreamOK) {
            *written = uint32_t(whole);
            return lastError_ = kStreamOK;
        }
        if (rc != kDeviceStreamBufferTooBig) return lastError_ = rc;

        TesmarSimpleAlert alert;
        if (!alert.Confirm(&kDeviceStreamReducedBufferMessage, 0, 0, 0))
            return lastError_ = kDeviceStreamBufferTooBig;
        // Halve until the controller takes a piece; the size found stays for the stream's life.
        reducedSize_ = whole;
        while (rc == kDeviceStreamBufferTooBig) {
            if (reducedSize_ < kSmallestReducedSize) return lastError_ = kDeviceStreamBufferTooBig;
            const int32_t half = reducedSize_ / 2 - (reducedSize_ / 2) % blockLength;
            // A piece smaller than one block would never move on.
            if (half < blockLength) return lastError_ = kDeviceStreamBufferTooBig;
            reducedSize_ = half;
            rc = DeviceWrite(pos, bytes, reducedSize_, blockLength);
            if (rc != kStreamOK && rc != kDeviceStreamBufferTooBig) return lastError_ = rc;
        }
        *written += uint32_t(reducedSize_);
        pos += reducedSize_;
        bytes += reducedSize_;
        left -= reducedSize_;
    }
    while (left > 0) {
        const int32_t piece = std::min(reducedSize_, left);
        const int32_t rc = DeviceWrite(pos, bytes, piece, blockLength);
        if (rc != kStreamOK) return lastError_ = rc;
        *written += uint32_t(piece);
        pos += piece;
        bytes += piece;
        left -= piece;
    }
    return lastError_ = kStreamOK;
}

int32_t device_rt_stream::GetSize(int64_t* size) {
    // The code a block device raises when it cannot report its capacity.
    constexpr int32_t kCapacityNotSupported = 1;
    *size = 0;
    int32_t blockLength = 0;
    lastError_ = BlockLength(&blockLength);
    if (lastError_ != kStreamOK) return lastError_;
    int32_t capacity = 0;
    try {
        capacity = device_->GetCapacity();
    } catch (const KV_X& error) {
        // A device that cannot report its capacity at all ("Capacity not supported.", code 1) gives
        // the stream's failure code -1: the raw code is positive, which callers that look for a
        // negative result would take for success.
        if (error.GetDomain() == kDomainDVD && error.GetError() == kCapacityNotSupported)
            return lastError_ = kStreamFailed;
        return lastError_ = CodeOfDeviceError(error);
    } catch (const std::exception&) {
        return lastError_ = kStreamFailed;
    }
    // A device that does not know its capacity (-1) has no size to report.
    if (capacity < 0) return lastError_ = kStreamFailed;
    *size = int64_t(capacity) * blockLength;
    return lastError_ = kStreamOK;
}

int64_t device_rt_stream::GetBlockSize() {
    int32_t blockLength = 0;
    return BlockLength(&blockLength) == kStreamOK ? blockLength : 0;
}

int32_t device_rt_stream::SetSize(int64_t) {
    return lastError_ = kStreamOK;
}

int32_t device_rt_stream::GetChannelFlag() {
    return 0;
}
