// Reading a tape drive's sense record: the information field and the position conditions that are
// not failures (filemark, end or beginning of partition or medium, end of data).
#pragma once

#include <cstdint>

namespace block_device {
class sense_data;
}

// Sense bytes 3-6 as a signed big-endian value: for an incorrect-length block, how many bytes the
// request asked for beyond the block's length (negative when the block was longer).
int32_t GetSenseInformation(const block_device::sense_data& record);

// True when the sense is valid (byte 0 bit 7), ILI (byte 2 bit 5) is clear, ASC (byte 12) is 00
// and ASCQ (byte 13) is 01 filemark, 02 end of partition or medium, 04 beginning of partition or
// medium, or 05 end of data.
bool IsTapePositionCondition(const block_device::sense_data& record);
