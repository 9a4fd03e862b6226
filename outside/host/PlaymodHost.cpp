// The test host's playmod render suite.
#include "outside/host/PlaymodHost.h"

#include "outside/host/VrpixSuite.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace host {

namespace {

// Serves a playmod render suite whose answers a test scripts and whose requests the test can read
// back. The suite functions and the test's setters and readers meet in one PlaymodState, reached
// through Playmod() and guarded by its lock. A synchronous render makes its buffer before
// returning, as does an asynchronous one when renders are inline; otherwise it becomes a
// HeldRender, which CompletePlaymodRenders takes off the queue and hands to the completion the
// player has set. AcquirePlaymod gives out this suite, the time suite and further tables by name.
struct HeldRender {
    void* request;
    intptr_t token;
    int64_t time;
    int32_t width, height;
};

// lock guards the members below it, since the player may ask for renders on one thread while a
// test reads or completes them on another. held is pushed at the back and popped at the front.
// nextToken starts at 1, so 0 is not a token this host gives.
struct PlaymodState {
    std::mutex lock;
    bool inlineRenders = false;
    int32_t refusals = 0;
    PlaymodPicture picture;
    int32_t renderTime = 0;
    PlaymodRenderCompletion completion = nullptr;
    std::deque<HeldRender> held;
    intptr_t nextToken = 1;
    std::vector<PlaymodRenderRequest> requests;
    int32_t cancels = 0;
    std::vector<int32_t> copies;
};

PlaymodState& Playmod() {
    static PlaymodState state;
    return state;
}

// Returns a new buffer, or null when none could be made. The picture and render time come in as
// arguments rather than from PlaymodState, so a caller can copy them under the lock and let the
// test's picture function run with the lock released.
Vrpix* MakePlaymodBuffer(const PlaymodPicture& picture, int32_t renderTime, int64_t time, int32_t width,
                         int32_t height) {
    Vrpix* buffer = vrpixNew(width, height);
    if (buffer == nullptr) return nullptr;
    SetVrpixFormat(buffer, 0x61726762); // 'bgra'
    SetVrpixRenderTime(buffer, renderTime);
    uint8_t* pixels = vrpixGetPixels(buffer);
    const int32_t rowBytes = vrpixGetRowbytes(buffer);
    // With height 4 and rowBytes 64 the picture starts at byte 192 and steps by -64, so its row 3
    // lands on byte 0.
    if (picture) {
        // The buffer's rows lie bottom-up: the picture is given its top row and a negative step.
        picture(time, pixels + size_t(rowBytes) * size_t(height - 1), -rowBytes, width, height);
    } else {
        for (int32_t y = 0; y < height; ++y)
            std::memset(pixels + size_t(rowBytes) * size_t(y), 0x80, size_t(width) * 4);
    }
    return buffer;
}

// The request as the player made it.
PlaymodRenderRequest Recorded(int32_t id, const int64_t* time, void* request, const uint32_t* formats,
                              int32_t formatCount, const Rect* destination, int32_t aspectNumerator,
                              int32_t aspectDenominator, int32_t first, int32_t second, int32_t third) {
    PlaymodRenderRequest record;
    record.id = id;
    record.time = *time;
    record.request = request;
    if (formats != nullptr && formatCount > 0) record.formats.assign(formats, formats + formatCount);
    record.destination = *destination;
    record.aspectNumerator = aspectNumerator;
    record.aspectDenominator = aspectDenominator;
    record.first = first;
    record.second = second;
    record.third = third;
    return record;
}

// Keeps the request (under the host's lock); false when it is one of those to refuse.
bool Admitted(PlaymodState& s, const PlaymodRenderRequest& record) {
    // Recorded before the refusal is decided. The count of refusals is shared by both kinds of
    // render: after a count of 2, one synchronous and one asynchronous render use it up.
    s.requests.push_back(record);
    if (s.refusals == 0) return true;
    --s.refusals;
    return false;
}

// A synchronous render: recorded as a request (quality, reserved and flag in its three last values),
// refused like the others, else the buffer is made before the call returns.
int32_t RenderVideoFrame(int32_t id, const int64_t* time, Vrpix** buffer, const uint32_t* formats,
                         int32_t formatCount, const Rect* destination, int32_t aspectNumerator,
                         int32_t aspectDenominator, int32_t quality, int32_t reserved, int32_t flag) {
    if (time == nullptr || buffer == nullptr || destination == nullptr) return -1;
    PlaymodState& s = Playmod();
    PlaymodRenderRequest record = Recorded(id, time, nullptr, formats, formatCount, destination,
                                           aspectNumerator, aspectDenominator, quality, reserved, flag);
    record.synchronous = true;
    // Copied under the lock and used after it is released: the picture is the test's own code and
    // could call back into this host, which would deadlock on a mutex that is not recursive.
    PlaymodPicture picture;
    int32_t renderTime = 0;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (!Admitted(s, record)) return -1;
        picture = s.picture;
        renderTime = s.renderTime;
    }
    *buffer = MakePlaymodBuffer(picture, renderTime, *time, destination->right - destination->left,
                                destination->bottom - destination->top);
    return *buffer != nullptr ? 0 : -1;
}

// An admitted render gets a token in both modes, but *buffer is written only inline; a held render
// leaves it untouched and is delivered through the completion. An inline render is not queued, and
// the completion is not called for it.
int32_t RenderAsync(int32_t id, const int64_t* time, void* request, intptr_t* token, Vrpix** buffer,
                    const uint32_t* formats, int32_t formatCount, const Rect* destination,
                    int32_t aspectNumerator, int32_t aspectDenominator, int32_t first, int32_t second,
                    int32_t third) {
    if (time == nullptr || token == nullptr || buffer == nullptr || destination == nullptr) return -1;
    PlaymodState& s = Playmod();
    const PlaymodRenderRequest record = Recorded(id, time, request, formats, formatCount, destination,
                                                 aspectNumerator, aspectDenominator, first, second, third);
    PlaymodPicture picture;
    int32_t renderTime = 0;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (!Admitted(s, record)) return -1;
        *token = s.nextToken++;
        const int32_t width = destination->right - destination->left;
        const int32_t height = destination->bottom - destination->top;
        if (!s.inlineRenders) {
            // The size is kept by value, because the destination belongs to the caller and need
            // not outlive this call.
            s.held.push_back(HeldRender{request, *token, *time, width, height});
            return 0;
        }
        picture = s.picture;
        renderTime = s.renderTime;
    }
    *buffer = MakePlaymodBuffer(picture, renderTime, *time, destination->right - destination->left,
                                destination->bottom - destination->top);
    return 0;
}

int32_t SetCompletion(int32_t, PlaymodRenderCompletion completion) {
    PlaymodState& s = Playmod();
    std::lock_guard<std::mutex> hold(s.lock);
    s.completion = completion;
    return 0;
}

int32_t CancelRenders(int32_t) {
    PlaymodState& s = Playmod();
    std::lock_guard<std::mutex> hold(s.lock);
    ++s.cancels;
    return 0;
}

int32_t SetDisplayCopies(int32_t, int32_t value) {
    PlaymodState& s = Playmod();
    std::lock_guard<std::mutex> hold(s.lock);
    s.copies.push_back(value);
    return 0;
}

const PlaymodRenderSuite kPlaymodSuite = {&RenderVideoFrame, &RenderAsync, &SetCompletion,
                                          &CancelRenders,    {},           &SetDisplayCopies};

int32_t TicksPerSecond(int64_t* ticks) {
    if (ticks == nullptr) return -1;
    *ticks = kPlaymodTicksPerSecond;
    return 0;
}

// A 525-line frame lasts 1001/30000 s: 254016000000 / 30000 * 1001 = 8475667200 ticks. A 625-line
// frame lasts 1/25 s, which is 10160640000 ticks. Both come out whole, so counting frames builds
// up no rounding. Another standard answers -1 and leaves *ticks unwritten.
int32_t TicksPerFrame(int32_t standard, int64_t* ticks) {
    if (ticks == nullptr) return -1;
    if (standard == kTimeStandard525)
        *ticks = 8475667200;
    else if (standard == kTimeStandard625)
        *ticks = 10160640000;
    else
        return -1;
    return 0;
}

const TimeSuite kTimeSuite = {&TicksPerSecond, &TicksPerFrame};

std::mutex g_refusedLock;
std::string g_refused;

int32_t AcquirePlaymod(const char* name, int32_t version, const void** suite) {
    if (suite == nullptr) return kSuiteErrBadParameter;
    *suite = nullptr;
    if (name == nullptr || version != 1) return kSuiteErrUnsupported;
    const std::string asked(name);
    {
        // The refused name is tested first, so it can hide a suite this host would otherwise
        // serve. It has its own lock, apart from PlaymodState's.
        std::lock_guard<std::mutex> hold(g_refusedLock);
        if (!g_refused.empty() && asked == g_refused) return kSuiteErrUnsupported;
    }
    if (asked == kPlaymodRenderSuiteName) {
        *suite = &kPlaymodSuite;
        return kSuiteErrNone;
    }
    if (asked == kTimeSuiteName) {
        *suite = &kTimeSuite;
        return kSuiteErrNone;
    }
    if (asked == kPlaymodAudioSuiteName) {
        *suite = PlaymodAudioSuiteTable();
        return kSuiteErrNone;
    }
    if (asked == kPlaymodDeviceControlSuiteName) {
        *suite = PlaymodDeviceControlSuiteTable();
        return kSuiteErrNone;
    }
    if (asked == kPlayerAudioSuiteName) {
        *suite = PlayerAudioSuiteTable();
        return kSuiteErrNone;
    }
    if (asked == kVrpixCreatorSuiteName) {
        *suite = VrpixCreatorSuiteTable();
        return kSuiteErrNone;
    }
    // A name not known here goes on to the pixel-buffer acquirer, whose answer is returned
    // unchanged.
    return VrpixSuiteAcquirer()->acquireSuiteByName(name, version, suite);
}

int32_t ReleasePlaymod(const char*, int32_t) {
    return kSuiteErrNone;
}

const SuiteAcquirer kPlaymodAcquirer = {&AcquirePlaymod, &ReleasePlaymod};

} // namespace

void RefusePlaymodSuite(const std::string& name) {
    std::lock_guard<std::mutex> hold(g_refusedLock);
    g_refused = name;
}

const PlaymodRenderSuite* PlaymodRenderSuiteTable() {
    return &kPlaymodSuite;
}

const SuiteAcquirer* PlaymodSuiteAcquirer() {
    return &kPlaymodAcquirer;
}

void SetPlaymodRendersInline(bool inline_) {
    PlaymodState& s = Playmod();
    std::lock_guard<std::mutex> hold(s.lock);
    s.inlineRenders = inline_;
}

void RefusePlaymodRenders(int32_t count) {
    PlaymodState& s = Playmod();
    std::lock_guard<std::mutex> hold(s.lock);
    s.refusals = count;
}

void SetPlaymodPicture(PlaymodPicture picture) {
    PlaymodState& s = Playmod();
    std::lock_guard<std::mutex> hold(s.lock);
    s.picture = std::move(picture);
}

void SetPlaymodRenderTime(int32_t milliseconds) {
    PlaymodState& s = Playmod();
    std::lock_guard<std::mutex> hold(s.lock);
    s.renderTime = milliseconds;
}

// Runs the completions through one lambda, either here or on a thread that is joined before
// returning, so the references that thread captures stay valid. Answers fewer than count when the
// queue runs dry, and 0 for a count of zero or less.
int32_t CompletePlaymodRenders(int32_t count, bool onHostThread, bool withBuffer) {
    const auto run = [count, withBuffer] {
        PlaymodState& s = Playmod();
        int32_t done = 0;
        while (done < count) {
            HeldRender held{};
            PlaymodRenderCompletion completion = nullptr;
            PlaymodPicture picture;
            int32_t renderTime = 0;
            {
                // The lock covers just the taking of one render. The completion runs without it
                // and may therefore ask for another render, which joins the back of the queue and
                // is completed in this same call if count allows. Picture and render time are
                // those in force now, not those at the time of the request.
                std::lock_guard<std::mutex> hold(s.lock);
                if (s.held.empty()) break;
                held = s.held.front();
                s.held.pop_front();
                completion = s.completion;
                picture = s.picture;
                renderTime = s.renderTime;
            }
            Vrpix* buffer = withBuffer
                                ? MakePlaymodBuffer(picture, renderTime, held.time, held.width, held.height)
                                : nullptr;
            if (completion != nullptr) {
                completion(held.request, held.token, &buffer);
            }
            // A buffer the player did not take stays the host's.
            if (buffer != nullptr && completion == nullptr) vrpixDispose(buffer);
            ++done;
        }
        return done;
    };
    if (!onHostThread) return run();
    int32_t done = 0;
    std::thread host([&done, &run] { done = run(); });
    host.join();
    return done;
}

int32_t HeldPlaymodRenders() {
    PlaymodState& s = Playmod();
    std::lock_guard<std::mutex> hold(s.lock);
    return int32_t(s.held.size());
}

std::vector<PlaymodRenderRequest> PlaymodRenderRequests() {
    PlaymodState& s = Playmod();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.requests;
}

int32_t PlaymodCancels() {
    PlaymodState& s = Playmod();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.cancels;
}

std::vector<int32_t> PlaymodDisplayCopies() {
    PlaymodState& s = Playmod();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.copies;
}

// nextToken is left as it is, so a token given before the reset is not given again to a later
// render.
void ResetPlaymodHost() {
    PlaymodState& s = Playmod();
    std::lock_guard<std::mutex> hold(s.lock);
    s.inlineRenders = false;
    s.refusals = 0;
    s.picture = nullptr;
    s.renderTime = 0;
    s.completion = nullptr;
    s.held.clear();
    s.requests.clear();
    s.cancels = 0;
    s.copies.clear();
}

} // namespace host
