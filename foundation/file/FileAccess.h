// Byte access to a file record's data fork (open with a permission, read, write, position, size,
// flush, close) and its resource fork, a resource file of the Toolbox emulation. Reads, writes and
// positioning first go to the file's buffer (FileBuffer.h) and take the direct path when it does not
// serve them. Results are the package's status codes or the emulation's platform codes, which pass
// through untranslated except in the fork functions. Main thread only.
#pragma once

#include "foundation/frame/Export.h"

namespace elvast::file {

// Permissions of the open functions: 1 read; 2 and 6 read and write (exclusive); 3 read and write
// when the file allows it, else read (FILE_InqPerm then answers 1).
inline constexpr int32_t kPermissionRead = 1;
inline constexpr int32_t kPermissionReadWrite = 2;
inline constexpr int32_t kPermissionBest = 3;
inline constexpr int32_t kPermissionReadWriteAlso = 6;
// Open flag bit 0: asynchronous use (kept only when asynchronous I/O is available for the file).
inline constexpr int32_t kOpenAsynchronous = 1;

// Size selectors: logical data, logical resource, physical data, physical resource, both logical,
// both physical.
inline constexpr int32_t kSizeData = 0;
inline constexpr int32_t kSizeResource = 1;

// Opens the data fork: 782 when it is open already, 3 for an unknown permission, else the platform
// code of a failed open (the file record then stays closed); on success the file's buffer is set
// up from its buffer-size setting.
int32_t OpenPlus(int32_t permission, int32_t flags, Handle spec);
int32_t Open(int32_t permission, Handle spec);
int32_t OpenForkWithPermissions(Handle spec, int32_t permission);
// Flushes and closes the data fork (783 when closed); a failed flush keeps it open. The buffer and
// asynchronous records are released in every case after the flush.
int32_t Close(Handle spec);
int32_t CloseFork(Handle spec);

// *count in: bytes wanted (or to write), out: bytes moved. A short read gives -39 after the report.
int32_t Read(Handle spec, int32_t* count, void* buffer);
int32_t NRead(Handle spec, int32_t count, void* buffer);
int32_t ReadFork(Handle spec, int32_t fork, int32_t* count, void* buffer);
int32_t Write(Handle spec, int32_t* count, const void* buffer);
int32_t NWrite(Handle spec, int32_t count, const void* buffer);
int32_t WriteFork(Handle spec, int32_t fork, const void* buffer, int32_t* count);

// The logical position (buffered data counted).
int32_t InqPos(Handle spec, int32_t* position);
int32_t InqForkPos(Handle spec, int32_t fork, int32_t* position);
// Modes: 0 stay, 1 from the start, 2 from the end (logical size), 3 from the current position.
int32_t SetPos(int32_t mode, int32_t offset, Handle spec);
int32_t SetForkPos(int32_t mode, int32_t offset, int32_t fork, Handle spec);

// Sizes by selector; selectors 0, 1 and 4 answer from the cached sizes when known.
int32_t InqSize(Handle spec, int32_t selector, int32_t* size);
// The 64-bit size from the file system (no resource forks here: selectors 1 and 3 answer 0); 776
// when the file cannot be found.
int32_t InqSizePlus(Handle spec, int32_t selector, uint64_t* size);
int32_t InqLargeSize(Handle spec, uint64_t* size);
int32_t SetSize(Handle spec, int32_t size);
int32_t SetForkSize(Handle spec, int32_t fork, int32_t size);
// Writes out buffered data (waiting first for an asynchronous write in flight) and forgets the
// cached sizes.
int32_t Flush(Handle spec);

// Opens the resource fork (permission 1 to 3; *create, when given, asks for an empty resource file
// to be made and is cleared when none was made) or counts one more open of an open one.
int32_t OpenResFile(int32_t permission, Boolean* create, Handle spec);
// Counts one open less; the last closes the resource file (781 for one opened outside the package,
// 783 when none is open).
int32_t CloseResFile(Handle spec);

// The direct steps under the buffer (no buffer involved, nothing restarted): at the file's real
// position, the platform code returned after the report ("reading from", "writing to", "setting
// position in", "getting position in").
int32_t DirectRead(Handle spec, int32_t* count, void* buffer);
int32_t DirectWrite(Handle spec, int32_t* count, const void* buffer);
int32_t DirectSetPos(Handle spec, int16_t mode, int32_t offset);
int32_t DirectInqPos(Handle spec, int32_t* position);

} // namespace elvast::file
