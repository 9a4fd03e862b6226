// The player instance's transport: play, preroll, stop, idle, rate and position changes with the host
// audio calls that go with them; the desktop's draw thread paced by the multimedia timer.
#include "media/player/PlayerInstance.h"

#include "base/ByteOrder.h"
#include "media/player/Displays.h"
#include "outside/host/PlayRecords.h"
#include "outside/win32/Clock.h"
#include "outside/win32/MultimediaTimer.h"
#include "outside/win32/Threads.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

namespace delvar {

namespace {

// Carries a player instance through a run: play sets up output and sound and leaves the state at
// prerolling, preroll waits for the first renders and turns it to playing, and stop passes through
// a stopping state to cued. During a run with desktop drawing, a timer event wakes the draw
// thread, whose step draws the frame due. Idle calls feed the video buffers and end the run at its
// range. The atomic state is the hand-over between threads: the side that moves it from stopping
// to cued settles the position. A play must come before its preroll, as the waiting time counts
// from there.
constexpr char kDrawThreadName[] = "DrawThread";
constexpr char kModuleName[] = "Delvar.prm";
constexpr char kPrerollCategory[] = "Delvar.Preroll";
// Preroll waits this long at most for the first renders, in steps of 50 ms (100 ms for export to
// tape, which waits for every one).
constexpr int64_t kPrerollLimitMs = 700;
constexpr uint32_t kPrerollStepMs = 50;
constexpr uint32_t kTapePrerollStepMs = 100;
constexpr int32_t kStopWaits = 999;
// The timer pulses the draw thread's event instead of calling a function. A pulse releases a
// thread that is waiting at that moment, so ticks that pass during a long drawing are dropped and
// do not pile up.
constexpr uint32_t kTimerFlags =
    win32::kTimePeriodic | win32::kTimeCallbackEventPulse | win32::kTimeKillSynchronous; // 0x121

// `PlayAudioRange`, the one-frame record of the audio calls: start, start + a frame, start, 0.
void PlayAudioRange(int64_t start, int64_t ticksPerFrame, uint8_t (&range)[28]) {
    // The four values fill the 28 bytes completely (8 + 8 + 8 + 4), so callers may pass an
    // uninitialised array. Start 1000 with 100 ticks a frame gives 1000, 1100, 1000, 0.
    byteorder::PutLE64(range, uint64_t(start));
    byteorder::PutLE64(range + 8, uint64_t(start + ticksPerFrame));
    byteorder::PutLE64(range + 16, uint64_t(start));
    byteorder::PutLE32(range + 24, 0);
}

void DoNothing(void*) {}

// True on the draw thread for the length of ThreadBody. PlaySel_Stop reads it to tell a stop out
// of the thread's own drawing from one by another thread; being per thread, it needs no lock.
thread_local bool t_onDrawThread = false;

} // namespace

uint32_t DrawThread::ThreadBody() {
    t_onDrawThread = true;
    // The stop event comes first: with both signalled the wait answers the lower index, so a stop
    // wins over a tick.
    const win32::Handle handles[2] = {StopEvent(), TimerEvent()};
    while (win32::WaitForMultipleObjects(2, handles, false, win32::kInfinite) == win32::kWaitObject0 + 1)
        owner_.DesktopStep();
    t_onDrawThread = false;
    return 0;
}

// Covers the suites the transport calls without a further test. suites_[6] is not among them, so
// PlaySel_ShowStill tests it itself.
bool Delvar::SuitesReady() const {
    return playback_.render != nullptr && suites_[1] != nullptr && suites_[4] != nullptr;
}

bool Delvar::Playing() const {
    const int32_t state = playback_.state.load();
    return state == kStatePrerolling || state == kStatePlaying || state == kStateStopping;
}

// Takes the desktop's clock when no video goes to the device or the desktop plays alone, else the
// device's. DesktopStep decides by the same condition whether it advances the clock, so the two
// must change together.
int32_t Delvar::FrameDue() const {
    const PlayerSettings& settings = playback_.active;
    return settings[kVideoOnDevice] == 0 || settings[kDesktopOnly] != 0 ? clock_.DesktopFrame()
                                                                        : clock_.DeviceFrame();
}

// Takes the times and rate first, then output settings, state, prefetch, display and sound. On
// success it returns with the state at prerolling, and PlaySel_Preroll starts the sound output.
int32_t Delvar::PlaySel_Play(const host::PlayStartRec& record) {
    // An instance whose set-up failed before its suites were taken has nothing to drive.
    if (!SuitesReady()) return kPlaySuiteFailed;
    const auto* audio = static_cast<const host::PlaymodAudioSuite*>(suites_[1]);
    const auto* control = static_cast<const host::PlaymodDeviceControlSuite*>(suites_[4]);
    // PlaySel_Preroll measures its limit from here, so time spent configuring the output below
    // counts toward the 700 ms.
    win32::QueryPerformanceCounter(&prerollStart_);
    prefetch_.Queue().EmptyQueue();
    playback_.loop = record.loop > 0;
    playback_.inTime = record.inTime;
    playback_.outTime = record.outTime;
    playback_.position = playback_.startTime = record.startTime;
    prefetch_.SetNextRenderTime(record.startTime);
    playback_.rate = playback_.playRate = double(record.rate);
    playback_.exportToTape = record.exportToTape != 0;
    deviceControl_ = record.deviceControl;
    hasDeviceControl_ = record.deviceControl != 0;

    if (playback_.exportToTape) {
        // Video, and the sound as the export choice says, to the device only.
        PlayerSettings tape = DefaultPlayerSettings();
        // Cleared first, so that a flag not set below is off, the desktop ones among them; with
        // those off PlaySel_Preroll starts no draw thread.
        tape.bytes.fill(0);
        tape[kSettingsSize] = uint8_t(kPlayerSettingsBytes);
        tape[kSettingsVersion] = uint8_t(kPlayerSettingsVersion);
        tape[kReservedFlag] = 1;
        // The export's own sound choices are copied to the flags a run goes by. stored_ itself
        // stays unchanged, and PlaySel_Stop configures the output from it again.
        tape[kAudioOnHardware] = stored_[kTapeAudioOnHardware];
        tape[kVideoOnDevice] = 1;
        tape[kAudioOnDevice] = stored_[kTapeAudioOnDevice];
        tape[kAudioClock] = 1;
        tape[kTapeAudioOnDevice] = 1;
        tape[kDeviceOnly] = 1;
        if (com::Failed(ConfigureOutput(true, tape, true))) return kPlaySuiteFailed;
    } else if (record.keepAudioOffDevice == 0) {
        ConfigureOutput(true, stored_, true);
    } else if (std::as_const(playback_.active)[kAudioOnDevice] != 0) {
        // Reached when the host wants the sound off the device and the active settings have it
        // there: a copy of the stored settings moves it to the hardware. Otherwise the output is
        // left as it is.
        PlayerSettings hardware = stored_;
        hardware[kAudioOnDevice] = 0;
        hardware[kAudioOnHardware] = 1;
        if (com::Failed(ConfigureOutput(true, hardware, true))) return kPlaySuiteFailed;
    }

    // Cleared before the state changes: PlaySel_Idle reads it during a run, and a time left from
    // the last run could end this one at once.
    playback_.played = kNoTime;
    playback_.state = kStatePrerolling;
    prefetch_.ResetFramesRendered();
    prefetch_.InitialPrefetch();

    if (DxDisplay* display = CurrentDisplay(); display != nullptr) {
        if (const HResult refreshed = RefreshUnderLock(*display); refreshed < 0) {
            // The error text is fetched before the display is disabled. CurrentDisplay is then
            // asked again, as the set-up may leave another display or none. Having no display at
            // the start is accepted; having none after a failure is not.
            DisablePrimaryDisplay(display->GetErrorText(refreshed));
            SetupDisplay();
            if (DxDisplay* fallback = CurrentDisplay();
                fallback == nullptr || RefreshUnderLock(*fallback) < 0)
                return kPlaySuiteFailed;
        }
    }

    if (std::as_const(playback_.active)[kAudioOnHardware] != 0) {
        if (audio->startHardware(playback_.instanceId, &DoNothing, this, 0, 0) != 0) return kPlaySuiteFailed;
    } else if (std::as_const(playback_.active)[kAudioOnDevice] != 0) {
        // The sound is pulled into the DV stream at the timeline's rate, the output lead ahead.
        uint8_t pull[28] = {};
        // Packed little-endian at fixed offsets: the rate goes in as its raw 32 bits, the lead as
        // 8 bytes from 20, and bytes 12 to 19 stay zero from the initialiser.
        byteorder::PutLE32(pull, 2);
        byteorder::PutLE32(pull + 4, std::bit_cast<uint32_t>(audioRate_));
        byteorder::PutLE32(pull + 8, 2048);
        byteorder::PutLE64(pull + 20, uint64_t(clock_.OutputLead()));
        if (audio->pullIntoStream(playback_.instanceId, 0, pull) != 0) return kPlaySuiteFailed;
    }
    if (playback_.exportToTape && hasDeviceControl_ &&
        (control->prepare(deviceControl_) != 0 || control->arm(deviceControl_) != 0))
        return kPlaySuiteFailed;
    return kPlayOk;
}

int32_t Delvar::PlaySel_Preroll(const host::PlayPrerollRec& record) {
    if (!SuitesReady()) return kPlaySuiteFailed;
    const auto* audio = static_cast<const host::PlaymodAudioSuite*>(suites_[1]);
    const auto* control = static_cast<const host::PlaymodDeviceControlSuite*>(suites_[4]);
    const PlayerSettings& settings = playback_.active;
    if (settings[kDesktopOnly] != 0 || (settings[kDeviceAndDesktop] != 0 && desktopEnabled_)) {
        draw_.ResetTimer();
        if (draw_.HasThread()) draw_.Stop(); // one that a failed drawing ended
        draw_.Start(kDrawThreadName, kModuleName);
        win32::TimeCaps caps{};
        win32::timeGetDevCaps(&caps, sizeof caps);
        // A non-zero id also tells PlaySel_Stop that there is a timer to kill and a thread to end.
        timerId_ = win32::timeSetEvent(DrawPeriodMs(playback_.ntsc), caps.periodMin, draw_.TimerEvent(), 0,
                                       kTimerFlags);
    } else {
        try {
            ShowOnDesktop(std::make_shared<PlayerFrame>(ReadyFrame::PlayingOnHardware, playback_.ntsc));
        } catch (const std::bad_alloc&) {
        }
    }
    if (hasDeviceControl_ && control->preroll(record.deviceControl) != 0) return kPlaySuiteFailed;

    const double frequency = CounterFrequency();
    // Counts from the value PlaySel_Play took: at a frequency of 10,000,000 a difference of
    // 7,000,000 gives 700.
    const auto elapsedMs = [this, frequency] {
        int64_t now = 0;
        win32::QueryPerformanceCounter(&now);
        return frequency > 0 ? int64_t(double(now - prerollStart_) * 1000.0 / frequency) : 0;
    };
    if (playback_.exportToTape) {
        while (prefetch_.OutstandingRenders() > 0) win32::Sleep(kTapePrerollStepMs);
    } else {
        // The time is tested before a sleep, so the wait can pass the limit by about one step: a
        // test at 690 ms sleeps once more and ends near 740.
        while (prefetch_.OutstandingRenders() > 0 && elapsedMs() < kPrerollLimitMs)
            win32::Sleep(kPrerollStepMs);
    }
    const int64_t milliseconds = elapsedMs();
    if (prefetch_.OutstandingRenders() == 0) {
        Trace(kPrerollCategory, 10, "Preroll completed in milliseconds:", milliseconds);
    } else {
        Trace(kPrerollCategory, 8, "Preroll aborted after milliseconds:", milliseconds,
              ". Frames rendered:", prefetch_.FramesRendered());
        playback_.render->cancelRenders(playback_.instanceId);
    }
    // The output starts before the state says playing, because PlaySel_SetRate passes a new rate
    // to the host's audio in that state and needs an output to change.
    audio->startOutput(playback_.instanceId, record.audioRange, record.audioValue, clock_.OutputLead());
    playback_.state = kStatePlaying;
    return kPlayOk;
}

// Ends a run in the order device recording, renders, position, sound, timer and thread, queue.
// Outside of prerolling and playing it goes straight to the update render and, after an export, to
// the stored output.
int32_t Delvar::PlaySel_Stop() {
    if (!SuitesReady()) return kPlaySuiteFailed;
    const int32_t state = playback_.state.load();
    if (state == kStatePrerolling || state == kStatePlaying) {
        const auto* audio = static_cast<const host::PlaymodAudioSuite*>(suites_[1]);
        const auto* control = static_cast<const host::PlaymodDeviceControlSuite*>(suites_[4]);
        if (playback_.exportToTape && hasDeviceControl_) {
            win32::Sleep(120);
            control->endRecord(deviceControl_);
            hasDeviceControl_ = false;
        }
        playback_.render->cancelRenders(playback_.instanceId);
        // The next frame delivered sets the position and state 1; without one, the clock does.
        playback_.state = kStateStopping;
        for (int32_t waits = 0; waits < kStopWaits && playback_.state.load() == kStateStopping; ++waits)
            win32::Sleep(1);
        {
            // Still stopping: the clock gives the position. Either way a delivery begun before has
            // left, with its clock step, before the clock is read and the queue emptied.
            int32_t stopping = kStateStopping;
            // The exchange lets one side settle the position. If a delivery has moved the state to
            // cued already, it fails here and the delivery's position stands; the lock then waits
            // for a delivery still writing it, as DesktopStep writes under the same lock after its
            // own exchange.
            const bool byClock = playback_.state.compare_exchange_strong(stopping, kStateCued);
            const std::lock_guard delivered(deliveryLock_);
            if (byClock) {
                const int32_t frame = FrameDue();
                // Without a frame the position stays as it was. Frame 30 at 1000 ticks a frame
                // gives 30000.
                if (frame != kNoFrame && frame >= 0)
                    playback_.position = int64_t(frame) * playback_.ticksPerFrame;
            }
        }
        audio->stop(playback_.instanceId);
        if (timerId_ != 0) {
            // The timer goes before the thread, so no tick arrives for a thread that is ending.
            win32::timeKillEvent(timerId_);
            timerId_ = 0;
            // Stopped from its own drawing, the thread ends when its step returns.
            if (t_onDrawThread)
                win32::SetEvent(draw_.StopEvent());
            else
                draw_.Stop();
        }
        prefetch_.Queue().EmptyQueue();
    }
    RenderForUpdate();
    if (playback_.exportToTape) {
        // Cleared before the output is configured back, so that a later stop does not repeat the
        // change even when this one fails.
        playback_.exportToTape = false;
        if (com::Failed(ConfigureOutput(true, stored_, true))) return kPlaySuiteFailed;
    }
    return kPlayOk;
}

int32_t Delvar::PlaySel_Idle() {
    if (!SuitesReady()) return kPlaySuiteFailed;
    const int32_t state = playback_.state.load();
    if (state != kStatePrerolling && state != kStatePlaying && state != kStateStopping) return kPlayOk;
    prefetch_.ServiceVideoBuffers();
    prefetch_.ServiceVideoBuffers();
    const int64_t played = playback_.played.load();
    if (played == kNoTime || played < 0 || playback_.loop) return kPlayOk;
    // At rate 1 with an out time of 5000 a played time of 5000 stops the run; at rate -1 with an
    // in time of 1000 a played time of 1000 does. Rate 0 is tested against the in time, like a
    // backward one.
    if ((playback_.rate > 0 && played >= playback_.outTime) ||
        (playback_.rate <= 0 && played <= playback_.inTime))
        PlaySel_Stop();
    return kPlayOk;
}

int32_t Delvar::PlaySel_SetRate(float rate) {
    if (!SuitesReady()) return kPlaySuiteFailed;
    // The transport plays from -4 to 4 times; the host hears 16 for those and 0 beyond, the same for
    // a rate already set.
    const int32_t answer = std::fabs(rate) <= 4.0f ? kPlayRateAnswer : kPlayOk;
    const double r = double(rate);
    if (r == playback_.rate) return answer;
    const int64_t tpf = playback_.ticksPerFrame;
    int32_t f = FrameDue();
    if (f == kNoFrame) f = tpf != 0 ? int32_t(playback_.startTime / tpf) : 0;
    // A turn needs rates of opposite sign, neither of them 0. From 1 to 0, or from 0 to -1, the
    // queue and the next render time stay as they are.
    const bool backward = playback_.rate > 0 && r < 0;
    const bool forward = playback_.rate < 0 && r > 0;
    if ((backward || forward) && tpf != 0) {
        // Frames queued on the new side keep their places; rendering resumes beyond them.
        const int32_t s =
            int32_t(playback_.LimitTime(int64_t(backward ? f + 50 : f - 50) * tpf, false) / tpf);
        const int32_t m = prefetch_.Queue().RenumberQueue(s, forward);
        // One step of the new rate beyond the renumbered queue: with m = 80 a rate of -1 resumes
        // at frame 79, a rate of -2 at 78.
        prefetch_.SetNextRenderTime(int64_t(m) * tpf + int64_t(r * double(tpf)));
    }
    playback_.rate = r;
    if (playback_.state.load() == kStatePlaying)
        static_cast<const host::PlaymodAudioSuite*>(suites_[1])->setRate(playback_.instanceId, rate);
    return answer;
}

// Ignored with kPlayOk while prerolling. A playing instance is stopped first, so the comparison
// below is with the position the stop left. An unchanged time skips the audio call but still
// renders for update.
int32_t Delvar::PlaySel_SetPosition(int64_t time) {
    if (!SuitesReady()) return kPlaySuiteFailed;
    const int32_t state = playback_.state.load();
    if (state == kStatePrerolling) return kPlayOk;
    if (state == kStatePlaying) PlaySel_Stop();
    if (time != playback_.position) {
        playback_.position = time;
        if (std::as_const(playback_.active)[kAudioClock] != 0) {
            uint8_t range[28];
            PlayAudioRange(time, playback_.ticksPerFrame, range);
            static_cast<const host::PlaymodAudioSuite*>(suites_[1])
                ->setPosition(playback_.instanceId, range, 0);
        }
    }
    RenderForUpdate();
    return kPlayOk;
}

int32_t Delvar::PlaySel_GetPosition(host::PlayPositionRec& record) const {
    if (playback_.state.load() == kStatePlaying) {
        const int64_t played = playback_.played.load();
        record.playing = 1;
        record.time =
            played != kNoTime && played >= 0 ? playback_.LimitTime(played, false) : playback_.startTime;
    } else {
        record.playing = 0;
        record.time = playback_.position;
    }
    return kPlayOk;
}

// Stops first because the stop may settle a new position, to which the offset is added: from 5000
// an offset of -1000 leads to 4000.
int32_t Delvar::PlaySel_Step(int64_t offset) {
    if (Playing()) PlaySel_Stop();
    return PlaySel_SetPosition(playback_.position + offset);
}

int32_t Delvar::PlaySel_PlayFrameAudio() {
    if (!SuitesReady()) return kPlaySuiteFailed;
    if (Playing()) PlaySel_Stop();
    if (std::as_const(playback_.active)[kAudioClock] == 0) return kPlayOk;
    const auto* audio = static_cast<const host::PlaymodAudioSuite*>(suites_[1]);
    if (audio->startHardware(playback_.instanceId, nullptr, nullptr, 1, 0) != 0) return kPlaySuiteFailed;
    uint8_t range[28];
    PlayAudioRange(playback_.position, playback_.ticksPerFrame, range);
    // The parameter is an int32 that carries a float's bits: 1.0f goes as 0x3F800000, where a
    // plain conversion would send 1.
    if (audio->startOutput(playback_.instanceId, range, int32_t(std::bit_cast<uint32_t>(1.0f)), 0) != 0)
        return kPlaySuiteFailed;
    return kPlayOk;
}

int32_t Delvar::PlaySel_StopAudio() {
    if (!SuitesReady()) return kPlaySuiteFailed;
    if (std::as_const(playback_.active)[kAudioClock] != 0)
        static_cast<const host::PlaymodAudioSuite*>(suites_[1])->stop(playback_.instanceId);
    return kPlayOk;
}

// A failed drawing swaps the display and ends the run. PlaySel_Stop locks deliveryLock_, so the
// caller must not hold it; DesktopStep calls this before it takes the lock.
void Delvar::ShowDuringPlayback(const PlayerFrameHandle& frame) {
    DxDisplay* display = CurrentDisplay();
    if (display == nullptr || frame == nullptr) return;
    const HResult answer = display->Draw(*frame);
    if (answer >= 0) return;
    DisablePrimaryDisplay(display->GetErrorText(answer));
    SetupDisplay();
    PlaySel_Stop();
}

void Delvar::DesktopStep() {
    const int32_t state = playback_.state.load();
    const PlayerSettings& settings = playback_.active;
    if (settings[kDeviceOnly] != 0 ||
        (state != kStatePrerolling && state != kStatePlaying && state != kStateStopping))
        return;
    // False when the device leads: the tick then still draws the frame due but leaves the clock,
    // the last-played stamp and the position alone.
    const bool paces = settings[kVideoOnDevice] == 0 || settings[kDesktopOnly] != 0;
    if (paces) clock_.AdvanceClock(clock_.DrawTick());
    const int32_t f = clock_.DesktopFrame();
    PlayerFrameHandle shown;
    if (f != kNoFrame && !(settings[kDesktopOnly] != 0 && !desktopEnabled_)) {
        PlayerFrameHandle found;
        if (prefetch_.Queue().FindFrame(f, playback_.rate, &found) != kFrameNotFound && found) {
            ShowDuringPlayback(found);
            shown = found;
        }
    }
    if (!paces) return;
    if (shown) {
        prefetch_.Queue().SetLastPlayedStamp(shown->GetUseStamp());
        Trace("Delvar.Prefetch", 9, "Desktop. Last played frame:", shown->GetFrameNumber(),
              " queue item counter:", shown->GetUseStamp());
    }
    if (state == kStateStopping && f != kNoFrame) {
        const std::lock_guard handing(deliveryLock_);
        int32_t stopping = kStateStopping;
        // If PlaySel_Stop gave up waiting first, the exchange fails and the position it took from
        // the clock stays.
        if (playback_.state.compare_exchange_strong(stopping, kStateCued))
            playback_.position = int64_t(f) * playback_.ticksPerFrame;
    }
}

int32_t Delvar::PlaySel_ShowStill(const host::PlayStillRec& record) {
    const int32_t state = playback_.state.load();
    if (state == kStateIdle || state == kStatePrerolling || state == kStatePlaying) return kPlayStillAnswer;
    const auto* creator = static_cast<const host::VrpixCreatorSuite*>(suites_[6]);
    host::Vrpix* copy = nullptr;
    if (creator == nullptr || creator->copyBuffer == nullptr || record.buffer == nullptr ||
        creator->copyBuffer(record.buffer, &copy, 0) < 0 || copy == nullptr)
        return kPlaySuiteFailed;
    const auto frame = std::make_shared<PlayerFrame>(copy);
    frame->SetFrameNumber(7);
    const host::Rect bounds = frame->GetBounds();
    const int32_t width = bounds.right - bounds.left;
    const int32_t height = bounds.bottom - bounds.top;
    // Width and height may be full or half independently: with ntsc set 720 x 480 and 360 x 240
    // pass, and so does 720 x 240.
    const bool sized = (width == 720 || width == 360) &&
                       (playback_.ntsc ? height == 480 || height == 240 : height == 576 || height == 288);
    if (!sized) return kPlayOk;
    if (record.flags & 2) prefetch_.Queue().SetDeviceFrame(frame);
    if ((record.flags & 1) && desktopEnabled_ && targetWindow_ != 0 &&
        targetRect_.right - targetRect_.left != 0)
        ShowOnDesktop(frame);
    return kPlayStillAnswer;
}

} // namespace delvar
