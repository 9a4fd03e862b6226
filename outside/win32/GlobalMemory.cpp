// Global memory blocks kept in a process table.
#include "outside/win32/GlobalMemory.h"

#include "outside/win32/LastError.h"

#include <map>
#include <mutex>
#include <vector>

namespace win32 {
namespace {

// Maps each handle to a heap-allocated byte vector, under one mutex that guards the whole table.
// GlobalAlloc enters a block, GlobalLock and GlobalSize look it up, and GlobalFree deletes it and
// drops its entry. A handle is only a key here: it is looked up and never dereferenced, so an
// unknown one gets null, false, 0 or itself back.
struct GlobalBlocks {
    std::mutex lock;
    std::map<HGlobal, std::vector<uint8_t>*> blocks;
    bool failNext = false;
};

GlobalBlocks& Blocks() {
    static GlobalBlocks blocks;
    return blocks;
}

constexpr uint32_t kErrorNotEnoughMemoryCode = 8;

} // namespace

HGlobal GlobalAlloc(uint32_t flags, size_t bytes) {
    GlobalBlocks& b = Blocks();
    std::lock_guard<std::mutex> guard(b.lock);
    if (b.failNext) {
        // The request covers one call: it is cleared before failing, so the allocation after this
        // one runs normally.
        b.failNext = false;
        SetLastError(kErrorNotEnoughMemoryCode);
        return nullptr;
    }
    auto* block = new std::vector<uint8_t>(bytes, 0);
    block->reserve(1); // a fixed block of 0 bytes still has an address of its own
    // Every block here is shareable and zeroed; a fixed one is known by its bytes' address.
    const HGlobal handle = (flags & kGmemMoveable) != 0 ? HGlobal(block) : HGlobal(block->data());
    // A fixed handle stays good because the vector is never resized once entered: its bytes keep
    // their address until GlobalFree.
    b.blocks[handle] = block;
    return handle;
}

void* GlobalLock(HGlobal block) {
    GlobalBlocks& b = Blocks();
    std::lock_guard<std::mutex> guard(b.lock);
    const auto found = b.blocks.find(block);
    return found == b.blocks.end() ? nullptr : found->second->data();
}

bool GlobalUnlock(HGlobal block) {
    GlobalBlocks& b = Blocks();
    std::lock_guard<std::mutex> guard(b.lock);
    // No lock count is kept: the answer tells only whether the block exists.
    return b.blocks.count(block) != 0;
}

size_t GlobalSize(HGlobal block) {
    GlobalBlocks& b = Blocks();
    std::lock_guard<std::mutex> guard(b.lock);
    const auto found = b.blocks.find(block);
    return found == b.blocks.end() ? 0 : found->second->size();
}

HGlobal GlobalFree(HGlobal block) {
    GlobalBlocks& b = Blocks();
    std::lock_guard<std::mutex> guard(b.lock);
    const auto found = b.blocks.find(block);
    if (found == b.blocks.end()) return block;
    delete found->second;
    b.blocks.erase(found);
    return nullptr;
}

void FailNextGlobalAllocForTesting() {
    GlobalBlocks& b = Blocks();
    std::lock_guard<std::mutex> guard(b.lock);
    b.failNext = true;
}

size_t LiveGlobalBlocksForTesting() {
    GlobalBlocks& b = Blocks();
    std::lock_guard<std::mutex> guard(b.lock);
    return b.blocks.size();
}

} // namespace win32
