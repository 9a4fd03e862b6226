// The Memory Service slot shared by every object of the plug-in.
#include "encoder/gildane/plugin/PluginMemory.h"

#include <atomic>
#include <cstring>

#include "outside/encoder-framework/Services.h"

namespace gildane {
namespace {

// Routes the plug-in's allocations and frees through one shared table pointer. SetMemoryService
// replaces it, and each allocation or free loads it anew, so a block is freed by the table set at
// that moment. While the pointer is null, allocations answer null and frees do nothing.
std::atomic<const Tondrel::MemoryService*> gMemory{nullptr};

} // namespace

void SetMemoryService(const Tondrel::MemoryService* service) {
    gMemory.store(service, std::memory_order_release);
}

void* Allocate(size_t size) {
    const Tondrel::MemoryService* memory = gMemory.load(std::memory_order_acquire);
    // The service takes a 32-bit size: without the limit, a request for 4294967296 bytes would be
    // cut to 0.
    if (memory == nullptr || memory->allocate == nullptr || size > UINT32_MAX) return nullptr;
    return memory->allocate(uint32_t(size), 0);
}

void FreeObject(void* object) {
    const Tondrel::MemoryService* memory = gMemory.load(std::memory_order_acquire);
    if (object != nullptr && memory != nullptr && memory->freeObject != nullptr) memory->freeObject(object);
}

void FreeBuffer(void* buffer) {
    const Tondrel::MemoryService* memory = gMemory.load(std::memory_order_acquire);
    if (buffer != nullptr && memory != nullptr && memory->freeBuffer != nullptr) memory->freeBuffer(buffer);
}

char16_t* CopyWideText(const char16_t* text, size_t length) {
    // Keeps (length + 1) * sizeof(char16_t) from wrapping around, which would allocate less than
    // the copy below writes.
    if (length >= SIZE_MAX / sizeof(char16_t)) return nullptr;
    auto* copy = static_cast<char16_t*>(Allocate((length + 1) * sizeof(char16_t)));
    if (copy == nullptr) return nullptr;
    if (length != 0) std::memcpy(copy, text, length * sizeof(char16_t));
    copy[length] = u'\0';
    return copy;
}

void* CopyBlock(const void* bytes, size_t length) {
    // Null does not always mean short memory here: an empty block answers null too.
    if (length == 0 || bytes == nullptr) return nullptr;
    void* copy = Allocate(length);
    if (copy != nullptr) std::memcpy(copy, bytes, length);
    return copy;
}

size_t WideLength(const char16_t* text) {
    if (text == nullptr) return 0;
    size_t length = 0;
    while (text[length] != u'\0') ++length;
    return length;
}

} // namespace gildane
