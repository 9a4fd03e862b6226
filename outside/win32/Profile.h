// Private profile files (".ini" texts of sections and keys) of the Windows kernel stand-in: integer reads.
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

} // namespace win32
