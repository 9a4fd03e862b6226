// Framing of 2048-byte logical sectors into 2064-byte DVD data frames, and the frame codes it uses.
#pragma once

#include <cstdint>
#include <vector>

#include "dvd/platform/base/streams/SectorStreams.h"

inline constexpr int32_t kFrameHeaderBytes = 12;
inline constexpr int32_t kFrameMainBytes = 2048;
inline constexpr int32_t kFrameTrailerBytes = 4;
inline constexpr int32_t kFrameBytes = kFrameHeaderBytes + kFrameMainBytes + kFrameTrailerBytes;

// The two ID parity bytes (IED) of the four ID bytes at id: Reed-Solomon over GF(2^8) with the field
// polynomial 0x11D and generator (x + 1)(x + alpha), id[0] the highest coefficient. out[0] is the
// higher-order parity byte.
void FrameIdParity(const uint8_t id[4], uint8_t out[2]);
// Continues the frame error-detection code (CRC, polynomial 0x80000011, most significant bit first,
// no inversion; start from 0) over n bytes. Table-driven, four bytes a step; the same result as the
// bit-by-bit form.
uint32_t FrameEdcUpdate(uint32_t edc, const uint8_t* data, size_t n);

// Writes each 2048-byte sector given to it as one 2064-byte frame into the inner stream (not owned):
// sector information byte, 24-bit sector number (big-endian; numbers past 2^24 wrap), IED, the six
// copyright bytes, the sector, and the EDC over the 2060 bytes before it. Frames count up from the
// number set by SetSectorNumber. Writes may split a sector anywhere; the frame in progress carries
// over. Inner errors are answered and kept; nothing throws after construction.
class get_physical_rt_stream : public sector_pad_rt_stream {
public:
    explicit get_physical_rt_stream(rt_stream* inner);
    ~get_physical_rt_stream() override;

    // Bits 3-2 of the sector information byte: 0 data zone, 1 lead-in, 2 lead-out, 3 middle zone.
    virtual void SetZoneType(int32_t zone);
    // Bit 0 of the sector information byte.
    virtual void SetLayerNumber(int32_t layer);
    // Bit 1 of the sector information byte.
    virtual void SetDataType(int32_t type);
    // The number the next frame gets.
    virtual void SetSectorNumber(int32_t first);
    // Copied into the header of every following frame.
    virtual void SetCprMai(const uint8_t bytes[6]);

    uint8_t GetSectorInfo() const noexcept { return sectorInfo_; }

    // Builds the frame header when a frame starts, then writes what is left of it (also the
    // copy path's header step).
    int32_t WriteHeader(const uint8_t** buf, uint32_t* count, int32_t* offset, uint32_t remaining) override;
    // Reads up to n bytes of the sector from src in pieces of at most 2048 and writes them as RawWrite.
    int32_t RawCopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) override;
    // Folds the sector bytes the inner stream took into the EDC.
    int32_t RawWrite(const void* buf, uint32_t n, uint32_t* written) override;
    // Writes the EDC, most significant byte first, when the frame's sector is complete.
    int32_t WriteTrailer(const uint8_t** buf, uint32_t* count, int32_t* offset, uint32_t remaining) override;

private:
    uint32_t nextSector_ = 0;
    uint8_t sectorInfo_ = 0;
    uint8_t cprMai_[6] = {};
    uint32_t edc_ = 0;
    uint8_t header_[kFrameHeaderBytes] = {};
    uint8_t trailer_[kFrameTrailerBytes] = {};
    std::vector<uint8_t> copyBuffer_;
};
