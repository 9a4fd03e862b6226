// Conversions between the keywords that text-valued enumeration keys store and their codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dvd/vocabulary/KeyGroup.h"

// Lookups over a table of (keyword, code) rows (the vocabulary's EnumText tables). Both walk the
// rows in table order and stop at the first match; keywords compare exactly (case-sensitive).
namespace KeywordTable {

// The keyword of the first row with the code; the empty text when no row has it.
std::string CodeToText(std::size_t count, const EnumText* table, int32_t code);
// The code of the first row whose keyword equals the text; -1 when none does.
int32_t TextToCode(std::size_t count, const std::string& text, const EnumText* table);

} // namespace KeywordTable
