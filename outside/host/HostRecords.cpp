// Little-endian accessors of the packed output record.
#include "outside/host/HostRecords.h"

namespace host {

uint32_t OutputU32(const uint8_t* record, size_t offset) {
    if (offset + 4 > kOutputRecordBytes) return 0;
    return uint32_t(record[offset]) | uint32_t(record[offset + 1]) << 8 | uint32_t(record[offset + 2]) << 16 |
           uint32_t(record[offset + 3]) << 24;
}

void SetOutputU32(uint8_t* record, size_t offset, uint32_t value) {
    if (offset + 4 > kOutputRecordBytes) return;
    for (int i = 0; i < 4; ++i) record[offset + size_t(i)] = uint8_t(value >> (8 * i));
}

uint16_t OutputU16(const uint8_t* record, size_t offset) {
    if (offset + 2 > kOutputRecordBytes) return 0;
    return uint16_t(record[offset] | record[offset + 1] << 8);
}

void SetOutputU16(uint8_t* record, size_t offset, uint16_t value) {
    if (offset + 2 > kOutputRecordBytes) return;
    record[offset] = uint8_t(value);
    record[offset + 1] = uint8_t(value >> 8);
}

} // namespace host
