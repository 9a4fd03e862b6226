// Access-unit planners of (S)VCD tracks: read the pictures and audio frames of a track's source
// segments from their session files and fill the access-unit lists the multiplex planner works on.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/model/DREditor.h"

class AUListRegistry;
class PGCEditor;
class SVCDTrackEditor;
class AVTrackEditor;
class BasicSessionFileMgr;
class DVDStream;
class SegmentEditor;
class TrackEditor;

// The stream behind one source segment, opened through a session-file manager over the project (the
// manager owns the stream; keep it while the stream is used).
struct SVCDSegmentStream {
    SVCDSegmentStream();
    SVCDSegmentStream(SVCDSegmentStream&&) noexcept;
    SVCDSegmentStream& operator=(SVCDSegmentStream&&) noexcept;
    ~SVCDSegmentStream();
    std::unique_ptr<BasicSessionFileMgr> manager;
    DVDStream* stream = nullptr;
};
// Opens the segment's stream ("SFRef", "StreamID") unpositioned. The manager's KV_X when the session
// file cannot be opened; 'KVer' 1 when it yields no stream object.
SVCDSegmentStream OpenSVCDSegmentStream(const DREditor& project, SegmentEditor& segment);

// Ticks of the audio clock per second (27 MHz x 49): one 1152-sample frame at 44.1 kHz lasts
// exactly kSVCDAudioFrameTicks of them.
inline constexpr int64_t kSVCDAudioTicksPerSecond = 1323000000;
inline constexpr int64_t kSVCDAudioFrameTicks = 34560000;
// Bytes a planned MPEG-2 I-picture is given beyond its own size for the SVCD scan information.
inline constexpr uint32_t kSVCDScanInfoBytes = 18;

// `seconds` on the grid of `period` 27 MHz ticks: rounded to the nearest multiple, halves upwards.
int64_t SnapToFieldGrid(double seconds, int64_t period);
// `seconds` of audio as a whole number of 44.1 kHz Layer II frames, in audio-clock ticks (nearest
// multiple of kSVCDAudioFrameTicks, halves upwards).
int64_t SnapToAudioFrames(double seconds);
// The planned size of a Layer II frame at `bitRate` bits per second: the stored size clamped to
// [floor(bitRate x 144 / 44100), that + 1], so padding bytes never change a frame's slot.
uint32_t ClampMP2FrameSize(uint32_t size, uint32_t bitRate);

// The audio streams an (S)VCD track carries, as indexes n of the chain's audio tracks
// (GetTrackOfType(2, n)): none when the track's "AudioDescription" is 0; otherwise the chain's audio
// tracks in order while they have segments, up to two for an SVCD MPEG track (streams 0xC0 and 0xC1)
// and one for anything else.
uint32_t SVCDTrackAudioCount(PGCEditor& pgc, const SVCDTrackEditor& track, bool svcd);

// Plans the video pictures of one track. Each planned source segment appends one "EStream" to the
// "AVTrack" element and records there the bytes the pack writers take from that segment.
// Segments whose session file or stream cannot be opened raise the session-file manager's error
// (KV_X 'KVer' 1 when the manager opens no stream); nothing planned before is undone.
class SVCDVideoAUPlanner {
public:
    explicit SVCDVideoAUPlanner(const DREditor& project) : project_(project) {}
    virtual ~SVCDVideoAUPlanner() = default;

    // A motion track or a slide show: the first `segmentLimit` segments (all of them for 0). The
    // list goes into `lists` as video list `listIndex`, which is then incremented. A segment with
    // play time 0 gets one frame of play time written back; a one-frame segment of a track with
    // several segments lasts until the next segment's start (the last one until the program
    // chain's "userPlayTime"). Nothing for a track without segments.
    void PlanMotion(AUListRegistry& lists, uint32_t& listIndex, TrackEditor& videoTrack,
                    AVTrackEditor& avTrack, uint32_t segmentLimit);
    // The still of one segment play item: segment `segmentIndex` of the track, from time 0. Nothing
    // when the index is beyond the last segment.
    void PlanStill(AUListRegistry& lists, uint32_t& listIndex, TrackEditor& videoTrack,
                   AVTrackEditor& avTrack, uint32_t segmentIndex);

private:
    DREditor project_;
};

// Plans the MPEG-1 Layer II frames of one track's audio at 44.1 kHz, segment after segment on one
// gapless frame clock. A segment whose stream is not MPEG audio ends the plan there (the segments
// after it are left out).
class SVCDAudioPlanner {
public:
    explicit SVCDAudioPlanner(const DREditor& project) : project_(project) {}
    virtual ~SVCDAudioPlanner() = default;

    void Plan(AUListRegistry& lists, uint32_t& listIndex, TrackEditor& audioTrack, AVTrackEditor& avTrack);

private:
    DREditor project_;
};
