// Media samples of the video graph stand-in: the buffer interface a producer fills, and a sample over memory.
#pragma once

#include <cstdint>
#include <vector>

namespace dshow {

// Result codes of sample calls.
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kErrorPointer = int32_t(0x80004003);        // a null out-argument
inline constexpr int32_t kErrorBufferOverflow = int32_t(0x8004020D); // a length beyond the buffer

// One buffer travelling through the graph. A sample is filled by one thread at a time.
class MediaSample {
public:
    MediaSample() = default;
    MediaSample(const MediaSample&) = delete;
    MediaSample& operator=(const MediaSample&) = delete;
    virtual ~MediaSample();

    // The first byte of the buffer; it stays valid while the sample lives.
    virtual int32_t GetPointer(uint8_t** buffer) = 0;
    // Bytes of the buffer.
    virtual int32_t GetSize() = 0;
    // Bytes of valid data; kErrorBufferOverflow (length unchanged) for a negative length or one
    // beyond the buffer.
    virtual int32_t SetActualDataLength(int32_t length) = 0;
    virtual int32_t GetActualDataLength() = 0;
};

// A sample over a zero-filled buffer of its own.
class MemoryMediaSample : public MediaSample {
public:
    explicit MemoryMediaSample(int32_t size);
    ~MemoryMediaSample() override;

    int32_t GetPointer(uint8_t** buffer) override;
    int32_t GetSize() override;
    int32_t SetActualDataLength(int32_t length) override;
    int32_t GetActualDataLength() override;

    const std::vector<uint8_t>& Bytes() const { return buffer_; }

private:
    std::vector<uint8_t> buffer_;
    int32_t actualLength_ = 0;
};

} // namespace dshow
