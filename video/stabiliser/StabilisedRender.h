// The full-quality render: a frame source over the host records, the engine's correction of the
// current frame, and the input warped through it into the output.
#pragma once

#include "outside/jostrum/Effect.h"

namespace stabiliser {

// 0, or 4 (out of memory) or 1 (any other failure) when the correction failed and the frame was
// warped through the identity; 1 without touching the output for a time step of 0 or below, a pixel
// aspect numerator of 0 or below, or an input or output without whole rows of pixels, and when the
// host's progress call answered that the user asked to stop the analysis; 1 with the frame rendered
// and the reason in the output record's message when no pair of frames around it could be tracked (the
// clip could not be stabilised there).
jostrum::ErrorCode StabilisedRender(jostrum::InputRecord& in, jostrum::OutputRecord& out,
                                    jostrum::ParamDef* params[], jostrum::World* output);

} // namespace stabiliser
