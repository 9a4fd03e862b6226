// Kernel set 4: 16-bit weight planes mapped affinely onto weight planes.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

ZEPHREL_KERNEL_SET(4, WeightAffine)

} // namespace zephrel::kernels
