// Kernel set 3: 32-bit colour sources mapped in perspective, each position divided by its own
// denominator.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

using RgbqPerspectiveSet = KernelSet<SetKind<Rgbq, true>, 3>;
template struct KernelSet<SetKind<Rgbq, true>, 3>;

constexpr SpanSlotTable kRgbqPerspectivePlain = RgbqPerspectiveSet::Plain();
constexpr SpanSlotTable kRgbqPerspectiveSse = RgbqPerspectiveSet::Sse();

} // namespace zephrel::kernels
