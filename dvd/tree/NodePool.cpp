// The node pool: size classes of fixed blocks in chunks of 50000, under one critical section.
//
// A chunk's blocks are set up lazily: blocks [0, fresh) have been handed out at least once and
// carry their header; blocks [fresh, 50000) are untouched memory, handed out in address order by
// moving `fresh` on. The free list holds only set-up blocks. So a new chunk costs one heap
// allocation and nothing per block until its blocks are used, and a chunk that becomes wholly free
// starts again untouched (fresh = 0) instead of being scanned.
#include "dvd/tree/NodePool.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "dvd/platform/base/system/Locks.h"
#include "dvd/tree/diagnostics/KV_X.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define CORVANE_POOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define CORVANE_POOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define CORVANE_POOL_POISON(address, size) ((void)(address), (void)(size))
#define CORVANE_POOL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

struct SizeClass;

// One piece of memory holding kBlocksPerChunk blocks of (block size + 8) bytes.
struct Chunk {
    unsigned char* memory = nullptr;
    SizeClass* owner = nullptr;
    uint32_t freeCount = 0; // free blocks, untouched ones included
    uint32_t fresh = 0;     // blocks from here on have never been handed out since the chunk was (re)started
};

struct SizeClass {
    void* freeHead = nullptr; // payload address of the first free block, or null
    std::size_t blockSize = 0;
    std::vector<Chunk*> chunks;
    // Set when the free list was emptied because a chunk became wholly free: set-up free blocks
    // of other chunks may then be off the list, and the next allocation that finds the list
    // empty scans for them.
    bool rebuildPending = false;
    Chunk* freshChunk = nullptr; // a chunk with untouched blocks, or null (then looked for)
};

// The 8-byte header before each payload: the owning chunk's address with bit 0 set while the
// block is in use (chunk records are at least 8-byte aligned, so bit 0 is free).
constexpr uintptr_t kInUse = 1;

uintptr_t& HeaderOf(void* payload) {
    return *reinterpret_cast<uintptr_t*>(static_cast<unsigned char*>(payload) - NodePool::kHeaderSize);
}
void*& NextFree(void* payload) {
    return *static_cast<void**>(payload);
}

std::size_t Stride(const SizeClass& cls) {
    return cls.blockSize + NodePool::kHeaderSize;
}
unsigned char* PayloadAt(const Chunk& chunk, std::size_t stride, uint32_t i) {
    return chunk.memory + static_cast<std::size_t>(i) * stride + NodePool::kHeaderSize;
}

// Everything but the free-list link of a free block is out of bounds for the sanitizer.
void PoisonFreeBlock(void* payload, std::size_t blockSize) {
    CORVANE_POOL_POISON(static_cast<unsigned char*>(payload) + sizeof(void*), blockSize - sizeof(void*));
    (void)payload;
    (void)blockSize;
}

} // namespace

struct NodePool::Impl {
    TesmarCriticalSection lock;
    SizeClass classes[kSizeClassCount];
    uint32_t keepCount = 1;

    Impl() {
        for (uint32_t i = 0; i < kSizeClassCount; ++i) classes[i].blockSize = BlockSizeOf(i);
    }

    // Chains every set-up block whose in-use bit is clear, chunk by chunk, in address order.
    // Chunks without such blocks (their free blocks are all untouched) are not scanned.
    void RebuildFreeList(SizeClass& cls) {
        const std::size_t stride = Stride(cls);
        void* head = nullptr;
        void** tail = &head;
        for (Chunk* chunk : cls.chunks) {
            if (chunk->freeCount <= kBlocksPerChunk - chunk->fresh) continue;
            for (uint32_t i = 0; i < chunk->fresh; ++i) {
                unsigned char* payload = PayloadAt(*chunk, stride, i);
                if ((HeaderOf(payload) & kInUse) != 0) continue;
                *tail = payload;
                tail = &NextFree(payload);
            }
        }
        *tail = nullptr;
        cls.freeHead = head;
    }

    // A new chunk, all of whose blocks are untouched; it becomes the class's fresh chunk. Raises
    // KV_X 'KVer' 1 without changing anything when memory runs out.
    void AddChunk(SizeClass& cls) {
        const std::size_t stride = Stride(cls);
        auto* memory = static_cast<unsigned char*>(std::malloc(stride * kBlocksPerChunk));
        if (memory == nullptr) ThrowKVErr(kErrOutOfMemory);
        auto* chunk = new (std::nothrow) Chunk{memory, &cls, kBlocksPerChunk, 0};
        if (chunk == nullptr) {
            std::free(memory);
            ThrowKVErr(kErrOutOfMemory);
        }
        try {
            cls.chunks.push_back(chunk);
        } catch (const std::bad_alloc&) {
            delete chunk;
            std::free(memory);
            ThrowKVErr(kErrOutOfMemory);
        }
        CORVANE_POOL_POISON(memory, stride * kBlocksPerChunk);
        cls.freshChunk = chunk;
    }

    // The chunk to take an untouched block from: the current fresh chunk, else the first chunk
    // with untouched blocks, else a new one.
    Chunk& FreshChunk(SizeClass& cls) {
        if (cls.freshChunk != nullptr && cls.freshChunk->fresh < kBlocksPerChunk) return *cls.freshChunk;
        cls.freshChunk = nullptr;
        for (Chunk* chunk : cls.chunks) {
            if (chunk->fresh < kBlocksPerChunk) {
                cls.freshChunk = chunk;
                return *chunk;
            }
        }
        AddChunk(cls);
        return *cls.freshChunk;
    }

    // Sets up the chunk's next untouched block as a free block and answers its payload.
    static void* TakeFresh(Chunk& chunk, std::size_t stride) {
        unsigned char* payload = PayloadAt(chunk, stride, chunk.fresh++);
        CORVANE_POOL_UNPOISON(payload - NodePool::kHeaderSize, NodePool::kHeaderSize);
        HeaderOf(payload) = reinterpret_cast<uintptr_t>(&chunk);
        return payload;
    }

    void ReleaseChunk(SizeClass& cls, Chunk* chunk) noexcept {
        if (cls.freshChunk == chunk) cls.freshChunk = nullptr;
        cls.chunks.erase(std::find(cls.chunks.begin(), cls.chunks.end(), chunk));
        CORVANE_POOL_UNPOISON(chunk->memory, Stride(cls) * kBlocksPerChunk);
        std::free(chunk->memory);
        delete chunk;
    }
};

NodePool::NodePool() : impl_(std::make_unique<Impl>()) {}

NodePool::~NodePool() {
    for (SizeClass& cls : impl_->classes) {
        while (!cls.chunks.empty()) impl_->ReleaseChunk(cls, cls.chunks.back());
    }
}

NodePool& NodePool::Global() {
    // Never destroyed: nodes may be freed by static destructors that run after any exit-time
    // destruction of the pool could have.
    static NodePool* const pool = new NodePool();
    return *pool;
}

void* NodePool::Allocate(std::size_t size) {
    const int32_t index = SizeClassOf(size);
    if (index < 0) {
        void* block = ::operator new(size, std::nothrow);
        if (block == nullptr) ThrowKVErr(kErrOutOfMemory);
        return block;
    }
    TesmarAutoCriticalSection guard(&impl_->lock);
    SizeClass& cls = impl_->classes[index];
    if (cls.freeHead == nullptr && cls.rebuildPending) {
        impl_->RebuildFreeList(cls);
        cls.rebuildPending = false;
    }
    void* payload = cls.freeHead;
    if (payload != nullptr) {
        cls.freeHead = NextFree(payload);
    } else {
        payload = Impl::TakeFresh(impl_->FreshChunk(cls), Stride(cls));
    }
    CORVANE_POOL_UNPOISON(payload, cls.blockSize);
    uintptr_t& header = HeaderOf(payload);
    header |= kInUse;
    reinterpret_cast<Chunk*>(header & ~kInUse)->freeCount -= 1;
    return payload;
}

void NodePool::Free(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    if (SizeClassOf(size) < 0) {
        ::operator delete(block);
        return;
    }
    TesmarAutoCriticalSection guard(&impl_->lock);
    uintptr_t& header = HeaderOf(block);
    header &= ~kInUse;
    Chunk* chunk = reinterpret_cast<Chunk*>(header);
    SizeClass& cls = *chunk->owner;
    NextFree(block) = cls.freeHead;
    cls.freeHead = block;
    PoisonFreeBlock(block, cls.blockSize);
    if (++chunk->freeCount == kBlocksPerChunk) {
        // The free list runs through this chunk; it is rebuilt by scanning (the other chunks) on
        // the next allocation. The chunk itself starts again untouched.
        cls.freeHead = nullptr;
        cls.rebuildPending = true;
        CORVANE_POOL_POISON(chunk->memory, Stride(cls) * chunk->fresh);
        chunk->fresh = 0;
        if (cls.chunks.size() > impl_->keepCount) impl_->ReleaseChunk(cls, chunk);
    }
}

void NodePool::SetKeepCount(uint32_t keepCount) noexcept {
    TesmarAutoCriticalSection guard(&impl_->lock);
    impl_->keepCount = keepCount;
}

uint32_t NodePool::GetKeepCount() const noexcept {
    TesmarAutoCriticalSection guard(&impl_->lock);
    return impl_->keepCount;
}

std::size_t NodePool::ChunkCount(uint32_t sizeClass) const noexcept {
    if (sizeClass >= kSizeClassCount) return 0;
    TesmarAutoCriticalSection guard(&impl_->lock);
    return impl_->classes[sizeClass].chunks.size();
}

std::size_t NodePool::FreeBlockCount(uint32_t sizeClass) const noexcept {
    if (sizeClass >= kSizeClassCount) return 0;
    TesmarAutoCriticalSection guard(&impl_->lock);
    std::size_t total = 0;
    for (const Chunk* chunk : impl_->classes[sizeClass].chunks) total += chunk->freeCount;
    return total;
}

void SetNodePoolKeepCount(uint32_t keepCount) noexcept {
    NodePool::Global().SetKeepCount(keepCount);
}

void CreateNodePool() {
    (void)NodePool::Global();
}

#undef CORVANE_POOL_POISON
#undef CORVANE_POOL_UNPOISON
