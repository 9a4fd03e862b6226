// File calls of the Windows stand-in over POSIX: names, searches, opens, reads, writes and times.
//
// Paths: "X:\..." on a mapped drive (Drives.h), '/' or '\', relative to the current folder, or
// with the "\\?\" prefix, which skips all normalisation ("." and "..", '/', empty names and the
// characters <>:"|?* give kErrorInvalidName). Names are matched without regard to case and keep
// the case they were created with; no 8.3 short names exist. On drives with kFileNamedStreams a
// name may end with ":stream" to reach a named stream of the file.
//
// A host symbolic link is a reparse point: its attributes (and its found entry) are those of its
// target with kFileAttributeReparsePoint added; opening it, and any path that passes through it,
// follows it; DeleteFile (a link to a file) and RemoveDirectory (a link to a folder) remove the
// link and leave the target alone. A link whose target is missing is not seen at all, except that
// DeleteFile removes it.
#pragma once

#include "outside/win32/files/Kernel.h"

#include <cstdint>

namespace win32 {

// Longest path the calls take without the "\\?\" prefix, terminator included; the size of
// the name of a found entry.
inline constexpr uint32_t kMaxPath = 260;

// Attribute bits.
inline constexpr uint32_t kFileAttributeReadonly = 0x00000001;
inline constexpr uint32_t kFileAttributeHidden = 0x00000002;
inline constexpr uint32_t kFileAttributeSystem = 0x00000004;
inline constexpr uint32_t kFileAttributeDirectory = 0x00000010;
inline constexpr uint32_t kFileAttributeArchive = 0x00000020;
inline constexpr uint32_t kFileAttributeNormal = 0x00000080;
inline constexpr uint32_t kFileAttributeTemporary = 0x00000100;
inline constexpr uint32_t kFileAttributeReparsePoint = 0x00000400; // a host symbolic link
inline constexpr uint32_t kFileAttributeOffline = 0x00001000;
inline constexpr uint32_t kFileAttributeNotContentIndexed = 0x00002000;
inline constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// Access, sharing, creation and flag words of CreateFile.
inline constexpr uint32_t kGenericRead = 0x80000000;
inline constexpr uint32_t kGenericWrite = 0x40000000;
inline constexpr uint32_t kFileShareRead = 0x00000001;
inline constexpr uint32_t kFileShareWrite = 0x00000002;
inline constexpr uint32_t kFileShareDelete = 0x00000004;
inline constexpr uint32_t kCreateNew = 1;
inline constexpr uint32_t kCreateAlways = 2;
inline constexpr uint32_t kOpenExisting = 3;
inline constexpr uint32_t kOpenAlways = 4;
inline constexpr uint32_t kTruncateExisting = 5;
inline constexpr uint32_t kFileFlagWriteThrough = 0x80000000;
inline constexpr uint32_t kFileFlagOverlapped = 0x40000000;
inline constexpr uint32_t kFileFlagNoBuffering = 0x20000000;
inline constexpr uint32_t kFileFlagRandomAccess = 0x10000000;

// File pointer origins, and the answers of the 32-bit calls on failure.
inline constexpr uint32_t kFileBegin = 0;
inline constexpr uint32_t kFileCurrent = 1;
inline constexpr uint32_t kFileEnd = 2;
inline constexpr uint32_t kInvalidSetFilePointer = 0xFFFFFFFF;
inline constexpr uint32_t kInvalidFileSize = 0xFFFFFFFF;

// A time in 100-nanosecond units since 1601-01-01 00:00:00 UTC, in two 32-bit halves.
struct FileTime {
    uint32_t lowDateTime = 0;
    uint32_t highDateTime = 0;
};

// One found entry of FindFirstFile/FindNextFile. The size is in two 32-bit halves; the short
// name is always empty.
struct FindDataA {
    uint32_t fileAttributes = 0;
    FileTime creationTime;
    FileTime lastAccessTime;
    FileTime lastWriteTime;
    uint32_t fileSizeHigh = 0;
    uint32_t fileSizeLow = 0;
    uint32_t reserved0 = 0;
    uint32_t reserved1 = 0;
    char fileName[kMaxPath] = {};
    char alternateFileName[14] = {};
};
struct FindDataW {
    uint32_t fileAttributes = 0;
    FileTime creationTime;
    FileTime lastAccessTime;
    FileTime lastWriteTime;
    uint32_t fileSizeHigh = 0;
    uint32_t fileSizeLow = 0;
    uint32_t reserved0 = 0;
    uint32_t reserved1 = 0;
    char16_t fileName[kMaxPath] = {};
    char16_t alternateFileName[14] = {};
};

// The record of one overlapped read or write, owned by the caller until it completes. internal
// holds kStatusPending while the operation is in flight, then the Windows error code of its
// outcome (0 for success); internalHigh the bytes transferred. The stand-in writes both
// atomically; callers read them through GetOverlappedResult.
inline constexpr uintptr_t kStatusPending = 0x103;
struct Overlapped {
    uintptr_t internal = 0;
    uintptr_t internalHigh = 0;
    uint32_t offset = 0;
    uint32_t offsetHigh = 0;
    Handle event = nullptr; // set when the operation completes; may be null
};

// How overlapped reads and writes on handles opened with kFileFlagOverlapped complete.
enum class OverlappedCompletion {
    Immediate, // at once, on the calling thread: the call succeeds and sets the event
    Deferred,  // the call fails with kErrorIoPending; another thread completes it
    Held,      // like Deferred, but completions wait until the mode changes again
};
// Process-wide; Immediate at start. Leaving Held releases the waiting completions.
void SetOverlappedCompletion(OverlappedCompletion mode);
// Makes every overlapped write take at most mostBytes of its data and succeed with that count, as
// a device that accepts less than it is given does; 0 (the start state) takes all. Process-wide,
// for tests of callers' short-write paths.
void SetShortOverlappedWritesForTesting(uint32_t mostBytes);
// With on set, a write of nothing but zero bytes that starts at or past the end of its file only
// moves the end (the host file gets a hole, which reads as zeros) instead of storing the zeros, so
// that a test writes files of many gigabytes that take no disk. Process-wide; off at start.
void SetZeroBlocksAsHolesForTesting(bool on);
// A search of a folder without regard to case keeps the folder's names while the folder is unchanged,
// but only for a folder whose last change lies a second or more in the past (its times then tell any
// later change). With on set, every folder searched is kept at once, so that a test can set a folder's
// modification time and see a search answered from the kept names. Process-wide; off at start.
void SetFolderNamesKeptAtOnceForTesting(bool on);
// What WriteFile has been asked for since the process started: the calls (failed ones counted), the
// length of the latest and all the lengths together. Process-wide, for tests that count the writes a
// caller makes.
struct WriteFileCalls {
    uint64_t count = 0;
    uint32_t lastLength = 0;
    uint64_t bytes = 0; // the lengths asked for, summed
};
WriteFileCalls WriteFileCallsForTesting();
// With error non-zero, CopyFileRange's kernel calls answer as a host kernel that met that errno would:
// no clone is tried, and each call moves the first afterBytes bytes of its range at most, then meets
// the error (EXDEV, EOPNOTSUPP, ENOSYS: the host cannot copy between the files, kErrorNotSupported;
// ENOSPC, EIO: a failure, its Windows error). 0 puts the kernel's own answers back. Process-wide;
// none at start.
void SetKernelCopyFailureForTesting(int error, uint64_t afterBytes);

// Attributes of a file, folder or named stream (the file's); kInvalidFileAttributes with the
// last error when it cannot be found. Files with no other bit answer kFileAttributeNormal.
uint32_t GetFileAttributesA(const char* path);
uint32_t GetFileAttributesW(const char16_t* path);
// Sets read-only, hidden, system, archive, temporary, offline and not-indexed; other bits are
// ignored and kFileAttributeNormal alone clears them all. Read-only is enforced by this
// stand-in (writes, deletes and write opens give kErrorAccessDenied) whatever the host account.
bool SetFileAttributesA(const char* path, uint32_t attributes);
bool SetFileAttributesW(const char16_t* path, uint32_t attributes);

// Starts a search. The last name of pattern may hold the wildcards '*' and '?' ("*.*" matches
// every name); a folder other than a drive root also lists "." and "..". Names come in the order
// of their upper-case forms, from a snapshot taken here; named streams are never listed, but a
// "file:stream" pattern finds the stream itself (its size, the file's times and attributes).
// kInvalidHandleValue with kErrorFileNotFound when nothing matches, kErrorPathNotFound when the
// folder is missing. The A forms give names in the ANSI code page and leave out every entry whose name
// holds a letter the code page lacks (a narrow caller could not name it), saying it on the debug output
// (files/WinPath.h, RefuseHostText); when only such entries match, FindFirstFileA fails with
// kErrorFileNotFound.
Handle FindFirstFileA(const char* pattern, FindDataA* data);
Handle FindFirstFileW(const char16_t* pattern, FindDataW* data);
// The next entry; false with kErrorNoMoreFiles at the end.
bool FindNextFileA(Handle search, FindDataA* data);
bool FindNextFileW(Handle search, FindDataW* data);
bool FindClose(Handle search);

// Creates a folder; kErrorAlreadyExists when a file or folder of that name (in any case)
// exists, kErrorPathNotFound when its parent is missing. securityAttributes is not read.
bool CreateDirectoryA(const char* path, const void* securityAttributes);
bool CreateDirectoryW(const char16_t* path, const void* securityAttributes);
// Removes an empty folder: kErrorDirNotEmpty, kErrorDirectory on a file, kErrorAccessDenied on a
// read-only folder or a drive root, kErrorSharingViolation for the current folder. A link to a
// folder is removed itself, whatever its target holds.
bool RemoveDirectoryA(const char* path);
bool RemoveDirectoryW(const char16_t* path);
// Deletes a file or a named stream, and with a file its named streams: kErrorAccessDenied for a
// folder or a read-only file, kErrorSharingViolation while it is open without kFileShareDelete.
// A link to a file is deleted itself; its target, and the target's streams, stay.
bool DeleteFileA(const char* path);
bool DeleteFileW(const char16_t* path);
// Flag of MoveFileEx: a file may take the place of an existing file.
inline constexpr uint32_t kMoveFileReplaceExisting = 0x00000001;

// Moves or renames a file or folder within one drive, keeping its named streams. Flags 0 or
// kMoveFileReplaceExisting are taken (no copying), other flags give kErrorInvalidParameter.
// Without the flag a target that exists gives kErrorAlreadyExists, unless it is the source itself
// in another case (a rename of the case only). With it, a file replaces an existing target file
// in one step (a host rename over it): every opener sees the old file or the new one, never
// neither nor a mix. The replaced file's named streams go with it, and the entry keeps the name it
// had (its case). A target that is a folder, a read-only file, or a file open through any handle,
// and a folder as the source of a replace, give kErrorAccessDenied and change nothing. Either way
// another drive gives kErrorNotSameDevice and an open source kErrorSharingViolation.
bool MoveFileExA(const char* from, const char* to, uint32_t flags);
bool MoveFileExW(const char16_t* from, const char16_t* to, uint32_t flags);

// What tells whether a folder changed: its identity and its modification and status-change times.
// settled is set only where those times tell every later change, by the rule the kept folder names of
// searches without regard to case go by (a folder on a file system that stamps each change, whose last
// change lies a second or more before the stamp was taken, or any folder while
// SetFolderNamesKeptAtOnceForTesting is on). Two stamps of the same folder that are both settled and
// equal show that nothing was made, removed or renamed in it between them.
struct FolderStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;
    int64_t changedSeconds = 0;
    int64_t changedNanoseconds = 0;
    bool settled = false;
    bool operator==(const FolderStamp&) const = default;
};
// Whether the path names an existing folder (a drive's root included); then fills the stamp. False for
// a file, a missing or bad path, with the stamp reset.
bool GetFolderStamp(const char* path, FolderStamp* stamp);
// Whether the path names a host symbolic link whose target is missing, which every other call here
// takes for no entry (only a delete reaches it). False for a bad path, a named stream and any other entry.
bool IsDanglingLink(const char* path);

// Copies a file's bytes to another file, which is made or, unless failIfExists, replaced; false with
// the last error of the open, read or write that failed (a partly written target stays). The host's
// kernel copies them (CopyFileRange) where it can; the bytes pass through memory here otherwise.
bool CopyFileA(const char* from, const char* to, bool failIfExists);

// What CopyFileRange moved: the bytes that arrived, and how many of them the destination now shares
// with the source (a clone of the host file system's extents, written nowhere).
struct FileRangeCopy {
    uint64_t copied = 0;
    uint64_t cloned = 0;
};
// The host kernel's copy of `bytes` bytes of the open file `from`, at fromOffset, into the open file
// `to` at toOffset (which grows where the range ends past its end); neither file pointer moves and
// the bytes never pass through this process's memory. Where the host file system shares extents
// between files, the part of the range whose offsets and length are whole blocks of it becomes a
// clone (no byte written); the rest is the kernel's file copy. Fewer bytes arrive only where the
// source ends first (result->copied says how many). For a stand-in extension of the file calls, as
// Windows' own copy of a file goes through the file system rather than the caller.
// False with the last error: kErrorInvalidHandle for a handle that is no file's, kErrorAccessDenied
// without read access to `from` or write access to `to`, kErrorInvalidParameter for offsets past what
// a host file holds, kErrorDiskFull when the growth would pass the drive's capacity and
// kErrorFileTooLarge past the process's file-size limit (both before anything is copied, as WriteFile
// answers them), kErrorNotSupported where the kernel or the file systems cannot copy between the two
// files (the caller moves the bytes itself then), or the error the kernel's copy met (a full disk),
// with what arrived before it in *result (may be null).
bool CopyFileRange(Handle from, uint64_t fromOffset, Handle to, uint64_t toOffset, uint64_t bytes,
                   FileRangeCopy* result);

// Opens or creates a file or named stream, or opens a drive's volume as "\\.\X:" for
// DeviceIoControl (DeviceControl.h). access is kGenericRead and/or kGenericWrite; share says what
// other opens may do at the same time (a conflict gives kErrorSharingViolation). A folder gives
// kErrorAccessDenied. New files take the attribute bits of flagsAndAttributes; with
// kFileFlagOverlapped, reads and writes need an Overlapped record. Reads keep the last-access
// time. When creationDisposition is kCreateAlways or kOpenAlways and the file existed, the call
// succeeds with the last error kErrorAlreadyExists. securityAttributes and templateFile are not
// read. Answers kInvalidHandleValue with the last error on failure.
Handle CreateFileA(const char* path, uint32_t access, uint32_t share, const void* securityAttributes,
                   uint32_t creationDisposition, uint32_t flagsAndAttributes, Handle templateFile);
Handle CreateFileW(const char16_t* path, uint32_t access, uint32_t share, const void* securityAttributes,
                   uint32_t creationDisposition, uint32_t flagsAndAttributes, Handle templateFile);

// Writes "<folder>\<up to 3 prefix characters><hex number>.TMP" into buffer (260 bytes). With
// unique 0 the numbers are tried from a process-wide counter until a new file of that name can be
// made (it is made, empty, and closed) and the number used is answered; a nonzero unique is used
// as given (its low 16 bits) and nothing is made. Answers 0 with the last error for a null
// argument (kErrorInvalidParameter), a name longer than 259 bytes (kErrorFilenameExcedRange),
// a folder that is missing, or when every number is taken (kErrorFileExists).
uint32_t GetTempFileNameA(const char* folder, const char* prefix, uint32_t unique, char* buffer);

// Reads up to length bytes. Without an Overlapped record: at the file pointer, which advances;
// at the end of the file the call succeeds with 0 bytes. With one: at its offset. On a handle
// opened with kFileFlagOverlapped the event of the record is cleared first; an immediate success
// sets it and stores the count, the end of the file fails with kErrorHandleEof without setting
// the event, and a deferred completion (SetOverlappedCompletion) fails with kErrorIoPending.
// bytesRead may be null for overlapped calls.
bool ReadFile(Handle file, void* buffer, uint32_t length, uint32_t* bytesRead, Overlapped* overlapped);
// Writes the same way (no end-of-file case); kErrorDiskFull when the drive's capacity is reached.
bool WriteFile(Handle file, const void* buffer, uint32_t length, uint32_t* bytesWritten,
               Overlapped* overlapped);
// Called with the outcome of a WriteFileEx: the Windows error code (0 for success), the bytes
// written and the caller's record.
using OverlappedCompletionRoutine = void (*)(uint32_t errorCode, uint32_t bytesTransferred,
                                             Overlapped* overlapped);
// Starts a write at the record's offset on a handle opened with kFileFlagOverlapped (another
// handle: kErrorInvalidParameter) and answers true; the record's event is not touched. When the
// write is done (at once or later, as SetOverlappedCompletion says) the routine is queued to the
// calling thread and runs there in its next alertable wait (Sync.h), never before; a failed write
// reports its error through the routine. False with the last error, and no routine, for a bad
// handle, no write access or a null record or routine. The record and the buffer belong to the
// write until the routine has run.
bool WriteFileEx(Handle file, const void* buffer, uint32_t length, Overlapped* overlapped,
                 OverlappedCompletionRoutine routine);
// The outcome of an overlapped operation: waits for it when wait is true (on the record's event
// when there is one), else fails with kErrorIoIncomplete while it is in flight. A failed
// operation answers false with its error (kErrorHandleEof at the end of the file);
// bytesTransferred receives the count in every case.
bool GetOverlappedResult(Handle file, Overlapped* overlapped, uint32_t* bytesTransferred, bool wait);

// What kind of program a file is: kScs32BitBinary for a file that starts with "MZ" and whose 32-bit
// little-endian word at 0x3C points at "PE\0\0" inside the file. False with kErrorBadExeFormat for
// any other readable file, with the open error for a missing or unreadable one.
inline constexpr uint32_t kScs32BitBinary = 0;
bool GetBinaryTypeA(const char* path, uint32_t* binaryType);

// Moves the file pointer by a signed distance from an origin: the low half in distanceLow and,
// when distanceHigh is not null, the high half in *distanceHigh (which receives the new high
// half). Answers the new low half; kInvalidSetFilePointer with the last error on failure
// (kErrorNegativeSeek before the start), leaving the last error untouched on success.
uint32_t SetFilePointer(Handle file, int32_t distanceLow, int32_t* distanceHigh, uint32_t origin);
// The same with a 64-bit distance; newPosition may be null.
bool SetFilePointerEx(Handle file, int64_t distance, int64_t* newPosition, uint32_t origin);
// Cuts or extends the file to the file pointer (write access needed).
bool SetEndOfFile(Handle file);
// The size: the low half answered, the high half in *sizeHigh (may be null). On failure answers
// kInvalidFileSize and sets the last error; on success the last error is not touched.
uint32_t GetFileSize(Handle file, uint32_t* sizeHigh);
// Writes the file's data through to the disk (write access needed).
bool FlushFileBuffers(Handle file);
// The creation, last-access and last-write times of an open file (each output may be null), as a
// search finds them.
bool GetFileTime(Handle file, FileTime* creationTime, FileTime* lastAccessTime, FileTime* lastWriteTime);
// Sets the times that are given (null, or a time of 0, leaves one alone); needs write access.
// The creation time is kept by this stand-in, the others are the host file's times.
bool SetFileTime(Handle file, const FileTime* creationTime, const FileTime* lastAccessTime,
                 const FileTime* lastWriteTime);

// What GetFileInformationByHandle tells of an open file. The volume serial number and the file
// index together name the file: two paths that reach the same file (other spellings, "." and
// "..", links, two letters mapped to one host folder) give the same pair. Here the serial number
// is the host device's number folded to 32 bits and the index the host inode.
struct ByHandleFileInformation {
    uint32_t fileAttributes = 0;
    FileTime creationTime;
    FileTime lastAccessTime;
    FileTime lastWriteTime;
    uint32_t volumeSerialNumber = 0;
    uint32_t fileSizeHigh = 0;
    uint32_t fileSizeLow = 0;
    uint32_t numberOfLinks = 0;
    uint32_t fileIndexHigh = 0;
    uint32_t fileIndexLow = 0;
};
// Fills info for an open file (any access, an open for attributes alone too).
bool GetFileInformationByHandle(Handle file, ByHandleFileInformation* info);

} // namespace win32
