// Named file mappings of the Windows kernel stand-in: blocks of memory backed by the paging file
// that every process of the user opening the same name shares, over POSIX shared memory.
#pragma once

#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Kernel.h"

#include <cstddef>
#include <cstdint>

namespace win32 {

inline constexpr uint32_t kPageReadOnly = 0x02;
inline constexpr uint32_t kPageReadWrite = 0x04;
inline constexpr uint32_t kFileMapWrite = 0x0002;
inline constexpr uint32_t kFileMapRead = 0x0004;
inline constexpr uint32_t kFileMapAllAccess = 0x000F001F;

// Makes a mapping of sizeHigh:sizeLow zero bytes backed by the paging file (file must be
// kInvalidHandleValue: mappings of files are not offered), or opens the mapping of that name when
// one exists, answering its handle with the last error kErrorAlreadyExists (its size is then the
// existing one's). A null name makes a mapping of this process alone. Names are those of the
// user's session: the shared-memory object is "/corvane-<uid>-<namespace>-<name>" (the namespace
// from the environment variable CORVANE_WIN32_NAMESPACE, read at each call, so that tests running
// at once keep apart), made with mode 0600. The object is removed when the last handle of every
// process is closed (a process that dies with a handle open leaves it until the name is made
// again). Null with kErrorInvalidParameter for a size of 0 or a file handle, kErrorAccessDenied
// when the object cannot be opened.
Handle CreateFileMappingA(Handle file, void* security, uint32_t protect, uint32_t sizeHigh, uint32_t sizeLow,
                          const char* name);

// Opens the existing mapping of that name; null with kErrorFileNotFound when there is none.
// access and inherit are not read.
Handle OpenFileMappingA(uint32_t access, bool inherit, const char* name);

// Maps `bytes` of the mapping from the offset (0: all of it) into this process: writes through one
// view are seen by every view of every process. The view stays valid after its handle is closed,
// until UnmapViewOfFile. Null with kErrorInvalidHandle for a handle that is not a mapping,
// kErrorInvalidParameter for a range outside it.
void* MapViewOfFile(Handle mapping, uint32_t access, uint32_t offsetHigh, uint32_t offsetLow, size_t bytes);

// Ends a view MapViewOfFile made; false with kErrorInvalidAddress for any other address.
bool UnmapViewOfFile(const void* address);

inline constexpr uint32_t kErrorInvalidAddress = 487;

} // namespace win32
