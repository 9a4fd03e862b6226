// The playback clock over the host's audio time or the device's frame pace.
#include "media/player/PlaybackClock.h"

#include "outside/host/PlayRecords.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace delvar {

namespace {

// The clock's own moves wrap a loop by the overshoot, so that no time is lost at the loop point.
constexpr bool kWrap = true;

// Rounds toward zero in both directions, 1.9 to 1 and -1.9 to -1, so forward and reverse steps
// have equal size. The value must fit in 64 bits.
int64_t Trunc(double value) {
    return int64_t(value);
}

} // namespace

bool PlaybackClock::AudioOnDevice() const {
    return std::as_const(playback_.active)[kAudioOnDevice] != 0;
}

// Keeps the sign of the rate: with 100 ticks per frame, rate 2 gives 200 and rate -0.5 gives -50.
// The leads below use the rate's magnitude instead, since they are lengths.
int64_t PlaybackClock::FrameStep() const {
    return Trunc(double(playback_.ticksPerFrame) * playback_.rate);
}

int64_t PlaybackClock::DeviceLead() const {
    return Trunc(std::fabs(playback_.rate) * double(playback_.ticksPerFrame * kDeviceLeadFrames));
}

int64_t PlaybackClock::DesktopLead() const {
    return Trunc(std::fabs(playback_.rate) * double(playback_.ticksPerFrame * kDesktopLeadFrames));
}

int64_t PlaybackClock::OutputLead() const {
    const bool device = std::as_const(playback_.active)[kVideoOnDevice] != 0 &&
                        std::as_const(playback_.active)[kDesktopOnly] == 0;
    return device ? DeviceLead() : DesktopLead();
}

int64_t PlaybackClock::AudioClockTime() const {
    int64_t t = kAudioNoTime;
    if (audio_ == nullptr || audio_->getTime == nullptr) return kAudioNoTime;
    audio_->getTime(playback_.instanceId, &t);
    // A negative time counts only while it lies within the output lead: with a lead of 500, -300
    // is returned but -600 reads as no time yet.
    if (t < 0 && t + OutputLead() < 0) return kAudioNoTime;
    return t;
}

// Reads played in its three forms: kNoTime, a timeline position from 0 up, or a negative countdown
// to the start. In the countdown only the part of the offset beyond zero moves the position:
// played -300 with offset 500 leaves 200, so from start 1000 the answer is 1200 at rate 1 and,
// with offset -500, 800 at rate -1.
int64_t PlaybackClock::PositionWithLead(int64_t offset) const {
    const int64_t p = playback_.played.load();
    if (p == kNoTime) return kNoTime;
    if (p >= 0) return playback_.LimitTime(p + offset, kWrap);
    const int64_t counted = p + std::llabs(offset);
    if (counted < 0) return kNoTime;
    return playback_.LimitTime(Trunc(double(counted) * playback_.rate) + playback_.startTime, kWrap);
}

int32_t PlaybackClock::DeviceFrame() const {
    if (playback_.ticksPerFrame <= 0) return kNoFrame;
    const double r = AudioOnDevice() ? playback_.playRate : playback_.rate;
    const int64_t t = PositionWithLead(Trunc(double(playback_.ticksPerFrame * kDeviceLeadFrames) * r));
    return t == kNoTime ? kNoFrame : int32_t(t / playback_.ticksPerFrame);
}

int32_t PlaybackClock::DesktopFrame() const {
    const int64_t tpf = playback_.ticksPerFrame;
    if (tpf <= 0) return kNoFrame;
    if (playback_.rate * playback_.playRate > 0 || std::as_const(playback_.active)[kVideoOnDevice] == 0 ||
        std::as_const(playback_.active)[kDesktopOnly] != 0) {
        const int64_t t = PositionWithLead(Trunc(double(tpf) * playback_.playRate));
        return t == kNoTime ? kNoFrame : int32_t(t / tpf);
    }
    // Reached only when video runs on the device, not desktop only, and the two rates do not share
    // a sign. The desktop picture is then placed kDesktopLag frames behind the device frame in the
    // direction of play, and limited again because that shift can cross an end.
    int32_t f = DeviceFrame();
    if (f == kNoFrame) return kNoFrame;
    f = playback_.rate > 0 ? f - kDesktopLag : f + kDesktopLag;
    return int32_t(playback_.LimitTime(int64_t(f) * tpf, kWrap) / tpf);
}

// Divides before multiplying, giving whole ticks per millisecond: 48000 ticks per second and a 40
// ms period make 48 * 40 = 1920.
int64_t PlaybackClock::DrawTick() const {
    return playback_.ticksPerSecond / 1000 * int64_t(DrawPeriodMs(playback_.ntsc));
}

void PlaybackClock::AdvanceClock() {
    AdvanceClock(playback_.ticksPerFrame);
}

void PlaybackClock::AdvanceClock(int64_t tick) {
    const int32_t state = playback_.state.load();
    if (state != kStatePlaying && state != kStateStopping) return;
    const int64_t tpf = playback_.ticksPerFrame;
    int64_t played = playback_.played.load();
    if (AudioOnDevice()) {
        // The device pulls one frame at a time: a countdown of the device lead, then the timeline.
        const int64_t step = Trunc(std::fabs(playback_.rate) * double(tpf));
        // The extra step is added back just below, so the first call leaves exactly -DeviceLead().
        // With a step of 100 and a lead of 500, the calls give -500, -400 and so on, and the sixth
        // reaches 0 and becomes the start time.
        if (played == kNoTime) played = -(DeviceLead() + step);
        if (played < 0) {
            played += step;
            if (played >= 0) played = playback_.startTime;
        } else {
            played = playback_.LimitTime(played + FrameStep(), kWrap);
        }
        playback_.played = played;
        return;
    }
    const int64_t t = AudioClockTime();
    if (t == kAudioNoTime) return;
    // What the step stands for at the rate: a frame, or the draw timer's period.
    const int64_t step = Trunc(double(tick) * playback_.rate);
    if (t < 0) {
        playback_.played = played == kNoTime ? -OutputLead() : played + step;
        return;
    }
    // The audio has reached its timeline but no countdown was seen, so the clock begins at the
    // start time instead of comparing a position it does not have.
    if (played == kNoTime) {
        playback_.played = playback_.startTime;
        return;
    }
    const int64_t q = playback_.LimitTime(played + step, kWrap);
    // The distance from the audio in whole frames, positive when the clock is ahead; a zero frame
    // length gives 0 instead of a division by zero.
    const int64_t d = tpf != 0 ? (q - t) / tpf : 0;
    // At rate 1 small differences are smoothed and large ones jump to the audio time; other rates
    // follow it directly. With 100 ticks per frame, played 600 and a step of 100, q is 700: audio
    // at 1000 gives d = -3 and played becomes 800, while audio at 1300 gives -6 and played becomes
    // 1300. This test must come first, so that the catch-up branch sees only -3 and -4.
    if (playback_.rate != 1.0 || d > 4 || d < -4)
        played = t; // resynchronise
    else if (d >= -2 && d <= 2)
        played = q;
    else if (d < 0)
        played += 2 * tpf; // catch up
    // 3 or 4 ahead: the frame is held
    playback_.played = playback_.LimitTime(played, kWrap);
}

} // namespace delvar
