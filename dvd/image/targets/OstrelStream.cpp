// The byte stream into the recording module's writer buffers.
#include "dvd/image/targets/OstrelStream.h"

#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/com/Com.h"
#include "recording/CdxInterfaces.h"
#include "recording/VariantAddress.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
// Turns byte writes of any length into whole-block transfers through buffers that the writer
// lends. Write and CopyFrom share one cycle: TakeBuffer when none is held, fill at bufferPos_,
// SendBuffer as soon as the buffer is full. A null bufferStart_ means that no buffer is held, and
// the methods and the destructor rely on it. A partly filled buffer stays unsent until Flush, so
// the owner must flush before the stream is destroyed.
constexpr int32_t kOstrelStreamWriteFailed = 13;
// VT_BYREF | VT_UI4: the type the buffer's address is handed back with.
constexpr uint16_t kOstrelBufferAddressType = com::kVtByRef | com::kVtUI4;
} // namespace

Ostrel_rt_stream::Ostrel_rt_stream(ICdxCDWriter* writer, int32_t blocksWanted, int32_t blockSize) noexcept
    : writer_(writer), blocksWanted_(blocksWanted), blockSize_(blockSize) {}

Ostrel_rt_stream::~Ostrel_rt_stream() {
    if (bufferStart_ != nullptr && writer_ != nullptr) {
        com::VARIANT_BOOL released = com::kVariantFalse;
        writer_->BufferRelease(&released); // nothing can be reported from here
    }
}

int32_t Ostrel_rt_stream::GetError() {
    return 0;
}

void Ostrel_rt_stream::TakeBuffer() {
    // Goes in as the count wanted and is read back as the count granted, which sizes the buffer
    // below.
    blocksGot_ = blocksWanted_;
    bufferStart_ = bufferPos_ = nullptr;
    if (writer_ == nullptr || blocksWanted_ <= 0 || blockSize_ <= 0) ThrowKVErr(kErrOutOfMemory);
    com::VARIANT buffer;
    com::CheckResult(writer_->BufferGet(&blocksGot_, &buffer), writer_, IID_ICdxCDWriter);
    auto* start = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(recording::AddressOf(buffer)));
    if (blocksGot_ < blocksWanted_) DebugPrintf("hey\n");
    // A grant of no blocks, or one larger than a transfer count can say, is no usable buffer.
    const int64_t bytes = int64_t(blocksGot_) * blockSize_;
    if (start == nullptr || blocksGot_ <= 0 || bytes > INT32_MAX) {
        // bufferStart_ is still null here, so the destructor would not give this refused buffer
        // back; it has to be released before the raise.
        if (start != nullptr) {
            com::VARIANT_BOOL released = com::kVariantFalse;
            writer_->BufferRelease(&released);
        }
        ThrowKVErr(kErrOutOfMemory);
    }
    bufferStart_ = bufferPos_ = start;
    bufferBytes_ = int32_t(bytes);
}

// Needs a held buffer. The fill is rounded up to whole blocks: with 2048-byte blocks, 5000 bytes
// make 3 blocks and the last 1144 bytes are zeroed. The padding stays inside the buffer, which is
// itself a whole number of blocks.
void Ostrel_rt_stream::SendBuffer() {
    const int64_t filled = bufferPos_ - bufferStart_;
    const int64_t blocks = (filled + blockSize_ - 1) / blockSize_;
    std::memset(bufferPos_, 0, size_t(blocks * blockSize_ - filled));
    com::VARIANT address;
    address.vt = kOstrelBufferAddressType;
    address.byref = bufferStart_;
    com::VARIANT_BOOL sent = com::kVariantFalse;
    com::CheckResult(writer_->BufferWrite(address, int32_t(blocks), &sent), writer_, IID_ICdxCDWriter);
    // A raise here leaves bufferStart_ set, so the destructor still gives the buffer back.
    if (sent == com::kVariantFalse)
        throw KV_X(kDomainDVD, kOstrelStreamWriteFailed,
                   "The recording module could not write " + std::to_string(blocks) + " blocks to the disc");
    com::VARIANT_BOOL released = com::kVariantFalse;
    com::CheckResult(writer_->BufferRelease(&released), writer_, IID_ICdxCDWriter);
    // Cleared before the answer is tested, so that a refused release is not tried again by the
    // destructor.
    bufferStart_ = bufferPos_ = nullptr;
    if (released == com::kVariantFalse)
        throw KV_X(kDomainDVD, kOstrelStreamWriteFailed,
                   "The recording module could not release its write buffer");
}

int32_t Ostrel_rt_stream::Write(const void* buf, uint32_t n, uint32_t* written) {
    const auto* from = static_cast<const uint8_t*>(buf);
    uint32_t done = 0;
    *written = 0;
    while (done < n) {
        if (bufferStart_ == nullptr) TakeBuffer();
        const uint32_t room = uint32_t(bufferStart_ + bufferBytes_ - bufferPos_);
        const uint32_t part = n - done < room ? n - done : room;
        std::memcpy(bufferPos_, from + done, part);
        bufferPos_ += part;
        done += part;
        total_ += part;
        *written = done;
        // Sending at once when full keeps room above zero on the next pass. With 60000 of 65536
        // bytes used, a write of 10000 puts 5536 here, sends, and puts 4464 into a new buffer.
        if (bufferPos_ == bufferStart_ + bufferBytes_) SendBuffer();
    }
    return 0;
}

int32_t Ostrel_rt_stream::CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) {
    uint32_t done = 0;
    *copied = 0;
    lastError_ = 0;
    while (done < n) {
        if (bufferStart_ == nullptr) TakeBuffer();
        const uint32_t room = uint32_t(bufferStart_ + bufferBytes_ - bufferPos_);
        const uint32_t part = n - done < room ? n - done : room;
        uint32_t got = 0;
        // The source reads straight into the lent buffer, with no copy in between.
        lastError_ = src->Read(bufferPos_, part, &got);
        if (got > part) got = part; // a source claiming more than asked gives only what fits
        bufferPos_ += got;
        done += got;
        total_ += got;
        *copied = done;
        if (bufferPos_ == bufferStart_ + bufferBytes_) SendBuffer();
        // Tested after the bytes are counted and a full buffer sent, so what came with an error is
        // kept. A short read without an error answers 0; the caller sees it by *copied being below
        // n.
        if (lastError_ != 0 || got < part) return lastError_;
    }
    return 0;
}

// Ends the current block: bytes written afterwards start a new one. The zero padding is not
// counted in total_.
int32_t Ostrel_rt_stream::Flush() {
    if (bufferStart_ != nullptr && bufferPos_ != bufferStart_) SendBuffer();
    return 0;
}
