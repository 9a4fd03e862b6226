// Assembly of one subpicture unit of a subpicture segment: the stream's stored pixel data and display
// control sequences made from its parameters, in a caller's buffer.
#pragma once

#include <cstdint>
#include <functional>

class DVDStream;

// Copies the stored unit of the segment being assembled (its pixel data at byte 4) into
// buffer[0, length): the track accessor reads it from the session file it walks. The unit is assembled
// in place over what it copies.
using StoredUnitReader = std::function<void(uint8_t* buffer, uint32_t length)>;

// Assembles the unit of a subpicture stream into buffer[0, bufferLength), over the stored unit that
// readStoredUnit copies there:
// bytes 0-1 the unit size (big-endian, padded to even with one 0xFF byte), the stored unit's pixel
// data ("PXD_Size" bytes) at 4, then the display-control sequences compiled from a copy of the
// stream's parameters (the stream's own stay as they are). `duration` (seconds) above 0 becomes a
// stop entry at duration less one frame, when the parameters hold display entries; otherwise any
// stop entry is dropped. `resetFirstCommand` makes the entry at time 0 a forced start.
//
// The subpicture parameters must be the stream's encoder parameters (else KV_X 'KVer' 1). Pixel data
// that leaves no room for the size header, or a unit (with its pad byte) larger than the buffer or
// than 65535 bytes, raises std::range_error "SPU too big" before the size is stored. A failed script
// assembly raises the subpicture encoder's KV_X ('DVer', -19906). No byte past the buffer is written.
void AssembleSPU(DVDStream& stream, const StoredUnitReader& readStoredUnit, uint8_t* buffer,
                 uint32_t bufferLength, double duration, bool resetFirstCommand);

// The size AssembleSPU gives the stream's unit for `duration` seconds, pad byte included:
// the size a subpicture segment's packs must carry. Same parameter errors as AssembleSPU.
uint32_t AssembledSPUSize(DVDStream& stream, double duration);
