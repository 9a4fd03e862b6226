// The playback clock: the host's audio time, or the device's own frame pace when the sound goes out
// inside the DV stream, turned into the frame the DV device and the desktop are to show now.
#pragma once

#include "media/player/FramePrefetch.h"

#include <cstdint>

namespace host {
struct PlaymodAudioSuite;
} // namespace host

namespace delvar {

// Nothing played yet; the audio suite's answer to be overwritten (its negative); no frame.
inline constexpr int64_t kNoTime = 0x248C8FB49D400000;
inline constexpr int64_t kAudioNoTime = -kNoTime;
inline constexpr int32_t kNoFrame = -10000000;

// How many frames the device and the desktop are fed ahead of the clock.
inline constexpr int64_t kDeviceLeadFrames = 6;
inline constexpr int64_t kDesktopLeadFrames = 1;
// The desktop shows the frame the device showed this many frames ago when the two go apart.
inline constexpr int32_t kDesktopLag = 5;
// The draw timer's period in milliseconds: 33 for 525/60 (a little less than its frame), 40 for 625/50.
inline constexpr uint32_t DrawPeriodMs(bool ntsc) {
    return ntsc ? 33 : 40;
}

class PlaybackClock {
public:
    explicit PlaybackClock(PlaybackState& playback) : playback_(playback) {}

    void SetAudioSuite(const host::PlaymodAudioSuite* audio) { audio_ = audio; }

    // |rate| times six frames; |rate| times one frame; the device's when video goes to the device
    // and not to the desktop alone, else the desktop's.
    int64_t DeviceLead() const;
    int64_t DesktopLead() const;
    int64_t OutputLead() const;

    // The host's audio time, or kAudioNoTime while the host has none (or a countdown the lead does
    // not cover).
    int64_t AudioClockTime() const;
    // The played position moved by `offset` and held in the timeline; kNoTime before output starts.
    int64_t PositionWithLead(int64_t offset) const;
    // The frames due on the device and on the desktop, or kNoFrame.
    int32_t DeviceFrame() const;
    int32_t DesktopFrame() const;

    // One step of the clock, only while playing or stopping: for each frame handed to the device (a
    // frame of playback), or for each desktop tick (`tick` host ticks at rate 1, the draw timer's
    // period). Paced by the host's audio, the played position moved on by the step is the prediction
    // checked against the audio time: a whole frame for each 33 ms tick would run the pictures of a
    // 29.97 frames-a-second timeline ahead of the sound until they are three frames ahead and held.
    void AdvanceClock();
    void AdvanceClock(int64_t tick);
    // The host ticks of the draw timer's period.
    int64_t DrawTick() const;

private:
    bool AudioOnDevice() const;
    int64_t FrameStep() const; // ticks per frame times the rate, truncated

    PlaybackState& playback_;
    const host::PlaymodAudioSuite* audio_ = nullptr;
};

} // namespace delvar
