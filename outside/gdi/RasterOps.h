// Ternary raster operations on raw pixel values, shared by the copies and the brush fills of the GDI
// stand-in (internal).
#pragma once

#include <cstdint>

namespace gdi::detail {

// A ternary raster operation on pixel values, all 32 bits at once: bit i of the operation's index
// byte is the result for pattern bit (i & 4), source bit (i & 2) and target bit (i & 1).
inline uint32_t ApplyRop(uint32_t index, uint32_t pattern, uint32_t source, uint32_t target) {
    switch (index) {
    case 0xCC:
        return source;
    case 0xEE:
        return source | target;
    case 0x33:
        return ~source;
    case 0xFB:
        return target | pattern | ~source;
    case 0x66:
        return source ^ target;
    default:
        break;
    }
    uint32_t result = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        if (!(index & (1u << i))) continue;
        result |=
            ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) & ((i & 1) ? target : ~target);
    }
    return result;
}

// The same operation with a source of all zeros (the brush operations), set up once for many pixels:
// one mask per (pattern bit, target bit) pair, so that a pixel costs a few word operations and no
// branch.
class PatternRop {
public:
    explicit PatternRop(uint32_t index)
        : none_(Mask(index, 0)), target_(Mask(index, 1)), pattern_(Mask(index, 4)), both_(Mask(index, 5)) {}
    uint32_t operator()(uint32_t pattern, uint32_t target) const {
        return (~pattern & ~target & none_) | (~pattern & target & target_) | (pattern & ~target & pattern_) |
               (pattern & target & both_);
    }
    // Whether the result is the same whatever the target (a plain fill with the pattern).
    bool IgnoresTarget() const { return none_ == target_ && pattern_ == both_; }

private:
    static uint32_t Mask(uint32_t index, uint32_t bit) { return (index >> bit) & 1 ? ~0u : 0u; }
    uint32_t none_, target_, pattern_, both_;
};

} // namespace gdi::detail
