// A byte stream over a RIFF WAVE file that delivers its samples in the big-endian DVD-Video LPCM order.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/platform/base/streams/rt_stream.h"

class offset_rt_stream;

// Error codes ('DVer') of WAV files the reader refuses.
inline constexpr int32_t kWavErrBitsPerSample = -26202;
inline constexpr int32_t kWavErrSampleRate = -26203;
inline constexpr int32_t kWavErrChannels = -26204;
inline constexpr int32_t kWavErrFormat = -26207;

// Reads the "fmt " chunk of the source (not owned; read only through ReadAt) and delivers the bytes
// from the start of the "data" chunk to the end of the source, converted group by group (a group is
// two sample periods): 16-bit samples byte-swapped; 24-bit samples as the upper two bytes of every
// sample of the group, most significant first, followed by the low byte of every sample. Positions
// (GetReadPos, SetReadPos, ReadAt) count converted bytes from the first sample; a read from inside a
// group delivers that group's converted bytes from the position asked. Data of an odd number of
// sample periods ends in half a group, whose one period is converted on its own (the same layout
// over the samples present) and delivered; bytes after the last whole sample period are not
// delivered. Writing is refused with -1.
//
// The header is checked when the stream is made; refusals throw KV_X 'DVer': -26207 for a file
// that is not RIFF WAVE, a header cut short, a "data" chunk before "fmt " or a chunk running past
// the end of the source before "data" ("Unsupported wav encoding format." for a format tag other
// than 1), -26204 "Only mono and stereo streams are supported.", -26203 "Only 48KHz or 44.1kHz
// sample rate is supported.", -26202 "Only 16-bit & 24-bit wav streams are supported.". A read
// error of the source other than the end of the data throws KV_X 'DVer' with the source's code.
class wav_rt_stream : public file_rt_stream {
public:
    explicit wav_rt_stream(file_rt_stream* source);
    ~wav_rt_stream() override;

    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override;
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    // The bytes a read delivers: the source's size minus the position of the first sample, less
    // the bytes after the last whole sample period.
    int32_t GetSize(int64_t* size) override;
    int32_t SetSize(int64_t size) override;

    uint32_t GetSampleRate() const { return sampleRate_; }
    uint32_t GetBitsPerSample() const { return bitsPerSample_; }
    uint32_t GetChannels() const { return channels_; }
    // Byte position of the first sample in the source.
    int64_t GetDataStart() const { return dataStart_; }

private:
    void ParseWAVHeader();
    // Fills the buffer with the converted groups from the group holding `pos` on; false at the end
    // of the data.
    bool Refill(int64_t pos);
    // Bytes of whole sample periods from the first sample to the end of the source; 0 when the
    // source's size is unknown.
    int64_t DataSize();
    void ConvertGroups(uint8_t* bytes, uint32_t count) const;

    std::unique_ptr<uint8_t[]> buffer_;
    uint32_t bufferSize_ = 0;
    int64_t bufferStart_ = 0; // data position of the buffer's first byte
    uint32_t bufferValid_ = 0;
    file_rt_stream* source_;
    std::unique_ptr<offset_rt_stream> data_;
    int64_t dataStart_ = 0;
    uint32_t groupSize_ = 0;
    uint32_t sampleRate_ = 0;
    uint32_t bitsPerSample_ = 0;
    uint32_t channels_ = 0;
};
