// The image renderer's simple pixel operations: arithmetic with constants, alpha operations,
// cross-dissolve, premultiplication, fill, sample conversions and the block copy. Pictures are a
// first-row pointer and signed row bytes (negative: rows run upward); widths and heights in pixels;
// four-byte pixels. Each returns a status of Pixels.h or the performance library's status unchanged.
// Only Dissolve checks its pointers and row bytes; the others rely on the caller for theirs.
#pragma once

#include <cstdint>

namespace nostrel {

int32_t MultiplyByConstant(int32_t width, int32_t height, const uint8_t* source, int32_t sourceRowBytes,
                           uint8_t* destination, int32_t destinationRowBytes, const uint8_t* constant,
                           int32_t scaleFactor);
int32_t AddConstant(int32_t width, int32_t height, const uint8_t* source, int32_t sourceRowBytes,
                    uint8_t* destination, int32_t destinationRowBytes, const uint8_t* constant,
                    int32_t scaleFactor);
int32_t SubtractConstant(int32_t width, int32_t height, const uint8_t* source, int32_t sourceRowBytes,
                         uint8_t* destination, int32_t destinationRowBytes, const uint8_t* constant,
                         int32_t scaleFactor);
int32_t Add(int32_t width, int32_t height, const uint8_t* source1, int32_t rowBytes1, const uint8_t* source2,
            int32_t rowBytes2, uint8_t* destination, int32_t destinationRowBytes, int32_t scaleFactor);
// Types 0..11 go to the performance library unchanged; it refuses others with −5.
int32_t CompositeWithConstantAlpha(int32_t width, int32_t height, const uint8_t* source1, int32_t rowBytes1,
                                   uint8_t alpha1, const uint8_t* source2, int32_t rowBytes2, uint8_t alpha2,
                                   uint8_t* destination, int32_t destinationRowBytes, int32_t type);
int32_t AlphaGain(int32_t width, int32_t height, const uint8_t* source, int32_t sourceRowBytes,
                  uint8_t* destination, int32_t destinationRowBytes, uint8_t gain);
int32_t CopyAndSetAlpha(int32_t width, int32_t height, const uint8_t* source, int32_t sourceRowBytes,
                        uint8_t* destination, int32_t destinationRowBytes, uint8_t alpha);
// Straight alpha flattened onto black; 'bgra' and 'vuya' only, any other format leaves the
// destination untouched. The SSE2 variant's 'vuya' results can be one lower than the plain ones.
int32_t CompositeToBlack(int32_t width, int32_t height, const uint8_t* source, int32_t sourceRowBytes,
                         uint8_t* destination, int32_t destinationRowBytes, uint32_t format);
// Source 1 shows at mix 0, source 2 at 255. −8 for a null picture, −14 for zero row bytes.
int32_t Dissolve(int32_t width, int32_t height, const uint8_t* source1, int32_t rowBytes1,
                 const uint8_t* source2, int32_t rowBytes2, uint8_t* destination, int32_t destinationRowBytes,
                 uint8_t mix);
int32_t PremultiplyAlpha(int32_t width, int32_t height, const uint8_t* source, int32_t sourceRowBytes,
                         uint8_t* destination, int32_t destinationRowBytes);
int32_t PremultiplyAlphaWithConstantAlpha(int32_t width, int32_t height, const uint8_t* source,
                                          int32_t sourceRowBytes, uint8_t* destination,
                                          int32_t destinationRowBytes, uint8_t alpha);
// The colour's bytes in memory order, lowest first.
int32_t Fill(uint8_t* destination, int32_t destinationRowBytes, int32_t width, int32_t height,
             uint32_t colour);
// Rounding 1 rounds to nearest, any other value toward zero.
int32_t Convert32f32s(const float* source, int32_t* destination, int32_t count, int32_t rounding,
                      int32_t scaleFactor);
int32_t Convert32f16s(const float* source, int16_t* destination, int32_t count, int32_t rounding,
                      int32_t scaleFactor);
// The peak magnitude of the run; 0 for a run the performance library refuses.
float MinMaxRectified(const float* source, int32_t count);
// count / 32 blocks of 32 bytes, non-temporal stores; the count mod 32 bytes after them are not copied.
// Both addresses must be 16-byte aligned.
void Fast16ByteBlockCopy(uint8_t* destination, const uint8_t* source, int32_t byteCount);

} // namespace nostrel
