// Asynchronous renders ahead of the play position, their completions, and the DV encoding of
// rendered frames.
#include "media/player/FramePrefetch.h"

#include "host/nostrel/Nostrel.h"
#include "media/player/DVFrame.h"
#include "media/player/HostSupport.h"
#include "outside/host/PlayRecords.h"
#include "outside/win32/Clock.h"
#include "outside/win32/Threads.h"

#include <new>

namespace delvar {

namespace {

// Keeps a supply of rendered frames in front of the play position. InitialPrefetch sends the first
// burst of requests, then each ServiceVideoBuffers step picks at most one more frame for
// RequestRender. Finished renders arrive through RenderCompletion, or straight from the request
// when the host is done at once; both paths meet in OnAsyncRenderCompletion, which wraps the
// buffer, encodes it to DV where the device needs it and queues it. Use stamps from the queue's
// counter link the two sides: the counter's lead over the last played stamp decides how far the
// next step jumps.
constexpr char kPrefetch[] = "Delvar.Prefetch";
// Queue size, after pruning, above which a step requests nothing. It lies 40 over kQueuePruneAbove
// because pruning removes at most one entry a step.
constexpr int32_t kQueueCap = 150;
// Must share no factor with the 4 in InitialPrefetch: with 60, (4 * k) % 60 would repeat after 15
// values and leave the other offsets unrequested.
constexpr int32_t kInitialFrames = 59;

int64_t Counter() {
    int64_t count = 0;
    win32::QueryPerformanceCounter(&count);
    return count;
}

} // namespace

// Only the end that lies in the direction of play is tested. With in 0, out 100 and a loop, 103
// playing forward becomes 3 when wrapping and 0 when not; -3 playing backward becomes 97 or 100.
int64_t PlaybackState::LimitTime(int64_t t, bool wrap) const {
    if (rate > 0 && t > outTime) return loop ? inTime + (wrap ? t - outTime : 0) : outTime;
    if (rate <= 0 && t < inTime) return loop ? outTime - (wrap ? inTime - t : 0) : inTime;
    return t;
}

// Has to succeed before the first RequestRender, which uses the render suite without testing it
// for null.
bool FramePrefetch::RegisterCompletion() {
    return playback_.render != nullptr &&
           playback_.render->setCompletion(playback_.instanceId, &RenderCompletion) >= 0;
}

bool PlaybackState::VideoToDevice() const {
    return active[kVideoOnDevice] != 0 && (active[kDeviceAndDesktop] != 0 || active[kDeviceOnly] != 0);
}

// Negative when playing backward. At slow rates a step is less than a frame: at rate 0.5 two steps
// in a row can fall on the same frame, which ServiceVideoBuffers then skips through
// lastRequested_.
int64_t FramePrefetch::Step() const {
    return int64_t(double(playback_.ticksPerFrame) * playback_.rate);
}

void FramePrefetch::RequestRender(int32_t frame, int32_t stamp) {
    // Frames for the device are encoded from the render, and the DV codec takes whole 720-wide
    // pictures: half-size renders are for the desktop alone.
    const bool full = playback_.displayMode == 3 || playback_.VideoToDevice();
    const host::Rect destination{0, 0, full ? 720 : 360,
                                 playback_.ntsc ? (full ? 480 : 240) : (full ? 576 : 288)};
    const uint32_t formats[3] = {playback_.ntsc ? kFormatDVNtsc : kFormatDVPal, kFormatVuya, kFormatBgra};
    auto* request = new RenderRequest{this, frame, stamp};
    // Widened before multiplying, since frame times in ticks outgrow 32 bits.
    const int64_t time = int64_t(frame) * playback_.ticksPerFrame;
    intptr_t token = 0;
    host::Vrpix* buffer = nullptr;
    // Counted before the call because the completion may run on a host thread, and take the count
    // down, before renderAsync returns.
    ++outstanding_;
    const int32_t answer = playback_.render->renderAsync(
        playback_.instanceId, &time, request, &token, &buffer, formats, 3, &destination,
        playback_.aspectNumerator, playback_.aspectDenominator, 1, 2, 0);
    // Set even when the host refuses, so the next prefetch step does not ask for the same frame
    // again at once.
    lastRequested_ = frame;
    if (answer < 0) {
        --outstanding_;
        delete request;
        return;
    }
    if (buffer != nullptr) {
        // The host finished at once: no completion follows for this request.
        OnAsyncRenderCompletion(*request, token, &buffer);
        delete request;
    }
}

void FramePrefetch::RenderCompletion(void* request, intptr_t token, host::Vrpix** buffer) {
    // The host hands back only the opaque pointer, so the record carries the owner. A request
    // answered at once never comes here; RequestRender frees that record itself.
    auto* record = static_cast<RenderRequest*>(request);
    if (record == nullptr) return;
    record->owner->OnAsyncRenderCompletion(*record, token, buffer);
    delete record;
}

void FramePrefetch::OnAsyncRenderCompletion(const RenderRequest& request, intptr_t, host::Vrpix** buffer) {
    // Comes first so that every early return below, and a failed render without a buffer, still
    // leaves the count balanced.
    --outstanding_;
    if (buffer == nullptr || *buffer == nullptr) return;
    try {
        // The frame owns the host's buffer from here on, also when wrapping it fails.
        host::Vrpix* taken = *buffer;
        *buffer = nullptr;
        PlayerFrameHandle frame = std::make_shared<PlayerFrame>(taken);
        Trace("Delvar.Render", 6, "OnAsyncRenderCompletion(", request.frame, ") took ",
              frame->GetRenderTime(), " ms");
        // A render that finishes after playback has left these states is dropped: the handle goes
        // out of scope and the frame releases its buffer.
        const int32_t state = playback_.state.load();
        if (state != kStatePrerolling && state != kStatePlaying) return;
        frame->SetUseStamp(request.stamp);
        frame->SetFrameNumber(request.frame);
        const bool ntsc = playback_.ntsc;
        // DV data holds a whole picture even if a half-size destination was asked for, so in mode
        // 1 the bounds are set to the full 720 by 480 or 576.
        if (playback_.displayMode == 1 && frame->IsDVOfStandard(ntsc))
            frame->SetBounds({0, 0, 720, ntsc ? 480 : 576});
        // Done before the insert, so no other thread can find the frame in the queue while it is
        // being encoded.
        if (playback_.VideoToDevice() && !frame->IsDVOfStandard(ntsc)) EncodeToDV(frame);
        queue_.InsertFrame(frame);
        ++framesRendered_;
    } catch (const ZSL::Exception&) {
        // A buffer the suite cannot describe is not queued; the count was already undone.
    } catch (const std::bad_alloc&) {
    }
}

void FramePrefetch::InitialPrefetch() {
    const int64_t step = Step();
    const int64_t start = playback_.startTime;
    const int64_t perFrame = playback_.ticksPerFrame;
    if (playback_.exportToTape) {
        for (int32_t i = 0; i <= kInitialFrames; ++i) {
            const int64_t t = start + int64_t(double(i) * double(step));
            RequestRender(int32_t(playback_.LimitTime(t, true) / perFrame), queue_.NextStamp());
        }
        // The time of the last frame requested, not of the next one: a prerolling step adds one
        // step before it asks.
        nextRenderTime_ = start + int64_t(double(kInitialFrames) * double(step));
        return;
    }
    for (int32_t k = 0; k < kInitialFrames; ++k) {
        // Runs 0, 4, ... 56 for k up to 14, then 60 % 59 = 1, 5 and so on, reaching each offset
        // once. The offset is also the stamp, so stamps follow play order although the requests do
        // not.
        const int32_t offset = (4 * k) % kInitialFrames;
        const int64_t t = start + int64_t(double(offset) * double(step));
        RequestRender(int32_t(playback_.LimitTime(t, true) / perFrame), offset);
    }
    // The stamps 0 to 58 were given by hand, so the counter is moved past them.
    queue_.SetCounter(kInitialFrames);
    nextRenderTime_ = start + int64_t(double(kInitialFrames - 1) * double(step));
}

namespace {

// The prefetch thresholds in state 3: from this many frames ahead, the frames the step moves on and
// skips, and its trace.
struct Threshold {
    int32_t fromAhead;
    int32_t steps;
    int32_t dropped;
    const char* text;
    int32_t volume;
};
// Sorted from high to low, as the first row reached wins: 27 frames ahead skips the rows for 61
// and 31 and takes 26, moving two steps. The row for 0 catches the rest, since FramesAhead is
// never negative.
constexpr Threshold kThresholds[] = {
    {61, 0, 0, "Prefetch FULL framesAhead:", 10},     {31, 1, 0, "Prefetch OKframesAhead:", 9},
    {26, 2, 2, "Prefetch CONCERNED framesAhead:", 8}, {21, 3, 3, "Prefetch WORRIED framesAhead:", 7},
    {16, 4, 4, "Prefetch PANICED framesAhead:", 6},   {0, 15, 15, "Prefetch SCREWED framesAhead:", 6},
};

} // namespace

void FramePrefetch::ServiceVideoBuffers() {
    const int32_t state = playback_.state.load();
    if (state == kStateIdle || state == kStateCued) {
        Trace(kPrefetch, 11, "ServiceVideoBuffers() - Nothing to queue");
        return;
    }
    if (const int32_t outstanding = outstanding_.load(); outstanding >= 2) {
        Trace(kPrefetch, 10, "mNumOutstandingRenders:", outstanding, " Skipping.");
        win32::Sleep(10);
        return;
    }
    if (queue_.PruneQueue() > size_t(kQueueCap)) {
        Trace(kPrefetch, 10, "ServiceVideoBuffers() - Ready to queue, but no buffers avail");
        win32::Sleep(20);
        return;
    }
    const int64_t perFrame = playback_.ticksPerFrame;
    const int64_t step = Step();
    int64_t next = playback_.LimitTime(nextRenderTime_, true);
    int32_t dropped = 0;
    if (state == kStatePrerolling) {
        next = nextRenderTime_ + step;
        Trace(kPrefetch, 9, "Prefetch during preroll, serviceFrame:", next / perFrame);
    } else if (state == kStatePlaying) {
        const int32_t ahead = queue_.FramesAhead();
        for (const Threshold& threshold : kThresholds) {
            if (ahead < threshold.fromAhead) continue;
            next = nextRenderTime_ + threshold.steps * step;
            dropped = threshold.dropped;
            Trace(kPrefetch, threshold.volume, threshold.text, ahead,
                  " serviceframe:", double(next) / double(perFrame));
            break;
        }
    }
    next = playback_.LimitTime(next, true);
    const auto frame = int32_t(next / perFrame);
    // IsQueued also freshens the stamp of a frame it finds, which keeps it from being pruned; for
    // a repeat of the last request it is not called at all.
    if (frame != lastRequested_ && !queue_.IsQueued(frame)) {
        Trace(kPrefetch, 9, "Rendering frame:", frame);
        RequestRender(frame, queue_.NextStamp());
    } else {
        Trace(kPrefetch, 10, "Pixel buffer ", frame, " is already in the queue.");
    }
    if (dropped > 0) Trace("Delvar.Dropped", 5, "Frames dropped:", dropped);
    nextRenderTime_ = next;
}

bool FramePrefetch::EncodeToDV(const PlayerFrameHandle& frame) {
    const int64_t began = Counter();
    const host::Rect bounds = frame->GetBounds();
    try {
        frame->AllocateDV(playback_.ntsc);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int32_t width = bounds.right - bounds.left;
    const int32_t height = bounds.bottom - bounds.top;
    const int32_t rowBytes = frame->GetRowBytes();
    const uint8_t* pixels = frame->GetPixels();
    uint32_t flags = playback_.widescreen ? kEncodeWidescreen : 0;
    if (playback_.hasDirect3DDisplay) flags |= kEncodeForDirect3D;
    // Hands over the last row in memory with a negative row size, so the rows are read in reverse
    // order. With 480 rows of 2,880 bytes it starts at byte 1,379,520 and walks back to 0.
    if (pixels != nullptr && height > 0)
        ExportedIR_CompressDV(frame->GetDVData(), frame->GetDVSize(),
                              pixels + int64_t(rowBytes) * (height - 1), -rowBytes, width, height,
                              frame->GetPixelFormat(), flags);
    const int64_t elapsed = Counter() - began;
    const double seconds = elapsed > 0 ? double(elapsed) / CounterFrequency() : 0.0;
    playback_.lastEncodeTicks = int64_t(seconds * double(playback_.ticksPerSecond));
    Trace("Delvar.Encode", 6, "Encoded DV frame:", frame->GetFrameNumber(), " took ", seconds, " seconds");
    return true;
}

} // namespace delvar
