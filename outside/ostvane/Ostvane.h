// The outside picture stretcher module "Ostvane2.dll": a stretcher handle that scales 32-bit pictures
// (B, G, R, A; both rows in the same order) over the outside scaler library. Callers load the module and
// bind its three calls by name; the signatures are these.
#pragma once

#include <cstdint>

namespace ostvane {

inline constexpr char kModuleName[] = "Ostvane2.dll";

using HRESULT = int32_t;
inline constexpr HRESULT kSOk = 0;
inline constexpr HRESULT kEInvalidArg = int32_t(0x80070057);
inline constexpr HRESULT kEOutOfMemory = int32_t(0x8007000E);
inline constexpr HRESULT kEFail = int32_t(0x80004005);
inline constexpr HRESULT kEPointer = int32_t(0x80004003);

// *handle receives a new stretcher; kEPointer for a null cell.
using CreateStretcherFunction = HRESULT (*)(void** handle);
// Scales the source (width x height, bits per pixel) into the destination: only 32 bits a pixel, rows of
// width x 4 bytes; kEInvalidArg for another depth, a size below 1 or a null picture or handle, kEFail
// when the scaler refuses.
using StretcherStretchFunction = HRESULT (*)(void* handle, void* destination, int32_t destinationWidth,
                                             int32_t destinationHeight, int32_t destinationBits,
                                             const void* source, int32_t sourceWidth, int32_t sourceHeight,
                                             int32_t sourceBits);
using DisposeStretcherFunction = void (*)(void* handle);
// For tests: stretchers made and not disposed, and stretches made, since the module was loaded.
using StretcherCountsFunction = void (*)(int32_t* live, int32_t* stretches);

} // namespace ostvane
