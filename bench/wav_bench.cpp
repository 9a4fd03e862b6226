// Speed of the WAV reader's conversion to DVD LPCM order (16- and 24-bit stereo) against memcpy of the
// same bytes, reading a file held in memory in 64 KiB pieces.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/MemcpyRatio.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/streams/mpeg/WavStream.h"

namespace {

constexpr uint32_t kSeconds = 10;

// A file-like stream over bytes in memory, for this measurement only.
class MemoryWavSource : public file_rt_stream {
public:
    explicit MemoryWavSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override {
        const int64_t count = std::clamp<int64_t>(int64_t(bytes_.size()) - pos, 0, n);
        std::memcpy(buf, bytes_.data() + pos, size_t(count));
        *got = uint32_t(count);
        return count < n ? kStreamNoMoreData : kStreamOK;
    }
    int32_t WriteAt(int64_t, const void*, uint32_t, uint32_t* written) override {
        *written = 0;
        return kStreamFailed;
    }
    int32_t GetSize(int64_t* size) override {
        *size = int64_t(bytes_.size());
        return kStreamOK;
    }
    int32_t SetSize(int64_t) override { return kStreamFailed; }

private:
    std::vector<uint8_t> bytes_;
};

void Put32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// A stereo 48 kHz WAV file of kSeconds seconds of varying samples.
std::vector<uint8_t> MakeWav(uint16_t bits) {
    const uint32_t dataSize = kSeconds * 48000 * 2 * (bits / 8);
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    Put32(file, 36 + dataSize);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(file, 16);
    file.insert(file.end(), {1, 0, 2, 0});
    Put32(file, 48000);
    Put32(file, 48000 * 2 * (bits / 8));
    file.insert(file.end(), {uint8_t(2 * bits / 8), 0, uint8_t(bits), 0, 'd', 'a', 't', 'a'});
    Put32(file, dataSize);
    for (uint32_t i = 0; i < dataSize; ++i) file.push_back(uint8_t(i * 2654435761u >> 24));
    return file;
}

void BM_WavToLpcm(benchmark::State& state) {
    const uint16_t bits = uint16_t(state.range(0));
    MemoryWavSource source(MakeWav(bits));
    wav_rt_stream wav(&source);
    int64_t size = 0;
    (void)wav.GetSize(&size);
    std::vector<uint8_t> out(65536);
    RunAgainstMemcpy(state, size_t(size), [&] {
        for (int64_t pos = 0; pos < size;) {
            uint32_t got = 0;
            (void)wav.ReadAt(pos, out.data(), uint32_t(out.size()), &got);
            benchmark::DoNotOptimize(out.data());
            if (got == 0) break;
            pos += got;
        }
    });
}
BENCHMARK(BM_WavToLpcm)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);

} // namespace
