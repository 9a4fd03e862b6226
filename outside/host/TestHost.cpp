// Test host over the kernel stand-in's modules and resources: finds exporters, builds the records and
// suite tables, and serves frames, audio, settings, markers and progress from its configuration.
#include "outside/host/TestHost.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <optional>

#include "outside/host/ImporterRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/win32/Clock.h"
#include "outside/win32/Modules.h"
#include "outside/win32/PropertyList.h"
#include "outside/win32/Resources.h"
#include "outside/win32/files/WinPath.h"

namespace host {

namespace {

// Plays the host for plug-in modules: it loads them from a folder, calls their entry points,
// answers their calls back from a TestHostConfig and notes in a journal what they asked. The
// tables a plug-in receives hold plain function pointers, so the functions in HostCalls find their
// host through g_current, which the TestHost constructor sets and the destructor puts back. Hosts
// may therefore be nested, but must be destroyed in reverse order of construction. Pictures and
// sound are computed from frame and sample numbers, so a test can work out what an exporter should
// have received.
TestHost* g_current = nullptr;

} // namespace

// The functions the records point at; they serve the current host.
struct HostCalls {
    // Accepts an id only while a host exists and the id is that host's own, so a function that got
    // true here can use g_current without another check.
    static bool Sequence(int32_t id) { return g_current != nullptr && id == g_current->config_.sequenceId; }

    // The picture of frame `number` at the size the host renders (the exporter's set-up, else the
    // compile record's output size, else the timeline's own), bottom row first.
    static void Render(int32_t number, FrameInfo* frame) { Render(number, frame, g_current->frame_); }
    // Fills pixels and points frame into it without a copy for the plug-in, so frame->pixels holds
    // only until that vector is next assigned or destroyed. The overload without a vector uses the
    // host's frame_, which RenderFrame, GetFrame and CompileFrame share, so each of their renders
    // overwrites the last one.
    static void Render(int32_t number, FrameInfo* frame, std::vector<uint8_t>& pixels) {
        TestHost& host = *g_current;
        const TestHostConfig& config = host.config_;
        // The host renders at the size the exporter set up, as it scales its timeline to the output;
        // before any set-up, at the compile record's size, then at the timeline's own.
        const uint32_t outWidth = OutputU32(host.compile_->output, kOutFrameWidth);
        const uint32_t outHeight = OutputU32(host.compile_->output, kOutFrameHeight);
        // The constructor zeroes the record, so its size counts only once both sides are above 0.
        // The limit keeps the buffer for such a size at 8192 * 8192 * 4 = 268435456 bytes or less.
        const bool recordSize = outWidth > 0 && outHeight > 0 && outWidth <= 8192 && outHeight <= 8192;
        const int32_t width = host.renderWidth_ > 0 ? host.renderWidth_
                              : recordSize          ? int32_t(outWidth)
                                                    : config.width;
        const int32_t height = host.renderHeight_ > 0 ? host.renderHeight_
                               : recordSize           ? int32_t(outHeight)
                                                      : config.height;
        const int32_t rowBytes = width * 4;
        pixels.assign(size_t(rowBytes) * size_t(height), 0);
        for (int32_t y = 0; y < height; ++y) {
            // Row y goes to buffer row height - 1 - y: with height 4, picture row 0 is written at
            // 3 * rowBytes and row 3 at offset 0.
            uint8_t* row = pixels.data() + size_t(height - 1 - y) * size_t(rowBytes);
            for (int32_t x = 0; x < width; ++x) TestPixel(number, x, y, row + 4 * x);
        }
        frame->pixels = pixels.data();
        frame->rowBytes = rowBytes;
        frame->width = width;
        frame->height = height;
        frame->pixelFormat = kPixelFormatBgra;
        // Cleared on each render. RenderFrame raises it afterwards, so its search for markers has
        // to follow the call of Render.
        frame->marker = 0;
    }
    static int32_t RenderFrame(int32_t time, const uint32_t* formats, int32_t formatCount, FrameInfo* frame,
                               int32_t sequenceId) {
        if (!Sequence(sequenceId) || frame == nullptr || formats == nullptr || formatCount <= 0)
            return kSuiteErrBadParameter;
        // The pictures are made in BGRA alone, so the caller's list must contain that format; its
        // place in the list does not matter.
        if (std::find(formats, formats + formatCount, kPixelFormatBgra) == formats + formatCount)
            return kSuiteErrUnsupported;
        TestHost& host = *g_current;
        const TestHostConfig& config = host.config_;
        if (config.renderFailAnswer != 0 && time == config.renderFailTime) return config.renderFailAnswer;
        // The host's frame: of a time, the one it lies in, markers from that time on for one frame; of a
        // frame number at the set-up's rate, the host's frame nearest to that frame's start (so that
        // 29970 / 1000 and 30000 / 1001 frames a second count the same frames), markers within it.
        const int64_t duration = std::max(config.frameDuration, 1);
        int64_t number = time / duration;
        int64_t start = time;
        // The set-up's rate is value / scale frames a second and the host's is timeBase /
        // frameDuration, so frame t lies at host frame t * scale * timeBase / (value * duration).
        // With a set-up of 25 / 1 on a 30 / 1 timeline, frame 5 gives 5 * 30 / 25 = 6. With 29970
        // / 1000 on 30000 / 1001, frame 10 gives about 10.00001.
        if (host.renderRateValue_ != 0 && host.renderRateScale_ != 0) {
            const double frames = double(time) * host.renderRateScale_ * std::max(config.timeBase, 0) /
                                  (double(host.renderRateValue_) * double(duration));
            // Adding 0.5 before floor rounds to the nearest frame. The clamp is applied to the
            // double, because converting a double that does not fit the integer type is undefined.
            number = int64_t(std::clamp(std::floor(frames + 0.5), double(INT32_MIN), double(INT32_MAX)));
            start = number * duration;
        }
        // Without a frame duration in the configuration there is nothing to count by, so frame 0
        // is shown whatever the time.
        Render(config.frameDuration > 0 ? int32_t(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX)) : 0,
               frame);
        // The span is half open: with start 100 and duration 10, a marker at 109 belongs to this
        // frame and one at 110 to the next.
        for (const HostMarker& marker : config.markers) {
            if (marker.time >= start && marker.time < start + duration) frame->marker = 1;
        }
        host.journal_.renderedTimes.push_back(time);
        return kSuiteErrNone;
    }
    // Frames by number, for exporters that count the compile record's frames; the scripted failure's
    // time is then a frame number.
    static int32_t GetFrame(int32_t number, const uint32_t* formats, int32_t formatCount, FrameInfo* frame,
                            int32_t* repeats, int32_t sequenceId) {
        if (!Sequence(sequenceId) || frame == nullptr || formats == nullptr || formatCount <= 0)
            return kSuiteErrBadParameter;
        if (std::find(formats, formats + formatCount, kPixelFormatBgra) == formats + formatCount)
            return kSuiteErrUnsupported;
        TestHost& host = *g_current;
        if (host.config_.renderFailAnswer != 0 && number == host.config_.renderFailTime)
            return host.config_.renderFailAnswer;
        const int32_t following = Still(number, frame, host.frame_);
        if (repeats != nullptr) *repeats = following;
        host.journal_.renderedFrames.push_back(number);
        return kSuiteErrNone;
    }
    // Renders frame `number` (a still's first picture within one) into pixels: how many frames after
    // it repeat it.
    static int32_t Still(int32_t number, FrameInfo* frame, std::vector<uint8_t>& pixels) {
        TestHost& host = *g_current;
        int32_t picture = number;
        int32_t following = 0;
        // Each still is a half-open range. For 10 to 15, frame 12 shows frame 10's picture and
        // answers 15 - 12 - 1 = 2, and frame 14 answers 0. A frame outside the stills shows itself
        // and answers 0. Where ranges overlap the later entry wins, as the loop does not stop at a
        // match.
        for (const auto& [first, end] : host.config_.stills) {
            if (number >= first && number < end) {
                picture = first;
                following = end - number - 1;
            }
        }
        Render(picture, frame, pixels);
        return following;
    }
    // The test host renders a queued frame at once and hands it over before the call returns; a
    // scripted render failure comes as the frame's result.
    static int32_t QueueFrame(int32_t number, const uint32_t* formats, int32_t formatCount,
                              int32_t sequenceId) {
        if (!Sequence(sequenceId) || formats == nullptr || formatCount <= 0) return kSuiteErrBadParameter;
        if (std::find(formats, formats + formatCount, kPixelFormatBgra) == formats + formatCount)
            return kSuiteErrUnsupported;
        TestHost& host = *g_current;
        // SetFrameReady has to come first: without a function to call, the frame could not be
        // delivered, so the request is refused and not noted.
        if (host.frameReady_ == nullptr) return kSuiteErrBadParameter;
        host.journal_.queuedFrames.push_back(number);
        FrameInfo frame{};
        // The queueing itself succeeds and the failure travels through the callback, with a zeroed
        // FrameInfo that has no pixels to release.
        if (host.config_.renderFailAnswer != 0 && number == host.config_.renderFailTime) {
            host.frameReady_(host.frameReadyContext_, number, &frame, 0, host.config_.renderFailAnswer);
            return kSuiteErrNone;
        }
        // Queued frames get storage of their own instead of frame_, because an exporter may hold
        // several before it releases them.
        std::vector<uint8_t> pixels;
        const int32_t following = Still(number, &frame, pixels);
        {
            // Moving a vector keeps its heap block, so frame.pixels, set by Still, stays valid and
            // equals the key that ReleaseFrame looks up. The lock ends with this block, before the
            // callback: an exporter may call ReleaseFrame from inside the callback and would
            // otherwise wait for a lock its own thread holds.
            const std::lock_guard<std::mutex> hold(host.queuedLock_);
            host.queued_.emplace(pixels.data(), std::move(pixels));
        }
        host.frameReady_(host.frameReadyContext_, number, &frame, following, kSuiteErrNone);
        return kSuiteErrNone;
    }
    // The first entry for a number wins. The pointer leads into the configuration, so it lasts
    // only while config_.storedFrames is left unchanged.
    static const TestHostConfig::StoredFrame* Stored(int32_t number) {
        for (const TestHostConfig::StoredFrame& stored : g_current->config_.storedFrames)
            if (stored.frame == number) return &stored;
        return nullptr;
    }
    static int32_t GetSourceInfo(int32_t number, SourceFrameInfo* info, int32_t sequenceId) {
        if (!Sequence(sequenceId) || info == nullptr) return kSuiteErrBadParameter;
        const TestHostConfig::StoredFrame* stored = Stored(number);
        *info = stored != nullptr ? stored->info : SourceFrameInfo{};
        // A frame without stored data is still answered with success, marked as one that is
        // rendered.
        if (stored == nullptr) info->kind = kSourceFrameRendered;
        return kSuiteErrNone;
    }
    static int32_t GetStoredFrame(int32_t number, const uint8_t** bytes, int32_t* size, int32_t sequenceId) {
        if (!Sequence(sequenceId) || bytes == nullptr || size == nullptr) return kSuiteErrBadParameter;
        const TestHostConfig::StoredFrame* stored = Stored(number);
        // Unlike in GetSourceInfo, asking for a frame that is not stored is an error here. The
        // bytes handed out below remain the host's: an exporter reads them in place and must not
        // free them.
        if (stored == nullptr) return kSuiteErrBadParameter;
        g_current->journal_.storedFramesGiven.push_back(number);
        *bytes = stored->bytes.data();
        *size = int32_t(stored->bytes.size());
        return kSuiteErrNone;
    }
    static int32_t SetFrameReady(FrameReadyFunction ready, void* context, int32_t sequenceId) {
        if (!Sequence(sequenceId)) return kSuiteErrBadParameter;
        g_current->frameReady_ = ready;
        g_current->frameReadyContext_ = context;
        return kSuiteErrNone;
    }
    static int32_t ReleaseFrame(const FrameInfo* frame, int32_t sequenceId) {
        if (!Sequence(sequenceId) || frame == nullptr) return kSuiteErrBadParameter;
        TestHost& host = *g_current;
        const std::lock_guard<std::mutex> hold(host.queuedLock_);
        // The pixel address is the key. A frame that was not queued, or was released before,
        // erases nothing and is answered as a bad parameter, so releasedFrames counts real
        // releases. Erasing frees the pixels, which the exporter must not read afterwards.
        if (host.queued_.erase(frame->pixels) == 0) return kSuiteErrBadParameter;
        ++host.journal_.releasedFrames;
        return kSuiteErrNone;
    }
    static int32_t PrefetchFrame(int32_t time, int32_t sequenceId) {
        if (!Sequence(sequenceId)) return kSuiteErrBadParameter;
        g_current->journal_.prefetchedTimes.push_back(time);
        return kSuiteErrNone;
    }
    static int32_t GetAudio(float** channels, int32_t channelCount, int32_t sampleFrames,
                            int32_t sequenceId) {
        if (!Sequence(sequenceId) || channels == nullptr || channelCount <= 0 || sampleFrames < 0)
            return kSuiteErrBadParameter;
        TestHost& host = *g_current;
        // All channel pointers are checked before the request is noted or a sample is written, so
        // a bad request changes neither the journal nor the position.
        for (int32_t c = 0; c < channelCount; ++c) {
            if (channels[c] == nullptr) return kSuiteErrBadParameter;
        }
        host.journal_.audioRequests.push_back(sampleFrames);
        // audioFailCall counts requests from 1, since this one is already in the list. The failing
        // call writes no samples and does not move audioPosition_, so a repeated request gets the
        // stretch that was missed.
        if (host.config_.audioFailAnswer != 0 &&
            int32_t(host.journal_.audioRequests.size()) == host.config_.audioFailCall)
            return host.config_.audioFailAnswer;
        for (int32_t c = 0; c < channelCount; ++c) {
            for (int32_t n = 0; n < sampleFrames; ++n)
                channels[c][n] = host.Sample(c, host.audioPosition_ + n, host.AudioRate());
        }
        // A request carries no position, so the host keeps one: two requests for 1000 sample
        // frames return samples 0 to 999 and then 1000 to 1999. ResetAudio and Export set it back
        // to 0.
        host.audioPosition_ += sampleFrames;
        host.journal_.audioFramesServed += sampleFrames;
        return kSuiteErrNone;
    }
    // The older compile selector's functions, for the compile record's host value.
    static bool CompileValue(int32_t value) {
        return g_current != nullptr && value == g_current->config_.hostValue;
    }
    static int32_t CompileFrame(int32_t frame, void** pixels, int32_t* rowBytes, RepeatRecord* repeat,
                                int32_t wantCompressed, int32_t hostValue) {
        if (!CompileValue(hostValue) || pixels == nullptr || rowBytes == nullptr)
            return kSuiteErrBadParameter;
        // A stored frame asked for compressed: its bytes, rowBytes their size.
        if (const TestHostConfig::StoredFrame* stored = wantCompressed != 0 ? Stored(frame) : nullptr) {
            g_current->journal_.storedFramesGiven.push_back(frame);
            *pixels = const_cast<uint8_t*>(stored->bytes.data());
            *rowBytes = int32_t(stored->bytes.size());
            if (repeat != nullptr) *repeat = RepeatRecord{1, 0};
            return kSuiteErrNone;
        }
        FrameInfo info{};
        const int32_t following = Still(frame, &info, g_current->frame_);
        TestHost& host = *g_current;
        host.journal_.renderedFrames.push_back(frame);
        // renderClock_ is a running total and is handed over whole: with 40 configured, the third
        // rendered frame sets the offset to 120. Stored frames have returned above and leave the
        // clock alone.
        if (host.config_.renderMilliseconds > 0)
            win32::SetClockOffsetForTesting(host.renderClock_ += host.config_.renderMilliseconds);
        *pixels = info.pixels;
        *rowBytes = info.rowBytes;
        // The record's first value counts this frame too, unlike the repeats of GetFrame: frame 12
        // of a still from 10 to 15 gives 1 + 2 = 3. The second is 1 for a frame listed in
        // keyFrameRequests.
        const std::vector<int32_t>& asked = host.config_.keyFrameRequests;
        if (repeat != nullptr)
            *repeat = RepeatRecord{1 + following,
                                   std::find(asked.begin(), asked.end(), frame) != asked.end() ? 1 : 0};
        return kSuiteErrNone;
    }
    static int32_t CompileFrameInformation(int32_t frame, CompileFrameInformation* information,
                                           int32_t hostValue) {
        if (!CompileValue(hostValue) || information == nullptr) return kSuiteErrBadParameter;
        *information = {};
        information->kind = kSourceFrameRendered;
        // The sixth value turns the flag round: a stored keyFrame of 0 gives true, another value
        // gives false. For a frame that is not stored, the kind set above is all that is filled
        // in.
        if (const TestHostConfig::StoredFrame* stored = Stored(frame)) {
            const SourceFrameInfo& i = stored->info;
            *information = {i.kind,
                            i.fileType,
                            i.width,
                            i.height,
                            int32_t(stored->bytes.size()),
                            i.keyFrame == 0,
                            stored->description,
                            i.sourceId,
                            i.sourceFrame,
                            i.keyFrameNumber};
        }
        return kSuiteErrNone;
    }
    static int32_t CompileAudioBytesPerFrame(int32_t hostValue) {
        if (!CompileValue(hostValue)) return 0;
        const TestHostConfig& c = g_current->config_;
        // A sample frame takes 4 bytes, two channels of 16 bits. At 48000 Hz with 1001 / 30000 s a
        // frame there are 1601.6 sample frames, cut to 1601, which makes 6404 bytes. CompileAudio
        // can serve one sample frame more, so the byte count it returns is the exact one.
        return c.frameDuration > 0 && c.timeBase > 0
                   ? int32_t(int64_t(c.sampleRate) * c.frameDuration / c.timeBase) * 4
                   : 0;
    }
    // Writes the sound of whole video frames at offset into one handle, which the host owns and
    // reuses. frames goes in as the number wanted and comes back as the number served. The handle
    // is resized to end right after the new bytes, so a call with a smaller offset cuts off what
    // an earlier call left beyond them.
    static int32_t CompileAudio(int32_t frame, int32_t* frames, int32_t* bytes, int32_t offset,
                                void*** buffer, int32_t hostValue) {
        if (!CompileValue(hostValue) || frames == nullptr || bytes == nullptr || buffer == nullptr ||
            offset < 0 || *frames < 0)
            return kSuiteErrBadParameter;
        TestHost& host = *g_current;
        const TestHostConfig& config = host.config_;
        const int32_t end = config.compileAudioFrames;
        // A negative compileAudioFrames means that the sound has no end. With an end of 100,
        // asking for 10 frames from 95 serves 5 and asking from 100 serves 0; both answer
        // kCompileAudioEnd.
        const int32_t count = end < 0 ? *frames : std::max(0, std::min(*frames, end - frame));
        if (config.timeBase <= 0 || frame < 0) return kSuiteErrBadParameter;
        // The timeline's sample frames of frames [frame, frame + count).
        const auto sampleAt = [&config](int64_t f) {
            return f * config.sampleRate * config.frameDuration / config.timeBase;
        };
        // Both ends come from absolute positions, so the roundings do not add up over calls. At
        // 48000 Hz with 1001 / 30000 s a frame, frame 0 covers samples 0 to 1600 and frame 1
        // covers 1601 to 3202, which is one more.
        const int64_t first = sampleAt(frame);
        const int64_t served = sampleAt(int64_t(frame) + count) - first;
        if (host.compileAudio_ == nullptr) host.compileAudio_ = MqNewHandle(0);
        // Tested in 64 bits before the narrowing, so that offset + added below fits an int32_t.
        // offset is already known not to be negative, so the subtraction cannot overflow either.
        if (served * 4 > INT32_MAX - offset) return kSuiteErrGeneric;
        const auto added = int32_t(served * 4);
        if (host.compileAudio_ == nullptr || !MqSetHandleSize(host.compileAudio_, offset + added))
            return kSuiteErrGeneric;
        // The handle is dereferenced only after the resize, because a handle's block may move when
        // it grows.
        auto* out = static_cast<uint8_t*>(*host.compileAudio_) + offset;
        for (int64_t n = 0; n < served; ++n)
            for (int32_t c = 0; c < 2; ++c) {
                // Channels are interleaved and written high byte first, whatever the machine's own
                // order. A sample of 0.5 becomes 16383.5, rounded to 16384 or 0x4000, so its bytes
                // are 40 and 00. The cast to uint16_t lets the shift work on the bit pattern of a
                // negative value.
                const auto value =
                    int16_t(std::lround(host.Sample(c, first + n, host.config_.sampleRate) * 32767.0f));
                out[n * 4 + c * 2] = uint8_t(uint16_t(value) >> 8);
                out[n * 4 + c * 2 + 1] = uint8_t(value);
            }
        host.journal_.audioFramesServed += served;
        *frames = count;
        *bytes = added;
        *buffer = host.compileAudio_;
        return end >= 0 && frame + count >= end ? kCompileAudioEnd : kSuiteErrNone;
    }
    static int32_t ResetAudio(int32_t sequenceId) {
        if (!Sequence(sequenceId)) return kSuiteErrBadParameter;
        g_current->audioPosition_ = 0;
        ++g_current->journal_.audioResets;
        return kSuiteErrNone;
    }
    static int32_t AnnounceSettings(const RenderSettings* settings, int32_t sequenceId) {
        if (!Sequence(sequenceId) || settings == nullptr) return kSuiteErrBadParameter;
        g_current->journal_.settings.push_back(*settings);
        return kSuiteErrNone;
    }
    // An empty range, with end equal to start, is accepted. SetUpExport adds to the same list, so
    // ranges holds the entries of both in the order of the calls.
    static int32_t AnnounceRange(int32_t start, int32_t end, int32_t sequenceId) {
        if (!Sequence(sequenceId) || end < start) return kSuiteErrBadParameter;
        g_current->journal_.ranges.push_back({start, end});
        return kSuiteErrNone;
    }
    // Items: the frame width (1) and height (2), the title text (3, a pointer to it), the creator
    // record (5, a pointer to its bytes), whether audio (6) and video (7) may be exported. Asked
    // with the sequence id or the compile record's host value.
    static int32_t QueryItem(int32_t item, intptr_t* value, int32_t id) {
        if (g_current == nullptr || value == nullptr) return kSuiteErrBadParameter;
        const TestHostConfig& config = g_current->config_;
        if (!Sequence(id) && id != config.hostValue) return kSuiteErrBadParameter;
        // Noted before the switch, so items the host turns down appear in the journal as well.
        g_current->journal_.itemQueries.push_back(item);
        switch (item) {
        case 1:
            *value = config.width;
            break;
        case 2:
            *value = config.height;
            break;
        case 3:
            if (config.titleText.empty()) return kSuiteErrUnsupported;
            *value = reinterpret_cast<intptr_t>(config.titleText.c_str());
            break;
        case 5:
            if (config.creatorRecord.empty()) return kSuiteErrUnsupported;
            *value = reinterpret_cast<intptr_t>(config.creatorRecord.data());
            break;
        case 6:
            *value = config.audioAllowed;
            break;
        case 7:
            *value = config.videoAllowed;
            break;
        default:
            return kSuiteErrUnsupported;
        }
        return kSuiteErrNone;
    }
    static int32_t SetUpExport(const uint8_t* outputRecord, void* /*block*/, int32_t start, int32_t end,
                               int32_t sequenceId) {
        if (!Sequence(sequenceId) || outputRecord == nullptr) return kSuiteErrBadParameter;
        // kOutputRecordBytes bytes are copied out, so the exporter's record must be at least that
        // long, and may change or go away afterwards.
        HostJournal& journal = g_current->journal_;
        journal.setUpRecords.emplace_back(outputRecord, outputRecord + kOutputRecordBytes);
        journal.ranges.push_back({start, end});
        // A frame size the host can render (at most 8192 x 8192) becomes the rendering size.
        const uint32_t width = OutputU32(outputRecord, kOutFrameWidth);
        const uint32_t height = OutputU32(outputRecord, kOutFrameHeight);
        // A zero or oversized frame leaves the earlier rendering size in force. Both sides must
        // fit before either is taken, so width and height come from the same set-up.
        if (width > 0 && height > 0 && width <= 8192 && height <= 8192) {
            g_current->renderWidth_ = int32_t(width);
            g_current->renderHeight_ = int32_t(height);
        }
        // So does a sample rate it can render (1 Hz to 1 MHz): its sound is then served at that rate.
        const double rate =
            std::bit_cast<double>(uint64_t(OutputU32(outputRecord, kOutSampleRate)) |
                                  uint64_t(OutputU32(outputRecord, kOutSampleRate + 4)) << 32);
        // The rate is a double joined from its low half at kOutSampleRate and its high half four
        // bytes on. A NaN fails the first comparison and is ignored. A fraction is dropped:
        // 44100.5 is served as 44100.
        if (rate >= 1 && rate <= 1e6) g_current->renderSampleRate_ = int32_t(rate);
        // And a frame rate: the render suite's times are its frame numbers from then on.
        const uint32_t value = OutputU32(outputRecord, kOutFrameRateValue);
        const uint32_t scale = OutputU32(outputRecord, kOutFrameRateScale);
        if (value != 0 && scale != 0) {
            g_current->renderRateValue_ = value;
            g_current->renderRateScale_ = scale;
        }
        // The scripted answer comes last, so a set-up that is answered with a failure has still
        // been noted, and its size and rates apply.
        return g_current->config_.setUpAnswer;
    }
    // Exporters hand the error suite the compile record's host value or the sequence id.
    static int32_t ShowError(const char* title, const char* message, int32_t id) {
        if (!Sequence(id) && (g_current == nullptr || id != g_current->config_.hostValue))
            return kSuiteErrBadParameter;
        // A null title or message is noted as empty text, because building a std::string from a
        // null pointer is undefined.
        g_current->journal_.errors.push_back(std::string(title != nullptr ? title : "") + ": " +
                                             (message != nullptr ? message : ""));
        return kSuiteErrNone;
    }
    // The start and every report count as calls of the display; the configured one stops the export.
    static int32_t Progress(int32_t /*done*/, int32_t /*value*/) {
        if (g_current == nullptr) return kSuiteErrGeneric;
        // With cancelAtProgressCall at 3, the start and the first report pass and the second
        // report gets cancelAnswer. The test is for equality, so a plug-in that carries on
        // regardless is told to continue at its next report.
        const int32_t call = ++g_current->journal_.progressCalls;
        return call == g_current->config_.cancelAtProgressCall ? g_current->config_.cancelAnswer
                                                               : kSuiteErrNone;
    }
    static int32_t StartProgress(int32_t value) { return Progress(0, value); }
    static int32_t FileCallback(uint8_t* record, int32_t mode) {
        if (g_current == nullptr || record == nullptr || mode != 1) return kSuiteErrBadParameter;
        // The path is read up to its terminator or the record's end, whichever comes first, so an
        // unterminated path is not followed beyond kFileRecordBytes.
        const auto* path = reinterpret_cast<const char*>(record + kFileRecordPath);
        const std::string text(path, strnlen(path, kFileRecordBytes - kFileRecordPath));
        if (text.empty()) return kSuiteErrBadParameter;
        g_current->journal_.offeredFiles.push_back(text);
        // A scripted refusal leaves the file in offeredFiles but keeps it out of acceptedFiles, so
        // a test can tell the two apart.
        if (g_current->config_.fileCallbackAnswer != 0) return g_current->config_.fileCallbackAnswer;
        g_current->journal_.acceptedFiles.push_back(text);
        return kSuiteErrNone;
    }
    static void* MainWindow() { return g_current != nullptr ? g_current->config_.mainWindow : nullptr; }
    static int32_t SettingsQuery(int32_t selector, intptr_t* value) {
        if (g_current == nullptr || value == nullptr) return kSuiteErrBadParameter;
        const TestHostConfig& config = g_current->config_;
        // Numbers are returned as the value itself, but the temporary folder as an address inside
        // config_, which stays the host's and is valid no longer than the host.
        switch (selector) {
        case kSettingTempFolder:
            *value = reinterpret_cast<intptr_t>(config.tempFolder.c_str());
            break;
        case kSettingFrameWidth:
            *value = config.width;
            break;
        case kSettingFrameHeight:
            *value = config.height;
            break;
        case kSettingAspectWidth:
            *value = config.aspectWidth;
            break;
        case kSettingAspectHeight:
            *value = config.aspectHeight;
            break;
        case kSettingSampleRate:
            *value = config.sampleRate;
            break;
        case kSettingFrameDuration:
            *value = config.frameDuration;
            break;
        case kSettingTimeBase:
            *value = config.timeBase;
            break;
        default:
            return kSuiteErrUnsupported;
        }
        return kSuiteErrNone;
    }
    static int32_t ReleaseSuite(const char* /*name*/, int32_t /*version*/) { return kSuiteErrNone; }

    // Markers are the current host's list; the handle is the compile record's, a marker its index.
    static const std::vector<HostMarker>* Markers(const void* handle) {
        // The compile record's pointer, or the older compile selector's 32-bit marker value.
        if (g_current == nullptr ||
            (handle != &g_current->config_.markers &&
             handle != reinterpret_cast<const void*>(intptr_t(g_current->config_.markersValue))))
            return nullptr;
        return &g_current->config_.markers;
    }
    // A marker is its index in the list, so 0 is a real marker and -1 says there is none, be it
    // for an empty list or an unknown handle.
    static intptr_t FirstMarker(const void* handle) {
        const auto* markers = Markers(handle);
        return markers == nullptr || markers->empty() ? -1 : 0;
    }
    // With three markers, 1 leads to 2 and 2 leads to -1. The index is made unsigned before 1 is
    // added, so the largest value cannot overflow in the test.
    static intptr_t NextMarker(const void* handle, intptr_t after) {
        const auto* markers = Markers(handle);
        if (markers == nullptr || after < 0 || size_t(after) + 1 >= markers->size()) return -1;
        return after + 1;
    }
    // What is written depends on number: a 32-bit value for the two times, a pointer for a text,
    // so the caller must provide room of that size. memcpy is used because value comes without a
    // type or a promised alignment.
    static int32_t MarkerDatum(intptr_t marker, int32_t number, void* value) {
        if (g_current == nullptr || value == nullptr || marker < 0 ||
            size_t(marker) >= g_current->config_.markers.size())
            return kSuiteErrBadParameter;
        const HostMarker& held = g_current->config_.markers[size_t(marker)];
        if (number == kMarkerTime || number == kMarkerSecondTime) {
            const int32_t datum = number == kMarkerTime ? held.time : held.secondTime;
            std::memcpy(value, &datum, sizeof datum);
            return kSuiteErrNone;
        }
        // The range check has to precede the subtraction, whose result indexes texts. An empty
        // text is given as a null pointer, not as a pointer to an empty string.
        if (number < kMarkerFirstText || number > kMarkerLastText) return kSuiteErrBadParameter;
        const std::string& text = held.texts[number - kMarkerFirstText];
        const char* pointer = text.empty() ? nullptr : text.c_str();
        std::memcpy(value, &pointer, sizeof pointer);
        return kSuiteErrNone;
    }
};

namespace {

// These tables are filled by position, so a function must stand in the slot its record declares;
// two with the same signature could be swapped without a compile error. They are constants that
// outlive a single TestHost, while the HostCalls functions behind them still work on whichever
// host is current.
const RenderSuite kRenderSuite = {&HostCalls::RenderFrame,   &HostCalls::PrefetchFrame,
                                  &HostCalls::GetFrame,      &HostCalls::QueueFrame,
                                  &HostCalls::SetFrameReady, &HostCalls::ReleaseFrame,
                                  &HostCalls::GetSourceInfo, &HostCalls::GetStoredFrame};
const AudioSuite kAudioSuite = {&HostCalls::GetAudio, &HostCalls::ResetAudio};
const SettingsSuite kSettingsSuite = {&HostCalls::AnnounceSettings, &HostCalls::AnnounceRange,
                                      &HostCalls::QueryItem, &HostCalls::SetUpExport};
const ErrorSuite kErrorSuite = {&HostCalls::ShowError};
const SuiteAcquirer kBasicSuite = {&TestHost::AcquireSuite, &HostCalls::ReleaseSuite};
const FileFunctions kFiles = {&HostCalls::FileCallback};
const ClassDataFuncs kClassData = {&SetClassData, &GetClassData};
const MemoryFunctions kMemory = {&MqNewRef, &MqRefAddress, &MqRefSize, &MqDisposeRef};
const ProgressFunctions kProgress = {&HostCalls::StartProgress, &HostCalls::Progress};
const CompileAudioFunctions kCompileAudio = {&HostCalls::CompileAudio, &HostCalls::CompileAudioBytesPerFrame};
const PaletteFunctions kPalette = {&HostCalls::CompileFrame, &HostCalls::CompileFrameInformation,
                                   &PalBuilderNew,           &PalBuilderDispose,
                                   &PalBuilderAdd,           &PalBuilderMakePalette,
                                   &PaletteDispose,          &PalMap32To8};
const HostCallbackTable kCallbacks = {&kClassData, &kCompileAudio, &kPalette, nullptr,
                                      &kMemory,    &kProgress,     &kFiles};
const WindowFunctions kWindows = {nullptr, &HostCalls::MainWindow};
const HostUtilityFuncs kUtilities = {&HostCalls::SettingsQuery, {}, &kBasicSuite};
const MarkerFunctions kMarkers = {
    {}, &HostCalls::FirstMarker, &HostCalls::NextMarker, &HostCalls::MarkerDatum};
const HostSuitesTable kSuites = {nullptr, nullptr, &kWindows, nullptr, &kUtilities, &kMarkers};
// The record that Call and CallImporter pass to a plug-in, from which the other tables are
// reached: the callbacks directly, and TestHost::AcquireSuite by way of kSuites, kUtilities and
// kBasicSuite.
const HostStandardParams kParms = {1, &kCallbacks, &kSuites};

// A resource's bytes, or nothing when the module lacks it.
std::optional<std::string> ResourceBytes(void* module, const char* type) {
    const win32::HRSRC found =
        win32::FindResourceA(module, win32::MakeIntResourceA(kExporterResourceId), type);
    if (found == nullptr) return std::nullopt;
    // Copied by size and not up to a terminator, since the type and text resources are expected to
    // begin with zero bytes. The copy also stays usable after the module is freed.
    const auto* bytes = static_cast<const char*>(win32::LoadResource(module, found));
    return std::string(bytes, win32::SizeofResource(module, found));
}

// TYPE 1000 of a plug-in kind: two zero bytes and the code as a little-endian 32-bit value.
std::string TypeBytes(uint32_t code) {
    // For the code 0x04030201 the result is 00 00 01 02 03 04.
    std::string bytes(6, '\0');
    for (int i = 0; i < 4; ++i) bytes[size_t(2 + i)] = char(code >> (8 * i));
    return bytes;
}

// What the host reads of a plug-in's property list 'PIPL' 16000 (layout in outside/win32/PropertyList.h):
// the kind, the name (a length-prefixed text) and the entry's name ('wx86', a zero-terminated text);
// nothing of a list that does not parse.
struct PropertyList {
    uint32_t kind = 0;
    std::string name;
    std::string entry;
};
PropertyList ReadPropertyList(void* module) {
    PropertyList list;
    const win32::HRSRC found = win32::FindResourceA(module, win32::MakeIntResourceA(kPropertyListId), "PIPL");
    if (found == nullptr) return list;
    const auto parsed =
        win32::ParsePropertyList(static_cast<const uint8_t*>(win32::LoadResource(module, found)),
                                 win32::SizeofResource(module, found));
    if (!parsed) return list;
    const auto text = [](const std::vector<uint8_t>& data, size_t from, size_t length) {
        return std::string(reinterpret_cast<const char*>(data.data() + from), length);
    };
    // The bytes are joined lowest first: 01 02 03 04 gives 0x04030201. Data shorter than four
    // bytes leaves the kind at 0.
    if (const auto* kind = win32::FindProperty(*parsed, FourCC('k', 'i', 'n', 'd'));
        kind && kind->data.size() >= 4)
        list.kind = uint32_t(kind->data[0]) | uint32_t(kind->data[1]) << 8 | uint32_t(kind->data[2]) << 16 |
                    uint32_t(kind->data[3]) << 24;
    // The first byte is the length and has to be below the data's size, which leaves room for that
    // many bytes after it: a length of 4 needs at least 5 bytes. Otherwise the name stays empty.
    if (const auto* name = win32::FindProperty(*parsed, FourCC('n', 'a', 'm', 'e'));
        name && !name->data.empty() && name->data[0] < name->data.size())
        list.name = text(name->data, 1, name->data[0]);
    if (const auto* entry = win32::FindProperty(*parsed, FourCC('w', 'x', '8', '6')); entry)
        list.entry = text(entry->data, 0,
                          strnlen(reinterpret_cast<const char*>(entry->data.data()), entry->data.size()));
    return list;
}

} // namespace

// *suite is set to null before the name and version are looked at, so a request that is turned
// down does not leave an old pointer with the caller.
int32_t TestHost::AcquireSuite(const char* name, int32_t version, const void** suite) {
    if (suite == nullptr) return kSuiteErrBadParameter;
    *suite = nullptr;
    if (name == nullptr || version != kSuiteVersion) return kSuiteErrUnsupported;
    const std::pair<const char*, const void*> suites[] = {{kRenderSuiteName, &kRenderSuite},
                                                          {kAudioSuiteName, &kAudioSuite},
                                                          {kSettingsSuiteName, &kSettingsSuite},
                                                          {kErrorSuiteName, &kErrorSuite}};
    for (const auto& [known, table] : suites) {
        if (std::strcmp(name, known) == 0) {
            *suite = table;
            return kSuiteErrNone;
        }
    }
    return kSuiteErrUnsupported;
}

// range_ reads config_ and not the parameter, whose contents have been moved away by then. The
// compile record and g_current keep addresses within this object, so it must stay where it was
// built.
TestHost::TestHost(TestHostConfig config)
    : config_(std::move(config)), compile_(std::make_unique<CompileRecord>()), range_(config_.range) {
    std::memset(compile_.get(), 0, sizeof(CompileRecord));
    // Copies at most one byte less than the field holds. The memset above has already supplied the
    // terminator, so a name that is too long is cut but still ended.
    std::strncpy(compile_->outputFileName, config_.outputFileName.c_str(),
                 sizeof compile_->outputFileName - 1);
    compile_->wholeStart = config_.wholeRange.start;
    compile_->wholeEnd = config_.wholeRange.end;
    compile_->sequenceId = config_.sequenceId;
    compile_->hostValue = config_.hostValue;
    compile_->markers = &config_.markers;
    if (!config_.hostProfile.empty()) SetHostProfile(config_.hostProfile);
    previous_ = g_current;
    g_current = this;
}

TestHost::~TestHost() {
    // The modules are freed while this host is still the current one, so a call made during
    // unloading would still find it; previous_ is put back last.
    for (const LoadedExporter& exporter : exporters_) win32::FreeLibrary(exporter.module);
    for (const LoadedImporter& importer : importers_) win32::FreeLibrary(importer.module);
    for (const LoadedFilter& filter : filters_) win32::FreeLibrary(filter.module);
    for (const LoadedPlayModule& player : playModules_) win32::FreeLibrary(player.module);
    MqDisposeHandle(compileAudio_);
    g_current = previous_;
}

const HostStandardParams* TestHost::Parms() const {
    return &kParms;
}

// Loads the regular files of the plug-in folder and tests each module for a filter, a play module,
// an importer and an exporter, in that order. A module that is not kept is freed and listed in
// skipped_ with its reason. A folder that cannot be resolved gives 0.
size_t TestHost::LoadPlugins() {
    const win32::detail::HostPath folder =
        win32::detail::ResolvePath(win32::detail::AnsiToWide(config_.pluginsFolder.c_str()));
    if (folder.error != 0 || !folder.IsDirectory()) return 0;
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path, error)) {
        if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so the names are sorted: the indices passed to Call,
    // CallFilter and the others then mean the same plug-ins on each run over the same folder.
    std::sort(names.begin(), names.end());
    std::string prefix = config_.pluginsFolder;
    if (!prefix.empty() && prefix.back() != '\\') prefix += '\\';
    for (const std::string& name : names) {
        void* module = win32::LoadLibraryA((prefix + name).c_str());
        if (module == nullptr) {
            skipped_.push_back({name, "not a module"});
            continue;
        }
        const std::optional<std::string> type = ResourceBytes(module, kExporterTypeResource);
        const std::optional<std::string> text = ResourceBytes(module, kExporterTextResource);
        const PropertyList properties = ReadPropertyList(module);
        if (properties.kind == kVideoFilterKind) {
            // A filter gives the name of its entry point in its property list, while the other
            // kinds are looked up under fixed names. Without that name there is nothing to look
            // up.
            auto entry = properties.entry.empty() ? nullptr
                                                  : reinterpret_cast<VideoFilterEntry>(win32::GetProcAddress(
                                                        module, properties.entry.c_str()));
            if (entry != nullptr) {
                filters_.push_back({name, properties.name, module, entry, EnterResFile(module)});
            } else {
                win32::FreeLibrary(module);
                skipped_.push_back({name, "no entry point"});
            }
            continue;
        }
        if (properties.kind == FourCC('P', 'L', 'Y', 'M')) {
            auto entry = reinterpret_cast<PlayModuleEntry>(win32::GetProcAddress(module, kPlayEntryName));
            const std::optional<std::string> codes = ResourceBytes(module, "CLSS");
            // CLSS holds two bytes that are passed over, eight of class codes and then the class
            // name. With 14 bytes the name is at most 4 long, and with exactly 10 it is empty.
            if (entry == nullptr || !codes || codes->size() < 10) {
                win32::FreeLibrary(module);
                skipped_.push_back({name, entry == nullptr ? "no entry point" : "no class"});
                continue;
            }
            LoadedPlayModule player;
            player.fileName = name;
            player.name = properties.name;
            player.module = module;
            player.entry = entry;
            player.resFile = EnterResFile(module);
            player.classCodes = codes->substr(2, 8);
            player.className.assign(codes->c_str() + 10, strnlen(codes->c_str() + 10, codes->size() - 10));
            playModules_.push_back(std::move(player));
            continue;
        }
        const bool importer = (type && *type == TypeBytes(kImporterType)) || properties.kind == kImporterType;
        const char* reason = nullptr;
        if (importer) {
            auto entry = reinterpret_cast<ImportEntry>(win32::GetProcAddress(module, kImportEntryName));
            std::string shown = properties.name;
            // A text resource that begins with two zero bytes and has more after them takes
            // precedence over the property list's name.
            if (text && text->size() > 2 && (*text)[0] == '\0' && (*text)[1] == '\0')
                shown.assign(text->c_str() + 2, strnlen(text->c_str() + 2, text->size() - 2));
            // Without an entry point the importer leaves this branch with its reason set and
            // reaches the clean-up it shares with the exporters.
            if (entry == nullptr) {
                reason = "no entry point";
            } else {
                importers_.push_back({name, shown, module, entry, EnterResFile(module)});
                continue;
            }
        } else if (!type || *type != std::string("\0\0", 2) + kExporterType) {
            // The expected type is built with an explicit length of 2, since a string made from a
            // literal of zero bytes without a length would be empty.
            reason = "no plug-in type";
        } else if (!text || text->size() < 2 || (*text)[0] != '\0' || (*text)[1] != '\0') {
            reason = "no exporter name";
        }
        auto entry = reinterpret_cast<CompileEntry>(win32::GetProcAddress(module, kCompileEntryName));
        // The first reason found is kept. What gets past the clean-up has its type, text and entry
        // checked, so text can be read below without another test.
        if (reason == nullptr && entry == nullptr) reason = "no entry point";
        if (reason != nullptr) {
            win32::FreeLibrary(module);
            skipped_.push_back({name, reason});
            continue;
        }
        LoadedExporter exporter;
        exporter.fileName = name;
        exporter.name = std::string(text->c_str() + 2, strnlen(text->c_str() + 2, text->size() - 2));
        exporter.module = module;
        exporter.entry = entry;
        exporter.resFile = EnterResFile(module);
        exporters_.push_back(std::move(exporter));
    }
    return exporters_.size() + importers_.size() + filters_.size() + playModules_.size();
}

// Makes the plug-in's resource file current while its code runs, so that resources it asks for are
// sought in its own module. The former file is saved and put back, which keeps nested calls right:
// when an inner call ends, the outer plug-in has its own file again.
int32_t TestHost::Call(size_t exporter, int32_t selector, void* first, void* second) {
    if (exporter >= exporters_.size()) return kCompileErrFailed;
    const int16_t saved = CurResFile();
    UseResFile(exporters_[exporter].resFile);
    const int32_t result = exporters_[exporter].entry(selector, &kParms, first, second);
    UseResFile(saved);
    return result;
}

int32_t TestHost::CallExporter(size_t exporter, int32_t selector, void* first, void* second) {
    return Call(exporter, selector, first, second);
}

int32_t TestHost::CallImporter(size_t importer, uint32_t selector, void* first, void* second) {
    if (importer >= importers_.size()) return kImportUnsupported;
    const int16_t saved = CurResFile();
    UseResFile(importers_[importer].resFile);
    const int32_t result = importers_[importer].entry(selector, &kParms, first, second);
    UseResFile(saved);
    return result;
}

int32_t TestHost::CallFilter(size_t filter, int16_t selector, VideoFilterRecord* record) {
    if (filter >= filters_.size()) return 0;
    const int16_t saved = CurResFile();
    UseResFile(filters_[filter].resFile);
    // The host hands the filter a handle: a cell holding the record's address.
    VideoFilterRecord* cell = record;
    // The cell lives on this stack frame, so the handle is valid only during the call. A null
    // record is passed as a null handle, not as a handle to null.
    const int32_t result = filters_[filter].entry(selector, record != nullptr ? &cell : nullptr);
    UseResFile(saved);
    return result;
}

// Passes on the caller's parms where Call and CallImporter hand over kParms, so a test can give a
// play module another set of callbacks.
int32_t TestHost::CallPlayModule(size_t module, int32_t selector, const HostStandardParams* parms,
                                 void* third, intptr_t fourth) {
    if (module >= playModules_.size()) return 9;
    const int16_t saved = CurResFile();
    UseResFile(playModules_[module].resFile);
    const int32_t result = playModules_[module].entry(selector, parms, third, fourth);
    UseResFile(saved);
    return result;
}

ImportFileRec TestHost::FileRecord(const std::string& path, uint32_t fileType) const {
    ImportFileRec record;
    std::memset(&record, 0, sizeof record);
    record.hostFileId = NewHostFileID(path);
    record.fileType = fileType;
    // snprintf cuts a path that is too long and still terminates it, and the %s keeps percent
    // signs in the path from being read as formats.
    std::snprintf(record.fileName, sizeof record.fileName, "%s", path.c_str());
    return record;
}

int32_t TestHost::Startup(size_t exporter, ExporterInfo* info) {
    return Call(exporter, CompileSel_Startup, info, nullptr);
}

// The host's own compile_ and range_ are passed, so what an exporter writes there is still in
// place for the following Export, and Render can take its fallback size from it.
int32_t TestHost::ExportSettings(size_t exporter) {
    return Call(exporter, CompileSel_ExportSettings, compile_.get(), &range_);
}

int32_t TestHost::Export(size_t exporter) {
    // The sound starts again at sample 0, so a second export is served the same samples as the
    // first.
    audioPosition_ = 0;
    return Call(exporter, CompileSel_Export, compile_.get(), &range_);
}

int32_t TestHost::Shutdown(size_t exporter) {
    return Call(exporter, CompileSel_Shutdown, nullptr, nullptr);
}

// The index travels in the pointer argument as a plain number, widened through intptr_t to the
// size of a pointer; it is not an address.
int32_t TestHost::VideoCodec(size_t exporter, uint8_t* record, int32_t index) {
    return Call(exporter, CompileSel_GetIndexedVideoCodec, record, reinterpret_cast<void*>(intptr_t(index)));
}

int32_t TestHost::CodecSettings(size_t exporter, uint8_t* record) {
    return Call(exporter, CompileSel_VideoCodecSettings, record, nullptr);
}

int32_t TestHost::AudioFormat(size_t exporter, uint8_t* record, int32_t index) {
    return Call(exporter, CompileSel_GetIndexedAudioFormat, record, reinterpret_cast<void*>(intptr_t(index)));
}

int32_t TestHost::CompileWithSuites(size_t exporter) {
    return Call(exporter, CompileSel_CompileWithSuites, compile_.get(), nullptr);
}

// The values wrap at 256. Frame 3 at x 10, y 5 gives blue 10 + 12 = 22, green 10 + 3 = 13 and red
// 10 ^ 5 = 15. Blue repeats after 64 frames but green only after 256, so a pixel tells frames less
// than 256 apart.
void TestPixel(int32_t frame, int32_t x, int32_t y, uint8_t bgra[4]) {
    bgra[0] = uint8_t(x + 4 * frame);
    bgra[1] = uint8_t(2 * y + frame);
    bgra[2] = uint8_t(x ^ y);
    bgra[3] = 255;
}

// The phase comes from the absolute index, so blocks asked for one after another join without a
// jump. At 48000 Hz a tone of 1000 Hz reaches its level at index 12, a quarter of its 48 samples.
float TestTone(double hertz, double level, int64_t index, int32_t sampleRate) {
    return float(level * std::sin(2 * std::numbers::pi * hertz * double(index) / double(sampleRate)));
}

// A configured tone is the same in all channels; without one, TestSample gives each channel its
// own pitch.
float TestHost::Sample(int32_t channel, int64_t index, int32_t rate) const {
    return config_.toneHertz > 0 ? TestTone(config_.toneHertz, config_.toneLevel, index, rate)
                                 : TestSample(channel, index, rate);
}

// Channel 0 sounds at 440 Hz and channel 1 at 880, so swapped channels can be told apart. The peak
// of 0.5 stays well below full scale.
float TestSample(int32_t channel, int64_t index, int32_t sampleRate) {
    const double hertz = 440.0 * (channel + 1);
    return float(0.5 * std::sin(2 * std::numbers::pi * hertz * double(index) / double(sampleRate)));
}

} // namespace host
