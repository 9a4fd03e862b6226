// A byte stream over a RIFF WAVE file that delivers its samples in the big-endian DVD-Video LPCM order.
#include "dvd/streams/mpeg/WavStream.h"

#include <algorithm>
#include <cstring>

#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/streams/mpeg/LpcmOrder.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Parses the chunks of a WAVE source once, at construction, then serves random-access reads
// through a single buffer of converted groups. ReadAt copies out of that buffer and calls Refill
// whenever the position falls outside it; Refill reads raw bytes from the first sample on, and
// ConvertGroups reorders them in place. Group size, data start and format fields are fixed by the
// header parse, and the later steps depend on them.
uint32_t WavLittle32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t WavLittle16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// The array type admits only four-character literals plus their terminator; the terminator is not
// compared.
bool WavIdIs(const uint8_t* p, const char (&id)[5]) {
    return std::memcmp(p, id, 4) == 0;
}

} // namespace

wav_rt_stream::wav_rt_stream(file_rt_stream* source) : source_(source) {
    if (source_ == nullptr) ThrowKVErr(kErrOutOfMemory);
    // Must come first: the data start, channel count and sample width used below are set here.
    ParseWAVHeader();
    data_ = std::make_unique<offset_rt_stream>(source_, dataStart_);
    groupSize_ = 2 * channels_ * (bitsPerSample_ / 8);
    // Rounded down to whole groups so a full buffer never splits one: 24-bit stereo has 12-byte
    // groups, giving 12 * 5461 = 65532 bytes.
    bufferSize_ = groupSize_ * (65536 / groupSize_);
    buffer_ = std::make_unique<uint8_t[]>(bufferSize_);
}

// Defined here because the header only forward-declares offset_rt_stream, and unique_ptr needs the
// complete type to delete it.
wav_rt_stream::~wav_rt_stream() = default;

void wav_rt_stream::ParseWAVHeader() {
    int64_t sourceSize = 0;
    if (source_->GetSize(&sourceSize) != kStreamOK) ThrowDVDErr(kWavErrFormat);
    auto readExactly = [&](int64_t pos, uint8_t* bytes, uint32_t count) {
        uint32_t got = 0;
        const int32_t result = source_->ReadAt(pos, bytes, count, &got);
        // An end-of-data result is accepted as long as every requested byte arrived.
        if ((result != kStreamOK && result != kStreamNoMoreData) || got != count) ThrowDVDErr(kWavErrFormat);
    };

    uint8_t riff[12];
    readExactly(0, riff, 12);
    if (!WavIdIs(riff, "RIFF") || !WavIdIs(riff + 8, "WAVE")) ThrowDVDErr(kWavErrFormat);

    bool haveFormat = false;
    int64_t pos = 12;
    for (;;) {
        // The walk ends at the "data" chunk; a chunk that runs past the end of the source ends it
        // without one.
        if (pos + 8 > sourceSize) ThrowDVDErr(kWavErrFormat);
        uint8_t header[8];
        readExactly(pos, header, 8);
        // Held in 64 bits so that adding a chunk size near 4 GiB to the position cannot wrap.
        const int64_t size = WavLittle32(header + 4);
        if (WavIdIs(header, "data")) {
            if (!haveFormat) ThrowDVDErr(kWavErrFormat);
            dataStart_ = pos + 8; // the data runs to the end of the source; the chunk size is not used
            return;
        }
        if (pos + 8 + size > sourceSize) ThrowDVDErr(kWavErrFormat);
        if (WavIdIs(header, "fmt ")) {
            if (size < 16) ThrowDVDErr(kWavErrFormat);
            uint8_t format[16];
            readExactly(pos + 8, format, 16);
            if (WavLittle16(format) != 1) ThrowDVDErrMsg(kWavErrFormat, "Unsupported wav encoding format.");
            channels_ = WavLittle16(format + 2);
            if (channels_ != 1 && channels_ != 2)
                ThrowDVDErrMsg(kWavErrChannels, "Only mono and stereo streams are supported.");
            sampleRate_ = WavLittle32(format + 4);
            if (sampleRate_ != 48000 && sampleRate_ != 44100)
                ThrowDVDErrMsg(kWavErrSampleRate, "Only 48KHz or 44.1kHz sample rate is supported.");
            bitsPerSample_ = WavLittle16(format + 14);
            if (bitsPerSample_ != 16 && bitsPerSample_ != 24)
                ThrowDVDErrMsg(kWavErrBitsPerSample, "Only 16-bit & 24-bit wav streams are supported.");
            haveFormat = true;
        }
        // Chunks are padded to even length and the size field leaves the pad out: a size of 5
        // advances 8 + 5 + 1 = 14 bytes.
        pos += 8 + size + (size & 1);
    }
}

void wav_rt_stream::ConvertGroups(uint8_t* bytes, uint32_t count) const {
    if (bitsPerSample_ == 16) {
        LpcmOrder16(bytes, count);
        return;
    }
    // Only 24-bit data depends on grouping. For stereo, 18 bytes split into one 12-byte group of
    // four samples and a 6-byte period of two.
    const uint32_t whole = count - count % groupSize_;
    if (channels_ == 2) {
        LpcmOrder24<4>(bytes, whole);
        LpcmOrder24<2>(bytes + whole, count - whole); // a last lone sample period
    } else {
        LpcmOrder24<2>(bytes, whole);
        LpcmOrder24<1>(bytes + whole, count - whole);
    }
}

int64_t wav_rt_stream::DataSize() {
    int64_t sourceSize = 0;
    if (source_->GetSize(&sourceSize) != kStreamOK) return 0;
    const int64_t bytes = std::max<int64_t>(sourceSize - dataStart_, 0);
    // Half a group is one sample period, so 100 bytes of 24-bit stereo count as 96.
    return bytes - bytes % (groupSize_ / 2);
}

bool wav_rt_stream::Refill(int64_t pos) {
    // Conversion moves bytes within a group, so reading has to start on a group boundary: position
    // 20 with 12-byte groups reads from 12.
    const int64_t groupStart = pos - pos % groupSize_;
    uint32_t got = 0;
    const int32_t result = data_->ReadAt(groupStart, buffer_.get(), bufferSize_, &got);
    if (result != kStreamOK && result != kStreamNoMoreData) ThrowDVDErr(result);
    got = std::min(got, bufferSize_);
    bufferStart_ = groupStart;
    bufferValid_ = got - got % groupSize_;
    // Data of an odd number of sample periods ends in half a group: that last period is delivered
    // on its own (only there, so that a short read elsewhere never splits a group).
    const uint32_t periodBytes = groupSize_ / 2;
    // With 30 bytes of 24-bit stereo, 24 form whole groups, and the remaining 6 are kept because 0
    // + 24 + 6 equals the data size.
    if (got - bufferValid_ >= periodBytes && groupStart + bufferValid_ + periodBytes == DataSize())
        bufferValid_ += periodBytes;
    ConvertGroups(buffer_.get(), bufferValid_);
    return pos - bufferStart_ < int64_t(bufferValid_);
}

int32_t wav_rt_stream::ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) {
    *got = 0;
    if (pos < 0) return lastError_ = kStreamFailed;
    auto* out = static_cast<uint8_t*>(buf);
    while (*got < n) {
        // The valid count starts at zero, so the first read always refills.
        const bool held = pos >= bufferStart_ && pos - bufferStart_ < int64_t(bufferValid_);
        // A successful refill guarantees that the position lies inside the valid bytes, so each
        // pass copies at least one byte.
        if (!held && !Refill(pos)) break;
        const uint32_t at = uint32_t(pos - bufferStart_);
        const uint32_t take = std::min(n - *got, bufferValid_ - at);
        std::memcpy(out + *got, buffer_.get() + at, take);
        *got += take;
        pos += take;
    }
    // Reaching the end of the data also returns success; the caller sees it only as a count below
    // the one requested.
    return lastError_ = kStreamOK;
}

int32_t wav_rt_stream::WriteAt(int64_t, const void*, uint32_t, uint32_t* written) {
    *written = 0;
    return kStreamFailed;
}

int32_t wav_rt_stream::GetSize(int64_t* size) {
    int64_t sourceSize = 0;
    // Queried here as well because DataSize turns a failure into 0, which would look like empty
    // data.
    const int32_t result = source_->GetSize(&sourceSize);
    *size = result == kStreamOK ? DataSize() : 0;
    return result;
}

int32_t wav_rt_stream::SetSize(int64_t) {
    return kStreamFailed;
}
