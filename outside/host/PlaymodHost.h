// A test host serving the playmod render suite: asynchronous renders held until a test completes them
// (on its own thread or on a host thread), finished at once when the host is set to answer inline, or
// refused; synchronous renders finished before they return (or refused); every request recorded as
// the player made it. Rendered buffers are host pixel buffers in
// 'bgra' whose pixels a test fills through a picture function.
#pragma once

#include "outside/host/HostRecords.h"
#include "outside/host/PlayRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

struct PlaymodRenderRequest {
    int32_t id = 0;
    int64_t time = 0;
    void* request = nullptr;
    std::vector<uint32_t> formats;
    Rect destination{};
    int32_t aspectNumerator = 0;
    int32_t aspectDenominator = 0;
    int32_t first = 0, second = 0, third = 0;
    bool synchronous = false; // position 0: first, second and third are the quality, -1 and the flag
};

const PlaymodRenderSuite* PlaymodRenderSuiteTable();
// Answers the playmod render, time and pixel-buffer suites by name at version 1, and the playmod
// audio, audio, device-control and pixel-buffer creator suites as tables this host leaves empty.
const SuiteAcquirer* PlaymodSuiteAcquirer();
// While set, the acquirer refuses that suite name (kSuiteErrUnsupported); "" refuses none.
void RefusePlaymodSuite(const std::string& name);
// The time suite's answers: 254,016,000,000 ticks a second; a frame of 525/60 is 8,475,667,200 ticks,
// of 625/50 10,160,640,000.
inline constexpr int64_t kPlaymodTicksPerSecond = 254016000000;

// How the host answers renders from now on: held for CompletePlaymodRenders (the default), finished
// before the call returns, or refused with -1 for the next `count` calls.
void SetPlaymodRendersInline(bool inline_);
void RefusePlaymodRenders(int32_t count);
// The picture of a rendered buffer of the asked size, 'bgra': pixels is its top row and rows step by
// rowBytes (negative, as the buffer's rows lie bottom-up); the default is grey.
using PlaymodPicture =
    std::function<void(int64_t time, uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t height)>;
void SetPlaymodPicture(PlaymodPicture picture);
// The render time the host reports for each buffer, in milliseconds.
void SetPlaymodRenderTime(int32_t milliseconds);

// Completes up to `count` held renders, oldest first, on the calling thread or on one new host thread
// (joined before the call returns); withBuffer false completes them without a buffer, as a cancel
// does. Answers how many were completed.
int32_t CompletePlaymodRenders(int32_t count, bool onHostThread, bool withBuffer = true);
int32_t HeldPlaymodRenders();

// What the player asked: requests (refused ones too) in order, cancels, and slot 9's values.
std::vector<PlaymodRenderRequest> PlaymodRenderRequests();
int32_t PlaymodCancels();
std::vector<int32_t> PlaymodDisplayCopies();
// Forgets everything above (held renders are dropped without completion) and the completion.
void ResetPlaymodHost();

// The playmod audio and device-control suites this host serves. The audio time is scripted: each
// ask takes the next value of the script (a value of the script that equals `kLeaveTime` leaves the
// player's preset untouched, as a host without a time yet does); past its end the last value stays.
// Every call is recorded with what it carried; a slot set to fail answers -1.
inline constexpr int64_t kLeaveTime = INT64_MIN;
struct PlaymodAudioCall {
    // The audio suite's slot, 100 + the device-control slot, or kTapeReportSlot.
    int32_t slot = 0;
    std::vector<uint8_t> record; // the 28 bytes of slots 1, 2 and 6
    // Slot 0: a; 1: zero; 2, 6: the 32-bit value; device control: its value; the tape report: the
    // frame difference.
    int64_t value = 0;
    int64_t lead = 0;      // slot 2
    float rate = 0;        // slot 7
    bool callback = false; // slot 0: a callback and user data were given
};
const PlaymodAudioSuite* PlaymodAudioSuiteTable();
const PlaymodDeviceControlSuite* PlaymodDeviceControlSuiteTable();
// The host's callback table for play modules: only the video record with the export-to-tape report
// (TapeFrameReportOf), recorded among the audio calls in this slot.
inline constexpr int32_t kTapeReportSlot = 200;
const HostCallbackTable* PlaymodCallbackTable();
// The audio suite: channels interleaved into 16-bit samples, clipped at full scale.
const PlayerAudioSuite* PlayerAudioSuiteTable();
// The pixel-buffer creator suite: copies of Ivrane buffers with the source's format; the copies the
// player was given, counted.
const VrpixCreatorSuite* VrpixCreatorSuiteTable();
int32_t VrpixCopiesMade();
void ScriptPlaymodAudioTime(std::vector<int64_t> times);
void FailPlaymodAudioSlot(int32_t slot); // -1 fails none
// Slot 3 gives the test host's tone (TestSample) at this rate, each call the next samples from 0;
// 0 (the default) gives no sound.
void SetPlaymodAudioSound(int32_t sampleRate);
// Runs on the player's thread each time slot 3 is asked, before it answers (none after a reset): a
// test holds a delivery there to see what the host's thread does meanwhile.
void SetPlaymodFrameSoundHook(std::function<void()> hook);
std::vector<PlaymodAudioCall> PlaymodAudioCalls();
void ResetPlaymodAudio();

} // namespace host
