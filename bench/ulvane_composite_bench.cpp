// Ulvane's composite routine on a 720 × 576 frame against memcpy of the frame: the default routine
// (alphas mostly 0 or 255, and random), and the routine PLInitialize installs (the MMX kernel on this
// processor), which must beat the plain kernel 3x.
#include "bench/CompositeFrames.h"
#include "bench/MemcpyRatio.h"
#include "title/layers/ulvane/PixelKernels.h"
#include "title/layers/ulvane/PixelRoutines.h"

namespace {

constexpr size_t kFrameBytes = size_t(kCompositeFramePixels) * 4;

void BM_DefaultComposite(benchmark::State& state) {
    CompositeAgainstMemcpy(state, ulvane::DefaultRoutines().CompositeOver);
}
BENCHMARK(BM_DefaultComposite)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_InitializedComposite(benchmark::State& state) {
    ulvane::Initialize();
    const auto top = CompositeFrame(1, false), bottom = CompositeFrame(2, false);
    std::vector<uint32_t> out(kCompositeFramePixels);
    const ulvane::TwoRunProc composite = ulvane::Routines().CompositeOver;
    auto installed = [&] {
        composite(out.data(), top.data(), bottom.data(), kCompositeFramePixels);
        benchmark::DoNotOptimize(out.data());
    };
    RunAgainstMemcpy(state, kFrameBytes, installed);
    RequireThreeTimesPlain(
        state,
        [&] {
            ulvane::PlainKernels().KernelComposite(out.data(), bottom.data(), top.data(),
                                                   kCompositeFramePixels);
            benchmark::DoNotOptimize(out.data());
        },
        installed);
    state.SetLabel(ulvane::Kernels().KernelComposite == ulvane::MmxKernels().KernelComposite
                       ? "MMX kernel, random alpha"
                       : "plain kernel, random alpha");
}
BENCHMARK(BM_InitializedComposite)->Unit(benchmark::kMicrosecond);

} // namespace
