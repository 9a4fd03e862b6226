// The text forms of scalar values in the description, read into the AAF SDK's packed little-endian
// structures. Malformed text never fails: it gives the nil AUID or zero fields; a number too large for
// its field is refused (aafValueRefused), never cut to the field's low bits.
#pragma once

#include "outside/aaf/Aaf.h"

#include <array>
#include <cstdint>
#include <string>

// A number written in the text: automatic base (decimal, "0x" hexadecimal, leading "0" octal), leading
// white space skipped, an optional sign. Its magnitude is kept whole in 64 bits.
struct aafIntegerText {
    size_t start = 0;      // units of white space before the number
    size_t used = 0;       // units read, that white space included; 0 where no number stands (0)
    bool negative = false; // a '-' stood before digits of a value other than 0
    bool tooLong = false;  // the digits pass 64 bits; the magnitude is then meaningless
    uint64_t magnitude = 0;
    // The value's two's-complement bits in 64 bits (what a number that fits a type keeps).
    uint64_t bits() const { return negative ? 0 - magnitude : magnitude; }
};
aafIntegerText aafReadInteger(const char16_t* text);

// Whether the number lies within an integer of `size` bytes, signed or not: 0 to 2^(8 size) - 1, or
// -2^(8 size - 1) to 2^(8 size - 1) - 1. A size past 8 bytes has the range of 8 (its value is the
// 64 bits sign-extended).
bool aafIntegerFits(const aafIntegerText& number, uint32_t size, bool isSigned);
// That range as text: "0 to 255", "-128 to 127".
std::u16string aafIntegerRange(uint32_t size, bool isSigned);

// A value text whose number does not fit its field: the reason, which names the number, the field
// and its range (the element is the caller's to name). Thrown by the readers below.
struct aafValueRefused {
    std::u16string reason;
};

// "[hhhhhhhh.hhhh.hhhh.hhhhhhhh.hhhhhhhh]" (Data4 bytes 0-7, Data1, Data2 and Data3) or
// "{hhhhhhhh-hhhh-hhhh-hhhh-hhhhhhhhhhhh}"; the nil AUID for anything else.
aaf::AUID aafReadAuid(const std::u16string& text);

// The packed forms: AUID 16 bytes, mob identifier 32, rational 8, time stamp 8.
std::array<uint8_t, 16> aafPackAuid(const aaf::AUID& id);
// "[label] , length , high , mid , low , material AUID"; the material is read after the fifth comma.
std::array<uint8_t, 32> aafReadMobId(const std::u16string& text);
// " numerator , denominator", each a signed 32-bit integer with automatic base; a denominator the
// text does not give is 1. Refused: a number past 32 bits, a denominator of 0 or below (readers
// divide by it).
std::array<uint8_t, 8> aafReadRational(const std::u16string& text);
// "May 2, 2003 19:04:25.00": a month name other than "Jan" to "Dec" (exact case) gives month 0.
// Refused: a year past a signed 16-bit integer, another field past an unsigned byte.
std::array<uint8_t, 8> aafReadTimeStamp(const std::u16string& text);
