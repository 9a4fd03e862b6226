// Kernel set 2: 32-bit colour sources mapped affinely, the position moving by a constant step along
// the span.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

template struct KernelSet<KindOfSet<2>::Type, 2>;

constexpr SpanSlotTable kRgbqAffinePlain = SetOf<2>::Plain();
constexpr SpanSlotTable kRgbqAffineSse = SetOf<2>::Sse();

} // namespace zephrel::kernels
