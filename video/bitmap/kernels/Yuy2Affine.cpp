// Kernel set 0: YUY2 sources mapped affinely, the position moving by a constant step along the span:
// luma per pixel, the chroma of each destination pair from the footprint of its even pixel.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

template struct KernelSet<KindOfSet<0>::Type, 0>;

constexpr SpanSlotTable kYuy2AffinePlain = SetOf<0>::Plain();
constexpr SpanSlotTable kYuy2AffineSse = SetOf<0>::Sse();

} // namespace zephrel::kernels
