// Windows networking stand-in: every connection request is refused as unsupported.
#include "outside/win32/Network.h"

#include "outside/win32/LastError.h"

namespace win32 {

uint32_t WNetAddConnection2A(const NetResourceA*, const char*, const char*, uint32_t) {
    SetLastError(kErrorNotSupported);
    return kErrorNotSupported;
}

uint32_t WNetCancelConnection2A(const char*, uint32_t, bool) {
    SetLastError(kErrorNotSupported);
    return kErrorNotSupported;
}

} // namespace win32
