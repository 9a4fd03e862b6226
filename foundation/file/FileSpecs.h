// File records: handles to FILEp_SpecRec records made from locations, their validation and
// enter/leave bracket, disposal, names, locations, platform references, permission and the reset of
// what belongs to a name. Results are the package's status codes (0 success); every function checks
// the handle first and answers 2 after reporting a damaged record. Main thread only.
#pragma once

#include "foundation/file/FileTypes.h"

union CInfoPBRec;

namespace elvast::file {

// Routine numbers of the location codes reported here.
inline constexpr int32_t kRoutineNew = 1;
inline constexpr int32_t kRoutineDispose = 2;
inline constexpr int32_t kRoutineInqName = 34;
inline constexpr int32_t kRoutineInqPlatDepRef = 35;
inline constexpr int32_t kRoutineInqLocSpec = 51;
inline constexpr int32_t kRoutineInqPerm = 53;
inline constexpr int32_t kRoutineInqBestLoc = 86;
inline constexpr int32_t kRoutineCopyFlatLoc = 91;

// Name kinds of InqName.
inline constexpr int32_t kNameOnly = 0;
inline constexpr int32_t kFullPath = 1;
inline constexpr int32_t kVolumeName = 2;
// The catalogue message of a name too long for a record (over 255 bytes).
inline constexpr int32_t kMessageNameTooLong = 117;
// The cached file type of a directory.
inline constexpr int32_t kDirectoryType = -2;
// Room an InqName answer needs.
inline constexpr int32_t kNameTextSize = 260;
// The catalogue's id of the level above the volume roots (a root's parent), and the parent id of a
// volume's own file record.
inline constexpr int32_t kAboveRoots = 2;
inline constexpr int32_t kVolumeLevel = 1;

// A length-prefixed name as text (room for 256 bytes).
void NameText(const uint8_t* name, char* text);

// A length-prefixed name as text (room for 256 bytes).
void NameText(const uint8_t* name, char* text);

// The record of a valid handle (one the package made or initialised and has not disposed of, its
// master pointer set and both sentinels in place), else null. Other handles are not read.
FILEp_SpecRec* ValidRecord(Handle spec);
// The record, or null after reporting code 2 under the routine's number.
FILEp_SpecRec* CheckedRecord(int32_t routine, Handle spec);

// The bracket around every access to a record's identity fields: depth + 1, and on the way out the
// handle is checked against the library heap when the outermost access ends. Pairs nest.
class SpecAccess {
public:
    explicit SpecAccess(Handle spec);
    ~SpecAccess();
    SpecAccess(const SpecAccess&) = delete;
    SpecAccess& operator=(const SpecAccess&) = delete;

private:
    Handle spec_;
};

// Puts every field a name owns back to its start value: cached facts -1, forks closed, permissions
// and open flags 0 (the buffer size follows the buffering switch). Identity fields stay.
void ResetNameFacts(FILEp_SpecRec& record);

// Makes a file record from a location: exactly one of reinit (a caller-owned handle of room for
// a record) and out must be given (else 772, *out null). On failure the record is released (a
// caller-owned one only has its sentinels cleared) and *out is null.
int32_t New(const FILEp_FlatLoc* location, Handle reinit, Handle* out);
// Closes what the package opened, releases the record (a caller-owned one is only invalidated).
int32_t Dispose(Handle spec);

// Copies every byte, then points a self-contained location's name or path at the copy's own buffer;
// kinds other than 0 and 1 give 773 after the report (the bytes stay copied).
int32_t CopyFlatLoc(const FILEp_FlatLoc* source, FILEp_FlatLoc* destination);
// The same pointer repair in place; 0 for every kind.
int32_t UpdateFlatLoc(FILEp_FlatLoc* location);
// Writes kind 0 with volume, parent id and the name copied to where location->name points (room for
// 256 bytes); a non-zero form gives 780.
int32_t InqLocSpec(Handle spec, int32_t form, FILEp_FlatLoc* location);
// The same, the name put in the location's own buffer.
int32_t InqBestLoc(Handle spec, FILEp_FlatLoc* location);

// Kind 0: the item's name as text (after the last backslash when the stored name holds one); 1 its
// full path; 2 its volume's name. An unknown kind answers 0 and writes nothing. out needs
// kNameTextSize bytes.
int32_t InqName(Handle spec, int32_t kind, char* out);
// The separator of paths: the backslash.
int32_t InqSeparator(char* separator);
// Reference kinds 0 (data fork reference, int16), 3 (resource file reference, int16), 4 (directory
// id, int32; nothing for a file), 5 (volume, int16) and 6 (the emulation's FSSpec, made even for an
// item that does not exist yet); 783 for a closed fork, 784 for a directory whose id is unknown,
// 775 for an unknown kind.
int32_t InqPlatDepRef(Handle spec, int32_t kind, void* out);
// The type and creator lookup of a valid file record: from the cache, else (outermost lookup
// only) from the file system at the item's full path, else from the catalogue; a directory gets
// type -2 and its directory id. A catalogue failure is reported and returned.
int32_t LookUpTypeCreator(Handle spec);
// Asks the catalogue about the item itself (volume, parent id and name; index 0) into block, its
// ioNamePtr pointing at name (256 bytes, a copy of the item's name, which the answer replaces). A
// failure is reported ("finding file/dir info for") at the routine's location and returned.
int32_t AskCatalogueAboutItem(int32_t routine, const FILEp_SpecRec& record, uint8_t* name, CInfoPBRec* block);
// Whether a record whose type the lookup has filled names a volume root: a directory whose own id or
// parent id is 2 (the catalogue's level above the roots), or whose parent id is 1 (the volume level
// that the file records of a volume and of a path such as C:\ get, which the catalogue's ids never
// reach).
bool IsRootRecord(const FILEp_SpecRec& record);
// The same for a file record, its type looked up without reporting; an item that cannot be found
// is no root.
bool IsRootQuietly(Handle spec);
// The item's full path into out (kNameTextSize bytes): the emulation's path of its platform
// reference, else built from the catalogue up to the volume root; 774 past 255 characters.
int32_t FullPath(Handle spec, char* out);
// Forgets the cached type and creator and looks them up again: with exists, quietly, answering 0
// and whether the lookup succeeded; without, its status.
int32_t InqExist(Handle spec, Boolean* exists);
// The same for a location (a file record made and disposed of).
int32_t InqLocExist(const FILEp_FlatLoc* location, Boolean* exists);
// InqName of a location.
int32_t InqNameFromLoc(const FILEp_FlatLoc* location, int32_t kind, char* out);
// equal = 1 exactly when the full paths are the same bytes (letter case counts).
int32_t Compare(Handle a, Handle b, Boolean* equal);
// The lookup's answer; both outputs (either may be null) are written even when it fails.
int32_t InqFileType(Handle spec, int32_t* type, int32_t* creator);

// The permission of the open data fork (out may be null); 783 when it is closed.
int32_t InqPerm(Handle spec, int32_t* permission);

} // namespace elvast::file
