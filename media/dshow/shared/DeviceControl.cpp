// The device-control filter's transform: start frame and frame limit, window edges, recording gaps and
// a tape that stands still.
#include "media/dshow/shared/DeviceControl.h"

#include "outside/win32/Threads.h"

#include <string>

namespace media::dshow {

namespace {

// Decides for each DV frame whether it is delivered or dropped. Transform is the path: it skips
// the first samples or waits for the start frame, applies the frame limit, updates the time code
// range and window state, lets RecordingCheck look for a gap in recording time, and last asks the
// owner's callback. Tracking state is guarded by trackingLock_, which is released before
// callbackLock_ is taken. Settings and counters are atomics that the owner may touch while frames
// flow.
constexpr Hresult kSOk = 0;
constexpr Hresult kSFalse = 1;
constexpr Hresult kEFail = int32_t(0x80004005);

bool ValidDate(const RecordingDate& date) {
    return date.day >= 1 && date.day <= 31 && date.month >= 1 && date.month <= 12 && date.year < 3000;
}

// 01:02:03 gives 3723. A valid time stays within 0 to 86399, the range in which ReachedWithin
// wraps at midnight.
int32_t SecondsOf(const TimeOfDay& time) {
    return time.hours * 3600 + time.minutes * 60 + time.seconds;
}

} // namespace

// The log is kept by reference and must outlive this object.
DeviceControl::DeviceControl(const PravelLog& log) : log_(log), wait_(&win32::Sleep) {}

void DeviceControl::SetCallback(DeviceSampleCallback callback, void* user) {
    // Transform calls the callback under this lock, so once SetCallback returns the old callback
    // is no longer running. A callback must not call SetCallback itself, as the mutex is not
    // recursive.
    std::lock_guard guard(callbackLock_);
    callback_ = callback;
    user_ = user;
}

Hresult DeviceControl::GetFrameCounts(int32_t* passed, int32_t* dropped) const {
    if (passed != nullptr) *passed = passed_;
    if (dropped != nullptr) *dropped = dropped_;
    // misses_ gets to the limit through 200 frames without a readable time code, not necessarily
    // in a row, or in one step when Transform sees a frame past the start frame.
    return misses_ >= kMissedStart ? kEFail : kSOk;
}

void DeviceControl::Reset() {
    // With passed_ back at 0, Transform looks for the start frame again if one is set.
    passed_ = 0;
    dropped_ = 0;
    misses_ = 0;
    if (log_.Enabled("Jovrin", 3)) log_.Message("Jovrin", 4, "Reset() called.");
}

void DeviceControl::SetTimecodeStart(int32_t startFrame, bool dropFrame, int32_t frameLimit) {
    // -1 means no start frame. A new value is looked at while passed_ is 0, so once frames have
    // passed it takes a Reset to bring it into play.
    startFrame_ = startFrame;
    dropFrame_ = dropFrame;
    frameLimit_ = frameLimit;
    misses_ = 0;
}

void DeviceControl::SetMode(int32_t mode, int32_t window, int32_t inFrame, int32_t outFrame,
                            int16_t dropFrame) {
    mode_ = mode;
    window_ = window;
    inFrame_ = inFrame;
    outFrame_ = outFrame;
    dropFrame_ = dropFrame != 0;
    std::lock_guard guard(trackingLock_);
    ResetTracking();
    // Must follow ResetTracking, which clears the flag. Modes 0 and 1 thus check recording times
    // without first needing a title time code.
    if (mode == 0 || mode == 1) timecodeSeen_ = true;
}

Hresult DeviceControl::GetFrameInfo(FrameInfo& info) const {
    const int32_t mode = mode_;
    if (mode == 3) return kEFail;
    std::lock_guard guard(trackingLock_);
    info.edge = edge_ != 0 ? 1 : 0;
    info.still = still_ != 0 ? 1 : 0;
    const bool window = window_ != 0;
    if (mode == 2) {
        info.frameA = Number(previousMin_);
        info.frameB = info.frameA + 1;
    } else if (mode == 0 && !window) {
        // When RecordingCheck ends a frame in mode 0 or 1, Transform returns before copying
        // current to previous, so the two values stand on either side of the edge. Mode 1 below
        // pairs them the other way round, as its time codes run backwards.
        info.frameA = Number(previousMin_);
        info.frameB = Number(currentMax_);
    } else if (!window) {
        info.frameA = Number(currentMin_);
        info.frameB = Number(previousMax_);
    } else if (mode == 0) {
        info.frameA = Number(currentMin_) - 1;
        info.frameB = Number(currentMin_);
    } else {
        info.frameA = Number(currentMin_);
        info.frameB = info.frameA + 1;
    }
    return kSOk;
}

void DeviceControl::ResetTracking() {
    // Negative means no earlier time: the first good reading becomes the baseline and cannot be a
    // gap. The caller holds trackingLock_.
    previousSeconds_ = -1.0;
    previousDate_ = RecordingDate();
    recordingErrors_ = 0;
    timecodeSeen_ = false;
    windowTracking_ = true;
    currentMin_ = currentMax_ = previousMin_ = previousMax_ = Timecode();
}

void DeviceControl::LogStreaming(const char* what) const {
    if (!log_.Enabled("Jovrin", 3)) return;
    log_.Message("Jovrin", 4,
                 std::string(what) + " called. Frame count is " + " mframesNotDropped:" +
                     std::to_string(passed_.load()) + " mframesDropped:" + std::to_string(dropped_.load()));
}

void DeviceControl::StartStreaming() {
    LogStreaming("StartStreaming()");
    // The first increment in Transform makes this 0, so samples 0 to 4 are the five skipped.
    sampleCounter_ = -1;
    std::lock_guard guard(trackingLock_);
    ResetTracking();
}

void DeviceControl::StopStreaming() {
    LogStreaming("StopStreaming()");
}

void DeviceControl::CountRecordingError() {
    // The old value is tested: five errors bring the count to 5 and the sixth switches to mode 3,
    // in which Transform delivers everything unexamined. A good reading in between starts the
    // count again.
    if (recordingErrors_++ > 4) mode_ = 3;
}

Hresult DeviceControl::Transform(DeviceSample& sample) {
    const DvSubcodeReader reader(sample.data, sample.length);
    std::unique_lock tracking(trackingLock_);
    const int32_t mode = mode_;
    if (mode == 3) return kSOk;
    if ((mode == 0 || mode == 1) && edge_ != 0) return kSOk;
    if (mode == 2 && edge_ != 0 && still_ != 0) return kSFalse;

    const int32_t counter = ++sampleCounter_;
    if (startFrame_ == -1 || passed_ > 0) {
        if (counter < 5) return kSFalse;
        // The samples before this one were dropped, so downstream must not treat it as continuing
        // from them.
        if (counter == 5) sample.discontinuity = true;
    } else {
        Timecode code;
        if (!reader.TitleTimecodeStrict(code)) {
            ++misses_;
            return kSFalse;
        }
        const int32_t frame = Number(code);
        if (log_.Enabled("Capture", 4)) {
            log_.Message("Capture", 5,
                         "This sample's timecode: hour:" + std::to_string(code.hours) + " minute:" +
                             std::to_string(code.minutes) + " second:" + std::to_string(code.seconds) +
                             " frame:" + std::to_string(code.frames) +
                             " translated - mFrameCount:" + std::to_string(frame));
        }
        if (frame < startFrame_) {
            // Unlocked before the wait so that GetFrameInfo and SetMode are not held up for its
            // length.
            tracking.unlock();
            wait_(10);
            return kSFalse;
        }
        if (frame > startFrame_) {
            // The start frame can no longer come, for example start 100 and frame 103, so
            // GetFrameCounts reports failure at once.
            misses_ = kMissedStart;
            return kSFalse;
        }
        // Without this, a start frame found at sample 2 would be followed by samples 3 and 4 being
        // dropped by the opening skip.
        if (sampleCounter_ < 5) sampleCounter_ = 5;
    }

    if (sample.discontinuity && passed_ > 0) ++dropped_;
    // The old count is tested, so a limit of 3 passes counts 0, 1 and 2. passed_ goes on rising
    // for refused samples.
    if (passed_++ >= frameLimit_) return kSFalse;

    const bool ranged = reader.TitleTimecodeRange(currentMin_, currentMax_);
    if (ranged) timecodeSeen_ = true;
    const bool windowMode = (mode == 0 || mode == 1) && window_ == 1;
    if (windowMode && ranged) {
        if (windowTracking_) {
            // True until the window is entered, then false until the next reset. With in 100 and
            // out 200, mode 0 clears it at frame 100 and sets the edge at 201; mode 1 runs
            // backwards, clearing it at 200 and setting the edge at 99.
            windowTracking_ = mode == 1 ? outFrame_ < Number(currentMax_) : Number(currentMin_) < inFrame_;
        }
        if (mode == 1 && Number(currentMax_) < inFrame_) edge_ = 1;
        if (mode == 0 && Number(currentMin_) > outFrame_) edge_ = 1;
    }

    if (timecodeSeen_ && mode != 4 && (!windowMode || !windowTracking_)) {
        Hresult decided = kSOk;
        if (RecordingCheck(reader, decided)) return decided;
    }
    previousMin_ = currentMin_;
    previousMax_ = currentMax_;
    // Released first so that the callback can call GetFrameInfo or SetMode without deadlock.
    tracking.unlock();

    std::lock_guard guard(callbackLock_);
    return callback_ != nullptr ? callback_(user_, sample.handle) : kSOk;
}

bool DeviceControl::RecordingCheck(const DvSubcodeReader& reader, Hresult& result) {
    const int32_t mode = mode_;
    RecordingDate date;
    TimeOfDay time;
    const bool dateRead = reader.RecordingDateValue(date);
    const bool timeRead = reader.RecordingTimeValue(time);
    // The pack readers do not check ranges, so a damaged hour such as 35 can arrive here.
    const bool timeValid = time.hours < 24 && time.minutes < 60 && time.seconds < 60;
    if (timeRead && dateRead && ValidDate(date) && timeValid) {
        recordingErrors_ = 0;
        const int32_t current = SecondsOf(time);
        if (previousSeconds_ >= 0.0) {
            const int32_t previous = int32_t(previousSeconds_);
            bool gap = false;
            if (mode == 2) {
                // Time may stand still or advance by one second: from 10:00:00, 10:00:01 is
                // continuous and 10:00:03 is a gap.
                gap = !ReachedWithin(previous, previousDate_, current, date, 1);
            } else if ((mode == 0 || mode == 1) && window_ != 0) {
                // Mode 1 swaps the arguments, since there the earlier frame carries the later
                // time.
                gap = mode == 1 ? !ReachedWithin(current, date, previous, previousDate_, 1)
                                : !ReachedWithin(previous, previousDate_, current, date, 1);
            } else if (mode == 0 || mode == 1) {
                // Without a window either direction is accepted, up to two seconds apart.
                gap = !ReachedWithin(current, date, previous, previousDate_, 2) &&
                      !ReachedWithin(previous, previousDate_, current, date, 2);
            }
            // edge_ may already be set by Transform's window test, which ends the frame here even
            // without a gap.
            if (gap || edge_ != 0) {
                reader.TitleTimecodeRange(currentMin_, currentMax_);
                edge_ = 1;
                if (mode == 0 || mode == 1) {
                    result = kSOk;
                    return true;
                }
                if (mode == 2 && currentMin_ == currentMax_ && previousMin_ == previousMax_) {
                    still_ = 1;
                    result = kSFalse;
                    return true;
                }
            }
        }
        previousSeconds_ = current;
    } else if (timeRead) {
        CountRecordingError();
    } else {
        Timecode code;
        // A frame with no recording time counts as an error only if its title time code is
        // readable, so a frame with neither does not push towards mode 3.
        if (reader.TitleTimecodeStrict(code)) CountRecordingError();
    }
    if (dateRead) previousDate_ = date;
    return false;
}

} // namespace media::dshow
