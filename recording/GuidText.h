// Class and interface ids written as text in the module's tables and headers, parsed while compiling.
#pragma once

#include <cstdint>

#include "outside/com/Com.h"

namespace recording {

namespace guid_detail {
constexpr uint32_t HexDigit(char c) {
    return c >= '0' && c <= '9'   ? uint32_t(c - '0')
           : c >= 'A' && c <= 'F' ? uint32_t(c - 'A' + 10)
           : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                                  : throw "not a GUID";
}
constexpr uint32_t Hex(const char* text, int at, int digits) {
    uint32_t value = 0;
    for (int i = 0; i < digits; ++i) value = value << 4 | HexDigit(text[at + i]);
    return value;
}
} // namespace guid_detail

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; any other text does not compile.
consteval com::GUID ParseGuid(const char (&text)[39]) {
    using guid_detail::Hex;
    if (text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-' ||
        text[37] != '}')
        throw "not a GUID";
    com::GUID guid;
    guid.data1 = Hex(text, 1, 8);
    guid.data2 = uint16_t(Hex(text, 10, 4));
    guid.data3 = uint16_t(Hex(text, 15, 4));
    guid.data4[0] = uint8_t(Hex(text, 20, 2));
    guid.data4[1] = uint8_t(Hex(text, 22, 2));
    for (int i = 0; i < 6; ++i) guid.data4[2 + i] = uint8_t(Hex(text, 25 + 2 * i, 2));
    return guid;
}

} // namespace recording
