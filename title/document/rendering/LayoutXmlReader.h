// The layout XML reader: the text of a layout file parsed into a document tree and read, section by
// section in a fixed order, into an emptied layout through the document model's creators and setters,
// with the layout's hooks and listeners set aside while it works. Lenient: what it does not know it
// passes over; only a failed parse, a document without a root or a root without a Layout fails.
#pragma once

#include <cstdint>
#include <string>

#include "title/document/model/Layout.h"
#include "title/framework/DataBlocks.h"

namespace restrel::xml {

// The reading rules of values, from the element's or attribute's text.
// False exactly for "false".
bool ReadFlag(const std::string& text);
// For a signed field: white space, a sign, decimal digits; modulo 2^32 ("4294967295" is -1); no digits
// 0. A number beyond -2^31 .. 2^32 - 1 saturates at the field's ends ("99999999999999999999" is
// 2147483647, "-99999999999999999999" is -2147483648), never wraps.
int32_t ReadInteger(const std::string& text);
// For an unsigned field: the same, a minus sign giving the two's complement of a value of 32 bits; a
// number beyond 2^32 - 1 saturates at 4294967295, one below -(2^32 - 1) at 0.
uint32_t ReadUnsigned(const std::string& text);
// White space, a sign, digits with a decimal point and fraction, an exponent: up to the first character
// that does not fit, in every locale; no hexadecimal, infinities or NaNs. *end (when given) is where the
// number ended, text itself when there was none (0.0).
double ReadReal(const char* text, const char** end = nullptr);
// Position of the 16-bit word in a table of words, 0 when it is not there.
int32_t ReadWord(const std::u16string& word, const char16_t* const* table, size_t count);

// 0 read; -30 a null layout or block (nothing done); -1 no document with a root element (the layout
// untouched), no Layout element or a failure while reading (the layout empty or partly read).
int32_t ReadLayoutXmlDocument(LayoutRecord* layout, Lumaret::DataBlock* block);

} // namespace restrel::xml
