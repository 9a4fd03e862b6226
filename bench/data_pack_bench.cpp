// Data packs per second: DataPackWriter building a video pack's headers and copying its payload, against a
// plain memcpy of the 2048 bytes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

#include "bench/MemcpyRatio.h"
#include "dvd/planning/PackWriters.h"

namespace {

// One video pack with PTS, DTS and P-STD field, its payload filling the rest.
void BM_DataPackWriter(benchmark::State& state) {
    std::array<uint8_t, 2048> pack{};
    std::array<uint8_t, 2048> payload{};
    payload.fill(0x5A);
    int64_t scr = 0;
    RunAgainstMemcpy(state, pack.size(), [&] {
        DataPackWriter writer;
        writer.Attach(pack.data());
        writer.SetSCR(scr);
        writer.SetTimeStamps(scr + 27'000'000, scr + 26'000'000);
        writer.SetBufferExtension(true);
        writer.SetPayloadSize(2048 - 39);
        writer.BuildHeaders(DataPackKind::Video);
        writer.SetStreamId();
        std::memcpy(pack.data() + writer.Position(), payload.data(), 2048 - writer.Position());
        benchmark::DoNotOptimize(pack.data());
        scr += 300;
    });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DataPackWriter);

// A pack with a short payload and a padding packet: the most header work per pack.
void BM_DataPackWriterPadded(benchmark::State& state) {
    std::array<uint8_t, 2048> pack{};
    RunAgainstMemcpy(state, pack.size(), [&] {
        DataPackWriter writer;
        writer.Attach(pack.data());
        writer.SetStreamNumber(1);
        writer.SetTimeStamps(27'000'000, 27'000'000);
        writer.SetPayloadSize(400);
        writer.BuildHeaders(DataPackKind::AC3);
        writer.WriteAudioHeader(1, writer.Position() + 4);
        benchmark::DoNotOptimize(pack.data());
    });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DataPackWriterPadded);

// The reference: copying one 2048-byte pack.
void BM_MemcpyPack(benchmark::State& state) {
    std::array<uint8_t, 2048> from{}, to{};
    from.fill(1);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyPack);

} // namespace
