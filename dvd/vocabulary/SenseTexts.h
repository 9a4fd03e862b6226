// Words for the sense values recorders and tape drives answer a failed command with, as the engine's
// device errors carry them.
#pragma once

#include <cstdint>
#include <string>

// A device error of the engine carries its sense as key << 16 | ASC << 8 | ASCQ (positive, 24 bits).
// True for such a value with a key from 1 to 14 (0 is no sense, 15 reserved): other codes, of the
// file systems (negative) or of the system (below 65536), never take that form.
bool IsSenseValue(int32_t code) noexcept;

// The words of a sense value: the key's, then the additional sense's where the table has the pair
// (else the pair in hexadecimal), then the value as key/ASC/ASCQ in hexadecimal, such as "medium
// error, write error (sense 3/0C/00)". Empty for a code that is no sense value.
std::string SenseText(int32_t code);

// Whether the sense says that the data does not fit on the medium: the end of the user area, a packet
// that does not fit in the space left, an address past the medium's last block, or a tape's volume
// overflow.
bool SenseMeansMediumFull(int32_t code) noexcept;
