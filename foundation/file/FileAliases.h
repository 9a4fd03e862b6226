// Alias records: where a file was (its full path, how to reach it from a referring document, and
// the other platform's alias data), made from file records or paths, flattened into the
// byte-order-independent form stored in documents, read back and resolved to file records.
// Results are the package's status codes; every function checks its handles first (2 for a record
// that fails the sentinel test). Main thread only.
#pragma once

#include "foundation/frame/Export.h"

namespace elvast::file {

// Routine numbers of the location codes reported here.
inline constexpr int32_t kRoutineNewAliasRec = 72;
inline constexpr int32_t kRoutineDisposeAliasRec = 73;
inline constexpr int32_t kRoutineResolveAliasRec = 75;
inline constexpr int32_t kRoutineWriteAliasRec = 76;
inline constexpr int32_t kRoutineReadAliasRec = 77;
inline constexpr int32_t kRoutineFlattenAliasRec = 78; // also the desktop alias-file resolution
inline constexpr int32_t kRoutineUnflattenAliasRec = 79;
inline constexpr int32_t kRoutineInqAliasRecName = 87;
inline constexpr int32_t kRoutineInqAliasRecType = 88;
inline constexpr int32_t kRoutinePlatformAlias = 97;
inline constexpr int32_t kRoutineInqAliasRecFullPath = 98;
inline constexpr int32_t kRoutineNewAliasRecFromPath = 152;

// Both sentinels of a valid alias record.
inline constexpr int16_t kAliasSentinel = 0x900D;
// Record flags.
inline constexpr int16_t kAliasHasPath = 1;
inline constexpr int16_t kAliasHasPlatformData = 2;
inline constexpr int16_t kAliasHasRelative = 4;
// Flags of the flattened form only: the path is a drive path, a network path.
inline constexpr int16_t kFlatDrivePath = 8;
inline constexpr int16_t kFlatNetworkPath = 16;
// The flattened header, and the longest path the one-byte path length lets it carry.
inline constexpr int32_t kFlatHeaderSize = 14;
inline constexpr int32_t kLongestFlatPath = 253;
// The only version written; a higher one is refused with 1.
inline constexpr int8_t kFlatVersion = 1;
// Room of a record's full path (259 characters and the terminator).
inline constexpr int32_t kAliasPathSize = 260;
// The path that stands in for one the other platform's alias data cannot hold.
inline constexpr char kPlaceholderAliasPath[] = "\\\\dummy_\\dummy_volume_\\filename_was_too_long";

// ResolveAliasRec: flag 4 reports an alias that leads nowhere (then 784); results.
inline constexpr int32_t kResolveReportMissing = 4;
inline constexpr int32_t kAliasUnresolved = 0;
inline constexpr int32_t kAliasFoundAtStoredPath = 1; // or by the relative description at that path
inline constexpr int32_t kAliasFoundMoved = 3;        // by the relative description, elsewhere

// The record behind an alias handle (allocated zero-filled). In memory only: what is stored is the
// flattened form, packed byte by byte.
struct FILEp_AliasRec {
    int16_t head;                  // 0x900D while valid
    int16_t flags;                 // kAliasHasPath, kAliasHasPlatformData, kAliasHasRelative
    int32_t fileType;              // -2 a directory, else the item's or the caller's type
    char fullPath[kAliasPathSize]; // backslash-separated, terminated
    uint8_t levels;                // parents to climb from the referring file
    uint8_t offset;                // where in fullPath the relative text begins
    Handle platformData;           // a library handle; null without flag 2
    int16_t tail;                  // 0x900D while valid
};

// A record of the file record's item: its full path, type and the other platform's alias data
// (that of kPlaceholderAliasPath when the path does not fit that format); with a referring
// file record on the same volume (the item not a root), also how to reach the item from it. On
// failure nothing stays allocated and *out is null.
int32_t NewAliasRec(Handle spec, Handle referring, Handle* out);
// A record of a path alone (style 0 colon-separated, 1 backslash-separated; at most 259 characters
// are kept), with the caller's file type. Null arguments or another style: 3 after the report.
int32_t NewAliasRecFromPath(const char* path, int32_t style, int32_t fileType, Handle* out);
// Frees the record and its platform data; a handle already disposed of (or never made here): 2.
int32_t DisposeAliasRec(Handle alias);
// The flattened form in a new library handle (zero-filled, the caller frees it) and its length
// (may be null). A path over 253 characters is cut to 253 with a warning (message 94).
int32_t FlattenAliasRec(Handle alias, Handle* flat, int32_t* length);
// A new record from a library handle holding a flattened form. Every length the form declares is
// checked against the handle's size before anything is allocated: a form that is short, declares
// more than it holds, a path length below 2, a path field without its zero byte or a relative
// offset past the path's end gives 3; a version above 1 ("alias record too new.") and a relative
// description without a path ("relative aliases require full path.") give 1. *out is null then.
int32_t UnflattenAliasRec(Handle flat, Handle* out);
// The same over bytes in memory (size bytes at data); the reads never leave them.
int32_t UnflattenAliasBytes(const uint8_t* data, int64_t size, Handle* out);
// Writes the flattened form at the current position of the file record's open data fork;
// written (may be null) gets the bytes written when the write succeeded.
int32_t WriteAliasRec(Handle spec, Handle alias, int32_t* written);
// Reads a flattened form at the current position of the open data fork and makes a record of it;
// lengths that pass the bytes left in the file give 3 before anything is allocated or read.
int32_t ReadAliasRec(Handle spec, Handle* out);
// Finds the item: first through the relative description from the referring file record (when
// both are there), quietly; then at the stored full path. *out gets a new file record (kind 1)
// and *result kAliasFoundMoved or kAliasFoundAtStoredPath; when nothing is found *out is null,
// *result 0 and the status 0, or 784 after the report with flag 4.
int32_t ResolveAliasRec(Handle referring, Handle alias, int32_t flags, Handle* out, int32_t* result);
// The text after the full path's last backslash (all of it without one), at most 255 bytes; name
// needs 256 bytes.
int32_t InqAliasRecName(Handle alias, char* name);
// The file type; -1 and 2 for an invalid record.
int32_t InqAliasRecType(Handle alias, int32_t* type);
// The full path (kAliasPathSize bytes); empty and 2 for an invalid record.
int32_t InqAliasRecFullPath(Handle alias, char* path);
// This platform has no desktop alias files: was and changed (may be null) become 0 and nothing is
// resolved; an item with an open fork gives 782 after the report.
int32_t ResolveFinderAlias(int32_t flags, Handle spec, Boolean* was, Boolean* changed);

// The other platform's alias data of a full path (drive or network form; a directory gets the
// folder kind) in a new library handle. A colon form of 256 characters or more,
// a volume text over 27 characters or a component over 31 gives 10, one without a colon 3 (the
// first volume or component failure of the process is warned about, later ones are not).
int32_t MakePlatformAliasData(const char* fullPath, bool directory, Handle* out);

// Tests only: the once-per-process warning of MakePlatformAliasData may be given again.
void ResetAliasWarningsForTesting();

} // namespace elvast::file
