// Processor level and working tables. The tables are written on the loading thread before any export
// can run, and only read after that, so they take no lock.
#include "video/bitmap/Kernels.h"

#include "outside/win32/Cpuid.h"

namespace zephrel {

namespace {

constexpr uint32_t kMmxBit = 1u << 23;
constexpr uint32_t kSseBit = 1u << 25;
constexpr uint32_t kSse2Bit = 1u << 26;

ComposeOp g_compose[kComposeOpCount] = {};
SpanSlotTable g_spans[kSpanSetCount] = {};

int32_t ClampLevel(int32_t level) {
    return level < 0 ? 0 : level >= kLevelCount ? kLevelCount - 1 : level;
}

} // namespace

int32_t detect_processor_level(const win32::CpuidSource& cpu) {
    if (!cpu.HasCpuid() || cpu.Query(0).eax < 1) return 0;
    const uint32_t features = cpu.Query(1).edx;
    int32_t level = 0;
    if ((features & kMmxBit) == 0)
        level = 0;
    else if ((features & kSseBit) == 0)
        level = 1;
    else if ((features & kSse2Bit) == 0)
        level = 3;
    else
        level = 4;
    // The system may not save the 16-byte registers: then only the MMX-register forms run.
    if (level >= 3 && !cpu.RunSimdProbe()) level = 2;
    return level;
}

void select_compose_kernels(int32_t level) {
    level = ClampLevel(level);
    for (int op = 0; op < kComposeOpCount; ++op) g_compose[op] = ComposeLevels(op).levels[level];
}

void select_span_kernels(int32_t level) {
    level = ClampLevel(level);
    for (int set = 0; set < kSpanSetCount; ++set) g_spans[set] = *SpanLevels(set).levels[level];
}

void select_kernels(int32_t level) {
    select_compose_kernels(level);
    select_span_kernels(level);
}

void set_span_kernel(int set, int slot, SpanRoutine routine) {
    if (set >= 0 && set < kSpanSetCount && slot >= 0 && slot < kSpanSlotCount)
        g_spans[set].slots[slot] = routine;
}

ComposeOp ComposeKernel(int op) {
    return g_compose[op];
}

const SpanSlotTable& SpanKernels(int set) {
    return g_spans[set];
}

} // namespace zephrel
