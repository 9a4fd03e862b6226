// Module stand-ins: loading a shared library by its Windows path, finding its exports, unloading it.
#pragma once

#include <cstdint>

namespace win32 {

// A loaded module; null for none.
using HMODULE = void*;

// Loads the shared library at the Windows path (drive letters as the file stand-ins map them; a
// path without a folder is searched beside the executable first, then by the host's rules). Every
// call takes one reference; a module loaded twice is the same handle. Null with the last error set
// when the file is missing (kErrorModNotFound) or is no loadable library of this platform
// (kErrorBadExeFormat).
HMODULE LoadLibraryA(const char* path);

// The address of the export of that name, or null with kErrorProcNotFound. A decorated name such as
// "_name@16" is looked up by its plain name "name".
void* GetProcAddress(HMODULE module, const char* name);

// Drops one reference; the library is unloaded with the last. False with kErrorInvalidHandle for a
// null module or one the host refuses.
bool FreeLibrary(HMODULE module);

inline constexpr uint32_t kErrorModNotFound = 126;
inline constexpr uint32_t kErrorProcNotFound = 127;
inline constexpr uint32_t kErrorBadExeFormat = 193;

} // namespace win32
