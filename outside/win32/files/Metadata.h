// What the file stand-in keeps beside host files (internal): attributes, creation times, streams.
#pragma once

#include "outside/win32/files/Files.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <time.h>

namespace win32::detail {

// 100-nanosecond units between 1601-01-01 and 1970-01-01.
inline constexpr int64_t kUnixEpochInFileTime = 116444736000000000;

FileTime ToFileTime(const struct timespec& time);
struct timespec ToTimespec(const FileTime& time);
uint64_t FileTimeValue(const FileTime& time);
FileTime MakeFileTime(uint64_t value);

// The Windows attribute word of a host file or folder: kFileAttributeDirectory from the type,
// read-only when no write bit is set, the rest as stored (files without stored bits are archive;
// a file with no bit at all answers kFileAttributeNormal).
uint32_t AttributesOf(const std::string& hostPath, const struct stat& st);
// Stores the attribute word: read-only as the write bits of the mode, the other storable bits
// (hidden, system, archive, temporary, offline, not indexed) beside the file. Answers 0 or a
// Windows error.
uint32_t StoreAttributes(const std::string& hostPath, const struct stat& st, uint32_t attributes);

// The creation time: as stored, else the host's birth time, else the modification time.
FileTime CreationTimeOf(const std::string& hostPath, const struct stat& st);
// AttributesOf and CreationTimeOf in one, with fewer looks at the host file when it keeps neither
// value beside it (most files): its extended attributes' names are listed first.
void AttributesAndCreationOf(const std::string& hostPath, const struct stat& st, uint32_t* attributes,
                             FileTime* creation);
// Stores the creation time; answers 0 or a Windows error.
uint32_t StoreCreationTime(const std::string& hostPath, const struct stat& st, const FileTime& time);

// The named streams (and, without extended attributes, the kept values) of a file live in a key
// folder named after its device and inode below the store folder (SetStreamStoreFolder). The store
// must be private to the user (PrivateHostFolder); a key folder records the identity of the file
// it was made for (birth time or inode generation), so that a folder left behind by a file that
// went away without the stand-in is not taken for a later file that reuses the inode.

// The key folder of the file at hostPath with status st. It may not exist; a key folder made for
// an earlier file of the same inode is discarded first. "" when the store is not private (the
// file then has no streams). `present`, when given, tells whether the folder was there (no stream
// of the file can be found then).
std::string StreamFolderOf(const std::string& hostPath, const struct stat& st, bool* present = nullptr);
// Makes the store when missing, and the key folder exclusively, recording the file's identity; a
// key folder found made for an earlier file is emptied and made again. Answers 0 or a Windows error
// (kErrorAccessDenied when the store or the key folder is not a private folder of the user).
uint32_t MakeStreamFolder(const std::string& hostPath, const struct stat& st);
// Drops a file's named streams and kept data; called when the file goes away.
void RemoveStreamFolder(const struct stat& st);
// The key folders this process makes are dropped when it ends (or the stand-in is unloaded) where their
// file is no longer where it was: deleted, or moved by the host outside the file calls (whose own moves
// are told here, a folder's for every file below it). A folder another process made again meanwhile
// stays.
void MovedHostEntry(const std::string& from, const std::string& to);

// Bytes of the files below a host folder (its own device only), for drive capacities.
uint64_t BytesBelow(const std::string& folder);

} // namespace win32::detail
