// Speed of CopyBits between 1024 x 768 32-bit worlds (same size, mode 0) beside memcpy of the same
// rows (the counter x_memcpy: its time over one memcpy of the bytes), a scaled CopyBits (1024 x 768
// into 1536 x 1152), and PaintRect with a pattern over 1024 x 768, in one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/MemcpyRatio.h"
#include "foundation/toolbox/CopyBits.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Pens.h"
#include "foundation/toolbox/PixMaps.h"

namespace {

constexpr int16_t kWidth = 1024;
constexpr int16_t kHeight = 768;

// Graphics started once for the program, with two worlds of the size and a larger one.
struct Worlds {
    GWorldPtr source = nullptr;
    GWorldPtr target = nullptr;
    GWorldPtr larger = nullptr;
    Worlds() {
        EMUL_InitializeMemorySubsystem();
        InitGraf(nullptr);
        const Rect bounds{0, 0, kHeight, kWidth};
        const Rect scaled{0, 0, kHeight * 3 / 2, kWidth * 3 / 2};
        NewGWorld(&source, 32, &bounds, nullptr, nullptr, 0);
        NewGWorld(&target, 32, &bounds, nullptr, nullptr, 0);
        NewGWorld(&larger, 32, &scaled, nullptr, nullptr, 0);
        // Pixels of its own in every row (untouched memory would read as the one zero page).
        if (source != nullptr) {
            PixMap& map = **source->colour.portPixMap;
            const int32_t rowBytes = GetPixRowBytes(source->colour.portPixMap);
            for (int32_t y = 0; y < kHeight; ++y)
                std::memset(reinterpret_cast<uint8_t*>(map.baseAddr) + size_t(y) * size_t(rowBytes), 0x5A,
                            size_t(rowBytes));
        }
    }
    bool Made() const { return source != nullptr && target != nullptr && larger != nullptr; }
};

Worlds& TheWorlds() {
    static Worlds worlds;
    return worlds;
}

void BM_CopyBitsSameSize(benchmark::State& state) {
    Worlds& worlds = TheWorlds();
    if (!worlds.Made()) {
        state.SkipWithError("no worlds");
        return;
    }
    const Rect whole{0, 0, kHeight, kWidth};
    RunAgainstMemcpy(state, size_t(kWidth) * kHeight * 4, [&] {
        CopyBits(GetPortBitMapForCopyBits(worlds.source), GetPortBitMapForCopyBits(worlds.target), &whole,
                 &whole, 0, nullptr);
    });
}
BENCHMARK(BM_CopyBitsSameSize)->Unit(benchmark::kMillisecond);

// The reference: memcpy of the same rows.
void BM_MemcpyRows(benchmark::State& state) {
    std::vector<uint8_t> from(size_t(kWidth) * kHeight * 4, 0x5A), to(from.size());
    const size_t row = size_t(kWidth) * 4;
    for (auto _ : state) {
        for (int32_t y = 0; y < kHeight; ++y) std::memcpy(to.data() + y * row, from.data() + y * row, row);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_MemcpyRows)->Unit(benchmark::kMillisecond);

void BM_CopyBitsScaled(benchmark::State& state) {
    Worlds& worlds = TheWorlds();
    if (!worlds.Made()) {
        state.SkipWithError("no worlds");
        return;
    }
    const Rect from{0, 0, kHeight, kWidth};
    const Rect to{0, 0, kHeight * 3 / 2, kWidth * 3 / 2};
    for (auto _ : state) {
        CopyBits(GetPortBitMapForCopyBits(worlds.source), GetPortBitMapForCopyBits(worlds.larger), &from, &to,
                 0, nullptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyBitsScaled)->Unit(benchmark::kMillisecond);

void BM_PaintRectPattern(benchmark::State& state) {
    Worlds& worlds = TheWorlds();
    if (!worlds.Made()) {
        state.SkipWithError("no worlds");
        return;
    }
    _SetPort(worlds.target);
    PenPat(&qd.gray);
    const Rect whole{0, 0, kHeight, kWidth};
    for (auto _ : state) {
        PaintRect(&whole);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_PaintRectPattern)->Unit(benchmark::kMillisecond);

} // namespace
