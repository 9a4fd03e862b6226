// Kernel set 1: YUY2 sources mapped in perspective: luma per pixel, the chroma of each destination
// pair from the footprint of its even pixel.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

template struct KernelSet<KindOfSet<1>::Type, 1>;

constexpr SpanSlotTable kYuy2PerspectivePlain = SetOf<1>::Plain();
constexpr SpanSlotTable kYuy2PerspectiveSse = SetOf<1>::Sse();

} // namespace zephrel::kernels
