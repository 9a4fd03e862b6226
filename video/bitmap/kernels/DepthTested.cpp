// Kernel sets 6 (YUY2) and 7 (32-bit colour): sources mapped in perspective onto a frame with a depth
// plane, each pixel drawn only where its perspective weight is nearer than the depth stored there.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

template struct KernelSet<KindOfSet<6>::Type, 6>;
template struct KernelSet<KindOfSet<7>::Type, 7>;

constexpr SpanSlotTable kYuy2DepthPlain = SetOf<6>::Plain();
constexpr SpanSlotTable kYuy2DepthSse = SetOf<6>::Sse();
constexpr SpanSlotTable kRgbqDepthPlain = SetOf<7>::Plain();
constexpr SpanSlotTable kRgbqDepthSse = SetOf<7>::Sse();

} // namespace zephrel::kernels
