// The (S)VCD pack writers: one plan entry becomes the 2324 bytes of one sector of an MPEG-1 system
// stream (VCD) or an MPEG-2 program stream (SVCD), its payload pulled from the stream's sources.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"

class BasicSessionFileMgr;
class DVDStream;
class SVCDPackInfo;
class SVCDVolumePlan;

// Bytes of one (S)VCD sector (Mode 2 Form 2 user data).
inline constexpr uint32_t kSVCDSectorSize = 2324;
// An unknown sector number in the scan information.
inline constexpr uint32_t kSVCDNoSector = 0xFFFFFFFF;

// The 18 bytes of SVCD scan information (user data): previous and next I-picture, backward and
// forward scan sectors, each as BCD minutes, seconds | 0x80 and sector-in-second | 0x80, FF FF FF for
// kSVCDNoSector.
void WriteSVCDScanInformation(uint8_t* out, const uint32_t offsets[4]);

// The elementary-stream bytes of one stream of a track, segment after segment of the program-chain
// track: each segment gives as many bytes as its "EStream" of the "AVTrack" element records (its
// only "EStream" when there is one). Shared by both pack writers; one per stream, not copyable.
class SVCDPackSource {
public:
    // `firstSegment` is where reading starts (a still item's segment; 0 otherwise).
    SVCDPackSource(SVCDVolumePlan& plan, const SVCDTrackEditor& track, const TrackEditor& sourceTrack,
                   uint32_t firstSegment, const AVTrackEditor& avTrack);
    SVCDPackSource(const SVCDPackSource&) = delete;
    SVCDPackSource& operator=(const SVCDPackSource&) = delete;
    virtual ~SVCDPackSource();

    // Copies the next n stream bytes into buf. A segment is opened on first need; a payload that ends
    // exactly at a segment's byte budget moves on to the next segment for the next read. Raises the
    // session-file manager's KV_X when a session file cannot be opened, 'KVer' 1 when it yields no
    // stream object, and 'DVer' -16072 when the sources end before n bytes (no segment left, or a
    // stream read that delivers less than asked); the stream layer's own read errors pass through.
    void ReadPayload(uint8_t* buf, uint32_t n);

protected:
    SVCDVolumePlan* plan_; // not owned
    SVCDTrackEditor track_;
    TrackEditor sourceTrack_;
    AVTrackEditor avTrack_;

private:
    void OpenSegment();
    uint32_t SegmentBudget();

    uint32_t segment_;
    std::unique_ptr<BasicSessionFileMgr> manager_;
    DVDStream* stream_ = nullptr; // the manager's current stream; null when nothing is open
    uint32_t taken_ = 0;
    int64_t position_ = 0;
};

// Writes VCD sectors for one stream: 0xE0 motion video, 0xE1 still video (0xE2 the high-resolution
// still in the plan), 0xC0 audio. An audio writer ends every sector with 20 zero bytes.
class VcdPack : public SVCDPackSource {
public:
    VcdPack(SVCDVolumePlan& plan, const SVCDTrackEditor& track, const TrackEditor& sourceTrack,
            uint32_t stillIndex, uint32_t streamId, const AVTrackEditor& avTrack);
    ~VcdPack() override;

    // The system-header sector for stream id s (a null buf writes the writer's scratch sector).
    void WriteSystemHeaderSector(uint8_t* buf, uint32_t scr, uint32_t s);
    void WriteDataSector(uint8_t* buf, const SVCDPackInfo& entry);

private:
    bool IsAudio() const noexcept { return streamId_ < 0xE0; }

    uint32_t streamId_;
    uint8_t scratch_[kSVCDSectorSize] = {};
};

// Writes SVCD sectors for one stream (0xE0 or 0xE1 video, 0xC0 or 0xC1 audio; also the id of every
// packet it writes).
class SvcdPack : public SVCDPackSource {
public:
    SvcdPack(SVCDVolumePlan& plan, const SVCDTrackEditor& track, const TrackEditor& sourceTrack,
             uint32_t stillIndex, uint32_t streamId, const AVTrackEditor& avTrack);
    ~SvcdPack() override;

    // The first sector of an SVCD track, for `audioCount` (0..2) audio streams.
    void WriteSystemHeaderSector(uint8_t* buf, uint32_t scr, uint32_t audioCount);
    // A data sector; `scanOffsets` are the four sector numbers of the scan information (written only
    // into a video packet that carries time stamps). When the bytes read for such a packet hold no
    // slice start code (00 00 01 01), the scan information follows all of them at the end of the
    // payload.
    void WriteDataSector(uint8_t* buf, const SVCDPackInfo& entry, const uint32_t scanOffsets[4]);

private:
    bool IsAudio() const noexcept { return streamId_ < 0xE0; }

    uint32_t streamId_;
    uint8_t scratch_[kSVCDSectorSize] = {};
};
