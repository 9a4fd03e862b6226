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

struct alignas(128) Wide {
    char bytes[128];
};

// Where each kind keeps what it took until its release, which the counting leaves out: memory that
// outlives the function that took it, and is reachable from outside, is memory an optimising compiler
// cannot leave untaken.
void* gBlock = nullptr;
int* gInt = nullptr;
float* gFloats = nullptr;
Wide* gWide = nullptr;
std::vector<double> gValues;
std::string gText;
std::shared_ptr<int> gShared;

struct AllocationKind {
    const char* name;
    void (*allocate)();
    void (*release)();
};

void FreeBlock() {
    std::free(gBlock);
    gBlock = nullptr;
}

const AllocationKind kKinds[] = {
    {"malloc", [] { gBlock = std::malloc(24); }, FreeBlock},
    {"calloc", [] { gBlock = std::calloc(3, 8); }, FreeBlock},
    {"realloc", [] { gBlock = std::realloc(nullptr, 40); }, FreeBlock},
    {"aligned_alloc", [] { gBlock = std::aligned_alloc(64, 128); }, FreeBlock},
    {"posix_memalign", [] { (void)posix_memalign(&gBlock, 32, 96); }, FreeBlock},
    {"operator new", [] { gInt = new int(5); }, [] { delete gInt; }},
    {"operator new[]", [] { gFloats = new float[17]; }, [] { delete[] gFloats; }},
    {"aligned operator new", [] { gWide = new Wide(); }, [] { delete gWide; }},
    {"nothrow operator new", [] { gInt = new (std::nothrow) int(3); }, [] { delete gInt; }},
    {"vector growth", [] { gValues.resize(100); }, [] { std::vector<double>().swap(gValues); }},
    {"long string", [] { gText.assign(200, 'x'); }, [] { std::string().swap(gText); }},
    {"shared pointer", [] { gShared = std::make_shared<int>(1); }, [] { gShared.reset(); }},
};

TEST(AllocationCounter, EveryWayOfTakingHeapMemoryCountsWhileCounting) {
    audio::testing::AllocationCounter allocations;
    for (const AllocationKind& kind : kKinds) {
        allocations.start();
        kind.allocate();
        allocations.stop();
        kind.release();
        EXPECT_GE(allocations.count(), 1) << kind.name;
        // Stopped, the same call adds nothing, and a new start counts from 0.
        const long before = allocations.count();
        kind.allocate();
        kind.release();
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
            gValues.assign(64 + static_cast<size_t>(i), 1.0);
            std::vector<double>().swap(gValues);
        }
    });
    allocations.start();
    go.store(true);
    other.join();
    allocations.stop();
    EXPECT_EQ(allocations.count(), 0);
}

} // namespace
