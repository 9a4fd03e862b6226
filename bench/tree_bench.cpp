// Benchmarks of the typed tree: the node pool against the heap, and a million-node tree.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <new>
#include <vector>

#include "bench/BenchSmoke.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/NodePool.h"

namespace {

constexpr int kBatch = 1000;       // blocks held at once per thread
constexpr std::size_t kBlock = 48; // the size of a leaf
// Subtrees of the big tree: a tenth in the smoke run (bench/BenchSmoke.h).
const int kBranches = BenchSmokeOr(1000, 100);
constexpr int kFields = 1000; // leaves per subtree

NodePool& BenchPool() {
    static NodePool* const pool = new NodePool();
    return *pool;
}

// Steady state: one block stays allocated, so the chunk never becomes wholly free.
void BM_PoolAllocateFree(benchmark::State& state) {
    NodePool& pool = BenchPool();
    void* anchor = pool.Allocate(kBlock);
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (void*& block : blocks) block = pool.Allocate(kBlock);
        benchmark::ClobberMemory();
        for (void* block : blocks) pool.Free(block, kBlock);
    }
    pool.Free(anchor, kBlock);
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PoolAllocateFree)->Threads(1)->Threads(4)->UseRealTime();

// Every round empties the chunk: its free list is dropped and rebuilt by scanning 50000 blocks
// on the next allocation (a tree built and dropped whole behaves like this).
void BM_PoolAllocateFreeChunkEmptied(benchmark::State& state) {
    NodePool pool;
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (void*& block : blocks) block = pool.Allocate(kBlock);
        benchmark::ClobberMemory();
        for (void* block : blocks) pool.Free(block, kBlock);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PoolAllocateFreeChunkEmptied);

// Pools shared by the threads of one lone-block run, by keep count (0 or 1).
NodePool& LonePool(int64_t keepCount) {
    static NodePool* const pools[2] = {new NodePool(), new NodePool()};
    NodePool& pool = *pools[keepCount != 0 ? 1 : 0];
    pool.SetKeepCount(static_cast<uint32_t>(keepCount));
    return pool;
}

// One block allocated and freed at a time, nothing else held: each free leaves the chunk wholly
// free, so with keep count 0 (the engine's setting) the chunk is released and the next
// allocation makes a new one; with keep count 1 the chunk is kept and found again.
void BM_PoolLoneAllocateFree(benchmark::State& state) {
    NodePool& pool = LonePool(state.range(0));
    for (auto _ : state) {
        void* block = pool.Allocate(kBlock);
        benchmark::DoNotOptimize(block);
        pool.Free(block, kBlock);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolLoneAllocateFree)->ArgName("keep")->Arg(0)->Arg(1)->Threads(1)->Threads(4)->UseRealTime();

void BM_HeapLoneAllocateFree(benchmark::State& state) {
    for (auto _ : state) {
        void* block = ::operator new(kBlock);
        benchmark::DoNotOptimize(block);
        ::operator delete(block);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeapLoneAllocateFree)->Threads(1)->Threads(4)->UseRealTime();

void BM_HeapAllocateFree(benchmark::State& state) {
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (void*& block : blocks) block = ::operator new(kBlock);
        benchmark::ClobberMemory();
        for (void* block : blocks) ::operator delete(block);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_HeapAllocateFree)->Threads(1)->Threads(4)->UseRealTime();

// Names interned once, as a schema's keys are.
const std::vector<NameAtom>& Names(int count, const char* format) {
    static std::vector<NameAtom> branchNames;
    static std::vector<NameAtom> fieldNames;
    std::vector<NameAtom>& names = format[0] == 't' ? branchNames : fieldNames;
    if (names.empty()) {
        char text[16];
        for (int i = 0; i < count; ++i) {
            std::snprintf(text, sizeof text, format, i);
            names.push_back(InternName(text));
        }
    }
    return names;
}

// A root tree of kBranches subtrees holding kFields named int leaves each (about 1M nodes).
NodePtr BuildBigTree() {
    const std::vector<NameAtom>& branches = Names(kBranches, "t%04d");
    const std::vector<NameAtom>& fields = Names(kFields, "f%04d");
    NodePtr root = new AVTree(InternName("project"));
    for (int b = 0; b < kBranches; ++b) {
        AVTree* branch = root.AsTree()->NewChildTree(branches[b]);
        for (int f = 0; f < kFields; ++f) branch->AddChild(new AVTreeLeaf(fields[f], b * kFields + f));
    }
    return root;
}

void BM_BuildBigTree(benchmark::State& state) {
    for (auto _ : state) {
        NodePtr root = BuildBigTree();
        benchmark::DoNotOptimize(root.Get());
    }
    state.SetItemsProcessed(state.iterations() * (kBranches * (kFields + 1) + 1));
}
BENCHMARK(BM_BuildBigTree)->Unit(benchmark::kMillisecond);

void BM_CloneBigTree(benchmark::State& state) {
    const NodePtr root = BuildBigTree();
    for (auto _ : state) {
        NodePtr copy = root->Clone();
        benchmark::DoNotOptimize(copy.Get());
    }
    state.SetItemsProcessed(state.iterations() * (kBranches * (kFields + 1) + 1));
}
BENCHMARK(BM_CloneBigTree)->Unit(benchmark::kMillisecond);

void BM_CompareBigTrees(benchmark::State& state) {
    const NodePtr root = BuildBigTree();
    const NodePtr copy = root->Clone();
    for (auto _ : state) {
        const bool equal = AVTreeRef(root.Get()).Equals(AVTreeRef(copy.Get()));
        benchmark::DoNotOptimize(equal);
    }
    state.SetItemsProcessed(state.iterations() * (kBranches * (kFields + 1) + 1));
}
BENCHMARK(BM_CompareBigTrees)->Unit(benchmark::kMillisecond);

} // namespace
