// The block cipher that hides the effects' skin resources (CAST-256, 128-bit blocks), and the stream
// form that turns a stored skin into its text, one 16-byte block at a time without chaining.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>

namespace audio {

inline constexpr int kCastBlockBytes = 16;
inline constexpr int kSkinKeyBytes = 16;

// The round keys of the 12 quad-rounds: four rotation keys (only their low 5 bits count) and four
// masking keys each.
struct CCastKeySchedule {
    uint32_t rotation[12][4] = {};
    uint32_t masking[12][4] = {};
};

// Builds the round keys from keyBits / 32 big-endian key words, padded with zero words to 256 bits.
// keyBits above 256 counts as 256; bits beyond the last whole word are ignored.
void CastKeySchedule(const unsigned char* key, unsigned keyBits, CCastKeySchedule* out);
// One block each way; in and out may be the same buffer. Blocks are read and written as four
// big-endian words.
void CastEncryptBlock(const unsigned char in[kCastBlockBytes], unsigned char out[kCastBlockBytes],
                      const CCastKeySchedule* keys);
void CastDecryptBlock(const unsigned char in[kCastBlockBytes], unsigned char out[kCastBlockBytes],
                      const CCastKeySchedule* keys);

// Deciphers the whole input under a 128-bit key: each read of up to 16 bytes goes into a zeroed
// block, which is deciphered and written whole, so the output is the input length rounded up to a
// multiple of 16. A short read (the end, or a read error) ends the stream after its block.
void DecipherStream(const unsigned char key[kSkinKeyBytes], std::istream& input, std::ostream& output);
// The same with the encryption: how skins are made at build time.
void EncipherStream(const unsigned char key[kSkinKeyBytes], std::istream& input, std::ostream& output);

// The key the skins of this build are stored under (a build setting).
const std::array<unsigned char, kSkinKeyBytes>& SkinKey();

// The names the editor's code uses for the same operations.
inline void cast256SetKey(const unsigned char* key, unsigned keyBits, CCastKeySchedule* out) {
    CastKeySchedule(key, keyBits, out);
}
inline void cast256DecryptBlock(const unsigned char in[kCastBlockBytes], unsigned char out[kCastBlockBytes],
                                const CCastKeySchedule* keys) {
    CastDecryptBlock(in, out, keys);
}

} // namespace audio
