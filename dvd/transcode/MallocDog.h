// Allocation watchdog of the still encoder: every working block of one encode is taken from it and
// freed together when it dies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One watchdog is current at a time: the last one constructed, until any watchdog is destroyed.
// Not thread-safe; the still encoder runs one encode at a time.
class MallocDog {
public:
    MallocDog();
    MallocDog(const MallocDog&) = delete;
    MallocDog& operator=(const MallocDog&) = delete;
    // Clears the current-watchdog pointer and frees every block handed out.
    virtual ~MallocDog();

    // A block of `size` bytes from the process heap, kept until the watchdog dies; null when the heap
    // refuses or the size is negative. The counters grow also when the allocation fails.
    void* Allocate(int32_t size);

    int32_t GetAllocationCount() const { return allocationCount_; }
    int32_t GetTotalBytes() const { return totalBytes_; }
    std::size_t GetBlockCount() const { return blocks_.size(); }

    // The current watchdog; null when none is.
    static MallocDog* Current();

private:
    std::vector<void*> blocks_;
    int32_t allocationCount_ = 0;
    int32_t totalBytes_ = 0;
};

// Allocate on the current watchdog; null when no watchdog is current or the allocation fails.
void* dog_malloc(int32_t size);
