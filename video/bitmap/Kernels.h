// The processor level and the working tables of the library: twelve compose row operations and ten
// span-kernel tables, filled once when the library is loaded and only read afterwards.
#pragma once

#include <cstdint>

#include "video/bitmap/ComposeRows.h"
#include "video/bitmap/SpanTables.h"

namespace win32 {
class CpuidSource;
}

namespace zephrel {

// Level 0 to 4 of the processor `cpu` describes: 0 without CPUID (or its leaf 1) or MMX, 1 with MMX
// only, 3 with SSE, 4 with SSE and SSE2; 2 when SSE is reported but the SIMD probe fails. SSE2
// counts only beside SSE.
int32_t detect_processor_level(const win32::CpuidSource& cpu);

// Working compose pointers := entry `level` of each operation's level table.
void select_compose_kernels(int32_t level);
// Working span tables := the slot table entry `level` of each set's level table names.
void select_span_kernels(int32_t level);
// Both, as loading the library does with the detected level; tests run every level through it.
void select_kernels(int32_t level);

// Replaces one slot of a working span table until the next selection: tests put recording kernels
// there to see what the rasteriser hands a kernel.
void set_span_kernel(int set, int slot, SpanRoutine routine);

// The working tables (null until the library is loaded).
ComposeOp ComposeKernel(int op);
const SpanSlotTable& SpanKernels(int set);

} // namespace zephrel
