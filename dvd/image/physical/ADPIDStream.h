// The stream that sets or clears the ADP_ID marker bit in a DVD-Video volume's sectors on their way out.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "dvd/platform/base/streams/SectorStreams.h"

namespace Image {
class DirEntry;
}

// Passes payloads of P bytes (the volume's 2048-byte sectors) to the inner stream (not owned), framed
// with H header and T trailer bytes as sector_pad_rt_stream does, and on the way sets (marker true) or
// clears bit 0 of: byte 47 of the first sector of "VIDEO_TS.IFO" and "VIDEO_TS.BUP" when that sector
// begins with "DVDVIDEO-VMG"; byte 1057 of every navigation pack inside a ".VOB" file. The caller's
// bytes are never changed; the sector index is the write position / P. A payload may arrive split
// anywhere: the bytes each marker depends on come before it, so every piece is marked as it passes.
class adpid_rt_stream : public sector_pad_rt_stream {
public:
    // Reads the direct entries of the VIDEO_TS folder entry: the first sectors ("Extent") of the IFO
    // and BUP (names compared ignoring case; 0 when absent) and the first sector and "sectors" of
    // each file whose characters 9-12 are ".VOB" (ignoring case). Files of no sectors are left out.
    adpid_rt_stream(rt_stream* inner, Image::DirEntry& videoTs, int32_t headerBytes, int32_t payloadBytes,
                    int32_t trailerBytes, bool marker);
    ~adpid_rt_stream() override;

    // Header and trailer bytes go out unmarked.
    int32_t WriteHeader(const uint8_t** buf, uint32_t* count, int32_t* offset, uint32_t remaining) override;
    int32_t WriteTrailer(const uint8_t** buf, uint32_t* count, int32_t* offset, uint32_t remaining) override;
    // Reads up to n payload bytes from src into the payload buffer, then writes them as RawWrite.
    int32_t RawCopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) override;
    // The payload write: marks a copy of the piece and writes it.
    int32_t RawWrite(const void* buf, uint32_t n, uint32_t* written) override;

    uint32_t GetIfoSector() const noexcept { return ifoSector_; }
    uint32_t GetBupSector() const noexcept { return bupSector_; }
    size_t GetVobCount() const noexcept { return vobs_.size(); }

private:
    // Marks and writes n payload bytes that stand at payload offset `at` of sector `index`; the
    // payload buffer holds the sector's bytes up to at + n.
    int32_t WritePiece(uint32_t at, uint32_t n, uint32_t* written);
    void TrackVob(uint32_t index);
    bool IsNavigationPack() const;

    std::vector<uint8_t> payloadBuffer_;
    std::vector<uint8_t> outBuffer_;
    bool marker_;
    uint32_t ifoSector_ = 0;
    uint32_t bupSector_ = 0;
    std::map<uint32_t, uint32_t> vobs_;
    uint32_t vobStart_ = 0;
    uint32_t vobSectors_ = 0;
    int64_t trackedIndex_ = -1;
    // True while the base writes a header or trailer through RawWrite.
    bool framing_ = false;
};
