// Speed of keyed real reads and writes on the array key accessor over tables of 4, 33 and 100 keys,
// locked through an owner's recursive mutex, beside its references: a direct field read and a bare
// std::lower_bound over the same names. Beside them the universal key accessor over a 33-key record:
// real reads and writes by key and reals read as text, which allocate nothing, and stored texts read
// as text, which allocate their work buffer (allocations per operation counted).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "title/framework/ArrayKeyAccessor.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/TransactionSafety.h"
#include "title/framework/UniversalKeyAccessor.h"

// Every allocation of the program is counted, so a benchmark can tell how many one operation makes.
std::atomic<uint64_t> g_allocations{0};

// Every form of the plain operator new is replaced (arrays and nothrow ones too), so that no block a
// form left to the runtime's (a sanitizer's) operator new reaches the free() of the deletes below.
void* operator new(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size != 0 ? size : 1)) return block;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& nothrow) noexcept {
    return operator new(size, nothrow);
}
// GCC takes the free() below for one that meets a block of the standard operator new; the replaced
// operator new above allocates with malloc, so the pair matches.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block, size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
#pragma GCC diagnostic pop

namespace {

using Lumaret::Implementation::HeavyKeyAccessor;
using Lumaret::Implementation::Internal::ArrayKeyAccessor::CreateArrayKeyAccessorOverEntries;
using Lumaret::Implementation::Internal::ArrayKeyAccessor::KeyEntry;

class Owner : public Lumaret::Implementation::ReferenceCount,
              public Lumaret::Implementation::MutexThreadSafe {
public:
    Owner() : ReferenceCount("BenchOwner") {}
};

// A table of n real keys named "key000" ... in a shuffled row order, and the values behind it.
struct Table {
    explicit Table(int n) : names(static_cast<size_t>(n)), values(static_cast<size_t>(n), 1.0) {
        for (int i = 0; i < n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "key%03d", (i * 37) % n);
            names[static_cast<size_t>(i)] = name;
        }
        for (size_t i = 0; i < names.size(); ++i)
            entries.push_back({names[i].c_str(), Lumaret::ValueType::kReal, 0, 0, &values[i], nullptr});
        accessor = CreateArrayKeyAccessorOverEntries(&owner, entries.data(), entries.data() + entries.size(),
                                                     nullptr);
        for (const std::string& name : names) sorted.push_back(name.c_str());
        std::sort(sorted.begin(), sorted.end(),
                  [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    }
    ~Table() { static_cast<Lumaret::ReferenceCount*>(accessor)->Release(); }

    Owner owner;
    std::vector<std::string> names;
    std::vector<double> values;
    std::vector<KeyEntry> entries;
    HeavyKeyAccessor* accessor = nullptr;
    std::vector<const char*> sorted;
};

void BM_ArrayKeyGetReal(benchmark::State& state) {
    Table table(static_cast<int>(state.range(0)));
    size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        double value = 0;
        benchmark::DoNotOptimize(
            table.accessor->GetReal(table.names[i++ % table.names.size()].c_str(), &value));
        sum += value;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArrayKeyGetReal)->Arg(4)->Arg(33)->Arg(100);

void BM_ArrayKeySetReal(benchmark::State& state) {
    Table table(static_cast<int>(state.range(0)));
    size_t i = 0;
    double next = 2.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            table.accessor->SetReal(table.names[i++ % table.names.size()].c_str(), next));
        next += 1.0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArrayKeySetReal)->Arg(4)->Arg(33)->Arg(100);

// Reference: the field itself.
void BM_DirectFieldRead(benchmark::State& state) {
    std::vector<double> values(static_cast<size_t>(state.range(0)), 1.0);
    size_t i = 0;
    double sum = 0;
    for (auto _ : state) {
        sum += values[i++ % values.size()];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectFieldRead)->Arg(4)->Arg(33)->Arg(100);

// Reference: the search alone, without lock or call.
void BM_BareLowerBound(benchmark::State& state) {
    Table table(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        const char* key = table.names[i++ % table.names.size()].c_str();
        auto found = std::lower_bound(table.sorted.begin(), table.sorted.end(), key,
                                      [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareLowerBound)->Arg(4)->Arg(33)->Arg(100);

// A record of 33 real fields behind a universal key accessor, locked through an owner's transaction
// safety over a recursive mutex.
struct UniversalRecord {
    // Real keys over the table's values, or 16-character text keys over a block of their own.
    UniversalRecord(int n, bool texts) : table(n), text(texts ? table.names.size() * kTextCapacity : 0, 'x') {
        for (size_t i = 0; i < table.names.size(); ++i) {
            if (texts) {
                text[i * kTextCapacity + kTextCapacity - 1] = '\0';
                rows.push_back({table.names[i].c_str(), Lumaret::ValueType::kString, kTextCapacity, 0,
                                i * kTextCapacity, -1});
            } else {
                rows.push_back(
                    {table.names[i].c_str(), Lumaret::ValueType::kReal, 0, 0, i * sizeof(double), -1});
            }
        }
        char* const start = texts ? text.data() : reinterpret_cast<char*>(table.values.data());
        const size_t size = texts ? text.size() : table.values.size() * sizeof(double);
        structure = Lumaret::Implementation::UA_Details::UniversalKeyAccessor::Create(
            &locks, start, start + size, rows.data(), rows.data() + rows.size(), -1, nullptr, nullptr);
    }
    ~UniversalRecord() { static_cast<Lumaret::ReferenceCount*>(structure)->Release(); }

    static constexpr int32_t kTextCapacity = 16;
    Table table;
    std::vector<char> text;
    Lumaret::Implementation::TransactionSafety_base<Lumaret::Implementation::MutexThreadSafe> locks;
    std::vector<Lumaret::Implementation::KeyTableRow> rows;
    Lumaret::Implementation::WrappedStructure* structure = nullptr;
};

// One keyed operation per iteration, on the record's keys in turn, with the allocations it made.
template <class Operation>
void RunOnUniversal(benchmark::State& state, Operation operation, bool texts = false) {
    UniversalRecord record(static_cast<int>(state.range(0)), texts);
    const std::vector<std::string>& names = record.table.names;
    size_t i = 0;
    const uint64_t before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) operation(*record.structure, names[i++ % names.size()].c_str());
    state.counters["allocations/op"] =
        benchmark::Counter(static_cast<double>(g_allocations.load(std::memory_order_relaxed) - before) /
                           static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}

void BM_UniversalGetReal(benchmark::State& state) {
    double sum = 0;
    RunOnUniversal(state, [&sum](Lumaret::Implementation::WrappedStructure& structure, const char* key) {
        double value = 0;
        benchmark::DoNotOptimize(structure.GetReal(key, &value));
        sum += value;
    });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_UniversalGetReal)->Arg(33);

void BM_UniversalSetReal(benchmark::State& state) {
    double next = 2.0;
    RunOnUniversal(state, [&next](Lumaret::Implementation::WrappedStructure& structure, const char* key) {
        benchmark::DoNotOptimize(structure.SetReal(key, next));
        next += 1.0;
    });
}
BENCHMARK(BM_UniversalSetReal)->Arg(33);

void BM_UniversalTextGet(benchmark::State& state) {
    char buffer[32];
    RunOnUniversal(state, [&buffer](Lumaret::Implementation::WrappedStructure& structure, const char* key) {
        benchmark::DoNotOptimize(
            static_cast<Lumaret::KeyAccess::Read::String&>(structure).Get(key, buffer, sizeof buffer));
        benchmark::DoNotOptimize(buffer);
    });
}
BENCHMARK(BM_UniversalTextGet)->Arg(33);

// A stored text read as text: the one read that allocates, its work buffer.
void BM_UniversalStoredTextGet(benchmark::State& state) {
    char buffer[32];
    RunOnUniversal(
        state,
        [&buffer](Lumaret::Implementation::WrappedStructure& structure, const char* key) {
            benchmark::DoNotOptimize(
                static_cast<Lumaret::KeyAccess::Read::String&>(structure).Get(key, buffer, sizeof buffer));
            benchmark::DoNotOptimize(buffer);
        },
        true);
}
BENCHMARK(BM_UniversalStoredTextGet)->Arg(33);

} // namespace
