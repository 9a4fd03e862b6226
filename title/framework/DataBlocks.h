// Data blocks: reference-counted runs of bytes of fixed size, read and written at byte offsets, in
// which layouts travel between the layout engine and the document library. A block crosses library
// boundaries as a Lumaret::DataBlock pointer; offsets, lengths and sizes are unsigned 32-bit byte counts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "title/framework/NotThreadSafe.h"
#include "title/framework/ReferenceCount.h"

namespace Lumaret {

class ReadOnlyDataBlock : public virtual ReferenceCount {
public:
    virtual uint32_t GetSize() = 0;
    // Bytes copied out from offset 0.
    virtual uint32_t Read(void* destination, uint32_t length) = 0;
    virtual uint32_t ReadAt(uint32_t offset, void* destination, uint32_t length) = 0;
};

class DataBlock : public virtual ReferenceCount, public virtual ReadOnlyDataBlock {
public:
    // The bytes for direct access (null for a block without a buffer); each call counts one access
    // that UnlockData ends.
    virtual void* LockData() = 0;
    virtual void UnlockData(void* address) = 0;
    virtual uint32_t Write(const void* source, uint32_t length) = 0;
    virtual uint32_t WriteAt(uint32_t offset, const void* source, uint32_t length) = 0;
};

namespace Implementation {

// A block over a buffer it is given. Every operation holds the block's own read or write lock for its
// whole duration and does nothing (0 or null) when the lock is refused, as it is once locking is
// disabled while the block dies. The locks are left to a concrete subclass; the block never grows.
class BasicDataBlock : public virtual Lumaret::DataBlock, public virtual ReferenceCount {
public:
    using ReleaseFunction = void (*)(void*);

    BasicDataBlock();
    ~BasicDataBlock() override;

    uint32_t GetSize() override;
    uint32_t Read(void* destination, uint32_t length) override;
    uint32_t ReadAt(uint32_t offset, void* destination, uint32_t length) override;
    void* LockData() override;
    void UnlockData(void* address) override;
    uint32_t Write(const void* source, uint32_t length) override;
    uint32_t WriteAt(uint32_t offset, const void* source, uint32_t length) override;

    // LockData calls not yet matched by UnlockData; only recorded, never refused on.
    int32_t AccessCount() const { return accessCount_; }

protected:
    uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
    ReleaseFunction release_ = nullptr; // called on data_ by the destructor; null when not owned
    int32_t accessCount_ = 0;
};

} // namespace Implementation

} // namespace Lumaret

// The block that owns its bytes: n zeroed bytes from the C heap, freed with the block. When they cannot
// be had the block stays empty (size 0, no buffer) and is still a valid object to release.
class HeapDataBlock : public Lumaret::Implementation::BasicDataBlock,
                      public virtual Lumaret::Implementation::NotThreadSafe {
public:
    using Allocator = void* (*)(size_t count, size_t size);

    explicit HeapDataBlock(uint32_t size) : HeapDataBlock(size, nullptr) {}

    // The block's operations, not the lock sides of the same names.
    using BasicDataBlock::Read;
    using BasicDataBlock::Write;

protected:
    // With the C heap's calloc in place of a null allocator.
    HeapDataBlock(uint32_t size, Allocator allocate);
};
