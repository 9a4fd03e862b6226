// Kernel set 2: 32-bit colour sources mapped affinely, the position moving by a constant step along
// the span.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

using RgbqAffineSet = KernelSet<SetKind<Rgbq, false>, 2>;
template struct KernelSet<SetKind<Rgbq, false>, 2>;

constexpr SpanSlotTable kRgbqAffinePlain = RgbqAffineSet::Plain();
constexpr SpanSlotTable kRgbqAffineSse = RgbqAffineSet::Sse();

} // namespace zephrel::kernels
