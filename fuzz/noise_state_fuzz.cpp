// libFuzzer target of the noise reducer's state record, which a host's chunk carries: any bytes (cut or
// padded with zeros to the record's size), restored once as they are and once with the record's tag
// put in, must leave the reducer's state either unchanged or one the processing can be in: its output
// over a quarter of a second of noise stays finite and no louder than twice the input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/noise-reduction/NoiseReducer.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// 12288 samples of noise of 0.25 through the reducer, in blocks of 512 (the transform's frames after its
// delay of 1024): the largest output.
float LargestOutput(audio::CSpectralNoiseReducer& reducer) {
    std::vector<float> block(512);
    uint32_t state = 1;
    float largest = 0;
    for (int done = 0; done < 12288; done += 512) {
        for (float& v : block) {
            state = state * 1664525u + 1013904223u;
            v = 0.5f * (static_cast<float>(state >> 8) / static_cast<float>(1 << 24) - 0.5f);
        }
        float* rows[] = {block.data()};
        reducer.process(rows, rows, 512);
        for (const float v : block) {
            Check(std::isfinite(v));
            largest = std::fmax(largest, std::fabs(v));
        }
    }
    return largest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> record(audio::CSpectralNoiseReducer::kStateSize, 0);
    std::memcpy(record.data(), data, std::min(size, record.size()));
    for (const bool tagged : {false, true}) {
        if (tagged) {
            const uint32_t tag = audio::CSpectralNoiseReducer::kStateTag;
            for (int b = 0; b < 4; ++b) record[record.size() - 4 + b] = static_cast<uint8_t>(tag >> (8 * b));
        }
        audio::CSpectralNoiseReducer reducer(1, 1024, 48000);
        reducer.setReduction(0.5f);
        reducer.setFloor(-30.0f);
        reducer.restoreState(record.data());
        reducer.setUseStoredProfile(true);
        Check(LargestOutput(reducer) <= 2 * 0.25f);
    }
    return 0;
}
