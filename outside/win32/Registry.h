// Registry of the Windows kernel stand-in: keys and typed values of the current user (and the machine), kept
// in one text file per hive.
#pragma once

#include "outside/win32/files/FileErrors.h"

#include <cstdint>

namespace win32 {

// An open key. Handles come from RegCreateKeyA and RegOpenKeyExA and are given back with
// RegCloseKey; a closed or made-up handle is refused with kErrorInvalidHandle.
struct RegistryKey;
using HKey = RegistryKey*;

// The predefined roots; always open, closing them does nothing.
inline const HKey kHKeyCurrentUser = reinterpret_cast<HKey>(uintptr_t{0x80000001});
inline const HKey kHKeyLocalMachine = reinterpret_cast<HKey>(uintptr_t{0x80000002});
inline const HKey kHKeyClassesRoot = reinterpret_cast<HKey>(uintptr_t{0x80000000});

// Value types.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegDwordBigEndian = 5;
inline constexpr uint32_t kRegMultiSz = 7;
inline constexpr uint32_t kRegQword = 11;

// Access rights of an opened key. Only setting values and creating sub-keys are checked.
inline constexpr uint32_t kKeyQueryValue = 0x0001;
inline constexpr uint32_t kKeySetValue = 0x0002;
inline constexpr uint32_t kKeyCreateSubKey = 0x0004;
inline constexpr uint32_t kKeyRead = 0x00020019;
inline constexpr uint32_t kKeyWrite = 0x00020006;
inline constexpr uint32_t kKeyAllAccess = 0x000F003F;

// Codes of the registry calls beyond those of FileErrors.h.
inline constexpr uint32_t kErrorBadPathname = 161;
inline constexpr uint32_t kErrorMoreData = 234;
inline constexpr uint32_t kErrorNoMoreItems = 259;
inline constexpr uint32_t kErrorCantOpen = 1011;  // the hive cannot be read
inline constexpr uint32_t kErrorCantWrite = 1013; // the hive cannot be written
inline constexpr uint32_t kErrorKeyDeleted = 1018;

// Where the hives live: the host folder named by the environment variable CORVANE_WIN32_REGISTRY,
// read on every call, else /tmp/corvane-win32-registry-<uid>. Each hive is one text file there
// ("HKEY_CURRENT_USER.hive", "HKEY_LOCAL_MACHINE.hive",
// "HKEY_CLASSES_ROOT.hive"), read at every call and replaced whole
// (through a temporary file and a rename) by every change, so a reader never sees half a file; a
// value set to the type and bytes the file holds for it already is no change, and leaves the file as
// it is.
// A missing file is an empty hive; lines of a damaged file that cannot be read are skipped.
// The folder holds one user's settings: it is made with mode 0700 (its parents as needed) and must
// be a real folder of the user closed to group and others (PrivateHostFolder); any other folder,
// and a hive file that is a link, is neither read (kErrorCantOpen) nor written (kErrorCantWrite).
// Calls of one process are serialised; two processes changing one hive at the same time may
// lose one of the changes.
//
// Key names, value names and the data of kRegSz, kRegExpandSz and kRegMultiSz values are host text in
// the hive files (UTF-8), so that a hive reads the same whatever the code page and may be written by
// hand; the calls take and give them in the ANSI code page, converted once at the call. A text of the
// hive with a letter the code page lacks is refused where a call would give it (RegQueryValueExA,
// RegEnumValueA, RegEnumKeyExA answer kErrorNoUnicodeTranslation for it and say it on the debug
// output, as detail::RefuseHostText in files/WinPath.h does). Data of a string type that is no text of
// the code page (a double-byte character cut in two) would not come back whole through host text: it is
// kept as given, and given back so. Other types are bytes, kept as given.
//
// Key paths are names separated by single backslashes, each 1 to 255 bytes of host text; an empty name (a
// leading, doubled or trailing backslash) gives kErrorBadPathname. Key and value names compare
// without regard to ASCII letter case and keep the case they were created with.

// Creates the key and any missing key above it, or opens it when it exists, with all access.
// subKey null or empty opens key itself again. Answers 0 and the handle in *result.
uint32_t RegCreateKeyA(HKey key, const char* subKey, HKey* result);

// Opens an existing key (one trailing backslash after the last name is ignored); kErrorFileNotFound
// when it does not exist, kErrorCantOpen when the hive
// cannot be read. options is not read. A handle opened without kKeySetValue cannot set values,
// one without kKeyCreateSubKey cannot create sub-keys (kErrorAccessDenied).
uint32_t RegOpenKeyExA(HKey key, const char* subKey, uint32_t options, uint32_t access, HKey* result);

// Reads a value (null or empty name: the key's default value). type (may be null) receives the
// type. With data null, *dataSize (may then be null) receives the size. Otherwise dataSize must
// not be null: when *dataSize is below the value's size the call answers kErrorMoreData with the
// size in *dataSize and leaves data alone; else the bytes are copied and *dataSize is their
// count. kErrorFileNotFound for a missing value. reserved is not read.
uint32_t RegQueryValueExA(HKey key, const char* valueName, uint32_t* reserved, uint32_t* type, uint8_t* data,
                          uint32_t* dataSize);

// Creates or replaces a value with dataSize bytes of any type (the bytes are kept as given, the text of
// a string type as host text).
// reserved is not read; data may be null only when dataSize is 0 (else kErrorInvalidParameter).
uint32_t RegSetValueExA(HKey key, const char* valueName, uint32_t reserved, uint32_t type,
                        const uint8_t* data, uint32_t dataSize);

// Deletes one value of the key (null or empty name: the default value). kErrorFileNotFound when it
// does not exist, kErrorAccessDenied for a handle opened without kKeySetValue.
uint32_t RegDeleteValueA(HKey key, const char* valueName);

// Deletes the key subKey below key (null or empty: key itself) with its values and every key below
// it. kErrorFileNotFound when it does not exist, kErrorAccessDenied for a hive's root. Handles open
// on deleted keys stay open; their value calls then answer kErrorKeyDeleted.
uint32_t RegDeleteTreeA(HKey key, const char* subKey);

// Deletes the key subKey below key (null or empty: key itself) with its values, when it has no sub-key:
// kErrorAccessDenied when it has one, and for a hive's root; kErrorFileNotFound when it does not exist.
uint32_t RegDeleteKeyA(HKey key, const char* subKey);

// Reads the name of sub-key number `index` of the key (its direct sub-keys, in the order they were
// made) into `name` (room for *nameSize bytes with the closing zero; *nameSize receives the name's
// length without it). kErrorNoMoreItems past the last sub-key; kErrorMoreData, nothing copied, when
// the name does not fit. Keys have no class here: a class buffer (may be null) receives "" and
// *classSize 0. reserved and lastWriteTime are not read or written.
uint32_t RegEnumKeyExA(HKey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* reserved,
                       char* className, uint32_t* classSize, void* lastWriteTime);

// Reads value number `index` of the key (in the order the values were created): its name into
// `valueName` (room for *valueNameSize bytes with the closing zero; *valueNameSize receives the
// name's length without it) and its type and data as RegQueryValueExA gives them (type, data and
// dataSize may be null). kErrorNoMoreItems past the last value; kErrorMoreData, nothing copied, when
// the name or the data does not fit. reserved is not read.
uint32_t RegEnumValueA(HKey key, uint32_t index, char* valueName, uint32_t* valueNameSize, uint32_t* reserved,
                       uint32_t* type, uint8_t* data, uint32_t* dataSize);

// Gives back a handle; 0, or kErrorInvalidHandle for a handle that is not open.
uint32_t RegCloseKey(HKey key);

// Change sets: between RegBeginChangeSet and the matching RegEndChangeSet (sets nest; process-wide,
// not per thread) changes go into the hives this process keeps and are read back from there, and
// each changed hive file is written once, whole, when the outermost set ends, instead of at every
// change (registering a module makes about a thousand). A change whose folder cannot hold the hive
// still fails at once (kErrorCantWrite). RegEndChangeSet answers 0, kErrorCantWrite when a hive could
// not be written or its held-back changes were dropped, its hive having been read from another
// registry folder meanwhile (its changes are then lost, as after a failed change outside a set), or
// kErrorInvalidParameter without an open set. Until then other processes see the hive files as they
// were; a hive that a set changed is not read again from its file before the set ends, when its file
// is replaced whole (a change another process made to it meanwhile is lost).
void RegBeginChangeSet();
uint32_t RegEndChangeSet();

} // namespace win32
