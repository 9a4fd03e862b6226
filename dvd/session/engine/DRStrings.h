// Making, freeing and reading the C interface's text records.
#pragma once

#include <cstdint>
#include <string>

struct DR_String;

namespace DRStrings {

// A record of the kind and length with a zero-filled buffer of length + 1 units (4 bytes for kind
// 3, 2 for kind 2, 1 for any other kind). Raises std::bad_alloc when memory runs out.
DR_String* Create(int32_t kind, uint32_t length);
// Frees the buffer and the record; a null record is accepted.
void Free(DR_String* record);
// Kind 0: the bytes up to the first zero byte, at most `length` of them (a buffer without a zero is
// never read past the text it was made for); kind 2: the first `length` units converted to the ANSI
// code page; any other kind leaves `out` as it was. A null buffer reads as empty; a negative length
// (above INT32_MAX in the unsigned field) of kind 0 or 2 raises std::invalid_argument. Returns `out`.
std::string& ToNarrow(const DR_String& record, std::string& out);
// The same reading, kind 0 converted from the ANSI code page and kind 2 as it is. Returns `out`.
std::u16string& ToWide(const DR_String& record, std::u16string& out);

} // namespace DRStrings
