// Allocation watchdog of the still encoder.
#include "dvd/transcode/MallocDog.h"

#include <cstdlib>
#include <new>

namespace {
// Blocks go from the heap into the current instance's list, and its destructor frees them;
// dog_malloc reaches that instance through this pointer.
MallocDog* gCurrentMallocDog = nullptr;
} // namespace

MallocDog::MallocDog() {
    gCurrentMallocDog = this;
}

MallocDog::~MallocDog() {
    gCurrentMallocDog = nullptr;
    for (void* block : blocks_) std::free(block);
}

void* MallocDog::Allocate(int32_t size) {
    ++allocationCount_;
    // Unsigned addition makes an overflowing total wrap; signed overflow would be undefined.
    totalBytes_ = int32_t(uint32_t(totalBytes_) + uint32_t(size));
    if (size < 0) return nullptr;
    // Size zero still takes one byte, so null always means failure.
    void* block = std::malloc(size == 0 ? 1 : size_t(size));
    if (block == nullptr) return nullptr;
    try {
        blocks_.push_back(block);
    } catch (const std::bad_alloc&) {
        std::free(block);
        return nullptr;
    }
    return block;
}

MallocDog* MallocDog::Current() {
    return gCurrentMallocDog;
}

void* dog_malloc(int32_t size) {
    MallocDog* dog = MallocDog::Current();
    return dog ? dog->Allocate(size) : nullptr;
}
