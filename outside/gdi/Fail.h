// Failure return of the GDI stand-in's calls (internal): records the error for the calling thread.
#pragma once

#include "outside/win32/LastError.h"

#include <cstdint>

namespace gdi {

// Sets `error` as the calling thread's last error and answers `result`, the call's failure value
// (FALSE, a null handle, CLR_INVALID, ...).
template <typename T> T Fail(uint32_t error, T result) {
    win32::SetLastError(error);
    return result;
}

// True (with the last error kErrorNotEnoughMemory) while FailNextCreationsForTesting still has
// creations to refuse; each call uses one.
bool CreationRefused();

} // namespace gdi
