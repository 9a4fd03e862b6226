// Making, freeing and reading the C interface's text records.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/api/DravelAPI.h"

namespace DRStrings {

// A record of the kind and length with a zero-filled buffer of length + 1 units (4 bytes for kind
// 3, 2 for kind 2, 1 for any other kind). Raises std::bad_alloc when memory runs out.
DR_String* Create(int32_t kind, uint32_t length);
// Frees the buffer and the record; a null record is accepted.
void Free(DR_String* record);
// Kind 0: the bytes up to the first zero byte (the length is not read); kind 2: the first `length`
// units converted to the ANSI code page; any other kind leaves `out` as it was. Returns `out`.
std::string& ToNarrow(const DR_String& record, std::string& out);
// Kind 0: the bytes up to the first zero byte converted from the ANSI code page; kind 2: the first
// `length` units as they are; any other kind leaves `out` as it was. Returns `out`.
std::u16string& ToWide(const DR_String& record, std::u16string& out);

} // namespace DRStrings
