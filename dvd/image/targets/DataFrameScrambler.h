// The data scrambling of DVD physical sectors, applied to the 2048 main-data bytes of one sector.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kScrambledFrameBytes = 2048;

// XORs the 2048 bytes at buffer, in place, with the key stream of a 15-bit shift register started at
// the low 15 bits of preset (higher bits never reach the key): each byte takes the register's low 8
// bits, then the register shifts 8 times, each time taking bit 14 XOR bit 10 in at bit 0. Scrambling
// twice with one preset gives the bytes back. buffer must hold exactly 2048 bytes.
void ScrambleDataFrame(uint32_t preset, uint8_t* buffer);
