// The simple-muxer run the multiplexer benchmarks share: choose and send packs until the VOB is done.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "dvd/build/MuxScheduler.h"

namespace benchmux {

// Sends every pack with its SCR recorded; answers the packs sent. An overflow ends the run and marks
// the benchmark with an error.
inline int64_t RunSimpleMux(MuxScheduler& scheduler, benchmark::State& state) {
    KeyIndexPair key;
    int64_t sent = 0;
    for (;;) {
        bool continued = false;
        const KeyIndexPair chosen = scheduler.Choose(key, continued);
        KeyIndexPair overflow;
        if (scheduler.Emit(true, chosen, overflow)) break;
        ++sent;
        if (IsMuxKey(overflow)) {
            state.SkipWithError("the simple muxer overflowed");
            break;
        }
        key = chosen;
    }
    return sent;
}

} // namespace benchmux
