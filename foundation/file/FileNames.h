// Names and paths as text: the name of a path, clean names, extensions, the volume part of a path
// and paths stored relative to another file. Text is 8-bit in the system code page: every search
// skips the trail bytes of double-byte characters and every cut keeps such characters whole. Paths
// are read up to 259 characters. Results are the package's status codes. Main thread only.
#pragma once

#include "foundation/frame/Export.h"

namespace elvast::file {

// Path styles of NameFromPath.
inline constexpr int32_t kColonSeparated = 0;
inline constexpr int32_t kBackslashSeparated = 1;
// Room the volume text of GetVolumeNameFromFullPath needs.
inline constexpr int32_t kVolumeTextSize = 64;
// Longest name, and longest name valid on the classic desktop file system too.
inline constexpr int32_t kLongestName = 255;
inline constexpr int32_t kLongestPortableName = 31;

// The last component of the path (a final single-byte separator of the style dropped first), cut to
// size - 1 bytes. A null path or out, size <= 0 or an unknown style: 3 after the verification report.
int32_t NameFromPath(const char* path, int32_t style, int32_t size, char* out);
// Cleans a name in place: \ / : * ? " < > | become '-', a leading '.' becomes '_', then the name is
// cut to 255 bytes (Xplat: 31). 0; a null name is left alone.
int32_t CleanFilename(char* name);
int32_t CleanFilenameXplat(char* name);
// The text from the name's last full stop on, lower case (empty without one), and its length (may
// be null). ext needs room for 256 bytes: a longer extension is cut to 255.
int32_t ExtFromName(const char* name, char* ext, int32_t* length);
// "C:" of a drive path, "\\server\share" of a network path with a share ("\\server\share" also when
// nothing follows the share), else empty; out needs kVolumeTextSize bytes. Reads 63 characters.
int32_t GetVolumeNameFromFullPath(const char* path, char* out);
// Where the target lies from the base directory (a path ending in a backslash): same is 1 when both
// are on one volume, offset the index in the target after the last backslash both share, levels the
// base's backslashes from that one on. Letter case does not count. Outputs may be null.
int32_t CompareRelativePaths(const char* base, const char* target, int32_t* same, int32_t* levels,
                             int32_t* offset);
// The path back: the base file's path with `levels` trailing components removed, a backslash and the
// relative text from offset on; empty when a component is missing, no volume is left, or offset lies
// outside the relative text (then 3). out needs 260 bytes.
int32_t ResolveRelativePaths(const char* base, const char* relative, int32_t levels, int32_t offset,
                             char* out);

// The caller's routines of EnsureUnique: whether a name is taken for a reason of the caller's own
// (exists set to 1), and a shortening of the base name in place to at most maxLength bytes. A
// non-zero status ends EnsureUnique with it.
typedef int32_t (*FILE_ExistsProc)(void* user, Handle spec, Boolean* exists);
typedef int32_t (*FILE_ShortenProc)(void* user, Handle spec, int32_t maxLength, char* name);
// The most names EnsureUnique tries before it gives up with 792.
inline constexpr int32_t kMostUniqueTries = 100000;

// Gives the file record a free name when its own is taken (by the file system, or by the exists
// routine): base_1.ext, base_2.ext, ... (the base cut to leave room for the suffix and extension
// within 255 bytes, after the shorten routine had its say), each new name starting from a record
// that forgot everything of the old one. changed (may be null) is 1 when a new name was made.
// After kMostUniqueTries taken names: 792, reported, the last name tried kept. An extension that
// leaves no room for a suffix: 3 after message 117, the name unchanged.
int32_t EnsureUnique(Handle spec, void* user, FILE_ExistsProc exists, FILE_ShortenProc shorten,
                     Boolean* changed);

// The extension of a file record's name (InqName kind 0); on a failure there ext is empty.
int32_t InqExtension(Handle spec, char* ext, int32_t* length);

} // namespace elvast::file
