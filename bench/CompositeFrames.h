// Frames of random straight-alpha pixels for the compositing benchmarks, one routine timed over them
// against memcpy of the frame, and the time of one pass of a run routine (to compare a vector form
// with its plain form in the same run).
#pragma once

#include <benchmark/benchmark.h>

#include "bench/MemcpyRatio.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

inline constexpr int32_t kCompositeFramePixels = 720 * 576;

// A 720 × 576 frame: random colours; alphas random, or (extremes) in runs of 32 pixels of which 90 %
// are wholly transparent or wholly opaque, as titles are (glyphs and shapes on clear ground).
inline std::vector<uint32_t> CompositeFrame(unsigned seed, bool extremes) {
    std::mt19937 random(seed);
    std::vector<uint32_t> frame(kCompositeFramePixels);
    uint32_t runAlpha = 0;
    bool runFixed = false;
    for (size_t i = 0; i < frame.size(); ++i) {
        if (i % 32 == 0) {
            runFixed = extremes && random() % 10 != 0;
            runAlpha = random() % 2 == 0 ? 0u : 0xFF000000u;
        }
        frame[i] = random();
        if (runFixed) frame[i] = (frame[i] & 0x00FFFFFFu) | runAlpha;
    }
    return frame;
}

// Mean seconds of one pass of `pass` (a few repetitions after one to warm up).
template <typename Pass> double SecondsPerPass(Pass&& pass) {
    pass();
    constexpr int kPasses = 10;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPasses; ++i) {
        pass();
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kPasses;
}

// Whether this program was built optimised and without the address sanitizer: only there do the
// forms' times say what users get (an unoptimised or instrumented build slows the vector form's
// intrinsics far more than the plain loop's arithmetic).
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CORVANE_COMPOSITE_INSTRUMENTED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANE_COMPOSITE_INSTRUMENTED 1
#endif
#if defined(__OPTIMIZE__) && !defined(CORVANE_COMPOSITE_INSTRUMENTED)
inline constexpr bool kCompositeSpeedChecked = true;
#else
inline constexpr bool kCompositeSpeedChecked = false;
#endif

// Sets "x_plain" to the plain form's time over the vector form's, and fails the benchmark when the
// vector form is not at least three times as fast in an optimised build without sanitizers; in any
// other build the figure is reported alone ("x_checked" 0 there, 1 where the 3x was required).
template <typename Plain, typename Vector>
void RequireThreeTimesPlain(benchmark::State& state, Plain&& plain, Vector&& vector) {
    const double ratio = SecondsPerPass(plain) / SecondsPerPass(vector);
    state.counters["x_plain"] = ratio;
    state.counters["x_checked"] = kCompositeSpeedChecked ? 1 : 0;
    if (!kCompositeSpeedChecked) return;
    static std::string error; // SkipWithError keeps the pointer
    error = "the vector form is only " + std::to_string(ratio) + "x its plain form (3x required)";
    if (ratio < 3.0) state.SkipWithError(error.c_str());
}

// Times `composite`(out, top, bottom, pixels) over two frames against memcpy of a frame; range(0)
// chooses frames of mostly clear or opaque runs (1) or random alphas (0).
template <typename Composite> void CompositeAgainstMemcpy(benchmark::State& state, Composite&& composite) {
    const bool extremes = state.range(0) != 0;
    const auto top = CompositeFrame(1, extremes), bottom = CompositeFrame(2, extremes);
    std::vector<uint32_t> out(kCompositeFramePixels);
    RunAgainstMemcpy(state, size_t(kCompositeFramePixels) * 4, [&] {
        composite(out.data(), top.data(), bottom.data(), kCompositeFramePixels);
        benchmark::DoNotOptimize(out.data());
    });
    state.SetLabel(extremes ? "alpha 90% 0 or 255" : "random alpha");
}
