// The node pool: fixed blocks of 8 to 64 bytes for tree nodes, containers and static slot arrays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Eight size classes of 8, 16, ..., 64-byte blocks; a request of 1 to 64 bytes is served from
// class (size - 1) / 8, any other size (0 included) from the general heap. Every block carries an
// 8-byte header before the address given out. A chunk is released at once when it becomes wholly
// free and its class holds more chunks than the keep count (which starts at 1).
//
// Every allocation and free runs under one critical section, so any thread may use the pool.
// The program's pool (Global) is created on first use and never destroyed; separate pools may be
// made for tests and benchmarks and are freed with their chunks.
class NodePool {
public:
    static constexpr uint32_t kSizeClassCount = 8;
    static constexpr uint32_t kBlocksPerChunk = 50000;
    static constexpr std::size_t kHeaderSize = 8;
    static constexpr std::size_t kMaxPooledSize = 64;

    NodePool();
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;
    // Frees every chunk, whether or not its blocks were given back.
    ~NodePool();

    // The program's pool, created on first use.
    static NodePool& Global();

    // A block of at least `size` bytes, 8-byte aligned. A chunk (or heap block) that cannot be
    // allocated raises KV_X 'KVer' 1 and leaves the pool unchanged.
    void* Allocate(std::size_t size);
    // Returns a block; `size` must be the size it was allocated with. Null does nothing. A block
    // from elsewhere, or a wrong size, is the caller's error and is not detected.
    void Free(void* block, std::size_t size) noexcept;

    // How many chunks of a size class may stay allocated when one of them becomes wholly free.
    void SetKeepCount(uint32_t keepCount) noexcept;
    uint32_t GetKeepCount() const noexcept;

    // The size class serving a request, or -1 for the general heap.
    static int32_t SizeClassOf(std::size_t size) noexcept {
        return size >= 1 && size <= kMaxPooledSize ? static_cast<int32_t>((size - 1) / 8) : -1;
    }
    static std::size_t BlockSizeOf(uint32_t sizeClass) noexcept { return (sizeClass + 1) * 8; }

    // Introspection for tests and diagnostics: chunks held by a size class, and the free blocks
    // of its chunks in chunk order summed.
    std::size_t ChunkCount(uint32_t sizeClass) const noexcept;
    std::size_t FreeBlockCount(uint32_t sizeClass) const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Sets the keep count of the program's pool (the engine's initialisation sets 0).
void SetNodePoolKeepCount(uint32_t keepCount) noexcept;
// Creates the program's pool now (it is otherwise created by the first allocation).
void CreateNodePool();
