// Tests of the universal key accessors' creators when memory runs out: with every allocation of a
// creation failing in turn, each creator gives null and keeps nothing it allocated. The test program's
// allocator counts live blocks and can be told to fail the n-th allocation from now.
#include "title/framework/UniversalKeyAccessor.h"

#include "title/framework/tests/FrameworkTesting.h"

#include "outside/morlane/Morlane.h"

#include <gtest/gtest.h>

// ThreadSanitizer's runtime brings its own allocator functions, which a program cannot replace: the
// counting allocator, and the tests that need it, are built in the other trees only.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ALLOCATION_FAILURES_UNDER_TSAN 1
#endif
#endif
#if !defined(ALLOCATION_FAILURES_UNDER_TSAN) && !defined(__SANITIZE_THREAD__)

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <new>

namespace allocation_failures {

std::atomic<long> g_live{0};
std::atomic<long> g_failIn{-1}; // allocations left before the failing one; -1: none fails

} // namespace allocation_failures

using allocation_failures::g_failIn;
using allocation_failures::g_live;

// Exported, so that the shared libraries of the process allocate and free through the same pair.
__attribute__((visibility("default"))) void* operator new(std::size_t bytes) {
    long left = g_failIn.load();
    while (left >= 0 && !g_failIn.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 0) throw std::bad_alloc();
    void* block = std::malloc(bytes != 0 ? bytes : 1);
    if (block == nullptr) throw std::bad_alloc();
    ++g_live;
    return block;
}
__attribute__((visibility("default"))) void operator delete(void* block) noexcept {
    if (block == nullptr) return;
    --g_live;
    std::free(block);
}
__attribute__((visibility("default"))) void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
// The other forms go through the same two, so that no block is made by one allocator and freed by
// another.
__attribute__((visibility("default"))) void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    try {
        return operator new(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
__attribute__((visibility("default"))) void* operator new[](std::size_t bytes) {
    return operator new(bytes);
}
__attribute__((visibility("default"))) void* operator new[](std::size_t bytes,
                                                            const std::nothrow_t& tag) noexcept {
    return operator new(bytes, tag);
}
__attribute__((visibility("default"))) void operator delete(void* block, const std::nothrow_t&) noexcept {
    operator delete(block);
}
__attribute__((visibility("default"))) void operator delete[](void* block) noexcept {
    operator delete(block);
}
__attribute__((visibility("default"))) void operator delete[](void* block, std::size_t) noexcept {
    operator delete(block);
}
__attribute__((visibility("default"))) void operator delete[](void* block, const std::nothrow_t&) noexcept {
    operator delete(block);
}

namespace allocation_failures {

namespace ValueType = Lumaret::ValueType;
using Lumaret::Implementation::KeyTableRow;
using Lumaret::Implementation::WrappedStructure;
using Lumaret::Implementation::UA_Details::ChildUniversalKeyAccessor;
using Lumaret::Implementation::UA_Details::StandAloneUniversalKeyAccessor;
using Lumaret::Implementation::UA_Details::UniversalKeyAccessor;

struct Record {
    int32_t count = 0;
    double scale = 1.0;
    char16_t name[16] = {};
    uint8_t flags = 0;
};
const KeyTableRow kTable[] = {
    {"count", ValueType::kInteger, 0, 0, offsetof(Record, count), -1},
    {"scale", ValueType::kReal, 0, 0, offsetof(Record, scale), -1},
    {"name", ValueType::kWString, 16, 0, offsetof(Record, name), offsetof(Record, flags)},
};
const char* const kFlags[] = {"visible", "locked", nullptr};

// Runs make with the n-th allocation failing, n = 0, 1, ... until it succeeds; every failed run must
// answer null and leave as many live blocks as before. Answers the number of failing runs.
int FailEachAllocationInTurn(const std::function<Lumaret::ReferenceCount*()>& make) {
    for (int n = 0; n < 1000; ++n) {
        const long before = g_live.load();
        g_failIn = n;
        Lumaret::ReferenceCount* made = make();
        const bool failed = g_failIn.load() < 0;
        g_failIn = -1;
        if (!failed) {
            EXPECT_NE(made, nullptr) << "no allocation failed at " << n;
            if (made != nullptr) made->Release();
            return n;
        }
        EXPECT_EQ(made, nullptr) << "allocation " << n << " failed";
        if (made != nullptr) made->Release();
        EXPECT_EQ(g_live.load(), before) << "allocation " << n << " failed and blocks were kept";
    }
    ADD_FAILURE() << "the creator never succeeded";
    return -1;
}

// A stand-alone accessor locks with a mutex of its own: without one it would refuse every lock, so
// it is not made, and nothing of it is kept.
TEST(UniversalCreators, AStandAloneAccessorWithoutItsMutexIsNotMade) {
    Record record;
    const long before = g_live.load();
    morlane::SetMutexCreationFailureForTesting(true);
    Lumaret::ReferenceCount* made = StandAloneUniversalKeyAccessor::Create(
        &record, &record + 1, std::begin(kTable), std::end(kTable), 7, kFlags);
    morlane::SetMutexCreationFailureForTesting(false);
    EXPECT_EQ(made, nullptr);
    if (made != nullptr) made->Release();
    EXPECT_EQ(g_live.load(), before);
}

TEST(UniversalCreators, GiveNullAndKeepNothingWhenAnAllocationFails) {
    Record record;
    // The same keys with the values' addresses, for the structure made over its table alone.
    const KeyTableRow selfValued[] = {
        {"count", ValueType::kInteger, 0, 0, reinterpret_cast<std::uintptr_t>(&record.count), -1},
        {"scale", ValueType::kReal, 0, 0, reinterpret_cast<std::uintptr_t>(&record.scale), -1},
    };
    auto* const owner = new framework_testing::TransactionObject<Lumaret::Implementation::MutexThreadSafe>;
    const struct {
        const char* creator;
        std::function<Lumaret::ReferenceCount*()> make;
    } creators[] = {
        {"stand-alone",
         [&] {
             return static_cast<Lumaret::ReferenceCount*>(StandAloneUniversalKeyAccessor::Create(
                 &record, &record + 1, std::begin(kTable), std::end(kTable), 7, kFlags));
         }},
        {"over a table",
         [&] {
             return static_cast<Lumaret::ReferenceCount*>(StandAloneUniversalKeyAccessor::CreateOverTable(
                 std::begin(selfValued), std::end(selfValued), 7, kFlags));
         }},
        {"child",
         [&] {
             return static_cast<Lumaret::ReferenceCount*>(
                 ChildUniversalKeyAccessor::Create(owner, owner, &record, &record + 1, std::begin(kTable),
                                                   std::end(kTable), 7, kFlags, nullptr));
         }},
        {"universal",
         [&] {
             return static_cast<Lumaret::ReferenceCount*>(UniversalKeyAccessor::Create(
                 owner, &record, &record + 1, std::begin(kTable), std::end(kTable), 7, kFlags, nullptr));
         }},
    };
    for (const auto& row : creators) {
        const int failures = FailEachAllocationInTurn(row.make);
        EXPECT_GT(failures, 2) << row.creator << ": the accessor, its table and its flags each allocate";
    }
    static_cast<Lumaret::ReferenceCount*>(owner)->Release();
}

} // namespace allocation_failures

#endif
