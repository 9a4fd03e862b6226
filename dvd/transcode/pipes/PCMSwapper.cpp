// The WAV-to-DVD linear PCM byte swapper: configuration checks, unit conversion and the stream copy.
#include "dvd/transcode/pipes/PCMSwapper.h"

#include <algorithm>
#include <array>

#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/streams/mpeg/LpcmOrder.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// The copy moves at most this many bytes per read and write.
constexpr int32_t kSwapBufferBytes = 24576;

} // namespace

PCMSwapper::PCMSwapper(int32_t sampleRate, int32_t bits, int32_t channels, bool grouped)
    : bits_(bits), unitSize_(0) {
    if (sampleRate != 48000 && sampleRate != 44100)
        ThrowDVDErrMsg(-26203, "Only 48KHz or 44.1kHz sample rate is supported.");
    if (bits != 16 && bits != 24) ThrowDVDErrMsg(-26202, "Only 16-bit and 24-bit streams are supported.");
    if (channels == 1 && (bits == 24 || grouped)) ThrowDVDErr(-1);
    if (channels != 1 && channels != 2) ThrowDVDErrMsg(-26204, "Only mono and stereo streams are supported.");
    unitSize_ = 2 * bits * channels / 8;
}

PCMSwapper::~PCMSwapper() = default;

int32_t PCMSwapper::SwapUnits(uint8_t* buf, int32_t units) const noexcept {
    if (units <= 0) return 0;
    const auto bytes = uint32_t(units) * uint32_t(unitSize_);
    if (bits_ == 16)
        LpcmOrder16(buf, bytes);
    else
        LpcmOrder24<4>(buf, bytes);
    return units;
}

int64_t PCMSwapper::Copy(rt_stream* input, rt_stream* output, int64_t count) const {
    if (count <= 0) return 0;
    std::array<uint8_t, kSwapBufferBytes> buffer;
    const int64_t maxUnits = kSwapBufferBytes / unitSize_;
    int64_t done = 0;
    while (done < count) {
        const int64_t readable = input->GetReadRemaining();
        if (readable < unitSize_) break;
        const int64_t units = std::min({readable / unitSize_, maxUnits, count - done});
        const auto bytes = uint32_t(units * unitSize_);
        uint32_t got = 0;
        const int32_t readResult = input->Read(buffer.data(), bytes, &got);
        if (readResult != 0) ThrowDVDErrMsg(readResult, "Error reading wav data");
        if (got != bytes) ThrowDVDErrMsg(-26207, "Error reading wav data");
        SwapUnits(buffer.data(), int32_t(units));
        done += units;
        uint32_t written = 0;
        const int32_t writeResult = output->Write(buffer.data(), bytes, &written);
        if (writeResult != 0) ThrowDVDErrMsg(writeResult, "Error writing wav data");
        if (written != bytes) ThrowDVDErrMsg(-26206, "Error writing wav data");
    }
    return done;
}
