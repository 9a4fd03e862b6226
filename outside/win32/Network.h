// Windows networking stand-in: drive connections to network shares, which this machine never makes.
#pragma once

#include <cstdint>

namespace win32 {

inline constexpr uint32_t kResourceTypeDisk = 0x00000001;

// A network resource to connect: the local drive ("X:") and the share ("\\server\share").
struct NetResourceA {
    uint32_t scope = 0;
    uint32_t type = kResourceTypeDisk;
    uint32_t displayType = 0;
    uint32_t usage = 0;
    const char* localName = nullptr;
    const char* remoteName = nullptr;
    const char* comment = nullptr;
    const char* provider = nullptr;
};

// No network provider exists here: both answer kErrorNotSupported (LastError.h) and change nothing.
// Shares that tests need are mapped to host folders instead (MapShare, Drives.h).
uint32_t WNetAddConnection2A(const NetResourceA* resource, const char* password, const char* userName,
                             uint32_t flags);
uint32_t WNetCancelConnection2A(const char* name, uint32_t flags, bool force);

} // namespace win32
