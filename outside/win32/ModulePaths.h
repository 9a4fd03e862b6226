// The Windows path of a shared library loaded through LoadLibraryA (internal to the kernel stand-in).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outside/win32/Modules.h"

namespace win32::detail {

// The path the library was loaded by (a bare name found in the caller's folder or on "Path" gives
// the file found there; one found by the host's search its host path on drive C:), in the ANSI code
// page; nothing for a handle that LoadLibraryA did not give or an in-process module; "" for a host
// path the code page cannot carry (refused as HostPathOnDriveC in Process.h says).
std::optional<std::string> LoadedModulePath(HMODULE module);

// The resource section of a module mapped as data (LoadLibraryExA with kLoadLibraryAsDatafile):
// true with its bytes (valid until the handle is freed; size 0 when the file has none); false for
// any other handle.
bool DataModuleBytes(HMODULE module, const uint8_t** bytes, size_t* size);

// The first byte of the resource table of a module LoadLibraryA or LoadLibraryExA gave (null without
// one), and the call that forgets the parsed table kept for that address: FreeLibrary takes the one
// before the module goes and makes the other after it, so that a module loaded later at the same
// address is parsed anew.
const uint8_t* ResourceTableOf(HMODULE module);
void ForgetResourceTable(const uint8_t* table);

// Reads the bytes of the resource section of an ELF file at a host path. Nothing (with the error
// in *error) when the file cannot be opened (kErrorModNotFound) or is no little-endian 64-bit
// ELF file whose headers lie inside it (kErrorBadExeFormat); an empty vector when it has no such
// section.
std::optional<std::vector<uint8_t>> ReadResourceSection(const std::string& hostPath, uint32_t* error);

} // namespace win32::detail
