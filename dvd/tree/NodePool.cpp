// The node pool: size classes of fixed blocks in chunks of 50000, under one critical section.
#include "dvd/tree/NodePool.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "dvd/platform/system/Locks.h"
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
    uint32_t freeCount = 0;
};

struct SizeClass {
    void* freeHead = nullptr; // payload address of the first free block, or null
    std::size_t blockSize = 0;
    std::vector<Chunk*> chunks;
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

    // Chains every block whose in-use bit is clear, chunk by chunk, in address order.
    void RebuildFreeList(SizeClass& cls) {
        const std::size_t stride = Stride(cls);
        void* head = nullptr;
        void** tail = &head;
        for (Chunk* chunk : cls.chunks) {
            if (chunk->freeCount == 0) continue;
            for (uint32_t i = 0; i < kBlocksPerChunk; ++i) {
                unsigned char* payload = PayloadAt(*chunk, stride, i);
                if ((HeaderOf(payload) & kInUse) != 0) continue;
                *tail = payload;
                tail = &NextFree(payload);
            }
        }
        *tail = nullptr;
        cls.freeHead = head;
    }

    // A new chunk whose blocks, in address order, become the free list. Raises KV_X 'KVer' 1
    // without changing anything when memory runs out.
    void AddChunk(SizeClass& cls) {
        const std::size_t stride = Stride(cls);
        auto* memory = static_cast<unsigned char*>(std::malloc(stride * kBlocksPerChunk));
        if (memory == nullptr) ThrowKVErr(kErrOutOfMemory);
        auto* chunk = new (std::nothrow) Chunk{memory, &cls, kBlocksPerChunk};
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
        const uintptr_t header = reinterpret_cast<uintptr_t>(chunk);
        for (uint32_t i = 0; i < kBlocksPerChunk; ++i) {
            unsigned char* payload = PayloadAt(*chunk, stride, i);
            HeaderOf(payload) = header;
            NextFree(payload) = i + 1 < kBlocksPerChunk ? PayloadAt(*chunk, stride, i + 1) : cls.freeHead;
            PoisonFreeBlock(payload, cls.blockSize);
        }
        cls.freeHead = PayloadAt(*chunk, stride, 0);
    }

    void ReleaseChunk(SizeClass& cls, Chunk* chunk) noexcept {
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
    if (cls.freeHead == nullptr) impl_->RebuildFreeList(cls);
    if (cls.freeHead == nullptr) impl_->AddChunk(cls);
    void* payload = cls.freeHead;
    CORVANE_POOL_UNPOISON(payload, cls.blockSize);
    uintptr_t& header = HeaderOf(payload);
    header |= kInUse;
    reinterpret_cast<Chunk*>(header & ~kInUse)->freeCount -= 1;
    cls.freeHead = NextFree(payload);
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
        // The free list runs through this chunk; it is rebuilt by scanning on the next allocation.
        cls.freeHead = nullptr;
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
