// The title framework's locks and counts, which every keyed read pays: an uncontended scoped read lock
// and write lock through the virtual interfaces (mutex locks; a transaction object's write lock with
// its bracket), beside a bare std::recursive_mutex; and AddRef with Release beside copying a
// std::shared_ptr.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

#include "title/framework/MutexThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/ScopedLocks.h"
#include "title/framework/TransactionSafety.h"

namespace {

using namespace Lumaret::Implementation;

class MutexCounted : public ReferenceCount, public MutexThreadSafe {};
class TransactionCounted : public ReferenceCount, public TransactionSafety_base<MutexThreadSafe> {};

// Callers hold the interface, as framework code does.
template <class Lock, class Object> void ScopedLockLoop(benchmark::State& state) {
    auto* object = new Object;
    Lumaret::ThreadSafety* locks = object;
    for (auto _ : state) {
        Lock lock(locks);
        benchmark::DoNotOptimize(lock.IsLocked());
        benchmark::ClobberMemory();
    }
    object->Release();
}

void BM_ReadLockMutexUncontended(benchmark::State& state) {
    ScopedLockLoop<ReadLock, MutexCounted>(state);
}
BENCHMARK(BM_ReadLockMutexUncontended);

void BM_WriteLockMutexUncontended(benchmark::State& state) {
    ScopedLockLoop<WriteLock, MutexCounted>(state);
}
BENCHMARK(BM_WriteLockMutexUncontended);

void BM_ReadLockTransactionUncontended(benchmark::State& state) {
    ScopedLockLoop<ReadLock, TransactionCounted>(state);
}
BENCHMARK(BM_ReadLockTransactionUncontended);

// Bracket, data lock, begin and end, and the commit hook.
void BM_WriteLockTransactionUncontended(benchmark::State& state) {
    ScopedLockLoop<WriteLock, TransactionCounted>(state);
}
BENCHMARK(BM_WriteLockTransactionUncontended);

void BM_RecursiveMutexUncontended(benchmark::State& state) {
    std::recursive_mutex mutex;
    for (auto _ : state) {
        std::lock_guard guard(mutex);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RecursiveMutexUncontended);

void BM_AddRefRelease(benchmark::State& state) {
    auto* object = new MutexCounted;
    Lumaret::ReferenceCount* counted = object;
    for (auto _ : state) {
        benchmark::DoNotOptimize(counted->AddRef());
        benchmark::DoNotOptimize(counted->Release());
    }
    counted->Release();
}
BENCHMARK(BM_AddRefRelease);

void BM_SharedPtrCopy(benchmark::State& state) {
    const auto shared = std::make_shared<int>(1);
    for (auto _ : state) {
        std::shared_ptr<int> copy = shared;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_SharedPtrCopy);

} // namespace
