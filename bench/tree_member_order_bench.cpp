// Benchmarks of reading one tree of 200,000 members whose names arrive in ascending, descending or
// scattered order, in the text format and in the binary format (plain variant). Files written by the
// engine list members in order; hand-made or foreign files need not, and must not cost quadratic time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSmoke.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/tree/formats/TreeText.h"

namespace {

// A tenth in the smoke run (bench/BenchSmoke.h).
const uint32_t kMembers = BenchSmokeOr<uint32_t>(200000, 20000);

// The orders of the members in a file: by name ascending, descending, or scattered (a fixed
// permutation that jumps across the whole range).
enum MemberOrder { kAscending = 0, kDescending = 1, kScattered = 2 };

// Member names m000000 to m199999 (seven bytes each); index i in reading order.
std::string MemberName(uint32_t i, int64_t order) {
    uint32_t number = i;
    if (order == kDescending) number = kMembers - 1 - i;
    if (order == kScattered) number = static_cast<uint32_t>((uint64_t{i} * 7919u) % kMembers);
    char name[16];
    std::snprintf(name, sizeof name, "m%06u", number);
    return name;
}

std::string OrderText(int64_t order) {
    std::string text = "{\n";
    for (uint32_t i = 0; i < kMembers; ++i) text += MemberName(i, order) + " = " + std::to_string(i) + ";\n";
    return text + "}\n";
}

void PutWord(std::vector<uint8_t>& bytes, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
}

// A plain binary file: the name definitions (index i + 1 for the i-th member read), then a root tree
// of int members.
std::vector<uint8_t> OrderBinary(int64_t order) {
    std::vector<uint8_t> bytes;
    PutWord(bytes, 0x0FFFFF0Fu);
    PutWord(bytes, 0x01010101u);
    for (uint32_t i = 0; i < kMembers; ++i) {
        const std::string name = MemberName(i, order);
        PutWord(bytes, (1u << 28) | (i + 1));
        PutWord(bytes, static_cast<uint32_t>(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(0); // padding to eight bytes
    }
    PutWord(bytes, 7u << 28);
    PutWord(bytes, kMembers * 8);
    for (uint32_t i = 0; i < kMembers; ++i) {
        PutWord(bytes, (3u << 28) | (i + 1));
        PutWord(bytes, i);
    }
    return bytes;
}

void BM_ReadTextMembers(benchmark::State& state) {
    const std::string text = OrderText(state.range(0));
    for (auto _ : state) {
        std::istringstream in(text);
        NodePtr root(ParseAVTreeText(in));
        benchmark::DoNotOptimize(root.Get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMembers);
}
BENCHMARK(BM_ReadTextMembers)
    ->ArgName("order")
    ->Arg(kAscending)
    ->Arg(kDescending)
    ->Arg(kScattered)
    ->Unit(benchmark::kMillisecond);

void BM_ReadBinaryMembers(benchmark::State& state) {
    const std::vector<uint8_t> bytes = OrderBinary(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        MemoryStream in(bytes);
        state.ResumeTiming();
        NodePtr root(ReadAVTreeBinary(in));
        benchmark::DoNotOptimize(root.Get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMembers);
}
BENCHMARK(BM_ReadBinaryMembers)
    ->ArgName("order")
    ->Arg(kAscending)
    ->Arg(kDescending)
    ->Arg(kScattered)
    ->Unit(benchmark::kMillisecond);

} // namespace
