// The allocation counter's hooks, compiled once into every test program that counts allocations. Under a
// sanitizer (AddressSanitizer or ThreadSanitizer), whose runtime owns malloc and operator new, its
// allocation hooks report the allocations of the process (ThreadSanitizer's all but two aligned entries,
// which the program counts on their way to the runtime). Elsewhere (the optimised trees users run) the
// program replaces the C library's malloc family with versions that count and hand over to the C
// library's own allocator; operator new and the C++ library's aligned forms reach them too.
#include "audio/framework/tests/AllocationCounter.h"

#include <cerrno>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANE_COUNT_BY_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CORVANE_COUNT_BY_SANITIZER 1
#endif
#endif
// ThreadSanitizer's hooks miss aligned_alloc and posix_memalign (the C++ library's aligned operator new
// among their callers): the program takes those two entries itself and hands them to the runtime's own,
// whose names for them are weak so that a program may.
#if defined(__SANITIZE_THREAD__)
#define CORVANE_COUNT_ALIGNED_ITSELF 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVANE_COUNT_ALIGNED_ITSELF 1
#endif
#endif

// The replacements are seen by every library of the process, the C++ library's operator new among them,
// whatever visibility the build gives the program's own functions.
#define CORVANE_SEEN_BY_EVERY_LIBRARY __attribute__((visibility("default")))

namespace {

// Per thread, so that another thread's allocations (a host's interface thread in a threaded test) never
// count for the audio thread; constant-initialised, so that reading them allocates nothing itself.
constinit thread_local bool counting = false;
constinit thread_local long counted = 0;

inline void Note() {
    if (counting) ++counted;
}

} // namespace

#ifdef CORVANE_COUNT_BY_SANITIZER

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));

namespace {

void OnAllocate(const volatile void*, size_t) {
    Note();
}
void OnFree(const volatile void*) {}

// The hooks go in once for the whole program, before the first count.
void Install() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
    (void)installed;
}

} // namespace

#ifdef CORVANE_COUNT_ALIGNED_ITSELF

extern "C" {
void* __interceptor_aligned_alloc(size_t alignment, size_t size);
int __interceptor_posix_memalign(void** block, size_t alignment, size_t size);

CORVANE_SEEN_BY_EVERY_LIBRARY void* aligned_alloc(size_t alignment, size_t size) {
    Note();
    return __interceptor_aligned_alloc(alignment, size);
}

CORVANE_SEEN_BY_EVERY_LIBRARY int posix_memalign(void** block, size_t alignment, size_t size) {
    Note();
    return __interceptor_posix_memalign(block, alignment, size);
}
} // extern "C"

#endif

#else

// The C library's own allocator, under the names it gives it beside the public ones.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
void __libc_free(void* block);
}

namespace {

void Install() {}

} // namespace

// The replacements: each counts, then the C library's allocator does the work, so that a block from one
// may be freed through the other (the C library's own internal allocations included).
extern "C" {

CORVANE_SEEN_BY_EVERY_LIBRARY void* malloc(size_t size) {
    Note();
    return __libc_malloc(size);
}

CORVANE_SEEN_BY_EVERY_LIBRARY void* calloc(size_t count, size_t size) {
    Note();
    return __libc_calloc(count, size);
}

CORVANE_SEEN_BY_EVERY_LIBRARY void* realloc(void* block, size_t size) {
    Note();
    return __libc_realloc(block, size);
}

CORVANE_SEEN_BY_EVERY_LIBRARY void free(void* block) {
    __libc_free(block);
}

CORVANE_SEEN_BY_EVERY_LIBRARY void* memalign(size_t alignment, size_t size) {
    Note();
    return __libc_memalign(alignment, size);
}

CORVANE_SEEN_BY_EVERY_LIBRARY void* aligned_alloc(size_t alignment, size_t size) {
    Note();
    return __libc_memalign(alignment, size);
}

// An alignment that is no power of two times the size of a pointer is refused, as the C library does.
CORVANE_SEEN_BY_EVERY_LIBRARY int posix_memalign(void** block, size_t alignment, size_t size) {
    Note();
    if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* made = __libc_memalign(alignment, size);
    if (made == nullptr) return ENOMEM;
    *block = made;
    return 0;
}

CORVANE_SEEN_BY_EVERY_LIBRARY void* valloc(size_t size) {
    Note();
    return __libc_valloc(size);
}

CORVANE_SEEN_BY_EVERY_LIBRARY void* pvalloc(size_t size) {
    Note();
    return __libc_pvalloc(size);
}

} // extern "C"

#endif

namespace audio::testing::allocation_counter {

void Start() {
    Install();
    counted = 0;
    counting = true;
}

void Stop() {
    counting = false;
}

long Counted() {
    return counted;
}

} // namespace audio::testing::allocation_counter
