// The stabilised render over the engine and the affine warp.
#include "video/stabiliser/StabilisedRender.h"

#include "video/stabiliser/HostFrameSource.h"
#include "video/stabiliser/StabiliserEngine.h"
#include "video/stabiliser/StabiliserEntry.h"
#include "video/stabiliser/zkl/ImageWarp.h"

#include <new>

namespace stabiliser {

jostrum::ErrorCode StabilisedRender(jostrum::InputRecord& in, jostrum::OutputRecord& out,
                                    jostrum::ParamDef* params[], jostrum::World* output) {
    // A record whose time step cannot name frames or whose pixel aspect makes no picture, and an input
    // or output without whole rows of pixels, are refused before anything is read or written.
    if (!HostFrameSource::TimingUsable(in) || !HostFrameSource::AspectUsable(in) ||
        !HostFrameSource::HoldsPixels(params[kParamInput]->layer) || !HostFrameSource::HoldsPixels(*output))
        return jostrum::kErrFailed;
    jostrum::ErrorCode result = jostrum::kErrNone;
    HostFrameSource source(in, out, *params[kParamInput]);
    StabiliserEngine engine(source);
    StabiliserSettings settings;
    const float smoothness = float(params[kParamSmoothness]->slider.value);
    settings.smoothness = smoothness * (in.fieldMode != 0 ? 0.01f : 0.005f);
    settings.zoomToFill = true;
    settings.maxCrop = float(params[kParamMaxCorrection]->slider.value) * 0.01f;
    settings.video = source.VideoDescription();
    settings.range = source.FrameRange();
    engine.configure(settings);
    zkl_transform correction;
    correction.set_identity();
    try {
        engine.computeCorrection(correction);
    } catch (const StabiliserAborted&) {
        // The user asked the host to stop: no frame, and the output as it was.
        return jostrum::kErrFailed;
    } catch (const std::bad_alloc&) {
        correction.set_identity();
        result = jostrum::kErrOutOfMemory;
    } catch (...) {
        correction.set_identity();
        result = jostrum::kErrFailed;
    }
    // Whatever gave it, a correction that is not finite is never warped through.
    if (!zkl_transform_finite(correction)) {
        correction.set_identity();
        result = jostrum::kErrFailed;
    }
    // Not one pair around the frame gave a motion: the frame is rendered as the correction gives it
    // (zoomed as its neighbours are), and the host hears that the clip could not be stabilised, with
    // the count, in the output record's message.
    const StabiliserWindowOutcome& window = engine.LastWindow();
    if (result == jostrum::kErrNone && window.NothingTracked()) {
        result = jostrum::kErrFailed;
        in.callbacks->print(out.message, sizeof out.message,
                            "Scalmor could not stabilise the clip: tracking failed at %d of %d frame pairs "
                            "around frame %d.",
                            window.untracked, window.pairs, settings.range.current);
    }
    source.CheckIn();
    // Bilinear, every output pixel written: the last column and row, which a plain bilinear warp
    // leaves, take the input's edge.
    zkl_warp_affine_clamped(HostFrameSource::ImageOf(params[kParamInput]->layer),
                            HostFrameSource::ImageOf(*output), correction);
    return result;
}

} // namespace stabiliser
