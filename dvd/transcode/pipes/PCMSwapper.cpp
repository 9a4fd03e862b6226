// The WAV-to-DVD linear PCM byte swapper: configuration checks, unit conversion and the stream copy.
#include "dvd/transcode/pipes/PCMSwapper.h"

#include <algorithm>
#include <array>
#include <utility>

#include "dvd/platform/streams/rt_stream.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// The copy moves at most this many bytes per read and write.
constexpr int32_t kSwapBufferBytes = 24576;

// Output byte i of a 24-bit stereo unit is input byte kSwap24Order[i]: the high and middle bytes of
// left 0, right 0, left 1, right 1, then their four low bytes.
constexpr std::array<uint8_t, 12> kSwap24Order = {2, 1, 5, 4, 8, 7, 11, 10, 0, 3, 6, 9};

} // namespace

PCMSwapper::PCMSwapper(int32_t sampleRate, int32_t bits, int32_t channels, bool grouped)
    : channels_(channels), bits_(bits), grouped_(grouped), unitSize_(0) {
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
    if (bits_ == 16) {
        const size_t bytes = size_t(units) * size_t(unitSize_);
        for (size_t i = 0; i + 1 < bytes; i += 2) std::swap(buf[i], buf[i + 1]);
        return units;
    }
    std::array<uint8_t, 12> in{};
    for (int32_t u = 0; u < units; ++u) {
        uint8_t* unit = buf + size_t(u) * 12;
        std::copy(unit, unit + 12, in.begin());
        for (size_t i = 0; i < kSwap24Order.size(); ++i) unit[i] = in[kSwap24Order[i]];
    }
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
