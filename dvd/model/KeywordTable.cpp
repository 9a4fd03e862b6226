// Conversions between the keywords that text-valued enumeration keys store and their codes.
#include "dvd/model/KeywordTable.h"

namespace KeywordTable {

std::string CodeToText(std::size_t count, const EnumText* table, int32_t code) {
    for (std::size_t i = 0; i < count; ++i) {
        if (table[i].code == code) return table[i].text;
    }
    return std::string();
}

int32_t TextToCode(std::size_t count, const std::string& text, const EnumText* table) {
    for (std::size_t i = 0; i < count; ++i) {
        if (text == table[i].text) return table[i].code;
    }
    return -1;
}

} // namespace KeywordTable
