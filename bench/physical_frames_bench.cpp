// Speed of the physical-sector chain: 2048-byte sectors framed (ID, IED, EDC) and scrambled into
// 2064-byte frames, written into a null stream, against memcpy of the same bytes ("x_memcpy"); and
// the frame EDC alone, table-driven against a bit-at-a-time CRC, with the seconds either would add
// to a 4.7 GB image ("s_per_4_7GB").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/BenchSmoke.h"
#include "bench/MemcpyRatio.h"
#include "dvd/image/physical/PhysicalFrameStream.h"
#include "dvd/image/physical/SectorScrambleStream.h"
#include "dvd/platform/base/streams/SimpleStreams.h"

namespace {

// 256 MiB per iteration; the chain does the same work per sector at any size. The smoke run
// (bench/BenchSmoke.h) chains 16 MiB and checks 2 MiB.
const size_t kChainBytes = BenchSmokeOr(size_t{256}, size_t{16}) << 20;
constexpr size_t kChainPiece = size_t{1} << 20;
const size_t kEdcBytes = BenchSmokeOr(size_t{16}, size_t{2}) << 20;
constexpr double kDiscBytes = 4.7e9;

const std::vector<uint8_t>& ChainPiece() {
    static const std::vector<uint8_t> piece = [] {
        std::vector<uint8_t> bytes(kChainPiece);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 31 + i / 2048);
        return bytes;
    }();
    return piece;
}

void BM_FrameAndScrambleChain(benchmark::State& state) {
    null_rt_stream sink;
    sector_scramble_stream scrambler(&sink);
    get_physical_rt_stream framer(&scrambler);
    framer.SetSectorNumber(0x30000);
    const std::vector<uint8_t>& piece = ChainPiece();
    RunAgainstMemcpy(state, kChainBytes, [&] {
        for (size_t at = 0; at < kChainBytes; at += kChainPiece) {
            uint32_t written = 0;
            if (framer.Write(piece.data(), uint32_t(piece.size()), &written) != 0)
                state.SkipWithError("write");
        }
    });
}
BENCHMARK(BM_FrameAndScrambleChain)->Unit(benchmark::kMillisecond);

uint32_t BitwiseEdc(const uint8_t* p, size_t n) {
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            const uint32_t top = (crc >> 31) ^ ((p[i] >> bit) & 1u);
            crc <<= 1;
            if (top) crc ^= 0x80000011u;
        }
    }
    return crc;
}

template <bool kTable> void BM_FrameEdc(benchmark::State& state) {
    std::vector<uint8_t> bytes(kEdcBytes);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13 + 7);
    uint32_t sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (size_t at = 0; at < kEdcBytes; at += 2060) {
            const size_t n = std::min<size_t>(2060, kEdcBytes - at);
            sink ^= kTable ? FrameEdcUpdate(0, bytes.data() + at, n) : BitwiseEdc(bytes.data() + at, n);
        }
        benchmark::DoNotOptimize(sink);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0)
        state.counters["s_per_4_7GB"] = seconds / double(state.iterations()) * kDiscBytes / double(kEdcBytes);
    state.SetBytesProcessed(state.iterations() * int64_t(kEdcBytes));
}
BENCHMARK(BM_FrameEdc<true>)->Name("BM_FrameEdc/table")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameEdc<false>)->Name("BM_FrameEdc/bitwise")->Unit(benchmark::kMillisecond);

} // namespace
