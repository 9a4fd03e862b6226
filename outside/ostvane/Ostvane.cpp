// The picture stretcher module: stretcher handles whose stretches go through the outside scaler library.
#include "outside/ostvane/Ostvane.h"

#include "outside/tembrel/Tembrel.h"

#include <atomic>
#include <new>

namespace {

// Hands out stretcher handles to callers that bind the functions by name, and passes their
// stretches on to the scaler library. A handle is made, used for any number of stretches and then
// disposed once. Process-wide atomic counters follow the live handles and the stretches, so tests
// can check both without holding a handle.
struct Stretcher {
    int32_t stretches = 0;
};

std::atomic<int32_t> g_live{0};
std::atomic<int32_t> g_stretches{0};

} // namespace

// C linkage keeps the plain names that callers look up, and default visibility keeps them exported
// when the build hides symbols.
#define OSTVANE_EXPORT extern "C" __attribute__((visibility("default")))

OSTVANE_EXPORT ostvane::HRESULT CreateStretcher(void** handle) {
    if (handle == nullptr) return ostvane::kEPointer;
    *handle = new (std::nothrow) Stretcher();
    // The nothrow form of new gives null instead of throwing, so no exception crosses the C
    // interface.
    if (*handle == nullptr) return ostvane::kEOutOfMemory;
    ++g_live;
    return ostvane::kSOk;
}

OSTVANE_EXPORT ostvane::HRESULT StretcherStretch(void* handle, void* destination, int32_t destinationWidth,
                                                 int32_t destinationHeight, int32_t destinationBits,
                                                 const void* source, int32_t sourceWidth,
                                                 int32_t sourceHeight, int32_t sourceBits) {
    if (handle == nullptr || destination == nullptr || source == nullptr || destinationBits != 32 ||
        sourceBits != 32 || destinationWidth < 1 || destinationHeight < 1 || sourceWidth < 1 ||
        sourceHeight < 1)
        return ostvane::kEInvalidArg;
    ++static_cast<Stretcher*>(handle)->stretches;
    // Counted after the argument checks but before scaling, so a stretch the scaler refuses still
    // counts and one with bad arguments does not.
    ++g_stretches;
    // Both pictures keep their rows in one order, so they are scaled as they lie.
    return Tembrel(0, tembrel::kCodeBgra, source, sourceWidth * 4, sourceWidth, sourceHeight,
                   tembrel::kCodeBgra, destination, destinationWidth * 4, destinationWidth, destinationHeight,
                   0, 1) == 0
               ? ostvane::kSOk
               : ostvane::kEFail;
}

// Null is ignored and leaves the live count alone.
OSTVANE_EXPORT void DisposeStretcher(void* handle) {
    if (handle == nullptr) return;
    delete static_cast<Stretcher*>(handle);
    --g_live;
}

OSTVANE_EXPORT void OstvaneStretcherCounts(int32_t* live, int32_t* stretches) {
    if (live != nullptr) *live = g_live.load();
    if (stretches != nullptr) *stretches = g_stretches.load();
}
