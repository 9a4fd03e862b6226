// The stabiliser engine's settings, the frame range of a render, and the frame source it reads video
// through and keeps its state in.
#pragma once

#include "video/stabiliser/zkl/FeatureServices.h"
#include "video/stabiliser/zkl/ImageHandle.h"

#include <cstddef>
#include <cstdint>

namespace stabiliser {

// First and last frame, the current one, and the field selection (0 even, 1 odd, 2 both).
struct StabiliserFrameRange {
    int32_t first = 0;
    int32_t last = 0;
    int32_t current = 0;
    int32_t fieldSelection = 2;
};

struct StabiliserSettings {
    float smoothness = 1.0f; // 0..1
    bool zoomToFill = true;
    float maxCrop = 0.1f; // 0..0.5
    bool zoomSmoothing = false;
    bool cutDetection = false;
    StabiliserVideoDescription video;
    StabiliserFrameRange range;
};

// The host's time base: the length of one frame in units of which timeScale make a second. Zero
// when the source has none to tell.
struct StabiliserTimeBase {
    int32_t timeStep = 0;
    uint32_t timeScale = 0;
};

// What the engine reads video through and keeps its state in between renders.
class StabiliserFrameSource {
public:
    virtual ~StabiliserFrameSource() = default;
    virtual StabiliserFrameRange FrameRange() = 0;
    virtual StabiliserVideoDescription VideoDescription() = 0;
    // The frame's pixels, valid until the next call or the source's end.
    virtual zkl_image_handle GetFrame(int32_t frame, int32_t fieldCode) = 0;
    // Tells the host how far the work is; true when the user asked to stop.
    virtual bool Progress(int32_t done, int32_t total) = 0;
    virtual int32_t Reserved1() { return 0; }
    virtual int32_t Reserved2() { return 0; }
    // Storage for a new state of `size` bytes (marked as holding one), or null.
    virtual uint8_t* BeginState(size_t size) = 0;
    // The stored state, or null when none is stored.
    virtual const uint8_t* StoredState() = 0;
    // The bytes the storage holds behind BeginState's and StoredState's pointer (0 when unknown).
    virtual size_t StateCapacity() = 0;
    // The time base frame numbers count in (part of what tells one clip from another).
    virtual StabiliserTimeBase TimeBase() { return {}; }
    // The pixels of the current frame (the range's current one) as the host handed them with the work,
    // at no cost of a checkout; valid until the next GetFrame. An image without pixels when the source
    // has none to hand.
    virtual zkl_image_handle CurrentFrame() { return {}; }
};

} // namespace stabiliser
