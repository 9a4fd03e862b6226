// Kernel set 1: YUY2 sources mapped in perspective: luma per pixel, the chroma of each destination
// pair from the footprint of its even pixel.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

using Yuy2PerspectiveSet = KernelSet<SetKind<Yuy2, true>, 1>;
template struct KernelSet<SetKind<Yuy2, true>, 1>;

constexpr SpanSlotTable kYuy2PerspectivePlain = Yuy2PerspectiveSet::Plain();
constexpr SpanSlotTable kYuy2PerspectiveSse = Yuy2PerspectiveSet::Sse();

} // namespace zephrel::kernels
