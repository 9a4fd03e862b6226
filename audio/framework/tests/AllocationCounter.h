// Counts the heap allocations the calling thread makes while it counts, through the allocation hooks of
// the sanitizer runtime that every tree the audio tests run in carries (AddressSanitizer or
// ThreadSanitizer): what an audio thread must never do, checked around a host's process calls.
#pragma once

#include <cstddef>

// The sanitizer runtime's hooks, called for every allocation and release of the process (operator new
// included); weak, so that a tree without a sanitizer links and reports that it cannot count.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*))
    __attribute__((weak));

namespace audio::testing {

namespace allocation_counter {

inline thread_local bool counting = false;
inline thread_local long counted = 0;

inline void OnAllocate(const volatile void*, size_t) {
    if (counting) ++counted;
}
inline void OnFree(const volatile void*) {}

// True once the hooks are in: one pair for the whole program.
inline bool Installed() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                  __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
    return installed;
}

} // namespace allocation_counter

// Counts the calling thread's allocations between start() and stop(); count() answers those since the
// last start(). available() is false in a tree without a sanitizer runtime, where nothing is counted.
class AllocationCounter {
public:
    AllocationCounter() : available_(allocation_counter::Installed()) {}
    ~AllocationCounter() { stop(); }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    bool available() const { return available_; }
    void start() {
        allocation_counter::counted = 0;
        allocation_counter::counting = true;
    }
    void stop() { allocation_counter::counting = false; }
    long count() const { return allocation_counter::counted; }

private:
    bool available_;
};

} // namespace audio::testing
