// The ADP_ID wrapper target: the marker stream in front of the inner target.
#include "dvd/image/targets/ADPIDTarget.h"

#include "dvd/image/physical/ADPIDStream.h"

// Builds the marker stream over the inner target's own stream, reached through GetInner() because
// `inner` has already been moved into the base, and hands it out in that stream's place.
ADPIDTarget::ADPIDTarget(std::unique_ptr<ImageTarget> inner, const Image::ImageSink& sink,
                         Image::DirEntry& videoTs, int32_t headerBytes, int32_t payloadBytes,
                         int32_t trailerBytes, bool marker, TesmarStatus* status)
    : WrappingTarget(sink, std::move(inner), status),
      adpid_(std::make_unique<adpid_rt_stream>(GetInner()->GetStream(), videoTs, headerBytes, payloadBytes,
                                               trailerBytes, marker)) {}

// Defined here, where adpid_rt_stream is a complete type; the header only forward-declares it.
ADPIDTarget::~ADPIDTarget() = default;

rt_stream* ADPIDTarget::GetStream() {
    return adpid_.get();
}
