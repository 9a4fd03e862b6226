// The cache template and its lock: a Get and Return hit among 10,000 boxes (ordered-map lookups and
// the accounting), a replacement pass over 10,000 idle boxes (the walk and the sort), and an
// uncontended write section beside std::recursive_mutex.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <mutex>

#include "title/imagecache/CacheImplementation.h"
#include "title/imagecache/GreedyReplacement.h"

namespace {

using namespace imagecache;

struct BenchFactory;
struct BenchStep;

struct BenchMeta {
    void (*open)() = nullptr;
    void (*close)() = nullptr;
    void (*describe)() = nullptr;
    BenchFactory* (*create)(BenchStep step) = nullptr;
    bool Complete() const { return open && close && describe && create; }
    BenchFactory* Create(const BenchStep& step) const;
};

struct BenchStep {
    BenchMeta header;
    int32_t key = 0;
};

struct BenchTicket {
    BenchStep step;
    bool operator<(const BenchTicket& other) const { return step.key < other.step.key; }
    size_t StepCount() const { return 1; }
    BenchStep FirstStep() const { return step; }
};

struct BenchData {
    uintptr_t handle = 0;
};

struct BenchFactory {
    explicit BenchFactory(int32_t k) : key(k) {}
    virtual ~BenchFactory() = default;
    virtual void Extract(BenchData* out, BenchTicket, CacheT<BenchTicket, BenchData>*) {
        out->handle = uintptr_t(key) + 1;
    }
    virtual bool IsBusy() { return false; }
    virtual bool Owns(BenchData data) { return data.handle == uintptr_t(key) + 1; }
    virtual bool TakeBack(BenchData, CacheT<BenchTicket, BenchData>*) { return true; }
    virtual bool IsValid() { return true; }
    virtual int32_t Cost() { return 64; }
    int32_t key;
};

BenchFactory* BenchMeta::Create(const BenchStep& step) const {
    return create(step);
}

void Nothing() {}
BenchFactory* MakeBenchFactory(BenchStep step) {
    return new BenchFactory(step.key);
}

using BenchPrivate = CachePrivateInterface<BenchTicket, BenchData, BenchFactory>;

// No worker: the benchmark times the cache's own work.
struct IdlePolicy {
    void* Start(BenchPrivate&) { return nullptr; }
    void Wake(BenchPrivate&) {}
    void Stop(BenchPrivate&) {}
    void Touch(BenchPrivate&, Factory_Box<BenchFactory, BenchTicket>* box, int32_t event) {
        if (event == 0 || event == 1 || event == 6) box->lastAccess = win32::timeGetTime();
    }
};

BenchTicket Ticket(int32_t key) {
    return BenchTicket{BenchStep{{&Nothing, &Nothing, &Nothing, &MakeBenchFactory}, key}};
}

void BM_CacheHit10000(benchmark::State& state) {
    CacheImplementation<BenchTicket, BenchData, BenchFactory, BenchMeta, IdlePolicy> cache(1 << 30);
    constexpr int32_t kBoxes = 10000;
    for (int32_t key = 0; key < kBoxes; ++key) {
        BenchData data;
        cache.Get(Ticket(key), &data);
        cache.Return(data);
    }
    int32_t key = 0;
    for (auto _ : state) {
        BenchData data;
        benchmark::DoNotOptimize(cache.Get(Ticket(key), &data));
        benchmark::DoNotOptimize(cache.Return(data));
        key = (key + 7919) % kBoxes;
    }
}
BENCHMARK(BM_CacheHit10000);

// The greedy policy without its thread: the benchmark runs the passes.
using BenchGreedy = Greedy_CRA<BenchPrivate, DefaultFBWeight<Factory_Box<BenchFactory, BenchTicket>>>;
struct PassesOnly : BenchGreedy {
    void* Start(BenchPrivate&) { return nullptr; }
    void Wake(BenchPrivate&) {}
    void Stop(BenchPrivate&) {}
};

void BM_ReplacementPass10000(benchmark::State& state) {
    CacheImplementation<BenchTicket, BenchData, BenchFactory, BenchMeta, PassesOnly> cache(1 << 30);
    for (int32_t key = 0; key < 10000; ++key) {
        BenchData data;
        cache.Get(Ticket(key), &data);
        cache.Return(data);
    }
    for (auto _ : state) {
        // Over budget by the flag alone: the pass walks and sorts every box and destroys none, since
        // what they hold is far below five eighths of the size.
        cache.Properties().flexCacheSize = -1;
        BenchGreedy::Replace(cache);
    }
}
BENCHMARK(BM_ReplacementPass10000)->Unit(benchmark::kMicrosecond);

void BM_WriterSectionUncontended(benchmark::State& state) {
    ReaderWriterLock lock;
    for (auto _ : state) {
        WriterSection section(lock);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WriterSectionUncontended);

void BM_RecursiveMutexUncontended(benchmark::State& state) {
    std::recursive_mutex mutex;
    for (auto _ : state) {
        std::lock_guard guard(mutex);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RecursiveMutexUncontended);

} // namespace
