// Audio sample conversion of one chunk (stereo and 5.1, 16-bit, through the export's channel map)
// against a plain memcpy of the bytes it writes.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/MemcpyRatio.h"
#include "encoder/shared/AudioSampleConverter.h"

namespace {

void ConvertChunk(benchmark::State& state, int32_t layout) {
    constexpr uint32_t kChunk = 1602; // a frame of 48 kHz audio at 29.97 frames a second
    encoder_shared::AudioSampleConverter converter(layout, encoder_shared::kSampleS16, 48000);
    converter.Allocate(kChunk);
    converter.SetChannelMap({0, 1, 4, 5, 2, 3});
    for (uint32_t c = 0; c < converter.Channels(); ++c) {
        for (uint32_t s = 0; s < kChunk; ++s)
            converter.ChannelBuffers()[c][s] = float(0.5 * std::sin(0.01 * double(s) * double(c + 1)));
    }
    const size_t bytes = size_t(kChunk) * converter.Channels() * converter.BytesPerSample();
    RunAgainstMemcpy(state, bytes, [&] {
        converter.Convert(kChunk);
        benchmark::DoNotOptimize(converter.Output());
    });
}

void BM_ConvertStereo(benchmark::State& state) {
    ConvertChunk(state, 2);
}
void BM_ConvertSurround(benchmark::State& state) {
    ConvertChunk(state, 3);
}

} // namespace

BENCHMARK(BM_ConvertStereo);
BENCHMARK(BM_ConvertSurround);
