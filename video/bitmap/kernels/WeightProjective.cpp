// Kernel set 5: 16-bit weight planes mapped in perspective onto weight planes.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

template struct KernelSet<KindOfSet<5>::Type, 5>;

constexpr SpanSlotTable kWeightPerspectivePlain = SetOf<5>::Plain();
constexpr SpanSlotTable kWeightPerspectiveSse = SetOf<5>::Sse();

} // namespace zephrel::kernels
