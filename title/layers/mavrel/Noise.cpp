// The additive generator's seed table and step, and the guarded truncation.
#include "title/layers/mavrel/Noise.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace mavrel {

const uint32_t kPrngSeed[56] = {
    9389,  21358, 28664, 29444, 13714, 27161, 29868, 21540, 26636, 15572, 3600,  29190, 2385,  32497,
    1921,  18325, 36,    31320, 20776, 19584, 28250, 31772, 7266,  31101, 8580,  31920, 4062,  16919,
    26441, 20026, 25275, 1390,  28373, 12707, 8464,  22947, 6671,  10721, 27283, 14996, 14028, 20864,
    20890, 29255, 28746, 16133, 18725, 28334, 19012, 4160,  31167, 2883,  1865,  26779, 15374, 1082,
};

void InitializePrng(PrngState* state) {
    if (state == nullptr) return;
    std::copy(std::begin(kPrngSeed), std::end(kPrngSeed), state->words);
    // With these cursors the first step reads words 33 and 1 and writes word 0: 12707 + 21358 =
    // 34065, which NextPrng masks to 1297.
    state->a = 55;
    state->b = 32;
    state->c = 0;
}

namespace {

// 54 gives 55, then 55 gives 0; a negative or too large cursor also gives 0, so the index stays
// inside the 56 words.
int32_t NextCursor(int32_t i) {
    return i >= 0 && i < 55 ? i + 1 : 0;
}

} // namespace

// All three cursors move before the sum, so from the seeded positions each new word adds those
// written 23 and 55 steps earlier.
uint32_t StepPrng(uint32_t* words, int32_t& a, int32_t& b, int32_t& c) {
    a = NextCursor(a);
    b = NextCursor(b);
    c = NextCursor(c);
    words[a] = words[b] + words[c];
    return words[a];
}

int32_t NextPrng(PrngState* state) {
    if (state == nullptr) return 0;
    return int32_t(StepPrng(state->words, state->a, state->b, state->c) & 0x7FFFu);
}

int32_t TruncateToInt32(double value) {
    // NaN fails both comparisons below and would reach the cast.
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    // Infinities stop at these limits too; −2.7 passes through as −2.
    if (t <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (t >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(t);
}

} // namespace mavrel
