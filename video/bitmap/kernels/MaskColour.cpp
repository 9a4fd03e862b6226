// Kernel sets 8 (into YUY2) and 9 (into 32-bit colour): one-byte opacity masks mapped in perspective,
// painting the span's colour through them.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

ZEPHREL_KERNEL_SET(8, MaskYuy2)
ZEPHREL_KERNEL_SET(9, MaskRgbq)

} // namespace zephrel::kernels
