// Whole-file operations on file records: create (a file or a directory), delete, rename, exchange
// data, copy with progress and cancel, copy dates and attributes, and the read-only test. Results
// are the package's status codes or the emulation's platform codes, each failure reported once
// where it is found. Main thread only.
#pragma once

#include "foundation/frame/Export.h"

// Called after each step of a copy with the total bytes and the bytes of this step (64-bit values
// as low and high words) and the caller's value: 1 cancels the copy, 2 asks for no further calls,
// anything else goes on.
typedef int32_t (*FILE_CopyProgressProc)(uint32_t totalLow, uint32_t totalHigh, uint32_t stepLow,
                                         uint32_t stepHigh, void* user);

namespace elvast::file {

// Answers of FILE_CopyProgressProc.
inline constexpr int32_t kProgressCancel = 1;
inline constexpr int32_t kProgressQuiet = 2;

// Makes an empty file (or, with type -2, a directory, whose id is kept) where the file record
// names; keep 0 deletes an existing file first (a busy one is refused with 782 after message 44,
// one that cannot be deleted with its code after message 45); with keep 1 an existing file fails
// with the emulation's code. The file record then caches size 0 and the given type and creator.
int32_t Create(int32_t keep, int32_t type, int32_t creator, Handle spec);
// Deletes the file (782 while its data fork is open).
int32_t Delete(Handle spec);
// Renames the item within its directory (name at most 255 bytes); on failure the file record
// keeps the old name.
int32_t Rename(const char* name, Handle spec);
// Not carried out on this platform: the emulation's -4, reported.
int32_t ExchFileData(Handle a, Handle b);
// 5 after the report.
int32_t Duplicate();
// Copies the source's data into a new destination with the source's type and creator, moving at
// most min(step, the buffer's size) bytes a step through the memory of `buffer` (a library-heap
// handle) and calling progress (may be null) after each step. overwrite 0 refuses an existing
// destination; with overwrite an existing one must be of the source's type and is replaced.
// A destination that is the source itself (letter case aside) is refused like an existing one
// without overwrite. keepDates then copies times and attributes. 0; 2 for an invalid file record; 3 for a
// null or empty buffer or a step <= 0 (nothing made); 796 when progress cancelled; 795 for any other failure,
// reported by the failing step. A failed or cancelled copy deletes the destination it made (never one that
// was there before). cancelled (may be null) is 1 exactly for 796.
int32_t Copy(Handle source, Handle destination, FILE_CopyProgressProc progress, Handle buffer, int32_t step,
             void* user, uint8_t overwrite, uint8_t keepDates, Boolean* cancelled);
// Gives the destination the source's creation, last-access and last-write times and its attributes
// (nothing for two directories): 784 for a missing item, 1 for items of different types, 776 when
// either file cannot be opened, a Win32 error code when a time or attribute call fails.
int32_t SynchFiles(Handle source, Handle destination);
// locked := 1 when the file is read-only; a file whose attributes cannot be read (a missing one)
// is not locked and answers 0.
int32_t InqFileLocked(Handle spec, Boolean* locked);

} // namespace elvast::file
