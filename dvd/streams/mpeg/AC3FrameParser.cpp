// The AC-3 first-frame push parser over a ring window and the engine's AC-3 reader.
#include "dvd/streams/mpeg/AC3FrameParser.h"

#include <cmath>

#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/streams/ElementaryAudio.h"

namespace MPEGSystemStreamParser {

AC3FrameParser::AC3FrameParser() : ring_(new ring_rt_stream(kWindowBytes)), frameSink_(ring_) {}

AC3FrameParser::AC3FrameParser(const AC3FrameParser& other)
    : StateMachineBase(other), ring_(other.ring_), frameSink_(other.frameSink_), done_(other.done_) {}

AC3FrameParser::~AC3FrameParser() = default;

std::unique_ptr<Base> AC3FrameParser::Clone() {
    return std::make_unique<AC3FrameParser>(*this);
}

void AC3FrameParser::OnFrame(const AC3StreamInfo& /*info*/) {}

bool AC3FrameParser::ParseFirstFrame() {
    auto* ring = static_cast<ring_rt_stream*>(ring_.Get());
    if (ring == nullptr) return false;
    AC3StreamInfo info;
    {
        // A reader for this attempt: it looks at the ring's unread bytes.
        ac3_stream reader(ring);
        reader.SetBaseOffset(ring->GetReadPos());
        const int32_t rc = reader.Parse();
        if (rc != 0) {
            Error(rc);
            return false;
        }
        info.bitRate = uint32_t(reader.GetBitRate());
        info.sampleRate = uint32_t(std::lround(reader.GetSampleRate()));
        info.channelCount = uint32_t(reader.GetChannels());
    }
    done_ = true;
    // Nothing is read any more: the ring goes.
    frameSink_.ReleaseStream();
    ring_ = CountedPtr<rt_stream>();
    OnFrame(info);
    return true;
}

const uint8_t* AC3FrameParser::Step(const uint8_t* first, const uint8_t* /*last*/) {
    auto* ring = static_cast<ring_rt_stream*>(ring_.Get());
    if (done_ || ring == nullptr || ring->GetCapacity() < kWindowBytes) {
        SkipAll();
        return first;
    }
    const int32_t held = ring->GetDataAvailable();
    if (held >= kWindowBytes) {
        if (ParseFirstFrame()) {
            SkipAll();
            return first;
        }
        // Slide the window so that the next attempt sees new bytes.
        (void)ring->SkipRead(kWindowBytes / 2);
        Capture(&frameSink_, kWindowBytes / 2);
        return first;
    }
    Capture(&frameSink_, kWindowBytes - held);
    return first;
}

void AC3FrameParser::Finish() {
    StateMachineBase::Finish();
    auto* ring = static_cast<ring_rt_stream*>(ring_.Get());
    if (!done_ && ring != nullptr && ring->GetDataAvailable() > 0) ParseFirstFrame();
}

} // namespace MPEGSystemStreamParser
