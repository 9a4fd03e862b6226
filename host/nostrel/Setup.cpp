// The set-up of the image renderer: processor test and resampling weights.
#include "host/nostrel/Setup.h"

#include "outside/ipp/Ipp.h"

namespace nostrel {
namespace {

LibraryState g_state;

// The three outer pairs add 0.330232 to the centre's 1, the sum that RunSetup divides by as a
// literal: change both together.
constexpr float kWeights[7] = {0.030021090f, -0.135094911f, 0.270189822f, 1.0f,
                               0.270189822f, -0.135094911f, 0.030021090f};

} // namespace

void RunSetup() {
    (void)ipp::StaticInit();
    const int32_t type = ipp::GetCpuType();
    g_state.sse2 = type == 6 || type == 7 || type == 8;
    for (int k = 0; k < 7; ++k) {
        g_state.weights[k] = kWeights[k];
        for (float& lane : g_state.weightLanes[k]) lane = kWeights[k];
    }
    g_state.reciprocalWeightSum = 1.0f / 1.3302320f;
}

// The reference stays valid for the program's life and shows later runs of RunSetup.
const LibraryState& State() {
    return g_state;
}

} // namespace nostrel
