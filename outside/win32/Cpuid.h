// Processor identification (CPUID) of the Windows kernel stand-in, behind a source that tests can replace.
#pragma once

#include <cstdint>

namespace win32 {

// The four registers one CPUID leaf answers.
struct CpuidRegisters {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// Where processor identification comes from. The host's source reads the processor; tests give
// one that answers from a table. Calls may come from any thread; implementations keep no state
// that changes after construction.
class CpuidSource {
public:
    CpuidSource() = default;
    CpuidSource(const CpuidSource&) = delete;
    CpuidSource& operator=(const CpuidSource&) = delete;
    virtual ~CpuidSource();

    // False when the processor cannot execute CPUID at all (on x86, bit 21 of the flags register
    // cannot be toggled). The other calls are only made when this answers true.
    virtual bool HasCpuid() const = 0;
    // The registers of a leaf (sub-leaf 0). Leaves above the processor's highest answer whatever
    // the processor gives for them; callers check the highest leaf first.
    virtual CpuidRegisters Query(uint32_t leaf) const = 0;
    // Executes one instruction of the streaming SIMD extensions (ORPS on registers); true when it
    // ran, false when the processor or the system refuses it.
    virtual bool RunSimdProbe() const = 0;
};

// The processor this process runs on. On x86-64 CPUID is always present and the system saves
// the SIMD registers, so the probe runs and answers true; on any other processor the source has
// no CPUID. Lives for the whole process.
const CpuidSource& HostCpuidSource();

} // namespace win32
