// Module stand-ins: loading a shared library by its Windows path or an in-process module by its name,
// finding its exports by name or ordinal, unloading it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace win32 {

// A loaded module; null for none.
using HMODULE = void*;

// One export of an in-process module, or one row of a shared library's ordinal table.
struct ModuleExport {
    uint16_t ordinal = 0;       // 0: found by name only
    const char* name = nullptr; // null: found by ordinal only
    void* address = nullptr;
};

// The symbol a shared library that exports by ordinal also exports (ELF has no ordinals): an array
// of ModuleExport rows ended by a row whose address is null. GetProcAddress reads it for ordinals.
inline constexpr const char kOrdinalExportTable[] = "win32_ordinal_exports";

// How a shared library defines that table: exported for GetProcAddress to find in the library it asks,
// and bound inside the library to its own rows (protected visibility), so that another library or a
// program of the process that defines the same name never takes its place. Each library defines it in
// a source of its own, which no test program compiles: tests reach a table through the loaded library.
#define WIN32_ORDINAL_TABLE extern "C" __attribute__((visibility("protected")))

// The name argument of GetProcAddress that asks for an ordinal: a pointer value below 0x10000.
inline const char* OrdinalArgument(uint16_t ordinal) {
    return reinterpret_cast<const char*>(uintptr_t{ordinal});
}

// The routine a shared library may export to answer its loading as a library's process attach does:
// LoadLibraryA calls it once, when the library is first loaded (after its constructors, which cannot
// refuse, have run), with the library's handle; 0 refuses the load: the library is unloaded again and
// LoadLibraryA answers null with kErrorDllInitFailed.
inline constexpr const char kProcessAttachRoutine[] = "win32_process_attach";
using ProcessAttachRoutine = int32_t (*)(void* module);
#define WIN32_PROCESS_ATTACH extern "C" __attribute__((visibility("default")))

// Loads a module. A bare name (no folder, no drive) that names an in-process module of the table
// below ("ADVAPI32.DLL"; letter case and a missing ".dll" do not matter) gives that module.
// Otherwise the shared library at the Windows path (drive letters as the file stand-ins map them).
// Another bare name is searched in the folder of the module that calls, then in each folder of the
// environment variable "Path" (names matched without regard to case), and last by the host's rules. Every
// call takes one reference; a module loaded twice is the same handle. Null with the last error set when the
// file is missing (kErrorModNotFound), is no loadable library of this platform
// (kErrorBadExeFormat), or a failure was asked for (SetModuleLoadFailureForTesting).
HMODULE LoadLibraryA(const char* path);

// LoadLibraryExA's flag that maps a module as data: its resource table is read from the file (the
// ELF section kResourceSection of Resources.h) and nothing of it runs or is linked. The handle
// has its lowest bit set, finds resources and no exports, and is released by FreeLibrary.
inline constexpr uint32_t kLoadLibraryAsDatafile = 2;
// Without kLoadLibraryAsDatafile, LoadLibraryA; file must be null. A data load of the same path
// twice gives two handles. Null with kErrorModNotFound for a missing file (or a folder),
// kErrorBadExeFormat for one that is no ELF file of this platform or is cut short, and
// kErrorInvalidParameter for a file argument or unknown flags. A library without a resource
// section maps with an empty table (FindResourceA then gives kErrorResourceDataNotFound).
HMODULE LoadLibraryExA(const char* path, void* file, uint32_t flags);

// The address of the export of that name, or of that ordinal when name is an OrdinalArgument; null
// with kErrorProcNotFound. A decorated name such as "_name@16" is looked up by its plain name
// "name". A shared library is asked for ordinals through its kOrdinalExportTable.
void* GetProcAddress(HMODULE module, const char* name);

// Drops one reference; a shared library is unloaded with the last. False with kErrorInvalidHandle
// for a null module, an in-process module without references, or one the host refuses.
bool FreeLibrary(HMODULE module);

// The shared library that holds the code or data at address, as a library finds itself (no
// reference is taken). ModuleOfAddress answers the handle LoadLibraryA gives for it, null when no
// shared library holds the address; ModulePathOfAddress its file as a Windows path on drive C:
// in the ANSI code page (works while the library is still being loaded, before LoadLibraryA has
// answered), "" for none and for a path with a letter the code page lacks (refused as
// HostPathOnDriveC in Process.h says).
HMODULE ModuleOfAddress(const void* address);
std::string ModulePathOfAddress(const void* address);

// Enters an in-process module under its name (its rows are copied; the names must live as long as
// the module is entered), replacing the exports of one entered before under the same name.
// Handles given out earlier stay valid and see the new exports. False for a null or empty name.
bool RegisterModule(const char* name, const ModuleExport* exports, size_t count);
// Takes the module out of the table: later loads of the name go to the host's search, and handles
// still held find no export. False when no module of that name is entered.
bool UnregisterModule(const char* name);

// Failures on demand, process-wide, for tests: loading that name (as LoadLibraryA is given it,
// letter case ignored) fails with the error; error 0 ends the failure.
void SetModuleLoadFailureForTesting(const char* name, uint32_t error);
// Looking up the export of that name fails with kErrorProcNotFound in every module while fail is
// true.
void SetProcLookupFailureForTesting(const char* name, bool fail);

inline constexpr uint32_t kErrorModNotFound = 126;
inline constexpr uint32_t kErrorProcNotFound = 127;
inline constexpr uint32_t kErrorBadExeFormat = 193;
inline constexpr uint32_t kErrorDllInitFailed = 1114;

} // namespace win32
