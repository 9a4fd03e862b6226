// File types and creators from names: the package's extension table, the mapping routines its user
// registers, the lookup that consults both, and setting an item's type. Process-wide state; main
// thread only. Results are the package's status codes.
#pragma once

#include "foundation/frame/Export.h"

namespace elvast::file {

// A mapping routine: given the item's name and its extension (with the full stop, lower case), it
// sets *found to take the lookup over, writing *type and *creator itself (and, when spec is not
// null, it may store them in that file record). Its result is ignored.
typedef int32_t (*FILE_FiletypeMapProc)(void* user, Handle spec, const char* name, const char* ext,
                                        int32_t* type, int32_t* creator, Boolean* found);

// Capacities of the extension table and of the routine slots.
inline constexpr int32_t kMostExtensionEntries = 128;
inline constexpr int32_t kMostMapRoutines = 32;
// Longest extension text an entry keeps, in bytes.
inline constexpr int32_t kLongestMappedExtension = 8;

// Appends an entry (the first 8 bytes of ext, whole characters, in lower case; with or without its
// full stop) giving type and, unless creator is 0, creator. Entries are never removed; a later entry
// for the same extension wins. An empty or null ext adds nothing (0). The table (2560 bytes) is
// allocated on first use: 4 when that fails. 10 after the report when 128 entries are present.
int32_t AddExtensionMap(const char* ext, int32_t type, int32_t creator);
// Stores the pair in the first free slot (0); 10 after the report when all 32 are used.
int32_t AddFiletypeMapFunc(FILE_FiletypeMapProc routine, void* user);
// Frees the first slot holding exactly the pair; a pair not present is warned about. Always 0.
int32_t RemoveFiletypeMapFunc(FILE_FiletypeMapProc routine, void* user);

// The extension lookup: once any routine was ever registered, the routines from the last slot to the
// first (the first to set found ends it); then the table from the newest entry to the oldest. A
// table match writes its type (and its creator unless that is 0) to the outputs and, when spec is
// a valid file record, to its cached type and creator. found is 1 when something answered;
// outputs not answered keep what they held. Always 0.
int32_t MapExtension(const char* name, const char* ext, Handle spec, int32_t* type, int32_t* creator,
                     Boolean* found);
// The lookup for a valid file record's name (InqName kind 0), its answer stored as the
// record's cached type and creator. Nothing for a name without an extension.
void MapRecordExtension(Handle spec);
// The lookup for a name's extension, without a file record; a name without a full stop (or null)
// answers found 0 without consulting anything. Outputs may be null.
int32_t InqFileTypeFromName(const char* name, int32_t* type, int32_t* creator, Boolean* found);

// Writes type and creator into the item's finder information: 769 for a directory; otherwise the
// platform's answer (on this platform the write is not carried out: -4 after the report, and the
// cached type and creator stay).
int32_t SetFileType(int32_t type, int32_t creator, Handle spec);

// Tests only, before U_Death (which takes the library heap that holds the table): the table is freed
// and forgotten and every routine slot emptied; the registration flag stays, as it does for the
// process.
void ForgetTypeMapForTesting();

} // namespace elvast::file
