// Ulvane's internal pixel kernels, each in a plain and an MMX form, the table PLInitialize fills from
// them by a processor test, and the four wrappers it installs in the routine table.
#pragma once

#include <cstdint>

namespace win32 {
class CpuidSource;
}

namespace ulvane {

// What KernelEnter saves and KernelLeave restores; the wrappers keep it on their stack.
struct KernelSaveArea {
    uint64_t words[2] = {};
};

// Counts in pixels; pixels are 0xAARRGGBB words. The row blends take weight A + weight B = 256; the
// shifts a fraction 0..255 of a sub-pixel step and read source[count] (the MMX forms not for an odd
// count). The blends and shifts answer 0 for a null destination or count <= 0, else 1.
struct KernelTable {
    void (*KernelCopy)(uint32_t* destination, const uint32_t* source, int32_t count);
    void (*KernelFill)(uint32_t* run, int32_t count, uint32_t value);
    // Note the order: bottom before top.
    void (*KernelComposite)(uint32_t* destination, const uint32_t* bottom, const uint32_t* top,
                            int32_t count);
    int32_t (*KernelBlendRows)(uint32_t* destination, const uint32_t* rowA, const uint32_t* rowB,
                               int32_t count, int32_t weightA, int32_t weightB);
    int32_t (*KernelBlendRowsAlpha)(uint32_t* destination, const uint32_t* rowA, const uint32_t* rowB,
                                    int32_t count, int32_t weightA, int32_t weightB);
    int32_t (*KernelShift)(uint32_t* destination, const uint32_t* source, int32_t count, int32_t fraction);
    int32_t (*KernelShiftAlpha)(uint32_t* destination, const uint32_t* source, int32_t count,
                                int32_t fraction);
    void (*KernelEnter)(KernelSaveArea* save);
    void (*KernelLeave)(KernelSaveArea* save);
};

// The plain forms of every kernel.
const KernelTable& PlainKernels();
// Every kernel in its MMX form (enter is the plain one: it does nothing in either).
const KernelTable& MmxKernels();
// The table PLInitialize filled (the plain forms before it runs).
const KernelTable& Kernels();

// OverT, the plain kernel composite: the default over with truncating division by 255.
uint32_t OverT(uint32_t top, uint32_t bottom);

// The first call in the process fills the kernel table by the processor's MMX bit (CPUID leaf 1, EDX
// bit 23) and installs the clear, fill, copy and composite wrappers; every call answers 1. Not
// locked: callers initialise before they draw.
int32_t Initialize();

// Tests: the processor answers from `source` (null: the host's); the next Initialize runs again.
void SetCpuidSourceForTesting(const win32::CpuidSource* source);
void ResetInitializeForTesting();

} // namespace ulvane
