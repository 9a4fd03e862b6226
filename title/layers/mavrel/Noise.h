// The small additive generator behind the gradients' noise and the backdrops' dither, and the guarded
// double-to-integer truncation the gradient code uses on caller-given geometry.
#pragma once

#include <cstdint>

// The generator's state as callers hold it: 56 words, then the cursors a, b, c (59 32-bit words).
struct PrngState {
    uint32_t words[56];
    int32_t a;
    int32_t b;
    int32_t c;
};
static_assert(sizeof(PrngState) == 59 * 4);

namespace mavrel {

// The 56 seed words every generator starts from.
extern const uint32_t kPrngSeed[56];

// Seed words, cursors 55, 32, 0.
void InitializePrng(PrngState* state);
// Steps the cursors (each wraps from 55 to 0; a cursor out of 0..55 is brought back into it) and
// answers the new word: words[a] = words[b] + words[c], 32-bit wrap-around.
uint32_t StepPrng(uint32_t* words, int32_t& a, int32_t& b, int32_t& c);
// 0 to 32767.
int32_t NextPrng(PrngState* state);

// Toward zero, held to the int32_t range; NaN gives 0 (never an undefined conversion).
int32_t TruncateToInt32(double value);

} // namespace mavrel
