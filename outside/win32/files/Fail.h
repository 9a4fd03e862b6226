// Failure return of the file stand-in's calls (internal): records the error for the calling thread.
#pragma once

#include "outside/win32/LastError.h"

#include <cstdint>

namespace win32::detail {

// Sets `error` as the calling thread's last error and answers false, the failure value of the calls
// that answer a BOOL.
inline bool Fail(uint32_t error) {
    SetLastError(error);
    return false;
}

} // namespace win32::detail
