// Cost of the MPEG map builder over program streams whose navigation units each name a VOB id of their
// own, at n and 4n ids: time per parse and the peak of heap bytes the parse holds (counted by this
// program's operator new), both of which must grow linearly with the ids. One form gives every VOB a
// video, an AC-3 and a stale MPEG audio stream; the other gives them only the stale audio, which makes
// no entry.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "bench/BenchSmoke.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/streams/mpeg/MPEGMapBuilder.h"
#include "dvd/streams/mpeg/tests/NavPackStreams.h"
#include "dvd/tree/AVTree.h"

namespace {

// Heap bytes held now and the most held since the last reset (usable sizes of the blocks).
std::atomic<int64_t> gHeld{0};
std::atomic<int64_t> gPeak{0};

void* CountedAllocate(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    const int64_t held =
        gHeld.fetch_add(int64_t(malloc_usable_size(block))) + int64_t(malloc_usable_size(block));
    int64_t peak = gPeak.load();
    while (held > peak && !gPeak.compare_exchange_weak(peak, held)) {
    }
    return block;
}

void CountedFree(void* block) noexcept {
    if (block == nullptr) return;
    gHeld.fetch_sub(int64_t(malloc_usable_size(block)));
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) {
    return CountedAllocate(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocate(size);
}
// The nothrow forms too: one left to the runtime's (a sanitizer's) operator new would give the free()
// below a block that free() does not own.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAllocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
    return operator new(size, nothrow);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    CountedFree(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    CountedFree(block);
}
void operator delete(void* block) noexcept {
    CountedFree(block);
}
void operator delete[](void* block) noexcept {
    CountedFree(block);
}
void operator delete(void* block, std::size_t) noexcept {
    CountedFree(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    CountedFree(block);
}

namespace {

void RunManyVOBIds(benchmark::State& state, const navpack::VOBIdUnit& unit) {
    RegisterProjectEditorPrototypes();
    const uint32_t ids = uint32_t(state.range(0));
    const navpack::Bytes bytes = navpack::ManyVOBIds(ids, unit);
    int64_t peak = 0;
    size_t files = 0;
    for (auto _ : state) {
        const int64_t before = gHeld.load();
        gPeak.store(before);
        {
            NodePtr root(new AVTree(InternName("SessionFile")));
            Stream::SessionFileEditor session(root->AsMultiNode(), nullptr);
            {
                MPEGMapBuilder builder(session);
                navpack::Feed(builder, bytes);
                builder.EndOnce();
            }
            files = session.GetStreamFileCount();
        }
        peak = gPeak.load() - before;
    }
    state.counters["ids"] = double(ids);
    state.counters["files"] = double(files);
    state.counters["input_MB"] = double(bytes.size()) / 1e6;
    state.counters["peak_MB"] = double(peak) / 1e6;
    state.counters["peak_bytes_per_id"] = double(peak) / double(ids);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ids));
}

void BM_MapVOBIdsWithEntries(benchmark::State& state) {
    RunManyVOBIds(state, navpack::VOBIdUnit());
}

void BM_MapVOBIdsWithoutEntries(benchmark::State& state) {
    navpack::VOBIdUnit unit;
    unit.video = false;
    unit.ac3 = false;
    RunManyVOBIds(state, unit);
}

} // namespace

// The smoke run (bench/BenchSmoke.h) parses a tenth of the smallest count.
BENCHMARK(BM_MapVOBIdsWithEntries)
    ->Arg(BenchSmokeOr(2000, 200))
    ->Apply(BenchLargerArgs<8000>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(2));
BENCHMARK(BM_MapVOBIdsWithoutEntries)
    ->Arg(BenchSmokeOr(8000, 800))
    ->Apply(BenchLargerArgs<16000, 32000>)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(5));
