// The decisions of the device-control filter: for every DV frame from a camcorder or deck, whether it
// passes, from its subcode packs (time code, recording date and time), the start frame, the frame limit
// and the mode the graph's owner set; and the frame counts and frame information the owner reads.
#pragma once

#include "media/dshow/shared/DvSubcode.h"
#include "media/dshow/shared/PravelLog.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>

namespace media::dshow {

using Hresult = int32_t;

// The owner's callback: the user value and the sample (the filter's media sample), answering S_OK to
// deliver it or S_FALSE to drop it.
using DeviceSampleCallback = Hresult (*)(void* user, void* sample);

// A frame as the transform sees it: bytes up to the sample's actual length, its discontinuity flag
// (which the transform may set), and the handle the callback gets.
struct DeviceSample {
    const uint8_t* data = nullptr;
    size_t length = 0;
    bool discontinuity = false;
    void* handle = nullptr;
};

struct FrameInfo {
    int32_t edge = 0, still = 0, frameA = 0, frameB = 0;
};

class DeviceControl {
public:
    static constexpr int32_t kMissedStart = 200;

    explicit DeviceControl(const PravelLog& log);

    void SetCallback(DeviceSampleCallback callback, void* user);
    // S_OK, or E_FAIL once the start frame was missed (the counts are written either way).
    Hresult GetFrameCounts(int32_t* passed, int32_t* dropped) const;
    void Reset();
    void SetTimecodeStart(int32_t startFrame, bool dropFrame, int32_t frameLimit);
    void SetMode(int32_t mode, int32_t window, int32_t inFrame, int32_t outFrame, int16_t dropFrame);
    // E_FAIL in mode 3.
    Hresult GetFrameInfo(FrameInfo& info) const;

    // The input type's sample size: 120000 bytes is NTSC, any other PAL.
    void SetSampleSize(int32_t bytes) { ntsc_ = bytes == 120000; }
    void StartStreaming();
    void StopStreaming();
    // S_OK delivers the sample, S_FALSE drops it; the callback's answer when it is called.
    Hresult Transform(DeviceSample& sample);

    // The wait before dropping a frame that is earlier than the start frame (10 ms); tests replace it.
    void SetWaitForTesting(void (*wait)(uint32_t milliseconds)) { wait_ = wait; }
    int32_t Mode() const { return mode_; }
    bool Ntsc() const { return ntsc_; }

private:
    void ResetTracking();
    void LogStreaming(const char* what) const;
    void CountRecordingError();
    int32_t Number(const Timecode& value) const { return FrameNumber(value, ntsc_, dropFrame_); }
    // The recording-time check; true with `result` set when the sample is decided by it.
    bool RecordingCheck(const DvSubcodeReader& reader, Hresult& result);

    const PravelLog& log_;
    mutable std::mutex callbackLock_;
    DeviceSampleCallback callback_ = nullptr;
    void* user_ = nullptr;
    void (*wait_)(uint32_t);

    // Single values read and written by the owner's threads and the streaming thread.
    std::atomic<int32_t> passed_{0}, dropped_{0}, misses_{0};
    std::atomic<int32_t> sampleCounter_{-1};
    std::atomic<bool> ntsc_{false}, dropFrame_{true};
    std::atomic<int32_t> startFrame_{-1}, frameLimit_{std::numeric_limits<int32_t>::max()};
    std::atomic<int32_t> mode_{4}, window_{0}, inFrame_{0}, outFrame_{0};
    std::atomic<uint8_t> edge_{0}, still_{0};

    // Tracking state, changed on the streaming thread and reset by SetMode and StartStreaming, under
    // its own lock so that the owner's GetFrameInfo reads whole values.
    mutable std::mutex trackingLock_;
    double previousSeconds_ = -1.0;
    RecordingDate previousDate_;
    int32_t recordingErrors_ = 0;
    bool timecodeSeen_ = false;
    bool windowTracking_ = true;
    Timecode currentMin_, currentMax_, previousMin_, previousMax_;
};

} // namespace media::dshow
