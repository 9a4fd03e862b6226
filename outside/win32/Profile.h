// Private profile files (".ini" texts of sections and keys) of the Windows kernel stand-in: integer and
// string reads, string writes.
#pragma once

#include "outside/win32/files/FileErrors.h"

#include <cstdint>

namespace win32 {

// A profile file is host text (UTF-8); section names, key names and values are taken and given in the
// ANSI code page, converted once at the call.

// The integer of key in section of the profile file fileName (a path as the file calls of
// files/Files.h take it), or defaultValue (as an unsigned number) when the file cannot be read,
// the section or the key is missing. The file is read on every call and not kept open.
//
// The file is lines of "[section]" headers and "key=value" pairs; blanks around names and
// before values are ignored, section and key names compare without regard to ASCII letter case,
// lines before the first header belong to no section, lines starting with ';' are comments, and
// the first matching key of the first section holding it wins. An empty section name matches a
// "[]" header. The value is read as a leading decimal number: no digits give 0, a negative
// number gives 0, a number beyond 32 bits gives 0xFFFFFFFF. A file larger than 16 MiB is not
// read (the default is answered).
uint32_t GetPrivateProfileIntA(const char* section, const char* key, int32_t defaultValue,
                               const char* fileName);

// The text of key in section (the file read as for GetPrivateProfileIntA, the value with its
// surrounding blanks removed), or defaultValue (null: "") when the file, section or key is missing.
// Copies at most size - 1 characters and a terminator into buffer and answers the characters
// copied; a longer text is cut. A null key lists the section's key names instead, each ended by a
// zero and the list by a second one (names that do not fit are left out whole; the answer counts
// the characters without the last zero). A null section with a null key lists the file's section
// names the same way (each name once, in file order, without the empty name); a null section with a key
// answers the default. 0 for a null buffer or size 0. A value of the file with a letter the code page
// lacks answers 0 with an empty text and kErrorNoUnicodeTranslation, and such a name is left out of a
// list (each said on the debug output, as detail::RefuseHostText in files/WinPath.h does).
uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                  char* buffer, uint32_t size, const char* fileName);

// Sets key in section to value: the first such key of the first such section is rewritten in place,
// else the key is added at the end of that section, else a new section is added at the end of the
// file (a missing file is made). A null value removes the key; a null key removes the section. The
// rest of the file stays byte for byte. False with the last error when the file cannot be read or
// written (kErrorInvalidParameter for a null section or file name). Section, key and value all null
// flush the file's cached text: nothing is cached here, so that answers true.
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);

// Structures: size bytes stored as the key's value in upper-case hexadecimal, two digits a byte, then
// two digits of a checksum (the sum of the bytes, modulo 256). Get fills buffer only when the value
// has exactly 2 x (size + 1) hexadecimal digits and the checksum matches; false otherwise (also for a
// missing key), with kErrorBadLength for a value of another length and kErrorInvalidData for a bad
// digit or checksum.
bool GetPrivateProfileStructA(const char* section, const char* key, void* buffer, uint32_t size,
                              const char* fileName);
bool WritePrivateProfileStructA(const char* section, const char* key, const void* data, uint32_t size,
                                const char* fileName);
// The system profile: the file "C:\\WINDOWS\\win.ini" (through the drive map), read and written as
// the private profile calls above do with that file name.
inline constexpr const char* kSystemProfileFile = "C:\\WINDOWS\\win.ini";
uint32_t GetProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                           uint32_t size);
bool WriteProfileStringA(const char* section, const char* key, const char* value);

} // namespace win32
