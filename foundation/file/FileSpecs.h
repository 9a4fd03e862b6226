// File specifications: handles to FILEp_SpecRec records made from locations, their validation and
// enter/leave bracket, disposal, names, locations, platform references, permission and the reset of
// what belongs to a name. Results are the package's status codes (0 success); every function checks
// the handle first and answers 2 after reporting a damaged record. Main thread only.
#pragma once

#include "foundation/file/FileTypes.h"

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
// Room an InqName answer needs.
inline constexpr int32_t kNameTextSize = 260;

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

// Makes a specification from a location: exactly one of reinit (a caller-owned handle of room for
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

// Kind 0: the item's name as text (after the last backslash when the stored name holds one); an
// unknown kind answers 0 and writes nothing. out needs kNameTextSize bytes.
int32_t InqName(Handle spec, int32_t kind, char* out);
// The separator of paths: the backslash.
int32_t InqSeparator(char* separator);
// Reference kinds 0 (data fork reference, int16), 3 (resource file reference, int16) and 5 (volume,
// int16); 783 for a closed fork, 775 for an unknown kind.
int32_t InqPlatDepRef(Handle spec, int32_t kind, void* out);
// The permission of the open data fork (out may be null); 783 when it is closed.
int32_t InqPerm(Handle spec, int32_t* permission);

} // namespace elvast::file
