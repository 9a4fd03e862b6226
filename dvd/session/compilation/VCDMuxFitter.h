// The (S)VCD multiplex fit check: simulates the player's decoder buffers sector by sector to find
// whether an encoded title fits the disc's sector rate, and with how much extra video buffer.
#pragma once

#include <cstdint>

class DREditor;
class PGCEditor;
class Tickler;

namespace SourceMedia {
class ParamViolationSet;
}

// The parameter violations of the chain's video: for every segment of every track whose stream is a
// video stream with a source file, that stream's violations (CollectParamViolations) are added to
// the set and their number to the answer. Segments that name no stream are passed over; the
// session-file errors of the others pass on.
uint32_t CountParamViolations(DREditor& project, PGCEditor& pgc, SourceMedia::ParamViolationSet& set);

// One check per program chain: its first video segment and, when the chain has audio, its first
// audio segment (MPEG-1 Layer II at 44,100 Hz is assumed for the audio). Times are 27 MHz ticks.
// A project of type 1 is an SVCD (150 sectors a second); any other type is taken as a VCD (75).
// The buffer allowance (bytes added to the video buffer) starts at 0 and is kept between checks.
// Session-file and stream errors raise their KV_X; nothing is caught.
class VCDMuxFitter {
public:
    VCDMuxFitter() = default;
    virtual ~VCDMuxFitter() = default;
    VCDMuxFitter(const VCDMuxFitter&) = delete;
    VCDMuxFitter& operator=(const VCDMuxFitter&) = delete;

    // Runs one check with the largest allowance of the disc kind (64 KB SVCD, 184 KB VCD). When the
    // material does not fit, the chain's first video segment is marked for transcoding at 2,300,000
    // (SVCD) or 1,100,000 (VCD) bits per second and the allowance drops to 0. On a Video CD material
    // fits when it fits either as the track is planned first (every I-picture begins a sector) or as
    // it is then planned again (I-pictures may begin inside a sector, SVCDMuxPlanner::Plan).
    void CheckOrTranscode(DREditor& project, PGCEditor& pgc, const Tickler& progress);
    // Searches, from the current allowance upwards in steps of 1,024 bytes (64 steps SVCD, 184 VCD),
    // the first allowance with which the material fits, and answers it; on a Video CD where no step
    // fits with every I-picture beginning a sector, the search is made again with I-pictures inside
    // sectors, as the track is then planned. When a chain's first video segment is no video stream
    // the search stops at once with the current allowance and marks nothing. When no step fits, the
    // video is marked as CheckOrTranscode does and 0 is answered.
    uint32_t FindBufferAllowance(DREditor& project, PGCEditor& pgc, const Tickler& progress);

    // Sets up one simulation: streams, buffer sizes, start delay and clocks. False when the chain has
    // no video segment or its first video segment is no video stream; otherwise the video stream's
    // "ForceToTranscodeForVCD" is cleared (and its session file saved) and the answer is true.
    bool Prepare(DREditor& project, PGCEditor& pgc);
    // Runs the prepared simulation over the whole title: true when every access unit reached its
    // buffer by its decode time. Progress (time over the video's duration) every 50 sectors. Each
    // I-picture begins a sector of its own unless I-pictures are shared (SimulateAsWritten).
    bool Simulate(DREditor& project, PGCEditor& pgc, const Tickler& progress);
    // The prepared simulation as the track is written: with every I-picture beginning a sector, and on
    // a Video CD that does not fit so, prepared again with I-pictures inside sectors.
    bool SimulateAsWritten(DREditor& project, PGCEditor& pgc, const Tickler& progress);
    // Bits per second of the chain's first audio stream when it is 44,100 Hz Layer II (class 0x30003
    // or 0x30008); 0 without audio or for any other audio.
    uint32_t GetAudioBitRate(DREditor& project, PGCEditor& pgc);

    uint32_t GetBufferAllowance() const noexcept { return allowance_; }
    void SetBufferAllowance(uint32_t bytes) noexcept { allowance_ = bytes; }

    // Elementary-stream bytes one sector carries: by disc kind, stream kind, whether it is the
    // stream's first sector, and (video) whether the access unit at which the sector begins is an
    // I-picture. SVCD audio counts as flagged; VCD audio always carries 2,279.
    static uint32_t PayloadBytes(bool svcd, bool video, bool firstSector, bool startFlag) noexcept;

    // The bit rate at which the last FindBufferAllowance or CheckOrTranscode marked the video for
    // transcoding (2,300,000 SVCD, 1,100,000 VCD); 0 when it marked nothing.
    uint32_t GetMarkedBitRate() const noexcept { return markedRate_; }

private:
    // One elementary stream of a simulation: its decoder buffer and the unit being delivered.
    struct FitStream;

    void MarkVideoForTranscoding(DREditor& project, PGCEditor& pgc);
    // The stream that gets the sector sent at `now`: the audio when it is not done and its unit is due
    // within one sector; else the first of video and audio that is not done, has room for a whole
    // sector's payload and whose unit is due within a second; null when none is.
    FitStream* ChooseStream(FitStream& video, FitStream& audio, int64_t now) const;

    bool svcd_ = false;
    bool hasAudio_ = false;
    bool sharedIPictures_ = false; // I-pictures may begin inside a sector (a Video CD planned again)
    int64_t ticksPerSector_ = 0;
    int64_t startTime_ = 0;    // the clock where the first sector is sent
    int64_t videoDecode_ = 0;  // decode time of the first picture
    int64_t audioStart49_ = 0; // time of the first audio frame, in 1/49 ticks
    uint32_t videoCapacity_ = 0;
    uint32_t allowance_ = 0;
    uint32_t audioBitRate_ = 0;
    uint32_t audioRateOverride_ = 0;
    uint32_t markedRate_ = 0;
    double audioFrameBytes_ = 0.0;
};
