// The text forms of scalar values in the description, read into the AAF SDK's packed little-endian
// structures. Malformed text never fails: it gives the nil AUID or zero fields.
#pragma once

#include "outside/aaf/Aaf.h"

#include <array>
#include <cstdint>
#include <string>

// A signed integer with automatic base (decimal, "0x" hexadecimal, leading "0" octal), leading white
// space skipped, kept to its low 32 bits; 0 where no number stands. `used` (optional) gets the number
// of units read, 0 when nothing was.
int32_t aafReadInteger(const char16_t* text, size_t* used = nullptr);

// "[hhhhhhhh.hhhh.hhhh.hhhhhhhh.hhhhhhhh]" (Data4 bytes 0-7, Data1, Data2 and Data3) or
// "{hhhhhhhh-hhhh-hhhh-hhhh-hhhhhhhhhhhh}"; the nil AUID for anything else.
aaf::AUID aafReadAuid(const std::u16string& text);

// The packed forms: AUID 16 bytes, mob identifier 32, rational 8, time stamp 8.
std::array<uint8_t, 16> aafPackAuid(const aaf::AUID& id);
// "[label] , length , high , mid , low , material AUID"; the material is read after the fifth comma.
std::array<uint8_t, 32> aafReadMobId(const std::u16string& text);
// " numerator , denominator", each a signed 32-bit integer with automatic base; a denominator the
// text does not give is 1.
std::array<uint8_t, 8> aafReadRational(const std::u16string& text);
// "May 2, 2003 19:04:25.00": a month name other than "Jan" to "Dec" (exact case) gives month 0.
std::array<uint8_t, 8> aafReadTimeStamp(const std::u16string& text);
