// The floating-point guard of finishing and closing.
#include "title/glyphs/FloatGuard.h"

#include <cstdint>

namespace glyphs {

namespace {

// Sets the x87 precision-control field to single precision (24-bit significand).
void SetSinglePrecision() {
#if defined(__i386__) || defined(__x86_64__)
    uint16_t word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    word = uint16_t((word & ~0x0300u) | 0x0000u);
    __asm__ volatile("fldcw %0" : : "m"(word));
#endif
}

} // namespace

FloatGuard::FloatGuard() {
    std::fegetenv(&saved_);
    std::fesetround(FE_TONEAREST);
    SetSinglePrecision();
}

FloatGuard::~FloatGuard() {
    std::fesetenv(&saved_);
}

} // namespace glyphs
