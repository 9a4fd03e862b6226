// Speed of the frame cache's Add and Get of 64 KiB blocks held in memory, against a plain
// std::map<int, std::vector<uint8_t>> doing the same copies and lookups.
#include <benchmark/benchmark.h>

#include "bench/BenchDrive.h"
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/FrameCache.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/tree/AVTree.h"

namespace {

constexpr uint32_t kBlockBytes = 64 * 1024;

// Drive B: for the cache folder.
BenchDrive& Drive() {
    static BenchDrive drive("frame_cache_bench");
    return drive;
}

// The bytes every block is filled from.
const std::vector<uint8_t>& Pattern() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> made(kBlockBytes);
        for (uint32_t i = 0; i < kBlockBytes; ++i) made[i] = static_cast<uint8_t>(i * 31 + i / 251);
        return made;
    }();
    return bytes;
}

CacheData NewBlock() {
    auto* block = new CacheBlock();
    block->bytes.reset(new uint8_t[kBlockBytes + 1]);
    std::memcpy(block->bytes.get(), Pattern().data(), kBlockBytes);
    block->size = kBlockBytes;
    return CacheData(block);
}

// Per iteration: Add state.range(0) new blocks, then Get each once; the cache is emptied between
// iterations outside the timing. The memory maximum is never reached, so no clean-up runs.
void FrameCacheAddGetBench(benchmark::State& state) {
    // B: is this benchmark's drive again: another benchmark of the program may have taken it since.
    if (!Drive().Use()) {
        state.SkipWithError("cannot map the bench drive");
        return;
    }
    const auto count = static_cast<size_t>(state.range(0));
    NodePtr node(new AVTree(InternName("Cache")));
    TesmarCacheEditor cache(EditorLocator{node->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    TesmarCacheSettings settings;
    settings.baseFolder = FileSpec("B:\\cache");
    settings.referenceFolder = FileSpec("B:\\");
    settings.fileExtension = ".bmp";
    settings.minDisk = settings.maxDisk = settings.minRam = settings.maxRam = 0xFFFFFFFFu;
    cache.Initialize(settings);
    std::vector<std::string> names(count);
    for (auto _ : state) {
        for (std::string& name : names) cache.Add(name, NewBlock());
        for (const std::string& name : names) {
            CacheData data;
            cache.Get(data, name);
            benchmark::DoNotOptimize(data->bytes[kBlockBytes - 1]);
        }
        state.PauseTiming();
        cache.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(count) * kBlockBytes);
    cache = TesmarCacheEditor();
}
BENCHMARK(FrameCacheAddGetBench)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

// The same copies into a std::map keyed by a running number, and one lookup of each.
void StdMapAddGetBench(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    std::map<int, std::vector<uint8_t>> blocks;
    int next = 0;
    for (auto _ : state) {
        std::vector<int> keys(static_cast<size_t>(count));
        for (int& key : keys) {
            key = next++;
            blocks.emplace(key, std::vector<uint8_t>(Pattern().begin(), Pattern().end()));
        }
        for (int key : keys) {
            const auto found = blocks.find(key);
            benchmark::DoNotOptimize(found->second[kBlockBytes - 1]);
        }
        state.PauseTiming();
        blocks.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetBytesProcessed(state.iterations() * count * int64_t{kBlockBytes});
}
BENCHMARK(StdMapAddGetBench)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

} // namespace
