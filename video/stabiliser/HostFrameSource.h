// The engine's frame source over the host: the input layer checked out at other times, the host's
// timing fields, its progress callback, and the instance's sequence block as the state storage.
#pragma once

#include "outside/jostrum/Effect.h"
#include "video/stabiliser/StabiliserSettings.h"

#include <cstdint>

namespace stabiliser {

class HostFrameSource : public StabiliserFrameSource {
public:
    // input: the input layer's parameter as the render received it.
    HostFrameSource(const jostrum::InputRecord& in, const jostrum::OutputRecord& out,
                    const jostrum::ParamDef& input);
    // Checks the held frame back in.
    ~HostFrameSource() override;
    HostFrameSource(const HostFrameSource&) = delete;
    HostFrameSource& operator=(const HostFrameSource&) = delete;

    // A time step of 0 or below cannot name frames, and a pixel aspect numerator of 0 or below makes
    // no picture (the render refuses such a record; a denominator of 0 reads as an aspect of 1).
    static bool TimingUsable(const jostrum::InputRecord& in) { return in.timeStep > 0; }
    static bool AspectUsable(const jostrum::InputRecord& in) { return in.pixelAspectNum > 0; }
    // A picture of positive size over pixels whose rows hold the width's four bytes a pixel.
    static bool HoldsPixels(const jostrum::World& world) {
        return world.data != nullptr && world.width > 0 && world.height > 0 &&
               int64_t(world.rowBytes) >= int64_t(world.width) * 4;
    }

    // An image handle over a host picture: its size and rows, 32 bits of packing 1 (alpha, red, green,
    // blue), rows from the top; the pixels stay the host's.
    static zkl_image_handle ImageOf(const jostrum::World& world);

    StabiliserFrameRange FrameRange() override;
    StabiliserVideoDescription VideoDescription() override;
    // An image without pixels when the checkout fails or gives a layer without whole rows.
    zkl_image_handle GetFrame(int32_t frame, int32_t fieldCode) override;
    bool Progress(int32_t done, int32_t total) override;
    // Marks the sequence block as holding a state and answers where it starts (word 1); null without
    // a block, or when size bytes do not fit behind word 0.
    uint8_t* BeginState(size_t size) override;
    const uint8_t* StoredState() override;
    size_t StateCapacity() override;
    // The input record's time step and time scale.
    StabiliserTimeBase TimeBase() override;
    // The input layer the render received (the frame at the current time), when it holds pixels.
    zkl_image_handle CurrentFrame() override;

    // Gives the held frame back (the render, after the engine's work).
    void CheckIn();

    jostrum::ErrorCode LastResult() const { return result_; }
    int64_t CheckoutMilliseconds() const { return checkoutMs_; }

private:
    uint8_t* Block() const;

    const jostrum::InputRecord& in_;
    const jostrum::OutputRecord& out_;
    const jostrum::ParamDef& input_;
    jostrum::ErrorCode result_ = jostrum::kErrNone;
    jostrum::ParamDef checkout_;
    bool held_ = false;
    int64_t checkoutMs_ = 0;
};

} // namespace stabiliser
