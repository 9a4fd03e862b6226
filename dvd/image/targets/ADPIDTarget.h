// The wrapper target that sends a DVD-Video image through the ADP_ID marker stream.
#pragma once

#include <cstdint>
#include <memory>

#include "dvd/image/targets/WrappingTarget.h"

class adpid_rt_stream;

namespace Image {
class DirEntry;
}

// Owns the inner target; the image goes through an adpid_rt_stream over the inner target's stream,
// which sets (marker true) or clears the ADP_ID bit of the video manager and of every VOB
// navigation pack. Every other call is the inner target's, except Abort (slot 10), which does not
// reach it.
class ADPIDTarget : public WrappingTarget {
public:
    // videoTs is the directory entry of the volume's "VIDEO_TS" folder, read once here. The sizes
    // are the marker stream's (the imager passes header 6 for 2054-byte sectors, else 0, payload
    // 2048, trailer 0). A null inner target throws KV_X 'KVer' 1.
    ADPIDTarget(std::unique_ptr<ImageTarget> inner, const Image::ImageSink& sink, Image::DirEntry& videoTs,
                int32_t headerBytes, int32_t payloadBytes, int32_t trailerBytes, bool marker,
                TesmarStatus* status);
    // Deletes the marker stream, then the inner target.
    ~ADPIDTarget() override;

    // Slot 8: the marker stream.
    rt_stream* GetStream() override;

private:
    std::unique_ptr<adpid_rt_stream> adpid_;
};
