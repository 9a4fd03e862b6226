// The plug-in's process-wide Memory Service slot and the allocations that go through it: objects,
// wide texts, byte blocks and the storage of the plug-in's lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace Tondrel {
struct MemoryService;
}

namespace gildane {

// Replaces the table every allocation uses (null: allocations give nothing and frees do nothing).
// Read without a lock by every thread; set by the entry before any object exists.
void SetMemoryService(const Tondrel::MemoryService* service);

// Null when the slot is empty, the size does not fit in 32 bits or the service gives nothing.
void* Allocate(size_t size);
// Each accepts null.
void FreeObject(void* object);
void FreeBuffer(void* buffer);

// Builds a T in memory of the Memory Service; null when it gives nothing. An exception of the
// constructor frees the memory and passes on. Such objects end with DestroyObject.
template <typename T, typename... Args> T* NewObject(Args&&... args) {
    void* memory = Allocate(sizeof(T));
    if (memory == nullptr) return nullptr;
    try {
        return new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
        FreeObject(memory);
        throw;
    }
}

// Runs the destructor; frees the memory when bit 0 of flags is set.
template <typename T> void DestroyObject(T* object, uint32_t flags) {
    object->~T();
    if ((flags & 1) != 0) FreeObject(object);
}

// A copy of length units of text and a terminator in a new buffer; null when memory is short.
char16_t* CopyWideText(const char16_t* text, size_t length);
// A copy of length bytes in a new buffer; null for length 0 or when memory is short.
void* CopyBlock(const void* bytes, size_t length);
// Units before the terminator; 0 for null.
size_t WideLength(const char16_t* text);

// Storage of standard containers from the Memory Service; std::bad_alloc when it gives nothing.
template <typename T> struct ServiceAllocator {
    using value_type = T;
    ServiceAllocator() = default;
    template <typename U> ServiceAllocator(const ServiceAllocator<U>&) {}
    T* allocate(size_t count) {
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        void* memory = Allocate(count * sizeof(T));
        if (memory == nullptr) throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t) { FreeBuffer(memory); }
    template <typename U> bool operator==(const ServiceAllocator<U>&) const { return true; }
};

} // namespace gildane
