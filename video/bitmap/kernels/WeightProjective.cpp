// Kernel set 5: 16-bit weight planes mapped in perspective onto weight planes.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

ZEPHREL_KERNEL_SET(5, WeightPerspective)

} // namespace zephrel::kernels
