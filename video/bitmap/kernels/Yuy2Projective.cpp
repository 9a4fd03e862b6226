// Kernel set 1: YUY2 sources mapped in perspective: luma per pixel, the chroma of each destination
// pair from the footprint of its even pixel.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

ZEPHREL_KERNEL_SET(1, Yuy2Perspective)

} // namespace zephrel::kernels
