// The built-in table of the 136 languages offered to the author: English name and ISO 639 code.
#pragma once

#include <cstdint>
#include <string>

// One row: the English name (8-bit text; the u of "Volapük" is the byte 0x9F) and the two lower-case
// letters of the ISO 639 code packed into 16 bits, first letter in the high byte ("en" is 0x656E).
struct LanguageEntry {
    uint16_t code;
    const char* name;
};

namespace LanguageTable {

inline constexpr uint32_t kCount = 136;

// The rows, index 0 ("ab", "Abkhazian") to 135 ("zu", "Zulu"); constant data, made before first use.
const LanguageEntry* Get();
// kCount.
uint32_t Count();
// The row's code / name. An index of kCount or more raises std::out_of_range "Illegal Language
// index" (the table has no row to give).
uint16_t CodeAt(uint32_t index);
void NameAt(uint32_t index, std::string& name);
// The index of the first row of that code; a code no row has raises std::range_error
// "Illegal Language".
uint32_t IndexOfCode(uint16_t code);

} // namespace LanguageTable
