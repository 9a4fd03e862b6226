// The rich-text renderer's description record and its last step: a picture drawn at twice the size
// reduced to the result by 2 x 2 blocks, either to the averaged colour or to a text colour with the
// block's coverage as alpha.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvith {

// The text description FXSRenderText reads; the two caller's words are not read.
struct FXSTextDesc {
    uint32_t callerWord0 = 0;
    char rtf[1024] = {};      // zero-terminated rich text
    uint16_t layoutWidth = 0; // pixels the text is laid out for (not 0)
    uint16_t layoutHeight = 0;
    uint32_t background = 0; // 0x00BBGGRR; also the colour of "no text"
    uint32_t callerWord1 = 0;
    uint32_t alphaMode = 0; // 0: averaged colour, alpha 0; else text colour, coverage alpha
};
static_assert(offsetof(FXSTextDesc, rtf) == 4 && offsetof(FXSTextDesc, layoutWidth) == 1028 &&
              offsetof(FXSTextDesc, layoutHeight) == 1030 && offsetof(FXSTextDesc, background) == 1032 &&
              offsetof(FXSTextDesc, alphaMode) == 1040);

// The mapping scale that makes the layout width fill a work picture twice `width` wide:
// truncate(2 × width / layoutWidth × 1000); false for a layout width of 0, which cannot be laid out,
// and for a scale that does not fit 32 bits.
bool RenderScale(int32_t width, uint16_t layoutWidth, int32_t* scale);

// Reduces a work picture of 2·width × 2·height 32-bit pixels (blue, green, red, alpha; rows of
// 8·width bytes) into `result` (rows of 4·width bytes), rows in the same memory order. Each block's
// pixels are compared with the background by blue, green and red: mode 0 gives each channel's
// (sum + 2) / 4 and alpha 0; any other mode gives the last differing pixel of the block (row 2r's
// two, then row 2r + 1's), or the background, with alpha (255 × differing + 2) / 4.
void ReduceWorkPicture(const uint8_t* work, uint8_t* result, int32_t width, int32_t height,
                       uint32_t background, uint32_t alphaMode);

} // namespace morvith
