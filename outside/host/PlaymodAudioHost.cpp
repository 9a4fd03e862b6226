// The test host's playmod audio and device-control suites: a scripted audio clock and a record of
// every call.
#include "outside/host/PlaymodHost.h"

#include "outside/host/TestHost.h"
#include "outside/host/VrpixSuite.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <utility>

namespace host {

namespace {

// Answers the player's audio, device-control, time and buffer-copy calls from one shared state
// that tests script beforehand and inspect afterwards. Most audio slots, the device-control slots
// and the tape report each build a record and pass it to RecordAudioCall, which logs it and
// decides between success and refusal. Frame sound and the clock instead answer from scripted
// values and leave no record. The mutex guards every access to the state, and is released before a
// test's hook runs. Tests set the script before the player runs and call ResetPlaymodAudio to drop
// it.
struct PlaymodAudioState {
    std::mutex lock;
    std::vector<int64_t> times;
    // Index of the next scripted time; it stops at the size of the list.
    size_t next = 0;
    // The slot that is refused; -1 matches no slot.
    int32_t failing = -1;
    std::vector<PlaymodAudioCall> calls;
    // Samples per second of the tone, where 0 means the host has no sound to give.
    int32_t soundRate = 0;
    int64_t soundServed = 0;
    std::function<void()> frameSoundHook;
};

PlaymodAudioState& PlaymodAudio() {
    static PlaymodAudioState state;
    return state;
}

int32_t RecordAudioCall(PlaymodAudioCall call) {
    PlaymodAudioState& s = PlaymodAudio();
    std::lock_guard<std::mutex> hold(s.lock);
    // Copied out before the record is moved into the list, so the check below does not read a
    // moved-from object.
    const int32_t slot = call.slot;
    s.calls.push_back(std::move(call));
    // A refused call has already been logged: with slot 7 failing, AudioSetRate answers -1 and its
    // rate still appears in the list.
    return s.failing == slot ? -1 : 0;
}

std::vector<uint8_t> AudioRecordBytes(const uint8_t* record) {
    // Exactly 28 bytes are read, so a non-null pointer must reach that many. Null gives an empty
    // vector, which a test can tell from a record of zeros.
    return record != nullptr ? std::vector<uint8_t>(record, record + 28) : std::vector<uint8_t>{};
}

int32_t AudioStartHardware(int32_t, PlaymodAudioCallback callback, void* user, int32_t a, int32_t) {
    PlaymodAudioCall call;
    call.slot = 0;
    call.value = a;
    call.callback = callback != nullptr && user != nullptr;
    // The callback runs before the call is logged and without the lock, so it may call back into
    // the suite; what it records comes earlier in the list. It runs even when slot 0 is set to
    // fail.
    if (callback != nullptr) callback(user);
    return RecordAudioCall(call);
}

int32_t AudioPullIntoStream(int32_t, int32_t zero, const uint8_t* record) {
    PlaymodAudioCall call;
    call.slot = 1;
    call.value = zero;
    call.record = AudioRecordBytes(record);
    return RecordAudioCall(call);
}

int32_t AudioStartOutput(int32_t, const uint8_t* range, int32_t value, int64_t lead) {
    PlaymodAudioCall call;
    call.slot = 2;
    call.record = AudioRecordBytes(range);
    call.value = value;
    call.lead = lead;
    return RecordAudioCall(call);
}

// The host's sound when a test asks for it: the test host's tone, the calls' samples one after the
// other from sample 0; else none (the player writes silence).
int32_t AudioFrameSound(int32_t, int32_t* cell, float** channels, int32_t samples) {
    PlaymodAudioState& s = PlaymodAudio();
    std::function<void()> hook;
    {
        // The hook is copied under the lock and run after release. The mutex is not recursive, so
        // a hook that called a setter here while it was held would deadlock.
        std::lock_guard<std::mutex> hold(s.lock);
        hook = s.frameSoundHook;
    }
    if (hook) hook();
    std::lock_guard<std::mutex> hold(s.lock);
    // The state is read after the hook, so a sound rate the hook sets already applies to this
    // call.
    if (s.soundRate == 0 || channels == nullptr || samples < 0) return -1;
    // Two channels are filled whatever the caller expects, so both pointers must have room for
    // `samples` floats.
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < samples; ++i) channels[c][i] = TestSample(c, s.soundServed + i, s.soundRate);
    // The tone runs on across calls: after a first call for 1600 samples, the next starts at
    // sample 1600.
    s.soundServed += samples;
    if (cell != nullptr) *cell = 0;
    return 0;
}

int32_t AudioGetTime(int32_t, int64_t* time) {
    PlaymodAudioState& s = PlaymodAudio();
    std::lock_guard<std::mutex> hold(s.lock);
    if (time != nullptr && !s.times.empty()) {
        // The last time repeats once the script is used up: times 10 and 20 answer 10, 20, 20 and
        // so on.
        const int64_t t = s.times[s.next < s.times.size() ? s.next : s.times.size() - 1];
        if (s.next < s.times.size()) ++s.next;
        // This entry uses up a step of the script but leaves the caller's value untouched, while
        // the answer is still success.
        if (t != kLeaveTime) *time = t;
    }
    return 0;
}

int32_t AudioSetPosition(int32_t, const uint8_t* range, int32_t zero) {
    PlaymodAudioCall call;
    call.slot = 6;
    call.record = AudioRecordBytes(range);
    call.value = zero;
    return RecordAudioCall(call);
}

int32_t AudioSetRate(int32_t, float rate) {
    PlaymodAudioCall call;
    call.slot = 7;
    call.rate = rate;
    return RecordAudioCall(call);
}

int32_t AudioStop(int32_t) {
    PlaymodAudioCall call;
    call.slot = 8;
    return RecordAudioCall(call);
}

int32_t DeviceControlCall(int32_t slot, int32_t value) {
    PlaymodAudioCall call;
    // The offset keeps device-control slots apart from the audio slots 0 to 8 in the shared list.
    // Preroll is logged as 102, and FailPlaymodAudioSlot(102) makes it refuse.
    call.slot = 100 + slot;
    call.value = value;
    return RecordAudioCall(call);
}

int32_t Interleave(float** channels, uint8_t* interleaved, int32_t channelCount, int32_t samples) {
    if (channels == nullptr || interleaved == nullptr || channelCount <= 0 || samples < 0) return -1;
    for (int32_t i = 0; i < samples; ++i)
        for (int32_t c = 0; c < channelCount; ++c) {
            // Clamping first keeps the scaled value within 16 bits. Full scale is 32767 both ways,
            // so -1.0 gives -32767 and -32768 does not occur.
            const float v = std::clamp(channels[c][i], -1.0f, 1.0f);
            const auto word = uint16_t(int16_t(std::lrint(v * 32767.0f)));
            // Low byte first, two bytes a sample: in stereo, sample 3 of channel 1 goes to (3 * 2
            // + 1) * 2 = byte 14, and its high byte to 15.
            interleaved[(size_t(i) * size_t(channelCount) + size_t(c)) * 2] = uint8_t(word);
            interleaved[(size_t(i) * size_t(channelCount) + size_t(c)) * 2 + 1] = uint8_t(word >> 8);
        }
    return 0;
}

// Atomic because copies are counted without taking the audio state's lock.
std::atomic<int32_t> g_copies{0};

int32_t CopyBuffer(Vrpix* source, Vrpix** copy, int32_t) {
    if (source == nullptr || copy == nullptr) return -1;
    const Rect bounds = vrpixGetBounds(source);
    Vrpix* made = vrpixNew(bounds.right - bounds.left, bounds.bottom - bounds.top);
    if (made == nullptr) return -1;
    vrpixCopy(source, &bounds, made, &bounds);
    uint32_t format = 0;
    // The format is carried over only when the suite can name it; otherwise the copy keeps the one
    // it was created with.
    if (VrpixSuiteTable()->getPixelFormat(source, &format) == 0) SetVrpixFormat(made, format);
    *copy = made;
    ++g_copies;
    return 0;
}

const VrpixCreatorSuite kCreatorTable = {nullptr, &CopyBuffer};

const PlayerAudioSuite kPlayerAudioTable = {nullptr, &Interleave};

// Entries follow the slot order of the struct. The null fills unused slot 4 and keeps AudioGetTime
// at slot 5.
const PlaymodAudioSuite kPlaymodAudioTable = {
    &AudioStartHardware, &AudioPullIntoStream, &AudioStartOutput, &AudioFrameSound, nullptr,
    &AudioGetTime,       &AudioSetPosition,    &AudioSetRate,     &AudioStop};
// Lambdas without captures convert to plain function pointers, and each one fixes the slot number
// that its bare value argument cannot carry.
const PlaymodDeviceControlSuite kDeviceControlTable = {
    [](int32_t value) { return DeviceControlCall(0, value); },
    [](int32_t value) { return DeviceControlCall(1, value); },
    [](int32_t value) { return DeviceControlCall(2, value); },
    [](int32_t value) { return DeviceControlCall(3, value); }};

} // namespace

const PlaymodAudioSuite* PlaymodAudioSuiteTable() {
    return &kPlaymodAudioTable;
}

const VrpixCreatorSuite* VrpixCreatorSuiteTable() {
    return &kCreatorTable;
}

int32_t VrpixCopiesMade() {
    return g_copies.load();
}

const PlayerAudioSuite* PlayerAudioSuiteTable() {
    return &kPlayerAudioTable;
}

const PlaymodDeviceControlSuite* PlaymodDeviceControlSuiteTable() {
    return &kDeviceControlTable;
}

const HostCallbackTable* PlaymodCallbackTable() {
    // Static because the table below keeps its address, and callers keep the table's.
    static const PaletteFunctions video = [] {
        PaletteFunctions record{};
        const TapeFrameReport report = [](int32_t, int32_t difference) {
            PlaymodAudioCall call;
            call.slot = kTapeReportSlot;
            call.value = difference;
            return RecordAudioCall(call);
        };
        // The reverse of the cast in TapeFrameReportOf. The pointer is only stored under the
        // palette type and has to be cast back before it is called.
        record.makePalette =
            reinterpret_cast<decltype(record.makePalette)>(reinterpret_cast<void (*)()>(report));
        return record;
    }();
    static const HostCallbackTable table{nullptr, nullptr, &video, nullptr, nullptr, nullptr, nullptr};
    return &table;
}

void ScriptPlaymodAudioTime(std::vector<int64_t> times) {
    PlaymodAudioState& s = PlaymodAudio();
    std::lock_guard<std::mutex> hold(s.lock);
    s.times = std::move(times);
    s.next = 0;
}

void SetPlaymodAudioSound(int32_t sampleRate) {
    PlaymodAudioState& s = PlaymodAudio();
    std::lock_guard<std::mutex> hold(s.lock);
    s.soundRate = sampleRate;
    // Setting the rate restarts the tone at sample 0, even when the rate is unchanged.
    s.soundServed = 0;
}

void SetPlaymodFrameSoundHook(std::function<void()> hook) {
    PlaymodAudioState& s = PlaymodAudio();
    std::lock_guard<std::mutex> hold(s.lock);
    s.frameSoundHook = std::move(hook);
}

void FailPlaymodAudioSlot(int32_t slot) {
    PlaymodAudioState& s = PlaymodAudio();
    std::lock_guard<std::mutex> hold(s.lock);
    // One slot can fail at a time, and a new choice replaces the last. Slots 3 and 5 never consult
    // this value.
    s.failing = slot;
}

std::vector<PlaymodAudioCall> PlaymodAudioCalls() {
    PlaymodAudioState& s = PlaymodAudio();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.calls;
}

// The count of buffer copies lies outside this state and keeps growing, so a test compares it
// before and after.
void ResetPlaymodAudio() {
    PlaymodAudioState& s = PlaymodAudio();
    std::lock_guard<std::mutex> hold(s.lock);
    s.times.clear();
    s.next = 0;
    s.failing = -1;
    s.calls.clear();
    s.soundRate = 0;
    s.soundServed = 0;
    s.frameSoundHook = nullptr;
}

} // namespace host
