// Copy of a rectangle of one picture into a rectangle of another, scaled to the destination
// rectangle's size and converted between pixel formats; and the DV wrappers over the outside codec.
#pragma once

#include <cstdint>

namespace nostrel {

// Rectangles are left, top, right, bottom in pixels (right and bottom exclusive). Formats 'bgra',
// 'yuy2', 'vuya', 'argb'. smooth (nonzero: linear) matters only when the performance library resizes.
// −8 for a null picture, −14 for zero row bytes, −12 for another format (nothing written then); the
// library's status on its copy and resize branches; otherwise 0, whatever the scaler answered.
int32_t CopyScaleConvert(const uint8_t* source, int32_t sourceRowBytes, uint32_t sourceFormat,
                         int32_t sourceLeft, int32_t sourceTop, int32_t sourceRight, int32_t sourceBottom,
                         uint8_t* destination, int32_t destinationRowBytes, uint32_t destinationFormat,
                         int32_t destinationLeft, int32_t destinationTop, int32_t destinationRight,
                         int32_t destinationBottom, int32_t smooth);

} // namespace nostrel
