// Kernel set 2: 32-bit colour sources mapped affinely, the position moving by a constant step along
// the span.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

ZEPHREL_KERNEL_SET(2, RgbqAffine)

} // namespace zephrel::kernels
