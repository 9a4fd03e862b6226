// The generator of an (S)VCD MPEG track or segment file: yields the file's sectors chunk by chunk.
#pragma once

#include <cstdint>

// Bytes per sector of the generated files: Mode 2 Form 2 user data, and the same with the 12-byte
// sub-header room some writers ask for.
inline constexpr uint32_t kSVCDSectorBytes = 2324;
inline constexpr uint32_t kSVCDSectorBytesWithSubHeader = 2336;

// Produces the sectors of one track in order. This least form produces `sectorCount` sectors whose
// every byte is the sector's number modulo 256; the authoring code derives the real generators,
// which multiplex the track's streams. Used by one thread at a time.
class SVCDTrackGenerator {
public:
    // `bufferBytes` is the chunk size a reader should offer to NextChunk; `wideSectors` selects
    // 2,336-byte sectors instead of 2,324.
    SVCDTrackGenerator(uint32_t sectorCount, uint32_t bufferBytes, bool wideSectors = false) noexcept;
    SVCDTrackGenerator(const SVCDTrackGenerator&) = delete;
    SVCDTrackGenerator& operator=(const SVCDTrackGenerator&) = delete;
    // Frees the generator's working data; called when the last holder reference goes.
    virtual ~SVCDTrackGenerator();

    // The chunk size in bytes a reader allocates for NextChunk.
    uint32_t GetBufferSize() const noexcept { return bufferSize_; }
    // 2,324 in every state (not a byte position).
    virtual int64_t GetPosition() const;
    // Fills `buf` with as many whole sectors as fit in `size` bytes and reports the bytes produced
    // in *got; 0 at the end of the track, or when `size` holds no whole sector. A negative size or
    // null buffer produces nothing.
    virtual void NextChunk(void* buf, int32_t size, uint32_t* got);

    uint32_t GetSectorBytes() const noexcept {
        return wideSectors_ ? kSVCDSectorBytesWithSubHeader : kSVCDSectorBytes;
    }

protected:
    uint32_t bufferSize_;
    bool wideSectors_;

private:
    uint32_t sectorCount_;
    uint32_t nextSector_ = 0;
};
