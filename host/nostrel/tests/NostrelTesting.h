// Test helpers of the image renderer: a processor identification that tests set, pictures whose rows
// can be addressed top-down or bottom-up, and seeded random pixels.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "host/nostrel/Nostrel.h"
#include "outside/ipp/Ipp.h"
#include "outside/win32/Cpuid.h"

namespace nostrel_testing {

// A processor with SSE and, when asked, SSE2 (and SSE3 / SSSE3 for the higher types).
class FakeProcessor final : public win32::CpuidSource {
public:
    explicit FakeProcessor(int type) : type_(type) {}
    bool HasCpuid() const override { return true; }
    win32::CpuidRegisters Query(uint32_t leaf) const override {
        win32::CpuidRegisters registers;
        if (leaf == 0) registers.eax = 1;
        if (leaf == 1) {
            if (type_ >= 5) registers.edx |= 1u << 25;
            if (type_ >= 6) registers.edx |= 1u << 26;
            if (type_ >= 7) registers.ecx |= 1u;
            if (type_ >= 8) registers.ecx |= 1u << 9;
        }
        return registers;
    }
    bool RunSimdProbe() const override { return true; }

private:
    int type_;
};

// Runs the library's set-up with a processor of that type (5: no SSE2, 6..8: SSE2) for the guard's
// life, and the set-up with the host's processor again after it.
class ScopedProcessor {
public:
    explicit ScopedProcessor(int type) : processor_(type) {
        ipp::SetCpuidSourceForTesting(&processor_);
        ExportedNostrel_Initialize();
    }
    ~ScopedProcessor() {
        ipp::SetCpuidSourceForTesting(nullptr);
        ExportedNostrel_Initialize();
    }
    ScopedProcessor(const ScopedProcessor&) = delete;
    ScopedProcessor& operator=(const ScopedProcessor&) = delete;

private:
    FakeProcessor processor_;
};

inline constexpr uint32_t kBgra = 0x61726762;
inline constexpr uint32_t kVuya = 0x61797576;
inline constexpr uint32_t kYuy2 = 0x32797579;
inline constexpr uint32_t kArgb = 0x62677261;

inline constexpr int kPlainType = 5;
inline constexpr int kSse2Type = 6;

// A picture of 4-byte pixels (or of `pixelBytes`), rows padded to `rowBytes`, in a buffer with a
// 16-byte aligned start and `offset` bytes before the first row (to misalign on purpose).
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    size_t offset = 0;
    std::vector<uint8_t> storage;

    Picture(int32_t w, int32_t h, int32_t pad = 0, size_t misalign = 0, int32_t pixelBytes = 4)
        : width(w), height(h), rowBytes(w * pixelBytes + pad),
          storage(size_t(rowBytes) * size_t(h) + 32 + misalign) {
        offset = (16 - reinterpret_cast<uintptr_t>(storage.data()) % 16) % 16 + misalign;
    }
    uint8_t* Top() { return storage.data() + offset; }
    uint8_t* Row(int32_t y) { return Top() + size_t(y) * size_t(rowBytes); }
    uint8_t* Pixel(int32_t x, int32_t y, int32_t pixelBytes = 4) { return Row(y) + x * pixelBytes; }
    // The first-row pointer and row bytes of the same memory, top-down or as a bottom-up picture
    // (pointer to the last row, negative row bytes), which the library normalises to the same rows.
    uint8_t* Pointer(bool bottomUp) { return bottomUp ? Row(height - 1) : Top(); }
    int32_t Stride(bool bottomUp) const { return bottomUp ? -rowBytes : rowBytes; }
    void Randomise(uint32_t seed) {
        std::mt19937 random(seed);
        for (uint8_t& byte : storage) byte = uint8_t(random());
    }
    void SetPixel(int32_t x, int32_t y, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
        uint8_t* p = Pixel(x, y);
        p[0] = b0;
        p[1] = b1;
        p[2] = b2;
        p[3] = b3;
    }
};

} // namespace nostrel_testing
