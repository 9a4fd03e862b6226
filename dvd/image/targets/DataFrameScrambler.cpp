// The data scrambling of DVD physical sectors: one pass, the register in a machine word.
#include "dvd/image/targets/DataFrameScrambler.h"

namespace {
constexpr uint32_t kScramblerRegisterMask = 0x7FFF;
} // namespace

void ScrambleDataFrame(uint32_t preset, uint8_t* buffer) {
    uint32_t r = preset & kScramblerRegisterMask;
    for (size_t i = 0; i < kScrambledFrameBytes; ++i) {
        buffer[i] ^= uint8_t(r);
        // Eight shifts at once: the taps of the eight new bits (14 and 10 down to 7 and 3) all lie in
        // the register as it stands, the first new bit ending highest.
        r = ((r << 8) | (((r >> 7) ^ (r >> 3)) & 0xFF)) & kScramblerRegisterMask;
    }
}
