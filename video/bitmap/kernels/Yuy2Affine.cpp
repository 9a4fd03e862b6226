// Kernel set 0: YUY2 sources mapped affinely, the position moving by a constant step along the span:
// luma per pixel, the chroma of each destination pair from the footprint of its even pixel.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

ZEPHREL_KERNEL_SET(0, Yuy2Affine)

} // namespace zephrel::kernels
