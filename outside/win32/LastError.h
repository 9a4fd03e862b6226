// The calling thread's last-error code of the Windows kernel stand-in, and the codes its calls set.
#pragma once

#include <cstdint>

namespace win32 {

inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
// Data that is not of the form a call reads (a profile structure, a cursor file).
inline constexpr uint32_t kErrorInvalidData = 13;
inline constexpr uint32_t kErrorNotSupported = 50;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorNotOwner = 288;
inline constexpr uint32_t kErrorTooManyPosts = 298;
// Codes of the service-manager calls (Services.h).
inline constexpr uint32_t kErrorInvalidServiceControl = 1052;
inline constexpr uint32_t kErrorServiceDoesNotExist = 1060;
inline constexpr uint32_t kErrorServiceExists = 1073;

// The code the last failing call of this thread set; each thread has its own.
uint32_t GetLastError() noexcept;
void SetLastError(uint32_t code) noexcept;

} // namespace win32
