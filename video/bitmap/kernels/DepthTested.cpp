// Kernel sets 6 (YUY2) and 7 (32-bit colour): sources mapped in perspective onto a frame with a depth
// plane, each pixel drawn only where its perspective weight is nearer than the depth stored there.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

ZEPHREL_KERNEL_SET(6, Yuy2Depth)
ZEPHREL_KERNEL_SET(7, RgbqDepth)

} // namespace zephrel::kernels
