// Rendering ahead of the play position: the player asks the host for frames asynchronously, collects
// the finished ones in the frame queue, and at each prefetch step decides how far ahead to ask and how
// many frames to skip when rendering falls behind. Rendered frames the DV device is to receive are
// encoded to DV as they arrive.
#pragma once

#include "media/player/FrameQueue.h"
#include "media/player/PlayerSettings.h"

#include <atomic>
#include <cstdint>

namespace host {
struct PlaymodRenderSuite;
struct Vrpix;
} // namespace host

namespace delvar {

// Player states.
inline constexpr int32_t kStateIdle = 0;
inline constexpr int32_t kStateCued = 1;
inline constexpr int32_t kStatePrerolling = 2;
inline constexpr int32_t kStatePlaying = 3;
inline constexpr int32_t kStateStopping = 5;

// Pixel formats offered to the host for every render, after the DV format of the standard.
inline constexpr uint32_t kFormatVuya = 0x61797576; // 'vuya'
inline constexpr uint32_t kFormatBgra = 0x61726762; // 'bgra'

// Flags of the DV encoding: a 16:9 picture, and a picture shown through the Direct3D display.
inline constexpr uint32_t kEncodeWidescreen = 4;
inline constexpr uint32_t kEncodeForDirect3D = 0x100000;

// What the instance knows of its timeline and its playback that the prefetch reads. Times are host
// ticks. The state is read by render completions on host threads.
struct PlaybackState {
    std::atomic<int32_t> state{kStateIdle};
    double rate = 1.0;
    double playRate = 1.0; // the rate Play started with; selector 54 changes only `rate`
    int64_t inTime = 0;
    int64_t outTime = 0;
    bool loop = false;
    int64_t startTime = 0;
    int64_t position = 0; // the current time
    int64_t ticksPerFrame = 0;
    int64_t ticksPerSecond = 0;
    bool exportToTape = false;
    int32_t displayMode = 1; // 1 full size, 2 half size, 3 full size with full-size renders
    bool ntsc = true;
    bool widescreen = false;
    int32_t aspectNumerator = 648;
    int32_t aspectDenominator = 720;
    bool hasDirect3DDisplay = false;
    PlayerSettings active = DefaultPlayerSettings();
    int32_t instanceId = 0;
    const host::PlaymodRenderSuite* render = nullptr;
    std::atomic<int64_t> lastEncodeTicks{0};
    // The clock: the time of the frame last handed out, written by the thread that paces the output
    // and read by the host's thread (see PlaybackClock.h; 0x248C8FB49D400000 is nothing played yet).
    std::atomic<int64_t> played{0x248C8FB49D400000};

    // t held within [in, out]: past out (playing forward) or before in (backward), the loop
    // brings it back from the other end, by the overshoot when wrapping; without the loop it stops
    // at the end.
    int64_t LimitTime(int64_t t, bool wrap) const;
    // Whether the active settings send video to the DV device (with or without the desktop).
    bool VideoToDevice() const;
};

// The render request handed to the host as an opaque pointer and freed after its completion.
class FramePrefetch;
struct RenderRequest {
    FramePrefetch* owner;
    int32_t frame;
    int32_t stamp;
};

class FramePrefetch {
public:
    explicit FramePrefetch(PlaybackState& playback) : playback_(playback) {}
    FramePrefetch(const FramePrefetch&) = delete;
    FramePrefetch& operator=(const FramePrefetch&) = delete;

    FrameQueue& Queue() { return queue_; }

    // Registers the completion with the host's render suite; false when the host refuses.
    bool RegisterCompletion();
    // Asks the host for `frame` with the use stamp it is to carry; a refusal only undoes the count.
    void RequestRender(int32_t frame, int32_t stamp);
    // Takes one finished render: a buffer becomes a queued frame while prerolling or playing.
    void OnAsyncRenderCompletion(const RenderRequest& request, intptr_t token, host::Vrpix** buffer);

    // The first requests of Play: 60 frames ahead in order for export to tape, else 59 in the order
    // 0, 4, 8, ... 56, 1, 5, ... so that frames spread over the span come first.
    void InitialPrefetch();
    // One prefetch step.
    void ServiceVideoBuffers();

    // Gives the frame its DV encoding of the timeline's standard; false when memory is short.
    bool EncodeToDV(const PlayerFrameHandle& frame);

    int32_t OutstandingRenders() const { return outstanding_.load(); }
    int32_t FramesRendered() const { return framesRendered_.load(); }
    void ResetFramesRendered() { framesRendered_ = 0; }
    int64_t NextRenderTime() const { return nextRenderTime_; }
    void SetNextRenderTime(int64_t time) { nextRenderTime_ = time; }
    int32_t LastRequestedFrame() const { return lastRequested_; }

    // The host's completion: the record is freed afterwards; a null record is ignored.
    static void RenderCompletion(void* request, intptr_t token, host::Vrpix** buffer);

private:
    int64_t Step() const;

    PlaybackState& playback_;
    FrameQueue queue_;
    std::atomic<int32_t> outstanding_{0};
    std::atomic<int32_t> framesRendered_{0};
    int64_t nextRenderTime_ = 0;
    int32_t lastRequested_ = -1;
};

} // namespace delvar
