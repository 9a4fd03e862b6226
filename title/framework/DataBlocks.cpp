// The data blocks' operations under their scoped locks, and the heap block's buffer.
#include "title/framework/DataBlocks.h"

#include <cstdlib>
#include <cstring>

#include "title/framework/ScopedLocks.h"

namespace Lumaret::Implementation {

namespace {
constexpr const char* kTypeName = "BasicDataBlock";
}

BasicDataBlock::BasicDataBlock() : ReferenceCount(kTypeName) {}

BasicDataBlock::~BasicDataBlock() {
    if (release_ != nullptr && data_ != nullptr) release_(data_);
    data_ = nullptr;
    size_ = 0;
    release_ = nullptr;
    accessCount_ = 0;
    SetTypeName(kTypeName);
}

uint32_t BasicDataBlock::GetSize() {
    ReadLock lock(this);
    if (!lock.IsLocked()) return 0;
    return data_ != nullptr ? size_ : 0;
}

uint32_t BasicDataBlock::Read(void* destination, uint32_t length) {
    return ReadAt(0, destination, length);
}

uint32_t BasicDataBlock::ReadAt(uint32_t offset, void* destination, uint32_t length) {
    ReadLock lock(this);
    if (!lock.IsLocked() || data_ == nullptr || offset >= size_) return 0;
    const uint32_t n = length < size_ - offset ? length : size_ - offset;
    if (n != 0) std::memmove(destination, data_ + offset, n);
    return n;
}

void* BasicDataBlock::LockData() {
    WriteLock lock(this);
    if (!lock.IsLocked() || data_ == nullptr) return nullptr;
    ++accessCount_;
    return data_;
}

void BasicDataBlock::UnlockData(void* address) {
    WriteLock lock(this);
    if (lock.IsLocked() && address != nullptr && address == data_) --accessCount_;
}

uint32_t BasicDataBlock::Write(const void* source, uint32_t length) {
    return WriteAt(0, source, length);
}

uint32_t BasicDataBlock::WriteAt(uint32_t offset, const void* source, uint32_t length) {
    WriteLock lock(this);
    if (!lock.IsLocked() || data_ == nullptr || offset >= size_) return 0;
    const uint32_t n = length < size_ - offset ? length : size_ - offset;
    if (n != 0) std::memmove(data_ + offset, source, n);
    return n;
}

} // namespace Lumaret::Implementation

HeapDataBlock::HeapDataBlock(uint32_t size, Allocator allocate) {
    void* bytes = (allocate != nullptr ? allocate : std::calloc)(size, 1);
    if (bytes == nullptr) return;
    data_ = static_cast<uint8_t*>(bytes);
    size_ = size;
    release_ = std::free;
    accessCount_ = 0;
}
