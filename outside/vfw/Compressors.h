// The video compressors of the Video for Windows stand-in: compressors installed by a driver function
// under a type and handler code, opened for a mode, sent messages and closed. A driver function gets
// kDrvOpen when an instance opens (its answer, not 0, becomes the instance's driver value handed to
// every later message), the messages sent to the instance, and kDrvClose when it closes.
#pragma once

#include <cstdint>

namespace vfw {

struct CompressorInstance;
using HIC = CompressorInstance*;
using CompressorDriver = intptr_t (*)(uintptr_t driverValue, HIC instance, uint32_t message, intptr_t first,
                                      intptr_t second);

// Codes keep the first character in the least significant byte.
inline constexpr uint32_t kIcTypeVideo = 0x63646976; // 'vidc'
inline constexpr uint32_t kIcModeCompress = 1;
inline constexpr uint32_t kIcInstallFunction = 1;

// Driver messages.
inline constexpr uint32_t kDrvOpen = 3;
inline constexpr uint32_t kDrvClose = 4;
// Compressor messages: state (first: the buffer or null to ask its size, second: its size), the
// compressor's own settings dialog (first: the owner window; ICERR_OK when the user confirmed it).
inline constexpr uint32_t kIcmGetState = 0x5000;
inline constexpr uint32_t kIcmSetState = 0x5001;
inline constexpr uint32_t kIcmConfigure = 0x500A;

inline constexpr intptr_t kIcErrOk = 0;
inline constexpr intptr_t kIcErrUnsupported = -1;

// Installs the driver function for the type and handler (replacing an earlier one); flags must be
// kIcInstallFunction. False for a null function or other flags.
bool ICInstall(uint32_t type, uint32_t handler, CompressorDriver driver, const char* description,
               uint32_t flags);
// The installation number `index` of the type (in handler order): its handler and description.
// False past the last.
struct CompressorListing {
    uint32_t handler = 0;
    char description[128] = {};
};
bool ICInfo(uint32_t type, uint32_t index, CompressorListing* listing);
// Removes the installation; false when there was none.
bool ICRemove(uint32_t type, uint32_t handler, uint32_t flags);
// An instance of the installed compressor (handler codes compared without regard to case), or null when
// none is installed or its driver refuses to open.
HIC ICOpen(uint32_t type, uint32_t handler, uint32_t mode);
// The driver's answer to the message; kIcErrUnsupported for a null instance.
intptr_t ICSendMessage(HIC instance, uint32_t message, intptr_t first, intptr_t second);
// Closes the instance: kIcErrOk, or kIcErrUnsupported for a null one.
intptr_t ICClose(HIC instance);
// Instances open now, for tests that look for one left open.
int32_t OpenCompressorsForTesting();

} // namespace vfw
