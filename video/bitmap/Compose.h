// Composition of whole images under weight images or a constant weight, and with a constant colour:
// the choice of the row operation and where each image's rows start. The arithmetic is the row
// operation's (ComposeRows.h), reached through the working table of the processor level.
#pragma once

#include <cstdint>

#include "video/bitmap/bmp_image.h"

namespace zephrel {

// compose's flag that makes keyOrWeight the constant weight W (0 to 4096) of the second source.
inline constexpr int32_t kComposeConstantWeight = 0x10000;

// The row operation compose chooses for these images and flags; -1 when it draws nothing (a
// destination format other than YUY2 or 32-bit colour under a key).
int ComposeChoice(const bmp_image* destination, const bmp_image* first, const bmp_image* second,
                  uintptr_t keyOrWeight, int32_t flags);
// The row operation compose_color chooses; -1 for none.
int ComposeColourChoice(const bmp_image* destination, const bmp_image* key2);

// Mixes first and second into destination under the key image keyOrWeight (16-bit weights, or
// 8-bit ones for a key of format 7), or with kComposeConstantWeight by the weight W = keyOrWeight
// byte by byte over the whole padded rows. flags bit 0 starts at row 1, bit 1 takes every second row;
// other bits are ignored. The destination's width and height decide the area; the destination may be
// the first source.
void Compose(bmp_image* destination, bmp_image* first, bmp_image* second, uintptr_t keyOrWeight,
             int32_t flags);
// Mixes image with colour under key1 (the key weighs the image), or, with key2, image, second and
// colour under two keys (image 4096 - key2, second key1, colour key2 - key1). Without key2 the second
// image is not looked at. flags as in Compose.
void ComposeColour(bmp_image* destination, bmp_image* image, bmp_image* second, bmp_image* key1,
                   bmp_image* key2, uint32_t colour, int32_t flags);

} // namespace zephrel
