// Processor identification of the host through the compiler's CPUID intrinsics (x86-64 only).
#include "outside/win32/Cpuid.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace win32 {

CpuidSource::~CpuidSource() = default;

namespace {

class HostSource final : public CpuidSource {
public:
    bool HasCpuid() const override {
#if defined(__x86_64__)
        return true;
#else
        return false;
#endif
    }

    CpuidRegisters Query(uint32_t leaf) const override {
        CpuidRegisters registers;
#if defined(__x86_64__)
        __cpuid_count(leaf, 0, registers.eax, registers.ebx, registers.ecx, registers.edx);
#else
        (void)leaf;
#endif
        return registers;
    }

    bool RunSimdProbe() const override {
#if defined(__x86_64__)
        // SSE is part of the x86-64 base: the instruction cannot fault here.
        __asm__ volatile("orps %%xmm0, %%xmm0" ::: "xmm0");
        return true;
#else
        return false;
#endif
    }
};

} // namespace

const CpuidSource& HostCpuidSource() {
    static const HostSource source;
    return source;
}

} // namespace win32
