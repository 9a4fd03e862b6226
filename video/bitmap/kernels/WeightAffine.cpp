// Kernel set 4: 16-bit weight planes mapped affinely onto weight planes.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

template struct KernelSet<KindOfSet<4>::Type, 4>;

constexpr SpanSlotTable kWeightAffinePlain = SetOf<4>::Plain();
constexpr SpanSlotTable kWeightAffineSse = SetOf<4>::Sse();

} // namespace zephrel::kernels
