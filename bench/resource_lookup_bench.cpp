// Speed of the Resource Manager's look-ups in a module of 1,000 and of 10,000 named resources (two
// types of one module): GetNamedResource of the last name, and Unique1ID, which probes every id from
// 128 up; beside them a plain scan of a list of the same names, the linear reference, at both counts
// in one run. Each look-up should grow with its count as the scan does (10,000 ten times 1,000).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchPaths.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/ResourceManager.h"
#include "outside/win32/Process.h"

namespace {

constexpr OSType kSmallType = 0x424E4341; // 'BNCA': 1,000 resources named a128, a129, ...
constexpr OSType kLargeType = 0x424E4342; // 'BNCB': 10,000 resources named b128, b129, ...

OSType TypeOf(int64_t count) {
    return count == 1000 ? kSmallType : kLargeType;
}

std::string LastName(int64_t count) {
    return (count == 1000 ? "a" : "b") + std::to_string(128 + count - 1);
}

std::vector<uint8_t> Pascal(const std::string& text) {
    std::vector<uint8_t> bytes(text.size() + 1);
    bytes[0] = uint8_t(text.size());
    std::memcpy(bytes.data() + 1, text.data(), text.size());
    return bytes;
}

// The module opened once for the program as the current resource file, and closed at exit with the
// handles its look-ups loaded (the file's list holds them; a list ended with the process would leave
// them unowned).
struct OpenModule {
    OpenModule() {
        EMUL_InitializeMemorySubsystem();
        InitResources();
        const std::vector<uint8_t> path =
            Pascal(win32::HostPathToDriveC(BenchPath("RESOURCE_LOOKUP_MODULE")));
        number = OpenResFile(path.data());
    }
    ~OpenModule() {
        if (number > 0) CloseResFile(number);
    }
    int16_t number = -1;
};

bool Opened() {
    static const OpenModule module;
    return module.number > 0;
}

void BM_GetNamedResource(benchmark::State& state) {
    if (!Opened()) {
        state.SkipWithError("the module did not open");
        return;
    }
    const std::vector<uint8_t> name = Pascal(LastName(state.range(0)));
    for (auto _ : state) {
        Handle found = GetNamedResource(TypeOf(state.range(0)), name.data());
        benchmark::DoNotOptimize(found);
        if (found == nullptr) state.SkipWithError("not found");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetNamedResource)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Unique1ID(benchmark::State& state) {
    if (!Opened()) {
        state.SkipWithError("the module did not open");
        return;
    }
    const int64_t count = state.range(0);
    for (auto _ : state) {
        const int16_t id = Unique1ID(TypeOf(count));
        benchmark::DoNotOptimize(id);
        if (id != 128 + count) state.SkipWithError("an id in use");
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_Unique1ID)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The reference: the last of count names found by a scan of a list of them.
void BM_LinearNameScan(benchmark::State& state) {
    const int64_t count = state.range(0);
    std::vector<std::string> names;
    for (int64_t i = 0; i < count; ++i)
        names.push_back((count == 1000 ? "a" : "b") + std::to_string(128 + i));
    const std::string wanted = LastName(count);
    for (auto _ : state) {
        auto found = std::find(names.begin(), names.end(), wanted);
        benchmark::DoNotOptimize(found);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_LinearNameScan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
