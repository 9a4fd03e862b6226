// Scrambling of the main data of 2064-byte DVD data frames on their way to an inner stream.
#pragma once

#include <cstdint>

#include "dvd/platform/base/streams/rt_stream.h"

// The 2048 key bytes for the scrambler preset of table row index (0-15; the row is bits 7-4 of the
// frame's sector number). Built once from the data-frame scrambler; shared and never written.
const uint8_t* FrameScrambleKey(uint32_t index);

// Takes a stream of 2064-byte frames (as get_physical_rt_stream writes them) and passes it to the
// inner stream (not owned) with bytes 12-2059 of every frame XORed with the key of the frame's
// sector number; header and EDC bytes pass unchanged. Frames may arrive split anywhere. Counts the
// frames and the zone changes. Only sequential writing is supported: seeking, reading and the
// positioned writes answer -1 (a positioned write at the current position is taken).
class sector_scramble_stream : public filter_rt_stream {
public:
    explicit sector_scramble_stream(rt_stream* inner);
    ~sector_scramble_stream() override;

    // The last inner error (0 none).
    int32_t GetError() override;
    int32_t Write(const void* buf, uint32_t n, uint32_t* written) override;
    // Reads from src in pieces and writes them as Write does; a source that gives nothing ends it.
    int32_t CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) override;
    // Piece by piece through Write.
    int32_t WriteV(const BufferList* list, uint32_t* count) override;
    int64_t GetWritePos() override;
    // Only the current position (nothing moves); any other: -1.
    int32_t SetWritePos(int64_t pos) override;
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    int32_t SkipWrite(int64_t n) override;
    int32_t SetReadPos(int64_t pos) override;
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override;
    int32_t SkipRead(int64_t n) override;
    int32_t Read(void* buf, uint32_t n, uint32_t* got) override;
    int32_t CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) override;
    int32_t ReadAtV(int64_t pos, const BufferList* list, uint32_t* count) override;
    int32_t WriteAtV(int64_t pos, const BufferList* list, uint32_t* count) override;

    // Sector number of the first complete header (0 before one).
    uint32_t GetFirstSector() const noexcept { return firstSector_; }
    // Frame index at which the zone type last became 0 (data zone) or 2 (lead-out); 0 when never.
    uint32_t GetDataZoneStart() const noexcept { return dataZoneStart_; }
    uint32_t GetLeadOutStart() const noexcept { return leadOutStart_; }
    // Complete headers seen.
    uint32_t GetHeaderCount() const noexcept { return headerCount_; }

private:
    void HeaderComplete();

    int64_t pos_ = 0;
    uint32_t sectorNumber_ = 0;
    int32_t lastError_ = 0;
    uint8_t header_[12] = {};
    uint32_t firstSector_ = 0;
    uint32_t dataZoneStart_ = 0;
    uint32_t leadOutStart_ = 0;
    uint32_t zone_ = 255;
    uint32_t headerCount_ = 0;
    uint8_t work_[2048] = {};
};
