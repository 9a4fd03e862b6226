// The audio pull filters against memcpy of the same bytes: the DVD linear-PCM swapper (16-bit and
// 24-bit stereo) and the 44.1 to 48 kHz rate converter, each moving 10 s of stereo audio through rings.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/MemcpyRatio.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/transcode/pipes/Filters.h"
#include "dvd/transcode/pipes/PCMSwapper.h"
#include "dvd/transcode/pipes/SampleConverters.h"

namespace {

using namespace TesmarPipes;

// 10 s of seeded noise at 48 kHz stereo, 24 bits (16-bit runs use its first two thirds).
const std::vector<uint8_t>& AudioBenchInput() {
    static const std::vector<uint8_t> bytes = [] {
        std::mt19937 random(99);
        std::vector<uint8_t> b(size_t(480000) * 2 * 3);
        for (auto& v : b) v = uint8_t(random());
        return b;
    }();
    return bytes;
}

// Pushes `bytes` through `filter` between two 92160-byte rings, draining the output as it goes.
void PumpThrough(FilterSync& filter, IDataPin& input, ODataPin& output, const uint8_t* bytes, size_t size) {
    ring_rt_stream in(92160), out(92160);
    input.stream = &in;
    output.stream = &out;
    filter.Start();
    static std::vector<uint8_t> sink(92160);
    size_t fed = 0;
    for (;;) {
        uint32_t written = 0;
        const uint32_t n = uint32_t(std::min<size_t>(size - fed, size_t(in.GetFreeSpace())));
        if (in.Write(bytes + fed, n, &written) != 0) break;
        fed += written;
        const int64_t done = filter.Process(OpenTickler(), kProcessAll);
        uint32_t got = 0;
        if (out.Read(sink.data(), uint32_t(sink.size()), &got) != 0) break;
        if (written == 0 && done == 0 && got == 0) break;
    }
    input.stream = nullptr;
    output.stream = nullptr;
}

void BM_SwapperStereo(benchmark::State& state) {
    const int32_t bits = int32_t(state.range(0));
    const size_t bytes = size_t(480000) * 2 * size_t(bits / 8);
    PCMSampleSwapper swapper(bits, 48000, 2, false);
    RunAgainstMemcpy(state, bytes, [&] {
        PumpThrough(swapper, swapper.input, swapper.output, AudioBenchInput().data(), bytes);
    });
}
BENCHMARK(BM_SwapperStereo)->Arg(16)->Arg(24)->Unit(benchmark::kMillisecond);

void BM_RateConverter44To48(benchmark::State& state) {
    const size_t bytes = size_t(441000) * 4;
    SRClinterp converter;
    converter.SetRates(44100, 48000);
    converter.SetCount(2);
    RunAgainstMemcpy(state, bytes, [&] {
        PumpThrough(converter, converter.input, converter.output, AudioBenchInput().data(), bytes);
    });
}
BENCHMARK(BM_RateConverter44To48)->Unit(benchmark::kMillisecond);

} // namespace
