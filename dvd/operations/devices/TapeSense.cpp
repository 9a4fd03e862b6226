// Reading a tape drive's sense record.
#include "dvd/operations/devices/TapeSense.h"

#include "dvd/platform/devices/Command.h"

int32_t GetSenseInformation(const block_device::sense_data& record) {
    const uint8_t* sense = record.GetBytes();
    const uint32_t value = (uint32_t(sense[3]) << 24) | (uint32_t(sense[4]) << 16) |
                           (uint32_t(sense[5]) << 8) | uint32_t(sense[6]);
    return static_cast<int32_t>(value);
}

bool IsTapePositionCondition(const block_device::sense_data& record) {
    const uint8_t* sense = record.GetBytes();
    const bool valid = (sense[0] & 0x80) != 0;
    const bool ili = (sense[2] & 0x20) != 0;
    if (!valid || ili || sense[12] != 0x00) return false;
    switch (sense[13]) {
    case 0x01: // filemark
    case 0x02: // end of partition or medium
    case 0x04: // beginning of partition or medium
    case 0x05: // end of data
        return true;
    default:
        return false;
    }
}
