// The AC-3 first-frame push parser over a ring window and the engine's AC-3 reader.
#include "dvd/streams/mpeg/AC3FrameParser.h"

#include <cmath>

#include "dvd/platform/streams/RingStream.h"
#include "dvd/streams/ElementaryAudio.h"

namespace MPEGSystemStreamParser {

AC3FrameParser::AC3FrameParser()
    : ring_(new ring_rt_stream(kWindowBytes)), frameSink_(ring_),
      reader_(std::make_unique<ac3_stream>(ring_.Get())) {}

AC3FrameParser::AC3FrameParser(const AC3FrameParser& other)
    : StateMachineBase(other), ring_(other.ring_), frameSink_(other.frameSink_), done_(other.done_) {}

AC3FrameParser::~AC3FrameParser() = default;

std::unique_ptr<Base> AC3FrameParser::Clone() {
    auto copy = std::make_unique<AC3FrameParser>(*this);
    copy->reader_ = std::move(reader_);
    return copy;
}

void AC3FrameParser::OnFrame(const AC3StreamInfo& /*info*/) {}

bool AC3FrameParser::ParseFirstFrame() {
    auto* ring = static_cast<ring_rt_stream*>(ring_.Get());
    if (!reader_ || ring == nullptr) return false;
    // The reader looks at the ring's unread bytes.
    reader_->SetBaseOffset(ring->GetReadPos());
    const int32_t rc = reader_->Parse();
    if (rc != 0) {
        Error(rc);
        return false;
    }
    AC3StreamInfo info;
    info.bitRate = uint32_t(reader_->GetBitRate());
    info.sampleRate = uint32_t(std::lround(reader_->GetSampleRate()));
    info.channelCount = uint32_t(reader_->GetChannels());
    done_ = true;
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
