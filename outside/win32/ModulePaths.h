// The Windows path of a shared library loaded through LoadLibraryA (internal to the kernel stand-in).
#pragma once

#include <optional>
#include <string>

#include "outside/win32/Modules.h"

namespace win32::detail {

// The path the library was loaded by (a bare name found in the caller's folder or on "Path" gives
// the file found there; one found by the host's search its host path on drive C:); nothing for a
// handle that LoadLibraryA did not give or an in-process module.
std::optional<std::string> LoadedModulePath(HMODULE module);

} // namespace win32::detail
