// Kernel set 3: 32-bit colour sources mapped in perspective, each position divided by its own
// denominator.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

template struct KernelSet<KindOfSet<3>::Type, 3>;

constexpr SpanSlotTable kRgbqPerspectivePlain = SetOf<3>::Plain();
constexpr SpanSlotTable kRgbqPerspectiveSse = SetOf<3>::Sse();

} // namespace zephrel::kernels
