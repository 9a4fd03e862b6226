// Push parser that reads the first AC-3 frame of a stream through the engine's AC-3 reader and reports
// the stream's bit rate, sample rate and channel count.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/streams/mpeg/PushParser.h"

class ring_rt_stream;
class rt_stream;

namespace MPEGSystemStreamParser {

// What the AC-3 reader found in the first frame.
struct AC3StreamInfo {
    uint32_t bitRate = 0;
    // Hz, the reader's rate as an integer.
    uint32_t sampleRate = 0;
    uint32_t channelCount = 0;
};

// Collects the stream into a 2048-byte ring and asks the AC-3 reader for the first frame there. When the
// reader fails, its code is reported through Error and the window slides on by 1024 bytes, so that a
// stream the reader cannot read is still taken through to its end (never asked again on the same bytes).
// After the first frame the rest of the stream is taken unread. Finish asks once more over what the ring
// holds when no frame was found yet. The reader (and its work buffer) lives for one attempt only, and the
// ring is let go once the frame is found, so that a parser that is done holds no buffers: a map builder
// keeps one per AC-3 stream of every VOB.
class AC3FrameParser : public StateMachineBase {
public:
    static constexpr int32_t kWindowBytes = 2048;

    AC3FrameParser();
    // Copies the state; the copy shares the ring.
    AC3FrameParser(const AC3FrameParser& other);
    ~AC3FrameParser() override;

    void Finish() override;
    std::unique_ptr<Base> Clone() override;

    bool IsDone() const noexcept { return done_; }

protected:
    const uint8_t* Step(const uint8_t* first, const uint8_t* last) override;
    virtual void OnFrame(const AC3StreamInfo& info);
    // Runs the reader over the ring; answers whether it found a frame.
    bool ParseFirstFrame();

private:
    // Let go (null) once done.
    CountedPtr<rt_stream> ring_;
    RTStreamCaptureParser frameSink_;
    bool done_ = false;
};

} // namespace MPEGSystemStreamParser
