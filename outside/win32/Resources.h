// Resource stand-ins: the resource table linked into a module (made at build time from a manifest)
// and the calls that find resources in it and load strings from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outside/win32/Modules.h"

namespace win32 {

// A module's resources are one table, the exported symbol kResourceTableSymbol, kept in the ELF
// section kResourceSection so that it can also be read from the module's file without loading it.
// Layout (little-endian): "CVRS", version 1, total size in bytes, entry count; then per entry
// 20 bytes: numeric type (0 when named), offset of the NUL-terminated type name (0 when numeric),
// identifier (low 16 bits) with its language (high 16 bits, 0 for neutral), data offset, data size.
// Offsets count from the table's first byte.
inline constexpr const char kResourceTableSymbol[] = "win32_resource_table";
inline constexpr const char kResourceSection[] = "corvane_rsrc";
inline constexpr uint32_t kResourceTableVersion = 1;

// One resource of a parsed table; data points into the table.
struct ResourceEntry {
    uint32_t typeId = 0;
    std::string typeName; // empty for a numeric type
    uint32_t id = 0;
    uint16_t language = 0; // 0 neutral, 0x0409 US English, 0x0809 British English, ...
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// Parses a table of size bytes; nothing when it is cut short, of another version, or an offset,
// size or name lies outside it.
std::optional<std::vector<ResourceEntry>> ParseResourceTable(const uint8_t* table, size_t size);

// Numeric resource identifiers and types travel as pointer values below 0x10000.
inline const char* MakeIntResourceA(uint16_t id) {
    return reinterpret_cast<const char*>(uintptr_t{id});
}
inline constexpr uint16_t kResourceTypeString = 6; // string-table bundles of 16 counted UTF-16 texts

struct ResourceInfo;
using HRSRC = const ResourceInfo*;

// Finds a resource of a module (null: the executable) by numeric identifier ("#123" also names
// 123; of the resource's copies in several languages, the one in the system's language
// (GetSystemDefaultLangID), else the US English one (0x0409), else the first in the table) and type
// (numeric, or a name
// compared without regard to ASCII letter case). Null with the last error kErrorResourceDataNotFound when the
// module has no usable table, kErrorResourceTypeNotFound or kErrorResourceNameNotFound.
HRSRC FindResourceA(HMODULE module, const char* name, const char* type);
// As FindResourceA (which takes the first copy in the table of any language), the copy of that
// language only.
HRSRC FindResourceExA(HMODULE module, const char* type, const char* name, uint16_t language);
// Calls back with the numeric identifier (as MakeIntResourceA) of each resource of the type, in the
// table's order, while the callback answers true. False with the last error as FindResourceA's when
// the module has no usable table or no resource of the type.
using EnumResourceNameProc = bool (*)(HMODULE module, const char* type, const char* name, intptr_t parameter);
bool EnumResourceNamesA(HMODULE module, const char* type, EnumResourceNameProc callback, intptr_t parameter);
// The resource's bytes (valid while the module stays loaded), its size in bytes; null and 0 for
// a null resource.
const void* LoadResource(HMODULE module, HRSRC resource);
const void* LockResource(const void* loaded);
uint32_t SizeofResource(HMODULE module, HRSRC resource);

// Copies string id of the module's string table (the bundle in the language FindResourceA chooses), in
// the ANSI code page, cut to size - 1
// characters and terminated; answers the characters copied. 0 with kErrorResourceNameNotFound
// when there is no such string, or for a null buffer or size 0.
int32_t LoadStringA(HMODULE module, uint32_t id, char* buffer, int32_t size);

inline constexpr uint32_t kErrorResourceDataNotFound = 1812;
inline constexpr uint32_t kErrorResourceTypeNotFound = 1813;
inline constexpr uint32_t kErrorResourceNameNotFound = 1814;

} // namespace win32
