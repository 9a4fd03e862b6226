// The heap seam of the arrays, and the texts' assignment and formatting.
#include "video/panzoom/importer/core/FxArray.h"

#include <cstdio>
#include <cstdlib>

namespace panzoom {
namespace {

// Routes array storage through one replaceable process-wide heap and builds the text operations on
// it. Texts size their buffer with SetLength before writing, and fall back to Clear when that or
// the formatting fails.
void* CReallocate(void* block, size_t bytes) {
    // realloc with size 0 may free the block and return null, which callers would read as failure,
    // so at least 1 byte is asked for.
    return std::realloc(block, bytes == 0 ? 1 : bytes);
}

constexpr FxHeap kCHeap = {CReallocate, std::free};
const FxHeap* g_heap = &kCHeap;

constexpr size_t kFirstFormatBuffer = 256;
constexpr size_t kLargestFormatBuffer = 65536;

} // namespace

const FxHeap* SetFxHeap(const FxHeap* heap) {
    const FxHeap* previous = g_heap;
    // Only the pointer is kept, so the heap must outlive its use. Blocks already held will be
    // resized and released through the new heap.
    g_heap = heap != nullptr ? heap : &kCHeap;
    return previous;
}

void* FxHeapReallocate(void* block, size_t bytes) {
    return g_heap->reallocate(block, bytes);
}

void FxHeapRelease(void* block) {
    if (block != nullptr) {
        g_heap->release(block);
    }
}

CFxString::CFxString() : CFxArray<char>(1) {
    CFxString::Clear();
}

int CFxString::Clear() {
    if (SetLength(1) == 1) {
        data_[0] = 0;
    }
    return 1;
}

bool CFxString::Assign(const char* text) {
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length >= UINT32_MAX || SetLength(static_cast<uint32_t>(length + 1)) != length + 1) {
        Clear();
        return false;
    }
    if (length != 0) {
        std::memcpy(data_, text, length);
    }
    data_[length] = 0;
    return true;
}

bool CFxString::FormatV(const char* format, va_list arguments) {
    if (format == nullptr) {
        Clear();
        return false;
    }
    size_t size = std::max(2 * std::strlen(format), kFirstFormatBuffer);
    while (size <= kLargestFormatBuffer) {
        if (SetLength(static_cast<uint32_t>(size)) != size) {
            break;
        }
        va_list copy;
        va_copy(copy, arguments);
        const int written = std::vsnprintf(data_, size, format, copy);
        va_end(copy);
        if (written < 0) {
            break;
        }
        // The count from vsnprintf leaves out the terminating zero, so 256 characters in a
        // 256-byte buffer were cut and need another pass with 512. Each pass uses its own copy of
        // the arguments because vsnprintf consumes them.
        if (static_cast<size_t>(written) < size) {
            if (written == 0) {
                break;
            }
            SetLength(static_cast<uint32_t>(written) + 1);
            return true;
        }
        size *= 2;
    }
    Clear();
    return false;
}

bool CFxString::Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const bool ok = FormatV(format, arguments);
    va_end(arguments);
    return ok;
}

} // namespace panzoom
