// The calling thread's last-error code of the Windows kernel stand-in.
#include "outside/win32/LastError.h"

namespace win32 {
namespace {
thread_local uint32_t t_lastError = kErrorSuccess;
} // namespace

uint32_t GetLastError() noexcept {
    return t_lastError;
}

void SetLastError(uint32_t code) noexcept {
    t_lastError = code;
}

} // namespace win32
