// Speed of keyed real reads and writes on the array key accessor over tables of 4, 33 and 100 keys,
// locked through an owner's recursive mutex, beside its references: a direct field read and a bare
// std::lower_bound over the same names.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "title/framework/ArrayKeyAccessor.h"
#include "title/framework/MutexThreadSafe.h"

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

} // namespace
