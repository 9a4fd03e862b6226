// Private profile files (".ini" texts of sections and keys) of the Windows kernel stand-in: integer and
// string reads, string writes.
#pragma once

#include <cstdint>

namespace win32 {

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
// copied; a longer text is cut. Null section or key are not supported here (they would list the
// names): they answer the default. 0 for a null buffer or size 0.
uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                  char* buffer, uint32_t size, const char* fileName);

// Sets key in section to value: the first such key of the first such section is rewritten in place,
// else the key is added at the end of that section, else a new section is added at the end of the
// file (a missing file is made). A null value removes the key; a null key removes the section. The
// rest of the file stays byte for byte. False with the last error when the file cannot be read or
// written (kErrorInvalidParameter for a null section or file name).
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);

} // namespace win32
