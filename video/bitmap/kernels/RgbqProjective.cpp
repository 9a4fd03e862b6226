// Kernel set 3: 32-bit colour sources mapped in perspective, each position divided by its own
// denominator.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

ZEPHREL_KERNEL_SET(3, RgbqPerspective)

} // namespace zephrel::kernels
