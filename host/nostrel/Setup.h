// The image renderer's library-wide state: the SSE2 flag and the resampling weights, prepared at load
// and again when the host asks.
#pragma once

#include <cstdint>

namespace nostrel {

struct LibraryState {
    bool sse2 = false;
    // w(−3) … w(+3) and the reciprocal of their sum.
    float weights[7] = {};
    // Each weight in four lanes, for the vector resampler.
    alignas(16) float weightLanes[7][4] = {};
    float reciprocalWeightSum = 0;
};

// Runs the set-up: the performance library's start-up, the SSE2 flag from its processor type (6, 7
// or 8 set it), the weights. Writes the state without a lock: callers run it while no pixel
// operation runs (at load and from the host's initialise call).
void RunSetup();
const LibraryState& State();

} // namespace nostrel
