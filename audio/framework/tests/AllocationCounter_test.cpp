// The allocation counter the effects' tests hold their audio calls to: every way C and C++ code takes
// memory from the heap counts while the calling thread counts, and nothing else does.
#include "audio/framework/tests/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// Where each allocation is kept until it is freed, so that the compiler cannot drop the pair.
void* volatile gKept = nullptr;

struct alignas(128) Wide {
    char bytes[128];
};

struct AllocationKind {
    const char* name;
    void (*allocate)();
};

const AllocationKind kKinds[] = {
    {"malloc",
     [] {
         gKept = std::malloc(24);
         std::free(gKept);
     }},
    {"calloc",
     [] {
         gKept = std::calloc(3, 8);
         std::free(gKept);
     }},
    {"realloc",
     [] {
         gKept = std::realloc(nullptr, 40);
         std::free(gKept);
     }},
    {"aligned_alloc",
     [] {
         gKept = std::aligned_alloc(64, 128);
         std::free(gKept);
     }},
    {"posix_memalign",
     [] {
         void* block = nullptr;
         if (posix_memalign(&block, 32, 96) == 0) gKept = block;
         std::free(block);
     }},
    {"operator new",
     [] {
         int* made = new int(5);
         gKept = made;
         delete made;
     }},
    {"operator new[]",
     [] {
         float* made = new float[17];
         gKept = made;
         delete[] made;
     }},
    {"aligned operator new",
     [] {
         Wide* made = new Wide();
         gKept = made;
         delete made;
     }},
    {"nothrow operator new",
     [] {
         int* made = new (std::nothrow) int(3);
         gKept = made;
         delete made;
     }},
    {"vector growth",
     [] {
         std::vector<double> values;
         values.resize(100);
         gKept = values.data();
     }},
    {"long string",
     [] {
         const std::string text(200, 'x');
         gKept = const_cast<char*>(text.data());
     }},
    {"shared pointer",
     [] {
         const auto shared = std::make_shared<int>(1);
         gKept = shared.get();
     }},
};

TEST(AllocationCounter, EveryWayOfTakingHeapMemoryCountsWhileCounting) {
    audio::testing::AllocationCounter allocations;
    for (const AllocationKind& kind : kKinds) {
        allocations.start();
        kind.allocate();
        allocations.stop();
        EXPECT_GE(allocations.count(), 1) << kind.name;
        // Stopped, the same call adds nothing, and a new start counts from 0.
        const long before = allocations.count();
        kind.allocate();
        EXPECT_EQ(allocations.count(), before) << kind.name << " after stop";
        allocations.start();
        EXPECT_EQ(allocations.count(), 0) << kind.name << " after a new start";
        allocations.stop();
    }
}

TEST(AllocationCounter, AnotherThreadsAllocationsDoNotCount) {
    audio::testing::AllocationCounter allocations;
    std::atomic<bool> go{false};
    // The thread is made before counting starts (making it allocates here) and allocates only once this
    // thread counts.
    std::thread other([&go] {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < 100; ++i) {
            auto made = std::make_unique<std::vector<int>>(64);
            gKept = made->data();
        }
    });
    allocations.start();
    go.store(true);
    other.join();
    allocations.stop();
    EXPECT_EQ(allocations.count(), 0);
}

} // namespace
