// Counts the heap allocations the calling thread makes while it counts: what an audio thread must never
// do, checked around a host's process and parameter calls. It works in every build of the test programs
// (AllocationCounter.cpp, compiled into each program that counts, says how).
#pragma once

namespace audio::testing {

namespace allocation_counter {

// The calling thread's counting switch and its count since the last start; every malloc, calloc,
// realloc, aligned allocation and operator new of the thread adds one while the switch is on.
void Start();
void Stop();
long Counted();

} // namespace allocation_counter

// Counts the calling thread's allocations between start() and stop(); count() answers those since the
// last start(). Counting stops when the counter goes.
class AllocationCounter {
public:
    AllocationCounter() = default;
    ~AllocationCounter() { stop(); }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    void start() { allocation_counter::Start(); }
    void stop() { allocation_counter::Stop(); }
    long count() const { return allocation_counter::Counted(); }
};

} // namespace audio::testing
