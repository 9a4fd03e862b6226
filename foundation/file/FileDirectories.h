// Directories, volumes and dates of the FILE package: parents and roots, directory items by index
// and by name, volumes and their free space, item dates and the two date forms. Results are the
// package's status codes (0 success); a function that takes a file record checks it first (2).
// Main thread only.
#pragma once

#include "foundation/frame/Export.h"

namespace elvast::file {

// Seconds since 1 January 1904, 00:00:00, by the emulated clock and calendar (local time).
using DateValue = uint32_t;

// A date record exchanged with callers: 9 bytes at fixed offsets, read and written byte by byte.
// The year is a 16-bit value, least significant byte first; the day of the week counts from 0
// (1 January 1904 is 0). Read back, every field is taken as signed.
struct DateSpec {
    uint8_t bytes[9];
};
static_assert(sizeof(DateSpec) == 9, "the caller's date record");
inline constexpr int kDateSecond = 0;
inline constexpr int kDateMinute = 1;
inline constexpr int kDateHour = 2;
inline constexpr int kDateDay = 3;   // 1 to 31
inline constexpr int kDateMonth = 4; // 1 to 12; byte 5 is not used
inline constexpr int kDateYear = 6;  // two bytes
inline constexpr int kDateDayOfWeek = 8;

// The parent directory's file record (made as FILE_New makes one: into reinit, or a new handle
// in *out). 777 for an existing volume root (nothing made); an item that does not exist still
// gets its parent from the catalogue.
int32_t ParentDir(Handle spec, Handle reinit, Handle* out);
// Replaces *spec by its parent's file record, disposing of the old one; on failure *spec stays.
int32_t ParentDirReplace(Handle* spec);
// Whether a file record names a volume root: a directory whose own id or parent id is 2 (the level
// above the roots), or a volume's own file record (parent id 1, as InqVolSpec gives, and the path
// "C:\" too). 770 for a file.
int32_t InqIsRoot(Handle spec, Boolean* root);
// The number of items of a directory (count 0 on any failure); 770 for a file. Cached in the record.
int32_t DirFileCount(Handle dir, int32_t* count);
// Item `index` (from 1) of a directory, its type, creator and sizes cached from the catalogue's
// answer (the extension map may override a file's type and creator). housekeeping (may be null) is
// set for the desktop's own files (".DS_Store" in any letter case, exactly "Icon?"), 0 on failure.
// 778 for an index outside 1 to the count; 770 for a file.
int32_t DirInqFileSpec(Handle dir, int32_t index, Boolean* housekeeping, Handle reinit, Handle* out);
// The file record of `name` (cut to 255 bytes) in a directory; the item need not exist. 770 for
// a file.
int32_t DirInqFileSpecByName(Handle dir, const char* name, Handle reinit, Handle* out);

// The number of volumes: the indexed volume queries that succeed before the first -35. Any other
// failure is reported and returned.
int32_t VolCount(int16_t* count);
// The file record of volume `index` (from 1): its volume number, parent id 1 and its name. 778
// for an index <= 0.
int32_t InqVolSpec(int32_t index, Handle* out);
// Free bytes of the file record's volume by the emulated volume query, at most 2147483647.
int32_t InqVolSpaceAvailable(Handle spec, int32_t* bytes);
// Free bytes of the drive or share that holds the item's full path, by the system's own query, as
// two 32-bit words (low first). A share the system cannot measure is measured again through a
// temporary drive connection.
int32_t InqVolSpacePlusAvailable(Handle spec, uint32_t* bytes);
// The same in kilobytes, at most 2147483647; meaningful only when the result is 0.
int32_t InqVolKBAvailable(Handle spec, int32_t* kilobytes);

// An item's dates from the catalogue.
int32_t InqCreatDate(Handle spec, DateValue* value);
int32_t InqModDate(Handle spec, DateValue* value);
// Not carried out on this platform: 5 after the report (2 for an invalid file record).
int32_t SetCreatDate(Handle spec, DateValue value);
int32_t SetModDate(Handle spec, DateValue value);

// The two date forms; all answer 0 (3 for a null record or value).
int32_t GetDateSpecTime(DateSpec* spec);
int32_t GetDateValueTime(DateValue* value);
int32_t DateValue2DateSpec(DateValue value, DateSpec* spec);
int32_t DateSpec2DateValue(const DateSpec* spec, DateValue* value);

// A Win32 error number as the platform code the free-space query reports: 0 gives -32000, the
// file, memory, disk and sharing errors their Toolbox codes, any other number itself.
int32_t PlatformCodeOfSystemError(uint32_t error);

} // namespace elvast::file
